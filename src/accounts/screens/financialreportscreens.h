#pragma once

#include "ui/reportscreen.h"
#include "ui_menuaccrep.h"

namespace FinancialReports {
class Menu;
}

// "Financial Report": the trial balance, the balance sheet or the profit
// and loss of a period, in full, short or single-column form.
class TMenu_Acc_Rep : public ReportScreen, public Ui::TMenu_Acc_Rep {
    Q_OBJECT
public:
    explicit TMenu_Acc_Rep(QWidget* parent = nullptr);
    ~TMenu_Acc_Rep() override;

    // Controls, from menuaccrep.ui: DateTimePicker1 "From", DateTimePicker2
    // "To", RadioGroup1 the report (Kind0 ... Kind2), RadioGroup2 "Report
    // Type" (Form0 ... Form2), ChkZero "Show Zero Balance", ChkAcc "Specific
    // Account", ButtonedEdit1 the main-account search, DBGrid1 the main
    // accounts, acc (hidden) the chosen one, Button2 "Print", Button1 "Exit".

    int kindIndex() const override;
    void ButtonedEdit1Change(const QString& typed);
    void DBGrid1Click();

protected:
    ReportPeriod openingPeriod() const override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void closeEvent(QCloseEvent* event) override;

private:
    FinancialReports::Menu& reports();
};

TMenu_Acc_Rep& menuAccRep();
