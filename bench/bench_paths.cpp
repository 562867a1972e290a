// The paths a cashier uses all day, through what the screens call, on a
// large shop's database: 100k items, 200k invoice lines, a million ledger
// rows. Each path is set beside the bare statements it cannot avoid, in the
// same run. The engine is SQLite unless STORVANE_BENCH_ENGINE=postgres, in
// which case STORVANE_BENCH_PGHOST/PGPORT/PGUSER name the server
// (scripts/bench starts one and runs this program once per engine).

#include "generator.h"
#include "benchshop.h"
#include "connections.h"
#include "corecommands.h"
#include "itemcommands.h"
#include "salescommands.h"
#include "databasecreation.h"
#include "families.h"
#include "datamodule.h"
#include "dberror.h"
#include "login.h"
#include "maintenance.h"
#include "passwords.h"
#include "prompter.h"
#include "salesinvoice.h"
#include "salesscreens.h"
#include "schema.h"
#include "screens/mainwindow.h"
#include "screens/salesinvoicescreen.h"
#include "session.h"
#include "vatreports.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QSqlError>
#include <QTableView>
#include <QSqlQuery>
#include <QSignalSpy>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <ctime>
#include <sys/resource.h>
#include <tuple>

namespace {

// Raise when the shop's data changes, so that the cached copies are made again.
constexpr int ShopVersion = 2;
// 100k items, 10k invoices and a million ledger rows unless
// STORVANE_BENCH_ITEMS, STORVANE_BENCH_INVOICES and STORVANE_BENCH_LEDGER ask
// for other sizes (a shop of its own, cached beside the other).
const int Items = qEnvironmentVariableIntValue("STORVANE_BENCH_ITEMS") > 0
    ? qEnvironmentVariableIntValue("STORVANE_BENCH_ITEMS")
    : 100000;
const int Invoices = qEnvironmentVariableIntValue("STORVANE_BENCH_INVOICES") > 0
    ? qEnvironmentVariableIntValue("STORVANE_BENCH_INVOICES")
    : 10000;
const int LedgerRows = qEnvironmentVariableIntValue("STORVANE_BENCH_LEDGER") > 0
    ? qEnvironmentVariableIntValue("STORVANE_BENCH_LEDGER")
    : 1000000;
constexpr int InvoiceLines = 20;
// Items from here on carry serial numbers in stock; the benchmarks scan the others.
const int SerialItemsFrom = Items - 5000;
const QString UserName = QStringLiteral("Bench");

QString sizeSuffix()
{
    return (Items == 100000 ? QString() : QStringLiteral("_items%1").arg(Items))
        + (Invoices == 10000 ? QString() : QStringLiteral("_invoices%1").arg(Invoices))
        + (LedgerRows == 1000000 ? QString() : QStringLiteral("_ledger%1").arg(LedgerRows));
}

// The cached shop's name: its data's version, the schema it was made at and
// its size. A shop made at an older schema would be upgraded at its first
// login, and the login would measure the upgrade.
QString shopName(int schema = Schema::business().version)
{
    return QStringLiteral("shop_v%1_schema%2%3").arg(ShopVersion).arg(schema).arg(sizeSuffix());
}

// A shop cached at an older schema is upgraded once, in a copy that then
// takes the current name (the upgrade is not measured; generating a large
// shop again takes far longer). `exists` says whether a shop of that name
// is cached, `upgrade` copies the older one and upgrades the copy.
bool upgradeOlderShop(const std::function<bool(const QString&)>& exists,
                      const std::function<void(const QString& older)>& upgrade)
{
    for (int v = Schema::business().version - 1; v >= 1; --v) {
        const QString older = shopName(v);
        if (!exists(older))
            continue;
        std::fprintf(stderr, "upgrading %s to schema %d ...\n", qPrintable(older), Schema::business().version);
        upgrade(older);
        return true;
    }
    return false;
}

const char* engineName()
{
    return benchOnPostgres() ? "postgres" : "sqlite";
}

QString benchDir()
{
    const QString dir = qEnvironmentVariable("STORVANE_BENCH_DIR", QStringLiteral("/tmp/storvane-bench"));
    QDir().mkpath(dir);
    return dir;
}

void adminExec(const QString& sql)
{
    Connection admin(QStringLiteral("bench_admin"));
    admin.open(benchPgParams(QStringLiteral("postgres")));
    QSqlQuery q(admin.database());
    if (!q.exec(sql))
        throw DbError(sql + QStringLiteral(": ") + q.lastError().text());
}

bool pgDatabaseExists(const QString& name)
{
    Connection admin(QStringLiteral("bench_admin"));
    admin.open(benchPgParams(QStringLiteral("postgres")));
    return admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt() > 0;
}

// The rows the generator does not make: a store with a row per item, the
// counter's cash account and a bank account holding a quarter and an eighth
// of the ledger's rows, 2000 parties on the ledger's accounts, serial
// numbers in stock and sold, a user who may post and sell below cost.
void addShopRows(Connection& c)
{
    const QVariant yes = c.dialect().toDatabase(FieldType::Bool, true);
    Transaction tx = c.transaction();
    execRaw(c, QStringLiteral("INSERT INTO {Branch} ({name}) VALUES ('Shop')"));
    execRaw(c, QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Arabic_Name}, {Qty}, {location}) "
                            "SELECT 1, {Barcode}, {Arabic_Name}, 1000000, 'A-1' FROM {Stock} ORDER BY {Barcode}"));
    execRaw(c, QStringLiteral("UPDATE {Stock} SET {Qty} = 1000000, {Unit_Prince} = 1"));
    execRaw(c, QStringLiteral("UPDATE {Sales_Main} SET {Cash} = 1, {AccNo} = {Costumer_Id} * 2"));
    execRaw(c, QStringLiteral("UPDATE {Sales_Detial} SET {sotreid} = 1, {freeqty} = 0, {AccountType} = 0"));
    execRaw(c, QStringLiteral("INSERT INTO {AccountsList} ({AccTpey}, {AccNo}, {AccountName}) "
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                            "SELECT 2 - i % 2, i, 'Party ' || i FROM n"));
    execRaw(c, QStringLiteral("INSERT INTO {Sub_Accounts} ({Lineno}, {Descriptoin}) VALUES (5000, 'Cash')"));
    execRaw(c, QStringLiteral("INSERT INTO {Sub_Accounts} ({Lineno}, {Descriptoin}) VALUES (5010, 'Bank')"));
    execRaw(c, QStringLiteral("INSERT INTO {Cash_Accounts} ({accountname}, {accno}) VALUES ('Cash', 5000), ('Bank', 5010)"));
    execRaw(c, QStringLiteral("UPDATE {Transection} SET {Sub_Account} = CASE WHEN {Lineno} % 8 < 2 THEN 5000 ELSE 5010 END "
                            "WHERE {Lineno} % 8 < 3"));
    execRaw(c, QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = 5000"));
    // Serials: ten in stock for each of the last items, one sold on each
    // line of every tenth invoice.
    execRaw(c, QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}) "
                            "SELECT s.{Barcode}, s.{Barcode} || '-' || n.i FROM {Stock} s, "
                            "(WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 10) "
                            "SELECT i FROM n) n WHERE s.{Lineno} > ?"),
          {SerialItemsFrom});
    execRaw(c, QStringLiteral("INSERT INTO {StockSubSales} ({barcode}, {productid}, {SalesMainId}, {SalesDetailId}) "
                            "SELECT {barcode}, 'S' || {Sales_id}, {Sales_Main_Id}, {Sales_id} FROM {Sales_Detial} "
                            "WHERE {Sales_Main_Id} % 10 = 0"));
    execRaw(c, QStringLiteral("INSERT INTO {Users} ({User_Name}, {Password}, {Sales}, {Postsales}, {Salesnostock}, "
                            "{salesbelowcost}) VALUES (?, ?, ?, ?, ?, ?)"),
          {UserName, Passwords::hash(QString()), yes, yes, yes, yes});
    execRaw(c, QStringLiteral("UPDATE {Company} SET {stores} = ?"), {yes});
    tx.commit();
}

