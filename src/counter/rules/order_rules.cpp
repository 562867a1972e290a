/*
 * Keeps the amounts of quotations and sales returns in step with their lines through handlers
 * attached to the datasets' events. Storing a line first computes its own amounts, then sums the
 * lines into the header and posts it, which in turn makes the header's before-post rule derive the
 * final totals. Quotations are summed by a database query after the lines are reopened, returns
 * from the rows already held in the dataset. `registerOrderRules` attaches the handlers, and they
 * reach each other's datasets through the shared `sdata()`.
 */
#include "order_rules.h"

#include "datamodule.h"
#include "postedguard.h"
#include "ruleutil.h"

#include <QDate>
#include <cmath>

namespace {

using RuleUtil::ControlsDisabled;
using RuleUtil::currentValue;
using RuleUtil::num;


// Copies a header value into the line; a line without a header row keeps its own.
void stamp(Dataset& line, const char* lineField, Dataset& header, const char* headerField)
{
    if (!header.isActive() || header.isEmpty())
        return;
    line.field(QString::fromLatin1(lineField)).setValue(header.field(QString::fromLatin1(headerField)).value());
}


// `found` tells a barcode missing from the item table from an item whose columns are null.
struct Item {
    bool found = false;
    QVariant name, code, category, categoryName, unit;
    QVariant salesPrice, cost;
};

// The line's item, read from the whole item table, never from the view
// another screen left on `Stock` (its filter or its current row).
Item readItem(DataModule& dm, const QString& barcode)
{
    Item item;
    // Without a barcode `found` stays false, and the line keeps whatever cost and unit it has.
    if (barcode.isEmpty())
        return item;
    // The values are taken by position below, so this list and the indexes must change together.
    // In the item table `Unit_Prince` is the cost and `Sales_Price` the selling price, whereas on
    // a quotation line `Unit_Prince` is the selling price.
    const auto row = RuleUtil::itemByBarcode(dm.VaredizovADO, barcode,
                                             {QStringLiteral("Arabic_Name"), QStringLiteral("Sub_Catagory_id"),
                                              QStringLiteral("Main_Catagory_id"), QStringLiteral("Main_Catagory_name"),
                                              QStringLiteral("Sales_Price"), QStringLiteral("Unit_Prince"),
                                              QStringLiteral("Unit_Id")});
    if (row) {
        item.found = true;
        item.name = row->at(0);
        item.code = row->at(1);
        item.category = row->at(2);
        item.categoryName = row->at(3);
        item.salesPrice = row->at(4);
        item.cost = row->at(5);
        item.unit = row->at(6);
    }
    return item;
}

// ------------------------------------------------------------ quotations

void Orders_MainAfterInsert(Dataset& h)
{
    h.field(QStringLiteral("date1")).setValue(QDate::currentDate());
    h.field(QStringLiteral("Accno")).setValue(0);
}

// Quotations are always in whole money, whatever the invoice rounding setting.
void Orders_MainBeforePost(Dataset& h)
{
    // Halves go to the even number under the default rounding mode: 100 plus 5.5 VAT gives 106,
    // while 99.5 plus 5 gives 104.
    const double withTax =
        std::nearbyint(h.field(QStringLiteral("T_Amount")).asDouble() + h.field(QStringLiteral("salestax")).asDouble());
    h.field(QStringLiteral("T_AmountTax")).setValue(withTax);
    // Taken from the rounded total and rounded again, since the paid amount may have a fraction:
    // 106 less 50.25 is 55.75, stored as 56.
    h.field(QStringLiteral("Outstanding"))
        .setValue(std::nearbyint(withTax - h.field(QStringLiteral("Paid")).asDouble()));
}

// Derived on display from `Send`; any value other than 1 leaves the status blank.
void Orders_MainCalcFields(Dataset& h)
{
    h.field(QStringLiteral("Status"))
        .setValue(h.field(QStringLiteral("Send")).asInt() == 1 ? QStringLiteral("Finish") : QString());
}

void Orders_DetailsAfterInsert(Dataset& line)
{
    const QVariant store = currentValue(sdata().Company, QStringLiteral("defualtsotre"));
    // Without a default store in the company record the field is left untouched rather than set to
    // null.
    if (!store.isNull())
        line.field(QStringLiteral("storeId")).setValue(store);
}

// The steps build on each other: the barcode is normalised before the lookup, and the lookup may
// set the price from which the amounts are then computed.
void Orders_DetailsBeforePost(Dataset& line)
{
    DataModule& dm = sdata();
    Dataset& h = dm.Orders_Main;
    auto get = [&line](const char* f) { return line.field(QString::fromLatin1(f)).asDouble(); };
    auto set = [&line](const char* f, const QVariant& v) { line.field(QString::fromLatin1(f)).setValue(v); };

    // The lookup and the stored line use the same spelling: " ab12 " becomes "AB12".
    const QString barcode = line.field(QStringLiteral("Barcode")).asString().toUpper().trimmed();
    set("Barcode", barcode);
    Field& name = line.field(QStringLiteral("Sub_Catagory_Name"));
    // A name of blanks only becomes empty here, so the test below counts it as not typed and takes
    // the item's name.
    if (!name.isNull())
        name.setValue(name.asString().toUpper().trimmed());

    stamp(line, "Costumer_Id", h, "Costumer_Id");

    // A name typed on the line keeps its own name, category and price; cost
    // and unit always come from the item.
    const Item item = readItem(dm, barcode);
    // An unknown barcode is no error: the line is stored with the values typed on it.
    if (item.found) {
        // The price comes along with the name, so a price typed on a line without a name is
        // replaced by the item's sales price.
        if (name.asString().isEmpty()) {
            name.setValue(item.name);
            set("Sub_Catagory_id", item.code);
            set("Main_Catagory_id", item.category);
            set("Main_Catagory_Name", item.categoryName);
            set("Unit_Prince", item.salesPrice);
        }
        set("P_PRICE", item.cost);
        set("Unit_Id", item.unit);
    }

    // `Qty_Sending` is set back to the full quantity on each store, while `Net_Qty` is what is
    // left after `qty_send`: 10 ordered with 4 sent leaves 6.
    const double qty = get("Qty");
    set("Qty_Sending", qty);
    set("Net_Qty", qty - get("qty_send"));

    // VAT at the line's own rate on the gross amount; the profit includes it.
    const double price = get("Unit_Prince");
    const double rate = get("VAT");
    // Quantity 2 at price 100, VAT 5 and cost 60 gives a gross of 200, a VAT of 10 and a profit of
    // 2 * (100 + 5 - 60) = 90. Nothing is rounded on the line; rounding waits for the header's
    // total.
    const double gross = qty * price;
    set("T_Prince", gross);
    set("profit", qty * (price + price / 100 * rate - get("P_PRICE")));

    // Copied again on each store of the line, so an edited line takes the header's present date
    // and customer name.
    stamp(line, "date", h, "date1");
    stamp(line, "Costumer_Name", h, "Costumer_Name");
    set("SalesTax", gross / 100 * rate);
}

// The header's totals are summed from the stored lines on every line store.
void Orders_DetailsAfterPost(Dataset& line)
{
    DataModule& dm = sdata();
    Dataset& lines = dm.Orders_Details;
    Dataset& h = dm.Orders_Main;

    // Remembered before the close, which drops the current row; after the reopening it brings the
    // cursor back to the line just stored.
    const QVariant storedId = line.field(QStringLiteral("Demand_Id")).value();
    lines.close();
    lines.open();
    if (!storedId.isNull())
        lines.locate(QStringLiteral("Demand_Id"), storedId);

    // The lines are already reopened at this point; without a header row there is just nowhere to
    // put the totals.
    if (!h.isActive() || h.isEmpty())
        return;
    h.edit();
    Connection& c = dm.VaredizovADO;
    // Summed over the lines stored under this header's key, so a filter on the dataset does not
    // affect the totals.
    const auto sums = RuleUtil::firstRow(c,
                                         QStringLiteral("SELECT SUM({T_Prince}), SUM({profit}), SUM({SalesTax}) FROM {Deman_Detail} "
                                                        "WHERE {Demand_Main_ID} = ?"),
                                         {h.field(QStringLiteral("Demand_id")).value()}, 3);
    double total = 0, profit = 0, tax = 0;
    if (sums) {
        total = num(sums->at(0));
        profit = num(sums->at(1));
        tax = num(sums->at(2));
    }
    // Only the sums are set here; the post runs `Orders_MainBeforePost`, which derives the rest.
    // Lines of 200 and 50.3 with VAT of 10 and 2.51 add up to 262.81, so `T_AmountTax` becomes
    // 263.
    h.field(QStringLiteral("T_Amount")).setValue(total);
    h.field(QStringLiteral("profit")).setValue(profit);
    h.field(QStringLiteral("salestax")).setValue(tax);
    h.post();
}

void Orders_DetailsCalcFields(Dataset& line)
{
    // With 10 quoted and 4 on hand `POQty` is 6; enough stock gives 0, not a negative figure.
    const double qty = line.field(QStringLiteral("Qty")).asDouble();
    const double onHand = line.field(QStringLiteral("StockQty")).asDouble();
    // What is still to be ordered from suppliers.
    line.field(QStringLiteral("POQty")).setValue(qty > onHand ? qty - onHand : 0.0);
    line.field(QStringLiteral("status"))
        .setValue(line.field(QStringLiteral("iteminstock")).asInt() == 1 ? QStringLiteral("New Item") : QString());
    line.field(QStringLiteral("T_AmountWTax"))
        .setValue(line.field(QStringLiteral("T_Prince")).asDouble() + line.field(QStringLiteral("SalesTax")).asDouble());
}

// ------------------------------------------------------------ sales returns

void S_Return_MainAfterInsert(Dataset& h)
{
    h.field(QStringLiteral("Date")).setValue(QDate::currentDate());
    // `Save1` is the field the posting guard is given for returns; 0 starts the return as not
    // posted.
    h.field(QStringLiteral("Save1")).setValue(0);
}

void S_Return_MainBeforePost(Dataset& h)
{
    auto get = [&h](const char* f) { return h.field(QString::fromLatin1(f)).asDouble(); };
    const double total = get("Total_Amount");
    const double vat = get("taxt");
    // Before deduction and round-off, which enter only `Netamount`. With total 100, VAT 5,
    // deduction 10, round-off 0.5 and 50 paid, this is 105, the net 95.5 and the remainder 45.5.
    // Unlike a quotation, nothing is rounded here.
    h.field(QStringLiteral("TotalWTax")).setValue(total + vat);
    const double net = total - get("deduction") + vat + get("Roundoff");
    h.field(QStringLiteral("Netamount")).setValue(net);
    h.field(QStringLiteral("Remainingamount")).setValue(net - get("paid"));
}

// No item is looked up: cost and price are those already on the line. Quantity 2 at cost 60, price
// 100 and VAT 5 gives `Total_Cost` 120, `T_Prince` 200 and `SalesTax` 10.
void S_Return_DetailsBeforePost(Dataset& line)
{
    DataModule& dm = sdata();
    auto get = [&line](const char* f) { return line.field(QString::fromLatin1(f)).asDouble(); };
    auto set = [&line](const char* f, const QVariant& v) { line.field(QString::fromLatin1(f)).setValue(v); };

    const double qty = get("Qty");
    set("Total_Cost", qty * get("Pprice"));
    const double gross = qty * get("Unit_Prince");
    set("T_Prince", gross);
    stamp(line, "date", dm.S_Return_Main, "Date");
    stamp(line, "Costumer_Id", dm.S_Return_Main, "Costumer_Id");
    set("SalesTax", gross / 100 * get("VAT"));

    // The store the user picked stands; only a line without one goes back
    // into the company's default store.
    if (get("StoreId") < 1) {
        const QVariant store = currentValue(dm.Company, QStringLiteral("defualtsotre"));
        if (!store.isNull())
            set("StoreId", store);
    }
}

// Summed from the lines as the dataset holds them, without reading them again.
void S_Return_DetailsAfterPost(Dataset& lines)
{
    Dataset& h = sdata().S_Return_Main;
    double total = 0, cost = 0, vat = 0;
    {
        // The inner block ends this hold before the header is refreshed and posted, so it covers
        // the reading of the rows only.
        ControlsDisabled still(lines);
        // The field positions are looked up once, ahead of the loop, instead of by name for every
        // row.
        const int tPrince = lines.field(QStringLiteral("T_Prince")).index();
        const int totalCost = lines.field(QStringLiteral("Total_Cost")).index();
        const int salesTax = lines.field(QStringLiteral("SalesTax")).index();
        for (int row = 0; row < lines.recordCount(); ++row) {
            total += num(lines.valueAt(row, tPrince));
            cost += num(lines.valueAt(row, totalCost));
            vat += num(lines.valueAt(row, salesTax));
        }
    }
    if (!h.isActive() || h.isEmpty())
        return;
    // The header is read again before it is edited, so the sums go onto the row as now stored. The
    // post then lets `S_Return_MainBeforePost` work out the net and remaining amounts.
    h.refresh();
    h.edit();
    h.field(QStringLiteral("Total_Amount")).setValue(total);
    h.field(QStringLiteral("Total_Cost")).setValue(cost);
    h.field(QStringLiteral("taxt")).setValue(vat);
    h.post();
}

void S_Return_DetailsCalcFields(Dataset& line)
{
    const double vat = line.field(QStringLiteral("SalesTax")).asDouble();
    line.field(QStringLiteral("VAT_Amount")).setValue(vat);
    line.field(QStringLiteral("Total_VAT_Amount")).setValue(line.field(QStringLiteral("T_Prince")).asDouble() + vat);
}

} // namespace

