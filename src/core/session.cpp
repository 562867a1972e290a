#include "session.h"

#include "datamodule.h"
#include "prompter.h"

namespace {

qint64 currentId = 0;
QString currentName;
Prompter* currentPrompter = nullptr;

// The logged-in user's rights, read in one statement when first asked for
// and kept: a posting asks for several, each of its lines again. They are
// read anew after a login, after this workstation writes `Users` (the users
// screen ticking the administrator's own rights takes effect at once, as it
// always did) and after the transaction they were read in is rolled back.
// Rights changed on another workstation take effect at the next login.
struct KeptRights {
    const Connection* connection = nullptr;
    std::weak_ptr<void> alive;  // of the connection subscribed to
    bool read = false;
    QHash<QString, bool> byColumn;  // the catalog's spelling
    QHash<QString, QString> spelled;  // as callers spell a right: its column
};

KeptRights& kept()
{
    static KeptRights k;
    return k;
}

void forgetRights()
{
    KeptRights& k = kept();
    k.read = false;
    k.byColumn.clear();
    k.spelled.clear();
}

// Listens to the connection for writes of `Users`, once per connection object.
void watchUsers(Connection& c)
{
    KeptRights& k = kept();
    if (k.connection == &c && !k.alive.expired())
        return;
    forgetRights();
    k.connection = &c;
    k.alive = c.lifetime();
    c.subscribe([](const QSet<QString>& tables) {
        if (tables.contains(QStringLiteral("Users")))
            forgetRights();
    });
}

void readRights(Connection& c, qint64 user)
{
    const TableDef& users = c.table(QStringLiteral("Users"));
    QStringList columns;
    QStringList names;
    for (const ColumnDef& col : users.columns)
        if (col.type == FieldType::Bool) {
            columns << c.quote(col.name);
            names << col.name;
        }
    KeptRights& k = kept();
    QHash<QString, bool> rights;
    for (const QString& n : std::as_const(names))
        rights.insert(n, false);  // the row gone: no right
    c.readRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                   .arg(columns.join(QStringLiteral(", ")), c.quote(users.name), c.quote(QStringLiteral("User_Id"))),
               {user}, static_cast<int>(names.size()), [&](std::vector<QVariant>& row) {
                   for (qsizetype i = 0; i < names.size(); ++i)
                       rights[names[i]] = toFieldValue(FieldType::Bool, row[size_t(i)]).toBool();
               });
    k.byColumn = std::move(rights);
    k.read = true;
    // Read inside a transaction, they may be values it wrote itself.
    if (c.transactionDepth() > 0)
        c.whenUndone(forgetRights);
}

// Until the program sets its own, messages are recorded and confirmations
// answered with Cancel, so no logic can act on a question nobody saw.
ScriptedPrompter& silentPrompter()
{
    static ScriptedPrompter p(false);
    return p;
}

} // namespace

namespace Session {

qint64 userId()
{
    return currentId;
}

QString userName()
{
    return currentName;
}

void setUser(qint64 id, const QString& userNameLabel)
{
    currentId = id;
    currentName = userNameLabel;
    forgetRights();
}

bool hasRight(const QString& right)
{
    if (currentId <= 0)
        return false;
    Connection& c = sdata().VaredizovADO;
    if (!c.isOpen())
        return false;
    watchUsers(c);
    KeptRights& k = kept();
    auto column = k.spelled.constFind(right);
    if (column == k.spelled.cend()) {
        const ColumnDef* col = c.table(QStringLiteral("Users")).column(right);
        if (!col || col->type != FieldType::Bool)
            throw DbError(QStringLiteral("Users: Field '%1' not found").arg(right));
        column = k.spelled.insert(right, col->name);
    }
    const QString name = *column;
    if (!k.read)
        readRights(c, currentId);
    return k.byColumn.value(name);
}

Prompter& prompter()
{
    return currentPrompter ? *currentPrompter : silentPrompter();
}

void setPrompter(Prompter* p)
{
    currentPrompter = p;
}

} // namespace Session
