#pragma once

// Registers the main menu's commands that open the counter's screens, and
// the salesman picker of the sales invoice screens.
void registerCounterCommands();
