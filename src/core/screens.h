#pragma once

// One accessor per screen. A screen is created on its first use and kept
// until the program ends, so start-up stays fast however many screens there are.

class TForm1;

TForm1& form1();

// Deletes every screen created so far, the last created first. Runs by
// itself while the application object is torn down; calling it earlier is safe.
void destroyScreens();
