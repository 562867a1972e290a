/*
 * Keeps the file of cash and bank accounts and posts cash deposits from the counter into a bank
 * account. Screens work on the shared list dm.Cashaccounts, while new accounts and deposits are
 * written by SQL in a transaction of their own, so the list has to be reopened to show a new
 * account. Balances are stored totals, which are rebuilt through Maintenance before they are
 * shown. A deposit is checked first, then confirmed, then written and posted as one payment
 * voucher.
 */
#include "cashaccounts.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "ledger.h"
#include "maintenance.h"
#include "postingaccounts.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace CashAccounts {

namespace {

// The position columns in the order of ChequePositions.
const char* const positionColumns[] = {"datetop", "Datelet", "accnametop", "accnameleft",
                                       "amounttexttop", "amountextlet", "amounttop", "amountlet"};

// The order here, that of positionColumns and that of the members of ChequePositions must agree:
// the columns are paired with these values by index alone.
QList<int> values(const ChequePositions& p)
{
    return {p.dateTop, p.dateLeft, p.nameTop, p.nameLeft, p.wordsTop, p.wordsLeft, p.amountTop, p.amountLeft};
}

// A full close and open, so that rows written by SQL outside the dataset are read.
void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

} // namespace

ChequePositions newAccountPositions()
{
    return {.dateTop = 285, .dateLeft = 947, .nameTop = 323, .nameLeft = 433,
            .wordsTop = 428, .wordsLeft = 423, .amountTop = 387, .amountLeft = 930};
}

ChequePositions resetPositions()
{
    ChequePositions p = newAccountPositions();
    p.wordsTop = 363;
    return p;
}

// The select list is built from positionColumns, so value i of the row belongs to member i of the
// struct.
ChequePositions positionsOf(Connection& c, qint64 account)
{
    QStringList cols;
    for (const char* col : positionColumns)
        cols << QStringLiteral("{%1}").arg(QLatin1String(col));
    const auto row = RuleUtil::firstRow(c, QStringLiteral("SELECT %1 FROM {Cash_Accounts} WHERE {ID} = ?").arg(cols.join(s(", "))),
                                        {account}, 8);
    if (!row)
        return {};
    auto v = [&](int i) { return row->at(i).toInt(); };
    return {v(0), v(1), v(2), v(3), v(4), v(5), v(6), v(7)};
}

// Only a blank name is refused. The name is stored as typed, without trimming, on both the cash
// account and its posting account.
qint64 add(DataModule& dm, const QString& name, Prompter& prompter)
{
    if (name.trimmed().isEmpty()) {
        prompter.info(s("Please Enter Account Name"));
        return 0;
    }
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    qint64 id = 0;
    {
        // The account and its posting account stand or fall together.
        Transaction tx = c.transaction();
        // The posting account comes first because its number goes into `accno` of the new row.
        const qint64 main = Ledger::defaultAccount(c, Ledger::Roles::CashMain);
        const qint64 accno = PostingAccounts::open(c, main, name, int(Ledger::Owner::Cash));
        QStringList cols{s("{accountname}"), s("{accno}"), s("{ODR}"), s("{OCR}"), s("{DR}"), s("{CR}"), s("{Balance}")};
        QVariantList params{name, accno, 0.0, 0.0, 0.0, 0.0, 0.0};
        const QList<int> at = values(newAccountPositions());
        // Adds the eight cheque columns to the seven fixed ones. The placeholders below are
        // counted from cols, giving 15, so a column added without its parameter breaks the insert.
        for (int i = 0; i < at.size(); ++i) {
            cols << QStringLiteral("{%1}").arg(QLatin1String(positionColumns[i]));
            params << at[i];
        }
        QSqlQuery& q = c.execWrite(d.expandNames(QStringLiteral("INSERT INTO {Cash_Accounts} (%1) VALUES (%2)")
                                                     .arg(cols.join(s(", ")), QStringList(cols.size(), s("?")).join(s(", "))))
                                       + d.returningClause(s("ID")),
                                   params);
        // The new ID comes back as a result row of the insert. It is read before finish() releases
        // that result, and the commit follows only then.
        id = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        if (id <= 0)
            throw DbError(s("The new account could not be numbered."));
        tx.commit();
    }
    // The account cursors show the new account.
    for (Dataset* ds : {&dm.SubAccounts1, &dm.Main_Account1})
        if (ds->isActive())
            reopen(*ds);
    // Unlike the two cursors above, this list is opened even when it was closed, because the new
    // row has to be located in it.
    reopen(dm.Cashaccounts);
    dm.Cashaccounts.locate(s("ID"), id);
    return id;
}

