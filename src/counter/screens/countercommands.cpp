#include "countercommands.h"

#include "mainmenu.h"
#include "salesscreens.h"
#include "screens/salesmanscreen.h"

void registerCounterCommands()
{
    MainMenu::registerCommand(QStringLiteral("SalesMan1"), [] {
        salesman().pickFor(QString(), nullptr);
        salesman().show();
        salesman().raise();
    });
    salesmanPicker() = [](const QString& callerCode, std::function<bool(qint64)> take) {
        salesman().pickFor(callerCode, [take](const SalesmanChoice& chosen) { return take(chosen.id); });
        salesman().show();
        salesman().raise();
    };
}