void fillShop(Connection& c)
{
    DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
    GeneratorSize size;
    size.items = Items;
    size.invoices = Invoices;
    size.linesPerInvoice = InvoiceLines;
    size.ledgerRows = LedgerRows;
    generateDatabase(c, size);
    addShopRows(c);
    // The cash accounts' kept totals, as a shop in use has them.
    Maintenance::addMissingCashTotals(c);
    // The party balances as a shop in use has them: its ledger grew a
    // posting at a time with F1 taking the accounts each one noted, so none
    // are left to take. Here the ledger was written at once, and every row
    // noted its account; the whole rebuild takes them, and F1's own rebuild
    // then the parties that rebuild wrote.
    Maintenance::rebuildPartyBalances(c);
    Maintenance::rebuildChangedPartyBalances(c);
    // Statistics for the planner; on PostgreSQL also the visibility map that
    // lets an index answer alone, as it would on a shop's server after its
    // routine vacuum.
    QSqlQuery(c.database()).exec(benchOnPostgres() ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

// The cached SQLite shop, made once.
QString sqliteShop()
{
    const QDir dir(benchDir());
    const QString path = dir.filePath(shopName() + QStringLiteral(".sqlite"));
    if (QFile::exists(path))
        return path;
    const QString tmp = path + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
    QFile::remove(tmp);
    const auto file = [&dir](const QString& name) { return dir.filePath(name + QStringLiteral(".sqlite")); };
    const bool upgraded = upgradeOlderShop([&](const QString& older) { return QFile::exists(file(older)); },
                                           [&](const QString& older) {
                                               if (!QFile::copy(file(older), tmp))
                                                   throw DbError(QStringLiteral("Cannot copy %1").arg(file(older)));
                                               Connection c(QStringLiteral("shopup"));
                                               c.open(ConnectionParams::sqlite(tmp));
                                               DatabaseCreation::upgradeBusinessDatabase(c);
                                               c.close();
                                           });
    if (!upgraded) {
        std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
        Connection c(QStringLiteral("shopgen"));
        c.open(ConnectionParams::sqlite(tmp));
        fillShop(c);
        c.close();
    }
    if (!QFile::rename(tmp, path))
        throw DbError(QStringLiteral("Cannot rename %1").arg(tmp));
    return path;
}

// Databases this process made for its runs. They carry the process id, so
// that two benchmarks on one server do not drop each other's database, and
// are dropped when the process ends.
QStringList& runDatabases()
{
    static QStringList names;
    return names;
}

QString runDatabase(const char* base)
{
    const QString name = QStringLiteral("%1_%2").arg(QLatin1String(base)).arg(QCoreApplication::applicationPid());
    if (!runDatabases().contains(name))
        runDatabases().append(name);
    return name;
}

void dropRunDatabases()
{
    if (!benchOnPostgres())
        return;
    for (const QString& name : std::as_const(runDatabases()))
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
    runDatabases().clear();
}

// The PostgreSQL shop is made once as a template database; every run works
// on a fresh copy of it.
QString pgShop()
{
    const QString tpl = QStringLiteral("storvane_") + shopName();
    if (!pgDatabaseExists(tpl)) {
        const QString tmp = runDatabase("storvane_shop_tmp");
        adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(tmp));
        const auto database = [](const QString& name) { return QStringLiteral("storvane_") + name; };
        const bool upgraded = upgradeOlderShop([&](const QString& older) { return pgDatabaseExists(database(older)); },
                                               [&](const QString& older) {
                                                   adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(tmp, database(older)));
                                                   Connection c(QStringLiteral("shopup"));
                                                   c.open(benchPgParams(tmp));
                                                   DatabaseCreation::upgradeBusinessDatabase(c);
                                                   c.close();
                                               });
        if (!upgraded) {
            adminExec(QStringLiteral("CREATE DATABASE %1").arg(tmp));
            std::fprintf(stderr, "generating the PostgreSQL database %s ...\n", qPrintable(tpl));
            Connection c(QStringLiteral("shopgen"));
            c.open(benchPgParams(tmp));
            fillShop(c);
            c.close();
        }
        adminExec(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(tmp, tpl));
    }
    const QString run = runDatabase("storvane_shop_run");
    adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(run));
    adminExec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(run, tpl));
    // The generated rows were given their keys: new rows number after them.
    Connection c(QStringLiteral("shopkeys"));
    c.open(benchPgParams(run));
    for (const auto& [table, key] : {std::pair{"sales_main", "sales_main_id"}, std::pair{"sub_accounts", "lineno"}})
        c.scalar(QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), (SELECT MAX(%2) FROM %1))")
                     .arg(QString::fromLatin1(table), QString::fromLatin1(key)));
    c.close();
    return run;
}

// A working folder whose workstation file points at a business database:
// the shop, or an empty one.
struct Workplace {
    QTemporaryDir dir;

    explicit Workplace(bool shop)
    {
        DataModule& dm = sdata();
        Connections::openWorkstation(dm, dir.path());
        Dataset& loc = dm.CompanyLoc;
        loc.edit();
        loc.field(QStringLiteral("POSName")).setValue(1);
        loc.field(QStringLiteral("defualtsotre")).setValue(1);
        if (benchOnPostgres()) {
            QString database = runDatabase("storvane_empty_run");
            if (shop) {
                database = pgShop();
            } else {
                // An empty shop's server database holds the tables, as the
                // database set-up makes them.
                adminExec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
                adminExec(QStringLiteral("CREATE DATABASE %1").arg(database));
                Connection c(QStringLiteral("emptyshop"));
                c.open(benchPgParams(database));
                DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
                c.close();
            }
            const ConnectionParams p = benchPgParams(database);
            loc.field(QStringLiteral("databasetype")).setValue(1);
            loc.field(QStringLiteral("server")).setValue(p.host.startsWith(QLatin1Char('/')) ? p.host
                                                           : QStringLiteral("%1:%2").arg(p.host).arg(p.port));
            loc.field(QStringLiteral("database")).setValue(p.database);
            loc.field(QStringLiteral("sqlusername")).setValue(p.user);
        } else if (shop) {
            QFile::copy(sqliteShop(), dir.filePath(QStringLiteral("Varedizov2.db")));
        }
        loc.post();
        destroyDataModule();
    }
    QString path() const { return dir.path(); }
};

// Start to logged-in main window: the data module, the main window, the
// login dialog's opening and the login with the user's password.
std::unique_ptr<TForm1> logIn(const QString& folder, Prompter& prompter)
{
    destroyDataModule();
    auto window = std::make_unique<TForm1>();
    DataModule& dm = sdata();
    if (!Login::open(dm, folder, prompter))
        throw DbError(QStringLiteral("the database did not open"));
    // The user chosen in the dialog's list, as the list chooses: the names
    // shown from the rows read, the chosen one found by its key.
    Dataset& users = dm.Users;
    const int count = users.recordCount();
    for (int row = 0; row < count; ++row)
        if (users.valueAt(row, QStringLiteral("User_Name")).toString() == UserName) {
            users.locate(QStringLiteral("User_Id"), users.valueAt(row, QStringLiteral("User_Id")));
            break;
        }
    if (Login::login(dm, *window, folder, QString(), prompter) != Login::Result::LoggedIn)
        throw DbError(QStringLiteral("the login failed"));
    return window;
}

// This process's CPU time: on a busy machine the steadier figure for work
// done in the process (on PostgreSQL the server's share is not in it).
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

long peakKilobytes()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The peak memory of a process that starts and logs in, measured in a
// child of this program so that nothing else this run did is counted.
double loginPeakMegabytes(bool shop)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {shop ? QStringLiteral("--login-peak=shop") : QStringLiteral("--login-peak=empty")});
    if (!child.waitForFinished(600000) || child.exitCode() != 0)
        return -1;
    return child.readAllStandardOutput().trimmed().toDouble() / 1024.0;
}

