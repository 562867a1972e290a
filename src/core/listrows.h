#pragma once

class Dataset;
class Prompter;
class QString;

// A short list kept in a grid, as a data grid keeps it: rows are typed in
// place and stored when the user leaves them, with no checks of their own.
// Database errors go to the prompter; the functions that meet one return
// false then.
namespace ListRows {

// Reads the stored rows again, so the list shows what is in the table now.
void reopen(Dataset& list);
// Shows only the rows `filter` keeps (all of them when it is empty), read
// again from the table; each search replaces the one before it.
void showOnly(Dataset& list, const QString& filter);

// Stores the row being typed or edited, as leaving the row does. An
// inserted row nobody typed into is dropped.
bool storePending(Dataset& list, Prompter& prompter);
// Adds an empty row to be typed in (stored when the user leaves it).
bool insertRow(Dataset& list, Prompter& prompter);
// Deletes the current row once the user confirms "Delete record?".
bool deleteCurrent(Dataset& list, Prompter& prompter);

} // namespace ListRows
