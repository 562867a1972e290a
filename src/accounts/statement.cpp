#include "statement.h"

#include "latin1.h"
#include "connection.h"
#include "fieldtype.h"
#include "filter.h"
#include "format.h"
#include "ruleutil.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Statements {

namespace {

// Amounts are summed in cents: float noise must not turn a settled
// account into "0.00 DR" or keep it from reading as zero.
qint64 cents(const QVariant& v)
{
    return std::llround(v.toDouble() * 100.0);
}

double money(qint64 c)
{
    return double(c) / 100.0;
}

Account readAccount(Connection& c, qint64 number)
{
    Account a;
    a.number = number;
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        s("SELECT {s}.{Descriptoin}, {m}.{Description}, {s}.{DR}, {s}.{CR}, {s}.{drcr}, {s}.{SupCus} "
          "FROM {Sub_Accounts} {s} LEFT JOIN {MainAccount} {m} ON {m}.{Lineno} = {s}.{mainaccountid} "
          "WHERE {s}.{Lineno} = ?"),
        {number}, 6);
    if (rows.isEmpty())
        return a;
    const QVariantList& r = rows.first();
    a.title = r[0].toString();
    a.group = r[1].toString();
    a.dr = money(cents(r[2]));
    a.cr = money(cents(r[3]));
    a.drcr = r[4].toInt();
    a.supCus = r[5].toInt();
    a.found = true;
    return a;
}

qint64 signedOn(int drcr, qint64 debit, qint64 credit)
{
    return drcr == 1 ? debit - credit : credit - debit;
}

std::vector<Cheque> pendingCheques(Connection& c, const char* table, const char* dateColumn, qint64 account)
{
    std::vector<Cheque> out;
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        s("SELECT {%1}, {DocNo}, {lineno}, {cr} FROM {%2} WHERE {Save} = 1 AND {PaymentType} = 1 "
          "AND {TragetAccno} = ? AND {PDCClear} = 0 ORDER BY {lineno}")
            .arg(s(dateColumn), s(table)),
        {account}, 4);
    for (const QVariantList& r : rows)
        out.push_back({toFieldValue(FieldType::DateTime, r[0]).toDateTime().date(), r[1].toString(), r[2].toLongLong(),
                       money(cents(r[3]))});
    return out;
}

double total(const std::vector<Cheque>& cheques)
{
    qint64 sum = 0;
    for (const Cheque& q : cheques)
        sum += cents(q.amount);
    return money(sum);
}

QStringList row(std::initializer_list<std::pair<int, QString>> cells)
{
    QStringList cols(11);
    for (const auto& [col, text] : cells)
        cols[col - 1] = text;
    return cols;
}

} // namespace

double Statement::receivedTotal() const
{
    return total(received);
}

double Statement::issuedTotal() const
{
    return total(issued);
}

double Statement::wordsAmount() const
{
    if (request.foreign || account.drcr != 1)
        return balance;
    return money(cents(balance) + cents(receivedTotal()) + cents(issuedTotal()));
}

QString sideLabel(int drcr, double balance)
{
    // Literals: a statement asks once per ledger row.
    if (drcr == 1)
        return balance > 0 ? QStringLiteral("DR") : QStringLiteral("CR");
    if (drcr == 2)
        return balance > 0 ? QStringLiteral("CR") : QStringLiteral("DR");
    return {};
}

QString paymentLabel(const QString& side)
{
    if (side == QLatin1String("CR"))
        return s("Payment to Account");
    if (side == QLatin1String("DR"))
        return s("Reciving from Account");
    return s("Zero Balance");
}