int loginPeakChild(bool shop)
{
    try {
        Workplace place(shop);
        ScriptedPrompter prompter(true);
        Session::setPrompter(&prompter);
        auto window = logIn(place.path(), prompter);
        std::printf("%ld\n", peakKilobytes());
        window.reset();
        destroyDataModule();
        dropRunDatabases();
        return 0;
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}

// The shop, logged in once for the benchmarks after the login's own.
struct Shop {
    Workplace place{true};
    ScriptedPrompter prompter{true};
    std::unique_ptr<TForm1> window;
    std::unique_ptr<SalesInvoice> invoice;

    Shop()
    {
        Session::setPrompter(&prompter);
        window = logIn(place.path(), prompter);
        setPostingAccounts();
    }
    // The accounts a sale is posted to, which the cached shops were made
    // without (a posting now refuses while one is missing).
    void setPostingAccounts()
    {
        Connection& c = db();
        Transaction tx = c.transaction();
        const char* roles[] = {"SalesAcc", "InventoryAcc", "CostofGoodSolds", "VatSalAcc", "CustomersAdvanceAcc"};
        for (int i = 0; i < 5; ++i) {
            execRaw(c, QStringLiteral("INSERT INTO {Sub_Accounts} ({Lineno}, {Descriptoin}) VALUES (?, ?)"),
                  {5001 + i, QString::fromLatin1(roles[i])});
            execRaw(c, QStringLiteral("UPDATE {AccountsSetup} SET {%1} = ?").arg(QString::fromLatin1(roles[i])), {5001 + i});
        }
        tx.commit();
    }
    Connection& db() { return sdata().VaredizovADO; }
};

std::unique_ptr<Shop> shopInstance;

Shop& shop()
{
    if (!shopInstance)
        shopInstance = std::make_unique<Shop>();
    return *shopInstance;
}

void setEngineLabel(benchmark::State& state)
{
    state.SetLabel(engineName());
}

template <class Fn>
void guarded(benchmark::State& state, Fn fn)
{
    try {
        setEngineLabel(state);
        fn();
    } catch (const DbError& e) {
        state.SkipWithError(e.what());
    }
}

// Reads every row of a query, as a caller of the bare statement would.
long long readAll(Connection& c, const QString& sqlWithBraces, const QVariantList& params = {})
{
    long long rows = 0;
    readRaw(c, sqlWithBraces, params, &rows);
    return rows;
}

// ------------------------------------------------------------ login

void loginBench(benchmark::State& state, bool shopData)
{
    guarded(state, [&] {
        Workplace place(shopData);
        ScriptedPrompter prompter(true);
        Session::setPrompter(&prompter);
        double statements = 0, commits = 0, roundTrips = 0;
        for (auto _ : state) {
            auto window = logIn(place.path(), prompter);
            state.PauseTiming();
            // The business database's share, on the connection the login
            // opened: a commit there takes the write lock of a file.
            const Connection::Counts counts = sdata().VaredizovADO.counts();
            statements += double(counts.statements);
            commits += double(counts.commits);
            roundTrips += double(counts.roundTrips);
            window.reset();
            destroyDataModule();
            state.ResumeTiming();
        }
        Session::setPrompter(nullptr);
        state.counters["statements"] = statements / double(std::max<long long>(state.iterations(), 1));
        state.counters["commits"] = commits / double(std::max<long long>(state.iterations(), 1));
        state.counters["round_trips"] = roundTrips / double(std::max<long long>(state.iterations(), 1));
        state.counters["peak_MB"] = loginPeakMegabytes(shopData);
    });
}

void BM_LoginEmpty(benchmark::State& state) { loginBench(state, false); }
void BM_LoginShop(benchmark::State& state) { loginBench(state, true); }

// The lists a login opens, each table once (a second list over a table a
// login has read reads nothing more in a bare program): its order, and for
// a detail its master's first row. Tables without an order are read whole,
// as the program reads them.
struct LoginList {
    const char* table;
    const char* order;
    const char* where = nullptr;
};
const LoginList loginLists[] = {
    {"Stock", "{Lineno}"},
    {"StockSub", "{Lineno}", "{barcode} = (SELECT {Barcode} FROM {Stock} ORDER BY {Lineno} LIMIT 1)"},
    {"Purchase_Main", "{Purchase_Main_Id}"},
    {"Sales_Main", "{Sales_Main_Id}"},
    {"Sales_Detial", "{Sales_id}", "{Sales_Main_Id} = (SELECT MIN({Sales_Main_Id}) FROM {Sales_Main})"},
    {"Demands_Main", "{Demand_Id}"},
    {"Units", "{Name_Eng}"},
    {"Main_Catagory", "{Main_Catagory_Id}"},
    {"Costumers", "{Costumer_Id}"},
    {"Supliers", "{Suplier_Id}"},
    {"Lastcodes", nullptr},
    {"Branch", "{BrachId}"},
    {"Purchase_Main_Return", "{Purchase_Main_Return_Id}"},
    {"Sales_Main_Return", "{Sales_Main_Return_Id}"},
    {"Sales_Transection", "{Lineno}"},
    {"Purchase_Transection", nullptr},
    {"Branch_stock", "{Lineno}"},
    {"Cash_Transection", "{Lineno}"},
    {"Cash_Accounts", "{ID}"},
    {"CheckTranDetails", "{ID}"},
    {"Salesmane", "{Salesmane_Id}"},
    {"CurrencyList", "{ID}"},
    {"Salesman_Transection", nullptr},
    {"Expancess", "{ID}"},
    {"Expancess_Details", "{ID}"},
    {"AreaFile", "{ID}"},
    {"AreaTax", "{ID}"},
    {"Menufacturer", "{ID}"},
    {"BranchStockSub", "{Lineno}"},
    {"Finnecialyear", "{branchid} DESC, {ID} DESC"},
    {"AccountsSetup", "{ID}"},
    {"Account_Type", "{Lineno}"},
    {"MainAccount", "{MainAccount}, {Lineno}"},
    {"AccountsList", "{ID}"},
    {"Daily_Trasection_Main", "{Lineno}"},
    {"Transection", "{Lineno}"},
    {"Sub_Accounts", "{Lineno}"},
    {"CostCenter", "{Lineno}"},
};

// The login's bare statements on the shop, on a new connection each time as
// a login makes (the driver's own look-ups at connecting are in the time,
// not in the counts, as for the login): the schema's version, the users
// and the company for the dialog, the user's password checked, the cash
// accounts' totals folded (the fold's own statements), a screen of rows of
// each list the login opens, and whether a counter cash account exists.
void BM_LoginRaw(benchmark::State& state)
{
    guarded(state, [&] {
        Workplace place(true);
        ConnectionParams params;
        {
            DataModule& dm = sdata();
            Connections::openWorkstation(dm, place.path());
            params = Connections::businessParams(dm.CompanyLoc, place.path());
            destroyDataModule();
        }
        double statements = 0, commits = 0, roundTrips = 0;
        for (auto _ : state) {
            state.PauseTiming();
            DataModule& dm = sdata();
            state.ResumeTiming();
            Connection& c = dm.VaredizovADO;
            c.open(params);
            readRaw(c, QStringLiteral("SELECT {Version}, {Fingerprint} FROM {SchemaVersion}"));
            QString password;
            QSqlQuery& users = c.exec(c.dialect().expandNames(QStringLiteral("SELECT * FROM {Users} ORDER BY {User_Id}")));
            while (users.next())
                if (users.value(QStringLiteral("User_Name")).toString() == UserName)
                    password = users.value(QStringLiteral("Password")).toString();
            users.finish();
            readRaw(c, QStringLiteral("SELECT * FROM {Company}"));
            if (!Passwords::matches(QString(), password))
                throw DbError(QStringLiteral("the bench user's password is not empty"));
            Maintenance::updateCashAccountTotals(dm);
            for (const LoginList& list : loginLists)
                readRaw(c, QStringLiteral("SELECT * FROM {%1}%2%3")
                               .arg(QLatin1String(list.table),
                                    list.where ? QStringLiteral(" WHERE %1").arg(QLatin1String(list.where)) : QString(),
                                    list.order ? QStringLiteral(" ORDER BY %1 LIMIT 20").arg(QLatin1String(list.order))
                                               : QString()));
            readRaw(c, QStringLiteral("SELECT COUNT(*) FROM {Cash_Accounts}"));
            state.PauseTiming();
            const Connection::Counts counts = c.counts();
            statements += double(counts.statements);
            commits += double(counts.commits);
            roundTrips += double(counts.roundTrips);
            destroyDataModule();
            state.ResumeTiming();
        }
        state.counters["statements"] = statements / double(std::max<long long>(state.iterations(), 1));
        state.counters["commits"] = commits / double(std::max<long long>(state.iterations(), 1));
        state.counters["round_trips"] = roundTrips / double(std::max<long long>(state.iterations(), 1));
    });
}

// ------------------------------------------------------------ scanning

TSales& openSalesScreen(Shop& s)
{
    TSales& w = sales();
    w.setPrompter(s.prompter);
    w.showFromMainMenu();
    // Shown on the display and active, as the cashier has it: the keys go
    // where the focus is, and the grid paints (on a display; run on xvfb
    // with QT_QPA_PLATFORM=xcb to count what painting reads).
    w.activateWindow();
    if (!QTest::qWaitForWindowExposed(&w) || !QTest::qWaitForWindowActive(&w))
        throw DbError(QStringLiteral("the invoice screen was not shown"));
    return w;
}

// What the screen does after a key until it has painted: the events the
// key left, painting among them.
void letScreenPaint()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QLineEdit* itemSearchBox(TSales& w)
{
    return w.findChild<QLineEdit*>(QStringLiteral("ItemSearch"));
}

void startInvoice(TSales& w)
{
    QLineEdit* search = itemSearchBox(w);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_F1);
    if (auto* customer = w.findChild<QLineEdit*>(QStringLiteral("CustomerName")); customer && customer->isVisible())
        QTest::keyClick(customer, Qt::Key_Escape);
    search->setFocus();
}

