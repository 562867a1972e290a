#pragma once

#include "salesbook.h"

#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>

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

struct Together;

// Stores every line of an invoice again, one by one, as a save does: while
// this lives, each item and the invoice's serial counts are read once, and
// the header's totals are summed from the lines once, by finish(), instead
// of after every line. Without finish() (a failure) nothing is summed.
class LinesStoredTogether {
public:
    LinesStoredTogether(DataModule& dm, SalesBook book, qint64 invoice);
    ~LinesStoredTogether();
    LinesStoredTogether(const LinesStoredTogether&) = delete;
    LinesStoredTogether& operator=(const LinesStoredTogether&) = delete;
    void finish();

private:
    DataModule& dm_;
    SalesBook book_;
    std::unique_ptr<Together> state_;
};

} // namespace SalesRules
