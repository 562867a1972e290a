#pragma once

#include "layouts/invoicelayout.h"

// The debit note of a purchase return ("Tax Debit Note", A4): the return
// header (`Purchase_Main_Return`) and the company row on every page, the
// return's lines, the totals after them. Printed even without lines.
namespace TPuReturnRecipt {
Report QuickRep1(const InvoiceSource& src);
}
