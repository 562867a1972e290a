#pragma once

#include "currencies.h"
#include "ui/screen.h"
#include "ui_invoicetype.h"

class Prompter;
class QButtonGroup;

// "InvoiceType": chooses this workstation's sales invoice layout. Stays on
// top, centred on the main window, without title-bar buttons; shown
// without blocking the screen that opened it.
class TInvoiceType : public Screen, public Ui::TInvoiceType {
    Q_OBJECT
public:
    explicit TInvoiceType(QWidget* parent = nullptr);
    // Messages go to the prompter given, which must outlive the window.
    explicit TInvoiceType(Prompter& prompter, QWidget* parent = nullptr);
    ~TInvoiceType() override;

    void BitBtn1Click();  // "Exit": stores the choice and closes
    // Esc: closes without storing.
    void reject() override;

    // Controls, from invoicetype.ui: DBRadioGroup1 "Sales Invoice Type",
    // BitBtn1 "Exit".
    QButtonGroup* layouts = nullptr;  // the group's items, by layout number

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();
    void showChoice();
    void layoutClicked(int layout);

    InvoiceLayout::Choice choice_;
};
