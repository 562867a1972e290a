/*
 * Attaches calculation and locking rules to the purchase datasets, so that storing a row fills in
 * the values derived from it. Before a line is stored its amounts are worked out and header values
 * are copied into it; after it is stored, the document's lines are summed in the database and the
 * totals written to the header. Posting the header then runs its own handler, which works out the
 * net. Invoices come in two books sharing one set of handlers, while orders and returns have their
 * own. The header must stand on the line's document when a line is posted, because values flow
 * both ways through that cursor.
 */
#include "purchase_rules.h"

#include "datamodule.h"
#include "dberror.h"
#include "prompter.h"
#include "postedguard.h"
#include "purchasebook.h"
#include "ruleutil.h"
#include "session.h"

#include <QDate>
#include <QSqlQuery>
#include <optional>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;
using PurchaseBooks::Book;

// Table and column names go into the SQL in braces and values through ? placeholders. No row gives
// an empty optional, which callers can tell apart from a row that holds nulls.
std::optional<QVariantList> firstRow(DataModule& dm, const QString& sqlWithBraces, const QVariantList& params,
                                     int columns)
{
    return RuleUtil::firstRow(dm.VaredizovADO, sqlWithBraces, params, columns);
}


QVariant company(DataModule& dm, const char* field)
{
    return currentValue(dm.Company, QString::fromLatin1(field));
}


// Totals of some columns over all stored lines of one document.
QList<double> documentSums(DataModule& dm, const QString& table, const QString& link, const QVariant& id,
                           const QStringList& columns)
{
    QStringList sums;
    for (const QString& col : columns)
        sums << QStringLiteral("SUM({%1})").arg(col);
    // For T_Prince and Qty this asks for SUM({T_Prince}), SUM({Qty}), so the totals come back in
    // the order of the list. Callers pick them out by position and must change their indexes along
    // with that list.
    const auto row = firstRow(dm,
                              QStringLiteral("SELECT %1 FROM {%2} WHERE {%3} = ?")
                                  .arg(sums.join(QStringLiteral(", ")), table, link),
                              {dm.VaredizovADO.dialect().toDatabase(FieldType::Integer, id)}, int(columns.size()));
    // A missing row still yields one 0.0 per column, so the result has as many entries as columns
    // and can be indexed without a size check.
    QList<double> out;
    for (int i = 0; i < columns.size(); ++i)
        out << (row ? num(row->at(i)) : 0.0);
    return out;
}

// " ab12 " becomes "AB12". A null field is left null instead of being turned into empty text.
void upperTrimmed(Dataset& ds, const QString& field)
{
    Field& f = ds.field(field);
    if (!f.isNull())
        f.setValue(f.asString().toUpper().trimmed());
}

// The unit of the line's own item. Items are stored with trimmed upper-case
// barcodes; the line's barcode may not be normalised yet.
void takeItemUnit(DataModule& dm, Dataset& line)
{
    const QString barcode = line.field(QStringLiteral("barcode")).asString().trimmed();
    if (barcode.isEmpty())
        return;
    const Dialect& d = dm.VaredizovADO.dialect();
    // When several items share the barcode, the one with the lowest Lineno is taken, so the same
    // line gets the same unit each time.
    const auto item = firstRow(
        dm,
        QStringLiteral("SELECT {Unit_Id} FROM {Stock} WHERE %1 ORDER BY {Lineno}")
            .arg(d.compareTextCaseInsensitive(d.quote(QStringLiteral("Barcode")), QStringLiteral("="),
                                              QStringLiteral("?"))),
        {barcode}, 1);
    // An unknown barcode leaves the unit already on the line and does not stop the store.
    if (item)
        line.field(QStringLiteral("units_id")).setValue(item->at(0));
}

void defaultStore(DataModule& dm, Dataset& line)
{
    // A store number below 1 counts as not chosen. It is replaced by the company's default store,
    // or left as it is when the company has none.
    Field& store = line.field(QStringLiteral("storeId"));
    if (store.asInteger() >= 1)
        return;
    const QVariant fallback = company(dm, "defualtsotre");
    if (!fallback.isNull())
        store.setValue(fallback);
}

// ------------------------------------------------------------ invoice header

