/*
 * Posts vouchers to the ledger, opens posted ones for editing again and clears their cheques.
 * Reader loads a voucher into a plain snapshot, firstRefusal tests it against the kind's checks,
 * and Writer turns it into ledger entries and changes to invoices and quotations. The user's
 * actions check the stored voucher first, ask where there is a question, and then write in a
 * transaction. There a conditional UPDATE takes the voucher and it is read again, because other
 * workstations may have changed it while the question was open. The Save and PDCClear flags carry
 * the state between these steps and are read back to confirm the outcome.
 */
#include "vouchers.h"

#include "commitcheck.h"
#include "connection.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "latin1.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <QDateTime>
#include <cmath>
#include <optional>

namespace Vouchers {

namespace {

using RuleUtil::num;
using Ledger::Side;

// A refusal found inside the transaction, shown once it is rolled back.
struct Refusal {
    QString message;  // empty: stop silently
};

// For a journal Reader fills the payment type, clearance, cash account, document number and user
// with 0, so cheque() is false there. The dr and cr here are the totals stored in the header, not
// sums of the lines.
struct Header {
    int save = 0, paymentType = 0, pdcClear = 0;
    qint64 cashAccno = 0;
    QVariant cashAccId;
    QString description;
    QDateTime date, chequeDate;
    QVariant docNo;
    double dr = 0, cr = 0;
    qint64 userId = 0;

    bool cheque() const { return paymentType == 1; }
};

// The amounts stay QVariant so that the ledger entry can receive them as they were stored. A
// journal line has null drf, crf and tranFrom.
struct Line {
    QVariant account;
    QString title;
    QDateTime date;
    QString description;
    QString refno;
    QVariant dr, cr, drf, crf;
    qint64 invoice = 0;
    QString tranFrom;
    QVariant costId, costName;
};

// A snapshot taken by one read. It does not follow later changes, so the code that writes reads a
// new one inside its transaction.
struct Voucher {
    Header h;
    QList<Line> lines;
    bool cashAccountKnown = false;
    double total = 0;    // receipts and payments: the lines' amounts
    // Summed from the lines by Reader, and so independent of the totals in the header.
    double debits = 0, credits = 0;
};

QString chequeDateText(const QDateTime& d)
{
    return d.isValid() ? d.date().toString(s("dd/MM/yyyy")) : QString();
}

QString docNoText(const QVariant& v)
{
    return v.isNull() ? QString() : QString::number(v.toLongLong());
}

// Debits and credits compare as the screen shows them, in the general
// number format.
bool sameAsShown(double a, double b)
{
    // Fifteen significant digits hide binary rounding: 0.1 + 0.2 and 0.3 differ as doubles, but
    // both become "0.3" and count as equal.
    return QString::number(a, 'g', 15) == QString::number(b, 'g', 15);
}

// Both SELECTs are read by position. The cash and journal variants must therefore list the same
// number of columns in the same order, with constants or NULL standing in for what a journal does
// not supply, and the count given with the query must match.
class Reader {
public:
    Reader(Connection& c, const Policy& p) : c_(c), p_(p) {}

