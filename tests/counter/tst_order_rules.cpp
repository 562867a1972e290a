/*
 * Checks the amounts and defaults that the data module fills in when quotations and sales returns
 * are stored. Each test gets a fresh fixture, stores a header, then adds lines through the same
 * datasets a screen uses, and mostly reads the results back with SQL, so that what is compared is
 * what was written. Fields calculated on the fly are read from the dataset instead. The header has
 * to come first: the line helpers pass no header key, and a line joins whichever header is
 * current. Storing a line also rewrites the totals of that header.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "testdb.h"

#include <QDate>
#include <QTest>
#include <memory>

namespace {

// What the screen enters on a quotation line. The company rate is 5.
struct QuoteEntry {
    QString barcode;
    // A null here means the field is never assigned, which is not the same case as a name of
    // blanks that the screen did assign.
    QVariant name = QVariant();   // null: left empty
    QVariant price = QVariant();  // null: left empty
    // Written to the line in each row, so a row that leaves it out is a test at the company rate,
    // not a test without a rate.
    double vat = 5;
    double qty = 3;
    // Already delivered; the stored Net_Qty is qty less this, while the amounts are still worked
    // out on the whole qty.
    double qtySent = 0;
    QVariant cost = QVariant();  // what the screen put in P_PRICE
    QVariant unit = QVariant();  // what the screen put in Unit_Id
};

// Expected line after storing. All but withTax are read from the table; withTax is compared with
// the dataset's calculated T_AmountWTax and is not rounded to whole units as the header's total
// is.
struct QuoteLine {
    QString name;
    double price, cost, unit, tPrince, salesTax, profit, netQty, withTax;
};

// Expected header. withTax and outstanding are whole numbers because the rule rounds them; total,
// salesTax and profit keep their fractions.
struct QuoteHeader {
    double total, salesTax, withTax, outstanding, profit;
};

// The members are filled by position in the data rows, so changing their order would silently
// shift the numbers between them.
struct ReturnEntry {
    double qty, price, cost, vat;
    QVariant store;  // null: none picked
    double deduction, roundoff, paid;
};

// The first four belong to the line and the rest to the header. With one line per return,
// totalCost serves for both.
struct ReturnResult {
    double tPrince, totalCost, salesTax, store;
    double total, taxt, withTax, net, remaining;
};

} // namespace

// QTest carries these structs through addColumn() and QFETCH as metatypes. The macro specialises a
// Qt template and so has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(QuoteEntry)
Q_DECLARE_METATYPE(QuoteLine)
Q_DECLARE_METATYPE(QuoteHeader)
Q_DECLARE_METATYPE(ReturnEntry)
Q_DECLARE_METATYPE(ReturnResult)

class TestOrderRules : public QObject {
    Q_OBJECT
public:
    explicit TestOrderRules(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Made anew by init() and dropped by cleanup(), so dm() may only be called in between and no
    // test sees the records of another.
    std::unique_ptr<CoreFixture> f_;

    DataModule& dm() { return f_->dm(); }

    // Items of the tests: "Q1" (cost 6, sells at 10, unit 4, VAT -1 on the
    // item card) and "Z7" (cost 1, sells at 2, unit 8).
    void addItems()
    {
        // The rate of -1 differs from the rates most lines are given, so a line that took its VAT
        // from the item card would show at once. The 5 on hand is what the order quantities
        // further down are measured against.
        f_->insertRow("Stock", {{"Barcode", "Q1"}, {"Arabic_Name", "Widget"}, {"Sub_Catagory_id", 11},
                                {"Main_Catagory_id", 3}, {"Main_Catagory_name", "Tools"}, {"Unit_Prince", 6.0},
                                {"Sales_Price", 10.0}, {"Unit_Id", 4}, {"VAT", -1.0}, {"Qty", 5.0}});
        f_->insertRow("Stock", {{"Barcode", "Z7"}, {"Arabic_Name", "Other"}, {"Sub_Catagory_id", 12},
                                {"Unit_Prince", 1.0}, {"Sales_Price", 2.0}, {"Unit_Id", 8}, {"Qty", 50.0}});
    }

    // As a screen does: insert, fill, store. Returns the new key.
    QVariant store(Dataset& ds, const QVariantMap& values, const QString& key)
    {
        // The map hands out its fields sorted by name, not as written in the call, so a rule under
        // test cannot count on the order in which a test lists them. A refused post gives a null
        // QVariant, which callers check with isNull(). On success the key is read from the
        // dataset, which has to be standing on the new row.
        ds.insert();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds.field(it.key()).setValue(it.value());
        if (!ds.post())
            return {};
        return ds.field(key).value();
    }

    QVariant stored(const QString& table, const QString& keyField, const QVariant& key, const QString& field)
    {
        // Only the names are put into the text; the key is bound as a parameter. The
        // three-argument arg() fills all places in one pass.
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {%3} = ?").arg(field, table, keyField), {key});
    }
    // Mind the spelling: Demand_Id is the key of a line and Demand_id the key of the header, and a
    // line points to its header through Demand_Main_ID. A null value reads as 0 here.
    double quoteLine(const QVariant& id, const QString& field) { return stored("Deman_Detail", "Demand_Id", id, field).toDouble(); }
    double quoteHead(const QVariant& id, const QString& field) { return stored("Demands_Main", "Demand_id", id, field).toDouble(); }
    double returnLine(const QVariant& id, const QString& field)
    {
        return stored("Sales_Detial_Return", "Sales_Return_id", id, field).toDouble();
    }
    double returnHead(const QVariant& id, const QString& field)
    {
        return stored("Sales_Main_Return", "Sales_Main_Return_ID", id, field).toDouble();
    }
    QDate storedDate(const QString& table, const QString& keyField, const QVariant& key, const QString& field)
    {
        // The raw value is turned into a DateTime first, so the comparison does not depend on the
        // form in which a backend returns dates. The time of day is dropped.
        return toFieldValue(FieldType::DateTime, stored(table, keyField, key, field)).toDateTime().date();
    }

    // Leaves the new header current, which is what attaches the lines stored after it. Without
    // values it makes a header with defaults only.
    QVariant newQuote(const QVariantMap& values = {}) { return store(dm().Orders_Main, values, "Demand_id"); }
    QVariant addQuoteLine(const QVariantMap& values) { return store(dm().Orders_Details, values, "Demand_Id"); }
    QVariant newReturn(const QVariantMap& values = {}) { return store(dm().S_Return_Main, values, "Sales_Main_Return_ID"); }
    QVariant addReturnLine(const QVariantMap& values) { return store(dm().S_Return_Details, values, "Sales_Return_id"); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // The company defaults the tests lean on: a rate of 5, and store 2 for lines that name
        // none. roundofftype starts at 0 and is changed by one quotation test to show that it has
        // no effect there.
        f_->setCompany({{"SalesTaxt", 5.0}, {"defualtsotre", 2}, {"roundofftype", 0}});
    }

    void cleanup() { f_.reset(); }

    void quotationLine_data()
    {
        QTest::addColumn<QuoteEntry>("entry");
        QTest::addColumn<bool>("hiddenFromItemList");
        QTest::addColumn<QuoteLine>("line");
        QTest::addColumn<QuoteHeader>("header");

        // T = Qty x price; VAT = T x rate / 100; profit = Qty x (price +
        // price x rate / 100 - cost); header with VAT and outstanding rounded
        // halves to even; nothing paid.
        QTest::newRow("item's name, category and price; 31.5 up to the even 32")
            << QuoteEntry{.barcode = " q1 "} << false
            << QuoteLine{"Widget", 10, 6, 4, 30, 1.5, 13.5, 3, 31.5} << QuoteHeader{30, 1.5, 32, 32, 13.5};
        // Same expectations as the row before; only the filter on the item list differs, so any
        // difference in the result would come from the lookup.
        QTest::newRow("item found whatever another screen shows of the item list")
            << QuoteEntry{.barcode = "Q1"} << true
            << QuoteLine{"Widget", 10, 6, 4, 30, 1.5, 13.5, 3, 31.5} << QuoteHeader{30, 1.5, 32, 32, 13.5};
        // 3 x (12 + 0.6 - 6) = 19.8; 36 + 1.8 = 37.8 to 38.
        QTest::newRow("typed name keeps name and price, cost and unit from the item")
            << QuoteEntry{.barcode = "Q1", .name = "  own name ", .price = 12.0, .cost = 99.0, .unit = 1} << false
            << QuoteLine{"OWN NAME", 12, 6, 4, 36, 1.8, 19.8, 3, 37.8} << QuoteHeader{36, 1.8, 38, 38, 19.8};
        // A blank name is empty once trimmed.
        QTest::newRow("blank name takes the item's")
            << QuoteEntry{.barcode = "Q1", .name = "   ", .price = 12.0} << false
            << QuoteLine{"Widget", 10, 6, 4, 30, 1.5, 13.5, 3, 31.5} << QuoteHeader{30, 1.5, 32, 32, 13.5};
        // 2 x (20 + 1 - 15) = 12; 40 + 2 = 42.
        QTest::newRow("unknown item keeps what the line had")
            << QuoteEntry{.barcode = "zz9", .name = "thing", .price = 20.0, .qty = 2, .cost = 15.0, .unit = 9} << false
            << QuoteLine{"THING", 20, 15, 9, 40, 2, 12, 2, 42} << QuoteHeader{40, 2, 42, 42, 12};
        // The screen gives the company rate 5 for the item's -1: the line's
        // rate is used, never the item's.
        QTest::newRow("company rate given for a negative item rate")
            << QuoteEntry{.barcode = "Q1", .vat = 5} << false
            << QuoteLine{"Widget", 10, 6, 4, 30, 1.5, 13.5, 3, 31.5} << QuoteHeader{30, 1.5, 32, 32, 13.5};
        // 3 x (10 - 0.1 - 6) = 11.7; 30 - 0.3 = 29.7 to 30.
        QTest::newRow("a negative rate given by the line stands")
            << QuoteEntry{.barcode = "Q1", .vat = -1} << false
            << QuoteLine{"Widget", 10, 6, 4, 30, -0.3, 11.7, 3, 29.7} << QuoteHeader{30, -0.3, 30, 30, 11.7};
        // Delivering 1 of 3 lowers Net_Qty to 2 but not the money: T stays 3 x 10 = 30 and the
        // profit 3 x (10 - 6) = 12.
        QTest::newRow("part delivered")
            << QuoteEntry{.barcode = "Q1", .vat = 0, .qtySent = 1} << false
            << QuoteLine{"Widget", 10, 6, 4, 30, 0, 12, 2, 30} << QuoteHeader{30, 0, 30, 30, 12};
    }

    void quotationLine()
    {
        QFETCH(QuoteEntry, entry);
        QFETCH(bool, hiddenFromItemList);
        QFETCH(QuoteLine, line);
        QFETCH(QuoteHeader, header);
        addItems();
        if (hiddenFromItemList) {
            Dataset& stock = dm().Stock;
            // Leaves Z7 as the only visible item, so Q1 can no longer be found through this
            // dataset. The count proves that the filter took hold; without it the case would pass
            // for the wrong reason.
            stock.setFilter("Barcode = 'Z7'");
            stock.setFiltered(true);
            QCOMPARE(stock.recordCount(), 1);
        }

        const QVariant quote = newQuote({{"Costumer_Id", 7}, {"Costumer_Name", "Acme Trading"}});
        QVERIFY(!quote.isNull());
        QVariantMap values{{"Barcode", entry.barcode}, {"VAT", entry.vat}, {"Qty", entry.qty}, {"qty_send", entry.qtySent}};
        // Only what the screen entered is assigned, so the rule meets a field that was left alone
        // and not one set to an empty value.
        if (!entry.name.isNull())
            values.insert("Sub_Catagory_Name", entry.name);
        if (!entry.price.isNull())
            values.insert("Unit_Prince", entry.price);
        if (!entry.cost.isNull())
            values.insert("P_PRICE", entry.cost);
        if (!entry.unit.isNull())
            values.insert("Unit_Id", entry.unit);
        const QVariant id = addQuoteLine(values);
        QVERIFY(!id.isNull());

        // Quotation lines store the barcode trimmed and in capitals: " q1 " becomes "Q1".
        QCOMPARE(stored("Deman_Detail", "Demand_Id", id, "Barcode").toString(), entry.barcode.trimmed().toUpper());
        QCOMPARE(stored("Deman_Detail", "Demand_Id", id, "Sub_Catagory_Name").toString(), line.name);
        QCOMPARE(quoteLine(id, "Unit_Prince"), line.price);
        QCOMPARE(quoteLine(id, "P_PRICE"), line.cost);
        QCOMPARE(quoteLine(id, "Unit_Id"), line.unit);
        QCOMPARE(quoteLine(id, "T_Prince"), line.tPrince);
        QCOMPARE(quoteLine(id, "VAT"), entry.vat);
        QCOMPARE(quoteLine(id, "SalesTax"), line.salesTax);
        QCOMPARE(quoteLine(id, "profit"), line.profit);
        // Qty_Sending takes the quantity ordered, not the quantity sent; the sent part shows only
        // in Net_Qty.
        QCOMPARE(quoteLine(id, "Qty_Sending"), entry.qty);
        QCOMPARE(quoteLine(id, "Net_Qty"), line.netQty);
        // None of these was given to the line: the store comes from the company default, the
        // customer from the current header and the date from the day of storing.
        QCOMPARE(quoteLine(id, "storeId"), 2.0);
        QCOMPARE(quoteLine(id, "Costumer_Id"), 7.0);
        QCOMPARE(stored("Deman_Detail", "Demand_Id", id, "Costumer_Name").toString(), QStringLiteral("Acme Trading"));
        QCOMPARE(storedDate("Deman_Detail", "Demand_Id", id, "date"), QDate::currentDate());

        QCOMPARE(storedDate("Demands_Main", "Demand_id", quote, "date1"), QDate::currentDate());
        QCOMPARE(quoteHead(quote, "Accno"), 0.0);
        QCOMPARE(quoteHead(quote, "T_Amount"), header.total);
        QCOMPARE(quoteHead(quote, "salestax"), header.salesTax);
        QCOMPARE(quoteHead(quote, "T_AmountTax"), header.withTax);
        QCOMPARE(quoteHead(quote, "Outstanding"), header.outstanding);
        QCOMPARE(quoteHead(quote, "profit"), header.profit);

        // The screen finds the stored line current, with its total with VAT.
        Dataset& lines = dm().Orders_Details;
        QCOMPARE(lines.field("Demand_Id").value(), id);
        QCOMPARE(lines.field("T_AmountWTax").asDouble(), line.withTax);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    void quotationRounding_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("paid");
        QTest::addColumn<int>("roundofftype");
        QTest::addColumn<double>("withTax");
        QTest::addColumn<double>("outstanding");

        // One line of 1 unit: total with VAT = price + price x rate / 100;
        // outstanding = round(rounded total - paid), halves to even.
        QTest::newRow("32.5 down to the even 32, 21.5 up to 22") << 26.0 << 25.0 << 10.5 << 0 << 32.0 << 22.0;
        // Rounding halves upwards would give 53, and then 42.5 outstanding.
        QTest::newRow("52.5 down to 52, 41.5 up to 42") << 50.0 << 5.0 << 10.5 << 0 << 52.0 << 42.0;
        QTest::newRow("31.5 up to 32, 22.5 down to 22") << 30.0 << 5.0 << 9.5 << 0 << 32.0 << 22.0;
        // The one row that shows which total the payment is taken from: 32 - 40.5 = -8.5 gives -8,
        // while the unrounded 31.5 - 40.5 would give -9.
        QTest::newRow("overpaid: -8.5 to the even -8") << 30.0 << 5.0 << 40.5 << 0 << 32.0 << -8.0;
        QTest::newRow("rounded whatever the invoice rounding setting") << 26.0 << 25.0 << 10.5 << 1 << 32.0 << 22.0;
    }

    // The payment screen stores the header with a new Paid.
    void quotationRounding()
    {
        QFETCH(double, price);
        QFETCH(double, vat);
        QFETCH(double, paid);
        QFETCH(int, roundofftype);
        QFETCH(double, withTax);
        QFETCH(double, outstanding);
        f_->setCompany({{"roundofftype", roundofftype}});
        const QVariant quote = newQuote();
        // The item file is left empty here, so X1 is unknown and the typed price stands.
        addQuoteLine({{"Barcode", "X1"}, {"Qty", 1}, {"Unit_Prince", price}, {"VAT", vat}});
        QCOMPARE(quoteHead(quote, "T_AmountTax"), withTax);
        QCOMPARE(quoteHead(quote, "Outstanding"), withTax);

        Dataset& h = dm().Orders_Main;
        // Only the header is stored this time and no line is touched, so the outstanding amount
        // has to be worked out by the header's own store. The total with VAT must come through
        // unchanged.
        h.edit();
        h.field("Paid").setValue(paid);
        QVERIFY(h.post());
        QCOMPARE(quoteHead(quote, "T_AmountTax"), withTax);
        QCOMPARE(quoteHead(quote, "Outstanding"), outstanding);
    }

    // Every line store sums all stored lines of the quotation again.
    void quotationHeaderSumsItsLines()
    {
        addItems();
        const QVariant quote = newQuote({{"Paid", 20}});
        const QVariant first = addQuoteLine({{"Barcode", "Q1"}, {"Qty", 3}, {"VAT", 5}});  // 30, VAT 1.5, profit 13.5
        const QVariant second = addQuoteLine({{"Barcode", "Z7"}, {"Qty", 10}, {"VAT", 0}});  // 20, profit 10
        // Summing the lines must not move the dataset: it still stands on the line just stored.
        QCOMPARE(dm().Orders_Details.field("Demand_Id").value(), second);
        QCOMPARE(quoteHead(quote, "T_Amount"), 50.0);
        QCOMPARE(quoteHead(quote, "salestax"), 1.5);
        QCOMPARE(quoteHead(quote, "profit"), 23.5);
        QCOMPARE(quoteHead(quote, "T_AmountTax"), 52.0);   // 51.5 to the even 52
        QCOMPARE(quoteHead(quote, "Outstanding"), 32.0);

        // A line of another quotation does not count.
        f_->insertRow("Deman_Detail", {{"Demand_Main_ID", quote.toLongLong() + 1}, {"T_Prince", 1000.0}});

        Dataset& lines = dm().Orders_Details;
        // The second line is current after the inserts, so the first has to be found again before
        // it can be edited.
        QVERIFY(lines.locate("Demand_Id", first));
        lines.edit();
        lines.field("Qty").setValue(1);  // 10, VAT 0.5, profit 4.5
        QVERIFY(lines.post());
        QCOMPARE(lines.field("Demand_Id").value(), first);
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(quoteHead(quote, "T_Amount"), 30.0);
        QCOMPARE(quoteHead(quote, "salestax"), 0.5);
        QCOMPARE(quoteHead(quote, "profit"), 14.5);
        QCOMPARE(quoteHead(quote, "T_AmountTax"), 30.0);  // 30.5 to the even 30
        QCOMPARE(quoteHead(quote, "Outstanding"), 10.0);
    }

    void quotationCalculatedFields_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<double>("qty");
        QTest::addColumn<int>("itemInStock");
        QTest::addColumn<int>("send");
        QTest::addColumn<double>("poQty");
        QTest::addColumn<double>("withTax");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("headerStatus");

        // "Q1" has 5 on hand and sells at 10, "Z7" 50 at 2; a new item is
        // typed at 2. With VAT 5: Qty x price x 1.05.
        QTest::newRow("12 of 5 on hand: 7 to order") << "Q1" << 12.0 << 0 << 0 << 7.0 << 126.0 << "" << "";
        // The shortage stops at zero: 12 - 50 gives 0 to order, not -38.
        QTest::newRow("12 of 50 on hand: nothing to order") << "Z7" << 12.0 << 0 << 0 << 0.0 << 25.2 << "" << "";
        QTest::newRow("exactly the stock: nothing to order") << "Q1" << 5.0 << 0 << 0 << 0.0 << 52.5 << "" << "";
        // No item supplies a stock figure or a price, so all 4 are to be ordered and the typed
        // price counts: 4 x 2 x 1.05 = 8.4.
        QTest::newRow("not in the item file: the whole quantity")
            << "NEW1" << 4.0 << 1 << 0 << 4.0 << 8.4 << "New Item" << "";
        // Send belongs to the header, so only the header's status changes and the line's stays
        // empty.
        QTest::newRow("turned into an invoice") << "Z7" << 1.0 << 0 << 1 << 0.0 << 2.1 << "" << "Finish";
    }

    void quotationCalculatedFields()
    {
        QFETCH(QString, barcode);
        QFETCH(double, qty);
        QFETCH(int, itemInStock);
        QFETCH(int, send);
        QFETCH(double, poQty);
        QFETCH(double, withTax);
        QFETCH(QString, status);
        QFETCH(QString, headerStatus);
        addItems();
        newQuote({{"Send", send}});
        // The price 2 is given without a name, so a known item replaces it with its own: Q1 counts
        // at 10, and 12 x 10 x 1.05 = 126.
        addQuoteLine({{"Barcode", barcode}, {"Qty", qty}, {"Unit_Prince", 2}, {"VAT", 5}, {"iteminstock", itemInStock}});
        Dataset& line = dm().Orders_Details;
        // Read from the current records and not with SQL, since these values are calculated by the
        // dataset.
        QCOMPARE(line.field("POQty").asDouble(), poQty);
        QCOMPARE(line.field("status").asString(), status);
        QCOMPARE(line.field("T_AmountWTax").asDouble(), withTax);
        QCOMPARE(dm().Orders_Main.field("Status").asString(), headerStatus);
    }

    void salesReturn_data()
    {
        QTest::addColumn<ReturnEntry>("entry");
        QTest::addColumn<ReturnResult>("result");

        // Line: T = Qty x price, cost = Qty x Pprice, VAT = T x rate / 100.
        // Header: with VAT = T + VAT; net = T - deduction + VAT + roundoff;
        // remaining = net - paid. The company's default store is 2.
        QTest::newRow("no store picked: the default store")
            << ReturnEntry{2, 50, 30, 5, 0, 10, 0, 0} << ReturnResult{100, 60, 5, 2, 100, 5, 105, 95, 95};
        QTest::newRow("empty store: the default store")
            << ReturnEntry{2, 50, 30, 5, QVariant(), 10, 0, 0} << ReturnResult{100, 60, 5, 2, 100, 5, 105, 95, 95};
        QTest::newRow("the store picked stands")
            << ReturnEntry{2, 50, 30, 5, 3, 10, 0, 0} << ReturnResult{100, 60, 5, 3, 100, 5, 105, 95, 95};
        // 60 - 0 + 0 - 0.5 = 59.5; 59.5 - 40 = 19.5.
        QTest::newRow("roundoff and part paid, no VAT")
            << ReturnEntry{3, 20, 12, 0, 1, 0, -0.5, 40} << ReturnResult{60, 36, 0, 1, 60, 0, 60, 59.5, 19.5};
    }

    void salesReturn()
    {
        QFETCH(ReturnEntry, entry);
        QFETCH(ReturnResult, result);
        // Deduction, roundoff and paid are on the header before it has any line, so the net must
        // be worked out from them when the line is stored.
        const QVariant ret = newReturn({{"Costumer_Id", 7}, {"deduction", entry.deduction}, {"Roundoff", entry.roundoff},
                                        {"paid", entry.paid}});
        QVERIFY(!ret.isNull());
        QCOMPARE(storedDate("Sales_Main_Return", "Sales_Main_Return_ID", ret, "Date"), QDate::currentDate());
        QCOMPARE(returnHead(ret, "Save1"), 0.0);

        QVariantMap values{{"barcode", " r1 "}, {"Qty", entry.qty}, {"Unit_Prince", entry.price},
                           {"Pprice", entry.cost}, {"VAT", entry.vat}};
        // A null store leaves the field alone, while the row with 0 does assign it; both must end
        // up at the default store.
        if (!entry.store.isNull())
            values.insert("StoreId", entry.store);
        const QVariant id = addReturnLine(values);
        QVERIFY(!id.isNull());

        QCOMPARE(returnLine(id, "T_Prince"), result.tPrince);
        QCOMPARE(returnLine(id, "Total_Cost"), result.totalCost);
        QCOMPARE(returnLine(id, "SalesTax"), result.salesTax);
        QCOMPARE(returnLine(id, "StoreId"), result.store);
        QCOMPARE(returnLine(id, "Costumer_Id"), 7.0);
        QCOMPARE(storedDate("Sales_Detial_Return", "Sales_Return_id", id, "date"), QDate::currentDate());
        // Return lines keep the barcode as the screen wrote it.
        QCOMPARE(stored("Sales_Detial_Return", "Sales_Return_id", id, "barcode").toString(), QStringLiteral(" r1 "));

        QCOMPARE(returnHead(ret, "Total_Amount"), result.total);
        QCOMPARE(returnHead(ret, "Total_Cost"), result.totalCost);
        QCOMPARE(returnHead(ret, "taxt"), result.taxt);
        QCOMPARE(returnHead(ret, "TotalWTax"), result.withTax);
        // For the first row: 100 - 10 + 5 + 0 = 95. The net is not rounded to a whole number as a
        // quotation's total is, so 59.5 stays 59.5 in the last row.
        QCOMPARE(returnHead(ret, "Netamount"), result.net);
        QCOMPARE(returnHead(ret, "Remainingamount"), result.remaining);

        Dataset& line = dm().S_Return_Details;
        // Calculated on the line for display: the VAT alone, and the amount with VAT before the
        // header's deduction.
        QCOMPARE(line.field("VAT_Amount").asDouble(), result.salesTax);
        QCOMPARE(line.field("Total_VAT_Amount").asDouble(), result.tPrince + result.salesTax);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // The header is read again before its totals are written, so a change
    // stored meanwhile (the deduction) is kept and enters the net.
    void salesReturnHeaderSumsItsLines()
    {
        const QVariant ret = newReturn();
        addReturnLine({{"Qty", 2}, {"Unit_Prince", 50}, {"Pprice", 30}, {"VAT", 5}});
        // Goes to the table directly, past the open dataset, whose copy of the header still lacks
        // the deduction. Totals written from that copy would end at a net of 149 instead of 139.
        f_->exec("UPDATE {Sales_Main_Return} SET {deduction} = 10 WHERE {Sales_Main_Return_ID} = ?", {ret});
        addReturnLine({{"Qty", 1}, {"Unit_Prince", 40}, {"Pprice", 25}, {"VAT", 10}});
        QCOMPARE(returnHead(ret, "Total_Amount"), 140.0);
        QCOMPARE(returnHead(ret, "Total_Cost"), 85.0);
        QCOMPARE(returnHead(ret, "taxt"), 9.0);
        QCOMPARE(returnHead(ret, "TotalWTax"), 149.0);
        QCOMPARE(returnHead(ret, "deduction"), 10.0);
        QCOMPARE(returnHead(ret, "Netamount"), 139.0);  // 140 - 10 + 9
        QCOMPARE(returnHead(ret, "Remainingamount"), 139.0);

        // A changed line replaces its old amounts in the totals.
        Dataset& lines = dm().S_Return_Details;
        // The dataset stands on the line added last, so the cursor is moved back to the one with
        // quantity 2. Halving it takes 50 off the total, 30 off the cost and 2.5 off the VAT.
        lines.first();
        lines.edit();
        lines.field("Qty").setValue(1);
        QVERIFY(lines.post());
        QCOMPARE(returnHead(ret, "Total_Amount"), 90.0);
        QCOMPARE(returnHead(ret, "Total_Cost"), 55.0);
        QCOMPARE(returnHead(ret, "taxt"), 6.5);
        // 90 - 10 + 6.5: the deduction is still counted once after the totals have been summed
        // again.
        QCOMPARE(returnHead(ret, "Netamount"), 86.5);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestOrderRules)

#include "tst_order_rules.moc"
