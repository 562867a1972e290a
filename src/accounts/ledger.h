#pragma once

#include "commitcheck.h"

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;

// The general ledger as every posting writes it: rows by account number, a
// document's rows removed by its code and number, the default accounts of
// `AccountsSetup`, and new posting accounts under their main accounts. All of
// it runs on the caller's connection, inside the caller's transaction.
namespace Ledger {

// A default account a posting needs is not set: the posting must write
// nothing (never rows for account 0).
class MissingDefault : public PostingRefused {
public:
    using PostingRefused::PostingRefused;
};

// A column of `AccountsSetup` and the caption the default-accounts tab shows
// for it, so that a refusal names what the user has to set.
struct Role {
    const char* column;
    const char* caption;
};

namespace Roles {
inline constexpr Role CounterCash{"CounterCash", "Counter Cash Account"};
inline constexpr Role SalesAcc{"SalesAcc", "Sales Account"};
inline constexpr Role SalesReturn{"Sales_Ret_Acc", "Sales Return Account"};
inline constexpr Role Inventory{"InventoryAcc", "Inventory Account"};
inline constexpr Role CostOfGoodsSold{"CostofGoodSolds", "Cost of Goods Sold"};
inline constexpr Role VatOutput{"VatSalAcc", "VAT output"};
inline constexpr Role VatInput{"VatPurAcc", "VAT Input"};
inline constexpr Role PdcReceived{"PDCReceived", "PDC Received"};
inline constexpr Role PdcIssued{"PDCIssued", "PDC Issued"};
inline constexpr Role CustomerAdvance{"CustomersAdvanceAcc", "Cust Advance"};
inline constexpr Role CurrentYearResult{"fyearcuracc", "Current  Year Profit & Loss Closing Account"};
// Main accounts under which new posting accounts are opened.
inline constexpr Role CustomerMain{"CustAcc", "Customer Main Account"};
inline constexpr Role SupplierMain{"SupAcc", "Supplier Main Account"};
inline constexpr Role CashMain{"CashMainACc", "Cash Main Acc"};
inline constexpr Role ExpenseMain{"ExpenssesAcc", "Expenses Main Account"};
} // namespace Roles

// What a new posting account belongs to (`Sub_Accounts.SupCus`).
enum class Owner { Customer = 1, Supplier = 2, Cash = 3, ExpenseHead = 4 };

// The account a role names; 0 when the role is empty (or names 0).
qint64 defaultAccount(Connection& c, const Role& role);
// The same, refused with MissingDefault when the role is empty.
qint64 requireDefault(Connection& c, const Role& role);
QString missingDefaultMessage(const Role& role);

enum class Side { Debit, Credit };

// One ledger row as the posting documents fill it.
struct Entry {
    QVariant date;  // date-time
    QVariant account;  // a `Sub_Accounts.Lineno`; empty leaves the row without one
    Side side = Side::Debit;
    double amount = 0;
    QString description;
    QString tranType;
    qint64 refno = 0;
    QVariant trn;  // the party's tax number, where the writer has it
    QVariant costCentreId = {}, costCentreName = {};  // empty: the row carries no cost centre
    QVariant foreignCredit = {};  // `crf`, the credit in the party's currency
    QVariant foreignDebit = {};   // `drf`, the debit in the party's currency
    QVariant docRef = {};         // the document number as text
    // Rows copied from a voucher line carry its two sides as they stand
    // (either may be empty) in place of `side` and `amount`.
    bool copiedSides = false;
    QVariant dr = {}, cr = {};
};

// Writes ledger rows; each carries the chart position (`Main_Account`,
// `Account_Type`, `DrCr`) of its posting account as it stands now, and the
// logged-in user. An account number that names no posting account leaves
// the three empty.
class Writer {
public:
    explicit Writer(Connection& c) : c_(c) {}
    // The chart positions of the accounts a posting is about to book to, read
    // in one statement instead of one per account as their rows are written.
    void know(const QVariantList& accounts);
    void write(const Entry& e);

private:
    Connection& c_;
    QHash<qint64, QVariantList> chart_;  // by account number
};

// Removes every row of a document (cheque clearance rows carry the same code
// and number); the code is compared exactly. Returns the rows removed.
int removeDocument(Connection& c, const QString& tranType, qint64 refno);

// Opens a posting account named `name` under the main account of `mainRole`,
// with side, type and group copied from it. Refused with MissingDefault when
// the role is empty. Returns the new account number.
qint64 openPostingAccount(Connection& c, const Role& mainRole, const QString& name, Owner owner,
                          const QVariant& trn = {});

} // namespace Ledger