void Purchase_MainAfterInsert(const Book&, DataModule&, Dataset& h)
{
    // Save1 is the flag column handed to the posted guard in registerPurchaseRules; 0 starts the
    // invoice as open, so it can still be edited.
    h.field(QStringLiteral("Date")).setValue(QDate::currentDate());
    h.field(QStringLiteral("Save1")).setValue(0);
}

// Paid and outstanding follow the net: a cash invoice is paid in full, a
// credit one not at all; other payment kinds keep what the screen set.
// The supplier's invoice or quotation number is a whole number without a
// sign; a header carrying a minus is refused in words and not stored.
void refuseSignedSupplierNumber(Dataset& h)
{
    // Null and zero both pass; just a value below zero is refused.
    const Field& number = h.field(QStringLiteral("invoiceno"));
    if (number.isNull() || number.asInteger() >= 0)
        return;
    Session::prompter().info(QStringLiteral("\"%1\" is not a supplier's number: type its digits only, without a sign.")
                                 .arg(number.asInteger()));
    // Both callers run this check first, so the exception leaves the before-post handler before
    // any amount on the header has been changed.
    throw AbortOperation();
}

// The field cash holds 0 for cash and 1 for credit. With a net of 115, cash gives paid 115 and
// outstanding 0; credit gives paid 0 and outstanding 115 when creditPaysNothing is set. Without
// that flag a credit document with 40 already paid keeps the 40 and has 75 outstanding.
void settlePayment(Dataset& h, double net, bool creditPaysNothing)
{
    Field& paid = h.field(QStringLiteral("paid"));
    switch (h.field(QStringLiteral("cash")).asInt()) {
    case 0:
        paid.setValue(net);
        break;
    case 1:
        if (creditPaysNothing)
            paid.setValue(0.0);
        break;
    default:
        break;
    }
    h.field(QStringLiteral("outstanding")).setValue(net - paid.asDouble());
}

// The invoice's VAT is the company rate on its total less its own discount,
// whatever its lines carry; only the default VAT type is taxed.
void Purchase_MainBeforePost(const Book& b, DataModule& dm, Dataset& h)
{
    auto get = [&h](const char* f) { return h.field(QString::fromLatin1(f)).asDouble(); };
    auto set = [&h](const char* f, double v) { h.field(QString::fromLatin1(f)).setValue(v); };

    refuseSignedSupplierNumber(h);
    // Tax is taken on the discounted total before tax and rounding are added. A total of 1000 less
    // 100 discount is 900; at a rate of 15 the tax is 135, and with a Roundoff of 0.5 the net
    // amount is 1035.5.
    double net = get("Total_Amount") - get("discount");
    // The value set here replaces the sum of line taxes that PurchasesAfterPost writes into
    // salestax just before it posts the header.
    if (b.taxFree)
        set("salestax", 0.0);
    else
        set("salestax", h.field(QStringLiteral("VatType")).asInt() == 0
                            ? net / 100 * num(company(dm, "SalesTaxt"))
                            : 0.0);
    net += get("salestax") + get("Roundoff");
    set("Net_Amount", net);
    // Comes last because paid and outstanding are derived from the finished net, tax and rounding
    // included.
    settlePayment(h, net, true);
}

void Purchase_MainCalcFields(const Book&, DataModule&, Dataset& h)
{
    h.field(QStringLiteral("netmaount2"))
        .setValue(h.field(QStringLiteral("Total_Amount")).asDouble() - h.field(QStringLiteral("paid")).asDouble());
    QString type;
    // The codes are the ones settlePayment uses. Any other payment kind shows an empty text.
    switch (h.field(QStringLiteral("cash")).asInt()) {
    case 0:
        type = QStringLiteral("Pyment Type: Cash");
        break;
    case 1:
        type = QStringLiteral("Pyment Type: Cridet");
        break;
    default:
        break;
    }
    h.field(QStringLiteral("PaymentType")).setValue(type);
}

// ------------------------------------------------------------ invoice lines

void PurchasesAfterInsert(const Book&, DataModule& dm, Dataset& line)
{
    // Fills the store as soon as the line is created, so the user sees it while typing.
    // defaultStore checks it again before the line is stored, in case it was cleared meanwhile.
    const QVariant store = company(dm, "defualtsotre");
    if (!store.isNull())
        line.field(QStringLiteral("storeId")).setValue(store);
}

