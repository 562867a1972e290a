#include "sales_rules.h"

#include "datamodule.h"
#include "ruleutil.h"
#include "salesbook.h"
#include "dberror.h"
#include "postedguard.h"
#include "prompter.h"
#include "session.h"
#include "rights.h"

#include <QDate>
#include <cmath>
#include <optional>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;
using SalesBooks::Book;
using namespace Qt::StringLiterals;

SalesRules::QtyCaption& salesQtyCaption()
{
    static SalesRules::QtyCaption caption;
    return caption;
}

SalesRules::QtyCaption& salesNTQtyCaption()
{
    static SalesRules::QtyCaption caption;
    return caption;
}

// Where a line store of the book shows the invoice's total quantity.
const SalesRules::QtyCaption& qtyCaption(const Book& b)
{
    return b.taxFree ? salesNTQtyCaption() : salesQtyCaption();
}

const QString CashCustomer = QStringLiteral("Cash Customer");


double companyNumber(DataModule& dm, const QString& field)
{
    return num(currentValue(dm.Company, field));
}

struct Item {
    bool found = false;
    QVariant name;
    QVariant code;
    double cost = 0;
    double vat = 0;  // as a line takes it: a negative item rate is the company's
    double salesPrice = 0;
    double qty = 0;
};

} // namespace

// While a save stores an invoice's lines again together, what does not change
// between its line stores is read once: the items, the serial counts.
struct SalesRules::Together {
    const Dataset* lines = nullptr;
    QHash<QString, Item> items;
    std::optional<QHash<qint64, int>> serials;  // by line, of invoice
    qint64 invoice = 0;
    bool stored = false;
    bool holding = false;  // the lines' stores held, written by finish()
};

