#pragma once

#include "reportdescription.h"
#include "reportmenu.h"
#include "reportperiod.h"
#include "worktable.h"

#include <QString>
#include <functional>

class Connection;
class Dataset;

// The kinds of the VAT report menu, in the order of its list.
enum class VatKind {
    Sales,
    SalesOutOfScope,
    Purchase,
    PurchaseOutOfScope,
    SalesReturn,
    PurchaseReturn,
    Expenses,
    ZeroRated,
    Summary,
};
inline constexpr int VatKindCount = 9;

// What a kind's rows are selected for.
enum class VatOutput { Print, Export, ExportAll };

// The kind's caption in the menu's list.
QString vatKindCaption(VatKind kind);

// The condition a kind's rows are selected with: posted documents of the
// period. "Entry Date" dates both purchase kinds by their entry date, in
// print and in the exports alike, so the printed and the exported figures of
// a period agree. The workbooks of "Export All" leave out purchases without
// a total.
QString vatFilter(VatKind kind, VatOutput output, const ReportPeriod& period, bool entryDate);

// A workbook that "Export All" writes: the kind, its sheet, its file in the
// `vat` folder and where the progress bar stands after it (-1: unchanged).
struct VatWorkbook {
    VatKind kind;
    QString sheet;
    QString file;
    int progress;
};
const std::vector<VatWorkbook>& vatWorkbooks();

// The sheet a kind's "Export" fills; empty for the kinds that export nothing.
QString vatSheet(VatKind kind);

// The VAT report menu's logic on one business connection: each kind's rows,
// its report and its workbook, and the VAT summary built in its work table.
class VatReports : public ReportMenu {
public:
    explicit VatReports(Connection& business);

    // The menu's one tick box.
    enum Option { EntryDate };

    // A request of the menu: its kinds in their order, "Entry Date" its option.
    ReportDescription describe(const ReportRequest& request) override;
    // The summary prints the net under its balance column.
    Report report(const ReportRequest& request) override;
    using ReportMenu::exportSheet;

    // The kind's layout and its rows for the output.
    ReportDescription describe(VatKind kind, VatOutput output, const ReportPeriod& period, bool entryDate);

    // The kind's dataset, filtered for the output and open. The summary's is
    // its work table, built again.
    Dataset& select(VatKind kind, VatOutput output, const ReportPeriod& period, bool entryDate);

    // "Print": the kind's report over its rows; the summary is built first.
    Report report(VatKind kind, const ReportPeriod& period, bool entryDate);

    // "Export": the kind's workbook written to `path`. False, and nothing
    // written, for the kinds that have no sheet.
    bool exportSheet(VatKind kind, const ReportPeriod& period, bool entryDate, const QString& path);

    // "Export All": each workbook of vatWorkbooks() written into `folder`,
    // in order; `progress` hears where the bar stands after each. The first
    // failure stops the rest (ReportError).
    void exportAll(const ReportPeriod& period, bool entryDate, const QString& folder,
                   const std::function<void(int)>& progress = {});

    // The six rows of the VAT summary for the period, rebuilt in the work
    // table `VAT_Summary` in one transaction; the dataset shows them in order.
    Dataset& summary(const ReportPeriod& period);

    // The kind's layout: title, kind label and columns.
    ReportDescription description(VatKind kind) const;

private:
    void fillSummary(const ReportPeriod& period, const WorkTable::Append& append);
};
