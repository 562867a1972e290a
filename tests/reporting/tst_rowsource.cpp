/*
 * Serves made-up rows through a read-only table and checks that SQL and a Dataset read them as
 * they would stored ones. Numbered works out a cell from its row number, so expected values can be
 * reckoned by hand, and counts the cells it is asked for. Each test makes its own Connection,
 * builds a RowSourceTable on it and hands rows over with show(). They are read back by keys() as
 * plain SQL, or through a Dataset that is closed and reopened after each show().
 */
#include "catalog.h"
#include "connection.h"
#include "dataset.h"
#include "dberror.h"
#include "latin1.h"
#include "rowsource.h"

#include <QTest>

namespace {

// Row i reads "r<i>" in `name`, i * 10 in `amount`; every third name empty.
class Numbered : public RowSource {
public:
    explicit Numbered(int rows, QString prefix = s("r")) : rows_(rows), prefix_(std::move(prefix)) {}
    int rowCount() const override { return rows_; }
    QVariant value(int row, int column) const override
    {
        ++reads;
        // The key has no column here: column 0 is the name and 1 the amount. Rows count from 0 but
        // keys from 1, so row 0 reads "r1" and 10, while rows 2 and 5, keys 3 and 6, have the null
        // names.
        if (column == 0)
            return row % 3 == 2 ? QVariant() : QVariant(prefix_ + QString::number(row + 1));
        return double(row + 1) * 10;
    }
    // Mutable because value() is const; throughDataset() reads it to see how much was laid out.
    mutable int reads = 0;

private:
    int rows_;
    QString prefix_;
};

TableDef rowsTable()
{
    TableDef t;
    t.name = s("Shown");
    t.key = s("ID");
    t.columns << ColumnDef{s("ID"), FieldType::Integer, 0, true} << ColumnDef{s("name"), FieldType::Text, 40}
              << ColumnDef{s("amount"), FieldType::Float};
    return t;
}

// The text goes in after the table name, so it may be a condition, an ORDER BY or nothing. Keys
// are kept in the order delivered, which lets the expected lists check sorting too.
QList<qint64> keys(Connection& c, const QString& where)
{
    QList<qint64> out;
    c.readRows(s("SELECT ID FROM Shown ") + where, {}, 1, [&](std::vector<QVariant>& v) { out << v[0].toLongLong(); });
    return out;
}

} // namespace

