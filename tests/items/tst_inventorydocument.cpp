/*
 * Drives InventoryDocument, the opening stock window and InventoryTotals against a fresh database
 * for each test. A document is opened and given a store, then lines are added by barcode and
 * serials are added to the current line, whose quantity follows their number. Checks read both the
 * datasets in the data module and the tables behind them, since a value on screen may not have
 * been stored. Lines need a store on the header and serials need a line, so the order of these
 * calls matters.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "inventorydocument.h"
#include "itemscreens.h"
#include "screens/enventoryscreen.h"
#include "testdb.h"

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;
using Added = InventoryDocument::Added;

// What the opening stock screen does to its document: lines, serials, the
// serial import, and the totals list.
class TestInventoryDocument : public QObject {
    Q_OBJECT
public:
    explicit TestInventoryDocument(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Works on the data module owned by f_. It is declared after f_ so that it is also destroyed
    // before it.
    std::unique_ptr<InventoryDocument> doc_;

    DataModule& dm() { return f_->dm(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }
    QStringList infos() { return f_->prompter().texts(Kind::Info); }
    // A new open document on store 1, shown.
    qint64 openDocument()
    {
        // newInventory() leaves the new header as the current record, so the edit below changes
        // that document.
        const qint64 d = doc_->newInventory();
        Dataset& h = dm().Enventory_Main;
        h.edit();
        h.field("StoreId").setValue(1);
        h.field("StoreName").setValue("MAIN");
        h.post();
        return d;
    }
    // Reads the current line in the dataset. Tests that must know what was stored ask the table
    // through value() as well.
    double lineQty() { return dm().Enventory_Detaisl.field("Qty").asDouble(); }
    // Lists the serials in the order of the dataset. The expected lists depend on that being the
    // order of entry.
    QStringList serialsOfLine()
    {
        QStringList out;
        Dataset& ss = dm().StockSubInventory;
        for (int row = 0; row < ss.recordCount(); ++row)
            out << ss.valueAt(row, "productid").toString();
        return out;
    }

private slots:
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // With stores switched on, a line is refused until the document has a store, which is why
        // openDocument() sets one.
        f_->setCompany({{"stores", true}});
        // Cost 50, sales price 80 and wholesale price 70 differ, so a value copied into the wrong
        // field of the line would show.
        f_->insertRow("Stock", {{"Barcode", "AB12"}, {"Arabic_Name", "AB THING"}, {"Sub_Catagory_id", 7},
                                {"Unit_Prince", 50.0}, {"Sales_Price", 80.0}, {"wholesaleprice", 70.0},
                                {"location", "A1"}, {"VAT", 5.0}});
        doc_ = std::make_unique<InventoryDocument>(dm(), f_->prompter());
        dm().Enventory_Main.open();
        dm().Enventory_Detaisl.open();
        dm().StockSubInventory.open();
    }
    void cleanup()
    {
        destroyItemScreens();  // they hold the data module's datasets
        // The document refers to the data module inside the fixture and must be gone before the
        // fixture is.
        doc_.reset();
        f_.reset();
    }

    void addingLines_data()
    {
        QTest::addColumn<bool>("withStore");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("messages");
        // Blanks around the barcode and its case do not matter: " ab12 " finds AB12.
        QTest::newRow("the item's data") << true << " ab12 " << int(Added::Added) << QStringList{};
        QTest::newRow("no store while stores are kept") << false << "AB12" << int(Added::Refused)
                                                        << QStringList{"Please select Store"};
        QTest::newRow("unknown barcode") << true << "ZZ99" << int(Added::NotFound) << QStringList{"Item Not found"};
        // Nothing typed is answered like an unknown barcode. addSerial() differs: blank input
        // there gives Stopped.
        QTest::newRow("nothing typed") << true << "" << int(Added::NotFound) << QStringList{"Item Not found"};
    }
    void addingLines()
    {
        QFETCH(bool, withStore);
        QFETCH(QString, typed);
        QFETCH(int, result);
        QFETCH(QStringList, messages);
        if (withStore)
            openDocument();
        else
            doc_->newInventory();
        QCOMPARE(int(doc_->addLine(typed)), result);
        QCOMPARE(infos(), messages);
        Dataset& l = dm().Enventory_Detaisl;
        // A refused or unknown barcode must not leave an empty line behind.
        QCOMPARE(l.recordCount(), result == int(Added::Added) ? 1 : 0);
        if (result == int(Added::Added)) {
            QCOMPARE(l.field("barcode").asString(), QString("AB12"));
            QCOMPARE(l.field("Description").asString(), QString("AB THING"));
            // The cost of the line comes from the item's Unit_Prince.
            QCOMPARE(l.field("Cost_Price").asDouble(), 50.0);
            QCOMPARE(l.field("wholesalepeice").asDouble(), 70.0);
            QCOMPARE(l.field("location").asString(), QString("A1"));
            // A new line starts at 0 and not at 1, because its serials are counted from there.
            QCOMPARE(l.field("Qty").asDouble(), 0.0);
            // The store is taken from the document header.
            QCOMPARE(l.field("StoreId").asInteger(), qint64(1));
        }
    }

    // The line's quantity is the count of its serials.
    void serialsCountTheLine()
    {
        openDocument();
        // The document has no line yet, so there is nothing the serial could belong to.
        QCOMPARE(doc_->addSerial("IMEI-1"), Added::Refused);
        QCOMPARE(infos(), QStringList{"There is no Item Inserted"});
        QCOMPARE(doc_->addLine("AB12"), Added::Added);
        for (const char* n : {"IMEI-1", "IMEI-2", " IMEI-3 "})
            QCOMPARE(doc_->addSerial(n), Added::Added);
        // Serials are compared without regard to case, so imei-2 counts as the IMEI-2 entered
        // before.
        QCOMPARE(doc_->addSerial("imei-2"), Added::Refused);
        QCOMPARE(infos().last(), QString("Allrady inserted"));
        QCOMPARE(doc_->addSerial("  "), Added::Stopped);
        QCOMPARE(lineQty(), 3.0);
        QCOMPARE(serialsOfLine(), (QStringList{"IMEI-1", "IMEI-2", "IMEI-3"}));
        // The count of 3 must also be in the table, and not just in the dataset.
        QCOMPARE(value("SELECT {Qty} FROM {Enventorydetails}").toDouble(), 3.0);

        // Removing one of the three serials lowers the quantity to 2 in the same call.
        QVERIFY(doc_->deleteSerial());
        QCOMPARE(lineQty(), 2.0);
        QCOMPARE(value("SELECT COUNT(*) FROM {StockSubInventory}").toInt(), 2);

        // The queued answer is used up by the first question, so that deletion is declined. The
        // second question finds no queued answer and the line is deleted, so the prompter agrees
        // by default.
        f_->prompter().queueAnswer(false);
        QVERIFY(!doc_->deleteLine());
        QVERIFY(doc_->deleteLine());
        QCOMPARE(f_->prompter().texts(Kind::Confirm), (QStringList{"Are you sure to delete", "Are you sure to delete"}));
        QCOMPARE(value("SELECT COUNT(*) FROM {Enventorydetails}").toInt(), 0);
        // Deleting the line removed the two serials it still had.
        QCOMPARE(value("SELECT COUNT(*) FROM {StockSubInventory}").toInt(), 0);
    }

    // A closed document (closed perhaps on another workstation while this one
    // showed it) refuses silently, without the guard's message.
    void closedDocumentRefusesSilently()
    {
        const qint64 d = openDocument();
        QCOMPARE(doc_->addLine("AB12"), Added::Added);
        QCOMPARE(doc_->addSerial("IMEI-1"), Added::Added);
        // Closes the document by SQL, so the loaded header still looks open. closed() and the
        // calls below must go by the database.
        f_->exec("UPDATE {Enventorymain} SET {save} = 1 WHERE {Enverntoryid} = ?", {d});
        QVERIFY(doc_->closed());
        // Stopped means that nothing was done and nothing was said, while Refused comes with a
        // message.
        QCOMPARE(doc_->addLine("AB12"), Added::Stopped);
        QCOMPARE(doc_->addSerial("IMEI-2"), Added::Stopped);
        QVERIFY(!doc_->deleteSerial());
        QVERIFY(!doc_->deleteLine());
        QTemporaryDir dir;
        // The workbook is really there. Without it importSerials() would throw, and the 0 below
        // would not show that the closed document was the reason.
        QVERIFY(QFile::copy(STORVANE_OFFICE_DATA "/serials.xls", dir.filePath("SerialIMEI.xls")));
        QCOMPARE(doc_->importSerials(dir.path()), 0);
        QVERIFY(f_->prompter().messages().isEmpty());
        QCOMPARE(value("SELECT COUNT(*) FROM {StockSubInventory}").toInt(), 1);
        QCOMPARE(value("SELECT COUNT(*) FROM {Enventorydetails}").toInt(), 1);
    }

    // The import adds the sheet's numbers to the current line until one is
    // refused; those added before it stay.
    void serialImport_data()
    {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("added");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QStringList>("messages");
        // serials.xls: "IMEI-0001", "imei-0002", 356938035643809 (a number cell), "SN 4".
        QTest::newRow("every row") << QStringList{} << 4
                                   << QStringList{"IMEI-0001", "imei-0002", "356938035643809", "SN 4"} << QStringList{};
        // IMEI-0001 is added. The next row, imei-0002, equals the IMEI-0002 already on the line
        // and ends the import, so the last two rows are not tried. One serial is added and the
        // line holds two.
        QTest::newRow("stops at a number already on the line")
            << QStringList{"IMEI-0002"} << 1 << QStringList{"IMEI-0002", "IMEI-0001"} << QStringList{"Allrady inserted"};
    }
    void serialImport()
    {
        QFETCH(QStringList, before);
        QFETCH(int, added);
        QFETCH(QStringList, after);
        QFETCH(QStringList, messages);
        openDocument();
        QCOMPARE(doc_->addLine("AB12"), Added::Added);
        // These serials are on the line before the import and count towards its quantity.
        for (const QString& n : before)
            QCOMPARE(doc_->addSerial(n), Added::Added);
        QTemporaryDir dir;
        // importSerials() is given just a folder and looks in it for this file name.
        QVERIFY(QFile::copy(STORVANE_OFFICE_DATA "/serials.xls", dir.filePath("SerialIMEI.xls")));
        QCOMPARE(doc_->importSerials(dir.path()), added);
        QCOMPARE(serialsOfLine(), after);
        // The quantity covers old and imported serials together: 4 in the first case, 2 in the
        // second.
        QCOMPARE(lineQty(), double(after.size()));
        QCOMPARE(infos(), messages);
        // The workbook is let go: the file can be replaced for the next import.
        QVERIFY(!dm().DBSerial.isOpen());
    }

    void missingWorkbookIsNamed()
    {
        openDocument();
        QCOMPARE(doc_->addLine("AB12"), Added::Added);
        QTemporaryDir dir;
        // A missing workbook is reported by an exception and not by a return value of 0, so
        // arriving at QFAIL means that no error was raised.
        try {
            doc_->importSerials(dir.path());
            QFAIL("no error");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains("SerialIMEI.xls"), qPrintable(e.message()));
        }
        QCOMPARE(lineQty(), 0.0);
    }

    // A serial and the line's new quantity are written together.
    void failureAtEveryWriteLeavesEverything()
    {
        openDocument();
        QCOMPARE(doc_->addLine("AB12"), Added::Added);
        QCOMPARE(doc_->addSerial("IMEI-1"), Added::Added);
        const QStringList tables{"Enventorydetails", "StockSubInventory"};
        // Turns an action that throws DbError into one that returns whether it failed, as
        // failEveryWrite() expects. The inner lambda copies action because the parameter no longer
        // exists when the lambda is run later.
        const auto failed = [&](auto action) {
            return [&, action] {
                try {
                    action();
                    return false;
                } catch (const DbError&) {
                    return true;
                }
            };
        };
        // At least two writes must have failed in turn: the serial and the quantity of its line.
        // The quantity then goes from 1 to 2, so one attempt succeeded and the failed ones added
        // nothing.
        QVERIFY(failEveryWrite(f_->db(), tables, failed([&] { doc_->addSerial("IMEI-2"); })) >= 2);
        QCOMPARE(lineQty(), 2.0);
        // The same for removal: the quantity drops from 2 to 1 once, however many attempts failed
        // before.
        QVERIFY(failEveryWrite(f_->db(), tables, failed([&] { doc_->deleteSerial(); })) >= 2);
        QCOMPARE(lineQty(), 1.0);
        // The line and its remaining serial are separate writes. The confirmation is answered by
        // the prompter's default.
        QVERIFY(failEveryWrite(f_->db(), tables, failed([&] { doc_->deleteLine(); })) >= 2);
        QCOMPARE(value("SELECT COUNT(*) FROM {Enventorydetails}").toInt(), 0);
    }

    // The screen as the user works it with the keyboard: a scanned barcode
    // and Enter give a line with the cursor on its quantity; the quantity
    // and Enter store it; serials typed into their box count the line; a
    // closed document is read-only.
    void openingStockWindow()
    {
        openDocument();
        TEnventory& w = enventory();
        // Questions and messages go to the scripted prompter, so no dialog waits for a user.
        w.setPrompter(f_->prompter());
        w.show();
        // The key events below need a window that is really on screen.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.DBEdit3->text(), QString("MAIN"));

        w.Edit1->setFocus();
        QTest::keyClicks(w.Edit1, "ab12");
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid1->currentIndex().column(), 3);  // Qty
        QTest::keyClicks(w.DBGrid1, "4");
        // Typing in the grid opens a cell editor that takes the focus. The Enter key has to go to
        // that editor, since it is what stores the 4.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.DBGrid1);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(value("SELECT {Qty} FROM {Enventorydetails}").toDouble(), 4.0);
        QCOMPARE(w.DBGrid1->currentIndex().column(), 4);  // Cost Price next

        QTest::keyClicks(w.Edit5, "SN-1");
        QTest::keyClick(w.Edit5, Qt::Key_Return);
        // The box is emptied after Enter, ready for the next serial.
        QCOMPARE(w.Edit5->text(), QString());
        // The first serial replaces the typed quantity: 4 becomes 1, the number of serials on the
        // line.
        QCOMPARE(value("SELECT {Qty} FROM {Enventorydetails}").toDouble(), 1.0);

        // Answers the question that the button asks before it closes the document.
        f_->prompter().queueAnswer(true);
        w.BitBtn6->click();  // "Update Stock"
        QCOMPARE(value("SELECT {save} FROM {Enventorymain}").toInt(), 1);
        QVERIFY(!w.BitBtn6->isEnabled());
        QVERIFY(!w.GroupBox3->isEnabled());
        // The Qty cell could be edited before and must no longer be, so the grid follows the state
        // of the document.
        QVERIFY(!(w.DBGrid1->model()->flags(w.DBGrid1->model()->index(0, 3)) & Qt::ItemIsEditable));
        QTest::keyClicks(w.Edit5, "SN-2");
        QTest::keyClick(w.Edit5, Qt::Key_Return);
        // SN-1 is still the one serial stored, so the keys sent to the box after closing added
        // nothing.
        QCOMPARE(value("SELECT COUNT(*) FROM {StockSubInventory}").toInt(), 1);
        QCOMPARE(f_->prompter().texts(Kind::Error), QStringList{});
        w.close();
    }

    // Documents on the first and the last day count, whatever their hour;
    // the day after does not.
    void totalsBetweenDays()
    {
        // Inserts a header directly into the table, because these documents need dates that the
        // test chooses. Returns its id for the lines.
        const auto header = [&](const QDateTime& when, const char* store) {
            return f_->insertRow("Enventorymain", {{"Date", when}, {"StoreName", store}, {"save", 1}});
        };
        // The first instant of the first day, a time half a minute before the end of the last day,
        // and the midnight right after it test both ends of the range.
        const qint64 first = header(QDateTime(QDate(2026, 12, 9), QTime(0, 0)), "MAIN");
        const qint64 last = header(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 30)), "BACK");
        const qint64 after = header(QDateTime(QDate(2026, 12, 13), QTime(0, 0)), "MAIN");
        // One minute too early. Its id is not kept, since the document is expected to be absent
        // from the result.
        header(QDateTime(QDate(2026, 12, 8), QTime(23, 59)), "MAIN");
        // The first element names the tuple type and the braced ones after it are converted to it.
        // Document first gets two lines, so its totals have to be summed.
        for (const auto& [doc, qty, cost] : {std::tuple{first, 2.0, 10.0}, {first, 3.0, 4.0}, {last, 1.5, 2.0},
                                             {after, 9.0, 9.0}})
            f_->insertRow("Enventorydetails", {{"Enventorymain", doc}, {"Qty", qty}, {"Cost_Price", cost}});

        const auto rows = InventoryTotals::between(f_->db(), QDate(2026, 12, 9), QDate(2026, 12, 12));
        QCOMPARE(rows.size(), 2);
        QCOMPARE(rows[0].id, first);
        // 2 + 3 gives quantity 5, and 2 × 10 + 3 × 4 gives amount 32. The amount is summed line by
        // line and is not total quantity times a cost.
        QCOMPARE(rows[0].qty, 5.0);
        QCOMPARE(rows[0].amount, 32.0);
        QCOMPARE(rows[1].id, last);
        QCOMPARE(rows[1].storeName, QString("BACK"));
        // One line of 1.5 at cost 2 gives 3.
        QCOMPARE(rows[1].amount, 3.0);
        // The hour is kept in the result although the selection goes by whole days.
        QCOMPARE(rows[1].date, QDateTime(QDate(2026, 12, 12), QTime(23, 59, 30)));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestInventoryDocument)

#include "tst_inventorydocument.moc"