namespace {

using SalesRules::Together;

Together*& together()
{
    static Together* current = nullptr;
    return current;
}

Item readItemNow(DataModule& dm, const QString& barcode);

// The item of the line being stored, once read: its caller's (ItemJustRead)
// or what the line's before-store read, for its after-store.
struct KnownItem {
    QString barcode;
    Item item;
    bool held = false;  // by an ItemJustRead
};

std::optional<KnownItem>& knownItem()
{
    static std::optional<KnownItem> known;
    return known;
}

bool sameBarcode(const QString& a, const QString& b)
{
    return a.trimmed().toUpper() == b.trimmed().toUpper();
}

Item readItem(DataModule& dm, const QString& barcode)
{
    Together* t = together();
    if (!t) {
        if (const std::optional<KnownItem>& known = knownItem(); known && sameBarcode(known->barcode, barcode))
            return known->item;
        return readItemNow(dm, barcode);
    }
    auto it = t->items.find(barcode);
    if (it == t->items.end())
        it = t->items.insert(barcode, readItemNow(dm, barcode));
    return *it;
}

Item itemFromRow(DataModule& dm, const std::optional<QVariantList>& row)
{
    Item item;
    if (row) {
        item.found = true;
        item.name = row->at(0);
        item.code = row->at(1);
        item.cost = num(row->at(2));
        item.vat = RuleUtil::lineVatRate(dm, row->at(3));
        item.salesPrice = num(row->at(4));
        item.qty = num(row->at(5));
    }
    return item;
}

// The line's item, read from the whole item table as it stands now, never
// from a screen's view of it (a filter, or rows read before another
// workstation added the item). Barcodes are stored in upper case, so a
// barcode typed in lower case still finds its item.
Item readItemNow(DataModule& dm, const QString& barcode)
{
    return itemFromRow(dm, RuleUtil::itemByBarcode(dm.VaredizovADO, barcode, SalesRules::LinesStoredTogether::itemColumns()));
}

// What the posted guard takes for an invoice of the book.
PostedDocument invoiceDocument(const Book& b)
{
    return {b.header, QStringLiteral("Sales_Main_Id"), QStringLiteral("Save1"), QStringLiteral("invoice")};
}

// Serial rows of a stored line: the book's own rows of its line and invoice.
int serialCount(DataModule& dm, const Book& b, Dataset& line)
{
    const QVariant id = line.field(QStringLiteral("Sales_id")).value();
    const QVariant invoice = line.field(QStringLiteral("Sales_Main_Id")).value();
    if (id.isNull() || invoice.isNull())
        return 0;
    Connection& c = dm.VaredizovADO;
    if (Together* t = together(); t && invoice.toLongLong() == t->invoice && t->lines == &line) {
        if (!t->serials) {
            t->serials.emplace();
            c.readRows(c.dialect().expandNames(QStringLiteral(
                           "SELECT {SalesDetailId}, COUNT(*) FROM {StockSubSales} WHERE {SalesMainId} = ? AND %1 "
                           "GROUP BY {SalesDetailId}")
                                                   .arg(SalesBooks::ownSerials(b))),
                       {invoice}, 2, [t](std::vector<QVariant>& row) { t->serials->insert(row[0].toLongLong(), row[1].toInt()); });
        }
        return t->serials->value(id.toLongLong());
    }
    const QVariant n = c.scalar(c.dialect().expandNames(QStringLiteral(
                                    "SELECT COUNT(*) FROM {StockSubSales} WHERE {SalesDetailId} = ? AND {SalesMainId} = ? AND %1")
                                    .arg(SalesBooks::ownSerials(b))),
                                {id, invoice});
    return n.toInt();
}

// A ledger-account line carries the account number where an item line has
// its barcode; the two can be equal, so an account line never stands for an item.
bool isAccountLine(Dataset& line)
{
    return line.field(QStringLiteral("AccountType")).asInt() == 1;
}

// Price of the customer's most recent earlier line of the same item (of the
// same account for an account line), 0 when there is none. The book's second
// line cursor is left filtered on customer and item.
double lastPrice(Dataset& earlier, Dataset& line, const QString& barcode)
{
    if (!earlier.isActive())
        earlier.open();
    const QString filter = QStringLiteral("Costumer_Id = %1 and [Barcode] = %2 and %3")
                               .arg(QString::number(line.field(QStringLiteral("Costumer_Id")).asInteger()),
                                    FilterText::quoted(barcode),
                                    isAccountLine(line) ? QStringLiteral("AccountType = 1")
                                                        : QStringLiteral("AccountType <> 1"));
    // Lines stored since the cursor was last filtered so must be seen too.
    if (earlier.filter() == filter && earlier.filtered()) {
        earlier.refresh();
    } else {
        earlier.setFilter(filter);
        earlier.setFiltered(true);
    }

    const QVariant self = line.field(QStringLiteral("Sales_id")).value();
    int best = -1;
    QDateTime bestDate;
    qint64 bestId = 0;
    for (int row = 0; row < earlier.recordCount(); ++row) {
        const QVariant id = earlier.valueAt(row, QStringLiteral("Sales_id"));
        if (!self.isNull() && id == self)
            continue;
        const QDateTime date = earlier.valueAt(row, QStringLiteral("date")).toDateTime();
        const qint64 key = id.toLongLong();
        if (best < 0 || date > bestDate || (date == bestDate && key > bestId)) {
            best = row;
            bestDate = date;
            bestId = key;
        }
    }
    return best < 0 ? 0.0 : num(earlier.valueAt(best, QStringLiteral("Unit_Prince")));
}


// ------------------------------------------------------------ header

void Sales_MainAfterInsert(const Book&, DataModule& dm, Dataset& h)
{
    h.field(QStringLiteral("Date")).setValue(QDate::currentDate());
    h.field(QStringLiteral("Save1")).setValue(0);
    h.field(QStringLiteral("Costumer_Id")).setValue(0);
    h.field(QStringLiteral("Costumer_Name")).setValue(CashCustomer);
    const QVariant counterCash = currentValue(dm.AccountsSetup, QStringLiteral("CounterCash"));
    if (!counterCash.isNull())
        h.field(QStringLiteral("AccNo")).setValue(counterCash);
}

void Sales_MainBeforePost(const Book& b, DataModule& dm, Dataset& h)
{
    auto get = [&h](const QString& f) { return h.field(f).asDouble(); };
    auto set = [&h](const QString& f, const QVariant& v) { h.field(f).setValue(v); };

    SalesRules::HeaderFigures in;
    in.total = get(u"Total_Amount"_s);
    in.discount = get(u"discount"_s);
    in.otherDiscount = get(u"otherdiscount"_s);
    in.vat = get(u"Salestext"_s);
    in.roundoff = get(u"roundoff"_s);
    in.ordAmount = get(u"OrdAmount"_s);
    in.nonTaxInv = h.field(QStringLiteral("NonTaxInv")).asInt();
    in.cash = h.field(QStringLiteral("Cash")).asInt();
    in.roundNet = currentValue(dm.Company, QStringLiteral("roundofftype")).toInt() == 1;
    in.taxFree = b.taxFree;
    const SalesRules::HeaderAmounts out = SalesRules::headerAmounts(in);

    set(u"totaldiscount"_s, out.totalDiscount);
    if (in.nonTaxInv == 1 || in.nonTaxInv == 2)
        set(u"Salestext"_s, 0.0);
    set(u"Net_Amount"_s, out.net);
    if (out.paid) {
        set(u"outstanding"_s, *out.outstanding);
        set(u"Paid"_s, *out.paid);
    }
    // The change of Paid has just set the net to Total_Amount - Paid.
    set(u"Net_Amount"_s, out.net);
    if (b.taxFree)
        set(u"Salestext"_s, 0.0);
}

void Sales_MainPaidChange(const Book&, DataModule&, Dataset& h)
{
    h.field(QStringLiteral("Net_Amount"))
        .setValue(h.field(QStringLiteral("Total_Amount")).asDouble() - h.field(QStringLiteral("Paid")).asDouble());
}

void Sales_MainCalcFields(const Book&, DataModule&, Dataset& h)
{
    auto get = [&h](const QString& f) { return h.field(f).asDouble(); };
    auto set = [&h](const QString& f, double v) { h.field(f).setValue(v); };

    const double rate = get(u"CurrencyRate"_s);
    const double totalBalance = get(u"outstanding"_s) + get(u"pbalance"_s);
    set(u"Totalbalance"_s, totalBalance);
    set(u"Total_Amount2"_s, get(u"Total_Amount"_s) * rate);
    set(u"Discount2"_s, get(u"discount"_s) * rate);
    set(u"Paid2"_s, get(u"Paid"_s) * rate);
    set(u"pbalance2"_s, get(u"pbalance"_s) * rate);
    set(u"Net_Amount2"_s, get(u"Net_Amount"_s) * rate);
    set(u"Salestax2"_s, get(u"Salestext"_s) * rate);
    set(u"TotalBalacne2"_s, totalBalance * rate);
    set(u"TotalBill"_s, get(u"Total_Amount"_s) + get(u"Salestext"_s) - get(u"totaldiscount"_s) + get(u"roundoff"_s));
    h.field(QStringLiteral("InvoiceType"))
        .setValue(h.field(QStringLiteral("Cash")).asInt() == 0 ? QStringLiteral("Cash") : QStringLiteral("Credit"));
    // Only the taxed header has this field.
    if (Field* f = h.findField(QStringLiteral("NetAmountAfterDiscount")))
        f->setValue(get(u"Total_Amount"_s) - get(u"totaldiscount"_s));
}

// ------------------------------------------------------------ lines

// An empty invoice left from an earlier day and re-used by the screen takes
// the day and the user of its first line.
void Sales_DetailsBeforeInsert(const Book& b, DataModule& dm, Dataset& lines)
{
    Dataset& h = SalesBooks::datasetsOf(dm, b).header;
    if (!h.isActive() || h.isEmpty() || h.state() == DatasetState::Insert)
        return;
    const QDate date = h.field(QStringLiteral("Date")).asDate();
    const QDate today = QDate::currentDate();
    if (date.isValid() && date >= today)
        return;
    Connection& c = dm.VaredizovADO;
    const QVariant count = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                        .arg(c.quote(lines.tableName()), c.quote(QStringLiteral("Sales_Main_Id"))),
                                    {h.field(QStringLiteral("Sales_Main_Id")).value()});
    if (count.toInt() > 0)
        return;
    h.edit();
    h.field(QStringLiteral("Date")).setValue(today);
    h.field(QStringLiteral("userid")).setValue(Session::userId());
    h.field(QStringLiteral("username")).setValue(Session::userName());
    h.post();
}

