#include "salescommands.h"

#include "datamodule.h"
#include "mainmenu.h"
#include "setup.h"
#include "salesjournal.h"
#include "screens/setupscreen.h"
#include "salesscreens.h"
#include "screens/salesinvoicescreen.h"
#include "screens/stocksearchscreen.h"
#include "ui/drilldown.h"
#include "ui/windowrequests.h"

void registerSalesCommands()
{
    MainMenu::registerCommand(QStringLiteral("sale1"), [] {
        // A company that sells through the point-of-sale screen gets that
        // screen here.
        if (Setup::sellsAtCounter(sdata()))
            WindowRequests::ask(ShowPointOfSale{});
        else
            sales().showFromMainMenu();
    });
    // Shown only when the company keeps the tax-free book (`NTSystem`).
    MainMenu::registerCommand(QStringLiteral("SalesNt1"), [] { salesNt().showFromMainMenu(); });
    // A double-click on a sales history line: the search has made the
    // invoice current.
    WindowRequests::answer<ShowDocument>([](const ShowDocument& r) {
        if (r.window == DocumentWindow::SalesInvoice)
            sales().showInvoice();
        else if (r.window == DocumentWindow::TaxFreeSales)
            salesNt().showInvoice();
        else
            return false;
        return true;
    });
    // Rows of the statement and the day book; a company selling through the
    // point-of-sale screen sees the sale there.
    DocumentOpeners::add(QStringLiteral("SI"),
                         [](qint64 number) { WindowRequests::ask(ShowDocument{openSalesInvoice(sdata(), number)}); });
    WindowRequests::answer<RebuildSalesJournal>(
        [](const RebuildSalesJournal& r) { SalesJournal::rebuildFromCurrent(sdata(), *r.prompter); });
}
