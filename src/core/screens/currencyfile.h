#pragma once

#include "ui/screen.h"
#include "ui_currencyfile.h"

class Prompter;

// "Currency File": the currencies of `CurrencyList`, kept in one grid.
class TCurrencyFile : public Screen, public Ui::TCurrencyFile {
    Q_OBJECT
public:
    explicit TCurrencyFile(QWidget* parent = nullptr);
    // Messages go to the prompter given, which must outlive the window.
    explicit TCurrencyFile(Prompter& prompter, QWidget* parent = nullptr);
    ~TCurrencyFile() override;

    void FormShow();
    void BitBtn1Click();  // "Exit"

    // Controls, from currencyfile.ui: DBGrid1 the currencies, BitBtn1 "Exit".

    // Esc belongs to the grid, which drops the row's changes; the window
    // closes through "Exit" or its title bar only.
    void reject() override {}

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
};
