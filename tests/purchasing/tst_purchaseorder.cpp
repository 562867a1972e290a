/*
 * Enters purchase orders through datasets and PurchaseOrder calls, then checks what reached the
 * database. Each test starts from a new fixture with one supplier, one store and two items, and
 * enter() makes the order and types its lines. Amounts and quantities are mostly checked with
 * headerValue() and lineValues(), which query the tables for the order po_ stands on, so a value
 * left unposted in a dataset would not pass. Questions and messages go through a scripted prompter
 * that records texts and takes queued answers. Printing and sending are checked through the PDF
 * and the queue rows.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "purchaseorder.h"
#include "purchaseorderprint.h"
#include "readback.h"
#include "ruleutil.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <latch>
#include <memory>
#include <thread>

namespace {

// One order line to type. The barcode picks between the two seeded items: enter() takes A1 for
// "A1" and B2 for anything else. {"A1", 10, 5} is ten pieces at 5.00, a line total of 50.
struct Line {
    QString barcode;
    double qty = 1;
    double price = 100;
};

} // namespace

Q_DECLARE_METATYPE(Line)
Q_DECLARE_METATYPE(QList<Line>)

// The purchase order entered as its screen enters it. Items "A1" and "B2",
// company VAT 5 %, the supplier "Supplier One" (WhatsApp 971500000001).
class TestPurchaseOrder : public QObject {
    Q_OBJECT
public:
    explicit TestPurchaseOrder(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Built on the fixture's DataModule and prompter, so it is made after f_ and released before
    // it.
    std::unique_ptr<PurchaseOrder> po_;
    QTemporaryDir dir_;
    qint64 supplier_ = 0, store_ = 0, a1_ = 0, b2_ = 0;

    DataModule& dm() { return f_->dm(); }
    Dataset& lines() { return dm().PO_Details; }
    Dataset& header() { return dm().PO_MAIN; }
    ScriptedPrompter& prompter() { return f_->prompter(); }
    QString lastInfo()
    {
        const QStringList t = prompter().texts(ScriptedPrompter::Kind::Info);
        return t.isEmpty() ? QString() : t.last();
    }
    double number(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params).toDouble(); }
    // Reads the stored order, not the header dataset. The column name is put into the SQL text,
    // since names cannot be bound; the order id is bound.
    double headerValue(const char* column)
    {
        return number(QStringLiteral("SELECT {%1} FROM {PurchaseOrderMain} WHERE {Purchase_Main_Id} = ?").arg(QString::fromLatin1(column)),
                      {po_->current()});
    }
    // One value per line of the current order, sorted by Lineno, which is what the expected lists
    // are written against; an order without lines gives an empty list.
    QList<double> lineValues(const QString& column)
    {
        QList<double> out;
        for (const QVariantList& r : RuleUtil::allRows(f_->db(),
                                                       QStringLiteral("SELECT {%1} FROM {PurchaseOrderDetails} WHERE {Purchase_Main_ID} = ? "
                                                                      "ORDER BY {Lineno}").arg(column),
                                                       {po_->current()}, 1))
            out << r[0].toDouble();
        return out;
    }

    // Stores an item with stock 0, which lets receivedQuantities() expect a stock sum of 0, and
    // returns its id. The barcode also forms both names: "A1" gives "ITEM A1".
    qint64 item(const QString& barcode)
    {
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Qty"), 0.0},
                                                       {QStringLiteral("Unit_Prince"), 1.0}});
    }

    // A new order with the lines, each stored as the grid stores it.
    qint64 enter(const QList<Line>& ls)
    {
        const auto made = po_->newOrder();
        if (!made)
            return 0;
        for (const Line& l : ls) {
            // Adds the item first and then overwrites quantity and price on the line addItem()
            // leaves current. A refused item returns 0, which makes a QVERIFY around enter() fail.
            if (po_->addItem(l.barcode == u"A1" ? a1_ : b2_) != Document::Result::Done)
                return 0;
            lines().edit();
            lines().field(QStringLiteral("Qty")).setValue(l.qty);
            lines().field(QStringLiteral("Unit_Prince")).setValue(l.price);
            lines().post();
        }
        return made->id;
    }

    void storeHeader(std::initializer_list<std::pair<const char*, QVariant>> values)
    {
        header().edit();
        for (const auto& [field, value] : values)
            header().field(QString::fromLatin1(field)).setValue(value);
        QVERIFY(header().post());
    }

    // Types what is being received into each line, in order.
    void receiving(const QList<double>& qty)
    {
        // Values go to lines by position, from row 0; lines beyond the end of the list keep what
        // they had. Each row is posted before moving to the next.
        for (int row = 0; row < qty.size(); ++row) {
            lines().moveTo(row);
            lines().edit();
            lines().field(QStringLiteral("QtyReceiving")).setValue(qty[row]);
            QVERIFY(lines().post());
        }
    }

    QList<QStringList> outbox()
    {
        QList<QStringList> rows;
        for (const QVariantList& r : RuleUtil::allRows(dm().CompanyADO, QStringLiteral("SELECT {WhatsAppNo}, {fliename} FROM {WhatsAppSend} ORDER BY {Lineno}"), {}, 2))
            rows << QStringList{r[0].toString(), r[1].toString()};
        return rows;
    }

    // A home of its own per case, so each case starts with an empty Documents folder.
    QString documents()
    {
        // Characters other than letters, digits and hyphens in the test and row names become
        // underscores: the row "supplier with number" of sent() gives
        // home-sent-supplier_with_number.
        const QString home = dir_.filePath(QStringLiteral("home-%1-%2")
                                               .arg(QString::fromLatin1(QTest::currentTestFunction()),
                                                    QString::fromLatin1(QTest::currentDataTag()))
                                               .replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9-]")), QStringLiteral("_")));
        // On Linux, Qt finds the Documents folder from HOME and from the user-dirs file under
        // XDG_CONFIG_HOME; setting both keeps the machine's real folders out of it. The variables
        // hold for the whole process, so this has to run before anything is sent.
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        return home + QStringLiteral("/Documents");
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        po_ = std::make_unique<PurchaseOrder>(dm(), prompter());
        const qint64 account = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Supplier One")}});
        supplier_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccNo"), account},
                                                                   {QStringLiteral("AccountName"), QStringLiteral("Supplier One")},
                                                                   {QStringLiteral("AccTpey"), 1},
                                                                   {QStringLiteral("PaymentType"), 1},
                                                                   {QStringLiteral("Trnnumber"), QStringLiteral("TRN-9")},
                                                                   {QStringLiteral("WhatsAppNo"), QStringLiteral("971500000001")}});
        store_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        a1_ = item(QStringLiteral("A1"));
        b2_ = item(QStringLiteral("B2"));
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("defualtsotre"), store_}});
        dm().PO_MAIN.open();
    }

    void cleanup()
    {
        po_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ amounts

    // A line of 10 at 5.00 (VAT 5 %: 2.50), header discount 2.
    void amounts_data()
    {
        QTest::addColumn<int>("cash");
        QTest::addColumn<int>("vatType");
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("paid");
        QTest::addColumn<double>("outstanding");
        // 10 x 5.00 is 50; VAT adds 2.50 and the discount takes 2, so the net is 50.50. With cash
        // 0 all of it is paid, with cash 1 all of it is outstanding. VAT type 1 drops the tax: 50
        // - 2 = 48.
        QTest::newRow("cash") << 0 << 0 << 2.5 << 50.5 << 50.5 << 0.0;
        QTest::newRow("credit") << 1 << 0 << 2.5 << 50.5 << 0.0 << 50.5;
        QTest::newRow("out of scope") << 0 << 1 << 0.0 << 48.0 << 48.0 << 0.0;
    }

    void amounts()
    {
        QFETCH(int, cash);
        QFETCH(int, vatType);
        QFETCH(double, vat);
        QFETCH(double, net);
        QFETCH(double, paid);
        QFETCH(double, outstanding);
        // Payment and VAT kind chosen first, as on a new order.
        QVERIFY(enter({}));
        QVERIFY(po_->setPayment(cash));
        QVERIFY(po_->setVatType(vatType));
        QCOMPARE(po_->addItem(a1_), Document::Result::Done);
        lines().edit();
        lines().field(QStringLiteral("Qty")).setValue(10.0);
        lines().field(QStringLiteral("Unit_Prince")).setValue(5.0);
        QVERIFY(lines().post());
        storeHeader({{"discount", 2.0}, {"Roundoff", 0.0}});
        QCOMPARE(lineValues(QStringLiteral("T_Prince")), QList<double>{50.0});
        // On a line vat holds the rate, 5 %, while salestax in the header holds the amount, 2.50;
        // out of scope makes both 0.
        QCOMPARE(lineValues(QStringLiteral("vat")), QList<double>{vatType ? 0.0 : 5.0});
        QCOMPARE(headerValue("salestax"), vat);
        QCOMPARE(headerValue("Net_Amount"), net);
        QCOMPARE(headerValue("paid"), paid);
        QCOMPARE(headerValue("outstanding"), outstanding);
    }

    // "X" on an order with lines: the lines name no supplier any more.
    void supplierOnLines()
    {
        QVERIFY(enter({{"A1", 1, 1}, {"B2", 1, 1}}));
        // The supplier is picked after the lines were entered, so both existing lines must be
        // given the id.
        QVERIFY(po_->pickSupplier(supplier_));
        QCOMPARE(lineValues(QStringLiteral("Suplier_ID")), (QList<double>{double(supplier_), double(supplier_)}));
        // Picking this supplier also turns the order to credit, the 1 that amounts() uses for an
        // unpaid net.
        QCOMPARE(headerValue("cash"), 1.0);
        QVERIFY(po_->cashPurchase());
        QCOMPARE(lineValues(QStringLiteral("Suplier_ID")), (QList<double>{0.0, 0.0}));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Suplier_Name} FROM {PurchaseOrderMain}")).toString(), QStringLiteral("Cash Purchase"));
    }

    // "Supplier Quotaion #" takes no minus sign either.
    void quotationNumberTakesNoSign()
    {
        QVERIFY(enter({}));
        QVERIFY(po_->storeHeaderText(QStringLiteral("invoiceno"), QStringLiteral("77")));
        // The refused text must also leave the stored number alone, which the 77 below shows.
        QVERIFY(!po_->storeHeaderText(QStringLiteral("invoiceno"), QStringLiteral("-77")));
        QCOMPARE(headerValue("invoiceno"), 77.0);
    }

    // ------------------------------------------------------------ receiving

    // Lines of 10 and 5: 4 of the first, then 6 of it and 5 of the second;
    // a press with nothing being received changes nothing but still asks.
    void receivedQuantities()
    {
        QVERIFY(enter({{"A1", 10, 5}, {"B2", 5, 2}}));
        // Still to come is ordered less received: 10 - 4 = 6 and 5 - 0 = 5, so the header shows 4
        // received and 11 open. QtyReceiving must fall back to 0, or the next press would take the
        // same 4 in again.
        receiving({4, 0});
        QVERIFY(po_->receive());
        QCOMPARE(lastInfo(), QStringLiteral("Finish Qty Receving"));
        QCOMPARE(lineValues(QStringLiteral("QtyReceived")), (QList<double>{4, 0}));
        QCOMPARE(lineValues(QStringLiteral("QtyReceiving")), (QList<double>{0, 0}));
        QCOMPARE(lineValues(QStringLiteral("QtyNet")), (QList<double>{6, 5}));
        QCOMPARE(headerValue("QtyReceived"), 4.0);
        QCOMPARE(headerValue("QtyNet"), 11.0);

        // Pressed again with nothing typed: asks, adds nothing.
        prompter().clear();
        QVERIFY(po_->receive());
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{QStringLiteral("Are you sure to Recive")});
        QCOMPARE(lineValues(QStringLiteral("QtyReceived")), (QList<double>{4, 0}));

        // Added to the 4 and 0 already received, this makes 10 and 5, the full order, and leaves
        // nothing open.
        receiving({6, 5});
        QVERIFY(po_->receive());
        QCOMPARE(lineValues(QStringLiteral("QtyReceived")), (QList<double>{10, 5}));
        QCOMPARE(lineValues(QStringLiteral("QtyNet")), (QList<double>{0, 0}));
        QCOMPARE(headerValue("TotalQty"), 15.0);
        QCOMPARE(headerValue("QtyReceived"), 15.0);
        QCOMPARE(headerValue("QtyNet"), 0.0);
        // Nothing moved in stock or in the ledger.
        QCOMPARE(number(QStringLiteral("SELECT SUM({Qty}) FROM {Stock}")), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection}")), 0.0);
    }

    // Two workstations press "Recived" on the same order at once: the 4
    // being received is taken in once.
    void receivedOnceByTwoWorkstations()
    {
        const qint64 order = enter({{"A1", 10, 5}});
        // Whether the two calls overlap depends on timing, so the race is run several times; each
        // round starts from the same stored quantities.
        const int rounds = backend_ == u"postgres" ? 20 : 5;
        for (int round = 0; round < rounds; ++round) {
            f_->exec(QStringLiteral("UPDATE {PurchaseOrderDetails} SET {QtyReceiving} = 4, {QtyReceived} = 0"));
            // Both threads open their connection first and then wait here for each other, so that
            // the calls of takeIn() start as close together as possible.
            std::latch start(2);
            QList<bool> taken{false, false};
            auto work = [&](int n) {
                // A Qt SQL connection belongs to the thread that opened it, so each worker makes
                // its own, under a name unique to worker and round.
                auto c = f_->database().connect(QStringLiteral("ws%1-%2").arg(n).arg(round));
                start.arrive_and_wait();
                taken[n] = PurchaseOrder::takeIn(*c, order);
            };
            std::thread a(work, 0), b(work, 1);
            a.join();
            b.join();
            // Both callers report success, also the one that finds nothing left to take. The
            // quantities tell the cases apart: taken in twice, the line would read 8 received and
            // 2 open, not 4 and 6.
            QCOMPARE(taken, (QList<bool>{true, true}));
            QCOMPARE(number(QStringLiteral("SELECT {QtyReceived} FROM {PurchaseOrderDetails} WHERE {Purchase_Main_ID} = ?"), {order}), 4.0);
            QCOMPARE(number(QStringLiteral("SELECT {QtyNet} FROM {PurchaseOrderMain} WHERE {Purchase_Main_Id} = ?"), {order}), 6.0);
        }
    }

    // Cancelled, or on a locked order: nothing received.
    void receiveRefused_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("locked");
        // The cancelled row says no to the question. The locked row says yes, so there the refusal
        // has to come from the lock.
        QTest::newRow("cancelled") << false << false;
        QTest::newRow("locked") << true << true;
    }

    void receiveRefused()
    {
        QFETCH(bool, confirm);
        QFETCH(bool, locked);
        const qint64 order = enter({{"A1", 10, 5}});
        receiving({4});
        if (locked) {
            // Save1 = 1 marks the order as locked. It is written by SQL, past the datasets, so the
            // order is stood on again before the press.
            f_->exec(QStringLiteral("UPDATE {PurchaseOrderMain} SET {Save1} = 1 WHERE {Purchase_Main_Id} = ?"), {order});
            QVERIFY(po_->standOn(order));
        }
        prompter().queueAnswer(confirm);
        QVERIFY(!po_->receive());
        QCOMPARE(lineValues(QStringLiteral("QtyReceived")), QList<double>{0});
        QCOMPARE(po_->addItem(b2_), locked ? Document::Result::Stopped : Document::Result::Done);
    }

    // ------------------------------------------------------------ deleting

    // "All" on an order with VAT 2.50 and round-off 1: the net is the round-off.
    void deleteAllEmptiesEverySum()
    {
        QVERIFY(enter({{"A1", 10, 5}}));
        // Receiving 3 of the 10 gives QtyReceived 3 and QtyNet 7, so the zeros expected after
        // deleting are a change and not the starting values.
        receiving({3});
        QVERIFY(po_->receive());
        storeHeader({{"Roundoff", 1.0}});
        QCOMPARE(headerValue("salestax"), 2.5);
        QVERIFY(po_->deleteAll());
        QCOMPARE(lineValues(QStringLiteral("Qty")), QList<double>{});
        for (const char* column : {"Total_Amount", "salestax", "TotalQty", "QtyReceived", "QtyNet", "ForgenAmount"})
            QCOMPARE(headerValue(column), 0.0);
        // With the line sums at 0, the round-off of 1 is all that is left of the net.
        QCOMPARE(headerValue("Net_Amount"), 1.0);
    }

    // "One": the header sums what is left, also when nothing is.
    void deleteLineSumsWhatIsLeft()
    {
        QVERIFY(enter({{"A1", 10, 5}, {"B2", 2, 10}}));
        // Rows count from 0, so this is the B2 line worth 20. Without it the total goes from 70 to
        // A1's 50, with 2.50 VAT and 10 pieces.
        lines().moveTo(1);
        QVERIFY(po_->deleteLine());
        QCOMPARE(headerValue("Total_Amount"), 50.0);
        QCOMPARE(headerValue("salestax"), 2.5);
        QCOMPARE(headerValue("TotalQty"), 10.0);
        // No moveTo() is needed here: the A1 line is the one left, and deleting it must bring the
        // sums to 0 and not leave the last values standing.
        QVERIFY(po_->deleteLine());
        QCOMPARE(headerValue("Total_Amount"), 0.0);
        QCOMPARE(headerValue("Net_Amount"), 0.0);
        QCOMPARE(headerValue("TotalQty"), 0.0);
    }

    // ------------------------------------------------------------ lines from elsewhere

    // The minimum-quantity list's double click adds the item of exactly that
    // barcode, also when another item's barcode starts with it and comes first.
    void reorderListAddsExactItem_data()
    {
        QTest::addColumn<QString>("clicked");
        QTest::addColumn<QStringList>("lineBarcodes");
        QTest::newRow("12 beside 123") << "12" << QStringList{QStringLiteral("12")};
        QTest::newRow("123") << "123" << QStringList{QStringLiteral("123")};
        QTest::newRow("unknown") << "99" << QStringList{};
    }

    void reorderListAddsExactItem()
    {
        QFETCH(QString, clicked);
        QFETCH(QStringList, lineBarcodes);
        // 123 is stored before 12, so a lookup by the start of the barcode would meet the wrong
        // item first.
        item(QStringLiteral("123"));
        item(QStringLiteral("12"));
        QVERIFY(enter({}));
        QCOMPARE(po_->addFromReorderList(clicked), !lineBarcodes.isEmpty());
        QStringList barcodes;
        for (const QVariantList& r : RuleUtil::allRows(f_->db(), QStringLiteral("SELECT {barcode} FROM {PurchaseOrderDetails}"), {}, 1))
            barcodes << r[0].toString();
        QCOMPARE(barcodes, lineBarcodes);
    }

    // The tab's lists show the current line's own item, whatever its barcode's
    // letters; a line without item empties them.
    void historyListsFollowTheLine()
    {
        // The two codes differ in their last character alone. Their history rows carry the numbers
        // 41 and 61 for AB1, 42 and 62 for AB2, so a mixed-up lookup shows as a wrong number.
        for (const QString& code : {QStringLiteral("AB1"), QStringLiteral("AB2")}) {
            item(code);
            f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("barcode"), code},
                                                              {QStringLiteral("Suplier_ID"), supplier_},
                                                              {QStringLiteral("Purchase_Main_ID"), code == u"AB1" ? 41 : 42},
                                                              {QStringLiteral("Unit_Prince"), 7.0}});
            f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Barcode"), code},
                                                           {QStringLiteral("Demand_Main_ID"), code == u"AB1" ? 61 : 62},
                                                           {QStringLiteral("Qty"), 3.0}});
        }
        QVERIFY(enter({}));
        QVERIFY(po_->pickSupplier(supplier_));
        QVERIFY(po_->addFromReorderList(QStringLiteral("AB1")));
        QVERIFY(po_->addFromReorderList(QStringLiteral("AB2")));
        for (int row : {0, 1}) {
            lines().moveTo(row);
            // The lists are asked for again after each move, then read. Row 0 expects 41 and 61,
            // row 1 expects 42 and 62.
            po_->showLineHistory();
            QCOMPARE(po_->purchaseHistory.recordCount(), 1);
            QCOMPARE(po_->purchaseHistory.field(QStringLiteral("Purchase_Main_ID")).asInteger(), 41 + row);
            QCOMPARE(po_->customerOrders.recordCount(), 1);
            QCOMPARE(po_->customerOrders.field(QStringLiteral("Demand_Main_ID")).asInteger(), 61 + row);
        }
        QVERIFY(po_->deleteAll());
        po_->showLineHistory();
        // The list may be closed or open without rows; both count as emptied.
        QVERIFY(!po_->purchaseHistory.isActive() || po_->purchaseHistory.isEmpty());
    }

    // ------------------------------------------------------------ print and send

    void printed()
    {
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")},
                        {QStringLiteral("address1"), QStringLiteral("4 Quay Street")},
                        {QStringLiteral("phone"), QStringLiteral("04 555 0101")},
                        {QStringLiteral("email"), QStringLiteral("shop@example.com")},
                        {QStringLiteral("TrnNumber"), QStringLiteral("100-200")}});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("o.pdf"));
        QCOMPARE(printPurchaseOrder(dm(), true, InvoiceOutput::Pdf, pdf), InvoicePrintResult::Nothing);
        const qint64 id = enter({{"A1", 10, 5}, {"B2", 3, 4.25}});
        QCOMPARE(id, 1);  // a fresh database: the golden text names order 1
        QVERIFY(po_->pickSupplier(supplier_));
        // The printed text is compared with a stored one, so the number and both dates are fixed;
        // a date taken from the clock would change the text from one day to the next.
        storeHeader({{"invoiceno", 7788},
                     {"discount", 2.0},
                     {"Date", QDateTime(QDate(2026, 3, 14), QTime(0, 0))},
                     {"EntryDate", QDateTime(QDate(2026, 3, 20), QTime(0, 0))}});
        QCOMPARE(printPurchaseOrder(dm(), true, InvoiceOutput::Pdf, pdf), InvoicePrintResult::Saved);
        const QString text = pdfLines(pdf).join(QLatin1Char('\n')) + QLatin1Char('\n');
        compareGolden(QStringLiteral(STORVANE_PURCHASING_GOLDEN_DIR), QStringLiteral("purchase-order.txt"), text);
    }

    // "Send": the PDF stays in the Documents folder either way; only a
    // supplier's number is queued.
    void sent_data()
    {
        QTest::addColumn<bool>("named");
        QTest::addColumn<QString>("whatsApp");
        QTest::addColumn<bool>("queued");
        QTest::newRow("supplier with number") << true << "971500000001" << true;
        QTest::newRow("supplier without number") << true << "" << false;
        QTest::newRow("cash order") << false << "" << false;
    }

    void sent()
    {
        QFETCH(bool, named);
        QFETCH(QString, whatsApp);
        QFETCH(bool, queued);
        // documents() changes the environment as well as returning the path, so it runs before
        // send() looks for the folder. The folder is new and has to be made.
        const QString folder = documents();
        QVERIFY(QDir().mkpath(folder));
        // The number is replaced before the supplier is picked, so the order cannot pick up the
        // one from init().
        f_->exec(QStringLiteral("UPDATE {AccountsList} SET {WhatsAppNo} = ? WHERE {Id} = ?"), {whatsApp, supplier_});
        const qint64 id = enter({{"A1", 1, 1}});
        if (named)
            QVERIFY(po_->pickSupplier(supplier_));
        prompter().clear();
        // send() returns whether a message was queued, not whether the PDF was written; the file
        // is checked by itself below.
        QCOMPARE(PurchaseOrderSend(dm(), prompter()).send(true), queued);
        const QString path = folder + QStringLiteral("/Purchase Oreder # ") + QString::number(id) + QStringLiteral(".pdf");
        QVERIFY(QFile::exists(path));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm),
                 (QStringList{QStringLiteral("Are you sure to Send to WhatsApp"), QStringLiteral("Send to Customer WhatsApp ")}));
        if (queued) {
            // The queue row holds the number with @c.us added and the full path of the PDF, not
            // its contents.
            QCOMPARE(outbox(), (QList<QStringList>{{QStringLiteral("971500000001@c.us"), path}}));
        } else {
            QCOMPARE(outbox(), QList<QStringList>{});
            QCOMPARE(lastInfo(), QStringLiteral("WhtatApp Number not define then customer data"));
        }
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPurchaseOrder)
#include "tst_purchaseorder.moc"
