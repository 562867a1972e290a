#include "appearance.h"
#include "screens/provisawindow.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    applyAppearance(app);
    QGuiApplication::setApplicationDisplayName(QString());

    ProvisaWindow window;
    window.show();
    return QApplication::exec();
}
