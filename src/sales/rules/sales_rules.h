#pragma once

#include <QString>
#include <functional>

class DataModule;

// Rules of the sales invoice and its tax-free twin.
void registerSalesRules(DataModule& dm);

// Hooks of the sales invoice rules towards the invoice screens.
namespace SalesRules {

// Every line store shows the invoice's total quantity in the label `qty` of
// the invoice screen of its book, whichever screen stored the line. Each
// screen hands in how to set its own label; until one does, nothing is shown.
// The text is the quantity in the general number format ("2", "2.5").
using QtyCaption = std::function<void(const QString& text)>;
void setSalesQtyCaption(QtyCaption caption);    // sales invoice screen
void setSalesNTQtyCaption(QtyCaption caption);  // tax-free sales invoice screen

} // namespace SalesRules