// A scanner's burst into the invoice's item search box: the 13 digits of a
// barcode, then Enter, as key events to the screen. The time is the whole
// burst and the screen painting after it; enter_ms is Enter alone (the line
// stored and the screen following it), stored_ms the time from Enter until
// the line is stored, shown_ms from Enter until the screen has painted.
void BM_ScanBarcode(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        TSales& w = openSalesScreen(s);
        QLineEdit* search = itemSearchBox(w);
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, SerialItemsFrom - 2);
        int lines = InvoiceLines;
        double enterMs = 0, storedMs = 0, shownMs = 0;
        std::vector<double> storedEach, shownEach;
        long long scans = 0;
        ActionCounts counts(s.db());
        for (auto _ : state) {
            if (lines == InvoiceLines) {
                state.PauseTiming();
                startInvoice(w);
                lines = 0;
                state.ResumeTiming();
            }
            counts.begin();
            QTest::keyClicks(search, benchBarcode(pick(random)));
            QElapsedTimer enter;
            double stored = -1;
            // The line is stored when the lines show it.
            const QMetaObject::Connection watch = QObject::connect(&sdata().Sales_Details, &Dataset::reset, [&] {
                if (stored < 0)
                    stored = enter.nsecsElapsed() / 1e6;
            });
            enter.start();
            QTest::keyClick(search, Qt::Key_Return);
            enterMs += enter.nsecsElapsed() / 1e6;
            QObject::disconnect(watch);
            letScreenPaint();
            const double shown = enter.nsecsElapsed() / 1e6;
            shownMs += shown;
            shownEach.push_back(shown);
            storedMs += stored;
            storedEach.push_back(stored);
            counts.end();
            ++lines;
            ++scans;
        }
        state.counters["enter_ms"] = enterMs / double(scans);
        state.counters["stored_ms"] = storedMs / double(scans);
        state.counters["shown_ms"] = shownMs / double(scans);
        std::sort(storedEach.begin(), storedEach.end());
        std::sort(shownEach.begin(), shownEach.end());
        if (!storedEach.empty()) {
            state.counters["stored_p90_ms"] = storedEach[storedEach.size() * 9 / 10];
            state.counters["shown_p90_ms"] = shownEach[shownEach.size() * 9 / 10];
        }
        counts.report(state);
        w.close();
    });
}

// The quantity step after a scan: the cursor waits on the new line's
// quantity; the cashier types another quantity and Enter stores the line
// with it (the header's totals summed again) and hands the search box the
// next scan. The scan itself is outside the timing.
void BM_QuantityStep(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        TSales& w = openSalesScreen(s);
        QLineEdit* search = itemSearchBox(w);
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        std::mt19937 random(19);
        std::uniform_int_distribution<int> pick(0, SerialItemsFrom - 2);
        int lines = InvoiceLines;
        ActionCounts counts(s.db());
        for (auto _ : state) {
            state.PauseTiming();
            if (lines == InvoiceLines) {
                startInvoice(w);
                lines = 0;
            }
            search->setFocus();
            QTest::keyClicks(search, benchBarcode(pick(random)));
            QTest::keyClick(search, Qt::Key_Return);
            letScreenPaint();
            ++lines;
            if (QApplication::focusWidget() != grid) {
                state.SkipWithError("the scanned line's quantity did not take the cursor");
                break;
            }
            QTest::keyClicks(grid, QStringLiteral("2"));
            QWidget* editor = QApplication::focusWidget();
            if (!editor || editor == grid || !grid->isAncestorOf(editor)) {
                state.SkipWithError("the quantity cell did not open for typing");
                break;
            }
            counts.begin();
            state.ResumeTiming();
            QTest::keyClick(editor, Qt::Key_Return);
            letScreenPaint();
            state.PauseTiming();
            counts.end();
            if (QApplication::focusWidget() != search) {
                state.SkipWithError("the search box did not take the cursor back");
                break;
            }
            state.ResumeTiming();
        }
        counts.report(state);
        w.close();
    });
}

// F1 pressed on the open invoice screen: the new invoice made and shown,
// the customer list dropped under the customer's name.
void BM_F1Screen(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        TSales& w = openSalesScreen(s);
        QLineEdit* search = itemSearchBox(w);
        std::mt19937 random(23);
        std::uniform_int_distribution<int> pick(0, SerialItemsFrom - 2);
        ActionCounts counts(s.db());
        for (auto _ : state) {
            state.PauseTiming();
            // F1 makes a new header only when the last one has lines.
            if (!w.logic().hasLines()) {
                search->setFocus();
                QTest::keyClicks(search, benchBarcode(pick(random)));
                QTest::keyClick(search, Qt::Key_Return);
            }
            const qint64 before = w.logic().current();
            search->setFocus();
            counts.begin();
            state.ResumeTiming();
            QTest::keyClick(search, Qt::Key_F1);
            letScreenPaint();
            state.PauseTiming();
            counts.end();
            if (w.logic().current() == before) {
                state.SkipWithError("no new invoice");
                break;
            }
            if (auto* customer = w.findChild<QLineEdit*>(QStringLiteral("CustomerName")); customer && customer->isVisible())
                QTest::keyClick(customer, Qt::Key_Escape);
            state.ResumeTiming();
        }
        counts.report(state);
        w.close();
    });
}

// ------------------------------------------------------------ bare steps

// The bare statements of a scan, a quantity step and F1, written out by
// hand on a workstation of their own (so that the screens' lists never
// meet their invoices): the references the screen paths' round trips are
// set beside.
constexpr int RawWorkstation = 9001;

// A new header written and read back: its key and its row.
QVariantList rawHeader(Connection& c)
{
    execRaw(c, QStringLiteral("INSERT INTO {Sales_Main} ({Costumer_Name}, {Costumer_Id}, {Date}, {computer_id}, {Cash}, "
                              "{Save1}) VALUES ('Cash Customer', 0, ?, ?, 0, 0)"),
            {QDate::currentDate(), RawWorkstation});
    return readRaw(c, QStringLiteral("SELECT {Sales_Main_Id}, {Sales_Main}.* FROM {Sales_Main} WHERE {computer_id} = ? "
                                     "ORDER BY {Sales_Main_Id} DESC LIMIT 1"),
                   {RawWorkstation});
}

void dropRawInvoices(Connection& c)
{
    execRaw(c, QStringLiteral("DELETE FROM {Sales_Detial} WHERE {Sales_Main_Id} IN "
                              "(SELECT {Sales_Main_Id} FROM {Sales_Main} WHERE {computer_id} = ?)"),
            {RawWorkstation});
    execRaw(c, QStringLiteral("DELETE FROM {Sales_Main} WHERE {computer_id} = ?"), {RawWorkstation});
}

// What the screen shows after a line store: the invoice's lines (a grid's
// window) and its header.
void readRawInvoice(Connection& c, qint64 invoice)
{
    readAll(c, QStringLiteral("SELECT * FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id} LIMIT 50"),
            {invoice});
    readRaw(c, QStringLiteral("SELECT * FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
}

// The invoice taken against a posting, a line written or changed, the
// header's totals summed from the lines, in one transaction.
template <class Write>
void storeRawLine(Connection& c, qint64 invoice, Write writeLine)
{
    Transaction tx = c.transaction();
    execRaw(c, QStringLiteral("UPDATE {Sales_Main} SET {Save1} = {Save1} WHERE {Sales_Main_Id} = ? "
                              "AND COALESCE({Save1}, 0) <> 1"),
            {invoice});
    writeLine();
    execRaw(c, QStringLiteral("UPDATE {Sales_Main} SET {Total_Amount} = (SELECT COALESCE(SUM({T_Prince}), 0) FROM "
                              "{Sales_Detial} WHERE {Sales_Main_Id} = ?), {Net_Amount} = (SELECT COALESCE(SUM({Netamount}), "
                              "0) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?) WHERE {Sales_Main_Id} = ?"),
            {invoice, invoice, invoice});
    tx.commit();
}

// A scan's bare statements: the item with its store row, its serials in
// stock and the store's name; the line stored; the invoice read for the
// screen.
void BM_ScanRaw(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        Connection& c = s.db();
        std::mt19937 random(7);
        std::uniform_int_distribution<int> pick(0, SerialItemsFrom - 2);
        int lines = InvoiceLines;
        qint64 invoice = 0;
        ActionCounts counts(c);
        for (auto _ : state) {
            if (lines == InvoiceLines) {
                state.PauseTiming();
                invoice = rawHeader(c).value(0).toLongLong();
                lines = 0;
                state.ResumeTiming();
            }
            const QString barcode = benchBarcode(pick(random));
            counts.begin();
            const QVariantList item = readRaw(
                c, QStringLiteral("SELECT s.{Lineno}, s.{Arabic_Name}, s.{Unit_Prince}, s.{Qty}, "
                                  "(SELECT COUNT(*) FROM {StockSub} x WHERE x.{barcode} = s.{Barcode}), "
                                  "(SELECT b.{name} FROM {Branch} b WHERE b.{Brachid} = 1), "
                                  "(SELECT l.{location} FROM {Branch_stock} l WHERE l.{branchid} = 1 AND "
                                  "l.{Barcode} = s.{Barcode} ORDER BY l.{Lineno} LIMIT 1) "
                                  "FROM {Stock} s WHERE s.{Barcode} = ?"),
                {barcode});
            const double price = item.value(2).toDouble();
            storeRawLine(c, invoice, [&] {
                execRaw(c, QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Sub_Catagory_Name}, "
                                          "{Qty}, {Unit_Prince}, {T_Prince}, {Netamount}, {sotreid}, {date}) "
                                          "VALUES (?, ?, ?, 1, ?, ?, ?, 1, ?)"),
                        {invoice, barcode, item.value(1), price, price, price, QDate::currentDate()});
            });
            readRawInvoice(c, invoice);
            counts.end();
            ++lines;
        }
        counts.report(state);
        dropRawInvoices(c);
    });
}

