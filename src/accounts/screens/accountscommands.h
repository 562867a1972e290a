#pragma once

// Registers the main menu's commands that open the books' screens.
void registerAccountsCommands();
