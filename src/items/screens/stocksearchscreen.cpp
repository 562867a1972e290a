/*
 * Shows the stock item search with its histories and hands a chosen item to the screen that asked
 * for it. TStock_Search is mostly wiring: typing, clicks and keys go to one StockSearch, whose
 * datasets feed the grids and whose signals refresh the item details. A caller that wants an item
 * goes through pickFor, which stores a taker; BitBtn1Click passes the selected item to it, and
 * closeEvent drops it. Without a taker the same window is a plain enquiry. Documents are opened by
 * a request through WindowRequests, which the serial enquiry uses too, by way of
 * showDocumentWindow.
 */
#include "screens/stocksearchscreen.h"

#include "datamodule.h"
#include "format.h"
#include "itemscreens.h"
#include "latin1.h"
#include "output.h"
#include "rights.h"
#include "ruleutil.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "ui/windowrequests.h"
#include "screens/itemcardscreens.h"
#include "screens/itemfilescreen.h"
#include "screens/mainwindow.h"
#include "screens.h"
#include "session.h"
#include "stocksearch.h"
#include "stocktools.h"
#include "screens/stocktoolscreens.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDoubleValidator>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Lines of documents not posted are painted red.
PaintedModel::Painter unposted(Dataset* lines)
{
    // Anything but 1 counts as not posted, so an empty Save1, which toInt turns into 0, is red
    // too. The function keeps the bare pointer, so the dataset must live as long as rows are
    // painted.
    return [lines](int row) {
        return lines->valueAt(row, s("Save1")).toInt() != 1 ? QColor(Qt::red) : QColor();
    };
}

// The box layout that holds `w`, however deep in `layout`.
QBoxLayout* layoutHolding(QLayout* layout, QWidget* w)
{
    // The recursion below passes item->layout(), which is null for widgets and spacers; this ends
    // those branches.
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem* item = layout->itemAt(i);
        // If the layout found is not a box layout, such as a grid, the cast gives null and the
        // caller adds no button to it.
        if (item->widget() == w)
            return qobject_cast<QBoxLayout*>(layout);
        if (QBoxLayout* inner = layoutHolding(item->layout(), w))
            return inner;
    }
    return nullptr;
}

} // namespace

