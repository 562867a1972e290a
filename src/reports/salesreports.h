#pragma once

#include "reportmenu.h"

class DataModule;

// "Sales Report Menu": sold item lines of a period, all of them or one
// customer's (or the cash sales), by category, category totals, by
// manufacturer, one item's sales; cost and profit only for the users who
// may see them. Its picks (customer, category, manufacturer, item) are the
// current rows of the shared lists (reportpick).
class SalesReports : public ReportMenu {
public:
    explicit SalesReports(DataModule& dm);

    enum Kind { ByDate, ByCustomer, ByCategory, CategoryTotal, ByManufacturer, OfManufacturer, ByItem };
    // "Cash Customer": the customer kind lists the cash sales; "Include
    // Category": the customer kind only the picked category's lines;
    // "Include Customer": the category kind only the picked customer's;
    // "NT Report": the tax-free book's lines (the kinds by date, customer
    // and item; the manufacturer totals' net profit).
    enum Option { CashCustomer, IncludeCategory, IncludeCustomer, TaxFree };

    // The layout of a kind, or for a workbook ("Export") the period's sales
    // lines whatever the kind.
    ReportDescription describe(const ReportRequest& request) override;
    // The manufacturer layouts end with the period's discount, net amount
    // and net profit under their totals.
    Report report(const ReportRequest& request) override;

    // Over the period's invoice headers and lines, for the manufacturer
    // totals: the headers' discounts and net amounts, the lines' stored profit.
    struct PeriodTotals {
        double discount = 0;
        double netAmount = 0;
        double profit = 0;
    };
    PeriodTotals periodTotals(const ReportRequest& request);

private:
    DataModule& dm_;
};