// A quantity step's bare statements: the line's quantity and total
// written, the header summed, the invoice read for the screen.
void BM_QuantityRaw(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        Connection& c = s.db();
        const qint64 invoice = rawHeader(c).value(0).toLongLong();
        execRaw(c, QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Qty}, {Unit_Prince}, "
                                  "{T_Prince}, {Netamount}, {sotreid}) VALUES (?, ?, 1, 10, 10, 10, 1)"),
                {invoice, benchBarcode(1)});
        const QVariant line =
            readRaw(c, QStringLiteral("SELECT MAX({Sales_id}) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"), {invoice})
                .value(0);
        int qty = 1;
        ActionCounts counts(c);
        for (auto _ : state) {
            qty = qty % 9 + 1;
            counts.begin();
            storeRawLine(c, invoice, [&] {
                execRaw(c, QStringLiteral("UPDATE {Sales_Detial} SET {Qty} = ?, {T_Prince} = ? * {Unit_Prince}, "
                                          "{Netamount} = ? * {Unit_Prince} WHERE {Sales_id} = ?"),
                        {qty, qty, qty, line});
            });
            readRawInvoice(c, invoice);
            counts.end();
        }
        counts.report(state);
        dropRawInvoices(c);
    });
}

// F1's bare statements: the workstation's last invoice and whether it has
// lines; the party balances the ledger changed (the rebuild's own
// statements); the new header written and read back; the customer list's
// first rows.
void BM_F1Raw(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        Connection& c = s.db();
        ActionCounts counts(c);
        for (auto _ : state) {
            counts.begin();
            readRaw(c, QStringLiteral("SELECT m.{Sales_Main_Id}, (SELECT COUNT(*) FROM {Sales_Detial} d WHERE "
                                      "d.{Sales_Main_Id} = m.{Sales_Main_Id}) FROM {Sales_Main} m WHERE m.{computer_id} = ? "
                                      "ORDER BY m.{Sales_Main_Id} DESC LIMIT 1"),
                    {RawWorkstation});
            Maintenance::rebuildChangedPartyBalances(c);
            const QVariant invoice = rawHeader(c).value(0);
            readAll(c, QStringLiteral("SELECT * FROM {AccountsList} WHERE {AccTpey} = 2 ORDER BY {AccNo} LIMIT 50"));
            counts.end();
            // An invoice with a line, as F1 finds the last one on the screen.
            state.PauseTiming();
            execRaw(c, QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Qty}) VALUES (?, ?, 1)"),
                    {invoice, benchBarcode(1)});
            state.ResumeTiming();
        }
        counts.report(state);
        dropRawInvoices(c);
    });
}

// ------------------------------------------------------------ a typed name

// An item name typed into the invoice's item search box, one key at a
// time as a person types, each followed by the item list the screen shows
// once typing pauses; then the box emptied. A key's time is the key and its
// search, without the pause. The counters give the keys' median and 90th
// percentile, and the 90th percentile of the CPU time a key takes.
void BM_TypeName(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        TSales& w = openSalesScreen(s);
        startInvoice(w);
        QLineEdit* search = itemSearchBox(w);
        const QString typed = QStringLiteral("صنف رقم 4711");
        std::vector<double> keys, keysCpu;
        for (auto _ : state) {
            for (const QChar ch : typed) {
                QSignalSpy listed(&w.logic().itemChoices, &Dataset::reset);
                const double cpuBefore = processCpuMs();
                QElapsedTimer t;
                t.start();
                QTest::sendKeyEvent(QTest::Click, search, Qt::Key_unknown, QString(ch), Qt::NoModifier);
                if (listed.isEmpty() && !listed.wait(5000)) {
                    state.SkipWithError("the item list did not follow the typed text");
                    return;
                }
                keys.push_back(t.nsecsElapsed() / 1e6 - TSales::ItemSearchPauseMs);
                keysCpu.push_back(processCpuMs() - cpuBefore);
            }
            state.PauseTiming();
            search->clear();
            QTest::keyClick(search, Qt::Key_Escape);
            state.ResumeTiming();
        }
        std::sort(keys.begin(), keys.end());
        std::sort(keysCpu.begin(), keysCpu.end());
        if (!keys.empty()) {
            state.counters["key_median_ms"] = keys[keys.size() / 2];
            state.counters["key_p90_ms"] = keys[keys.size() * 9 / 10];
            state.counters["key_cpu_p90_ms"] = keysCpu[keysCpu.size() * 9 / 10];
        }
        w.close();
    });
}

// ------------------------------------------------------------ F2

// Enters an invoice of 20 lines through the given invoice logic, outside
// the timing.
qint64 enterInvoice(SalesInvoice& invoice, std::mt19937& random)
{
    invoice.newInvoice();
    std::uniform_int_distribution<int> pick(0, SerialItemsFrom - 2);
    for (int i = 0; i < InvoiceLines; ++i)
        if (invoice.addByBarcode(benchBarcode(pick(random))) != SalesInvoice::Result::Done)
            throw DbError(QStringLiteral("a line was not added"));
    return invoice.current();
}

// An invoice logic of the bench's own, for the paths that run without the
// screen.
qint64 enterInvoice(Shop& s, std::mt19937& random)
{
    if (!s.invoice) {
        s.invoice = std::make_unique<SalesInvoice>(sdata(), s.prompter);
        s.invoice->openWorkstationList();
    }
    return enterInvoice(*s.invoice, random);
}

// F2 pressed on the invoice screen, as the cashier does: the posting, the
// screen following it, and whatever the workstation does after a posting.
void BM_F2SaveInvoice(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        TSales& w = openSalesScreen(s);
        QLineEdit* search = itemSearchBox(w);
        std::mt19937 random(11);
        ActionCounts counts(s.db());
        long long saves = 0;
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 invoice = enterInvoice(w.logic(), random);
            QCoreApplication::processEvents();
            search->setFocus();
            s.prompter.clear();
            s.prompter.queueAnswer(true);   // "Are you Sure to Save Invoice"
            s.prompter.queueAnswer(false);  // "Print Invoice"
            counts.begin();
            state.ResumeTiming();
            QTest::keyClick(search, Qt::Key_F2);
            state.PauseTiming();
            counts.end();
            const QVariantList saved =
                readRaw(s.db(), QStringLiteral("SELECT {Save1} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
            if (saved.isEmpty() || saved.first().toInt() != 1) {
                // What the cashier would have been told.
                const QString told = s.prompter.messages().isEmpty() ? QString() : s.prompter.messages().constLast().text;
                state.SkipWithError(qPrintable(QStringLiteral("the invoice was not posted: ") + told));
                break;
            }
            ++saves;
            state.ResumeTiming();
        }
        counts.report(state);
        w.close();
    });
}