    std::optional<Voucher> read(qint64 voucher)
    {
        const bool cash = p_.kind != Kind::Journal;
        // The cheque date column is named by the policy. A journal reads its own date in that
        // place.
        const QString cols = cash ? QStringLiteral("{Save}, {PaymentType}, {PDCClear}, {CashAccAccno}, {CashAccID}, "
                                                   "{Description}, {Date}, {%1}, {DocNo}, {dr}, {cr}, {userid}")
                                        .arg(p_.chequeDate)
                                  : QStringLiteral("{Save}, 0, 0, 0, 0, {Description}, {Date}, {Date}, 0, {dr}, {cr}, 0");
        const auto row = RuleUtil::firstRow(c_, QStringLiteral("SELECT %1 FROM {%2} WHERE {lineno} = ?").arg(cols, p_.header),
                                            {voucher}, 12);
        // No header row means no voucher; callers must tell this apart from a voucher without
        // lines.
        if (!row)
            return std::nullopt;
        Voucher v;
        Header& h = v.h;
        h.save = row->at(0).toInt();
        h.paymentType = row->at(1).toInt();
        h.pdcClear = row->at(2).toInt();
        h.cashAccno = row->at(3).toLongLong();
        h.cashAccId = row->at(4);
        h.description = row->at(5).toString();
        h.date = toFieldValue(FieldType::DateTime, row->at(6)).toDateTime();
        h.chequeDate = toFieldValue(FieldType::DateTime, row->at(7)).toDateTime();
        h.docNo = row->at(8);
        h.dr = num(row->at(9));
        h.cr = num(row->at(10));
        h.userId = row->at(11).toLongLong();
        // A null cash account id is not looked up and leaves cashAccountKnown false, which the
        // CashAccountKnown check then refuses.
        if (cash && !h.cashAccId.isNull())
            v.cashAccountKnown = RuleUtil::firstRow(c_, s("SELECT {ID} FROM {Cash_Accounts} WHERE {ID} = ?"),
                                                    {c_.dialect().toDatabase(FieldType::Integer, h.cashAccId)}, 1)
                                     .has_value();

        const QString lineCols = p_.kind == Kind::Journal
                                     ? s("l.{Accounts_id}, a.{Descriptoin}, l.{date}, l.{description}, l.{Refno}, l.{DR}, "
                                         "l.{CR}, NULL, NULL, l.{InvoiceNo}, NULL, l.{CostCenterID}, l.{CostCEnterName}")
                                     : s("l.{Accounts_id}, a.{Descriptoin}, l.{date}, l.{description}, l.{Refno}, l.{DR}, "
                                         "l.{CR}, l.{drf}, l.{crf}, l.{InvoiceNo}, l.{TranFrom}, l.{CostCenterID}, "
                                         "l.{CostCEnterName}");
        // The LEFT JOIN keeps a line whose account is missing, with an empty title, so its amount
        // still counts. The order by lineid matters: the first line gives the header its target
        // account and the last one names the party in the contra entry.
        const auto rows = RuleUtil::allRows(c_, QStringLiteral("SELECT %1 FROM {%2} l LEFT JOIN {Sub_Accounts} a ON "
                                                               "a.{Lineno} = l.{Accounts_id} WHERE l.{Trasection_Main_Id} = ? "
                                                               "ORDER BY l.{lineid}")
                                                    .arg(lineCols, p_.lines),
                                            {voucher}, 13);
        for (const QVariantList& r : rows) {
            Line l;
            l.account = r[0];
            l.title = r[1].toString();
            l.date = toFieldValue(FieldType::DateTime, r[2]).toDateTime();
            l.description = r[3].toString();
            l.refno = r[4].toString();
            l.dr = r[5];
            l.cr = r[6];
            l.drf = r[7];
            l.crf = r[8];
            l.invoice = r[9].toLongLong();
            l.tranFrom = r[10].toString();
            l.costId = r[11];
            l.costName = r[12];
            v.debits += num(l.dr);
            v.credits += num(l.cr);
            v.lines << l;
        }
        // The policy's amount column picks the side that counts: with CR, lines crediting 300 and
        // 200 give a total of 500, whatever stands in DR.
        v.total = p_.amount == s("CR") ? v.credits : v.debits;
        return v;
    }

private:
    Connection& c_;
    const Policy& p_;
};

// The first check the voucher fails, in the kind's order; nothing when it
// may be posted. `flagTaken` leaves out the posted checks: inside the
// transaction the flag is already set.
std::optional<Refusal> firstRefusal(const Policy& p, const Voucher& v, bool flagTaken)
{
    const Header& h = v.h;
    // The order in the policy decides which message the user sees when several checks fail. A
    // check the policy does not list is not made.
    for (const Check check : p.checks) {
        switch (check) {
        case Check::ChequeOneLine:
            if (h.cheque() && v.lines.size() > 1)
                return Refusal{s("You Cannot Enter Mulitple line for Check or PDC")};
            break;
        case Check::NotPosted:
            if (!flagTaken && h.save == 1)
                return Refusal{s("Allrady saved")};
            break;
        case Check::NotPostedSilent:
            // The empty message makes post() stop without telling the user anything, unlike
            // NotPosted above.
            if (!flagTaken && h.save == 1)
                return Refusal{};
            break;
        case Check::LinesSilent:
            if (v.lines.isEmpty())
                return Refusal{};
            break;
        case Check::CashAccountSet:
            if (h.cashAccno == 0)
                return Refusal{s("Please spacify Cash Account")};
            break;
        case Check::Description:
            if (h.description.trimmed().isEmpty())
                return Refusal{s("Please Enter Description")};
            break;
        case Check::TotalsEqual:
            // Compares the totals stored in the header exactly, while Balanced below compares the
            // sums of the lines as they would be shown.
            if (h.dr != h.cr)
                return Refusal{s("Total is not equal")};
            break;
        case Check::CashAccountKnown:
            // Two separate values must hold: the account number the ledger entry uses must be at
            // least 1, and the id must exist in Cash_Accounts.
            if (h.cashAccno < 1 || !v.cashAccountKnown)
                return Refusal{s("Please select Cash Accounts")};
            break;
        case Check::Amount:
            // Tests the sum, not the single lines: amounts of 100 and -100 are refused as well as
            // no amount at all.
            if (v.total == 0)
                return Refusal{s("Please Enter Amount")};
            break;
        case Check::Lines:
            if (v.lines.isEmpty())
                return Refusal{s("You not entred any accounts")};
            break;
        case Check::Balanced:
            if (!sameAsShown(v.debits, v.credits))
                return Refusal{s("Please check Entry")};
            break;
        }
    }
    return std::nullopt;
}

// The rows and document changes of one posting, inside its transaction.
class Writer {
public:
    Writer(Connection& c, const Policy& p, qint64 voucher, const Voucher& v)
        : c_(c), p_(p), voucher_(voucher), v_(v)
    {
    }

