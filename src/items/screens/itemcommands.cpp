#include "itemcommands.h"

#include "datamodule.h"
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
#include "session.h"
#include "stocksearch.h"
#include "ui/widgets.h"
#include "stocktools.h"

void registerItemCommands()
{
    registerStockToolCommands();
    MainMenu::registerCommand(QStringLiteral("Catagory1"), [] { catagory().show(); });
    MainMenu::registerCommand(QStringLiteral("ManufactureFile1"), [] { mantufacturerfile().show(); });
    MainMenu::registerCommand(QStringLiteral("Search1"), [] {
        TStock_Search& search = stock_Search();
        if (search.isMinimized())
            search.showMaximized();
        search.search().openFromMenu();
        search.show();
        search.raise();
    });
    MainMenu::registerCommand(QStringLiteral("Items1"), [] {
        DataModule& dm = sdata();
        dm.Stock.close();
        dm.Stock.open();
        dm.StockSub.close();
        dm.StockSub.open();
        // Without the right the datasets are read again and nothing opens.
        if (Session::hasRight(QStringLiteral("stock")))
            items().exec();
    });
    MainMenu::registerCommand(QStringLiteral("envemtory1"), [] { enventory().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("TransferItems1"), [] { transferitems().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ItemTransferFlow1"), [] { bringUp(itemTransfersList()); });
    MainMenu::registerCommand(QStringLiteral("InventoryTotal1"), [] { frmInventoryTotal().exec(); });
    MainMenu::registerCommand(QStringLiteral("SerailIMESearch1"), [] {
        DataModule& dm = sdata();
        dm.StockSubAll.close();
        dm.StockSubAll.open();
        serialImeiSearch().showFromMainMenu();
    });
    MainMenu::registerCommand(QStringLiteral("BarcodeLables1"), [] { bringUp(barcodelabels()); });
    MainMenu::registerCommand(QStringLiteral("BrancheFile1"), [] {
        DataModule& dm = sdata();
        dm.Branch_Stock.close();
        dm.Branch_Stock.open();
        dm.Branch_Stock.setFiltered(true);
        branchfile().exec();
    });
}
