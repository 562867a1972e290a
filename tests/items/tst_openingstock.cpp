/*
 * Checks that closing an opening stock document moves its lines into the item, store and serial
 * number tables exactly once, or changes nothing there at all. A test builds an open document with
 * document(), line() and serial(), closes it through updateStock, and then reads single values
 * back or compares snapshots of the tables taken before and after. The close is also driven by a
 * user who declines, by a second connection that interferes, by failing writes and by four worker
 * processes, which run closingWorker below. The other tests cover the line to check, the changes a
 * closed document refuses and the exported workbook.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "openingstock.h"
#include "testdb.h"
#include "workerstation.h"
#include "readback.h"

#include "dberror.h"

#include <QTemporaryDir>
#include <QTest>
#include <functional>
#include <cstdio>
#include <memory>

using Kind = ScriptedPrompter::Kind;
using Result = OpeningStock::CloseResult;

// "Update Stock" on an opening stock document, and what a closed document
// refuses.
class TestOpeningStock : public QObject {
    Q_OBJECT
public:
    explicit TestOpeningStock(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    qint64 item_ = 0;  // AB12: cost 50, price 80, 10 on hand; store 1 holds 4

    // The tables whose contents the snapshots compare. A table that closing also comes to write
    // belongs in this list, or a partial change to it would go unnoticed.
    const QStringList tables{"Stock", "Branch_stock", "StockSub", "BranchStockSub", "Enventorymain",
                             "Enventorydetails", "StockSubInventory"};

    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }
    // A column name cannot be a bound parameter, so it goes into the SQL text, while the barcode
    // is bound. A null in the column reads as 0.
    double itemValue(const QString& barcode, const char* column)
    {
        return value(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Barcode} = ?").arg(QLatin1String(column)), {barcode})
            .toDouble();
    }
    // A new document is open, with save 0, and gets its lines afterwards because they need its id.
    qint64 document(qint64 store, const QString& storeName = "MAIN")
    {
        return f_->insertRow("Enventorymain", {{"save", 0}, {"StoreId", store}, {"StoreName", storeName}});
    }
    // Adds a line with usable defaults and returns its id. The cost, price, location and VAT are
    // left out unless the test passes them in more.
    qint64 line(qint64 doc, const QString& barcode, double qty, const QVariantMap& more = {})
    {
        // The store is read back from the document, so a line agrees with its header unless a test
        // overrides it.
        QVariantMap v{{"Enventorymain", doc}, {"barcode", barcode}, {"Qty", qty}, {"Description", barcode + " thing"},
                      {"Sub_Catatory_id", 7}, {"StoreId", value("SELECT {StoreId} FROM {Enventorymain} WHERE "
                                                                "{Enverntoryid} = ?", {doc})}};
        // Inserting a map replaces the values of keys already present, so more wins over the
        // defaults.
        v.insert(more);
        return f_->insertRow("Enventorydetails", v);
    }
    // Ties a serial number to both the document and one of its lines, so the line has to be
    // inserted first.
    void serial(qint64 doc, qint64 ln, const QString& barcode, const QString& number)
    {
        f_->insertRow("StockSubInventory",
                      {{"InventoryMainId", doc}, {"InventoryDetailID", ln}, {"barcode", barcode}, {"productid", number}});
    }
    // Uses the fixture's prompter, so a test can set the answer beforehand and read the questions
    // and messages afterwards.
    Result close(qint64 doc) { return OpeningStock::updateStock(f_->db(), doc, f_->prompter()); }
    // A store or delete refused, silently or with an error.
    static bool refused(const std::function<bool()>& write)
    {
        // The write returns true when it went through. False and DbError both count as refused;
        // another kind of exception is not caught and fails the test.
        try {
            return !write();
        } catch (const DbError&) {
            return true;
        }
    }

private slots:
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // Stores are switched on here, so a test of the other setting has to call setCompany again
        // before it closes.
        f_->setCompany({{"stores", true}});
        item_ = f_->insertRow("Stock", {{"Barcode", "AB12"}, {"Arabic_Name", "AB THING"}, {"Unit_Prince", 50.0},
                                        {"Sales_Price", 80.0}, {"wholesaleprice", 70.0}, {"Qty", 10.0},
                                        {"Qty_Enventory", 0.0}, {"VAT", 5.0}});
        // Store 1 holds only 4 of the 10 on hand, so the item's total and the store's can be told
        // apart after a close.
        f_->insertRow("Branch_stock", {{"branchid", 1}, {"Barcode", "AB12"}, {"Qty", 4.0}, {"Unit_Prince", 50.0}});
    }
    void cleanup() { f_.reset(); }

    void closingMovesEveryLineOnce()
    {
        const qint64 doc = document(1);
        // The two lines of AB12 differ in cost, price, location and VAT, to show which of them
        // each field is taken from.
        line(doc, "AB12", 2, {{"Cost_Price", 40.0}, {"Sales_Price", 90.0}, {"location", "A1"}, {"VAT", 0.0}});
        line(doc, "AB12", 3, {{"Cost_Price", 0.0}, {"Sales_Price", 95.0}, {"location", "A2"}, {"VAT", 15.0}});
        // An item not in stock yet, with its barcode in small letters. The checks below find it as
        // NW1, as do its serial numbers, three for a quantity of 3.
        const qint64 phone = line(doc, "nw1", 3, {{"Cost_Price", 100.0}, {"Sales_Price", 150.0}});
        for (const char* n : {"S1", "S2", "S3"})
            serial(doc, phone, "NW1", n);

        QCOMPARE(close(doc), Result::Closed);
        // One question for the whole document, however many lines it has.
        QCOMPARE(f_->prompter().texts(Kind::Confirm), QStringList{"Are You Sure to Close Inventory"});

        // Two lines of one item add up; the last line's prices win, a zero
        // cost does not wipe the item's.
        QCOMPARE(itemValue("AB12", "Qty"), 15.0);
        // The opening quantity is counted apart from the stock on hand: it goes from 0 to 2 + 3 =
        // 5, while the stock goes from 10 to 15.
        QCOMPARE(itemValue("AB12", "Qty_Enventory"), 5.0);
        QCOMPARE(itemValue("AB12", "Unit_Prince"), 40.0);
        QCOMPARE(itemValue("AB12", "Sales_Price"), 95.0);
        // The first line's VAT of 0 and the second's 15 leave 15, as the later line decides.
        QCOMPARE(itemValue("AB12", "VAT"), 15.0);
        // A new item, stored as items are.
        QCOMPARE(itemValue("NW1", "Qty"), 3.0);
        QCOMPARE(itemValue("NW1", "Qty_Enventory"), 3.0);
        QCOMPARE(itemValue("NW1", "Unit_Prince"), 100.0);
        QCOMPARE(value("SELECT {Sub_Catagory_Name} FROM {Stock} WHERE {Barcode} = 'NW1'").toString(), QString("NW1 THING"));

        // The store's own 4 grows by the same 5 to 9, and its location is that of the last line.
        QCOMPARE(value("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = 1 AND {Barcode} = 'AB12'").toDouble(), 9.0);
        QCOMPARE(value("SELECT {location} FROM {Branch_stock} WHERE {branchid} = 1 AND {Barcode} = 'AB12'").toString(),
                 QString("A2"));
        QCOMPARE(value("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = 1 AND {Barcode} = 'NW1'").toDouble(), 3.0);
        // One row for AB12 and one for NW1: the second line of AB12 has to add to the existing row
        // and not insert another.
        QCOMPARE(value("SELECT COUNT(*) FROM {Branch_stock}").toInt(), 2);

        // Each serial number takes its cost from its line, and the document's number stands where
        // the supplier's name would be.
        QCOMPARE(value("SELECT COUNT(*) FROM {StockSub} WHERE {barcode} = 'NW1' AND {CostPrice} = 100 "
                       "AND {SupplierName} = ?",
                       {QStringLiteral("Enventory # %1").arg(doc)})
                     .toInt(),
                 3);
        QCOMPARE(value("SELECT COUNT(*) FROM {BranchStockSub} WHERE {barcode} = 'NW1' AND {BranchID} = 1").toInt(), 3);
        QVERIFY(OpeningStock::isClosed(f_->db(), doc));

        // Closing again adds nothing.
        const QStringList after = snapshot(f_->db(), tables);
        QCOMPARE(close(doc), Result::Stopped);
        QCOMPARE(snapshot(f_->db(), tables), after);
    }

    void pricesFromTheLine_data()
    {
        QTest::addColumn<QVariant>("lineCost");
        QTest::addColumn<QVariant>("linePrice");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("wholesale");

        // A cost or price of 0 and a missing one are treated alike: the item keeps 50 and 80. The
        // wholesale price stays 70 in each case, as the line says nothing about it.
        QTest::newRow("line cost 0 keeps the item's") << QVariant(0.0) << QVariant(0.0) << 50.0 << 80.0 << 70.0;
        QTest::newRow("blank prices keep the item's") << QVariant() << QVariant() << 50.0 << 80.0 << 70.0;
        QTest::newRow("line cost 40 gives 40") << QVariant(40.0) << QVariant(60.0) << 40.0 << 60.0 << 70.0;
    }
    void pricesFromTheLine()
    {
        QFETCH(QVariant, lineCost);
        QFETCH(QVariant, linePrice);
        QFETCH(double, cost);
        QFETCH(double, price);
        QFETCH(double, wholesale);
        const QDateTime expiry(QDate(2027, 1, 31), QTime(0, 0));
        // AB12 is the only item at this point, so no WHERE is needed. The line carries no expiry
        // date, and closing must not clear the one the item has.
        f_->exec("UPDATE {Stock} SET {expirydate} = ?", {expiry});

        const qint64 doc = document(1);
        line(doc, "AB12", 1, {{"Cost_Price", lineCost}, {"Sales_Price", linePrice}});
        QCOMPARE(close(doc), Result::Closed);
        QCOMPARE(itemValue("AB12", "Unit_Prince"), cost);
        QCOMPARE(itemValue("AB12", "Sales_Price"), price);
        QCOMPARE(itemValue("AB12", "wholesaleprice"), wholesale);
        QCOMPARE(value("SELECT {expirydate} FROM {Stock}").toDateTime().date(), expiry.date());
        // The store's row ends with the same cost as the item, also when that cost was kept and
        // not taken from the line.
        QCOMPARE(value("SELECT {Unit_Prince} FROM {Branch_stock} WHERE {branchid} = 1").toDouble(), cost);
    }

    void refusals_data()
    {
        QTest::addColumn<bool>("stores");
        QTest::addColumn<qint64>("store");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");

        // The prompter would say yes here, so the refusal comes from the missing store and not
        // from the answer.
        QTest::newRow("no store while stores are kept") << true << qint64(0) << true << int(Result::Refused)
                                                        << "Please select store";
        // Declining is no error: the result is Cancelled, and no message is shown.
        QTest::newRow("not confirmed") << true << qint64(1) << false << int(Result::Cancelled) << "";
    }
    void refusals()
    {
        QFETCH(bool, stores);
        QFETCH(qint64, store);
        QFETCH(bool, answer);
        QFETCH(int, result);
        QFETCH(QString, message);
        f_->setCompany({{"stores", stores}});
        const qint64 doc = document(store);
        line(doc, "AB12", 2);
        f_->prompter().setDefaultAnswer(answer);
        const QStringList before = snapshot(f_->db(), tables);
        QCOMPARE(int(close(doc)), result);
        // The document's own table is among those compared, so it also has to stay open.
        QCOMPARE(snapshot(f_->db(), tables), before);
        QCOMPARE(f_->prompter().texts(Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // The store is checked again inside the transaction: another workstation
    // may clear it while this user reads the confirmation.
    void storeTakenAwayWhileConfirming()
    {
        struct ClearingPrompter : ScriptedPrompter {
            std::function<void()> meanwhile;
            bool confirm(const QString& text) override
            {
                // Runs the other workstation's write before the answer is given, which places it
                // after the first look at the store and before the stock is written.
                meanwhile();
                return ScriptedPrompter::confirm(text);
            }
        } prompter;
        const qint64 doc = document(1);
        line(doc, "AB12", 2);
        auto other = f_->database().connect("other");
        // Set only once the second connection exists, since the lambda uses it. It clears the
        // store of every document, and there is only one.
        prompter.meanwhile = [&] {
            other->execWrite(other->dialect().expandNames("UPDATE {Enventorymain} SET {StoreId} = 0")).finish();
        };
        // Enventorymain is left out, because the other connection changes it on purpose. The stock
        // tables must not change.
        const QStringList before = snapshot(f_->db(), {"Stock", "Branch_stock", "StockSub", "BranchStockSub"});
        // close() would use the fixture's prompter, so updateStock is called directly with the one
        // that interferes.
        QCOMPARE(OpeningStock::updateStock(f_->db(), doc, prompter), Result::Refused);
        QCOMPARE(prompter.texts(Kind::Info), QStringList{"Please select store"});
        QCOMPARE(snapshot(f_->db(), {"Stock", "Branch_stock", "StockSub", "BranchStockSub"}), before);
        QVERIFY(!OpeningStock::isClosed(f_->db(), doc));
    }

    // Four workstations close opening stock documents of the same new item
    // at once: one item holds every quantity, one store row too.
    void newItemAtFourWorkstations()
    {
        Workers workers;
        for (int i = 0; i < 4; ++i) {
            const qint64 doc = document(1);
            // The quantities 1, 2, 3 and 4 add up to 10, so a close that overwrote another's
            // quantity instead of adding to it would leave less.
            line(doc, "nw1", i + 1, {{"Cost_Price", 10.0}});
            // A started worker waits until it is let go, so all four documents exist before the
            // first close begins.
            workers.start(f_->database().params(), {QString::number(doc)});
        }
        QString why;
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        // Each worker has to succeed: the ones that find NW1 already inserted must add to it and
        // not fail on it.
        for (const Workers::Ending& e : workers.finish())
            QVERIFY2(e.code == 0, qPrintable(e.messages));
        QCOMPARE(value("SELECT COUNT(*) FROM {Stock} WHERE {Barcode} = 'NW1'").toInt(), 1);
        QCOMPARE(itemValue("NW1", "Qty"), 10.0);
        QCOMPARE(itemValue("NW1", "Qty_Enventory"), 10.0);
        // Counted over all stores, so a second row for the item would show up even under another
        // store.
        QCOMPARE(value("SELECT COUNT(*) FROM {Branch_stock} WHERE {Barcode} = 'NW1'").toInt(), 1);
        QCOMPARE(value("SELECT {Qty} FROM {Branch_stock} WHERE {Barcode} = 'NW1'").toDouble(), 10.0);
    }

    void withoutStoresStoreZero()
    {
        f_->setCompany({{"stores", false}});
        // Store 0 is refused while stores are kept but has to be accepted here.
        const qint64 doc = document(0, "");
        line(doc, "AB12", 2);
        QCOMPARE(close(doc), Result::Closed);
        // init() made a row for store 1 only, so this row is new and holds just the line's 2, not
        // 4 + 2.
        QCOMPARE(value("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = 0").toDouble(), 2.0);
    }

    // A line without quantity is reported while there is nothing worse. Once a line without cost
    // exists that one is returned instead, although it was added later.
    void lineToCheckPrefersZeroCost()
    {
        const qint64 doc = document(1);
        line(doc, "AB12", 2, {{"Cost_Price", 5.0}});
        const qint64 noQty = line(doc, "AB12", 0, {{"Cost_Price", 5.0}});
        QCOMPARE(OpeningStock::lineToCheck(f_->db(), doc), std::optional<qint64>(noQty));
        // No cost is given at all, which counts the same as a cost of 0.
        const qint64 noCost = line(doc, "AB12", 1);
        QCOMPARE(OpeningStock::lineToCheck(f_->db(), doc), std::optional<qint64>(noCost));
    }

    // Every way the screen changes a document's rows is refused once it
    // is closed.
    void closedDocumentRefusesEveryChange()
    {
        DataModule& dm = f_->dm();
        const qint64 doc = document(1);
        const qint64 ln = line(doc, "AB12", 2, {{"Cost_Price", 5.0}});
        serial(doc, ln, "AB12", "X1");
        QCOMPARE(close(doc), Result::Closed);
        const QStringList before = snapshot(f_->db(), tables);

        // The rows were inserted past the datasets, so these are reopened to see them. The
        // document has to be located before its lines are opened, since the lines shown are those
        // of the current document.
        dm.Enventory_Main.close();
        dm.Enventory_Main.open();
        QVERIFY(dm.Enventory_Main.locate("Enverntoryid", doc));
        dm.Enventory_Detaisl.close();
        dm.Enventory_Detaisl.open();
        QVERIFY(!dm.Enventory_Detaisl.isEmpty());

        QVERIFY(!OpeningStock::takeStore(dm, StoreChoice{2, "BACK"}));
        QVERIFY(!OpeningStock::addNewItem(dm, NewItemLine{}));

        dm.Enventory_Detaisl.edit();
        dm.Enventory_Detaisl.field("Qty").setValue(99.0);
        // After a refused post the dataset is still in the middle of the edit, so cancel() has to
        // follow before the next attempt.
        QVERIFY(refused([&] { return dm.Enventory_Detaisl.post(); }));
        dm.Enventory_Detaisl.cancel();
        // The result is not checked, because the lambda returns true whenever remove() does not
        // throw. Whether the line survived is shown by the snapshot at the end.
        refused([&] { dm.Enventory_Detaisl.remove(); return true; });
        // store() gives back a null value when nothing was stored, which is turned into the false
        // that refused() expects.
        QVERIFY(refused([&] {
            return !CoreFixture::store(dm.Enventory_Detaisl, {{"barcode", "AB12"}, {"Qty", 1.0}}, "lineno").isNull();
        }));
        dm.Enventory_Detaisl.cancel();

        dm.StockSubInventory.close();
        dm.StockSubInventory.open();
        QVERIFY(refused([&] {
            return !CoreFixture::store(dm.StockSubInventory, {{"productid", "X2"}, {"InventoryMainId", doc}}, "Lineno")
                        .isNull();
        }));
        dm.StockSubInventory.cancel();

        dm.Enventory_Main.edit();
        // Setting save back to 0 would reopen the document and let it be closed, and counted, a
        // second time.
        dm.Enventory_Main.field("save").setValue(0);
        QVERIFY(refused([&] { return dm.Enventory_Main.post(); }));
        dm.Enventory_Main.cancel();

        QCOMPARE(close(doc), Result::Stopped);
        QCOMPARE(snapshot(f_->db(), tables), before);
    }

    // "Export" writes the printed document's lines as a workbook; the costs
    // only for whom may see them.
    void exportedWorkbook_data()
    {
        QTest::addColumn<bool>("withCost");
        QTest::addColumn<QStringList>("expected");
        // The first Total is quantity times sales price, 2 * 90 = 180 and 1.5 * 20 = 30; the
        // second uses the cost, 2 * 40 = 80 and 1.5 * 10 = 15. Without costs both cost columns are
        // gone, headings included, and not just left blank. A line with no location still has its
        // last cell, hence the closing bar.
        QTest::newRow("with costs") << true
                                    << QStringList{"S/No.|Part No.|Item Name|Qty|S Price|P Price|Total|Total|Location",
                                                   "1|AB12|AB12 thing|2|90|40|180|80|A1",
                                                   "2|CD34|CD34 thing|1.5|20|10|30|15|"};
        QTest::newRow("without costs") << false
                                       << QStringList{"S/No.|Part No.|Item Name|Qty|S Price|Total|Location",
                                                      "1|AB12|AB12 thing|2|90|180|A1",
                                                      "2|CD34|CD34 thing|1.5|20|30|"};
    }
    void exportedWorkbook()
    {
        QFETCH(bool, withCost);
        QFETCH(QStringList, expected);
        DataModule& dm = f_->dm();
        const qint64 doc = document(1);
        line(doc, "AB12", 2, {{"Cost_Price", 40.0}, {"Sales_Price", 90.0}, {"location", "A1"}});
        // CD34 is not in stock, so its name can only come from the line.
        line(doc, "CD34", 1.5, {{"Cost_Price", 10.0}, {"Sales_Price", 20.0}});
        document(1);  // a later document whose lines must not show
        dm.Enventory_Main.close();
        dm.Enventory_Main.open();
        // The document made last is another one, so the right one has to be made current before
        // its lines are opened and exported.
        QVERIFY(dm.Enventory_Main.locate("Enverntoryid", doc));
        dm.Enventory_Detaisl.close();
        dm.Enventory_Detaisl.open();

        QTemporaryDir dir;
        const QString path = dir.filePath("Inventory.xlsx");
        OpeningStock::exportLines(dm, path, withCost);
        QStringList got;
        for (const QStringList& row : workbookCells(path))
            got << row.join('|');
        QCOMPARE(got, expected);
    }

    void failureAtEveryWriteLeavesEverything()
    {
        const qint64 doc = document(1);
        line(doc, "AB12", 2, {{"Cost_Price", 40.0}});
        // One item in stock, one new item and two serial numbers give the close writes of several
        // kinds, each of which may be the one that fails.
        const qint64 phone = line(doc, "NW1", 2, {{"Cost_Price", 100.0}});
        serial(doc, phone, "NW1", "S1");
        serial(doc, phone, "NW1", "S2");
        const int failures = failEveryWrite(f_->db(), tables, [&] { return close(doc) == Result::Failed; });
        // A lower bound, so the test cannot pass by having made hardly any write fail.
        QVERIFY(failures >= 8);
        // The failures must not leave the document stuck: in the end it has been closed.
        QVERIFY(OpeningStock::isClosed(f_->db(), doc));
    }
};

// Another workstation: closes the opening stock document it is given once
// every worker is let go. Exits 0 when closed, its messages on its error
// channel.
static int closingWorker(const QStringList& arguments)
{
    // The worker has its own connection and prompter, as it shares nothing with the test but the
    // database.
    Connection c(QStringLiteral("worker"));
    // The database is opened before waiting, so the time this takes does not spread out the closes
    // that are meant to collide. The code 101 tells a failed opening from a close that did not
    // succeed, which gives 1.
    if (!openWorkerDatabase(c, arguments))
        return 101;
    ScriptedPrompter prompter;
    Workers::awaitGo();
    const Result r = OpeningStock::updateStock(c, Workers::args(arguments).value(0).toLongLong(), prompter);
    // Reported whatever the result, so the test can show why a worker ended with a code other than
    // 0.
    reportMessages(prompter);
    return r == Result::Closed ? 0 : 1;
}

// The worker function is named here as well, so the same program can serve as the test or as one
// of its workstations.
STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestOpeningStock, closingWorker)

#include "tst_openingstock.moc"
