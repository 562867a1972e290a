#pragma once

#include "reportmenu.h"
#include "reportperiod.h"
#include "statement.h"

#include <QList>
#include <optional>

class DataModule;

// The day book: the period's purchase invoices, purchase returns, sales
// invoices and sales returns with what was paid, what is outstanding and
// their totals, the ledger movements of every cash and bank account, and the
// ledger rows under the expenses main account; each block under a heading
// row ("H" in col9) and closed by a total row ("T"). Every block is read in
// one statement, and the sums are worked out in cents.
namespace DayBook {

enum class Block { Purchase, PurchaseReturn, Sales, SalesReturn, Cash, Expenses };
inline constexpr int BlockCount = 6;

struct Request {
    ReportPeriod period = {};
    std::vector<Block> blocks = {};  // built in the order of Block whatever the order given
    bool openOnly = false;             // "Open Invoices Only": documents not posted
    std::optional<qint64> user = {};   // "By User (Operator)"
};

QList<Statements::Row> build(Connection& c, const Request& r);

// The day book screen's logic: the rows written to the workstation's work
// table `TransactionTmp` for each run, searched by description or number.
class DayBookMenu : public ReportMenu {
public:
    explicit DayBookMenu(DataModule& dm);

    // The menu's tick boxes, in this order.
    enum Option { Purchase, PurchaseReturn, Sales, SalesReturn, Cash, Expenses, OpenOnly, ByUser };
    // The user list's choice; 0: none.
    void chooseUser(qint64 user) { user_ = user; }

    // "Refresh": built again and open, standing on the last row.
    Dataset& refresh(const ReportRequest& request);
    // A search box; replaces the other's filter.
    Dataset& search(const QString& column, const QString& typed);
    Dataset* shown() const { return shown_; }
    // Closing: the rows deleted.
    void clear();

    ReportDescription describe(const ReportRequest& request) override;

private:
    Request dayBookRequest(const ReportRequest& r) const;

    DataModule& dm_;
    qint64 user_ = 0;
    QString filter_;
    Dataset* shown_ = nullptr;
};

} // namespace DayBook
