/*
 * Checks the amounts that storing an invoice line or header leaves behind, for the taxed and the
 * tax-free book. A test seeds items, company settings and rights through the fixture, stores a
 * header and then lines through the data module's datasets, and reads the results back mostly with
 * SQL, so what is compared is what reached the tables. Lines are stored without naming their
 * invoice, so the header dataset has to stand on the right invoice first. Settings and rights have
 * to be in place before the store whose result depends on them. The fixture, the caption lists and
 * the two caption callbacks are set up anew around every test row.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "rights.h"
#include "sales_rules.h"
#include "session.h"
#include "testdb.h"

#include <QDate>
#include <QTest>
#include <memory>

namespace {

// What the screen enters on a one-line invoice. The item "A1" costs 60, has
// VAT 5 and sells at 150; the company rate is 5; the line's quantity is 2.
struct Entry {
    // The rows name these fields with designated initializers, which must follow declaration
    // order, so moving a field breaks rows such as {.roundofftype = 1, .cash = 1, ...}. With 0 the
    // net keeps its fraction (157.5); with 1 it becomes a whole number, halves going to the even
    // one (158).
    int roundofftype = 0;
    // 0 is a cash invoice, paid in full (Paid = net). 1 is credit, where Paid is ordAmount and the
    // rest stays outstanding. 2 is card, where Paid and outstanding stay as entered.
    int cash = 0;
    // 0 taxes the line at its item's rate. 1 (zero rated) and 2 (out of scope) both bring the
    // line's rate and the header VAT to 0.
    int nonTax = 0;
    double ordAmount = 0;
    // A discount on the whole invoice. It is kept out of the line discounts but joins them in
    // totaldiscount, and it lowers the header VAT by its share: 30 x 5 / 100 = 1.5.
    double otherDiscount = 0;
    // Signed, and added to the net before any rounding: 157.5 with -1 becomes 156.5 and only then
    // 156.
    double roundoff = 0;
    double screenPaid = 0;         // set by the screen before the line
    double screenOutstanding = 0;  // (only a card invoice keeps them)
    double price = 100;
    // On a taxed line a value other than 0 decides the unit price, with the VAT taken out: 105
    // becomes 100 at a rate of 5.
    double priceWithVat = 0;
    // A percent other than 0 decides the discount and replaces discAmount; at 0 the typed amount
    // is used. The default of 10 gives 20 on the usual total of 200.
    double discPct = 10;
    double discAmount = 0;
};

// Filled by position with plain doubles, so two swapped members would still compile and only show
// up as wrong expectations. The order is price, total before discount, discount, VAT rate, VAT
// amount, net with VAT, profit.
struct LineResult {
    double unitPrice, tPrince, discAmount, vat, salstext, netAmount, profit;
};

// Also filled by position. discount sums the line discounts, while totalDiscount adds the
// invoice's own discount to them: 20 and 50 when otherDiscount is 30.
struct HeaderResult {
    double total, discount, totalDiscount, salestext, net, paid, outstanding, profit;
};

// An earlier line of the last-price look-up.
struct Earlier {
    // The rows fill this by position, as in {7, "12", 10, 3}: customer 7 bought "12" at 10 three
    // days ago. accountType has to stay last with its default so that four values are enough for
    // an item line.
    int customer;
    QString barcode;
    double price;
    int daysAgo;
    int accountType = 0;  // 1: a ledger-account line
};

} // namespace

// QTest::addColumn and QFETCH carry values through QVariant, which needs these types registered.
// The macro specializes a Qt template, so it has to stand outside the unnamed namespace and before
// the first use.
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(LineResult)
Q_DECLARE_METATYPE(HeaderResult)
Q_DECLARE_METATYPE(QList<Earlier>)

class TestSalesRules : public QObject {
    Q_OBJECT
public:
    explicit TestSalesRules(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Exists only between init() and cleanup(). Everything that goes through dm() or f_ depends on
    // it, so nothing may touch them in initTestCase() or in a _data() function.
    std::unique_ptr<CoreFixture> f_;
    // Every text sent to the quantity label, in order of arrival. Keeping a list rather than the
    // last text lets a test prove how often the label was set, and the separate list for the
    // tax-free book shows a text sent to the wrong label.
    QStringList captions_;
    QStringList captionsNT_;

    DataModule& dm() { return f_->dm(); }

    // The flag picks the book. The four helpers here have to agree on it, since a test stores
    // through a dataset and then reads the table that belongs to it.
    Dataset& header(bool taxFree) { return taxFree ? dm().Sales_MainNT : dm().Sales_Main; }
    Dataset& lines(bool taxFree) { return taxFree ? dm().Sales_DetailsNT : dm().Sales_Details; }
    static QString headerTable(bool taxFree) { return taxFree ? QStringLiteral("Sales_MainNT") : QStringLiteral("Sales_Main"); }
    // The table names are spelled differently from the datasets' names and go into the SQL as they
    // are, so the spelling has to match the schema.
    static QString lineTable(bool taxFree) { return taxFree ? QStringLiteral("Sales_DetialNT") : QStringLiteral("Sales_Detial"); }

    // Writes the stock row straight into the table, past the datasets. The group is fixed at 77, a
    // number used nowhere else, so finding 77 on a line proves it was copied from the item.
    void addItem(const QString& barcode, double cost, double vat, double price, double qty)
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("Item ") + barcode},
                                                {QStringLiteral("Sub_Catagory_id"), 77},
                                                {QStringLiteral("Unit_Prince"), cost},
                                                {QStringLiteral("VAT"), vat},
                                                {QStringLiteral("Sales_Price"), price},
                                                {QStringLiteral("Qty"), qty}});
    }

    // Returns the key of the stored header. The header dataset is left on the new invoice, which
    // is what lets addLine() work without an invoice number.
    QVariant newInvoice(bool taxFree, const QVariantMap& values = {})
    {
        return f_->store(header(taxFree), values, QStringLiteral("Sales_Main_Id"));
    }

    // The line joins the invoice on which the header dataset currently stands. Tests that insert a
    // header by SQL must locate it before calling this.
    QVariant addLine(bool taxFree, const QVariantMap& values)
    {
        return f_->store(lines(taxFree), values, QStringLiteral("Sales_id"));
    }

    // Asks the database and not the dataset, so a value that was only computed in memory does not
    // pass. The three names are put in by one arg() call, which does not scan inserted text again,
    // so a field name holding a percent sign does no harm. The key is bound as a parameter.
    QVariant stored(const QString& table, const QString& keyField, const QVariant& key, const QString& field)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {%3} = ?").arg(field, table, keyField), {key});
    }
    // NULL reads as 0 here, and likewise in head(). A test that must tell "never computed" from
    // "computed as 0" has to use stored() and isNull().
    double line(bool taxFree, const QVariant& id, const QString& field)
    {
        return stored(lineTable(taxFree), QStringLiteral("Sales_id"), id, field).toDouble();
    }
    double head(bool taxFree, const QVariant& id, const QString& field)
    {
        return stored(headerTable(taxFree), QStringLiteral("Sales_Main_Id"), id, field).toDouble();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Qt Test runs this before every data row, not once per function, so no row sees the items,
    // invoices or settings of the one before. The last-price look-up starts switched off, which
    // leaves the item's own price as the fallback unless a test switches it on.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("roundofftype"), 0},
                        {QStringLiteral("lastsalesprice"), false}});
        dm().Sales_MainNT.open();
        dm().Sales_DetailsNT.open();
        captions_.clear();
        captionsNT_.clear();
        // The callbacks capture this object and are held by SalesRules outside it, so they have to
        // be withdrawn again in cleanup().
        SalesRules::setSalesQtyCaption([this](const QString& t) { captions_ << t; });
        SalesRules::setSalesNTQtyCaption([this](const QString& t) { captionsNT_ << t; });
    }

    // The callbacks go first, so nothing that happens while the fixture is torn down can still
    // write to the caption lists.
    void cleanup()
    {
        SalesRules::setSalesQtyCaption({});
        SalesRules::setSalesNTQtyCaption({});
        f_.reset();
    }

    void oneLineInvoice_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<LineResult>("lineResult");
        QTest::addColumn<HeaderResult>("headerResult");

        // Line: T = 2 x price, discount, VAT on the discounted amount, profit
        // = net + VAT - 120. Header VAT = line VAT - otherdiscount x 5 / 100;
        // header profit = (price - 60) x 2 - line discount.
        QTest::newRow("cash, percent discount")
            << Entry{} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 20, 9, 189, 189, 0, 60};
        // 200 - 15 = 185, VAT 5 percent of that is 9.25, net 194.25. The line profit is 194.25 -
        // 120 = 74.25, the header profit 40 x 2 - 15 = 65.
        QTest::newRow("typed amount stands when percent is 0")
            << Entry{.discPct = 0, .discAmount = 15} << LineResult{100, 200, 15, 5, 9.25, 194.25, 74.25}
            << HeaderResult{200, 15, 15, 9.25, 194.25, 194.25, 0, 65};
        QTest::newRow("percent overwrites a typed amount")
            << Entry{.discAmount = 15} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 20, 9, 189, 189, 0, 60};
        // 200 - 50 + (9 - 1.5) = 157.5, to even 158; paid from the rounded net.
        QTest::newRow("otherdiscount, rounded half up to even")
            << Entry{.roundofftype = 1, .otherDiscount = 30} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 50, 7.5, 158, 158, 0, 60};
        // 157.5 - 1 = 156.5, to even 156.
        QTest::newRow("roundoff, rounded half down to even")
            << Entry{.roundofftype = 1, .otherDiscount = 30, .roundoff = -1} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 50, 7.5, 156, 156, 0, 60};
        // The same amounts as the first otherdiscount row but with rounding off, so the two rows
        // together show that the step from 157.5 to 158 comes from roundofftype alone.
        QTest::newRow("no rounding keeps the half")
            << Entry{.otherDiscount = 30} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 50, 7.5, 157.5, 157.5, 0, 60};
        // The advance of 50 counts as paid, and 189 - 50 = 139 stays outstanding.
        QTest::newRow("credit with advance")
            << Entry{.cash = 1, .ordAmount = 50} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 20, 9, 189, 50, 139, 60};
        // 158 - 50 = 108. Taking the unrounded 157.5 would give 107.5, so this row fixes the
        // order: round first, then split into paid and outstanding.
        QTest::newRow("credit, outstanding from the rounded net")
            << Entry{.roundofftype = 1, .cash = 1, .ordAmount = 50, .otherDiscount = 30}
            << LineResult{100, 200, 20, 5, 9, 189, 69} << HeaderResult{200, 20, 50, 7.5, 158, 50, 108, 60};
        // 20 and 30 do not add up to the net of 189 on purpose: a rule that derived either of them
        // from the net would be noticed.
        QTest::newRow("card keeps what the screen set")
            << Entry{.cash = 2, .screenPaid = 20, .screenOutstanding = 30} << LineResult{100, 200, 20, 5, 9, 189, 69}
            << HeaderResult{200, 20, 20, 9, 189, 20, 30, 60};
        // 105 / 105 x 100 = 100.
        QTest::newRow("price entered with VAT")
            << Entry{.price = 0, .priceWithVat = 105, .discPct = 0} << LineResult{100, 200, 0, 5, 10, 210, 90}
            << HeaderResult{200, 0, 0, 10, 210, 210, 0, 80};
        // 150 x 2 = 300, less 30 leaves 270, VAT 13.5, net 283.5. The header profit is (150 - 60)
        // x 2 - 30 = 150 and leaves VAT out, unlike the line's 283.5 - 120 = 163.5.
        QTest::newRow("item's sales price when none is given")
            << Entry{.price = 0} << LineResult{150, 300, 30, 5, 13.5, 283.5, 163.5}
            << HeaderResult{300, 30, 30, 13.5, 283.5, 283.5, 0, 150};
        // Header VAT would be 0 - 10 x 5 / 100 = -0.5: forced to 0.
        QTest::newRow("zero rated ignores the price with VAT")
            << Entry{.nonTax = 1, .otherDiscount = 10, .priceWithVat = 105} << LineResult{100, 200, 20, 0, 0, 180, 60}
            << HeaderResult{200, 20, 30, 0, 170, 170, 0, 60};
        // The price with VAT is ignored here too. If it counted, the unit price would come from
        // 105 and not be the item's 150.
        QTest::newRow("out of scope, no price: the item's")
            << Entry{.nonTax = 2, .price = 0, .priceWithVat = 105} << LineResult{150, 300, 30, 0, 0, 270, 150}
            << HeaderResult{300, 30, 30, 0, 270, 270, 0, 150};
    }

    // Stores the header with the invoice-wide values and then a single line. The header amounts
    // checked at the end come from the line's store, since the test does not touch the header
    // again after creating it.
    void oneLineInvoice()
    {
        QFETCH(Entry, entry);
        QFETCH(LineResult, lineResult);
        QFETCH(HeaderResult, headerResult);
        // Has to precede both stores, because the rounding is applied while they run.
        f_->setCompany({{QStringLiteral("roundofftype"), entry.roundofftype}});
        addItem(QStringLiteral("A1"), 60, 5, 150, 10);

        QVariantMap h{{QStringLiteral("Cash"), entry.cash},
                      {QStringLiteral("OrdAmount"), entry.ordAmount},
                      {QStringLiteral("otherdiscount"), entry.otherDiscount},
                      {QStringLiteral("roundoff"), entry.roundoff},
                      {QStringLiteral("NonTaxInv"), entry.nonTax}};
        // Only a card row hands these two over. For cash and credit they are left out, so the
        // amounts found later can come only from the rules.
        if (entry.cash == 2) {
            h.insert(QStringLiteral("Paid"), entry.screenPaid);
            h.insert(QStringLiteral("outstanding"), entry.screenOutstanding);
        }
        const QVariant invoice = newInvoice(false, h);
        QVERIFY(!invoice.isNull());
        // The barcode is typed in lower case on purpose: it must still find item "A1", and the
        // line must end up with "A1".
        const QVariant id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("a1")},
                                            {QStringLiteral("Qty"), 2},
                                            {QStringLiteral("Unit_Prince"), entry.price},
                                            {QStringLiteral("PriceWithVAT"), entry.priceWithVat},
                                            {QStringLiteral("disc%"), entry.discPct},
                                            {QStringLiteral("discamount"), entry.discAmount}});
        QVERIFY(!id.isNull());

        QCOMPARE(stored(QStringLiteral("Sales_Detial"), QStringLiteral("Sales_id"), id, QStringLiteral("barcode")).toString(),
                 QStringLiteral("A1"));
        QCOMPARE(stored(QStringLiteral("Sales_Detial"), QStringLiteral("Sales_id"), id, QStringLiteral("Sub_Catagory_Name"))
                     .toString(),
                 QStringLiteral("ITEM A1"));
        QCOMPARE(line(false, id, QStringLiteral("Sub_Catagory_id")), 77.0);
        // The cost is copied from the item onto the line as 60 each, and 2 x 60 = 120 is the cost
        // that the line profit subtracts.
        QCOMPARE(line(false, id, QStringLiteral("p_price")), 60.0);
        QCOMPARE(line(false, id, QStringLiteral("Total_Cost")), 120.0);
        // QCOMPARE on doubles allows a tiny relative difference, which forgives binary fractions
        // such as those in 9.25 / 185. Against an expected 0 there is no such slack, so a zero has
        // to come out exactly.
        QCOMPARE(line(false, id, QStringLiteral("Unit_Prince")), lineResult.unitPrice);
        QCOMPARE(line(false, id, QStringLiteral("T_Prince")), lineResult.tPrince);
        QCOMPARE(line(false, id, QStringLiteral("discamount")), lineResult.discAmount);
        // This is the rate in percent, while salstext below is the amount it yields. For a
        // zero-rated or out-of-scope invoice the rate itself becomes 0, although the item says 5.
        QCOMPARE(line(false, id, QStringLiteral("VAT")), lineResult.vat);
        QCOMPARE(line(false, id, QStringLiteral("salstext")), lineResult.salstext);
        QCOMPARE(line(false, id, QStringLiteral("Netamount")), lineResult.netAmount);
        QCOMPARE(line(false, id, QStringLiteral("profit")), lineResult.profit);
        QCOMPARE(line(false, id, QStringLiteral("User_ID")), double(Session::userId()));

        // From here on the header is read, which shows that storing a line carries its sums over
        // to the invoice.
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Amount")), headerResult.total);
        QCOMPARE(head(false, invoice, QStringLiteral("discount")), headerResult.discount);
        QCOMPARE(head(false, invoice, QStringLiteral("totaldiscount")), headerResult.totalDiscount);
        QCOMPARE(head(false, invoice, QStringLiteral("Salestext")), headerResult.salestext);
        QCOMPARE(head(false, invoice, QStringLiteral("Net_Amount")), headerResult.net);
        QCOMPARE(head(false, invoice, QStringLiteral("Paid")), headerResult.paid);
        QCOMPARE(head(false, invoice, QStringLiteral("outstanding")), headerResult.outstanding);
        QCOMPARE(head(false, invoice, QStringLiteral("profit")), headerResult.profit);
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Cost")), 120.0);
        QCOMPARE(head(false, invoice, QStringLiteral("TotalQty")), 2.0);

        // The screen finds the stored line current and its quantity label set.
        QCOMPARE(dm().Sales_Details.field(QStringLiteral("Sales_id")).value(), id);
        // Exactly one entry: storing the empty header sets no label, and the line's store sets it
        // once, with the quantity written without decimals.
        QCOMPARE(captions_, QStringList{QStringLiteral("2")});
        QVERIFY(captionsNT_.isEmpty());
        // Selling 2 out of a stock of 10 gives no reason for a warning, so any message at all is
        // an error here.
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // A line takes its item's VAT whichever way it came onto the invoice (the
    // sales screen, the point of sale, the item card): a rate of -1 marks the
    // company's rate (15 here), never a rate of its own.
    void itemVatRate_data()
    {
        QTest::addColumn<double>("itemVat");
        QTest::addColumn<double>("vat");
        QTest::newRow("company rate marker") << -1.0 << 15.0;
        QTest::newRow("zero rated item") << 0.0 << 0.0;
        QTest::newRow("own rate") << 5.0 << 5.0;
    }
    // The marker is put on the line as well as on the item, as if a caller had copied it
    // unresolved. With one piece at 100 and no discount, the VAT amount equals the rate, so one
    // number serves for all the checks.
    void itemVatRate()
    {
        QFETCH(double, itemVat);
        QFETCH(double, vat);
        f_->setCompany({{QStringLiteral("SalesTaxt"), 15.0}});
        addItem(QStringLiteral("V1"), 60, itemVat, 100, 10);
        const QVariant invoice = newInvoice(false, {{QStringLiteral("Cash"), 0}, {QStringLiteral("NonTaxInv"), 0}});
        const QVariant id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("V1")},
                                            {QStringLiteral("VAT"), itemVat},
                                            {QStringLiteral("Qty"), 1},
                                            {QStringLiteral("Unit_Prince"), 100}});
        QCOMPARE(line(false, id, QStringLiteral("VAT")), vat);
        QCOMPARE(line(false, id, QStringLiteral("salstext")), vat);
        QCOMPARE(head(false, invoice, QStringLiteral("Salestext")), vat);
        QCOMPARE(head(false, invoice, QStringLiteral("Net_Amount")), 100 + vat);
    }

    // A header store recomputes net and paid but not the VAT: a changed
    // otherdiscount reaches the VAT at the next line store.
    void otherDiscountEntersVatAtNextLineStore()
    {
        addItem(QStringLiteral("A1"), 60, 5, 150, 10);
        addItem(QStringLiteral("B2"), 60, 5, 50, 10);
        const QVariant invoice = newInvoice(false);
        // After this line the invoice stands at 200 - 20 + 9 = 189, the starting point for the
        // header change below.
        addLine(false, {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("Qty"), 2},
                        {QStringLiteral("Unit_Prince"), 100}, {QStringLiteral("disc%"), 10}});

        // The header dataset still stands on the new invoice, so it can be edited without a
        // locate.
        Dataset& h = dm().Sales_Main;
        h.edit();
        h.field(QStringLiteral("otherdiscount")).setValue(30);
        QVERIFY(h.post());
        // VAT is still 9 and not 7.5. Had the header store recomputed it, the net below would be
        // 157.5.
        QCOMPARE(head(false, invoice, QStringLiteral("Salestext")), 9.0);
        QCOMPARE(head(false, invoice, QStringLiteral("Net_Amount")), 159.0);  // 200 - 50 + 9
        QCOMPARE(head(false, invoice, QStringLiteral("Paid")), 159.0);

        // Second line 1 x 50, VAT 2.5: VAT 9 + 2.5 - 30 x 5 / 100 = 10.
        addLine(false, {{QStringLiteral("barcode"), QStringLiteral("B2")}, {QStringLiteral("Qty"), 1}});
        // The second line names no price and takes the item's 50, so the total is 200 + 50.
        // Selling at 50 what costs 60 lowers the profit by 10 below.
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Amount")), 250.0);
        QCOMPARE(head(false, invoice, QStringLiteral("discount")), 20.0);
        QCOMPARE(head(false, invoice, QStringLiteral("Salestext")), 10.0);
        QCOMPARE(head(false, invoice, QStringLiteral("Net_Amount")), 210.0);  // 250 - 50 + 10
        QCOMPARE(head(false, invoice, QStringLiteral("profit")), 50.0);       // 60 + (50 - 60) x 1
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Cost")), 180.0);
        QCOMPARE(head(false, invoice, QStringLiteral("TotalQty")), 3.0);
        // The label shows the invoice's quantity, 2 + 1, and not that of the line just stored.
        QCOMPARE(captions_.last(), QStringLiteral("3"));
    }

    // A line with serial numbers takes their count; a serial row of the other
    // book with the same line number is not this line's.
    void serialNumbersSetQty()
    {
        // The line has to be stored before the serial rows are written, because they refer to its
        // number. It is then stored a second time so that the rule sees them.
        addItem(QStringLiteral("A1"), 60, 5, 100, 10);
        const QVariant invoice = newInvoice(false);
        const QVariant id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("Qty"), 1}});
        for (const char* serial : {"S1", "S2", "S3"})
            f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                            {QStringLiteral("productid"), QString::fromLatin1(serial)},
                                                            {QStringLiteral("SalesMainId"), invoice},
                                                            {QStringLiteral("SalesDetailId"), id}});
        // Same line number but another invoice number. If only the line number were matched, this
        // row would count too and the quantity would become 4.
        f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                        {QStringLiteral("productid"), QStringLiteral("NT1")},
                                                        {QStringLiteral("SalesMainId"), invoice.toLongLong() + 1},
                                                        {QStringLiteral("SalesDetailId"), id}});
        Dataset& l = dm().Sales_Details;
        QVERIFY(l.locate(QStringLiteral("Sales_id"), id));
        l.edit();
        // 7 differs from the old quantity 1, from the right count 3 and from the wrong count 4, so
        // the result tells which of them was used.
        l.field(QStringLiteral("Qty")).setValue(7);
        QVERIFY(l.post());
        QCOMPARE(line(false, id, QStringLiteral("Qty")), 3.0);
        // 3 x 100: the amounts are worked out from the counted quantity, so the count has to come
        // before them.
        QCOMPARE(line(false, id, QStringLiteral("T_Prince")), 300.0);
        QCOMPARE(head(false, invoice, QStringLiteral("TotalQty")), 3.0);
    }

    void ledgerAccountLine_data()
    {
        QTest::addColumn<bool>("itemWithSameNumber");
        QTest::newRow("no item has the account's number") << false;
        QTest::newRow("an item's barcode is the account's number") << true;
    }

    // An account line keeps what the screen gave it, even where an item's
    // barcode equals the account number: no cost, no item VAT, no stock warning.
    void ledgerAccountLine()
    {
        // The item is built so that any use of it shows: its cost would lower the profit, its 15
        // would replace the line's rate of 5, and its stock of 0 would bring up the warning.
        QFETCH(bool, itemWithSameNumber);
        if (itemWithSameNumber)
            addItem(QStringLiteral("4011"), 60, 15, 150, 0);
        const QVariant invoice = newInvoice(false);
        const QVariant id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("4011")},
                                            {QStringLiteral("Sub_Catagory_id"), 4011},
                                            {QStringLiteral("Sub_Catagory_Name"), QStringLiteral(" Service income ")},
                                            {QStringLiteral("VAT"), 5},
                                            {QStringLiteral("AccountType"), 1},
                                            {QStringLiteral("Qty"), 1},
                                            {QStringLiteral("Unit_Prince"), 200}});
        // The name is the one text that changes: the blanks around it are dropped and it is put in
        // capitals.
        QCOMPARE(stored(QStringLiteral("Sales_Detial"), QStringLiteral("Sales_id"), id, QStringLiteral("Sub_Catagory_Name"))
                     .toString(),
                 QStringLiteral("SERVICE INCOME"));
        QCOMPARE(line(false, id, QStringLiteral("Sub_Catagory_id")), 4011.0);
        QCOMPARE(line(false, id, QStringLiteral("VAT")), 5.0);
        QCOMPARE(line(false, id, QStringLiteral("p_price")), 0.0);
        QCOMPARE(line(false, id, QStringLiteral("Total_Cost")), 0.0);
        QCOMPARE(line(false, id, QStringLiteral("salstext")), 10.0);
        QCOMPARE(line(false, id, QStringLiteral("Netamount")), 210.0);
        // With no cost to subtract, the profit is the whole net with VAT: 200 + 10 - 0.
        QCOMPARE(line(false, id, QStringLiteral("profit")), 210.0);
        QCOMPARE(head(false, invoice, QStringLiteral("Net_Amount")), 210.0);
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Cost")), 0.0);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // A divisor of 0 leaves the price as entered.
    void priceWithVatAtVatMinus100KeepsPrice()
    {
        // No item "X9" exists, so the line keeps its own rate of -100, and 100 + (-100) gives the
        // zero divisor. The 50 is then dropped in favour of the entered 30, and the VAT is 60 x
        // -100 / 100 = -60.
        newInvoice(false);
        const QVariant id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("X9")},
                                            {QStringLiteral("VAT"), -100},
                                            {QStringLiteral("Qty"), 2},
                                            {QStringLiteral("Unit_Prince"), 30},
                                            {QStringLiteral("PriceWithVAT"), 50}});
        QVERIFY(!id.isNull());
        QCOMPARE(line(false, id, QStringLiteral("Unit_Prince")), 30.0);
        QCOMPARE(line(false, id, QStringLiteral("T_Prince")), 60.0);
        QCOMPARE(line(false, id, QStringLiteral("salstext")), -60.0);
    }

    // A refused line is dropped without a word: post() returns false, the dataset is back in
    // Browse rather than still inserting, and neither the table nor the invoice total changes.
    void emptyBarcodeIsDiscarded()
    {
        const QVariant invoice = newInvoice(false);
        Dataset& l = dm().Sales_Details;
        l.insert();
        l.field(QStringLiteral("Qty")).setValue(2);
        l.field(QStringLiteral("Unit_Prince")).setValue(100);
        QVERIFY(!l.post());
        QCOMPARE(l.state(), DatasetState::Browse);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial}")).toInt(), 0);
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Amount")), 0.0);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // The row names are the two further datasets on the line tables, one for each book.
    void linesOfSecondCursorsRunNoRules_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("Sales_Details1") << false;
        QTest::newRow("sales_detailsNT1") << true;
    }

    // Stores through a second dataset on the same table. The calculations belong to the main line
    // datasets, so the row must arrive just as it was given and the invoice must stay untouched.
    void linesOfSecondCursorsRunNoRules()
    {
        QFETCH(bool, taxFree);
        addItem(QStringLiteral("A1"), 60, 5, 100, 10);
        const QVariant invoice = newInvoice(taxFree);
        Dataset& second = taxFree ? dm().sales_detailsNT1 : dm().Sales_Details1;
        second.open();
        // The invoice number is given here explicitly, unlike in addLine().
        const QVariant id = f_->store(second, {{QStringLiteral("Sales_Main_Id"), invoice},
                                                {QStringLiteral("barcode"), QStringLiteral("a1")},
                                                {QStringLiteral("Qty"), 2},
                                                {QStringLiteral("Unit_Prince"), 100}},
                                       QStringLiteral("Sales_id"));
        QVERIFY(!id.isNull());
        QCOMPARE(stored(lineTable(taxFree), QStringLiteral("Sales_id"), id, QStringLiteral("barcode")).toString(),
                 QStringLiteral("a1"));
        // NULL rather than 0 shows that the total was never computed; line() would hide the
        // difference.
        QVERIFY(stored(lineTable(taxFree), QStringLiteral("Sales_id"), id, QStringLiteral("T_Prince")).isNull());
        QCOMPARE(head(taxFree, invoice, QStringLiteral("Total_Amount")), 0.0);
    }

    // The line always sells 2, so a stock of 1 is exceeded and a stock of 2 is just used up, which
    // is still allowed.
    void stockWarning_data()
    {
        QTest::addColumn<double>("onHand");
        QTest::addColumn<bool>("salesNoStock");
        QTest::addColumn<bool>("warned");
        QTest::newRow("above stock") << 1.0 << false << true;
        QTest::newRow("above stock, user may sell without stock") << 1.0 << true << false;
        QTest::newRow("equal to stock") << 2.0 << false << false;
    }

    // The shortage leads to a message and not to a refusal, so the test checks both what the user
    // is told and that the line was stored.
    void stockWarning()
    {
        QFETCH(double, onHand);
        QFETCH(bool, salesNoStock);
        QFETCH(bool, warned);
        f_->setRight(QStringLiteral("Salesnostock"), salesNoStock);
        addItem(QStringLiteral("A1"), 60, 5, 100, onHand);
        const QVariant invoice = newInvoice(false);
        const QVariant id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("Qty"), 2}});
        // Built with the same Rights::refusal() that words the refusal elsewhere, so a change in
        // its wording does not break the test. The blank at the end of the text is part of the
        // expected message.
        const QStringList expected =
            warned ? QStringList{Rights::refusal(QStringLiteral("No more quntity available in stock "), "Salesnostock")} : QStringList{};
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), expected);
        // The line above looks at the Info messages only; comparing the total count rules out
        // messages of another kind.
        QCOMPARE(f_->prompter().messages().size(), expected.size());
        // The line stays stored and counted either way.
        QCOMPARE(line(false, id, QStringLiteral("Qty")), 2.0);
        QCOMPARE(head(false, invoice, QStringLiteral("Total_Amount")), 200.0);
    }

    void emptyInvoiceFromEarlierDayIsRedated_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<bool>("hasLines");
        QTest::newRow("empty") << false << false;
        QTest::newRow("with lines") << false << true;
        QTest::newRow("tax-free, empty") << true << false;
        QTest::newRow("tax-free, with lines") << true << true;
    }

    // An invoice left empty since an earlier day takes today's date and the current user when its
    // first line arrives. One that already has lines keeps both.
    void emptyInvoiceFromEarlierDayIsRedated()
    {
        QFETCH(bool, taxFree);
        QFETCH(bool, hasLines);
        const QDate yesterday = QDate::currentDate().addDays(-1);
        // Written by SQL so that yesterday's date and the foreign user 999 are in place without a
        // store through the header dataset.
        const qint64 invoice = f_->insertRow(headerTable(taxFree), {{QStringLiteral("Date"), QDateTime(yesterday, QTime(9, 30))},
                                                                    {QStringLiteral("userid"), 999},
                                                                    {QStringLiteral("username"), QStringLiteral("Other 2")}});
        if (hasLines)
            f_->insertRow(lineTable(taxFree), {{QStringLiteral("Sales_Main_Id"), invoice},
                                               {QStringLiteral("barcode"), QStringLiteral("OLD")}});
        Dataset& h = header(taxFree);
        // The header dataset does not know the row inserted behind its back. It has to be reread
        // and then moved to that invoice, since addLine() uses the current one.
        h.refresh();
        QVERIFY(h.locate(QStringLiteral("Sales_Main_Id"), invoice));
        const QVariant id = addLine(taxFree, {{QStringLiteral("barcode"), QStringLiteral("X9")}, {QStringLiteral("Qty"), 1}});

        // scalar() hands over what the database returned, so the value is converted as a date-time
        // field first. Only the day is compared, because the time of the store is not known in
        // advance.
        const QDate date = toFieldValue(FieldType::DateTime,
                                        stored(headerTable(taxFree), QStringLiteral("Sales_Main_Id"), invoice, QStringLiteral("Date")))
                               .toDateTime()
                               .date();
        const QString user = stored(headerTable(taxFree), QStringLiteral("Sales_Main_Id"), invoice, QStringLiteral("username")).toString();
        const QDate lineDate =
            toFieldValue(FieldType::DateTime, stored(lineTable(taxFree), QStringLiteral("Sales_id"), id, QStringLiteral("date")))
                .toDateTime()
                .date();
        if (hasLines) {
            QCOMPARE(date, yesterday);
            QCOMPARE(head(taxFree, invoice, QStringLiteral("userid")), 999.0);
            QCOMPARE(user, QStringLiteral("Other 2"));
        } else {
            QCOMPARE(date, QDate::currentDate());
            QCOMPARE(head(taxFree, invoice, QStringLiteral("userid")), double(Session::userId()));
            QCOMPARE(user, QStringLiteral("Admin 1"));
        }
        // The line takes the invoice's date and not simply today's: on the invoice with lines both
        // are yesterday.
        QCOMPARE(lineDate, date);
    }

    void lastPrice_data()
    {
        QTest::addColumn<QList<Earlier>>("earlier");
        QTest::addColumn<bool>("restoreOwnLine");
        QTest::addColumn<int>("accountType");
        QTest::addColumn<double>("price");
        QTest::newRow("no earlier line") << QList<Earlier>{} << false << 0 << 0.0;
        QTest::newRow("one earlier line") << QList<Earlier>{{7, "12", 10, 3}} << false << 0 << 10.0;
        // The line for "123" is more recent, so a match on the beginning of the barcode would
        // return 20 and not 10.
        QTest::newRow("whole barcode only") << QList<Earlier>{{7, "12", 10, 3}, {7, "123", 20, 1}} << false << 0 << 10.0;
        // Both lines carry the same date, so the one entered later decides. The next row swaps the
        // two orders to show that the date comes first.
        QTest::newRow("the latest of several") << QList<Earlier>{{7, "12", 10, 3}, {7, "12", 11, 3}} << false << 0 << 11.0;
        QTest::newRow("latest by date, not by entry") << QList<Earlier>{{7, "12", 11, 1}, {7, "12", 10, 3}} << false << 0 << 11.0;
        // With no matching line the price stays 0, as no item "12" exists to supply one.
        QTest::newRow("other customers' lines do not count") << QList<Earlier>{{8, "12", 30, 1}} << false << 0 << 0.0;
        QTest::newRow("not the line being stored") << QList<Earlier>{{7, "12", 10, 3}} << true << 0 << 10.0;
        QTest::newRow("an account line takes its account's last price")
            << QList<Earlier>{{7, "12", 10, 3, 1}} << false << 1 << 10.0;
        // This row and the next keep the two kinds apart, since an account number and a barcode
        // can be the same text.
        QTest::newRow("an account line ignores item lines of its number")
            << QList<Earlier>{{7, "12", 10, 3}} << false << 1 << 0.0;
        QTest::newRow("an item line ignores account lines of its barcode")
            << QList<Earlier>{{7, "12", 10, 3, 1}} << false << 0 << 0.0;
    }

    // Item "12" is unknown, so the price comes from the customer's last sale.
    void lastPrice()
    {
        QFETCH(QList<Earlier>, earlier);
        QFETCH(bool, restoreOwnLine);
        QFETCH(int, accountType);
        QFETCH(double, price);
        f_->setCompany({{QStringLiteral("lastsalesprice"), true}});
        // These lines are written by SQL without an invoice number. The look-up has to find them
        // by customer, barcode, kind and date alone.
        for (const Earlier& e : earlier)
            f_->insertRow(QStringLiteral("Sales_Detial"),
                          {{QStringLiteral("Costumer_Id"), e.customer},
                           {QStringLiteral("barcode"), e.barcode},
                           {QStringLiteral("Unit_Prince"), e.price},
                           {QStringLiteral("AccountType"), e.accountType},
                           {QStringLiteral("date"), QDateTime(QDate::currentDate().addDays(-e.daysAgo), QTime(0, 0))}});
        // The customer on the header is what ties the new line to the earlier ones; the line
        // itself names none.
        const QVariant invoice = newInvoice(false, {{QStringLiteral("Costumer_Id"), 7}});
        QVariant id;
        // The own line is dated today, which makes it the latest one for customer 7 and barcode
        // "12". Without being excluded it would supply its own price of 0 in place of the 10 from
        // three days ago.
        if (restoreOwnLine) {
            // The invoice's own line, stored today without a price.
            id = f_->insertRow(QStringLiteral("Sales_Detial"),
                               {{QStringLiteral("Sales_Main_Id"), invoice},
                                {QStringLiteral("Costumer_Id"), 7},
                                {QStringLiteral("barcode"), QStringLiteral("12")},
                                {QStringLiteral("Unit_Prince"), 0},
                                {QStringLiteral("Qty"), 1},
                                {QStringLiteral("date"), QDateTime(QDate::currentDate(), QTime(0, 0))}});
            Dataset& l = dm().Sales_Details;
            // The line was inserted by SQL, so the dataset must reread before it can locate it. It
            // is then edited rather than inserted, which is how a stored line comes through the
            // rules again.
            l.refresh();
            QVERIFY(l.locate(QStringLiteral("Sales_id"), id));
            l.edit();
            l.field(QStringLiteral("Qty")).setValue(2);
            QVERIFY(l.post());
        } else {
            // No price is given, which is what sends the rule to the look-up.
            id = addLine(false, {{QStringLiteral("barcode"), QStringLiteral("12")},
                                 {QStringLiteral("AccountType"), accountType},
                                 {QStringLiteral("Qty"), 2}});
        }
        QCOMPARE(line(false, id, QStringLiteral("Unit_Prince")), price);
        QCOMPARE(line(false, id, QStringLiteral("T_Prince")), 2 * price);
    }

    void taxFreeInvoice_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("priceWithVat");
        QTest::addColumn<double>("unitPrice");
        QTest::newRow("price") << 100.0 << 0.0 << 100.0;
        // With no VAT to take out, the 100 is used whole. Taking the item's 5 percent out of it
        // would give about 95.24.
        QTest::newRow("price with VAT is the price") << 0.0 << 100.0 << 100.0;
    }

    // Item VAT 5 and the company rate do not reach a tax-free invoice, and
    // selling above stock there gives no warning.
    void taxFreeInvoice()
    {
        QFETCH(double, price);
        QFETCH(double, priceWithVat);
        QFETCH(double, unitPrice);
        // Right withdrawn, 2 sold and 1 in stock: on a taxed invoice this combination brings up
        // the warning.
        f_->setRight(QStringLiteral("Salesnostock"), false);
        addItem(QStringLiteral("A1"), 60, 5, 150, 1);
        const QVariant invoice = newInvoice(true, {{QStringLiteral("otherdiscount"), 30}, {QStringLiteral("roundoff"), 1}});
        const QVariant id = addLine(true, {{QStringLiteral("barcode"), QStringLiteral("a1")},
                                           {QStringLiteral("Qty"), 2},
                                           {QStringLiteral("Unit_Prince"), price},
                                           {QStringLiteral("PriceWithVAT"), priceWithVat},
                                           {QStringLiteral("disc%"), 10}});
        QCOMPARE(stored(QStringLiteral("Sales_DetialNT"), QStringLiteral("Sales_id"), id, QStringLiteral("barcode")).toString(),
                 QStringLiteral("A1"));
        QCOMPARE(line(true, id, QStringLiteral("Unit_Prince")), unitPrice);
        QCOMPARE(line(true, id, QStringLiteral("VAT")), 0.0);
        QCOMPARE(line(true, id, QStringLiteral("salstext")), 0.0);
        QCOMPARE(line(true, id, QStringLiteral("discamount")), 20.0);
        QCOMPARE(line(true, id, QStringLiteral("Netamount")), 180.0);
        // 200 - 20 - 120. The invoice's own discount of 30 is not taken from the profit, so the
        // header shows 60 as well.
        QCOMPARE(line(true, id, QStringLiteral("profit")), 60.0);
        QCOMPARE(head(true, invoice, QStringLiteral("Total_Amount")), 200.0);
        // The line's 20 and the invoice's 30.
        QCOMPARE(head(true, invoice, QStringLiteral("totaldiscount")), 50.0);
        QCOMPARE(head(true, invoice, QStringLiteral("Salestext")), 0.0);
        QCOMPARE(head(true, invoice, QStringLiteral("Net_Amount")), 151.0);  // 200 - 50 + 1
        QCOMPARE(head(true, invoice, QStringLiteral("Paid")), 151.0);
        QCOMPARE(head(true, invoice, QStringLiteral("profit")), 60.0);
        QVERIFY(f_->prompter().messages().isEmpty());
        // The tax-free book has a label of its own, and the taxed one must not be touched.
        QCOMPARE(captionsNT_, QStringList{QStringLiteral("2")});
        QVERIFY(captions_.isEmpty());
    }

    void newInvoiceDefaultsAndDisplayAmounts_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }

    // Covers what the rules fill in when the screen leaves it out, and the display amounts read
    // from the datasets.
    void newInvoiceDefaultsAndDisplayAmounts()
    {
        QFETCH(bool, taxFree);
        // The account setup is changed by SQL, so the dataset has to be refreshed or the new
        // invoice would still see the old counter account.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = 12"));
        dm().AccountsSetup.refresh();
        f_->setCompany({{QStringLiteral("defualtsotre"), 3}});
        addItem(QStringLiteral("A1"), 60, 10, 100, 10);

        // A rate of 2 makes an amount in the second currency twice the first, and a previous
        // balance of 40 cannot be mistaken for any other amount here.
        const QVariant invoice = newInvoice(taxFree, {{QStringLiteral("Cash"), 1},
                                                      {QStringLiteral("CurrencyRate"), 2},
                                                      {QStringLiteral("pbalance"), 40}});
        // No price is given, so the item's 100 applies and the line comes to 200. The weight is
        // per piece.
        const QVariant id = addLine(taxFree, {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                              {QStringLiteral("Qty"), 2},
                                              {QStringLiteral("weight"), 1.5}});
        QCOMPARE(stored(headerTable(taxFree), QStringLiteral("Sales_Main_Id"), invoice, QStringLiteral("Costumer_Name")).toString(),
                 QStringLiteral("Cash Customer"));
        QCOMPARE(head(taxFree, invoice, QStringLiteral("AccNo")), 12.0);
        QCOMPARE(head(taxFree, invoice, QStringLiteral("Save1")), 0.0);
        // The store number comes from the company setting made above.
        QCOMPARE(line(taxFree, id, QStringLiteral("sotreid")), 3.0);

        // Credit, net 200 + VAT (taxed: 20), nothing paid: outstanding = net.
        const double net = taxFree ? 200 : 220;
        // These values are read from the current row of the dataset, not by SQL. Taxed, the
        // balance is 220 + 40 = 260 and 520 in the second currency; tax-free it is 240 and 480.
        Dataset& h = header(taxFree);
        QCOMPARE(h.field(QStringLiteral("InvoiceType")).asString(), QStringLiteral("Credit"));
        QCOMPARE(h.field(QStringLiteral("Totalbalance")).asDouble(), net + 40);
        QCOMPARE(h.field(QStringLiteral("TotalBalacne2")).asDouble(), 2 * (net + 40));
        QCOMPARE(h.field(QStringLiteral("Net_Amount2")).asDouble(), 2 * net);
        QCOMPARE(h.field(QStringLiteral("TotalBill")).asDouble(), net);
        // findField() returns null for a field the dataset lacks, so this states that the taxed
        // header has the field and the tax-free one does not.
        QCOMPARE(h.findField(QStringLiteral("NetAmountAfterDiscount")) != nullptr, !taxFree);
        Dataset& l = lines(taxFree);
        QCOMPARE(l.field(QStringLiteral("Unit_price2")).asDouble(), 200.0);
        QCOMPARE(l.field(QStringLiteral("Netamount2")).asDouble(), 2 * net);
        // The cost with VAT: 60 + 60 x 10 / 100 = 66. On the tax-free line the rate is 0 and the
        // cost stays at 60.
        QCOMPARE(l.field(QStringLiteral("PurVat")).asDouble(), taxFree ? 60.0 : 66.0);
        QCOMPARE(l.field(QStringLiteral("TotalWeight")).asDouble(), 3.0);
    }
};

// QTEST_MAIN would create the test object without arguments, but this class needs a backend name,
// so the main function comes from this macro.
STORVANE_TEST_MAIN_BACKENDS(TestSalesRules)

#include "tst_sales_rules.moc"
