#pragma once

#include "dataset.h"

#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

class DataModule;
class Prompter;

// Making items from the quick dialog, the item card and the substitutes
// window; the new item goes to the document that asked for it as a line.
// The category, manufacturer and unit of a new item are the current rows of
// `CatagoryT`, `Mantufacturer` and `Units`, which the pickers move.
// A new item as the line of a document: what the item card hands back to
// the screen that opened it.
struct NewItemLine {
    qint64 lineno = 0;  // the item's key in `Stock`
    QVariant code;      // Sub_Catagory_id
    QString barcode;
    QString name;  // Arabic_Name
    QVariant categoryId;
    QString categoryName;
    QVariant manufacturerId;
    QString manufacturerName;
    QString location;
    double vat = 0;
    double costPrice = 0;  // Unit_Prince
    double salesPrice = 0;
    double wholesalePrice = 0;
    double qty = 0;  // the card's quantity box
};
// Writes the caller's line; false when the caller has no document open.
using LineTaker = std::function<bool(const NewItemLine&)>;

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

// The item as a document line takes it: what the card hands to the screen
// that opened it, which writes its own line.
NewItemLine lineFor(Dataset& item, double qty);

// "F2: Save": stores the current item with the current category, then, for
// a document that asked for the item, gives it to `takeLine`, all in one
// transaction. True when the caller took the line (the card then closes).
// `callerCursors` are read again when the transaction fails.
bool save(DataModule& dm, double qty, const LineTaker& takeLine = {}, const std::vector<Dataset*>& callerCursors = {});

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