void Sales_DetailsAfterInsert(const Book&, DataModule& dm, Dataset& line)
{
    line.field(QStringLiteral("Costumer_Id")).setValue(0);
    line.field(QStringLiteral("Costumer_Name")).setValue(CashCustomer);
    const QVariant store = currentValue(dm.Company, QStringLiteral("defualtsotre"));
    if (!store.isNull())
        line.field(QStringLiteral("sotreid")).setValue(store);
}

void Sales_DetailsBeforePost(const Book& b, DataModule& dm, Dataset& line)
{
    auto get = [&line](const QString& f) { return line.field(f).asDouble(); };
    auto set = [&line](const QString& f, const QVariant& v) { line.field(f).setValue(v); };
    const SalesBooks::Datasets sets = SalesBooks::datasetsOf(dm, b);
    Dataset& h = sets.header;
    auto headerValue = [&h](const QString& f) { return currentValue(h, f); };

    // A line without barcode is dropped silently.
    const QString barcode = line.field(QStringLiteral("barcode")).asString();
    if (barcode.isEmpty()) {
        line.cancel();
        throw AbortOperation();
    }

    // Every line store leaves the item list unfiltered.
    if (dm.Stock.isActive())
        dm.Stock.setFilter(QString());
    // What an earlier store left was read for that store: read again.
    if (knownItem() && !knownItem()->held)
        knownItem().reset();
    const Item item = isAccountLine(line) ? Item{} : readItem(dm, barcode);
    if (!isAccountLine(line) && !together() && !knownItem())
        knownItem() = KnownItem{barcode, item, false};
    if (item.found) {
        if (line.field(QStringLiteral("Sub_Catagory_Name")).asString().isEmpty())
            set(u"Sub_Catagory_Name"_s, item.name);
        set(u"Sub_Catagory_id"_s, item.code);
        set(u"p_price"_s, item.cost);
        set(u"VAT"_s, b.taxFree ? 0.0 : item.vat);
    }

    // A line sold by serial numbers counts them.
    if (const int serials = serialCount(dm, b, line); serials > 0)
        set(u"Qty"_s, double(serials));

    // A line without item (a ledger-account line) keeps the VAT percent it
    // was given.
    const int nonTax = headerValue(u"NonTaxInv"_s).toInt();
    if (b.taxFree || nonTax == 1 || nonTax == 2)
        set(u"VAT"_s, 0.0);

    // Price entered with VAT.
    if (nonTax == 0 && get(u"PriceWithVAT"_s) != 0) {
        const double divisor = get(u"VAT"_s) + 100;
        if (divisor != 0)
            set(u"Unit_Prince"_s, get(u"PriceWithVAT"_s) / divisor * 100);
    }

    if (get(u"PriceWithVAT"_s) == 0 && get(u"Unit_Prince"_s) == 0 && item.found)
        set(u"Unit_Prince"_s, item.salesPrice);

    set(u"date"_s, headerValue(u"Date"_s));
    set(u"Costumer_Id"_s, headerValue(u"Costumer_Id"_s));
    set(u"Costumer_Name"_s, headerValue(u"Costumer_Name"_s));
    set(u"salesman_id"_s, headerValue(u"salesman_id"_s));
    set(u"salesman_name"_s, headerValue(u"salesmanname"_s));
    set(u"User_ID"_s, Session::userId());

    set(u"Total_Cost"_s, get(u"Qty"_s) * get(u"p_price"_s));
    const QString trimmed = barcode.trimmed();
    set(u"barcode"_s, trimmed);

    if (get(u"Unit_Prince"_s) == 0) {
        if (currentValue(dm.Company, QStringLiteral("lastsalesprice")).toBool()) {
            // The earlier lines are read from the database: the invoice's
            // lines stored together before this one are written first.
            line.writeStoredTogether();
            set(u"Unit_Prince"_s, lastPrice(sets.lastLines, line, trimmed));
        }
        else if (item.found)
            set(u"Unit_Prince"_s, item.salesPrice);
    }

    // The VAT is on the amount after the line discount; the line's profit
    // includes its VAT.
    const double gross = get(u"Qty"_s) * get(u"Unit_Prince"_s);
    set(u"T_Prince"_s, gross);
    if (get(u"disc%"_s) != 0)
        set(u"discamount"_s, gross / 100 * get(u"disc%"_s));
    const double afterDiscount = gross - get(u"discamount"_s);
    const double vat = afterDiscount / 100 * get(u"VAT"_s);
    set(u"salstext"_s, vat);
    set(u"profit"_s, afterDiscount + vat - get(u"Total_Cost"_s));
    set(u"Netamount"_s, afterDiscount + vat);

    set(u"barcode"_s, trimmed.toUpper().trimmed());
    set(u"Sub_Catagory_Name"_s, line.field(QStringLiteral("Sub_Catagory_Name")).asString().toUpper().trimmed());
    if (b.taxFree)
        set(u"VAT"_s, 0.0);
    // The save sets the sale's amount from the price and quantity the line
    // holds as it reaches it; set here as well, a line stored since holds it
    // already, and the save finds nothing to write again.
    if (Together* t = together(); !t || t->lines != &line)
        set(u"Total_Sale"_s, get(u"Unit_Prince"_s) * get(u"Qty"_s));
}

