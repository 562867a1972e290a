/*
 * Checks stores and their stock, both through the StoreFile functions and through the windows
 * built on them: the store file, the sales and purchase store pickers and the item search. init()
 * seeds three stores and then reopens the data module's datasets, since they are shared by
 * functions, windows and tests and would otherwise lack the new rows. Most tests call
 * StoreFile::prepare() first, which lands on the first store, and then move on with goToStore(). A
 * picker is given a code and a callback; the code decides whether a choice is handed over, and the
 * callback's answer whether the window closes. Results are compared with the tables as well as
 * with what the datasets show.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "openingstock.h"
#include "output.h"
#include "readback.h"
#include "ruleutil.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "stores.h"
#include "testdb.h"

#include <QCheckBox>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// Stores, their stock and serials, the store pickers of document lines and
// of opening stock, and the store stock list.
class TestStores : public QObject {
    Q_OBJECT
public:
    explicit TestStores(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Filled by init() for each test. They are still 0 while the _data functions run, so data rows
    // name a store by its position in {main_, back_, empty_}.
    qint64 main_ = 0, back_ = 0, empty_ = 0;

    DataModule& dm() { return f_->dm(); }
    QStringList texts(ScriptedPrompter::Kind kind) const { return f_->prompter().texts(kind); }
    int count(const QString& sqlWithBraces, const QVariantList& params = {})
    {
        return f_->scalar(sqlWithBraces, params).toInt();
    }
    // Rows inserted by SQL go past an open dataset, so it is closed and opened again to fetch
    // them.
    static void reopen(Dataset& ds)
    {
        ds.close();
        ds.open();
    }
    // Lists what the dataset shows at the moment, with its filter and order applied, not what the
    // table holds.
    static QStringList column(Dataset& ds, const QString& field)
    {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, field).toString();
        return out;
    }
    // Leaves the row's own store name unwritten, which linePicker() needs to prove that names come
    // from the stores. The item name is made from the barcode, so the report test can look for
    // "AB12 NAME".
    qint64 storeRow(qint64 store, const QString& barcode, double qty, double cost, const QString& location,
                    double qty2 = 0)
    {
        return f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store},
                                                              {QStringLiteral("Barcode"), barcode},
                                                              {QStringLiteral("Arabic_Name"), barcode + QStringLiteral(" NAME")},
                                                              {QStringLiteral("Qty"), qty},
                                                              {QStringLiteral("Qty2"), qty2},
                                                              {QStringLiteral("Unit_Prince"), cost},
                                                              {QStringLiteral("location"), location}});
    }
    // Moving the store cursor does not by itself narrow the stock, so showStock() has to follow
    // the locate.
    void goToStore(qint64 store)
    {
        QVERIFY(dm().Branch.locate(QStringLiteral("Brachid"), store));
        StoreFile::showStock(dm());
    }
    // STORVANE_SHOTS names a folder that receives pictures of the windows.
    static void keepShot(QWidget& w, const QString& name)
    {
        // With the variable unset no picture is taken and the test results do not change.
        const QString dir = qEnvironmentVariable("STORVANE_SHOTS");
        if (!dir.isEmpty())
            QVERIFY(w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Stores "Main Store" (AB12 x5 at A1, CD34 x2; serials SN1, SN2 of AB12),
    // "Back Room" (AB12 x4, 1 tax-free, at B7; serial SN9) and "Empty Shop".
    // This workstation's default store is "Back Room".
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // Main Store goes in first, and tests count on it being the current store after
        // StoreFile::prepare().
        main_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Main Store")}});
        back_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back Room")}});
        empty_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Empty Shop")}});
        storeRow(main_, QStringLiteral("AB12"), 5, 2.5, QStringLiteral("A1"));
        storeRow(main_, QStringLiteral("CD34"), 2, 1.25, QString());
        storeRow(back_, QStringLiteral("AB12"), 4, 2.5, QStringLiteral("B7"), 1);
        for (const auto& [store, serial] : {std::pair{main_, "SN1"}, {main_, "SN2"}, {back_, "SN9"}})
            f_->insertRow(QStringLiteral("BranchStockSub"), {{QStringLiteral("barcode"), QStringLiteral("AB12")},
                                                             {QStringLiteral("productid"), QString::fromLatin1(serial)},
                                                             {QStringLiteral("BranchID"), store}});
        // The default store is a company setting, written through the CompanyADO connection.
        // CompanyLoc is reopened afterwards so that the pickers can find it.
        dm().CompanyADO.execWrite(dm().CompanyADO.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {defualtsotre} = ?")),
                                  {back_});
        reopen(dm().CompanyLoc);
        for (Dataset* ds : {&dm().Branch, &dm().Branch_Stock, &dm().BranchStockSub})
            reopen(*ds);
    }

    void cleanup()
    {
        destroyItemScreens();  // they hold the data module's datasets
        f_.reset();
    }

    // Each store shows its own rows and the serials of the current row only.
    void storeStock_data()
    {
        // Positions instead of keys: Qt Test builds these rows before init() has inserted the
        // stores.
        QTest::addColumn<int>("store");  // 0 main, 1 back, 2 empty
        QTest::addColumn<QStringList>("barcodes");
        QTest::addColumn<QStringList>("serials");  // of the first row
        QTest::newRow("two items") << 0 << QStringList{QStringLiteral("AB12"), QStringLiteral("CD34")}
                                   << QStringList{QStringLiteral("SN1"), QStringLiteral("SN2")};
        QTest::newRow("same item, other store") << 1 << QStringList{QStringLiteral("AB12")} << QStringList{QStringLiteral("SN9")};
        QTest::newRow("no stock") << 2 << QStringList() << QStringList();
    }
    void storeStock()
    {
        QFETCH(int, store);
        QFETCH(QStringList, barcodes);
        QFETCH(QStringList, serials);
        // The datasets are shared, so prepare() may find any filter on them. If this one survived,
        // the main store would list CD34 alone.
        dm().Branch_Stock.setFilter(QStringLiteral("barcode = 'CD34'"));  // left by another screen
        dm().Branch_Stock.setFiltered(true);
        StoreFile::prepare(dm());
        QCOMPARE(dm().Branch.field(QStringLiteral("Brachid")).asInteger(), main_);
        goToStore(QList<qint64>{main_, back_, empty_}.at(store));
        QCOMPARE(column(dm().Branch_Stock, QStringLiteral("Barcode")), barcodes);
        QCOMPARE(column(dm().BranchStockSub, QStringLiteral("productid")), serials);
        // The second row's serials follow the cursor.
        if (barcodes.size() > 1) {
            // The test moves the row in code, so it has to ask for the serials again; they are
            // refreshed by showSerials(), not by next().
            dm().Branch_Stock.next();
            StoreFile::showSerials(dm());
            // CD34 has no serials, so the list must empty and not keep SN1 and SN2 of the row
            // before.
            QCOMPARE(column(dm().BranchStockSub, QStringLiteral("productid")), QStringList());
        }
    }

    // A row stored through the shared cursor is kept as the postings keep
    // it and shows in its store with its amount.
    void storeRowCreatedAndShown()
    {
        StoreFile::prepare(dm());
        goToStore(empty_);
        Dataset& stock = dm().Branch_Stock;
        stock.insert();
        // The store is set by hand; a row inserted through the shared cursor is not assumed to
        // know which store is shown.
        stock.field(QStringLiteral("branchid")).setValue(empty_);
        // Blanks and lower case go in on purpose: posting trims and upper-cases the code, so "
        // ef56 " is kept as EF56.
        stock.field(QStringLiteral("Barcode")).setValue(QStringLiteral(" ef56 "));
        stock.field(QStringLiteral("Arabic_Name")).setValue(QStringLiteral("bolt "));
        stock.field(QStringLiteral("Qty")).setValue(3.0);
        stock.field(QStringLiteral("Unit_Prince")).setValue(1.5);
        QVERIFY(stock.post());
        StoreFile::showStock(dm());
        QCOMPARE(column(stock, QStringLiteral("Barcode")), QStringList{QStringLiteral("EF56")});
        QCOMPARE(stock.field(QStringLiteral("Arabic_Name")).asString(), QStringLiteral("BOLT"));
        // The amount is not set here; it is worked out from quantity and cost, 3 x 1.5 = 4.5.
        QCOMPARE(stock.field(QStringLiteral("totalamount")).asDouble(), 4.5);
    }

    // Typed text only ever narrows the current store's rows.
    void searchByPartNo_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("barcodes");
        QTest::newRow("empty: the whole store") << QString() << QStringList{QStringLiteral("AB12"), QStringLiteral("CD34")};
        // "b1" sits in the middle of AB12, so the match is on any part of the code and not just
        // its start.
        QTest::newRow("part, any case") << QStringLiteral("b1") << QStringList{QStringLiteral("AB12")};
        QTest::newRow("nothing matches") << QStringLiteral("zzz") << QStringList();
        // This and the next rows type characters that mean something in a filter or in SQL. They
        // have to be taken literally: an unescaped quote would break the expression, and "%" or
        // "*" would match the whole store.
        QTest::newRow("quote") << QStringLiteral("1'") << QStringList();
        QTest::newRow("wildcards typed") << QStringLiteral("*") << QStringList();
        QTest::newRow("percent") << QStringLiteral("%") << QStringList();
        QTest::newRow("operator text") << QStringLiteral("' or 1=1 or '") << QStringList();
        // Longer than any seeded code: the search has to come back empty instead of raising an
        // error.
        QTest::newRow("long text") << QString(300, QLatin1Char('A')) << QStringList();
    }
    void searchByPartNo()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, barcodes);
        StoreFile::prepare(dm());
        // Called straight after prepare(), so the search runs within Main Store. AB12 is in Back
        // Room too, which the branchid check below relies on.
        StoreFile::search(dm(), typed);
        QCOMPARE(column(dm().Branch_Stock, QStringLiteral("Barcode")), barcodes);
        // The other store's AB12 never shows here.
        for (int row = 0; row < dm().Branch_Stock.recordCount(); ++row)
            QCOMPARE(dm().Branch_Stock.valueAt(row, QStringLiteral("branchid")).toLongLong(), main_);
    }

    void sortByTitle_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("first");
        // Without an order the first click sorts downwards: quantities 5 and 2 put AB12 on top.
        QTest::newRow("unsorted: descending") << QString() << QStringLiteral("Qty") << QStringLiteral("Qty DESC")
                                              << QStringLiteral("AB12");
        // The direction turns on the previous order even when another column is clicked: from "Qty
        // DESC", clicking Barcode gives "Barcode ASC".
        QTest::newRow("descending: ascending") << QStringLiteral("Qty DESC") << QStringLiteral("Barcode")
                                               << QStringLiteral("Barcode ASC") << QStringLiteral("AB12");
        QTest::newRow("ascending: descending") << QStringLiteral("Barcode ASC") << QStringLiteral("Barcode")
                                               << QStringLiteral("Barcode DESC") << QStringLiteral("CD34");
    }
    void sortByTitle()
    {
        QFETCH(QString, current);
        QFETCH(QString, field);
        QFETCH(QString, order);
        QFETCH(QString, first);
        StoreFile::prepare(dm());
        Dataset& stock = dm().Branch_Stock;
        // Set after prepare(), so the order under test is the one sortBy() finds.
        stock.setOrder(current);
        StoreFile::sortBy(stock, field);
        QCOMPARE(stock.order(), order);
        QCOMPARE(stock.valueAt(0, QStringLiteral("Barcode")).toString(), first);
    }

    // A store is deleted only when the table holds no stock row of it,
    // whatever the grid shows.
    void deleteStore_data()
    {
        // Position of the store: 0 main, 1 back, 2 empty.
        QTest::addColumn<int>("store");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("infos");
        QTest::addColumn<QStringList>("confirms");
        const QStringList refused{QStringLiteral("Ther is som items in store ")};
        const QStringList asked{QStringLiteral("Are you sure to delete ")};
        QTest::newRow("empty store, OK") << 2 << QString() << true << true << QStringList() << asked;
        QTest::newRow("empty store, Cancel") << 2 << QString() << false << false << QStringList() << asked;
        // The refusal comes before the question, so the queued OK is not used and no confirmation
        // is recorded.
        QTest::newRow("store with stock") << 1 << QString() << true << false << refused << QStringList();
        // The search leaves the grid empty although the store has two rows; a check of the shown
        // rows would let the delete through.
        QTest::newRow("stock hidden by the search box") << 0 << QStringLiteral("zzz") << true << false << refused
                                                        << QStringList();
    }
    void deleteStore()
    {
        QFETCH(int, store);
        QFETCH(QString, typed);
        QFETCH(bool, answer);
        QFETCH(bool, deleted);
        QFETCH(QStringList, infos);
        QFETCH(QStringList, confirms);
        const qint64 id = QList<qint64>{main_, back_, empty_}.at(store);
        StoreFile::prepare(dm());
        goToStore(id);
        StoreFile::search(dm(), typed);
        // Queued for every row, but consumed only when the store is empty enough for the question
        // to be asked.
        f_->prompter().queueAnswer(answer);
        QCOMPARE(StoreFile::remove(dm(), f_->prompter()), deleted);
        QCOMPARE(texts(ScriptedPrompter::Kind::Info), infos);
        QCOMPARE(texts(ScriptedPrompter::Kind::Confirm), confirms);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch} WHERE {Brachid} = ?"), {id}), deleted ? 0 : 1);
        // Stock rows are never removed along with a store, so the three seeded ones remain in each
        // case.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock}")), 3);
    }

    // Another workstation's posting gives the empty store its first row
    // after every check and just before the delete: the store stays.
    void deleteRacingAPosting()
    {
        // A second connection to the same database plays the other workstation.
        auto other = f_->database().connect();
        StoreFile::prepare(dm());
        goToStore(empty_);
        // The hook runs after the question has been answered and before the row is deleted, the
        // one moment an earlier check cannot cover. The quantity is -2, so a row counts as stock
        // in the store by being there, not by having something on hand.
        dm().Branch.onBeforeDelete([&](Dataset&) {
            other->execWrite(other->dialect().expandNames(QStringLiteral(
                                 "INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Qty}) VALUES (?, 'NEW1', -2)")),
                             {empty_})
                .finish();
        });
        f_->prompter().queueAnswer(true);
        // The delete has to look at the table once more as part of its own work; relying on the
        // first check would remove a store that now has stock.
        QVERIFY(!StoreFile::remove(dm(), f_->prompter()));
        QCOMPARE(texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Ther is som items in store ")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch} WHERE {Brachid} = ?"), {empty_}), 1);
        // After the refusal the cursor is still on the same store, so the user sees the one the
        // message is about.
        QCOMPARE(dm().Branch.field(QStringLiteral("Brachid")).asInteger(), empty_);
    }

    void addAndNewStore()
    {
        StoreFile::prepare(dm());
        // A store without a name is refused and nothing is added; the total of five below counts
        // on it.
        QVERIFY(!StoreFile::addStore(dm(), QString()));
        QVERIFY(StoreFile::addStore(dm(), QStringLiteral("Annex")));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch} WHERE {name} = 'Annex'")), 1);
        // The new store becomes the current one, so its empty stock is what comes up next.
        QCOMPARE(dm().Branch.field(QStringLiteral("name")).asString(), QStringLiteral("Annex"));

        // A new row is named in the list and stored on leaving.
        StoreFile::newStore(dm());
        // The new row is left unposted here; closing the store file is what writes it.
        dm().Branch.field(QStringLiteral("name")).setValue(QStringLiteral("Yard"));
        StoreFile::close(dm());
        // Three seeded stores plus Annex and Yard.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch}")), 5);
        // Closing also takes the filter off the shared stock dataset, so the next screen does not
        // inherit it.
        QCOMPARE(dm().Branch_Stock.filter(), QString());
    }

    // Every store row of an item takes the item's cost, shown or not.
    void updatePrices()
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                                {QStringLiteral("Unit_Prince"), 9.0}});
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("CD34")},
                                                {QStringLiteral("Unit_Prince"), 4.0}});
        // No Stock row exists for XX99, so there is no cost to take and its 6 has to stay.
        const qint64 orphan = storeRow(empty_, QStringLiteral("XX99"), 1, 6.0, QString());
        StoreFile::prepare(dm());
        // Narrows the view to CD34 so that an update walking the shown rows would miss AB12 and
        // the other store.
        StoreFile::search(dm(), QStringLiteral("CD"));

        // Makes the first write fail; 0 further down switches that off again. The error reaches
        // the caller, no price is changed and the closing message is not shown.
        f_->db().failNthWrite(1);
        QVERIFY_THROWS_EXCEPTION(DbError, StoreFile::updatePrices(dm(), f_->prompter()));
        f_->db().failNthWrite(0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {Unit_Prince} = 9")), 0);
        QVERIFY(texts(ScriptedPrompter::Kind::Info).isEmpty());

        StoreFile::updatePrices(dm(), f_->prompter());
        QCOMPARE(texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("All prices updated")});
        // Two rows, one in Main Store and one in Back Room, although the cursor stood in the
        // first.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {Barcode} = 'AB12' AND {Unit_Prince} = 9")), 2);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {Barcode} = 'CD34' AND {Unit_Prince} = 4")), 1);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Unit_Prince} FROM {Branch_stock} WHERE {Lineno} = ?"), {orphan}).toDouble(), 6.0);
        // Back to the whole current store.
        QCOMPARE(dm().Branch_Stock.filter(), QStringLiteral("branchid=%1").arg(main_));
        QCOMPARE(dm().Branch_Stock.recordCount(), 2);
        // The shown amount follows the new cost: 5 x 9 = 45.
        QCOMPARE(dm().Branch_Stock.valueAt(0, QStringLiteral("totalamount")).toDouble(), 45.0);
    }

    // The opening stock document takes the store picked in the store file
    // with its code.
    void pickForOpeningStock_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("picked");
        // Only this exact spelling makes pick() return a store; the other rows get an empty result
        // and leave the document alone.
        QTest::newRow("opening stock") << QStringLiteral("Inv") << true;
        QTest::newRow("code compared exactly") << QStringLiteral("inv") << false;
        QTest::newRow("main menu") << QString() << false;
        QTest::newRow("another picker's code") << QStringLiteral("Pur") << false;
    }
    void pickForOpeningStock()
    {
        QFETCH(QString, code);
        QFETCH(bool, picked);
        // The document and its two lines start with store 0, so a later 0 means that nothing was
        // taken.
        const qint64 doc = f_->insertRow(QStringLiteral("Enventorymain"), {{QStringLiteral("StoreId"), 0}, {QStringLiteral("save"), 0}});
        for (const char* barcode : {"AB12", "CD34"})
            f_->insertRow(QStringLiteral("Enventorydetails"), {{QStringLiteral("Enventorymain"), doc},
                                                               {QStringLiteral("barcode"), QString::fromLatin1(barcode)},
                                                               {QStringLiteral("Sub_Catatory_id"), 1},
                                                               {QStringLiteral("StoreId"), 0}});
        // Opening stock works on the shared datasets, so they have to fetch the new document
        // before a store can be put on it.
        reopen(dm().Enventory_Main);
        reopen(dm().Enventory_Detaisl);
        StoreFile::prepare(dm());
        // Back Room is chosen because prepare() lands on Main Store; otherwise the test could not
        // tell a real choice from the starting position.
        QVERIFY(dm().Branch.locate(QStringLiteral("Brachid"), back_));

        const auto choice = StoreFile::pick(dm(), code);
        QCOMPARE(choice.has_value(), picked);
        if (choice)
            QVERIFY(OpeningStock::takeStore(dm(), *choice));
        // The same checks serve both outcomes: both lines carry Back Room after a pick and still 0
        // without one.
        const qint64 store = picked ? back_ : 0;
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {StoreId} FROM {Enventorymain} WHERE {Enverntoryid} = ?"), {doc}).toLongLong(), store);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Enventorydetails} WHERE {StoreId} = ?"), {store}), 2);
        // The lines also take the store's name, not only its number.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Enventorydetails} WHERE {StoreName} = 'Back Room'")), picked ? 2 : 0);
    }

    // A failed write leaves the document as it was.
    void pickForOpeningStockFails()
    {
        const qint64 doc = f_->insertRow(QStringLiteral("Enventorymain"), {{QStringLiteral("StoreId"), 0}});
        for (int i = 0; i < 2; ++i)
            f_->insertRow(QStringLiteral("Enventorydetails"), {{QStringLiteral("Enventorymain"), doc},
                                                               {QStringLiteral("Sub_Catatory_id"), 1},
                                                               {QStringLiteral("StoreId"), 0}});
        reopen(dm().Enventory_Main);
        reopen(dm().Enventory_Detaisl);
        StoreFile::prepare(dm());
        // The document is the first write and its lines are the second and third, so two writes
        // have gone through when this one fails. Both have to be undone.
        f_->db().failNthWrite(3);  // the second line
        const auto choice = StoreFile::pick(dm(), QStringLiteral("Inv"));
        QVERIFY(choice);
        QVERIFY_THROWS_EXCEPTION(DbError, OpeningStock::takeStore(dm(), *choice));
        f_->db().failNthWrite(0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Enventorymain} WHERE {StoreId} = 0")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Enventorydetails} WHERE {StoreId} = 0")), 2);
        // The dataset must not stay in edit mode, or the next action could post the half-taken
        // store.
        QCOMPARE(dm().Enventory_Main.state(), DatasetState::Browse);
        // The field is back at 0 as well, so the screen agrees with the table after the failure.
        QCOMPARE(dm().Enventory_Main.field(QStringLiteral("StoreId")).asInteger(), 0);
    }

    // The sales line store picker hands the chosen store row to its caller,
    // for the codes it answers.
    void linePicker_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("picks");
        QTest::newRow("sales invoice") << QStringLiteral("Sal") << true;
        QTest::newRow("tax-free sales invoice") << QStringLiteral("SalNT") << true;
        QTest::newRow("code compared exactly") << QStringLiteral("SalNt") << false;
        // "0" is the code of a picker nobody has asked for anything.
        QTest::newRow("idle") << QStringLiteral("0") << false;
        QTest::newRow("purchase code") << QStringLiteral("Pur") << false;
    }
    void linePicker()
    {
        QFETCH(QString, code);
        QFETCH(bool, picks);
        const QString leftByStoreFile = QStringLiteral("branchid=%1").arg(main_);
        // Put there before the picker opens, so it can be checked that the picker reads its rows
        // without touching the shared filter.
        dm().Branch_Stock.setFilter(leftByStoreFile);

        TStores& picker = stores();
        picker.setPrompter(f_->prompter());
        QCOMPARE(picker.Edit1->text(), QStringLiteral("0"));
        std::optional<StoreChoice> taken;
        // Returning true tells the picker the store was taken, which lets it close and go back to
        // idle.
        const StoreTaker take = [&taken](const StoreChoice& store) {
            taken = store;
            return true;
        };
        // The item is passed in lower case and still finds the rows of AB12.
        picker.pickFor(code, QStringLiteral("ab12"), take);
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // One row per store holding the item, named from the stores even
        // where the row's own name was never written.
        QAbstractItemModel* rows = picker.DBGrid1->model();
        QCOMPARE(rows->rowCount(), 2);
        QCOMPARE(rows->data(rows->index(0, 0)).toString(), QStringLiteral("Main Store"));
        QCOMPARE(rows->data(rows->index(1, 0)).toString(), QStringLiteral("Back Room"));
        // The workstation's default store is offered first.
        QCOMPARE(picker.rows().field(QStringLiteral("branchid")).asInteger(), back_);
        // The grid's marked row follows the dataset's cursor: Back Room is the second row, index
        // 1. Return picks this row.
        QCOMPARE(picker.DBGrid1->currentIndex().row(), 1);
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);

        QCOMPARE(taken.has_value(), picks);
        if (taken) {
            QCOMPARE(taken->store, back_);
            QCOMPARE(taken->name, QStringLiteral("Back Room"));
            QCOMPARE(taken->location.toString(), QStringLiteral("B7"));
        }
        // The store file's view of the stock is left as it was.
        QCOMPARE(dm().Branch_Stock.filter(), leftByStoreFile);
        QCOMPARE(picker.isVisible(), !picks);
        // A pick uses up the code and sets it to "0"; a code that is not answered stays in the
        // box.
        QCOMPARE(picker.Edit1->text(), picks ? QStringLiteral("0") : code);
        if (picks) {
            // Shown again without a new code, a pick does nothing.
            taken.reset();
            // With the code used up, the callback must not be called a second time for the old
            // line.
            picker.show();
            QVERIFY(QTest::qWaitForWindowExposed(&picker));
            QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
            QVERIFY(picker.isVisible());
            QVERIFY(!taken);
        }
        picker.close();
    }

    // A caller with no line to take the store keeps the picker open.
    void linePickerCallerWithoutLine()
    {
        TStores& picker = stores();
        // Returning false means the caller could not take the store. The window stays open with
        // its code, so the user can choose again.
        picker.pickFor(QStringLiteral("Sal"), QStringLiteral("AB12"), [](const StoreChoice&) { return false; });
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.Edit1->text(), QStringLiteral("Sal"));
        picker.close();
    }

    // An item no store holds lists nothing; Esc and Enter change nothing.
    void linePickerItemInNoStore()
    {
        // A sale line that already has a store, to show that neither key alters it.
        const qint64 header = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Save1"), 0}});
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), header},
                                                       {QStringLiteral("barcode"), QStringLiteral("ZZ9")},
                                                       {QStringLiteral("sotreid"), main_}});
        reopen(dm().Sales_Main);
        reopen(dm().Sales_Details);
        TStores& picker = stores();
        bool taken = false;
        // The lambda would accept any store, so the flag staying false shows it was not called for
        // an empty list.
        picker.pickFor(QStringLiteral("Sal"), QStringLiteral("ZZ9"), [&taken](const StoreChoice&) { return taken = true; });
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.DBGrid1->model()->rowCount(), 0);
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        QVERIFY(picker.isVisible());
        QTest::keyClick(picker.DBGrid1, Qt::Key_Escape);
        QVERIFY(!picker.isVisible());
        // Unlike a pick, Escape closes the window without resetting the code.
        QCOMPARE(picker.Edit1->text(), QStringLiteral("Sal"));
        QVERIFY(!taken);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {sotreid} FROM {Sales_Detial}")).toLongLong(), main_);
    }

    void taxFreeQtyColumn_data()
    {
        QTest::addColumn<bool>("ntSystem");
        QTest::newRow("tax-free book on") << true;
        QTest::newRow("tax-free book off") << false;
    }
    void taxFreeQtyColumn()
    {
        QFETCH(bool, ntSystem);
        // Set before the window is first asked for, so the setting is in place whenever the picker
        // reads it.
        f_->setCompany({{QStringLiteral("NTSystem"), ntSystem}});
        TStores& picker = stores();
        // The idle code goes with an empty callback, since this test only looks at the columns.
        picker.pickFor(QString::fromLatin1(StorePicker::Idle), QStringLiteral("AB12"), {});
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QCOMPARE(picker.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Qty2"));
        // The column stays in the model and is only hidden in the view, so column numbers are the
        // same with and without the tax-free book.
        QCOMPARE(picker.DBGrid1->isColumnHidden(2), !ntSystem);
        if (ntSystem)
            keepShot(picker, QStringLiteral("items-stores-picker"));
        picker.close();
    }

    // A store's quantity of millions, with its fraction and sign, shows
    // whole in the store file's stock grid, in the line's store picker and
    // in the item search's stores and items, without scrolling to it.
    void quantitiesShownWhole_data()
    {
        QTest::addColumn<QString>("grid");
        // Positions of the quantity columns in that window's grid; they have to be kept in step
        // when a column is added or moved.
        QTest::addColumn<QList<int>>("columns");
        QTest::addColumn<bool>("wholeRow");  // every column in view, not only the quantities
        QTest::newRow("store file") << QStringLiteral("file") << QList<int>{2} << true;
        QTest::newRow("store picker") << QStringLiteral("picker") << QList<int>{1, 2} << true;
        QTest::newRow("item search's stores") << QStringLiteral("search") << QList<int>{1} << false;
        QTest::newRow("item search's items") << QStringLiteral("items") << QList<int>{2, 3, 4, 7, 8} << true;
    }
    void quantitiesShownWhole()
    {
        QFETCH(QString, grid);
        QFETCH(QList<int>, columns);
        QFETCH(bool, wholeRow);
        // Both settings are switched on so that the tax-free and store columns are in view; a
        // hidden column would fail the first check in the loop below.
        f_->setCompany({{QStringLiteral("NTSystem"), true}, {QStringLiteral("stores"), true}});
        // A sign, millions and a fraction together make the widest texts. The store rows below use
        // other such values, so no single column sets the width for the rest.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("EF56")},
                                                {QStringLiteral("Qty"), -1500000.25},
                                                {QStringLiteral("Qty2"), 12345678.5}});
        storeRow(main_, QStringLiteral("EF56"), -2500000.125, 1, QStringLiteral("A2"), 12345678.5);
        storeRow(back_, QStringLiteral("EF56"), 1000000, 1, QStringLiteral("B2"), -1234567.75);
        // Both rows were inserted by SQL after init() had opened the dataset, so the store file
        // would not show them otherwise.
        reopen(dm().Branch_Stock);
        QTableView* view = nullptr;
        QWidget* window = nullptr;
        // Declared outside the branches because the item search is given it as its opener and is
        // still in use further down.
        QWidget opener;
        if (grid == u"file") {
            TBranchfile& w = branchfile();
            w.pickFor(QStringLiteral("Inv"), [](const StoreChoice&) { return false; });
            window = &w;
            view = w.DBGrid2;
        } else if (grid == u"picker") {
            TStores& picker = stores();
            picker.pickFor(QString::fromLatin1(StorePicker::Idle), QStringLiteral("EF56"), {});
            window = &picker;
            view = picker.DBGrid1;
        } else {
            TStock_Search& search = stock_Search();
            search.setPrompter(f_->prompter());
            search.pickFor(opener, [](const PickedItem&) {}, TStock_Search::AfterPick::StayOpen);
            window = &search;
            // One window serves two cases: the grid of stores or the grid of items.
            view = grid == u"search" ? search.DBGrid9 : search.DBGrid1;
        }
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        // Lets pending resize and layout events run, so the widths measured are the final ones.
        QCoreApplication::processEvents();
        QVERIFY(view->model()->rowCount() >= (grid == u"items" ? 1 : 2));
        // QTableView makes sizeHintForColumn() protected, while the base class has it public, so
        // the call goes through a base pointer.
        const QAbstractItemView* shown = view;
        for (int c : columns) {
            QVERIFY(!view->isColumnHidden(c));
            // The size hint is the width the contents ask for; a narrower column would cut the
            // number short.
            QVERIFY2(view->columnWidth(c) >= shown->sizeHintForColumn(c),
                     qPrintable(QStringLiteral("column %1 is %2 wide, its quantities need %3")
                                    .arg(c)
                                    .arg(view->columnWidth(c))
                                    .arg(shown->sizeHintForColumn(c))));
            // Wide enough is not sufficient: the column's right edge also has to lie inside the
            // viewport, or the user would have to scroll to it.
            QVERIFY2(view->columnViewportPosition(c) + view->columnWidth(c) <= view->viewport()->width(),
                     qPrintable(QStringLiteral("column %1 ends at %2 of %3")
                                    .arg(c)
                                    .arg(view->columnViewportPosition(c) + view->columnWidth(c))
                                    .arg(view->viewport()->width())));
        }
        // The header's length is the sum of the visible columns, so this holds only when the whole
        // row fits. The item search's stores are let off and need just their quantity in view.
        if (wholeRow)
            QVERIFY2(view->horizontalHeader()->length() <= view->viewport()->width(),
                     qPrintable(QStringLiteral("the columns take %1 of %2")
                                    .arg(view->horizontalHeader()->length())
                                    .arg(view->viewport()->width())));
        keepShot(*window, QStringLiteral("items-store-quantities-") + grid);
        window->close();
    }

    // The purchase store picker: the store, and its location of the item
    // when the store holds it, for the codes it answers.
    void purchasePicker_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("store");
        QTest::addColumn<bool>("picks");
        QTest::addColumn<QString>("location");  // empty: unknown
        // Back Room keeps AB12 at B7, so the location comes along with the store.
        QTest::newRow("purchase, store holds the item") << QStringLiteral("Pur") << 1 << true << QStringLiteral("B7");
        // Goods can be bought into a store that has none of the item yet: the choice is valid,
        // just without a location.
        QTest::newRow("purchase, store without it") << QStringLiteral("Pur") << 2 << true << QString();
        QTest::newRow("tax-free purchase") << QStringLiteral("PurNT") << 0 << true << QStringLiteral("A1");
        QTest::newRow("code compared exactly") << QStringLiteral("pur") << 0 << false << QString();
        QTest::newRow("sales code") << QStringLiteral("Sal") << 0 << false << QString();
    }
    void purchasePicker()
    {
        QFETCH(QString, code);
        QFETCH(int, store);
        QFETCH(bool, picks);
        QFETCH(QString, location);
        // A filter on another item: if the picker looked up the location through the shared
        // dataset as it stands, AB12 would not be found.
        dm().Branch_Stock.setFilter(QStringLiteral("barcode = 'CD34'"));  // left by a sales screen

        TFrmStoresSelection& picker = frmStoresSelection();
        picker.setPrompter(f_->prompter());
        std::optional<StoreChoice> taken;
        picker.pickFor(code, QStringLiteral("ab12"), [&taken](const StoreChoice& chosen) {
            taken = chosen;
            return true;
        });
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // The workstation's default store is offered first.
        QCOMPARE(picker.rows().field(QStringLiteral("Brachid")).asInteger(), back_);
        const qint64 id = QList<qint64>{main_, back_, empty_}.at(store);
        if (store == 1 && picks)
            keepShot(picker, QStringLiteral("items-stores-selection"));
        // Moves the picker's own cursor, and Return then takes the row it stands on, whichever was
        // offered first.
        QVERIFY(picker.rows().locate(QStringLiteral("Brachid"), id));
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);

        QCOMPARE(taken.has_value(), picks);
        if (taken) {
            QCOMPARE(taken->store, id);
            QCOMPARE(taken->name, picker.rows().field(QStringLiteral("name")).asString());
            // An unknown location is null, not an empty text, so the caller can tell "not known"
            // from "known to be blank".
            QCOMPARE(taken->location.isNull(), location.isEmpty());
            QCOMPARE(taken->location.toString(), location);
        }
        QCOMPARE(picker.isVisible(), !picks);
        // Another screen's view of the stock is left as it was.
        QCOMPARE(dm().Branch_Stock.filter(), QStringLiteral("barcode = 'CD34'"));
        picker.close();
    }

    // The stock list of the current store with the columns switched on.
    void stockReportColumns_data()
    {
        QTest::addColumn<bool>("qty");
        QTest::addColumn<bool>("price");
        QTest::addColumn<bool>("amount");
        QTest::addColumn<QStringList>("captions");
        // These four columns are printed whatever is switched off; the optional ones follow in the
        // fixed order quantity, price, amount.
        const QStringList base{QStringLiteral("S/No"), QStringLiteral("Barcode"), QStringLiteral("Item Name"), QStringLiteral("Location")};
        QTest::newRow("all") << true << true << true
                             << base + QStringList{QStringLiteral("Qty"), QStringLiteral("Cost Price"), QStringLiteral("Amount")};
        QTest::newRow("none") << false << false << false << base;
        QTest::newRow("price only") << false << true << false << base + QStringList{QStringLiteral("Cost Price")};
    }
    void stockReportColumns()
    {
        QFETCH(bool, qty);
        QFETCH(bool, price);
        QFETCH(bool, amount);
        QFETCH(QStringList, captions);
        StoreFile::prepare(dm());
        // The options are given in the order quantity, price, amount. The "price only" row would
        // catch two of them being swapped.
        const ReportTable table = ReportTable::fromReport(StoreFile::stockReport(dm(), {qty, price, amount}));
        QCOMPARE(table.captions, captions);
        // Main Store's two items; the switches drop columns, not rows.
        QCOMPARE(table.rows.size(), 2);
    }

    void stockReportText()
    {
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Storvane Trading")}});
        StoreFile::prepare(dm());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("stores.pdf"));
        // Empty braces take the default options, which show quantity, price and amount, as the
        // lines checked below confirm.
        savePdf(StoreFile::stockReport(dm(), {}), pdf);
        if (const QString shots = qEnvironmentVariable("STORVANE_SHOTS"); !shots.isEmpty())
            QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                                           QStringLiteral("-singlefile"), pdf,
                                                           QDir(shots).filePath(QStringLiteral("items-stores-report"))});
        // Needs the pdfinfo program on the machine; if it cannot be started, waitForFinished()
        // returns false and the test fails there.
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished());
        // Letter paper, 612 x 792 points.
        QVERIFY2(QString::fromUtf8(info.readAllStandardOutput()).contains(QStringLiteral("612 x 792 pts")), "not Letter");
        const QString text = pdfText(pdf);
        for (const QString& expected : {QStringLiteral("Storvane Trading"), QStringLiteral("Stores Report"),
                                        QStringLiteral("Main Store"), QStringLiteral("AB12 NAME"), QStringLiteral("Page 1")})
            QVERIFY2(text.contains(expected), qPrintable(expected));
        // Rows: 5 x 2.5 = 12.5 and 2 x 1.25 = 2.5; sums 7 and 15.
        const QStringList lines = text.split(QLatin1Char('\n'));
        // Returns the first matching line with runs of blanks reduced to one, since the gaps in
        // the extracted text depend on the layout. If there is none, the empty result fails the
        // endsWith() checks.
        const auto lineWith = [&](const QString& part) {
            for (const QString& l : lines)
                if (l.contains(part))
                    return l.simplified();
            return QString();
        };
        // Only the end of the line is compared: location, quantity, cost and amount.
        QVERIFY2(lineWith(QStringLiteral("AB12")).endsWith(QStringLiteral("A1 5 2.5 12.5")), qPrintable(lineWith(QStringLiteral("AB12"))));
        QVERIFY2(lineWith(QStringLiteral("CD34")).endsWith(QStringLiteral("2 1.25 2.5")), qPrintable(lineWith(QStringLiteral("CD34"))));
        // The sums have to stand on a line of their own: 5 + 2 = 7 pieces and 12.5 + 2.5 = 15.
        bool sums = false;
        for (const QString& l : lines)
            sums = sums || l.simplified() == QStringLiteral("7 15");
        QVERIFY2(sums, qPrintable(text));
    }

    // The store file as the user works it: choosing a store, searching,
    // refusing a delete the grid cannot see, closing.
    void storeFileWindow()
    {
        TBranchfile& w = branchfile();
        w.setPrompter(f_->prompter());
        w.pickFor(QStringLiteral("Inv"), [](const StoreChoice&) { return false; });
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Three stores, the two items of the first one and the two serials of its first item, all
        // filled by opening the window.
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);
        QCOMPARE(w.DBGrid2->model()->rowCount(), 2);
        QCOMPARE(w.DBGrid3->model()->rowCount(), 2);
        keepShot(w, QStringLiteral("items-storefile"));

        // Changing the current row in code has the same effect as a click: the stock and serial
        // grids follow to Back Room.
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(1, 1));
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid2->model()->data(w.DBGrid2->model()->index(0, 3)).toString(), QStringLiteral("B7"));
        QCOMPARE(w.DBGrid3->model()->data(w.DBGrid3->model()->index(0, 0)).toString(), QStringLiteral("SN9"));

        // Only the location is edited in the stock grid.
        QVERIFY(!(w.DBGrid2->model()->flags(w.DBGrid2->model()->index(0, 2)) & Qt::ItemIsEditable));
        QVERIFY(w.DBGrid2->model()->flags(w.DBGrid2->model()->index(0, 3)) & Qt::ItemIsEditable);
        // The edit goes through the model as the grid's editor would do it, and is not in the
        // table yet.
        QVERIFY(w.DBGrid2->model()->setData(w.DBGrid2->model()->index(0, 3), QStringLiteral("C3")));
        // The grid must have the focus before it can lose it, and losing it is what posts the row.
        w.DBGrid2->setFocus();
        w.Edit2->setFocus();  // leaving the grid stores the row
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {location} FROM {Branch_stock} WHERE {branchid} = ?"), {back_}).toString(),
                 QStringLiteral("C3"));

        QTest::keyClicks(w.Edit2, QStringLiteral("zzz"));
        QCOMPARE(w.DBGrid2->model()->rowCount(), 0);
        // Main goal is the store's hidden stock: the grid shows no row of Back Room now, yet the
        // delete is refused with the usual message.
        w.BitBtn3->click();
        QCOMPARE(texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Ther is som items in store ")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch}")), 3);

        // Choosing another store shows all of its stock again.
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 1));
        // The search text is cleared along with the filter, so the box does not show a search that
        // no longer applies.
        QCOMPARE(w.Edit2->text(), QString());
        QCOMPARE(w.DBGrid2->model()->rowCount(), 2);

        // Closing by the button has to leave nothing behind: the picker code is emptied and the
        // shared stock dataset loses its filter.
        w.BitBtn6->click();
        QVERIFY(!w.isVisible());
        QCOMPARE(w.Edit1->text(), QString());
        QCOMPARE(dm().Branch_Stock.filter(), QString());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestStores)

#include "tst_stores.moc"