// Selling prices from the category's markups on the landed cost, for prices
// not set yet.
void categoryPrices(DataModule& dm, Dataset& line)
{
    Field& sale = line.field(QStringLiteral("sale_price"));
    Field& wholesale = line.field(QStringLiteral("wholesaleprice"));
    // The category is looked up only if at least one of the two prices is still zero. Each price
    // is then tested again on its own, so one that was typed is kept.
    if (sale.asDouble() != 0 && wholesale.asDouble() != 0)
        return;
    const auto category = firstRow(
        dm, QStringLiteral("SELECT {saleprice}, {wholsaleprice} FROM {Main_Catagory} WHERE {Main_Catagory_Id} = ?"),
        {dm.VaredizovADO.dialect().toDatabase(FieldType::Integer, line.field(QStringLiteral("Main_Catagory_id")).value())},
        2);
    if (!category)
        return;
    // A cost of 200 with a markup of 25 gives a price of 250. A markup of zero leaves the price at
    // zero instead of setting it to the bare cost.
    const double cost = line.field(QStringLiteral("costprice")).asDouble();
    const double saleMarkup = num(category->at(0));
    const double wholesaleMarkup = num(category->at(1));
    if (sale.asDouble() == 0 && saleMarkup != 0)
        sale.setValue(cost + cost / 100 * saleMarkup);
    if (wholesale.asDouble() == 0 && wholesaleMarkup != 0)
        wholesale.setValue(cost + cost / 100 * wholesaleMarkup);
}

// A supplier whose discount type is set gives a discount per unit.
void supplierDiscount(DataModule& dm, Dataset& line, const QVariant& supplierId)
{
    // The value in disc% is multiplied by the quantity, not applied as a percentage: 2 on a
    // quantity of 10 gives 20. This overwrites a typed discountamount, which survives only when
    // the supplier is not found or has no discount type set.
    const auto supplier =
        firstRow(dm, QStringLiteral("SELECT {discouttype} FROM {Supliers} WHERE {Suplier_id} = ?"),
                 {dm.VaredizovADO.dialect().toDatabase(FieldType::Integer, supplierId)}, 1);
    if (supplier && supplier->at(0).toBool())
        line.field(QStringLiteral("discountamount"))
            .setValue(line.field(QStringLiteral("disc%")).asDouble() * line.field(QStringLiteral("Qty")).asDouble());
}

// The steps depend on each other: quantity and unit price come before the gross, the discount
// before the net, and the net before the tax. Ten units at 50 give T_Prince 500; less a discount
// of 20 the net is 480, and at a VAT of 15 the tax is 72.
void PurchasesBeforePost(const Book& b, DataModule& dm, Dataset& line)
{
    auto get = [&line](const char* f) { return line.field(QString::fromLatin1(f)).asDouble(); };
    auto set = [&line](const char* f, const QVariant& v) { line.field(QString::fromLatin1(f)).setValue(v); };
    Dataset& h = PurchaseBooks::datasetsOf(dm, b).header;
    auto headerValue = [&h](const char* f) { return currentValue(h, QString::fromLatin1(f)); };

    set("date", headerValue("Date"));
    set("Suplier_ID", headerValue("Supler_id"));
    set("CostCenterID", headerValue("CostCenterID"));
    set("CostCEnterName", headerValue("CostCEnterName"));

    // A line bought by serial numbers counts them on the taxed book; the
    // tax-free book's quantity is typed.
    Dataset& serials = PurchaseBooks::datasetsOf(dm, b).serials;
    // Reopened so that the count is taken from freshly read rows, not from what the dataset held
    // before.
    serials.close();
    serials.open();
    // Without serial numbers the typed quantity stands, on the taxed book too.
    if (!b.taxFree && serials.recordCount() > 0)
        set("Qty", double(serials.recordCount()));

    // A foreign price overrides the typed unit price when the company setting is 1: 20 at a rate
    // of 3.75 gives 75. A foreign price of zero leaves the unit price alone.
    if (get("ForgenPrice") != 0 && company(dm, "forgencurrency").toInt() == 1)
        set("Unit_Prince", get("ForgenPrice") * num(headerValue("CurrencyRat")));
    set("T_Prince", get("Qty") * get("Unit_Prince"));
    set("Suplier_Name", headerValue("Suplier_Name"));
    set("User_ID", Session::userId());
    set("ForgenAmount", get("ForgenPrice") * get("Qty"));
    takeItemUnit(dm, line);
    categoryPrices(dm, line);
    // Has to follow the serial count above, because the discount is multiplied by the final
    // quantity.
    supplierDiscount(dm, line, headerValue("Supler_id"));

    set("Net_Amount", get("T_Prince") - get("discountamount"));
    // The line's rate itself is cleared, not just its tax, so the stored line shows no VAT under a
    // header of another VAT type.
    if (headerValue("VatType").toInt() != 0)
        set("VAT", 0.0);
    set("SalesTax", get("Net_Amount") / 100 * get("VAT"));
    defaultStore(dm, line);
    upperTrimmed(line, QStringLiteral("barcode"));
    upperTrimmed(line, QStringLiteral("Sub_Catagory_Name"));
}

