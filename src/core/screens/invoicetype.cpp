/*
 * Offers the invoice layouts as radio buttons and keeps them in step with the company row, whose
 * changes come back through showChoice. A click goes to choice_ at once but is settled only on
 * leaving: the Exit button confirms it, while Esc or closing the window discards it.
 */
#include "screens/invoicetype.h"

#include "datamodule.h"
#include "screens.h"
#include "screens/mainwindow.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

constexpr Qt::WindowFlags chooserFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint
    | Qt::WindowStaysOnTopHint;

} // namespace

TInvoiceType::TInvoiceType(QWidget* parent) : Screen(parent, chooserFlags), choice_(sdata())
{
    build();
}

TInvoiceType::TInvoiceType(Prompter& prompter, QWidget* parent) : Screen(parent, chooserFlags), choice_(sdata())
{
    setPrompter(prompter);
    build();
}

TInvoiceType::~TInvoiceType() = default;

void TInvoiceType::build()
{
    setupUi(this);
    setModal(false);
    // The group's items are the layouts the program prints, by number.
    layouts = new QButtonGroup(this);
    const QStringList& captions = InvoiceLayout::captions();
    for (int i = 0; i < captions.size(); ++i) {
        auto* item = new QRadioButton(captions[i], DBRadioGroup1);
        // The button id is the caption's index, so the third caption carries layout 2, and
        // showChoice looks buttons up by the same number.
        layouts->addButton(item, i);
        layoutLayouts->addWidget(item);
    }

    // idClicked comes from user clicks only, so setChecked in showChoice does not count as a
    // choice.
    connect(layouts, &QButtonGroup::idClicked, this, &TInvoiceType::layoutClicked);
    connect(BitBtn1, &QPushButton::clicked, this, &TInvoiceType::BitBtn1Click);
    // The group shows the row as it stands, whoever changes it.
    Dataset& row = sdata().CompanyLoc;
    connect(&row, &Dataset::reset, this, &TInvoiceType::showChoice);
    connect(&row, &Dataset::rowChanged, this, &TInvoiceType::showChoice);
    connect(&row, &Dataset::currentChanged, this, &TInvoiceType::showChoice);
    adjustSize();
}

void TInvoiceType::showChoice()
{
    const int chosen = InvoiceLayout::current(sdata());
    if (QAbstractButton* item = layouts->button(chosen)) {
        item->setChecked(true);
        return;
    }
    // A value outside the list checks no item.
    layouts->setExclusive(false);
    // An exclusive group refuses to uncheck its checked button, hence the switch around this loop.
    for (QAbstractButton* item : layouts->buttons())
        item->setChecked(false);
    layouts->setExclusive(true);
}

void TInvoiceType::layoutClicked(int layout)
{
    // A refused choice puts the mark back on the layout the row holds.
    if (!choice_.choose(layout, prompter()))
        showChoice();
}

void TInvoiceType::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    showChoice();
    centreOnMainWindow(*this);
}

void TInvoiceType::BitBtn1Click()
{
    // hide() sends no close event, so the discard in closeEvent does not follow a confirmed
    // choice.
    if (choice_.confirm(prompter()))
        hide();
}

void TInvoiceType::reject()
{
    choice_.discard();
    hide();
}

void TInvoiceType::closeEvent(QCloseEvent* event)
{
    choice_.discard();
    // On a visible dialog this calls reject(), so discard() runs a second time and must allow for
    // that.
    QDialog::closeEvent(event);
}
