#pragma once

#include <QMainWindow>
#include <QTimer>

class QLabel;
class QPushButton;

// The main window: the first screen created and the program's main form.
// Its controls carry their names as objectName, so the login's rights and the
// other screens find them by name (control(...)).
class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    explicit TForm1(QWidget* parent = nullptr);

    // A menu entry (QAction) or a widget of this window by its name, e.g.
    // "BTNSales", "N19", "AccUpdate"; nullptr when there is none.
    QObject* control(const QString& name) const;

    // The full menu `MainMenu1` after a login, the small `MainMenu2` ("Exit")
    // before it.
    void showFullMenu(bool full);
    bool fullMenuShown() const { return fullMenu_; }

    // The current user for every screen (set by the login).
    QLabel* userid = nullptr;    // hidden: the user's User_Id as text
    QLabel* USERNAME = nullptr;  // user name, a blank, the workstation number
    QLabel* wait = nullptr;      // "Please Wait....." while balances are rebuilt
    QLabel* Year = nullptr;

    QTimer Timer1;  // 50 s, does nothing
    QTimer Timer2;  // 5 s, the connection watchdog
    QTimer Timer3;  // 100 ms, never started

private:
    bool fullMenu_ = false;
};
