#pragma once

#include "ui/screen.h"

#include <QDate>
#include <utility>

#include "ui_expancessentry.h"
#include "ui_vatpayment.h"

class DatasetModel;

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

// "VAT Payment Entry": the sessions of VAT paid on expenses, their lines,
// posting and opening again.
class TVAT_Payment : public Screen, public Ui::TVAT_Payment {
    Q_OBJECT
public:
    explicit TVAT_Payment(QWidget* parent = nullptr);
    ~TVAT_Payment() override;

    void BitBtn3Click();  // "Creat Session"
    void BitBtn2Click();  // "Add"
    void Button4Click();  // "Del"
    void Button3Click();  // "S&ave"
    void Button7Click();  // "Edit"

protected:
    MenuOpening fromMainMenu() override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void refresh();
    qint64 session() const;
    DatasetModel* lines_ = nullptr;
    std::pair<QDate, QDate> dateShown_;
};

TExpancessentry& expancessentry();
TVAT_Payment& vatPayment();

// The menu's "Expenses Accounts" and "VAT Payments(Expencess)".
void registerExpenseCommands();
