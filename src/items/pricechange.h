#pragma once

#include "batchrun.h"

#include <optional>

class Connection;
class Prompter;

// "Price Update": every item's cost, retail and wholesale price raised or
// lowered by whole percentages.
namespace PriceChange {

struct Percentages {
    int purchase = 0;   // "Purchase Price %": `Unit_Prince`
    int retail = 0;     // "Retial Price %": `Sales_Price`
    int wholesale = 0;  // "WholeSale Price %": `wholesaleprice`
};

// The three boxes as whole numbers; a box holding anything else is named in
// a message and nothing is returned.
std::optional<Percentages> read(const QString& retail, const QString& wholesale, const QString& purchase,
                                Prompter& prompter);

// Asks "Are you Sure to Update Prices", then applies the percentages to each
// item's own prices (x + x / 100 * p) and stores it through the item rules,
// all items in one transaction; "Prices Updating Finish" at the end.
BatchResult run(Connection& c, const Percentages& p, Prompter& prompter, const BatchProgress& progress = {});

} // namespace PriceChange
