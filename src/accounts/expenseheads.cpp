/*
 * Keeps expense heads in step with the posting accounts behind them: add() creates both rows and
 * remove() deletes both, each in one transaction. The shared Expancess cursor, and SubAccounts1
 * when it is open, are brought up to date only after the commit. remove() asks whyKept() twice,
 * once before troubling the user and once inside the transaction, and reports a refusal through
 * the prompter.
 */
#include "expenseheads.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "dialect.h"
#include "filter.h"
#include "latin1.h"
#include "ledger.h"
#include "prompter.h"

namespace ExpenseHeads {

namespace {

void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

const QString usedInLedger = s("There is Transaction cannot be deleted");
const QString hasEntries = s("Sorry Cannot Delete there is Expencess Entry");

// Why the head cannot go, or empty.
QString whyKept(Connection& c, qint64 head, qint64 account)
{
    // SELECT 1 gives a valid value only when a row was found. The ledger is asked first, so a head
    // held by both tables is refused with the ledger's message.
    const Dialect& d = c.dialect();
    if (c.scalar(d.expandNames(s("SELECT 1 FROM {Transection} WHERE {Sub_Account} = ?")), {account}).isValid())
        return usedInLedger;
    if (c.scalar(d.expandNames(s("SELECT 1 FROM {Expancess_details} WHERE {Expancess_Id} = ?")), {head}).isValid())
        return hasEntries;
    return {};
}

} // namespace

qint64 add(DataModule& dm, const QString& title)
{
    if (title.isEmpty())
        return 0;
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    qint64 id = 0;
    {
        // The head and its posting account stand or fall together.
        Transaction tx = c.transaction();
        // The account has to exist first, because the head's row stores its number.
        const qint64 account = Ledger::openPostingAccount(c, Ledger::Roles::ExpenseMain, title, Ledger::Owner::ExpenseHead);
        QSqlQuery& q = c.execWrite(d.expandNames(s("INSERT INTO {Expancess} ({name}, {accountno}) VALUES (?, ?)"))
                                       + d.returningClause(s("ID")),
                                   {title, account});
        id = q.next() ? q.value(0).toLongLong() : 0;
        // The id is read before the statement is finished, and the statement is finished before
        // the commit so that no open result is left on the connection.
        q.finish();
        if (id <= 0)
            throw DbError(s("The new expense head could not be numbered."));
        tx.commit();
    }
    // The accounts list is reread only if it is already open, while the heads' list is opened in
    // any case because it has to stand on the new row.
    if (dm.SubAccounts1.isActive())
        reopen(dm.SubAccounts1);
    reopen(dm.Expancess);
    dm.Expancess.locate(s("ID"), id);
    return id;
}

QString nameFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(s("name"), typed);
}

void search(DataModule& dm, const QString& typed)
{
    Dataset& ds = dm.Expancess;
    ds.setFilter(nameFilter(typed));
    ds.setFiltered(!typed.isEmpty());
}

Removed remove(DataModule& dm, qint64 head, Prompter& prompter)
{
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    // An invalid value means that no head has this ID.
    const QVariant account = c.scalar(d.expandNames(s("SELECT {accountno} FROM {Expancess} WHERE {ID} = ?")), {head});
    if (!account.isValid())
        return Removed::NotFound;
    if (const QString why = whyKept(c, head, account.toLongLong()); !why.isEmpty()) {
        prompter.info(why);
        return Removed::Refused;
    }
    // The question is put before the transaction starts, so no lock is held while the user
    // decides.
    if (!prompter.confirm(s("Are you sure to delete ")))
        return Removed::Cancelled;
    Removed done = Removed::NotFound;
    try {
        Transaction tx = c.transaction();
        // The ledger and the entries are read again under the delete: a
        // posting made meanwhile keeps the head.
        if (const QString why = whyKept(c, head, account.toLongLong()); !why.isEmpty())
            throw PostingRefused(why);
        // The account goes first, and its row count decides about the head: if nothing was
        // deleted, the head stays and the result remains NotFound.
        QSqlQuery& gone = c.execWrite(d.expandNames(s("DELETE FROM {Sub_Accounts} WHERE {Lineno} = ?")), {account});
        // The count has to be taken before finish() ends the statement.
        const int accounts = gone.numRowsAffected();
        gone.finish();
        if (accounts > 0) {
            c.execWrite(d.expandNames(s("DELETE FROM {Expancess} WHERE {ID} = ?")), {head}).finish();
            done = Removed::Done;
        }
        tx.commit();
    } catch (const PostingRefused& refused) {
        // The exception has left the block without reaching the commit, so neither row is deleted.
        prompter.info(refused.message());
        return Removed::Refused;
    }
    if (done == Removed::Done) {
        if (dm.SubAccounts1.isActive())
            reopen(dm.SubAccounts1);
        dm.Expancess.refresh();
    }
    return done;
}

void openList(DataModule& dm)
{
    // The filter is lifted before the reopen, so the list is read in full.
    search(dm, QString());
    reopen(dm.Expancess);
}

} // namespace ExpenseHeads
