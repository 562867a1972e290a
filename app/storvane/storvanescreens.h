#pragma once

// Every subsystem's document rules and menu commands, registered as the
// program does at start-up before its main window is built. The program and
// the tests that walk the whole menu call this one list, so a screen added
// to the program is walked too.
void registerStorvaneScreens();
