#include "connection.h"

#include "charactertokens.h"

#include "dbfailure.h"
#include "inlinedstatement.h"
#include "privatefile.h"
#include "statementbound.h"
#include "textfold.h"

#include <QSqlDriver>
#include <QSqlField>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QStringList>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QUuid>

#include <algorithm>

#include <QFileInfo>

#include <libpq-fe.h>
#include <sqlite3.h>
#include <poll.h>
#include <sys/socket.h>

void ConnectionCut::cut()
{
    const std::lock_guard lock(mutex_);
    if (socket_ >= 0 && !cut_)
        ::shutdown(socket_, SHUT_RDWR);
    cut_ = socket_ >= 0;
}

bool ConnectionCut::wasCut() const
{
    const std::lock_guard lock(mutex_);
    return cut_;
}

bool ConnectionCut::silent() const
{
    const std::lock_guard lock(mutex_);
    if (socket_ < 0 || cut_)
        return false;
    pollfd p{socket_, POLLIN, 0};
    return ::poll(&p, 1, 0) == 0;
}

void ConnectionCut::attach(int socket)
{
    const std::lock_guard lock(mutex_);
    socket_ = socket;
    cut_ = false;
}

void ConnectionCut::detach()
{
    const std::lock_guard lock(mutex_);
    socket_ = -1;
}

ConnectionParams ConnectionParams::postgres(const QString& server, const QString& database,
                                            const QString& user, const QString& password)
{
    ConnectionParams p;
    p.type = Type::Postgres;
    p.database = database;
    p.user = user;
    p.password = password;
    const int colon = server.lastIndexOf(QLatin1Char(':'));
    if (colon > 0 && !server.startsWith(QLatin1Char('/'))) {
        p.host = server.left(colon);
        p.port = server.mid(colon + 1).toInt();
    } else {
        p.host = server;
    }
    return p;
}

ConnectionParams ConnectionParams::sqlite(const QString& path)
{
    ConnectionParams p;
    p.type = Type::Sqlite;
    p.database = path;
    return p;
}

ConnectionParams ConnectionParams::odbc(const QString& dsn, const QString& user, const QString& password)
{
    ConnectionParams p;
    p.type = Type::Odbc;
    p.database = dsn;
    p.user = user;
    p.password = password;
    return p;
}

Connection::Connection(QString connectionName)
    : name_(connectionName.isEmpty() ? QUuid::createUuid().toString(QUuid::WithoutBraces)
                                     : std::move(connectionName)),
      dialect_(Dialect::create(Dialect::Kind::Sqlite))
{
}

Connection::~Connection()
{
    close();
    QSqlDatabase::removeDatabase(name_);
}

QString Connection::localFile() const
{
    const QString& file = params_.database;
    if (params_.type != ConnectionParams::Type::Sqlite || file.isEmpty() || file == QLatin1String(":memory:")
        || file.startsWith(QLatin1String("file:")))
        return {};
    return file;
}

DbError Connection::failure(const QSqlError& e, const QString& sql)
{
    // Cut short on purpose: the caller expects it, nothing to log.
    if (StatementBound::abandoned(e))
        return DbError(QStringLiteral("The database took longer than allowed and was stopped."), DbFailure::Busy);
    DbError error = DbFailures::translate(e, sql, name_, localFile());
    if (error.kind() == DbFailure::ConnectionLost && params_.type != ConnectionParams::Type::Sqlite && lostHandler_)
        lostHandler_();
    return error;
}

ServerWatch::Waiting Connection::waiting() const
{
    ++roundTrips_;
    if (watch_)
        return watch_->waiting();
    return ServerWatch::Waiting();
}

void Connection::used() const
{
    if (beforeUse_)
        std::exchange(beforeUse_, {})();
}

