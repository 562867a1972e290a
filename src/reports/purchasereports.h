#pragma once

#include "reportmenu.h"

class DataModule;

// The purchase report menus. Their picks (supplier, category, manufacturer,
// item) are the current rows of the shared lists (reportpick).

// "Purchase Reports": purchased lines of a period by date, supplier or
// category, category and manufacturer totals, and by manufacturer.
class PurchaseReports : public ReportMenu {
public:
    explicit PurchaseReports(DataModule& dm);

    enum Kind { ByDate, BySupplier, ByCategory, CategoryTotal, ByManufacturer, OfManufacturer };
    // "NT Reports": the tax-free book's lines (the kinds by date, supplier and
    // category only); "Item": the manufacturer's lines of the picked item only.
    enum Option { TaxFree, ItemOnly };

    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};

// "Purcahse Return": purchase return lines of a period, all or one supplier's.
class PurchaseReturnReports : public ReportMenu {
public:
    explicit PurchaseReturnReports(DataModule& dm);

    enum Kind { ByDate, BySupplier };

    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};

// "Purchase Invoice Report Menu": the purchase invoices of a period, all or
// one supplier's (by his ledger account), from either book.
class PurchaseInvoiceReports : public ReportMenu {
public:
    explicit PurchaseInvoiceReports(DataModule& dm);

    enum Kind { All, BySupplier };
    enum Option { TaxFree };

    ReportDescription describe(const ReportRequest& request) override;

private:
    DataModule& dm_;
};
