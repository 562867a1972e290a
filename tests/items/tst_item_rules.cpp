/*
 * Posts records through the data module's datasets and checks what the rules on them store, refuse
 * and calculate, for stock items, store rows, transfers and opening stock. init() builds a new
 * CoreFixture for each data row, and the tests rely on that, as they count whole tables and read
 * single rows without a key. Input goes in either through a Dataset, whose post() applies the
 * rules, or through the fixture's insertRow, which stands for data written elsewhere and shows in
 * an open dataset only after it is read again. Stored values are read back by SQL and calculated
 * fields from the dataset, so a corrected value must have reached the table and not just the
 * record in memory.
 */
#include "corefixture.h"
#include "dberror.h"
#include "rights.h"
#include "session.h"

#include <QTest>

namespace {

using Msg = ScriptedPrompter::Message;
using Kind = ScriptedPrompter::Kind;

} // namespace

// Qt Test finds the private slots by name: a slot ending in _data supplies the rows for the slot
// named before the suffix, and init() and cleanup() run around each row. Renaming a test therefore
// means renaming its data slot too.
class TestItemRules : public QObject {
    Q_OBJECT
public:
    // The name must be in place before the first init(), since each fixture is built from it.
    explicit TestItemRules(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Null except between init() and cleanup(), so the helpers below can be used from a test body
    // but not from initTestCase() or a _data slot.
    std::unique_ptr<CoreFixture> f_;

    // Goes past the Stock cursor to the table. The key is bound as a parameter, while the column
    // name is put into the text because SQL cannot bind identifiers.
    QVariant stockColumn(qint64 key, const QString& column)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Lineno} = ?").arg(column), {key});
    }

    // Opens a transfer from store 1 to store 2, stored as the screen does.
    void openTransfer()
    {
        // The header has to be posted before a line is added: the tests take Transfer_Main_Id from
        // it. Its FromId 1 and Branch_ID 2 are also the values that stored lines are expected to
        // carry.
        DataModule& dm = f_->dm();
        dm.Transfer_Main.open();
        dm.Transfer_Details.open();
        dm.Transfer_Main.insert();
        dm.Transfer_Main.field("FromId").setValue(1);
        dm.Transfer_Main.field("Branch_ID").setValue(2);
        QVERIFY(dm.Transfer_Main.post());
    }

