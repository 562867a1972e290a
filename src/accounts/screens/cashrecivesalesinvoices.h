#pragma once

#include "ui/screen.h"
#include "ui_cashrecivesalesinvoices.h"

// "Cash Recive on Sales Invoices": one amount received from a customer,
// spread over his open invoices as lines of the receipt on screen.
class TCashReciveSalesInvoices : public Screen, public Ui::TCashReciveSalesInvoices {
    Q_OBJECT
public:
    explicit TCashReciveSalesInvoices(QWidget* parent = nullptr);

    // What "Select Account" hands over from the party list.
    void takeParty(qint64 account, const QString& name, double netBalance);

    void selectAccount();
    void post();

protected:
    void closeEvent(QCloseEvent* event) override;
};

TCashReciveSalesInvoices& cashReciveSalesInvoices();
TCashReciveSalesInvoices* cashReciveSalesInvoicesIfAny();
