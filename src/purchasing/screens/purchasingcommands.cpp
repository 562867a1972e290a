#include "purchasingcommands.h"

#include "accountsscreens.h"
#include "mainmenu.h"
#include "partyscreens.h"
#include "costcentrescreens.h"
#include "screens/purchasereturnscreen.h"
#include "screens/purchasingscreen.h"
#include "stocksearch.h"
#include "datamodule.h"
#include "ui/drilldown.h"
#include "ui/widgets.h"

void registerPurchasingCommands()
{
    MainMenu::registerCommand(QStringLiteral("Purchase"), [] { purchasing().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("PurchaseReturn1"), [] { purchaseReturnScreen().showFromMainMenu(); });
    // Rows of the statement and the day book.
    DocumentOpeners::add(QStringLiteral("PI"), [](qint64 number) { openPurchaseInvoice(sdata(), number); });
    DocumentOpeners::add(QStringLiteral("PR"), [](qint64 number) { purchaseReturnScreen().showDocument(number); });
    // A purchase line of the item search or the serial enquiry: the invoice
    // has been made current.
    stockSearchTargets().purchaseInvoice = [](QWidget* opener) { purchasing().showInvoice(opener); };
    supplierPicker() = [](std::function<void(qint64)> take) {
        accountsList2().pickFor(QStringLiteral("Pur"), [take](const Parties::Picked& party) { take(party.id); });
    };
    MainMenu::registerCommand(QStringLiteral("CostCenter1"), [] { constCenter().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("CostCenterReport1"), [] { bringUp(costCenterRep()); });
}
