/*
 * Ties the main menu's command keys to the lambdas that open the accounting screens, and voucher
 * codes to lambdas that show one voucher by its number. Registering opens nothing: a lambda asks
 * an accessor for its screen only when its command runs. A few commands do something first,
 * rebuilding the party balances or asking for a user right. The cash and expense commands are
 * registered by two functions of their own, called at the end.
 */
#include "accountscommands.h"

#include "accountsscreens.h"
#include "cashscreens.h"
#include "maintenance.h"
#include "mainmenu.h"
#include "chartscreen.h"
#include "financialreportscreens.h"
#include "ledgertotalscreen.h"
#include "profitlossscreen.h"
#include "partycard.h"
#include "partyscreens.h"
#include "voucherlist.h"
#include "voucherscreen.h"
#include "screens.h"
#include "session.h"
#include "statementscreen.h"
#include "daybookscreen.h"
#include "expensescreens.h"
#include "partybalancescreen.h"
#include "fullstatementscreen.h"
#include "ui/drilldown.h"
#include "screens/mainwindow.h"

void registerAccountsCommands()
{
    // The list shows balances: they are rebuilt from the ledger first.
    MainMenu::registerCommand(QStringLiteral("transactionalAccounts1"), [] {
        form1().runRoutine(Maintenance::updatePartyBalances);
        accountsList2().showFromMainMenu();
    });
    MainMenu::registerCommand(QStringLiteral("ChartofAccount1"), [] { accounts().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ImportAcclist1"), [] { importAccList().showFromMainMenu(); });
    using Vouchers::Kind;
    // Receipts, payments and journals share the voucherScreen accessor, and the two voucher lists
    // share voucherList; the commands differ only in the Kind they pass.
    MainMenu::registerCommand(QStringLiteral("CashRecive1"), [] { voucherScreen(Kind::Receipt).showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("CashPaid1"), [] { voucherScreen(Kind::Payment).showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ReceiptVoucherList1"), [] { voucherList(Kind::Receipt).showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("PaymentVoucherList1"), [] { voucherList(Kind::Payment).showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("JVEntry1"), [] { voucherScreen(Kind::Journal).showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("StatementofAccounts1"), [] {
        // The right is asked for at each use, not at registration, and without it the screen is
        // not shown.
        if (Session::hasRight(QStringLiteral("soa")))
            statementOfAccount().showFromMainMenu();
    });
    MainMenu::registerCommand(QStringLiteral("FullStatment1"), [] { fullStatement().showFromMainMenu(); });
    // The toolbar's own button (F10): no menu entry.
    MainMenu::registerCommand(QStringLiteral("BtnDayBook"), [] {
        if (Session::hasRight(QStringLiteral("daybook")))
            dayBookScreen().showFromMainMenu();
    });
    MainMenu::registerCommand(QStringLiteral("FinencialRep"), [] { menuAccRep().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("LedgherTotal1"), [] { ledgerTotal().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("CustSupTotal"), [] { custSupList().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("ProfitLoss1"), [] { profitlosss().showFromMainMenu(); });
    // Only the first element has to name std::pair, since the list's type is deduced from it. The
    // kind is captured by value because the list is gone once the loop ends, while the openers
    // stay registered. Example: code "PV" with number 12 runs
    // voucherScreen(Kind::Payment).showVoucher(12).
    for (const auto& [code, kind] : {std::pair{"RV", Kind::Receipt}, {"PV", Kind::Payment}, {"JV", Kind::Journal}})
        DocumentOpeners::add(QString::fromLatin1(code), [kind](qint64 number) { voucherScreen(kind).showVoucher(number); });
    registerCashCommands();
    registerExpenseCommands();
}
