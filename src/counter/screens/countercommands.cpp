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
#include "counterscreens.h"
#include "screens/salesmanscreen.h"
#include "stocksearch.h"
#include "screens/salesreturnscreen.h"
#include "screens/ordersscreen.h"

void registerCounterCommands()
{
    MainMenu::registerCommand(QStringLiteral("SalesMan1"), [] {
        salesman().pickFor(QString(), nullptr);
        salesman().show();
        salesman().raise();
    });
    // Shown from the sales screens, the point of sale and the Sales menu.
    salesSearchWindow() = [] {
        TSale_search& search = sale_search();
        search.show();
        search.raise();
    };
    MainMenu::registerCommand(QStringLiteral("SalesInvoicesReport1"), [] { salesSearchWindow()(); });
    pointOfSale() = [] { invoice_Cash().showFromMainMenu(); };
    stockSearchTargets().counterSale = [] { invoice_Cash().showOnCurrentSale(); };
    stockSearchTargets().counterBarcode = [](const QString& barcode) {
        TInvoice_Cash& pos = invoice_Cash();
        pos.Edit2->setText(barcode);
        pos.SpeedButton1Click();
    };
    MainMenu::registerCommand(QStringLiteral("ClosingPOSInvoices1"), [] {
        Prompter& prompter = Session::prompter();
        guarded(prompter, [&prompter] { PosClosing::closeThisWorkstation(sdata(), prompter); });
    });
    MainMenu::registerCommand(QStringLiteral("SalesReturn1"), [] { salesReturnScreen().showFromMainMenu(); });
    DocumentOpeners::add(QStringLiteral("SR"), [](qint64 number) { salesReturnScreen().showDocument(number); });
    MainMenu::registerCommand(QStringLiteral("SalesOrders1"), [] { orders().showFromMainMenu(); });
    stockSearchTargets().orders = [] {
        TOrders& screen = orders();
        screen.show();
        screen.raise();
    };
    quotationImport() = [](SalesBook book, qint64 invoice, std::function<void()> imported) {
        orders().pickFor(book, invoice, std::move(imported));
    };
    salesmanPicker() = [](const QString& callerCode, std::function<bool(qint64)> take) {
        salesman().pickFor(callerCode, [take](const SalesmanChoice& chosen) { return take(chosen.id); });
        salesman().show();
        salesman().raise();
    };
}
