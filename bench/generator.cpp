/*
 * Fills a database with repeatable stock, sales and ledger rows, keeps it as a SQLite file for
 * later runs, and runs the benchmark programs' common main routine. cachedBenchDatabase looks for
 * a file named after the generator version and size; if there is none, it declares the tables, has
 * generateDatabase fill a temporary file and renames that when complete. The rows come from one
 * random generator with a fixed seed, so the order of its calls is part of the data. Rows pass
 * through BatchInsert, which holds them until a batch is full or flush() is called.
 */
#include "generator.h"
#include "benchshop.h"

#include <QCoreApplication>
#include <benchmark/benchmark.h>

#include "catalog.h"
#include "connection.h"
#include "families.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariantList>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <random>
#include <vector>

// Raise when the generated data changes, so that cached files are made again.
static constexpr int GeneratorVersion = 2;

GeneratorSize GeneratorSize::uniform(int n)
{
    GeneratorSize s;
    s.items = n;
    s.linesPerInvoice = 10;
    // 1000 gives 100 invoices of 10 lines. Below 10 the division gives 0, so one invoice is made,
    // still with 10 lines.
    s.invoices = std::max(1, n / s.linesPerInvoice);
    s.ledgerRows = n;
    return s;
}

QString GeneratorSize::tag() const
{
    // uniform(1000) gives "i1000-s100x10-t1000". The tag names the cached file, so a size field
    // that changes the data has to appear here, or two sizes would share one file.
    return QStringLiteral("i%1-s%2x%3-t%4").arg(items).arg(invoices).arg(linesPerInvoice).arg(ledgerRows);
}

void addBenchTables(Catalog& catalog)
{
    using T = FieldType;
    auto col = [](const char* name, FieldType type, int size = 0, bool autoInc = false) {
        return ColumnDef{QString::fromLatin1(name), type, size, autoInc};
    };
    auto add = [&](const char* name, QList<ColumnDef> columns) {
        TableDef t;
        t.name = QString::fromLatin1(name);
        t.columns = std::move(columns);
        // The first column listed becomes the key, so keep it first when adding columns.
        t.key = t.columns.first().name;
        catalog.add(t);
    };
    add("Stock", {col("Lineno", T::Integer, 0, true), col("Barcode", T::Text, 50), col("Arabic_Name", T::Text),
                  col("Sub_Catagory_Name", T::Text), col("Main_Catagory_id", T::Integer), col("Qty", T::Float),
                  col("Unit_Prince", T::Float), col("Sales_Price", T::Float), col("VAT", T::Float)});
    add("Sales_Main", {col("Sales_Main_Id", T::Integer, 0, true), col("Date", T::Date), col("Costumer_Id", T::Integer),
                       col("Costumer_Name", T::Text), col("Total_Amount", T::Float), col("Net_Amount", T::Float),
                       col("Save1", T::Integer), col("computer_id", T::Integer)});
    add("Sales_Detial", {col("Sales_id", T::Integer, 0, true), col("Sales_Main_Id", T::Integer),
                         col("barcode", T::Text, 50), col("Sub_Catagory_Name", T::Text), col("Qty", T::Float),
                         col("Unit_Prince", T::Float), col("T_Prince", T::Float), col("Netamount", T::Float),
                         col("date", T::Date)});
    add("Transection", {col("Lineno", T::Integer, 0, true), col("Main_Account", T::Integer),
                        col("Sub_Account", T::Integer), col("Date", T::Date), col("Description", T::Text),
                        col("DR", T::Float), col("CR", T::Float), col("Tran_Type", T::Text, 10),
                        col("Refno", T::Integer)});
}

QString benchBarcode(int item)
{
    // 13 digits, unique per item, not in key order.
    return QString::number(6280000000000LL + (qint64(item) * 7919) % 1000000000LL * 10 + item % 10);
}

namespace {

// Collects rows and writes them through one multi-row INSERT per batch; the
// connection keeps the statement prepared, so each batch only binds values.
class BatchInsert {
public:
    // The tables written here take 8 columns, so a full batch binds 4000 values. A larger batch
    // must stay under the engine's limit of parameters per statement, 65535 in PostgreSQL.
    static constexpr int BatchRows = 500;

