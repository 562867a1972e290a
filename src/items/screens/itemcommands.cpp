#include "itemcommands.h"

#include "datamodule.h"
#include "itemscreens.h"
#include "mainmenu.h"
#include "screens/classifications.h"
#include "screens/itemfilescreen.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "session.h"
#include "stocksearch.h"

void registerItemCommands()
{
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
    MainMenu::registerCommand(QStringLiteral("BrancheFile1"), [] {
        DataModule& dm = sdata();
        dm.Branch_Stock.close();
        dm.Branch_Stock.open();
        dm.Branch_Stock.setFiltered(true);
        branchfile().exec();
    });
}
