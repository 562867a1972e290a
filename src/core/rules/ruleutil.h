#pragma once

#include "dataset.h"

#include <QHash>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <optional>

class Connection;
class DataModule;

// Small pieces every rule file needs.
namespace RuleUtil {

// A value of the current row of a shared dataset that may be closed or empty
// (Company, AccountsSetup, a document header); null then, so nothing is
// taken from it.
QVariant currentValue(Dataset& ds, const QString& field);

// Whether the dataset's current row is being edited or inserted.
inline bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

// A stored number; null counts as 0.
double num(const QVariant& v);

// The first row of a statement over whole tables (identifiers written
// {Name}), never a screen's view of them; nothing when no row matches.
std::optional<QVariantList> firstRow(Connection& c, const QString& sqlWithBraces, const QVariantList& params,
                                     int columns);

// Every row of such a statement.
QList<QVariantList> allRows(Connection& c, const QString& sqlWithBraces, const QVariantList& params, int columns);

// A write written the same way; the number of rows it changed.
int write(Connection& c, const QString& sqlWithBraces, const QVariantList& params = {});

// "column = ?" for a typed text (a barcode, a serial number), ignoring letter
// case the same way on every database: "a1" finds "A1".
QString textEquals(Connection& c, const QString& column);

// Columns of the item with this barcode, read from the whole item table as
// it stands now (not from a screen's filter or from rows read before another
// workstation added the item). Barcodes are stored in upper case, so one
// typed in lower case still finds its item.
std::optional<QVariantList> itemByBarcode(Connection& c, const QString& barcode, const QStringList& columns);

// Runs `insertSql`, an INSERT of one item row, unless the database already
// holds an item with its barcode (letter case ignored), made by another
// workstation since this one looked, say: the unique index on the barcode
// decides, after waiting for that workstation's transaction. False when the
// barcode was taken and nothing was inserted.
bool insertItemUnlessTaken(Connection& c, const QString& insertSqlWithBraces, const QVariantList& params);

// itemByBarcode for every item line of a document at once, in one
// statement: by the line's barcode as stored, the columns of the item
// itemByBarcode finds for it. `lines` names the line table, `link` its
// column holding the document's key; account lines (`AccountType` 1) and
// lines whose barcode no item has are left out.
QHash<QString, QVariantList> itemsOfLines(Connection& c, const QString& lines, const QString& link, const QVariant& document,
                                          const QStringList& columns);

// Keeps a grid still while a rule walks its rows, even when a store fails
// part-way.
class ControlsDisabled {
public:
    explicit ControlsDisabled(Dataset& ds);
    ~ControlsDisabled();
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    Dataset& ds_;
};

// A document family's handlers written once for both of its books (the taxed
// book and its tax-free twin) and bound to one of them when registered.
template <class Book>
class BookHandlers {
public:
    using Handler = void (*)(const Book& book, DataModule& dm, Dataset& ds);

    BookHandlers(Book book, DataModule& dm) : book_(std::move(book)), dm_(&dm) {}

    Dataset::Event operator()(Handler h) const
    {
        return [book = book_, dm = dm_, h](Dataset& ds) { h(book, *dm, ds); };
    }
    Dataset::FieldEvent onField(Handler h) const
    {
        return [book = book_, dm = dm_, h](Dataset& ds, Field&) { h(book, *dm, ds); };
    }

private:
    Book book_;
    DataModule* dm_;
};

// A handler that finds what it needs in the data module.
using ModuleHandler = void (*)(DataModule& dm, Dataset& ds);
inline Dataset::Event bound(DataModule& dm, ModuleHandler h)
{
    return [&dm, h](Dataset& ds) { h(dm, ds); };
}

// A line's T_Prince follows Qty × Unit_Prince as either changes.
void keepLineGross(Dataset& lines);

// The VAT percent a document line takes from its item. A negative item rate
// marks "the company's rate" (`Company.SalesTaxt`); used as a rate it would
// give the line a negative VAT.
double lineVatRate(DataModule& dm, const QVariant& itemRate);

} // namespace RuleUtil
