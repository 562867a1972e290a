#pragma once

#include "reportmenu.h"
#include "reportperiod.h"

#include <QString>
#include <functional>
#include <optional>

class DataModule;

// "Stock Report": for a period, how the quantity of every item that moved
// changed: the opening quantity, what was purchased, returned to suppliers,
// sold and returned by customers, and the balance. "Prepare Report" writes
// one row per item into the workstation's work table `StocQtyTMP`; the
// kinds print that table as it was prepared, for all items or a part of them.
class StockQuantityReport : public ReportMenu {
public:
    explicit StockQuantityReport(DataModule& dm);

    enum Kind { All, ByManufacturer, ByCategory, ByManufacturerAndCategory, ByItem, CategoryTotal };

    // "Prepare Report": the work table refilled for the period in one
    // transaction (a failure keeps the last prepared rows); lines of
    // purchase and sales invoices that are not posted count nowhere.
    void prepare(const ReportPeriod& period, const std::function<void(int done, int total)>& progress = {});
    // The period the table holds; none before the first preparation.
    const std::optional<ReportPeriod>& prepared() const { return prepared_; }

    // The "Item Code" box, for the item kind.
    void setItemCode(const QString& code) { itemCode_ = code.trimmed(); }

    // The kind's rows of the prepared table; the manufacturer and the
    // category are the picks of the shared lists.
    ReportDescription describe(const ReportRequest& request) override;
    // Printed and exported with the prepared period, whatever the pickers say now.
    Report report(const ReportRequest& request) override;
    bool exportSheet(const ReportRequest& request, const QString& path) override;

    // Closing the menu: the work table emptied.
    void clear();

private:
    ReportRequest preparedRequest(const ReportRequest& request) const;

    DataModule& dm_;
    std::optional<ReportPeriod> prepared_;
    QString itemCode_;
};
