#pragma once

#include "ui/screen.h"
#include "ui_branch.h"

#include <QString>

class Prompter;
class TForm1;

// The login dialog `TBranch`, shown modally when the main window is first
// shown, by File > "Login" and by the connection watchdog. Returns true when
// a user logged in (labels, menu, rights and timers of the main window set).
// "Exit", or a business database that cannot be reached, ends the program.
bool showLoginDialog(TForm1& mainWindow);

// Borderless, always on top and centred. Showing it connects the databases
// and lists the users; "Login" logs the chosen user in.
class TBranch : public Screen, public Ui::TBranch {
    Q_OBJECT
public:
    enum class Outcome { Open, LoggedIn, Exit, NoConnection };

    // Messages go to the prompter given, or to message boxes over the dialog.
    TBranch(TForm1& mainWindow, Prompter& prompter, const QString& folder, QWidget* parent = nullptr);
    TBranch(TForm1& mainWindow, const QString& folder, QWidget* parent = nullptr);
    ~TBranch() override;

    Outcome outcome() const { return outcome_; }
    // The user logged in without a password and chose to set one now.
    bool passwordWanted() const { return passwordWanted_; }

    // The opening, run once the dialog is on screen.
    void FormShow();
    void Button2Click();  // "Login"
    void Button1Click();  // "Exit"

    // Controls, from branch.ui: Image1 the company picture,
    // DBLookupComboBox1 the users, Edit1 the password, Button2 "Login",
    // Button1 "Exit", LinkLabel1 "Contact Us", ProgressBar1.

    // Escape does not leave the dialog: only "Exit" does.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fillUserList();
    void userChosen(int index);
    void finish(Outcome outcome);

    void build();

    TForm1& main_;
    QString folder_;
    Outcome outcome_ = Outcome::Open;
    bool passwordWanted_ = false;
};
