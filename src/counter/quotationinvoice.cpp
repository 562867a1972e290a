/*
 * Turns a quotation into a sales invoice, either as a new invoice or by adding its lines and
 * amounts to an existing one, in the ordinary or the tax-free book. Both ways first check the
 * quotation and ask the user, then hand their writes to one wrapper that runs them in a single
 * transaction. Inside it the quotation is marked sent before it is read again, and its line costs
 * are refreshed before the lines are copied, because the copy takes the cost from the quotation's
 * lines. The quotation, book and invoice number are kept in the object for the wrapper's check of
 * what was stored; the number stays 0 unless the conversion ends as done.
 */
#include "quotationinvoice.h"

#include "commitcheck.h"
#include "connection.h"
#include "dberror.h"
#include "fieldtype.h"
#include "postedguard.h"
#include "prompter.h"
#include "ruleutil.h"
#include "sales_rules.h"

#include <QSqlQuery>

#include <QDate>
#include <QDateTime>
#include <cmath>
#include <optional>

namespace {

using RuleUtil::num;
using SalesBooks::Book;

// Shown before the question when the quotation is already sent, and thrown inside the transaction
// when it was sent or removed in the meantime.
const QString AlreadyInvoiced = QStringLiteral("Allrady Invoiced");

// The quotation's header as the conversion reads it.
enum QuoteColumn {
    // Positions in the row read by QuoteSql, so the order must match its select list exactly. The
    // last entry is no column: it works out to 17, the number of columns to read, and has to stay
    // last.
    QSend, QAccno, QOutstanding, QCustomerId, QCustomerName, QDemandRef, QTrn, QAddress, QPhone, QPaid, QTotal, QVat,
    QInternational, QUserId, QUserName, QCash, QShipment, QuoteColumns
};
// A column added here needs its entry at the same place in QuoteColumn; otherwise every later
// value is read under the wrong name.
const QString QuoteSql = QStringLiteral(
    "SELECT {Send}, {Accno}, {Outstanding}, {Costumer_Id}, {Costumer_Name}, {Costumer_Demand_ID}, {Trnnumber}, {Address}, "
    "{Phone}, {Paid}, {T_Amount}, {salestax}, {International}, {UserId}, {Username}, {cash}, {ShipmentAdddress} "
    "FROM {Demands_Main} WHERE {Demand_id} = ?");

// Empty when no quotation has this number; callers test for that before using any column.
std::optional<QVariantList> readQuote(Connection& c, qint64 quotation)
{
    return RuleUtil::firstRow(c, QuoteSql, {quotation}, QuoteColumns);
}

// The switch comes from the company row with the lowest `lineno`. Without a company row it counts
// as off.
bool companySwitch(Connection& c, const QString& column)
{
    const auto row = RuleUtil::firstRow(c, QStringLiteral("SELECT {%1} FROM {Company} ORDER BY {lineno}").arg(column), {}, 1);
    return row && toFieldValue(FieldType::Bool, row->at(0)).toBool();
}

// Null when the setup has no row or no account; the outstanding check in refusal is then skipped.
QVariant counterCash(Connection& c)
{
    const auto row = RuleUtil::firstRow(c, QStringLiteral("SELECT {CounterCash} FROM {AccountsSetup}"), {}, 1);
    return row ? row->at(0) : QVariant();
}

// The checks of "SALES INVOICE" and "NT Sales Invoice", in their order; the
// message of the first that fails.
std::optional<QString> refusal(Connection& c, qint64 quotation, const QVariantList& q)
{
    if (q[QSend].toInt() == 1)
        return AlreadyInvoiced;
    // A cash customer pays in full before the goods go; a named customer
    // may be invoiced unpaid.
    const QVariant cash = counterCash(c);
    // Rounding to whole units lets small remainders pass: 0.40 becomes 0 and is accepted, 0.60
    // becomes 1 and is refused. An overpaid quotation is refused too, since -0.60 becomes -1.
    if (!cash.isNull() && !q[QAccno].isNull() && q[QAccno].toLongLong() == cash.toLongLong()
        && std::nearbyint(num(q[QOutstanding])) != 0)
        return QStringLiteral("There is outstanding Amount");
    if (companySwitch(c, QStringLiteral("stores"))) {
        // A line with a null store counts the same as one with store 0, so one such line is enough
        // to refuse the quotation.
        const QVariant without = c.scalar(
            c.dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? AND COALESCE({storeId}, 0) = 0")),
            {quotation});
        if (without.toLongLong() > 0)
            return QStringLiteral("Please Select Store ");
    }
    // No message means that every check passed.
    return std::nullopt;
}

// Of two workstations, the first to get here makes the invoice; the other
// finds the quotation sent.
void takeQuotation(Connection& c, qint64 quotation, const QuotationStamp& stamp)
{
    // The condition on `Send` and its change are one statement, so only one caller can get a count
    // of 1. COALESCE matters because a null `Send` compared with 1 matches no row, and a quotation
    // never sent would then be reported as invoiced. The stamp's user is stored here too and
    // reaches the invoice, because the header is read again afterwards.
    if (RuleUtil::write(c, QStringLiteral("UPDATE {Demands_Main} SET {Send} = 1, {UserId} = ?, {Username} = ? "
                                          "WHERE {Demand_id} = ? AND COALESCE({Send}, 0) <> 1"),
                        {stamp.userId, stamp.userName, quotation})
        == 0)
        throw PostingRefused(AlreadyInvoiced);
}

// The invoice lines carry the item's cost of today.
void refreshCosts(Connection& c, qint64 quotation)
{
    const auto lines = RuleUtil::allRows(
        c, QStringLiteral("SELECT {Demand_Id}, {Barcode} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? ORDER BY {Demand_Id}"),
        {quotation}, 2);
    // A line whose item is not found by barcode keeps the cost it already has. The cost is written
    // to the quotation's line, from where copyLines takes it, so this has to run first.
    for (const QVariantList& l : lines)
        if (const auto item = RuleUtil::itemByBarcode(c, l[1].toString(), {QStringLiteral("Unit_Prince")}))
            RuleUtil::write(c, QStringLiteral("UPDATE {Deman_Detail} SET {P_PRICE} = ? WHERE {Demand_Id} = ?"), {item->at(0), l[0]});
}

// The quotation's lines copied into the invoice, given to it at once: only
// the rows this statement makes ever join the invoice.
void copyLines(Connection& c, const Book& b, qint64 quotation, qint64 invoice, const QVariant& customerId,
               const QVariant& customerName, const QVariant& date)
{
    // The tax-free statement leaves `BoxNo` out. The piece goes into both the column list and the
    // select list, which keeps the two lists equally long.
    const QString boxNo = b.taxFree ? QString() : QStringLiteral(", {BoxNo}");
    // The first four parameters fill the invoice number, customer number, customer name and date
    // of each new line; the fifth picks the quotation. `Netamount` starts as the line's
    // `T_Prince`, and `Demand_id` holds the quotation's number, not that of its line.
    RuleUtil::write(
        c,
        SalesBooks::named(b, QStringLiteral("INSERT INTO {L} ({Sub_Catagory_id}, {barcode}, {Sub_Catagory_Name}, {Qty}, "
                                            "{Unit_Prince}, {T_Prince}, {Demand_id}, {sotreid}, {storename}, {profit}, {p_price}, "
                                            "{VAT}, {salstext}, {units_id}%1, {Sales_Main_Id}, {Costumer_Id}, {Costumer_Name}, "
                                            "{date}, {Netamount}) "
                                            "SELECT {Sub_Catagory_id}, {Barcode}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, "
                                            "{T_Prince}, {Demand_Main_ID}, {storeId}, {StoreName}, {profit}, {P_PRICE}, {VAT}, "
                                            "{SalesTax}, {Unit_Id}%1, ?, ?, ?, ?, {T_Prince} FROM {Deman_Detail} "
                                            "WHERE {Demand_Main_ID} = ? ORDER BY {Demand_Id}")
                                 .arg(boxNo)),
        {invoice, customerId, customerName, date, quotation});
}

void markLinesInvoiced(Connection& c, qint64 quotation)
{
    RuleUtil::write(c, QStringLiteral("UPDATE {Deman_Detail} SET {invoiced} = 1 WHERE {Demand_Main_ID} = ?"), {quotation});
}

// Each serial of a quotation line goes with the first invoice line of its
// item; a serial whose line is not found stays behind.
void carrySerials(Connection& c, const Book& b, qint64 quotation, qint64 invoice)
{
    // The join reaches the serials through their quotation line, which also supplies the barcode
    // used to find the invoice line.
    const auto serials = RuleUtil::allRows(
        c, QStringLiteral("SELECT s.{productid}, l.{Barcode} FROM {StockSubOrders} s JOIN {Deman_Detail} l "
                          "ON l.{Demand_Id} = s.{OrderDetailID} WHERE l.{Demand_Main_ID} = ? ORDER BY l.{Demand_Id}, s.{Lineno}"),
        {quotation}, 2);
    for (const QVariantList& s : serials) {
        // The copied lines hold no reference to the quotation line they came from, so the match is
        // by barcode. With two quotation lines of barcode A holding serials S1 and S2, both
        // serials land on the invoice line of A with the lowest `Sales_id`.
        const auto line = RuleUtil::firstRow(
            c, SalesBooks::named(b, QStringLiteral("SELECT {Sales_id} FROM {L} WHERE {Sales_Main_Id} = ? AND %1 ORDER BY {Sales_id}")
                                        .arg(RuleUtil::textEquals(c, QStringLiteral("barcode")))),
            {invoice, s[1]}, 1);
        if (!line)
            continue;
        RuleUtil::write(c, QStringLiteral("INSERT INTO {StockSubSales} ({productid}, {barcode}, {SalesDetailId}, {SalesMainId}, {TaxFree}) "
                                          "VALUES (?, ?, ?, ?, ?)"),
                        {s[0], s[1], line->at(0), invoice, SalesBooks::serialMark(b)});
    }
}

QVariant today(Connection& c)
{
    // Midnight at the start of the current day: invoice dates carry no time of day.
    return c.dialect().toDatabase(FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// Net amounts are rounded only when `roundofftype` is 1 on the first company row; any other value
// or a missing row means no rounding.
bool roundNet(Connection& c)
{
    const auto row = RuleUtil::firstRow(c, QStringLiteral("SELECT {roundofftype} FROM {Company} ORDER BY {lineno}"), {}, 1);
    return row && row->at(0).toInt() == 1;
}

// Net, paid and outstanding as the invoice header rule has them.
SalesRules::HeaderAmounts amounts(Connection& c, const Book& b, double total, double vat, double ordAmount, int cash,
                                  double discount = 0, double otherDiscount = 0, double roundoff = 0, int nonTaxInv = 0)
{
    // The defaulted arguments suit a new invoice, which has no discounts or round-off yet. An
    // import passes the figures its invoice already holds.
    SalesRules::HeaderFigures in;
    in.total = total;
    in.discount = discount;
    in.otherDiscount = otherDiscount;
    in.vat = vat;
    in.roundoff = roundoff;
    in.ordAmount = ordAmount;
    in.nonTaxInv = nonTaxInv;
    in.cash = cash;
    in.roundNet = roundNet(c);
    in.taxFree = b.taxFree;
    return SalesRules::headerAmounts(in);
}

// An amount the rule leaves open becomes null. A new header stores that null, while the import's
// COALESCE keeps the value already on the invoice.
QVariant orNull(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

} // namespace

QuotationInvoice::QuotationInvoice(Connection& connection, Prompter& prompter) : c_(connection), prompter_(prompter) {}

// Runs the conversion's writes as one transaction. Both callers set quotation_ and book_
// beforehand, and their function sets invoice_ while it runs.
template <class Fn>
QuotationInvoiceResult QuotationInvoice::written(Fn fn)
{
    const auto write = [&] {
        Transaction tx = c_.transaction();
        try {
            fn();
        } catch (const DocumentPosted& e) {
            // The open invoice was posted meanwhile: the user is told, as a refusal.
            throw PostingRefused(e.message());
        }
        // Reached only when fn returns normally; a refusal or database error thrown in it leaves
        // before the commit, so header, lines and sent mark are stored together or not at all.
        tx.commit();
        return true;
    };
    // Stored when the quotation is sent and the invoice's header names it:
    // a quotation without lines gives the invoice none to look for.
    const qint64 quotation = quotation_;
    const Book b = SalesBooks::bookOf(book_);
    // invoice_ is read when the check runs, not when it is defined, so it holds the number the
    // writes assigned. Both conditions are needed: the sent flag alone could come from a
    // conversion into another invoice.
    const auto stored = [&](Connection& c) {
        const auto q = readQuote(c, quotation);
        return q && q->at(QSend).toInt() == 1
            && RuleUtil::firstRow(c, SalesBooks::named(b, QStringLiteral("SELECT {Sales_Main_Id} FROM {H} WHERE {Sales_Main_Id} = ? "
                                                                         "AND {Demand_Id} = ?")),
                                  {invoice_, quotation}, 1)
                   .has_value();
    };
    const auto ending = CommitCheck::run(
        c_, prompter_, {QStringLiteral("the invoice of quotation %1").arg(quotation), QStringLiteral("made"), QStringLiteral("Make it again.")},
        stored, write);
    // A number assigned during a conversion that did not end as done must not remain as if the
    // invoice existed.
    if (ending.kind != CommitCheck::Ending::Kind::Done)
        invoice_ = 0;
    return ending.as(QuotationInvoiceResult::Done);
}

QuotationInvoiceResult QuotationInvoice::toInvoice(qint64 quotation, SalesBook book, const QuotationStamp& stamp)
{
    // Cleared first, so that every early return below leaves no number from an earlier conversion.
    invoice_ = 0;
    quotation_ = quotation;
    book_ = book;
    const Book b = SalesBooks::bookOf(book);
    try {
        const auto q = readQuote(c_, quotation);
        if (!q)
            return QuotationInvoiceResult::Stopped;
        // A first check, so that the user is not asked about a quotation that would be refused
        // anyway. It is repeated inside the transaction, because the quotation can change while
        // the question is open.
        if (const auto why = refusal(c_, quotation, *q)) {
            prompter_.info(*why);
            return QuotationInvoiceResult::Refused;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return QuotationInvoiceResult::Failed;
    }
    if (!prompter_.confirm(b.taxFree ? QStringLiteral("Are you sure to Create NT Invoice, NT Sales Invoice Cannot be edit once save ")
                                     : QStringLiteral("Are you sure to Create Invoice, Sales Invoice Cannot be edit once save ")))
        return QuotationInvoiceResult::Cancelled;

    return written([&] {
        takeQuotation(c_, quotation, stamp);
        // Read again under the row taken: what another workstation stored
        // meanwhile (a payment, a line) counts.
        auto q = readQuote(c_, quotation);
        if (!q)
            throw PostingRefused(AlreadyInvoiced);
        (*q)[QSend] = 0;
        // The copy's `Send` was set back to 0 just above: takeQuotation has already stored 1, and
        // without the reset this check would refuse every quotation as invoiced.
        if (const auto why = refusal(c_, quotation, *q))
            throw PostingRefused(*why);
        refreshCosts(c_, quotation);

        const double paid = num(q->at(QPaid));
        const int cash = q->at(QCash).toInt();
        // What was paid on the quotation enters as the order advance, not as the invoice's own
        // payment; the rule derives paid and outstanding from it. A quotation with 30 paid gives
        // an invoice with `OrdAmount` 30.
        const auto a = amounts(c_, b, num(q->at(QTotal)), num(q->at(QVat)), paid, cash);
        const Dialect& d = c_.dialect();
        auto text = [&d](const QVariant& v) { return d.toDatabase(FieldType::Text, v); };
        const QString nonTax = b.taxFree ? QString() : QStringLiteral(", {NonTaxInv}");
        const QString nonTaxValue = b.taxFree ? QString() : QStringLiteral(", 0");
        // The order of the values must follow the column list. `Save1` is the literal 0, so the
        // invoice starts unposted, and `NonTaxInv` is added only outside the tax-free book.
        QSqlQuery& ins = c_.execWrite(
            d.expandNames(SalesBooks::named(
                b, QStringLiteral("INSERT INTO {H} ({Date}, {Save1}, {Costumer_Id}, {Costumer_Name}, {Demand_Id}, "
                                  "{Costumer_Demand_ID}, {TrnNumber}, {Address}, {Phone}, {OrdAmount}, {Total_Amount}, "
                                  "{Salestext}, {International}, {AccNo}, {userid}, {username}, {Paid}, {outstanding}, "
                                  "{Net_Amount}, {totaldiscount}, {Cash}, {computer_id}, {ShipmentAdddress}%1) "
                                  "VALUES (?, 0, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?%2)")
                       .arg(nonTax, nonTaxValue)))
                + d.returningClause(QStringLiteral("Sales_Main_Id")),
            {today(c_), q->at(QCustomerId), text(q->at(QCustomerName)), quotation, text(q->at(QDemandRef)), text(q->at(QTrn)),
             text(q->at(QAddress)), text(q->at(QPhone)), paid, num(q->at(QTotal)), a.vat, q->at(QInternational), q->at(QAccno),
             q->at(QUserId), text(q->at(QUserName)), orNull(a.paid), orNull(a.outstanding), a.net, a.totalDiscount, cash,
             stamp.workstation, text(q->at(QShipment))});
        // The number comes back from the insert itself, so an invoice made at the same moment
        // elsewhere cannot be mistaken for this one.
        invoice_ = ins.next() ? ins.value(0).toLongLong() : 0;
        ins.finish();
        // Without a number the lines would have no header to belong to, so the error ends the
        // transaction before its commit.
        if (invoice_ <= 0)
            throw DbError(QStringLiteral("The new invoice could not be numbered."));

        copyLines(c_, b, quotation, invoice_, q->at(QCustomerId), text(q->at(QCustomerName)), today(c_));
        markLinesInvoiced(c_, quotation);
        // Serial numbers are carried only into the ordinary book, and only after copyLines, since
        // each one needs the number of its invoice line.
        if (!b.taxFree)
            carrySerials(c_, b, quotation, invoice_);
        // The customer's shipment address follows his latest quotation.
        if (!q->at(QAccno).isNull())
            RuleUtil::write(c_, QStringLiteral("UPDATE {AccountsList} SET {ShipmentAdddress} = ? WHERE {AccNo} = ?"),
                            {text(q->at(QShipment)), q->at(QAccno)});
    });
}

QuotationInvoiceResult QuotationInvoice::importInto(qint64 quotation, SalesBook book, qint64 invoice,
                                                    const QuotationStamp& stamp)
{
    invoice_ = 0;
    quotation_ = quotation;
    book_ = book;
    const Book b = SalesBooks::bookOf(book);
    try {
        const auto q = readQuote(c_, quotation);
        // Without an existing quotation and a positive invoice number nothing is asked or written,
        // and no message is shown.
        if (!q || invoice <= 0)
            return QuotationInvoiceResult::Stopped;
        // A finished quotation's lines are on its invoice already.
        if (q->at(QSend).toInt() == 1) {
            prompter_.info(AlreadyInvoiced);
            return QuotationInvoiceResult::Refused;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return QuotationInvoiceResult::Failed;
    }
    if (!prompter_.confirm(QStringLiteral("Are you sure to Create Invoice ")))
        return QuotationInvoiceResult::Cancelled;

    // invoice_ is set only inside the transaction's function, so a refused or cancelled import
    // leaves it at 0.
    return written([&] {
        invoice_ = invoice;
        // The invoice first: a posting on another workstation waits for
        // this transaction, or has already posted it and the import stops.
        const PostedDocument target{b.header, QStringLiteral("Sales_Main_Id"), QStringLiteral("Save1"), QStringLiteral("invoice")};
        if (!PostedGuard::take(c_, target, invoice))
            throw PostingRefused(QStringLiteral("Invoice No. incorrect"));
        takeQuotation(c_, quotation, stamp);
        // Read after the take, so that payments and lines stored up to then count and the user is
        // the one just stamped.
        const auto q = readQuote(c_, quotation);
        if (!q)
            throw PostingRefused(AlreadyInvoiced);
        refreshCosts(c_, quotation);

        // The positions are used by number below: 1 to 3 are advance, total and VAT, 5 to 7 the
        // discounts and round-off, 8 the non-tax figure. The tax-free book selects a literal 0
        // there, so both variants return nine columns.
        const auto inv = SalesBooks::headerRow(
            c_, b, invoice,
            b.taxFree ? QStringLiteral("{Date}, {OrdAmount}, {Total_Amount}, {Salestext}, {Cash}, {discount}, {otherdiscount}, "
                                       "{roundoff}, 0")
                      : QStringLiteral("{Date}, {OrdAmount}, {Total_Amount}, {Salestext}, {Cash}, {discount}, {otherdiscount}, "
                                       "{roundoff}, {NonTaxInv}"),
            9);
        // The amount already received on the invoice stays; the advance
        // paid on the quotation comes on top. Its lines' amounts likewise.
        const double ordAmount = num(inv->at(1)) + num(q->at(QPaid));
        // An invoice with advance 100, total 500 and VAT 25 that takes a quotation with 50 paid,
        // total 200 and VAT 10 ends with 150, 700 and 35 as the figures given to the rule.
        const double total = num(inv->at(2)) + num(q->at(QTotal));
        const double vat = num(inv->at(3)) + num(q->at(QVat));
        const int cash = q->at(QCash).toInt();
        // The invoice's own discounts and round-off are applied again to the combined total, so
        // net and total discount are worked out anew rather than added up.
        const auto a = amounts(c_, b, total, vat, ordAmount, cash, num(inv->at(5)), num(inv->at(6)), num(inv->at(7)), inv->at(8).toInt());
        const Dialect& d = c_.dialect();
        auto text = [&d](const QVariant& v) { return d.toDatabase(FieldType::Text, v); };
        // The header takes over the quotation's customer, reference, contact data and cash flag,
        // and today's date. Paid and outstanding change only where the rule returned a value.
        RuleUtil::write(
            c_,
            SalesBooks::named(b, QStringLiteral("UPDATE {H} SET {Costumer_Id} = ?, {Costumer_Name} = ?, {Demand_Id} = ?, "
                                                "{Costumer_Demand_ID} = ?, {TrnNumber} = ?, {Address} = ?, {Phone} = ?, {Date} = ?, "
                                                "{OrdAmount} = ?, {Total_Amount} = ?, {Salestext} = ?, {International} = ?, "
                                                "{AccNo} = ?, {userid} = ?, {username} = ?, {Paid} = COALESCE(?, {Paid}), "
                                                "{outstanding} = COALESCE(?, {outstanding}), {Net_Amount} = ?, {totaldiscount} = ?, "
                                                "{Cash} = ?, {computer_id} = ? WHERE {Sales_Main_Id} = ?")),
            {q->at(QCustomerId), text(q->at(QCustomerName)), quotation, text(q->at(QDemandRef)), text(q->at(QTrn)),
             text(q->at(QAddress)), text(q->at(QPhone)), today(c_), ordAmount, total, a.vat, q->at(QInternational), q->at(QAccno),
             q->at(QUserId), text(q->at(QUserName)), orNull(a.paid), orNull(a.outstanding), a.net, a.totalDiscount, cash,
             stamp.workstation, invoice});
        // Adds the quotation's lines under the existing invoice number, in the same transaction as
        // the raised header totals, so that the two cannot drift apart.
        copyLines(c_, b, quotation, invoice, q->at(QCustomerId), text(q->at(QCustomerName)), today(c_));
        markLinesInvoiced(c_, quotation);
    });
}
