#include "benchshop.h"

#include "databasecreation.h"
#include "schema.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <benchmark/benchmark.h>

void execRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params)
{
    c.execWrite(c.dialect().expandNames(sqlWithBraces), params).finish();
}

QVariantList readRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params, long long* rows)
{
    // The connection's quickest way to read rows, the one the program's
    // row reads take.
    QVariantList first;
    long long count = 0;
    c.readRows(c.dialect().expandNames(sqlWithBraces), params, -1, [&](std::vector<QVariant>& values) {
        if (count == 0)
            first = QVariantList(values.begin(), values.end());
        else
            benchmark::DoNotOptimize(values);
        ++count;
    });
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
    if (p.port == 0)
        p.port = 5432;
    p.user = qEnvironmentVariable("STORVANE_BENCH_PGUSER", QStringLiteral("postgres"));
    p.database = database;
    return p;
}

bool benchOnPostgres()
{
    return qEnvironmentVariable("STORVANE_BENCH_ENGINE") == u"postgres";
}

void openBenchDatabase(Connection& c, const QTemporaryDir& dir, const QString& name,
                       const std::function<void(Connection&)>& fill)
{
    if (!benchOnPostgres()) {
        c.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Varedizov2.db"))));
        fill(c);
        return;
    }
    const QString tpl = QStringLiteral("%1_schema%2").arg(name).arg(Schema::business().version);
    {
        Connection admin(QStringLiteral("bench_admin"));
        admin.open(benchPgParams(QStringLiteral("postgres")));
        if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {tpl}).toInt() == 0) {
            // Made under another name first, so that a fill cut short is
            // never taken for a template.
            const QString making = tpl + QStringLiteral("_making");
            admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(making));
            admin.execDirect(QStringLiteral("CREATE DATABASE %1").arg(making));
            {
                Connection filling(QStringLiteral("bench_fill"));
                filling.open(benchPgParams(making));
                fill(filling);
                filling.close();
            }
            admin.execDirect(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(making, tpl));
        }
        admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name));
        admin.execDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
    }
    c.open(benchPgParams(name));
    // As at start-up: the schema read, so the rules know its tables.
    DatabaseCreation::upgradeBusinessDatabase(c);
}

void ActionCounts::end()
{
    const Connection::Counts now = conn_.counts();
    statements_ += double(now.statements - before_.statements);
    commits_ += double(now.commits - before_.commits);
    ++actions_;
}

void ActionCounts::report(benchmark::State& state) const
{
    const double n = double(std::max(actions_, 1LL));
    state.counters["statements"] = statements_ / n;
    state.counters["commits"] = commits_ / n;
}

QString shopBarcode(int item)
{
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
            made << (q.next() ? q.value(0).toLongLong() : 0);
            q.finish();
        }
        execRaw(c, QStringLiteral("INSERT INTO {Branch} ({name}) VALUES ('Shop')"));
        const qint64 shop = readRaw(c, QStringLiteral("SELECT {Brachid} FROM {Branch} WHERE {name} = 'Shop'")).value(0).toLongLong();
        addItemsWithStoreRows(c, Items, shop, options.itemQty);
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
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
}

QString BenchShop::nextBarcode()
{
    const QString barcode = shopBarcode(nextItem_);
    nextItem_ = (nextItem_ + 7919) % Items;
    return barcode;
}