void resetChequeLayout(DataModule& dm)
{
    Dataset& ds = dm.Cashaccounts;
    if (!ds.isActive() || ds.isEmpty())
        return;
    // A row already being edited stays in that edit, so other changes typed into it are stored by
    // the same post.
    if (ds.state() != DatasetState::Edit)
        ds.edit();
    const QList<int> at = values(resetPositions());
    for (int i = 0; i < at.size(); ++i)
        ds.field(QString::fromLatin1(positionColumns[i])).setValue(at[i]);
    ds.post();
}

QString nameFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(s("accountname"), typed);
}

// With nothing typed the filter is both cleared and switched off, which brings back the full list.
void search(DataModule& dm, const QString& typed)
{
    Dataset& ds = dm.Cashaccounts;
    ds.setFilter(nameFilter(typed));
    ds.setFiltered(!typed.isEmpty());
}

void closeFile(DataModule& dm)
{
    Dataset& ds = dm.Cashaccounts;
    // An edit that cannot be posted is dropped, so the shared list does not stay in edit state for
    // the next screen that uses it. This comes before the filter changes, while the edited row is
    // still the current one.
    if (ds.state() == DatasetState::Edit && !ds.post())
        ds.cancel();
    ds.setFilter(QString());
    ds.setFiltered(false);
}

void openWithTotals(DataModule& dm)
{
    // The totals are written to the table first; reopening before that would show the old ones.
    Maintenance::updateCashAccountTotals(dm);
    reopen(dm.Cashaccounts);
}

// ------------------------------------------------------------ the deposit

QString availableCash(DataModule& dm)
{
    Maintenance::updateCashAccountTotals(dm);
    Connection& c = dm.VaredizovADO;
    const qint64 cash = Ledger::defaultAccount(c, Ledger::Roles::CounterCash);
    const auto row = RuleUtil::firstRow(c, s("SELECT {Balance} FROM {Cash_Accounts} WHERE {accno} = ? ORDER BY {ID}"), {cash}, 1);
    if (!row)
        return {};
    // With 15 significant digits a balance of 1234567 is shown in full, where the default of six
    // would give 1.23457e+06.
    return QString::number(std::nearbyint(RuleUtil::num(row->at(0))), 'g', 15);
}