void* Connection::serverHandle() const
{
    if (params_.type != ConnectionParams::Type::Postgres || !isOpen())
        return nullptr;
    const QVariant handle = QSqlDatabase::database(name_, false).driver()->handle();
    // Qt names the type after libpq's struct.
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

bool Connection::statementBeingRead() const
{
    // A write not finished by its caller stays active, with no rows to come.
    const auto reading = [](const QSqlQuery& q) { return q.isActive() && q.isSelect(); };
    return std::any_of(cache_.cbegin(), cache_.cend(), [&](const Cached& c) { return reading(*c.query); })
        || std::any_of(once_.cbegin(), once_.cend(), [&](const auto& q) { return reading(*q); });
}

void Connection::open(const ConnectionParams& params)
{
    close();
    params_ = params;
    QString driver;
    switch (params.type) {
    case ConnectionParams::Type::Sqlite: driver = QStringLiteral("QSQLITE"); break;
    case ConnectionParams::Type::Postgres: driver = QStringLiteral("QPSQL"); break;
    case ConnectionParams::Type::Odbc: driver = QStringLiteral("QODBC"); break;
    }
    if (!QSqlDatabase::isDriverAvailable(driver))
        throw DbError(QStringLiteral("The database driver %1 is not installed.").arg(driver));

    QSqlDatabase db = QSqlDatabase::contains(name_) ? QSqlDatabase::database(name_, false)
                                                    : QSqlDatabase::addDatabase(driver, name_);
    if (db.driverName() != driver) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name_);
        db = QSqlDatabase::addDatabase(driver, name_);
    }
    db.setDatabaseName(params.database);
    if (params.type == ConnectionParams::Type::Postgres) {
        db.setHostName(params.host);
        db.setPort(params.port);
        db.setUserName(params.user);
        db.setPassword(params.password);
        // Without these a pulled cable leaves a statement waiting until the
        // operating system gives the connection up, a quarter of an hour:
        // keepalives find an idle connection dead within about 10 s, the
        // user timeout one whose data goes unanswered.
        db.setConnectOptions(QStringLiteral("connect_timeout=%1;keepalives=1;keepalives_idle=4;keepalives_interval=2;"
                                            "keepalives_count=3;tcp_user_timeout=%2")
                                 .arg(params.connectTimeoutSeconds)
                                 .arg(ConnectionParams::UnansweredDataMs));
    } else if (params.type == ConnectionParams::Type::Odbc) {
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(params.connectTimeoutSeconds));
    } else {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(params.sqliteBusyMs));
        // SQLite would create a missing file readable by everyone; its
        // journal files take the database file's mode.
        const QString& file = params.database;
        if (!file.isEmpty() && file != QLatin1String(":memory:") && !file.startsWith(QLatin1String("file:"))) {
            PrivateFile::create(file);
            PrivateFile::restrict(file);
        }
    }
    if (!db.open()) {
        // Not a lost connection: whoever opens it is told.
        const DbError e = DbFailures::translate(db.lastError(), {}, name_, localFile());
        if (!localFile().isEmpty() || e.kind() == DbFailure::Damaged || e.kind() == DbFailure::ReadOnly
            || e.kind() == DbFailure::DiskFull)
            throw e;
        // A server that answered and refused the login is no network fault.
        if (db.lastError().text().contains(QLatin1String("password authentication failed"))
            || db.lastError().text().contains(QLatin1String("no password supplied")))
            throw DbError(QStringLiteral("The server refused the user name or the password. Check them and try again."));
        throw DbError(QStringLiteral("The database cannot be opened. Check that the server is running and reachable "
                                     "and that the database name, the user and the password are right."),
                      DbFailure::ConnectionLost);
    }

    Dialect::Kind kind = Dialect::Kind::Sqlite;
    if (params.type == ConnectionParams::Type::Postgres) {
        kind = Dialect::Kind::Postgres;
    } else if (params.type == ConnectionParams::Type::Odbc) {
        // The DSN may lead to either engine; ask it.
        QSqlQuery probe(db);
        kind = probe.exec(QStringLiteral("SELECT sqlite_version()")) ? Dialect::Kind::Sqlite
                                                                     : Dialect::Kind::Postgres;
    }
    QSqlQuery setup(db);
    QString foldCollation;
    if (kind == Dialect::Kind::Postgres) {
        // The session's settings and whether the server folds text under
        // ICU, in one round trip. A statement is planned for the values it
        // runs with: after a few runs the server would otherwise keep one
        // plan for every value, and for a search that plan reads the whole
        // table for a text most rows hold, or in key order for one that none
        // holds. Planning a statement again costs a fraction of a
        // millisecond. A server too old for that setting goes without it.
        // Asked by the server's version rather than through its catalog: a
        // new session's first query of a catalog table costs more than the
        // rest of its settings (several milliseconds at every login).
        const auto* pg = static_cast<PGconn*>(serverHandle());
        const int version = pg ? PQserverVersion(pg) : 0;
        const QString planning = version >= 120000 ? QStringLiteral("set_config('plan_cache_mode', 'force_custom_plan', false)")
                                                   : QStringLiteral("NULL");
        const QString icu = version >= 130000 ? QStringLiteral("to_regcollation('\"und-x-icu\"') IS NOT NULL")
                                              : QStringLiteral("EXISTS (SELECT 1 FROM pg_collation WHERE collname = 'und-x-icu')");
        if (setup.exec(QStringLiteral("SELECT set_config('statement_timeout', '%1', false), "
                                      "set_config('client_min_messages', 'warning', false), %2, %3")
                           .arg(params.statementTimeoutSeconds * 1000)
                           .arg(planning, icu))
            && setup.next() && setup.value(3).toBool())
            foldCollation = QStringLiteral("und-x-icu");
        setup.finish();
    } else {
        setup.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        // A commit syncs the write-ahead log alone, once, instead of the
        // rollback journal and the database file: a scanned line is stored
        // in about a millisecond, as durably as before.
        setup.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        setup.exec(QStringLiteral("PRAGMA synchronous = FULL"));
        if (params.type == ConnectionParams::Type::Sqlite && !registerSqliteTextFolding(db))
            throw DbError(QStringLiteral("The SQLite database driver cannot be prepared for searching. "
                                         "Reinstall the program."));
    }
    dialect_ = Dialect::create(kind, foldCollation);
    if (params.type == ConnectionParams::Type::Sqlite) {
        const QVariant handle = db.driver()->handle();
        if (qstrcmp(handle.typeName(), "sqlite3*") == 0)
            if (sqlite3* h = *static_cast<sqlite3* const*>(handle.constData())) {
                sqliteRows_ = std::make_unique<SqliteRows>(h);
                if (!CharacterTokens::registerFunction(h))
                    throw DbError(QStringLiteral("The SQLite database driver cannot be prepared for searching. "
                                                 "Reinstall the program."));
            }
    }
    if (auto* pg = static_cast<PGconn*>(serverHandle())) {
        cut_->attach(PQsocket(pg));
        watch_ = std::make_unique<ServerWatch>(params_, PQbackendPID(pg), cut_);
    }
}

