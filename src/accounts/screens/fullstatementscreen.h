#pragma once

#include "ui/reportscreen.h"
#include "ui_fullstatement.h"

class DatasetModel;
namespace Statements {
class FullStatementMenu;
}

// "Full Statment": a customer's or supplier's statement with the item lines
// of its invoices and returns; the party chosen from its search list, the
// statement built for the period, previewed and printed, or sent as a PDF
// through the WhatsApp outbox.
class TStatmentFull : public ReportScreen, public Ui::TStatmentFull {
    Q_OBJECT
public:
    explicit TStatmentFull(QWidget* parent = nullptr);
    ~TStatmentFull() override;

    void showParties();   // "Costumer:"
    void searchParties(); // the party search box, while typing
    void chooseParty();   // the party list's double click or Enter
    void refresh();       // "Applay"
    void sendWhatsApp();  // "WhatsApp"

protected:
    // The main window's "Full Statment": the last 30 days, no party.
    MenuOpening fromMainMenu() override;
    ReportPeriod openingPeriod() const override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    Statements::FullStatementMenu& statement();
    void showTotals();

    DatasetModel* parties_ = nullptr;
    DatasetModel* rows_ = nullptr;
};

TStatmentFull& fullStatement();