// The header's totals summed from the lines the lines dataset selects, as stored.
void sumLinesIntoHeader(const Book& b, DataModule& dm)
{
    const SalesBooks::Datasets sets = SalesBooks::datasetsOf(dm, b);
    Dataset& lines = sets.lines;
    Dataset& h = sets.header;
    double total = 0, discount = 0, qty = 0, cost = 0, profit = 0, vat = 0;
    // Added up here in the lines' order, so that the totals come out the
    // same to the last digit on either database.
    QList<QVariantList> rows;
    if (lines.isActive())
        rows = lines.storedValues({QStringLiteral("T_Prince"), QStringLiteral("discamount"), QStringLiteral("Qty"),
                                   QStringLiteral("Total_Cost"), QStringLiteral("Unit_Prince"), QStringLiteral("p_price"),
                                   QStringLiteral("salstext")});
    for (const QVariantList& row : rows) {
        const double d = num(row[1]);
        const double q = num(row[2]);
        total += num(row[0]);
        discount += d;
        qty += q;
        cost += num(row[3]);
        profit += (num(row[4]) - num(row[5])) * q - d;
        vat += num(row[6]);
    }

    if (h.isActive() && !h.isEmpty()) {
        // The line VAT is already on the discounted amounts; only the extra
        // discount takes the company rate off the invoice VAT.
        vat -= h.field(QStringLiteral("otherdiscount")).asDouble() / 100 * companyNumber(dm, QStringLiteral("SalesTaxt"));
        if (b.taxFree)
            vat = 0;
        h.edit();
        h.field(QStringLiteral("Total_Amount")).setValue(total);
        h.field(QStringLiteral("discount")).setValue(discount);
        h.field(QStringLiteral("Total_Cost")).setValue(cost);
        h.field(QStringLiteral("Salestext")).setValue(vat);
        h.field(QStringLiteral("Net_Amount")).setValue(total - discount + vat);
        h.field(QStringLiteral("profit")).setValue(profit);
        h.field(QStringLiteral("TotalQty")).setValue(qty);
        h.post();
    }

    if (const SalesRules::QtyCaption& caption = qtyCaption(b))
        caption(QString::number(qty, 'g', 15));
}

