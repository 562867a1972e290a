#pragma once

#include "layouts/invoicelayout.h"

// The A4 tax invoice and its relatives: the blank-paper invoice with the
// company block or the title picture, the non-tax company's invoice, the
// letter-head invoice, the PDF invoice and the tax-free book's invoice.
namespace TSales_Invoice_man {
enum class Title { CompanyBlock, Picture };
Report QuickRep1(const InvoiceSource& src, Title title);
Report frxReport1(const InvoiceSource& src);
} // namespace TSales_Invoice_man

namespace TSales_Invoice_Medical {
Report QuickRep1(const InvoiceSource& src);
}

namespace TSalesInvoiceLetterHead {
Report QuickRep1(const InvoiceSource& src);
}

namespace TSalesInvoiceNT {
Report QuickRep1(const InvoiceSource& src);
}
