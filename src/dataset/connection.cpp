#include "connection.h"

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <QUuid>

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

static QString driverError(const QSqlError& e)
{
    QString text = e.databaseText().trimmed();
    if (text.isEmpty())
        text = e.text().trimmed();
    if (text.isEmpty())
        text = e.driverText().trimmed();
    return text;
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
        db.setConnectOptions(QStringLiteral("connect_timeout=%1").arg(params.connectTimeoutSeconds));
    } else if (params.type == ConnectionParams::Type::Odbc) {
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setConnectOptions(QStringLiteral("SQL_ATTR_LOGIN_TIMEOUT=%1").arg(params.connectTimeoutSeconds));
    } else {
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(params.statementTimeoutSeconds * 1000));
    }
    if (!db.open())
        throw DbError(driverError(db.lastError()));

    Dialect::Kind kind = Dialect::Kind::Sqlite;
    if (params.type == ConnectionParams::Type::Postgres) {
        kind = Dialect::Kind::Postgres;
    } else if (params.type == ConnectionParams::Type::Odbc) {
        // The DSN may lead to either engine; ask it.
        QSqlQuery probe(db);
        kind = probe.exec(QStringLiteral("SELECT sqlite_version()")) ? Dialect::Kind::Sqlite
                                                                     : Dialect::Kind::Postgres;
    }
    dialect_ = Dialect::create(kind);

    QSqlQuery setup(db);
    if (kind == Dialect::Kind::Postgres) {
        setup.exec(QStringLiteral("SET statement_timeout = %1").arg(params.statementTimeoutSeconds * 1000));
        setup.exec(QStringLiteral("SET client_min_messages = warning"));
    } else {
        setup.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
    }
}

void Connection::close()
{
    qDeleteAll(cache_);
    cache_.clear();
    if (QSqlDatabase::contains(name_)) {
        QSqlDatabase db = QSqlDatabase::database(name_, false);
        if (db.isOpen()) {
            if (depth_ > 0)
                db.rollback();
            db.close();
        }
    }
    depth_ = 0;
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
    return QSqlDatabase::database(name_, false);
}

const TableDef& Connection::table(const QString& anyCase) const
{
    const TableDef* t = catalog_.table(anyCase);
    if (!t)
        throw DbError(QStringLiteral("Table \"%1\" does not exist.").arg(anyCase));
    return *t;
}

QSqlQuery& Connection::prepared(const QString& sql)
{
    if (!isOpen())
        throw DbError(QStringLiteral("The database connection is closed."));
    auto it = cache_.find(sql);
    if (it != cache_.end())
        return **it;
    auto* q = new QSqlQuery(database());
    q->setForwardOnly(true);
    if (!q->prepare(sql)) {
        const QString err = driverError(q->lastError());
        delete q;
        throw DbError(err + QStringLiteral("\n") + sql);
    }
    if (cache_.size() > 200) {
        qDeleteAll(cache_);
        cache_.clear();
    }
    cache_.insert(sql, q);
    return *q;
}

QSqlQuery& Connection::exec(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = prepared(sql);
    q.finish();
    for (int i = 0; i < params.size(); ++i)
        q.bindValue(i, params.at(i));
    if (!q.exec()) {
        const QString err = driverError(q.lastError());
        q.finish();
        throw DbError(err);
    }
    return q;
}

QSqlQuery& Connection::execWrite(const QString& sql, const QVariantList& params)
{
    ++writeCount_;
    if (failCountdown_ > 0 && --failCountdown_ == 0)
        throw DbError(QStringLiteral("Simulated write failure."));
    return exec(sql, params);
}

QVariant Connection::scalar(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = exec(sql, params);
    QVariant v;
    if (q.next())
        v = q.value(0);
    q.finish();
    return v;
}

bool Connection::tableExists(const QString& canonical) const
{
    const QString folded = dialect_->foldIdentifier(canonical);
    const QStringList names = database().tables(QSql::AllTables);
    return names.contains(folded) || names.contains(canonical, Qt::CaseInsensitive);
}

void Connection::createMissingTables()
{
    Transaction tx(*this);
    for (const TableDef* t : catalog_.tables()) {
        if (tableExists(t->name))
            continue;
        QSqlQuery q(database());
        if (!q.exec(dialect_->createTableSql(*t)))
            throw DbError(QStringLiteral("Cannot create table \"%1\": %2").arg(t->name, driverError(q.lastError())));
        for (const QString& sql : dialect_->createIndexSql(*t))
            if (!q.exec(sql))
                throw DbError(QStringLiteral("Cannot create an index of \"%1\": %2").arg(t->name, driverError(q.lastError())));
    }
    tx.commit();
}

Transaction Connection::transaction()
{
    return Transaction(*this);
}

void Connection::begin()
{
    if (!isOpen())
        throw DbError(QStringLiteral("The database connection is closed."));
    QSqlDatabase db = database();
    if (depth_ == 0) {
        if (!db.transaction())
            throw DbError(driverError(db.lastError()));
    } else {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("SAVEPOINT sv_%1").arg(depth_)))
            throw DbError(driverError(q.lastError()));
    }
    ++depth_;
}

void Connection::commit()
{
    QSqlDatabase db = database();
    --depth_;
    if (depth_ == 0) {
        if (!db.commit()) {
            const QString err = driverError(db.lastError());
            db.rollback();
            throw DbError(err);
        }
    } else {
        QSqlQuery q(db);
        if (!q.exec(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(depth_)))
            throw DbError(driverError(q.lastError()));
    }
}

void Connection::rollback()
{
    if (depth_ == 0)
        return;
    QSqlDatabase db = database();
    --depth_;
    // Statements still holding read cursors would keep SQLite from rolling back.
    for (QSqlQuery* q : std::as_const(cache_))
        q->finish();
    if (depth_ == 0) {
        db.rollback();
    } else {
        QSqlQuery q(db);
        q.exec(QStringLiteral("ROLLBACK TO SAVEPOINT sv_%1").arg(depth_));
        q.exec(QStringLiteral("RELEASE SAVEPOINT sv_%1").arg(depth_));
    }
}

Transaction::Transaction(Connection& c) : conn_(&c)
{
    conn_->begin();
}

Transaction::Transaction(Transaction&& other) noexcept : conn_(other.conn_), done_(other.done_)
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