// The header's totals are summed again from the stored lines on every line
// store, so the header always reflects what is in the database; lines stored
// together are summed once, when they are all stored.
void Sales_DetailsAfterPost(const Book& b, DataModule& dm, Dataset& line)
{
    const SalesBooks::Datasets sets = SalesBooks::datasetsOf(dm, b);
    Dataset& lines = sets.lines;
    if (Together* t = together(); t && t->lines == &lines) {
        t->stored = true;
        return;
    }
    const QVariant storedId = line.field(QStringLiteral("Sales_id")).value();
    const QString barcode = line.field(QStringLiteral("barcode")).asString();
    const double storedQty = line.field(QStringLiteral("Qty")).asDouble();
    const bool accountLine = isAccountLine(line);

    // The lines read again as stored, the cursor kept on the stored line
    // (its serial numbers, which the store did not change, are not read again).
    lines.refresh();

    // Selling beyond the stock only warns; the save checks refuse it. The
    // item is the one the line's before-store has just read.
    if (!b.taxFree && !accountLine) {
        const Item item = readItem(dm, barcode);
        if (item.found && storedQty > item.qty && !Session::hasRight(QStringLiteral("Salesnostock")))
            Session::prompter().info(Rights::refusal(QStringLiteral("No more quntity available in stock "), "Salesnostock"));
    }
    if (knownItem() && !knownItem()->held)
        knownItem().reset();

    sumLinesIntoHeader(b, dm);

    if (!storedId.isNull() && lines.currentKey().toLongLong() != storedId.toLongLong())
        lines.locate(QStringLiteral("Sales_id"), storedId);
}

