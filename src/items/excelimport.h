#pragma once

#include "batchrun.h"

#include <QString>
#include <QVariant>

class DataModule;
class Prompter;

// "Import from Excel": the items of a sheet created in the item file, then,
// by the caller's code, the sheet's rows added as lines of the caller's
// current document: "Inv" opening stock, "Ord" a quotation, "Pur" a
// purchase invoice, "PurNT" a tax-free purchase invoice, "PO" a purchase
// order; "Additems" only creates the items.
namespace ExcelImport {

// The workbook the workstation imports from (`salesoderfile`).
QString sheetPath(DataModule& dm);
// Stores the file chosen in the file dialog; an empty name (the dialog was
// cancelled) leaves the stored path as it is.
void chooseSheet(DataModule& dm, const QString& chosen);

// Reads the first sheet (columns found by their header texts), checks every
// cell first (a bad one is named by its row and column and nothing is
// written), then creates the missing items and adds the lines in one
// transaction and shows the caller's closing message. `foreignPrice` puts a
// purchase line's cost into its foreign price. `document`, when given, is the
// key of the document the lines are for: they are added only while it is
// still the caller's current document, and the document's guard refuses
// them in the database once it has been posted.
BatchResult run(DataModule& dm, const QString& path, const QString& callerCode, bool foreignPrice,
                Prompter& prompter, const BatchProgress& progress = {}, const QVariant& document = {});

// Whether the screen closes after an import for this caller.
bool closesAfterImport(const QString& callerCode);

} // namespace ExcelImport