// The handlers use `sdata()` and not the module passed in, so the two have to be the same one.
// Until this has run, posting a line computes no amounts and updates no header.
void registerOrderRules(DataModule& dm)
{
    dm.Orders_Main.onAfterInsert(Orders_MainAfterInsert);
    dm.Orders_Main.onBeforePost(Orders_MainBeforePost);
    dm.Orders_Main.onCalcFields(Orders_MainCalcFields);
    dm.Orders_Details.onAfterInsert(Orders_DetailsAfterInsert);
    dm.Orders_Details.onBeforePost(Orders_DetailsBeforePost);
    dm.Orders_Details.onAfterPost(Orders_DetailsAfterPost);
    dm.Orders_Details.onCalcFields(Orders_DetailsCalcFields);
    dm.S_Return_Main.onAfterInsert(S_Return_MainAfterInsert);
    dm.S_Return_Main.onBeforePost(S_Return_MainBeforePost);
    dm.S_Return_Details.onBeforePost(S_Return_DetailsBeforePost);
    dm.S_Return_Details.onAfterPost(S_Return_DetailsAfterPost);
    dm.S_Return_Details.onCalcFields(S_Return_DetailsCalcFields);

    // A saved return changes only after it is un-posted.
    const PostedDocument ret{QStringLiteral("Sales_Main_Return"), QStringLiteral("Sales_Main_Return_ID"),
                             QStringLiteral("Save1"), QStringLiteral("sales return")};
    // The last argument names the field by which each dataset refers to its return, and it differs
    // between them: the header and the lines spell it with different endings, and the stock
    // datasets use `SRMainId`.
    PostedGuard::guard(dm.S_Return_Main, ret, QStringLiteral("Sales_Main_Return_ID"));
    // `S_Return_Details1` gets the guard but none of the calculation handlers above, so a line
    // stored through it does not update the header's totals from here.
    for (Dataset* ds : {&dm.S_Return_Details, &dm.S_Return_Details1})
        PostedGuard::guard(*ds, ret, QStringLiteral("Sales_Main_Return_Id"));
    for (Dataset* ds : {&dm.StockSubSReturn, &dm.StockSubSReturnAll})
        PostedGuard::guard(*ds, ret, QStringLiteral("SRMainId"));
}
