#pragma once

#include "salesbook.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <optional>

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

// What a header's stored amounts follow from.
struct HeaderFigures {
    double total = 0, discount = 0, otherDiscount = 0, vat = 0, roundoff = 0, ordAmount = 0;
    int nonTaxInv = 0;  // 1 zero rated, 2 out of scope: no VAT
    int cash = 0;       // 0 cash, 1 credit, other: card
    bool roundNet = false;  // `Company.roundofftype` 1
    bool taxFree = false;
};
struct HeaderAmounts {
    double totalDiscount = 0;
    double vat = 0;  // `Salestext` as stored
    double net = 0;
    // Set for cash and credit invoices; a card invoice keeps what the screen set.
    std::optional<double> paid, outstanding;
};
// The header rule's arithmetic, for code that writes a header row itself.
HeaderAmounts headerAmounts(const HeaderFigures& in);

// The header's totals summed from the book's stored lines and the header
// stored, as every line store ends: for a screen whose header changed what
// the totals depend on (the extra discount) while no line changed.
void sumLines(DataModule& dm, SalesBook book);

struct Together;

// Stores every line of an invoice again, one by one, as a save does: while
// this lives, the items of all the lines and the invoice's serial counts
// are read once, the lines are written together by finish(), in one
// statement, and the header's totals are summed from the lines once, then,
// instead of after every line. Without finish() (a failure) nothing is
// written or summed: the caller's transaction must be rolled back. Made inside the caller's transaction, it takes the
// invoice there once (DocumentPosted when it is posted), and the lines are
// stored without each taking it again or being read back: finish() reads
// them again.
class LinesStoredTogether {
public:
    // The item columns the line rule reads. A caller that has just read the
    // lines' items (these columns first, by barcode, as
    // RuleUtil::itemsOfLines gives them) passes them in instead of their
    // being read again.
    static const QStringList& itemColumns();
    LinesStoredTogether(DataModule& dm, SalesBook book, qint64 invoice,
                        const QHash<QString, QVariantList>* items = nullptr);
    ~LinesStoredTogether();
    LinesStoredTogether(const LinesStoredTogether&) = delete;
    LinesStoredTogether& operator=(const LinesStoredTogether&) = delete;
    void finish();

private:
    DataModule& dm_;
    SalesBook book_;
    std::unique_ptr<Together> state_;
};

// A line about to be stored for an item its caller has just read (the
// columns of LinesStoredTogether::itemColumns(), in their order): while this
// lives, the line rule takes the item from here instead of reading it again.
class ItemJustRead {
public:
    ItemJustRead(DataModule& dm, const QString& barcode, const QVariantList& row);
    ~ItemJustRead();
    ItemJustRead(const ItemJustRead&) = delete;
    ItemJustRead& operator=(const ItemJustRead&) = delete;
};

} // namespace SalesRules