    void post()
    {
        QVariantList accounts{v_.h.cashAccno};
        for (const Line& l : v_.lines)
            accounts << l.account;
        // The ledger writer is given the cash account and the lines' accounts before the first
        // entry is written.
        ledger_.know(accounts);
        for (const Line& l : v_.lines) {
            ledger_.write(lineEntry(l));
            // Must mirror reopen(): whatever a line adds to an invoice or quotation here is taken
            // off there with the opposite sign.
            settle(l, +1);
        }
        // Does nothing for a journal, whose lines already carry both sides.
        contra();
        if (p_.kind == Kind::Journal) {
            // The header gets the sums just posted, so its stored totals agree with the lines from
            // here on.
            RuleUtil::write(c_, QStringLiteral("UPDATE {%1} SET {dr} = ?, {cr} = ? WHERE {lineno} = ?").arg(p_.header),
                            {v_.debits, v_.credits, voucher_});
            return;
        }
        QString sets = s("{dr} = ?, {cr} = ?, {TragetAccno} = ?");
        // A receipt or payment stores the same total on both sides: lines of 300 and 200 leave 500
        // in dr and in cr. clearCheque later takes its amount from these columns, so they must be
        // written at posting.
        QVariantList params{v_.total, v_.total,
                            c_.dialect().toDatabase(FieldType::Integer, v_.lines.isEmpty() ? QVariant() : v_.lines.first().account)};
        // Only a voucher without a user gets the current one; posting again after an edit keeps
        // the user already recorded.
        if (v_.h.userId < 1) {
            sets += s(", {userid} = ?, {username} = ?");
            params << Session::userId() << Session::userName();
        }
        RuleUtil::write(c_, QStringLiteral("UPDATE {%1} SET %2 WHERE {lineno} = ?").arg(p_.header, sets), params << voucher_);
    }

    // Un-posting gives back what the lines added to the documents they name.
    void reopen()
    {
        // Only the settlements are undone here. The ledger entries are removed by Posting::reopen,
        // which also has to supply the lines as they are stored.
        for (const Line& l : v_.lines)
            settle(l, -1);
    }

private:
    Connection& c_;
    const Policy& p_;
    qint64 voucher_;
    const Voucher& v_;
    Ledger::Writer ledger_{c_};

    // The fields shared by line and contra entries. The transaction type and the voucher number
    // tie an entry to its voucher, and Posting::reopen removes the document by that same pair.
    Ledger::Entry entry(const QDateTime& date, const QVariant& account, const QString& description) const
    {
        Ledger::Entry e;
        e.date = date;
        e.account = account;
        e.description = description;
        e.tranType = p_.tranType;
        e.refno = voucher_;
        e.docRef = QString::number(voucher_);
        return e;
    }

    QString chequeText(const Line& l) const
    {
        // A cheque line's text becomes, for example, "Check Dated 05/03/2024 Rent" for a cheque of
        // 5 March 2024 and the description "Rent".
        return s("Check Dated ") + chequeDateText(v_.h.chequeDate) + QLatin1Char(' ') + l.description;
    }