    BatchInsert(Connection& conn, const QString& table, const QStringList& columns)
        : conn_(conn), columns_(columns.size())
    {
        QStringList quoted;
        for (const QString& c : columns)
            quoted << conn.quote(c);
        head_ = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(conn.quote(table), quoted.join(QStringLiteral(", ")));
        row_ = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
        // Built after head_ and row_, which sql() reads, and kept so that full batches send the
        // same text each time.
        full_ = sql(BatchRows);
        values_.reserve(BatchRows * columns_);
    }

    // Writes nothing until the batch is full. The destructor does not write the rest, so the
    // caller has to end with flush().
    void add(std::initializer_list<QVariant> row)
    {
        // Values lie in one flat list without row marks, so a row of the wrong length would shift
        // the columns of all rows after it in the batch.
        Q_ASSERT(int(row.size()) == columns_);
        for (const QVariant& v : row)
            values_.append(v);
        if (values_.size() == BatchRows * columns_)
            flush();
    }

    void flush()
    {
        // Makes a flush() after an exact multiple of 500 rows harmless, as an INSERT with no rows
        // is not valid SQL.
        if (values_.isEmpty())
            return;
        // 1200 rows go out as 500, 500 and 200; only the last needs a statement text of its own.
        const int rows = int(values_.size()) / columns_;
        conn_.execWrite(rows == BatchRows ? full_ : sql(rows), values_);
        values_.clear();
    }

private:
    QString sql(int rows) const
    {
        return head_ + QStringList(rows, row_).join(QLatin1Char(','));
    }

    Connection& conn_;
    int columns_;
    QString head_;
    QString row_;
    QString full_;
    QVariantList values_;
};

// The number and order of these entries decide what a random draw picks, so a change here changes
// the generated data.
const char* const TranTypes[] = {"SI", "SR", "PI", "PR", "RV", "PV", "JV"};

const char* const SubCategories[] = {"Rice", "Sugar", "Oil", "Tea", "Coffee", "Milk", "Cheese", "Bread",
                                     "Juice", "Water", "Soap", "Shampoo", "Tissue", "Spices", "Flour", "Dates"};

double money(std::mt19937& rng, int maxCents)
{
    // From 0.01 up to maxCents / 100, never zero: 50000 gives at most 500.00. maxCents must be
    // above 0.
    return double(rng() % maxCents + 1) / 100.0;
}

// Named ix_<table>_<columns>; IF NOT EXISTS leaves alone an index that a full
// schema's table definitions already created.
void createIndex(Connection& conn, const QString& table, const QStringList& columns)
{
    QStringList quoted;
    for (const QString& c : columns)
        quoted << conn.quote(c);
    const QString name = QStringLiteral("ix_%1_%2").arg(table, columns.join(QLatin1Char('_')));
    // Run directly: PostgreSQL cannot prepare DDL.
    QSqlQuery q(conn.database());
    const QString sql = QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                            .arg(conn.quote(name), conn.quote(table), quoted.join(QStringLiteral(", ")));
    // The statement is added to the message, since the driver's text alone may not tell which
    // index failed.
    if (!q.exec(sql))
        throw DbError(q.lastError().text() + QStringLiteral("\n") + sql);
}

} // namespace

