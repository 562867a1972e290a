/*
 * Registers two menu commands; each screen is fetched only when its command runs.
 */
#include "itemcommands.h"

#include "itemscreens.h"
#include "mainmenu.h"
#include "screens/classifications.h"

void registerItemCommands()
{
    MainMenu::registerCommand(QStringLiteral("Catagory1"), [] { catagory().show(); });
    MainMenu::registerCommand(QStringLiteral("ManufactureFile1"), [] { mantufacturerfile().show(); });
}
