/*
 * Reads the drawer ledger, moves one user's rows to another, and builds the period report over the
 * same table. A hand-over passes the id checks and a confirmation, then runs its update under a
 * commit check that can ask the ledger whether the move took place. The report takes its row
 * condition and label from the request's tick boxes, and keeps the last user label between runs.
 */
#include "cashdrawers.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "format.h"
#include "latin1.h"
#include "prompter.h"
#include "ruleutil.h"

namespace CashDrawers {

double balance(Connection& c, qint64 user)
{
    // SUM over no rows gives null, so each COALESCE turns it into 0 and a user without rows has a
    // balance of 0. DR 500 and CR 120 give 380.
    return RuleUtil::num(c.scalar(c.dialect().expandNames(s("SELECT COALESCE(SUM({DR}), 0) - COALESCE(SUM({CR}), 0) "
                                                            "FROM {Cash_Transection} WHERE {User_Id} = ?")),
                                  {user}));
}

double choose(DataModule& dm, qint64 user)
{
    Dataset& drawer = dm.Cash_Tran;
    // The filter is in place before the list is opened or refreshed. The balance comes from its
    // own query and not from the rows shown.
    drawer.setFilter(s("User_Id = %1").arg(user));
    drawer.setFiltered(true);
    if (!drawer.isActive())
        drawer.open();
    else
        drawer.refresh();
    return balance(dm.VaredizovADO, user);
}

void forget(DataModule& dm)
{
    Dataset& drawer = dm.Cash_Tran;
    drawer.setFilter(QString());
    drawer.setFiltered(false);
}

Result takeOver(Connection& c, qint64 from, const QString& fromName, qint64 to, Prompter& prompter)
{
    // Tested before the range check, so equal ids get the message even when both are 0. Other ids
    // of zero or below stop without a word.
    if (from == to) {
        prompter.info(s("Sorry select the currect user"));
        return Result::Refused;
    }
    if (from <= 0 || to <= 0)
        return Result::Stopped;
    if (!prompter.confirm(s("Are you sure to receive the cash of ") + fromName))
        return Result::Cancelled;
    const auto write = [&] {
        Transaction tx = c.transaction();
        // One statement moves the drawer: a second workstation taking it at
        // the same time waits, then finds no row left to move.
        if (RuleUtil::write(c, s("UPDATE {Cash_Transection} SET {User_Id} = ? WHERE {User_Id} = ?"), {to, from}) == 0)
            return false;
        tx.commit();
        return true;
    };
    // Tells whether the move took place by looking for a row still under `from`: no value back
    // means the drawer has been emptied.
    const auto moved = [from](Connection& c) {
        return !c.scalar(c.dialect().expandNames(s("SELECT 1 FROM {Cash_Transection} WHERE {User_Id} = ?")), {from}).isValid();
    };
    const CommitCheck::Words words{s("the cash of ") + fromName, s("received"), s("Receive it again.")};
    const Result r = CommitCheck::run(c, prompter, words, moved, write).as(Result::Done);
    if (r == Result::Done)
        prompter.info(s("Cash has been Transfer"));
    return r;
}

} // namespace CashDrawers

CashDrawerReport::CashDrawerReport(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm)
{
}

std::pair<QString, QString> CashDrawerReport::selection(const ReportRequest& request)
{
    if (request.option(1)) {
        const qint64 station = RuleUtil::currentValue(dm_.CompanyLoc, s("POSName")).toLongLong();
        return {s("computer_id = %1").arg(station), who_};
    }
    if (request.option(0)) {
        const QVariant name = connection().scalar(connection().dialect().expandNames(s("SELECT {User_Name} FROM {Users} WHERE {User_Id} = ?")),
                                                  {user_});
        // No name row for the chosen id ends the report here, before any balance is worked out.
        if (!name.isValid())
            throw ReportError(s("Select User"));
        return {s("User_Id = %1").arg(user_), name.toString()};
    }
    return {QString(), s("All Users")};
}

double CashDrawerReport::openingBalance(const ReportRequest& request)
{
    const auto [condition, label] = selection(request);
    Connection& c = connection();
    // Strictly before the first day: for a period from 1 March, rows dated 1 March stay out of the
    // balance brought forward.
    QString sql = s("SELECT COALESCE(SUM({DR}), 0) - COALESCE(SUM({CR}), 0) FROM {Cash_Transection} WHERE {Date} < ?");
    // Values are appended in the order of the question marks: the date first, then the workstation
    // or the user.
    QVariantList params{c.dialect().toDatabase(FieldType::Date, request.period.from)};
    if (request.option(1)) {
        sql += s(" AND {computer_id} = ?");
        params << RuleUtil::currentValue(dm_.CompanyLoc, s("POSName")).toLongLong();
    } else if (request.option(0)) {
        sql += s(" AND {User_Id} = ?");
        params << user_;
    }
    return RuleUtil::num(c.scalar(c.dialect().expandNames(sql), params));
}

ReportDescription CashDrawerReport::describe(const ReportRequest& request)
{
    const QString money = s("##,###,###.##");
    const auto [condition, who] = selection(request);
    who_ = who;
    const double opening = openingBalance(request);
    QString filter = request.period.filter(s("Date"));
    // For all users the condition is empty, and the period filter must then stay without a
    // trailing "and".
    if (!condition.isEmpty())
        filter += s(" and ") + condition;
    QString label = s("Balance: %1").arg(formatNumber(opening, s("#.00")));
    if (!who.isEmpty())
        label = who + s("   ") + label;
    std::vector<ReportColumn> columns = movementColumns(opening, money);
    columns.push_back({s("POS"), s("computer_id"), {}, false, 14});
    return {.title = s("Cash Transaction"),
            .kindLabel = label,
            .columns = columns,
            .rows = {.table = s("Cash_Transection"), .filter = filter, .order = s("Date")}};
}

Report CashDrawerReport::report(const ReportRequest& request)
{
    Report r = ReportMenu::report(request);
    const double W = r.pageSizeMm().width();
    // The extra line starts where the inherited summary ends, and the height then grows by 6 mm to
    // hold it.
    const double y = r.summary.height, h = 5;
    const TextStyle bold{.size = 8.5, .bold = true};
    r.summary.items.push_back(rpt::text({0, y, 40, h}, s("Date Transaction"), bold));
    // The opening balance is not part of this figure: 100 brought forward with DR 50 and CR 20
    // shows 30.
    r.summary.items.push_back(rpt::expr({W - 90, y, 30, h},
                                        [](const RenderContext& c) { return QVariant(c.sum(s("DR")) - c.sum(s("CR"))); },
                                        {.size = 8.5, .bold = true, .align = Qt::AlignRight, .mask = s("##,###,###.##")}));
    r.summary.height = y + h + 1;
    return r;
}
