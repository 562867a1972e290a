/*
 * Creates the six item tool screens on demand and ties them to main menu commands. Each accessor
 * passes its own guarded pointer to screenOnFirstUse, so a screen comes into being when a command
 * or another caller first asks for it. Three further commands bypass the screens: they build an
 * ItemLists on the shared data module and send its report straight to the preview.
 */
#include "stocktools.h"

#include "itemfile.h"
#include "mainmenu.h"
#include "output.h"
#include "datamodule.h"
#include "screens.h"
#include "session.h"
#include "screens/stocktoolscreens.h"

#include <QPointer>

namespace {

// QPointer turns null by itself when its screen is deleted, so an accessor called after that finds
// no stale address.
QPointer<TItems_Flow> theItems_Flow;
QPointer<TLesQty> theLesQty;
QPointer<TItemsfastmoving> theItemsfastmoving;
QPointer<TPriceUpdate> thePriceUpdate;
QPointer<TUpdateprofit> theUpdateprofit;
QPointer<TOrderFromFile> theOrderFromFile;

} // namespace

TItems_Flow& items_Flow() { return screenOnFirstUse(theItems_Flow); }
TLesQty& lesQty() { return screenOnFirstUse(theLesQty); }
TItemsfastmoving& itemsfastmoving() { return screenOnFirstUse(theItemsfastmoving); }
TPriceUpdate& priceUpdate() { return screenOnFirstUse(thePriceUpdate); }
TUpdateprofit& updateprofit() { return screenOnFirstUse(theUpdateprofit); }
TOrderFromFile& orderFromFile() { return screenOnFirstUse(theOrderFromFile); }

void registerStockToolCommands()
{
    // The accessor is called inside the lambda, when the command runs; calling it here would build
    // the screen during registration.
    MainMenu::registerCommand(QStringLiteral("itemflow"), [] { items_Flow().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("StockLesQty1"), [] { lesQty().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("FastSalesItems1"), [] { itemsfastmoving().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("PriceChanging1"), [] { priceUpdate().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("UpdateProfit1"), [] { updateprofit().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ImportItems1"), [] { orderFromFile().showFromMainMenu(); });
    // Straight to the preview: the lists read their own rows, so no screen's
    // item cursor moves.
    MainMenu::registerCommand(QStringLiteral("StockListAgeWize1"), [] {
        guarded(Session::prompter(), [] {
            ItemLists lists(sdata());
            // The "pprice" right is looked up each time the command runs, so it follows the user
            // of that moment.
            previewReport(lists.stockList(ItemFile::printFilter(false, QString()), false,
                                          Session::hasRight(QStringLiteral("pprice"))));
        });
    });
    MainMenu::registerCommand(QStringLiteral("StockAging1"), [] {
        guarded(Session::prompter(), [] {
            ItemLists lists(sdata());
            previewReport(lists.stockAging());
        });
    });
    MainMenu::registerCommand(QStringLiteral("StockSerialIMEI1"), [] {
        guarded(Session::prompter(), [] {
            ItemLists lists(sdata());
            previewReport(lists.serialStock());
        });
    });
}

void destroyStockToolScreens()
{
    // Screens never asked for are null here, and deleting null does nothing. The order is the
    // reverse of the declarations above.
    delete theOrderFromFile.data();
    delete theUpdateprofit.data();
    delete thePriceUpdate.data();
    delete theItemsfastmoving.data();
    delete theLesQty.data();
    delete theItems_Flow.data();
}
