#pragma once

#include "layouts/invoicelayout.h"

// The second letter-head invoice: the stationery's own head and foot stay
// free (25 mm margins), the layout prints the tax-invoice block between them.
// The line query must carry `UniteName`, the line's unit name.
namespace TSalesInvoicesPrint {
Report frxReport1(const InvoiceSource& src);
}
