/*
 * Keeps a list of the screens created on first use, deletes them from the last back to the first,
 * and centres windows over the main one. The list holds guarded pointers, so a screen deleted
 * elsewhere leaves a null that is harmless to delete.
 */
#include "screens.h"

#include "screens/mainwindow.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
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
    // Each entry leaves the list before its screen is deleted, so a second call finds the list
    // empty and does nothing.
    while (!screens.isEmpty())
        delete screens.takeLast().data();
}

void centreOnMainWindow(QWidget& window)
{
    QRect area;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (qobject_cast<TForm1*>(w) && w->isVisible())
            area = w->frameGeometry();
    // Without a visible main window the rectangle is still the default one, which is invalid.
    if (!area.isValid())
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
    // With the area's centre at (960, 540), an 800 by 600 window moves to (560, 240).
    window.move(area.center() - QPoint(window.width() / 2, window.height() / 2));
}
