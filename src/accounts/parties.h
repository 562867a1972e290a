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

// Filters of the party list's search boxes for typed text; the text matches
// literally (quotes, * and % included). Empty text: no filter.
QString nameFilter(const QString& typed);
QString mobileFilter(const QString& typed);

} // namespace Parties
