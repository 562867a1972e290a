/*
 * Lists a period's sales invoices with their totals, and either opens a double-clicked invoice or
 * hands it to a waiting voucher. take_ decides which: pickFor sets it, and an accepted pick,
 * browse() or hiding the window clears it. refresh() reads the list through SalesSummary, builds
 * the grid's model the first time, then shows the totals. Both sales books share this code, the
 * tax-free window differing only in the book it passes and in a few labels.
 */
#include "screens/salessummaryscreen.h"

#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "format.h"
#include "invoiceprint.h"
#include "latin1.h"
#include "screens.h"
#include "screens/stocksearchscreen.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QStyle>

namespace {

QPointer<TSales_Transection_Menu> theSummary;
QPointer<TSales_Transection_MenuNT> theSummaryNT;

} // namespace

TSales_Transection_Menu& salesSummaryScreen() { return screenOnFirstUse(theSummary); }
TSales_Transection_MenuNT& salesSummaryScreenNT() { return screenOnFirstUse(theSummaryNT); }

void destroySalesSummaryScreens()
{
    // A screen that was never opened, or is already destroyed, leaves a null pointer here, and
    // deleting null does nothing.
    delete theSummary.data();
    delete theSummaryNT.data();
}

TSales_Transection_Menu::TSales_Transection_Menu(SalesBook book, QWidget* parent)
    : ReportScreen(parent, Qt::Window | Qt::WindowStaysOnTopHint), book_(book)
{
    setupUi(this);
    setModal(false);
    BitBtn18->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    // The last argument is a factory for the report's logic. It holds its own copy of book, so it
    // can run after the constructor has returned, and summary() depends on it making a
    // SalesSummary.
    setUpReport({.from = DateTimePicker1,
                 .to = DateTimePicker2,
                 .kinds = RadioGroup1,
                 .preview = BitBtn1,
                 .excel = BitBtn18,
                 .exit = BitBtn3},
                [book] { return std::make_unique<SalesSummary>(sdata(), book); });
    // "Print" and the Excel button list what they print.
    for (QPushButton* b : {BitBtn1, BitBtn18})
        connect(b, &QPushButton::clicked, this, &TSales_Transection_Menu::refresh);
    connect(BtnRefresh, &QPushButton::clicked, this, &TSales_Transection_Menu::refresh);
    connect(BitBtn2, &QPushButton::clicked, this, &TSales_Transection_Menu::printInvoices);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TSales_Transection_Menu::rowDoubleClicked);
    // The customer box searches once typing pauses, not per key over every
    // invoice of the book.
    typing_.setSingleShot(true);
    typing_.setInterval(300);
    connect(&typing_, &QTimer::timeout, this, [this] { search(SalesSummary::Box::Customer, SearchBox1->text()); });
    // Each key restarts the 300 ms wait: keys at 0, 200 and 400 ms give one search, at 700 ms.
    // textEdited ignores changes made by code, so clearing the box in opening() starts no search.
    connect(SearchBox1, &QLineEdit::textEdited, this, [this] { typing_.start(); });
    connect(SearchBox1, &QLineEdit::returnPressed, this, [this] {
        // Without this the timer would repeat the same search shortly after Enter.
        typing_.stop();
        search(SalesSummary::Box::Customer, SearchBox1->text());
    });
    connect(SearchBox2, &QLineEdit::returnPressed, this,
            [this] { search(SalesSummary::Box::Number, SearchBox2->text()); });
}

TSales_Transection_Menu::~TSales_Transection_Menu() = default;

SalesSummary& TSales_Transection_Menu::summary()
{
    // The cast is unchecked and holds because the factory passed to setUpReport creates a
    // SalesSummary.
    return static_cast<SalesSummary&>(menu());
}

void TSales_Transection_Menu::opening()
{
    showOpeningPeriod();
    SearchBox1->clear();
    SearchBox2->clear();
    // Guarded on its own, so that failing to read the print defaults leaves the tick as it was and
    // the list is still refreshed.
    guarded([&] { CheckBox2->setChecked(salesInvoicePrintDefaults(sdata()).printItemCode); });
    refresh();
}

Screen::MenuOpening TSales_Transection_Menu::fromMainMenu()
{
    const MenuOpening opening = ReportScreen::fromMainMenu();
    // this-> is needed because the local variable opening hides the method of the same name.
    this->opening();
    return opening;
}

void TSales_Transection_Menu::browse()
{
    take_ = nullptr;
    Select->clear();
    showFromMainMenu();
}

