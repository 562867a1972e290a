#pragma once

#include "reportmenu.h"
#include "worktable.h"

#include <QList>
#include <QString>
#include <memory>

class DataModule;

// "Qantity Report of All Stores": every item's quantity in the main store
// and in each of the first nine stores, built in the shared work table
// `Store_Reports` under this run's key by one statement.
class StoresReport : public ReportMenu {
public:
    explicit StoresReport(DataModule& dm);

    // The stores beside the main one, in order: at most nine.
    struct Store {
        QString column;  // store2 ... store10
        QString name;
    };
    static constexpr int MostStores = 9;
    // The grid shows all nine, the printed report the first eight.
    static constexpr int PrintedStores = 8;

    // "Refresh": rebuilt and listed in full; the stores it was built for.
    Dataset& refresh();
    const QList<Store>& stores() const { return stores_; }
    // "Search in  Item" (an empty text lists all, as "All" does).
    Dataset& search(const QString& typed);
    // The main store's quantity over the listed rows.
    double mainTotal();
    // Closing the window: this run's rows deleted.
    void clear();

    ReportDescription describe(const ReportRequest& request) override;

private:
    ReportDescription listed(const QString& search) const;

    DataModule& dm_;
    WorkTable table_;
    QList<Store> stores_;
    QString search_;
    Dataset* shown_ = nullptr;
};

// "Menu Expire Items": items whose expiry date falls in the period, all,
// of a category or of a manufacturer.
class ExpiryReports : public ReportMenu {
public:
    explicit ExpiryReports(DataModule& dm);
    enum Kind { ByDate, ByCategory, ByManufacturer };
    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};

// "Transfer Report Menu": the transfer lines of the period, all, of a store,
// of a category in a store, or of one item.
class TransferReports : public ReportMenu {
public:
    explicit TransferReports(DataModule& dm);
    enum Kind { ByDate, ByBranch, ByCategory, ByItem };
    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};

// "Items Profit ": the items sold on posted invoices ranked by their
// profit (profit per unit at today's prices times the quantity sold): the
// top or the dead N, kept in the shared work table `Sales_Detail_TMP`.
class ItemsProfitProgress : public ReportMenu {
public:
    explicit ItemsProfitProgress(DataModule& dm);

    // The radio items in order: Top 5, 10, 20, 30, 50, 100, then Dead the same.
    static constexpr int ChoiceCount = 12;
    static int countOf(int choice);
    static bool top(int choice) { return choice < ChoiceCount / 2; }

    // Ranked again and listed; fewer items sold than asked lists them all.
    Dataset& rank(int choice);

    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
    WorkTable table_;
};
