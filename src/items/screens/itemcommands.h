#pragma once

// Registers the main menu's commands that open the item screens.
void registerItemCommands();
