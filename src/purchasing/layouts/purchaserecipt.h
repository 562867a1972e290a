#pragma once

#include "layouts/invoicelayout.h"

// The printed purchase invoice ("Purchase Invoice", A4): the header of
// `Purchase_Main` and the company row on every page, the invoice's lines,
// the totals after them. Without `withPrices` the lines' price and amount
// are left blank.
namespace TPurchase_Recipt {
Report QuickRep1(const InvoiceSource& src, bool withPrices);
}
