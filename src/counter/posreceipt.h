#pragma once

#include "printoutput.h"
#include "report.h"

#include <QDateTime>
#include <QString>

class DataModule;
class Dataset;
class Prompter;
class QWidget;

// What the roll receipt prints from: the sale's header and lines at their
// current rows, the company row, and the labels the counter fills.
struct PosReceiptSource {
    Dataset* header = nullptr;
    Dataset* company = nullptr;
    Dataset* lines = nullptr;
    QString station;          // "POS:"
    QString userName;         // "By:"
    QString cash = QStringLiteral("0");
    QString change = QStringLiteral("0");  // "Return"
    QDateTime printedAt;
};

// "POS Recipt": the roll receipt, 72.98 mm wide and as long as the sale.
namespace Tpos_recipt {
Report QuickRep1(const PosReceiptSource& src);
}

// Where a receipt goes: the printer (`target` its name, empty the default
// one), the preview window over `parent` (print and PDF from there, for a
// counter without a printer), or a PDF file at `target`. AsLayout prints.

// The roll receipt of the sale current in `Sales_Main`, with the tendered
// cash and the change as the payment box shows them. Throws ReportError.
void printPosReceipt(DataModule& dm, const QString& cash, const QString& change, InvoiceOutput output = InvoiceOutput::Printer,
                     const QString& target = {}, QWidget* parent = nullptr);

// Save/Print's receipt: the roll receipt, or the A5 invoice when the
// company prints POS invoices on the normal printer (`pos_invoice`).
void printSavedSale(DataModule& dm, Prompter& prompter, const QString& cash, const QString& change,
                    InvoiceOutput output = InvoiceOutput::Printer, const QString& target = {}, QWidget* parent = nullptr);

// "F10:Print": the roll receipt of a stored sale, whatever `pos_invoice`
// says; the tendered cash is not stored, so "Cash" and "Return" print 0.
// False for a sale that is not stored.
bool reprintPosReceipt(DataModule& dm, InvoiceOutput output = InvoiceOutput::Printer, const QString& target = {},
                       QWidget* parent = nullptr);