// The header's totals are summed again from the stored lines on every line
// store. Its total is the gross of the lines: line discounts and line VAT do
// not reach it, its own discount and VAT rule apply.
void PurchasesAfterPost(const Book& b, DataModule& dm, Dataset& line)
{
    const PurchaseBooks::Datasets sets = PurchaseBooks::datasetsOf(dm, b);
    Dataset& lines = sets.lines;
    Dataset& h = sets.header;
    // Kept before the lines are closed, because reopening them loses the position on the line just
    // stored.
    const QVariant storedLine = line.field(QStringLiteral("Lineno")).value();

    Dataset& serials = sets.serials;
    // The serials are closed before the lines and opened again after them, so they are not left
    // open while the lines are closed.
    serials.close();
    lines.close();
    lines.open();
    serials.open();

    const QVariant id = currentValue(h, QStringLiteral("Purchase_Main_Id"));
    // With no header key there is no document to sum, and only the reload takes place.
    if (!id.isNull()) {
        // Positions: 0 gross, 1 quantity, 2 foreign amount, 3 line tax. Two lines with a gross of
        // 500 and 300 give a total of 800, even if one of them carries a discount of 20. Summing
        // stored rows, not adding differences, keeps the total right after a line is edited.
        const QList<double> s = documentSums(dm, lines.tableName(), QStringLiteral("Purchase_Main_ID"), id,
                                             {QStringLiteral("T_Prince"), QStringLiteral("Qty"),
                                              QStringLiteral("ForgenAmount"), QStringLiteral("SalesTax")});
        h.edit();
        h.field(QStringLiteral("Total_Amount")).setValue(s[0]);
        h.field(QStringLiteral("ForgenAmount")).setValue(s[2]);
        h.field(QStringLiteral("salestax")).setValue(b.taxFree ? 0.0 : s[3]);
        h.field(QStringLiteral("TotalQty")).setValue(s[1]);
        // This post runs Purchase_MainBeforePost, which brings the net, paid and outstanding
        // amounts into line with the new total.
        h.post();
    }

    if (!storedLine.isNull())
        lines.locate(QStringLiteral("Lineno"), storedLine);
}

void PurchasesCalcFields(const Book&, DataModule&, Dataset& line)
{
    // A net of 480 with a tax of 72 shows as 552.
    line.field(QStringLiteral("WVAT"))
        .setValue(line.field(QStringLiteral("Net_Amount")).asDouble() + line.field(QStringLiteral("SalesTax")).asDouble());
}

// ------------------------------------------------------------ purchase orders

void PO_MAINAfterInsert(DataModule&, Dataset& h)
{
    h.field(QStringLiteral("Date")).setValue(QDate::currentDate());
}

// An order keeps the sum of its lines' VAT; the company rate is not applied.
void PO_MAINBeforePost(DataModule&, Dataset& h)
{
    auto get = [&h](const char* f) { return h.field(QString::fromLatin1(f)).asDouble(); };
    refuseSignedSupplierNumber(h);
    // The tax is the sum PO_DetailsAfterPost stored in the header. A total of 1000 less 100
    // discount plus 150 tax gives a net of 1050.
    const double net = get("Total_Amount") - get("discount") + get("salestax") + get("Roundoff");
    h.field(QStringLiteral("Net_Amount")).setValue(net);
    // Passing false lets a credit order keep the amount entered as paid; outstanding is the net
    // less that amount.
    settlePayment(h, net, false);
}

