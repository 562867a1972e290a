/*
 * Lets the user choose a report, its form, a period and optionally one main account, and leaves
 * building and printing to a report menu object. The two radio boxes are turned into one kind
 * index, the account list is searched as the user types, and a click or Enter hands the current
 * account to the menu object. Closing resets the search.
 */
#include "financialreportscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "financialreports.h"
#include "screens/screens.h"
#include "ui/grids.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QRadioButton>

namespace {

QPointer<TMenu_Acc_Rep> theMenuAccRep;

// The place of the checked radio button in a box.
int checkedIn(const QWidget* box)
{
    // findChildren returns direct children in their order in the parent, so the result is a
    // position: the third button checked gives 2. With none checked the first is assumed.
    const QList<QRadioButton*> buttons = box->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < buttons.size(); ++i)
        if (buttons[i]->isChecked())
            return i;
    return 0;
}

} // namespace

TMenu_Acc_Rep& menuAccRep()
{
    return screenOnFirstUse(theMenuAccRep);
}

TMenu_Acc_Rep::TMenu_Acc_Rep(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // reports() casts menu() to the type made here, without a check.
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .options = {ChkZero, ChkAcc},
                 .preview = Button2,
                 .exit = Button1},
                [] { return std::make_unique<FinancialReports::Menu>(sdata().VaredizovADO); });
    setWindowFlag(Qt::WindowStaysOnTopHint);
    acc->hide();
    listOf(DBGrid1, reports().mainAccounts().rows(), {{s("Description"), s("Account Title"), 260, {}, true}}, this);
    connect(ButtonedEdit1, &QLineEdit::textEdited, this, &TMenu_Acc_Rep::ButtonedEdit1Change);
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TMenu_Acc_Rep::DBGrid1Click);
}

TMenu_Acc_Rep::~TMenu_Acc_Rep() = default;

FinancialReports::Menu& TMenu_Acc_Rep::reports()
{
    return static_cast<FinancialReports::Menu&>(menu());
}

int TMenu_Acc_Rep::kindIndex() const
{
    using FinancialReports::Menu;
    // Button positions are cast straight to the enums, so the order of the buttons in each box
    // must match the order of the enum values.
    return Menu::kindIndex(FinancialReports::Kind(checkedIn(RadioGroup1)), FinancialReports::Form(checkedIn(RadioGroup2)));
}

ReportPeriod TMenu_Acc_Rep::openingPeriod() const
{
    // The year so far, built as a date so that no date format can misread it.
    const QDate today = QDate::currentDate();
    return {QDate(today.year(), 1, 1), today};
}

void TMenu_Acc_Rep::ButtonedEdit1Change(const QString& typed)
{
    guarded([&] { reports().mainAccounts().search(typed); });
}

void TMenu_Acc_Rep::DBGrid1Click()
{
    guarded([&] {
        const qint64 chosen = reports().mainAccounts().current();
        // The hidden acc is written after choose() returns, so it keeps the earlier account if the
        // choice throws.
        reports().choose(chosen);
        acc->setText(QString::number(chosen));
    });
}

bool TMenu_Acc_Rep::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // Down from the search box goes into the list.
    if (receiver == ButtonedEdit1 && key->key() == Qt::Key_Down) {
        DBGrid1->setFocus();
        return true;
    }
    if (receiver == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        DBGrid1Click();
        return true;
    }
    return ReportScreen::keyPreview(receiver, key);
}

void TMenu_Acc_Rep::closeEvent(QCloseEvent* event)
{
    ButtonedEdit1->clear();
    // Clearing the box from code does not emit textEdited, so the list has to be reset by an
    // explicit search.
    guarded([&] { reports().mainAccounts().search({}); });
    ReportScreen::closeEvent(event);
}
