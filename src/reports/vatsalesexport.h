#pragma once

class DataModule;

// The VAT sales export periods (`VatSalExp_Main`) and their entries
// (`Vat_Sales_Export`, linked to the current period); an entry's store sets
// its period's total through the data module's rules.
namespace VatSalesExport {

// Opening the window: periods and entries read again, the last period current.
void open(DataModule& dm);

// "Creat New Session": a period after the last one, starting the day after
// the last one ended, its end left for the user to type; the first period
// of all runs from today to today.
void newSession(DataModule& dm);

// "Add Entry": a pending change of the period stored, then an entry of the
// current period dated today.
void addEntry(DataModule& dm);

// Enter in the entries' grid: the entry being typed is stored, and its
// period's total with it.
void storeEntry(DataModule& dm);

} // namespace VatSalesExport
