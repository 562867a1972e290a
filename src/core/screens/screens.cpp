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

QPointer<TForm1> theForm1;

} // namespace

void registerScreen(QWidget* screen)
{
    // Widgets must go before the application object does.
    static const bool cleanupRegistered = (qAddPostRoutine(destroyScreens), true);
    Q_UNUSED(cleanupRegistered);
    createdScreens().append(screen);
}

TForm1& form1()
{
    return screenOnFirstUse(theForm1);
}

void destroyScreens()
{
    QList<QPointer<QWidget>>& screens = createdScreens();
    while (!screens.isEmpty())
        delete screens.takeLast().data();
}
