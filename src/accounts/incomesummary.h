#pragma once

#include "reportmenu.h"
#include "reportperiod.h"

#include <QString>
#include <utility>
#include <vector>

class DataModule;
struct Report;
struct ReportHeading;

// The income and expenses summary of a period: sales income, discounts,
// expenses and net profit, cash and credit sales and purchases, the counter
// cash account's movement, and the balances of cash, stock, customers and
// suppliers as they stand now. Sales and purchases count once posted.
namespace IncomeSummary {

struct Figures {
    // Balances, now.
    double cash = 0, stock = 0, customers = 0, suppliers = 0;
    // The period's posted sales invoices.
    double totalProfit = 0, discount = 0, net = 0;
    // Debits of the period's ledger rows under the expenses main account.
    double expenses = 0, netProfit = 0;
    double salCash = 0, salCredit = 0, salTotal = 0;
    double purCash = 0, purCredit = 0, purTotal = 0;
    // The counter cash account.
    double cashOB = 0, cashRec = 0, cashPaid = 0, cashNet = 0;
};

// "Apply": the party balances and the cash and bank accounts' totals are
// rebuilt from the ledger first (the shared lists showing them are read
// again), then the figures are read, a statement per table.
Figures compute(DataModule& dm, const ReportPeriod& period);

// The figures as the screen's boxes show them: two decimals, no separators.
QString boxText(double v);

// `TRep_Summary`: the figures of a period laid out on A4.
Report layout(const Figures& f, const ReportPeriod& period, const ReportHeading& heading);

// `TProfitlosss`'s logic: "Apply" computes, "Print" lays out what was
// applied last (computing first when nothing was).
class Menu : public ReportMenu {
public:
    explicit Menu(DataModule& dm);

    const Figures& apply(const ReportPeriod& period);
    const Figures& figures() const { return figures_; }

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;
    bool exportSheet(const ReportRequest&, const QString&) override { return false; }

private:
    DataModule& dm_;
    Figures figures_;
    ReportPeriod applied_;
    bool done_ = false;
};

} // namespace IncomeSummary
