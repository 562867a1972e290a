#pragma once

#include "printoutput.h"

#include <QByteArray>
#include <QString>

class Connection;
class DataModule;
class Prompter;
class QWidget;
struct Report;

// The sales invoice screen's two print boxes: "Print Item Code" and
// "Preview Invoice".
struct InvoicePrintOptions {
    bool printItemCode = true;
    bool preview = true;
};

// The workstation's defaults for the two boxes (itemcodeprintsales and
// printpreviewsales); the screen sets its boxes back to them after every print.
InvoicePrintOptions salesInvoicePrintDefaults(DataModule& dm);

// The signature picture of the user who prints, for the layouts that sign.
QByteArray printingUserSignature(Connection& c);

// What the print of a layout does on its own.
enum class InvoicePrintAction { Nothing, Preview, Print };

// The layout behind a value of SalesInvoiceType and what F10 does with it:
// the report's name ("TSales_Invoice_man", empty when nothing is printed) and
// whether it is previewed or printed, by the preview box where the layout
// leaves it to the box.
struct SalesInvoiceLayout {
    QString report;
    InvoicePrintAction action = InvoicePrintAction::Nothing;
};
SalesInvoiceLayout salesInvoiceLayout(int salesInvoiceType, bool nonTaxCompany, bool previewBox);

enum class InvoicePrintResult {
    NotSaved,   // "Invoice not save" was shown
    Nothing,    // the layout prints nothing
    Previewed,
    Printed,
    Saved       // the PDF file was written
};

// A prepared layout sent where it is asked to go: `action` says what the
// layout does on its own (AsLayout). Throws ReportError as the prints do.
InvoicePrintResult sendReport(const Report& report, InvoicePrintAction action, InvoiceOutput output, const QString& target,
                              QWidget* parent);

// Prints the invoice current in the data module's Sales_Main in the given
// layout (a SalesInvoiceType value). Only a posted invoice is printed.
// Reads the company row, the first currency's name for the amount in words,
// the printing user's signature and the invoice's serial numbers; changes no
// stored data and leaves Sales_Main on the same invoice.
// `target`: the printer's name or the PDF file's path. Throws ReportError
// when a PDF cannot be written or a printer cannot print.
InvoicePrintResult printSalesInvoice(DataModule& dm, int layout, const InvoicePrintOptions& options, Prompter& prompter,
                                     InvoiceOutput output = InvoiceOutput::AsLayout, const QString& target = {},
                                     QWidget* parent = nullptr);

// The PDF file of the invoice current in Sales_Main, posted or not (the
// caller checks), in the layout chosen by SalesInvoiceType: 1 and 2 in the A4
// layout with the title picture, 6 on A5, any other value in the taxed A4
// layout with the company block, whatever Company.Nontax says, so that every
// value gives a file. Throws ReportError when it cannot be written.
void saveSalesInvoicePdf(DataModule& dm, int layout, const InvoicePrintOptions& options, const QString& path);

// F10 on the tax-free screen: the invoice current in `Sales_MainNT` in its
// one layout, always previewed (unless a printer or a file is asked for);
// only a posted invoice is printed.
InvoicePrintResult printTaxFreeSalesInvoice(DataModule& dm, const InvoicePrintOptions& options, Prompter& prompter,
                                            InvoiceOutput output = InvoiceOutput::AsLayout, const QString& target = {},
                                            QWidget* parent = nullptr);

// "Delivery Note" and "Stock Issuing": the invoice on the screen (the data
// module's Sales_Main and Sales_Details), posted or not; normally previewed.
enum class SalesNote { Delivery, StockIssuing };
void printSalesNote(DataModule& dm, SalesNote note, InvoiceOutput output = InvoiceOutput::Preview,
                    const QString& target = {}, QWidget* parent = nullptr);
