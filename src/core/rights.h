#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <span>

class Connection;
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

// The rights the logged-in user holds now, for the main window and the
// screens: set at login and again whenever his `Users` row is stored.
void setLoginRights(const UserRights& rights);
const UserRights& loginRights();

// A user's rights as his row holds them now; empty when there is no such user.
UserRights read(Connection& c, qint64 userId);

// Keeps loginRights() current: after every commit that wrote `Users`, the
// logged-in user's rights are read again and, when they changed, stored and
// handed to `changed`, so that menus and screens follow at once rather than
// at the next login.
class Watch {
public:
    Watch(Connection& c, std::function<qint64()> loggedInUser, std::function<void(const UserRights&)> changed);
    ~Watch();
    Watch(const Watch&) = delete;
    Watch& operator=(const Watch&) = delete;

private:
    Connection& c_;
    std::weak_ptr<void> connectionAlive_;
    int subscription_;
};

// A refusal for a missing right: the message as it stands, then a line that
// names the right as the users screen shows it (its group and check box).
QString refusal(const QString& message, const char* right);

} // namespace Rights
