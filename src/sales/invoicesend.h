#pragma once

#include "invoiceprint.h"

#include <QString>

class DataModule;
class EmailSender;
class Prompter;
struct SheetLayout;

// A file left from an earlier send must never go out in place of the one
// about to be written: removed first; false (and why, said) when it cannot be.
bool removeEarlierFile(const QString& path, Prompter& prompter);

// The sales invoice's "Send to" panel: the invoice current in Sales_Main as
// a PDF file in the user's Documents folder, opened, e-mailed, queued for
// WhatsApp, or written out as workbooks. A send that fails says why and
// queues or sends nothing.
class SalesInvoiceSend {
public:
    SalesInvoiceSend(DataModule& dm, Prompter& prompter);

    // Documents folder + "/Sales Invoice # " + number + ".pdf".
    static QString pdfPath(qint64 invoice);
    // The workbooks beside it: "Sales Invoice # N.xlsx", "Packing List # N.xlsx".
    static QString workbookPath(qint64 invoice, bool packingList);

    // "Send Invoice": true when the panel may open (a posted invoice).
    bool maySend();
    // Writes the invoice's PDF afresh in the workstation's layout; false
    // (and the reason shown) when it could not be written.
    bool writePdf(const InvoicePrintOptions& options);
    // "PDF File": true when written (the panel closes).
    bool savePdf(const InvoicePrintOptions& options);
    // "PDF Print": the file to open in the PDF viewer; empty when refused or
    // not written. `closePanel` tells whether the panel closes.
    QString pdfToPrint(const InvoicePrintOptions& options, bool& closePanel);
    // "Email": the PDF to the customer through the e-mail sender.
    bool email(const InvoicePrintOptions& options, EmailSender& sender);
    // "WhatsApp": true when queued (the panel closes).
    bool queueWhatsApp(const InvoicePrintOptions& options);
    // "Sales Invioce to Excel" and "Packing list to Excel": the workbook
    // written, to be shown; empty when refused or not written.
    QString invoiceWorkbook();
    QString packingListWorkbook();

private:
    bool posted();
    bool postedOrSay(const QString& refusal);
    qint64 invoice();
    // The workbook written; empty (and why, said) when it could not be.
    QString save(const SheetLayout& sheet, const QString& path);

    DataModule& dm_;
    Prompter& prompter_;
};
