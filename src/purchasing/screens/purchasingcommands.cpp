/*
 * Ties the purchasing and cost-centre screens to the rest of the program through menu commands,
 * document openers and answers to window requests. The entries are lambdas, so registering creates
 * no window; a screen is fetched when its command runs.
 */
#include "purchasingcommands.h"

#include "accountsscreens.h"
#include "mainmenu.h"
#include "partyscreens.h"
#include "costcentrescreens.h"
#include "screens/purchaselistscreen.h"
#include "screens/purchaseorderscreen.h"
#include "screens/purchasereturnscreen.h"
#include "screens/purchasingscreen.h"
#include "screens/stocksearchscreen.h"
#include "datamodule.h"
#include "ui/drilldown.h"
#include "ui/windowrequests.h"
#include "voucherscreen.h"

void registerPurchasingCommands()
{
    MainMenu::registerCommand(QStringLiteral("Purchase"), [] { purchasing().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("PurchaseNT1"), [] { purchasingNT().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("PurchaseOrders1"), [] { purchaseOrder().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("PurchaseReturn1"), [] { purchaseReturnScreen().showFromMainMenu(); });
    // Rows of the statement and the day book.
    DocumentOpeners::add(QStringLiteral("PI"),
                         [](qint64 number) { WindowRequests::ask(ShowDocument{openPurchaseInvoice(sdata(), number)}); });
    // Returns go straight to their one screen. "PI" takes a detour instead: openPurchaseInvoice()
    // turns the number into a ShowDocument request, and the answer below picks the ordinary or the
    // tax-free window.
    DocumentOpeners::add(QStringLiteral("PR"), [](qint64 number) { purchaseReturnScreen().showDocument(number); });
    // A purchase line of the item search or the serial enquiry: the invoice
    // has been made current.
    WindowRequests::answer<ShowDocument>([](const ShowDocument& r) {
        // Two windows are served here; for another kind the handler returns false, meaning the
        // request was not its own.
        if (r.window == DocumentWindow::PurchaseInvoice)
            purchasing().showInvoice(r.opener);
        else if (r.window == DocumentWindow::TaxFreePurchase)
            purchasingNT().showInvoice(r.opener);
        else
            return false;
        return true;
    });
    // The payment voucher's "Payment in Purchase Invoice".
    WindowRequests::answer<PickPurchaseInvoices>(
        [](const PickPurchaseInvoices& r) { purchaseList().pickFor(r.take, r.opener); });
    MainMenu::registerCommand(QStringLiteral("CostCenter1"), [] { constCenter().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("CostCenterReport1"), [] { costCenterRep().showFromMainMenu(); });
}
