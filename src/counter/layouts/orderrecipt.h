#pragma once

#include "layouts/invoicelayout.h"

// The quotation's printed forms. They read the quotation's header
// (`Demands_Main`), the company row and the quotation's lines from an
// InvoiceSource whose amount in words is the currency name and the
// upper-cased words of the whole-number total.

// Letter: the quotation with the company block, or with the company's title
// picture in its place (the letter-head form, which also prints the
// shipment address); `titlePicture` false leaves the picture out for
// pre-printed letter-head paper.
namespace TOrder_recipt {
Report QuickRep2(const InvoiceSource& src);
// A4 "INVOICE SALES" form chosen by PrintType 1 in "myconfig.ini".
Report QuickRep1(const InvoiceSource& src);
} // namespace TOrder_recipt

namespace TOrderLeaderHead {
Report QuickRep2(const InvoiceSource& src, bool titlePicture);
}

// "PROFORMA INVOICE" on pre-printed Letter paper, lines by item code.
namespace TOrderReciptDotMat {
Report QuickRep1(const InvoiceSource& src);
}

// "PROFORMA INVOICE" on A5.
namespace TOrderReciptA5 {
Report QuickRep1(const InvoiceSource& src);
}

// The delivery note of a quotation: its lines with box number, HS code and
// total weight (the item's HS code and weight × quantity).
namespace TDelivery_Order {
Report QuickRep1(const InvoiceSource& src);
}
