/*
 * Shows reports and label sheets in Qt's print preview and sends them to printers. Both preview
 * paths draw inside paintRequested, so the same painting code serves the screen and the print
 * button, and both catch exceptions there to show them as a message. The direct print paths
 * resolve the printer with printerFor() first and let errors reach the caller.
 */
#include "reportwindows.h"

#include "labels.h"
#include "renderer.h"

#include <QAction>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QToolBar>
#include <memory>

namespace {

// The preview window and the printers of this desktop.
class DesktopReportWindows : public ReportWindows {
public:
    void preview(const Report& report, QWidget* parent) override
    {
        // The dialog is deleted on return, even when it has a parent that would otherwise keep it
        // until its own end.
        std::unique_ptr<QPrintPreviewDialog> dialog(createPreview(report, parent));
        dialog->exec();
    }

    void print(const Report& report, const QString& printerName) override
    {
        const QString name = printerFor(printerName);
        // printerFor() returns an empty name when there is no default printer either.
        if (name.isEmpty())
            throw ReportError(QStringLiteral("No printer is set up."));
        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(name);
        printer.setDocName(report.title);
        printer.setFullPage(true);  // the report keeps its own margins
        ReportRenderer(report).render(&printer);
    }
};

} // namespace

void installReportWindows()
{
    // install() is given a pointer to this object, so it is static and lasts beyond the call.
    static DesktopReportWindows windows;
    ReportWindows::install(&windows);
}

QString printerFor(const QString& name)
{
    // A name that is no longer among the installed printers falls through to the default one.
    if (!name.isEmpty() && QPrinterInfo::availablePrinterNames().contains(name))
        return name;
    return QPrinterInfo::defaultPrinterName();
}

QPrintPreviewDialog* createPreview(const Report& report, QWidget* parent)
{
    // The slots below run long after this function has returned, so they share one copy of the
    // report instead of referring to the caller's.
    auto shared = std::make_shared<Report>(report);
    auto* dialog = new QPrintPreviewDialog(parent);
    dialog->setWindowTitle(report.title);
    QPrinter* printer = dialog->printer();
    printer->setDocName(report.title);
    printer->setFullPage(true);
    // Set before the dialog first asks for pages, so the preview opens with the report's own paper
    // size and orientation.
    printer->setPageLayout(ReportRenderer(*shared).pageLayout());

    QObject::connect(dialog, &QPrintPreviewDialog::paintRequested, dialog, [shared, dialog](QPrinter* p) {
        // Runs again each time the preview needs its pages, and for printing. An exception must
        // not pass through Qt's event handling, so it ends here as a message.
        try {
            ReportRenderer(*shared).render(p);
        } catch (const std::exception& e) {
            QMessageBox::warning(dialog, QString(), QString::fromUtf8(e.what()));
        }
    });

    // The toolbar takes no keyboard focus: its buttons are reached by their keys.
    for (QAction* action : dialog->findChildren<QAction*>())
        if (action->text() == QStringLiteral("Print"))
            action->setShortcut(QKeySequence::Print);
    // Adds one export button. The inner lambda takes `suffix` and `save` by value because it
    // outlives this call. `key` is set as the shortcut and also shown in the tooltip.
    auto addExport = [&](const QString& objectName, const QString& caption, const QString& suffix,
                         void (*save)(const Report&, const QString&), const QKeySequence& key) {
        auto* action = new QAction(caption, dialog);
        action->setObjectName(objectName);
        action->setShortcut(key);
        action->setToolTip(QStringLiteral("%1 (%2)").arg(caption, key.toString(QKeySequence::NativeText)));
        QObject::connect(action, &QAction::triggered, dialog, [shared, dialog, suffix, save] {
            // A report titled "Stock" saved as PDF is offered as Stock.pdf in the home folder; one
            // without a title as Report.pdf.
            const QString suggested =
                QDir(QDir::homePath()).filePath((shared->title.isEmpty() ? QStringLiteral("Report") : shared->title)
                                                + QLatin1Char('.') + suffix);
            const QString path = QFileDialog::getSaveFileName(
                dialog, QString(), suggested, QStringLiteral("*.%1").arg(suffix));
            // An empty path means that the user cancelled.
            if (path.isEmpty())
                return;
            try {
                save(*shared, path);
            } catch (const std::exception& e) {
                QMessageBox::warning(dialog, QString(), QString::fromUtf8(e.what()));
            }
        });
        // Without a toolbar the action still goes on the dialog, so its shortcut works though no
        // button shows.
        if (auto* bar = dialog->findChild<QToolBar*>())
            bar->addAction(action);
        else
            dialog->addAction(action);
    };
    if (auto* bar = dialog->findChild<QToolBar*>())
        bar->addSeparator();
    addExport(QStringLiteral("ExportPdf"), QStringLiteral("PDF"), QStringLiteral("pdf"), savePdf, Qt::CTRL | Qt::Key_D);
    addExport(QStringLiteral("ExportExcel"), QStringLiteral("Excel"), QStringLiteral("xlsx"), saveXlsx,
              Qt::CTRL | Qt::Key_E);
    addExport(QStringLiteral("ExportCsv"), QStringLiteral("CSV"), QStringLiteral("csv"), saveCsv,
              Qt::CTRL | Qt::SHIFT | Qt::Key_E);
    return dialog;
}

