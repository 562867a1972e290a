/*
 * Lists the receipt or payment vouchers from the header dataset that the voucher screen also works
 * on. Since both windows share that dataset, moving in the list moves the voucher, and openVoucher
 * only has to refresh the lines before showing the screen. Dates and search boxes call free
 * functions that narrow the dataset itself; the list keeps no rows of its own. The two list
 * screens are single objects, reached through voucherList and removed by destroyVoucherLists.
 */
#include "voucherlist.h"

#include "datamodule.h"
#include "dataset.h"
#include "latin1.h"
#include "screens.h"
#include "voucherscreen.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>
#include <QPointer>

using namespace Vouchers;

VoucherList::VoucherList(Kind kind, QWidget* parent) : Screen(parent, Qt::Window), kind_(kind)
{
    setupUi(this);
    setWindowTitle(kind == Kind::Receipt ? s("Payment Received List") : s("Payment Voucher List"));
    Dataset& header = headerOf(sdata(), kind);
    // The painter keeps a reference to the header dataset, which must therefore outlive the model.
    // An invalid QColor leaves the row in its normal colour, so a row with Save at 1 is plain and
    // one with Save at 0 is red.
    auto* model = new PaintedModel(&header, [&header](int row) {
        return header.valueAt(row, s("Save")).toInt() == 1 ? QColor() : QColor(Qt::red);
    }, this);
    model->setColumns({{s("lineno"), s("Ref No."), 70, {}, true},
                       {s("Date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
                       {s("Description"), s("Description"), 260, {}, true},
                       {s("dr"), s("Amount"), 100, masked("#,##0.00"), true},
                       {s("DocNo"), s("DocNo"), 80, {}, true},
                       {s("username"), s("Creat By"), 110, {}, true},
                       {s("TargetAccName"), s("Paid To"), 180, {}, true}});
    setUpGrid(DBGrid1, model);
    connect(DateFrom, &QDateEdit::dateChanged, this, &VoucherList::periodChanged);
    connect(DateTo, &QDateEdit::dateChanged, this, &VoucherList::periodChanged);
    connect(EditDescription, &QLineEdit::textEdited, this, [this](const QString& t) { search(ListSearch::Description, t); });
    connect(EditDocNo, &QLineEdit::textEdited, this, [this](const QString& t) { search(ListSearch::DocNo, t); });
    connect(EditPaidTo, &QLineEdit::textEdited, this, [this](const QString& t) { search(ListSearch::PaidTo, t); });
    connect(EditNumber, &QLineEdit::returnPressed, this, &VoucherList::locate);
    connect(DBGrid1, &QTableView::doubleClicked, this, &VoucherList::openVoucher);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

void VoucherList::showList()
{
    readAgain();
    bringUp(*this);
}

Screen::MenuOpening VoucherList::fromMainMenu()
{
    readAgain();
    return MenuOpening::Modeless;
}

void VoucherList::readAgain()
{
    {
        // Setting a date would otherwise fire dateChanged and run periodChanged, narrowing the
        // list to a period before openList has read it. The blockers end with the inner block, so
        // later changes by the user are heard again.
        const QSignalBlocker from(DateFrom), to(DateTo);
        DateFrom->setDate(QDate::currentDate());
        DateTo->setDate(QDate::currentDate());
    }
    guarded([&] { openList(sdata(), kind_); });
}

void VoucherList::periodChanged()
{
    guarded([&] { showPeriod(sdata(), kind_, DateFrom->date(), DateTo->date()); });
}

void VoucherList::search(ListSearch box, const QString& typed)
{
    guarded([&] { showSearch(sdata(), kind_, box, typed); });
}

void VoucherList::locate()
{
    guarded([&] { locateVoucher(sdata(), kind_, EditNumber->text(), prompter(), s("Not found")); });
}

void VoucherList::openVoucher()
{
    Dataset& h = headerOf(sdata(), kind_);
    if (!h.isActive() || h.isEmpty())
        return;
    // The lines still belong to the voucher they were last read for, so they are read again for
    // the row the list now stands on.
    guarded([&] { linesOf(sdata(), kind_).refresh(); });
    voucherScreen(kind_).showVoucher();
}

bool VoucherList::keyPreview(QWidget*, QKeyEvent* key)
{
    // Ctrl+Delete never deletes a voucher from the list.
    return key->type() == QEvent::KeyPress && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier);
}

namespace {
QPointer<TListRecived> theReceipts;
QPointer<TListPayments> thePayments;
} // namespace

VoucherList& voucherList(Kind kind)
{
    // A kind other than Payment gets the receipts list. The journal has no list of its own, and
    // its screen hides the List button.
    if (kind == Kind::Payment)
        return screenOnFirstUse(thePayments);
    return screenOnFirstUse(theReceipts);
}

void destroyVoucherLists()
{
    // Deleting a null pointer does nothing, and each QPointer clears itself once its screen is
    // gone, so a list that was never opened needs no test.
    delete thePayments.data();
    delete theReceipts.data();
}