TStock_Search::TStock_Search(QWidget* parent)
    : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint), search_(std::make_unique<StockSearch>(sdata()))
{
    setupUi(this);
    for (QWidget* w : std::initializer_list<QWidget*>{Edit1, Edit3, Edit4, Edit5, Edit6, Edit7, Edit8, DBGrid1})
        w->installEventFilter(this);
    // lessQty receives this box as text, so the validator keeps letters out while typing.
    Edit6->setValidator(new QDoubleValidator(this));
    setStyleIcons({{BitBtn1, QStyle::SP_DialogApplyButton},
                   {BitBtn2, QStyle::SP_FileDialogDetailedView},
                   {BitBtn5, QStyle::SP_BrowserReload},
                   {BitBtn3, QStyle::SP_FileDialogListView},
                   {BitBtn4, QStyle::SP_FileLinkIcon},
                   {BitBtn6, QStyle::SP_DialogCloseButton},
                   {SpeedButton2, QStyle::SP_FileDialogContentsView}});
    StockSearch& ss = *search_;
    Dataset* item = &ss.Items;

    items_ = new DatasetModel(item, this);
    // The order matters: showEvent hides columns 3 and 4 (Qty2, T-Qty) and CheckBox2Click hides
    // column 5 (P-Price) by position, counted from 0. A column inserted before them means changing
    // those numbers too.
    items_->setColumns({{s("Barcode"), s("Item Code"), 140, {}, true},
                        {s("Arabic_Name"), s("Item Name"), 290, {}, true},
                        {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
                        {s("Qty2"), s("Qty2"), QuantityColumnWidth, {}, true},
                        {s("TQty"), s("T-Qty"), QuantityColumnWidth, {}, true},
                        {s("Unit_Prince"), s("P-Price"), MoneyColumnWidth, masked("#,##0.00"), true},
                        {s("Sales_Price"), s("Sales Price"), MoneyColumnWidth, masked("#,##0.00"), true},
                        {s("QtyOrd"), s("QtyOrd"), QuantityColumnWidth, {}, true},
                        {s("QtyNet"), s("QtyNet"), QuantityColumnWidth, {}, true}});
    setUpGrid(DBGrid1, items_);

    // History grids.
    struct History {
        QTableView* view;
        Dataset* data;
        QList<DatasetModel::Column> columns;
        bool painted;
    };
    const auto date = masked("dd/mm/yyyy");
    const auto price = masked("#,##0.00");
    // The last value of each entry says whether unposted lines are painted; such a list needs a
    // Save1 field. In DBGrid2 the price must stay at position 4, where CheckBox2Click hides it.
    const History histories[] = {
        {DBGrid2, &ss.Purlist,
         {{s("date"), s("Date"), 80, date, true}, {s("Purchase_Main_ID"), s("Inv. No."), 60, {}, true},
          {s("Suplier_Name"), s("Supplier Name"), 100, {}, true}, {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
          {s("Unit_Prince"), s("Price"), 70, price, true}, {s("costprice"), s("W-Cost"), 70, price, true}},
         true},
        {DBGrid3, &ss.SalesList,
         {{s("date"), s("Date"), 80, date, true}, {s("Sales_Main_Id"), s("Inv. No."), 60, {}, true},
          {s("Demand_id"), s("Ord #"), 50, {}, true}, {s("Costumer_Name"), s("Customer Name"), 100, {}, true},
          {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true}, {s("Unit_Prince"), s("Price"), 70, price, true}},
         true},
        {DBGrid4, &ss.PurRet,
         {{s("date"), s("Date"), 80, date, true}, {s("Purchase_Main_Return_ID"), s("Ref #"), 60, {}, true},
          {s("Suplier_name"), s("Supplier Name"), 100, {}, true}, {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
          {s("Unit_Prince"), s("Price"), 70, price, true}},
         false},
        {DBGrid5, &ss.SalesRet,
         {{s("date"), s("Date"), 80, date, true}, {s("Sales_Main_Return_Id"), s("Inv. No."), 60, {}, true},
          {s("Costumer_Name"), s("Customer Name"), 100, {}, true}, {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
          {s("Unit_Prince"), s("Unit Price"), 70, price, true}},
         false},
        {DBGrid6, &ss.PurListNT,
         {{s("date"), s("Date"), 80, date, true}, {s("Purchase_Main_ID"), s("Inv. No."), 60, {}, true},
          {s("Suplier_Name"), s("Supplier Name (NT)"), 100, {}, true}, {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
          {s("Unit_Prince"), s("Price"), 70, price, true}, {s("costprice"), s("W-Cost"), 70, price, true}},
         true},
        {DBGrid7, &ss.SalesListNT,
         {{s("date"), s("Date"), 80, date, true}, {s("Sales_Main_Id"), s("Inv. No."), 60, {}, true},
          {s("Demand_id"), s("Ord #"), 50, {}, true}, {s("Costumer_Name"), s("Customer Name"), 100, {}, true},
          {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true}, {s("Unit_Prince"), s("Price"), 70, price, true}},
         true},
        {DBGrid8, &ss.Orderslist,
         {{s("date"), s("Date"), 80, date, true}, {s("Demand_Main_ID"), s("REF #"), 60, {}, true},
          {s("Costumer_Name"), s("CUSTOMER NAME"), 100, {}, true}, {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
          {s("Unit_Prince"), s("Price"), 70, price, true}},
         false},
        {DBGrid9, &ss.Stores,
         {{s("storename"), s("Store"), 100, {}, true}, {s("Qty"), s("Qty"), QuantityColumnWidth, masked("#.###"), true},
          {s("Qty2"), s("Qty2"), QuantityColumnWidth, {}, true}, {s("location"), s("Location"), 90, {}, true}},
         false},
    };
    for (const History& h : histories) {
        auto* model = h.painted ? new PaintedModel(h.data, unposted(h.data), this) : new DatasetModel(h.data, this);
        model->setColumns(h.columns);
        setUpGrid(h.view, model);
    }
    // A print button beside each history list previews that list.
    const std::pair<QTableView*, const char*> printed[] = {
        {DBGrid2, "Purchase History"},    {DBGrid3, "Sales History"},      {DBGrid4, "Purchase Return History"},
        {DBGrid5, "Sales Return History"}, {DBGrid6, "Purchase History NT"}, {DBGrid7, "Sales History NT"},
        {DBGrid8, "Orders History"}};
    for (const auto& [view, title] : printed) {
        auto* print = new QToolButton(view->parentWidget());
        // Gives each button a name of its own, so the one for DBGrid2 is PrintDBGrid2.
        print->setObjectName(s("Print") + view->objectName());
        print->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
        print->setToolTip(s("Print"));
        connect(print, &QToolButton::clicked, this, [this, view, caption = s(title)] { printGrid(caption, view); });
        if (QBoxLayout* box = layoutHolding(view->parentWidget()->layout(), view))
            box->insertWidget(box->indexOf(view), print, 0, Qt::AlignRight);
    }
    // Handlers.
    auto guard = [this](auto fn) { return [this, fn] { guarded(prompter(), fn); }; };
    // textEdited follows typing only. Text set from code, as in stockEnquiryFor, starts no search,
    // which is why that function calls barcodeChanged itself.
    connect(Edit1, &QLineEdit::textEdited, this, guard([this] { search_->itemCodeChanged(Edit1->text()); }));
    connect(Edit3, &QLineEdit::textEdited, this, guard([this] { search_->nameChanged(Edit3->text()); }));
    connect(Edit4, &QLineEdit::textEdited, this,
            guard([this] { search_->barcodeChanged(Edit4->text(), CheckBox1->isChecked()); }));
    connect(Edit5, &QLineEdit::textEdited, this,
            guard([this] { search_->substituteChanged(Edit5->text(), CheckBox1->isChecked()); }));
    connect(Edit7, &QLineEdit::textEdited, this, guard([this] { search_->supplierChanged(Edit7->text()); }));
    connect(Edit8, &QLineEdit::textEdited, this, guard([this] { search_->customerChanged(Edit8->text()); }));
    connect(SpeedButton1, &QToolButton::clicked, this, &TStock_Search::SpeedButton1Click);
    connect(CheckBox2, &QCheckBox::clicked, this, &TStock_Search::CheckBox2Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TStock_Search::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TStock_Search::BitBtn2Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TStock_Search::BitBtn5Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TStock_Search::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TStock_Search::BitBtn4Click);
    connect(BitBtn6, &QPushButton::clicked, this, &QDialog::close);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { printGrid(s("Item Search "), DBGrid1); });
    connect(DBGrid1, &QTableView::doubleClicked, this, &TStock_Search::BitBtn1Click);
    connect(DBGrid1, &QTableView::clicked, this, guard([this] { search_->itemClicked(); }));
    using H = StockSearch::History;
    const std::pair<QTableView*, H> openers[] = {{DBGrid2, H::Purchase}, {DBGrid6, H::PurchaseNT}, {DBGrid3, H::Sales},
                                                 {DBGrid7, H::SalesNT},  {DBGrid8, H::Orders}};
    for (const auto& [view, list] : openers) {
        // Carried as an int because openDocument takes one and turns it back into a History there.
        const int which = int(list);
        connect(view, &QTableView::doubleClicked, this, [this, which] { openDocument(which); });
    }
    // Both signals are needed: the details must follow a move to another row as well as a reset of
    // the whole list.
    connect(item, &Dataset::currentChanged, this, &TStock_Search::showItem);
    connect(item, &Dataset::reset, this, &TStock_Search::showItem);
    // A slice that failed while the typist went on is shown as any refusal.
    connect(&ss.itemSearch, &SteppedSearch::failed, this, guard([this] { search_->itemSearch.finish(); }));
}

TStock_Search::~TStock_Search() = default;

Screen::MenuOpening TStock_Search::fromMainMenu()
{
    // A minimized window would otherwise stay out of sight while its search is opened again.
    if (isMinimized())
        showMaximized();
    guarded([this] { search_->openFromMenu(); });
    return MenuOpening::Modeless;
}

// Writes all five labels each time. A null value becomes empty text, so nothing of the former item
// remains when the new one lacks a field.
void TStock_Search::showItem()
{
    Dataset& item = search_->Items;
    auto value = [&item](const char* field) { return RuleUtil::currentValue(item, s(field)).toString(); };
    // A count of a million or more is written out, not as 1e+06.
    const QVariant counted = RuleUtil::currentValue(item, s("Qty_Enventory"));
    DBText1->setText(counted.isNull() ? QString() : formatNumber(counted.toDouble(), QString()));
    DBText2->setText(value("sub1"));
    DBText3->setText(value("menufacturer_name"));
    DBText4->setText(value("location"));
    DBText5->setText(value("Main_Catagory_name"));
}

void TStock_Search::CheckBox2Click()
{
    // The tick works only together with the "pprice" right; without that right both columns stay
    // hidden whatever the box says.
    const bool cost = Session::hasRight(s("pprice")) && CheckBox2->isChecked();
    DBGrid1->setColumnHidden(5, !cost);
    DBGrid2->setColumnHidden(4, !cost);
}

// Runs at each showing, so company settings and user rights are applied anew to a window that is
// kept between uses. The steps after search_->show() also run when it fails, which keeps the
// columns and labels in step with what is there.
void TStock_Search::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    DataModule& dm = sdata();
    PageControl1->setCurrentIndex(0);
    const bool stores = RuleUtil::currentValue(dm.Company, s("stores")).toBool();
    const bool nt = RuleUtil::currentValue(dm.Company, s("NTSystem")).toBool();
    GroupStores->setVisible(stores);
    // Qty2 and T-Qty, like the third tab below, appear only where the company record has NTSystem
    // on.
    DBGrid1->setColumnHidden(3, !nt);
    DBGrid1->setColumnHidden(4, !nt);
    PageControl1->setTabVisible(2, nt);
    guarded(prompter(), [this] { search_->show(); });
    // Called directly because the tick may not have changed since the last showing while the
    // user's right has.
    CheckBox2Click();
    showItem();
    applyRights();
    // Focusing this box can make eventFilter clear it, so a caller who wants text in it has to
    // write it after showing the window.
    Edit4->setFocus();
}

void TStock_Search::closeEvent(QCloseEvent* event)
{
    // Dropped at closing, so a later plain enquiry cannot pass an item to the screen that asked
    // last time.
    take_ = nullptr;
    guarded(prompter(), [this] { search_->close(); });
    event->accept();
}

// Replaces the taker of any earlier caller. The taker and the choice of what follows a pick are
// stored before the window comes up, so the first pick already finds them.
void TStock_Search::pickFor(QWidget& opener, ItemTaker take, AfterPick after)
{
    guarded(prompter(), [this] { search_->openFromMenu(); });
    take_ = std::move(take);
    after_ = after;
    bringUpOver(*this, opener);
}

void TStock_Search::BitBtn1Click()
{
    std::optional<PickedItem> item;
    guarded(prompter(), [&] { item = search_->select(); });
    // select() runs even without a taker, and then the pick ends here with the window still open.
    if (!item || !take_)
        return;
    // Kept: closing forgets the taker.
    const ItemTaker take = take_;
    // The local copy is called, so a taker that closes this window does not destroy the function
    // while it runs.
    guarded(prompter(), [&] { take(*item); });
    // With Close the window goes even if the taker failed, since guarded deals with the exception.
    // Otherwise it stays open and the same taker serves the next pick.
    if (after_ == AfterPick::Close)
        close();
}

void TStock_Search::BitBtn2Click()
{
    // Starts as false, so an exception in details() counts as a refusal and the item screen stays
    // closed.
    bool allowed = false;
    guarded(prompter(), [&] { allowed = search_->details(prompter()); });
    if (!allowed)
        return;
    bringUpOver(items(), *this);
}

void TStock_Search::BitBtn5Click()
{
    guarded(prompter(), [this] { search_->refresh(); });
}

void TStock_Search::BitBtn3Click()
{
    std::optional<PickedItem> item;
    guarded(prompter(), [&] { item = search_->picked(); });
    // Empty when nothing is picked or the call fails. Unlike BitBtn1Click this does not involve
    // the taker.
    if (item)
        items_Flow().openFor(item->barcode, item->name, *this);
}

void TStock_Search::BitBtn4Click()
{
    bool found = false;
    guarded(prompter(), [&] { found = search_->substitutes(); });
    // The substitutes window opens only if the search reports some; a failure leaves found at
    // false.
    if (found)
        bringUpOver(frmSub(), *this);
}

void TStock_Search::SpeedButton1Click()
{
    guarded(prompter(), [this] { search_->lessQty(Edit6->text()); });
}

void TStock_Search::openDocument(int list)
{
    DocumentWindow window = DocumentWindow::None;
    guarded(prompter(), [&] { window = search_->openDocument(StockSearch::History(list)); });
    showDocumentWindow(window, *this);
}

// None is what callers preset before trying to open a document, so a failed or refused opening
// ends here quietly. The request carries the opener's address, so the opener must still exist when
// the request is handled.
void showDocumentWindow(DocumentWindow window, QWidget& opener)
{
    if (window != DocumentWindow::None)
        WindowRequests::ask(ShowDocument{window, &opener});
}

void TStock_Search::printGrid(const QString& title, QTableView* view)
{
    // The cast also works for the painted lists, as their model is a kind of DatasetModel.
    guarded(prompter(), [&] { previewReport(gridReport(title, view, qobject_cast<DatasetModel*>(view->model())), this); });
}

void TStock_Search::keyPressEvent(QKeyEvent* event)
{
    // Reached only by keys that the focused control has not used up. Escape goes through close(),
    // so closeEvent drops the taker and closes the search.
    switch (event->key()) {
    case Qt::Key_F7: BitBtn2Click(); return;
    case Qt::Key_Escape: close(); return;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

// Handles Edit4 and DBGrid1; events of the other watched boxes go on unchanged. Returning true
// stops a key here, which also keeps Enter from reaching a default button of the dialog.
bool TStock_Search::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the box starts a new search. The window coming to the front
    // again gives the box back its focus without the user entering it: what
    // a caller wrote there ("Stock Inquiry") stays.
    const bool entered = event->type() == QEvent::MouseButtonPress
        || (event->type() == QEvent::FocusIn
            && static_cast<QFocusEvent*>(event)->reason() != Qt::ActiveWindowFocusReason);
    if (watched == Edit4 && entered) {
        Edit4->clear();
        // Only gaining focus puts the two histories back to newest first. A click in the box while
        // it already has the focus just clears the text.
        if (event->type() == QEvent::FocusIn)
            guarded(prompter(), [this] {
                search_->Purlist.setOrder(s("Date DESC"));
                search_->SalesList.setOrder(s("Date DESC"));
            });
    }
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == Edit4 && enter) {
        // The entered code is copied to the label first, because the box is emptied when the user
        // next enters it.
        StaticText1->setText(Edit4->text());
        guarded(prompter(), [this] { search_->barcodeEnter(Edit4->text()); });
        return true;
    }
    if (watched == Edit4 && key == Qt::Key_Down) {
        // Into the list: the rows of what is typed, not of the text before.
        guarded(prompter(), [this] { search_->itemSearch.finish(); });
        // From here Enter picks a row, and Up on the first row leads to the name box.
        DBGrid1->setFocus();
        return true;
    }
    if (watched == DBGrid1 && enter) {
        BitBtn1Click();
        return true;
    }
    // The row is -1 when the list has no current row, so Up leaves an empty list as well as the
    // first row. From row 1 on the key goes to the grid as usual.
    if (watched == DBGrid1 && key == Qt::Key_Up && DBGrid1->currentIndex().row() <= 0) {
        Edit3->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void pickItem(QWidget& opener, ItemTaker take)
{
    // Uses pickFor's default for what happens after a pick; a caller that needs another choice
    // calls pickFor itself.
    stock_Search().pickFor(opener, std::move(take));
}

TStock_Search* stockEnquiryFor(const QString& barcode)
{
    // Where the main window's own search button is not usable, nothing is opened and the caller
    // gets null, so the result must be tested before use.
    if (!form1().usable(s("BTNStocSearch")))
        return nullptr;
    TStock_Search& search = stock_Search();
    search.showFromMainMenu();
    // Written after showing, since the focus given during showEvent can clear the box.
    search.Edit4->setText(barcode);
    // As typing it would: the item list follows the barcode.
    ::guarded(search.prompter(), [&] { search.search().barcodeChanged(barcode, search.CheckBox1->isChecked()); });
    search.raise();
    // The window belongs to the stock_Search() accessor and is kept for later use, so the caller
    // must not delete it.
    return &search;
}
