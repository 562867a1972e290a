#pragma once

#include <QList>
#include <QString>

#include <functional>

class DataModule;

// The main window's menus, toolbar, hidden buttons and function keys as data,
// and the commands that need no screen of their own. The window builds its
// controls from these lists; the login finds them by name.
namespace MainMenu {

// One entry of the full menu `MainMenu1`: a command or a submenu.
struct Entry {
    QString name;     // control name, the QAction's objectName
    QString caption;  // exact, misspellings included
    QString parent;   // the submenu holding it; empty: the menu bar itself
    bool submenu = false;
    bool hiddenAtStart = false;  // shown only when the login's rights say so
    // Whether the command can run in this build. Entries whose screen does not
    // exist yet stay disabled; submenus are always usable.
    bool available = false;
};

// `MainMenu1` in display order; a submenu comes before its entries.
const QList<Entry>& fullMenu();
const Entry* entry(const QString& name);

// The design-time menu `MainMenu2`: one entry that ends the program.
inline constexpr auto SmallMenuExitName = "N19";
inline constexpr auto SmallMenuExitCaption = "Exit";

// How a toolbar button runs its command.
enum class Press {
    ClicksEntry,       // clicks the menu entry, so a disabled entry ignores it
    RunsEntryCommand,  // runs the entry's command whatever the entry's state
    OwnCommand,        // a command of its own (not in the menu), registered under the button's name
};

struct ToolButton {
    QString name;
    QString caption;
    Press press = Press::ClicksEntry;
    QString entry;  // the menu entry for ClicksEntry and RunsEntryCommand
    bool atRightEdge = false;
};

// `ControlBar1`, left to right.
const QList<ToolButton>& toolbar();
const ToolButton* toolButton(const QString& name);
// A button is usable when the command behind it can run in this build.
bool available(const ToolButton& button);
// Commands whose screens live outside the core (items, sales, ...). The
// program registers them at start-up, before the main window is built; a
// registered entry is available and runs its command. A toolbar button with a
// command of its own registers it under the button's name.
void registerCommand(const QString& entry, std::function<void()> command);
const std::function<void()>* registeredCommand(const QString& entry);
bool entryAvailable(const Entry& e);

// The same for any control of the main window by name: a menu entry or a
// toolbar button whose command cannot run yet stays disabled whatever the
// user's rights; other controls are always usable.
bool usable(const QString& control);

// The hidden buttons that other screens press; `AccUpdate` ... `Button8`
// run the maintenance routines, the last four do nothing.
struct HiddenButton {
    QString name;
    QString caption;
};
const QList<HiddenButton>& hiddenButtons();

// The status panel's key legend, as stored (it does not match the keys).
inline constexpr auto StatusLegend =
    "F1: Inquiry F2: Quotation F3:Sales F4:P.Order F5:Purchase F6:PV F7:RV F8:Statment of Account "
    "F8:Sales Summary  F11:IME";

// Which control each function key clicks; keys not listed do nothing.
struct FunctionKey {
    int key;  // Qt::Key
    QString control;
};
const QList<FunctionKey>& functionKeys();

// ---- Commands that need no screen --------------------------------------

// Closes the business connection and the datasets on it.
void disconnectBusiness(DataModule& dm);

// File > "Login" before the login dialog opens: `Users` read again with no
// filter, the business connection closed (the dialog rebuilds it).
void prepareRelogin(DataModule& dm);

// File > "Exit Application" and the toolbar's "Exit": the business
// connection closed, then the program ends, without the close routine's backup.
void exitApplication(DataModule& dm, const std::function<void()>& terminate);

// The main window's close box: the serial sheet closed, this workstation's
// backup run while the business database is still connected (only when its
// `Backupdatabase` switch is on), the business connection closed, the end.
void closeRoutine(DataModule& dm, const std::function<void()>& backup, const std::function<void()>& terminate);

} // namespace MainMenu
