#pragma once

#include "report.h"

#include <QList>
#include <QStringList>
#include <QVariantList>

class QPrintPreviewDialog;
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

// Each writer writes to a temporary name beside the file and renames it at
// the end, so a failure leaves an older file whole. They throw ReportError.
void savePdf(const Report& report, const QString& path);
void saveXlsx(const Report& report, const QString& path);
void saveCsv(const Report& report, const QString& path);

// The printer a report goes to: the one of that name, or the default printer
// when the name is empty or no such printer exists.
QString printerFor(const QString& name);
void printReport(const Report& report, const QString& printerName);

// The preview window with print, PDF, Excel and CSV buttons; the caller shows
// it (exec) and deletes it. The report is copied, its dataset must stay open.
QPrintPreviewDialog* createPreview(const Report& report, QWidget* parent = nullptr);
void previewReport(const Report& report, QWidget* parent = nullptr);
