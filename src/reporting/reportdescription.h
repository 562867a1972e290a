#pragma once

#include "output.h"
#include "report.h"
#include "reportperiod.h"
#include "worktable.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class Connection;
class Dataset;

// What every report prints over its title: the company row's name, address,
// logo and tax number.
struct ReportHeading {
    QString company;
    QString address;
    QString trn;
    QByteArray logo;

    // The company row of the business database (empty texts when none).
    static ReportHeading read(Connection& business);
};

// One column of a report: its caption and the field it prints (or a value
// worked out per row); numbers and dates through the mask; a summed column
// prints its total under "Total" and in its groups' footings. A value worked
// out per row is totalled as printed; its `field` then names that value
// (a grouping's `sums` list it by that name).
struct ReportColumn {
    QString caption = {};
    QString field = {};
    QString mask = {};
    bool summed = false;
    double width = 0;  // millimetres; 0: a share of what is left
    ReportValue value = {};
};

// The columns of a money ledger's movements (a cash account's, a cash
// drawer's): date, description, reference, debit and credit from `Date`,
// `Description`, `Refno`, `DR` and `CR`, and the balance running down from
// `opening`, amounts through `money`.
std::vector<ReportColumn> movementColumns(double opening, const QString& money);

// Where a report's rows come from: a table read through the datasets'
// filter and order, or a work table that `fill` refills for each run.
struct ReportRows {
    QString table;
    QString filter = {};  // the datasets' filter syntax ("[Date] >= ..."); empty: every row
    QString order = {};   // the datasets' order ("Date;Sales_Main_Id")
    // Set for a work table: appends this run's rows (WorkTable::refill).
    WorkTable::Fill fill = {};
    // The table's database when it is not the menu's (a workstation's own
    // work table in "Company.db").
    Connection* connection = nullptr;
};

// Rows grouped where a field's value changes from one row to the next:
// a heading line over each group and a footing line under it, with the
// group's sums under their columns.
struct ReportGrouping {
    QString field;
    ReportValue heading = {};  // null: no heading line
    ReportValue footing = {};  // the footing's label; null: "Total"
    // The summed columns' fields the footing shows; empty: every summed column.
    QStringList sums = {};
};

// A report as the menus describe it: the title, the selection it was run
// for (the kind label: "All", a customer's name ...) and its columns, led by
// a running number; where its rows come from; what it is saved as.
struct ReportDescription {
    QString title = {};
    QString kindLabel = {};
    std::vector<ReportColumn> columns = {};
    bool lineNumbers = true;
    bool landscape = false;
    // False for a report over no period (totals of the whole ledger).
    bool periodShown = true;
    // Outermost first; the rows' order must keep each group together.
    std::vector<ReportGrouping> groups = {};
    // The caption of the sums at the end; empty: "Total".
    QString totalCaption = {};

    ReportRows rows = {};
    // The workbook's sheet that "Excel" writes; empty: the kind has no workbook.
    QString sheet = {};
    // "Excel" previews the report instead (a kind laid out for paper only).
    bool excelPreviews = false;
    // The file name a saved report is offered under, without its suffix;
    // empty: the title.
    QString fileName = {};
};

// The report over the rows of `data` (filtered and ordered by the caller):
// the heading with the title, "From"/"To" and the kind label on the first
// page, column captions on every page, one line per row, the sums at the end.
Report describedReport(const ReportDescription& d, Dataset& data, const ReportHeading& heading,
                       const ReportPeriod& period);

// The same rows as one workbook sheet: the heading lines, the captions as
// its header row, numbers and dates as typed cells, the sums under them.
SheetLayout describedSheet(const ReportDescription& d, Dataset& data, const ReportHeading& heading,
                           const ReportPeriod& period, const QString& sheetName);
