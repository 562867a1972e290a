#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <span>

class Dataset;

// What a user's rights show, hide, enable and disable, kept as data: the
// main window's menu entries and buttons, and a few controls of other
// screens. The login applies them; a screen created later applies its own
// share of the table when it is built (ui/screenrights.h).
namespace Rights {

enum class Effect { Show, Enable, ShowAndEnable };

struct MainWindowControl {
    const char* right;
    const char* control;  // a menu entry, a menu or a button of the main window
    Effect effect;
};

struct ScreenControl {
    const char* right;
    const char* screen;   // the screen's class name, e.g. "TSales"
    const char* control;  // a control of that screen by its name
    int column;           // a grid's column (0-based), or -1 for the control itself
};

// The tables in the order the login applies them.
std::span<const MainWindowControl> mainWindowTable();
std::span<const ScreenControl> screenTable();

// The rights of a new "Admin", created when a database has no user yet.
QStringList adminRights();

// One user's rights: every boolean column of `Users`, a null value false.
using UserRights = QHash<QString, bool>;
UserRights fromCurrentRow(Dataset& users);

// Whether the user holds the right; a right he has no column for is not held.
bool has(const UserRights& rights, const char* right);

// The rights of the user who logged in last, for screens built after the
// login; a re-login replaces them, so changes made on the users screen take
// effect at the next login.
void setLoginRights(const UserRights& rights);
const UserRights& loginRights();

} // namespace Rights
