#pragma once

#include "report.h"

#include <QString>
#include <vector>

// The plain listing reports of the item side: the shop's name and the title at
// the top, a row of column headings, one line per row, totals at the end.
namespace ListReport {

struct Column {
    QString caption;
    double width;  // 0: what is left
    ReportValue value;
    QString mask;
    QString sumField;  // summed at the end (and per group, see table()) when set
};

inline const TextStyle headStyle{.size = 8.5, .bold = true};

// The line's number within the report.
ReportValue lineNumber();

// The shop's name and the list's title over the first page; the page number
// (`pages`: "%1" the page, "%2" their number) and the day at every foot.
void titleBand(Report& r, const QString& company, const QString& title,
               const QString& pages = QStringLiteral("Page %1 of %2"));

// Column headings, the detail line (long names wrap), sums in the summary
// under "Total" and, with `groupSums`, in the group footers.
void table(Report& r, std::vector<Column> cols, bool groupSums);

} // namespace ListReport
