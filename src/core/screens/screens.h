#pragma once

// One accessor per screen. A screen is created on its first use and kept
// until the program ends, so start-up stays fast however many screens there are.

#include <QPointer>

class QWidget;
class TForm1;

TForm1& form1();

// Keeps a screen created on first use until the program ends; it is deleted
// with the others, the last created first.
void registerScreen(QWidget* screen);

// The pattern behind every accessor: create the screen on first use.
template <class Screen>
Screen& screenOnFirstUse(QPointer<Screen>& slot)
{
    if (!slot) {
        slot = new Screen;
        registerScreen(slot.data());
    }
    return *slot;
}

// Centres a window on the main window when it is shown, else on the screen;
// the main window is never created for this.
void centreOnMainWindow(QWidget& window);

// Deletes every screen created so far, the last created first. Runs by
// itself while the application object is torn down; calling it earlier is safe.
void destroyScreens();
