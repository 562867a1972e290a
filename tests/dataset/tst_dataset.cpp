#include "dataset.h"
#include "datasetmodel.h"
#include "fieldtype.h"
#include "postedguard.h"
#include "quantities.h"
#include "namestable.h"
#include "searchwait.h"
#include "testdb.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace {

TableDef mainTable()
{
    TableDef t;
    t.name = QStringLiteral("Sales_Main");
    t.key = QStringLiteral("Sales_Main_Id");
    t.columns = {{QStringLiteral("Sales_Main_Id"), FieldType::Integer, 0, true},
                 {QStringLiteral("Date"), FieldType::Date},
                 {QStringLiteral("Costumer_Name"), FieldType::Text, 200},
                 {QStringLiteral("Net_Amount"), FieldType::Float},
                 {QStringLiteral("Save1"), FieldType::Integer},
                 {QStringLiteral("print"), FieldType::Bool}};
    return t;
}

TableDef lineTable()
{
    TableDef t;
    t.name = QStringLiteral("Sales_Detial");
    t.key = QStringLiteral("Sales_id");
    t.columns = {{QStringLiteral("Sales_id"), FieldType::Integer, 0, true},
                 {QStringLiteral("Sales_Main_Id"), FieldType::Integer},
                 {QStringLiteral("barcode"), FieldType::Text, 50},
                 {QStringLiteral("Qty"), FieldType::Float},
                 {QStringLiteral("Unit_Prince"), FieldType::Float},
                 {QStringLiteral("disc%"), FieldType::Float},
                 {QStringLiteral("date"), FieldType::Date}};
    return t;
}

TableDef itemTable()
{
    TableDef t;
    t.name = QStringLiteral("Stock");
    t.key = QStringLiteral("Lineno");
    t.columns = {{QStringLiteral("Lineno"), FieldType::Integer, 0, true},
                 {QStringLiteral("Barcode"), FieldType::Text, 50},
                 {QStringLiteral("Arabic_Name"), FieldType::Text, 0},
                 {QStringLiteral("Qty"), FieldType::Float},
                 {QStringLiteral("expirydate"), FieldType::Date},
                 {QStringLiteral("Serial"), FieldType::Bool}};
    return t;
}

// Names that must always be quoted: a blank, a percent sign, reserved words.
TableDef awkwardTable()
{
    TableDef t;
    t.name = QStringLiteral("Expancess details");
    t.key = QStringLiteral("Lineno");
    t.columns = {{QStringLiteral("Lineno"), FieldType::Integer, 0, true},
                 {QStringLiteral("Expancess Name"), FieldType::Text, 50},
                 {QStringLiteral("disc%"), FieldType::Float},
                 {QStringLiteral("Date"), FieldType::Date},
                 {QStringLiteral("Select"), FieldType::Bool},
                 {QStringLiteral("In"), FieldType::Float},
                 {QStringLiteral("transaction"), FieldType::Integer}};
    return t;
}

TableDef keylessTable()
{
    TableDef t;
    t.name = QStringLiteral("Lastcodes");
    t.columns = {{QStringLiteral("Code"), FieldType::Text, 20}, {QStringLiteral("Value"), FieldType::Integer}};
    return t;
}

void addTables(Connection& c)
{
    for (const TableDef& t : {mainTable(), lineTable(), itemTable(), awkwardTable(), keylessTable(),
                              namesTable(QStringLiteral("Searched"), true), namesTable(QStringLiteral("Plain"), false)})
        c.catalog().add(t);
}

QList<qint64> keysOf(Dataset& ds, const QString& field)
{
    QList<qint64> out;
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.valueAt(i, field).toLongLong();
    return out;
}

} // namespace

