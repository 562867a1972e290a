// An existing shop's database is upgraded at connection and loses nothing;
// a database of a newer program is refused with words the user can act on.
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "dberror.h"
#include "dialect.h"
#include "prompter.h"
#include "schema.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <utility>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>

#include <QTest>
#include <tuple>

namespace {

// The schema as the program shipped it before versions were recorded.
Catalog firstSchema(const QString& database)
{
    const QDir dir(QStringLiteral(STORVANE_SCHEMA_V1));
    QStringList files;
    if (database == u"workstation")
        files << dir.filePath(QStringLiteral("workstation.schema"));
    else
        for (const char* f : {"company", "items", "sales", "counter", "purchasing", "accounts", "reports", "views"})
            files << dir.filePath(QStringLiteral("business/%1.schema").arg(QLatin1String(f)));
    Catalog c;
    for (const QString& f : files) {
        QFile file(f);
        if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
            qFatal("cannot read %s", qPrintable(f));
        Schema::parse(QString::fromUtf8(file.readAll()), f, c);
    }
    return c;
}

QVariant sampleValue(const ColumnDef& col, int seed)
{
    switch (col.type) {
    case FieldType::Integer: return seed;
    case FieldType::Float: return seed + 0.25;
    case FieldType::Bool: return true;
    case FieldType::Date: return QDate(2024, 2, 1 + seed % 27);
    case FieldType::DateTime: return QDateTime(QDate(2024, 3, 1 + seed % 27), QTime(13, 45, 10));
    case FieldType::Blob: return QByteArray("\x01\x02pic", 5);
    case FieldType::Text: return col.size > 0 ? QStringLiteral("r%1").arg(seed).left(col.size) : QStringLiteral("long text %1").arg(seed);
    }
    return {};
}

// Two rows in every table, each column filled, so that a lost row or a
// changed value shows.
void fillEveryTable(Connection& c)
{
    int seed = 1;
    for (const TableDef* t : c.catalog().tables()) {
        if (t->isView)
            continue;
        for (int row = 0; row < 2; ++row, ++seed) {
            QStringList cols;
            QStringList marks;
            QVariantList values;
            for (const ColumnDef& col : t->columns) {
                if (col.autoIncrement)
                    continue;
                cols << c.quote(col.name);
                marks << QStringLiteral("?");
                // Text keys must differ between the rows.
                values << c.dialect().toDatabase(col.type, sampleValue(col, seed));
            }
            const QString sql = cols.isEmpty()
                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(c.quote(t->name))
                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(c.quote(t->name), cols.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
            c.execWrite(sql, values).finish();
        }
    }
}

// Every row of every table of `schema`, as text, ordered, column by column.
QStringList snapshot(Connection& c, const Catalog& schema)
{
    QStringList out;
    for (const TableDef* t : schema.tables()) {
        if (t->isView)
            continue;
        QStringList cols;
        for (const ColumnDef& col : t->columns)
            cols << c.quote(col.name);
        auto& q = c.exec(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                             .arg(cols.join(QLatin1Char(',')), c.quote(t->name), cols.join(QLatin1Char(','))));
        while (q.next()) {
            QStringList row{t->name};
            for (int i = 0; i < t->columns.size(); ++i)
                row << Dialect::typedValue(t->columns[i].type, q.value(i)).toString();
            out << row.join(QLatin1Char('|'));
        }
        q.finish();
    }
    return out;
}

// A current database taken back to version 13: without the cash totals'
// table and its triggers and, on SQLite, without the items' search indexes
// (whose fill is the long part of an upgrade on a large shop).
void backToVersion13(Connection& c, const QString& backend)
{
    for (const char* trigger : {"transection_cash_ai", "transection_cash_ad", "transection_cash_au"})
        c.execDirect(backend == u"postgres"
                         ? QStringLiteral("DROP TRIGGER %1 ON %2").arg(c.quote(QLatin1String(trigger)), c.quote(QStringLiteral("Transection")))
                         : QStringLiteral("DROP TRIGGER %1").arg(c.quote(QLatin1String(trigger))));
    c.execDirect(QStringLiteral("DROP TABLE %1").arg(c.quote(QStringLiteral("CashTotals"))));
    if (backend == u"sqlite") {
        for (const char* index : {"Stock_search", "Stock_chars"}) {
            for (const char* trigger : {"_ai", "_ad", "_au"})
                c.execDirect(QStringLiteral("DROP TRIGGER %1").arg(c.quote(QLatin1String(index) + QLatin1String(trigger))));
            c.execDirect(QStringLiteral("DROP TABLE %1").arg(c.quote(QLatin1String(index))));
        }
    }
    c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {SchemaVersion} SET {Version} = ?")), {13}).finish();
}

// A database as an older program left it: without one of today's indexes,
// at that version.
void rewindWithout(Connection& c, const QString& index, int version)
{
    c.execDirect(QStringLiteral("DROP INDEX %1").arg(c.quote(index)));
    c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {SchemaVersion} SET {Version} = ?")), {version}).finish();
}

// Whether the database holds an index of that name.
bool hasIndex(Connection& c, const QString& backend, const QString& index)
{
    const QString sql = backend == u"postgres"
        ? QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = lower(?)")
        : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'index' AND name = ?");
    return c.scalar(sql, {index}).toInt() == 1;
}

// Items "B1", "B2", ... named "ITEM 1Q", "ITEM 2Q", ...: more than one range
// of a search index's fill.
void addItems(Connection& c, int count)
{
    c.execWrite(c.dialect().expandNames(
                    QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
                                   "SELECT i + 1 FROM n WHERE i < ?) SELECT 'B' || i, 'ITEM ' || i || 'Q' FROM n")),
                {count})
        .finish();
}

class RecordingPrompter : public Prompter {
public:
    QStringList texts;
    void info(const QString& t) override { texts << t; }
    bool confirm(const QString& t) override { texts << t; return true; }
    void error(const QString& t) override { texts << t; }
};

// What the login's connection shows for a database on the test's server
// that it refuses to open.
QStringList messagesOfServerLogin(const ConnectionParams& p)
{
    QTemporaryDir dir;
    const QString folder = dir.path();
    DataModule dm;
    Connections::openWorkstation(dm, folder);
    dm.CompanyLoc.edit();
    dm.CompanyLoc.field(QStringLiteral("databasetype")).setValue(1);
    dm.CompanyLoc.field(QStringLiteral("server")).setValue(p.host.startsWith(QLatin1Char('/')) ? p.host : QStringLiteral("%1:%2").arg(p.host).arg(p.port));
    dm.CompanyLoc.field(QStringLiteral("database")).setValue(p.database);
    dm.CompanyLoc.field(QStringLiteral("sqlusername")).setValue(p.user);
    dm.CompanyLoc.field(QStringLiteral("password")).setValue(p.password);
    if (!dm.CompanyLoc.post())
        qFatal("the workstation row was not stored");
    RecordingPrompter prompter;
    if (Connections::openBusiness(dm, folder, prompter))
        qFatal("the database was opened");
    return prompter.texts;
}

struct ReportedStep {
    QString step;
    qint64 done;
    qint64 total;
};

} // namespace