void Sales_DetailsCalcFields(const Book& b, DataModule& dm, Dataset& line)
{
    auto get = [&line](const QString& f) { return line.field(f).asDouble(); };
    auto set = [&line](const QString& f, double v) { line.field(f).setValue(v); };

    const double rate = num(currentValue(SalesBooks::datasetsOf(dm, b).header, QStringLiteral("CurrencyRate")));
    set(u"Netamount2"_s, get(u"Netamount"_s) * rate);
    set(u"Unit_price2"_s, get(u"Unit_Prince"_s) * rate);
    set(u"Salestex2"_s, get(u"salstext"_s) * rate);
    set(u"PurVat"_s, get(u"p_price"_s) + get(u"p_price"_s) / 100 * get(u"VAT"_s));
    set(u"TotalWeight"_s, get(u"weight"_s) * get(u"Qty"_s));
}

// Both books run the same handlers on their own datasets.
void registerBook(const Book& b, DataModule& dm)
{
    const SalesBooks::Datasets sets = SalesBooks::datasetsOf(dm, b);
    const RuleUtil::BookHandlers<Book> on(b, dm);
    sets.header.onAfterInsert(on(Sales_MainAfterInsert));
    sets.header.onBeforePost(on(Sales_MainBeforePost));
    sets.header.onFieldChange(QStringLiteral("Paid"), on.onField(Sales_MainPaidChange));
    sets.header.onCalcFields(on(Sales_MainCalcFields));
    sets.lines.onBeforeInsert(on(Sales_DetailsBeforeInsert));
    sets.lines.onAfterInsert(on(Sales_DetailsAfterInsert));
    RuleUtil::keepLineGross(sets.lines);
    sets.lines.onBeforePost(on(Sales_DetailsBeforePost));
    sets.lines.onAfterPost(on(Sales_DetailsAfterPost));
    sets.lines.onCalcFields(on(Sales_DetailsCalcFields));

    // A posted invoice stays as it was posted: its header, lines and sold
    // serial numbers change only after it is un-posted.
    const PostedDocument invoice = invoiceDocument(b);
    for (Dataset* ds : {&sets.header, &sets.lines, &sets.lastLines})
        PostedGuard::guard(*ds, invoice, QStringLiteral("Sales_Main_Id"));
    // Both books keep their serial numbers in one table; the serial list of
    // a book's lines shows that book's rows (older rows, unmarked, are taxed).
    sets.serials.setFilter(b.taxFree ? QStringLiteral("TaxFree = 1") : QStringLiteral("TaxFree <> 1"));
    sets.serials.setFiltered(true);
    for (Dataset* ds : {&sets.serials, &dm.StockSubSalesAll})
        PostedGuard::guardThroughLine(*ds, invoice, QStringLiteral("SalesMainId"), QStringLiteral("SalesDetailId"), b.lines,
                                      QStringLiteral("Sales_id"), QStringLiteral("Sales_Main_Id"));
}

} // namespace

