#pragma once

// Registers the main menu's commands that open the purchasing screens (the
// purchase invoice and the purchase return) and the cost-centre screens, and
// the purchase invoice as the screen other screens open a purchase on.
void registerPurchasingCommands();
