/*
 * Tests the schema against a real database: the parser's error messages, the created tables and
 * columns, the seeded rows, a summing view and the data module that opens the tables at login.
 * init() makes a database with the business tables before each test and each data row, and
 * cleanup() takes it down again. Tests write and check through conn_. Those of the data module
 * open its own connection to the same database with db_->params(), so each side sees what the
 * other has stored.
 */
#include "databasecreation.h"
#include "datamodule.h"
#include "dberror.h"
#include "schema.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QSqlField>
#include <QSqlRecord>
#include <QTest>

namespace {

// "business Sales_Main: Sales_Main_Id, Date, ..." lines written from the
// screens' descriptions of each table, kept apart from the schema files.
QMap<QString, QStringList> expectedColumns(const QString& database)
{
    // Table and column names are kept in lower case, so the comparison ignores how either side
    // writes them.
    QMap<QString, QStringList> out;
    const QDir dir(QStringLiteral(STORVANE_SCHEMA_EXPECTED));
    for (const QString& file : dir.entryList({QStringLiteral("*.txt")})) {
        QFile f(dir.filePath(file));
        // Stops the whole run: a skipped file would otherwise show up only as a list of tables
        // that nobody expected.
        if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(f.fileName()));
        for (const QString& raw : QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'))) {
            const QString line = raw.trimmed();
            // The blank after the database's name is part of the match, so a longer name that
            // begins the same way is not taken for it.
            if (line.isEmpty() || line.startsWith(QLatin1Char('#')) || !line.startsWith(database + QLatin1Char(' ')))
                continue;
            const int colon = line.indexOf(QLatin1Char(':'));
            // For "business Stock: ..." the name has 8 characters and the colon is at 14, so this
            // takes 14 - 8 - 1 = 5 characters from position 9: "Stock".
            const QString table = line.mid(database.size() + 1, colon - database.size() - 1).trimmed();
            QStringList cols;
            for (const QString& c : line.mid(colon + 1).split(QLatin1Char(',')))
                if (!c.trimmed().isEmpty())
                    cols << c.trimmed().toLower();
            // Appends, so a table's columns may be spread over several lines or files.
            out[table.toLower()] += cols;
        }
    }
    return out;
}

QStringList columnsInDatabase(Connection& c, const QString& table)
{
    // The name is folded first because the look-up needs it as the backend stores it. A table that
    // does not exist gives an empty record, and the caller reads the empty list as a missing
    // table.
    const QSqlRecord rec = c.database().record(c.dialect().foldIdentifier(table));
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i).toLower();
    return out;
}

} // namespace

class TestSchema : public QObject {
    Q_OBJECT
public:
    explicit TestSchema(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Declared before conn_, so that the connection is destroyed first, in the same order as in
    // cleanup().
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Connection> conn_;

    // Stores one row in a table of the connection's catalog. Each name in cols must be a column
    // there, as the result of the look-up is used unchecked, and values must follow the order of
    // cols.
    void insert(const QString& table, const QStringList& cols, const QVariantList& values)
    {
        QStringList quoted;
        QStringList marks;
        for (const QString& c : cols) {
            quoted << conn_->quote(conn_->table(table).column(c)->name);
            marks << QStringLiteral("?");
        }
        // All three parts go into one arg() call, so a percent sign within a name is not taken for
        // a placeholder.
        conn_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                             .arg(conn_->quote(conn_->table(table).name), quoted.join(','), marks.join(',')),
                         values)
            .finish();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        // The new database keeps tests apart: the row counts and first numbers checked below hold
        // only if no other test has written to it.
        db_ = std::make_unique<TestDatabase>(backend_);
        conn_ = db_->connect();
        DatabaseCreation::createBusinessDatabase(*conn_, StarterContent::Without);
    }

    void cleanup()
    {
        // The data module may hold connections to the same database, so it goes first, then the
        // test's own connection, and the database last. It also means the next test's sdata()
        // starts with nothing open.
        destroyDataModule();
        conn_.reset();
        db_.reset();
    }

