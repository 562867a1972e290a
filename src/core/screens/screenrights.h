#pragma once

#include "rights.h"

class QObject;
class QWidget;
class TForm1;

// The rights tables applied to windows.
namespace Rights {

// Applies the main-window table, then the tax-free menu `MenuNT` by the
// company's `NTSystem` and the WhatsApp menu `WhatsApp1` by the workstation's
// `smssystem` (which so overrides the user's own WhatsApp right). Controls the
// window does not have are passed over.
void applyToMainWindow(TForm1& window, const UserRights& rights, bool ntSystem, bool smsSystem);

// Applies the screen table's rows for this screen's class to its controls,
// from the rights of the last login.
void applyToScreen(QWidget& screen);

// Shows or hides, enables or disables a menu entry, a menu or a widget (a
// widget placed on a toolbar through its toolbar action).
void setShown(QObject* control, bool shown);
void setEnabled(QObject* control, bool enabled);

} // namespace Rights
