#pragma once

#include "invoiceprint.h"

class DataModule;
class QWidget;

// F10 on the purchase invoice screen: the invoice current in the data
// module's `Purchase_Main`, open or posted, as it stands, previewed unless a
// printer or a PDF file is asked for. Prices and amounts of the lines print
// only with `withPrices` (the user's `pprice` right). Changes no stored
// data. Throws ReportError when a PDF cannot be written or a printer cannot
// print.
InvoicePrintResult printPurchaseInvoice(DataModule& dm, bool withPrices, InvoiceOutput output = InvoiceOutput::Preview,
                                        const QString& target = {}, QWidget* parent = nullptr);
