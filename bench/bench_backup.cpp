// Backup and restore of a generated shop of the full schema (300k items,
// ledger rows and invoice lines), through the program's paths and beside the
// databases' own tools run by hand: `sqlite3 .backup` / `.restore` and
// `pg_dump -Fc` / `pg_restore --single-transaction --clean`. The ratio of the
// two is the figure. PostgreSQL cases run when STORVANE_BENCH_PGHOST is set
// (scripts/bench starts a server).

#include "benchshop.h"
#include "connection.h"
#include "databasebackup.h"
#include "databasecreation.h"
#include "generator.h"
#include "schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

constexpr int Rows = 300000;
constexpr int BackupShopVersion = 1;

QString benchDir()
{
    const QString dir = qEnvironmentVariable("STORVANE_BENCH_DIR", QStringLiteral("/tmp/storvane-bench"));
    QDir().mkpath(dir);
    return dir;
}

bool haveServer() { return !qEnvironmentVariableIsEmpty("STORVANE_BENCH_PGHOST"); }

void fill(Connection& c)
{
    DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
    generateDatabase(c, GeneratorSize::uniform(Rows));
}

QString sqliteShop()
{
    // The schema's version in the name: a shop of another version would be
    // upgraded by the first open, and an older program could not open it.
    const QString path = QDir(benchDir()).filePath(
        QStringLiteral("backup-shop-v%1-schema%2.sqlite").arg(BackupShopVersion).arg(Schema::business().version));
    if (QFile::exists(path))
        return path;
    const QString tmp = path + QStringLiteral(".tmp");
    QFile::remove(tmp);
    std::fprintf(stderr, "generating %s ...\n", qPrintable(path));
    {
        Connection c(QStringLiteral("backupgen"));
        c.open(ConnectionParams::sqlite(tmp));
        fill(c);
        c.close();
    }
    QFile::rename(tmp, path);
    return path;
}

QString pgShop()
{
    const QString name = QStringLiteral("storvane_backup_v%1_schema%2").arg(BackupShopVersion).arg(Schema::business().version);
    Connection admin(QStringLiteral("backupadmin"));
    admin.open(benchPgParams(QStringLiteral("postgres")));
    if (admin.scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt() == 0) {
        std::fprintf(stderr, "generating the PostgreSQL database %s ...\n", qPrintable(name));
        admin.execDirect(QStringLiteral("CREATE DATABASE %1").arg(name));
        Connection c(QStringLiteral("backupgen"));
        c.open(benchPgParams(name));
        fill(c);
        c.close();
    }
    return name;
}

void runTool(const QString& program, const QStringList& args, benchmark::State& state)
{
    QProcess p;
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        state.SkipWithError(qPrintable(program + QStringLiteral(" failed: ") + QString::fromUtf8(p.readAllStandardError())));
    }
}

QString target(const char* name) { return QDir(benchDir()).filePath(QString::fromLatin1(name)); }

struct Open {
    std::unique_ptr<Connection> c;
    explicit Open(const ConnectionParams& p) : c(std::make_unique<Connection>(QStringLiteral("backupbench")))
    {
        c->open(p);
        DatabaseCreation::upgradeBusinessDatabase(*c);
    }
};

QStringList pgArgs(const ConnectionParams& p)
{
    return {QStringLiteral("-h"), p.host, QStringLiteral("-p"), QString::number(p.port), QStringLiteral("-U"), p.user};
}

// SQLite: the program's backup (online backup API, then renamed) and sqlite3's.
void BM_BackupSqlite(benchmark::State& state)
{
    Open o(ConnectionParams::sqlite(sqliteShop()));
    for (auto _ : state)
        DatabaseBackup::backupTo(*o.c, target("backup.db"));
}

void BM_BackupSqliteByHand(benchmark::State& state)
{
    const QString shop = sqliteShop();
    for (auto _ : state)
        runTool(QStringLiteral("sqlite3"), {shop, QStringLiteral(".backup '%1'").arg(target("backup-hand.db"))}, state);
}

// The restore writes into a working copy, so the cached shop stays as made.
void BM_RestoreSqlite(benchmark::State& state)
{
    const QString work = target("restore-work.db");
    QFile::remove(work);
    QFile::copy(sqliteShop(), work);
    Open o(ConnectionParams::sqlite(work));
    DatabaseBackup::backupTo(*o.c, target("backup.db"));
    for (auto _ : state)
        DatabaseBackup::restoreFrom(*o.c, target("backup.db"));
}

