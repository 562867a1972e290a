#pragma once

#include "answercheck.h"
#include "login.h"
#include "ui/boundcontrols.h"

#include <QHash>
#include <QImage>
#include <QPointer>
#include <QMainWindow>
#include <QTimer>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QGroupBox;
class QLabel;
class QMenuBar;
class QPushButton;
class QToolButton;
class ApplicationEvents;
class DataModule;
class Dataset;

// The main window: the first screen created and the program's main form.
// Its controls carry their names as objectName, so the login's rights and the
// other screens find them by name (control(...)).
class TForm1 : public QMainWindow, public Login::Window {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);
    ~TForm1() override;

    // A menu entry (QAction) or a widget of this window by its name, e.g.
    // "BTNSales", "N19", "AccUpdate"; nullptr when there is none.
    QObject* control(const QString& name) const;

    // The full menu `MainMenu1` after a login, the small `MainMenu2` ("Exit")
    // before it.
    void showFullMenu(bool full) override;
    bool fullMenuShown() const { return fullMenu_; }

    // The current user for every screen (set by the login).
    QLabel* userid = nullptr;    // hidden: the user's User_Id as text
    QLabel* USERNAME = nullptr;  // user name, a blank, the workstation number
    QLabel* wait = nullptr;      // "Please Wait....." while balances are rebuilt
    QLabel* Year = nullptr;

    QTimer Timer1;  // 50 s, does nothing
    QTimer Timer2;  // the connection watchdog (Watchdog::IntervalMs)
    QTimer Timer3;  // 100 ms, never started

    QMenuBar* MainMenu1 = nullptr;
    QMenuBar* MainMenu2 = nullptr;
    QFrame* ControlBar1 = nullptr;
    QGroupBox* ControlBar2 = nullptr;  // its title is the key legend
    QFrame* Panel1 = nullptr;
    DBImage* DBImage1 = nullptr;

    // What the window calls to log in, to back up on closing and to end the
    // program. Tests put recorders here so that no modal dialog blocks them.
    std::function<bool(TForm1&)> loginDialog;
    std::function<void()> backupOnClose;
    std::function<void()> terminate;

    // The key handler that sees every key pressed in this window before the
    // focused control does. True when the key pressed a button or a menu
    // entry: it then goes no further; any other key goes on unchanged.
    bool FormKeyDown(int key);

    // Whether the user can reach a control: shown and enabled, and for a menu
    // entry its menus too, on the menu the window shows.
    bool usable(const QString& name) const;

    // What the login changes here.
    void applyRights(const Rights::UserRights& rights, bool ntSystem, bool smsSystem) override;
    void showUser(const QString& label, qint64 userId) override;
    void startTimers() override;
    void keepWatchdogRunning() override;
    void setCaption(const QString& caption) override;

    // Runs one of the maintenance routines on the data module; a failure has
    // rolled its work back and the user sees why. With `wait`, "Please
    // Wait....." shows meanwhile.
    void runRoutine(const std::function<void(DataModule&)>& routine, bool wait = false);

    // A statement found the business connection gone: the watchdog's check
    // runs at once (after the failing action's own message) rather than at
    // its next tick. Does nothing while the watchdog is off.
    void connectionLost();

public slots:
    void Timer2Timer();
    // The hidden buttons' routines: rebuilding party balances, cash account
    // totals, item and store quantities, transfers and credit invoice
    // balances.
    void AccUpdateClick();
    void Button6Click();
    void BtnStockStoresUpdateClick();
    void Button8Click();
    void BtnUpdateSalesBalancesClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildMenus();
    void buildToolbar();
    void buildStatusPanel();
    void buildHiddenControls();
    void runCommand(const QString& entry);
    void FormShow();
    void FormClose();

    void checkLostConnection();
    void checkAnswered(bool answered);
    AnswerCheck check_;
    bool lostQueued_ = false;
    bool fullMenu_ = false;
    bool shownOnce_ = false;
    QHash<QString, QAction*> actions_;
    // The commands that run in this build, by menu entry.
    QHash<QString, std::function<void()>> commands_;
    ApplicationEvents* ApplicationEvents1 = nullptr;
    // Rights changed on the users screen reach the menus and screens at once.
    std::unique_ptr<Rights::Watch> rightsWatch_;
    void rightsChanged(const Rights::UserRights& rights);
};
