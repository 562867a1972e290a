/*
 * Gathers a period's invoices, returns and ledger entries into one list of eleven-text rows and
 * shows that list through a work table. build() runs the blocks asked for one after another, and
 * they all append headings, data rows and totals to the same list; money is carried as whole cents
 * until a row is formatted. DayBookMenu turns the tick boxes into a Request, and describe() wraps
 * build() as the work table's fill, which reads the business connection and writes to CompanyADO.
 * search() and clear() reuse that description with a different fill, so a search works on rows
 * already written.
 */
#include "daybook.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "ruleutil.h"

#include <algorithm>
#include <cmath>

namespace DayBook {

namespace {

qint64 cents(const QVariant& v)
{
    return std::llround(v.toDouble() * 100.0);
}

QString amount(qint64 c)
{
    return Statements::amountText(double(c) / 100.0);
}

QString dateOf(const QVariant& v)
{
    return Statements::dateText(toFieldValue(FieldType::DateTime, v).toDateTime().date());
}

// Cells are given by their column number from 1, so column 4 goes to index 3. The number has to
// stay within 1 to 11; columns not named stay empty texts.
Statements::Row row(std::initializer_list<std::pair<int, QString>> cells)
{
    QStringList cols(11);
    for (const auto& [col, text] : cells)
        cols[col - 1] = text;
    return {cols};
}

Statements::Row heading(int col, const QString& text)
{
    Statements::Row r = row({{col, text}});
    // Index 8 is col9, the row's kind; totals() sets its "T" through the same column.
    r.cols[8] = s("H");
    return r;
}

// The third figure comes in as ready text because the blocks derive it differently: a sum of
// document totals, or a figure worked out from debit and credit.
Statements::Row totals(qint64 a, qint64 b, const QString& c)
{
    return row({{3, s("Total")}, {4, amount(a)}, {5, amount(b)}, {6, c}, {9, s("T")}});
}

// A document block's source: its table and the columns the rows show.
struct Source {
    Block block;
    const char* caption;
    const char* code;
    const char* table;
    const char* paid;
    const char* outstanding;
    // Tested by its first character, so it has to be an empty string and not a null pointer.
    const char* total;  // empty: paid + outstanding
    const char* party;
    const char* key;
    bool byDate;    // purchase returns keep the table's stored order
    bool withUser;  // purchase rows carry who made them
};

// The array's order is the order in which the document blocks are printed, since build() walks it
// from front to back.
constexpr Source sources[] = {
    {Block::Purchase, "Purchase", "PI", "Purchase_Main", "paid", "outstanding", "Total_Amount", "Suplier_Name",
     "Purchase_Main_Id", true, true},
    {Block::PurchaseReturn, "Purchase Return", "PR", "Purchase_Main_Return", "recive", "remainingamount", "",
     "Suplier_Name", "Purchase_Main_Return_Id", false, false},
    {Block::Sales, "Sales", "SI", "Sales_Main", "Paid", "outstanding", "", "Costumer_Name", "Sales_Main_Id", true, false},
    {Block::SalesReturn, "Sales Return", "SR", "Sales_Main_Return", "paid", "Remainingamount", "", "Costumer_Name",
     "Sales_Main_Return_ID", true, false},
};

// The period, and the user when one is asked for, on a table's columns.
struct Conditions {
    // The question marks in the text stand in the same order as `params`; a caller that adds a
    // marker in front has to prepend its value too.
    QString sql;
    QVariantList params;
};

Conditions period(Connection& c, const Request& r, const QString& date, const QString& user)
{
    const Dialect& d = c.dialect();
    // The end is exclusive: a row stamped exactly at period.end() belongs to the next period, so
    // periods that follow each other neither share nor lose a row. The column name is used for
    // both comparisons.
    Conditions out{s("%1 >= ? AND %1 < ?").arg(date),
                   {d.toDatabase(FieldType::DateTime, r.period.start()), d.toDatabase(FieldType::DateTime, r.period.end())}};
    if (r.user) {
        out.sql += s(" AND %1 = ?").arg(user);
        out.params << *r.user;
    }
    return out;
}

void documents(Connection& c, const Request& r, const Source& src, QList<Statements::Row>& out)
{
    out << heading(1, s(src.caption));
    Conditions where = period(c, r, s("{Date}"), s("{userid}"));
    // A Save1 that was never set is null and counts as open. The condition brings no parameter, so
    // the bound values still match.
    if (r.openOnly)
        where.sql += s(" AND COALESCE({Save1}, 0) <> 1");
    // A table without a total column selects NULL in its place, which keeps the user columns at
    // positions 6 and 7 for every source.
    const QString total = *src.total ? s("{%1}").arg(s(src.total)) : s("NULL");
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        s("SELECT {Date}, {%1}, {%2}, {%3}, {%4}, %5, {userid}, {username} FROM {%6} WHERE %7 ORDER BY %8")
            .arg(s(src.party), s(src.key), s(src.paid), s(src.outstanding), total, s(src.table), where.sql,
                 src.byDate ? s("{Date}, {%1}").arg(s(src.key)) : s("{%1}").arg(s(src.key))),
        where.params, 8);
    qint64 paid = 0, outstanding = 0, sum = 0;
    for (const QVariantList& v : rows) {
        const qint64 p = cents(v[3]), o = cents(v[4]);
        // Worked out from cents already rounded, so the row adds up as printed: 100.00 paid and
        // 50.50 outstanding are 10000 + 5050 = 15050 cents.
        const qint64 t = *src.total ? cents(v[5]) : p + o;
        paid += p;
        outstanding += o;
        sum += t;
        Statements::Row line = row({{1, dateOf(v[0])},
                                    {2, v[1].toString()},
                                    {3, v[2].toString()},
                                    {4, amount(p)},
                                    {5, amount(o)},
                                    {6, amount(t)},
                                    {7, s(src.code)}});
        if (src.withUser) {
            line.cols[9] = v[6].toString();
            line.cols[10] = v[7].toString();
        }
        out << line;
    }
    out << totals(paid, outstanding, amount(sum));
}

// `at` is the position of the date in the row read, with description, reference, debit, credit and
// transaction type right behind it: 3 for cash(), which selects three account columns first, and 0
// for expenses(). Without a code, col7 shows the transaction type. col6 stays empty.
Statements::Row ledgerRow(const QVariantList& v, int at, const QString& code)
{
    return row({{1, dateOf(v[at])},
                {2, v[at + 1].toString()},
                {3, v[at + 2].toString()},
                {4, amount(cents(v[at + 3]))},
                {5, amount(cents(v[at + 4]))},
                {7, code.isEmpty() ? v[at + 5].toString() : code}});
}

// Every cash and bank account with its rows, in one statement: an account
// without rows in the period still gets its heading and a total of zeros.
void cash(Connection& c, const Request& r, QList<Statements::Row>& out)
{
    out << heading(1, s("Cash"));
    const Conditions where = period(c, r, s("{t}.{Date}"), s("{t}.{userid}"));
    // The period sits in the join's ON part. In a WHERE it would fail on the null dates of an
    // account without rows and drop that account. Ordering by the account first keeps its rows
    // together, which the change of account below depends on.
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        s("SELECT {a}.{ID}, {a}.{accountname}, {t}.{Lineno}, {t}.{Date}, {t}.{Description}, {t}.{Refno}, {t}.{DR}, "
          "{t}.{CR}, {t}.{Tran_Type} FROM {Cash_Accounts} {a} LEFT JOIN {Transection} {t} "
          "ON {t}.{Sub_Account} = {a}.{accno} AND %1 ORDER BY {a}.{ID}, {t}.{Lineno}")
            .arg(where.sql),
        where.params, 9);
    qint64 dr = 0, cr = 0;
    QVariant account;
    // Totals the account just finished. Before the first account `account` is still null, so no
    // total is printed ahead of the first heading.
    const auto close = [&] {
        if (!account.isNull())
            out << totals(dr, cr, amount(dr - cr));
    };
    for (const QVariantList& v : rows) {
        // A new account number ends the previous group: its total goes out first, and only then
        // are the sums set back to zero.
        if (v[0] != account) {
            close();
            account = v[0];
            dr = cr = 0;
            out << heading(2, v[1].toString());
        }
        if (v[2].isNull())
            continue;  // the account has no rows in the period
        dr += cents(v[6]);
        cr += cents(v[7]);
        out << ledgerRow(v, 3, {});
    }
    // No further change of account follows the last group, so its total is written here.
    close();
}

