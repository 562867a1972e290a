#pragma once

#include "vouchers.h"

#include <QDate>
#include <QString>
#include <optional>

class Connection;
class DataModule;
class Prompter;

// Cash and bank accounts (`Cash_Accounts`): the shop's counter cash and its
// bank accounts, each tied to a posting account of the chart by `accno`,
// with the places where a cheque drawn on it is printed.
namespace CashAccounts {

// Where the four texts of a cheque are printed, in the cheque layout's units.
struct ChequePositions {
    int dateTop = 0, dateLeft = 0;
    int nameTop = 0, nameLeft = 0;
    int wordsTop = 0, wordsLeft = 0;
    int amountTop = 0, amountLeft = 0;

    bool operator==(const ChequePositions&) const = default;
};

// A new account's positions, and what "Defualt" puts back (the words a
// little higher).
ChequePositions newAccountPositions();
ChequePositions resetPositions();
// The positions stored on an account (`ID`); zeros when there is none.
ChequePositions positionsOf(Connection& c, qint64 account);

// "Add New Cash/Bank Account": the account with its posting account under
// the cash main account, both in one transaction; the shared list then
// stands on it. Its `ID`, or 0 when refused ("Please Enter Account Name").
qint64 add(DataModule& dm, const QString& name, Prompter& prompter);

// "Defualt": the current account of the shared list back to the reset
// positions, stored at once.
void resetChequeLayout(DataModule& dm);

// The search box: accounts whose name holds the typed text, matched
// literally; an emptied box shows them all.
QString nameFilter(const QString& typed);
void search(DataModule& dm, const QString& typed);
// Closing the file: what was typed into the positions is stored, the
// search forgotten.
void closeFile(DataModule& dm);

// The menu's "Cash Accounts" and "PDC": every account's totals rebuilt from
// the ledger, the shared list read again.
void openWithTotals(DataModule& dm);

// ------------------------------------------------------------ the deposit

// What the deposit screen holds when "Save" is pressed.
struct Deposit {
    QDate date;
    qint64 bank = 0;  // Cash_Accounts.ID; 0: none chosen
    QString description;
    QString amount;   // as typed
};

// "Available Cash": the counter cash account's balance, rebuilt from the
// ledger first, to the nearest whole number (halves to even); empty when
// the counter cash has no account.
QString availableCash(DataModule& dm);

// The amount typed: a number above 0 with at most two decimals; nothing
// otherwise.
std::optional<double> depositAmount(const QString& typed);

// "Save": moves the amount from the counter cash into the bank as a posted
// payment voucher (one line DR the bank, the cash side CR the counter cash),
// voucher, line and both ledger rows on the chosen date, all in one
// transaction. Refuses before writing anything. `voucher` receives the new
// voucher's number when done.
Vouchers::Result deposit(Connection& c, const Deposit& d, Prompter& prompter, qint64* voucher = nullptr);

} // namespace CashAccounts