class TestSchemaUpgrade : public QObject {
    Q_OBJECT
public:
    explicit TestSchemaUpgrade(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void databaseOfTheFirstSchemaIsUpgradedWithEveryRow_data()
    {
        QTest::addColumn<QString>("database");
        QTest::newRow("business") << "business";
        QTest::newRow("workstation") << "workstation";
    }

    void databaseOfTheFirstSchemaIsUpgradedWithEveryRow()
    {
        QFETCH(QString, database);
        TestDatabase db(backend_);
        auto c = db.connect();
        const Catalog first = firstSchema(database);
        c->catalog() = first;
        c->createMissingTables();  // as the first program made its databases
        fillEveryTable(*c);
        const QStringList before = snapshot(*c, first);
        QVERIFY(!before.isEmpty());

        if (database == u"business")
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        else
            DatabaseCreation::createWorkstationDatabase(*c);

        QCOMPARE(snapshot(*c, first), before);
        const Catalog& now = database == u"business" ? Schema::business() : Schema::workstation();
        for (const TableDef* t : now.tables()) {
            QVERIFY2(c->tableExists(t->name), qPrintable(t->name));
            if (t->isView)
                continue;
            const QStringList have = c->existingColumns(t->name);
            for (const ColumnDef& col : t->columns)
                QVERIFY2(have.contains(c->dialect().foldIdentifier(col.name), Qt::CaseInsensitive),
                         qPrintable(t->name + QLatin1Char('.') + col.name));
        }
        QCOMPARE(c->scalar(QStringLiteral("SELECT %1 FROM %2").arg(c->quote(QStringLiteral("Version")), c->quote(QStringLiteral("SchemaVersion")))).toInt(),
                 now.version);
        // Serial numbers sold or bought before the two sales books, and the
        // two purchase books, were told apart stay unmarked, which reads as
        // the taxed book.
        if (database == u"business")
            for (const char* table : {"StockSubSales", "StockSubPurchase"})
                QCOMPARE(c->scalar(c->dialect().expandNames(
                                       QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE COALESCE({TaxFree}, 0) <> 1").arg(QLatin1String(table))))
                             .toInt(),
                         2);
        if (database == u"business") {
            // Balances an old program kept count as changed, so F1 brings them up to date.
            const Dialect& d = c->dialect();
            auto count = [&](const char* sql) { return c->scalar(d.expandNames(QLatin1String(sql))).toInt(); };
            QCOMPARE(count("SELECT COUNT(*) FROM {AccountsList} WHERE {AccNo} NOT IN (SELECT {Sub_Account} FROM {LedgerChanges})"), 0);
            // From now on the ledger's writes are noted.
            const int marks = count("SELECT COUNT(*) FROM {LedgerChanges}");
            c->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (4711, 1)"))).finish();
            QCOMPARE(count("SELECT COUNT(*) FROM {LedgerChanges}"), marks + 1);
            c->execWrite(d.expandNames(QStringLiteral("DELETE FROM {Transection} WHERE {Sub_Account} = 4711"))).finish();
        }
        // A search list over the items reads them in key order from an index
        // that holds their folded texts, and the server knows how common a
        // text is from the start.
        if (database == u"business" && backend_ == u"postgres") {
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = 'ix_stock_keysearch'")).toInt(), 1);
            QVERIFY(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stats WHERE tablename = 'ix_stock_keysearch'")).toInt() > 0);
            // Texts of one or two characters are found through the items'
            // characters, whose commonest the server knows from the start.
            for (const char* index : {"ix_stock_arabic_name_foldchars", "ix_stock_barcode_foldchars"}) {
                QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname = ?"), {QString::fromLatin1(index)}).toInt(), 1);
                QVERIFY(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_stats WHERE tablename = ?"), {QString::fromLatin1(index)}).toInt() > 0);
            }
        }
        // On SQLite the items stored before are found through their
        // characters: each by the last character of its name and of its
        // barcode.
        if (database == u"business" && backend_ == u"sqlite") {
            QVERIFY(c->searchIndexReady(c->table(QStringLiteral("Stock"))));
            for (const auto& [column, tag] : {std::pair{"Arabic_Name", "a"}, std::pair{"Barcode", "b"}})
                QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Stock\" WHERE \"Lineno\" IN (SELECT rowid FROM \"Stock_chars\" "
                                                  "WHERE \"Stock_chars\" MATCH search_characters('%' || substr(\"%1\", -1) || '%', '%2'))")
                                       .arg(QLatin1String(column), QLatin1String(tag)))
                             .toInt(),
                         2);
        }
        // Opening it again finds nothing to do and changes nothing.
        if (database == u"business")
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        else
            DatabaseCreation::createWorkstationDatabase(*c);
        QCOMPARE(snapshot(*c, first), before);
    }

    // A later version that adds a table, columns with defaults and an index.
    void newColumnsGetTheirDefaultsOnStoredRows()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        Catalog v1;
        v1.version = 1;
        Schema::parse(QStringLiteral("table Shelf key Shelf_Id\n    Shelf_Id autoinc\n    Name text 20\n"), QStringLiteral("v1"), v1);
        DatabaseCreation::upgradeDatabase(*c, v1);
        c->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES ('top'), ('low')").arg(c->quote(QStringLiteral("Shelf")), c->quote(QStringLiteral("Name")))).finish();

        Catalog v2;
        v2.version = 2;
        Schema::parse(QStringLiteral("table Shelf key Shelf_Id\n    Shelf_Id autoinc\n    Name text 20\n"
                                     "    Levels integer default 3\n    Colour text 10 default grey\n    Note memo\n"
                                     "    Open bool default 1\n"
                                     "table Bin key Bin_Id\n    Bin_Id autoinc\n    Shelf integer\n"
                                     "index Shelf Colour\nindex Bin Shelf\n"),
                      QStringLiteral("v2"), v2);
        DatabaseCreation::upgradeDatabase(*c, v2);

        auto& q = c->exec(QStringLiteral("SELECT %1, %2, %3, %4, %5 FROM %6 ORDER BY %7")
                              .arg(c->quote(QStringLiteral("Name")), c->quote(QStringLiteral("Levels")), c->quote(QStringLiteral("Colour")),
                                   c->quote(QStringLiteral("Note")), c->quote(QStringLiteral("Open")), c->quote(QStringLiteral("Shelf")),
                                   c->quote(QStringLiteral("Shelf_Id"))));
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString())
                        .arg(q.value(3).isNull() ? QStringLiteral("null") : q.value(3).toString())
                        .arg(q.value(4).toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        q.finish();
        QCOMPARE(rows, (QStringList{"top 3 grey null true", "low 3 grey null true"}));
        QVERIFY(c->tableExists(QStringLiteral("Bin")));
        c->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (1)").arg(c->quote(QStringLiteral("Bin")), c->quote(QStringLiteral("Shelf")))).finish();
    }

    // Indexes made while letter case was folded for A to Z only are put in
    // the order of the folding of every letter, so a look-up finds "über1"
    // under "ÜBER1".
    void indexesOfTheFirstSchemaFoldEveryLetterAfterUpgrade()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        c->catalog() = firstSchema(QStringLiteral("business"));
        c->createMissingTables();
        const QStringList barcodes{QStringLiteral("Zed"), QStringLiteral("ÜBER1"), QStringLiteral("ärger"),
                                   QStringLiteral("über2"), QStringLiteral("Öl")};
        if (backend_ == u"sqlite") {
            // Written as the first program did: through SQLite's own NOCASE.
            const QString name = QStringLiteral("plain-sqlite");
            {
                QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                plain.setDatabaseName(db.params().database);
                QVERIFY(plain.open());
                QSqlQuery q(plain);
                for (const QString& b : barcodes)
                    QVERIFY(q.exec(QStringLiteral("INSERT INTO Stock (Barcode) VALUES ('%1')").arg(b)));
                plain.close();
            }
            QSqlDatabase::removeDatabase(name);
        } else {
            // The first program's folded index, under the server's own lower().
            QSqlQuery ddl(c->database());
            QVERIFY(ddl.exec(QStringLiteral("CREATE INDEX \"ix_stock_barcode_ci\" ON \"stock\" (lower(\"barcode\"))")));
            for (const QString& b : barcodes)
                c->execWrite(c->dialect().expandNames(QStringLiteral("INSERT INTO {Stock} ({Barcode}) VALUES (?)")), {b})
                    .finish();
        }
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);