Statement build(Connection& c, const Request& r, std::vector<Line> room)
{
    Statement st;
    st.lines = std::move(room);
    st.lines.clear();
    st.request = r;
    st.account = readAccount(c, r.account);
    if (!st.account.found)
        return st;
    const Account& a = st.account;
    const Dialect& d = c.dialect();
    const QString dr = r.foreign ? s("drf") : s("DR");
    const QString cr = r.foreign ? s("crf") : s("CR");

    // The opening balance and the period's rows in one statement: the sums
    // before the period come first, as a row of their own (the one without a
    // date, which counts the period's rows). Ordered by the date and key alone, so that the ledger's index
    // gives the rows in date order and only the rows of one day are sorted.
    QString listed;
    if (r.listed == Listed::Debit)
        listed = s(" AND {%1} <> 0").arg(dr);
    else if (r.listed == Listed::Credit)
        listed = s(" AND {%1} <> 0").arg(cr);
    const QVariant start = d.toDatabase(FieldType::DateTime, r.period.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, r.period.end());
    // Each row is taken as it is read, into its typed line: no row list
    // of variants in between, and only the day of each date-time.
    qint64 running = signedOn(a.drcr, cents(a.dr), cents(a.cr));
    qint64 debit = 0, credit = 0;
    st.opening = money(running);
    bool opened = false;  // the sums before the period come first
    c.readRows(
        d.expandNames(s("SELECT 0, NULL, NULL, NULL, "
                        "(SELECT COUNT(*) FROM {Transection} WHERE {Sub_Account} = ? AND {Date} >= ? AND {Date} < ?%3), "
                        "COALESCE(SUM({%1}), 0), COALESCE(SUM({%2}), 0), NULL, 0 "
                        "FROM {Transection} WHERE {Sub_Account} = ? AND {Date} < ? "
                        "UNION ALL "
                        "SELECT 1, {Date}, {Description}, {Tran_Type}, {Refno}, {%1}, {%2}, {TRN}, {Lineno} "
                        "FROM {Transection} WHERE {Sub_Account} = ? AND {Date} >= ? AND {Date} < ?%3 "
                        "ORDER BY 2 NULLS FIRST, 9")
                          .arg(dr, cr, listed)),
        {r.account, start, end, r.account, start, r.account, start, end}, 9, [&](std::vector<QVariant>& v) {
            const qint64 lineDr = cents(v[5]), lineCr = cents(v[6]);
            running += signedOn(a.drcr, lineDr, lineCr);
            if (!opened) {
                opened = true;
                st.opening = money(running);
                // The lines' room at once: a long statement's lines are
                // not moved and copied again as they grow.
                st.lines.reserve(size_t(std::max<qint64>(0, v[4].toLongLong())));
                return;
            }
            debit += lineDr;
            credit += lineCr;
            Line& l = st.lines.emplace_back();
            l.date = toFieldValue(FieldType::Date, v[1]).toDate();
            l.description = v[2].toString();
            l.type = v[3].toString();
            l.refno = v[4].toLongLong();
            l.debit = money(lineDr);
            l.credit = money(lineCr);
            l.balance = money(running);
            l.side = sideLabel(a.drcr, l.balance);
            l.trn = v[7].toString();
        });
    if (a.isParty() && !st.lines.empty())
        st.paymentLabel = paymentLabel(st.lines.back().side);
    st.debit = money(debit);
    st.credit = money(credit);
    st.balance = money(running);
    st.received = pendingCheques(c, "CashReciveMain", "DateDeposit", r.account);
    st.issued = pendingCheques(c, "CashIssuMain", "DateWithDraw", r.account);
    return st;
}

ReportPeriod preset(int index, const QDate& today)
{
    const QDate first(today.year(), today.month(), 1);
    switch (index) {
    case 1:
        return {first.addMonths(-1), first.addDays(-1)};
    case 2: {
        const QDate from = today.addMonths(-3);
        return {from, from.addMonths(3)};
    }
    case 3:
        return {QDate(today.year(), 1, 1), QDate(today.year(), 12, 31)};
    default:
        return {first, first.addMonths(1).addDays(-1)};
    }
}

QString amountText(double v)
{
    return formatMoney(v, MoneySeparators::Thousands);
}

QString boxText(double v)
{
    return formatMoney(v);
}

QString dateText(const QDate& d)
{
    return formatDate(d, s("dd/mm/yyyy"));
}

namespace {

// Where a layout puts the pending cheques: the code and voucher number,
// each list's amounts, and the section's texts.
struct ChequeColumns {
    int code, voucher;
    int receivedAmount, issuedAmount;
    int receivedText, issuedText;
};

// The pending cheques under the rows: received ones, then issued ones, each
// list under its heading and with its total.
void appendCheques(QList<Row>& out, const Statement& st, const ChequeColumns& at)
{
    const auto cheques = [&](const std::vector<Cheque>& list, const QString& code, int amountColumn, int textColumn,
                             const QString& totalLabel, double total) {
        if (list.empty())
            return;
        out << Row{row({{2, s("  ******** PDC *******")}})};
        for (const Cheque& q : list)
            out << Row{row({{1, dateText(q.date)},
                            {2, s("PDC CHQ # ") + q.number},
                            {at.code, code},
                            {at.voucher, QString::number(q.voucher)},
                            {amountColumn, amountText(q.amount)}})};
        out << Row{row({{textColumn, s("=============")}})};
        out << Row{row({{textColumn, totalLabel}, {amountColumn, amountText(total)}})};
    };
    cheques(st.received, s("RV"), at.receivedAmount, at.receivedText, s("Total PDC Recived"), st.receivedTotal());
    cheques(st.issued, s("PV"), at.issuedAmount, at.issuedText, s("Total PDC Issued"), st.issuedTotal());
}

// The documents whose item lines a full statement shows: code, line table,
// its document number, its order, and the document's own table and key.
struct LineSource {
    const char* code;
    const char* lines;
    const char* document;
    const char* order;
    const char* header;
    const char* key;
};

const LineSource lineSources[] = {
    {"SI", "Sales_Detial", "Sales_Main_Id", "Sales_id", "Sales_Main", "Sales_Main_Id"},
    {"SIN", "Sales_DetialNT", "Sales_Main_Id", "Sales_id", "Sales_MainNT", "Sales_Main_Id"},
    {"SR", "Sales_Detial_Return", "Sales_Main_Return_Id", "Sales_Return_id", "Sales_Main_Return", "Sales_Main_Return_ID"},
    {"PI", "Purchase_Detial", "Purchase_Main_ID", "Lineno", "Purchase_Main", "Purchase_Main_Id"},
    {"PR", "Purchase_Detial_Return", "Purchase_Main_Return_ID", "Lineno", "Purchase_Main_Return", "Purchase_Main_Return_Id"},
};

} // namespace

