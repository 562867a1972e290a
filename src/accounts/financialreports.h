#pragma once

#include "connection.h"
#include "mainaccountlist.h"
#include "reportmenu.h"

#include <QString>
#include <array>
#include <memory>
#include <optional>
#include <vector>

class Dataset;

// The trial balance, the balance sheet and the profit and loss statement of
// a period, each in a full, a short and a single-column form, from one grouped
// read of the ledger per report.
namespace FinancialReports {

// The menu's first list, in its order.
enum class Kind { TrialBalance, BalanceSheet, ProfitLoss };
// "Report Type", in its order.
enum class Form { Full, Short, SingleColumn };

// Account types of the chart (`mainaccountytpe`, `Accounttype`).
enum Type { Assets = 1, Liabilities = 2, Income = 3, Expenses = 4, Equity = 5 };

// One posting account's figures for the period.
struct AccountFigures {
    qint64 account = 0;
    QString title;
    int type = 0;
    QString typeName;
    qint64 main = 0;
    QString mainName;
    int seq = 0;
    int drcr = 0;
    // Its own opening amounts plus its ledger rows before the from-day.
    double firstDr = 0, firstCr = 0;
    // Its ledger rows from the from-day to the to-day.
    double transDr = 0, transCr = 0;

    double totalDr() const { return firstDr + transDr; }
    double totalCr() const { return firstCr + transCr; }
    double balanceDr() const;
    double balanceCr() const;
    // On the account's side; none for an account that has no side.
    std::optional<double> balance() const;
};

// Every account of the chart, in the order of the reports (type, the main
// account's place, main account, account), and the closing sums per type.
struct Figures {
    std::vector<AccountFigures> accounts;
    std::array<double, 6> typeDr{};  // by type 1 to 5: sums of balanceDr()
    std::array<double, 6> typeCr{};

    double profit() const { return typeCr[Income] + typeCr[Expenses] - typeDr[Income] - typeDr[Expenses]; }
};

// One line of a single-column report: a main account's balance.
struct MainLine {
    int type = 0;
    QString group;  // the type's name, or for the balance sheet the main account's type caption
    QString description;
    double balance = 0;
};

// The single-column report's lines and its summary captions.
struct SingleColumn {
    std::vector<MainLine> lines;
    QStringList summary;
};

// The figures of the period. Every report first zeroes the current-year
// result account's own opening amounts; the balance sheet then gives it the
// period's income and expense balances (kept for other screens, as the books
// have always had them), so that it balances with the result inside equity.
// The writes and the read run in one transaction.
Figures compute(Connection& c, const ReportPeriod& period, Kind kind);

// The single-column lines of the trial balance or the balance sheet: one per
// main account with a balance, from the figures compute() gave for that kind.
SingleColumn singleColumn(Connection& c, const Figures& f, Kind kind);

// `TMenu_Acc_Rep`'s logic. The request's kind is kindIndex(kind, form); its
// options "Show Zero Balance" and "Specific Account".
class Menu : public ReportMenu {
public:
    explicit Menu(Connection& business);
    ~Menu() override;

    enum Option { ShowZero, SpecificAccount };

    static int kindIndex(Kind kind, Form form) { return int(kind) * 3 + int(form); }
    static Kind kindOf(int index) { return Kind(index / 3); }
    static Form formOf(int index) { return Form(index % 3); }

    // The main accounts to pick the specific one from.
    MainAccountList& mainAccounts() { return mains_; }
    // The main account "Specific Account" lists; 0 lists none.
    void choose(qint64 main) { chosen_ = main; }
    qint64 chosen() const { return chosen_; }

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;
    bool exportSheet(const ReportRequest& request, const QString& path) override;

    // The rows of the full and short forms, as last built.
    const Figures& figures() const { return figures_; }
    const SingleColumn& lines() const { return single_; }

private:
    void build(const ReportRequest& request);

    Connection memory_;
    MainAccountList mains_;
    qint64 chosen_ = 0;
    Figures figures_;
    SingleColumn single_;
};

} // namespace FinancialReports