// Works in hundredths. "19.99" becomes 1999 within the tolerance and returns 19.99; "12.345"
// becomes 1234.5, half a unit from the nearest whole number, and is refused; "0.004" rounds to 0
// and is refused.
std::optional<double> depositAmount(const QString& typed)
{
    const QString t = typed.trimmed();
    bool ok = false;
    // The C locale is tried first, so a decimal point is understood whatever the user's locale;
    // the user's own number format is the second attempt.
    double v = QLocale::c().toDouble(t, &ok);
    if (!ok)
        v = QLocale().toDouble(t, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    const double cents = std::round(v * 100);
    // The tolerance absorbs binary rounding: 19.99 * 100 need not be exactly 1999.
    if (cents <= 0 || std::abs(v * 100 - cents) > 1e-6)
        return std::nullopt;
    return cents / 100;
}

Vouchers::Result deposit(Connection& c, const Deposit& d, Prompter& prompter, qint64* voucher)
{
    using Vouchers::Result;
    if (d.bank <= 0) {
        prompter.info(s("Select Bank Account "));
        return Result::Refused;
    }
    const std::optional<double> amount = depositAmount(d.amount);
    if (!amount) {
        prompter.info(s("Please Enter Amount"));
        return Result::Refused;
    }
    if (!prompter.confirm(s("Are you soure to make Deposit")))
        return Result::Cancelled;

    const Dialect& dl = c.dialect();
    const QString text = s("Cash Deposit ") + d.description;
    // One value serves both the voucher and its line, so their dates cannot differ. It is midnight
    // of the chosen day, or of today when no valid date was given.
    const QVariant date = dl.toDatabase(FieldType::DateTime, QDateTime(d.date.isValid() ? d.date : QDate::currentDate(), QTime(0, 0)));
    auto integer = [&](const QVariant& v) { return dl.toDatabase(FieldType::Integer, v); };
    qint64 id = 0;
    // Writes the voucher, then its line, then posts it, since the line needs the voucher's number
    // and posting needs both. An exception on the way leaves before the commit.
    const auto write = [&] {
        Transaction tx = c.transaction();
        // The left join keeps the bank's row even when its posting account is missing; columns 1
        // to 4 are then null.
        const auto bank = RuleUtil::firstRow(c, s("SELECT b.{accno}, a.{mainaccountid}, a.{drcr}, a.{mainaccountytpe}, "
                                                  "a.{Descriptoin} FROM {Cash_Accounts} b LEFT JOIN {Sub_Accounts} a "
                                                  "ON a.{Lineno} = b.{accno} WHERE b.{ID} = ?"),
                                             {d.bank}, 5);
        const qint64 cash = Ledger::requireDefault(c, Ledger::Roles::CounterCash);
        // Cash cannot be deposited into the counter cash itself.
        if (!bank || bank->at(0).toLongLong() <= 0 || bank->at(0).toLongLong() == cash)
            throw PostingRefused(s("Select Bank Account "));
        // The cash account's own ID is extra information on the voucher: without such a row null
        // is stored and the deposit goes on.
        const auto cashRow = RuleUtil::firstRow(c, s("SELECT {ID} FROM {Cash_Accounts} WHERE {accno} = ? ORDER BY {ID}"), {cash}, 1);
        // The voucher carries the amount as both dr and cr, while its single line below carries
        // only the debit to the bank. `Save` starts at 0 and marks the voucher as not yet posted.
        QSqlQuery& q = c.execWrite(
            dl.expandNames(s("INSERT INTO {CashIssuMain} ({Date}, {PaymentType}, {PDCClear}, {Save}, {CashAccAccno}, "
                             "{CashAccID}, {Description}, {dr}, {cr}, {TargetAccName}) VALUES (?, 0, 0, 0, ?, ?, ?, ?, ?, ?)"))
                + dl.returningClause(s("lineno")),
            {date, cash, integer(cashRow ? cashRow->at(0) : QVariant()), text, *amount, *amount, bank->at(4)});
        id = q.next() ? q.value(0).toLongLong() : 0;
        q.finish();
        if (id <= 0)
            throw DbError(s("The new voucher could not be numbered."));
        RuleUtil::write(c, s("INSERT INTO {CashIsuuDetails} ({Trasection_Main_Id}, {date}, {Accounts_id}, {description}, "
                             "{Accounts_Main_id}, {DrCr}, {Acc_Type}, {DR}, {TranFrom}) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {id, date, bank->at(0), text, integer(bank->at(1)), integer(bank->at(2)), integer(bank->at(3)),
                         *amount, s("PV")});
        // Posts inside the transaction opened above, so that the ledger rows are committed
        // together with the voucher.
        Vouchers::Posting(c, Vouchers::Kind::Payment, prompter).postWithin(id);
        tx.commit();
        return true;
    };
    // Tells whether the deposit reached the database. `id` is shared with write by reference: it
    // stays 0 until the insert has returned a number, and a voucher counts only once its `Save` is
    // 1.
    const auto stored = [&id](Connection& cc) {
        const auto row = RuleUtil::firstRow(cc, s("SELECT {Save} FROM {CashIssuMain} WHERE {lineno} = ?"), {id}, 1);
        return id > 0 && row && row->at(0).toInt() == 1;
    };
    const CommitCheck::Words words{s("the cash deposit"), s("saved"), s("Make the deposit again.")};
    const Result r = CommitCheck::run(c, prompter, words, stored, write).as(Result::Done);
    // The caller's variable is left untouched unless the deposit was done.
    if (r == Result::Done && voucher)
        *voucher = id;
    return r;
}

} // namespace CashAccounts
