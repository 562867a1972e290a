#include "posclosing.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "fieldtype.h"
#include "prompter.h"
#include "ruleutil.h"
#include "salesjournal.h"

#include <QDate>
#include <QDateTime>
#include <map>

namespace PosClosing {

namespace {

using RuleUtil::num;

const QString OpenSales = QStringLiteral("There is Open Invoices Please Save it before closing");
const QString NothingNew = QStringLiteral("There is no new invoices after last Closing");

// Marks the sales one closing has taken, inside its transaction only: the
// closing ends by marking them closed (1), so no other value than 0 and 1
// is ever committed.
constexpr int Taking = 2;

// The station's open sales that carry an amount. One is the sale the
// cashier is ringing up; more are left unsaved.
int openSales(Connection& c, int station)
{
    return RuleUtil::firstRow(c,
                              QStringLiteral("SELECT COUNT(*) FROM {Sales_Main} WHERE {Net_Amount} > 0 AND "
                                             "COALESCE({POSClosed}, 0) <> 1 AND COALESCE({Save1}, 0) <> 1 AND {computer_id} = ?"),
                              {station}, 1)
        ->at(0)
        .toInt();
}

struct Day {
    SalesJournal::CounterTotals totals;
    qint64 first = 0, last = 0;
};

class Closing {
public:
    Closing(Connection& c, int station) : c_(c), station_(station) {}

    qint64 lastSale() const { return last_; }

    bool run()
    {
        Transaction tx = c_.transaction();
        take();
        std::map<QDate, Day> days = readTaken();
        if (days.empty())
            throw PostingRefused(NothingNew);
        for (const auto& [date, day] : days)
            SalesJournal::writeCounterTotals(c_, day.totals, QDateTime(date, QTime(0, 0)), day.last,
                                             QStringLiteral("POS Cash Invoice from %1 to %2 On POS %3")
                                                 .arg(day.first)
                                                 .arg(day.last)
                                                 .arg(station_));
        // The drawer keeps what is not yet in the books: the rows of the
        // sales booked now leave it, nobody else's.
        RuleUtil::write(c_,
                        QStringLiteral("DELETE FROM {Cash_Transection} WHERE {sales_main_id} IN "
                                       "(SELECT {Sales_Main_Id} FROM {Sales_Main} WHERE {computer_id} = ? AND {POSClosed} = ?)"),
                        {station_, Taking});
        RuleUtil::write(c_, QStringLiteral("UPDATE {Sales_Main} SET {POSClosed} = 1 WHERE {computer_id} = ? AND {POSClosed} = ?"),
                        {station_, Taking});
        tx.commit();
        return true;
    }

private:
    Connection& c_;
    int station_;
    qint64 last_ = 0;

    // Taking the sales is the first write: a closing running at the same
    // time on another connection waits for this one and then finds them
    // closed. A sale is taken when it is stored, paid in cash or by card,
    // moves an amount, and has no journal entry: an invoice posted on the
    // sales invoice screen of this workstation is booked already.
    void take()
    {
        RuleUtil::write(
            c_,
            QStringLiteral("UPDATE {Sales_Main} SET {POSClosed} = ? WHERE {computer_id} = ? AND {Save1} = 1 AND "
                           "COALESCE({POSClosed}, 0) <> 1 AND COALESCE({Cash}, 0) <> 1 AND "
                           "(COALESCE({Net_Amount}, 0) <> 0 OR COALESCE({Total_Cost}, 0) <> 0) AND NOT EXISTS "
                           "(SELECT 1 FROM {Transection} t WHERE t.{Tran_Type} = 'SI' AND t.{Refno} = {Sales_Main}.{Sales_Main_Id})"),
            {Taking, station_});
    }

    std::map<QDate, Day> readTaken()
    {
        std::map<QDate, Day> days;
        const QList<QVariantList> sales = RuleUtil::allRows(
            c_,
            QStringLiteral("SELECT {Sales_Main_Id}, {Date}, {Cash}, {Net_Amount}, {Salestext}, {Total_Cost} FROM {Sales_Main} "
                           "WHERE {computer_id} = ? AND {POSClosed} = ? ORDER BY {Sales_Main_Id}"),
            {station_, Taking}, 6);
        for (const QVariantList& s : sales) {
            const qint64 id = s[0].toLongLong();
            Day& day = days[toFieldValue(FieldType::DateTime, s[1]).toDateTime().date()];
            if (day.first == 0)
                day.first = id;
            day.last = id;
            last_ = id;
            SalesJournal::CounterTotals& t = day.totals;
            const double net = num(s[3]);
            t.net += net;
            t.salesTax += num(s[4]);
            t.totalCost += num(s[5]);
            if (s[2].toInt() == 0) {
                t.cash = true;
                t.cashNet += net;
            } else {
                t.card = true;
                t.cardNet += net;
            }
        }
        return days;
    }
};

} // namespace

Result close(Connection& c, int station, Prompter& prompter)
{
    try {
        if (openSales(c, station) > 1) {
            prompter.info(OpenSales);
            return Result::Refused;
        }
    } catch (const DbError& e) {
        prompter.error(e.message());
        return Result::Failed;
    }
    if (!prompter.confirm(QStringLiteral("Are you Sure to Close All POS Invoice up to Last Invoice")))
        return Result::Cancelled;

    Closing closing(c, station);
    const auto closed = [&closing](Connection& again) {
        const auto row = RuleUtil::firstRow(again, QStringLiteral("SELECT {POSClosed} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"),
                                            {closing.lastSale()}, 1);
        return closing.lastSale() > 0 && row && row->at(0).toInt() == 1;
    };
    const CommitCheck::Words words{QStringLiteral("the POS closing"), QStringLiteral("stored"),
                                   QStringLiteral("Close the POS invoices again.")};
    const CommitCheck::Ending end = CommitCheck::run(c, prompter, words, closed, [&closing] { return closing.run(); });
    switch (end.kind) {
    case CommitCheck::Ending::Kind::Done:
        prompter.info(QStringLiteral("All POS Cash Invoices Hasb been Closed"));
        return Result::Closed;
    case CommitCheck::Ending::Kind::Stopped:
    case CommitCheck::Ending::Kind::Refused:
        return Result::Refused;
    case CommitCheck::Ending::Kind::Failed:
        break;
    }
    return Result::Failed;
}

Result closeThisWorkstation(DataModule& dm, Prompter& prompter)
{
    return close(dm.VaredizovADO, RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("POSName")).toInt(), prompter);
}

} // namespace PosClosing
