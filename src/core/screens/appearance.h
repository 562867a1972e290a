#pragma once

class QApplication;

// One look for every window of both programs: Qt's Fusion style with our
// palette, set once before the first window is created.
void applyAppearance(QApplication& app);
