/*
 * Takes one amount from a customer and hands it to Vouchers::receiveSequentially as text, together
 * with the account number. The party comes from the party list through takeParty, which fills the
 * boxes that post later reads, so the boxes themselves are the dialog's state. After a successful
 * post the receipt voucher screen is told to follow.
 */
#include "cashrecivesalesinvoices.h"

#include "accountsscreens.h"
#include "datamodule.h"
#include "format.h"
#include "maintenance.h"
#include "partyscreens.h"
#include "screens/mainwindow.h"
#include "ui/widgets.h"
#include "screens.h"
#include "voucherscreen.h"
#include "vouchers.h"

#include <QCloseEvent>
#include <QPointer>

TCashReciveSalesInvoices::TCashReciveSalesInvoices(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    connect(BtnSelect, &QPushButton::clicked, this, &TCashReciveSalesInvoices::selectAccount);
    connect(BtnPost, &QPushButton::clicked, this, &TCashReciveSalesInvoices::post);
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
}

void TCashReciveSalesInvoices::takeParty(qint64 account, const QString& name, double netBalance)
{
    EditAccount->setText(QString::number(account));
    EditName->setText(name);
    // The whole net balance is proposed as the amount. Only this box is read by post, so a smaller
    // sum typed here leaves EditBalance as it was.
    EditAmount->setText(formatMoney(netBalance));
    EditBalance->setText(formatMoney(netBalance));
}

void TCashReciveSalesInvoices::selectAccount()
{
    // The list shows balances: they are rebuilt from the ledger first.
    form1().runRoutine(Maintenance::updatePartyBalances, true);
    pickParty(*this, [this](const Parties::Picked& p) { takeParty(p.accNo, p.name, p.netBalance); });
}

void TCashReciveSalesInvoices::post()
{
    // Stays false unless the call returns true, so anything that ends it early counts as not
    // received.
    bool done = false;
    guarded([&] {
        // An empty account box reads as account 0.
        done = Vouchers::receiveSequentially(sdata(), EditAccount->text().toLongLong(), EditAmount->text(), prompter());
    });
    if (!done && EditAmount->text().trimmed().isEmpty())
        EditAmount->setFocus();
    if (done)
        voucherScreen(Vouchers::Kind::Receipt).followState();
}

void TCashReciveSalesInvoices::closeEvent(QCloseEvent* event)
{
    EditAccount->clear();
    EditName->clear();
    Screen::closeEvent(event);
}

namespace {
QPointer<TCashReciveSalesInvoices> theDialog;
}

TCashReciveSalesInvoices& cashReciveSalesInvoices()
{
    return screenOnFirstUse(theDialog);
}

// Null while the dialog does not exist; unlike cashReciveSalesInvoices, asking here does not
// create it.
TCashReciveSalesInvoices* cashReciveSalesInvoicesIfAny()
{
    return theDialog.data();
}
