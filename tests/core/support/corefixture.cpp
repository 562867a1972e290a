/*
 * Sets up the state a logged-in program has and offers shortcuts for putting rows into it. The
 * constructor opens the workstation file, then the business database, then inserts the user and
 * hands its key to the session. The helpers reach the database through the global data module, so
 * one fixture can be alive at a time. Writes go either straight to the tables or, in store(),
 * through a dataset. The free functions at the end compare table contents as text, to show that a
 * failed action left nothing behind.
 */
#include "corefixture.h"

#include "connections.h"
#include "databasecreation.h"
#include "families.h"
#include "session.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

CoreFixture::CoreFixture(const QString& backend)
    : database_(std::make_unique<TestDatabase>(backend)), prompter_(true)
{
    // A data module left over from an earlier test is dropped first, so that sdata() below hands
    // out a new one.
    DocumentFamilies::registerRules();
    destroyDataModule();
    DataModule& m = sdata();
    Connections::openWorkstation(m, workdir_.path());
    m.VaredizovADO.open(database_->params());
    DatabaseCreation::createBusinessDatabase(m.VaredizovADO, StarterContent::Without);

    // Admin with every right.
    const TableDef& users = m.VaredizovADO.table(QStringLiteral("Users"));
    // The rights are found by type: each Bool column of Users is set to true, so a right added to
    // the schema later is granted without a change here.
    QVariantMap admin{{QStringLiteral("User_Name"), QStringLiteral("Admin")}, {QStringLiteral("Password"), QString()}};
    for (const ColumnDef& c : users.columns)
        if (c.type == FieldType::Bool)
            admin.insert(c.name, true);
    const qint64 id = insertRow(QStringLiteral("Users"), admin);
    // The key returned by the insert becomes the session's user. setRight() later uses it to find
    // this row.
    Session::setUser(id, QStringLiteral("Admin 1"));
    Session::setPrompter(&prompter_);
    m.openAtLogin();
}

CoreFixture::~CoreFixture()
{
    // The session holds a pointer to prompter_, so it is cleared before that member goes. The data
    // module is destroyed in the body because database_ is destroyed only after it.
    Session::setPrompter(nullptr);
    Session::setUser(0, QString());
    destroyDataModule();
}

void CoreFixture::setRight(const QString& right, bool on)
{
    // The right must name a column of Users, because the lookup result is used unchecked. Only the
    // table is written; no dataset is refreshed here.
    Connection& c = db();
    exec(QStringLiteral("UPDATE {Users} SET %1 = ? WHERE {User_Id} = ?")
             .arg(c.quote(c.table(QStringLiteral("Users")).column(right)->name)),
         {c.dialect().toDatabase(FieldType::Bool, on), Session::userId()});
}

void CoreFixture::setCompany(const QVariantMap& values)
{
    Connection& c = db();
    const TableDef& t = c.table(QStringLiteral("Company"));
    // One UPDATE for each column, without a condition, so every row of Company gets the value. The
    // keys must be columns of Company.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ColumnDef* col = t.column(it.key());
        exec(QStringLiteral("UPDATE {Company} SET %1 = ?").arg(c.quote(col->name)),
             {c.dialect().toDatabase(col->type, it.value())});
    }
    dm().Company.refresh();
}

void CoreFixture::exec(const QString& sql, const QVariantList& params)
{
    db().execWrite(db().dialect().expandNames(sql), params).finish();
}

QVariant CoreFixture::scalar(const QString& sql, const QVariantList& params)
{
    return db().scalar(db().dialect().expandNames(sql), params);
}

QHash<QString, qint64> CoreFixture::addLedgerAccounts(std::initializer_list<const char*> roles)
{
    QHash<QString, qint64> accounts;
    int n = 0;
    for (const char* role : roles) {
        // Counting starts at 1: for "Counter", "Vat" the rows get 101, 201, drcr 1 and 102, 202,
        // drcr 0. A role given twice makes two rows, and the map keeps the later one.
        ++n;
        accounts.insert(QString::fromLatin1(role),
                        insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QString::fromLatin1(role)},
                                                                   {QStringLiteral("mainaccountid"), 100 + n},
                                                                   {QStringLiteral("mainaccountytpe"), 200 + n},
                                                                   {QStringLiteral("drcr"), n % 2}}));
    }
    return accounts;
}

