/*
 * Turns the current row of a data module list into a filter text and a label, and checks both. A
 * table of picks compares the texts, a further test runs the filter against real rows, and the
 * last looks at a closed list. The tests share one fixture and its lists, so each places the list
 * it reads before asking for the pick.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "reportpick.h"

#include <QTest>

// A report menu's pick is the current row of a shared list: its key goes
// into the filter safely typed, its name into the kind label.
class TestReportPattern : public QObject {
    Q_OBJECT
public:
    explicit TestReportPattern(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

private slots:
    void initTestCase()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->insertRow("Stock", {{"Barcode", "A1"}, {"Arabic_Name", "First"}});
        f_->insertRow("Stock", {{"Barcode", "O'Brien 50%"}, {"Arabic_Name", "Quoted"}});
        // The expected filters name keys 1 and 2 for the two makers, so the order of these inserts
        // matters.
        f_->insertRow("Menufacturer", {{"menufacturername", "Maker One"}});
        f_->insertRow("Menufacturer", {{"menufacturername", "Maker Two"}});
    }
    void cleanupTestCase() { f_.reset(); }

    void picks_data()
    {
        QTest::addColumn<int>("pick");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("locateField");
        QTest::addColumn<QVariant>("locateValue");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("name");
        QTest::newRow("an item code is quoted text")
            << int(ReportPick::Item) << "Stock" << "Barcode" << QVariant("O'Brien 50%")
            << "[barcode] = 'O''Brien 50%'" << "Quoted";
        QTest::newRow("a manufacturer is a whole number")
            << int(ReportPick::Manufacturer) << "Mantufacturer" << "menufacturername" << QVariant("Maker Two")
            << "[Menufacturer_id] = 2" << "Maker Two";
        QTest::newRow("a pick never made is the list's first row")
            << int(ReportPick::Manufacturer) << "Mantufacturer" << QString() << QVariant()
            << "[Menufacturer_id] = 1" << "Maker One";
    }
    void picks()
    {
        QFETCH(int, pick);
        QFETCH(QString, list);
        QFETCH(QString, locateField);
        QFETCH(QVariant, locateValue);
        QFETCH(QString, filter);
        QFETCH(QString, name);
        Dataset& ds = *f_->dm().dataset(list);
        // Reopening puts the list back on its first row. The last case relies on this: it locates
        // nothing, and the case before it left the list on Maker Two.
        ds.close();
        ds.open();
        if (!locateField.isEmpty())
            QVERIFY(ds.locate(locateField, locateValue));
        const QString column = ReportPick(pick) == ReportPick::Item ? "barcode" : "Menufacturer_id";
        QCOMPARE(pickFilter(f_->dm(), ReportPick(pick), column), filter);
        QCOMPARE(pickedName(f_->dm(), ReportPick(pick)), name);
    }

    // The filter selects exactly the picked item's rows, whatever its code holds.
    void itemFilterSelectsThePick()
    {
        Dataset& items = f_->dm().Stock;
        items.close();
        items.open();
        QVERIFY(items.locate("Barcode", "O'Brien 50%"));
        // A second dataset over the same table puts the filter to work. Of the two Stock rows it
        // may return just the one whose code holds a quote and a percent sign, which comparing
        // texts would not prove.
        Dataset lines(&f_->db(), "picked");
        lines.setTableName("Stock");
        lines.setFilter(pickFilter(f_->dm(), ReportPick::Item, "Barcode"));
        lines.setFiltered(true);
        lines.open();
        QCOMPARE(lines.recordCount(), 1);
        QCOMPARE(lines.field("Arabic_Name").asString(), QString("Quoted"));
    }

    void closedListSelectsNothing()
    {
        // A closed list has no current row to take a key from. The filter then compares with null,
        // which in SQL is true for no row, and the name is empty.
        f_->dm().Areyafile.close();
        QCOMPARE(pickFilter(f_->dm(), ReportPick::Area, "AreaId"), QString("[AreaId] = null"));
        QCOMPARE(pickedName(f_->dm(), ReportPick::Area), QString());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestReportPattern)
#include "tst_reportpattern.moc"