namespace {

using Cell = StatementRows::Cell;

// The statement of account's columns of a ledger line, and the full
// statement's (whose col3 .. col5 are its item lines').
constexpr Cell statementCells[11] = {Cell::Date,   Cell::Description, Cell::Type, Cell::Ref,  Cell::Debit, Cell::Credit,
                                     Cell::Balance, Cell::Side,       Cell::Trn,  Cell::None, Cell::None};
constexpr Cell fullCells[11] = {Cell::Date,  Cell::Description, Cell::None,    Cell::None, Cell::None, Cell::Ref,
                                Cell::Debit, Cell::Credit,      Cell::Balance, Cell::None, Cell::None};

// A statement that the caller keeps alive while its rows are read.
std::shared_ptr<const Statement> borrowed(const Statement& st)
{
    return {std::shared_ptr<const Statement>(), &st};
}

QList<Row> allRows(const StatementRows& rows)
{
    QList<Row> out;
    out.reserve(rows.rowCount());
    for (int i = 0; i < rows.rowCount(); ++i)
        out << rows.row(i);
    return out;
}

} // namespace

StatementRows::StatementRows(std::shared_ptr<const Statement> s, const Cell* cells) : st_(std::move(s)), cells_(cells) {}

StatementRows::~StatementRows() = default;

std::shared_ptr<const StatementRows> StatementRows::statement(std::shared_ptr<const Statement> s)
{
    std::shared_ptr<StatementRows> rows(new StatementRows(std::move(s), statementCells));
    // The received cheques' section texts stand in the type column.
    appendCheques(rows->fixed_, *rows->st_,
                  {.code = 3, .voucher = 4, .receivedAmount = 6, .issuedAmount = 5, .receivedText = 3, .issuedText = 2});
    return rows;
}

std::shared_ptr<const StatementRows> StatementRows::full(std::shared_ptr<const Statement> s, ItemLines items)
{
    std::shared_ptr<StatementRows> rows(new StatementRows(std::move(s), fullCells));
    const Statement& st = *rows->st_;
    appendCheques(rows->fixed_, st,
                  {.code = 3, .voucher = 6, .receivedAmount = 8, .issuedAmount = 7, .receivedText = 2, .issuedText = 2});
    if (items.isEmpty())
        return rows;
    // Item lines stand between the ledger lines: each row's place listed.
    rows->items_ = std::move(items);
    rows->entries_.reserve(st.lines.size() + 1);
    rows->entries_.push_back({Entry::Opening, 0, nullptr});
    for (int i = 0; i < int(st.lines.size()); ++i) {
        const Line& l = st.lines[size_t(i)];
        rows->entries_.push_back({Entry::LedgerLine, i, nullptr});
        const auto found = std::as_const(rows->items_).constFind({l.type, l.refno});
        if (found == rows->items_.cend())
            continue;
        for (const ItemLine& item : *found)
            rows->entries_.push_back({Entry::Item, 0, &item});
    }
    for (int i = 0; i < rows->fixed_.size(); ++i)
        rows->entries_.push_back({Entry::Fixed, i, nullptr});
    return rows;
}

int StatementRows::rowCount() const
{
    return entries_.empty() ? 1 + int(st_->lines.size()) + int(fixed_.size()) : int(entries_.size());
}

StatementRows::Entry StatementRows::entry(int row) const
{
    if (!entries_.empty())
        return entries_[size_t(row)];
    // Without item lines: the opening row, the ledger lines, the fixed rows.
    const int lines = int(st_->lines.size());
    if (row == 0)
        return {Entry::Opening, 0, nullptr};
    if (row <= lines)
        return {Entry::LedgerLine, row - 1, nullptr};
    return {Entry::Fixed, row - 1 - lines, nullptr};
}

