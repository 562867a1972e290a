/*
 * Gives the bare main window its object name and title.
 */
#include "screens/provisawindow.h"

ProvisaWindow::ProvisaWindow(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("ProvisaWindow"));
    setWindowTitle(QStringLiteral("Provisa"));
}
