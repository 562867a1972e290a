/*
 * Traces serial numbers through the documents that handled them and checks the values put on item
 * and serial labels. init() seeds one small history of opening stock, purchase, sale, tax-free
 * sale and return, and the tracing tests read it through SerialEnquiry::retrieve() and passages().
 * The taxed and tax-free sales are kept in separate tables whose keys coincide on purpose, so a
 * lookup that ignores the tax-free mark finds the wrong customer. The label tests use no seeded
 * data; they call LabelData with plain values.
 */
#include "corefixture.h"
#include "serialenquiry.h"
#include "testdb.h"

#include <QTest>
#include <memory>

// Where a serial number came from and went, and what its labels print.
class TestSerialEnquiry : public QObject {
    Q_OBJECT
public:
    explicit TestSerialEnquiry(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    // Days of February 2026 at midnight; the seeded documents run from day 1 to day 9, so date
    // order is easy to read off.
    static QDateTime day(int d) { return QDateTime(QDate(2026, 2, d), QTime(0, 0)); }

private slots:
    // IMEI1 counted in opening stock, bought, sold and returned; IMEI2
    // bought only; IMEI3 sold on the tax-free invoice and line that carry
    // the taxed sale's numbers.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        const qint64 doc = f_->insertRow("Enventorymain", {{"Date", day(1)}, {"save", 1}});
        f_->insertRow("StockSubInventory", {{"InventoryMainId", doc}, {"productid", "IMEI1"}, {"barcode", "PH1"}});
        const qint64 pur = f_->insertRow("Purchase_Main", {{"Date", day(3)}, {"Suplier_Name", "ACME"}});
        for (const char* n : {"IMEI1", "IMEI2"})
            f_->insertRow("StockSubPurchase", {{"PurchaseMainId", pur}, {"productid", n}, {"barcode", "PH1"},
                                               {"CostPrice", 300.0}});
        const qint64 sale = f_->insertRow("Sales_Main", {{"Date", day(5)}, {"Costumer_Name", "JOHN"}, {"Save1", 1}});
        // The price of 450 is stored on the sale line, so it can be reached from the serial only
        // through SalesDetailId.
        const qint64 line = f_->insertRow("Sales_Detial", {{"Sales_Main_Id", sale}, {"barcode", "PH1"}, {"Unit_Prince", 450.0}});
        f_->insertRow("StockSubSales", {{"SalesMainId", sale}, {"SalesDetailId", line}, {"productid", "IMEI1"}});
        const qint64 saleNT = f_->insertRow("Sales_MainNT", {{"Date", day(7)}, {"Costumer_Name", "MARY"}, {"Save1", 1}});
        const qint64 lineNT = f_->insertRow("Sales_DetialNT", {{"Sales_Main_Id", saleNT}, {"barcode", "PH1"}, {"Unit_Prince", 470.0}});
        // A precondition of the tests, not a result: if the two tables handed out different
        // numbers, mixing them up would go unnoticed. A failure here keeps the test function from
        // running.
        QCOMPARE(saleNT, sale);
        QCOMPARE(lineNT, line);
        // TaxFree is what sends this row to the NT tables; the row for IMEI1 leaves it unset and
        // belongs to the taxed sale.
        f_->insertRow("StockSubSales", {{"SalesMainId", saleNT}, {"SalesDetailId", lineNT}, {"productid", "IMEI3"}, {"TaxFree", 1}});
        const qint64 ret = f_->insertRow("Sales_Main_Return", {{"Date", day(9)}, {"Costumer_Name", "JOHN"}});
        f_->insertRow("StockSubSReturn", {{"SRMainId", ret}, {"productid", "IMEI1"}});
    }
    void cleanup() { f_.reset(); }

    void retrieve_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QVariant>("cost");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QVariant>("price");

