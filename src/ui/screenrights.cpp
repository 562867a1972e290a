/*
 * Shows or hides a window's controls and table columns by the rights of the last login, matching
 * table rows to the window by class name and to controls by object name. setShown() and
 * setEnabled() pick the right handle for each kind of object and do nothing for null or other
 * kinds.
 */
#include "ui/screenrights.h"

#include <QAction>
#include <QMenu>
#include <QTableView>
#include <QToolBar>
#include <QWidget>

namespace Rights {

namespace {

// A widget placed on a toolbar is shown and hidden through its toolbar action.
QAction* toolbarAction(QWidget* w)
{
    auto* bar = qobject_cast<QToolBar*>(w->parentWidget());
    if (!bar)
        return nullptr;
    for (QAction* a : bar->actions())
        if (bar->widgetForAction(a) == w)
            return a;
    return nullptr;
}

} // namespace

void setShown(QObject* control, bool shown)
{
    // QMenu is tested before QWidget because it is one too: setVisible() on the menu itself would
    // pop it up instead of showing its entry.
    if (auto* menu = qobject_cast<QMenu*>(control))
        menu->menuAction()->setVisible(shown);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setVisible(shown);
    else if (auto* w = qobject_cast<QWidget*>(control)) {
        if (QAction* a = toolbarAction(w))
            a->setVisible(shown);
        else
            w->setVisible(shown);
    }
}

void setEnabled(QObject* control, bool enabled)
{
    if (auto* menu = qobject_cast<QMenu*>(control))
        menu->menuAction()->setEnabled(enabled);
    else if (auto* action = qobject_cast<QAction*>(control))
        action->setEnabled(enabled);
    else if (auto* w = qobject_cast<QWidget*>(control))
        w->setEnabled(enabled);
}

void applyToScreen(QWidget& screen)
{
    // The name of the object's own class: rows for a base class do not apply to a class derived
    // from it.
    const QString cls = QString::fromLatin1(screen.metaObject()->className());
    for (const ScreenControl& row : screenTable()) {
        if (cls != QLatin1String(row.screen))
            continue;
        QObject* c = screen.findChild<QObject*>(QString::fromLatin1(row.control));
        if (!c)
            continue;
        const bool on = has(loginRights(), row.right);
        // A negative column means the whole control; from 0 up it is a column of a table view, and
        // a row naming another kind of control is then passed over.
        if (row.column < 0)
            setShown(c, on);
        else if (auto* view = qobject_cast<QTableView*>(c))
            view->setColumnHidden(row.column, !on);
    }
}

} // namespace Rights
