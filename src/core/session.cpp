#include "session.h"

#include "datamodule.h"
#include "prompter.h"

namespace {

qint64 currentId = 0;
QString currentName;
Prompter* currentPrompter = nullptr;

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
}

bool hasRight(const QString& right)
{
    if (currentId <= 0)
        return false;
    Connection& c = sdata().VaredizovADO;
    if (!c.isOpen())
        return false;
    const TableDef& users = c.table(QStringLiteral("Users"));
    const ColumnDef* col = users.column(right);
    if (!col || col->type != FieldType::Bool)
        throw DbError(QStringLiteral("Users: Field '%1' not found").arg(right));
    const QVariant v = c.scalar(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                                    .arg(c.quote(col->name), c.quote(users.name), c.quote(QStringLiteral("User_Id"))),
                                {currentId});
    return toFieldValue(FieldType::Bool, v).toBool();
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
