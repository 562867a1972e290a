#include "statement.h"

#include "connection.h"
#include "fieldtype.h"
#include "filter.h"
#include "format.h"
#include "ruleutil.h"

#include <cmath>

namespace Statements {

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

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
    if (drcr == 1)
        return balance > 0 ? s("DR") : s("CR");
    if (drcr == 2)
        return balance > 0 ? s("CR") : s("DR");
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

Statement build(Connection& c, const Request& r)
{
    Statement st;
    st.request = r;
    st.account = readAccount(c, r.account);
    if (!st.account.found)
        return st;
    const Account& a = st.account;
    const Dialect& d = c.dialect();
    const QString dr = r.foreign ? s("drf") : s("DR");
    const QString cr = r.foreign ? s("crf") : s("CR");

    // The opening balance and the period's rows in one statement: the sums
    // before the period come first, as a row of their own.
    QString listed;
    if (r.listed == Listed::Debit)
        listed = s(" AND {%1} <> 0").arg(dr);
    else if (r.listed == Listed::Credit)
        listed = s(" AND {%1} <> 0").arg(cr);
    const QVariant start = d.toDatabase(FieldType::DateTime, r.period.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, r.period.end());
    const QList<QVariantList> rows = RuleUtil::allRows(
        c,
        s("SELECT 0, NULL, NULL, NULL, NULL, COALESCE(SUM({%1}), 0), COALESCE(SUM({%2}), 0), NULL, 0 "
          "FROM {Transection} WHERE {Sub_Account} = ? AND {Date} < ? "
          "UNION ALL "
          "SELECT 1, {Date}, {Description}, {Tran_Type}, {Refno}, {%1}, {%2}, {TRN}, {Lineno} "
          "FROM {Transection} WHERE {Sub_Account} = ? AND {Date} >= ? AND {Date} < ?%3 "
          "ORDER BY 1, 2, 9")
            .arg(dr, cr, listed),
        {r.account, start, r.account, start, end}, 9);

    qint64 running = signedOn(a.drcr, cents(a.dr), cents(a.cr));
    if (!rows.isEmpty())
        running += signedOn(a.drcr, cents(rows.first()[5]), cents(rows.first()[6]));
    st.opening = money(running);
    qint64 debit = 0, credit = 0;
    st.lines.reserve(rows.size());
    for (qsizetype i = 1; i < rows.size(); ++i) {
        const QVariantList& v = rows[i];
        const qint64 lineDr = cents(v[5]), lineCr = cents(v[6]);
        running += signedOn(a.drcr, lineDr, lineCr);
        debit += lineDr;
        credit += lineCr;
        Line l;
        l.date = toFieldValue(FieldType::DateTime, v[1]).toDateTime().date();
        l.description = v[2].toString();
        l.type = v[3].toString();
        l.refno = v[4].toLongLong();
        l.debit = money(lineDr);
        l.credit = money(lineCr);
        l.balance = money(running);
        l.side = sideLabel(a.drcr, l.balance);
        l.trn = v[7].toString();
        if (a.isParty())
            st.paymentLabel = paymentLabel(l.side);
        st.lines.push_back(std::move(l));
    }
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
    return formatNumber(v, s("%n"));
}

QString boxText(double v)
{
    return formatNumber(v, s("%f"));
}

QString dateText(const QDate& d)
{
    return formatDate(d, s("dd/mm/yyyy"));
}

QList<Row> statementRows(const Statement& st)
{
    QList<Row> out;
    out << Row{row({{2, s("** Opening Balance ** ")}, {7, amountText(st.opening)}})};
    for (const Line& l : st.lines)
        out << Row{row({{1, dateText(l.date)},
                        {2, l.description},
                        {3, l.type},
                        {4, QString::number(l.refno)},
                        {5, amountText(l.debit)},
                        {6, amountText(l.credit)},
                        {7, amountText(std::fabs(l.balance))},
                        {8, l.side},
                        {9, l.trn}})};
    // Pending cheques under the rows: received ones on the credit side,
    // issued ones on the debit side, each list with its total.
    const auto cheques = [&](const auto& list, const QString& code, int amountColumn, int totalColumn,
                             const QString& totalLabel, double total) {
        if (list.empty())
            return;
        out << Row{row({{2, s("  ******** PDC *******")}})};
        for (const Cheque& q : list)
            out << Row{row({{1, dateText(q.date)},
                            {2, s("PDC CHQ # ") + q.number},
                            {3, code},
                            {4, QString::number(q.voucher)},
                            {amountColumn, amountText(q.amount)}})};
        out << Row{row({{totalColumn, s("=============")}})};
        out << Row{row({{totalColumn, totalLabel}, {amountColumn, amountText(total)}})};
    };
    cheques(st.received, s("RV"), 6, 3, s("Total PDC Recived"), st.receivedTotal());
    cheques(st.issued, s("PV"), 5, 2, s("Total PDC Issued"), st.issuedTotal());
    return out;
}

QString rowFilter(const QString& column, const QString& typed, bool exact)
{
    if (typed.isEmpty())
        return {};
    return exact ? s("%1 = %2").arg(column, FilterText::quoted(typed)) : FilterText::contains(column, typed);
}

} // namespace Statements
