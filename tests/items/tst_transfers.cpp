/*
 * Exercises moving stock between two stores at three levels: the Transfers functions called
 * directly, the TransferDocument that adds lines and prints the note, and the screen driven by
 * clicks and keys. Most tests write headers, lines and holdings straight into the tables, run one
 * operation and then read the tables back, so the stored result is what counts. The fixture is
 * built anew before each test row and dropped after it; its prompter both answers the
 * confirmations and records the messages that are compared. transferWorker() plays another
 * workstation for the contention test and reports through its exit code and messages.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "itemscreens.h"
#include "maintenance.h"
#include "readback.h"
#include "testdb.h"
#include "screens/transferscreens.h"
#include "transferdocument.h"
#include "transfers.h"
#include "workerstation.h"

#include "output.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;
using Result = Transfers::Result;

// Lets the list of line quantities travel through a QTest data column, which stores its values as
// QVariant.
Q_DECLARE_METATYPE(QList<double>)

// Transfers between stores: the stock check, saving, the reversal.
class TestTransfers : public QObject {
    Q_OBJECT
public:
    explicit TestTransfers(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Holds the database, the data module and the prompter of the current row. Since init()
    // replaces it, a test may select from Transfer_Main or Stock without a key and still get its
    // own row.
    std::unique_ptr<CoreFixture> f_;
    // The tables a transfer may read or write. A refusal or a failed write has to leave all four
    // as they were, which the tests prove by comparing snapshots of them.
    const QStringList tables{"Branch_stock", "Transfer_Main", "Transfer_Details", "Stock"};

    // Inserts an open header (Save1 0) and returns its key. A store of 0 means none was chosen.
    // The fixed date is what addingLines() later expects on the line.
    qint64 transfer(qint64 from, qint64 to)
    {
        return f_->insertRow("Transfer_Main", {{"FromId", from}, {"Branch_ID", to}, {"Save1", 0},
                                               {"Date", QDateTime(QDate(2026, 3, 1), QTime(0, 0))}});
    }
    // Writes the line past the datasets, so storeIdFrom and Branch_ID stay unset until save()
    // fills them. The lower-case name and the location in Remarks let stockCheck() see what save()
    // carries into the target's store row.
    void line(qint64 t, const QString& barcode, double qty, const QString& loc = "B7")
    {
        f_->insertRow("Transfer_Details", {{"Transfer_Main_Id", t}, {"barcode", barcode}, {"Qty", qty},
                                           {"Sub_Catagory_id", 7}, {"Sub_Catagory_Name", "ab thing"}, {"Remarks", loc}});
    }
    // Creates the store row of AB12. A test that skips this call leaves the store without a row,
    // which is a different case from a row with quantity 0.
    void holding(qint64 store, double qty)
    {
        f_->insertRow("Branch_stock", {{"branchid", store}, {"Barcode", "AB12"}, {"Qty", qty}});
    }
    // The store's quantity of AB12; null without a row.
    QVariant held(qint64 store)
    {
        return f_->scalar("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = 'AB12'", {store});
    }
    // Both wrappers pass the fixture's prompter, so questions and messages of save and reopen end
    // up in one record. Without mayExceed a transfer beyond the holding is refused.
    Result save(qint64 t, bool mayExceed = false) { return Transfers::save(f_->db(), t, mayExceed, f_->prompter()); }
    Result reopen(qint64 t) { return Transfers::reopen(f_->db(), t, f_->prompter()); }

private slots:
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        destroyItemScreens();  // they hold the data module's datasets
        f_.reset();
    }

    void stockCheck_data()
    {
        QTest::addColumn<double>("sourceHolds");  // negative: the source has no row
        QTest::addColumn<QList<double>>("lines");
        QTest::addColumn<bool>("mayExceed");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<QVariant>("source");
        QTest::addColumn<QVariant>("target");

        QTest::newRow("5 of 8 to a store without a row") << 8.0 << QList<double>{5} << false << true << QVariant(3.0)
                                                         << QVariant(5.0);
        QTest::newRow("all the source holds") << 5.0 << QList<double>{5} << false << true << QVariant(0.0)
                                              << QVariant(5.0);
        QTest::newRow("beyond the holding") << 3.0 << QList<double>{5} << false << false << QVariant(3.0) << QVariant();
        // The holding may go below zero here: 3 - 5 = -2 at the source, while the target still
        // gains the full 5.
        QTest::newRow("beyond, user may sell without stock") << 3.0 << QList<double>{5} << true << true << QVariant(-2.0)
                                                             << QVariant(5.0);
        // A refusal must not create rows either, so both stores are still without one afterwards.
        QTest::newRow("source without a row holds nothing") << -1.0 << QList<double>{5} << false << false << QVariant()
                                                            << QVariant();
        // Starting from no row counts as starting from 0, so the source gets a row with 0 - 5 =
        // -5.
        QTest::newRow("source without a row, user may") << -1.0 << QList<double>{5} << true << true << QVariant(-5.0)
                                                        << QVariant(5.0);
        // Each line alone fits into 5, but together they ask for 6. The row fails if lines are
        // checked one by one against the untouched holding; the next row, 2 + 3 = 5, shows that
        // the exact sum still passes.
        QTest::newRow("3 + 3 against a holding of 5") << 5.0 << QList<double>{3, 3} << false << false << QVariant(5.0)
                                                      << QVariant();
        QTest::newRow("2 + 3 against a holding of 5") << 5.0 << QList<double>{2, 3} << false << true << QVariant(0.0)
                                                      << QVariant(5.0);
    }
    void stockCheck()
    {
        QFETCH(double, sourceHolds);
        QFETCH(QList<double>, lines);
        QFETCH(bool, mayExceed);
        QFETCH(bool, saved);
        QFETCH(QVariant, source);
        QFETCH(QVariant, target);

        if (sourceHolds >= 0)
            holding(1, sourceHolds);
        const qint64 t = transfer(1, 2);
        // The lines carry the barcode in lower case while the holding is stored as AB12, so the
        // save has to match them regardless of case.
        for (double q : lines)
            line(t, "ab12", q);
        // The item master says 0 although the store may hold 8. A check that looked at Stock
        // instead of Branch_stock would refuse the rows that are expected to be saved.
        const double itemQty = 0;
        f_->insertRow("Stock", {{"Barcode", "AB12"}, {"Qty", itemQty}});

        QCOMPARE(save(t, mayExceed), saved ? Result::Done : Result::Refused);
        QCOMPARE(f_->prompter().texts(Kind::Info),
                 QStringList{saved ? "Items has been Transfered" : "Qty Not Available"});
        // Null is compared apart from the number, because a null QVariant converts to 0.0 and a
        // missing row would otherwise pass for an empty store.
        QCOMPARE(held(1).isNull(), source.isNull());
        if (!source.isNull())
            QCOMPARE(held(1).toDouble(), source.toDouble());
        QCOMPARE(held(2).isNull(), target.isNull());
        if (!target.isNull())
            QCOMPARE(held(2).toDouble(), target.toDouble());
        QCOMPARE(f_->scalar("SELECT {Save1} FROM {Transfer_Main}").toInt(), saved ? 1 : 0);
        // The item master is not touched.
        QCOMPARE(f_->scalar("SELECT {Qty} FROM {Stock}").toDouble(), itemQty);
        // The target had no row before, so its name and location can only have come from the line:
        // the name turned to upper case, the location taken from Remarks. Each line must also have
        // been stamped with both stores.
        if (saved) {
            QCOMPARE(f_->scalar("SELECT {Arabic_Name} FROM {Branch_stock} WHERE {branchid} = 2").toString(),
                     QString("AB THING"));
            QCOMPARE(f_->scalar("SELECT {location} FROM {Branch_stock} WHERE {branchid} = 2").toString(), QString("B7"));
            QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {Transfer_Details} WHERE {storeIdFrom} = 1 AND {Branch_ID} = 2")
                         .toInt(),
                     int(lines.size()));
        }
    }

    // Four workstations save a transfer of 50 each out of a store holding
    // 100, let go at once: two are saved, two refused, and the store never
    // goes below nothing.
    void fourWorkstationsTakeTheLastUnits()
    {
        holding(1, 100);
        Workers workers;
        for (int i = 0; i < 4; ++i) {
            // Each worker gets a transfer of its own, so they do not compete for the document but
            // for the quantity in store 1. The key travels to the worker as its argument.
            const qint64 t = transfer(1, 2);
            line(t, "AB12", 50);
            workers.start(f_->database().params(), {QString::number(t)});
        }
        QString why;
        // The workers are started first and released in one go, so that their saves overlap. Were
        // they run one after another, a save that reads the holding and writes it back without
        // guarding it would pass too.
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        int saved = 0;
        for (const Workers::Ending& e : workers.finish()) {
            // Code 2 stands for any other result of the save and 101 for a database that did not
            // open. Both count as a failure here, not as a refusal.
            QVERIFY2(e.code == 0 || e.code == 1, qPrintable(e.messages));
            if (e.code == 0)
                ++saved;
            else
                QVERIFY2(e.messages.contains("Qty Not Available"), qPrintable(e.messages));
        }
        // 100 - 50 - 50 leaves 0, so the other two find less than the 50 they ask for. The target
        // must show 50 + 50; an update lost between the two winners would leave it short.
        QCOMPARE(saved, 2);
        QCOMPARE(held(1).toDouble(), 0.0);
        QCOMPARE(held(2).toDouble(), 100.0);
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {Transfer_Main} WHERE {Save1} = 1").toInt(), 2);
    }

    // The same row is both reduced and increased: 4 - 3 + 3 = 4. Writing both sides from a
    // quantity read beforehand would leave 1 or 7, depending on which write came last.
    void sameStoreBothSides()
    {
        holding(1, 4);
        const qint64 t = transfer(1, 1);
        line(t, "AB12", 3);
        QCOMPARE(save(t), Result::Done);
        QCOMPARE(held(1).toDouble(), 4.0);
    }

    void refusals_data()
    {
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");

        QTest::newRow("no lines") << qint64(1) << qint64(2) << false << true << int(Result::Refused)
                                  << "You are not Enter any Item to be transfer";
        QTest::newRow("no source") << qint64(0) << qint64(2) << true << true << int(Result::Refused)
                                   << "Please Select the Source Store";
        QTest::newRow("no target") << qint64(1) << qint64(0) << true << true << int(Result::Refused)
                                   << "Please Select the Traget Store";
        // The empty message means that no information is shown: declining the question ends the
        // save silently and with Cancelled, not Refused.
        QTest::newRow("not confirmed") << qint64(1) << qint64(2) << true << false << int(Result::Cancelled) << "";
    }
    void refusals()
    {
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        QFETCH(bool, withLines);
        QFETCH(bool, answer);
        QFETCH(int, result);
        QFETCH(QString, message);
        // The holding of 10 covers the single unit, so a lack of stock cannot be the reason for
        // any of these refusals.
        holding(1, 10);
        const qint64 t = transfer(from, to);
        if (withLines)
            line(t, "AB12", 1);
        // The first three rows answer yes to whatever is asked, which leaves the missing lines or
        // store as the cause of the refusal. Only the last row declines.
        f_->prompter().setDefaultAnswer(answer);
        const QStringList before = snapshot(f_->db(), tables);
        QCOMPARE(int(save(t)), result);
        QCOMPARE(snapshot(f_->db(), tables), before);
        QCOMPARE(f_->prompter().texts(Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // Saves 5 of 8, tries to save again, then reopens and tries to reopen again. The second
    // attempt of either kind must end in Stopped, because Save1 already has the state it would
    // lead to.
    void reversalReturnsTheQuantities()
    {
        holding(1, 8);
        const qint64 t = transfer(1, 2);
        line(t, "AB12", 5);
        QCOMPARE(save(t), Result::Done);
        QCOMPARE(save(t), Result::Stopped);  // saved once only
        QCOMPARE(held(1).toDouble(), 3.0);

        QCOMPARE(reopen(t), Result::Done);
        // There is one question per completed step, so the repeated save was stopped before it
        // asked anything.
        QCOMPARE(f_->prompter().texts(Kind::Confirm), (QStringList{"Are you sure to save", "Are you sure to Edit"}));
        QCOMPARE(f_->prompter().texts(Kind::Info).last(), QString("Ready for Editing"));
        QCOMPARE(held(1).toDouble(), 8.0);
        QCOMPARE(held(2).toDouble(), 0.0);  // the row created stays
        QCOMPARE(f_->scalar("SELECT {Save1} FROM {Transfer_Main}").toInt(), 0);

        // Reversing twice would give the source another 5 and leave 13, and take the target down
        // to -5. The snapshot shows that the second call wrote nothing.
        const QStringList open = snapshot(f_->db(), tables);
        QCOMPARE(reopen(t), Result::Stopped);
        QCOMPARE(snapshot(f_->db(), tables), open);
    }

    // A saved transfer is what the store rebuild applies, so both agree.
    void rebuildAgreesWithTheSave()
    {
        f_->setCompany({{"stores", true}});
        f_->insertRow("Stock", {{"Barcode", "AB12"}, {"Qty", 8.0}});
        // The rebuild works from documents, so the 8 that holding() writes directly also needs a
        // saved inventory document for store 1 behind it. From there it has to arrive at 8 - 5 = 3
        // and 0 + 5 = 5 by itself.
        const qint64 doc = f_->insertRow("Enventorymain", {{"save", 1}, {"StoreId", 1}});
        f_->insertRow("Enventorydetails", {{"Enventorymain", doc}, {"barcode", "AB12"}, {"Qty", 8.0}, {"StoreId", 1}});
        holding(1, 8);
        const qint64 t = transfer(1, 2);
        line(t, "AB12", 5);
        QCOMPARE(save(t), Result::Done);
        const QStringList saved{held(1).toString(), held(2).toString()};
        QVERIFY(Maintenance::rebuildStockAndStores(f_->dm()));
        QCOMPARE((QStringList{held(1).toString(), held(2).toString()}), saved);
    }

    // Lines come from the source store's list; items kept by serial number
    // and a transfer without a target are refused.
    void addingLines_data()
    {
        QTest::addColumn<qint64>("target");
        QTest::addColumn<bool>("serialsHeld");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("from the store row") << qint64(2) << false << true << QStringList{};
        QTest::newRow("no target store") << qint64(0) << false << false << QStringList{"Please select the branche first"};
        QTest::newRow("item kept by serial") << qint64(2) << true << false << QStringList{"Please Enter by Serial/IMEI #"};
    }
    void addingLines()
    {
        QFETCH(qint64, target);
        QFETCH(bool, serialsHeld);
        QFETCH(bool, added);
        QFETCH(QStringList, messages);
        f_->insertRow("Branch_stock", {{"branchid", 1}, {"Barcode", "AB12"}, {"Arabic_Name", "AB THING"},
                                       {"Sub_Catagory_id", 7}, {"Qty", 8.0}, {"location", "B7"}});
        // The serial belongs to store 3, neither source nor target, and its barcode is in lower
        // case. The line must be refused all the same.
        if (serialsHeld)
            f_->insertRow("BranchStockSub", {{"BranchID", 3}, {"barcode", "ab12"}, {"productid", "IMEI-1"}});
        DataModule& dm = f_->dm();
        const qint64 t = transfer(1, target);
        // The document works on the current header, so the transfer has to be located before a
        // line is added. The details are opened after that.
        dm.Transfer_Main.open();
        QVERIFY(dm.Transfer_Main.locate("Transfer_Main_Id", t));
        dm.Transfer_Details.open();
        TransferDocument doc(dm, f_->prompter());
        Dataset& list = dm.Branch_Stock;
        // The search text "b1" is a part of AB12 in another case and still has to find the row.
        // The filter is set before the list is opened.
        list.setFilter(doc.listFilter({}, "b1"));
        list.setFiltered(true);
        list.open();
        QCOMPARE(list.recordCount(), 1);
        QCOMPARE(doc.addLine(list) == TransferDocument::Added::Added, added);
        QCOMPARE(f_->prompter().texts(Kind::Info), messages);
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {Transfer_Details}").toInt(), added ? 1 : 0);
        if (added) {
            // The new line is the current record. Name and location come from the store row, the
            // two stores and the date from the header; the date is therefore the transfer's own,
            // not today's.
            Dataset& l = dm.Transfer_Details;
            QCOMPARE(l.field("Sub_Catagory_Name").asString(), QString("AB THING"));
            QCOMPARE(l.field("Remarks").asString(), QString("B7"));
            QCOMPARE(l.field("storeIdFrom").asInteger(), qint64(1));
            QCOMPARE(l.field("Branch_ID").asInteger(), qint64(2));
            QCOMPARE(l.field("date").asDateTime(), QDateTime(QDate(2026, 3, 1), QTime(0, 0)));
        }
    }

    // The printed note, compared whole with the golden text; an open
    // transfer prints nothing.
    void transferNote()
    {
        DataModule& dm = f_->dm();
        f_->setCompany({{"Compnayname", "Storvane Trading"}});
        holding(1, 8);
        const qint64 t = transfer(1, 2);
        line(t, "AB12", 5, "B7");
        // A second line with a fraction, a long name and no location, so the golden text also
        // covers the layout of those cases.
        f_->insertRow("Transfer_Details", {{"Transfer_Main_Id", t}, {"barcode", "CD34"}, {"Qty", 2.5},
                                           {"Sub_Catagory_Name", "A LONGER NAME OF A SECOND THING"}});
        dm.Transfer_Main.open();
        QVERIFY(dm.Transfer_Main.locate("Transfer_Main_Id", t));
        dm.Transfer_Details.open();
        TransferDocument doc(dm, f_->prompter());
        Report note;
        QVERIFY(!doc.note(note, "MAIN", "BACK"));
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"Transfer not save"});

        // Only the flag is changed, directly in the table and without moving stock. The document
        // was created before that, so note() has to notice the stored state although the test does
        // not reopen the header.
        f_->exec("UPDATE {Transfer_Main} SET {Save1} = 1");
        QVERIFY(doc.note(note, "MAIN", "BACK"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath("note.pdf");
        savePdf(note, pdf);
        // join() puts no line break after the last line, so one is added to end the text as the
        // golden file does.
        compareGolden(STORVANE_ITEMS_GOLDEN_DIR, "transfer-note.txt", pdfLines(pdf).join('\n') + '\n');
    }

    // The screen as the user works it: stores chosen in the lists, a barcode
    // scanned into the box, the quantity typed, saved; a saved transfer is
    // read-only until "Edit".
    void transferWindow()
    {
        f_->insertRow("Branch", {{"Brachid", 1}, {"name", "MAIN"}});
        f_->insertRow("Branch", {{"Brachid", 2}, {"name", "BACK"}});
        f_->insertRow("Branch_stock", {{"branchid", 1}, {"Barcode", "AB12"}, {"Arabic_Name", "AB THING"}, {"Qty", 8.0}});
        DataModule& dm = f_->dm();
        dm.Transfer_Main.open();
        dm.Transfer_Details.open();
        TTransferitems& w = transferitems();
        w.setPrompter(f_->prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // This click must stay without a message: the list compared at the end contains nothing
        // but the text of the save.
        w.BitBtn4->click();  // nothing to print yet
        w.BitBtn1->click();  // "Add New Transfer"
        QVERIFY(w.GroupBox1->isEnabled());
        w.DBLookupComboBox1->setCurrentIndex(0);
        // Setting the index in code does not make a combo box emit activated(), which Qt keeps for
        // choices by the user, so the signal is sent by hand.
        emit w.DBLookupComboBox1->activated(0);
        w.DBLookupComboBox2->setCurrentIndex(1);
        emit w.DBLookupComboBox2->activated(1);
        QCOMPARE(f_->scalar("SELECT {Branch_ID} FROM {Transfer_Main}").toInt(), 2);

        w.Edit1->setFocus();
        QTest::keyClicks(w.Edit1, "ab12");
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        QTest::keyClicks(w.DBGrid2, "5");
        // Typing 5 opens an editor in the grid's current cell and the focus moves there. Return
        // therefore goes to the focused widget, which commits the quantity to the table.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(f_->scalar("SELECT {Qty} FROM {Transfer_Details}").toDouble(), 5.0);

        // The answer has to be queued before the click, because the confirmation is asked while
        // the click is being handled.
        f_->prompter().queueAnswer(true);
        w.BitBtn3->click();  // "Save"
        QCOMPARE(held(1).toDouble(), 3.0);
        QCOMPARE(held(2).toDouble(), 5.0);
        QVERIFY(!w.BitBtn3->isEnabled());
        QVERIFY(!w.GroupBox1->isEnabled());
        QVERIFY(w.BitBtn6->isEnabled());
        QCOMPARE(f_->prompter().texts(Kind::Info), (QStringList{"Items has been Transfered"}));
        w.close();
    }

    // Two items are used so that a write can fail after one item has moved and before the other
    // has. Between the two rounds the transfer must stand saved, as the 5 in store 2 shows;
    // otherwise reopen() would have nothing to reverse.
    void failureAtEveryWriteLeavesEverything()
    {
        holding(1, 8);
        f_->insertRow("Branch_stock", {{"branchid", 1}, {"Barcode", "CD34"}, {"Qty", 2.0}});
        const qint64 t = transfer(1, 2);
        line(t, "AB12", 5);
        line(t, "CD34", 2);
        QVERIFY(failEveryWrite(f_->db(), tables, [&] { return save(t) == Result::Failed; }) >= 4);
        QCOMPARE(held(2).toDouble(), 5.0);
        QVERIFY(failEveryWrite(f_->db(), tables, [&] { return reopen(t) == Result::Failed; }) >= 4);
        QCOMPARE(held(1).toDouble(), 8.0);
    }
};

// Another workstation: saves the transfer it is given once every worker is
// let go. Exits 0 when saved, 1 when refused, its messages on its error channel.
static int transferWorker(const QStringList& arguments)
{
    Connection c(QStringLiteral("worker"));
    // Has its own exit code, so that a worker without a database is not mistaken for a refused
    // save.
    if (!openWorkerDatabase(c, arguments))
        return 101;
    ScriptedPrompter prompter;
    // Waits only after the database is open; otherwise differing connection times would pull the
    // saves apart.
    Workers::awaitGo();
    // A missing argument would read as transfer 0, since value(0) gives an empty string then.
    // Exceeding the stock is not allowed, so the losers are refused.
    const Result r = Transfers::save(c, Workers::args(arguments).value(0).toLongLong(), false, prompter);
    reportMessages(prompter);
    return r == Result::Done ? 0 : r == Result::Refused ? 1 : 2;
}

STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestTransfers, transferWorker)

#include "tst_transfers.moc"
