#pragma once

// Registers the menu commands of the core's own screens.
void registerCoreCommands();
