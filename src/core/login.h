#pragma once

#include "databasecreation.h"
#include "rights.h"

#include <QString>
#include <functional>

class DataModule;
class Prompter;

// What the login dialog does, apart from the dialog: connecting the
// databases, the user list, the password check, the rights, the current
// user and the default counter cash account.
namespace Login {

// The dialog's opening once the company picture is shown: checks the
// workstation file (a missing one is set up only when the user confirms; an
// empty or damaged one is refused, naming it), connects the
// workstation file and the business database named by the workstation row
// (built again at every opening, whatever the type), reopens the user list
// and creates the user "Admin" when there is none. Returns false after
// "Connot Connect to Server Please Check Nerwork Connections": the program
// then ends.
// An older business database is upgraded here, each step reported to
// `progress`.
bool open(DataModule& dm, const QString& folder, Prompter& prompter,
          const DatabaseCreation::UpgradeProgress& progress = {});

// Pressing the user list connects the business database again when it is
// not connected; a failure shows "Server is not reachable" and the dialog
// stays. Returns whether it is connected.
bool reconnect(DataModule& dm, const QString& folder, Prompter& prompter);

// What the login changes on the main window; the window implements it.
class Window {
public:
    virtual ~Window() = default;
    // The user's rights, then the tax-free menu by the company's `NTSystem`
    // and the WhatsApp menu by the workstation's `smssystem`.
    virtual void applyRights(const Rights::UserRights& rights, bool ntSystem, bool smsSystem) = 0;
    // The full menu after a login, the small one before it.
    virtual void showFullMenu(bool full) = 0;
    // `USERNAME` and the hidden `userid`.
    virtual void showUser(const QString& label, qint64 userId) = 0;
    // The timers, the connection watchdog among them; started again when
    // already running.
    virtual void startTimers() = 0;
    // The connection watchdog, started when it is not running.
    virtual void keepWatchdogRunning() = 0;
    virtual void setCaption(const QString& caption) = 0;
};

// The user's rights applied to the window with the tax-free and WhatsApp
// menus by their switches, as at login; also when the users screen changes
// the logged-in user's rights.
void applyRights(DataModule& dm, Window& window, const Rights::UserRights& rights);

// What the login does outside the data module and the main window.
struct Steps {
    std::function<void(int)> progress;           // the progress bar shown at this position
    std::function<void()> progressDone;          // the progress bar hidden
    std::function<void()> fullBackup;            // the backup set-up screen's full backup
    std::function<void()> showPostDatedCheques;  // the open post-dated cheques
    std::function<void()> choosePassword;        // the password change, after the login
};

enum class Result { LoggedIn, InvalidPassword, NoUser };

// Logs in the user on which `Users` stands with the typed password. On a
// mismatch shows "Invalid password" and changes nothing. On success: the
// daily copy of the embedded database, the rights applied to the main
// window, its full menu, the shared datasets opened, the current user set,
// the timers started, the default counter cash account made, and the
// window's caption set to the company name. A password still kept as plain
// text is stored hashed. A user without a password is told so and asked
// whether to choose one now. Database errors are thrown (DbError).
Result login(DataModule& dm, Window& window, const QString& folder, const QString& password,
             Prompter& prompter, const Steps& steps = {});

// A counter cash account "Cash" with its posting account, made the
// counter-cash account of `AccountsSetup`, when `Cash_Accounts` has no row.
// Returns whether one was made.
bool ensureCounterCash(DataModule& dm);

// What a user who logged in with an empty password is asked.
QString noPasswordQuestion(const QString& userName);

// The `USERNAME` text: the user name, a blank and the workstation number.
QString userNameLabel(const QString& userName, int workstation);

} // namespace Login
