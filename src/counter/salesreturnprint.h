#pragma once

#include "invoiceprint.h"

class DataModule;
class QWidget;

// "Print" on the sales return screen: the return current in the data
// module's `S_Return_Main`, posted only, as a "Tax Credit Note" in the
// workstation's layout (A5 when `SalesInvoiceType` is 6, A4 otherwise),
// previewed unless a printer or a PDF file is asked for. Changes no stored
// data. Throws ReportError when a PDF cannot be written or a printer cannot
// print.
InvoicePrintResult printSalesReturn(DataModule& dm, InvoiceOutput output = InvoiceOutput::AsLayout,
                                    const QString& target = {}, QWidget* parent = nullptr);