void generateDatabase(Connection& conn, const GeneratorSize& size)
{
    // Creates what the connection's catalog declares, so the tables must have been added to it
    // before.
    conn.createMissingTables();

    const Dialect& d = conn.dialect();
    const QDate firstDay(2020, 1, 1);
    constexpr int Days = 5 * 365;
    // Spreads count rows evenly over the days: index 50 of 100 gives 50 * 1825 / 100 = 912 days, 1
    // July 2022. Multiplying first keeps the fraction, and 64 bits keep large counts from
    // overflowing. The last index stays below 1825.
    auto day = [&](qint64 i, qint64 count) {
        return d.toDatabase(FieldType::Date, firstDay.addDays(count > 0 ? i * Days / count : 0));
    };
    // The standard fixes this engine's sequence but not that of its distributions, so the code
    // takes plain remainders and gets the same rows with any standard library.
    std::mt19937 rng(20240601u);
    const int subCount = int(std::size(SubCategories));

    // One transaction for all rows, so that batches do not each wait for a commit.
    Transaction tx = conn.transaction();

    BatchInsert stock(conn, QStringLiteral("Stock"),
                      {"Barcode", "Arabic_Name", "Sub_Catagory_Name", "Main_Catagory_id", "Qty", "Unit_Prince",
                       "Sales_Price", "VAT"});
    for (int i = 0; i < size.items; ++i) {
        const int sub = int(rng() % subCount);
        const double cost = money(rng, 50000);
        // The price is the cost plus a quarter, rounded to cents: 10.01 gives 1251.25, then 12.51.
        // About one item in ten has no VAT. A braced list is evaluated left to right, so the
        // random calls inside it keep their order.
        stock.add({benchBarcode(i), QStringLiteral("صنف رقم %1").arg(i + 1), QString::fromLatin1(SubCategories[sub]),
                   sub % 5 + 1, double(rng() % 500), cost, std::round(cost * 125.0) / 100.0,
                   rng() % 10 == 0 ? 0.0 : 15.0});
    }
    stock.flush();

    // Invoice keys are written explicitly so that the lines can refer to them.
    BatchInsert mains(conn, QStringLiteral("Sales_Main"),
                      {"Sales_Main_Id", "Date", "Costumer_Id", "Costumer_Name", "Total_Amount", "Net_Amount", "Save1",
                       "computer_id"});
    // The two buffers fill at different speeds: with 10 lines per invoice, a batch of lines is
    // written after 50 invoices, while their own rows still wait. An enforced foreign key between
    // the tables would refuse that.
    BatchInsert lines(conn, QStringLiteral("Sales_Detial"),
                      {"Sales_Main_Id", "barcode", "Sub_Catagory_Name", "Qty", "Unit_Prince", "T_Prince", "Netamount",
                       "date"});
    for (int inv = 1; inv <= size.invoices; ++inv) {
        // Taken once per invoice, so that its lines carry the same date.
        const QVariant date = day(inv - 1, size.invoices);
        double total = 0;
        for (int l = 0; l < size.linesPerInvoice; ++l) {
            // Without items, each line names item 0, which has no Stock row; the test avoids a
            // remainder by zero.
            const int item = size.items > 0 ? int(rng() % size.items) : 0;
            const double qty = double(rng() % 10 + 1);
            const double price = money(rng, 50000);
            const double line = qty * price;
            total += line;
            lines.add({inv, benchBarcode(item), QString::fromLatin1(SubCategories[item % subCount]), qty, price, line,
                       line * 1.15, date});
        }
        const int customer = int(rng() % 1000) + 1;
        // Added after the loop because the total is only known then.
        mains.add({inv, date, customer, QStringLiteral("عميل %1").arg(customer), total, total * 1.15, 1,
                   int(rng() % 5) + 1});
    }
    mains.flush();
    lines.flush();

    // Ledger rows come in entries of 2 to 4 rows sharing a type and a
    // reference number, numbered per type as the documents are.
    BatchInsert ledger(conn, QStringLiteral("Transection"),
                       {"Main_Account", "Sub_Account", "Date", "Description", "DR", "CR", "Tran_Type", "Refno"});
    std::vector<int> nextRef(int(std::size(TranTypes)), 0);
    // No step in the loop head: the inner loop advances row by the size of the entry.
    for (int row = 0; row < size.ledgerRows;) {
        const int type = int(rng() % int(std::size(TranTypes)));
        const int ref = ++nextRef[type];
        // The last entry is cut to the rows left. If one is left it is a lone debit, and the
        // division by count - 1 below is not reached.
        const int count = std::min(int(rng() % 3) + 2, size.ledgerRows - row);
        const double amount = money(rng, 1000000);
        const QVariant date = day(row, size.ledgerRows);
        const QString typeText = QString::fromLatin1(TranTypes[type]);
        const QString description = typeText + QLatin1Char(' ') + QString::number(ref);
        for (int k = 0; k < count; ++k, ++row) {
            // The first row takes the debit and the others share the credit: 100 in 3 rows gives
            // DR 100, CR 50 and CR 50.
            const double dr = k == 0 ? amount : 0.0;
            const double cr = k == 0 ? 0.0 : amount / (count - 1);
            ledger.add({int(rng() % 5) + 1, int(rng() % 2000) + 1, date, description, dr, cr, typeText, ref});
        }
    }
    ledger.flush();

    // Indexes after the rows: building them once is faster than keeping them up to date.
    createIndex(conn, QStringLiteral("Stock"), {"Barcode"});
    createIndex(conn, QStringLiteral("Sales_Detial"), {"Sales_Main_Id"});
    createIndex(conn, QStringLiteral("Sales_Main"), {"Date"});
    createIndex(conn, QStringLiteral("Transection"), {"Tran_Type", "Refno"});
    createIndex(conn, QStringLiteral("Transection"), {"Sub_Account"});
    // Does nothing when the catalog holds only the tables of addBenchTables, which has no Users.
    addShopAdmin(conn);

    tx.commit();
}

