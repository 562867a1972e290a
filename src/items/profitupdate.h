#pragma once

#include "batchrun.h"

#include <QDate>

class Connection;
class Prompter;

// "Update Profit": the cost and profit of every sales invoice line dated in
// a period worked out again from the items' purchase history, and the
// invoices' total cost and profit summed from their lines.
namespace ProfitUpdate {

// Asks "Are you sure to Update profit", then in one transaction, for each
// sales line dated from `from` to the whole of `to`, in line order:
// - an item with the line's barcode takes as its cost the cost of its last
//   purchase line dated on or before the sale (else of its first one after)
//   and is stored through the item rules; its retail price is not touched;
// - the line's cost becomes its item's cost (a line whose barcode names no
//   item keeps its own), profit = Qty * (price - cost) - line discount and
//   total cost = Qty * cost.
// Then every invoice dated in the period gets the sums of its lines.
// "All profit update" at the end.
BatchResult run(Connection& c, const QDate& from, const QDate& to, Prompter& prompter,
                const BatchProgress& progress = {});

} // namespace ProfitUpdate