void Connection::close()
{
    used();
    watch_.reset();
    cut_->detach();
    for (const Cached& c : std::as_const(cache_))
        delete c.query;
    cache_.clear();
    once_.clear();
    seen_.clear();
    // Its statements are finalized before the handle closes.
    sqliteRows_.reset();
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            if (depth_ > 0)
                db.rollback();
            db.close();
        }
    }
    depth_ = 0;
    levels_.clear();
    spoiled_ = -1;
    held_.clear();
    laterSync_ = false;
}

bool Connection::isOpen() const
{
    return QSqlDatabase::contains(name_) && QSqlDatabase::database(name_, false).isOpen();
}

const Dialect& Connection::dialect() const
{
    return *dialect_;
}

QSqlDatabase Connection::database() const
{
    used();
    return QSqlDatabase::database(name_, false);
}

const TableDef& Connection::table(const QString& anyCase) const
{
    const TableDef* t = catalog_.table(anyCase);
    if (!t)
        throw DbError(QStringLiteral("Table \"%1\" does not exist.").arg(anyCase));
    return *t;
}

DbError Connection::closed()
{
    // A server connection that broke reads as closed to the driver.
    if (params_.type != ConnectionParams::Type::Sqlite && lostHandler_)
        lostHandler_();
    return DbError(DbFailures::message(DbFailure::ConnectionLost), DbFailure::ConnectionLost);
}

QSqlQuery& Connection::prepared(const QString& sql)
{
    if (!isOpen())
        throw closed();
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        it->lastUse = ++tick_;
        return *it->query;
    }
    auto* q = new QSqlQuery(database());
    q->setForwardOnly(true);
    bool prepared;
    {
        const auto wait = waiting();
        prepared = q->prepare(sql);
    }
    if (!prepared) {
        const QSqlError err = q->lastError();
        delete q;
        throw failure(err, sql);
    }
    if (cache_.size() >= CacheLimit)
        trimCache();
    Cached entry;
    entry.query = q;
    entry.lastUse = ++tick_;
    cache_.insert(sql, entry);
    return *q;
}

void Connection::trimCache()
{
    // Only statements nobody is reading may go: an active one may be held by
    // a caller that runs other statements between its rows.
    QList<std::pair<quint64, QString>> idle;
    for (auto it = cache_.cbegin(); it != cache_.cend(); ++it)
        if (!it->query->isActive())
            idle.append({it->lastUse, it.key()});
    std::sort(idle.begin(), idle.end());
    const qsizetype drop = std::min<qsizetype>(idle.size(), CacheLimit / 2);
    for (qsizetype i = 0; i < drop; ++i)
        delete cache_.take(idle[i].second).query;
}

namespace {

// The values of a prepared statement, as its driver reads them when it runs.
// QSqlQuery::bindValue(int) formats a placeholder name for every value it
// binds, which cost a posting's writes more than their binding: the list is
// filled directly instead, as the positional bindValue() would leave it.
struct BoundValues : QSqlResult {
    static QVariantList& of(const QSqlQuery& q)
    {
        using Values = QVariantList& (QSqlResult::*)() const;
        constexpr Values values = &BoundValues::boundValues;
        return (q.result()->*values)();
    }
};

void bindAll(QSqlQuery& q, const QVariantList& params, const Dialect& dialect)
{
#if QT_VERSION < QT_VERSION_CHECK(6, 6, 0)
    QVariantList& values = BoundValues::of(q);
    values.resize(params.size());
    for (qsizetype i = 0; i < params.size(); ++i)
        values[i] = dialect.bindable(params.at(i));
#else
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, dialect.bindable(params.at(i)));
#endif
}

} // namespace

