/*
 * Opens a posting account by reading side, type and group from the main account's row, inserting
 * them with the name, owner and tax number, and returning the key that the insert hands back.
 */
#include "postingaccounts.h"

#include "connection.h"
#include "dberror.h"
#include "fieldtype.h"
#include "ruleutil.h"

namespace PostingAccounts {

qint64 open(Connection& c, qint64 main, const QString& name, int owner, const QVariant& trn)
{
    const Dialect& d = c.dialect();
    // Three nulls to start with, so chart[0] to chart[2] can be read below even when no main
    // account is found.
    QVariantList chart{QVariant(), QVariant(), QVariant()};
    if (const auto found = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {crdr}, {Accounttype}, {MainAccount} FROM {MainAccount} WHERE {Lineno} = ?"), {main}, 3))
        chart = *found;
    QSqlQuery& q = c.execWrite(
        d.expandNames(QStringLiteral("INSERT INTO {Sub_Accounts} ({Descriptoin}, {mainaccountid}, {drcr}, "
                                     "{mainaccountytpe}, {AccountTypeID}, {SupCus}, {TRN}) VALUES (?, ?, ?, ?, ?, ?, ?)"))
            + d.returningClause(QStringLiteral("Lineno")),
        {name, main, d.toDatabase(FieldType::Integer, chart[0]), d.toDatabase(FieldType::Integer, chart[1]),
         d.toDatabase(FieldType::Integer, chart[2]), owner, d.toDatabase(FieldType::Text, trn)});
    const qint64 account = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    // The insert has already run at this point; undoing it is left to the caller's transaction.
    if (account <= 0)
        throw DbError(QStringLiteral("The new account could not be numbered."));
    return account;
}

} // namespace PostingAccounts
