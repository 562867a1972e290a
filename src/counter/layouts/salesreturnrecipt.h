#pragma once

#include "layouts/invoicelayout.h"

// The credit note of a sales return ("Tax Credit Note"), on A4 and on A5
// with the same fields. Reads the return header (`Sales_Main_Return`), the
// company row and the return's lines with their calculated VAT columns.
namespace TSales_Return_Recipt {
Report QuickRep1(const InvoiceSource& src);
}

namespace TSales_Return_ReciptA5 {
Report QuickRep1(const InvoiceSource& src);
}
