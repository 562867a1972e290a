#pragma once

#include "connection.h"
#include "reportmenu.h"

#include <QString>
#include <optional>

class DataModule;
class Prompter;

// "Customer and Suppliers ": the customers or the suppliers that have a
// balance, with their pending cheques, filtered by area and salesman,
// printed, exported, and told their balance through the WhatsApp outbox.
// The list lives in a table of this menu's own (`TransactionTmp`'s
// columns: col1 name, col2 mobile, col3 balance, col4 pending cheques,
// col5 account number, col6 salesman, col7 his name, col8 area, col9 its
// name), not shared with other workstations.
class PartyBalances : public ReportMenu {
public:
    // The radio buttons, in their order.
    enum Kind { Customers, Suppliers };
    // The tick boxes: "By Area", "By Salesman".
    enum Option { ByArea, BySalesman };

    explicit PartyBalances(DataModule& dm);
    ~PartyBalances() override;

    // "Refresh": the party balances rebuilt from the ledger, then every
    // party of the kind (and of the area, with "By Area": no area chosen
    // is area 0) whose balance is not 0.
    void refresh(Kind kind, bool byArea, qint64 area);
    // Showing the screen: an empty list.
    void clear();
    // "Apply": the rows of that salesman only.
    void apply(qint64 salesman, const QString& salesmanName);
    // The name search: rows whose name holds the text; empty, all.
    void search(const QString& typed);
    // The grid's rows.
    Dataset& rows();
    // The totals of the rows shown: pending cheques and balances. After
    // "Refresh" the balance total is that of every party of the filter.
    double pdcTotal() const { return pdcTotal_; }
    double balanceTotal() const { return balanceTotal_; }

    // "Send to WhatsApp" for the row the grid stands on; "There is no
    // WhatsApp Number" when the party has none. True when queued.
    bool sendCurrent(Prompter& prompter);
    // "Send to All": every party, customer or supplier, with a number, in
    // the order of `Id`, whatever its balance. The messages queued.
    int sendAll();
    // "Dear " name " Your Current Balance is " balance.
    static QString message(const QString& name, double balance);

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;

private:
    void totalShown();
    DataModule& dm_;
    Connection memory_;
    double pdcTotal_ = 0, balanceTotal_ = 0;
    QString salesmanName_;
    Dataset* shown_ = nullptr;  // the grid's rows, once read
    QString filter_;  // the salesman's or the name search's; empty after "Refresh"
};

// The choices of the area and salesman lists: (key, name) by name.
QList<std::pair<qint64, QString>> salesmenChoices(Connection& c);
