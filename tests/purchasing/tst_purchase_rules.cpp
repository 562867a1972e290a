/*
 * Checks the rules that run when purchase documents are inserted and posted through the data
 * module's datasets: line amounts, taxes, stamps and defaults, and the header totals that follow
 * from the lines. Helpers pick dataset, table and key from a Doc value, so one test body can serve
 * several kinds of document. A header has to be stored before its lines, since addLine() passes no
 * header key and the rules take supplier, VAT type and currency rate from the current header.
 * Amounts are mostly read back by SQL from the stored rows; calculated fields and cursor positions
 * are read from the datasets.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "session.h"
#include "testdb.h"

#include <QDate>
#include <QTest>
#include <memory>

namespace {

// Selects the datasets, tables and key name in the helpers below. Purchase and TaxFree are
// parallel books with the same fields, while Order and Return differ in some rules and field
// names.
enum class Doc { Purchase, TaxFree, Order, Return };

// What the screen enters on a one-line purchase invoice. The line is always
// 10 x 20 with VAT 5; the company rate is 5.
struct Entry {
    // 0 taxes the line; the rows with 1 and with 2 both expect no VAT.
    int vatType = 0;
    // 0 is cash and sets paid to the net amount, 1 is credit and leaves all of it outstanding, 2
    // is some other kind and keeps the paid amount entered.
    int cash = 0;
    bool supplierDiscountType = true;
    double discount = 20;  // header discount
    double roundoff = 0;
    double paid = 0;       // set by the screen; only other payment kinds keep it
    double discPct = 1;    // per unit when the supplier's discount type is set
    // Counts when the supplier has no discount type. With the type set it is replaced by discPct
    // times the quantity, so the default 0 becomes 1 x 10 = 10.
    double discountAmount = 0;
};

struct LineResult {
    // vat is the rate left on the stored line and salesTax the amount it yields. wvat is net plus
    // that amount, for example 190 + 9.5 = 199.5.
    double discountAmount, net, vat, salesTax, wvat;
};

struct HeaderResult {
    // net is total less the header discount, plus tax and roundoff. outstanding is net - paid,
    // whereas netmaount2 is total - paid: with a total of 200 and 189 paid it is 11, although
    // nothing is outstanding.
    double total, salestax, net, paid, outstanding, netmaount2;
    QString paymentType;
};

} // namespace

// QTest carries its columns as QVariant, so the four types must be declared as metatypes. The
// macro has to stand at global scope, hence after the unnamed namespace.
Q_DECLARE_METATYPE(Doc)
Q_DECLARE_METATYPE(Entry)
Q_DECLARE_METATYPE(LineResult)
Q_DECLARE_METATYPE(HeaderResult)

class TestPurchaseRules : public QObject {
    Q_OBJECT
public:
    explicit TestPurchaseRules(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Replaced by init() for each data row, so documents, items and company settings of one row do
    // not reach the next.
    std::unique_ptr<CoreFixture> f_;
    qint64 discountSupplier_ = 0;  // discouttype set
    // The discouttype of this supplier is false, so a discount amount typed on the line is kept.
    qint64 plainSupplier_ = 0;

    DataModule& dm() { return f_->dm(); }

    // The header cursor through which documents are entered. The case for Return breaks out to the
    // last statement, so every path returns a dataset; the three lookups after this one are built
    // the same way.
    Dataset& header(Doc d)
    {
        switch (d) {
        case Doc::Purchase: return dm().Purchase_Main;
        case Doc::TaxFree: return dm().Purchase_MainNT;
        case Doc::Order: return dm().PO_MAIN;
        case Doc::Return: break;
        }
        return dm().P_Main_Return;
    }
    Dataset& lines(Doc d)
    {
        switch (d) {
        case Doc::Purchase: return dm().Purchases;
        case Doc::TaxFree: return dm().PurchasesNT;
        case Doc::Order: return dm().PO_Details;
        case Doc::Return: break;
        }
        return dm().P_Return_Detials;
    }
    // The stored table behind header(). The names differ from the dataset members, as with PO_MAIN
    // and PurchaseOrderMain, so a new Doc value needs an entry in both.
    static QString headerTable(Doc d)
    {
        switch (d) {
        case Doc::Purchase: return QStringLiteral("Purchase_Main");
        case Doc::TaxFree: return QStringLiteral("Purchase_MainNT");
        case Doc::Order: return QStringLiteral("PurchaseOrderMain");
        case Doc::Return: break;
        }
        return QStringLiteral("Purchase_Main_Return");
    }
    static QString lineTable(Doc d)
    {
        switch (d) {
        case Doc::Purchase: return QStringLiteral("Purchase_Detial");
        case Doc::TaxFree: return QStringLiteral("Purchase_DetialNT");
        case Doc::Order: return QStringLiteral("PurchaseOrderDetails");
        case Doc::Return: break;
        }
        return QStringLiteral("Purchase_Detial_Return");
    }
    // The order shares its key name with the two purchase books; only the return has its own.
    static QString headerKey(Doc d)
    {
        return d == Doc::Return ? QStringLiteral("Purchase_Main_Return_Id") : QStringLiteral("Purchase_Main_Id");
    }

    // Writes the item directly into Stock. A Stock dataset that is already open shows it only
    // after a refresh, which itemUnit() does.
    void addItem(const QString& barcode, int unitId)
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("Item ") + barcode},
                                                {QStringLiteral("Unit_Id"), unitId}});
    }

    // As a screen does: insert, fill, store. Returns the new key.
    static QVariant store(Dataset& ds, const QVariantMap& values, const QString& key)
    {
        // Defaults such as date and store are set at the insert, so the values that follow
        // overwrite them as a user's input would.
        ds.insert();
        // A QVariantMap runs in the order of its keys, not in the order written by the caller. The
        // fields are therefore set alphabetically, and expectations must not depend on the typing
        // order.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            ds.field(it.key()).setValue(it.value());
        // A failed post gives an invalid QVariant, which isNull() reports. Callers that go on to
        // use the key can check it that way.
        if (!ds.post())
            return {};
        return ds.field(key).value();
    }
    // Leaves the new header current, which is what ties the following addLine() calls to it.
    QVariant newHeader(Doc d, const QVariantMap& values = {}) { return store(header(d), values, headerKey(d)); }
    QVariant addLine(Doc d, const QVariantMap& values) { return store(lines(d), values, QStringLiteral("Lineno")); }

    // Reads the stored row by Lineno instead of asking the dataset, so a value that was calculated
    // on screen but not written does not count.
    QVariant lineValue(Doc d, const QVariant& id, const QString& field)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {Lineno} = ?").arg(field, lineTable(d)), {id});
    }
    // A null field reads as 0.0 here. Where null matters, use lineValue().
    double line(Doc d, const QVariant& id, const QString& field) { return lineValue(d, id, field).toDouble(); }
    double head(Doc d, const QVariant& id, const QString& field)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {%3} = ?").arg(field, headerTable(d), headerKey(d)),
                          {id})
            .toDouble();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // The later figures rest on these: header tax at 5 %, no currency conversion unless a test
        // turns it on, and 9 as default store, which differs both from the picked store 3 and from
        // the cleared 0.
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0},
                        {QStringLiteral("forgencurrency"), 0},
                        {QStringLiteral("defualtsotre"), 9}});
        for (Dataset* d : {&dm().Purchase_MainNT, &dm().PurchasesNT, &dm().PO_MAIN, &dm().PO_Details,
                           &dm().StockSubPurchase})
            d->open();
        discountSupplier_ = f_->insertRow(QStringLiteral("Supliers"), {{QStringLiteral("Suplier_name"), QStringLiteral("Per unit")},
                                                                        {QStringLiteral("discouttype"), true}});
        plainSupplier_ = f_->insertRow(QStringLiteral("Supliers"), {{QStringLiteral("Suplier_name"), QStringLiteral("Plain")},
                                                                     {QStringLiteral("discouttype"), false}});
        // The setup has to be silent too, so that a message found in cleanup() must come from the
        // test itself.
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    void cleanup()
    {
        QVERIFY(f_->prompter().messages().isEmpty());  // no rule talks
        f_.reset();
    }

    void invoice_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<LineResult>("lineResult");
        QTest::addColumn<HeaderResult>("headerResult");

        // Line: T 200, discount 1 x 10, net 190, VAT 190 x 5 / 100 = 9.5.
        // Header: (200 - 20) x 5 / 100 = 9 whatever the lines carry; net 189.
        QTest::newRow("worked example, cash")
            << Doc::Purchase << Entry{} << LineResult{10, 190, 5, 9.5, 199.5}
            << HeaderResult{200, 9, 189, 189, 0, 11, QStringLiteral("Pyment Type: Cash")};
        // The same amounts as for cash, but nothing is paid: the 189 stay outstanding and
        // netmaount2 is the whole 200 - 0.
        QTest::newRow("worked example, credit")
            << Doc::Purchase << Entry{.cash = 1} << LineResult{10, 190, 5, 9.5, 199.5}
            << HeaderResult{200, 9, 189, 0, 189, 200, QStringLiteral("Pyment Type: Cridet")};
        // The typed rate of 5 is expected to be stored as 0 and the header tax falls away as well,
        // so net is 200 - 20 = 180 and netmaount2 is 200 - 180 = 20.
        QTest::newRow("out of scope")
            << Doc::Purchase << Entry{.vatType = 1} << LineResult{10, 190, 0, 0, 190}
            << HeaderResult{200, 0, 180, 180, 0, 20, QStringLiteral("Pyment Type: Cash")};
        QTest::newRow("any other VAT type is untaxed")
            << Doc::Purchase << Entry{.vatType = 2, .cash = 1} << LineResult{10, 190, 0, 0, 190}
            << HeaderResult{200, 0, 180, 0, 180, 200, QStringLiteral("Pyment Type: Cridet")};
        // Line 200 - 7 = 193, VAT 9.65; header still 9 on 180, + 0.5.
        QTest::newRow("supplier without discount type, other payment kind")
            << Doc::Purchase
            << Entry{.cash = 2, .supplierDiscountType = false, .roundoff = 0.5, .paid = 50, .discountAmount = 7}
            << LineResult{7, 193, 5, 9.65, 202.65} << HeaderResult{200, 9, 189.5, 50, 139.5, 150, QString()};
        // The tax-free line keeps its VAT; the header carries none: 200 - 20 + 1.
        QTest::newRow("tax-free, default VAT type")
            << Doc::TaxFree << Entry{.roundoff = 1} << LineResult{10, 190, 5, 9.5, 199.5}
            << HeaderResult{200, 0, 181, 181, 0, 19, QStringLiteral("Pyment Type: Cash")};
        // Here VAT type 1 clears the line's VAT in the tax-free book too, whereas the row before
        // keeps 9.5 on the line with the default type.
        QTest::newRow("tax-free, out of scope, credit")
            << Doc::TaxFree << Entry{.vatType = 1, .cash = 1} << LineResult{10, 190, 0, 0, 190}
            << HeaderResult{200, 0, 180, 0, 180, 200, QStringLiteral("Pyment Type: Cridet")};
    }

    void invoice()
    {
        QFETCH(Doc, doc);
        QFETCH(Entry, entry);
        QFETCH(LineResult, lineResult);
        QFETCH(HeaderResult, headerResult);

        // The header goes in first with all its settings, because posting the line calculates from
        // them. The totals checked later are those written back to this header by the line's post.
        const QVariant invoice =
            newHeader(doc, {{QStringLiteral("VatType"), entry.vatType},
                            {QStringLiteral("cash"), entry.cash},
                            {QStringLiteral("Supler_id"), entry.supplierDiscountType ? discountSupplier_ : plainSupplier_},
                            {QStringLiteral("discount"), entry.discount},
                            {QStringLiteral("Roundoff"), entry.roundoff},
                            {QStringLiteral("paid"), entry.paid}});
        QVERIFY(!invoice.isNull());
        // The rate is typed as 5 in every row, so a stored 0 shows that the VAT type removed it
        // and not that it was left out.
        const QVariant id = addLine(doc, {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                          {QStringLiteral("Qty"), 10},
                                          {QStringLiteral("Unit_Prince"), 20},
                                          {QStringLiteral("VAT"), 5},
                                          {QStringLiteral("disc%"), entry.discPct},
                                          {QStringLiteral("discountamount"), entry.discountAmount}});
        QVERIFY(!id.isNull());

        // 10 x 20, before any discount. The header's Total_Amount adds up this gross figure, which
        // is why it stays 200 while the line's net is 190 or 193.
        QCOMPARE(line(doc, id, QStringLiteral("T_Prince")), 200.0);
        QCOMPARE(line(doc, id, QStringLiteral("discountamount")), lineResult.discountAmount);
        QCOMPARE(line(doc, id, QStringLiteral("Net_Amount")), lineResult.net);
        QCOMPARE(line(doc, id, QStringLiteral("VAT")), lineResult.vat);
        QCOMPARE(line(doc, id, QStringLiteral("SalesTax")), lineResult.salesTax);

        QCOMPARE(head(doc, invoice, QStringLiteral("Total_Amount")), headerResult.total);
        QCOMPARE(head(doc, invoice, QStringLiteral("TotalQty")), 10.0);
        QCOMPARE(head(doc, invoice, QStringLiteral("salestax")), headerResult.salestax);
        QCOMPARE(head(doc, invoice, QStringLiteral("Net_Amount")), headerResult.net);
        QCOMPARE(head(doc, invoice, QStringLiteral("paid")), headerResult.paid);
        QCOMPARE(head(doc, invoice, QStringLiteral("outstanding")), headerResult.outstanding);

        // The screen finds the stored line current, with its calculated fields.
        Dataset& l = lines(doc);
        // Posting the line also updates the header totals. That work must not leave the line
        // cursor on another record, or the screen would go on editing the wrong line.
        QCOMPARE(l.field(QStringLiteral("Lineno")).value(), id);
        // WVAT is checked on the dataset because it is calculated for display; the same goes for
        // netmaount2 and PaymentType on the header.
        QCOMPARE(l.field(QStringLiteral("WVAT")).asDouble(), lineResult.wvat);
        Dataset& h = header(doc);
        QCOMPARE(h.field(QStringLiteral("netmaount2")).asDouble(), headerResult.netmaount2);
        QCOMPARE(h.field(QStringLiteral("PaymentType")).asString(), headerResult.paymentType);
    }

    // The second line cursors carry the field but no rule fills it.
    void secondCursorsLeaveWvatEmpty()
    {
        newHeader(Doc::Purchase);
        addLine(Doc::Purchase, {{QStringLiteral("Qty"), 1}, {QStringLiteral("Unit_Prince"), 10}});
        newHeader(Doc::TaxFree);
        addLine(Doc::TaxFree, {{QStringLiteral("Qty"), 1}, {QStringLiteral("Unit_Prince"), 10}});
        for (Dataset* second : {&dm().Purchases1, &dm().Purchases1NT}) {
            second->open();
            // The count shows that the cursor really stands on the stored line, so the null that
            // follows is not just the answer of an empty dataset.
            QCOMPARE(second->recordCount(), 1);
            QVERIFY(second->field(QStringLiteral("WVAT")).isNull());
        }
    }

    void foreignPrice_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<int>("forgencurrency");
        QTest::addColumn<double>("forgenPrice");
        QTest::addColumn<double>("unitPrice");
        QTest::addColumn<double>("forgenAmount");

        // Qty 2, typed Unit_Prince 20, the invoice's rate 3.75 (the other
        // book's current invoice has 10): 4 x 3.75 = 15.
        QTest::newRow("converted") << Doc::Purchase << 1 << 4.0 << 15.0 << 8.0;
        // Without the company setting the typed 20 stands, yet the foreign amount is still worked
        // out as 2 x 4 = 8.
        QTest::newRow("company without foreign currency") << Doc::Purchase << 0 << 4.0 << 20.0 << 8.0;
        // A foreign price of 0 means that none was given. Converting it anyway would turn the
        // typed price into 0.
        QTest::newRow("no foreign price") << Doc::Purchase << 1 << 0.0 << 20.0 << 0.0;
        QTest::newRow("tax-free, its own rate") << Doc::TaxFree << 1 << 4.0 << 15.0 << 8.0;
    }

    void foreignPrice()
    {
        QFETCH(Doc, doc);
        QFETCH(int, forgencurrency);
        QFETCH(double, forgenPrice);
        QFETCH(double, unitPrice);
        QFETCH(double, forgenAmount);
        // Has to come before the line is posted, since the conversion is decided at that moment.
        f_->setCompany({{QStringLiteral("forgencurrency"), forgencurrency}});
        // The other book gets a current invoice with rate 10 first. If a rule took its rate from
        // the wrong header, the price would come out as 4 x 10 = 40 instead of 15.
        const Doc other = doc == Doc::Purchase ? Doc::TaxFree : Doc::Purchase;
        newHeader(other, {{QStringLiteral("CurrencyRat"), 10}});

        const QVariant invoice = newHeader(doc, {{QStringLiteral("CurrencyRat"), 3.75}});
        const QVariant id = addLine(doc, {{QStringLiteral("Qty"), 2},
                                          {QStringLiteral("Unit_Prince"), 20},
                                          {QStringLiteral("ForgenPrice"), forgenPrice}});
        QCOMPARE(line(doc, id, QStringLiteral("Unit_Prince")), unitPrice);
        // The amounts must follow the converted price: 2 x 15 = 30 on the line and in the header,
        // not the 40 that the typed price gives.
        QCOMPARE(line(doc, id, QStringLiteral("T_Prince")), 2 * unitPrice);
        QCOMPARE(line(doc, id, QStringLiteral("ForgenAmount")), forgenAmount);
        QCOMPARE(head(doc, invoice, QStringLiteral("Total_Amount")), 2 * unitPrice);
        QCOMPARE(head(doc, invoice, QStringLiteral("ForgenAmount")), forgenAmount);
    }

    void categoryPrices_data()
    {
        QTest::addColumn<int>("category");  // 1 markups 25 and 10, 2 none, 3 missing
        QTest::addColumn<double>("salePrice");
        QTest::addColumn<double>("wholesalePrice");
        QTest::addColumn<double>("expectedSale");
        QTest::addColumn<double>("expectedWholesale");

        // Landed cost 20: 20 + 20 x 25 / 100 = 25; 20 + 20 x 10 / 100 = 22.
        QTest::newRow("markups fill empty prices") << 1 << 0.0 << 0.0 << 25.0 << 22.0;
        // A price already on the line wins over the markup: 30 and 28 stay, although the category
        // would give 25 and 22.
        QTest::newRow("set prices stay") << 1 << 30.0 << 28.0 << 30.0 << 28.0;
        QTest::newRow("only the empty price is filled") << 1 << 30.0 << 0.0 << 30.0 << 22.0;
        QTest::newRow("category without markups") << 2 << 0.0 << 0.0 << 0.0 << 0.0;
        // A missing category must behave like one without markups. The line is stored with its
        // prices at 0 and no message, as cleanup() checks.
        QTest::newRow("unknown category") << 3 << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void categoryPrices()
    {
        QFETCH(int, category);
        QFETCH(double, salePrice);
        QFETCH(double, wholesalePrice);
        QFETCH(double, expectedSale);
        QFETCH(double, expectedWholesale);
        // The category's saleprice and wholsaleprice are percentages on top of cost, not prices,
        // so 25 turns a cost of 20 into 25.
        const qint64 marked = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Marked")},
                                                                              {QStringLiteral("saleprice"), 25},
                                                                              {QStringLiteral("wholsaleprice"), 10}});
        const qint64 plain = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Plain")},
                                                                             {QStringLiteral("saleprice"), 0},
                                                                             {QStringLiteral("wholsaleprice"), 0}});
        // The data rows count categories from 1, hence category - 1 below. The last entry is a key
        // that neither inserted category has.
        const qint64 ids[] = {marked, plain, plain + 100};

        newHeader(Doc::Purchase);
        // Neither quantity nor unit price is entered, so the markup can only be based on
        // costprice.
        const QVariant id = addLine(Doc::Purchase, {{QStringLiteral("Main_Catagory_id"), ids[category - 1]},
                                                    {QStringLiteral("costprice"), 20},
                                                    {QStringLiteral("sale_price"), salePrice},
                                                    {QStringLiteral("wholesaleprice"), wholesalePrice}});
        QCOMPARE(line(Doc::Purchase, id, QStringLiteral("sale_price")), expectedSale);
        QCOMPARE(line(Doc::Purchase, id, QStringLiteral("wholesaleprice")), expectedWholesale);
    }

    void serialCount_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<double>("qty");
        QTest::newRow("purchase line counts its serials") << Doc::Purchase << 4.0;
        QTest::newRow("tax-free line keeps its quantity") << Doc::TaxFree << 1.0;
    }

    // A purchase line with four serial numbers, stored again by the screen
    // after they were read in. The tax-free line has the same line number.
    void serialCount()
    {
        QFETCH(Doc, doc);
        QFETCH(double, qty);
        // The purchase invoice is created for both rows. In the tax-free row it supplies the
        // serials that must not be counted.
        const QVariant invoice = newHeader(Doc::Purchase);
        // Posted with quantity 1 while no serials exist yet, so the first post has nothing to
        // count and the later one has to correct the quantity.
        const QVariant taxedLine = addLine(Doc::Purchase, {{QStringLiteral("barcode"), QStringLiteral("S")},
                                                           {QStringLiteral("Qty"), 1},
                                                           {QStringLiteral("Unit_Prince"), 50}});
        // The serials go straight into the table, tied to the invoice as well as to the line. No
        // line rule runs at this point; the stored quantity is still 1.
        for (const char* serial : {"N1", "N2", "N3", "N4"})
            f_->insertRow(QStringLiteral("StockSubPurchase"), {{QStringLiteral("barcode"), QStringLiteral("S")},
                                                               {QStringLiteral("productid"), QString::fromLatin1(serial)},
                                                               {QStringLiteral("PurchaseMainId"), invoice},
                                                               {QStringLiteral("PurchaseDetailID"), taxedLine}});
        QVariant document = invoice;
        QVariant id = taxedLine;
        if (doc == Doc::TaxFree) {
            document = newHeader(doc);
            id = addLine(doc, {{QStringLiteral("barcode"), QStringLiteral("S")},
                               {QStringLiteral("Qty"), 1},
                               {QStringLiteral("Unit_Prince"), 50}});
            // A precondition of the case. The two lines have the same Lineno in different tables,
            // so counting serials by PurchaseDetailID for either book would find four for the
            // tax-free line as well.
            QCOMPARE(id, taxedLine);
        }

        Dataset& l = lines(doc);
        QVERIFY(l.locate(QStringLiteral("Lineno"), id));
        l.edit();
        // Only the remark changes. The recount must therefore hang on the post, not on a change of
        // the quantity.
        l.field(QStringLiteral("Remarks")).setValue(QStringLiteral("read in"));
        QVERIFY(l.post());
        QCOMPARE(line(doc, id, QStringLiteral("Qty")), qty);
        QCOMPARE(line(doc, id, QStringLiteral("T_Prince")), qty * 50);
        QCOMPARE(head(doc, document, QStringLiteral("TotalQty")), qty);
        QCOMPARE(head(doc, document, QStringLiteral("Total_Amount")), qty * 50);
    }

    void itemUnit_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<int>("unit");

        // The item cursor stands on BOX1 (unit 1); PC1 has unit 2. A line
        // whose item is not found keeps the unit it came with (7).
        for (Doc d : {Doc::Purchase, Doc::TaxFree, Doc::Order}) {
            const QByteArray name = d == Doc::Purchase ? "purchase" : d == Doc::TaxFree ? "tax-free" : "order";
            QTest::newRow(name + ", the line's item") << d << QStringLiteral("PC1") << 2;
            // The item has to be found despite the spaces around the barcode and its lower case.
            QTest::newRow(name + ", barcode typed loosely") << d << QStringLiteral(" pc1 ") << 2;
            QTest::newRow(name + ", unknown item") << d << QStringLiteral("NOPE") << 7;
        }
    }

    void itemUnit()
    {
        QFETCH(Doc, doc);
        QFETCH(QString, barcode);
        QFETCH(int, unit);
        addItem(QStringLiteral("PC1"), 2);
        addItem(QStringLiteral("BOX1"), 1);
        // The items were inserted past the dataset, so it is read again. The cursor then stands on
        // PC1, the starting point that the next check pins down.
        dm().Stock.refresh();
        QCOMPARE(dm().Stock.field(QStringLiteral("Barcode")).asString(), QStringLiteral("PC1"));

        // A purchase return line moves the shared item cursor to its item.
        newHeader(Doc::Return);
        // Moves the shared cursor to BOX1, away from the item the line will name. A rule that took
        // the unit from the current item without looking it up would store 1.
        addLine(Doc::Return, {{QStringLiteral("barcode"), QStringLiteral("BOX1")}, {QStringLiteral("Qty"), 1}});
        QCOMPARE(dm().Stock.field(QStringLiteral("Barcode")).asString(), QStringLiteral("BOX1"));

        newHeader(doc);
        // The unit is entered as 7, which no item has. So 2 means the item was found, 1 the wrong
        // item was used, and 7 the line was left alone.
        const QVariant id = addLine(doc, {{QStringLiteral("barcode"), barcode}, {QStringLiteral("units_id"), 7}});
        QCOMPARE(line(doc, id, QStringLiteral("units_id")), double(unit));
    }

    void lineStamps_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::addColumn<QVariant>("store");  // what the screen sets; null: leaves it
        QTest::addColumn<int>("expectedStore");

        // The company's default store is 9.
        QTest::newRow("purchase, store from the insert") << Doc::Purchase << QVariant() << 9;
        QTest::newRow("purchase, store picked") << Doc::Purchase << QVariant(3) << 3;
        // A store of 0 counts as none, so the default is filled in again when the line is posted,
        // not only at the insert.
        QTest::newRow("purchase, store cleared") << Doc::Purchase << QVariant(0) << 9;
        QTest::newRow("tax-free, store from the insert") << Doc::TaxFree << QVariant() << 9;
        QTest::newRow("tax-free, store picked") << Doc::TaxFree << QVariant(3) << 3;
        // The order has no check for a default at the insert; what is expected is that the stored
        // line carries 9 after the post.
        QTest::newRow("order, no store") << Doc::Order << QVariant() << 9;
        QTest::newRow("order, store picked") << Doc::Order << QVariant(3) << 3;
    }

    void lineStamps()
    {
        QFETCH(Doc, doc);
        QFETCH(QVariant, store);
        QFETCH(int, expectedStore);
        // The order's tables spell this field differently. The same name serves header and line.
        const QString costCentre = doc == Doc::Order ? QStringLiteral("CostCenterName") : QStringLiteral("CostCEnterName");
        const QVariant document = newHeader(doc, {{QStringLiteral("Supler_id"), plainSupplier_},
                                                  {QStringLiteral("Suplier_Name"), QStringLiteral("Plain")},
                                                  {QStringLiteral("CostCenterID"), 4},
                                                  {costCentre, QStringLiteral("Workshop")}});
        QCOMPARE(header(doc).field(QStringLiteral("Date")).asDate(), QDate::currentDate());

        // The line is entered field by field instead of through addLine(), because some values are
        // checked between the insert and the post.
        Dataset& l = lines(doc);
        l.insert();
        // The default is there before the user touches the line. The order is left out, as it is
        // only checked for the stored value.
        if (doc != Doc::Order)
            QCOMPARE(l.field(QStringLiteral("storeId")).asInt(), 9);
        if (!store.isNull())
            l.field(QStringLiteral("storeId")).setValue(store);
        // The spaces and lower case here and in the name must be gone once the line is stored:
        // AB-1 and BLUE WIDGET.
        l.field(QStringLiteral("barcode")).setValue(QStringLiteral(" ab-1 "));
        l.field(QStringLiteral("Sub_Catagory_Name")).setValue(QStringLiteral(" blue widget "));
        l.field(QStringLiteral("Qty")).setValue(3);
        l.field(QStringLiteral("Unit_Prince")).setValue(7);
        // The screen sees the amount as it types.
        if (doc != Doc::Order)
            QCOMPARE(l.field(QStringLiteral("T_Prince")).asDouble(), 21.0);
        QVERIFY(l.post());
        const QVariant id = l.field(QStringLiteral("Lineno")).value();

        QCOMPARE(line(doc, id, QStringLiteral("storeId")), double(expectedStore));
        QCOMPARE(lineValue(doc, id, QStringLiteral("barcode")).toString(), QStringLiteral("AB-1"));
        QCOMPARE(lineValue(doc, id, QStringLiteral("Sub_Catagory_Name")).toString(), QStringLiteral("BLUE WIDGET"));
        // Supplier and cost centre were entered on the header alone, so their presence on the line
        // shows that the post copied them.
        QCOMPARE(line(doc, id, QStringLiteral("Suplier_ID")), double(plainSupplier_));
        QCOMPARE(lineValue(doc, id, QStringLiteral("Suplier_Name")).toString(), QStringLiteral("Plain"));
        QCOMPARE(line(doc, id, QStringLiteral("CostCenterID")), 4.0);
        QCOMPARE(lineValue(doc, id, costCentre).toString(), QStringLiteral("Workshop"));
        QCOMPARE(line(doc, id, QStringLiteral("User_ID")), double(Session::userId()));
        QCOMPARE(l.field(QStringLiteral("date")).asDate(), QDate::currentDate());
        QCOMPARE(head(doc, document, QStringLiteral("Total_Amount")), 21.0);
    }

    void headerDefaults_data()
    {
        QTest::addColumn<Doc>("doc");
        QTest::newRow("purchase") << Doc::Purchase;
        QTest::newRow("tax-free") << Doc::TaxFree;
        QTest::newRow("return") << Doc::Return;
    }

    // A new document is dated today and open; the order has no open flag.
    void headerDefaults()
    {
        QFETCH(Doc, doc);
        Dataset& h = header(doc);
        // The record is only inserted, not posted, so what is read are the defaults given at the
        // insert.
        h.insert();
        QCOMPARE(h.field(QStringLiteral("Date")).asDate(), QDate::currentDate());
        // A null flag could pass for 0 when read as a number, so it is first made sure that a
        // value was set.
        QVERIFY(!h.field(QStringLiteral("Save1")).isNull());
        QCOMPARE(h.field(QStringLiteral("Save1")).asInt(), 0);
        // Ends the insert without storing anything, so the shared dataset is not left in the
        // middle of an edit.
        h.cancel();
    }

    void purchaseOrder_data()
    {
        QTest::addColumn<int>("vatType");
        QTest::addColumn<int>("cash");
        QTest::addColumn<double>("paid");  // set by the screen
        QTest::addColumn<double>("tax1");
        QTest::addColumn<double>("tax2");
        QTest::addColumn<double>("headerTax");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("expectedPaid");
        QTest::addColumn<double>("outstanding");

        // Lines 10 x 20 less 10 at 5 % (9.5) and 5 x 8 at 10 % (4); the order
        // sums them: 240 - 5 + 13.5 + 0.25.
        QTest::newRow("default VAT, cash") << 0 << 0 << 0.0 << 9.5 << 4.0 << 13.5 << 248.75 << 248.75 << 0.0;
        // Credit keeps the 100 entered, which leaves 248.75 - 100 = 148.75. In the cash row paid
        // is instead raised from 0 to the full net.
        QTest::newRow("default VAT, credit keeps paid") << 0 << 1 << 100.0 << 9.5 << 4.0 << 13.5 << 248.75 << 100.0
                                                        << 148.75;
        // Both lines lose their tax, whatever rate was typed: 240 - 5 + 0.25 = 235.25.
        QTest::newRow("out of scope") << 1 << 0 << 0.0 << 0.0 << 0.0 << 0.0 << 235.25 << 235.25 << 0.0;
    }

    void purchaseOrder()
    {
        QFETCH(int, vatType);
        QFETCH(int, cash);
        QFETCH(double, paid);
        QFETCH(double, tax1);
        QFETCH(double, tax2);
        QFETCH(double, headerTax);
        QFETCH(double, net);
        QFETCH(double, expectedPaid);
        QFETCH(double, outstanding);
        // No conversion, markup or supplier discount on orders.
        f_->setCompany({{QStringLiteral("forgencurrency"), 1}});
        const QVariant order = newHeader(Doc::Order, {{QStringLiteral("VatType"), vatType},
                                                      {QStringLiteral("cash"), cash},
                                                      {QStringLiteral("paid"), paid},
                                                      {QStringLiteral("Supler_id"), discountSupplier_},
                                                      {QStringLiteral("CurrencyRat"), 3.75},
                                                      {QStringLiteral("discount"), 5},
                                                      {QStringLiteral("Roundoff"), 0.25}});
        const QVariant first = addLine(Doc::Order, {{QStringLiteral("Qty"), 10},
                                                    {QStringLiteral("Unit_Prince"), 20},
                                                    {QStringLiteral("ForgenPrice"), 4},
                                                    {QStringLiteral("QtyReceived"), 4},
                                                    {QStringLiteral("discountamount"), 10},
                                                    {QStringLiteral("vat"), 5}});
        // A line without discount or foreign price. It adds to amount, tax and quantity, but
        // leaves the order's ForgenAmount at the first line's 10 x 4 = 40.
        const QVariant second = addLine(Doc::Order, {{QStringLiteral("Qty"), 5},
                                                     {QStringLiteral("Unit_Prince"), 8},
                                                     {QStringLiteral("QtyReceived"), 0},
                                                     {QStringLiteral("vat"), 10}});

        QCOMPARE(line(Doc::Order, first, QStringLiteral("Unit_Prince")), 20.0);
        QCOMPARE(line(Doc::Order, first, QStringLiteral("T_Prince")), 200.0);
        QCOMPARE(line(Doc::Order, first, QStringLiteral("ForgenAmount")), 40.0);
        QCOMPARE(line(Doc::Order, first, QStringLiteral("discountamount")), 10.0);
        QCOMPARE(line(Doc::Order, first, QStringLiteral("Net_Amount")), 190.0);
        QCOMPARE(line(Doc::Order, first, QStringLiteral("salestax")), tax1);
        // The quantity still to come: 10 ordered less 4 received. The second line has received
        // nothing and keeps its 5, so the order shows 11.
        QCOMPARE(line(Doc::Order, first, QStringLiteral("QtyNet")), 6.0);
        QCOMPARE(line(Doc::Order, second, QStringLiteral("Net_Amount")), 40.0);
        QCOMPARE(line(Doc::Order, second, QStringLiteral("salestax")), tax2);
        QCOMPARE(line(Doc::Order, second, QStringLiteral("QtyNet")), 5.0);

        // 200 + 40, the gross amounts. The first line's discount of 10 lowers its own net and tax
        // but is not taken off the order's total.
        QCOMPARE(head(Doc::Order, order, QStringLiteral("Total_Amount")), 240.0);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("ForgenAmount")), 40.0);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("TotalQty")), 15.0);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("QtyReceived")), 4.0);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("QtyNet")), 11.0);
        // The sum of the line taxes, 9.5 + 4. Unlike an invoice, the order does not apply the
        // company rate to its discounted total, which would give 235 x 5 / 100 = 11.75.
        QCOMPARE(head(Doc::Order, order, QStringLiteral("salestax")), headerTax);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("Net_Amount")), net);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("paid")), expectedPaid);
        QCOMPARE(head(Doc::Order, order, QStringLiteral("outstanding")), outstanding);
        // Adding up both lines must leave the cursor on the one just stored.
        QCOMPARE(dm().PO_Details.field(QStringLiteral("Lineno")).value(), second);
    }

    void purchaseReturn_data()
    {
        QTest::addColumn<bool>("secondLine");
        QTest::addColumn<double>("deduction");
        QTest::addColumn<double>("roundoff");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("netamount");

        // 3 x 10 = 30 with VAT 1.5: 30 - 2 + 1.5 = 29.5.
        QTest::newRow("worked example") << false << 2.0 << 0.0 << 30.0 << 29.5;
        // + 1 x 7 without VAT: 37 + 1.5 - 0.5.
        QTest::newRow("two lines and a roundoff") << true << 0.0 << -0.5 << 37.0 << 38.0;
    }

    void purchaseReturn()
    {
        QFETCH(bool, secondLine);
        QFETCH(double, deduction);
        QFETCH(double, roundoff);
        QFETCH(double, total);
        QFETCH(double, netamount);
        // The return names its header discount deduction and its net netamount, so these fields
        // are set and read under their own names here.
        const QVariant ret = newHeader(Doc::Return, {{QStringLiteral("Supler_id"), plainSupplier_},
                                                     {QStringLiteral("deduction"), deduction},
                                                     {QStringLiteral("Roundoff"), roundoff}});
        const QVariant first = addLine(Doc::Return, {{QStringLiteral("barcode"), QStringLiteral(" r1 ")},
                                                     {QStringLiteral("Qty"), 3},
                                                     {QStringLiteral("Unit_Prince"), 10},
                                                     {QStringLiteral("VAT"), 5}});
        // The untaxed line raises the total to 30 + 7 = 37 but leaves the tax at 1.5. Charging 5 %
        // on the whole return would give 1.85.
        if (secondLine)
            addLine(Doc::Return, {{QStringLiteral("Qty"), 1}, {QStringLiteral("Unit_Prince"), 7}, {QStringLiteral("VAT"), 0}});

        QCOMPARE(line(Doc::Return, first, QStringLiteral("T_Prince")), 30.0);
        // The line's TAX field holds the amount, 30 x 5 / 100, while VAT holds the rate that was
        // entered.
        QCOMPARE(line(Doc::Return, first, QStringLiteral("TAX")), 1.5);
        QCOMPARE(line(Doc::Return, first, QStringLiteral("Suplier_ID")), double(plainSupplier_));
        // The return keeps the barcode exactly as typed, with spaces and in lower case, unlike the
        // other documents, whose lines are trimmed and put in upper case.
        QCOMPARE(lineValue(Doc::Return, first, QStringLiteral("barcode")).toString(), QStringLiteral(" r1 "));
        QCOMPARE(head(Doc::Return, ret, QStringLiteral("Total_Amount")), total);
        QCOMPARE(head(Doc::Return, ret, QStringLiteral("Tax")), 1.5);
        QCOMPARE(head(Doc::Return, ret, QStringLiteral("netamount")), netamount);
        // After a return line is stored the cursor is at the end, not on that line as in the other
        // documents. Code that goes on working with the line has to locate it first, as the next
        // step does.
        QVERIFY(dm().P_Return_Detials.eof());

        Dataset& l = dm().P_Return_Detials;
        QVERIFY(l.locate(QStringLiteral("Lineno"), first));
        QCOMPARE(l.field(QStringLiteral("date")).asDate(), QDate::currentDate());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPurchaseRules)

#include "tst_purchase_rules.moc"
