/*
 * Describes two printed reports on cash accounts: a list of the accounts with the balance stored
 * on each, or one account's movements over a period after a balance brought forward. The first
 * kind needs no account. The second needs choose() to have been called, and works out its opening
 * figure from the database each time it is described.
 */
#include "cashaccountreport.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "format.h"
#include "latin1.h"
#include "ruleutil.h"

#include <QDateTime>

CashAccountReport::CashAccountReport(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm)
{
}

// Both parts are debit less credit. An account opened with debit 500 and credit 0 that moved 200
// DR and 50 CR before `from` gives 150 + 500 = 650. Movements on `from` itself are left out, since
// the report lists them.
double CashAccountReport::openingBalance(Connection& c, qint64 account, const QDate& from)
{
    const auto moves = RuleUtil::firstRow(c, s("SELECT COALESCE(SUM({DR}), 0) - COALESCE(SUM({CR}), 0) FROM "
                                               "{cashacounttransaction} WHERE {cashacountid} = ? AND {Date} < ?"),
                                          {account, c.dialect().toDatabase(FieldType::Date, from)}, 1);
    const auto opening = RuleUtil::firstRow(c, s("SELECT COALESCE({ODR}, 0) - COALESCE({OCR}, 0) FROM {Cash_Accounts} WHERE {ID} = ?"),
                                            {account}, 1);
    return (moves ? RuleUtil::num(moves->at(0)) : 0) + (opening ? RuleUtil::num(opening->at(0)) : 0);
}

ReportDescription CashAccountReport::describe(const ReportRequest& request)
{
    const QString money = s("##,###,###.##");
    if (request.kind == Total) {
        return {.title = s("Cash Account Total"),
                .kindLabel = s("Print Time/Date ") + QDateTime::currentDateTime().toString(s("dd/MM/yyyy hh:mm")),
                .columns = {{s("Id"), s("accno"), {}, false, 20},
                            {s("Account Title"), s("accountname")},
                            {s("Balance"), s("Balance"), money, true, 40}},
                .rows = {.table = s("Cash_Accounts"), .order = s("ID")}};
    }
    const auto chosen = RuleUtil::firstRow(connection(), s("SELECT {accountname} FROM {Cash_Accounts} WHERE {ID} = ?"),
                                           {account_}, 1);
    // account_ starts at 0 and may name a row that is gone, so the lookup of the title doubles as
    // the check that an account is chosen.
    if (!chosen)
        throw ReportError(s("Select Account"));
    const qint64 account = account_;
    const double opening = openingBalance(connection(), account, request.period.from);
    const QString label = s("Account: %1   Balance: %2")
                              .arg(chosen->at(0).toString(), formatNumber(opening, s("#.00")));
    // The opening figure starts the movement columns, and the rows must be in date order for a
    // balance carried from it to make sense.
    return {.title = s("Cash Accounts Report"),
            .kindLabel = label,
            .columns = movementColumns(opening, money),
            .rows = {.table = s("cashacounttransaction"),
                     .filter = request.period.filter(s("Date")) + s(" and cashacountid = ") + QString::number(account),
                     .order = s("Date")}};
}
