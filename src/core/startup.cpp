#include "startup.h"

#include "appearance.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "screens/welcome.h"

#include <QApplication>

#include <memory>

namespace {

void advance(TWelcome& splash, int position)
{
    splash.setProgress(position);
    QCoreApplication::processEvents();
}

} // namespace

int runStorvane(int& argc, char** argv)
{
    QApplication app(argc, argv);
    applyAppearance(app);
    // Window titles carry no program name after them.
    QGuiApplication::setApplicationDisplayName(QString());

    auto splash = std::make_unique<TWelcome>();
    splash->show();
    // Paint it now: the event loop does not run until start-up is done.
    QCoreApplication::processEvents();

    form1();
    advance(*splash, 30);
    // The data module is created here, with every connection closed.
    advance(*splash, 50);
    advance(*splash, 70);
    advance(*splash, 95);

    splash->hide();
    splash.reset();

    form1().showMaximized();
    const int exitCode = QApplication::exec();
    destroyScreens();
    return exitCode;
}
