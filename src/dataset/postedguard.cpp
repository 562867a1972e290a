#include "postedguard.h"

#include "connection.h"
#include "dataset.h"

namespace PostedGuard {

QString refusal(const PostedDocument& doc)
{
    return QStringLiteral("This %1 has already been saved and cannot be changed; your change was not stored.")
        .arg(doc.noun);
}

bool take(Connection& c, const PostedDocument& doc, const QVariant& documentKey)
{
    if (documentKey.isNull())
        return false;
    const Dialect& d = c.dialect();
    const QString canonical = c.table(doc.headerTable).name;
    // Taken once per transaction: the row stays this transaction's until it
    // ends, and only a write of the header table (posting it, say) makes it
    // worth asking again. On a server each take would leave one more version
    // of the same row, which every later one reads through.
    const QString fact = doc.postedFlag + QLatin1Char('=') + documentKey.toString();
    if (c.holds(canonical, fact))
        return true;
    const QString table = c.quote(canonical);
    const QString key = c.quote(doc.headerKey);
    const QString flag = c.quote(doc.postedFlag);
    // Writing the row takes its lock (on SQLite the database's): a posting
    // that starts now waits for this transaction, one already committed
    // leaves the flag set and nothing matches.
    QSqlQuery& q = c.execWrite(QStringLiteral("UPDATE %1 SET %2 = %2 WHERE %3 = ? AND COALESCE(%2, 0) <> 1")
                                   .arg(table, flag, key),
                               {d.toDatabase(FieldType::Integer, documentKey)});
    const int taken = q.numRowsAffected();
    q.finish();
    if (taken > 0) {
        c.noteHeld(canonical, fact);
        return true;
    }
    const QVariant exists = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(table, key),
                                     {d.toDatabase(FieldType::Integer, documentKey)});
    if (exists.toLongLong() > 0)
        throw DocumentPosted(refusal(doc));
    return false;
}

namespace {

bool isHeader(const Dataset& ds, const PostedDocument& doc)
{
    return ds.tableName().compare(doc.headerTable, Qt::CaseInsensitive) == 0;
}

} // namespace

void guard(Dataset& ds, const PostedDocument& doc, const QString& linkField)
{
    ds.addWriteGuard([doc, linkField](Dataset& rows, Dataset::Write) {
        take(*rows.connection(), doc, rows.field(linkField).value());
    }, !isHeader(ds, doc));
}

void guardThroughLine(Dataset& ds, const PostedDocument& doc, const QString& linkField, const QString& lineField,
                      const QString& lineTable, const QString& lineKey, const QString& lineLink)
{
    ds.addWriteGuard([=](Dataset& rows, Dataset::Write) {
        Connection& c = *rows.connection();
        const QVariant document = rows.field(linkField).value();
        const QVariant line = rows.field(lineField).value();
        if (document.isNull() || line.isNull())
            return;
        const QVariant ours = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ? AND %3 = ?")
                                           .arg(c.quote(c.table(lineTable).name), c.quote(lineKey), c.quote(lineLink)),
                                       {c.dialect().toDatabase(FieldType::Integer, line),
                                        c.dialect().toDatabase(FieldType::Integer, document)});
        if (ours.toLongLong() > 0)
            take(c, doc, document);
    });
}

} // namespace PostedGuard