QSqlQuery* Connection::runOnce(const QString& sql, const QVariantList& params)
{
    // A long text (many rows written at once) is prepared at once: it is
    // most often run again, and the texts remembered stay small.
    constexpr qsizetype LongText = 4096;
    if (params_.type != ConnectionParams::Type::Postgres || sql.size() > LongText || cache_.contains(sql) || !isOpen())
        return nullptr;
    if (seen_.size() >= SeenLimit)
        seen_.clear();
    if (seen_.contains(sql))
        return nullptr;
    seen_.insert(sql);
    QVariantList bound;
    bound.reserve(params.size());
    for (const QVariant& p : params)
        bound << dialect_->bindable(p);
    QSqlDatabase db = database();
    const std::optional<QString> text = inlinedStatement(sql, bound, *db.driver());
    if (!text)
        return nullptr;
    // The ones finished by their callers go.
    std::erase_if(once_, [](const auto& q) { return !q->isActive(); });
    auto q = std::make_unique<QSqlQuery>(db);
    q->setForwardOnly(true);
    ++counts_.statements;
    bool done;
    {
        const auto wait = waiting();
        done = q->exec(*text);
    }
    if (!done) {
        const QSqlError err = q->lastError();
        throw failure(err, sql);
    }
    return once_.emplace_back(std::move(q)).get();
}

QSqlQuery& Connection::exec(const QString& sql, const QVariantList& params)
{
    used();
    for (const QVariant& p : params)
        refuseNul(p);
    if (QSqlQuery* once = runOnce(sql, params))
        return *once;
    QSqlQuery& q = prepared(sql);
    q.finish();
    ++counts_.statements;
    bindAll(q, params, *dialect_);
    bool done;
    {
        const auto wait = waiting();
        done = q.exec();
    }
    if (!done) {
        const QSqlError err = q.lastError();
        q.finish();
        throw failure(err, sql);
    }
    return q;
}

void Connection::readRows(const QString& sql, const QVariantList& params, int columns, const SqliteRows::Row& row,
                          int atMost)
{
    if (sqliteRows_ && !isOpen()) {
        sqliteRows_->driverClosed();
        sqliteRows_.reset();
    }
    QVariantList bound;
    if (sqliteRows_) {
        bound.reserve(params.size());
        for (const QVariant& p : params)
            bound << dialect().bindable(p);
    }
    if (!sqliteRows_ || !SqliteRows::bindsAsDriver(bound)) {
        // Read whole before any row is handed on: a handler may run
        // statements, the same one too, and a server's rows are streamed.
        QSqlQuery& q = exec(sql, params);
        std::vector<std::vector<QVariant>> rows;
        for (int read = 0; atMost < 0 || read < atMost; ++read) {
            if (!q.next()) {
                // A row that failed ends the rows as the last one does: the
                // rows after it would be lost without a word.
                const QSqlError err = q.lastError();
                if (err.isValid()) {
                    q.finish();
                    throw failure(err, sql);
                }
                break;
            }
            const int n = columns < 0 ? q.record().count() : columns;
            std::vector<QVariant>& values = rows.emplace_back(n);
            for (int i = 0; i < n; ++i)
                values[i] = q.value(i);
        }
        q.finish();
        for (std::vector<QVariant>& values : rows)
            row(values);
        return;
    }
    used();
    for (const QVariant& p : bound)
        refuseNul(p);
    ++counts_.statements;
    ++roundTrips_;
    if (const auto error = sqliteRows_->read(sql, bound, columns, row, atMost))
        throw failure(*error, sql);
}

void Connection::execDirect(const QString& sql)
{
    // Whatever it writes is not worked out.
    held_.clear();
    ++counts_.statements;
    QSqlQuery q(database());
    const auto wait = waiting();
    if (!q.exec(sql))
        throw failure(q.lastError(), sql);
}

template <typename Run>
void Connection::writing(const QString& sql, Run&& run)
{
    ++writeCount_;
    if (failCountdown_ > 0 && --failCountdown_ == 0)
        throw DbError(QStringLiteral("Simulated write failure."));
    if (depth_ == 0) {
        refuseMovedFile();
        ++counts_.commits;
    }
    run();
    noteWrite(sql);
    if (depth_ == 0)
        announce();
}

QSqlQuery& Connection::execWrite(const QString& sql, const QVariantList& params)
{
    QSqlQuery* q = nullptr;
    writing(sql, [&] { q = &exec(sql, params); });
    return *q;
}

void Connection::execWriteOnly(const QString& sql, const QVariantList& params)
{
    writing(sql, [&] {
        if (sqliteRows_)
            readRows(sql, params, 0, [](std::vector<QVariant>&) {});
        else
            exec(sql, params).finish();
    });
}

