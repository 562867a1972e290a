#pragma once

// Registers the main menu's commands that open the purchasing screens and
// the cost-centre screens, and the purchase invoice as the screen other
// screens open a purchase on.
void registerPurchasingCommands();