class TestDataset : public QObject {
    Q_OBJECT
public:
    explicit TestDataset(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Connection> conn_;

    void insertItem(const QString& barcode, const QVariant& name, const QVariant& qty,
                    const QVariant& expiry = {}, const QVariant& serial = {})
    {
        const Dialect& d = conn_->dialect();
        conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6) VALUES (?, ?, ?, ?, ?)")
                             .arg(conn_->quote("Stock"), conn_->quote("Barcode"), conn_->quote("Arabic_Name"),
                                  conn_->quote("Qty"), conn_->quote("expirydate"), conn_->quote("Serial")),
                         {barcode, d.toDatabase(FieldType::Text, name), d.toDatabase(FieldType::Float, qty),
                          d.toDatabase(FieldType::Date, expiry), d.toDatabase(FieldType::Bool, serial)});
    }
    // Invoice headers in number order, and the lines of the current one.
    static void invoiceLines(Dataset& header, Dataset& lines)
    {
        header.setTableName("Sales_Main");
        header.setOrder("Sales_Main_Id");
        lines.setTableName("Sales_Detial");
        lines.setMaster(&header, "Sales_Main_Id", "Sales_Main_Id");
    }
    // Lines that look their item's name up in the item list and have a
    // calculated total; the items "Milk" (AB1) and "Bread" (AB2) in stock.
    void linesLookingUpItems(Dataset& items, Dataset& lines)
    {
        insertItem("AB1", "Milk", 10);
        insertItem("AB2", "Bread", 20);
        items.setTableName("Stock");
        lines.setTableName("Sales_Detial");
        lines.addLookupField("ItemName", FieldType::Text, "barcode", &items, "Barcode", "Arabic_Name");
        lines.addCalculatedField("Total", FieldType::Float);
    }
    // Items B1 to Bn, quantity 1 to n, listed by barcode, their quantity shown in a grid.
    void listItems(Dataset& ds, DatasetModel& model, int items)
    {
        for (int i = 1; i <= items; ++i)
            insertItem(QStringLiteral("B%1").arg(i), QStringLiteral("Item %1").arg(i), i);
        ds.setTableName("Stock");
        ds.setOrder("Barcode");
        ds.open();
        model.setColumns({{"Qty", "Qty", 60, {}, false}});
    }

    int countRows(const QString& table)
    {
        return conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(conn_->quote(table))).toInt();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        db_ = std::make_unique<TestDatabase>(backend_);
        conn_ = db_->connect();
        addTables(*conn_);
        conn_->createMissingTables();
    }

    void cleanup()
    {
        conn_.reset();
        db_.reset();
    }

    void filterSelectsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QList<qint64>>("expected");  // Lineno of the rows, in order

        QTest::newRow("empty-filter-all-rows") << "" << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("number-equals") << "Qty = 5" << QList<qint64>{2};
        QTest::newRow("not-equal-lets-null-pass") << "Qty <> 5" << QList<qint64>{1, 3, 4, 5, 6};
        QTest::newRow("greater-than") << "qty > 2" << QList<qint64>{2, 3};
        QTest::newRow("like-contains-any-case") << "[Arabic_Name]  like '*milk*'" << QList<qint64>{1, 2};
        QTest::newRow("like-with-percent") << "Arabic_Name like 'FRESH%'" << QList<qint64>{2};
        QTest::newRow("text-equals-ignores-case") << "Barcode = 'ab1'" << QList<qint64>{1};
        QTest::newRow("quote-in-typed-text") << "Arabic_Name = 'O''Brien''s tea'" << QList<qint64>{3};
        QTest::newRow("star-in-typed-text-is-literal")
            << FilterText::contains("Arabic_Name", "5*") << QList<qint64>{4};
        QTest::newRow("and-or-parentheses") << "(Qty > 2 or Qty < 0) and Barcode <> 'X9'" << QList<qint64>{2, 4};
        QTest::newRow("is-null") << "Qty is null" << QList<qint64>{5};
        QTest::newRow("date-compares-as-date")
            << "expirydate >= " + FilterText::date(QDate(2026, 2, 1)) << QList<qint64>{2, 3};
        QTest::newRow("bool-compared-with-one") << "Serial = 1" << QList<qint64>{3};
        QTest::newRow("bool-not-one-lets-null-pass") << "Serial <> 1" << QList<qint64>{1, 2, 4, 5, 6};
        QTest::newRow("long-typed-text")
            << FilterText::contains("Arabic_Name", QString(10240, QLatin1Char('z'))) << QList<qint64>{6};
    }

    void filterSelectsRows()
    {
        QFETCH(QString, filter);
        QFETCH(QList<qint64>, expected);
        insertItem("AB1", "Milk 1L", 1, QDate(2026, 1, 15), false);
        insertItem("AB2", "FRESH MILK", 5, QDate(2026, 3, 1), false);
        insertItem("X9", "O'Brien's tea", 7, QDate(2026, 2, 1), true);
        insertItem("C4", "Rice 5* bag", -1);
        insertItem("C5", "Sugar", QVariant());
        insertItem("C6", QString(10240, QLatin1Char('z')) + "!", 0);

        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Lineno");
        ds.setFiltered(true);
        ds.setFilter(filter);
        ds.open();
        QCOMPARE(keysOf(ds, "Lineno"), expected);
    }

    void badFilterIsAClearErrorAndKeepsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("mentions");
        QTest::newRow("unknown-column") << "Nosuch = 1" << "Nosuch";
        QTest::newRow("dangling-operator") << "Qty >" << "Qty >";
        QTest::newRow("unterminated-quote") << "Barcode = 'AB" << "Barcode = 'AB";
        QTest::newRow("text-against-number") << "Qty = 'many'" << "Qty";
    }

    void badFilterIsAClearErrorAndKeepsRows()
    {
        QFETCH(QString, filter);
        QFETCH(QString, mentions);
        insertItem("AB1", "Milk", 1);
        insertItem("AB2", "Bread", 2);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setFiltered(true);
        ds.setFilter("Qty = 2");
        ds.open();
        try {
            ds.setFilter(filter);
            QFAIL("the filter was accepted");
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
        }
        QCOMPARE(ds.filter(), QStringLiteral("Qty = 2"));
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.field("barcode").asString(), QStringLiteral("AB2"));
    }

    void awkwardNamesAreQuoted()
    {
        Dataset ds(conn_.get(), "Expancess");
        ds.setTableName("Expancess details");
        ds.setOrder("Date DESC");
        ds.setFiltered(true);
        ds.setFilter("[disc%] > 1 and [Expancess Name] like '*rent*' and Select = true and In >= 0");
        ds.open();
        for (int i = 0; i < 2; ++i) {
            ds.insert();
            ds.field("expancess name").setValue("Shop rent");
            ds.field("DISC%").setValue(2.5);
            ds.field("date").setValue(QDate(2026, 1, 1 + i));
            ds.field("select").setValue(true);
            ds.field("in").setValue(10);
            ds.field("Transaction").setValue(7);
            QVERIFY(ds.post());
        }
        ds.refresh();
        QCOMPARE(ds.recordCount(), 2);
        ds.first();
        QCOMPARE(ds.field("Date").asDate(), QDate(2026, 1, 2));
        QCOMPARE(ds.field("disc%").asDouble(), 2.5);
        QCOMPARE(ds.field("Transaction").asInt(), 7);
        QVERIFY(ds.field("Select").asBool());
    }

    void navigationAndLocate()
    {
        for (int i = 1; i <= 250; ++i)
            insertItem(QStringLiteral("B%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i), i % 7);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Barcode DESC");
        ds.open();
        QCOMPARE(ds.recordCount(), 250);
        QVERIFY(ds.bof());
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B250"));
        int seen = 0;
        QString previous = QStringLiteral("C");
        for (ds.first(); !ds.eof(); ds.next()) {
            QVERIFY(ds.field("Barcode").asString() < previous);  // every page read in order
            previous = ds.field("Barcode").asString();
            ++seen;
        }
        QCOMPARE(seen, 250);
        ds.last();
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B001"));
        ds.prior();
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B002"));

        QVERIFY(ds.locate("barcode", "B123"));
        QCOMPARE(ds.field("Arabic_Name").asString(), QStringLiteral("Item 123"));
        QVERIFY(!ds.locate("Barcode", "b124"));
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B123"));  // a failed locate stays put
        QVERIFY(ds.locate("Barcode", "b124", Dataset::CaseInsensitive));
        QVERIFY(ds.locate(QStringList{"Qty", "Arabic_Name"}, QVariantList{3, "Item 10"}));
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B010"));

        // A locate honours the filter: rows the dataset does not show are not found.
        ds.setFiltered(true);
        ds.setFilter("Qty = 0");
        QVERIFY(!ds.locate("Barcode", "B123"));
        QVERIFY(ds.locate("Barcode", "B126"));
    }

    // A selection larger than what is read at once behaves as a small one:
    // the same rows in the same order from either end, locate, refresh,
    // store and delete.
    void largeSelectionReadsLikeASmallOne_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("filter");
        QTest::newRow("key order") << QString() << QString();
        QTest::newRow("key descending") << QStringLiteral("Lineno DESC") << QString();
        QTest::newRow("text column") << QStringLiteral("Barcode") << QString();
        QTest::newRow("ties broken by key, filtered") << QStringLiteral("Qty;Barcode DESC") << QStringLiteral("Qty <> 3");
    }

    void largeSelectionReadsLikeASmallOne()
    {
        QFETCH(QString, order);
        QFETCH(QString, filter);
        struct Row {
            qint64 key;
            QString barcode;
            int qty;
        };
        const int n = 4500;
        std::vector<Row> rows;
        {
            Transaction tx = conn_->transaction();
            for (int i = 1; i <= n; ++i) {
                // Barcodes out of key order, quantities with many ties.
                const QString barcode = QStringLiteral("B%1").arg((i * 7919) % 10007, 5, 10, QLatin1Char('0'));
                insertItem(barcode, QStringLiteral("Item %1").arg(i), i % 7);
                rows.push_back({i, barcode, i % 7});
            }
            tx.commit();
        }
        std::vector<Row> shown;
        for (const Row& r : rows)
            if (filter.isEmpty() || r.qty != 3)
                shown.push_back(r);
        std::stable_sort(shown.begin(), shown.end(), [&order](const Row& a, const Row& b) {
            if (order == u"Lineno DESC")
                return a.key > b.key;
            if (order == u"Barcode")
                return a.barcode < b.barcode;
            if (order == u"Qty;Barcode DESC")
                return a.qty != b.qty ? a.qty < b.qty : a.barcode > b.barcode;
            return a.key < b.key;
        });
        QList<qint64> expected;
        for (const Row& r : shown)
            expected << r.key;

        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder(order);
        ds.setFilter(filter);
        ds.setFiltered(!filter.isEmpty());
        ds.open();
        // A grid shows the first rows before the selection is counted.
        DatasetModel grid(&ds);
        QVERIFY(grid.rowCount() < int(expected.size()));
        QVERIFY(grid.canFetchMore({}));
        QSignalSpy added(&grid, &QAbstractItemModel::rowsInserted);
        grid.fetchMore({});
        QCOMPARE(grid.rowCount(), int(expected.size()));
        QCOMPARE(added.count(), 1);
        QVERIFY(!grid.canFetchMore({}));
        QCOMPARE(ds.recordCount(), int(expected.size()));
        QCOMPARE(ds.field("Lineno").asInteger(), expected.first());
        ds.last();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.last());
        ds.prior();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(expected.size() - 2));
        ds.moveTo(2345);
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(2345));
        QCOMPARE(keysOf(ds, "Lineno"), expected);

        // Locate, then refresh on the same row.
        const qint64 target = expected.at(3001);
        QVERIFY(ds.locate("Barcode", shown[3001].barcode));
        QCOMPARE(ds.recNo(), 3001);
        QCOMPARE(ds.field("Lineno").asInteger(), target);
        ds.refresh();
        QCOMPARE(ds.recNo(), 3001);
        QCOMPARE(ds.field("Lineno").asInteger(), target);

        // Store a change, delete the row, add one.
        ds.edit();
        ds.field("Arabic_Name").setValue(QStringLiteral("Changed"));
        QVERIFY(ds.post());
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(conn_->quote("Arabic_Name"), conn_->quote("Stock"), conn_->quote("Lineno")),
                               {target})
                     .toString(),
                 QStringLiteral("Changed"));
        Dataset again(conn_.get(), "Stock2");
        again.setTableName("Stock");
        again.setOrder(order);
        again.setFilter(filter);
        again.setFiltered(!filter.isEmpty());
        again.open();
        again.moveTo(3001);
        again.remove();
        QCOMPARE(again.recordCount(), int(expected.size()) - 1);
        QCOMPARE(again.field("Lineno").asInteger(), expected.at(3002));
        QCOMPARE(countRows("Stock"), n - 1);
        again.insert();
        again.field("Barcode").setValue(QStringLiteral("NEW"));
        again.field("Qty").setValue(1);
        QVERIFY(again.post());
        QCOMPARE(again.recNo(), again.recordCount() - 1);
        QCOMPARE(again.field("Barcode").asString(), QStringLiteral("NEW"));
        QCOMPARE(countRows("Stock"), n);
    }

    // New rows go after every row of a large selection, which keeps reading
    // its other rows where they stand: in key order the new rows start a
    // window of their own when the last one is full; in another order they
    // stay last until the selection is read again.
    void newRowsGoAfterALargeSelection_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("order");
        QTest::newRow("key order, last window part full") << 1500 << QString();
        QTest::newRow("key order, last window full") << 2100 << QString();
        QTest::newRow("key order, one row short of full") << 2099 << QString();
        QTest::newRow("text order") << 1500 << QStringLiteral("Barcode");
    }

    void newRowsGoAfterALargeSelection()
    {
        QFETCH(int, rows);
        QFETCH(QString, order);
        std::vector<std::pair<QString, qint64>> stored;
        {
            Transaction tx = conn_->transaction();
            for (int i = 1; i <= rows; ++i) {
                const QString barcode = QStringLiteral("B%1").arg((i * 7919) % 10007, 5, 10, QLatin1Char('0'));
                insertItem(barcode, QStringLiteral("Item %1").arg(i), 1);
                stored.emplace_back(barcode, i);
            }
            tx.commit();
        }
        if (!order.isEmpty())
            std::sort(stored.begin(), stored.end());
        QList<qint64> expected;
        for (const auto& row : stored)
            expected << row.second;

        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder(order);
        ds.open();
        // Ahead of every stored barcode in text order.
        for (const char* barcode : {"A1", "A2"}) {
            ds.insert();
            ds.field("Barcode").setValue(QString::fromLatin1(barcode));
            QVERIFY(ds.post());
            QCOMPARE(ds.recNo(), int(expected.size()));
            QCOMPARE(ds.field("Barcode").asString(), QString::fromLatin1(barcode));
            expected << ds.field("Lineno").asInteger();
        }
        QCOMPARE(ds.recordCount(), rows + 2);
        QCOMPARE(keysOf(ds, "Lineno"), expected);
        ds.moveTo(rows - 1);
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(rows - 1));
    }

    // A large selection read again stands on the row it stood on, with what
    // another workstation stored there, without counting or reading the
    // whole selection when the row is among the first ones.
    void largeSelectionReadAgainStandsOnItsRow_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("key order") << QString();
        QTest::newRow("text order") << QStringLiteral("Barcode");
    }

    void largeSelectionReadAgainStandsOnItsRow()
    {
        QFETCH(QString, order);
        {
            Transaction tx = conn_->transaction();
            for (int i = 1; i <= 2500; ++i)
                insertItem(QStringLiteral("B%1").arg((i * 7919) % 10007, 5, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i), 1);
            tx.commit();
        }
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder(order);
        ds.open();
        ds.moveTo(5);
        const qint64 key = ds.field("Lineno").asInteger();
        QVERIFY(ds.hasUncountedRows());
        auto other = db_->connect();
        other->execWrite(QStringLiteral("UPDATE %1 SET %2 = 'Changed' WHERE %3 = ?")
                             .arg(other->quote("Stock"), other->quote("Arabic_Name"), other->quote("Lineno")),
                         {key})
            .finish();

        ds.refresh();
        QCOMPARE(ds.recNo(), 5);
        QCOMPARE(ds.field("Lineno").asInteger(), key);
        QCOMPARE(ds.field("Arabic_Name").asString(), QStringLiteral("Changed"));
        QVERIFY(ds.hasUncountedRows());
        QCOMPARE(ds.recordCount(), 2500);
    }

    // A list read again reads the rows it had read (a grid's) with the
    // current one, in one statement, as the database holds them now: a row
    // another workstation changed shows its new values, a new row its place.
    void rowsReadBeforeAreReadAgainTogether_data()
    {
        QTest::addColumn<int>("readFrom");   // the rows read before: from this one of 12 on
        QTest::addColumn<int>("added");      // rows added meanwhile after them
        QTest::addColumn<int>("statements");
        QTest::addColumn<bool>("heldAfter"); // the rows read before held again
        QTest::newRow("some read") << 6 << 0 << 2 << true;   // the keys, then the rows read before
        QTest::newRow("all read") << 1 << 0 << 1 << true;     // keys and rows together
        // Grown past what is read whole: read as a large list is (the
        // attempt, its first keys, the current row).
        QTest::newRow("all read, grown") << 1 << 100 << 3 << false;
    }

    void rowsReadBeforeAreReadAgainTogether()
    {
        QFETCH(int, readFrom);
        QFETCH(int, added);
        QFETCH(int, statements);
        QFETCH(bool, heldAfter);
        for (int i = 1; i <= 12; ++i)
            insertItem(QStringLiteral("B%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Item %1").arg(i), i);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Barcode");
        ds.open();
        ds.valueAt(readFrom, "Arabic_Name");  // a page from there on
        ds.moveTo(3);
        auto other = db_->connect();
        other->execWrite(QStringLiteral("UPDATE %1 SET %2 = 'Changed' WHERE %3 = 'B06'")
                             .arg(other->quote("Stock"), other->quote("Arabic_Name"), other->quote("Barcode")))
            .finish();
        insertItem(QStringLiteral("B00"), QStringLiteral("First"), 0);
        for (int i = 0; i < added; ++i)
            insertItem(QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Added %1").arg(i), i);

        qint64 before = conn_->counts().statements;
        ds.refresh();
        QCOMPARE(conn_->counts().statements - before, statements);
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B04"));
        QCOMPARE(ds.recNo(), 4);
        before = conn_->counts().statements;
        QCOMPARE(ds.valueAt(6, "Arabic_Name").toString(), QStringLiteral("Changed"));
        QCOMPARE(ds.valueAt(8, "Arabic_Name").toString(), QStringLiteral("Item 8"));
        if (heldAfter)
            QCOMPARE(conn_->counts().statements - before, 0);
        QCOMPARE(ds.valueAt(0, "Arabic_Name").toString(), QStringLiteral("First"));
        QCOMPARE(ds.valueAt(1, "Arabic_Name").toString(), QStringLiteral("Item 1"));
        QCOMPARE(ds.valueAt(12, "Arabic_Name").toString(), QStringLiteral("Item 12"));
        QCOMPARE(ds.recordCount(), 13 + added);
    }

    // The lines of no invoice (an empty list, a new invoice not yet
    // stored) are none, known without asking the database.
    void linesOfNoInvoiceAskNothing()
    {
        Dataset header(conn_.get(), "Header");
        Dataset lines(conn_.get(), "Lines");
        invoiceLines(header, lines);
        header.open();
        qint64 before = conn_->counts().statements;
        lines.open();
        QVERIFY(lines.isEmpty());
        QCOMPARE(conn_->counts().statements - before, 0);
        header.insert();
        header.field("Costumer_Name").setValue(QStringLiteral("New"));
        QVERIFY(header.post());
        lines.insert();
        lines.field("barcode").setValue(QStringLiteral("AB1"));
        QVERIFY(lines.post());
        QCOMPARE(lines.field("Sales_Main_Id").asInteger(), header.field("Sales_Main_Id").asInteger());
        before = conn_->counts().statements;
        header.close();
        header.open();
        QCOMPARE(lines.recordCount(), 1);
        QVERIFY(conn_->counts().statements - before > 0);
    }

    // Going to the end of a large list in key order (a new document's
    // list) reads its last rows without counting it; a new row, another
    // workstation's row and reading again keep it so, and the rows before
    // come back in their places as soon as one of them is wanted.
    // A list opened at its end stands where open() then last() stand, the
    // rows before it in the same places; in rising key order it reads its
    // last keys and its last row only.
    void openAtEndStandsWhereOpenAndLastStand_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("filter");
        QTest::newRow("few, rising keys") << 3 << QString() << QString();
        QTest::newRow("many, rising keys") << 2500 << QString() << QString();
        QTest::newRow("many, rising keys, filtered") << 2500 << QString() << QStringLiteral("Qty > 1000");
        QTest::newRow("many, falling keys") << 2500 << QStringLiteral("Lineno DESC") << QString();
        QTest::newRow("many, by name") << 2500 << QStringLiteral("Arabic_Name") << QString();
        QTest::newRow("none") << 0 << QString() << QString();
    }
    void openAtEndStandsWhereOpenAndLastStand()
    {
        QFETCH(int, rows);
        QFETCH(QString, order);
        QFETCH(QString, filter);
        {
            Transaction tx = conn_->transaction();
            for (int i = 1; i <= rows; ++i)
                insertItem(QStringLiteral("B%1").arg(i), QStringLiteral("Item %1").arg(i, 5, 10, QLatin1Char('0')), i);
            tx.commit();
        }
        const auto opened = [&](bool atEnd) {
            auto ds = std::make_unique<Dataset>(conn_.get(), "Stock");
            ds->setTableName("Stock");
            ds->setOrder(order);
            ds->setFilter(filter);
            ds->setFiltered(!filter.isEmpty());
            if (atEnd) {
                ds->openAtEnd();
            } else {
                ds->open();
                ds->last();
            }
            return ds;
        };
        opened(false);  // the table's fields learnt
        qint64 before = conn_->counts().statements;
        auto atEnd = opened(true);
        const qint64 statements = conn_->counts().statements - before;
        before = conn_->counts().statements;
        auto both = opened(false);
        const qint64 openAndLast = conn_->counts().statements - before;
        QVERIFY(atEnd->isActive());
        QCOMPARE(atEnd->isEmpty(), rows == 0);
        QCOMPARE(atEnd->eof(), both->eof());
        QCOMPARE(atEnd->bof(), both->bof());
        // The last rows and what lies before them, walked back.
        for (int i = 0; i < 120 && !both->bof(); ++i) {
            QCOMPARE(atEnd->field("Lineno").asInteger(), both->field("Lineno").asInteger());
            atEnd->prior();
            both->prior();
        }
        QCOMPARE(atEnd->bof(), both->bof());
        if (order.isEmpty() && rows > 0)
            QVERIFY2(statements <= 2 && statements < openAndLast,
                     qPrintable(QStringLiteral("%1 against %2").arg(statements).arg(openAndLast)));
        // Opened already: it goes to its end.
        atEnd->first();
        atEnd->openAtEnd();
        both->last();
        QCOMPARE(atEnd->field("Lineno").asInteger(), both->field("Lineno").asInteger());
    }

    // A store reads the row back with its write: one statement for an
    // edited row, and the row shows what the database holds (another
    // workstation's change of another column included).
    void storeReadsTheRowWithItsWrite()
    {
        insertItem("AB1", "Milk", 1);
        insertItem("AB2", "Tea", 2);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.open();
        ds.locate("Barcode", QStringLiteral("AB2"));
        auto other = db_->connect();
        addTables(*other);
        other->execWrite(QStringLiteral("UPDATE %1 SET %2 = 'Green tea' WHERE %3 = 'AB2'")
                             .arg(other->quote("Stock"), other->quote("Arabic_Name"), other->quote("Barcode")))
            .finish();
        ds.edit();
        ds.field("Qty").setValue(7.5);
        qint64 before = conn_->counts().statements;
        QVERIFY(ds.post());
        QCOMPARE(conn_->counts().statements - before, 1);
        QCOMPARE(ds.field("Qty").asDouble(), 7.5);
        QCOMPARE(ds.field("Arabic_Name").asString(), QStringLiteral("Green tea"));

        ds.insert();
        ds.field("Barcode").setValue(QStringLiteral("AB3"));
        ds.field("Qty").setValue(3);
        QVERIFY(ds.post());
        const qint64 key = ds.field("Lineno").asInteger();
        QVERIFY(key > 2);
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                   .arg(conn_->quote("Barcode"), conn_->quote("Stock"), conn_->quote("Lineno")),
                               {key})
                     .toString(),
                 QStringLiteral("AB3"));
        QCOMPARE(ds.field("Qty").asDouble(), 3.0);
        QVERIFY(ds.field("Arabic_Name").isNull());
    }

    void largeListsEndIsReadWithoutCounting_data()
    {
        QTest::addColumn<QString>("order");
        QTest::newRow("rising keys") << QString();
        QTest::newRow("falling keys") << QStringLiteral("Lineno DESC");
    }

    void largeListsEndIsReadWithoutCounting()
    {
        QFETCH(QString, order);
        const int n = 2500;
        {
            Transaction tx = conn_->transaction();
            for (int i = 1; i <= n; ++i)
                insertItem(QStringLiteral("B%1").arg(i), QStringLiteral("Item %1").arg(i), i);
            tx.commit();
        }
        const bool falling = !order.isEmpty();
        QList<qint64> expected;
        for (int i = 1; i <= n; ++i)
            expected << i;
        if (falling)
            std::reverse(expected.begin(), expected.end());
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder(order);
        ds.open();
        ds.last();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.last());
        QVERIFY(ds.eof());
        ds.next();
        QVERIFY(ds.eof());
        QVERIFY(ds.hasUncountedRows());

        // A new row, then another workstation's: read again, the list stands
        // on the new row and its end holds the other one.
        ds.insert();
        ds.field("Barcode").setValue(QStringLiteral("NEW"));
        QVERIFY(ds.post());
        const qint64 mine = ds.field("Lineno").asInteger();
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("NEW"));
        QVERIFY(ds.hasUncountedRows());
        auto other = db_->connect();
        addTables(*other);
        other->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES ('OTHER')").arg(other->quote("Stock"), other->quote("Barcode")))
            .finish();
        ds.refresh();
        QCOMPARE(ds.field("Lineno").asInteger(), mine);
        // Falling, the new row comes first in the list: read again, it is
        // found among the rows before the last ones.
        QCOMPARE(ds.hasUncountedRows(), !falling);
        ds.last();
        QCOMPARE(ds.field("Barcode").asString(), falling ? QStringLiteral("B1") : QStringLiteral("OTHER"));
        if (!falling)
            expected << mine << mine + 1;
        else
            expected = QList<qint64>{mine + 1, mine} + expected;

        // Back over the first row held: the rows before are there, in place.
        for (int i = 0; i < 150; ++i)
            ds.prior();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(expected.size() - 151));
        QCOMPARE(ds.recNo(), int(expected.size()) - 151);
        QCOMPARE(ds.recordCount(), int(expected.size()));
        QCOMPARE(keysOf(ds, "Lineno"), expected);

        // From the end: the first row, a row located far before the end.
        ds.close();
        ds.open();
        ds.last();
        ds.first();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.first());
        QVERIFY(ds.bof());
        ds.close();
        ds.open();
        ds.last();
        QVERIFY(ds.locate("Barcode", QStringLiteral("B1200")));
        QCOMPARE(ds.field("Lineno").asInteger(), 1200);
        QCOMPARE(ds.recNo(), int(expected.indexOf(1200)));

        // A row among the last ones located in the list just opened (a
        // document just made, shown again): found there, nothing counted.
        ds.close();
        ds.open();
        QVERIFY(ds.locate("Lineno", expected.at(expected.size() - 3)));
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(expected.size() - 3));
        QVERIFY(ds.hasUncountedRows());
        ds.next();
        ds.next();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.last());

        // The last row deleted: the row before it is current.
        ds.close();
        ds.open();
        ds.last();
        ds.remove();
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(expected.size() - 2));
        QVERIFY(ds.hasUncountedRows());

        // A grid on the rows held shows all of them once it asks for more.
        DatasetModel grid(&ds);
        QVERIFY(grid.canFetchMore({}));
        grid.fetchMore({});
        QCOMPARE(grid.rowCount(), int(expected.size()) - 1);
        QCOMPARE(ds.recNo(), int(expected.size()) - 2);
        QCOMPARE(ds.field("Lineno").asInteger(), expected.at(expected.size() - 2));
    }

    // The lines' looked-up values are read in one statement for the rows
    // read together, and match as the database compares the key: the first
    // row in the item list's order, none for an unknown or empty key.
    void lookupsOfRowsReadTogetherTakeOneStatement()
    {
        const QStringList barcodes{QStringLiteral("AB1"), QStringLiteral("ab1"), QStringLiteral("Ée"),
                                   QStringLiteral("ée"), QStringLiteral("DUP"), QStringLiteral("NONE"), QString()};
        insertItem("AB1", "Upper", 1);
        insertItem("Ée", "Accent", 2);
        insertItem("DUP", "First", 3);
        insertItem("DUP", "Second", 4);
        insertItem("HIDDEN", "Filtered out", 5);
        for (int i = 0; i < 40; ++i) {
            const QString barcode = barcodes.at(i % barcodes.size());
            conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, ?)")
                                 .arg(conn_->quote("Sales_Detial"), conn_->quote("Sales_Main_Id"), conn_->quote("barcode")),
                             {barcode.isNull() ? QVariant() : QVariant(barcode)})
                .finish();
        }
        Dataset items(conn_.get(), "Stock");
        items.setTableName("Stock");
        items.setOrder("Lineno");
        items.setFilter("Barcode <> 'HIDDEN'");
        items.setFiltered(true);
        Dataset lines(conn_.get(), "Lines");
        lines.setTableName("Sales_Detial");
        lines.addLookupField("ItemName", FieldType::Text, "barcode", &items, "Barcode", "Arabic_Name");
        items.open();
        lines.open();
        QVariantList expected;
        for (int row = 0; row < lines.recordCount(); ++row) {
            const QVariant barcode = lines.valueAt(row, "barcode");
            expected << (barcode.isNull() ? QVariant()
                                          : conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND %3 <> 'HIDDEN' ORDER BY %4")
                                                              .arg(conn_->quote("Arabic_Name"), conn_->quote("Stock"),
                                                                   conn_->quote("Barcode"), conn_->quote("Lineno")),
                                                          {barcode}));
        }
        for (int pass = 0; pass < 2; ++pass) {
            for (int row = 0; row < lines.recordCount(); ++row)
                lines.valueAt(row, "barcode");
            const qint64 before = conn_->counts().statements;
            for (int row = 0; row < lines.recordCount(); ++row)
                QCOMPARE(lines.valueAt(row, "ItemName").toString(), expected.at(row).toString());
            QCOMPARE(conn_->counts().statements - before, 1);
            // Read again, with a name changed meanwhile.
            conn_->execWrite(QStringLiteral("UPDATE %1 SET %2 = 'Renamed' WHERE %3 = 'DUP' AND %2 = 'First'")
                                 .arg(conn_->quote("Stock"), conn_->quote("Arabic_Name"), conn_->quote("Barcode")))
                .finish();
            for (QVariant& v : expected)
                if (v.toString() == QStringLiteral("First"))
                    v = QStringLiteral("Renamed");
            lines.rereadRows();
        }
    }

    // A contains-search narrowed by the search index finds the rows of the
    // plain scan, in the same order, also after rows change. Texts of one
    // or two characters are found through the index of each row's
    // characters where the engine keeps one: letters of any alphabet and
    // case, one that folds to two characters, digits, blanks, quotes,
    // wildcards, and letters no row holds.
    void searchIndexFindsWhatTheScanFinds_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char* typed : {"café", "CAFÉ", "Café", "abc", "ABC", "123", "0123", "item 12", "ÜNÏ", "ünï",
                                  "ab", "é", "a%b", "a_c", "x*y", "zzzz", "ç", "12 ", "\"hi\"", "y \"h", "a:b OR c",
                                  "ظ", "ظر", "رظ", "صن", "ص ", "q", "qz", "Ç", "ü", "İ", "i", "1", "01", "2 ", " ",
                                  "'", "\"", "o'", "%", "_", "*", "a*", "\\", "9", "ß",
                                  // two characters outside the first 65 536: four units of UTF-16
                                  "\U0001F600\U0001F355", "\U0001F355 ", "\U00010428\U00010429", "\U00010400"})
            QTest::newRow(typed) << QString::fromUtf8(typed);
    }

    void searchIndexFindsWhatTheScanFinds()
    {
        QFETCH(QString, typed);
        const QStringList names{QStringLiteral("Café crème"), QStringLiteral("CAFÉ NOIR"), QStringLiteral("cafe plain"),
                                QStringLiteral("ABC soap 123"), QStringLiteral("abcdef"), QStringLiteral("xAbCx"),
                                QStringLiteral("Item 12"), QStringLiteral("ITEM 120"), QStringLiteral("item 0123"),
                                QStringLiteral("Ünïcode"), QStringLiteral("ünïcode"), QStringLiteral("a%b 100%"),
                                QStringLiteral("abc_def"), QStringLiteral("x*y"), QStringLiteral("Façade"),
                                QStringLiteral("FAÇADE"), QString(), QStringLiteral("12 eggs"),
                                QStringLiteral("say \"hi\" now"), QStringLiteral("a:b OR c"), QStringLiteral("ظرف 1"),
                                QStringLiteral("صنف رقم 2"), QStringLiteral("İstanbul"), QStringLiteral("o'clock"),
                                QStringLiteral("STRASSE Straße"), QString::fromUtf8("\U0001F600\U0001F355 lunch"),
                                QString::fromUtf8("\U00010400\U00010401 Deseret")};
        auto fill = [&](const QString& table) {
            int i = 0;
            for (const QString& n : names)
                conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)")
                                     .arg(conn_->quote(table), conn_->quote("Arabic_Name"), conn_->quote("Barcode")),
                                 {n.isNull() ? conn_->dialect().toDatabase(FieldType::Text, QVariant()) : QVariant(n),
                                  QStringLiteral("B%1").arg(++i * 37 % 100, 3, 10, QLatin1Char('0'))});
        };
        fill(QStringLiteral("Searched"));
        fill(QStringLiteral("Plain"));
        conn_->createMissingTables();  // a second start: the index is filled only once
        if (backend_ == u"sqlite")
            QVERIFY(conn_->searchIndexReady(*conn_->catalog().table(QStringLiteral("Searched"))));

        auto found = [&](const QString& table) {
            Dataset ds(conn_.get(), table);
            ds.setTableName(table);
            ds.setOrder(QStringLiteral("Arabic_Name DESC"));
            ds.setFilter(FilterText::contains(QStringLiteral("Arabic_Name"), typed) + QStringLiteral(" or ")
                         + FilterText::contains(QStringLiteral("Barcode"), typed));
            ds.setFiltered(true);
            ds.open();
            return keysOf(ds, QStringLiteral("Lineno"));
        };
        QCOMPARE(found(QStringLiteral("Searched")), found(QStringLiteral("Plain")));

        // Renamed and deleted rows are searched as they now are.
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")}) {
            conn_->execWrite(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = 2").arg(conn_->quote(table), conn_->quote("Arabic_Name"), conn_->quote("Lineno")),
                             {QStringLiteral("renamed 123 café")});
            conn_->execWrite(QStringLiteral("DELETE FROM %1 WHERE %2 = 1").arg(conn_->quote(table), conn_->quote("Lineno")));
        }
        QCOMPARE(found(QStringLiteral("Searched")), found(QStringLiteral("Plain")));
    }

    // On SQLite the index of each row's characters is kept by the database
    // itself: rows another program writes through plain SQL, without this
    // program's functions (new ones, one longer than its column, a change of
    // letter case alone, a new key, a row replaced, one deleted), are found
    // by a short text as the plain scan finds them.
    void searchIndexKeptByOtherWriters_data()
    {
        QTest::addColumn<QString>("typed");
        for (const char* typed : {"ẓ", "Ẓ", "ĳ", "Ĳ", "ڤ", "ڤ1", "q", "QU", "qu", "ü", "ab", "AB", "7", "9", "ne", "x"})
            QTest::newRow(typed) << QString::fromUtf8(typed);
    }

    void searchIndexKeptByOtherWriters()
    {
        if (backend_ != u"sqlite")
            QSKIP("SQLite only: the server keeps its indexes itself");
        QFETCH(QString, typed);
        const QString name = QStringLiteral("Arabic_Name");
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")})
            for (const char* row : {"ab one", "Quiz 7", "old name", "to be replaced"})
                conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(conn_->quote(table), conn_->quote(name)),
                                 {QString::fromUtf8(row)});
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("other writer"));
            other.setDatabaseName(db_->params().database);
            QVERIFY(other.open());
            const QString longName = QString(300, QLatin1Char('a')) + QStringLiteral("ڤ1");
            for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")}) {
                QSqlQuery q(other);
                const QStringList writes{
                    QStringLiteral("INSERT INTO %1 (Arabic_Name, Barcode) VALUES ('ĲSSEL ẓ', 'x9'), ('Ünï', NULL), ('%2', 'L1')")
                        .arg(table, longName),
                    QStringLiteral("UPDATE %1 SET Arabic_Name = upper(Arabic_Name) WHERE Lineno = 1").arg(table),
                    QStringLiteral("UPDATE %1 SET Lineno = 100 WHERE Lineno = 2").arg(table),
                    QStringLiteral("UPDATE %1 SET Arabic_Name = 'new name' WHERE Lineno = 3").arg(table),
                    QStringLiteral("INSERT OR REPLACE INTO %1 (Lineno, Arabic_Name, Barcode) VALUES (4, 'replaced Ẓ', 'R4')").arg(table),
                    QStringLiteral("UPDATE %1 SET Barcode = 'QU7' WHERE Lineno = 5").arg(table),
                    QStringLiteral("DELETE FROM %1 WHERE Lineno = 6").arg(table),
                };
                for (const QString& sql : writes)
                    QVERIFY2(q.exec(sql), qPrintable(q.lastError().text() + u' ' + sql));
            }
            other.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("other writer"));

        auto found = [&](const QString& table) {
            Dataset ds(conn_.get(), table);
            ds.setTableName(table);
            ds.setOrder(QStringLiteral("Arabic_Name DESC"));
            ds.setFilter(FilterText::contains(name, typed) + QStringLiteral(" or ") + FilterText::contains(QStringLiteral("Barcode"), typed));
            ds.setFiltered(true);
            ds.open();
            return keysOf(ds, QStringLiteral("Lineno"));
        };
        QCOMPARE(found(QStringLiteral("Searched")), found(QStringLiteral("Plain")));
    }

    // A workstation on the SQLite file through an ODBC driver has none of
    // the program's SQLite functions: its short texts are read as the plain
    // scan reads them (through the driver's own LIKE) instead of failing.
    void shortTextsThroughOdbcOnSqlite()
    {
        if (backend_ != u"sqlite")
            QSKIP("an ODBC data source on the SQLite file");
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")})
            for (const char* row : {"ظرف 1", "Quiz", "quiet", "other"})
                conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(conn_->quote(table), conn_->quote("Arabic_Name")),
                                 {QString::fromUtf8(row)});
        Connection odbc(QStringLiteral("odbc workstation"));
        try {
            odbc.open(ConnectionParams::odbc(QStringLiteral("DRIVER={SQLite3};Database=%1").arg(db_->params().database)));
        } catch (const DbError&) {
            QSKIP("no SQLite ODBC driver here (libsqliteodbc)");
        }
        addTables(odbc);
        for (const char* typed : {"ظ", "q", "Q", "qu", "zz", "quiz"}) {
            auto found = [&](const QString& table, const QString& order = QStringLiteral("Arabic_Name DESC")) {
                Dataset ds(&odbc, table);
                ds.setTableName(table);
                ds.setOrder(order);
                ds.setFilter(FilterText::contains(QStringLiteral("Arabic_Name"), QString::fromUtf8(typed)));
                ds.setFiltered(true);
                ds.open();
                return keysOf(ds, QStringLiteral("Lineno"));
            };
            QCOMPARE(found(QStringLiteral("Searched")), found(QStringLiteral("Plain")));
            // The panels' typed search, which elsewhere reads the index in
            // ranges, serves such a workstation too.
            Dataset list(&odbc, QStringLiteral("Typed"));
            list.setTableName(QStringLiteral("Searched"));
            list.setOrder(QStringLiteral("Lineno DESC"));
            list.setReadOnly(true);
            SteppedSearch search(list);
            search.start(FilterText::contains(QStringLiteral("Arabic_Name"), QString::fromUtf8(typed)));
            QVERIFY(SearchWait::done(search));
            QCOMPARE(keysOf(list, QStringLiteral("Lineno")), found(QStringLiteral("Searched"), QStringLiteral("Lineno DESC")));
        }
    }

    // On a table longer than the rows a search reads ahead in key order, the
    // first window and every later one hold the plain scan's rows: texts
    // that fill the first window early, late, only past the rows read
    // ahead, a few times in all, or never.
    void searchOfLongTableFindsWhatTheScanFinds_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("order");
        for (const char* order : {"Lineno", "Lineno DESC"})
            // "|" separates texts typed one after another into the same list,
            // as a search box refilters it on every key.
            for (const char* typed : {"row", "seven", "late", "early", "row 105", "row 1059", "nothing",
                                      "row 1059|row 10599|row 105", "late|seven late|seven", "nothing|nothing at all",
                                      "r", "ro", "7", "q", "y|ly|rly", "q|qz|r|ro|row"})
                QTest::newRow(qPrintable(QStringLiteral("%1, %2").arg(QString::fromUtf8(typed), QString::fromUtf8(order))))
                    << QString::fromUtf8(typed) << QString::fromUtf8(order);
    }

    void searchOfLongTableFindsWhatTheScanFinds()
    {
        QFETCH(QString, typed);
        QFETCH(QString, order);
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")})
            conn_->execWrite(
                QStringLiteral("INSERT INTO %1 (%2, %3) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < 10600) SELECT 'Row ' || i || CASE WHEN i % 7 = 0 THEN ' seven' ELSE '' END "
                               "|| CASE WHEN i > 10450 THEN ' late' WHEN i <= 150 THEN ' early' ELSE '' END, 'B' || i FROM n")
                    .arg(conn_->quote(table), conn_->quote("Arabic_Name"), conn_->quote("Barcode")));
        auto found = [&](const QString& table) {
            Dataset ds(conn_.get(), table);
            ds.setTableName(table);
            ds.setOrder(order);
            QList<std::pair<QList<qint64>, QList<qint64>>> each;
            for (const QString& text : typed.split(QLatin1Char('|'))) {
                ds.close();
                ds.setFilter(FilterText::contains(QStringLiteral("Arabic_Name"), text) + QStringLiteral(" or ")
                             + FilterText::contains(QStringLiteral("Barcode"), text));
                ds.setFiltered(true);
                ds.open();
                QList<qint64> first;
                for (int i = 0; i < ds.countedSoFar(); ++i)
                    first << ds.valueAt(i, QStringLiteral("Lineno")).toLongLong();
                each.append({first, keysOf(ds, QStringLiteral("Lineno"))});
            }
            return each;
        };
        const auto searched = found(QStringLiteral("Searched"));
        const auto plain = found(QStringLiteral("Plain"));
        QCOMPARE(searched.size(), plain.size());
        for (qsizetype i = 0; i < searched.size(); ++i) {
            QCOMPARE(searched[i].first, plain[i].first);
            QCOMPARE(searched[i].second, plain[i].second);
        }
    }

    // A search list typed into key by key: each text shows the rows a fresh
    // list shows for it, in the same order, whether the list reads them
    // anew or picks them among the whole result of the text before; a text
    // that selects among an empty one asks nothing. "|" separates the texts
    // typed one after another; the expected statements are those of the
    // last text (picked among the whole result: its keys, then its rows).
    void typedOnTextsShowWhatAFreshListShows_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<int>("lastStatements");
        const QString contains = QStringLiteral("[Arabic_Name] like '*%1*' or [Barcode] like '*%1*'");
        QTest::newRow("rare letter on") << QStringLiteral("ظ|ظر|ظرف|ظرف 2") << contains << 2;
        QTest::newRow("found nowhere on") << QStringLiteral("q|qz|qzx") << contains << 0;
        QTest::newRow("common then rare") << QStringLiteral("r|ro|row 10|row 105") << contains << -1;
        QTest::newRow("rare, then back out") << QStringLiteral("ظرف 2|ظرف|ظ") << contains << -1;
        QTest::newRow("other text") << QStringLiteral("ظرف|row 7") << contains << -1;
        QTest::newRow("quote typed") << QStringLiteral("o'|o'n|o'ne") << contains << 2;
        QTest::newRow("wildcard typed before") << QStringLiteral("ظ*|ظ*1") << contains << -1;
        QTest::newRow("wildcard typed after") << QStringLiteral("ظ|ظ*1|ظ%2") << contains << -1;
        QTest::newRow("backslash typed") << QStringLiteral("\\|\\x") << contains << -1;
        QTest::newRow("emptied") << QStringLiteral("ظر||ظرف") << contains << -1;
        QTest::newRow("negation") << QStringLiteral("ظ|ظرف 1")
                                  << QStringLiteral("not ([Arabic_Name] like '*%1*') and Lineno > 250") << -1;
        QTest::newRow("bound unchanged") << QStringLiteral("ظ|ظر") << QStringLiteral("[Arabic_Name] like '*%1*' and Lineno > 3")
                                         << 2;
    }

    void typedOnTextsShowWhatAFreshListShows()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(int, lastStatements);
        // Rows 1-300: "Row n", a few "ظرف n" and "O'Neil n" among them.
        conn_->execWrite(
            QStringLiteral("INSERT INTO %1 (%2, %3) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                           "WHERE i < 300) SELECT CASE WHEN i % 97 = 5 THEN 'ظرف ' || i WHEN i % 89 = 3 THEN 'O''Neil ' || i "
                           "WHEN i = 150 THEN 'back\\slash ' || i ELSE 'Row ' || i END, 'B' || i FROM n")
                .arg(conn_->quote("Searched"), conn_->quote("Arabic_Name"), conn_->quote("Barcode")));
        const auto filterOf = [&filter](const QString& text) {
            if (text.isEmpty())
                return QString();
            // Typed text goes in escaped and quoted as the search boxes put it.
            const QString quoted = FilterText::contains(QStringLiteral("x"), text);
            const QString literal = quoted.mid(quoted.indexOf(u'\'') + 2).chopped(2);
            return QString(filter).replace(QStringLiteral("%1"), literal);
        };
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        list.setTableName(QStringLiteral("Searched"));
        list.setOrder(QStringLiteral("Lineno"));
        list.setReadOnly(true);
        qint64 statements = 0;
        for (const QString& text : typed.split(u'|')) {
            list.close();
            list.setFilter(filterOf(text));
            list.setFiltered(!text.isEmpty());
            const qint64 before = conn_->counts().statements;
            list.open();
            statements = conn_->counts().statements - before;
            Dataset fresh(conn_.get(), QStringLiteral("Fresh"));
            fresh.setTableName(QStringLiteral("Searched"));
            fresh.setOrder(QStringLiteral("Lineno"));
            fresh.setFilter(list.filter());
            fresh.setFiltered(!text.isEmpty());
            fresh.open();
            QCOMPARE(keysOf(list, QStringLiteral("Lineno")), keysOf(fresh, QStringLiteral("Lineno")));
        }
        if (lastStatements >= 0)
            QCOMPARE(statements, qint64(lastStatements));
    }

    // A text typed on soon after selects among the rows the text before
    // found; the same text again, a wider one or a later one reads anew, so
    // that rows another workstation added show.
    void typedOnTextsSeeOtherWorkstationsRowsWhenReadAnew()
    {
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        list.setTableName(QStringLiteral("Searched"));
        list.setOrder(QStringLiteral("Lineno"));
        list.setReadOnly(true);
        const auto show = [&list](const QString& text) {
            list.close();
            list.setFilter(FilterText::contains(QStringLiteral("Arabic_Name"), text));
            list.setFiltered(true);
            list.open();
            return list.recordCount();
        };
        const auto add = [this](const QString& name) {
            conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(conn_->quote("Searched"), conn_->quote("Arabic_Name")),
                             {name});
        };
        add(QStringLiteral("tea one"));
        QCOMPARE(show(QStringLiteral("te")), 1);
        add(QStringLiteral("tea two"));
        QCOMPARE(show(QStringLiteral("te")), 2);
        add(QStringLiteral("tea three"));
        QCOMPARE(show(QStringLiteral("t")), 3);
    }

    void nullsReadAsTheRulesExpect()
    {
        insertItem("N1", QVariant(), QVariant());
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.open();
        QVERIFY(ds.field("Qty").isNull());
        QCOMPARE(ds.field("Qty").asDouble(), 0.0);
        QCOMPARE(ds.field("Arabic_Name").asString(), QString());
        QCOMPARE(ds.field("Serial").asBool(), false);
        QVERIFY(!ds.field("expirydate").asDate().isValid());
        QVERIFY_THROWS_EXCEPTION(DbError, ds.field("NoSuchField"));
    }

    void masterDetailLink()
    {
        Dataset header(conn_.get(), "Sales_Main");
        Dataset lines(conn_.get(), "Sales_Details");
        invoiceLines(header, lines);
        header.open();
        lines.open();
        QVERIFY(lines.isEmpty());

        QList<qint64> invoices;
        for (int inv = 0; inv < 2; ++inv) {
            header.insert();
            header.field("Costumer_Name").setValue("Cash Customer");
            QVERIFY(header.post());
            invoices << header.field("Sales_Main_Id").asInteger();
            for (int l = 0; l <= inv; ++l) {
                lines.insert();
                QCOMPARE(lines.field("Sales_Main_Id").asInteger(), invoices.last());  // takes the link
                lines.field("barcode").setValue(QStringLiteral("L%1").arg(l));
                QVERIFY(lines.post());
            }
            QCOMPARE(lines.recordCount(), inv + 1);
        }
        header.first();
        QCOMPARE(lines.recordCount(), 1);
        // A line still being entered is stored under its own invoice before
        // the invoice list moves on.
        lines.insert();
        lines.field("barcode").setValue("PENDING");
        QList<qint64> seenByAfterPost;
        lines.onAfterPost([&](Dataset&) { seenByAfterPost << header.field("Sales_Main_Id").asInteger(); });
        header.next();
        QCOMPARE(seenByAfterPost, QList<qint64>{invoices[0]});
        QCOMPARE(conn_->scalar("SELECT " + conn_->quote("Sales_Main_Id") + " FROM " + conn_->quote("Sales_Detial")
                               + " WHERE " + conn_->quote("barcode") + " = 'PENDING'").toLongLong(), invoices[0]);
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.field("Sales_Main_Id").asInteger(), invoices[1]);
        header.close();
        QVERIFY(lines.isEmpty());
    }

    // A dataset reopened keeps the fields it made only while nothing they
    // were made from changed.
    void reopenedDatasetSeesWhatChangedWhileClosed_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("table-replaced-in-the-catalog") << "replace";
        QTest::newRow("catalog-assigned-anew") << "assign";
        QTest::newRow("calculated-field-added") << "calculated";
        QTest::newRow("field-change-handler-added") << "handler";
    }

    void reopenedDatasetSeesWhatChangedWhileClosed()
    {
        QFETCH(QString, change);
        insertItem("AB1", "Milk", 1, QDate(2026, 1, 15), true);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.open();
        QVERIFY(ds.findField("expirydate"));
        ds.close();

        TableDef narrower = itemTable();
        narrower.columns.removeIf([](const ColumnDef& c) { return c.name == QStringLiteral("expirydate"); });
        int changes = 0;
        if (change == "replace") {
            conn_->catalog().add(narrower);
        } else if (change == "assign") {
            Catalog fresh;
            fresh.add(narrower);
            conn_->catalog() = fresh;
        } else if (change == "calculated") {
            ds.addCalculatedField("Twice", FieldType::Float);
            ds.onCalcFields([](Dataset& d) { d.field("Twice").setValue(d.field("Qty").asDouble() * 2); });
        } else {
            ds.onFieldChange("Qty", [&changes](Dataset&, Field&) { ++changes; });
        }
        ds.open();
        if (change == "replace" || change == "assign") {
            QVERIFY(!ds.findField("expirydate"));
            QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("AB1"));
        } else if (change == "calculated") {
            QCOMPARE(ds.field("Twice").asDouble(), 2.0);
        } else {
            ds.edit();
            ds.field("Qty").setValue(3);
            QCOMPARE(changes, 1);
            ds.cancel();
        }
    }

    // A narrow read of the selection gives what the rows give, row for row.
    void storedValuesAreTheSelectionsRows_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        QTest::addColumn<bool>("editing");

        QTest::newRow("all-rows-in-key-order") << "" << "Lineno" << false;
        QTest::newRow("filtered") << "Qty > 2" << "Lineno" << false;
        QTest::newRow("descending-order") << "" << "Qty DESC;Lineno" << false;
        QTest::newRow("filtered-and-ordered") << "Arabic_Name like '*milk*'" << "Barcode DESC" << false;
        QTest::newRow("nothing-selected") << "Qty > 100" << "Lineno" << false;
        QTest::newRow("a-row-being-edited-reads-as-edited") << "" << "Lineno" << true;
    }

    void storedValuesAreTheSelectionsRows()
    {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        QFETCH(bool, editing);
        insertItem("AB1", "Milk 1L", 1);
        insertItem("AB2", "FRESH MILK", 5);
        insertItem("X9", "Tea", 7);
        insertItem("C5", "Sugar", QVariant());

        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder(order);
        ds.setFiltered(true);
        ds.setFilter(filter);
        ds.open();
        if (editing) {
            ds.moveTo(1);
            ds.edit();
            ds.field("Qty").setValue(42.5);
        }
        QList<QVariantList> rows;
        for (int row = 0; row < ds.recordCount(); ++row)
            rows << QVariantList{ds.valueAt(row, "Barcode"), ds.valueAt(row, "Qty")};
        QCOMPARE(ds.storedValues({"barcode", "[Qty]"}), rows);
        if (editing)
            QCOMPARE(rows.at(1).at(1).toDouble(), 42.5);
        QVERIFY_THROWS_EXCEPTION(DbError, ds.storedValues({"Nothing"}));
    }

    // The rows just read whole, in the same transaction with nothing asked
    // of the database since, are what it holds: taken from them. Anything
    // asked since, or no transaction around them, reads anew.
    void storedValuesOfRowsJustReadWhole_data()
    {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<bool>("writtenSince");
        QTest::addColumn<int>("statements");
        QTest::newRow("in a transaction, nothing since") << true << false << 0;
        QTest::newRow("in a transaction, a write since") << true << true << 1;
        QTest::newRow("outside a transaction") << false << false << 1;
    }

    void storedValuesOfRowsJustReadWhole()
    {
        QFETCH(bool, inTransaction);
        QFETCH(bool, writtenSince);
        QFETCH(int, statements);
        insertItem("AB1", "Milk", 1);
        insertItem("AB2", "Bread", 5);
        insertItem("X9", "Tea", 7);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Lineno");
        ds.open();
        ds.valueAt(1, "Qty");  // every row read
        std::optional<Transaction> tx;
        if (inTransaction)
            tx.emplace(conn_->transaction());
        ds.refresh();
        if (writtenSince)
            conn_->execWrite(QStringLiteral("UPDATE %1 SET %2 = 9 WHERE %3 = 'AB1'")
                                 .arg(conn_->quote("Stock"), conn_->quote("Qty"), conn_->quote("Barcode")))
                .finish();
        const qint64 before = conn_->counts().statements;
        const QList<QVariantList> values = ds.storedValues({"Barcode", "Qty"});
        QCOMPARE(conn_->counts().statements - before, statements);
        QCOMPARE(values, (QList<QVariantList>{{"AB1", writtenSince ? 9.0 : 1.0}, {"AB2", 5.0}, {"X9", 7.0}}));
        if (tx)
            tx->commit();
    }

    void storedValuesFollowTheMaster()
    {
        Dataset header(conn_.get(), "Sales_Main");
        Dataset lines(conn_.get(), "Sales_Details");
        invoiceLines(header, lines);
        lines.setOrder("Sales_id");
        header.open();
        lines.open();
        for (int inv = 0; inv < 2; ++inv) {
            header.insert();
            QVERIFY(header.post());
            for (int l = 0; l <= inv; ++l) {
                lines.insert();
                lines.field("Qty").setValue(10 * inv + l);
                QVERIFY(lines.post());
            }
        }
        header.first();
        QCOMPARE(lines.storedValues({"Qty"}), (QList<QVariantList>{{0.0}}));
        header.next();
        QCOMPARE(lines.storedValues({"Qty"}), (QList<QVariantList>{{10.0}, {11.0}}));
    }

    void eventsFireInOrder()
    {
        Dataset ds(conn_.get(), "Sales_Details");
        ds.setTableName("Sales_Detial");
        QStringList log;
        auto rowsStored = [this] { return countRows("Sales_Detial"); };
        ds.onBeforeInsert([&](Dataset&) { log << "before insert"; });
        ds.onAfterInsert([&](Dataset& d) {
            log << "after insert";
            d.field("Qty").setValue(1);
        });
        ds.onFieldChange("qty", [&](Dataset& d, Field& f) {
            log << "change " + f.name();
            d.field("Unit_Prince").setValue(f.asDouble() * 2);
        });
        ds.onBeforePost([&](Dataset&) { log << QStringLiteral("before post (%1 stored)").arg(rowsStored()); });
        ds.onAfterPost([&](Dataset&) { log << QStringLiteral("after post (%1 stored)").arg(rowsStored()); });
        ds.onAfterScroll([&](Dataset&) { log << "scroll"; });
        ds.open();
        log.clear();
        ds.insert();
        ds.field("barcode").setValue("A");
        QVERIFY(ds.post());
        QCOMPARE(log, (QStringList{"before insert", "after insert", "change Qty", "before post (0 stored)",
                                   "after post (1 stored)"}));
        QCOMPARE(ds.field("Unit_Prince").asDouble(), 2.0);

        log.clear();
        ds.onBeforeDelete([&](Dataset&) { log << "before delete"; });
        ds.onAfterDelete([&](Dataset&) { log << QStringLiteral("after delete (%1 stored)").arg(rowsStored()); });
        ds.remove();
        QCOMPARE(log, (QStringList{"before delete", "after delete (0 stored)", "scroll"}));
    }

    void abortedStoreWritesNothing()
    {
        Dataset ds(conn_.get(), "Sales_Details");
        ds.setTableName("Sales_Detial");
        ds.onBeforePost([](Dataset& d) {
            if (d.field("barcode").asString().isEmpty()) {
                d.cancel();
                throw AbortOperation();
            }
        });
        ds.open();
        ds.insert();
        ds.field("Qty").setValue(3);
        QVERIFY(!ds.post());
        QCOMPARE(ds.state(), DatasetState::Browse);
        QCOMPARE(countRows("Sales_Detial"), 0);
    }

    void nonFiniteAmountIsRefused_data()
    {
        QTest::addColumn<double>("amount");
        QTest::newRow("nan") << std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("plus-infinity") << std::numeric_limits<double>::infinity();
        QTest::newRow("minus-infinity") << -std::numeric_limits<double>::infinity();
    }

    void nonFiniteAmountIsRefused()
    {
        QFETCH(double, amount);
        Dataset ds(conn_.get(), "Sales_Main");
        ds.setTableName("Sales_Main");
        ds.open();
        ds.insert();
        ds.field("Net_Amount").setValue(amount);
        QVERIFY_THROWS_EXCEPTION(DbError, ds.post());
        QCOMPARE(ds.state(), DatasetState::Insert);  // the user's row is kept
        QCOMPARE(countRows("Sales_Main"), 0);
    }

    void secondWorkstationCannotOverwrite()
    {
        insertItem("AB1", "Milk", 10);
        auto other = db_->connect();
        addTables(*other);
        Dataset mine(conn_.get(), "Stock");
        mine.setTableName("Stock");
        Dataset theirs(other.get(), "Stock");
        theirs.setTableName("Stock");
        mine.open();
        theirs.open();

        mine.edit();
        mine.field("Qty").setValue(9);
        theirs.edit();
        theirs.field("Qty").setValue(4);
        QVERIFY(mine.post());
        try {
            theirs.post();
            QFAIL("a stale row was stored");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains("changed since it was last read"));
        }
        QCOMPARE(theirs.state(), DatasetState::Edit);
        QCOMPARE(theirs.field("Qty").asDouble(), 4.0);  // the edit is kept for the user
        QCOMPARE(conn_->scalar("SELECT " + conn_->quote("Qty") + " FROM " + conn_->quote("Stock")).toDouble(), 9.0);

        // After reading the row again the other workstation can store.
        theirs.cancel();
        theirs.refresh();
        theirs.edit();
        theirs.field("Arabic_Name").setValue("Milk 2L");
        QVERIFY(theirs.post());
        mine.refresh();
        QCOMPARE(mine.field("Arabic_Name").asString(), QStringLiteral("Milk 2L"));
        QCOMPARE(mine.field("Qty").asDouble(), 9.0);
    }

    void currentRowReadAgain()
    {
        for (const char* barcode : {"R1", "R2", "R3"})
            insertItem(QString::fromLatin1(barcode), "Item", 10);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Barcode");
        ds.open();
        ds.moveTo(1);
        auto setQty = [this](const char* barcode, double qty) {
            conn_->execWrite(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                 .arg(conn_->quote("Stock"), conn_->quote("Qty"), conn_->quote("Barcode")),
                             {qty, QString::fromLatin1(barcode)});
        };
        setQty("R2", 7);
        setQty("R3", 5);
        QVERIFY(ds.refreshCurrentRow());
        QCOMPARE(ds.recNo(), 1);
        QCOMPARE(ds.field("Qty").asDouble(), 7.0);
        QCOMPARE(ds.valueAt(2, "Qty").toDouble(), 10.0);  // the other rows stay as read

        // Not while the row is being edited, nor when it is gone.
        ds.edit();
        QVERIFY(!ds.refreshCurrentRow());
        ds.cancel();
        conn_->execWrite(QStringLiteral("DELETE FROM %1 WHERE %2 = 'R2'").arg(conn_->quote("Stock"), conn_->quote("Barcode")));
        QVERIFY(!ds.refreshCurrentRow());
        QCOMPARE(ds.field("Qty").asDouble(), 7.0);
    }

    // Rows stored again together inside the caller's transaction run no
    // guard, are not read back and are written together when the caller is
    // done: one statement for up to a hundred rows, every value as stored
    // (nulls both ways, texts, dates, amounts), the rows of the table not
    // stored left alone.
    void rowsStoredTogether_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("statements");
        QTest::newRow("one row") << 1 << 1;
        QTest::newRow("three rows") << 3 << 1;
        QTest::newRow("a statement's worth") << 100 << 1;
        QTest::newRow("one more") << 101 << 2;
        QTest::newRow("many") << 250 << 3;
    }

    void rowsStoredTogether()
    {
        QFETCH(int, rows);
        QFETCH(int, statements);
        // Every third row without a name, every fifth without an expiry date.
        for (int i = 0; i <= rows; ++i)
            insertItem(QStringLiteral("T%1").arg(i, 3, 10, QLatin1Char('0')), i % 3 == 0 ? QVariant() : QVariant("Item"), i,
                       i % 5 == 0 ? QVariant() : QVariant(QDate(2026, 1, 1)));
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Barcode");
        int guarded = 0;
        ds.addWriteGuard([&guarded](Dataset&, Dataset::Write) { ++guarded; });
        ds.open();
        const auto expected = [](int i) {
            return QVariantList{i % 3 == 0 ? QVariant(QStringLiteral("Named %1").arg(i)) : QVariant(),
                                i % 4 == 0 ? i + 0.25 : double(i),
                                i % 5 == 0 ? QVariant(QDate(2026, 12, 14).addDays(i)) : QVariant()};
        };
        {
            Transaction tx = conn_->transaction();
            ds.setStoringTogether(true);
            const int before = conn_->writesSinceHookSet();
            // The last row is left as it is.
            for (int i = 0; i < rows; ++i) {
                ds.moveTo(i);
                ds.edit();
                const QVariantList v = expected(i);
                ds.field("Arabic_Name").setValue(v[0]);
                ds.field("Qty").setValue(v[1]);
                ds.field("expirydate").setValue(v[2]);
                QVERIFY(ds.post());
                QCOMPARE(ds.field("Qty").asDouble(), v[1].toDouble());  // held as stored
            }
            QCOMPARE(conn_->writesSinceHookSet() - before, 0);
            ds.setStoringTogether(false);
            QCOMPARE(conn_->writesSinceHookSet() - before, statements);
            tx.commit();
        }
        QCOMPARE(guarded, 0);
        ds.refresh();
        QCOMPARE(ds.recordCount(), rows + 1);
        for (int i = 0; i < rows; ++i) {
            const QVariantList v = expected(i);
            QCOMPARE(ds.valueAt(i, "Arabic_Name").toString(), v[0].toString());
            QCOMPARE(ds.valueAt(i, "Arabic_Name").isNull(), v[0].isNull());
            QCOMPARE(ds.valueAt(i, "Qty").toDouble(), v[1].toDouble());
            QCOMPARE(ds.valueAt(i, "expirydate").toDate(), v[2].toDate());
        }
        QCOMPARE(ds.valueAt(rows, "Qty").toDouble(), double(rows));
        QCOMPARE(ds.valueAt(rows, "expirydate").isNull(), rows % 5 == 0);
    }

    // A store that leaves the row as it was read writes nothing and takes
    // nothing (no guard, no statement), alone or stored together; one that
    // changes a value is guarded and written, or held.
    void unchangedStoreWritesNothing_data()
    {
        QTest::addColumn<QVariant>("qty");   // read as 10
        QTest::addColumn<QVariant>("name");  // read as null
        QTest::addColumn<bool>("changes");
        QTest::newRow("the values it holds") << QVariant(10.0) << QVariant() << false;
        QTest::newRow("a whole number for the amount") << QVariant(10) << QVariant() << false;
        QTest::newRow("an amount changed") << QVariant(9.5) << QVariant() << true;
        QTest::newRow("a null given a text") << QVariant(10.0) << QVariant("Milk") << true;
    }

    void unchangedStoreWritesNothing()
    {
        QFETCH(QVariant, qty);
        QFETCH(QVariant, name);
        QFETCH(bool, changes);
        insertItem(QStringLiteral("U1"), QVariant(), 10);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        int guarded = 0;
        ds.addWriteGuard([&guarded](Dataset&, Dataset::Write) { ++guarded; });
        ds.open();
        const auto store = [&] {
            ds.edit();
            ds.field("Qty").setValue(qty);
            ds.field("Arabic_Name").setValue(name);
            QVERIFY(ds.post());
        };

        const qint64 statements = conn_->counts().statements;
        store();
        QCOMPARE(guarded, changes ? 1 : 0);
        QCOMPARE(conn_->counts().statements - statements, changes ? 1 : 0);
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT %1 FROM %2").arg(conn_->quote("Qty"), conn_->quote("Stock"))).toDouble(),
                 qty.toDouble());

        ds.refresh();
        Transaction tx = conn_->transaction();
        ds.setStoringTogether(true);
        store();
        QCOMPARE(ds.heldSinceStoringTogether(), false);  // stored again as it now reads
        ds.setStoringTogether(false);
        ds.setStoringTogether(true);
        ds.edit();
        ds.field("Qty").setValue(1.0);
        QVERIFY(ds.post());
        QVERIFY(ds.heldSinceStoringTogether());
        ds.setStoringTogether(false);
        QVERIFY(ds.heldSinceStoringTogether());  // until storing together starts again
        tx.commit();
    }

    // What is held is written before any other write of the dataset, once
    // per row however often it was stored; another workstation's change
    // since the rows were read refuses the write, as it refuses a row's own
    // store; rows dropped are never written.
    void rowsHeldTogetherAreWrittenSafely()
    {
        for (const char* barcode : {"H1", "H2"})
            insertItem(QString::fromLatin1(barcode), "Item", 10);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Barcode");
        int guarded = 0;
        ds.addWriteGuard([&guarded](Dataset&, Dataset::Write) { ++guarded; });
        ds.open();
        const auto qtyOf = [this](const char* barcode) {
            return conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                     .arg(conn_->quote("Qty"), conn_->quote("Stock"), conn_->quote("Barcode")),
                                 {QString::fromLatin1(barcode)})
                .toDouble();
        };
        const auto store = [&ds](int row, const char* field, const QVariant& value) {
            ds.moveTo(row);
            ds.edit();
            ds.field(QString::fromLatin1(field)).setValue(value);
            QVERIFY(ds.post());
        };

        // Stored twice, then a new row: one write of the row's latest values before the new row's.
        {
            Transaction tx = conn_->transaction();
            ds.setStoringTogether(true);
            store(0, "Qty", 8);
            store(0, "Arabic_Name", "Milk");
            store(0, "Qty", 7);
            const int writes = conn_->writesSinceHookSet();
            ds.insert();
            ds.field("Barcode").setValue("H3");
            QVERIFY(ds.post());
            QCOMPARE(conn_->writesSinceHookSet() - writes, 2);
            QCOMPARE(guarded, 1);  // the new row's
            QCOMPARE(qtyOf("H1"), 7.0);
            ds.setStoringTogether(false);
            QCOMPARE(conn_->writesSinceHookSet() - writes, 2);
            tx.commit();
        }
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = 'H1'")
                                   .arg(conn_->quote("Arabic_Name"), conn_->quote("Stock"), conn_->quote("Barcode")))
                     .toString(),
                 QStringLiteral("Milk"));

        // Another workstation changes a row after it was read.
        ds.refresh();
        QCOMPARE(ds.valueAt(1, "Qty").toDouble(), 10.0);
        auto other = db_->connect();
        addTables(*other);
        other->execWrite(QStringLiteral("UPDATE %1 SET %2 = 4 WHERE %3 = 'H2'")
                             .arg(other->quote("Stock"), other->quote("Qty"), other->quote("Barcode")));
        try {
            Transaction tx = conn_->transaction();
            ds.setStoringTogether(true);
            store(0, "Qty", 6);
            store(1, "Qty", 5);
            ds.writeStoredTogether();
            tx.commit();
            QFAIL("a row changed since it was read was overwritten");
        } catch (const DbError& e) {
            QVERIFY(e.message().contains("changed since it was last read"));
        }
        ds.dropStoredTogether();
        QCOMPARE(qtyOf("H1"), 7.0);
        QCOMPARE(qtyOf("H2"), 4.0);

        // Dropped: nothing written, then or later.
        ds.refresh();
        {
            Transaction tx = conn_->transaction();
            ds.setStoringTogether(true);
            store(0, "Qty", 3);
            ds.dropStoredTogether();
            ds.setStoringTogether(false);
            tx.commit();
        }
        QCOMPARE(qtyOf("H1"), 7.0);

        // Outside a transaction a store is written at once and guarded.
        ds.refresh();
        ds.setStoringTogether(true);
        store(1, "Qty", 2);
        QCOMPARE(qtyOf("H2"), 2.0);
        ds.setStoringTogether(false);
        QCOMPARE(guarded, 2);
    }

    // Many rows' quantities taken in one write, each its own amount and
    // value: unless going below zero is allowed, a row short of its amount
    // (or gone) makes the take fail for the caller to roll back.
    void quantitiesTakenTogether_data()
    {
        QTest::addColumn<QList<double>>("amounts");  // off items 1, 2, 3 (stock 5, 2, 0.3)
        QTest::addColumn<bool>("belowZero");
        QTest::addColumn<bool>("gone");  // a fourth key that has no row
        QTest::addColumn<bool>("taken");
        QTest::newRow("each its own amount") << QList<double>{1, 2, 0} << false << false << true;
        QTest::newRow("a sum that rounds, all of it") << QList<double>{0, 0, 0.1 + 0.2} << false << false << true;
        QTest::newRow("one short") << QList<double>{1, 3, 0} << false << false << false;
        QTest::newRow("short, allowed") << QList<double>{1, 3, 1} << true << false << true;
        QTest::newRow("put back") << QList<double>{-1, 0, -2.5} << false << false << true;
        QTest::newRow("a row gone") << QList<double>{1, 1, 0} << false << true << false;
    }

    void quantitiesTakenTogether()
    {
        QFETCH(QList<double>, amounts);
        QFETCH(bool, belowZero);
        QFETCH(bool, gone);
        QFETCH(bool, taken);
        insertItem("Q1", "One", 5.0);
        insertItem("Q2", "Two", 2.0);
        insertItem("Q3", "Three", 0.3);
        const Dialect& d = conn_->dialect();
        QuantityTakes take{QStringLiteral("Stock"), QStringLiteral("Lineno"), QStringLiteral("Qty"), belowZero,
                           QStringLiteral("{Serial} = ?"), {d.toDatabase(FieldType::Bool, true)},
                           QStringLiteral("expirydate"), {}};
        for (int i = 0; i < amounts.size(); ++i)
            take.rows.push_back({qint64(i + 1), amounts[i], d.toDatabase(FieldType::Date, QDate(2026, 12, 1 + i))});
        if (gone)
            take.rows.push_back({qint64(99), 1.0, d.toDatabase(FieldType::Date, QDate(2026, 12, 31))});
        Transaction tx = conn_->transaction();
        const int before = conn_->writesSinceHookSet();
        QCOMPARE(takeQuantities(*conn_, take), taken);
        QCOMPARE(conn_->writesSinceHookSet() - before, 1);
        if (!taken)
            return;  // the caller rolls back
        tx.commit();
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Lineno");
        ds.open();
        const QList<double> stock{5, 2, 0.3};
        for (int i = 0; i < 3; ++i) {
            QVERIFY(qAbs(ds.valueAt(i, "Qty").toDouble() - (stock[i] - amounts[i])) < 1e-9);
            QCOMPARE(ds.valueAt(i, "expirydate").toDate(), QDate(2026, 12, 1 + i));
            QCOMPARE(ds.valueAt(i, "Serial").toBool(), true);
        }
    }

    void transactionsRollBack()
    {
        {
            Transaction tx = conn_->transaction();
            insertItem("T1", "Tea", 1);
        }  // no commit
        QCOMPARE(countRows("Stock"), 0);

        {
            Transaction outer = conn_->transaction();
            insertItem("T1", "Tea", 1);
            try {
                Transaction inner = conn_->transaction();
                insertItem("T2", "Tea", 1);
                throw DbError("inner failed");
            } catch (const DbError&) {
            }
            outer.commit();
        }
        QCOMPARE(countRows("Stock"), 1);  // only the inner part was undone

        // The n-th write fails as if the database refused it; the posting's
        // transaction leaves nothing behind.
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.open();
        conn_->failNthWrite(3);
        try {
            Transaction tx = conn_->transaction();
            for (int i = 0; i < 5; ++i) {
                ds.insert();
                ds.field("Barcode").setValue(QStringLiteral("P%1").arg(i));
                ds.post();
            }
            tx.commit();
            QFAIL("the third write did not fail");
        } catch (const DbError& e) {
            QCOMPARE(e.message(), QStringLiteral("Simulated write failure."));
        }
        conn_->failNthWrite(0);
        QCOMPARE(countRows("Stock"), 1);
    }

    // A caller reading a statement's rows may run many other statements in
    // between (a rule per row); the statement cache must not free it.
    void statementBeingReadSurvivesTheCache()
    {
        if (backend_ == u"postgres")
            QSKIP("the server's driver streams a statement's rows and cannot interleave other statements");
        for (int i = 1; i <= 5; ++i)
            insertItem(QStringLiteral("B%1").arg(i), QStringLiteral("item %1").arg(i), i);
        QSqlQuery& rows = conn_->exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(conn_->quote("Barcode"), conn_->quote("Stock")));
        QStringList seen;
        int other = 0;
        while (rows.next()) {
            seen << rows.value(0).toString();
            // Far more distinct statements than the cache keeps.
            for (int k = 0; k < 300; ++k, ++other)
                QCOMPARE(conn_->scalar(QStringLiteral("SELECT %1 + 0").arg(other)).toInt(), other);
        }
        rows.finish();
        QCOMPARE(seen, (QStringList{"B1", "B2", "B3", "B4", "B5"}));
    }

    // Rows read for whole-row reads come as the driver's query gives them:
    // the same values and types, a null as null and an empty text as text,
    // whatever the parameter's type.
    void rowsReadAsTheDriverGivesThem_data()
    {
        QTest::addColumn<QVariant>("param");
        QTest::addColumn<QString>("expression");  // the first column read
        const QString bound = QStringLiteral("?");
        QTest::newRow("null text") << QVariant(QMetaType::fromType<QString>()) << bound;
        QTest::newRow("no value") << QVariant() << bound;
        QTest::newRow("empty text") << QVariant(QString("")) << bound;
        QTest::newRow("accents, Arabic, beyond 16 bits") << QVariant(QStringLiteral("Ärger ñ عربي \U0001F600")) << bound;
        QTest::newRow("byte order mark first") << QVariant(QString(QChar(0xFEFF)) + QStringLiteral("AB")) << bound;
        QTest::newRow("lone surrogate") << QVariant(QString(QChar(0xD800)) + QStringLiteral("x")) << bound;
        // Bytes stored by another program, not well-formed UTF-8.
        const QString stored = QStringLiteral("CAST(X'%1' AS TEXT) || ?");
        const QVariant nothing(QString(""));
        QTest::newRow("stray continuation byte") << nothing << stored.arg("41FF42");
        QTest::newRow("overlong slash") << nothing << stored.arg("41C0AF");
        QTest::newRow("encoded surrogate") << nothing << stored.arg("EDA080");
        QTest::newRow("cut short") << nothing << stored.arg("41E282");
        QTest::newRow("byte order mark bytes") << nothing << stored.arg("EFBBBF41");
        QTest::newRow("large integer") << QVariant(qlonglong(1234567890123)) << bound;
        QTest::newRow("negative int") << QVariant(-5) << bound;
        QTest::newRow("bool") << QVariant(true) << bound;
        QTest::newRow("amount") << QVariant(2.675) << bound;
        QTest::newRow("bytes with a zero") << QVariant(QByteArray("\x01\x00\x02", 3)) << bound;
        QTest::newRow("date, bound by the driver") << QVariant(QDate(2026, 12, 13)) << bound;
        QTest::newRow("unsigned 64 bits, bound by the driver") << QVariant(qulonglong(42)) << bound;
    }

    void rowsReadAsTheDriverGivesThem()
    {
        QFETCH(QVariant, param);
        QFETCH(QString, expression);
        if (expression.startsWith(QStringLiteral("CAST(X")) && backend_ != u"sqlite")
            QSKIP("PostgreSQL refuses text that is not well-formed");
        insertItem("AB1", {}, 10);
        const QString sql = QStringLiteral("SELECT %5, %1, %2, %3 FROM %4")
                                .arg(conn_->quote("Arabic_Name"), conn_->quote("Qty"), conn_->quote("Barcode"),
                                     conn_->quote("Stock"), expression);
        QVariantList expected;
        QSqlQuery& q = conn_->exec(sql, {param});
        QVERIFY(q.next());
        for (int i = 0; i < 4; ++i)
            expected << q.value(i);
        q.finish();
        QList<QVariantList> read;
        conn_->readRows(sql, {param}, 5, [&read](std::vector<QVariant>& v) { read << QVariantList(v.begin(), v.end()); });
        conn_->readRows(sql, {param}, -1, [&read](std::vector<QVariant>& v) { read << QVariantList(v.begin(), v.end()); });
        QCOMPARE(read.size(), 2);
        QCOMPARE(read[1].size(), 4);  // all the statement's columns
        QCOMPARE(read[1], read[0].mid(0, 4));
        QVERIFY(!read[0][4].isValid());  // a column asked for beyond the statement's
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(read[0][i].typeId(), expected[i].typeId());
            QCOMPARE(read[0][i].isNull(), expected[i].isNull());
            QCOMPARE(read[0][i], expected[i]);
        }
    }

    // Date-times as a database holds them, read into a row.
    void dateTimesReadFromText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QDateTime>("expected");
        const QDate day(2026, 12, 13);
        QTest::newRow("as stored") << "2026-12-13 10:05:07" << QDateTime(day, QTime(10, 5, 7));
        QTest::newRow("milliseconds") << "2026-12-13 10:05:07.250" << QDateTime(day, QTime(10, 5, 7, 250));
        QTest::newRow("ISO with T") << "2026-12-13T10:05:07" << QDateTime(day, QTime(10, 5, 7));
        QTest::newRow("day only") << "2026-12-13" << QDateTime(day, QTime(0, 0));
        QTest::newRow("midnight as 24:00") << "2026-12-13 24:00:00" << QDateTime(day.addDays(1), QTime(0, 0));
        QTest::newRow("day that does not exist") << "2026-02-30 10:00:00" << QDateTime();
        QTest::newRow("letter in the hour: the day") << "2026-12-13 1a:00:00" << QDateTime(day, QTime(0, 0));
        QTest::newRow("leap day") << "2028-02-29 23:59:59" << QDateTime(QDate(2028, 2, 29), QTime(23, 59, 59));
    }

    void dateTimesReadFromText()
    {
        QFETCH(QString, text);
        QFETCH(QDateTime, expected);
        const QDateTime read = toFieldValue(FieldType::DateTime, text).toDateTime();
        // A date column holding a date-time reads its day.
        QCOMPARE(toFieldValue(FieldType::Date, text).toDate(), expected.date());
        QCOMPARE(read.isValid(), expected.isValid());
        if (expected.isValid()) {
            QCOMPARE(read, expected);
            QCOMPARE(read.timeSpec(), Qt::LocalTime);
        }
    }

    // A row handler may read the statement it is handed rows of again; a
    // read stops where asked; a failing read is told as a failing query is.
    void readRowsNestedStoppedAndFailing()
    {
        for (int i = 1; i <= 3; ++i)
            insertItem(QStringLiteral("B%1").arg(i), QStringLiteral("item %1").arg(i), i);
        const QString sql = QStringLiteral("SELECT %1 FROM %2 ORDER BY %1").arg(conn_->quote("Barcode"), conn_->quote("Stock"));
        QStringList pairs;
        conn_->readRows(sql, {}, 1, [&](std::vector<QVariant>& outer) {
            const QString o = outer[0].toString();
            conn_->readRows(sql, {}, 1, [&](std::vector<QVariant>& inner) { pairs << o + inner[0].toString(); });
        });
        QCOMPARE(pairs, (QStringList{"B1B1", "B1B2", "B1B3", "B2B1", "B2B2", "B2B3", "B3B1", "B3B2", "B3B3"}));
        QStringList first;
        conn_->readRows(sql, {}, 1, [&first](std::vector<QVariant>& v) { first << v[0].toString(); }, 2);
        QCOMPARE(first, (QStringList{"B1", "B2"}));
        QCOMPARE(conn_->scalar(sql).toString(), QStringLiteral("B1"));

        // A missing table fails as it fails through the driver; so does, on
        // SQLite, a second statement behind the first.
        QStringList failing{QStringLiteral("SELECT %1 FROM %2").arg(conn_->quote("Barcode"), conn_->quote("NoSuchTable"))};
        if (backend_ == u"sqlite")
            failing << sql + QStringLiteral("; DELETE FROM ") + conn_->quote("Stock");
        for (const QString& bad : std::as_const(failing)) {
            std::optional<DbError> byQuery, byRows;
            try {
                conn_->exec(bad);
            } catch (const DbError& e) {
                byQuery = e;
            }
            try {
                conn_->readRows(bad, {}, 1, [](std::vector<QVariant>&) {});
            } catch (const DbError& e) {
                byRows = e;
            }
            QVERIFY2(byQuery && byRows, qPrintable(bad));
            QCOMPARE(byRows->message(), byQuery->message());
            QCOMPARE(byRows->kind(), byQuery->kind());
        }
        QCOMPARE(countRows("Stock"), 3);
        // The connection reads on after a failure.
        QCOMPARE(conn_->scalar(sql).toString(), QStringLiteral("B1"));
    }

    // A statement that fails after its first rows fails the read: the
    // caller hears of it instead of getting the first rows as if they were
    // all, however the values are bound (a date goes through the driver's
    // own binding on SQLite), and the connection reads on.
    void readRowsFailingMidway_data()
    {
        QTest::addColumn<QVariant>("bound");
        QTest::newRow("text") << QVariant(QStringLiteral("x"));
        QTest::newRow("date") << QVariant(QDate(2026, 12, 13));
    }

    void readRowsFailingMidway()
    {
        QFETCH(QVariant, bound);
        const bool pg = conn_->dialect().kind() == Dialect::Kind::Postgres;
        // The third row cannot be worked out.
        const QString failing = pg ? QStringLiteral("10 / (n - 3)")
                                   : QStringLiteral("abs(CASE WHEN n = 3 THEN -9223372036854775807 - 1 ELSE n END)");
        const QString sql = QStringLiteral("WITH RECURSIVE s(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM s WHERE n < 5) "
                                           "SELECT %1, CAST(? AS TEXT) FROM s")
                                .arg(failing);
        for (int pass = 0; pass < 2; ++pass) {  // the second run's statement is prepared on a server
            int handed = 0;
            bool failed = false;
            try {
                conn_->readRows(sql, {bound}, 2, [&handed](std::vector<QVariant>&) { ++handed; });
            } catch (const DbError&) {
                failed = true;
            }
            QVERIFY2(failed, qPrintable(QStringLiteral("%1 rows read as if they were all").arg(handed)));
            QCOMPARE(conn_->scalar(QStringLiteral("SELECT CAST(? AS TEXT)"), {bound}).isNull(), false);
        }
    }

    // A transaction synced with the next commit stores its work as any other;
    // only while it is open is the commit not waited for, and the connection
    // syncs every commit again once it ends, however it ends. Inside a
    // transaction already open it changes nothing.
    void laterSyncedTransaction_data()
    {
        QTest::addColumn<bool>("commit");
        QTest::addColumn<bool>("nested");
        QTest::newRow("committed") << true << false;
        QTest::newRow("rolled-back") << false << false;
        QTest::newRow("inside-an-open-transaction") << true << true;
    }

    void laterSyncedTransaction()
    {
        QFETCH(bool, commit);
        QFETCH(bool, nested);
        const bool pg = conn_->dialect().kind() == Dialect::Kind::Postgres;
        const QString setting = pg ? QStringLiteral("SELECT current_setting('synchronous_commit')") : QStringLiteral("PRAGMA synchronous");
        if (pg)  // the test server may run without waiting for any commit
            conn_->execDirect(QStringLiteral("SET synchronous_commit TO on"));
        const QString synced = conn_->scalar(setting).toString();
        const QString relaxed = pg ? QStringLiteral("off") : QStringLiteral("1");
        QVERIFY(synced != relaxed);
        {
            std::optional<Transaction> outer;
            if (nested)
                outer.emplace(conn_->transaction());
            Transaction tx = conn_->transaction(Connection::CommitSync::WithNextCommit);
            QCOMPARE(conn_->scalar(setting).toString(), nested ? synced : relaxed);
            insertItem(QStringLiteral("L1"), QStringLiteral("later"), 1);
            if (commit)
                tx.commit();
            if (outer)
                outer->commit();
        }
        QCOMPARE(countRows(QStringLiteral("Stock")), commit ? 1 : 0);
        QCOMPARE(conn_->scalar(setting).toString(), synced);
        {
            Transaction tx = conn_->transaction();
            QCOMPARE(conn_->scalar(setting).toString(), synced);
        }
    }

    // Every request that waits for the database's answer is a round trip
    // for a workstation on a server; the benchmarks weigh actions by them.
    void roundTripsCounted_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<int>("statements");
        QTest::addColumn<int>("roundTrips");
        QTest::addColumn<int>("commits");
        QTest::newRow("read") << "read" << 1 << 1 << 0;
        QTest::newRow("write on its own") << "write" << 1 << 1 << 1;
        // BEGIN, the write, COMMIT
        QTest::newRow("write in a transaction") << "transaction" << 1 << 3 << 1;
        // BEGIN, write, SAVEPOINT, write, ROLLBACK TO, RELEASE, COMMIT
        QTest::newRow("savepoint rolled back") << "savepoint" << 2 << 7 << 1;
    }

    void roundTripsCounted()
    {
        QFETCH(QString, action);
        QFETCH(int, statements);
        QFETCH(int, roundTrips);
        QFETCH(int, commits);
        // The statements run twice first: on a server a text is sent whole
        // the first time and prepared the second, a round trip of its own.
        for (int i = 0; i < 2; ++i) {
            insertItem(QStringLiteral("W0%1").arg(i), QStringLiteral("warm"), 1);
            countRows(QStringLiteral("Stock"));
        }
        const Connection::Counts before = conn_->counts();
        if (action == u"read") {
            countRows(QStringLiteral("Stock"));
        } else if (action == u"write") {
            insertItem(QStringLiteral("W1"), QStringLiteral("one"), 1);
        } else {
            Transaction tx = conn_->transaction();
            insertItem(QStringLiteral("W1"), QStringLiteral("one"), 1);
            if (action == u"savepoint") {
                Transaction inner = conn_->transaction();
                insertItem(QStringLiteral("W2"), QStringLiteral("two"), 1);
            }
            tx.commit();
        }
        const Connection::Counts after = conn_->counts();
        QCOMPARE(after.statements - before.statements, statements);
        QCOMPARE(after.roundTrips - before.roundTrips, roundTrips);
        QCOMPARE(after.commits - before.commits, commits);
    }

    // A document is taken against postings once per transaction (an import
    // of many lines would otherwise write its header once a line), yet a
    // write still refuses a document posted since it was taken.
    void postedDocumentTakenOncePerTransaction_data()
    {
        QTest::addColumn<QString>("between");
        QTest::addColumn<QString>("second");  // held: no statement sent; asked: taken anew
        QTest::newRow("nothing") << "nothing" << "held";
        QTest::newRow("a line written") << "line" << "held";
        QTest::newRow("posted in the same transaction") << "post" << "refused";
        QTest::newRow("taken in a savepoint rolled back") << "savepoint" << "asked";
        QTest::newRow("posted elsewhere after the commit") << "commit" << "refused";
    }

    void postedDocumentTakenOncePerTransaction()
    {
        QFETCH(QString, between);
        QFETCH(QString, second);
        const PostedDocument invoice{QStringLiteral("Sales_Main"), QStringLiteral("Sales_Main_Id"), QStringLiteral("Save1"),
                                     QStringLiteral("invoice")};
        const QString post = QStringLiteral("UPDATE %1 SET %2 = 1 WHERE %3 = 1")
                                 .arg(conn_->quote("Sales_Main"), conn_->quote("Save1"), conn_->quote("Sales_Main_Id"));
        conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (1, 0)")
                             .arg(conn_->quote("Sales_Main"), conn_->quote("Sales_Main_Id"), conn_->quote("Save1")));
        std::optional<Transaction> tx(conn_->transaction());
        if (between == u"savepoint") {
            Transaction inner = conn_->transaction();
            QVERIFY(PostedGuard::take(*conn_, invoice, 1));
        } else {
            QVERIFY(PostedGuard::take(*conn_, invoice, 1));
        }
        if (between == u"line") {
            conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (1)")
                                 .arg(conn_->quote("Sales_Detial"), conn_->quote("Sales_Main_Id")));
        } else if (between == u"post") {
            conn_->execWrite(post);
        } else if (between == u"commit") {
            tx->commit();
            tx.reset();
            db_->connect(QStringLiteral("elsewhere"))->execWrite(post);
            tx.emplace(conn_->transaction());
        }
        const qint64 before = conn_->counts().statements;
        if (second == u"refused") {
            QVERIFY_THROWS_EXCEPTION(DocumentPosted, PostedGuard::take(*conn_, invoice, 1));
            return;
        }
        QVERIFY(PostedGuard::take(*conn_, invoice, 1));
        QCOMPARE(conn_->counts().statements - before, second == u"held" ? 0 : 1);
        tx->commit();
    }

    // The tables a piece of work wrote are told once it is committed (a
    // write outside a transaction at once), and nothing of work rolled back.
    void writesAnnouncedOnceCommitted()
    {
        QList<QSet<QString>> told;
        const int id = conn_->subscribe([&told](const QSet<QString>& tables) { told.append(tables); });
        const QSet<QString> stock{QStringLiteral("Stock")};
        {
            Transaction tx = conn_->transaction();
            insertItem(QStringLiteral("B0"), QStringLiteral("zero"), 0);
            QVERIFY(told.isEmpty());  // not before the commit
            tx.commit();
        }
        QCOMPARE(told, QList<QSet<QString>>{stock});
        {
            Transaction tx = conn_->transaction();
            insertItem(QStringLiteral("B9"), QStringLiteral("nine"), 9);
        }  // rolled back
        QCOMPARE(told.size(), 1);
        insertItem(QStringLiteral("B3"), QStringLiteral("three"), 3);  // outside a transaction
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last(), stock);
        conn_->unsubscribe(id);
        insertItem(QStringLiteral("B4"), QStringLiteral("four"), 4);
        QCOMPARE(told.size(), 2);
    }

    // What a table's presence and a server session's settings are asked
    // with: the name alone, in any letter case; the settings in one trip.
    void tablesFoundByNameAndSessionSettings()
    {
        QVERIFY(conn_->tableExists(QStringLiteral("Stock")));
        QVERIFY(conn_->tableExists(QStringLiteral("STOCK")));
        QVERIFY(!conn_->tableExists(QStringLiteral("Stock_Missing")));
        QVERIFY(!conn_->tableExists(QStringLiteral("Stock' OR '1' = '1")));
        if (backend_ == u"sqlite")
            return;
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT current_setting('plan_cache_mode')")).toString(),
                 QStringLiteral("force_custom_plan"));
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT current_setting('client_min_messages')")).toString(),
                 QStringLiteral("warning"));
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT setting FROM pg_settings WHERE name = 'statement_timeout'")).toLongLong(),
                 conn_->params().statementTimeoutSeconds * 1000LL);
    }

    // Work that stands or falls whole takes no savepoint inside other such
    // work, yet a failure inside it is never committed half done: let
    // through, everything is rolled back; caught and gone on from, the
    // commit is refused and everything rolled back. Inside work that may go
    // on without it, it keeps its savepoint.
    void wholeWorkJoinsWithoutSavepoint_data()
    {
        QTest::addColumn<bool>("outerWhole");
        QTest::addColumn<QString>("inner");  // stored, let through, caught
        QTest::addColumn<int>("roundTrips");  // -1: not counted
        QTest::addColumn<QStringList>("stored");
        // BEGIN, two writes, COMMIT
        QTest::newRow("joined, stored") << true << "stored" << 4 << QStringList{"J1", "J2"};
        QTest::newRow("joined, failure let through") << true << "let through" << -1 << QStringList{};
        QTest::newRow("joined, failure caught") << true << "caught" << -1 << QStringList{};
        // BEGIN, write, SAVEPOINT, write, RELEASE, COMMIT
        QTest::newRow("in a savepoint, stored") << false << "stored" << 6 << QStringList{"J1", "J2"};
        QTest::newRow("in a savepoint, failure caught") << false << "caught" << -1 << QStringList{"J1"};
    }

    void wholeWorkJoinsWithoutSavepoint()
    {
        QFETCH(bool, outerWhole);
        QFETCH(QString, inner);
        QFETCH(int, roundTrips);
        QFETCH(QStringList, stored);
        using N = Connection::Nesting;
        insertItem(QStringLiteral("J0"), QStringLiteral("there before"), 0);
        const QVariant taken = conn_->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(conn_->quote("Lineno"), conn_->quote("Stock")));
        // Warmed up: on a server a statement's second run prepares it.
        for (int i = 0; i < 2; ++i) {
            Transaction warm = conn_->transaction();
            insertItem(QStringLiteral("W%1").arg(i), QStringLiteral("warm"), 0);
            warm.commit();
        }
        const QString failing = QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, 'J9')").arg(conn_->quote("Stock"), conn_->quote("Lineno"), conn_->quote("Barcode"));
        QStringList undoneSaw;
        const Connection::Counts before = conn_->counts();
        const auto work = [&] {
            Transaction tx = conn_->transaction(Connection::CommitSync::Now, outerWhole ? N::Whole : N::Savepoint);
            insertItem(QStringLiteral("J1"), QStringLiteral("outer"), 1);
            const auto innerWork = [&] {
                Transaction in = conn_->transaction(Connection::CommitSync::Now, N::Whole);
                QCOMPARE(in.joined(), outerWhole);
                insertItem(QStringLiteral("J2"), QStringLiteral("inner"), 2);
                if (inner != u"stored") {
                    // What was written and undone is read again once it is gone.
                    conn_->whenUndone([&] { undoneSaw << QString::number(countRows(QStringLiteral("Stock"))); });
                    conn_->execWrite(failing, {taken});
                }
                in.commit();
            };
            if (inner == u"caught")
                QVERIFY_THROWS_EXCEPTION(DbError, innerWork());
            else
                innerWork();
            tx.commit();
        };
        if (inner == u"stored" || (inner == u"caught" && !outerWhole)) {
            work();
        } else {
            QVERIFY_THROWS_EXCEPTION(DbError, work());
        }
        if (roundTrips >= 0)
            QCOMPARE(conn_->counts().roundTrips - before.roundTrips, roundTrips);
        QCOMPARE(conn_->transactionDepth(), 0);
        QStringList have;
        for (const QString& b : {QStringLiteral("J1"), QStringLiteral("J2")})
            if (conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(conn_->quote("Stock"), conn_->quote("Barcode")), {b}).toInt() > 0)
                have << b;
        QCOMPARE(have, stored);
        // Read after the undo: the rows there before and the warm-up's.
        if (inner != u"stored")
            QCOMPARE(undoneSaw, QStringList{QString::number(3 + stored.size())});
        // The connection goes on.
        insertItem(QStringLiteral("J3"), QStringLiteral("after"), 3);
        QCOMPARE(countRows(QStringLiteral("Stock")), 4 + stored.size());
    }

    // The table a statement writes is known by the catalog as it is when the
    // statement runs: one run before the catalog knew the table is announced
    // under the catalog's name when run again after.
    void writeReachesTableTheCatalogLearnedLater()
    {
        // Spelled otherwise than the catalog spells it.
        const QString insert = QStringLiteral("INSERT INTO late (lineno, arabic_name) VALUES (?, ?)");
        conn_->execDirect(QStringLiteral("CREATE TABLE %1 (%2 INTEGER PRIMARY KEY, %3 VARCHAR(200), %4 VARCHAR(50))")
                              .arg(conn_->quote("Late"), conn_->quote("Lineno"), conn_->quote("Arabic_Name"),
                                   conn_->quote("Barcode")));
        QList<QSet<QString>> told;
        const int id = conn_->subscribe([&told](const QSet<QString>& tables) { told.append(tables); });
        conn_->execWrite(insert, {1, QStringLiteral("one")});

        conn_->catalog().add(namesTable(QStringLiteral("Late"), false));
        conn_->execWrite(insert, {2, QStringLiteral("two")});
        conn_->unsubscribe(id);
        QCOMPARE(told.size(), 2);
        QCOMPARE(told.last(), QSet<QString>{QStringLiteral("Late")});
    }

    // Rows read again where they stand keep the cursor and a grid's place;
    // a selection that changed meanwhile is read as a refresh reads it.
    void rowsRereadWhereTheyStand()
    {
        Dataset ds(conn_.get(), "Stock");
        DatasetModel model(&ds);
        listItems(ds, model, 4);
        QCOMPARE(model.data(model.index(3, 0)).toDouble(), 4.0);  // every row read
        ds.moveTo(2);
        const QString setQty = "UPDATE " + conn_->quote("Stock") + " SET " + conn_->quote("Qty") + " = " + conn_->quote("Qty")
            + " * 10";
        conn_->execWrite(setQty);
        QSignalSpy reset(&ds, &Dataset::reset);
        QSignalSpy changed(&ds, &Dataset::rowChanged);
        QSignalSpy moved(&ds, &Dataset::currentChanged);
        QSignalSpy modelReset(&model, &QAbstractItemModel::modelReset);
        const qint64 statements = conn_->counts().statements;
        ds.rereadRows();
        QCOMPARE(conn_->counts().statements - statements, 2);  // the keys, and the current row
        QCOMPARE(reset.count() + moved.count() + modelReset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), int(Dataset::AllRowsChanged));
        QCOMPARE(ds.recNo(), 2);
        QCOMPARE(ds.field("Qty").asDouble(), 30.0);
        QCOMPARE(ds.valueAt(0, "Qty").toDouble(), 10.0);
        QCOMPARE(model.data(model.index(3, 0)).toDouble(), 40.0);

        // A row added before the current one: read again as a whole, the
        // cursor kept on its row.
        insertItem(QStringLiteral("A0"), QStringLiteral("First"), 5);
        changed.clear();
        ds.rereadRows();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(modelReset.count(), 1);
        QCOMPARE(ds.recordCount(), 5);
        QCOMPARE(ds.recNo(), 3);
        QCOMPARE(ds.field("Barcode").asString(), QStringLiteral("B3"));
    }

    // Code walking and storing rows with the controls kept still moves no
    // grid: the controls hear once, when the outermost caller is done, and
    // then stand on the row the walk ended on.
    void stillControlsHearOnceWhenDone()
    {
        Dataset ds(conn_.get(), "Stock");
        DatasetModel model(&ds);
        listItems(ds, model, 5);
        QSignalSpy moved(&ds, &Dataset::currentChanged);
        QSignalSpy changed(&ds, &Dataset::rowChanged);
        QSignalSpy reset(&ds, &Dataset::reset);
        QSignalSpy modelReset(&model, &QAbstractItemModel::modelReset);
        QSignalSpy cells(&model, &QAbstractItemModel::dataChanged);

        ds.disableControls();
        ds.disableControls();
        for (ds.first(); !ds.eof(); ds.next()) {
            ds.edit();
            ds.field("Qty").setValue(ds.field("Qty").asDouble() + 1);
            QVERIFY(ds.post());
        }
        ds.moveTo(2);
        ds.enableControls();
        QCOMPARE(moved.count() + changed.count() + reset.count(), 0);
        ds.enableControls();
        // The same rows with other values: told once, as a change of every
        // row, which a grid shows without starting over.
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), int(Dataset::AllRowsChanged));
        QCOMPARE(modelReset.count(), 0);
        QCOMPARE(cells.count(), 1);
        QCOMPARE(cells.first().at(0).value<QModelIndex>().row(), 0);
        QCOMPARE(cells.first().at(1).value<QModelIndex>().row(), 4);
        QCOMPARE(moved.count(), 1);
        QCOMPARE(moved.first().first().toInt(), 2);
        QCOMPARE(ds.field("Qty").asDouble(), 4.0);

        // One row changed is told as that row; rows read again as a reset,
        // which covers any change made before it.
        const auto storeKeptStill = [&ds](double qty, bool readAgain) {
            ds.disableControls();
            ds.edit();
            ds.field("Qty").setValue(qty);
            QVERIFY(ds.post());
            if (readAgain)
                ds.refresh();
            ds.enableControls();
        };
        changed.clear();
        storeKeptStill(40, false);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), 2);
        changed.clear();
        storeKeptStill(41, true);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(reset.count(), 1);
        QCOMPARE(modelReset.count(), 1);
        reset.clear();

        // Kept still and left where it was: nothing to hear.
        moved.clear();
        reset.clear();
        ds.disableControls();
        ds.enableControls();
        QCOMPARE(moved.count() + reset.count(), 0);
        ds.enableControls();  // one too many changes nothing
        QCOMPARE(moved.count() + reset.count(), 0);
    }

    void calculatedAndLookupFields()
    {
        Dataset items(conn_.get(), "Stock");
        Dataset lines(conn_.get(), "Sales_Details");
        linesLookingUpItems(items, lines);
        int calcRuns = 0;
        lines.onCalcFields([&](Dataset& d) {
            ++calcRuns;
            d.field("Total").setValue(d.field("Qty").asDouble() * d.field("Unit_Prince").asDouble());
        });
        items.open();
        lines.open();
        lines.insert();
        lines.field("barcode").setValue("AB1");
        QCOMPARE(lines.field("ItemName").asString(), QStringLiteral("Milk"));
        lines.field("barcode").setValue("AB2");
        QCOMPARE(lines.field("ItemName").asString(), QStringLiteral("Bread"));  // follows the key
        lines.field("Qty").setValue(3);
        lines.field("Unit_Prince").setValue(2.5);
        QCOMPARE(lines.field("Total").asDouble(), 7.5);
        QVERIFY(lines.post());
        lines.insert();
        lines.field("barcode").setValue("NONE");
        lines.field("Qty").setValue(2);
        lines.field("Unit_Prince").setValue(4);
        QVERIFY(lines.post());
        QVERIFY(lines.field("ItemName").isNull());  // not found: nothing
        QCOMPARE(lines.valueAt(0, "Total").toDouble(), 7.5);  // any row, without moving
        QCOMPARE(lines.valueAt(1, "Total").toDouble(), 8.0);
        QCOMPARE(lines.recNo(), 1);
        QVERIFY(calcRuns > 0);
        QVERIFY_THROWS_EXCEPTION(DbError, lines.field("ItemName").setValue("x"));
    }

    // Rows kept while what their calculated and looked-up values come from
    // changes elsewhere: recalculate() works them out again, without reading
    // the rows, and a grid kept still hears of it once, as changed values.
    void recalculatedRowsFollowWhatTheyComeFrom()
    {
        Dataset items(conn_.get(), "Stock");
        Dataset lines(conn_.get(), "Sales_Details");
        linesLookingUpItems(items, lines);
        double rate = 1;
        lines.onCalcFields([&rate](Dataset& d) { d.field("Total").setValue(d.field("Qty").asDouble() * rate); });
        items.open();
        lines.open();
        for (const char* barcode : {"AB1", "AB2"}) {
            lines.append();
            lines.field("barcode").setValue(barcode);
            lines.field("Qty").setValue(2);
            QVERIFY(lines.post());
        }
        lines.close();
        lines.open();
        QCOMPARE(lines.valueAt(1, "ItemName").toString(), QStringLiteral("Bread"));
        QCOMPARE(lines.field("Total").asDouble(), 2.0);

        conn_->execWrite(QStringLiteral("UPDATE %1 SET %2 = ?").arg(conn_->quote("Stock"), conn_->quote("Arabic_Name")),
                         {QStringLiteral("Sold out")});
        items.close();
        items.open();
        rate = 3;
        QCOMPARE(lines.valueAt(1, "ItemName").toString(), QStringLiteral("Bread"));  // kept until told
        const qint64 statements = conn_->counts().statements;
        QSignalSpy reset(&lines, &Dataset::reset);
        QSignalSpy changed(&lines, &Dataset::rowChanged);
        lines.disableControls();
        lines.recalculate();
        lines.enableControls();
        QCOMPARE(reset.count(), 0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(changed.first().first().toInt(), int(Dataset::AllRowsChanged));
        QCOMPARE(lines.field("Total").asDouble(), 6.0);
        QCOMPARE(lines.valueAt(1, "Total").toDouble(), 6.0);
        QCOMPARE(conn_->counts().statements, statements);  // the rows were not read again
        QCOMPARE(lines.valueAt(0, "ItemName").toString(), QStringLiteral("Sold out"));
        QCOMPARE(lines.valueAt(1, "ItemName").toString(), QStringLiteral("Sold out"));
    }

    void tableWithoutKey()
    {
        Dataset ds(conn_.get(), "Lastcodes");
        ds.setTableName("Lastcodes");
        ds.open();
        for (int i = 0; i < 3; ++i) {
            ds.append();
            ds.field("Code").setValue(QStringLiteral("C%1").arg(i));
            ds.field("Value").setValue(i);
            QVERIFY(ds.post());
        }
        QVERIFY(ds.locate("Code", "C1"));
        ds.edit();
        ds.field("Value").setValue(11);
        QVERIFY(ds.post());
        ds.remove();
        ds.refresh();
        QCOMPARE(ds.recordCount(), 2);
        QVERIFY(!ds.locate("Code", "C1"));
    }

    void modelShowsAndEditsRows()
    {
        insertItem("AB1", "Milk", 10);
        insertItem("AB2", "Bread", 20);
        Dataset ds(conn_.get(), "Stock");
        ds.setTableName("Stock");
        ds.setOrder("Lineno");
        ds.open();
        DatasetModel model(&ds);
        model.setColumns({{"Barcode", "Code", 80, {}, false},
                          {"Qty", "Qty", 60, [](const QVariant& v) { return QString::number(v.toDouble(), 'f', 2); }, false}});
        QCOMPARE(model.rowCount(), 2);
        QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Code"));
        QCOMPARE(model.data(model.index(1, 1)).toString(), QStringLiteral("20.00"));
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(model.setData(model.index(0, 1), 12));
        QCOMPARE(ds.state(), DatasetState::Edit);
        ds.next();  // leaving the row stores it
        QCOMPARE(conn_->scalar("SELECT " + conn_->quote("Qty") + " FROM " + conn_->quote("Stock") + " WHERE "
                               + conn_->quote("Barcode") + " = 'AB1'").toDouble(), 12.0);
        ds.setFiltered(true);
        ds.setFilter("Qty > 15");
        QVERIFY(reset.count() > 0);
        QCOMPARE(model.rowCount(), 1);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestDataset)
#include "tst_dataset.moc"