void Connection::noteWrite(const QString& sql)
{
    // Worked out once per statement text while the catalog stays as it was:
    // a posting runs the same few statements many times.
    const auto cached = cache_.find(sql);
    if (cached != cache_.end() && cached->writtenFor == catalog_.changes()) {
        forgetHeld(cached->written);
        if (!cached->written.isEmpty())
            written_.insert(cached->written);
        return;
    }
    // The table a data statement writes: INSERT INTO t, UPDATE t, DELETE FROM t.
    static const QRegularExpression target(
        QStringLiteral("^\\s*(?:INSERT\\s+INTO|UPDATE|DELETE\\s+FROM)\\s+(\"(?:[^\"]|\"\")+\"|[^\\s(]+)"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = target.match(sql);
    QString table;
    if (m.hasMatch()) {
        QString name = m.captured(1);
        if (name.startsWith(QLatin1Char('"')))
            name = name.mid(1, name.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        const TableDef* t = catalog_.table(name);
        table = t ? t->name : name;
    }
    if (cached != cache_.end()) {
        cached->written = table;
        cached->writtenFor = catalog_.changes();
    }
    forgetHeld(table);
    if (!table.isEmpty())
        written_.insert(table);
}

bool Connection::holds(const QString& table, const QString& fact) const
{
    const auto it = held_.constFind(table);
    return depth_ > 0 && it != held_.cend() && it->contains(fact);
}

void Connection::noteHeld(const QString& table, const QString& fact)
{
    if (depth_ > 0)
        held_[table].insert(fact, depth_);
}

void Connection::forgetHeld(const QString& table)
{
    // A write whose table is not known may have written any.
    if (table.isEmpty())
        held_.clear();
    else
        held_.remove(table);
}

// What was noted inside savepoints deeper than depth: kept for the enclosing
// level when they are released, forgotten when they are rolled back.
void Connection::forgetHeldAbove(int depth, bool keep)
{
    if (depth == 0) {
        held_.clear();
        return;
    }
    for (auto& facts : held_)
        for (auto it = facts.begin(); it != facts.end();) {
            if (it.value() <= depth) {
                ++it;
            } else if (keep) {
                it.value() = depth;
                ++it;
            } else {
                it = facts.erase(it);
            }
        }
}

void Connection::announce()
{
    if (written_.isEmpty())
        return;
    const QSet<QString> tables = std::exchange(written_, {});
    // A listener may unsubscribe (or subscribe) while it is told.
    const QHash<int, TablesChanged> listeners = listeners_;
    for (auto it = listeners.cbegin(); it != listeners.cend(); ++it) {
        if (!listeners_.contains(it.key()))
            continue;
        // The writes are committed: a listener that fails to refresh must not
        // make its caller believe they were not.
        try {
            it.value()(tables);
        } catch (const std::exception& e) {
            qWarning("refresh after a commit failed: %s", e.what());
        }
    }
}

int Connection::subscribe(TablesChanged listener)
{
    const int id = nextListener_++;
    listeners_.insert(id, std::move(listener));
    return id;
}

void Connection::unsubscribe(int id)
{
    listeners_.remove(id);
}

void Connection::refuseNul(const QVariant& value)
{
    // SQLite reads a text only up to a NUL (a search for it finds every row)
    // and PostgreSQL refuses the statement; neither can keep one.
    if (value.typeId() == QMetaType::QString && value.toString().contains(QChar(0)))
        throw DbError(DbFailures::message(DbFailure::BadText), DbFailure::BadText);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    QVariant v;
    readRows(sql, params, 1, [&v](std::vector<QVariant>& row) { v = std::move(row[0]); }, 1);
    return v;
}

bool Connection::tableExists(const QString& canonical) const
{
    const QString folded = dialect_->foldIdentifier(canonical);
    const QSqlDatabase db = database();
    const auto wait = waiting();
    if (params_.type == ConnectionParams::Type::Postgres) {
        // The one name asked for: the driver's list of every table and view
        // costs several statements, each sending all their names.
        const auto literal = [&db](const QString& text) {
            QSqlField f(QString(), QMetaType(QMetaType::QString));
            f.setValue(text);
            return db.driver()->formatValue(f);
        };
        // The name as written, beside the dialect's folded spelling.
        const auto quoted = [](QString name) { return QLatin1Char('"') + name.replace(QLatin1Char('"'), QStringLiteral("\"\"")) + QLatin1Char('"'); };
        QSqlQuery q(db);
        q.setForwardOnly(true);
        // Looked up by its name as written (the catalog's own index, no
        // scan): a new session's first look into its catalog costs
        // milliseconds at each login. Only a table that is not there so is
        // looked for in any letter case.
        if (q.exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_class WHERE oid IN (to_regclass(%1), to_regclass(%2)) "
                                  "AND relkind IN ('r', 'v', 'm', 'p', 'f')")
                       .arg(literal(dialect_->quote(canonical)), literal(quoted(canonical))))
            && q.next())
            return true;
        return q.exec(QStringLiteral("SELECT 1 FROM pg_catalog.pg_class WHERE (relname = %1 OR lower(relname) = lower(%2)) "
                                     "AND relkind IN ('r', 'v', 'm', 'p', 'f') AND pg_catalog.pg_table_is_visible(oid) "
                                     "LIMIT 1")
                          .arg(literal(folded), literal(canonical)))
            && q.next();
    }
    const QStringList names = db.tables(QSql::AllTables);
    return names.contains(folded) || names.contains(canonical, Qt::CaseInsensitive);
}

void Connection::createMissingTables()
{
    Transaction tx(*this);
    for (const TableDef* t : catalog_.tables())
        if (!tableExists(t->name))
            createTable(*t);
    createSearchIndexes();
    tx.commit();
}

void Connection::addMissingSchema(const ShapeProgress& progress)
{
    Transaction tx(*this);
    const QList<const TableDef*> tables = catalog_.tables();
    int done = 0;
    for (const TableDef* t : tables) {
        if (progress.tables)
            progress.tables(done++, int(tables.size()));
        if (!tableExists(t->name)) {
            createTable(*t);
            continue;
        }
        if (t->isView) {
            // A view holds no rows: it is made again from its current text.
            runDdl(QStringLiteral("DROP VIEW %1").arg(quote(t->name)), t->name);
            createTable(*t);
            continue;
        }
        const QStringList have = existingColumns(t->name);
        for (const ColumnDef& col : t->columns) {
            const QString folded = dialect_->foldIdentifier(col.name);
            if (!have.contains(folded, Qt::CaseInsensitive))
                runDdl(dialect_->addColumnSql(*t, col), t->name);
        }
        for (const QString& sql : dialect_->createIndexSql(*t))
            runDdl(sql, t->name);
    }
    if (progress.tables)
        progress.tables(done, int(tables.size()));
    createSearchIndexes(progress);
    tx.commit();
}

void Connection::addUniqueIndexes(const ShapeProgress& progress)
{
    Transaction tx(*this);
    const QList<const TableDef*> tables = catalog_.tables();
    int done = 0;
    for (const TableDef* t : tables) {
        if (progress.tables)
            progress.tables(done++, int(tables.size()));
        if (!t->isView && tableExists(t->name))
            for (const QString& sql : dialect_->createUniqueIndexSql(*t))
                runDdl(sql, t->name);
    }
    if (progress.tables)
        progress.tables(done, int(tables.size()));
    tx.commit();
}

void Connection::fillSearchIndex(const TableDef& t, const Dialect::SearchIndexFill& fill, const ShapeProgress& progress)
{
    if (scalar(fill.unfilled).isNull())
        return;
    // A range of keys at a time: each reports how far the fill has come.
    constexpr int Rows = 5000;
    const QString table = quote(t.name);
    const QString key = quote(t.key);
    const qint64 total = scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
    const QString last = QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ? ORDER BY %1 LIMIT 1 OFFSET %3").arg(key, table).arg(Rows - 1);
    const QString next = QStringLiteral("SELECT MIN(%1) FROM %2 WHERE %1 > ?").arg(key, table);
    qint64 done = 0;
    if (progress.searchIndex)
        progress.searchIndex(t.name, done, total);
    QVariant from = scalar(QStringLiteral("SELECT MIN(%1) FROM %2").arg(key, table));
    while (!from.isNull()) {
        QVariant to = scalar(last, {from});
        if (to.isNull())
            to = scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(key, table));
        // As the index's other statements: the index's own making, not a
        // write of the shop's data.
        QSqlQuery q(database());
        const auto wait = waiting();
        if (!q.prepare(fill.fill))
            throw failure(q.lastError(), fill.fill);
        q.addBindValue(from);
        q.addBindValue(to);
        if (!q.exec())
            throw failure(q.lastError(), fill.fill);
        done = std::min(total, done + Rows);
        from = scalar(next, {to});
        if (progress.searchIndex)
            progress.searchIndex(t.name, from.isNull() ? total : done, total);
    }
}