qint64 CoreFixture::addPostingAccount(const QString& title, int supCus)
{
    return insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), title},
                                                      {QStringLiteral("mainaccountid"), 7},
                                                      {QStringLiteral("mainaccountytpe"), 1},
                                                      {QStringLiteral("drcr"), 1},
                                                      {QStringLiteral("SupCus"), supCus}});
}

void CoreFixture::useCounterCash(qint64 account)
{
    if (scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
        insertRow(QStringLiteral("AccountsSetup"), {});
    exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?"), {account});
    insertRow(QStringLiteral("Cash_Accounts"),
              {{QStringLiteral("accountname"), QStringLiteral("Counter")}, {QStringLiteral("accno"), account}});
}

qint64 CoreFixture::insertRow(const QString& table, const QVariantMap& values)
{
    Connection& c = db();
    const TableDef& t = c.table(table);
    QStringList cols;
    QStringList marks;
    QVariantList params;
    // Names, marks and values are appended in step, so the nth mark belongs to the nth column. An
    // unknown name throws before anything is written.
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const ColumnDef* col = t.column(it.key());
        if (!col)
            throw DbError(QStringLiteral("%1 has no column %2").arg(table, it.key()));
        cols << c.quote(col->name);
        marks << QStringLiteral("?");
        params << c.dialect().toDatabase(col->type, it.value());
    }
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                      .arg(c.quote(t.name), cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    if (t.key.isEmpty()) {
        c.execWrite(sql, params).finish();
        return 0;
    }
    // The key comes back from the INSERT itself and must be read before finish() discards the
    // result.
    QSqlQuery& q = c.execWrite(sql + c.dialect().returningClause(t.key), params);
    const qint64 key = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return key;
}

QVariant CoreFixture::store(Dataset& ds, const QVariantMap& values, const QString& key)
{
    // The map is sorted, so fields are set in the order of their names, not in the order the
    // caller wrote them.
    ds.insert();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        ds.field(it.key()).setValue(it.value());
    if (!ds.post())
        return {};
    return ds.field(key).value();
}

QStringList snapshot(Connection& db, const QStringList& tables, const QHash<QString, QStringList>& without)
{
    QStringList out;
    for (const QString& name : tables) {
        const TableDef& t = db.table(name);
        // Column names are compared in lower case, but the table name must be spelled the same in
        // both arguments.
        QStringList skip;
        for (const QString& col : without.value(name))
            skip << col.toLower();
        QSqlQuery& q = db.exec(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(db.quote(t.name), db.quote(t.key)));
        QStringList rows;
        while (q.next()) {
            // A row becomes text such as "Users:User_Id=1|User_Name=Admin". NULL and empty text
            // look the same in it.
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                if (!skip.contains(q.record().fieldName(i).toLower()))
                    values << q.record().fieldName(i) + QLatin1Char('=') + q.value(i).toString();
            rows << name + QLatin1Char(':') + values.join(QLatin1Char('|'));
        }
        q.finish();
        // Without the key in the text, the query's order would still follow the key numbers, so
        // the rows are sorted by their text instead.
        if (skip.contains(t.key.toLower()))
            std::sort(rows.begin(), rows.end());
        out << rows;
    }
    return out;
}

int failEveryWrite(Connection& db, const QStringList& tables, const std::function<bool()>& failed)
{
    const QStringList before = snapshot(db, tables);
    // An action with three writes fails for n = 1, 2 and 3, gets through at n = 4, and 3 is
    // returned. The action must report success once no write fails, or the loop does not end.
    for (int n = 1;; ++n) {
        db.failNthWrite(n);
        const bool f = failed();
        const bool unchanged = snapshot(db, tables) == before;
        // A run that got through may change the tables, so only the injection is switched off.
        if (!f) {
            db.failNthWrite(0);
            return n - 1;
        }
        if (db.transactionDepth() != 0 || !unchanged) {
            db.failNthWrite(0);
            // qFail records the failure but does not leave the function, hence the return.
            QTest::qFail(qPrintable(QStringLiteral("write %1: tables changed by a failed action").arg(n)), __FILE__, __LINE__);
            return 0;
        }
    }
}
