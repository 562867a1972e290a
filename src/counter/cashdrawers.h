#pragma once

#include "reportmenu.h"

#include <QDate>
#include <QString>

class Connection;
class DataModule;
class Prompter;

// Cash drawers: each user's rows of the drawer ledger `Cash_Transection`
// (money in as DR, out as CR), written by the point of sale with the
// workstation that wrote them.
namespace CashDrawers {

// The drawer's balance: its debits less its credits.
double balance(Connection& c, qint64 user);

// Choosing the drawer to take over: the shared drawer list shows that
// user's rows only. Its balance.
double choose(DataModule& dm, qint64 user);
// Closing the screen: the shared drawer list unfiltered.
void forget(DataModule& dm);

enum class Result { Done, Stopped, Refused, Cancelled, Failed };

// "Receive": after the user confirms, every row of `from`'s drawer moves
// to `to`'s, in one statement of one transaction; refused for one's own
// drawer ("Sorry select the currect user"). Of two workstations taking
// the same drawer at once, the second finds it empty and moves nothing.
Result takeOver(Connection& c, qint64 from, const QString& fromName, qint64 to, Prompter& prompter);

} // namespace CashDrawers

// "Cash Transection": the drawer rows of a period, for all users, one user
// or this workstation, after the balance brought forward, with a running
// balance. Tick boxes in the request: 0 "Report By User", 1 "This
// Computer" (which wins over the first).
class CashDrawerReport : public ReportMenu {
public:
    explicit CashDrawerReport(DataModule& dm);

    // The user "Report By User" reports on (`Users.User_Id`).
    void chooseUser(qint64 user) { user_ = user; }

    ReportDescription describe(const ReportRequest& request) override;
    // The layout with the period's own movement ("Date Transaction") under
    // the totals.
    Report report(const ReportRequest& request) override;

    // The rows before `from` under the same choice: the opening balance.
    double openingBalance(const ReportRequest& request);

private:
    // The condition choosing the rows (without the period), and its label.
    std::pair<QString, QString> selection(const ReportRequest& request);
    DataModule& dm_;
    qint64 user_ = 0;
    QString who_;  // the user label; "This Computer" leaves the last run's
};
