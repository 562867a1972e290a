#pragma once

#include <QString>
#include <QVariant>
#include <optional>

class DataModule;
class Dataset;
class Prompter;

// What a pick in the categories or manufacturer list does besides moving the
// shared cursor; the window carries it out on the other windows.
struct PickOutcome {
    bool close = false;       // the list window closes
    bool clearCode = false;   // the caller code box is emptied
    std::optional<QString> quickDialogText;  // into the quick item dialog's box
    bool focusModel = false;  // the item card's Model box takes the focus
};

// Stores a row left in edit or insert state on a list.
void storePending(Dataset& ds);

// The categories list over `CatagoryT`.
namespace Catagories {

// Filters on every keystroke; an empty box shows every category.
void search(Dataset& catagories, const QString& typed);
// "Add New": true when the category was added (the box is then emptied).
bool addNew(Dataset& catagories, Prompter& prompter, const QString& typed);
// "Exit": shows every category again and stores a pending edit.
void exit(Dataset& catagories);
// Closing by any path: false (window stays open) while a category has no name.
bool canClose(Dataset& catagories, Prompter& prompter);
// Double-click on the current category, by the caller code of `Edit3`.
PickOutcome pick(DataModule& dm, const QString& callerCode);

} // namespace Catagories

// The manufacturer list over `Mantufacturer`.
namespace Manufacturers {

void search(Dataset& manufacturers, const QString& typed);
// Double-click or Enter on the current manufacturer, by the caller code of `Edit1`.
PickOutcome pick(DataModule& dm, const QString& callerCode);
// Enter in the box or the add icon: stores the typed name as a new
// manufacturer and picks it; nothing for an empty box.
std::optional<PickOutcome> add(DataModule& dm, const QString& typed, const QString& callerCode);
// "&Delete": true when the current manufacturer was deleted.
bool remove(Dataset& manufacturers, Prompter& prompter);

} // namespace Manufacturers

// The units list over `Units`, edited in place.
namespace UnitList {

// A new row at the end with the next free `Uni_Id`, for the user to name.
void append(Dataset& units);
// Stores a pending edit; a new row left without a name is dropped, since
// units are keyed on their name.
void store(Dataset& units);
// The list's own delete, after its confirmation.
bool remove(Dataset& units, Prompter& prompter);

} // namespace UnitList
