/*
 * Fills a newly made business database from a fixed tree of account groups, main accounts and
 * posting accounts. The tree is inserted from the top down because each level stores the key of
 * the row above it. On the way the new keys are gathered in a map under the default-accounts
 * column each belongs to, and one UPDATE then writes that map. The default store, the currency and
 * the user Admin follow, and nothing here begins or commits a transaction.
 */
#include "startercontent.h"

#include "connection.h"
#include "databasecreation.h"
#include "latin1.h"
#include "postingaccounts.h"
#include "ruleutil.h"

#include <QStringList>
#include <vector>

namespace {

// A posting account and the default-accounts column that names it (none
// for an account no role names).
struct Posting {
    const char* name;
    const char* role;
};

// A main account, the column that names it as the parent of new accounts,
// and its posting accounts.
struct Main {
    const char* name;
    // Null when no default-accounts column points at this main account; its key is then not
    // recorded.
    const char* role;
    // May be empty: "Customers" and "Suppliers" start as parents without a posting account of
    // their own.
    std::vector<Posting> postings;
};

// Several groups may share a type: 4 is used by both "Cost of Sales" and "Operating Expenses", so
// the type does not identify a group.
struct Group {
    int type;  // 1 Assets, 2 Liabilities, 3 Income, 4 Expenses, 5 Equity
    const char* name;
    std::vector<Main> mains;
};

// The counter cash account is also a cash account of its own.
constexpr const char* CashRole = "CounterCash";

const std::vector<Group>& chart()
{
    // Built on the first call and kept, so the references handed out stay valid.
    static const std::vector<Group> groups{
        {1, "Current Assets",
         {{"Cash and Bank", "CashMainACc", {{"Cash", CashRole}}},
          {"Customers", "CustAcc", {}},
          {"Stock", nullptr, {{"Inventory", "InventoryAcc"}}},
          {"Cheques Receivable", nullptr, {{"PDC Received", "PDCReceived"}}},
          {"VAT Receivable", nullptr, {{"VAT Input", "VatPurAcc"}}}}},
        {2, "Current Liabilities",
         {{"Suppliers", "SupAcc", {}},
          {"VAT Payable", nullptr, {{"VAT Output", "VatSalAcc"}, {"VAT Account", "VatAcc"}}},
          {"Cheques Payable", nullptr, {{"PDC Issued", "PDCIssued"}}},
          {"Customer Advances", nullptr, {{"Customer Advances", "CustomersAdvanceAcc"}}}}},
        {3, "Sales Income", {{"Sales", nullptr, {{"Sales", "SalesAcc"}, {"Sales Returns", "Sales_Ret_Acc"}}}}},
        {4, "Cost of Sales",
         {{"Cost of Goods Sold", nullptr, {{"Cost of Goods Sold", "CostofGoodSolds"}, {"Purchase Returns", "Purchase_Ret_Acc"}}}}},
        {4, "Operating Expenses", {{"Expenses", "ExpenssesAcc", {}}}},
        {5, "Capital and Reserves",
         {{"Profit and Loss", nullptr,
           {{"Previous Year Profit and Loss", "fyearoldacc"}, {"Current Year Profit and Loss", "fyearcuracc"}}}}},
    };
    return groups;
}

// The chart's rows, each taking its type's name and side as the chart
// screen's rules would; returns the default-accounts column of each role.
QVariantMap addChart(Connection& c)
{
    QVariantMap roles;
    // Counts main accounts across all groups without restarting: the five under "Current Assets"
    // take 1 to 5, so "Suppliers" gets 6.
    int seq = 0;
    for (const Group& g : chart()) {
        const auto type = RuleUtil::firstRow(
            c, s("SELECT {AccountName}, {DrCr} FROM {AccountsMainCatagory} WHERE {Lineno} = ?"), {g.type}, 2);
        // If the type has no row, both values stay null and the group is still inserted, which is
        // why the account types must exist beforehand.
        const QVariant typeName = type ? type->at(0) : QVariant();
        const QVariant side = type ? type->at(1) : QVariant();
        // The column MainAccount holds the type number here, but in the table MainAccount below it
        // holds the key returned by this insert.
        const qint64 group = DatabaseCreation::insertRow(c, s("Account_Type"),
                                                         {{s("Description"), s(g.name)},
                                                          {s("Accounttype"), g.type},
                                                          {s("MainAccount"), g.type},
                                                          {s("Accountypename"), typeName},
                                                          {s("crdr"), side}});
        for (const Main& m : g.mains) {
            const qint64 main = DatabaseCreation::insertRow(c, s("MainAccount"),
                                                            {{s("MainAccount"), group},
                                                             {s("Description"), s(m.name)},
                                                             {s("Accounttype"), g.type},
                                                             {s("Accountypename"), typeName},
                                                             {s("crdr"), side},
                                                             {s("seq"), ++seq}});
            if (m.role)
                roles.insert(s(m.role), main);
            for (const Posting& p : m.postings) {
                // Compares the text, not the pointers. Only "Cash" under "Cash and Bank" matches;
                // it is opened with 3 instead of 0 and also gets a row in Cash_Accounts.
                const bool cash = p.role && qstrcmp(p.role, CashRole) == 0;
                const qint64 account = PostingAccounts::open(c, main, s(p.name), cash ? 3 : 0);
                if (p.role)
                    roles.insert(s(p.role), account);
                if (cash)
                    DatabaseCreation::insertRow(c, s("Cash_Accounts"),
                                                {{s("accountname"), s(p.name)}, {s("accno"), account}});
            }
        }
    }
    return roles;
}

// Writes all roles in one statement without a WHERE, so it relies on the single row already being
// in AccountsSetup; an empty map would leave the SET list empty.
void fillDefaultAccounts(Connection& c, const QVariantMap& roles)
{
    QStringList sets;
    QVariantList params;
    // Names and values are appended in the same pass, so the nth "?" always meets the nth value.
    // The map is sorted by key, so the list begins with CashMainACc.
    for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
        sets << s("%1 = ?").arg(c.quote(it.key()));
        params << it.value();
    }
    c.execWrite(s("UPDATE %1 SET %2").arg(c.quote(s("AccountsSetup")), sets.join(s(", "))), params).finish();
}

} // namespace

namespace StarterContent {

void add(Connection& c)
{
    fillDefaultAccounts(c, addChart(c));
    const qint64 store = DatabaseCreation::insertRow(c, s("Branch"), {{s("name"), s("Main Store")}});
    // The store must be inserted first, as its new key is the value written here.
    c.execWrite(s("UPDATE %1 SET %2 = ?").arg(c.quote(s("Company")), c.quote(s("defualtsotre"))), {store}).finish();
    DatabaseCreation::insertRow(c, s("CurrencyList"),
                                {{s("CurrencyName"), s("Local Currency")}, {s("CurrencyRate"), 1.0}});
    addAdmin(c);
}

// Takes the rights from the table definition instead of a list, so a Bool column added to Users
// later is granted to Admin unless it is excluded here as well.
void addAdmin(Connection& c)
{
    QVariantMap admin{{s("User_Name"), s("Admin")}, {s("Password"), QString()}};
    // "Fix Sales Price" restricts rather than grants: its holder cannot type
    // a price on a sale, which a shop's owner expects to do.
    for (const ColumnDef& col : c.table(s("Users")).columns)
        if (col.type == FieldType::Bool)
            admin.insert(col.name, col.name.compare(s("SalesPricesChanging"), Qt::CaseInsensitive) != 0);
    DatabaseCreation::insertRow(c, s("Users"), admin);
}

} // namespace StarterContent
