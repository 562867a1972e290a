#pragma once

#include "invoiceprint.h"

class DataModule;
class QWidget;

// "Print" on the purchase return screen: the return current in the data
// module's `P_Main_Return`, open or posted, as a "Tax Debit Note", previewed
// unless a printer or a PDF file is asked for. Changes no stored data.
// Throws ReportError when a PDF cannot be written or a printer cannot print.
InvoicePrintResult printPurchaseReturn(DataModule& dm, InvoiceOutput output = InvoiceOutput::Preview, const QString& target = {},
                                       QWidget* parent = nullptr);
