#pragma once

#include "connection.h"
#include "mainaccountlist.h"
#include "reportmenu.h"

#include <QString>
#include <optional>
#include <vector>

// The ledger totals of one main account: per posting account under it, the
// debit and credit sums of all its ledger rows (every date, every year), the
// balance on its side and its pending cheques. The sums are those the party
// balance rebuild writes (Maintenance::ledgerTotalsSql).
namespace LedgerTotals {

struct Line {
    qint64 account = 0;
    QString title;
    int drcr = 0;
    double dr = 0, cr = 0;
    double pdc = 0;  // cheques not yet finished on the account
    // On the account's side; none for an account that has no side.
    std::optional<double> balance() const;
};

struct Totals {
    std::vector<Line> lines;
    double dr = 0, cr = 0, balance = 0, pdc = 0;
};

// The accounts of the main account (its place in the chart) that have
// ledger rows, by number; with an area, only that area's rows. One read.
Totals build(Connection& c, qint64 mainAccount, std::optional<qint64> area = std::nullopt);

// Pending cheques per account: a sub-query of (acc, pdc), the sum of the
// amounts of every cheque not yet finished (`CheckTranDetails.Save1` 0).
QString pendingChequesSql();

// The areas of "By Area": (ID, Areaname) by name.
std::vector<std::pair<qint64, QString>> areas(Connection& c);

// `TLedgerTotal`'s logic: the main account built, its rows for the grid and
// the print `TRepLegerTotal`.
class Menu : public ReportMenu {
public:
    explicit Menu(Connection& business);
    ~Menu() override;

    MainAccountList& mainAccounts() { return mains_; }

    // Double-click or Enter on a main account: its totals, the grid's rows
    // written. The area (with "By Area") stays until changed.
    const Totals& build(qint64 mainAccount, const QString& mainTitle);
    void setArea(std::optional<qint64> area, const QString& name);
    const Totals& totals() const { return totals_; }
    const QString& mainTitle() const { return mainTitle_; }
    qint64 mainAccount() const { return main_; }
    // The grid's rows (open).
    Dataset& rows();

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;

private:
    Connection memory_;
    MainAccountList mains_;
    qint64 main_ = 0;
    QString mainTitle_;
    std::optional<qint64> area_;
    QString areaName_;
    Totals totals_;
};

} // namespace LedgerTotals
