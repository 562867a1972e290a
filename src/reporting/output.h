#pragma once

#include "report.h"

#include <QList>
#include <QSaveFile>
#include <QStringList>
#include <QVariantList>

class QWidget;

// The detail rows as a table, for the exports the preview offers: one column
// per text item of the detail band, left to right, captioned by the column
// header's caption that stands over it.
struct ReportTable {
    QStringList captions;
    QStringList masks;
    QList<QVariantList> rows;

    static ReportTable fromReport(const Report& report);
};

// A workbook of one sheet laid out by its caller: heading lines (the first in
// bold), a blank line, the table with its captions as header row, then the
// footer rows (totals) in bold under it, in the table's columns and masks.
// Numbers and dates are written as typed cells.
struct SheetLayout {
    QStringList heading;
    ReportTable table;
    QList<QVariantList> footer;
    QString sheetName;  // empty: Excel's "Sheet1"
};

// Each writer writes to a temporary name beside the file and renames it at
// the end, so a failure leaves an older file whole. They throw ReportError.
void savePdf(const Report& report, const QString& path);
// The user's Documents folder, made when missing: where documents sent
// from the program are written.
QString documentsFolder();
void saveXlsx(const Report& report, const QString& path);
void saveCsv(const Report& report, const QString& path);
void saveSheet(const SheetLayout& sheet, const QString& path);
// Opens a file for writing as every export is written: under a temporary
// name, readable by its owner only. Throws ReportError.
void openPrivate(QSaveFile& file, const QString& path);

// The preview window and the printers, which only the windows have. The
// program installs them at start-up (installReportWindows()); logic that
// prints hands its report to them through the two functions below.
class ReportWindows {
public:
    virtual ~ReportWindows() = default;
    virtual void preview(const Report& report, QWidget* parent) = 0;
    // The printer of that name, or the default printer when the name is
    // empty or no such printer exists.
    virtual void print(const Report& report, const QString& printerName) = 0;

    static void install(ReportWindows* windows);
};

// Through the installed windows; without them a ReportError.
void printReport(const Report& report, const QString& printerName);
void previewReport(const Report& report, QWidget* parent = nullptr);