void expenses(Connection& c, const Request& r, QList<Statements::Row>& out)
{
    out << heading(1, s("Expencess"));
    Conditions where = period(c, r, s("{Date}"), s("{userid}"));
    // The main account's marker stands before the period's in the WHERE, hence the prepend below.
    const qint64 main = RuleUtil::num(c.scalar(c.dialect().expandNames(s("SELECT {ExpenssesAcc} FROM {AccountsSetup}"))));
    where.params.prepend(main);
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        s("SELECT {Date}, {Description}, {Refno}, {DR}, {CR}, {Tran_Type} FROM {Transection} "
          "WHERE {Main_Account} = ? AND %1 ORDER BY {Lineno}")
            .arg(where.sql),
        where.params, 6);
    qint64 dr = 0, cr = 0;
    for (const QVariantList& v : rows) {
        dr += cents(v[3]);
        cr += cents(v[4]);
        // The fixed code takes the place of the transaction type in col7.
        out << ledgerRow(v, 0, s("EX"));
    }
    out << totals(dr, cr, amount(dr + cr));
}

} // namespace

QList<Statements::Row> build(Connection& c, const Request& r)
{
    QList<Statements::Row> out;
    // Only membership counts, so a block listed twice is still built once.
    const auto asked = [&](Block b) { return std::find(r.blocks.begin(), r.blocks.end(), b) != r.blocks.end(); };
    for (const Source& src : sources)
        if (asked(src.block))
            documents(c, r, src, out);
    if (asked(Block::Cash))
        cash(c, r, out);
    if (asked(Block::Expenses))
        expenses(c, r, out);
    return out;
}

