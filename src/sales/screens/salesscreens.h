#pragma once

// The sales screens, each created on first use and kept until the program ends.

#include "salesbook.h"

#include <QString>
#include <functional>

class QWidget;
class TSales;
class TSalesNt;

// Windows of the counter screens that the sales invoices ask for through
// WindowRequests; the counter screens answer them.

// The sales search.
struct ShowSalesSearch {};

// The point of sale, from the menu, for a company that sells through it.
struct ShowPointOfSale {};

// The salesman list as the picker of `opener`: a pick is written into the
// caller's own invoice (false keeps the picker open).
struct PickSalesman {
    QWidget* opener = nullptr;
    std::function<bool(qint64 salesmanId)> take;
};

// The open quotations as the picker of "Import  Quotation": a quotation
// picked there is added to the book's open invoice, then `imported` lets the
// invoice screen show it.
struct ImportQuotation {
    SalesBook book = SalesBook::Taxed;
    qint64 invoice = 0;
    std::function<void()> imported;
};

TSales& sales();
TSalesNt& salesNt();

// Deletes the sales screens created so far (tests rebuild the data module the
// screens are bound to); at the end of the program they go with the others.
void destroySalesScreens();