void TSales_Transection_Menu::pickFor(Vouchers::Kind kind, Take take, QWidget* opener)
{
    opening();
    if (opener)
        bringUpOver(*this, *opener);
    else
        bringUp(*this);
    // Set once the window is up: bringing it up may hide it for a moment,
    // which ends a picker.
    take_ = std::move(take);
    // Journal vouchers show "JV"; every other kind shows "RV".
    Select->setText(kind == Vouchers::Kind::Journal ? s("JV") : s("RV"));
    DBGrid1->setFocus();
}

void TSales_Transection_Menu::hideEvent(QHideEvent* event)
{
    // Closed without a pick: a later double click opens the invoice and
    // reaches no voucher.
    if (!event->spontaneous()) {
        // Only a real hide ends the picker. Minimising arrives as a spontaneous event and keeps it
        // waiting.
        take_ = nullptr;
        Select->clear();
    }
    ReportScreen::hideEvent(event);
}

void TSales_Transection_Menu::refresh()
{
    guarded([&] {
        // The model and its row painter keep a reference to this dataset, and later refreshes
        // reuse them. The summary therefore has to return the same dataset each time.
        Dataset& list = summary().refresh(request());
        if (!rows_) {
            auto* model = new PaintedModel(
                &list,
                [&list](int row) {
                    // Invoices not posted yet are drawn on red.
                    return list.valueAt(row, s("Save1")).toInt() == 1 ? QColor() : QColor(Qt::red);
                },
                this);
            const auto money = masked("#,##0.00");
            model->setColumns({{s("Date"), s("Date"), 90, masked("dd/mm/yyyy"), true},
                               {s("Sales_Main_Id"), s("Inv #"), 70, {}, true},
                               {s("Costumer_Name"), s("Customer Name"), 220, {}, true},
                               {s("Total_Amount"), s("Total"), 90, money, true},
                               {s("totaldiscount"), s("Discount"), 80, money, true},
                               {s("Salestext"), s("VAT"), 80, money, true},
                               {s("Net_Amount"), s("Grand Total"), 90, money, true},
                               {s("Paid"), s("Paid"), 90, money, true},
                               {s("outstanding"), s("Balance"), 90, money, true}});
            rows_ = model;
            setUpGrid(DBGrid1, rows_);
        }
    });
    // Stands outside the guarded block, so the totals are shown even when reading the list failed.
    showTotals();
}

void TSales_Transection_Menu::showTotals()
{
    const SalesSummary::Totals& t = summary().totals();
    const QString n = s("%n");
    total->setText(formatNumber(t.total, n));
    Discount->setText(formatNumber(t.discount, n));
    Vat->setText(formatNumber(t.vat, n));
    Gtotal->setText(formatNumber(t.grandTotal, n));
    Paid->setText(formatNumber(t.paid, n));
    Balance->setText(formatNumber(t.balance, n));
}

void TSales_Transection_Menu::search(SalesSummary::Box box, const QString& typed)
{
    guarded([&] { summary().search(box, typed); });
}

void TSales_Transection_Menu::rowDoubleClicked()
{
    if (take_) {
        std::optional<Vouchers::PickedInvoice> picked;
        // Either a failure or an empty result ends the attempt. The window stays open and take_
        // stays set, so another invoice can be chosen.
        if (!guarded([&] { picked = summary().picked(prompter()); }) || !picked)
            return;
        // A voucher that answers false keeps the picker running. On true the callback is dropped
        // and the window closes.
        if (take_(*picked)) {
            take_ = nullptr;
            close();
        }
        return;
    }
    DocumentWindow window = DocumentWindow::None;
    // The window is brought up only if opening the invoice succeeded; openListed() says which one
    // shows it.
    if (guarded([&] { window = summary().openListed(); }))
        showDocumentWindow(window, *this);
}

void TSales_Transection_Menu::printInvoices()
{
    // opening() presets the item-code tick from the stored defaults, but what counts is how both
    // boxes stand at the click.
    guarded([&] { summary().printInvoices(CheckBox1->isChecked(), CheckBox2->isChecked(), prompter()); });
}

bool TSales_Transection_Menu::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // Enter in the grid does the same as a double click and is consumed, so the base class doesn't
    // see it.
    if (receiver == DBGrid1 && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)) {
        rowDoubleClicked();
        return true;
    }
    // Grids never delete a record by themselves.
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    return ReportScreen::keyPreview(receiver, key);
}

TSales_Transection_MenuNT::TSales_Transection_MenuNT(QWidget* parent)
    : TSales_Transection_Menu(SalesBook::TaxFree, parent)
{
    // The base constructor has already run setupUi, so the name and title set here replace the
    // ones from the form.
    setObjectName(s("Sales_Transection_MenuNT"));
    setWindowTitle(s("Sales Summary NT"));
    // Hidden and not deleted, because the inherited code still clears this label when the window
    // is hidden.
    Select->hide();
}
