/*
 * Maintains the chart of accounts in its levels of types, groups, main accounts and posting
 * accounts, and the setup row that says which account plays which role. Editing goes through the
 * shared datasets of the DataModule, while deletes and mass updates run as SQL in a transaction.
 * Pending edits are therefore posted before such SQL runs, and the datasets it touches are
 * refreshed afterwards. AccountPickers keeps separate read-only lists for choosing the account of
 * a role.
 */
#include "chart.h"

#include "connection.h"
#include "datamodule.h"
#include "filter.h"
#include "prompter.h"
#include "ruleutil.h"

namespace Chart {

namespace {

// Posting only in Edit or Insert state makes this harmless to call on a closed or merely browsed
// dataset.
void storeIfEdited(Dataset& ds)
{
    if (ds.isActive() && (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert))
        ds.post();
}

void reread(Dataset& ds)
{
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

bool hasRow(const Dataset& ds)
{
    return ds.isActive() && !ds.isEmpty();
}

// A detail row under the master's current row, named after it; the
// dataset's rule copies the inherited columns from the current parents.
bool addUnder(Dataset& master, const char* masterName, Dataset& detail, const char* detailName)
{
    // The parent is stored first, because the new row takes its inherited columns from it. A row
    // still being typed in the detail is stored too, before insert() starts another.
    storeIfEdited(master);
    if (!hasRow(master))
        return false;
    const QString name = master.field(QString::fromLatin1(masterName)).asString();
    storeIfEdited(detail);
    detail.insert();
    detail.field(QString::fromLatin1(detailName)).setValue(name);
    detail.post();
    return true;
}

bool exists(Connection& c, const QString& sql, const QVariantList& params)
{
    return RuleUtil::firstRow(c, sql, params, 1).has_value();
}

// Both take the posting account's Lineno as their one parameter; a row found means that the
// account is in use.
const QString LedgerRowOf = QStringLiteral("SELECT {Lineno} FROM {Transection} WHERE {Sub_Account} = ?");
const QString PartyOf = QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ?");

} // namespace

void reopen(DataModule& dm)
{
    // Goes from the top level down, so that each level is read after the one it hangs from. Open
    // datasets are refreshed and closed ones opened.
    for (Dataset* ds : {&dm.AccountsMainCatagory, &dm.Account_Type, &dm.Main_Account, &dm.Sub_Accounts, &dm.AccountsSetup})
        reread(*ds);
}

QHash<qint64, QString> typeNames(Connection& c)
{
    QHash<qint64, QString> names;
    for (const QVariantList& row :
         RuleUtil::allRows(c, QStringLiteral("SELECT {Lineno}, {AccountName} FROM {AccountsMainCatagory}"), {}, 2))
        names.insert(row[0].toLongLong(), row[1].toString());
    return names;
}

// For moving off a row that is being inserted: the row is posted, then the cursor goes to the one
// asked for. A target outside the list is ignored before anything is posted, and so is a call in
// any other state.
void leaveNewRow(Dataset& level, int row)
{
    if (level.state() != DatasetState::Insert || row < 0 || row >= level.recordCount())
        return;
    level.post();
    level.moveTo(row);
}

void appendGroup(DataModule& dm)
{
    Dataset& groups = dm.Account_Type;
    // Only from Browse, so a group already being typed or edited is not disturbed by a second
    // append.
    if (groups.state() == DatasetState::Browse)
        groups.append();
}

void storePending(DataModule& dm)
{
    // Parents before children, so that what is typed into a group or main account is stored before
    // the rows that depend on it.
    for (Dataset* ds : {&dm.Account_Type, &dm.Main_Account, &dm.Sub_Accounts, &dm.AccountsSetup})
        storeIfEdited(*ds);
}

bool addMainAccount(DataModule& dm)
{
    return addUnder(dm.Account_Type, "Description", dm.Main_Account, "Description");
}

bool addPostingAccount(DataModule& dm)
{
    return addUnder(dm.Main_Account, "Description", dm.Sub_Accounts, "Descriptoin");
}

// Returns true only when the account was deleted; a refusal, a "no" and an empty list all give
// false.
bool deletePostingAccount(DataModule& dm, Prompter& prompter)
{
    Dataset& accounts = dm.Sub_Accounts;
    storeIfEdited(accounts);
    if (!hasRow(accounts))
        return false;
    Connection& c = *accounts.connection();
    // The number is taken before the question is asked, so both checks and the delete concern the
    // same account even if the list moves meanwhile.
    const qint64 account = accounts.field(QStringLiteral("Lineno")).asInteger();
    // Tells the user the reason itself and returns true when the account must stay. Ledger rows
    // are looked for first, so an account with both obstacles gets only that message.
    auto refused = [&]() {
        if (exists(c, LedgerRowOf, {account})) {
            prompter.info(QStringLiteral("There is transaction in this account unable to delete"));
            return true;
        }
        if (exists(c, PartyOf, {account})) {
            prompter.info(QStringLiteral("Supplier or Cusotmer Accounts cannot be delete from here"));
            return true;
        }
        return false;
    };
    if (refused() || !prompter.confirm(QStringLiteral("Are you sure to Delete ")))
        return false;
    {
        Transaction tx = c.transaction();
        // Checked again with the delete: another workstation may have posted
        // to the account while the question was open.
        if (refused())
            return false;
        RuleUtil::write(c, QStringLiteral("DELETE FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account});
        tx.commit();
    }
    // The row was deleted by SQL, so the dataset has to read again to lose it.
    accounts.refresh();
    return true;
}

// Removes posting accounts under the current main account that are marked as supplier or customer
// (`SupCus` 1 or 2) but that no party in AccountsList refers to. The result is the number deleted;
// 0 also stands for a "no" or for no current main account.
int removeOrphans(DataModule& dm, Prompter& prompter)
{
    Dataset& main = dm.Main_Account;
    // Pending edits are stored even if the user then answers no.
    storePending(dm);
    if (!prompter.confirm(QStringLiteral("Are you sure to Delete all to sub accounts")) || !hasRow(main))
        return 0;
    Connection& c = *main.connection();
    int removed = 0;
    {
        Transaction tx = c.transaction();
        // An account that ledger rows name stays too: deleting it would take
        // its name, side and type from every statement that shows them.
        removed = RuleUtil::write(
            c,
            QStringLiteral("DELETE FROM {Sub_Accounts} WHERE {mainaccountid} = ? AND {SupCus} IN (1, 2) "
                           "AND NOT EXISTS (SELECT 1 FROM {AccountsList} p WHERE p.{AccNo} = {Sub_Accounts}.{Lineno}) "
                           "AND NOT EXISTS (SELECT 1 FROM {Transection} t WHERE t.{Sub_Account} = {Sub_Accounts}.{Lineno})"),
            {main.field(QStringLiteral("Lineno")).asInteger()});
        tx.commit();
    }
    dm.Sub_Accounts.refresh();
    return removed;
}

// Copies type and side from the groups down to the main accounts, and from there to the posting
// accounts. In the table MainAccount, the column of the same name holds the Lineno of the group.
bool updateAccountTypes(DataModule& dm, Prompter& prompter)
{
    storePending(dm);
    if (!prompter.confirm(QStringLiteral("Are you Sure to Update All Account Type")))
        return false;
    Connection& c = dm.VaredizovADO;
    {
        Transaction tx = c.transaction();
        // Main accounts first, so that a group moved to another type reaches
        // the posting accounts under it.
        RuleUtil::write(c, QStringLiteral("UPDATE {MainAccount} SET "
                                          "{Accounttype} = (SELECT g.{Accounttype} FROM {Account_Type} g WHERE g.{Lineno} = {MainAccount}.{MainAccount}), "
                                          "{crdr} = (SELECT g.{crdr} FROM {Account_Type} g WHERE g.{Lineno} = {MainAccount}.{MainAccount}) "
                                          "WHERE EXISTS (SELECT 1 FROM {Account_Type} g WHERE g.{Lineno} = {MainAccount}.{MainAccount})"));
        // Finds the main account and group of the posting account being updated. It replaces each
        // %1 below: three times to fetch a value and once in EXISTS. Without that last test, an
        // account with no parent would have its columns set to null.
        const QString group = QStringLiteral("FROM {MainAccount} m JOIN {Account_Type} g ON g.{Lineno} = m.{MainAccount} "
                                             "WHERE m.{Lineno} = {Sub_Accounts}.{mainaccountid}");
        // `drcr` is read from the main account, which the statement above has just brought into
        // line with its group; the other two values come from the group directly.
        RuleUtil::write(c, QStringLiteral("UPDATE {Sub_Accounts} SET {drcr} = (SELECT m.{crdr} %1), "
                                          "{mainaccountytpe} = (SELECT g.{MainAccount} %1), "
                                          "{AccountTypeID} = (SELECT g.{Lineno} %1) WHERE EXISTS (SELECT 1 %1)")
                               .arg(group));
        tx.commit();
    }
    dm.Main_Account.refresh();
    dm.Sub_Accounts.refresh();
    prompter.info(QStringLiteral("All Account Type Updated"));
    return true;
}

// The list is built once and lives as long as the program, so pointers handed out by roleByKey
// stay valid. `column` is the AccountsSetup field that setRole writes, and `key` is the text
// roleByKey compares, case included. The flag is true on the four roles whose title names a main
// account.
const QList<SetupRole>& setupRoles()
{
    static const QList<SetupRole> roles{
        {"Inventory Account", "InventoryAcc", false, "Inventory"},
        {"Counter Cash Account", "CounterCash", false, "ccsetupcash"},
        {"Cash Main Acc", "CashMainACc", true, "CashMain"},
        {"Supplier Main Account", "SupAcc", true, "SupAcc"},
        {"Customer Main Account", "CustAcc", true, "CusAcc"},
        {"Sales Account", "SalesAcc", false, "salacc"},
        {"Purcahse Return Account", "Purchase_Ret_Acc", false, "Pur_Ret"},
        {"Sales Return Account", "Sales_Ret_Acc", false, "Sal_Ret"},
        {"Expenses Main Account", "ExpenssesAcc", true, "Exp"},
        {"Cost of Goods Sold", "CostofGoodSolds", false, "CGS"},
        {"Previous Year Profit & Loss Closing Account", "fyearoldacc", false, "fyacc"},
        {"Current  Year Profit & Loss Closing Account", "fyearcuracc", false, "cyacc"},
        {"VAT Account", "VatAcc", false, "VatAcc"},
        {"VAT Input", "VatPurAcc", false, "Vatin"},
        {"VAT output", "VatSalAcc", false, "Vatout"},
        {"PDC Issued", "PDCIssued", false, "PDCI"},
        {"PDC Received", "PDCReceived", false, "PDCR"},
        {"Cust Advance", "CustomersAdvanceAcc", false, "CustAdvaneAcc"},
    };
    return roles;
}

// Null when no role has this key, so the result has to be tested before use.
const SetupRole* roleByKey(const QString& key)
{
    for (const SetupRole& r : setupRoles())
        if (key == QLatin1String(r.key))
            return &r;
    return nullptr;
}

void setRole(DataModule& dm, const SetupRole& role, qint64 account)
{
    Dataset& setup = dm.AccountsSetup;
    if (!setup.isActive())
        setup.open();
    // The setup row is created when the first role is set. A row already in Edit or Insert state
    // is used as it is, and its other pending changes are posted along with the role.
    if (setup.isEmpty())
        setup.insert();
    else if (setup.state() == DatasetState::Browse)
        setup.edit();
    setup.field(QString::fromLatin1(role.column)).setValue(account);
    setup.post();
}

// The lists are datasets of their own, so searching here does not filter the shared Sub_Accounts,
// and being read-only they cannot change the chart.
AccountPickers::AccountPickers(DataModule& dm)
    : postings(&dm.VaredizovADO, QStringLiteral("SubAccountsPick")), mains(&dm.VaredizovADO, QStringLiteral("MainAccountPick")),
      dm_(dm)
{
    postings.setTableName(QStringLiteral("Sub_Accounts"));
    postings.setOrder(QStringLiteral("Lineno"));
    postings.setReadOnly(true);
    // Shows the main account's description beside each posting account, by matching
    // `mainaccountid` with Lineno in Main_Account1.
    postings.addLookupField(QStringLiteral("MainAccName"), FieldType::Text, QStringLiteral("mainaccountid"), &dm.Main_Account1,
                            QStringLiteral("Lineno"), QStringLiteral("Description"));
    mains.setTableName(QStringLiteral("MainAccount"));
    mains.setOrder(QStringLiteral("Lineno"));
    mains.setReadOnly(true);
}

void AccountPickers::open()
{
    // Main_Account1 comes first because the postings list looks up its main account names there.
    for (Dataset* ds : {&dm_.Main_Account1, &postings, &mains})
        reread(*ds);
}

void AccountPickers::searchPostings(const QString& typed)
{
    postings.setFilter(typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("Descriptoin"), typed));
    postings.setFiltered(!typed.isEmpty());
    postings.refresh();
}

// Stores the Lineno of the list's current row. Posting and main accounts are numbered in separate
// tables and the role's flag is not compared here, so the caller must pass the list that fits the
// role.
bool AccountPickers::pick(Dataset& list, const SetupRole& role)
{
    if (!hasRow(list))
        return false;
    setRole(dm_, role, list.field(QStringLiteral("Lineno")).asInteger());
    return true;
}

} // namespace Chart
