#pragma once

#include "reportmenu.h"

#include <QList>
#include <QString>

class DataModule;

// "Sale Invoice Report": twelve reports of whole invoices, their lines or
// what is still owed on them, chosen in a tree. The customer, area and
// salesman are the current rows of their shared lists (the menu's pickers);
// the user is the one chosen in the menu's list.
class SalesInvoiceReports : public ReportMenu {
public:
    explicit SalesInvoiceReports(DataModule& dm);

    // The tree's reports, in its order (the state index less one).
    enum Kind {
        All,
        ByCustomer,
        Open,
        Details,
        DetailsByCustomer,
        ByUser,
        ByArea,
        OverDue,
        OverDueByDate,
        OverDueByCustomer,
        BySalesman,
        BalancesBySalesman,
    };
    static constexpr int KindCount = 12;
    static QString kindCaption(int kind);

    void chooseUser(qint64 user) { user_ = user; }

    ReportDescription describe(const ReportRequest& request) override;
    // The invoice list prints the overall margin under its "%" column.
    Report report(const ReportRequest& request) override;

private:
    DataModule& dm_;
    qint64 user_ = 0;
};

// "Sales Return Report Menu": the return invoices of the period, of a
// customer, of a customer and salesman, or the returned lines.
class SalesReturnReports : public ReportMenu {
public:
    explicit SalesReturnReports(DataModule& dm);

    enum Kind { Invoices, ByCustomer, BySalesman, Lines };
    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};

// "General Accounts": the statement of one account kept in the salesman
// file (its opening balance, then the period's rows with the balance
// running), or every account's totals.
class GeneralAccountReports : public ReportMenu {
public:
    explicit GeneralAccountReports(DataModule& dm);

    enum Kind { Statement, Totals };
    // The account's balance before the period: its starting credit less
    // its starting debit, plus the credits less the debits dated before it.
    double opening(qint64 account, const QDate& before);

    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};

// "Sales Graph": the year's sales (or profit) month by month, in whole
// amounts, written to the workstation's `GharphData`.
class SalesGraph : public ReportMenu {
public:
    explicit SalesGraph(DataModule& dm);

    enum Kind { Sales, Profit };
    struct Month {
        int month;
        double amount;
    };
    // "Refresh": the twelve months of `year` summed in one statement over
    // the year's invoices (a month without sales has 0) and written to the
    // work table in one transaction.
    QList<Month> refresh(int year, Kind kind);
    static QString title(int year, Kind kind);

    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
    int year_ = 0;
    Kind kind_ = Sales;
    QList<Month> months_;
};