    Ledger::Entry lineEntry(const Line& l) const
    {
        switch (p_.kind) {
        case Kind::Receipt: {
            // Dated by the line itself, while the contra entry of a receipt takes the header's
            // date.
            Ledger::Entry e = entry(l.date, l.account, v_.h.cheque() ? chequeText(l) : l.description);
            e.side = Side::Credit;
            e.amount = num(l.cr);
            return e;
        }
        case Kind::Payment: {
            Ledger::Entry e = entry(l.date, l.account, v_.h.cheque() ? chequeText(l) : l.description);
            // The line's debit and credit are handed over as two values instead of one side and
            // one amount.
            e.copiedSides = true;
            e.dr = l.dr;
            e.cr = l.cr;
            // A payment by cheque is entered without the foreign amounts of its lines.
            if (!v_.h.cheque()) {
                e.foreignDebit = l.drf;
                e.foreignCredit = l.crf;
            }
            e.costCentreId = l.costId;
            e.costCentreName = l.costName;
            return e;
        }
        case Kind::Journal:
            break;
        }
        // A journal's entries all take the header's date; the dates of its lines are not used.
        Ledger::Entry e = entry(v_.h.date, l.account, l.description);
        e.copiedSides = true;
        e.dr = l.dr;
        e.cr = l.cr;
        e.costCentreId = l.costId;
        e.costCentreName = l.costName;
        return e;
    }

    // The cash, bank or cheque side of a receipt or a payment.
    void contra()
    {
        if (p_.kind == Kind::Journal)
            return;
        const bool receipt = p_.kind == Kind::Receipt;
        const Header& h = v_.h;
        // Only the last line's account is named in a cheque's contra text; the NotPosted and
        // amount checks do not affect it, and without lines it stays empty.
        const QString lastTitle = v_.lines.isEmpty() ? QString() : v_.lines.last().title;
        Ledger::Entry e = entry(h.date, h.cashAccno, h.description);
        if (h.cheque()) {
            // A cheque is not money in the bank yet, so the total goes to the default account for
            // cheques of this kind instead of the cash account. clearCheque moves it on later.
            e.account = Ledger::requireDefault(c_, p_.pdc);
            e.description = s("Check # ") + docNoText(h.docNo) + (receipt ? s(" from ") : s(" to ")) + lastTitle;
            // A cheque paid out is entered on the date of the cheque, while one received keeps the
            // voucher's date.
            if (!receipt)
                e.date = h.chequeDate;
        }
        // One entry balances all the lines: a receipt with credits of 300 and 200 gets a single
        // debit of 500, and a payment gets its total as a credit.
        e.side = receipt ? Side::Debit : Side::Credit;
        e.amount = v_.total;
        ledger_.write(e);
    }

