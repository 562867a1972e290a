#pragma once

#include "output.h"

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