// ------------------------------------------------------------ the menu

DayBookMenu::DayBookMenu(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm) {}

Request DayBookMenu::dayBookRequest(const ReportRequest& r) const
{
    Request out{.period = r.period, .openOnly = r.option(OpenOnly)};
    // The option number is cast straight to a Block, so the first BlockCount entries of Option
    // have to keep the order of Block.
    for (int b = 0; b < BlockCount; ++b)
        if (r.option(b))
            out.blocks.push_back(Block(b));
    // With the box ticked, user_ is used as it stands; a value of 0 filters on user 0 and does not
    // lift the filter.
    if (r.option(ByUser))
        out.user = user_;
    return out;
}

ReportDescription DayBookMenu::describe(const ReportRequest& request)
{
    const Request r = dayBookRequest(request);
    Connection& business = connection();
    const auto col = [](int n) { return s("col%1").arg(n); };
    return {.title = s("Day Book"),
            .columns = {{s("Date"), col(1), {}, false, 22},
                        {s("Description"), col(2)},
                        {s("Ref #"), col(3), {}, false, 18},
                        {s("Debit"), col(4), {}, false, 26},
                        {s("Cridet"), col(5), {}, false, 26},
                        {s("Total"), col(6), {}, false, 26}},
            .lineNumbers = false,
            .rows = {.table = s("TransactionTmp"),
                     .order = s("ID"),
                     .fill =
                         [r, &business](const WorkTable::Append& append) {
                             // The request is captured by value, so the fill works from the
                             // choices made when describe() was called, even if it runs later.
                             // Empty texts are left out of the row's values.
                             for (const Statements::Row& row : build(business, r)) {
                                 QVariantMap values;
                                 for (int i = 0; i < 11; ++i)
                                     if (!row.cols.value(i).isEmpty())
                                         values.insert(s("col%1").arg(i + 1), row.cols.value(i));
                                 append(values);
                             }
                         },
                     .connection = &dm_.CompanyADO},
            .fileName = s("Daybook")};
}

Dataset& DayBookMenu::refresh(const ReportRequest& request)
{
    filter_.clear();
    shown_ = &rows(describe(request));
    shown_->last();
    return *shown_;
}

Dataset& DayBookMenu::search(const QString& column, const QString& typed)
{
    filter_ = typed.isEmpty() ? QString() : FilterText::contains(column, typed);
    ReportDescription d = describe({});
    // No fill at all leaves the written rows in place and only filters them, unlike clear(), whose
    // fill runs but appends nothing. That is also why an empty request is enough for describe()
    // here.
    d.rows.fill = {};
    d.rows.filter = filter_;
    shown_ = &rows(d);
    return *shown_;
}

void DayBookMenu::clear()
{
    filter_.clear();
    ReportDescription d = describe({});
    // A fill that appends nothing leaves the work table empty.
    d.rows.fill = [](const WorkTable::Append&) {};
    shown_ = &rows(d);
}

} // namespace DayBook
