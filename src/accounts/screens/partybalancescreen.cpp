/*
 * Shows the balances of customers or suppliers and sends them as messages, leaving the reading,
 * filtering, summing and sending to the PartyBalances object held by the base class. Opening from
 * the main menu refills the area and salesman boxes and empties the rows; Refresh then reads rows
 * for the chosen kind and area, and Apply and the search box work on that same object. After an
 * opening, a refresh or an apply the two sums are written out again, as the labels do not follow
 * the rows by themselves.
 */
#include "partybalancescreen.h"

#include "datamodule.h"
#include "format.h"
#include "latin1.h"
#include "ledgertotals.h"
#include "partybalances.h"
#include "screens.h"
#include "ui/grids.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

// A QPointer turns null when the screen is deleted, so no dangling address stays here.
QPointer<TCustSupList> theCustSupList;

// The choices as they are now, the one chosen kept.
void fill(QComboBox* box, const QList<std::pair<qint64, QString>>& choices)
{
    // Taken before clear(), which drops the items together with their ids.
    const QVariant chosen = box->currentData();
    const QSignalBlocker quiet(box);
    box->clear();
    for (const auto& [id, name] : choices)
        box->addItem(name, id);
    // findData gives -1 when the earlier id is gone, and max turns that into 0. With ids 3, 5, 8
    // and 5 chosen before, index 1 is set again; without 5 in the new list, the first entry is.
    box->setCurrentIndex(std::max(0, box->findData(chosen)));
}

} // namespace

TCustSupList& custSupList()
{
    return screenOnFirstUse(theCustSupList);
}

TCustSupList::TCustSupList(QWidget* parent) : ReportScreen(parent, Qt::Window)
{
    setupUi(this);
    // Must come before balances() is used for the grid below, as this factory makes the object it
    // returns.
    setUpReport({.kinds = RadioGroup1, .options = {CheckBox1, CheckBox2}, .preview = BtnPrint, .excel = BtnExport,
                 .exit = BtnExit},
                [] { return std::make_unique<PartyBalances>(sdata()); });
    const auto money = moneyColumn();
    listOf(DBGrid1, balances().rows(),
           {{s("col5"), s("Acc #"), 70, {}, true},
            {s("col1"), s("Name"), 260, {}, true},
            {s("col2"), s("Mobile #"), 120, {}, true},
            {s("col4"), s("PDC"), 100, money, true},
            {s("col3"), s("Balance"), 110, money, true}},
           this);
    connect(BtnRefresh, &QPushButton::clicked, this, &TCustSupList::BtnRefreshClick);
    connect(BtnApply, &QPushButton::clicked, this, &TCustSupList::BtnApplyClick);
    // textEdited fires for typing only, so the clear() calls on Edit1 elsewhere do not start a
    // search.
    connect(Edit1, &QLineEdit::textEdited, this, &TCustSupList::Edit1Change);
    connect(BtnWhatsApp, &QPushButton::clicked, this, &TCustSupList::BtnWhatsAppClick);
}

TCustSupList::~TCustSupList() = default;

PartyBalances& TCustSupList::balances()
{
    // The cast is unchecked; it holds because the factory in the constructor makes a
    // PartyBalances. Change the two together.
    return static_cast<PartyBalances&>(menu());
}

Screen::MenuOpening TCustSupList::fromMainMenu()
{
    CheckSendAll->setChecked(false);
    Edit1->clear();
    guarded([&] {
        // Both lists are read before a box is touched, so a read that throws leaves boxes and rows
        // as they were.
        Connection& c = sdata().VaredizovADO;
        std::vector<std::pair<qint64, QString>> areas = LedgerTotals::areas(c);
        QList<std::pair<qint64, QString>> salesmen = salesmenChoices(c);
        fill(DBLookupComboBox1, QList<std::pair<qint64, QString>>(areas.begin(), areas.end()));
        fill(DBLookupComboBox2, salesmen);
        balances().clear();
    });
    showTotals();
    return ReportScreen::fromMainMenu();
}

void TCustSupList::showTotals()
{
    PdcTotal->setText(formatMoney(balances().pdcTotal(), MoneySeparators::Thousands));
    BalanceTotal->setText(formatMoney(balances().balanceTotal(), MoneySeparators::Thousands));
}

void TCustSupList::BtnRefreshClick()
{
    const auto kind = RadioSupplier->isChecked() ? PartyBalances::Suppliers : PartyBalances::Customers;
    runLong(s("Refresh"), [&](const auto&) {
        balances().refresh(kind, CheckBox1->isChecked(), DBLookupComboBox1->currentData().toLongLong());
    });
    Edit1->clear();
    showTotals();
}

void TCustSupList::BtnApplyClick()
{
    guarded([&] { balances().apply(DBLookupComboBox2->currentData().toLongLong(), DBLookupComboBox2->currentText()); });
    showTotals();
}

void TCustSupList::Edit1Change()
{
    guarded([&] { balances().search(Edit1->text()); });
}

void TCustSupList::BtnWhatsAppClick()
{
    BtnWhatsApp->setEnabled(false);
    bool sent = false;
    if (CheckSendAll->isChecked()) {
        BtnWhatsApp->setText(s("Wait Sending"));
        // Zero or more counts as sent, a negative result does not; if the call throws, sent stays
        // false and the box stays ticked.
        runLong(s("Wait Sending"), [&](const auto&) { sent = balances().sendAll() >= 0; });
    } else {
        guarded([&] { sent = balances().sendCurrent(prompter()); });
    }
    BtnWhatsApp->setText(s("Send to WhatsApp"));
    BtnWhatsApp->setEnabled(true);
    if (sent) {
        prompter().info(s("Messages sended to WhtasApp Getway"));
        CheckSendAll->setChecked(false);
    }
}

bool TCustSupList::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_F5) {
        runPreview();
        return true;
    }
    return ReportScreen::keyPreview(receiver, key);
}
