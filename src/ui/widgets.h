#pragma once

#include <QString>
#include <QStyle>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QEvent;
class QLineEdit;
class QWidget;

// What windows laid out in .ui files still do in code.

// Style icons for buttons laid out in a .ui file (Designer names icons by
// file or theme only), one call after setupUi.
void setStyleIcons(std::initializer_list<std::pair<QAbstractButton*, QStyle::StandardPixmap>> buttons);

// The key pressed, or 0 for an event that is no key press.
int keyOf(QEvent* event);
bool isEnter(int key);

// Brings a list window to the front with the caller's code in its hidden box.
void openPicker(QWidget& list, QLineEdit& callerBox, const QString& callerCode);

// The main window, set once by it. While it is shown it owns every screen
// that is shown, so that a screen stays in front of it.
void setMainWindow(QWidget* window);
QWidget* mainWindow();
// Makes the main window the owner of a window that has none, keeping its
// hints (a plain window becomes a dialog-type one, which is what keeps it
// in front); nothing while the main window is hidden or gone.
void ownByMainWindow(QWidget& window);
// A window the main window opens comes up in front of the windows that stay
// on top (the sales screens, the point of sale) while one of them is shown:
// it stays on top itself. Opened when none is shown, it is as it was built.
void keepInFrontOfOnTopWindows(QWidget& window);
// Shows a window in front. Opened while a modal screen runs, it is modal
// itself until it is hidden, so that it takes input above that screen.
void bringUp(QWidget& window);
// The same for a window opened from a screen that stays on top of the
// others: it is kept on top too, so that it shows above that screen. Once
// hidden, it gives the activation back to that screen.
void bringUpOver(QWidget& window, QWidget& owner);
// Only the keeping on top, for a dialog the caller runs with exec().
void keepOver(QWidget& window, QWidget& owner);