// Simpler than an invoice line: quantity and unit price are used as typed, with no serial count,
// currency conversion, category markup or supplier discount. QtyNet is what remains to be
// received, so 10 ordered with 4 received leaves 6.
void PO_DetailsBeforePost(DataModule& dm, Dataset& line)
{
    auto get = [&line](const char* f) { return line.field(QString::fromLatin1(f)).asDouble(); };
    auto set = [&line](const char* f, const QVariant& v) { line.field(QString::fromLatin1(f)).setValue(v); };
    Dataset& h = dm.PO_MAIN;
    auto headerValue = [&h](const char* f) { return currentValue(h, QString::fromLatin1(f)); };

    set("date", headerValue("Date"));
    set("Suplier_ID", headerValue("Supler_id"));
    set("Suplier_Name", headerValue("Suplier_Name"));
    set("CostCenterID", headerValue("CostCenterID"));
    set("CostCenterName", headerValue("CostCenterName"));
    set("User_ID", Session::userId());
    set("T_Prince", get("Qty") * get("Unit_Prince"));
    set("ForgenAmount", get("ForgenPrice") * get("Qty"));
    takeItemUnit(dm, line);
    set("Net_Amount", get("T_Prince") - get("discountamount"));
    // The rate is cleared before the tax is worked out from it, so the tax comes to zero as well.
    if (headerValue("VatType").toInt() != 0)
        set("vat", 0.0);
    set("salestax", get("Net_Amount") / 100 * get("vat"));
    defaultStore(dm, line);
    upperTrimmed(line, QStringLiteral("barcode"));
    upperTrimmed(line, QStringLiteral("Sub_Catagory_Name"));
    set("QtyNet", get("Qty") - get("QtyReceived"));
}

void PO_DetailsAfterPost(DataModule& dm, Dataset& line)
{
    Dataset& lines = dm.PO_Details;
    Dataset& h = dm.PO_MAIN;
    // The line's key is saved before the reload, so that the cursor can be put back on it at the
    // end.
    const QVariant storedLine = line.field(QStringLiteral("Lineno")).value();

    lines.close();
    lines.open();

    const QVariant id = currentValue(h, QStringLiteral("Purchase_Main_Id"));
    if (!id.isNull()) {
        // The order differs from the invoice's list: QtyReceived is at position 2, the foreign
        // amount at 3 and the tax at 4.
        const QList<double> s =
            documentSums(dm, lines.tableName(), QStringLiteral("Purchase_Main_ID"), id,
                         {QStringLiteral("T_Prince"), QStringLiteral("Qty"), QStringLiteral("QtyReceived"),
                          QStringLiteral("ForgenAmount"), QStringLiteral("salestax")});
        h.edit();
        h.field(QStringLiteral("Total_Amount")).setValue(s[0]);
        h.field(QStringLiteral("ForgenAmount")).setValue(s[3]);
        h.field(QStringLiteral("salestax")).setValue(s[4]);
        h.field(QStringLiteral("TotalQty")).setValue(s[1]);
        h.field(QStringLiteral("QtyReceived")).setValue(s[2]);
        // Taken from the two sums, not from the lines' own QtyNet, so it agrees with the
        // quantities stored beside it.
        h.field(QStringLiteral("QtyNet")).setValue(s[1] - s[2]);
        h.post();
    }

    if (!storedLine.isNull())
        lines.locate(QStringLiteral("Lineno"), storedLine);
}

// ------------------------------------------------------------ purchase returns

void P_Main_ReturnAfterInsert(DataModule&, Dataset& h)
{
    h.field(QStringLiteral("Date")).setValue(QDate::currentDate());
    h.field(QStringLiteral("Save1")).setValue(0);
}

void P_Main_ReturnBeforePost(DataModule& dm, Dataset& h)
{
    auto get = [&h](const char* f) { return h.field(QString::fromLatin1(f)).asDouble(); };
    // Read again at each store of the header, including the one made by P_Return_DetialsAfterPost,
    // so the value follows the row on which Purchase_Main stands at that moment.
    h.field(QStringLiteral("DELEVERNO")).setValue(currentValue(dm.Purchase_Main, QStringLiteral("Purchase_Main_Id")));
    // A total of 500 less a deduction of 20 plus 75 tax gives 555. Tax here is the sum of the line
    // taxes; no company rate is applied.
    h.field(QStringLiteral("netamount")).setValue(get("Total_Amount") - get("deduction") + get("Tax") + get("Roundoff"));
}

