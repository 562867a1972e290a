#include "startup.h"

#include "appearance.h"
#include "connections.h"
#include "datamodule.h"
#include "screens/messageboxprompter.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "screens/welcome.h"

#include <QApplication>
#include <QDir>
#include <QScreen>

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
    sdata();  // every connection closed until the databases are opened
    advance(*splash, 50);
    advance(*splash, 70);
    advance(*splash, 95);

    splash->hide();
    splash.reset();

    // Maximized also where no window manager does it for us.
    if (QScreen* screen = QGuiApplication::primaryScreen())
        form1().setGeometry(screen->availableGeometry());
    form1().showMaximized();

    // Connect to this workstation's databases, creating them on a new one.
    MessageBoxPrompter prompter(&form1());
    try {
        Connections::openWorkstation(sdata(), QDir::currentPath());
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    if (sdata().CompanyLoc.isActive() && !Connections::openBusiness(sdata(), QDir::currentPath(), prompter)) {
        destroyScreens();
        destroyDataModule();
        return 1;
    }

    const int exitCode = QApplication::exec();
    destroyScreens();
    destroyDataModule();
    return exitCode;
}
