/*
 * Looks a key up in the main menu's key table and lets the caller's check veto the control found;
 * wheel turns are judged from the event's values alone.
 */
#include "functionkeys.h"

#include "mainmenu.h"

namespace FunctionKeys {

QString target(int key)
{
    for (const MainMenu::FunctionKey& k : MainMenu::functionKeys())
        if (k.key == key)
            return k.control;
    return {};
}

QString controlToClick(int key, const std::function<bool(const QString& control)>& usable)
{
    const QString name = target(key);
    if (name.isEmpty() || !usable(name))
        return {};
    return name;
}

int wheelKey(QPoint angleDelta, Qt::ScrollPhase phase)
{
    if (phase == Qt::ScrollBegin || phase == Qt::ScrollEnd)
        return 0;
    // A diagonal turn such as (40, -120) passes and counts as Down.
    if (angleDelta.x() != 0 && angleDelta.y() == 0)
        return 0;
    return angleDelta.y() > 0 ? Qt::Key_Up : Qt::Key_Down;
}

} // namespace FunctionKeys
