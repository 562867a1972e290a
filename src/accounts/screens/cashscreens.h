#pragma once

#include "ui/reportscreen.h"
#include "ui/screen.h"
#include "ui_cashaccount.h"
#include "ui_cashaccountsmenu.h"
#include "ui_cashtransfer.h"

class DatasetModel;

// "Cash Accounts": the cash and bank account file (tab "Row": add and
// search; tab "Cheque Setup": where a cheque on the current account prints).
class TCashAccount : public Screen, public Ui::TCashAccount {
    Q_OBJECT
public:
    explicit TCashAccount(QWidget* parent = nullptr);
    ~TCashAccount() override;

    void Image2Click();       // add the account typed in Edit4
    void SearchBox1Change();  // the search box
    void BitBtn5Click();      // "Defualt"

protected:
    // The main menu's "Cash Accounts": totals rebuilt from the ledger first.
    MenuOpening fromMainMenu() override;
    void closeEvent(QCloseEvent* event) override;
};

// "Cash Deposit from Cash in Hand": counter cash paid into a bank account.
class TCashtransfer : public Screen, public Ui::TCashtransfer {
    Q_OBJECT
public:
    explicit TCashtransfer(QWidget* parent = nullptr);
    ~TCashtransfer() override;

    void BitBtn1Click();  // "Save"

protected:
    void showEvent(QShowEvent* event) override;
};

// "Cash Accounts Transaction Report": the account chosen in the look-up box
// moves the shared cash account list, which the report reads.
class TCash_Accounts_Menu : public ReportScreen, public Ui::TCash_Accounts_Menu {
    Q_OBJECT
public:
    explicit TCash_Accounts_Menu(QWidget* parent = nullptr);
    ~TCash_Accounts_Menu() override;

    // Reports "Cash Accounts Summary": totals rebuilt, "Cash Account Total"
    // previewed without the menu.
    void previewTotals();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillAccounts();
};

TCashAccount& cashAccount();
TCash_Accounts_Menu& cashAccountsMenu();
TCashtransfer& cashtransfer();

// The cash menu's commands: "Cash Accounts", "Cash Deposi to Bank" and the
// cash reports.
void registerCashCommands();