private slots:
    // Puts the database in the log, so that a failure can be tied to the backend it occurred on.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup() { f_.reset(); }

    void itemStore_data()
    {
        // The columns up to level are what gets typed; the want columns are what the table must
        // hold afterwards. Cells are matched by position, so a new column needs a value at the
        // same place in each row below.
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("printed");
        QTest::addColumn<bool>("withSpec");
        QTest::addColumn<bool>("withDim");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("markup");
        QTest::addColumn<double>("typedPrice");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("level");
        QTest::addColumn<QString>("wantBarcode");
        QTest::addColumn<QString>("wantName");
        QTest::addColumn<QString>("wantPrinted");
        QTest::addColumn<double>("wantCost");
        QTest::addColumn<double>("wantPrice");
        QTest::addColumn<double>("wantShort");

        // Specification M8 and dimension 40MM throughout.
        QTest::newRow("barcode trimmed and upper-cased")
            << " ab12 " << "HEX BOLT" << "" << false << false << 80.0 << 0.0 << 95.0 << 0.0 << 0.0
            << "AB12" << "HEX BOLT" << "HEX BOLT" << 80.0 << 95.0 << 0.0;
        // 80 plus 25 % is 100, and the typed 70 is dropped.
        QTest::newRow("markup 25 on cost 80 overrides the typed price")
            << "A1" << "HEX BOLT" << "" << false << false << 80.0 << 25.0 << 70.0 << 0.0 << 0.0
            << "A1" << "HEX BOLT" << "HEX BOLT" << 80.0 << 100.0 << 0.0;
        // The order is name, specification, dimension, with one blank between them. Only the
        // printed name grows; the item's name stays HEX BOLT.
        QTest::newRow("specification and dimension appended")
            << "A1" << "HEX BOLT" << "" << true << true << 80.0 << 0.0 << 95.0 << 0.0 << 0.0
            << "A1" << "HEX BOLT" << "HEX BOLT M8 40MM" << 80.0 << 95.0 << 0.0;
        // The specification is skipped without leaving a double blank in its place.
        QTest::newRow("dimension only")
            << "A1" << "HEX BOLT" << "" << false << true << 80.0 << 0.0 << 95.0 << 0.0 << 0.0
            << "A1" << "HEX BOLT" << "HEX BOLT 40MM" << 80.0 << 95.0 << 0.0;
        // The printed name is rebuilt when the item is stored, so the M8 in the old text goes as
        // well: the specification's flag is off.
        QTest::newRow("old printed name replaced by the name")
            << "A1" << "HEX BOLT" << "OLD NAME M8" << false << false << 80.0 << 0.0 << 95.0 << 0.0 << 0.0
            << "A1" << "HEX BOLT" << "HEX BOLT" << 80.0 << 95.0 << 0.0;
        // Here the printed name is the source: it is trimmed and upper-cased, and both columns
        // receive it.
        QTest::newRow("no name: taken from the printed name")
            << "A1" << "" << " hex bolt " << false << false << 80.0 << 0.0 << 95.0 << 0.0 << 0.0
            << "A1" << "HEX BOLT" << "HEX BOLT" << 80.0 << 95.0 << 0.0;
        // The shortage is the reorder level less the quantity: 10 - 4 = 6.
        QTest::newRow("below the reorder level")
            << "A1" << "HEX BOLT" << "" << false << false << 80.0 << 0.0 << 95.0 << 4.0 << 10.0
            << "A1" << "HEX BOLT" << "HEX BOLT" << 80.0 << 95.0 << 6.0;
        // 10 - 12 would be -2; a surplus is stored as a shortage of 0.
        QTest::newRow("above the reorder level")
            << "A1" << "HEX BOLT" << "" << false << false << 80.0 << 0.0 << 95.0 << 12.0 << 10.0
            << "A1" << "HEX BOLT" << "HEX BOLT" << 80.0 << 95.0 << 0.0;
        // With no markup the sales price does not depend on the cost, so 95 stays while the cost
        // is raised to 0.
        QTest::newRow("negative cost stored as 0")
            << "A1" << "HEX BOLT" << "" << false << false << -5.0 << 0.0 << 95.0 << 0.0 << 0.0
            << "A1" << "HEX BOLT" << "HEX BOLT" << 0.0 << 95.0 << 0.0;
    }

    void itemStore()
    {
        QFETCH(QString, barcode);
        QFETCH(QString, name);
        QFETCH(QString, printed);
        QFETCH(bool, withSpec);
        QFETCH(bool, withDim);
        QFETCH(double, cost);
        QFETCH(double, markup);
        QFETCH(double, typedPrice);
        QFETCH(double, qty);
        QFETCH(double, level);

        Dataset& s = f_->dm().Stock;
        s.insert();
        s.field("Barcode").setValue(barcode);
        s.field("Sub_Catagory_Name").setValue(name);
        s.field("Arabic_Name").setValue(printed);
        // Both texts are filled in each row, so the two flags alone decide whether they reach the
        // printed name.
        s.field("specification").setValue("M8");
        s.field("Dimention").setValue("40MM");
        s.field("SpeShowinItemName").setValue(withSpec);
        s.field("DimShowinItemName").setValue(withDim);
        s.field("Unit_Prince").setValue(cost);
        s.field("Salespriceper").setValue(markup);
        s.field("Sales_Price").setValue(typedPrice);
        s.field("Qty").setValue(qty);
        s.field("lesqty").setValue(level);
        QVERIFY(s.post());
        // Read after the post, when the new record has been stored and is still the current one.
        const qint64 key = s.field("Lineno").asInteger();

        // QTEST fetches the expected value by column name from the current row, which is why the
        // want columns have no QFETCH above.
        QTEST(stockColumn(key, "Barcode").toString(), "wantBarcode");
        QTEST(stockColumn(key, "Sub_Catagory_Name").toString(), "wantName");
        QTEST(stockColumn(key, "Arabic_Name").toString(), "wantPrinted");
        QTEST(stockColumn(key, "Unit_Prince").toDouble(), "wantCost");
        QTEST(stockColumn(key, "Sales_Price").toDouble(), "wantPrice");
        QTEST(stockColumn(key, "lesqtydef").toDouble(), "wantShort");
        // The rules correct the input silently; a prompt in one of these cases fails the test.
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    void markupAppliesOnEveryStore()
    {
        Dataset& s = f_->dm().Stock;
        s.insert();
        s.field("Barcode").setValue("A1");
        s.field("Sub_Catagory_Name").setValue("HEX BOLT");
        s.field("Unit_Prince").setValue(80.0);
        s.field("Salespriceper").setValue(25.0);
        QVERIFY(s.post());
        const qint64 key = s.field("Lineno").asInteger();

        // The markup is not touched in this edit. It comes from the stored record and still beats
        // the typed 130: 80 plus 25 % is 100 again.
        s.edit();
        s.field("Sales_Price").setValue(130.0);
        QVERIFY(s.post());
        QCOMPARE(stockColumn(key, "Sales_Price").toDouble(), 100.0);

        // Without a markup the typed price stands.
        s.edit();
        // Markup and price change in the same edit, so the rule has to use the markup being
        // posted, 0, and not the 25 stored before.
        s.field("Salespriceper").setValue(0.0);
        s.field("Sales_Price").setValue(130.0);
        QVERIFY(s.post());
        QCOMPARE(stockColumn(key, "Sales_Price").toDouble(), 130.0);
    }

    void itemCalculatedFields()
    {
        DataModule& dm = f_->dm();
        // The time of day makes sure that Days counts calendar days. Run at 09:00, only nine full
        // spans of 24 hours have passed since 15:30 ten days ago, yet the expected value is 10.
        const QDateTime bought(QDate::currentDate().addDays(-10), QTime(15, 30));
        f_->insertRow("Stock", {{"Barcode", "AB12"}, {"Qty", 8.0}, {"Qty2", 1.5}, {"Unit_Prince", 2.5},
                                {"Sales_Price", 4.0}, {"Lastpurchasedate", bought}});
        f_->insertRow("Stock", {{"Barcode", "CD34"}, {"Qty", 2.0}});
        // Open quotation lines 3 and 2 (one never marked), an invoiced 5,
        // and another item's 7.
        f_->insertRow("Deman_Detail", {{"Barcode", "AB12"}, {"Qty", 3.0}, {"invoiced", 0}});
        f_->insertRow("Deman_Detail", {{"Barcode", "AB12"}, {"Qty", 2.0}});
        f_->insertRow("Deman_Detail", {{"Barcode", "AB12"}, {"Qty", 5.0}, {"invoiced", 1}});
        // Counts for neither item: it is not a line of AB12, and being invoiced it is no open
        // order of CD34.
        f_->insertRow("Deman_Detail", {{"Barcode", "CD34"}, {"Qty", 7.0}, {"invoiced", 1}});
        dm.Stock.refresh();

        QVERIFY(dm.Stock.locate("Barcode", "AB12"));
        // 8 x 2.5 = 20 at cost and 8 x 4 = 32 at sales price. Qty2 stays out of these totals; with
        // it the cost would be 9.5 x 2.5 = 23.75.
        QCOMPARE(dm.Stock.field("Totalamountpur").asDouble(), 20.0);
        QCOMPARE(dm.Stock.field("totalcost").asDouble(), 20.0);
        QCOMPARE(dm.Stock.field("Totalsale").asDouble(), 32.0);
        QCOMPARE(dm.Stock.field("Days").asInt(), 10);
        // Ordered is 3 + 2 = 5, which leaves 8 - 5 = 3 net. TQty adds both quantities, 8 + 1.5,
        // and does not subtract the orders.
        QCOMPARE(dm.Stock.field("QtyOrd").asDouble(), 5.0);
        QCOMPARE(dm.Stock.field("QtyNet").asDouble(), 3.0);
        QCOMPARE(dm.Stock.field("TQty").asDouble(), 9.5);

        // Only invoiced quotations, never purchased.
        QVERIFY(dm.Stock.locate("Barcode", "CD34"));
        QCOMPARE(dm.Stock.field("QtyOrd").asDouble(), 0.0);
        QCOMPARE(dm.Stock.field("QtyNet").asDouble(), 2.0);
        // Null and not 0, because 0 would read as bought today.
        QVERIFY(dm.Stock.field("Days").isNull());

        // Items of the current category count both books.
        const qint64 cat = f_->insertRow("Main_Catagory", {{"Name_Arabic", "BOLTS"}});
        f_->insertRow("Stock", {{"Barcode", "EF56"}, {"Main_Catagory_id", cat}, {"Qty", 8.0}, {"Qty2", 2.0},
                                {"Unit_Prince", 2.5}});
        dm.CatagoryT.refresh();
        // Stock2 follows the current category, so this move narrows it to EF56. The two items
        // above were given no category and do not count.
        QVERIFY(dm.CatagoryT.locate("Main_Catagory_Id", cat));
        QCOMPARE(dm.Stock2.recordCount(), 1);
        // Unlike totalcost on Stock, this total includes Qty2: (8 + 2) x 2.5 = 25.
        QCOMPARE(dm.Stock2.field("Tqty").asDouble(), 10.0);
        QCOMPARE(dm.Stock2.field("TotalCost").asDouble(), 25.0);
    }

    void salesPerItemProfit()
    {
        DataModule& dm = f_->dm();
        f_->insertRow("Stock", {{"Barcode", "AB12"}, {"Sub_Catagory_id", 7}, {"Unit_Prince", 6.0}, {"Sales_Price", 10.0}});
        const qint64 inv = f_->insertRow("Sales_Main", {{"Save1", 1}});
        // Two lines of the same item, so that the query has to add them up into one row instead of
        // listing both.
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", inv}, {"Sub_Catagory_id", 7}, {"Qty", 2.0}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", inv}, {"Sub_Catagory_id", 7}, {"Qty", 3.0}});
        dm.Sales_QTY.open();
        QCOMPARE(dm.Sales_QTY.recordCount(), 1);
        QCOMPARE(dm.Sales_QTY.field("profit").asDouble(), 20.0);  // 5 sold x (10 - 6)
    }

    void storeRow()
    {
        // A store's row gets the same trimming and upper-casing as an item, but its printed name
        // is kept as entered: HEX BOLT M8 stays although the name is HEX BOLT.
        Dataset& b = f_->dm().Branch_Stock;
        b.insert();
        b.field("branchid").setValue(1);
        b.field("Barcode").setValue(" ab12 ");
        b.field("Arabic_Name").setValue(" hex bolt m8 ");
        b.field("Sub_Catagory_Name").setValue(" hex bolt ");
        b.field("Qty").setValue(3.0);
        b.field("Unit_Prince").setValue(2.5);
        QVERIFY(b.post());
        const qint64 key = b.field("Lineno").asInteger();
        auto col = [&](const char* c) {
            return f_->scalar(QStringLiteral("SELECT {%1} FROM {Branch_stock} WHERE {Lineno} = ?").arg(c), {key});
        };
        QCOMPARE(col("Barcode").toString(), QString("AB12"));
        QCOMPARE(col("Arabic_Name").toString(), QString("HEX BOLT M8"));
        QCOMPARE(col("Sub_Catagory_Name").toString(), QString("HEX BOLT"));
        // Calculated from the record still current after the post: 3 x 2.5.
        QCOMPARE(b.field("totalamount").asDouble(), 7.5);
    }

    void transferLineStockCheck_data()
    {
        // A line is stored when earlier plus qty is at most sourceHolds, or when the user has the
        // right.
        QTest::addColumn<double>("sourceHolds");  // negative: the source store has no row
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("earlier");      // the item's lines already on the transfer
        QTest::addColumn<bool>("mayExceed");      // right Salesnostock
        QTest::addColumn<QString>("typed");       // the line's barcode; the store holds "AB12"
        QTest::addColumn<bool>("stored");

        QTest::newRow("beyond the source's stock") << 3.0 << 5.0 << 0.0 << false << "AB12" << false;
        QTest::newRow("beyond, user may sell without stock") << 3.0 << 5.0 << 0.0 << true << "AB12" << true;
        // The limit is inclusive: 3 out of 3 may go.
        QTest::newRow("all the source holds") << 3.0 << 3.0 << 0.0 << false << "AB12" << true;
        QTest::newRow("source never held the item: holds nothing") << -1.0 << 5.0 << 0.0 << false << "AB12" << false;
        QTest::newRow("source never held the item, user may") << -1.0 << 5.0 << 0.0 << true << "AB12" << true;
        // 3 alone would fit into 5, but together with the earlier line it makes 6.
        QTest::newRow("3 + 3 against a holding of 5") << 5.0 << 3.0 << 3.0 << false << "AB12" << false;
        QTest::newRow("2 + 3 against a holding of 5") << 5.0 << 3.0 << 2.0 << false << "AB12" << true;
        QTest::newRow("typed in lower case, beyond the holding") << 3.0 << 5.0 << 0.0 << false << "ab12" << false;
        // Shows that letter case is ignored when the store's row is looked up. A lookup that
        // missed "AB12" would find nothing held and refuse the 3.
        QTest::newRow("typed in lower case, within the holding") << 3.0 << 3.0 << 0.0 << false << "ab12" << true;
        QTest::newRow("typed in mixed case, 2 + 3 against 5") << 5.0 << 3.0 << 2.0 << false << "aB12" << true;
    }

    void transferLineStockCheck()
    {
        QFETCH(double, sourceHolds);
        QFETCH(double, qty);
        QFETCH(double, earlier);
        QFETCH(bool, mayExceed);
        QFETCH(QString, typed);
        QFETCH(bool, stored);

        DataModule& dm = f_->dm();
        f_->setRight("Salesnostock", mayExceed);
        // The target store's holding must not count for the source.
        f_->insertRow("Branch_stock", {{"branchid", 2}, {"Barcode", "AB12"}, {"Qty", 10.0}});
        if (sourceHolds >= 0)
            f_->insertRow("Branch_stock", {{"branchid", 1}, {"Barcode", "AB12"}, {"Qty", sourceHolds}});
        // Another screen's view of the shared store cursor hides nothing.
        dm.Branch_Stock.setFilter("branchid = 99");
        openTransfer();
        const int before = earlier > 0 ? 1 : 0;
        // Written in lower case and after the details dataset was opened. In the row with 3 + 3
        // against 5, the check must still find this line under "AB12" and add it.
        if (earlier > 0)
            f_->insertRow("Transfer_Details", {{"Transfer_Main_Id", dm.Transfer_Main.field("Transfer_Main_Id").value()},
                                               {"barcode", "ab12"}, {"Qty", earlier}});

        Dataset& line = dm.Transfer_Details;
        line.insert();
        line.field("barcode").setValue(typed);
        line.field("Qty").setValue(qty);
        // Stores 7 and 8 are on neither side of this transfer. Posting has to replace them with
        // the header's 1 and 2, as checked below.
        line.field("storeIdFrom").setValue(7);
        line.field("Branch_ID").setValue(8);
        // A refusal makes post() return false; it is not reported by an exception.
        QCOMPARE(line.post(), stored);

        const int rows = f_->scalar("SELECT COUNT(*) FROM {Transfer_Details}").toInt();
        if (stored) {
            QCOMPARE(rows, before + 1);
            QVERIFY(f_->prompter().messages().isEmpty());
            // Highest key first, so the value comes from the line just posted and not from the
            // earlier one.
            QCOMPARE(f_->scalar("SELECT {Qty} FROM {Transfer_Details} ORDER BY {Transfer_Id} DESC").toDouble(), qty);
            QCOMPARE(f_->scalar("SELECT {storeIdFrom} FROM {Transfer_Details} ORDER BY {Transfer_Id} DESC").toInt(), 1);
            QCOMPARE(f_->scalar("SELECT {Branch_ID} FROM {Transfer_Details} ORDER BY {Transfer_Id} DESC").toInt(), 2);
        } else {
            QCOMPARE(rows, before);
            QCOMPARE(f_->prompter().messages(),
                     (QList<Msg>{{Kind::Info, Rights::refusal("Qty Not Available", "Salesnostock")}}));
            // The refused line stays open for correction with its quantity set back to 0, and
            // nothing has been written.
            QCOMPARE(line.state(), DatasetState::Insert);
            QCOMPARE(line.field("Qty").asDouble(), 0.0);
        }
    }

    void transferLineReReadAndCurrent()
    {
        DataModule& dm = f_->dm();
        openTransfer();
        const QVariant transfer = dm.Transfer_Main.field("Transfer_Main_Id").value();
        Dataset& line = dm.Transfer_Details;
        for (const char* code : {" ab12 ", "CD34"}) {
            line.insert();
            line.field("barcode").setValue(code);
            line.field("Qty").setValue(1.0);
            QVERIFY(line.post());
        }
        // Transfer lines keep the barcode as written.
        QCOMPARE(f_->scalar("SELECT {barcode} FROM {Transfer_Details} ORDER BY {Transfer_Id}").toString(),
                 QString(" ab12 "));

        // A line written meanwhile elsewhere shows after the next store, and
        // the cursor stays on the line just stored.
        f_->insertRow("Transfer_Details", {{"Transfer_Main_Id", transfer}, {"barcode", "EF56"}, {"Qty", 1.0}});
        // The cursor is moved off the place where the last post left it. The edit's post must then
        // read the table again, giving 2 + 1 = 3 lines.
        QVERIFY(line.locate("barcode", "CD34"));
        // The key identifies the line after the re-read, when its position in the dataset may have
        // changed.
        const QVariant id = line.field("Transfer_Id").value();
        line.edit();
        line.field("Qty").setValue(2.0);
        QVERIFY(line.post());
        QCOMPARE(line.recordCount(), 3);
        QCOMPARE(line.field("Transfer_Id").value(), id);
    }

    void openingStock()
    {
        DataModule& dm = f_->dm();
        dm.Enventory_Main.open();
        dm.Enventory_Detaisl.open();
        Dataset& head = dm.Enventory_Main;
        head.insert();
        // The date is filled in by insert() itself, before a field has been set.
        QCOMPARE(head.field("Date").asDate(), QDate::currentDate());
        head.field("StoreId").setValue(1);
        head.field("StoreName").setValue("MAIN");
        // A header stored meanwhile elsewhere shows once this one is stored.
        f_->insertRow("Enventorymain", {{"StoreId", 2}});
        QVERIFY(head.post());
        QCOMPARE(head.recordCount(), 2);
        // The re-read must leave the cursor on the posted header; the other one was given no
        // StoreName.
        QCOMPARE(head.field("StoreName").asString(), QString("MAIN"));

        Dataset& line = dm.Enventory_Detaisl;
        line.insert();
        line.field("Sub_Catatory_id").setValue(7);
        line.field("barcode").setValue(" ab12 ");
        // The store entered on the line differs from the header's on purpose: 2 and "OTHER" must
        // be stored as 1 and "MAIN".
        line.field("StoreId").setValue(2);
        line.field("StoreName").setValue("OTHER");
        line.field("Qty").setValue(4.0);
        line.field("Cost_Price").setValue(2.5);
        line.field("Sales_Price").setValue(3.25);
        QVERIFY(line.post());
        // 4 x 2.5 = 10 at cost and 4 x 3.25 = 13 at sales price.
        QCOMPARE(line.field("ptotal").asDouble(), 10.0);
        QCOMPARE(line.field("stotal").asDouble(), 13.0);
        QCOMPARE(f_->scalar("SELECT {StoreId} FROM {Enventorydetails}").toInt(), 1);
        QCOMPARE(f_->scalar("SELECT {StoreName} FROM {Enventorydetails}").toString(), QString("MAIN"));
        // Opening-stock lines keep the barcode as written.
        QCOMPARE(f_->scalar("SELECT {barcode} FROM {Enventorydetails}").toString(), QString(" ab12 "));
    }
};

// Q_OBJECT is used inside a .cpp file, so the generated .moc has to be included here, after the
// class definition it refers to.
STORVANE_TEST_MAIN_BACKENDS(TestItemRules)
#include "tst_item_rules.moc"