// Return lines have no discount step, so the tax is on the full gross: 2 at 50 give 100, and at a
// VAT of 15 the tax is 15.
void P_Return_DetialsBeforePost(DataModule& dm, Dataset& line)
{
    auto get = [&line](const char* f) { return line.field(QString::fromLatin1(f)).asDouble(); };
    auto set = [&line](const char* f, const QVariant& v) { line.field(QString::fromLatin1(f)).setValue(v); };
    Dataset& h = dm.P_Main_Return;

    set("T_Prince", get("Unit_Prince") * get("Qty"));
    set("Suplier_ID", currentValue(h, QStringLiteral("Supler_id")));
    set("date", currentValue(h, QStringLiteral("Date")));
    // The return screen shows the returned item from the shared item cursor.
    const QString barcode = line.field(QStringLiteral("barcode")).asString();
    // Moves the cursor other users of Stock share. The result of the search is not checked, so an
    // unknown barcode does not stop the line from being stored.
    if (!barcode.isEmpty() && dm.Stock.isActive())
        dm.Stock.locate(QStringLiteral("Barcode"), barcode);
    set("TAX", get("T_Prince") / 100 * get("VAT"));
}

void P_Return_DetialsAfterPost(DataModule& dm, Dataset&)
{
    Dataset& lines = dm.P_Return_Detials;
    Dataset& h = dm.P_Main_Return;

    lines.refresh();
    // The cursor ends on the last line, whichever line was stored; invoices and orders go back to
    // the stored line instead.
    lines.last();
    if (!h.isActive() || h.isEmpty())
        return;
    // Refreshed before the edit begins, so that the totals are written onto the header as it is
    // stored now.
    h.refresh();
    const QVariant id = currentValue(h, QStringLiteral("Purchase_Main_Return_Id"));
    if (id.isNull())
        return;
    const QList<double> s = documentSums(dm, lines.tableName(), QStringLiteral("Purchase_Main_Return_ID"), id,
                                         {QStringLiteral("T_Prince"), QStringLiteral("TAX")});
    h.edit();
    h.field(QStringLiteral("Total_Amount")).setValue(s[0]);
    h.field(QStringLiteral("Tax")).setValue(s[1]);
    // Posting runs P_Main_ReturnBeforePost, which works out netamount from the two sums just set.
    h.post();
}

// Both books run the same handlers on their own datasets.
void registerBook(const Book& b, DataModule& dm)
{
    const PurchaseBooks::Datasets sets = PurchaseBooks::datasetsOf(dm, b);
    const RuleUtil::BookHandlers<Book> on(b, dm);
    sets.header.onAfterInsert(on(Purchase_MainAfterInsert));
    sets.header.onBeforePost(on(Purchase_MainBeforePost));
    sets.header.onCalcFields(on(Purchase_MainCalcFields));
    sets.lines.onAfterInsert(on(PurchasesAfterInsert));
    RuleUtil::keepLineGross(sets.lines);
    sets.lines.onBeforePost(on(PurchasesBeforePost));
    sets.lines.onAfterPost(on(PurchasesAfterPost));
    sets.lines.onCalcFields(on(PurchasesCalcFields));
    // Both books keep their serial numbers in one table; the serial list of
    // a book's lines shows that book's rows (older rows, unmarked, are taxed).
    sets.serials.setFilter(b.taxFree ? QStringLiteral("TaxFree = 1") : QStringLiteral("TaxFree <> 1"));
    sets.serials.setFiltered(true);
}

} // namespace