        // Lower case and a trailing blank are deliberate: the number is tidied before it is looked
        // up.
        QTest::newRow("bought and sold") << "imei1 " << "ACME" << QVariant(300.0) << "JOHN" << QVariant(450.0);
        QTest::newRow("bought, never sold") << "IMEI2" << "ACME" << QVariant(300.0) << "" << QVariant();
        QTest::newRow("unknown") << "IMEI9" << "" << QVariant() << "" << QVariant();
        // Never bought here, so the purchase side stays empty. JOHN or 450 in this row would mean
        // the taxed tables were read.
        QTest::newRow("sold tax-free") << "IMEI3" << "" << QVariant() << "MARY" << QVariant(470.0);
    }
    void retrieve()
    {
        QFETCH(QString, number);
        QFETCH(QString, supplier);
        QFETCH(QVariant, cost);
        QFETCH(QString, customer);
        QFETCH(QVariant, price);
        const SerialEnquiry::Trace t = SerialEnquiry::retrieve(f_->db(), number);
        QCOMPARE(t.supplier, supplier);
        // The purchase key, its date and the supplier are either there together or missing
        // together.
        QCOMPARE(t.purchase.isNull(), supplier.isEmpty());
        QCOMPARE(t.purchaseDate.isValid(), !supplier.isEmpty());
        QCOMPARE(t.cost.isNull(), cost.isNull());
        if (!cost.isNull())
            QCOMPARE(t.cost.toDouble(), cost.toDouble());
        QCOMPARE(t.customer, customer);
        QCOMPARE(t.sale.isNull(), customer.isEmpty());
        QCOMPARE(t.saleTaxFree, customer == u"MARY");
        QCOMPARE(t.salePrice.isNull(), price.isNull());
        if (!price.isNull())
            QCOMPARE(t.salePrice.toDouble(), price.toDouble());
    }

    void everyDocumentInOrder()
    {
        QStringList seen;
        for (const SerialEnquiry::Passage& p : SerialEnquiry::passages(f_->db(), "IMEI1"))
            seen << QStringLiteral("%1 %2 %3").arg(p.document, p.date.date().toString(Qt::ISODate), p.party);
        // Oldest first. Opening stock has no party, which is why its entry ends in a blank.
        QCOMPARE(seen, (QStringList{"Opening Stock 2026-02-01 ", "Purchase 2026-02-03 ACME", "Sales 2026-02-05 JOHN",
                                    "Sales Return 2026-02-09 JOHN"}));
        seen.clear();
        for (const SerialEnquiry::Passage& p : SerialEnquiry::passages(f_->db(), "IMEI3"))
            seen << QStringLiteral("%1 %2 %3").arg(p.document, p.date.date().toString(Qt::ISODate), p.party);
        // One entry only: the taxed sale with the same document number must not appear beside the
        // tax-free one.
        QCOMPARE(seen, (QStringList{"Sales NT 2026-02-07 MARY"}));
    }

    void labelValues()
    {
        // The item label formats the price itself, with a leading word and two decimals: 12.5
        // becomes "Price 12.50".
        QCOMPARE(LabelData::item("SHOP", "PHONE", 12.5, 1001),
                 (LabelValues{{"company", "SHOP"}, {"name", "PHONE"}, {"price", "Price 12.50"}, {"barcode", "1001"}}));
        // The first flag prints the company, the second the price. A part switched off keeps its
        // key with an empty value, so the label's field is blanked.
        QCOMPARE(LabelData::serial("SHOP", "PHONE", "450", "IMEI1", false, true),
                 (LabelValues{{"company", ""}, {"itemname", "PHONE"}, {"remarks", "450"}, {"barcode", "IMEI1"}}));
        QCOMPARE(LabelData::serial("SHOP", "PHONE", "450", "IMEI1", true, false).value("remarks"), QString());
    }

    // "Print All" off prints exactly the boxes' one label; on, one label per
    // serial of the caller's list with each serial's own name and price.
    void serialSheet()
    {
        // In order: company, item name, serial number and price text, as the user may have edited
        // them.
        const LabelData::SerialBoxes boxes{"SHOP", "EDITED NAME", "IMEI2", "99"};
        const QList<LabelData::SerialRow> rows{{"IMEI1", "PHONE", 450}, {"IMEI2", "PHONE", 12.5}};
        // The price text "99" goes out as typed, without the two decimals the list's prices get.
        QCOMPARE(LabelData::serialSheet(boxes, false, rows, true, true),
                 (QList<LabelValues>{{{"company", "SHOP"}, {"itemname", "EDITED NAME"}, {"remarks", "99"}, {"barcode", "IMEI2"}}}));
        // The edited name and price in the boxes are ignored here; only the company is taken from
        // them.
        QCOMPARE(LabelData::serialSheet(boxes, true, rows, true, true),
                 (QList<LabelValues>{{{"company", "SHOP"}, {"itemname", "PHONE"}, {"remarks", "450.00"}, {"barcode", "IMEI1"}},
                                     {{"company", "SHOP"}, {"itemname", "PHONE"}, {"remarks", "12.50"}, {"barcode", "IMEI2"}}}));
        // A label path of blanks counts as not set, so the default file name is used; any other
        // path is returned unchanged.
        QCOMPARE(LabelData::labelFile(" ", "SerialLabel.json"), QString("SerialLabel.json"));
        QCOMPARE(LabelData::labelFile("/labels/mine.json", "SerialLabel.json"), QString("/labels/mine.json"));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSerialEnquiry)

#include "tst_serialenquiry.moc"
