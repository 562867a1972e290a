/*
 * Builds the databases the benchmarks run on and the bare statements they are compared with, on
 * SQLite or on a PostgreSQL server. On the server a filled database is made once under a name that
 * carries the schema version: openBenchDatabase copies it for each run, while
 * openKeptBenchDatabase opens it directly. On SQLite the first fills a file in the caller's folder
 * each time, and the second keeps one file across runs. BenchShop goes through openBenchDatabase
 * and then reads its keys back from the opened database, because its fill does not run when the
 * server already has the template.
 */
#include "benchshop.h"

#include "databasecreation.h"
#include "dberror.h"
#include "dialect.h"
#include "schema.h"
#include "startercontent.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>

void execRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params)
{
    // finish() ends the result of a statement the connection hands out by reference, so that no
    // open cursor keeps a SQLite lock.
    c.execWrite(c.dialect().expandNames(sqlWithBraces), params).finish();
}

QVariantList readRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params, long long* rows)
{
    // The connection's quickest way to read rows, the one the program's
    // row reads take.
    QVariantList first;
    // Counted even when the caller passes no rows pointer, since it also tells the first row from
    // the later ones.
    long long count = 0;
    c.readRows(c.dialect().expandNames(sqlWithBraces), params, -1, [&](std::vector<QVariant>& values) {
        if (count == 0)
            first = QVariantList(values.begin(), values.end());
        else
            benchmark::DoNotOptimize(values);
        ++count;
    });
    // Written only after the whole read, so a read that throws leaves the caller's number as it
    // was.
    if (rows)
        *rows = count;
    return first;
}

ConnectionParams benchPgParams(const QString& database)
{
    ConnectionParams p;
    p.type = ConnectionParams::Type::Postgres;
    p.host = qEnvironmentVariable("STORVANE_BENCH_PGHOST");
    p.port = qEnvironmentVariableIntValue("STORVANE_BENCH_PGPORT");
    // An unset or non-numeric port reads as 0 and becomes the PostgreSQL default.
    if (p.port == 0)
        p.port = 5432;
    p.user = qEnvironmentVariable("STORVANE_BENCH_PGUSER", QStringLiteral("postgres"));
    p.database = database;
    return p;
}

bool benchOnPostgres()
{
    // Only the exact text "postgres" chooses the server; unset or spelled otherwise, it means
    // SQLite.
    return qEnvironmentVariable("STORVANE_BENCH_ENGINE") == u"postgres";
}

namespace {

// The database `name` on the bench server, made and filled once: under
// another name first, so that a fill cut short is never taken for it.
void makeServerDatabaseOnce(const QString& name, const std::function<void(Connection&)>& fill)
{
    // The name goes into the DDL unquoted, where the server folds it to lower case, but the lookup
    // compares it as given. Pass lower-case names made of letters, digits and underscores.
    Connection admin(QStringLiteral("bench_admin"));
    admin.open(benchPgParams(QStringLiteral("postgres")));
    if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt() != 0)
        return;
    const QString making = name + QStringLiteral("_making");
    // A leftover of a run that stopped during its fill; FORCE also ends sessions still connected
    // to it.
    admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(making));
    admin.execDirect(QStringLiteral("CREATE DATABASE %1").arg(making));
    {
        // This connection has to be closed before the rename below, which PostgreSQL refuses while
        // a session is on the database.
        Connection filling(QStringLiteral("bench_fill"));
        filling.open(benchPgParams(making));
        fill(filling);
        filling.close();
    }
    // The last step on purpose: if fill throws, the final name does not exist and the next run
    // fills again.
    admin.execDirect(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(making, name));
}

} // namespace

void openBenchDatabase(Connection& c, const QTemporaryDir& dir, const QString& name,
                       const std::function<void(Connection&)>& fill)
{
    if (!benchOnPostgres()) {
        c.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Varedizov2.db"))));
        fill(c);
        return;
    }
    // Name "shop" at schema version 12 gives the template "shop_schema12", so a new schema version
    // leads to a new fill.
    const QString tpl = QStringLiteral("%1_schema%2").arg(name).arg(Schema::business().version);
    makeServerDatabaseOnce(tpl, fill);
    {
        Connection admin(QStringLiteral("bench_admin"));
        admin.open(benchPgParams(QStringLiteral("postgres")));
        // The working copy of the last run goes, so that each run starts from the template's rows
        // and not from what an earlier benchmark wrote.
        admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.execDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
    }
    c.open(benchPgParams(name));
    // As at start-up: the schema read, so the rules know its tables.
    DatabaseCreation::upgradeBusinessDatabase(c);
}