namespace SalesRules {

HeaderAmounts headerAmounts(const HeaderFigures& in)
{
    HeaderAmounts out;
    out.totalDiscount = in.discount + in.otherDiscount;
    const double vat = in.nonTaxInv == 1 || in.nonTaxInv == 2 ? 0.0 : in.vat;
    double net = in.total - out.totalDiscount + vat + in.roundoff;
    // Rounded before paid and outstanding are taken from it, so that a cash
    // invoice receives exactly what is due and the customer's totals agree.
    if (in.roundNet)
        net = std::nearbyint(net);
    out.net = net;
    out.vat = in.taxFree ? 0.0 : vat;
    switch (in.cash) {
    case 0:
        out.outstanding = 0.0;
        out.paid = net;
        break;
    case 1:
        out.outstanding = net - in.ordAmount;
        out.paid = in.ordAmount;
        break;
    default:  // card: the screen sets both
        break;
    }
    return out;
}

void sumLines(DataModule& dm, SalesBook book)
{
    sumLinesIntoHeader(SalesBooks::bookOf(book), dm);
}

void setSalesQtyCaption(QtyCaption caption)
{
    salesQtyCaption() = std::move(caption);
}

void setSalesNTQtyCaption(QtyCaption caption)
{
    salesNTQtyCaption() = std::move(caption);
}

// In the order itemFromRow reads them.
const QStringList& LinesStoredTogether::itemColumns()
{
    static const QStringList columns{QStringLiteral("Arabic_Name"), QStringLiteral("Sub_Catagory_id"),
                                     QStringLiteral("Unit_Prince"), QStringLiteral("VAT"),
                                     QStringLiteral("Sales_Price"), QStringLiteral("Qty")};
    return columns;
}

LinesStoredTogether::LinesStoredTogether(DataModule& dm, SalesBook book, qint64 invoice,
                                         const QHash<QString, QVariantList>* itemRows)
    : dm_(dm), book_(book), state_(std::make_unique<Together>())
{
    const Book b = SalesBooks::bookOf(book);
    Dataset& lines = SalesBooks::datasetsOf(dm, b).lines;
    Connection& c = dm.VaredizovADO;
    state_->lines = &lines;
    state_->invoice = invoice;
    // The items of all the lines in one statement; a barcode no item has
    // is asked for (and found missing) as its line is stored.
    const QHash<QString, QVariantList> items =
        itemRows ? *itemRows : RuleUtil::itemsOfLines(c, b.lines, QStringLiteral("Sales_Main_Id"), invoice, itemColumns());
    for (auto it = items.cbegin(); it != items.cend(); ++it)
        state_->items.insert(it.key(), itemFromRow(dm, it.value()));
    // The invoice is taken once for all the lines, inside the caller's
    // transaction, instead of by every line's store.
    if (c.transactionDepth() > 0) {
        PostedGuard::take(c, invoiceDocument(b), invoice);
        lines.setStoringTogether(true);
        state_->holding = true;
    }
    together() = state_.get();
}

LinesStoredTogether::~LinesStoredTogether()
{
    // Without finish() the caller's transaction is rolled back: what the
    // lines hold unwritten goes with it.
    const_cast<Dataset*>(state_->lines)->dropStoredTogether();
    if (together() == state_.get())
        together() = nullptr;
}

void LinesStoredTogether::finish()
{
    together() = nullptr;
    Dataset& lines = *const_cast<Dataset*>(state_->lines);
    // The lines stored are written here, together.
    lines.setStoringTogether(false);
    if (!state_->stored)
        return;
    // Read again as stored (the database may round what was written); lines
    // that all came out as they were read are held as read.
    const bool reread = !state_->holding || lines.heldSinceStoringTogether();
    const QVariant at = reread && lines.isActive() && !lines.isEmpty() ? lines.field(QStringLiteral("Sales_id")).value() : QVariant();
    if (reread)
        SalesBooks::reread(lines);
    sumLinesIntoHeader(SalesBooks::bookOf(book_), dm_);
    if (!at.isNull())
        lines.locate(QStringLiteral("Sales_id"), at);
}

} // namespace SalesRules

SalesRules::ItemJustRead::ItemJustRead(DataModule& dm, const QString& barcode, const QVariantList& row)
{
    knownItem() = KnownItem{barcode, itemFromRow(dm, row), true};
}

SalesRules::ItemJustRead::~ItemJustRead()
{
    knownItem().reset();
}

void registerSalesRules(DataModule& dm)
{
    registerBook(SalesBooks::bookOf(SalesBook::Taxed), dm);
    registerBook(SalesBooks::bookOf(SalesBook::TaxFree), dm);
}
