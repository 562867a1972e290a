#pragma once

#include "reportmenu.h"

#include <QDate>

class DataModule;

// "Cash Accounts Transaction Report": the movements of the chosen account
// (`cashacounttransaction`) over the period,
// after the balance brought forward, with a running balance; and "Cash
// Account Total", every account's balance as the ledger left it (the menu's
// second kind and the "Cash Accounts Summary" print).
class CashAccountReport : public ReportMenu {
public:
    enum Kind { ByDate, Total };

    explicit CashAccountReport(DataModule& dm);

    // "Select Account": the account (`Cash_Accounts.ID`) the report is for.
    // Held here, not on the shared list, which the account file may have
    // filtered by its search.
    void choose(qint64 account) { account_ = account; }

    ReportDescription describe(const ReportRequest& request) override;

    // The account's balance before `from`: its opening debit less its
    // opening credit, with its movements before that day.
    static double openingBalance(Connection& c, qint64 account, const QDate& from);

private:
    DataModule& dm_;
    qint64 account_ = 0;
};
