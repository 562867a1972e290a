#pragma once

#include "ui/screenrights.h"

class TForm1;

namespace Rights {

// Applies the main-window table, then the tax-free menu `MenuNT` by the
// company's `NTSystem` and the WhatsApp menu `WhatsApp1` by the workstation's
// `smssystem` (which so overrides the user's own WhatsApp right). Controls the
// window does not have are passed over.
void applyToMainWindow(TForm1& window, const UserRights& rights, bool ntSystem, bool smsSystem);

} // namespace Rights
