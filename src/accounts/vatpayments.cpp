/*
 * Manages VAT payment sessions from creation to posting and back. Typing, moving and changing a
 * session go through the data module's shared datasets, while the posted state is read from the
 * stored save1 flag, so a change made on another workstation counts. post() and unpost() check and
 * ask first, then change the flag and the ledger rows in one transaction run by CommitCheck,
 * together with a test that reads the flag back. The ledger rows are tied to a session only by the
 * code "VE" and its number, which is how unpost() finds them again.
 */
#include "vatpayments.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "latin1.h"
#include "ledger.h"
#include "postedguard.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDateTime>
#include <optional>

namespace VatPayments {

namespace {

const QString outOfYear = s("Date is out of Finencial Year");
const QString noPaidFrom = s("Choose the account the VAT was paid from");

// Callers test the result with isValid(), since a session or a year may have no date stored.
QDate dateOf(const QVariant& stored)
{
    return toFieldValue(FieldType::DateTime, stored).toDateTime().date();
}

struct Session {
    QDate from, to;
    int save = 0;
    qint64 paidFrom = 0;
};

// Nothing comes back when the session does not exist. An empty flag reads as 0, an open session,
// and an empty account as 0, none chosen.
std::optional<Session> read(Connection& c, qint64 session)
{
    const auto row = RuleUtil::firstRow(c, s("SELECT {DateFrom}, {DateTo}, {save1}, {PaidFrom} FROM {Vat_Expen_Main} "
                                             "WHERE {RefID} = ?"),
                                        {session}, 4);
    if (!row)
        return std::nullopt;
    return Session{dateOf(row->at(0)), dateOf(row->at(1)), row->at(2).toInt(), row->at(3).toLongLong()};
}

// A session that does not exist matches neither flag, so it counts as neither posted nor open.
bool flagIs(Connection& c, qint64 session, int flag)
{
    const auto row = read(c, session);
    return row && row->save == flag;
}

CommitCheck::Words words(qint64 session, bool posting)
{
    const QString subject = QStringLiteral("VAT payment session %1").arg(session);
    return posting ? CommitCheck::Words{subject, s("posted"), s("Post it again.")}
                   : CommitCheck::Words{subject, s("opened for editing"), s("Open it for editing again.")};
}

// Having no session also answers true, so addLine() and deleteLine() need just this one test to
// stop.
bool currentPosted(DataModule& dm)
{
    Dataset& sessions = dm.Vat_Exp_Main;
    if (!sessions.isActive() || sessions.isEmpty())
        return true;  // no session to add to
    return posted(dm.VaredizovADO, sessions.field(s("RefID")).asInteger());
}

// The session's total from its lines as stored.
void storeTotal(Connection& c, qint64 session)
{
    // The session number is bound twice, for the lines and for the header. COALESCE gives a
    // session without lines a total of 0 instead of NULL.
    RuleUtil::write(c, s("UPDATE {Vat_Expen_Main} SET {VatAmount} = (SELECT COALESCE(SUM({amount}), 0) FROM {VAT_Expencess} "
                         "WHERE {Vat_Exp_ManId} = ?) WHERE {RefID} = ?"),
                    {session, session});
}

} // namespace

// The table, key and flag named here are the ones this code reads and writes; rename them
// together.
PostedDocument postedDocument()
{
    return {s("Vat_Expen_Main"), s("RefID"), s("save1"), s("VAT payment session")};
}

// If the year has no valid dates, post() refuses every session as out of the year.
Year currentYear(DataModule& dm)
{
    return {dateOf(RuleUtil::currentValue(dm.Finencialyear, s("fromdate"))),
            dateOf(RuleUtil::currentValue(dm.Finencialyear, s("todate")))};
}

void openSessions(DataModule& dm)
{
    dm.VAT_Expences.close();
    dm.Vat_Exp_Main.close();
    dm.Vat_Exp_Main.open();
    dm.VAT_Expences.open();
    dm.Vat_Exp_Main.last();
    dm.VAT_Expences.last();
}

// The last session is the one with the highest number, not the latest date. If it ends on 31 March
// the next starts on 1 April; if it has no To date, today is used.
QDate nextFrom(Connection& c, const QDate& today)
{
    const auto last = RuleUtil::firstRow(c, s("SELECT {DateTo} FROM {Vat_Expen_Main} ORDER BY {RefID} DESC"), {}, 1);
    if (!last)
        return today;
    const QDate to = dateOf(last->at(0));
    return to.isValid() ? to.addDays(1) : today;
}

qint64 newSession(DataModule& dm, const QDate& today)
{
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    // The id lives outside the block so that the transaction has ended before the datasets are
    // reopened and the new session is looked up.
    qint64 id = 0;
    {
        Transaction tx = c.transaction();
        const QDate from = nextFrom(c, today);
        // Without a default cash account the session is stored with none, and post() refuses it
        // until one is chosen.
        const qint64 cash = Ledger::defaultAccount(c, Ledger::Roles::CounterCash);
        QSqlQuery& q = c.execWrite(d.expandNames(s("INSERT INTO {Vat_Expen_Main} ({DateFrom}, {DateTo}, {VatAmount}, {save1}, "
                                                   "{PaidFrom}) VALUES (?, ?, 0, 0, ?)"))
                                       + d.returningClause(s("RefID")),
                                   {d.toDatabase(FieldType::Date, from), d.toDatabase(FieldType::Date, today),
                                    cash > 0 ? QVariant(cash) : QVariant()});
        id = q.next() ? q.value(0).toLongLong() : 0;
        // The number has been read, so the query is closed before the commit instead of staying
        // open across it.
        q.finish();
        // Thrown before the commit, so a session whose number is unknown is not kept.
        if (id <= 0)
            throw DbError(s("The new session could not be numbered."));
        tx.commit();
    }
    openSessions(dm);
    dm.Vat_Exp_Main.locate(s("RefID"), id);
    return id;
}

bool posted(Connection& c, qint64 session)
{
    return flagIs(c, session, 1);
}

bool addLine(DataModule& dm)
{
    if (currentPosted(dm))
        return false;
    Dataset& lines = dm.VAT_Expences;
    // A line still being typed is stored before a new one is appended; if it is refused, it stays
    // as it is and no line is added.
    if (RuleUtil::editing(lines) && !lines.post())
        return false;
    lines.append();
    // The link to the session is filled in by hand. storeTotal() and post() find lines by this
    // column, so a line without it would be left out of both.
    lines.field(s("Vat_Exp_ManId")).setValue(dm.Vat_Exp_Main.field(s("RefID")).value());
    lines.field(s("date")).setValue(QDateTime(QDate::currentDate(), QTime(0, 0)));
    return true;
}

bool deleteLine(DataModule& dm)
{
    Dataset& lines = dm.VAT_Expences;
    if (currentPosted(dm) || !lines.isActive() || lines.isEmpty())
        return false;
    // A line just appended is not in the database yet, so dropping it is enough and the stored
    // total still holds.
    if (lines.state() == DatasetState::Insert) {
        lines.cancel();
        return true;
    }
    // The session number is taken before the deletion. The total is then summed from the lines
    // left in the database, so removing 50 from lines of 100 and 50 stores 100, and the refresh
    // brings that into the sessions dataset.
    const qint64 session = dm.Vat_Exp_Main.field(s("RefID")).asInteger();
    lines.remove();
    storeTotal(dm.VaredizovADO, session);
    dm.Vat_Exp_Main.refresh();
    return true;
}

namespace {

// Values into the current session, stored; the change dropped when the
// store is refused (a posted session).
void storeSession(DataModule& dm, const QList<std::pair<QString, QVariant>>& values)
{
    Dataset& sessions = dm.Vat_Exp_Main;
    if (!sessions.isActive() || sessions.isEmpty())
        return;
    // A session already being edited keeps its other typed values, and they are stored along with
    // these.
    if (!RuleUtil::editing(sessions))
        sessions.edit();
    for (const auto& [field, value] : values)
        sessions.field(field).setValue(value);
    // Both ways of failing, a false result and an exception, drop the edit, so the shared dataset
    // is not left in edit mode with values that were refused. Only the exception reaches the
    // caller.
    try {
        if (!sessions.post())
            sessions.cancel();
    } catch (...) {
        sessions.cancel();
        throw;
    }
}

} // namespace

// Having nothing to store counts as success. After an exception the typed line is dropped; after a
// plain refusal it stays open for correction.
bool storeLine(DataModule& dm)
{
    Dataset& lines = dm.VAT_Expences;
    if (!RuleUtil::editing(lines))
        return true;
    try {
        return lines.post();
    } catch (...) {
        lines.cancel();
        throw;
    }
}

void move(DataModule& dm, Move to)
{
    // An exception while storing the line ends the move here, with the sessions still on the same
    // row.
    storeLine(dm);
    Dataset& sessions = dm.Vat_Exp_Main;
    switch (to) {
    case Move::First: sessions.first(); break;
    case Move::Prior: sessions.prior(); break;
    case Move::Next: sessions.next(); break;
    case Move::Last: sessions.last(); break;
    }
}

// The dates are not compared with the financial year here; post() does that.
void setDates(DataModule& dm, const QDate& from, const QDate& to)
{
    storeSession(dm, {{s("DateFrom"), from}, {s("DateTo"), to}});
}

QList<std::pair<qint64, QString>> paidFromChoices(Connection& c)
{
    QList<std::pair<qint64, QString>> out;
    // The number breaks ties between accounts of the same name, so the order of the list stays the
    // same from call to call.
    for (const QVariantList& r : RuleUtil::allRows(c, s("SELECT {Lineno}, {Descriptoin} FROM {Sub_Accounts} WHERE {SupCus} = 3 "
                                                         "ORDER BY {Descriptoin}, {Lineno}"),
                                                   {}, 2))
        out.append({r[0].toLongLong(), r[1].toString()});
    return out;
}

void choosePaidFrom(DataModule& dm, qint64 account)
{
    // No account is stored as NULL, not 0, the same as in newSession().
    storeSession(dm, {{s("PaidFrom"), account > 0 ? QVariant(account) : QVariant()}});
}

QString paidFromName(Connection& c, qint64 session)
{
    // The inner join gives no row both when no account is set and when the account no longer
    // exists, so both come back as an empty name.
    const auto row = RuleUtil::firstRow(c, s("SELECT a.{Descriptoin} FROM {Vat_Expen_Main} m JOIN {Sub_Accounts} a "
                                             "ON a.{Lineno} = m.{PaidFrom} WHERE m.{RefID} = ?"),
                                        {session}, 1);
    return row ? row->at(0).toString() : QString();
}

// Stopped means the session is missing or already posted and is returned without a message here;
// Refused and Failed follow one. These first checks only read, so nothing is locked while the user
// is being asked.
Result post(Connection& c, qint64 session, const Year& year, Prompter& prompter)
{
    std::optional<Session> head;
    try {
        head = read(c, session);
        // The bounds are inclusive: in a year from 1 January to 31 December, a session from 20
        // December to 5 January is refused. Validity is tested first because an invalid QDate
        // sorts before every valid one, so a missing To date would pass the upper bound.
        if (!head || head->save == 1)
            return Result::Stopped;
        // A session without dates, or with a year that has none, lies in no year.
        if (!head->from.isValid() || !head->to.isValid() || !year.from.isValid() || !year.to.isValid()
            || head->from < year.from || head->to > year.to) {
            prompter.info(outOfYear);
            return Result::Refused;
        }
        // The second test catches an account that was chosen and has since been removed.
        if (head->paidFrom <= 0 || !c.scalar(c.dialect().expandNames(s("SELECT 1 FROM {Sub_Accounts} WHERE {Lineno} = ?")),
                                             {head->paidFrom})
                                        .isValid()) {
            prompter.info(noPaidFrom);
            return Result::Refused;
        }
    } catch (const DbError& e) {
        prompter.error(e.message());
        return Result::Failed;
    }
    if (!prompter.confirm(s("Are you Sure to Save ")))
        return Result::Cancelled;

    const auto write = [&] {
        Transaction tx = c.transaction();
        // Taking the session is the first write: of two workstations posting
        // it at once, the second stops here.
        if (RuleUtil::write(c, s("UPDATE {Vat_Expen_Main} SET {save1} = 1 WHERE {RefID} = ? AND COALESCE({save1}, 0) = 0"),
                            {session})
            == 0)
            return false;
        // The header is read again because the account may have changed while the question was
        // open. Throwing here leaves before the commit, so the flag set above is not kept.
        const auto now = read(c, session);
        if (!now || now->paidFrom <= 0)
            throw PostingRefused(noPaidFrom);
        const qint64 vatInput = Ledger::requireDefault(c, Ledger::Roles::VatInput);
        const auto lines = RuleUtil::allRows(c, s("SELECT {date}, {supliername}, {amount}, {docref}, {trn} FROM {VAT_Expencess} "
                                                  "WHERE {Vat_Exp_ManId} = ? ORDER BY {id}"),
                                             {session}, 5);
        Ledger::Writer ledger(c);
        double total = 0;
        // Each line is its own debit and the sum goes out as one credit: lines of 30 and 45.5 give
        // two debits and a credit of 75.5. A session without lines writes no ledger rows but is
        // still marked as posted, with a total of 0.
        for (const QVariantList& l : lines) {
            const double amount = RuleUtil::num(l[2]);
            total += amount;
            ledger.write({.date = l[0], .account = vatInput, .side = Ledger::Side::Debit, .amount = amount,
                          .description = l[1].toString(), .tranType = s("VE"), .refno = session, .trn = l[4],
                          .docRef = l[3]});
        }
        // The money the VAT was paid with leaves that account: the session's
        // rows balance.
        if (!lines.isEmpty())
            ledger.write({.date = c.dialect().toDatabase(FieldType::DateTime, QDateTime(now->to, QTime(0, 0))),
                          .account = now->paidFrom, .side = Ledger::Side::Credit, .amount = total,
                          .description = QStringLiteral("VAT Payments session %1").arg(session), .tranType = s("VE"),
                          .refno = session, .trn = {}});
        // Summed again inside the transaction, so the header's total is stored together with the
        // ledger rows.
        storeTotal(c, session);
        tx.commit();
        return true;
    };
    // The test takes its connection as a parameter, so it is not tied to the one that did the
    // writing.
    const auto stored = [session](Connection& c) { return flagIs(c, session, 1); };
    return CommitCheck::run(c, prompter, words(session, true), stored, write).as(Result::Done);
}

Result unpost(Connection& c, qint64 session, Prompter& prompter)
{
    try {
        if (!posted(c, session))
            return Result::Stopped;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return Result::Failed;
    }
    if (!prompter.confirm(s("Are you Sure to Edit")))
        return Result::Cancelled;
    const auto write = [&] {
        Transaction tx = c.transaction();
        // The flag is tested again in the update itself, so if another workstation reopened the
        // session during the question, no row matches and the ledger is left alone.
        if (RuleUtil::write(c, s("UPDATE {Vat_Expen_Main} SET {save1} = 0 WHERE {RefID} = ? AND {save1} = 1"), {session}) == 0)
            return false;
        // The code and number must be the ones post() writes with, or its rows would stay in the
        // ledger and the next posting would add a second set.
        Ledger::removeDocument(c, s("VE"), session);
        tx.commit();
        return true;
    };
    const auto open = [session](Connection& c) { return flagIs(c, session, 0); };
    return CommitCheck::run(c, prompter, words(session, false), open, write).as(Result::Done);
}

} // namespace VatPayments