void addShopAdmin(Connection& c)
{
    // The catalog is asked first and || stops there, so the SELECT is not sent to a database
    // without the table, where it would fail.
    if (!c.catalog().table(QStringLiteral("Users"))
        || !readRaw(c, QStringLiteral("SELECT 1 FROM {Users} WHERE {User_Name} = 'Admin'")).isEmpty())
        return;
    StarterContent::addAdmin(c);
}

void openKeptBenchDatabase(Connection& c, const QString& name, const std::function<void(Connection&)>& fill, bool onServer)
{
    // The order matters: fill needs the tables, and the Admin comes last so that one written by
    // fill is kept.
    const auto create = [&fill](Connection& made) {
        DatabaseCreation::createBusinessDatabase(made, StarterContent::Without);
        fill(made);
        addShopAdmin(made);
    };
    const QString versioned = QStringLiteral("%1_schema%2").arg(name).arg(Schema::business().version);
    if (onServer) {
        makeServerDatabaseOnce(versioned, create);
        // Opened itself, not as a copy: whatever a benchmark writes here stays for later runs.
        c.open(benchPgParams(versioned));
        DatabaseCreation::upgradeBusinessDatabase(c);
        return;
    }
    const QString dir = qEnvironmentVariable("STORVANE_BENCH_DIR", QStringLiteral("/tmp/storvane-bench"));
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("Cannot create the folder %1").arg(dir));
    const QString path = QDir(dir).filePath(versioned + QStringLiteral(".sqlite"));
    if (!QFile::exists(path)) {
        // A run stopped half way must not leave a file that looks complete.
        const QString tmp = path + QStringLiteral(".tmp%1").arg(QCoreApplication::applicationPid());
        // The process id keeps two programs generating at once apart; a file already there is left
        // from an earlier process with the same id.
        QFile::remove(tmp);
        std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
        {
            Connection making(QStringLiteral("bench_making"));
            making.open(ConnectionParams::sqlite(tmp));
            create(making);
            making.close();
        }
        // QFile::rename does not overwrite. If another process finished first, its file is used
        // and this one is thrown away; only when neither exists is it an error.
        if (!QFile::rename(tmp, path)) {
            QFile::remove(tmp);
            if (!QFile::exists(path))
                throw DbError(QStringLiteral("Cannot rename %1 to %2").arg(tmp, path));
        }
    }
    c.open(ConnectionParams::sqlite(path));
    DatabaseCreation::upgradeBusinessDatabase(c);
}

void withoutIndexes(Connection& c, const QStringList& tables, const std::function<void()>& fill)
{
    const bool pg = c.dialect().kind() == Dialect::Kind::Postgres;
    QStringList drops, creates;
    for (const QString& table : tables) {
        const QString folded = c.dialect().foldIdentifier(table);
        // Indexes behind a primary key or unique constraint are left out, as DROP INDEX refuses
        // them: PostgreSQL lists them in pg_constraint, SQLite gives them no sql text. The third
        // column becomes the word after DROP.
        const QString sql = pg ? QStringLiteral("SELECT indexname, indexdef, 'INDEX' FROM pg_indexes WHERE tablename = ? "
                                                "AND indexname NOT IN (SELECT conname FROM pg_constraint)")
                               : QStringLiteral("SELECT name, sql, upper(type) FROM sqlite_master WHERE tbl_name = ? "
                                                "AND type IN ('index', 'trigger') AND sql IS NOT NULL");
        // Only collected here; dropping at once would change the schema while it is being read.
        c.readRows(sql, {folded}, 3, [&](std::vector<QVariant>& r) {
            drops << QStringLiteral("DROP %1 %2").arg(r[2].toString(), c.dialect().quote(r[0].toString()));
            creates << r[1].toString();
        });
    }
    for (const QString& sql : std::as_const(drops))
        c.execDirect(sql);
    // The server's row triggers (the ledger's change marks) stay off for this
    // session only.
    if (pg)
        c.execDirect(QStringLiteral("SET session_replication_role = replica"));
    // With the server's triggers off its foreign keys are not checked either, so fill has to write
    // matching keys by itself.
    fill();
    if (pg)
        c.execDirect(QStringLiteral("SET session_replication_role = DEFAULT"));
    // A unique index is checked only now, so duplicates written by fill show up here and not at
    // their INSERT.
    for (const QString& sql : std::as_const(creates))
        c.execDirect(sql);
}

