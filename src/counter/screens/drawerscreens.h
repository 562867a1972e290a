#pragma once

#include "ui/reportscreen.h"
#include "ui/screen.h"
#include "ui_cashreportmenu.h"
#include "ui_usertousercash.h"

class DatasetModel;

// "User to User Cash": the logged-in user takes over another user's drawer.
class TUsertousercash : public Screen, public Ui::TUsertousercash {
    Q_OBJECT
public:
    explicit TUsertousercash(QWidget* parent = nullptr);
    ~TUsertousercash() override;

    void Label1Click();      // the user box shown
    void DBGrid2DblClick();  // the user whose drawer is taken chosen
    void BitBtn1Click();     // "Receive"

protected:
    MenuOpening fromMainMenu() override;
    void closeEvent(QCloseEvent* event) override;

private:
    void showChosen(bool shown);
    qint64 from_ = 0;
    QString fromName_;
};

// "Cash Transection": the drawer report's menu.
class TCash_Report_Menu : public ReportScreen, public Ui::TCash_Report_Menu {
    Q_OBJECT
public:
    explicit TCash_Report_Menu(QWidget* parent = nullptr);
    ~TCash_Report_Menu() override;

protected:
    MenuOpening fromMainMenu() override;
};

TUsertousercash& usertousercash();
TCash_Report_Menu& cashReportMenu();

// "User to User Transfer", "Reports › Transaction › Cash" and "POS Cash Report".
void registerDrawerCommands();
