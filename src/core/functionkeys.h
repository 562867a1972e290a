#pragma once

#include <QPoint>
#include <QString>
#include <Qt>

#include <functional>

// What the main window's keys and the mouse wheel do, apart from the window.
namespace FunctionKeys {

// The control a key clicks on the main window, or an empty string. Only the
// key code counts: Shift, Ctrl and Alt are not looked at.
QString target(int key);

// The control to click for a key, or an empty string when the key does
// nothing. A key acts only on a control the user could click himself:
// usable(name) says whether that control is shown and enabled for him, so a
// control that the user's rights hide stays out of reach of its key too.
QString controlToClick(int key, const std::function<bool(const QString& control)>& usable);

// The arrow key a turn of the wheel stands for: Up when turned away from the
// user, Down towards him and for a zero turn; 0 for what is not a vertical
// wheel turn (a sideways scroll, the start or end of a touchpad gesture),
// which is left alone.
int wheelKey(QPoint angleDelta, Qt::ScrollPhase phase = Qt::NoScrollPhase);

} // namespace FunctionKeys
