#pragma once

#include "layouts/invoicelayout.h"

#include <vector>

// The A4 form the purchase invoice and the purchase order print on: the
// shop's name, logo and the title over a rule, the document's particulars
// in two columns, its lines once under one caption row, the quantity summed
// under its column and the totals after the lines, the page number at the
// foot. What differs between the two is described here.
namespace purchaseform {

struct Particular {
    QString caption;  // empty: the value stands alone
    ReportValue value;
    TextStyle style = {.size = 9};
};

struct Form {
    QString title;                      // "Purchase Invoice"
    QStringList companyLines;           // company columns printed under its name
    std::vector<Particular> left, right;
    double rightCaptionWidth = 26;      // mm
    std::vector<invoicelayout::Column> columns;  // the "Qty" column's sum is printed
    TextStyle totals;                   // the four totals' style
    bool signatures = false;            // the company's and the printing user's signature
    bool receiverLine = false;          // "Receiver By" and "Signature" to be filled in
};

Report build(const InvoiceSource& src, const Form& form);

// The price and amount columns: a user without the price right sees them empty.
ReportValue price(const char* field, bool withPrices);

} // namespace purchaseform
