/*
 * Ties text keys of the main menu to the item screens. Registration only stores small lambdas; the
 * accessor inside a lambda, such as items(), is called when its command runs, so this function
 * itself asks for no screen. From there showFromMainMenu() takes over and the screen decides how
 * it opens, as TItems does in fromMainMenu().
 */
#include "itemcommands.h"

#include "itemscreens.h"
#include "mainmenu.h"
#include "screens/classifications.h"
#include "screens/enventoryscreen.h"
#include "screens/inventorylists.h"
#include "screens/itemfilescreen.h"
#include "screens/serialscreens.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "screens/transferscreens.h"
#include "stocktools.h"

void registerItemCommands()
{
    registerStockToolCommands();
    // The literal is the key the command is registered under, so its spelling has to stay exactly
    // as the menu side uses it, however odd it looks.
    MainMenu::registerCommand(QStringLiteral("Catagory1"), [] { catagory().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ManufactureFile1"), [] { mantufacturerfile().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("Search1"), [] { stock_Search().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("Items1"), [] { items().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("envemtory1"), [] { enventory().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("TransferItems1"), [] { transferitems().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ItemTransferFlow1"), [] { itemTransfersList().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("InventoryTotal1"), [] { frmInventoryTotal().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("SerailIMESearch1"), [] { serialImeiSearch().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("BarcodeLables1"), [] { barcodelabels().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("BrancheFile1"), [] { branchfile().showFromMainMenu(); });
}
