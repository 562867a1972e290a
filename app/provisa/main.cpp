#include "appearance.h"
#include "screens/frmsetup.h"
#include "session.h"
#include "ui/messageboxprompter.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    applyAppearance(app);
    QGuiApplication::setApplicationDisplayName(QString());

    // Every file the program keeps beside itself is in the working directory.
    TFrmSetup window(QDir::currentPath());
    MessageBoxPrompter prompter(&window);
    Session::setPrompter(&prompter);
    window.show();
    const int status = QApplication::exec();
    Session::setPrompter(nullptr);
    return status;
}
