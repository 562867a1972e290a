#pragma once

#include "ui/reportscreen.h"
#include "ui_profitlosss.h"

namespace IncomeSummary {
class Menu;
struct Figures;
}

// "Income & Expancess": the summary of a period's income, expenses, sales,
// purchases and counter cash beside the balances as they stand.
class TProfitlosss : public ReportScreen, public Ui::TProfitlosss {
    Q_OBJECT
public:
    explicit TProfitlosss(QWidget* parent = nullptr);
    ~TProfitlosss() override;

    // Controls, from profitlosss.ui: DateTimePicker1 "From", DateTimePicker2
    // "To", Ok "Apply", the figures' boxes (cash, stock, customers,
    // Suppliers, totalprofit, discount, net, expancess, netprofit, SalCash,
    // SalCredit, SalTotal, PurCash, PurCredit, PurTotal, CashOB, CashRec,
    // CashPaid, CashNet), BitBtn2 "Print", BitBtn1 "Exit".

    void OkClick();

protected:
    // The main menu's "Summary": today's figures, shown modally.
    MenuOpening fromMainMenu() override;

private:
    IncomeSummary::Menu& summary();
    void show(const IncomeSummary::Figures& f);
};

TProfitlosss& profitlosss();
