#pragma once

#include "layouts/invoicelayout.h"

// The printed purchase order ("Purchase Order", A4): the company and the
// order's particulars on every page, its lines, the totals after them and
// the signatures of the company and of the printing user. Without
// `withPrices` the lines' price and amount are left blank.
namespace TPur_Order_Recipt {
Report QuickRep1(const InvoiceSource& src, bool withPrices);
}
