#pragma once

#include <QDate>
#include <QList>
#include <QString>

#include <utility>

class Connection;
class DataModule;
class Prompter;
struct PostedDocument;

// VAT paid on expense bills, period by period: a session (`Vat_Expen_Main`)
// with its lines (`VAT_Expencess`). Posting debits each line to the VAT
// input account and credits the session's total to the account it was paid
// from, all under the code "VE" and the session's number, and locks the
// session; un-posting removes those rows and opens it again.
namespace VatPayments {

enum class Result { Done, Stopped, Refused, Cancelled, Failed };

// The session header as the posted guard names it.
PostedDocument postedDocument();

// The dates a session must lie within: the current financial year's.
struct Year {
    QDate from, to;
};
Year currentYear(DataModule& dm);

// The menu entry: the sessions and then their lines read again, both on
// their last row.
void openSessions(DataModule& dm);

// The first day of a new session: the day after the last session's To
// date (so that sessions never overlap), or `today` when there is none.
QDate nextFrom(Connection& c, const QDate& today);

// "Creat Session": a new open session from nextFrom() to today, paid from
// the counter cash account; the shared sessions stand on it. Its number.
qint64 newSession(DataModule& dm, const QDate& today = QDate::currentDate());

// Whether the session is posted, as stored.
bool posted(Connection& c, qint64 session);

// "Add": a line of today appended to the current session, left for typing;
// false (nothing done) when the session is posted.
bool addLine(DataModule& dm);
// "Del": the current line deleted at once and the session's total
// recomputed; false when the session is posted or has no line.
bool deleteLine(DataModule& dm);

// The line being typed stored (Enter in the grid); false when refused.
bool storeLine(DataModule& dm);

// The navigator over the sessions; a line being typed is stored first.
enum class Move { First, Prior, Next, Last };
void move(DataModule& dm, Move to);

// The dates typed on the open current session, stored.
void setDates(DataModule& dm, const QDate& from, const QDate& to);

// The accounts a session can be paid from: the cash and bank accounts'
// posting accounts, by name.
QList<std::pair<qint64, QString>> paidFromChoices(Connection& c);
// The account picker: the open current session is paid from `account`.
void choosePaidFrom(DataModule& dm, qint64 account);
// The name of the account a session is paid from; empty when none.
QString paidFromName(Connection& c, qint64 session);

// "S&ave": refuses a session outside the year ("Date is out of Finencial
// Year") or without the account it was paid from, asks, then writes every
// row and the flag in one transaction; a session posted meanwhile by
// another workstation is left alone.
Result post(Connection& c, qint64 session, const Year& year, Prompter& prompter);
// "Edit": asks, then removes the session's rows and opens it again.
Result unpost(Connection& c, qint64 session, Prompter& prompter);

} // namespace VatPayments
