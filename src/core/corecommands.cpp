#include "corecommands.h"

#include "mainmenu.h"
#include "screens/currencyfile.h"
#include "screens/settingsscreens.h"

void registerCoreCommands()
{
    MainMenu::registerCommand(QStringLiteral("CurrencyFile1"), [] { currencyFile().show(); });
}
