#pragma once

#include "output.h"

#include <QHash>
#include <QList>
#include <QString>

class QPrintPreviewDialog;
class QWidget;

// Makes previewReport() and printReport() open this desktop's preview window
// and print on its printers.
void installReportWindows();

// The printer a report goes to: the one of that name, or the default printer
// when the name is empty or no such printer exists.
QString printerFor(const QString& name);

// The preview window with print, PDF, Excel and CSV buttons; the caller shows
// it (exec) and deletes it. The report is copied, its dataset must stay open.
QPrintPreviewDialog* createPreview(const Report& report, QWidget* parent = nullptr);

struct LabelSheet;
// A label sheet in the preview window (print and save as PDF from there), or
// straight to a printer (empty name: the default one). ReportError when there
// is no printer or a barcode cannot be drawn.
void previewLabels(const LabelSheet& sheet, const QList<QHash<QString, QString>>& labels, const QString& title,
                   QWidget* parent = nullptr);
void printLabels(const LabelSheet& sheet, const QList<QHash<QString, QString>>& labels, const QString& title,
                 const QString& printerName = {});