// Rows stored through a dataset before this has run get neither the calculated values nor the
// posted check.
void registerPurchaseRules(DataModule& dm)
{
    registerBook(PurchaseBooks::bookOf(PurchaseBook::Taxed), dm);
    registerBook(PurchaseBooks::bookOf(PurchaseBook::TaxFree), dm);

    using RuleUtil::bound;
    // Orders and returns have no second book, so their handlers are bound to the data module
    // alone.
    dm.PO_MAIN.onAfterInsert(bound(dm, PO_MAINAfterInsert));
    dm.PO_MAIN.onBeforePost(bound(dm, PO_MAINBeforePost));
    dm.PO_Details.onBeforePost(bound(dm, PO_DetailsBeforePost));
    dm.PO_Details.onAfterPost(bound(dm, PO_DetailsAfterPost));

    dm.P_Main_Return.onAfterInsert(bound(dm, P_Main_ReturnAfterInsert));
    dm.P_Main_Return.onBeforePost(bound(dm, P_Main_ReturnBeforePost));
    dm.P_Return_Detials.onBeforePost(bound(dm, P_Return_DetialsBeforePost));
    dm.P_Return_Detials.onAfterPost(bound(dm, P_Return_DetialsAfterPost));

    // Saved documents change only after they are un-posted.
    auto doc = [](const char* table, const char* key, const char* noun) {
        // All four kinds of document use Save1 as their posted flag; they differ in table, key and
        // the noun naming them.
        return PostedDocument{QString::fromLatin1(table), QString::fromLatin1(key), QStringLiteral("Save1"),
                              QString::fromLatin1(noun)};
    };
    const PostedDocument purchase = doc("Purchase_Main", "Purchase_Main_Id", "purchase invoice");
    const PostedDocument purchaseNT = doc("Purchase_MainNT", "Purchase_Main_Id", "purchase invoice");
    const PostedDocument order = doc("PurchaseOrderMain", "Purchase_Main_Id", "purchase order");
    const PostedDocument ret = doc("Purchase_Main_Return", "Purchase_Main_Return_Id", "purchase return");
    // The last argument is the column holding the document's key in the guarded rows: the header's
    // own key here, the link back to the header for lines.
    PostedGuard::guard(dm.Purchase_Main, purchase, QStringLiteral("Purchase_Main_Id"));
    // Purchases1 is guarded as well as Purchases, so that a posted invoice cannot be changed
    // through the second line dataset.
    for (Dataset* ds : {&dm.Purchases, &dm.Purchases1})
        PostedGuard::guard(*ds, purchase, QStringLiteral("Purchase_Main_ID"));
    PostedGuard::guard(dm.Purchase_MainNT, purchaseNT, QStringLiteral("Purchase_Main_Id"));
    for (Dataset* ds : {&dm.PurchasesNT, &dm.Purchases1NT})
        PostedGuard::guard(*ds, purchaseNT, QStringLiteral("Purchase_Main_ID"));
    // Both purchase books keep their serial numbers in one table.
    for (Dataset* ds : {&dm.StockSubPurchase, &dm.StockSubPurchaseNT, &dm.StockSubPurchaseAll}) {
        // A serial row may belong to either book, so each of the three datasets is guarded against
        // both. The guard is given the row's invoice and line columns, and the line table with its
        // key and header link to reach the invoice through the line.
        PostedGuard::guardThroughLine(*ds, purchase, QStringLiteral("PurchaseMainId"), QStringLiteral("PurchaseDetailID"),
                                      QStringLiteral("Purchase_Detial"), QStringLiteral("Lineno"),
                                      QStringLiteral("Purchase_Main_ID"));
        PostedGuard::guardThroughLine(*ds, purchaseNT, QStringLiteral("PurchaseMainId"), QStringLiteral("PurchaseDetailID"),
                                      QStringLiteral("Purchase_DetialNT"), QStringLiteral("Lineno"),
                                      QStringLiteral("Purchase_Main_ID"));
    }
    PostedGuard::guard(dm.PO_MAIN, order, QStringLiteral("Purchase_Main_Id"));
    for (Dataset* ds : {&dm.PO_Details, &dm.PODetials1})
        PostedGuard::guard(*ds, order, QStringLiteral("Purchase_Main_ID"));
    PostedGuard::guard(dm.P_Main_Return, ret, QStringLiteral("Purchase_Main_Return_Id"));
    for (Dataset* ds : {&dm.P_Return_Detials, &dm.PurchaseReturnDetails1})
        PostedGuard::guard(*ds, ret, QStringLiteral("Purchase_Main_Return_ID"));
    // Returned serials carry the return's key themselves in PRMainId, so they are guarded directly
    // without going through a line.
    PostedGuard::guard(dm.StockSubPReturn, ret, QStringLiteral("PRMainId"));
}
