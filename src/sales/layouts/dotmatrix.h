#pragma once

#include "layouts/invoicelayout.h"

// Invoices for pre-printed continuous stationery on a dot-matrix printer:
// the form carries the captions, the layout only the values.
namespace TSalesInvoiceDotMat {
Report QuickRep1(const InvoiceSource& src);
}

// The same without the VAT rate, with each line's quotation number.
namespace TSalesInvoiceDotMat2 {
Report QuickRep1(const InvoiceSource& src);
}