    // A sales invoice's advance and a quotation's paid amount follow the
    // lines that name them; each is one statement, so that receipts posted
    // at once on two workstations both count.
    void settle(const Line& l, int sign)
    {
        // The credit column is used for both directions; sign is +1 when posting and -1 when
        // opening again, so a credit of 300 adds 300 and later takes 300 off.
        const double amount = sign * num(l.cr);
        // The new advance is spelled out in each expression because standard SQL reads the old
        // OrdAmount throughout the statement. With Cash 1, Net_Amount 1000, OrdAmount 200 and a
        // line of 300, OrdAmount and Paid become 500 and outstanding 500. With Cash 0, Paid
        // becomes 1000 and outstanding 0.
        if (p_.settlesSalesInvoices && l.invoice > 0) {
            // The invoice's header rule: a credit invoice has received its
            // advance, a cash invoice all of it; a card invoice keeps both.
            RuleUtil::write(c_, s("UPDATE {Sales_Main} SET {OrdAmount} = COALESCE({OrdAmount}, 0) + ?, "
                                  "{Paid} = CASE COALESCE({Cash}, 0) WHEN 0 THEN {Net_Amount} "
                                  "WHEN 1 THEN COALESCE({OrdAmount}, 0) + ? ELSE {Paid} END, "
                                  "{outstanding} = CASE COALESCE({Cash}, 0) WHEN 0 THEN 0 "
                                  "WHEN 1 THEN COALESCE({Net_Amount}, 0) - (COALESCE({OrdAmount}, 0) + ?) "
                                  "ELSE {outstanding} END WHERE {Sales_Main_Id} = ?"),
                            {amount, amount, amount, l.invoice});
        }
        bool isNumber = false;
        // The reference is free text: " 17 " gives quotation 17, while "A17" is no number and
        // leaves the quotations alone.
        const qint64 quotation = l.refno.trimmed().toLongLong(&isNumber);
        if (p_.kind == Kind::Receipt && l.tranFrom.trimmed() == s("ORD") && isNumber) {
            // The update comes before the read, so the Paid amount read next includes this line. A
            // count of 0 means there is no such quotation, and nothing more is done.
            if (RuleUtil::write(c_, s("UPDATE {Demands_Main} SET {Paid} = COALESCE({Paid}, 0) + ? WHERE {Demand_id} = ?"),
                                {amount, quotation})
                > 0) {
                // The row is this transaction's now: its outstanding amount
                // follows the quotation rule (whole money, halves to even).
                const auto q = RuleUtil::firstRow(c_, s("SELECT {T_AmountTax}, {Paid} FROM {Demands_Main} WHERE {Demand_id} = ?"),
                                                  {quotation}, 2);
                if (q)
                    RuleUtil::write(c_, s("UPDATE {Demands_Main} SET {Outstanding} = ? WHERE {Demand_id} = ?"),
                                    {std::nearbyint(num(q->at(0)) - num(q->at(1))), quotation});
            }
        }
    }
};

CommitCheck::Words words(qint64 voucher, bool posting)
{
    const QString subject = QStringLiteral("voucher %1").arg(voucher);
    return posting ? CommitCheck::Words{subject, s("posted"), s("Post it again.")}
                   : CommitCheck::Words{subject, s("opened for editing"), s("Open it for editing again.")};
}

CommitCheck::Words clearanceWords(qint64 voucher)
{
    return {QStringLiteral("the cheque of voucher %1").arg(voucher), s("cleared"), s("Clear it again.")};
}

// A missing row matches no value, not even 0, so a deleted voucher does not pass for one that is
// open. A null flag reads as 0.
bool flagIs(Connection& c, const Policy& p, qint64 voucher, int value, const QString& flag = QStringLiteral("Save"))
{
    const auto row = RuleUtil::firstRow(c, QStringLiteral("SELECT {%1} FROM {%2} WHERE {lineno} = ?").arg(flag, p.header),
                                        {voucher}, 1);
    return row && row->at(0).toInt() == value;
}

} // namespace

Posting::Posting(Connection& c, Kind kind, Prompter& prompter) : c_(c), p_(policy(kind)), prompter_(prompter)
{
}

// Needs an open transaction from its caller, because the flag is set before the checks and must be
// undone if they fail. A null Save counts as open. Refusals leave as PostingRefused; false means
// the voucher could not be read back.
bool Posting::takeAndWrite(qint64 voucher)
{
    // Taking the voucher is the first write: of two workstations posting
    // it at once, the second finds it posted.
    if (RuleUtil::write(c_, QStringLiteral("UPDATE {%1} SET {Save} = 1 WHERE {lineno} = ? AND COALESCE({Save}, 0) <> 1")
                                .arg(p_.header),
                        {voucher})
        == 0)
        throw PostingRefused(p_.checks.contains(Check::NotPosted) ? s("Allrady saved") : QString());
    // Another workstation may have changed the voucher since the checks.
    const auto v = Reader(c_, p_).read(voucher);
    if (!v)
        return false;
    // The flag was set just above, so the read sees Save as 1; passing true keeps the posted
    // checks from refusing the voucher for that.
    if (const auto refusal = firstRefusal(p_, *v, true))
        throw PostingRefused(refusal->message);
    Writer(c_, p_, voucher, *v).post();
    return true;
}

// Posts as part of a transaction the caller owns: no question, no message and no commit here.
// Failure comes as an exception, which the caller must let undo its own work too.
void Posting::postWithin(qint64 voucher)
{
    if (!takeAndWrite(voucher))
        throw PostingRefused();
}

Result Posting::post(qint64 voucher)
{
    // The checks in their order on what is stored, before the question.
    try {
        const auto v = Reader(c_, p_).read(voucher);
        if (!v)
            return Result::Stopped;
        // Checking before the question spares the user a confirmation for a voucher that cannot be
        // posted. It decides nothing for good, since takeAndWrite checks again.
        if (const auto refusal = firstRefusal(p_, *v, false)) {
            if (refusal->message.isEmpty())
                return Result::Stopped;
            prompter_.info(refusal->message);
            return Result::Refused;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return Result::Failed;
    }
    if (!prompter_.confirm(s("Are you Sure to Save ")))
        return Result::Cancelled;

    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Leaving without commit, here or through an exception, keeps neither the flag nor the
        // entries.
        if (!takeAndWrite(voucher))
            return false;
        // The commit comes before the message, so the user is told of success only once it is
        // stored, and no rows wait on an open dialog.
        tx.commit();
        if (!p_.posted.isEmpty())
            prompter_.info(p_.posted);
        return true;
    };
    // Reads the flag on the connection it is given, not on c_, to find out from the database
    // itself whether the voucher ended up posted.
    const auto posted = [this, voucher](Connection& c) { return flagIs(c, p_, voucher, 1); };
    return CommitCheck::run(c_, prompter_, words(voucher, true), posted, write).as(Result::Done);
}

// The reverse of post(): it clears the flag, removes the ledger entries and gives back the
// settlements, all in one transaction, so that the voucher can be posted again without counting
// twice.
Result Posting::reopen(qint64 voucher)
{
    const bool receipt = p_.kind == Kind::Receipt;
    try {
        const auto v = Reader(c_, p_).read(voucher);
        // An open voucher added nothing to any invoice: there is nothing to take back.
        if (!v || v->h.save != 1)
            return Result::Stopped;
        // Only a receipt is held back by a cleared cheque. A payment may be opened again, and its
        // clearance is reset together with the flag below.
        if (receipt && v->h.pdcClear == 1) {
            prompter_.info(s("Cleared PDC Cannot Be Edit"));
            return Result::Refused;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return Result::Failed;
    }
    if (!prompter_.confirm(p_.reopenQuestion))
        return Result::Cancelled;

    const auto write = [&] {
        Transaction tx = c_.transaction();
        QString sets = s("{Save} = 0");
        QVariantList params;
        // The editing user is recorded for receipts and payments, but not for journals.
        if (p_.kind != Kind::Journal) {
            sets += s(", {UseridEdit} = ?, {usernameEdit} = ?");
            params << Session::userId() << Session::userName();
        }
        // Without this a payment posted again would still count as cleared, and clearCheque would
        // stop at it.
        if (p_.kind == Kind::Payment)
            sets += s(", {PDCClear} = 0");
        // Repeats the test made before the question, since the cheque may have been cleared in the
        // meantime.
        const QString cleared = receipt ? s(" AND COALESCE({PDCClear}, 0) <> 1") : QString();
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {%1} SET %2 WHERE {lineno} = ? AND {Save} = 1%3").arg(p_.header, sets, cleared),
                            params << voucher)
            == 0) {
            // No row was changed. If the receipt is still posted, its cleared cheque was the
            // reason and is named; if it was opened elsewhere or is gone, the action stops
            // silently.
            const auto v = Reader(c_, p_).read(voucher);
            throw PostingRefused(v && v->h.save == 1 && receipt ? s("Cleared PDC Cannot Be Edit") : QString());
        }
        // Read after the voucher was taken, so the settlements are reversed from the lines as
        // stored now, not from the copy read before the question.
        const auto v = Reader(c_, p_).read(voucher);
        // The entries written by clearCheque carry the same type and number as those from posting,
        // so they count as part of this document.
        Ledger::removeDocument(c_, p_.tranType, voucher);
        Writer(c_, p_, voucher, *v).reopen();
        tx.commit();
        prompter_.info(p_.reopened);
        return true;
    };
    const auto open = [this, voucher](Connection& c) { return flagIs(c, p_, voucher, 0); };
    return CommitCheck::run(c_, prompter_, words(voucher, false), open, write).as(Result::Done);
}

