#pragma once

#include "ui/reportscreen.h"
#include "ui_ledgertotal.h"

namespace LedgerTotals {
class Menu;
}

// "LedgerTotal": the debit and credit totals of the whole ledger for each
// posting account of one main account, with balances and pending cheques.
class TLedgerTotal : public ReportScreen, public Ui::TLedgerTotal {
    Q_OBJECT
public:
    explicit TLedgerTotal(QWidget* parent = nullptr);
    ~TLedgerTotal() override;

    // Controls, from ledgertotal.ui: Search the main-account search, DBGrid1
    // the main accounts, StaticText2 the chosen one, DBGrid2 its totals,
    // dr / cr / balance their sums, CheckBox1 "By Area", DBLookupComboBox1
    // the area, Button2 "Print", Button1 "Exit".

    void SearchChange(const QString& typed);
    void DBGrid1DblClick();
    void areaChanged();

protected:
    void showEvent(QShowEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    LedgerTotals::Menu& totals();
    void showTotals();
    bool built_ = false;
};

TLedgerTotal& ledgerTotal();
