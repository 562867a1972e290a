#pragma once

#include "invoiceprint.h"

#include <QString>

class DataModule;
class EmailSender;
class Prompter;
class QWidget;

// Printing and sending the quotation current in the data module's
// `Orders_Main`, in any state (open, locked, finished). None of it changes
// the quotation, except that "&Print" of the dot-matrix and A5 forms and
// the PDF of the A5 form first store a header edit still pending (a refusal
// of that store is thrown as DbError). Reports that cannot be written or
// printed throw ReportError, which the send functions below show instead.

// "PrintType" of section "Orders" in the configuration file (names compared
// in any letter case); "0" when the file, the section or the key is missing.
QString quotationPrintType(const QString& iniFile = QStringLiteral("myconfig.ini"));

// The amount in words under a quotation's total: the currency name, a blank,
// the upper-cased words of the total rounded to a whole number (halves to
// even) and " ONLY": "AED ONE THOUSAND, TWO HUNDRED AND FIFTY ONLY".
QString quotationAmountInWords(const QString& currency, double total);

struct QuotationPrint {
    InvoicePrintResult result = InvoicePrintResult::Nothing;
    // The print went by the workstation's layout (not by PrintType "1"): the
    // screen sets "Print Item Code" back to quotationItemCodeDefault().
    bool byWorkstationLayout = false;
};

// "&Print": PrintType "1" previews the A4 form; otherwise `SalesInvoiceType`
// chooses: 0 the quotation, 1 the letter head with the title picture, 2 the
// same without it (all previewed), 4 the dot-matrix form sent straight to
// the printer, 6 the A5 form previewed; any other value prints nothing.
// `output`/`target` send it elsewhere (a printer by name, a PDF file).
QuotationPrint printQuotation(DataModule& dm, bool printItemCode, InvoiceOutput output = InvoiceOutput::AsLayout,
                              const QString& target = {}, QWidget* parent = nullptr,
                              const QString& iniFile = QStringLiteral("myconfig.ini"));

// The workstation's `itemcodeprintorders`: the "Print Item Code" box's state
// when the screen opens and after each print by the workstation's layout.
bool quotationItemCodeDefault(DataModule& dm);

// "Delivery Note": the quotation's delivery order, previewed.
void printQuotationDeliveryNote(DataModule& dm, bool printItemCode, InvoiceOutput output = InvoiceOutput::Preview,
                                const QString& target = {}, QWidget* parent = nullptr);

// The "Send to" box of the quotation screen. A send that cannot go says why
// and sends or queues nothing; a file left from an earlier send never goes
// out in place of the quotation's own.
class QuotationSend {
public:
    QuotationSend(DataModule& dm, Prompter& prompter);

    // Documents folder + "/Quotation # " + number + ".pdf".
    static QString pdfPath(qint64 quotation);
    // The Excel export beside it: "Quotation # " + number + ".xlsx".
    static QString workbookPath(qint64 quotation);

    // The PDF written afresh by `SalesInvoiceType`: 0 and 2 the quotation,
    // 1 the letter head with the title picture, 6 the A5 form. False (and
    // why, said) when no form applies or the file could not be written.
    bool writePdf(bool printItemCode);
    // "PDF File": "PDF File has been save to your Documents Folder" once the
    // file is written. The screen hides the box either way.
    bool savePdf(bool printItemCode);
    // "Email": the PDF to the customer's e-mail address; a cash quotation,
    // or a customer without an address, gets "No e-mail address" and no mail.
    bool email(bool printItemCode, EmailSender& sender);
    // "Send": after "Send to Customer WhatsApp " is confirmed, the PDF queued
    // in the WhatsApp outbox for the quotation's WhatsApp number.
    bool queueWhatsApp(bool printItemCode);
    // "Excel": the quotation's lines as a workbook; its path to be opened,
    // empty when it could not be written (why, said).
    QString workbook();

private:
    bool current();
    qint64 quotation();

    DataModule& dm_;
    Prompter& prompter_;
};
