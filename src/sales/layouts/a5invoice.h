#pragma once

#include "layouts/invoicelayout.h"

// The short invoices without VAT columns: the A5 invoice that the point of
// sale prints too, and the same on A4 for the non-tax invoice. The line
// query must carry `itemname`, the item's printed name.
namespace TPos_recipt2 {
Report QuickRep1(const InvoiceSource& src);
}

namespace TSalesInvoiceA5NT {
Report QuickRep1(const InvoiceSource& src);
}