void Connection::createSearchIndexes(const ShapeProgress& progress)
{
    // A search index the engine cannot make leaves the search reading the
    // whole table; the rest stands.
    for (const TableDef* t : catalog_.tables()) {
        const QStringList statements = dialect_->createSearchIndexSql(*t);
        if (statements.isEmpty())
            continue;
        try {
            Transaction search(*this);
            for (const QString& sql : statements) {
                QSqlQuery q(database());
                const auto wait = waiting();
                if (!q.exec(sql))
                    throw failure(q.lastError(), sql);
            }
            for (const Dialect::SearchIndexFill& fill : dialect_->searchIndexFillSql(*t))
                fillSearchIndex(*t, fill, progress);
            search.commit();
        } catch (const DbError&) {
        }
    }
    searchReady_.clear();
}

void Connection::createTable(const TableDef& t)
{
    runDdl(dialect_->createTableSql(t), t.name);
    for (const QString& sql : dialect_->createIndexSql(t) + dialect_->createUniqueIndexSql(t))
        runDdl(sql, t.name);
}

void Connection::runDdl(const QString& sql, const QString& table)
{
    QSqlQuery q(database());
    const auto wait = waiting();
    if (!q.exec(sql)) {
        const DbError e = failure(q.lastError(), sql);
        throw DbError(QStringLiteral("The table \"%1\" cannot be brought up to date. %2").arg(table, e.message()), e.kind());
    }
}

