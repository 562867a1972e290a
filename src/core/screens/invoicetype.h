#pragma once

#include "currencies.h"

#include <QDialog>

#include <memory>

class Prompter;
class QButtonGroup;
class QGroupBox;
class QPushButton;

// "InvoiceType": chooses this workstation's sales invoice layout. Stays on
// top, centred on the main window, without title-bar buttons; shown
// without blocking the screen that opened it.
class TInvoiceType : public QDialog {
    Q_OBJECT
public:
    explicit TInvoiceType(QWidget* parent = nullptr);
    // Messages go to the prompter given, which must outlive the window.
    explicit TInvoiceType(Prompter& prompter, QWidget* parent = nullptr);
    ~TInvoiceType() override;

    void BitBtn1Click();  // "Exit": stores the choice and closes
    // Esc: closes without storing.
    void reject() override;

    QGroupBox* DBRadioGroup1 = nullptr;  // "Sales Invoice Type"
    QButtonGroup* layouts = nullptr;     // its items, by layout number
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showChoice();
    void layoutClicked(int layout);

    std::unique_ptr<Prompter> ownPrompter_;
    Prompter& prompter_;
    InvoiceLayout::Choice choice_;
};
