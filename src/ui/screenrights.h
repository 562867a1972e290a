#pragma once

#include "rights.h"

class QObject;
class QWidget;

// The rights tables applied to windows.
namespace Rights {

// Applies the screen table's rows for this screen's class to its controls,
// from the rights of the last login.
void applyToScreen(QWidget& screen);

// Shows or hides, enables or disables a menu entry, a menu or a widget (a
// widget placed on a toolbar through its toolbar action).
void setShown(QObject* control, bool shown);
void setEnabled(QObject* control, bool enabled);

} // namespace Rights
