#pragma once

#include "ui/reportscreen.h"
#include "ui_custsuplist.h"

class PartyBalances;

// "Customer and Suppliers ": the parties with a balance, by area and
// salesman, printed, exported and told their balance by WhatsApp.
class TCustSupList : public ReportScreen, public Ui::TCustSupList {
    Q_OBJECT
public:
    explicit TCustSupList(QWidget* parent = nullptr);
    ~TCustSupList() override;

    void BtnRefreshClick();
    void BtnApplyClick();
    void Edit1Change();
    void BtnWhatsAppClick();

protected:
    MenuOpening fromMainMenu() override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    PartyBalances& balances();
    void showTotals();
};

TCustSupList& custSupList();
