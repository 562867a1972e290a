#pragma once

// Runs Storvane: splash, screens, main window, then the event loop until the
// program ends. Returns the exit code.
int runStorvane(int& argc, char** argv);
