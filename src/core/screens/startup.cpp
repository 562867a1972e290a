#include "startup.h"

#include "appearance.h"
#include "datamodule.h"
#include "reportwindows.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "ui/messageboxprompter.h"
#include "session.h"
#include "screens/welcome.h"

#include <QApplication>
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
    installReportWindows();

    auto splash = std::make_unique<TWelcome>();
    splash->show();
    // Paint it now: the event loop does not run until start-up is done.
    QCoreApplication::processEvents();

    form1();
    // Messages of the logic appear as message boxes over the main window.
    MessageBoxPrompter prompter(&form1());
    Session::setPrompter(&prompter);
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
    // Its first show opens the login, which connects the databases.
    form1().showMaximized();

    const int exitCode = QApplication::exec();
    Session::setPrompter(nullptr);
    destroyScreens();
    destroyDataModule();
    return exitCode;
}