QStringList Connection::existingColumns(const QString& canonical) const
{
    const QSqlDatabase db = database();
    const auto wait = waiting();
    const QSqlRecord rec = db.record(dialect_->foldIdentifier(canonical));
    QStringList out;
    for (int i = 0; i < rec.count(); ++i)
        out << rec.fieldName(i);
    return out;
}

void Connection::lockTables(const QStringList& tables)
{
    QStringList quoted;
    for (const QString& t : tables)
        quoted << quote(table(t).name);
    const QString sql = dialect_->lockTablesSql(quoted);
    if (sql.isEmpty())
        return;
    // Not a statement the server prepares.
    QSqlQuery q(database());
    const auto wait = waiting();
    if (!q.exec(sql))
        throw failure(q.lastError(), sql);
}

bool Connection::searchIndexReady(const TableDef& table)
{
    const QString proof = dialect_->searchIndexTable(table);
    if (proof.isEmpty())
        return false;
    auto it = searchReady_.find(proof);
    if (it == searchReady_.end())
        it = searchReady_.insert(proof, tableExists(proof));
    return *it;
}

void Connection::refuseMovedFile()
{
    if (localFile().isEmpty())
        return;
    const QVariant handle = database().driver()->handle();
    if (qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return;
    sqlite3* h = *static_cast<sqlite3* const*>(handle.constData());
    int moved = 0;
    if (!h || sqlite3_file_control(h, "main", SQLITE_FCNTL_HAS_MOVED, &moved) != SQLITE_OK || !moved)
        return;
    // Whatever is written now goes into a file nobody can find again, and is
    // gone when the program ends. What the program still holds is copied out
    // once, beside where the file was, so that nothing stored is lost.
    const QString file = localFile();
    if (rescued_.isEmpty()) {
        for (int n = 1; n <= 9 && rescued_.isEmpty(); ++n) {
            const QString copy = file + (n == 1 ? QStringLiteral(".recovered") : QStringLiteral(".recovered%1").arg(n));
            if (QFileInfo::exists(copy))
                continue;
            // Made empty first, so that it is the owner's only, like the file.
            QSqlQuery q(database());
            if (PrivateFile::create(copy) && q.prepare(QStringLiteral("VACUUM INTO ?"))) {
                q.addBindValue(copy);
                if (q.exec())
                    rescued_ = copy;
            }
            break;
        }
    }
    QString text = DbFailures::fileMessage(DbFailure::FileMoved, file);
    if (!rescued_.isEmpty())
        text += QStringLiteral(" Everything stored until now was saved as %1: it can take the file's place.")
                    .arg(DbFailures::where(rescued_));
    throw DbError(text, DbFailure::FileMoved);
}

Transaction Connection::transaction(CommitSync sync, Nesting nesting)
{
    return Transaction(*this, sync, nesting);
}

int Connection::undoableLevel() const
{
    int level = depth_ - 1;
    while (level > 0 && levels_[size_t(level)].joined)
        --level;
    return level;
}

void Connection::whenUndone(std::function<void()> undone)
{
    if (depth_ == 0) {
        undone();
        return;
    }
    levels_[size_t(undoableLevel())].whenUndone.push_back(std::move(undone));
}

void Connection::begin(CommitSync sync, Nesting nesting)
{
    if (!isOpen())
        throw closed();
    const bool whole = nesting == Nesting::Whole;
    if (depth_ > 0 && whole && levels_.back().whole) {
        // Its failure rolls back the work it joins: no savepoint to wait for.
        levels_.push_back(Level{true, true, {}});
        ++depth_;
        return;
    }
    QSqlDatabase db = database();
    const auto wait = waiting();
    if (depth_ == 0) {
        refuseMovedFile();
        endLaterSync();  // left over from a commit that failed
        const Dialect::LaterSync later = sync == CommitSync::WithNextCommit ? dialect_->laterSyncSql() : Dialect::LaterSync{};
        for (const QString& sql : later.before)
            execDirect(sql);
        laterSync_ = sync == CommitSync::WithNextCommit;
        if (const auto err = beginWriting(db)) {
            endLaterSync();
            throw failure(*err, QStringLiteral("BEGIN"));
        }
        try {
            for (const QString& sql : later.inside)
                execDirect(sql);
        } catch (const DbError&) {
            db.rollback();
            endLaterSync();
            throw;
        }
    } else {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SAVEPOINT sv_%1").arg(depth_)))
            throw failure(q.lastError(), q.lastQuery());
    }
    levels_.push_back(Level{false, whole, {}});
    ++depth_;
}

std::optional<QSqlError> Connection::beginWriting(QSqlDatabase& db)
{
    if (params_.type != ConnectionParams::Type::Sqlite) {
        if (db.transaction())
            return std::nullopt;
        return db.lastError();
    }
    // Every transaction of the program writes. Begun deferred, one that read
    // first could not take the write lock once another workstation had
    // written since, and was refused at once, waiting for nothing; begun
    // immediately it waits for the lock (up to the busy timeout) before it
    // reads anything. Reads outside a transaction take no lock.
    QSqlQuery begin(db);
    if (begin.exec(QStringLiteral("BEGIN IMMEDIATE")))
        return std::nullopt;
    return begin.lastError();
}

void Connection::commit()
{
    if (levels_.back().joined) {
        levels_.pop_back();
        --depth_;
        forgetHeldAbove(depth_, true);
        return;
    }
    if (spoiled_ == depth_ - 1) {
        // A failure inside was caught and the work went on: what it left
        // half done is not committed.
        rollback();
        throw DbError(QStringLiteral("A step of this work failed, so none of it was stored."));
    }
    QSqlDatabase db = database();
    std::vector<std::function<void()>> undone = std::move(levels_.back().whenUndone);
    levels_.pop_back();
    --depth_;
    forgetHeldAbove(depth_, true);
    // Work released into the level around it is undone with that level.
    if (depth_ > 0)
        for (auto& f : undone)
            levels_[size_t(undoableLevel())].whenUndone.push_back(std::move(f));
    if (depth_ == 0) {
        ++counts_.commits;
        if (beforeCommit_)
            std::exchange(beforeCommit_, {})();
        bool committed;
        {
            const auto wait = waiting();
            committed = db.commit();
        }
        endLaterSync();
        if (!committed) {
            const QSqlError err = db.lastError();
            written_.clear();
            const DbError e = failure(err, QStringLiteral("COMMIT"));
            // A server may have stored the work before the line went down.
            if (e.kind() == DbFailure::ConnectionLost && params_.type != ConnectionParams::Type::Sqlite)
                throw CommitUnknown(e.message(), e.kind());
            db.rollback();
            endLaterSync();
            throw e;
        }
        announce();
    } else {
        QSqlQuery q(db);
        const auto wait = waiting();
        if (!q.exec(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(depth_)))
            throw failure(q.lastError(), q.lastQuery());
    }
}

void Connection::rollback()
{
    if (depth_ == 0)
        return;
    Level level = std::move(levels_.back());
    levels_.pop_back();
    --depth_;
    forgetHeldAbove(depth_, false);
    if (level.joined) {
        // Undone with the level it joined, which nothing may commit now.
        const int undoable = undoableLevel();
        spoiled_ = spoiled_ < 0 ? undoable : std::min(spoiled_, undoable);
        for (auto& f : level.whenUndone)
            levels_[size_t(undoable)].whenUndone.push_back(std::move(f));
        return;
    }
    if (spoiled_ >= depth_)
        spoiled_ = -1;
    const auto runUndone = qScopeGuard([&level] {
        for (const auto& f : level.whenUndone) {
            try {
                f();
            } catch (const std::exception& e) {
                qWarning("reading again after a rollback failed: %s", e.what());
            }
        }
    });
    QSqlDatabase db = database();
    // Statements still holding read cursors would keep SQLite from rolling back.
    for (const Cached& c : std::as_const(cache_))
        c.query->finish();
    for (const auto& q : once_)
        q->finish();
    const auto wait = waiting();
    if (depth_ == 0) {
        db.rollback();
        written_.clear();
        endLaterSync();
    } else {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sv_%1").arg(depth_));
        ++roundTrips_;
        q.exec(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(depth_));
    }
}

void Connection::endLaterSync()
{
    if (!laterSync_)
        return;
    // A failure (a transaction still open after a failed commit) leaves it
    // to be tried again before the next transaction begins.
    QSqlQuery q(database());
    for (const QString& sql : dialect_->laterSyncSql().after)
        if (!q.exec(sql))
            return;
    laterSync_ = false;
}

Transaction::Transaction(Connection& c, Connection::CommitSync sync, Connection::Nesting nesting) : conn_(&c)
{
    conn_->begin(sync, nesting);
    joined_ = conn_->joinedLevel();
}

Transaction::Transaction(Transaction&& other) noexcept
    : conn_(other.conn_), done_(other.done_), joined_(other.joined_)
{
    other.done_ = true;
}

Transaction::~Transaction()
{
    if (!done_)
        conn_->rollback();
}

void Transaction::commit()
{
    if (done_)
        return;
    done_ = true;
    conn_->commit();
}
