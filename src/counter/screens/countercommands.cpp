/*
 * Ties the counter screens to the rest of the program by registering handlers for menu and toolbar
 * commands, for the "SR" document type and for typed window requests. Nothing is opened during
 * registration; each handler fetches its screen when it is called.
 */
#include "countercommands.h"

#include "datamodule.h"
#include "mainmenu.h"
#include "posclosing.h"
#include "prompter.h"
#include "session.h"
#include "ui/drilldown.h"
#include "salesscreens.h"
#include "screens/invoicecash.h"
#include "screens/salesearch.h"
#include "screens/salessummaryscreen.h"
#include "voucherscreen.h"
#include "screens/stocksearchscreen.h"
#include "counterscreens.h"
#include "screens/drawerscreens.h"
#include "screens/salesmanscreen.h"
#include "screens/salesreturnscreen.h"
#include "screens/ordersscreen.h"
#include "ui/widgets.h"
#include "ui/windowrequests.h"

void registerCounterCommands()
{
    MainMenu::registerCommand(QStringLiteral("SalesMan1"), [] { salesman().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("SalesInvoicesReport1"), [] { sale_search().showFromMainMenu(); });
    // The prompter is fetched when the command runs, not at registration, and the same one serves
    // both the closing and guarded() around it.
    MainMenu::registerCommand(QStringLiteral("ClosingPOSInvoices1"), [] {
        Prompter& prompter = Session::prompter();
        guarded(prompter, [&prompter] { PosClosing::closeThisWorkstation(sdata(), prompter); });
    });
    MainMenu::registerCommand(QStringLiteral("SalesReturn1"), [] { salesReturnScreen().showFromMainMenu(); });
    // "SR" is also the type of the journal rows a posted return writes, and the number picks the
    // return to show.
    DocumentOpeners::add(QStringLiteral("SR"), [](qint64 number) { salesReturnScreen().showDocument(number); });
    MainMenu::registerCommand(QStringLiteral("SalesOrders1"), [] { orders().showFromMainMenu(); });
    registerDrawerCommands();
    // The toolbar's own button (F9): the summary as a browser.
    MainMenu::registerCommand(QStringLiteral("BTNSalesRep"), [] { salesSummaryScreen().browse(); });
    MainMenu::registerCommand(QStringLiteral("CustStatment"), [] { salesSummaryScreen().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("SalesSammury1"), [] { salesSummaryScreenNT().showFromMainMenu(); });

    // Asked for by the sales invoices and the item search.
    WindowRequests::answer<ShowPointOfSale>([](const ShowPointOfSale&) { invoice_Cash().showFromMainMenu(); });
    WindowRequests::answer<ShowSalesSearch>([](const ShowSalesSearch&) { sale_search().showFromMainMenu(); });
    WindowRequests::answer<PickSalesInvoices>(
        [](const PickSalesInvoices& r) { salesSummaryScreen().pickFor(r.kind, r.take, r.opener); });
    WindowRequests::answer<ImportQuotation>(
        [](const ImportQuotation& r) { orders().pickFor(r.book, r.invoice, r.imported); });
    // The picker delivers a whole SalesmanChoice while the request wants the id alone, so the
    // inner lambda passes on just that. It holds its own copy of take, since r is only a reference
    // and may be gone when the choice is made. The opener is dereferenced at once and must not be
    // null.
    WindowRequests::answer<PickSalesman>([](const PickSalesman& r) {
        salesman().pickFor(*r.opener, [take = r.take](const SalesmanChoice& chosen) { return take(chosen.id); });
    });
    // The result tells whether the window was shown here: true for the counter sale and the
    // quotation, false for any other value, DocumentWindow::None included. The counter sale
    // carries no invoice number, so the sale wanted must already be current.
    WindowRequests::answer<ShowDocument>([](const ShowDocument& r) {
        if (r.window == DocumentWindow::CounterSale)
            invoice_Cash().showOnCurrentSale();
        else if (r.window == DocumentWindow::Quotation)
            bringUp(orders());
        else
            return false;
        return true;
    });
}
