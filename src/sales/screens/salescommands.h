#pragma once

// Registers the main menu's commands that open the sales screens, and the
// item search's way to the sales invoice screen.
void registerSalesCommands();
