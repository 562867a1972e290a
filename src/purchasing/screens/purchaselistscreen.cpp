/*
 * Shows the purchase invoices in a window that serves two uses, told apart by whether take_ holds
 * a callback. Both entry points set or clear take_ before the window comes up, a show by the
 * program opens the list, and a hide drops the callback. Without a callback a click shows the
 * invoice on the purchase screen and a double click closes; with one, a double click offers the
 * invoice to it.
 */
#include "screens/purchaselistscreen.h"

#include "datamodule.h"
#include "latin1.h"
#include "screens.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QHideEvent>
#include <QPointer>
#include <QShowEvent>

namespace {

QPointer<TPurchaselist> thePurchaselist;

} // namespace

TPurchaselist& purchaseList()
{
    return screenOnFirstUse(thePurchaselist);
}

TPurchaselist::TPurchaselist(QWidget* parent)
    : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint), list_(std::make_unique<PurchaseList>(sdata()))
{
    setupUi(this);
    setModal(false);
    const auto amount = masked("#.##");
    listOf(DBGrid1, list_->invoices(),
           {{s("Date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
            {s("Purchase_Main_Id"), s("Ref No"), 70, {}, true},
            {s("invoiceno"), s("Sup Inv #"), 80, {}, true},
            {s("Suplier_Name"), s("Supplier Name"), 220, {}, true},
            {s("Total_Amount"), s("Total Amount"), 100, amount, true},
            {s("Net_Amount"), s("Net Amount"), 100, amount, true},
            {s("discount"), s("Discount"), 80, amount, true},
            {s("paid"), s("Paid"), 90, amount, true},
            {s("outstanding"), s("Outstanding"), 90, amount, true}},
           this);
    const std::pair<QLineEdit*, PurchaseList::Box> boxes[] = {{Edit1, PurchaseList::Box::Supplier},
                                                             {Edit2, PurchaseList::Box::RefNo},
                                                             {Edit3, PurchaseList::Box::SupplierInvoice}};
    // textEdited reports the user's typing only, so text set by code would start no search.
    for (const auto& [box, which] : boxes)
        connect(box, &QLineEdit::textEdited, this,
                [this, which](const QString& typed) { guarded([&] { list_->search(which, typed); }); });
    connect(DBGrid1, &QTableView::clicked, this, &TPurchaselist::rowClicked);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TPurchaselist::rowDoubleClicked);
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
}

TPurchaselist::~TPurchaselist() = default;

void TPurchaselist::browse(QWidget* opener)
{
    // A picker that is still open has not been hidden, so its callback is dropped here.
    take_ = nullptr;
    bringUpFrom(opener);
}

void TPurchaselist::pickFor(Take take, QWidget* opener)
{
    take_ = std::move(take);
    bringUpFrom(opener);
}

void TPurchaselist::bringUpFrom(QWidget* opener)
{
    if (opener)
        bringUpOver(*this, *opener);
    else
        bringUp(*this);
    Edit1->setFocus();
}

void TPurchaselist::showEvent(QShowEvent* event)
{
    // Spontaneous events come from the window system, such as restoring a minimised window, and do
    // not open the list again.
    if (!event->spontaneous())
        guarded([&] { list_->open(); });
    Screen::showEvent(event);
}

void TPurchaselist::hideEvent(QHideEvent* event)
{
    // Closed without a pick: a later double click is a browser's again and
    // reaches no voucher.
    if (!event->spontaneous())
        take_ = nullptr;
    Screen::hideEvent(event);
}

void TPurchaselist::rowClicked()
{
    // The payment voucher's picker leaves the purchase screen where it is.
    if (!take_)
        guarded([&] { list_->showOnPurchaseScreen(); });
}

void TPurchaselist::rowDoubleClicked()
{
    // Qt sends clicked before doubleClicked, so rowClicked has already run for this row and only
    // closing is left.
    if (!take_) {
        close();
        return;
    }
    std::optional<Vouchers::PickedInvoice> picked;
    if (!guarded([&] { picked = list_->picked(); }) || !picked)
        return;
    // A refusal keeps the callback, so another row can be tried.
    if (take_(*picked)) {
        take_ = nullptr;
        close();
    }
}
