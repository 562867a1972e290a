#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Connection;
class Dataset;
class Prompter;

// Customers and suppliers (`AccountsList`), each with its own posting account.
namespace Parties {

enum Kind { NoKind = 0, Supplier = 1, Customer = 2 };
enum Payment { NoPayment = -1, Cash = 0, Credit = 1 };

// What the new-party dialog holds.
struct NewParty {
    QString name;
    QString address;
    QString phone;
    QString email;
    QString trn;
    QString whatsApp;
    Kind kind = NoKind;
    Payment payment = NoPayment;
    QVariant areaId, areaName, salesmanId, areaTax;
    double balanceLimit = 0;
    int dueDays = 0;
};

// Why a new party was not stored.
enum class Refusal { None, Name, Kind, Payment, PhoneTaken, MissingDefault, Failed };

// Checks and stores a new party with its posting account under the customer
// or supplier main account, in one transaction: both rows or neither. Says
// what was refused or failed through the prompter; the party's `Id` when it
// was created.
std::optional<qint64> open(Connection& c, const NewParty& party, Prompter& prompter, Refusal* why = nullptr);

// "&Delete" on the card: refused while the party's account has ledger rows;
// otherwise, once confirmed, the party and its posting account go together.
// Whether the party was deleted.
bool remove(Connection& c, qint64 id, Prompter& prompter);

// "Import": the parties of the first sheet of an .xls workbook (columns NAME,
// TRN, Phone, Address, MOBILE, email), each with its posting account under
// the customer or supplier main account, all in one transaction: a sheet
// that fails part-way imports nothing, so importing it again makes no
// doubles. Asks first; says what was imported or what stopped it. The
// number of parties imported.
int importSheet(Connection& c, const QString& path, Kind kind, Prompter& prompter);

// A party as the list hands it to the screen that asked for one.
struct Picked {
    qint64 id = 0;
    qint64 accNo = 0;
    QString name;
    double netBalance = 0;
    Kind kind = NoKind;
};
// The party on which the list stands; none on an empty list.
std::optional<Picked> current(Dataset& list);

// The list shows every party again, standing on party `id` (a party just
// created, which the calling document then picks up).
void showParty(Dataset& list, qint64 id);

// The card's cursor, the shared party list:
// "&New": every party listed again.
void listAll(Dataset& list);
// "&Delete": the current party's pending change dropped, then the party
// removed as `remove` does and the list read again. Whether it went.
bool removeCurrent(Dataset& list, Prompter& prompter);
// Closing the card: a new party never stored is dropped, and the list shows
// every party again.
void closeCard(Dataset& list);
// After an import: the list read again when it is open.
void rereadIfOpen(Dataset& list);

// Enter in the list's number box: the party with that account number
// becomes current; "Wrong code Entred" when there is none, or when the text
// is no whole number (the list then stays as it was).
bool locateNumber(Dataset& list, const QString& typed, Prompter& prompter);

// Entries of the new-party dialog's drop-down lists.
struct Choice {
    QVariant id;
    QString name;
};
QList<Choice> areas(Connection& c);
QList<Choice> vatAreas(Connection& c);
QList<Choice> salesmen(Connection& c);
QList<Choice> currencies(Connection& c);

// "Save" on the card: the party on which `list` stands is stored (its
// creator stamped with the current user when it has none) and its posting
// account takes its name and tax number, in one transaction.
void saveCard(Dataset& list);

// "Update Areas" on the card: once confirmed, every ledger row of the
// current party's account takes the party's area. The rows changed.
int updateAreas(Dataset& list, Prompter& prompter);

// ":::" on the card: from the current party to the end of the list, the
// first whose account number names no posting account becomes current, with
// "Accounts Not Found in Chart of Account". Whether one was found.
bool findMissingAccount(Dataset& list, Prompter& prompter);

// Filters of the party list's search boxes for typed text; the text matches
// literally (quotes, * and % included). Empty text: no filter.
QString nameFilter(const QString& typed);
QString mobileFilter(const QString& typed);

} // namespace Parties
