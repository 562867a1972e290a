#pragma once

#include <QString>
#include <QStyle>
#include <initializer_list>
#include <utility>

class QAbstractButton;
class QEvent;
class QLineEdit;
class QPushButton;
class QToolButton;
class QWidget;

// Small pieces of windows still built in code; a window laid out in a .ui
// file sets the same properties there.

// A named push button that Enter in the window does not press; without an
// icon when none is given, and no lower than `minHeight` when one is.
QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption,
                        QStyle::StandardPixmap icon = QStyle::SP_CustomBase, int minHeight = 0);

// The ":::" button beside a box that opens a list; it never takes the focus.
QToolButton* dots(QWidget* parent, const char* name);

// Style icons for buttons laid out in a .ui file (Designer names icons by
// file or theme only), one call after setupUi.
void setStyleIcons(std::initializer_list<std::pair<QAbstractButton*, QStyle::StandardPixmap>> buttons);

// A hidden box the callers write their code into.
QLineEdit* hiddenBox(QWidget* parent, const char* name, const QString& text = {});

// The key pressed, or 0 for an event that is no key press.
int keyOf(QEvent* event);
bool isEnter(int key);

// Brings a list window to the front with the caller's code in its hidden box.
void openPicker(QWidget& list, QLineEdit& callerBox, const QString& callerCode);
// Shows a window in front. Opened while a modal screen runs, it is modal
// itself until it is hidden, so that it takes input above that screen.
void bringUp(QWidget& window);
