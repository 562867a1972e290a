#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class Connection;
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

// Checks and stores a new party with its posting account under the customer
// or supplier main account, in one transaction: both rows or neither. Says
// what was refused or failed through the prompter; the party's `Id` when it
// was created.
std::optional<qint64> open(Connection& c, const NewParty& party, Prompter& prompter);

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

// Filters of the party list's search boxes for typed text; the text matches
// literally (quotes, * and % included). Empty text: no filter.
QString nameFilter(const QString& typed);
QString mobileFilter(const QString& typed);

} // namespace Parties