// What F2 cannot leave out for such an invoice, written out by hand with no
// logic between the statements: the reference for F2. Before the question
// the invoice is read again and every line recomputed from its item and its
// store row, and checked against the item's stock and cost (the lines come
// out as stored, so nothing is written; the items and store rows are read
// with the lines in one statement, the cheapest form); after it the empty lines are
// cleared and the customer's credit limit read; then the posting in one
// transaction (the stock taken only where there is enough, the accounts'
// places in the chart for the journal rows); at last the header read again,
// which the screen shows posted.
void BM_F2RawPosting(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        Connection& c = s.db();
        std::mt19937 random(13);
        auto read = [&c](const QString& sql, const QVariantList& params = {}) { return readRaw(c, sql, params); };
        // Rows of a known number of columns, as a caller that wrote the statement reads them.
        auto readColumns = [&c](int columns, const QString& sql, const QVariantList& params) {
            c.readRows(c.dialect().expandNames(sql), params, columns, [](std::vector<QVariant>& row) { benchmark::DoNotOptimize(row); });
        };
        const int headerColumns = static_cast<int>(c.table(QStringLiteral("Sales_Main")).columns.size());
        const QString now = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        ActionCounts counts(c);
        for (auto _ : state) {
            state.PauseTiming();
            const qint64 invoice = enterInvoice(s, random);
            state.ResumeTiming();
            counts.begin();
            // The recomputation and the checks, before the question.
            readColumns(13, QStringLiteral("SELECT {Save1}, {Cash}, {AccNo}, {salesman_id}, {NonTaxInv}, {Date}, {Costumer_Id}, "
                                           "{Costumer_Name}, {salesmanname}, {Net_Amount}, {OrdAmount}, {Paid}, {otherdiscount} "
                                           "FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"),
                        {invoice});
            // The lines with their items and store rows, in one statement.
            readColumns(30, QStringLiteral("SELECT l.{Sales_id}, l.{barcode}, l.{Sub_Catagory_Name}, l.{AccountType}, l.{Qty}, l.{freeqty}, "
                                "l.{Unit_Prince}, l.{PriceWithVAT}, l.{p_price}, l.{VAT}, l.{disc%}, l.{discamount}, l.{sotreid}, "
                                "l.{T_Prince}, l.{Total_Cost}, l.{salstext}, l.{profit}, l.{Netamount}, l.{Total_Sale}, l.{location}, "
                                "l.{units_id}, l.{date}, s.{Arabic_Name}, s.{Sub_Catagory_id}, s.{Unit_Prince}, s.{VAT}, "
                                "s.{Sales_Price}, s.{Qty}, s.{Unit_Id}, b.{location} FROM {Sales_Detial} l "
                                "LEFT JOIN {Stock} s ON s.{Barcode} = l.{barcode} "
                                "LEFT JOIN {Branch_stock} b ON b.{branchid} = l.{sotreid} AND b.{Barcode} = l.{barcode} "
                                "WHERE l.{Sales_Main_Id} = ? ORDER BY l.{Sales_id}"),
                        {invoice});
            readColumns(2, QStringLiteral("SELECT {SalesDetailId}, COUNT(*) FROM {StockSubSales} WHERE {SalesMainId} = ? GROUP BY {SalesDetailId}"),
                        {invoice});
            // After it.
            execRaw(c, QStringLiteral("DELETE FROM {Sales_Detial} WHERE {Sales_Main_Id} IS NULL"));
            readColumns(5, QStringLiteral("SELECT {balancelimet}, {Start_balance_cr}, {cr}, {Start_balance_dr}, {dr} FROM {Costumers} "
                                          "WHERE {costumer_id} = ?"),
                        {0});
            Transaction tx = c.transaction();
            read(QStringLiteral("SELECT {Save1}, {Costumer_Id}, {outstanding} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
            execRaw(c, QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ? AND COALESCE({Save1}, 0) <> 1"), {invoice});
            read(QStringLiteral("SELECT {stores}, {SalesPriceUpdate}, {Cashaccountid} FROM {Company}"));
            read(QStringLiteral("SELECT {SalesAcc}, {CounterCash}, {CostofGoodSolds}, {InventoryAcc}, {VatSalAcc} FROM {AccountsSetup}"));
            QSqlQuery& q = c.exec(c.dialect().expandNames(QStringLiteral(
                                      "SELECT {barcode}, {Qty}, {freeqty}, {AccountType}, {sotreid}, {Unit_Prince}, {T_Prince}, {profit} "
                                      "FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}")),
                                  {invoice});
            QStringList barcodes;
            while (q.next())
                barcodes << q.value(0).toString();
            q.finish();
            for (const QString& barcode : std::as_const(barcodes)) {
                const QVariant item = read(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = ?"), {barcode}).value(0);
                execRaw(c, QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0) - 1, {Lastsalesdate} = ? "
                                          "WHERE {Lineno} = ? AND COALESCE({Qty}, 0) - 1 >= -0.000001"),
                      {now, item});
                const QVariant row = read(QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = 1 AND {Barcode} = ?"),
                                          {barcode})
                                         .value(0);
                execRaw(c, QStringLiteral("UPDATE {Branch_stock} SET {Qty} = COALESCE({Qty}, 0) - 1, {Lastsalesdate} = ? "
                                        "WHERE {Lineno} = ? AND COALESCE({Qty}, 0) - 1 >= -0.000001"),
                      {now, row});
            }
            read(QStringLiteral("SELECT {barcode} FROM {StockSubSales} WHERE {SalesMainId} = ?"), {invoice});
            execRaw(c, QStringLiteral("UPDATE {Sales_Main} SET {profit} = 900, {Username_Edit} = 'Bench 1' WHERE {Sales_Main_Id} = ?"),
                  {invoice});
            execRaw(c, QStringLiteral("UPDATE {AccountsList} SET {dr} = COALESCE({dr}, 0) + 100 WHERE {AccNo} = 5000"));
            readColumns(4, QStringLiteral("SELECT {Lineno}, {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} "
                                          "WHERE {Lineno} IN (1, 2, 3, 4, 5)"),
                        {});
            for (int row = 0; row < 5; ++row)
                execRaw(c, QStringLiteral("INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                                        "{Description}, {DR}, {Refno}, {Tran_Type}, {TRN}, {userid}, {username}) "
                                        "VALUES (?, ?, 1, 1, 1, 'Cash Customer', 100, ?, 'SI', 'TRN', 1, 'Bench 1')"),
                      {now, row + 1, invoice});
            tx.commit();
            // The invoice shown posted.
            readColumns(headerColumns, QStringLiteral("SELECT * FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
            counts.end();
        }
        counts.report(state);
    });
}

// ------------------------------------------------------------ F1

void BM_F1NewInvoice(benchmark::State& state)
{
    guarded(state, [&] {
        Shop& s = shop();
        std::mt19937 random(17);
        if (!s.invoice) {
            s.invoice = std::make_unique<SalesInvoice>(sdata(), s.prompter);
            s.invoice->openWorkstationList();
        }
        ActionCounts counts(s.db());
        for (auto _ : state) {
            // F1 makes a new header only when the last one has lines.
            state.PauseTiming();
            if (!s.invoice->hasLines())
                s.invoice->addByBarcode(benchBarcode(std::uniform_int_distribution<int>(0, SerialItemsFrom - 2)(random)));
            state.ResumeTiming();
            counts.begin();
            if (s.invoice->newInvoice() != SalesInvoice::NewInvoice::Created) {
                state.SkipWithError("no new invoice");
                break;
            }
            counts.end();
        }
        counts.report(state);
    });
}

// ------------------------------------------------------------ rebuilds

void BM_AccUpdate(benchmark::State& state)
{
    guarded(state, [&] {
        shop();
        for (auto _ : state)
            Maintenance::updatePartyBalances(sdata());
    });
}

// The ledger's sums per account that the party balances are made of.
void BM_AccUpdateRawGroupBy(benchmark::State& state)
{
    guarded(state, [&] {
        Connection& c = shop().db();
        long long rows = 0;
        for (auto _ : state)
            rows = readAll(c, QStringLiteral("SELECT {Sub_Account}, SUM({DR}), SUM({CR}) FROM {Transection} "
                                             "GROUP BY {Sub_Account}"));
        state.counters["rows"] = double(rows);
    });
}

// What the login summed over the cash accounts' whole history before their
// totals were kept: the ledger's sums of the cash and bank accounts.
void BM_CashTotalsSummedRaw(benchmark::State& state)
{
    guarded(state, [&] {
        Connection& c = shop().db();
        long long rows = 0;
        for (auto _ : state)
            rows = readAll(c, QStringLiteral("SELECT {Sub_Account}, SUM({DR}), SUM({CR}) FROM {Transection} WHERE {Sub_Account} IN "
                                             "(SELECT {accno} FROM {Cash_Accounts}) GROUP BY {Sub_Account}"));
        state.counters["rows"] = double(rows);
    });
}

// ------------------------------------------------------------ the VAT report

// "Print" of one kind of the VAT report menu for the year of the shop's
// latest invoice, every row read as the preview lays it out (the summary
// rebuilt in its work table first).
void BM_VatReportYear(benchmark::State& state)
{
    guarded(state, [&] {
        Connection& c = shop().db();
        const QDate last = readRaw(c, QStringLiteral("SELECT MAX({Date}) FROM {Sales_Main}")).value(0).toDate();
        const ReportPeriod year{QDate(last.year(), 1, 1), QDate(last.year(), 12, 31)};
        const VatKind kind = VatKind(state.range(0));
        state.SetLabel(QStringLiteral("%1, %2").arg(QString::fromLatin1(engineName()), vatKindCaption(kind).trimmed()).toStdString());
        VatReports vat(c);
        ActionCounts counts(c);
        double rows = 0;
        for (auto _ : state) {
            counts.begin();
            Dataset& ds = vat.select(kind, VatOutput::Print, year, false);
            rows = 0;
            for (ds.first(); !ds.eof(); ds.next())
                ++rows;
            counts.end();
        }
        counts.report(state);
        state.counters["rows"] = rows;
    });
}

void BM_StockRebuild(benchmark::State& state)
{
    guarded(state, [&] {
        shop();
        for (auto _ : state)
            Maintenance::rebuildStockAndStores(sdata());
    });
}

// The stock rebuild's work written out by hand: every saved line of the
// five families (opening stock, purchases, sales, sales returns, purchase
// returns) read once with its header and grouped per family, store and
// barcode (as the item look-ups match it: trimmed, without regard to case);
// the items sold without an item row made; every item written once with its
// sums; the store rows made afresh, each named from its first line; the
// saved transfers applied to them. Before 2026-12-13 this grouped only the
// sales lines and rewrote the item and store rows in place.
void BM_StockRebuildRawStatements(benchmark::State& state)
{
    guarded(state, [&] {
        Connection& c = shop().db();
        const Dialect& d = c.dialect();
        const QString k = QStringLiteral("UPPER(TRIM(d.{barcode}))");
        const QString lines = QStringLiteral(
            "SELECT 1 AS pn, d.{StoreId} AS st, %1 AS k, d.{lineno} AS id, d.{Qty} AS q, d.{Qty} AS qi "
            "FROM {Enventorydetails} d JOIN {Enventorymain} h ON h.{Enverntoryid} = d.{Enventorymain} WHERE h.{save} = 1 "
            "UNION ALL SELECT 2, d.{storeId}, %1, d.{Lineno}, d.{Qty}, d.{Qty} FROM {Purchase_Detial} d "
            "JOIN {Purchase_Main} h ON h.{Purchase_Main_Id} = d.{Purchase_Main_ID} "
            "WHERE h.{Save1} = 1 AND COALESCE(d.{AccountType}, 0) <> 1 "
            "UNION ALL SELECT 3, d.{sotreid}, %1, d.{Sales_id}, -d.{Qty}, -(d.{Qty} + COALESCE(d.{freeqty}, 0)) "
            "FROM {Sales_Detial} d JOIN {Sales_Main} h ON h.{Sales_Main_Id} = d.{Sales_Main_Id} "
            "WHERE h.{Save1} = 1 AND COALESCE(d.{AccountType}, 0) <> 1 "
            "UNION ALL SELECT 4, d.{StoreId}, %1, d.{Sales_Return_id}, d.{Qty}, d.{Qty} FROM {Sales_Detial_Return} d "
            "JOIN {Sales_Main_Return} h ON h.{Sales_Main_Return_ID} = d.{Sales_Main_Return_Id} WHERE h.{Save1} = 1 "
            "UNION ALL SELECT 5, d.{StoreId}, %1, d.{Lineno}, -d.{Qty}, -d.{Qty} FROM {Purchase_Detial_Return} d "
            "JOIN {Purchase_Main_Return} h ON h.{Purchase_Main_Return_Id} = d.{Purchase_Main_Return_ID} "
            "WHERE h.{Save1} = 1")
                                  .arg(k);
        const QString transfers = QStringLiteral(
            "SELECT t.st, t.k, SUM(t.q) AS q, MIN(t.sub) AS sub, MIN(t.nm) AS nm FROM ("
            "SELECT d.{storeIdFrom} AS st, %1 AS k, -d.{Qty} AS q, d.{Sub_Catagory_id} AS sub, "
            "d.{Sub_Catagory_Name} AS nm FROM {Transfer_Details} d "
            "JOIN {Transfer_Main} h ON h.{Transfer_Main_Id} = d.{Transfer_Main_Id} WHERE h.{Save1} = 1 "
            "UNION ALL SELECT d.{Branch_ID}, %1, d.{Qty}, d.{Sub_Catagory_id}, d.{Sub_Catagory_Name} "
            "FROM {Transfer_Details} d JOIN {Transfer_Main} h ON h.{Transfer_Main_Id} = d.{Transfer_Main_Id} "
            "WHERE h.{Save1} = 1) t GROUP BY t.st, t.k")
                                      .arg(k);
        const QString itemHasKey = d.compareTextCaseInsensitive(QStringLiteral("s.{Barcode}"), QStringLiteral("="),
                                                                QStringLiteral("m.k"));
        for (auto _ : state) {
            Transaction tx = c.transaction();
            execRaw(c, QStringLiteral("DELETE FROM {Branch_stock}"));
            c.execDirect(d.expandNames(QStringLiteral("CREATE TEMP TABLE raw_moves AS SELECT m.pn, m.st, m.k, "
                                                      "MIN(m.id) AS first, SUM(m.q) AS q, SUM(m.qi) AS qi "
                                                      "FROM (%1) m GROUP BY m.pn, m.st, m.k")
                                           .arg(lines)));
            execRaw(c, QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Sub_Catagory_id}, {Sub_Catagory_Name}, "
                                      "{Arabic_Name}, {Qty}, {Qty_Enventory}) "
                                      "SELECT UPPER(TRIM(n.{barcode})), n.{Sub_Catagory_id}, n.{Sub_Catagory_Name}, "
                                      "n.{Sub_Catagory_Name}, 0, 0 FROM {Sales_Detial} n WHERE n.{Sales_id} IN "
                                      "(SELECT MIN(m.first) FROM raw_moves m WHERE m.pn = 3 AND NOT EXISTS "
                                      "(SELECT 1 FROM {Stock} s WHERE %1) GROUP BY m.k)")
                           .arg(itemHasKey));
            execRaw(c, QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE(s.qi, 0), {Qty_Enventory} = COALESCE(s.qenv, 0) "
                                      "FROM (SELECT b.{Lineno} AS id, a.qi, a.qenv FROM {Stock} b LEFT JOIN "
                                      "(SELECT m.k, SUM(m.qi) AS qi, SUM(CASE WHEN m.pn = 1 THEN m.qi ELSE 0 END) AS qenv "
                                      "FROM raw_moves m GROUP BY m.k) a ON %1) s WHERE {Stock}.{Lineno} = s.id")
                           .arg(d.compareTextCaseInsensitive(QStringLiteral("b.{Barcode}"), QStringLiteral("="),
                                                             QStringLiteral("a.k"))));
            execRaw(c, QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Sub_Catagory_id}, {Arabic_Name}, {Qty}) "
                                      "SELECT g.st, g.k, COALESCE(e.{Sub_Catatory_id}, p.{Sub_Catagory_id}, "
                                      "n.{Sub_Catagory_id}, r.{Sub_Catagory_id}), COALESCE(e.{Description}, "
                                      "p.{Sub_Catagory_Name}, n.{Sub_Catagory_Name}, r.{Sub_Catagory_Name}), g.q "
                                      "FROM (SELECT m.st, m.k, SUM(m.q) AS q, MIN(CASE WHEN m.pn = 1 THEN m.first END) AS f1, "
                                      "MIN(CASE WHEN m.pn = 2 THEN m.first END) AS f2, MIN(CASE WHEN m.pn = 3 THEN m.first END) AS f3, "
                                      "MIN(CASE WHEN m.pn = 4 THEN m.first END) AS f4 FROM raw_moves m GROUP BY m.st, m.k "
                                      "HAVING SUM(m.q) <> 0) g "
                                      "LEFT JOIN {Enventorydetails} e ON e.{lineno} = g.f1 "
                                      "LEFT JOIN {Purchase_Detial} p ON p.{Lineno} = g.f2 "
                                      "LEFT JOIN {Sales_Detial} n ON n.{Sales_id} = g.f3 "
                                      "LEFT JOIN {Sales_Detial_Return} r ON r.{Sales_Return_id} = g.f4 ORDER BY g.st, g.k"));
            execRaw(c, QStringLiteral("UPDATE {Branch_stock} SET {Qty} = {Branch_stock}.{Qty} + t.q FROM (%1) t "
                                      "WHERE {Branch_stock}.{branchid} = t.st AND {Branch_stock}.{Barcode} = t.k")
                           .arg(transfers));
            execRaw(c, QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Sub_Catagory_id}, {Arabic_Name}, {Qty}) "
                                      "SELECT t.st, t.k, t.sub, t.nm, t.q FROM (%1) t WHERE NOT EXISTS "
                                      "(SELECT 1 FROM {Branch_stock} s WHERE s.{branchid} = t.st AND s.{Barcode} = t.k)")
                           .arg(transfers));
            c.execDirect(QStringLiteral("DROP TABLE raw_moves"));
            tx.commit();
        }
    });
}

