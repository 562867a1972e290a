#pragma once

#include "dataset.h"

#include <QString>
#include <QVariant>

class DataModule;
class Prompter;

// Making items from the quick dialog, the item card and the substitutes
// window, and adding a new item as a line of the document that asked for it.
// The category, manufacturer and unit of a new item are the current rows of
// `CatagoryT`, `Mantufacturer` and `Units`, which the pickers move.
namespace ItemCard {

// A typed barcode or part number as items keep it. Used once, before the
// duplicate check and before writing, so " ab12" cannot slip past "AB12".
QString normalisedCode(const QString& typed);

// Showing the quick dialog: the category, manufacturer and unit lists back on
// their first rows. Returns the company VAT rate the dialog shows.
double prepareQuickDialog(DataModule& dm);

struct Creation {
    enum class Result { Created, NoName, Exists };
    Result result = Result::Created;
    QString existingName;  // Exists: the item that holds the barcode
    qint64 lineno = 0;     // Created: the new item, current on `Stock`
};

// The quick dialog's create step. An empty barcode numbers the item by its
// own `Lineno`.
Creation createItem(DataModule& dm, Prompter& prompter, const QString& typedBarcode, const QString& name);

// Caller codes that receive a line for the new item.
bool addsLine(const QString& callerCode);

// Inserts and stores one line for the current item into the caller's open
// document; false when the code adds no line or the document has no header.
bool addLine(DataModule& dm, const QString& callerCode, double qty);

// "F2: Save": stores the current item with the current category, then adds
// the caller's line. True when a line was added (the card then closes).
bool save(DataModule& dm, const QString& callerCode, double qty);

// The card's hidden "Creat New Item" for the point of sale: a new item left
// in edit, numbered `Lineno` + 100000, in the first category.
void createForCounter(DataModule& dm);

// The card's unit list closed on a unit.
void chooseUnit(DataModule& dm, const QVariant& uniId, const QString& name);

} // namespace ItemCard

// The substitutes of the current item: `list` shows the rows whose
// `Main_Barcode` is the item's `Barcode`, with the substitute's quantity.
class Substitutes {
public:
    explicit Substitutes(DataModule& dm);

    Dataset list;
    Dataset rows;  // writes the pairs

    void reopen();
    // The add button: stores the pair both ways and makes the substitute the
    // current item, creating it (named like the item) when it does not exist.
    void add(const QString& typedPartNo);

private:
    DataModule& dm_;
};
