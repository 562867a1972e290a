#pragma once

#include "ui/reportscreen.h"
#include "ui_statementofaccount.h"

#include <memory>

class DatasetModel;
namespace Statements {
class StatementMenu;
}
namespace Vouchers {
class AccountChoices;
}

// "Statement of Accounts": an account chosen from its search list, the
// statement built for the period, searched, printed, saved and exported;
// a double click on a row opens the document behind it.
class TfrmTrasection_Details : public ReportScreen, public Ui::TfrmTrasection_Details {
    Q_OBJECT
public:
    explicit TfrmTrasection_Details(QWidget* parent = nullptr);
    ~TfrmTrasection_Details() override;

    void searchAccounts();  // the account search box, while typing
    void chooseAccount();   // the account list's double click or Enter
    void refresh();         // "Refresh"
    void searchRows(QLineEdit* box);
    void openRow();         // the rows' double click
    void exitScreen();      // "Exit"

protected:
    // The main window's command: rows emptied, no account, this month.
    MenuOpening fromMainMenu() override;
    ReportPeriod openingPeriod() const override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    Statements::StatementMenu& statement();
    void showTotals();

    std::unique_ptr<Vouchers::AccountChoices> accounts_;
    DatasetModel* accountList_ = nullptr;
    DatasetModel* rows_ = nullptr;
};

TfrmTrasection_Details& statementOfAccount();