// Keeps what each benchmark measured, for the table at the end.
class PathReporter : public benchmark::ConsoleReporter {
public:
    struct Result {
        double ms = 0;
        std::map<std::string, double> counters;
    };
    std::map<std::string, Result> results;

    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            Result& out = results[r.run_name.function_name];
            out.ms = r.GetAdjustedRealTime();
            for (const auto& [name, counter] : r.counters)
                out.counters[name] = counter.value;
        }
    }

    // The paths as the cashier meets them, each with its measure and target.
    void printTable() const
    {
        auto ms = [this](const char* name) {
            auto it = results.find(name);
            return it == results.end() ? -1.0 : it->second.ms;
        };
        auto counter = [this](const char* name, const char* c) {
            auto it = results.find(name);
            if (it == results.end())
                return -1.0;
            auto ct = it->second.counters.find(c);
            return ct == it->second.counters.end() ? -1.0 : ct->second;
        };
        auto ratio = [&](const char* path, const char* raw) {
            return ms(path) > 0 && ms(raw) > 0 ? ms(path) / ms(raw) : -1.0;
        };
        // On a network each round trip waits about a millisecond more.
        auto atOneMs = [&](const char* path, double ownMs) { return ownMs + counter(path, "round_trips"); };
        std::printf("\n%s: path | measured | target\n", engineName());
        std::printf("login to main window | %.0f ms, peak %.1f MB (empty database %.0f ms, %.1f MB); %.0f statements, "
                    "%.0f round trips (%.0f ms at 1 ms a round trip) | < 500 ms, peak within 20 %%\n",
                    ms("BM_LoginShop"), counter("BM_LoginShop", "peak_MB"), ms("BM_LoginEmpty"),
                    counter("BM_LoginEmpty", "peak_MB"), counter("BM_LoginShop", "statements"),
                    counter("BM_LoginShop", "round_trips"), atOneMs("BM_LoginShop", ms("BM_LoginShop")));
        std::printf("cash accounts' history summed, as the login did before their totals were kept | %.0f ms | "
                    "not at login\n",
                    ms("BM_CashTotalsSummedRaw"));
        std::printf("scanned barcode | burst %.1f ms, Enter %.1f ms, line stored %.2f ms after Enter (90th percentile "
                    "%.2f ms), %.0f statements, %.0f commit, %.0f round trips (Enter %.1f ms at 1 ms a round trip) | "
                    "no search per character; stored within 5 ms at the 90th percentile\n",
                    ms("BM_ScanBarcode"), counter("BM_ScanBarcode", "enter_ms"), counter("BM_ScanBarcode", "stored_ms"),
                    counter("BM_ScanBarcode", "stored_p90_ms"),
                    counter("BM_ScanBarcode", "statements"), counter("BM_ScanBarcode", "commits"),
                    counter("BM_ScanBarcode", "round_trips"),
                    atOneMs("BM_ScanBarcode", counter("BM_ScanBarcode", "enter_ms")));
        std::printf("typed name, %d items | median %.1f ms, 90th percentile %.1f ms a key (CPU %.1f ms) | "
                    "< 20 ms at the 90th percentile\n",
                    Items, counter("BM_TypeName", "key_median_ms"), counter("BM_TypeName", "key_p90_ms"),
                    counter("BM_TypeName", "key_cpu_p90_ms"));
        std::printf("F2 on 20 lines | %.1f ms, %.1f x its posting's raw statements (%.1f ms), %.0f statements, %.0f commits, "
                    "%.0f round trips against %.0f raw (%.1f against %.1f ms at 1 ms a round trip) | within 3 x\n",
                    ms("BM_F2SaveInvoice"), ratio("BM_F2SaveInvoice", "BM_F2RawPosting"), ms("BM_F2RawPosting"),
                    counter("BM_F2SaveInvoice", "statements"), counter("BM_F2SaveInvoice", "commits"),
                    counter("BM_F2SaveInvoice", "round_trips"), counter("BM_F2RawPosting", "round_trips"),
                    atOneMs("BM_F2SaveInvoice", ms("BM_F2SaveInvoice")), atOneMs("BM_F2RawPosting", ms("BM_F2RawPosting")));
        std::printf("F1 new invoice | %.0f ms, %.0f statements, %.0f round trips (%.0f ms at 1 ms a round trip) | < 150 ms\n",
                    ms("BM_F1NewInvoice"), counter("BM_F1NewInvoice", "statements"), counter("BM_F1NewInvoice", "round_trips"),
                    atOneMs("BM_F1NewInvoice", ms("BM_F1NewInvoice")));
        std::printf("F1 pressed on the screen (customer list shown) | %.1f ms, %.0f statements, %.0f round trips (%.0f ms at 1 ms "
                    "a round trip) | < 50 ms\n",
                    ms("BM_F1Screen"), counter("BM_F1Screen", "statements"), counter("BM_F1Screen", "round_trips"),
                    atOneMs("BM_F1Screen", ms("BM_F1Screen")));
        std::printf("quantity typed over a scanned line, Enter | %.1f ms, %.0f statements, %.0f round trips (%.0f ms at 1 ms "
                    "a round trip)\n",
                    ms("BM_QuantityStep"), counter("BM_QuantityStep", "statements"), counter("BM_QuantityStep", "round_trips"),
                    atOneMs("BM_QuantityStep", ms("BM_QuantityStep")));
        // Each cashier action beside its bare statements, in round trips.
        for (const auto& [path, raw, what] :
             {std::tuple{"BM_LoginShop", "BM_LoginRaw", "login"},
              std::tuple{"BM_F1Screen", "BM_F1Raw", "F1 on the screen"}, std::tuple{"BM_ScanBarcode", "BM_ScanRaw", "scan, Enter"},
              std::tuple{"BM_QuantityStep", "BM_QuantityRaw", "quantity step, Enter"}}) {
            const double trips = counter(path, "round_trips"), rawTrips = counter(raw, "round_trips");
            std::printf("%s against its bare statements | %.1f against %.1f round trips (%.2f x), %.1f against %.1f "
                        "statements, bare %.2f ms | within 1.5 x\n",
                        what, trips, rawTrips, rawTrips > 0 ? trips / rawTrips : -1.0, counter(path, "statements"),
                        counter(raw, "statements"), ms(raw));
        }
        std::printf("AccUpdate | %.0f ms, %.2f x the raw GROUP BY (%.0f ms) | within 1.5 x\n", ms("BM_AccUpdate"),
                    ratio("BM_AccUpdate", "BM_AccUpdateRawGroupBy"), ms("BM_AccUpdateRawGroupBy"));
        std::printf("stock and store rebuild | %.0f ms, %.2f x its raw statements (%.0f ms) | within 2 x\n",
                    ms("BM_StockRebuild"), ratio("BM_StockRebuild", "BM_StockRebuildRawStatements"),
                    ms("BM_StockRebuildRawStatements"));
    }
};

} // namespace

BENCHMARK(BM_LoginEmpty)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoginShop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LoginRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ScanBarcode)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_QuantityStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_TypeName)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_F1NewInvoice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_F1Screen)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_F1Raw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_ScanRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);
BENCHMARK(BM_QuantityRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);
BENCHMARK(BM_F2SaveInvoice)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_F2RawPosting)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_AccUpdate)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_AccUpdateRawGroupBy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_CashTotalsSummedRaw)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_VatReportYear)->DenseRange(0, VatKindCount - 1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StockRebuild)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_StockRebuildRawStatements)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    // The menu learns which screens this program has, as the program's own start does.
    registerCoreCommands();
    registerItemCommands();
    registerSalesCommands();
    // The data module runs the rules the program runs.
    DocumentFamilies::registerRules();
    // A child that only measures the peak memory of a login.
    for (int i = 1; i < argc; ++i) {
        const QByteArray a(argv[i]);
        if (a.startsWith("--login-peak=")) {
            QApplication app(argc, argv);
            return loginPeakChild(a.endsWith("shop"));
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    QApplication app(argc, argv);
    PathReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.printTable();
    shopInstance.reset();
    destroyDataModule();
    dropRunDatabases();
    benchmark::Shutdown();
    return 0;
}