namespace {

// Sets the paper to the sheet's size in millimetres, for preview and print alike, so that labels
// fall in the same places in both.
void pageForLabels(QPrinter* printer, const LabelSheet& sheet, const QString& title)
{
    printer->setDocName(title);
    printer->setFullPage(true);  // the sheet keeps its own margins
    printer->setPageSize(QPageSize(QSizeF(sheet.pageWidth, sheet.pageHeight), QPageSize::Millimeter));
}

} // namespace

// The dialog lives on the stack and exec() blocks until it closes. The lambdas can therefore refer
// to the caller's sheet, labels and title without copying them, which would not hold if the dialog
// were shown without blocking.
void previewLabels(const LabelSheet& sheet, const QList<QHash<QString, QString>>& labels, const QString& title,
                   QWidget* parent)
{
    QPrintPreviewDialog dialog(parent);
    dialog.setWindowTitle(title);
    pageForLabels(dialog.printer(), sheet, title);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* p) {
        try {
            paintLabels(p, sheet, labels);
        } catch (const std::exception& e) {
            QMessageBox::warning(&dialog, QString(), QString::fromUtf8(e.what()));
        }
    });
    auto* pdf = new QAction(QStringLiteral("PDF"), &dialog);
    pdf->setObjectName(QStringLiteral("ExportPdf"));
    pdf->setShortcut(Qt::CTRL | Qt::Key_D);
    QObject::connect(pdf, &QAction::triggered, &dialog, [&] {
        const QString path = QFileDialog::getSaveFileName(&dialog, QString(),
                                                          QDir(QDir::homePath()).filePath(title + QStringLiteral(".pdf")),
                                                          QStringLiteral("*.pdf"));
        if (path.isEmpty())
            return;
        try {
            // Writes from the sheet and labels themselves, not from the pages the preview has
            // drawn.
            saveLabelsPdf(sheet, labels, path);
        } catch (const std::exception& e) {
            QMessageBox::warning(&dialog, QString(), QString::fromUtf8(e.what()));
        }
    });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        bar->addSeparator();
        bar->addAction(pdf);
    }
    dialog.exec();
}

void printLabels(const LabelSheet& sheet, const QList<QHash<QString, QString>>& labels, const QString& title,
                 const QString& printerName)
{
    // The printer is settled before any painting; an unknown name prints on the default printer,
    // and with none at all nothing is drawn.
    const QString name = printerFor(printerName);
    if (name.isEmpty())
        throw ReportError(QStringLiteral("No printer is set up."));
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    pageForLabels(&printer, sheet, title);
    paintLabels(&printer, sheet, labels);
}
