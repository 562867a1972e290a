#pragma once

#include "invoiceprint.h"

#include <QString>

class DataModule;
class Prompter;
class QWidget;

// F10 on the purchase order screen: the order current in the data module's
// `PO_MAIN` as it stands, previewed unless a printer or a PDF file is asked
// for. Prices and amounts print only with `withPrices` (the user's `pprice`
// right). Changes no stored data. Throws ReportError when a PDF cannot be
// written or a printer cannot print.
InvoicePrintResult printPurchaseOrder(DataModule& dm, bool withPrices, InvoiceOutput output = InvoiceOutput::Preview,
                                      const QString& target = {}, QWidget* parent = nullptr);

// "Send" of the purchase order screen: the order's PDF in the Documents
// folder, queued in the WhatsApp outbox for the supplier's number. A send
// that cannot go says why and queues nothing; a file left from an earlier
// send never goes out in place of the order's own.
class PurchaseOrderSend {
public:
    PurchaseOrderSend(DataModule& dm, Prompter& prompter);

    // Documents folder + "/Purchase Oreder # " + number + ".pdf".
    static QString pdfPath(qint64 order);

    // After "Are you sure to Send to WhatsApp": the PDF written afresh; then,
    // after "Send to Customer WhatsApp ", queued for the supplier's number.
    // A supplier without a number, or a cash order (no supplier), gets
    // "WhtatApp Number not define then customer data"; the PDF stays.
    bool send(bool withPrices);

private:
    DataModule& dm_;
    Prompter& prompter_;
};
