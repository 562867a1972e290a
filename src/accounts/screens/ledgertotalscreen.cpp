/*
 * Lists the sub-accounts of a main account with their debit, credit and balance, optionally for
 * one area. A double click or Enter in the account list builds the totals; after that, changing
 * the area or its tick box builds them again for the same account. The report menu object holds
 * the rows, the account and the sums, and showTotals() copies the sums into the boxes.
 */
#include "ledgertotalscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "ledgertotals.h"
#include "screens/screens.h"
#include "ui/grids.h"

#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TLedgerTotal> theLedgerTotal;

// Every significant digit and no more; a million is not written 1e+06.
QString shortest(double v)
{
    return formatNumber(v, QString());
}

} // namespace

TLedgerTotal& ledgerTotal()
{
    return screenOnFirstUse(theLedgerTotal);
}

TLedgerTotal::TLedgerTotal(QWidget* parent) : ReportScreen(parent)
{
    setupUi(this);
    // No date boxes are passed, so this report has no period to choose. totals() relies on the
    // type made here.
    setUpReport({.preview = Button2, .exit = Button1},
                [] { return std::make_unique<LedgerTotals::Menu>(sdata().VaredizovADO); });
    listOf(DBGrid1, totals().mainAccounts().rows(), {{s("Description"), s("Account Title"), 220, {}, true}}, this);
    const auto money = masked("#,##0.00");
    listOf(DBGrid2, totals().rows(),
           {{s("Sub_Account"), s("Accno No."), 80, {}, true},
            {s("SUBACCNAME"), s("Account Title"), 220, {}, true},
            {s("dr1"), s("Debit"), 100, money, true},
            {s("cr1"), s("Credit"), 100, money, true},
            {s("Balance2"), s("Balance"), 100, money, true}},
           this);
    connect(Search, &QLineEdit::textEdited, this, &TLedgerTotal::SearchChange);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TLedgerTotal::DBGrid1DblClick);
    connect(CheckBox1, &QCheckBox::toggled, this, &TLedgerTotal::areaChanged);
    connect(DBLookupComboBox1, &QComboBox::currentIndexChanged, this, &TLedgerTotal::areaChanged);
}

TLedgerTotal::~TLedgerTotal() = default;

LedgerTotals::Menu& TLedgerTotal::totals()
{
    return static_cast<LedgerTotals::Menu&>(menu());
}

void TLedgerTotal::showEvent(QShowEvent* event)
{
    // The areas as they are now, the one chosen kept.
    guarded([&] {
        // The chosen id is read before clear() empties the list and loses it.
        const QVariant chosen = DBLookupComboBox1->currentData();
        // Clearing and filling the list would emit currentIndexChanged and run areaChanged() in
        // the middle of the reload, with another build each time.
        const QSignalBlocker quiet(DBLookupComboBox1);
        DBLookupComboBox1->clear();
        for (const auto& [id, name] : LedgerTotals::areas(totals().connection()))
            DBLookupComboBox1->addItem(name, id);
        // findData() gives -1 for an area that is gone, and max() turns that into 0, the first
        // entry. An id found at position 4 is selected there again.
        DBLookupComboBox1->setCurrentIndex(std::max(0, DBLookupComboBox1->findData(chosen)));
    });
    ReportScreen::showEvent(event);
}

void TLedgerTotal::SearchChange(const QString& typed)
{
    guarded([&] { totals().mainAccounts().search(typed); });
}

void TLedgerTotal::DBGrid1DblClick()
{
    guarded([&] {
        MainAccountList& mains = totals().mainAccounts();
        // An empty search result has no current account to build; the return leaves the lambda and
        // the old totals stay.
        if (mains.rows().isEmpty())
            return;
        totals().build(mains.current(), mains.currentTitle());
        // Set only once build() has returned, so a first build that throws does not make
        // areaChanged() repeat it.
        built_ = true;
        showTotals();
    });
}

void TLedgerTotal::areaChanged()
{
    guarded([&] {
        // An empty list has index -1, so the tick alone is not enough. Ticked with area 7 current,
        // setArea() gets 7; unticked, it gets no value.
        const bool byArea = CheckBox1->isChecked() && DBLookupComboBox1->currentIndex() >= 0;
        totals().setArea(byArea ? std::optional<qint64>(DBLookupComboBox1->currentData().toLongLong()) : std::nullopt,
                         DBLookupComboBox1->currentText());
        // The grid and the print show the area chosen now.
        if (built_) {
            // The account comes from the menu object, not from the list, whose current row may
            // have moved since the build.
            totals().build(totals().mainAccount(), totals().mainTitle());
            showTotals();
        }
    });
}

void TLedgerTotal::showTotals()
{
    const LedgerTotals::Totals& t = totals().totals();
    StaticText2->setText(totals().mainTitle());
    dr->setText(shortest(t.dr));
    cr->setText(shortest(t.cr));
    balance->setText(shortest(t.balance));
}

bool TLedgerTotal::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // Down leads from the search box into the list, where Enter builds, so an account can be found
    // and shown without the mouse.
    if (receiver == Search && key->key() == Qt::Key_Down) {
        DBGrid1->setFocus();
        return true;
    }
    if (receiver == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        DBGrid1DblClick();
        return true;
    }
    return ReportScreen::keyPreview(receiver, key);
}
