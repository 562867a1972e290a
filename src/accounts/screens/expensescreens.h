#pragma once

#include "ui/screen.h"
#include "ui_expancessentry.h"

// "Expenses Accounts": the expense heads, searched, added with their
// posting accounts and deleted while unused.
class TExpancessentry : public Screen, public Ui::TExpancessentry {
    Q_OBJECT
public:
    explicit TExpancessentry(QWidget* parent = nullptr);
    ~TExpancessentry() override;

    void Edit1Change();       // the search box
    void DBGrid1CellClick();  // the clicked head's title shown below
    void Image2Click();       // add the head typed in Edit4
    void Button1Click();      // "-": delete the current head

protected:
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
};

TExpancessentry& expancessentry();

// The menu's "Expenses Accounts".
void registerExpenseCommands();