        const QString find = c->dialect().expandNames(QStringLiteral("SELECT {Barcode} FROM {Stock} WHERE %1"))
                                 .arg(c->dialect().compareTextCaseInsensitive(c->quote(QStringLiteral("Barcode")),
                                                                              QStringLiteral("="), QStringLiteral("?")));
        for (const QString& b : barcodes)
            QCOMPARE(c->scalar(find, {b.toLower()}).toString(), b);
        if (backend_ == u"sqlite") {
            QCOMPARE(c->scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        } else {
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE '%\\_ci'")).toInt(), 0);
            QVERIFY(c->scalar(QStringLiteral("SELECT COUNT(*) FROM pg_indexes WHERE indexname LIKE '%\\_fold'")).toInt() > 0);
        }
    }

    // A database of the previous version may hold items sharing a barcode
    // (two workstations made the same new item at once). The upgrade merges
    // them into the first, which every look-up used, losing no quantity and
    // keeping the stock's value; store rows, serial numbers and document
    // lines name the barcode and still find it. Then the database refuses
    // another such item. Items without a barcode are left alone.
    void itemsSharingABarcodeAreMerged()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        // Version 8: the same tables, without the unique index.
        rewindWithout(*c, QStringLiteral("ux_Stock_Barcode"), 8);
        const auto insert = [&](const QString& sql, const QVariantList& values) { c->execWrite(d.expandNames(sql), values).finish(); };
        const QString item = QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Qty}, {Qty2}, {Unit_Prince}, {Arabic_Name}, {location}, "
                                            "{lesqty}, {Lastpurchasedate}) VALUES (?, ?, ?, ?, ?, ?, 5, ?)");
        const auto day = [&](int month) { return d.toDatabase(FieldType::DateTime, QDateTime(QDate(2026, month, 1), QTime(9, 0))); };
        insert(item, {QStringLiteral("AB12"), 3.0, 1.0, 10.0, QStringLiteral("BOLT"), QVariant(), day(1)});
        insert(item, {QStringLiteral("ab12"), 2.0, QVariant(), 20.0, QStringLiteral("BOLT 2"), QStringLiteral("B7"), day(3)});
        insert(item, {QStringLiteral("CD34"), 7.0, QVariant(), 1.0, QStringLiteral("NUT"), QVariant(), day(2)});
        insert(item, {QStringLiteral("AB12"), -1.0, QVariant(), 30.0, QString(), QVariant(), day(2)});
        insert(item, {QString(), 1.0, QVariant(), 1.0, QStringLiteral("LOOSE A"), QVariant(), day(2)});
        insert(item, {QString(), 1.0, QVariant(), 1.0, QStringLiteral("LOOSE B"), QVariant(), day(2)});
        insert(QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Qty}) VALUES (?, ?, ?)"), {1, QStringLiteral("AB12"), 3.0});
        insert(QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Qty}) VALUES (?, ?, ?)"), {2, QStringLiteral("ab12"), 1.0});
        insert(QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}) VALUES (?, ?)"), {QStringLiteral("ab12"), QStringLiteral("SN-1")});
        insert(QStringLiteral("INSERT INTO {Sales_Detial} ({barcode}, {Qty}) VALUES (?, ?)"), {QStringLiteral("ab12"), 1.0});
        const QStringList others{QStringLiteral("Branch_stock"), QStringLiteral("StockSub"), QStringLiteral("Sales_Detial")};
        const QStringList before = snapshot(*c, [&] {
            Catalog only;
            for (const QString& t : others)
                only.add(*Schema::business().table(t));
            return only;
        }());

        DatabaseCreation::upgradeBusinessDatabase(*c);

        const auto rows = [&](const QString& sql) {
            QStringList out;
            QSqlQuery& q = c->exec(d.expandNames(sql));
            while (q.next()) {
                QStringList cells;
                for (int i = 0; i < q.record().count(); ++i)
                    cells << (q.value(i).typeId() == QMetaType::Double ? QString::number(q.value(i).toDouble()) : q.value(i).toString());
                out << cells.join(QLatin1Char('|'));
            }
            q.finish();
            return out;
        };
        QCOMPARE(rows(QStringLiteral("SELECT {Lineno}, {Barcode}, {Qty}, {Unit_Prince}, {Arabic_Name}, {location} "
                                     "FROM {Stock} ORDER BY {Lineno}")),
                 (QStringList{QStringLiteral("1|AB12|4|14|BOLT|B7"), QStringLiteral("3|CD34|7|1|NUT|"),
                              QStringLiteral("5||1|1|LOOSE A|"), QStringLiteral("6||1|1|LOOSE B|")}));
        QCOMPARE(rows(QStringLiteral("SELECT {Qty2}, {lesqtydef} FROM {Stock} WHERE {Lineno} = 1")), QStringList{QStringLiteral("1|1")});
        QCOMPARE(Dialect::typedValue(FieldType::DateTime,
                                     c->scalar(d.expandNames(QStringLiteral("SELECT {Lastpurchasedate} FROM {Stock} WHERE {Lineno} = 1"))))
                     .toDateTime(),
                 QDateTime(QDate(2026, 3, 1), QTime(9, 0)));
        QCOMPARE(snapshot(*c, [&] {
                     Catalog only;
                     for (const QString& t : others)
                         only.add(*Schema::business().table(t));
                     return only;
                 }()),
                 before);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
        try {
            insert(QStringLiteral("INSERT INTO {Stock} ({Barcode}) VALUES (?)"), {QStringLiteral("Ab12")});
            QFAIL("a second item of one barcode was stored");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbFailure::Duplicate);
        }
        insert(QStringLiteral("INSERT INTO {Stock} ({Barcode}) VALUES (?)"), {QString()});
    }

    // A VAT return counts the expenses of posted VAT payment sessions only:
    // a database of version 9 gains the view that reads them, and the rows
    // it already holds are read through it.
    void postedVatExpensesViewIsAdded()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        c->execDirect(QStringLiteral("DROP VIEW %1").arg(c->quote(QStringLiteral("PostedVatExpenses"))));
        c->execWrite(d.expandNames(QStringLiteral("UPDATE {SchemaVersion} SET {Version} = ?")), {9}).finish();
        const auto insert = [&](const QString& sql, const QVariantList& values) { c->execWrite(d.expandNames(sql), values).finish(); };
        for (const auto& [posted, amount] : {std::pair{1, 5.25}, std::pair{0, 7.0}}) {
            insert(QStringLiteral("INSERT INTO {Vat_Expen_Main} ({save1}) VALUES (?)"), {posted});
            insert(QStringLiteral("INSERT INTO {VAT_Expencess} ({Vat_Exp_ManId}, {amount}) "
                                  "SELECT MAX({RefID}), ? FROM {Vat_Expen_Main}"),
                   {amount});
        }

        DatabaseCreation::upgradeBusinessDatabase(*c);

        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT COUNT(*) FROM {PostedVatExpenses}"))).toInt(), 1);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT SUM({amount}) FROM {PostedVatExpenses}"))).toDouble(), 5.25);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
    }

    // A VAT payment session names the account it was paid from: a database
    // of version 10 gains the column, and its sessions stay as they were,
    // without one.
    void vatSessionsGainTheirPaidFromAccount()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        c->execDirect(QStringLiteral("ALTER TABLE %1 DROP COLUMN %2")
                          .arg(c->quote(QStringLiteral("Vat_Expen_Main")), c->quote(QStringLiteral("PaidFrom"))));
        c->execWrite(d.expandNames(QStringLiteral("UPDATE {SchemaVersion} SET {Version} = ?")), {10}).finish();
        c->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Vat_Expen_Main} ({save1}, {VatAmount}) VALUES (1, 12.5)"))).finish();

        DatabaseCreation::upgradeBusinessDatabase(*c);

        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT COUNT(*) FROM {Vat_Expen_Main} WHERE {save1} = 1 AND "
                                                        "{VatAmount} = 12.5 AND {PaidFrom} IS NULL")))
                     .toInt(),
                 1);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
    }

    // A shop's ledger gets the index of the period sums per account, and
    // keeps every row.
    void ledgerGetsItsPeriodIndex()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        const QString index = QStringLiteral("ix_Transection_Sub_Account_Date_DR_CR");
        rewindWithout(*c, index, 12);
        for (const auto& [account, dr, cr] : {std::tuple{7, 12.5, 0.0}, std::tuple{7, 0.0, 2.25}, std::tuple{8, 3.0, 0.0}})
            c->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {Date}, {DR}, {CR}) VALUES (?, ?, ?, ?)")),
                         {account, d.toDatabase(FieldType::DateTime, QDateTime(QDate(2026, 3, 2), QTime(9, 0))), dr, cr})
                .finish();
        QVERIFY(!hasIndex(*c, backend_, index));

        DatabaseCreation::upgradeBusinessDatabase(*c);

        QVERIFY(hasIndex(*c, backend_, index));
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT COUNT(*) FROM {Transection}"))).toInt(), 3);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection} WHERE {Sub_Account} = 7")))
                     .toDouble(),
                 10.25);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
    }

    // The point of sale's quick items are read through an index of their
    // mark: without it a shop of a million items read every item to find
    // none.
    void quickItemsGetTheirIndex()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        const QString index = QStringLiteral("ix_Stock_Production_item");
        QVERIFY(hasIndex(*c, backend_, index));
        rewindWithout(*c, index, 17);
        for (const auto& [barcode, quick] : {std::pair{"Q1", 1}, std::pair{"Q2", 0}, std::pair{"Q3", 1}})
            c->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Production_item}) VALUES (?, ?)")),
                         {QString::fromLatin1(barcode), quick})
                .finish();

        DatabaseCreation::upgradeBusinessDatabase(*c);

        QVERIFY(hasIndex(*c, backend_, index));
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT COUNT(*) FROM {Stock} WHERE {Production_item} = 1"))).toInt(), 2);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
    }

    // The stock enquiry's histories read the document lines whose barcode
    // contains the item's: a server gets a trigram index of each history's
    // folded barcode, on a new database and at the upgrade of an older one,
    // and the filter the lists send is one it serves. SQLite gets nothing:
    // no index tables, no triggers on the lines.
    void historyBarcodesGetTheirIndexOnAServer()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        const bool server = backend_ == u"postgres";
        const QStringList histories{QStringLiteral("Sales_Detial"), QStringLiteral("Sales_DetialNT"),
                                    QStringLiteral("Sales_Detial_Return"), QStringLiteral("Purchase_Detial"),
                                    QStringLiteral("Purchase_DetialNT"), QStringLiteral("Purchase_Detial_Return")};
        const auto index = [](const QString& table) { return QStringLiteral("ix_%1_barcode_foldsearch").arg(table); };
        for (const QString& t : histories) {
            QCOMPARE(hasIndex(*c, backend_, index(t)), server);
            QVERIFY(!c->tableExists(t + QStringLiteral("_search")));
            QVERIFY(!c->tableExists(t + QStringLiteral("_chars")));
        }
        if (!server)
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type = 'trigger' AND lower(tbl_name) IN "
                                              "('sales_detial', 'sales_detialnt', 'sales_detial_return', 'purchase_detial', "
                                              "'purchase_detialnt', 'purchase_detial_return')"))
                         .toInt(),
                     0);

        // Schema 18 had none of them.
        if (server)
            for (const QString& t : histories)
                c->execDirect(QStringLiteral("DROP INDEX %1").arg(c->quote(index(t))));
        c->execWrite(d.expandNames(QStringLiteral("UPDATE {SchemaVersion} SET {Version} = 18"))).finish();
        for (const char* barcode : {"AB12", "xab12x", "CD34"})
            c->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Sales_Detial} ({barcode}, {Qty}) VALUES (?, 1)")),
                         {QString::fromLatin1(barcode)})
                .finish();

        DatabaseCreation::upgradeBusinessDatabase(*c);

        for (const QString& t : histories)
            QCOMPARE(hasIndex(*c, backend_, index(t)), server);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE ")
                                         + d.likeCaseInsensitive(d.quote(QStringLiteral("barcode")), FieldType::Text,
                                                                 QStringLiteral("?"))),
                           {QStringLiteral("%Ab12%")})
                     .toInt(),
                 2);
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
        if (!server)
            return;
        // The lists' contains-filter, as the dialect writes it, reads the
        // index once the server may not read the table instead.
        QSqlQuery q(c->database());
        QVERIFY(q.exec(QStringLiteral("SET enable_seqscan = off")));
        const QString filter = d.likeCaseInsensitive(d.quote(QStringLiteral("barcode")), FieldType::Text, QStringLiteral("'%ab12%'"));
        QVERIFY(q.exec(d.expandNames(QStringLiteral("EXPLAIN SELECT {Sales_id} FROM {Sales_Detial} WHERE %1 ORDER BY {Date} DESC").arg(filter))));
        QString plan;
        while (q.next())
            plan += q.value(0).toString() + QLatin1Char('\n');
        QVERIFY2(plan.contains(index(QStringLiteral("Sales_Detial")).toLower()), qPrintable(plan));
        QVERIFY(q.exec(QStringLiteral("RESET enable_seqscan")));
    }

    // A shop's cash and bank accounts get their totals kept from the ledger
    // as it stands at the upgrade, and the ledger's writes keep them after:
    // kept and summed totals agree, for a cash account only.
    void cashTotalsAreKeptFromTheUpgradeOn()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        const Dialect& d = c->dialect();
        // Version 13: neither the table nor its triggers.
        backToVersion13(*c, backend_);
        const auto write = [&](const QString& sql, const QVariantList& values = {}) { c->execWrite(d.expandNames(sql), values).finish(); };
        write(QStringLiteral("INSERT INTO {Cash_Accounts} ({accountname}, {accno}) VALUES ('COUNTER', 7), ('EMPTY BANK', 9)"));
        const QString ledgerRow = QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {CR}) VALUES (?, ?, ?)");
        for (const auto& [account, dr, cr] : {std::tuple{7, 12.5, 0.0}, std::tuple{7, 0.1, 2.25}, std::tuple{8, 3.0, 0.0}})
            write(ledgerRow, {account, dr, cr});

        DatabaseCreation::upgradeBusinessDatabase(*c);

        const auto kept = [&](int account) {
            return c->scalar(d.expandNames(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {CashTotals} WHERE {Sub_Account} = ?")),
                             {account});
        };
        const auto summed = [&](int account) {
            return c->scalar(d.expandNames(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection} WHERE {Sub_Account} = ?")),
                             {account});
        };
        QCOMPARE(kept(7).toDouble(), 10.35);
        QCOMPARE(kept(9).toDouble(), 0.0);
        QVERIFY(kept(8).isNull());
        write(ledgerRow, {7, 0.0, 4.0});
        write(ledgerRow, {9, 6.0, 0.0});
        write(QStringLiteral("UPDATE {Transection} SET {DR} = 20 WHERE {DR} = 12.5"));
        write(QStringLiteral("DELETE FROM {Transection} WHERE {DR} = 0.1"));
        for (int account : {7, 9})
            QCOMPARE(kept(account).toDouble(), summed(account).toDouble());
        QVERIFY(kept(8).isNull());
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), Schema::business().version);
    }

    // A database made from nothing says so: it is not upgraded from a
    // schema 0 the staff never had.
    void aNewDatabaseIsMadeNotUpgraded()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        QStringList steps;
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without, [&](const QString& step, qint64, qint64) {
            if (steps.isEmpty() || steps.last() != step)
                steps << step;
        });
        QVERIFY(!steps.isEmpty());
        const QString making = QStringLiteral("Making the database (schema %1): ").arg(Schema::business().version);
        for (const QString& step : std::as_const(steps))
            QVERIFY2(step.startsWith(making), qPrintable(step));
        QCOMPARE(steps.first(), making + QStringLiteral("adding the new tables, columns and indexes"));
    }

    // An upgrade names each step before it makes it, in order, and says how
    // far a long one has come; on SQLite the items' search indexes are
    // filled a range of items at a time, and every item is found after.
    void upgradeReportsEachStepInOrder()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        backToVersion13(*c, backend_);
        const int items = 12000;
        addItems(*c, items);
        QList<ReportedStep> reported;
        DatabaseCreation::upgradeBusinessDatabase(
            *c, [&](const QString& step, qint64 done, qint64 total) { reported.append({step, done, total}); });

        const QString upgrading = QStringLiteral("Upgrading the database from schema 13 to %1: ").arg(Schema::business().version);
        QStringList steps;
        for (const ReportedStep& r : reported)
            if (steps.isEmpty() || steps.last() != r.step)
                steps << r.step;
        QStringList expected{upgrading + QStringLiteral("adding the new tables, columns and indexes")};
        if (backend_ == u"sqlite")
            expected << upgrading + QStringLiteral("filling the search index of Stock");
        expected << upgrading + QStringLiteral("schema 14, the cash accounts' totals kept up to date")
                 << upgrading + QStringLiteral("schema 16, statistics of the search indexes")
                 << upgrading + QStringLiteral("schema 19, statistics of the document lines' barcode indexes")
                 << upgrading + QStringLiteral("adding the unique indexes");
        QCOMPARE(steps, expected);

        // Each step's count goes up to its total, never past it.
        for (const QString& step : {expected.first(), expected.last()}) {
            qint64 last = -1;
            for (const ReportedStep& r : reported)
                if (r.step == step && r.total > 0) {
                    QVERIFY(r.done >= last && r.done <= r.total);
                    last = r.done;
                }
            QCOMPARE(last, qint64(Schema::business().tables().size()));
        }
        if (backend_ == u"sqlite") {
            // Both indexes filled (trigrams, then characters), each in
            // ranges, each reported up to every item.
            QList<qint64> fill;
            for (const ReportedStep& r : reported)
                if (r.step == expected[1]) {
                    QCOMPARE(r.total, qint64(items));
                    fill << r.done;
                }
            QCOMPARE(fill.count(0), 2);
            QCOMPARE(fill.count(items), 2);
            QVERIFY(fill.size() > 4);
            QVERIFY(c->searchIndexReady(c->table(QStringLiteral("Stock"))));
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Stock_chars\" WHERE \"Stock_chars\" MATCH "
                                              "search_characters('%Q%', 'a')"))
                         .toInt(),
                     items);
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Stock_search\" WHERE \"Stock_search\" MATCH "
                                              "'\"Arabic_Name\" : \"TEM\"'"))
                         .toInt(),
                     items);
            QCOMPARE(c->scalar(QStringLiteral("SELECT COUNT(*) FROM \"Stock_search\" WHERE \"Stock_search\" MATCH "
                                              "'\"Barcode\" : \"11999\"'"))
                         .toInt(),
                     1);
        }
        // A current database reports nothing.
        reported.clear();
        DatabaseCreation::upgradeBusinessDatabase(
            *c, [&](const QString& step, qint64 done, qint64 total) { reported.append({step, done, total}); });
        QVERIFY(reported.isEmpty());
    }

    // A step that fails is named in the error, which the login shows instead
    // of the network's message, and the database stays as it was: the steps
    // before it are undone, the version is the old one, every row is there.
    void failingStepLeavesTheDatabaseAsItWas()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        backToVersion13(*c, backend_);
        const Dialect& d = c->dialect();
        // Two items of one barcode, which the unique index refuses.
        c->execDirect(QStringLiteral("DROP INDEX %1").arg(c->quote(QStringLiteral("ux_Stock_Barcode"))));
        addItems(*c, 20);
        c->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}) VALUES ('B7', 'AGAIN')"))).finish();
        // Every table but the one the failed upgrade was to add.
        Catalog stored;
        for (const TableDef* t : Schema::business().tables())
            if (t->name != u"CashTotals")
                stored.add(*t);
        const QStringList before = snapshot(*c, stored);
        const auto count = [&](const QString& sql) { return c->scalar(sql).toInt(); };
        const QString tables = backend_ == u"postgres"
            ? QStringLiteral("SELECT COUNT(*) FROM pg_tables WHERE schemaname = current_schema()")
            : QStringLiteral("SELECT COUNT(*) FROM sqlite_master WHERE type IN ('table', 'trigger', 'index')");
        const int shape = count(tables);

        QString last;
        try {
            DatabaseCreation::upgradeBusinessDatabase(*c, [&](const QString& step, qint64, qint64) { last = step; });
            QFAIL("an upgrade that cannot make its unique index went through");
        } catch (const DatabaseCreation::UpgradeFailed& e) {
            QVERIFY2(e.message().startsWith(last + QStringLiteral(" failed.")), qPrintable(e.message()));
            QVERIFY(last.endsWith(QStringLiteral("adding the unique indexes")));
            QVERIFY(e.message().contains(QStringLiteral("Nothing was changed")));
            QCOMPARE(e.kind(), DbFailure::Duplicate);
        }
        QCOMPARE(c->scalar(d.expandNames(QStringLiteral("SELECT {Version} FROM {SchemaVersion}"))).toInt(), 13);
        QVERIFY(!c->tableExists(QStringLiteral("CashTotals")));
        QCOMPARE(count(tables), shape);
        QCOMPARE(snapshot(*c, stored), before);

        // The login shows the step that failed, on a server too.
        if (backend_ == u"postgres") {
            const QStringList shown = messagesOfServerLogin(db.params());
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().contains(QStringLiteral("adding the unique indexes failed.")), qPrintable(shown.first()));
        }
    }

    void newerDatabaseIsRefusedWithAMessage()
    {
        TestDatabase db(backend_);
        auto c = db.connect();
        DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
        c->execWrite(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c->quote(QStringLiteral("SchemaVersion")), c->quote(QStringLiteral("Version"))),
                     {Schema::business().version + 1})
            .finish();
        try {
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
            QFAIL("a newer database was opened");
        } catch (const DatabaseCreation::SchemaTooNew& e) {
            QVERIFY(e.message().contains(QStringLiteral("newer version of Storvane")));
        }
        // The connection code shows it instead of the network message.
        if (backend_ == u"postgres") {
            const QStringList shown = messagesOfServerLogin(db.params());
            QCOMPARE(shown.size(), 1);
            QVERIFY(shown.first().contains(QStringLiteral("newer version of Storvane")));
        }
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSchemaUpgrade)
#include "tst_schemaupgrade.moc"