QString cachedBenchDatabase(const GeneratorSize& size)
{
    const QString dir = qEnvironmentVariable("STORVANE_BENCH_DIR", QStringLiteral("/tmp/storvane-bench"));
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("Cannot create the folder %1").arg(dir));
    const QString path = QDir(dir).filePath(QStringLiteral("bench-v%1-%2.sqlite").arg(GeneratorVersion).arg(size.tag()));
    // Taken by name alone, without opening it, which is why a change of the generated data needs a
    // new GeneratorVersion.
    if (QFile::exists(path))
        return path;

    // A run stopped half way must not leave a file that looks complete.
    const QString tmp = path + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
    QFile::remove(tmp);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
    {
        Connection conn(QStringLiteral("benchgen-") + size.tag());
        // Before generateDatabase, which creates only the tables it finds in the catalog.
        addBenchTables(conn.catalog());
        conn.open(ConnectionParams::sqlite(tmp));
        generateDatabase(conn, size);
        conn.close();
    }
    // Fails if the file exists by now: another process was quicker, and its file, made from the
    // same seed and size, serves as well.
    if (!QFile::rename(tmp, path)) {
        QFile::remove(tmp);
        if (!QFile::exists(path))
            throw DbError(QStringLiteral("Cannot rename %1 to %2").arg(tmp, path));
    }
    return path;
}

int runBenchmarks(int argc, char** argv, const std::function<void()>& closeDatabases)
{
    // Takes its own flags out of argv, so whatever is left is unknown and ends the program before
    // a database is opened.
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QCoreApplication app(argc, argv);
    // The paths timed run the rules the program runs.
    DocumentFamilies::registerRules();
    benchmark::RunSpecifiedBenchmarks();
    // Called while app still exists: databases held in static objects would otherwise close after
    // main returns, when Qt's application object is gone.
    closeDatabases();
    benchmark::Shutdown();
    return 0;
}

QStringList fixtureEngines()
{
    QStringList out{QStringLiteral("sqlite")};
    if (!qEnvironmentVariableIsEmpty("STORVANE_BENCH_PGHOST")) {
        // The fixture's own variables are set here as a side effect, so this has to run before a
        // PostgreSQL fixture is built; registerPerEngine does so when it registers the cases. An
        // unset port or user is passed on as empty.
        qputenv("STORVANE_TEST_PGHOST", qgetenv("STORVANE_BENCH_PGHOST"));
        qputenv("STORVANE_TEST_PGPORT", qgetenv("STORVANE_BENCH_PGPORT"));
        qputenv("STORVANE_TEST_PGUSER", qgetenv("STORVANE_BENCH_PGUSER"));
        out << QStringLiteral("postgres");
    }
    return out;
}