void BM_RestoreSqliteByHand(benchmark::State& state)
{
    const QString work = target("restore-hand.db");
    QFile::remove(work);
    QFile::copy(sqliteShop(), work);
    runTool(QStringLiteral("sqlite3"), {work, QStringLiteral(".backup '%1'").arg(target("backup-hand.db"))}, state);
    for (auto _ : state)
        runTool(QStringLiteral("sqlite3"), {work, QStringLiteral(".restore '%1'").arg(target("backup-hand.db"))}, state);
}

void BM_BackupPostgres(benchmark::State& state)
{
    if (!haveServer())
        return state.SkipWithError("no PostgreSQL server");
    Open o(benchPgParams(pgShop()));
    for (auto _ : state)
        DatabaseBackup::backupTo(*o.c, target("backup.bak"));
}

void BM_BackupPostgresByHand(benchmark::State& state)
{
    if (!haveServer())
        return state.SkipWithError("no PostgreSQL server");
    const ConnectionParams p = benchPgParams(pgShop());
    for (auto _ : state)
        runTool(QStringLiteral("pg_dump"), pgArgs(p) << QStringLiteral("-Fc") << QStringLiteral("-f") << target("backup-hand.bak") << p.database, state);
}

// The shop copied afresh into `work` on the server, for a run to change.
void copyServerDatabase(const QString& shop, const QString& work)
{
    Connection admin(QStringLiteral("backupadmin"));
    admin.open(benchPgParams(QStringLiteral("postgres")));
    admin.execDirect(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(work));
    admin.execDirect(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(work, shop));
}

void BM_RestorePostgres(benchmark::State& state)
{
    if (!haveServer())
        return state.SkipWithError("no PostgreSQL server");
    const QString work = QStringLiteral("storvane_backup_work");
    // The shop is made (on a connection of that name) before this one opens.
    const QString shop = pgShop();
    copyServerDatabase(shop, work);
    Open o(benchPgParams(work));
    DatabaseBackup::backupTo(*o.c, target("backup.bak"));
    for (auto _ : state)
        DatabaseBackup::restoreFrom(*o.c, target("backup.bak"));
}

void BM_RestorePostgresByHand(benchmark::State& state)
{
    if (!haveServer())
        return state.SkipWithError("no PostgreSQL server");
    const ConnectionParams p = benchPgParams(QStringLiteral("storvane_backup_work"));
    runTool(QStringLiteral("pg_dump"), pgArgs(benchPgParams(pgShop())) << QStringLiteral("-Fc") << QStringLiteral("-f") << target("backup-hand.bak") << pgShop(), state);
    for (auto _ : state)
        runTool(QStringLiteral("pg_restore"), pgArgs(p) << QStringLiteral("--single-transaction") << QStringLiteral("--clean") << QStringLiteral("--if-exists")
                                                    << QStringLiteral("--no-owner") << QStringLiteral("-d") << p.database << target("backup-hand.bak"),
                state);
}

// A backup of an older schema (STORVANE_BENCH_OLDER_BACKUP_SQLITE, a file;
// STORVANE_BENCH_OLDER_BACKUP_DUMP, a dump of the server's shop), restored
// as the program does: upgraded on a copy of its own before the live
// database is replaced.
void BM_RestoreOlderSqlite(benchmark::State& state)
{
    const QString older = qEnvironmentVariable("STORVANE_BENCH_OLDER_BACKUP_SQLITE");
    if (older.isEmpty())
        return state.SkipWithError("STORVANE_BENCH_OLDER_BACKUP_SQLITE not set");
    const QString work = target("restore-work.db");
    QFile::remove(work);
    QFile::copy(sqliteShop(), work);
    Open o(ConnectionParams::sqlite(work));
    for (auto _ : state)
        DatabaseBackup::restoreFrom(*o.c, older);
}

void BM_RestoreOlderPostgres(benchmark::State& state)
{
    const QString older = qEnvironmentVariable("STORVANE_BENCH_OLDER_BACKUP_DUMP");
    if (!haveServer() || older.isEmpty())
        return state.SkipWithError("no server or STORVANE_BENCH_OLDER_BACKUP_DUMP not set");
    const QString work = QStringLiteral("storvane_backup_work");
    const QString shop = pgShop();
    copyServerDatabase(shop, work);
    Open o(benchPgParams(work));
    for (auto _ : state)
        DatabaseBackup::restoreFrom(*o.c, older);
}

} // namespace

BENCHMARK(BM_BackupSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BackupSqliteByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreSqliteByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BackupPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_BackupPostgresByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestorePostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestorePostgresByHand)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreOlderSqlite)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_RestoreOlderPostgres)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

int main(int argc, char** argv)
{
    return runBenchmarks(argc, argv, [] {});
}
