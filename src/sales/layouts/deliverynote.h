#pragma once

#include "layouts/invoicelayout.h"

// Notes that go with the goods rather than with the bill: no prices. They
// show the invoice on the screen, posted or not (lines: the screen's own).
namespace TDevlierynote {
Report QuickRep1(const InvoiceSource& src);
}

namespace TStockIssingPrint {
Report QuickRep1(const InvoiceSource& src);
}
