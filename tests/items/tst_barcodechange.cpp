/*
 * Changes the barcode of one item that is named in many tables, and checks the database
 * afterwards. The fixture is rebuilt for each test with an item "OLD1" and a second item "CD34".
 * The tables to look at come from the catalog, so the checks for leftovers, for untouched data and
 * for failing writes share the same list. A successful change must move the code and the name
 * everywhere and keep the quantities; a refused, cancelled or failed one must leave the tables as
 * they were.
 */
#include "barcodechange.h"
#include "catalog.h"
#include "corefixture.h"
#include "datamodule.h"
#include "maintenance.h"
#include "testdb.h"

#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;
using Result = BarcodeChange::Result;

// An item's barcode replaced everywhere the item is named by it.
class TestBarcodeChange : public QObject {
    Q_OBJECT
public:
    explicit TestBarcodeChange(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Row keys from insertRow. They stay the same when the barcode changes, so the tests find the
    // items by Lineno and not by code.
    qint64 item_ = 0, other_ = 0;

    // Every column of the business database that holds an item's barcode
    // (label data, which these screens never write, aside).
    QList<std::pair<QString, QString>> barcodeColumns()
    {
        QList<std::pair<QString, QString>> out;
        for (const TableDef* t : f_->db().catalog().tables()) {
            // A view only repeats rows of its tables, so it has nothing of its own to change.
            if (!t->viewSql.isEmpty() || t->name.compare("barcodedata", Qt::CaseInsensitive) == 0)
                continue;
            // Taken from the catalog and not from a written list, so a table that gains such a
            // column is checked without a change here. Names are compared without case because the
            // schema spells them both "Barcode" and "barcode".
            for (const ColumnDef& col : t->columns)
                if (col.name.compare("barcode", Qt::CaseInsensitive) == 0
                    || col.name.compare("Main_Barcode", Qt::CaseInsensitive) == 0)
                    out << std::pair{t->name, col.name};
        }
        return out;
    }
    // Lists, as "table.column", where the code still occurs. Stored values are trimmed and put in
    // upper case before the comparison, so " old1 " counts as "OLD1"; the argument itself must
    // already be in that form.
    QStringList holding(const QString& barcode)
    {
        QStringList out;
        for (const auto& [table, column] : barcodeColumns())
            if (f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE UPPER(TRIM({%2})) = ?").arg(table, column),
                           {barcode})
                    .toInt()
                > 0)
                out << table + "." + column;
        return out;
    }
    // One line of text for each stock and branch stock row: quantity, second number, then the
    // code. "OLD1" and "AB" are both written as "item", so a row reads the same before and after
    // the change, for example "7 10 item", and the two lists can be compared directly.
    QStringList quantities()
    {
        QStringList out;
        for (const char* sql : {"SELECT {Barcode}, {Qty}, {Qty_Enventory} FROM {Stock} ORDER BY {Lineno}",
                                "SELECT {Barcode}, {Qty}, {branchid} FROM {Branch_stock} ORDER BY {branchid}, {Lineno}"}) {
            QSqlQuery& q = f_->db().exec(f_->db().dialect().expandNames(sql));
            while (q.next())
                out << QStringLiteral("%1 %2 %3").arg(q.value(1).toDouble()).arg(q.value(2).toDouble()).arg(q.value(0).toString() == "OLD1" || q.value(0).toString() == "AB" ? "item" : q.value(0).toString());
            // The query belongs to the connection, so it is released before the next statement
            // runs.
            q.finish();
        }
        return out;
    }
    Result change(const QString& barcode, const QString& name = "new name")
    {
        return BarcodeChange::change(f_->db(), item_, barcode, name, f_->prompter());
    }

private slots:
    // An item with opening stock, serials in stock and in a store, a saved
    // transfer, a posted sale, a tax-free line, a purchase line typed in
    // lower case, and a substitute.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // The specification and its flag matter later: they make the item's Arabic_Name the new
        // name followed by "RED".
        item_ = f_->insertRow("Stock", {{"Barcode", "OLD1"}, {"Sub_Catagory_Name", "OLD NAME"}, {"Arabic_Name", "OLD NAME"},
                                        {"Qty", 0.0}, {"specification", "RED"}, {"SpeShowinItemName", true}});
        // Serves twice: as the substitute's own code and as the code already taken in the refused
        // case.
        other_ = f_->insertRow("Stock", {{"Barcode", "CD34"}, {"Arabic_Name", "OTHER"}, {"Qty", 1.0}});
        const qint64 doc = f_->insertRow("Enventorymain", {{"save", 1}, {"StoreId", 1}});
        const qint64 ln = f_->insertRow("Enventorydetails", {{"Enventorymain", doc}, {"barcode", "OLD1"}, {"Qty", 10.0},
                                                             {"StoreId", 1}, {"Cost_Price", 3.0}});
        f_->insertRow("StockSubInventory", {{"InventoryMainId", doc}, {"InventoryDetailID", ln}, {"barcode", "OLD1"},
                                            {"productid", "S1"}});
        f_->insertRow("StockSub", {{"barcode", "OLD1"}, {"ProductId", "S1"}});
        f_->insertRow("BranchStockSub", {{"barcode", "OLD1"}, {"productid", "S1"}, {"BranchID", 1}});
        const qint64 t = f_->insertRow("Transfer_Main", {{"FromId", 1}, {"Branch_ID", 2}, {"Save1", 1}});
        f_->insertRow("Transfer_Details", {{"Transfer_Main_Id", t}, {"barcode", "OLD1"}, {"Qty", 4.0}, {"storeIdFrom", 1},
                                           {"Branch_ID", 2}});
        const qint64 sale = f_->insertRow("Sales_Main", {{"Save1", 1}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", sale}, {"barcode", "OLD1"}, {"Qty", 1.0}, {"sotreid", 1},
                                       {"Sub_Catagory_Name", "OLD NAME"}});
        const qint64 nt = f_->insertRow("Sales_MainNT", {{"Save1", 1}});
        f_->insertRow("Sales_DetialNT", {{"Sales_Main_Id", nt}, {"barcode", "OLD1"}, {"Qty", 1.0}});
        // Blanks and lower case on purpose: a plain comparison with "OLD1" would pass this line
        // by.
        f_->insertRow("Purchase_Detial", {{"barcode", " old1 "}, {"Qty", 2.0}});
        f_->insertRow("Items_Complement", {{"Barcode", "CD34"}, {"Main_Barcode", "OLD1"}});
        // Run once here, so that the quantities noted before the change come from the same
        // calculation as those after it.
        QVERIFY(Maintenance::rebuildStockAndStores(f_->dm()));
        // Forgets the messages so far, as the tests compare the complete list.
        f_->prompter().clear();
    }
    void cleanup() { f_.reset(); }

    void everyTableTakesTheNewBarcode()
    {
        const QStringList before = quantities();
        // The rows of init alone put the code into ten columns. Without this check the empty list
        // expected below could also come from a search that finds nothing.
        QVERIFY(holding("OLD1").size() >= 10);

        // Typed in lower case with blanks, stored as "AB"; the name is put in upper case as well.
        // No answer is queued, so the prompter's default confirms.
        QCOMPARE(change(" ab "), Result::Changed);
        QCOMPARE(f_->prompter().texts(Kind::Confirm), QStringList{"Are you Sure to Change Barcode in all Transactions"});
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Changes has been don"});

        QCOMPARE(holding("OLD1"), QStringList());
        QCOMPARE(f_->scalar("SELECT {Barcode} FROM {Stock} WHERE {Lineno} = ?", {item_}).toString(), QString("AB"));
        // Compares exactly, unlike holding, so the line entered as " old1 " must now carry the
        // clean code.
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {Purchase_Detial} WHERE {barcode} = 'AB'").toInt(), 1);
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {StockSub} WHERE {barcode} = 'AB'").toInt(), 1);
        // The name goes with it, into the item and its documents.
        QCOMPARE(f_->scalar("SELECT {Sub_Catagory_Name} FROM {Stock} WHERE {Lineno} = ?", {item_}).toString(),
                 QString("NEW NAME"));
        QCOMPARE(f_->scalar("SELECT {Arabic_Name} FROM {Stock} WHERE {Lineno} = ?", {item_}).toString(),
                 QString("NEW NAME RED"));
        // Needs no condition, since init writes a single row into this table.
        QCOMPARE(f_->scalar("SELECT {Sub_Catagory_Name} FROM {Sales_Detial}").toString(), QString("NEW NAME"));
        // The other item is not touched.
        QCOMPARE(f_->scalar("SELECT {Barcode} FROM {Stock} WHERE {Lineno} = ?", {other_}).toString(), QString("CD34"));

        // Quantities are worked out again under the new code: a document line still on the old one
        // would show up as a difference.
        QVERIFY(Maintenance::rebuildStockAndStores(f_->dm()));
        QCOMPARE(quantities(), before);
    }

    void nothingChanges_data()
    {
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");

        // Trimmed and in upper case this is "CD34", the other item's code, so it is refused
        // although the answer would be yes.
        QTest::newRow("another item's barcode") << "cd34 " << true << int(Result::Refused)
                                                << "Item by this code Already exist";
        // Nothing is left after trimming, so it stops without any message.
        QTest::newRow("empty") << "  " << true << int(Result::Stopped) << "";
        QTest::newRow("not confirmed") << "AB" << false << int(Result::Cancelled) << "";
    }
    void nothingChanges()
    {
        QFETCH(QString, barcode);
        QFETCH(bool, answer);
        QFETCH(int, result);
        QFETCH(QString, message);
        f_->prompter().setDefaultAnswer(answer);
        QStringList tables;
        for (const auto& [table, column] : barcodeColumns())
            tables << table;
        // A table with both columns, such as Items_Complement, is listed twice.
        tables.removeDuplicates();
        const QStringList before = snapshot(f_->db(), tables);
        QCOMPARE(int(change(barcode)), result);
        QCOMPARE(snapshot(f_->db(), tables), before);
        QCOMPARE(f_->prompter().texts(Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
    }

    void failureAtEveryWriteLeavesEverything()
    {
        QStringList tables;
        for (const auto& [table, column] : barcodeColumns())
            tables << table;
        tables.removeDuplicates();
        // Each failed write must make the change report Failed. The lower limit of 20 keeps the
        // test from passing when hardly any write was reached.
        QVERIFY(failEveryWrite(f_->db(), tables, [&] { return change("AB") == Result::Failed; }) >= 20);
        // The old code is gone at the end, so the change did go through once no write failed.
        QCOMPARE(holding("OLD1"), QStringList());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestBarcodeChange)

#include "tst_barcodechange.moc"
