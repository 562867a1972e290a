/*
 * Keeps one guarded pointer per screen and a list of all created, which a Qt post routine empties
 * at shutdown.
 */
#include "screens.h"

#include "screens/mainwindow.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

namespace {

QList<QPointer<QWidget>>& createdScreens()
{
    static QList<QPointer<QWidget>> screens;
    return screens;
}

template <class Screen>
Screen& screen(QPointer<Screen>& slot)
{
    if (!slot) {
        // Widgets must go before the application object does.
        static const bool cleanupRegistered = (qAddPostRoutine(destroyScreens), true);
        Q_UNUSED(cleanupRegistered);
        slot = new Screen;
        createdScreens().append(slot.data());
    }
    return *slot;
}

QPointer<TForm1> theForm1;

} // namespace

TForm1& form1()
{
    return screen(theForm1);
}

void destroyScreens()
{
    QList<QPointer<QWidget>>& screens = createdScreens();
    // An entry is null if its screen was already deleted elsewhere, and deleting null does
    // nothing.
    while (!screens.isEmpty())
        delete screens.takeLast().data();
}