void ActionCounts::end()
{
    // The connection's counts are running totals, so the action's share is the difference from
    // begin(). Each end() needs its own begin(), or the earlier statements are added twice.
    const Connection::Counts now = conn_.counts();
    statements_ += double(now.statements - before_.statements);
    commits_ += double(now.commits - before_.commits);
    roundTrips_ += double(now.roundTrips - before_.roundTrips);
    ++actions_;
}

void ActionCounts::report(benchmark::State& state) const
{
    // Without any action the divisor is 1 and the averages are 0. Twelve statements in three
    // actions report 4.
    const double n = double(std::max(actions_, 1LL));
    state.counters["statements"] = statements_ / n;
    state.counters["commits"] = commits_ / n;
    state.counters["round_trips"] = roundTrips_ / n;
}

QString shopBarcode(int item)
{
    // Six is the least width, not a limit: 1234567 gives "B1234567".
    return QStringLiteral("B%1").arg(item, 6, 10, QLatin1Char('0'));
}

void addItemsWithStoreRows(Connection& c, int items, qint64 store, double qty)
{
    for (int i = 0; i < items; ++i) {
        execRaw(c, QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sub_Catagory_id}, {Unit_Prince}, {VAT}, "
                                  "{Sales_Price}, {Qty}) VALUES (?, ?, ?, 60, 5, 100, ?)"),
                {shopBarcode(i), QStringLiteral("ITEM %1").arg(i), i, qty});
        execRaw(c, QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Arabic_Name}, {Qty}) VALUES (?, ?, ?, ?)"),
                {store, shopBarcode(i), QStringLiteral("ITEM %1").arg(i), qty});
    }
}

BenchShop::BenchShop(const Options& options) : conn(options.connectionName)
{
    // The connection name becomes a database name in unquoted SQL, where a hyphen is not allowed.
    openBenchDatabase(conn, dir, QString(options.connectionName).replace(u'-', u'_'), [&options](Connection& c) {
        DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
        Transaction tx = c.transaction();
        QList<qint64> made;
        for (int i = 0; i < options.accounts; ++i) {
            QSqlQuery& q = c.execWrite(c.dialect().expandNames(
                                           QStringLiteral("INSERT INTO {Sub_Accounts} ({Descriptoin}, {mainaccountid}, {mainaccountytpe}, "
                                                          "{drcr}) VALUES (?, ?, ?, ?)") +
                                           c.dialect().returningClause(QStringLiteral("Lineno"))),
                                       {QStringLiteral("Account %1").arg(i), 10 + i, 1, i % 2});
            // The key is read before finish(), which discards the result, and 0 stands for no row
            // returned.
            made << (q.next() ? q.value(0).toLongLong() : 0);
            q.finish();
        }
        execRaw(c, QStringLiteral("INSERT INTO {Branch} ({name}) VALUES ('Shop')"));
        const qint64 shop = readRaw(c, QStringLiteral("SELECT {Brachid} FROM {Branch} WHERE {name} = 'Shop'")).value(0).toLongLong();
        addItemsWithStoreRows(c, Items, shop, options.itemQty);
        // Five rows share a Refno and the accounts take turns: with 3 accounts, row 7 goes to
        // made[1] with Refno 1. At least one account is needed for the remainder.
        for (int i = 0; i < LedgerRows; ++i)
            execRaw(c, QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {Refno}, {Tran_Type}, {Description}) "
                                      "VALUES (?, 1, ?, ?, 'old')"),
                    {made[i % options.accounts], i / 5, options.ledgerType});
        tx.commit();
    });
    // Read back, as a copy of a template has them.
    conn.readRows(conn.dialect().expandNames(QStringLiteral("SELECT {Lineno} FROM {Sub_Accounts} WHERE {Descriptoin} LIKE 'Account %' "
                                                            "ORDER BY {Lineno}")),
                  {}, 1, [this](std::vector<QVariant>& values) { accounts << values[0].toLongLong(); });
    store = read(QStringLiteral("SELECT {Brachid} FROM {Branch} WHERE {name} = 'Shop'")).value(0).toLongLong();
}

qint64 BenchShop::insert(const QString& sqlWithBraces, const QVariantList& params, const QString& key)
{
    QSqlQuery& q = run(sqlWithBraces + conn.dialect().returningClause(key), params);
    // The returned key is the first column of the first row; without a row the result is 0.
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
}

QString BenchShop::nextBarcode()
{
    const QString barcode = shopBarcode(nextItem_);
    // 7919 shares no factor with 100000, so the walk meets every item before it returns to 0. It
    // goes 0, 7919, up to 95028, then wraps to 2947.
    nextItem_ = (nextItem_ + 7919) % Items;
    return barcode;
}