QString StatementRows::text(int row, int column) const
{
    if (row < 0 || row >= rowCount() || column < 0 || column >= 11)
        return {};
    const Entry e = entry(row);
    switch (e.kind) {
    case Entry::Opening:
        if (column == 1)
            return s("** Opening Balance ** ");
        return cells_[column] == Cell::Balance ? amountText(st_->opening) : QString();
    case Entry::Item:
        switch (column) {
        case 1:
            return e.item->item;
        case 2:
            return amountText(e.item->qty);
        case 3:
            return amountText(e.item->price);
        case 4:
            return amountText(e.item->amount);
        default:
            return {};
        }
    case Entry::Fixed:
        return fixed_[e.index].cols.value(column);
    case Entry::LedgerLine:
        break;
    }
    const Line& l = st_->lines[size_t(e.index)];
    switch (cells_[column]) {
    case Cell::None:
        return {};
    case Cell::Date:
        return dateText(l.date);
    case Cell::Description:
        return l.description;
    case Cell::Type:
        return l.type;
    case Cell::Ref:
        return QString::number(l.refno);
    case Cell::Debit:
        return amountText(l.debit);
    case Cell::Credit:
        return amountText(l.credit);
    case Cell::Balance:
        return amountText(std::fabs(l.balance));
    case Cell::Side:
        return l.side;
    case Cell::Trn:
        return l.trn;
    }
    return {};
}

QVariant StatementRows::value(int row, int column) const
{
    QString t = text(row, column);
    return t.isEmpty() ? QVariant() : QVariant(std::move(t));
}

Row StatementRows::row(int i) const
{
    QStringList cols(11);
    for (int c = 0; c < 11; ++c)
        cols[c] = text(i, c);
    return {cols};
}

QList<Row> statementRows(const Statement& st)
{
    return allRows(*StatementRows::statement(borrowed(st)));
}

QList<Row> fullStatementRows(const Statement& st, const ItemLines& items)
{
    return allRows(*StatementRows::full(borrowed(st), items));
}

ItemLines itemLines(Connection& c, const Statement& st)
{
    ItemLines out;
    if (!st.account.found || st.lines.empty())
        return out;
    const Dialect& d = c.dialect();
    const QVariant start = d.toDatabase(FieldType::DateTime, st.request.period.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, st.request.period.end());
    // The documents are those of the statement's own rows: the same account
    // and period, read by the database rather than listed number by number,
    // and the ledger's rows of the period read once for every kind.
    QStringList codes, parts;
    for (const LineSource& src : lineSources) {
        codes << s("'%1'").arg(s(src.code));
        parts << s("SELECT '%1', {d}.{%3}, {d}.{Sub_Catagory_Name}, {d}.{Qty}, {d}.{Unit_Prince}, {d}.{T_Prince}, {d}.{%4} "
                   "FROM {%2} {d} JOIN {%5} {h} ON {h}.{%6} = {d}.{%3} "
                   "WHERE {d}.{%3} IN (SELECT {Refno} FROM {docs} WHERE {Tran_Type} = '%1')")
                     .arg(s(src.code), s(src.lines), s(src.document), s(src.order), s(src.header), s(src.key));
    }
    const QString docs = s("WITH {docs} AS (SELECT {Tran_Type}, {Refno} FROM {Transection} WHERE {Sub_Account} = ? "
                           "AND {Date} >= ? AND {Date} < ? AND {Tran_Type} IN (%1)) ")
                             .arg(codes.join(s(", ")));
    // Each document's lines come together, in their order: one look-up of
    // the document per document rather than per line.
    QList<ItemLine>* lines = nullptr;
    QString code;
    qint64 document = 0;
    c.readRows(c.dialect().expandNames(docs + parts.join(s(" UNION ALL ")) + s(" ORDER BY 1, 2, 7")),
               {st.account.number, start, end}, 7, [&](std::vector<QVariant>& r) {
                   const qint64 number = r[1].toLongLong();
                   if (!lines || number != document || r[0].toString() != code) {
                       code = r[0].toString();
                       document = number;
                       lines = &out[{code, document}];
                   }
                   lines->append({r[2].toString(), RuleUtil::num(r[3]), RuleUtil::num(r[4]), RuleUtil::num(r[5])});
               });
    return out;
}

QString rowFilter(const QString& column, const QString& typed, bool exact)
{
    if (typed.isEmpty())
        return {};
    return exact ? s("%1 = %2").arg(column, FilterText::quoted(typed)) : FilterText::contains(column, typed);
}

} // namespace Statements
