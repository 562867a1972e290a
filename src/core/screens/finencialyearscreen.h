#pragma once

#include "financialyears.h"
#include "ui/screen.h"
#include "ui_finencialyear.h"

#include <functional>

// "Financial Year": the years, the current one picked in the grid, a new
// year created, the accounting lists read again for the year, and the
// opening balances taken from the previous year's database.
class TFinencialyear : public Screen, public Ui::TFinencialyear {
    Q_OBJECT
public:
    explicit TFinencialyear(QWidget* parent = nullptr);
    ~TFinencialyear() override;

    FinancialYears& logic() { return logic_; }

    // How a created next year ends the program (tests replace it).
    std::function<void()> endProgram;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BtnNewYearClick();
    void BtnSelectClick();
    FinancialYears::Progress bar();

    FinancialYears logic_;
};