class TestRowSource : public QObject {
    Q_OBJECT
private slots:
    // The key's conditions pick rows by their number, as a stored table's
    // would; other conditions see every row's laid-out values.
    void selections_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<QList<qint64>>("found");
        QTest::newRow("all") << "" << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("key") << "WHERE ID = 4" << QList<qint64>{4};
        QTest::newRow("rowid") << "WHERE rowid = 2" << QList<qint64>{2};
        QTest::newRow("key 0") << "WHERE ID = 0" << QList<qint64>{};
        QTest::newRow("key beyond") << "WHERE ID = 7" << QList<qint64>{};
        QTest::newRow("key negative") << "WHERE ID = -1" << QList<qint64>{};
        // A fraction must match no key rather than be rounded to 2 or 3.
        QTest::newRow("key between rows") << "WHERE ID = 2.5" << QList<qint64>{};
        QTest::newRow("key as text") << "WHERE ID = '3'" << QList<qint64>{3};
        QTest::newRow("key null") << "WHERE ID = NULL" << QList<qint64>{};
        QTest::newRow("range") << "WHERE ID > 2 AND ID <= 4" << QList<qint64>{3, 4};
        QTest::newRow("range, fractions") << "WHERE ID >= 2.5 AND ID < 4.5" << QList<qint64>{3, 4};
        QTest::newRow("range, strict") << "WHERE ID > 5 AND ID < 2" << QList<qint64>{};
        // A text that is no number sorts above every number, so all six keys lie below it and none
        // above.
        QTest::newRow("below a text") << "WHERE ID < 'x'" << QList<qint64>{1, 2, 3, 4, 5, 6};
        QTest::newRow("above a text") << "WHERE ID > 'x'" << QList<qint64>{};
        // The keys come in the table's order, not the list's, and 9 and 0 name no row.
        QTest::newRow("in") << "WHERE ID IN (5, 1, 9, 0)" << QList<qint64>{1, 5};
        QTest::newRow("descending") << "ORDER BY ID DESC" << QList<qint64>{6, 5, 4, 3, 2, 1};
        QTest::newRow("descending, from") << "WHERE ID <= 4 ORDER BY ID DESC LIMIT 2" << QList<qint64>{4, 3};
        QTest::newRow("offset") << "ORDER BY ID LIMIT 2 OFFSET 3" << QList<qint64>{4, 5};
        QTest::newRow("by a value") << "WHERE name LIKE '%5'" << QList<qint64>{5};
        QTest::newRow("empty cell is null") << "WHERE name IS NULL" << QList<qint64>{3, 6};
        // Amounts 40, 50 and 60 belong to keys 4 to 6; key 6 is found although its name is null.
        QTest::newRow("ordered by a value") << "WHERE amount > 30 ORDER BY amount DESC" << QList<qint64>{6, 5, 4};
    }

    void selections()
    {
        QFETCH(QString, where);
        QFETCH(QList<qint64>, found);
        Connection c(s("rows"));
        RowSourceTable table(c, rowsTable());
        table.show(std::make_shared<Numbered>(6));
        QCOMPARE(keys(c, where), found);
    }

    // Through a dataset: the rows shown, read window by window beyond the
    // first, filtered; a dataset opened again reads the rows shown since,
    // and only the cells read are laid out.
    void throughDataset()
    {
        Connection c(s("rows"));
        RowSourceTable table(c, rowsTable());
        Dataset ds(&c, s("Shown"));
        ds.setTableName(s("Shown"));
        ds.setReadOnly(true);
        ds.setOrder(s("ID"));
        ds.open();
        QCOMPARE(ds.recordCount(), 0);

        auto many = std::make_shared<Numbered>(5000);
        table.show(many);
        ds.close();
        ds.open();
        QCOMPARE(ds.field(s("name")).asString(), s("r1"));
        // The source has 10000 cells. Checked before the count and the far rows are asked for, so
        // it measures the opening and one field alone.
        QVERIFY(many->reads < 1000);
        QCOMPARE(ds.recordCount(), 5000);
        // Index 4500 counts from 0, hence key 4501.
        QCOMPARE(ds.valueAt(4500, s("name")).toString(), s("r4501"));
        QCOMPARE(ds.valueAt(4500, s("amount")).toDouble(), 45010.0);
        QVERIFY(ds.valueAt(2, s("name")).isNull());

        ds.close();
        ds.setFilter(s("name = 'r4000'"));
        ds.setFiltered(true);
        ds.open();
        QCOMPARE(ds.recordCount(), 1);
        QCOMPARE(ds.field(s("ID")).asInteger(), 4000);

        // Both the count and the prefix differ from the rows before, so rows left over from them
        // would show.
        table.show(std::make_shared<Numbered>(3, s("new ")));
        ds.close();
        ds.setFilter(QString());
        ds.setFiltered(false);
        ds.open();
        QCOMPARE(ds.recordCount(), 3);
        QCOMPARE(ds.field(s("name")).asString(), s("new 1"));

        // Without a source the table can still be opened, but has no rows.
        table.show(nullptr);
        ds.close();
        ds.open();
        QVERIFY(ds.isEmpty());
    }

    // The table is read only: a write fails and changes nothing.
    void refusesWrites()
    {
        Connection c(s("rows"));
        RowSourceTable table(c, rowsTable());
        table.show(std::make_shared<Numbered>(2));
        QVERIFY_THROWS_EXCEPTION(DbError, c.execWrite(s("DELETE FROM Shown")));
        // The outer parentheses keep the macro from splitting its argument at the list's comma.
        QCOMPARE(keys(c, QString()), (QList<qint64>{1, 2}));
    }
};

QTEST_GUILESS_MAIN(TestRowSource)
#include "tst_rowsource.moc"
