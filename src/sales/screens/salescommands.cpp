#include "salescommands.h"

#include "datamodule.h"
#include "mainmenu.h"
#include "ruleutil.h"
#include "salesjournal.h"
#include "screens/setupscreen.h"
#include "salesscreens.h"
#include "screens/salesinvoicescreen.h"
#include "stocksearch.h"
#include "ui/drilldown.h"

void registerSalesCommands()
{
    MainMenu::registerCommand(QStringLiteral("sale1"), [] {
        // A company that sells through the point-of-sale screen gets that
        // screen here.
        if (RuleUtil::num(RuleUtil::currentValue(sdata().Company, QStringLiteral("SalesScreenType"))) == 1) {
            if (pointOfSale())
                pointOfSale()();
            return;
        }
        sales().showFromMainMenu();
    });
    // Shown only when the company keeps the tax-free book (`NTSystem`).
    MainMenu::registerCommand(QStringLiteral("SalesNt1"), [] { salesNt().showFromMainMenu(); });
    // A double-click on a sales history line: the search has made the
    // invoice current.
    stockSearchTargets().salesInvoice = [] { sales().showInvoice(); };
    stockSearchTargets().taxFreeSales = [] { salesNt().showInvoice(); };
    // Rows of the statement and the day book; a company selling through the
    // point-of-sale screen sees the sale there.
    DocumentOpeners::add(QStringLiteral("SI"), [](qint64 number) { openSalesInvoice(sdata(), number); });
    TSetup::salesJournalRebuild() = [](Prompter& prompter) { SalesJournal::rebuildFromCurrent(sdata(), prompter); };
}