bool Posting::clearable(qint64 voucher)
{
    // A kind whose policy names no cheque date column has no cheques to clear, and the voucher
    // need not be read.
    if (p_.chequeDate.isEmpty())
        return false;
    const auto v = Reader(c_, p_).read(voucher);
    return v && v->h.save == 1 && v->h.cheque() && v->h.pdcClear != 1;
}

// Moves a posted cheque from the cheque account to the cash account, dated on the day given.
// Called from the register it explains an unposted voucher and always asks; from elsewhere it
// stops silently at one, and asks only for a payment.
Result Posting::clearCheque(qint64 voucher, const QDate& on, ClearFrom from)
{
    const bool receipt = p_.kind == Kind::Receipt;
    const bool register_ = from == ClearFrom::Register;
    // The register names the voucher that must be posted first: clearing an
    // unposted receipt would put money in the bank against nothing.
    const QString notPosted = !register_ ? QString() : receipt ? s("Receipt Voucher not save") : s("Payment Voucher not save");
    try {
        const auto v = Reader(c_, p_).read(voucher);
        if (!v || !v->h.cheque() || v->h.pdcClear == 1)
            return Result::Stopped;
        if (v->h.save != 1) {
            if (notPosted.isEmpty())
                return Result::Stopped;
            prompter_.info(notPosted);
            return Result::Refused;
        }
        // The cheque's own day is allowed: one dated the 15th is refused on the 14th and accepted
        // on the 15th.
        if (on < v->h.chequeDate.date()) {
            prompter_.info(s("Cannot Clear the PDC before Date"));
            return Result::Refused;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return Result::Failed;
    }
    const QString question = register_ ? (receipt ? s("Are you sure to Clear PDC ") : s("Are you sure to Clear the PDC? "))
                                       : (receipt ? QString() : s("Are you sure to Clear the PDC"));
    // An empty question means no question, so a receipt outside the register goes straight to the
    // write.
    if (!question.isEmpty() && !prompter_.confirm(question))
        return Result::Cancelled;

    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Taking the cheque is the first write: of two workstations clearing
        // it at once, the second stops here.
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {%1} SET {PDCClear} = 1 WHERE {lineno} = ? AND {Save} = 1 AND "
                                               "{PaymentType} = 1 AND COALESCE({PDCClear}, 0) <> 1")
                                    .arg(p_.header),
                            {voucher})
            == 0) {
            // Reopened on another workstation while the user was asked.
            const auto now = Reader(c_, p_).read(voucher);
            // The register's message is used only if the voucher was opened again and is still
            // uncleared. A cheque already cleared elsewhere, or a voucher that is gone, ends with
            // an empty message.
            throw PostingRefused(now && now->h.save != 1 && now->h.pdcClear != 1 ? notPosted : QString());
        }
        // Amounts, accounts and texts come from this read, because the voucher may have been
        // posted anew with other values since the first one.
        const auto v = Reader(c_, p_).read(voucher);
        const Header& h = v->h;
        // Reopened and posted again with a later cheque date while the user
        // was asked.
        if (on < h.chequeDate.date())
            throw PostingRefused(s("Cannot Clear the PDC before Date"));
        const QDateTime date(on, QTime(0, 0));
        // Writer::post stores the total on both sides for either kind, so this is the amount its
        // contra entry used.
        const double amount = receipt ? h.cr : h.dr;
        const QString description = receipt ? h.description
                                            : (v->lines.isEmpty() ? QString() : v->lines.first().title) + s(" Check # ")
                                                  + docNoText(h.docNo);
        // The same policy default that contra() posted to, so that the amount leaves the account
        // it went into.
        const qint64 pdc = Ledger::requireDefault(c_, p_.pdc);
        Ledger::Writer ledger(c_);
        auto row = [&](qint64 account, Side side) {
            Ledger::Entry e;
            e.date = date;
            e.account = account;
            e.side = side;
            e.amount = amount;
            e.description = description;
            e.tranType = p_.tranType;
            e.refno = voucher;
            e.docRef = QString::number(voucher);
            ledger.write(e);
        };
        // A receipt by cheque for 500 debited the cheque account when posted. Here the cash
        // account is debited and the cheque account credited with 500, which brings the latter
        // back to where it was. A payment runs the other way round.
        if (receipt) {
            row(h.cashAccno, Side::Debit);
            row(pdc, Side::Credit);
        } else {
            row(h.cashAccno, Side::Credit);
            row(pdc, Side::Debit);
        }
        tx.commit();
        prompter_.info(s("PDC has been Cleared"));
        return true;
    };
    // Checks PDCClear instead of Save, since Save was already 1 before the clearance and would
    // prove nothing.
    const auto cleared = [this, voucher](Connection& c) { return flagIs(c, p_, voucher, 1, s("PDCClear")); };
    return CommitCheck::run(c_, prompter_, clearanceWords(voucher), cleared, write).as(Result::Done);
}

} // namespace Vouchers