    void schemaTextErrorsNameTheLine_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("mentions");
        // Where the expected text starts with "t.schema:" it fixes the line too, counted from 1:
        // "a money" stands on the second line, hence ":2:". The other rows check the wording
        // alone.
        QTest::newRow("unknown-type") << "table T\n    a money\n" << "t.schema:2: unknown type money";
        QTest::newRow("size-on-a-number") << "table T\n    a integer 5\n" << "t.schema:2: a size goes only with text";
        QTest::newRow("bad-size") << "table T\n    a text wide\n" << "t.schema:2: the size of a";
        // The message names the second spelling and its line, since that is where the clash is
        // found.
        QTest::newRow("column-twice-any-case") << "table T\n    a text\n    A float\n" << "t.schema:3: column A";
        QTest::newRow("key-not-a-column") << "table T key b\n    a text\n" << "key b is not a column";
        QTest::newRow("column-outside-table") << "    a text\n" << "t.schema:1: a column outside a table";
        QTest::newRow("index-on-unknown-column") << "table T\n    a text\nindex T b\n" << "unknown column T.b";
        QTest::newRow("table-twice") << "table T\n    a text\ntable t\n    b text\n" << "table t is defined twice";
        QTest::newRow("contains-on-a-number") << "table T\n    a integer\ncontains T a\n" << "contains on unknown or non-text column T.a";
        QTest::newRow("contains-on-unknown-table") << "table T\n    a text\ncontains U a\n" << "contains on unknown table U";
    }

    void schemaTextErrorsNameTheLine()
    {
        QFETCH(QString, text);
        QFETCH(QString, mentions);
        Catalog c;
        try {
            // The name passed here only labels the messages; no such file is read.
            Schema::parse(text, QStringLiteral("t.schema"), c);
            QFAIL("the schema text was accepted");
        } catch (const DbError& e) {
            // Looks for a part of the message, so the text around it may change without breaking
            // the row.
            QVERIFY2(e.message().contains(mentions), qPrintable(e.message()));
        }
    }

    void everyTableAndColumnExists_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("business") << "business";
        QTest::newRow("workstation") << "workstation";
    }

    void everyTableAndColumnExists()
    {
        QFETCH(QString, database);
        std::unique_ptr<Connection> c;
        QTemporaryDir dir;
        if (database == u"business") {
            // Borrows the test's connection so that both databases run through the same checks.
            // conn_ is empty until it is handed back at the end.
            c = std::move(conn_);
        } else {
            // The workstation database is always an SQLite file.
            c = std::make_unique<Connection>(QStringLiteral("workstation-test"));
            c->open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Company.db"))));
            DatabaseCreation::createWorkstationDatabase(*c);
        }
        const QMap<QString, QStringList> expected = expectedColumns(database);
        // Fails at once if the lists were not found, rather than reporting each table of the
        // schema as unexpected.
        QVERIFY(!expected.isEmpty());
        const Catalog& schema = database == u"business" ? Schema::business() : Schema::workstation();
        // Differences are collected and shown together, so one run lists them all instead of
        // stopping at the first.
        QStringList problems;
        for (auto it = expected.cbegin(); it != expected.cend(); ++it) {
            const QStringList have = columnsInDatabase(*c, it.key());
            if (have.isEmpty()) {
                problems << QStringLiteral("table %1 missing").arg(it.key());
                continue;
            }
            for (const QString& col : it.value())
                if (!have.contains(col))
                    problems << QStringLiteral("%1.%2 missing").arg(it.key(), col);
            // The reverse check: a column added to the schema fails here until the expected list
            // names it too.
            for (const QString& col : have)
                if (!it.value().contains(col))
                    problems << QStringLiteral("%1.%2 not expected").arg(it.key(), col);
        }
        // Walks the catalog, not the database, to find tables without a list. Views may be left
        // out of the lists.
        for (const TableDef* t : schema.tables())
            if (!expected.contains(t->name.toLower()) && !t->isView)
                problems << QStringLiteral("table %1 not expected").arg(t->name);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QStringLiteral("\n"))));
        // Given back so that cleanup() closes it before the database goes. If a check above fails,
        // c closes it on return and cleanup() finds conn_ empty.
        if (database == u"business")
            conn_ = std::move(c);
    }

    void seedRowsLetAnEmptyDatabaseWork()
    {
        // Even without starter content these rows must be there: five main categories, one row of
        // account settings, one company and the current year.
        QCOMPARE(conn_->scalar("SELECT COUNT(*) FROM " + conn_->quote("AccountsMainCatagory")).toInt(), 5);
        QCOMPARE(conn_->scalar("SELECT COUNT(*) FROM " + conn_->quote("AccountsSetup")).toInt(), 1);
        QCOMPARE(conn_->scalar("SELECT COUNT(*) FROM " + conn_->quote("Company")).toInt(), 1);
        QCOMPARE(conn_->scalar("SELECT " + conn_->quote("year") + " FROM " + conn_->quote("Finnecialyear")).toInt(),
                 QDate::currentDate().year());
        // A category added later is numbered after the seeded ones.
        Dataset ds(conn_.get(), "AccountsMainCatagory");
        ds.setTableName("AccountsMainCatagory");
        ds.open();
        ds.insert();
        ds.field("AccountName").setValue("Other");
        QVERIFY(ds.post());
        // The five seeded rows must have moved the numbering on; a counter still at its start
        // would hand out a number already taken.
        QCOMPARE(ds.field("Lineno").asInt(), 6);
        // Creating again over a filled database adds nothing.
        DatabaseCreation::createBusinessDatabase(*conn_, StarterContent::Without);
        QCOMPARE(conn_->scalar("SELECT COUNT(*) FROM " + conn_->quote("Company")).toInt(), 1);
    }

    void salesQueryViewHasOneRowPerItem()
    {
        insert("Main_Catagory", {"Main_Catagory_Id", "Name_Arabic"}, {1, "Dairy"});
        insert("Stock", {"Sub_Catagory_id", "Barcode", "Arabic_Name", "Main_Catagory_id", "Unit_Prince", "Sales_Price"},
               {101, "M1", "MILK", 1, 2.0, 3.0});
        insert("Stock", {"Sub_Catagory_id", "Barcode", "Arabic_Name", "Main_Catagory_id", "Unit_Prince", "Sales_Price"},
               {102, "B1", "BREAD", 1, 1.0, 1.5});
        insert("Sales_Main", {"Sales_Main_Id", "Save1"}, {1, 1});
        // Three lines of the same item, which the view has to add up: 3 x 2.0 = 6.0 in quantity
        // and 3 x 6.0 = 18.0 in price.
        for (int i = 0; i < 3; ++i)
            insert("Sales_Detial", {"Sales_Main_Id", "Sub_Catagory_id", "barcode", "Qty", "T_Prince"},
                   {1, 101, "M1", 2.0, 6.0});
        insert("Sales_Detial", {"Sales_Main_Id", "Sub_Catagory_id", "barcode", "Qty", "T_Prince"}, {1, 102, "B1", 1.0, 1.5});

        Dataset ds(conn_.get(), "Sales_QTY");
        // The name given to the constructor is the dataset's own; the view it reads is set here.
        ds.setTableName("Sales_Detial Query");
        // The checks below read the first row without moving, so the order must put item 101
        // before 102.
        ds.setOrder("Sub_Catagory_id");
        ds.open();
        // Four sales lines of two items make two rows.
        QCOMPARE(ds.recordCount(), 2);
        QCOMPARE(ds.field("Sub_Catagory_id").asInt(), 101);
        QCOMPARE(ds.field("SumOfQty").asDouble(), 6.0);
        QCOMPARE(ds.field("SumOfT_Prince").asDouble(), 18.0);
        QCOMPARE(ds.field("Expr1").asDouble(), 1.0);
        // The lines hold no category name: it is reached through the item's category number.
        QCOMPARE(ds.field("Main_Catagory_Name").asString(), QStringLiteral("Dairy"));
    }

    void dataModuleOpensInOrderAndLinks()
    {
        QTemporaryDir dir;
        DataModule& dm = sdata();
        dm.VaredizovADO.open(db_->params());
        dm.CompanyADO.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Company.db"))));
        DatabaseCreation::createWorkstationDatabase(dm.CompanyADO);
        // The business tables were created over conn_, not over this connection, so its catalog is
        // set here.
        dm.VaredizovADO.catalog() = Schema::business();
        dm.CompanyADO.catalog() = Schema::workstation();

        QList<int> progress;
        dm.openAtLogin([&](int p) { progress << p; });
        // Compares the whole list, so a step added, dropped or moved in the login's opening fails
        // here. The last report is 90, not 100.
        QCOMPARE(progress, (QList<int>{10, 15, 20, 25, 30, 35, 40, 45, 50, 60, 70, 75, 80, 90}));
        for (const char* name : {"Stock", "Sales_Main", "Sales_Details", "Finencialyear", "Transaction", "CostCenter"})
            QVERIFY2(dm.dataset(QString::fromLatin1(name))->isActive(), name);
        QVERIFY(!dm.StockSubSales.isActive());  // opened by the screens that use it
        QCOMPARE(dm.dataSource("Sales_DetailsS"), &dm.Sales_Details);
        QCOMPARE(dm.Finencialyear.field("year").asInt(), QDate::currentDate().year());

        // An invoice, a line that takes its number, a serial that follows the line.
        dm.Stock.insert();
        // The item has to be stored before the invoice line, which takes its brand from it by
        // barcode.
        dm.Stock.field("Barcode").setValue("M1");
        dm.Stock.field("menufacturer_name").setValue("ACME");
        QVERIFY(dm.Stock.post());
        dm.Sales_Main.insert();
        QVERIFY(dm.Sales_Main.post());
        // Read after the post, when the invoice has the number that its lines refer to.
        const qint64 invoice = dm.Sales_Main.field("Sales_Main_Id").asInteger();
        dm.Sales_Details.insert();
        // The link is filled by insert() itself, before anything is set or posted.
        QCOMPARE(dm.Sales_Details.field("Sales_Main_Id").asInteger(), invoice);
        dm.Sales_Details.field("barcode").setValue("M1");
        // Setting the barcode is enough: the brand comes from the item's menufacturer_name.
        QCOMPARE(dm.Sales_Details.field("Brand").asString(), QStringLiteral("ACME"));
        QVERIFY(dm.Sales_Details.post());
        dm.StockSubSales.open();
        dm.StockSubSales.insert();
        // The serial takes the number of the line the details dataset stands on, so that line must
        // be posted first.
        QCOMPARE(dm.StockSubSales.field("SalesDetailId").asInteger(), dm.Sales_Details.field("Sales_id").asInteger());
        dm.StockSubSales.field("productid").setValue("IMEI-1");
        QVERIFY(dm.StockSubSales.post());
        dm.StockSubSalesAll.open();
        QCOMPARE(dm.StockSubSalesAll.recordCount(), 1);

        // Lines whose invoice is gone are removed before posting.
        conn_->execWrite("UPDATE " + conn_->quote("Sales_Detial") + " SET " + conn_->quote("Sales_Main_Id")
                         + " = NULL").finish();
        dm.SalesEmptyDel();
        // The update above took the invoice number from all lines, so none may remain. The count
        // runs over conn_, which shows that the data module's deletion was really stored.
        QCOMPARE(conn_->scalar("SELECT COUNT(*) FROM " + conn_->quote("Sales_Detial")).toInt(), 0);
    }

    void itemFileStaysClosedWithTheTaxFreeBook()
    {
        // Has to be written before openAtLogin(), which decides by it what to open. The flag goes
        // through the dialect because backends may store a Bool differently.
        conn_->execWrite("UPDATE " + conn_->quote("Company") + " SET " + conn_->quote("NTSystem") + " = ?",
                         {conn_->dialect().toDatabase(FieldType::Bool, true)}).finish();
        QTemporaryDir dir;
        DataModule& dm = sdata();
        dm.VaredizovADO.open(db_->params());
        dm.CompanyADO.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Company.db"))));
        DatabaseCreation::createWorkstationDatabase(dm.CompanyADO);
        dm.openAtLogin();
        QVERIFY(!dm.Stock.isActive());
        // Stock2 still opens, so a closed Stock comes from the setting and not from a login that
        // opened nothing.
        QVERIFY(dm.Stock2.isActive());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSchema)
#include "tst_schema.moc"
