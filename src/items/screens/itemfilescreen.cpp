/*
 * Runs the item window: one card, three list tabs and their prints, all working on the datasets of
 * the shared data module. Handlers mostly wrap their work in guarded() with this window's prompter
 * and leave the data work to ItemFile, while lists_ builds the reports that preview() shows. The
 * card, the full list and the manufacturer's items are views of the same Stock dataset, so a move
 * or a narrowing made in one is seen in the others. Showing the window refreshes rights, units,
 * totals and picture; closing works only through BtnExitClick(), which raises closing_ for
 * closeEvent().
 */
#include "screens/itemfilescreen.h"

#include "datamodule.h"
#include "format.h"
#include "itemcard.h"
#include "itemfile.h"
#include "itemscreens.h"
#include "latin1.h"
#include "output.h"
#include "categories.h"
#include "rights.h"
#include "ruleutil.h"
#include "screens/classifications.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"
#include "screens/itemcardscreens.h"
#include "ui/widgets.h"
#include "screens/stocksearchscreen.h"
#include "session.h"
#include "stocksearch.h"
#include "typedinput.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

TItems::TItems(QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowStaysOnTopHint)
    , lists_(std::make_unique<ItemLists>(sdata()))
{
    // setupUi() has to come first: the findChildren() loops, the bindings and the connections
    // below all use the controls it creates.
    setupUi(this);
    DataModule& dm = sdata();
    Dataset* item = &dm.Stock;
    // Enter and the arrows move between boxes and lists: the window sees their keys first.
    for (QLineEdit* box : findChildren<QLineEdit*>())
        box->installEventFilter(this);
    for (QTableView* grid : findChildren<QTableView*>())
        grid->installEventFilter(this);
    setStyleIcons({{DBNavigatorFirst, QStyle::SP_MediaSkipBackward},
                   {DBNavigatorPrior, QStyle::SP_MediaSeekBackward},
                   {DBNavigatorNext, QStyle::SP_MediaSeekForward},
                   {DBNavigatorLast, QStyle::SP_MediaSkipForward},
                   {BtnSave, QStyle::SP_DialogSaveButton},
                   {BtnCancel, QStyle::SP_DialogCancelButton},
                   {BtnAddItem, QStyle::SP_FileDialogNewFolder},
                   {BtnDeleteSerial, QStyle::SP_TrashIcon},
                   {BtnPrint, QStyle::SP_FileDialogContentsView},
                   {BtnNTPrint, QStyle::SP_FileDialogContentsView},
                   {BtnPriceList, QStyle::SP_FileDialogContentsView},
                   {BtnExport, QStyle::SP_DialogSaveButton},
                   {BtnDeleteItem, QStyle::SP_TrashIcon},
                   {BtnCatPrint, QStyle::SP_FileDialogContentsView},
                   {BtnCatPrintNT, QStyle::SP_FileDialogContentsView},
                   {BtnCatTotal, QStyle::SP_FileDialogContentsView},
                   {BtnCatPriceList, QStyle::SP_FileDialogContentsView},
                   {BtnCatPictures, QStyle::SP_FileDialogContentsView},
                   {BtnManDetails, QStyle::SP_FileDialogContentsView},
                   {BtnManShort, QStyle::SP_FileDialogContentsView}});
    for (QPushButton* exit : {BtnExit, BtnExit2, BtnExit3, BtnExit4})
        setStyleIcons({{exit, QStyle::SP_DialogCloseButton}});

    // ------------------------------------------------------------ Items
    const std::pair<QLineEdit*, const char*> bound[] = {
        {DBEdit1, "Sub_Catagory_id"},     {DBMemo1, "Sub_Catagory_Name"},  {DBEdit2, "Arabic_Name"},
        {DBEdit3, "Barcode"},             {DBEdit4, "Qty"},                {DBEdit5, "Unit_Prince"},
        {DBEdit6, "Qty2"},                {DBEdit7, "Qty_Enventory"},      {DBEdit8, "Main_Catagory_name"},
        {DBEdit9, "menufacturer_name"},   {DBEdit10, "Lastpurchasedate"},  {DBEdit11, "Lastsalesdate"},
        {DBEdit12, "Remarks"},            {DBEdit13, "location"},          {DBEdit14, "sub1"},
        {DBEdit15, "sub2"},               {DBEdit16, "Sales_Price"},       {DBEdit17, "wholesaleprice"},
        {DBEdit18, "VAT"},                {DBEdit19, "Sprice1"},           {DBEdit20, "SPrice2"},
        {DBEdit21, "Salespriceper"},      {DBEdit22, "Maib_Code"},         {DBEdit23, "mainitemqty"},
        {DBEdit24, "lesqty"},             {DBEdit25, "lesqtydef"},         {DBEdit26, "weight"},
        {DBEdit27, "hscode"},             {DBEdit28, "specification"},     {DBEdit29, "Dimention"},
        {DBEdit30, "model"}};
    // The boxes are tied to the field names in the table above, and they all follow the current
    // record of Stock. A new box needs only a new pair there.
    for (const auto& [box, field] : bound)
        bindField(box, item, s(field));
    bindField(DBCheckBox1, item, s("Production_item"));
    bindField(DBCheckBox2, item, s("SpeShowinItemName"));
    bindField(DBCheckBox3, item, s("DimShowinItemName"));
    // The models get this window as parent, so Qt deletes them with it and the raw member pointers
    // need no delete.
    serials_ = new DatasetModel(&dm.StockSub, this);
    serials_->setColumns({{s("ProductId"), s("Serial/IME/Product ID"), 200, {}, true}});
    setUpGrid(DBGrid2, serials_);

    // ------------------------------------------------------------ All Items
    allItems_ = new PaintedModel(
        item,
        [item](int r) {
            // Items below one unit stand out in money green.
            return item->valueAt(r, s("Qty")).toDouble() < 1 ? QColor(0xC0, 0xDC, 0xC0) : QColor();
        },
        this);
    // The order of these columns matters: applyVisibility() hides columns 4, 5 and 6 by position,
    // counted from 0, which are Qty2, TQty and Unit_Prince here. Inserting or moving a column
    // means changing those numbers too.
    allItems_->setColumns({{s("Sub_Catagory_id"), s("Code"), 60, {}, true},
                           {s("Barcode"), s("Barcode"), 130, {}, true},
                           {s("Arabic_Name"), s("Item Name"), 330, {}, true},
                           {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
                           {s("Qty2"), s("Qty2"), QuantityColumnWidth, {}, true},
                           {s("TQty"), s("TQty"), QuantityColumnWidth, {}, true},
                           {s("Unit_Prince"), s("P-Price"), 80, masked("#,##0.00"), true},
                           {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true},
                           {s("location"), s("Location"), 90, {}, true}});
    setUpGrid(DBGrid1, allItems_);

    // ------------------------------------------------------------ Items - Catagory
    catagories_ = new DatasetModel(&dm.CatagoryT, this);
    catagories_->setColumns({{s("Name_Arabic"), s("Catagory"), 200, {}, true}});
    setUpGrid(DBGrid3, catagories_);
    catagoryItems_ = new DatasetModel(&dm.Stock2, this);
    // Positions count here as well: applyVisibility() hides 3 and 4 (Qty2, Tqty) and 5 and 6
    // (Unit_Prince, TotalCost).
    catagoryItems_->setColumns({{s("Barcode"), s("Barcode"), 120, {}, true},
                                {s("Arabic_Name"), s("Item Name"), 280, {}, true},
                                {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
                                {s("Qty2"), s("Qty2"), QuantityColumnWidth, {}, true},
                                {s("Tqty"), s("Tqty"), QuantityColumnWidth, {}, true},
                                {s("Unit_Prince"), s("P- Price"), 80, masked("#,##0.00"), true},
                                {s("TotalCost"), s("TotalCost"), 90, masked("#,##0.00"), true},
                                {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true}});
    setUpGrid(DBGrid4, catagoryItems_);
    Edit11->setValidator(new FieldValidator(FieldType::Float, Edit11));

    // ------------------------------------------------------------ Manufacture
    makers_ = new DatasetModel(&dm.Mantufacturer, this);
    makers_->setColumns({{s("menufacturername"), s("Manufacture"), 200, {}, true}});
    setUpGrid(DBGrid5, makers_);
    makerItems_ = new DatasetModel(item, this);
    // This model reads Stock, the dataset of the card and of the full list, and has no dataset of
    // its own. That is why tabChanged() calls leaveManufacturer() when the user goes from this tab
    // to another. Columns 3 and 4 are the ones hidden without the cost right.
    makerItems_->setColumns({{s("Barcode"), s("Barcode"), 120, {}, true},
                             {s("Arabic_Name"), s("Item Name"), 300, {}, true},
                             {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true},
                             {s("Unit_Prince"), s("P- Price"), 80, masked("#,##0.00"), true},
                             {s("Totalamountpur"), s("Total"), 90, masked("#,##0.00"), true}});
    setUpGrid(DBGrid6, makerItems_);

    // ------------------------------------------------------------ handlers
    auto guard = [this](auto fn) { return [this, fn] { guarded(prompter(), fn); }; };
    // guard() turns a plain action into a slot that runs inside guarded(), so these short lambdas
    // report trouble through the same prompter as the named handlers.
    connect(DBNavigatorFirst, &QToolButton::clicked, this, guard([] { sdata().Stock.first(); }));
    connect(DBNavigatorPrior, &QToolButton::clicked, this, guard([] { sdata().Stock.prior(); }));
    connect(DBNavigatorNext, &QToolButton::clicked, this, guard([] { sdata().Stock.next(); }));
    connect(DBNavigatorLast, &QToolButton::clicked, this, guard([] { sdata().Stock.last(); }));
    connect(BtnSave, &QPushButton::clicked, this, &TItems::BtnSaveClick);
    connect(BtnCancel, &QPushButton::clicked, this, &TItems::BtnCancelClick);
    for (QPushButton* b : {BtnExit, BtnExit2, BtnExit3, BtnExit4})
        connect(b, &QPushButton::clicked, this, &TItems::BtnExitClick);
    connect(BtnAddItem, &QPushButton::clicked, this, &TItems::BtnAddItemClick);
    connect(SpeedButton1, &QToolButton::clicked, this, &TItems::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TItems::SpeedButton2Click);
    connect(SpeedButton3, &QToolButton::clicked, this, &TItems::UnitClick);
    connect(SpeedButton4, &QToolButton::clicked, this, &TItems::UnitClick);
    connect(SpeedButton5, &QToolButton::clicked, this, &TItems::MainItemClick);
    connect(SpeedButton6, &QToolButton::clicked, this, &TItems::MainItemClick);
    connect(BtnTransfer, &QPushButton::clicked, this, &TItems::BtnTransferClick);
    connect(BtnPicture, &QPushButton::clicked, this, &TItems::BtnPictureClick);
    connect(BtnDeleteSerial, &QPushButton::clicked, this, &TItems::BtnDeleteSerialClick);
    connect(Edit2, &QLineEdit::textChanged, this, &TItems::Edit2Change);
    connect(Edit3, &QLineEdit::textChanged, this, &TItems::Edit3Change);
    // One handler serves two buttons and the lambda supplies the flag: false for the ordinary
    // print, true for the tax-free one.
    connect(BtnPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(false); });
    connect(BtnNTPrint, &QPushButton::clicked, this, [this] { BtnPrintClick(true); });
    connect(BtnPriceList, &QPushButton::clicked, this, [this] { BtnPriceListClick(false); });
    connect(BtnCatPriceList, &QPushButton::clicked, this, [this] { BtnPriceListClick(true); });
    connect(BtnExport, &QPushButton::clicked, this, &TItems::BtnExportClick);
    connect(BtnDeleteItem, &QPushButton::clicked, this, &TItems::BtnDeleteItemClick);
    connect(Edit6, &QLineEdit::textChanged, this, &TItems::Edit6Change);
    connect(DBGrid3, &QTableView::clicked, this, &TItems::DBGrid3Click);
    connect(BtnCatPrint, &QPushButton::clicked, this, [this] { BtnCatPrintClick(false); });
    connect(BtnCatPrintNT, &QPushButton::clicked, this, [this] { BtnCatPrintClick(true); });
    connect(BtnCatTotal, &QPushButton::clicked, this, &TItems::BtnCatTotalClick);
    connect(BtnCatPictures, &QPushButton::clicked, this,
            [this] { guarded(prompter(), [&] { preview(lists_->catagoryPictures()); }); });
    connect(Edit12, &QLineEdit::textChanged, this, &TItems::Edit12Change);
    connect(DBGrid5, &QTableView::clicked, this, &TItems::DBGrid5Click);
    connect(BtnManDetails, &QPushButton::clicked, this, [this] { BtnManPrintClick(true); });
    connect(BtnManShort, &QPushButton::clicked, this, [this] { BtnManPrintClick(false); });
    // Connected after setupUi(), so a page change made while the controls are being built does not
    // reach tabChanged().
    connect(PageControl1, &QTabWidget::currentChanged, this, &TItems::tabChanged);
    // The section number is ignored: a click on any heading of the full list orders Stock by
    // Arabic_Name.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this,
            guard([] { sdata().Stock.setOrder(s("Arabic_Name")); }));
    // activated() is sent only when the user picks an entry, not when code sets the index, so
    // showing another item's unit does not write a unit back to the item.
    connect(DBLookupComboBox1, &QComboBox::activated, this, [this](int index) {
        if (index >= 0)
            guarded(prompter(), [&] {
                ItemCard::chooseUnit(sdata(), DBLookupComboBox1->itemData(index), DBLookupComboBox1->itemText(index));
            });
    });
    // Brings the unit box in line with the current item. A null Unit_Id gives index -1, an empty
    // choice, and so does an id that findData() does not find; with ids 4, 7 and 9 in the box,
    // Unit_Id 7 selects index 1.
    auto showUnit = [this, item] {
        const QVariant unit = RuleUtil::currentValue(*item, s("Unit_Id"));
        const QSignalBlocker quiet(DBLookupComboBox1);
        DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
    };
    // Both signals are needed: currentChanged covers a move to another record, reset covers the
    // dataset's content being replaced. The picture below follows the same pair.
    connect(item, &Dataset::currentChanged, this, showUnit);
    connect(item, &Dataset::reset, this, showUnit);
    connect(item, &Dataset::currentChanged, this, &TItems::showPicture);
    connect(item, &Dataset::reset, this, &TItems::showPicture);
}

TItems::~TItems() = default;

Screen::MenuOpening TItems::fromMainMenu()
{
    // Without the right the items are read again and nothing opens.
    ItemFile::openFromMenu(sdata());
    // The right is tested after openFromMenu() has run, so a refused user still causes the reload.
    return Session::hasRight(s("stock")) ? MenuOpening::Modal : MenuOpening::Refused;
}

// Shows or hides controls by two independent switches: the company's NTSystem flag governs the
// second quantity and the tax-free prints, the pprice right governs the purchase price and cost
// columns. It sets both states explicitly, so running it again after either has changed brings
// controls back as well as hiding them. A null NTSystem counts as false.
void TItems::applyVisibility()
{
    DataModule& dm = sdata();
    const bool nt = RuleUtil::currentValue(dm.Company, s("NTSystem")).toBool();
    const bool cost = Session::hasRight(s("pprice"));
    BtnNTPrint->setVisible(nt);
    BtnCatPrintNT->setVisible(nt);
    Edit9->setVisible(nt);
    Edit10->setVisible(nt);
    // Grid columns are addressed by position from 0, so these numbers must match the setColumns()
    // lists in the constructor.
    DBGrid1->setColumnHidden(4, !nt);
    DBGrid1->setColumnHidden(5, !nt);
    DBGrid4->setColumnHidden(3, !nt);
    DBGrid4->setColumnHidden(4, !nt);
    DBEdit5->setVisible(cost);
    DBGrid1->setColumnHidden(6, !cost);
    DBGrid4->setColumnHidden(5, !cost);
    DBGrid4->setColumnHidden(6, !cost);
    DBGrid6->setColumnHidden(3, !cost);
    DBGrid6->setColumnHidden(4, !cost);
}

void TItems::showTotals()
{
    guarded(prompter(), [this] {
        // prepareShow() does its work on the data module and returns the sums in one go. The two
        // boxes are filled only after it returns, so if it throws they keep their former text.
        const ItemFile::Totals t = ItemFile::prepareShow(sdata());
        Edit4->setText(plainNumber(t.qty));
        Edit5->setText(formatNumber(t.cost, s("%n")));
    });
}

void TItems::showPicture()
{
    Dataset& item = sdata().Stock;
    // The pixmap starts out null and stays so when there is no current item, the field is empty or
    // the bytes are no readable image. A null pixmap is then set on the label, which clears the
    // previous item's picture.
    QPixmap picture;
    if (item.isActive() && !item.isEmpty())
        picture.loadFromData(item.field(s("picture")).value().toByteArray());
    // Scaling keeps the proportions: a 400 by 200 picture in a 100 by 100 label becomes 100 by 50.
    // The null test avoids scaling an empty pixmap.
    DBImage1->setPixmap(picture.isNull() ? QPixmap() : picture.scaled(DBImage1->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

void TItems::fillUnits()
{
    Dataset& units = sdata().Units;
    // Clearing and refilling would move the current index several times; the blocker keeps the box
    // silent until the function ends, on the early return too.
    const QSignalBlocker quiet(DBLookupComboBox1);
    DBLookupComboBox1->clear();
    // The box has already been cleared, so closed units leave an empty list rather than old
    // entries.
    if (!units.isActive())
        return;
    for (int r = 0; r < units.recordCount(); ++r)
        DBLookupComboBox1->addItem(units.valueAt(r, s("Name_Eng")).toString(), units.valueAt(r, s("Uni_Id")).toInt());
    // Adding entries to an empty combo box selects the first one by itself, so the item's own unit
    // has to be set again after the loop.
    const QVariant unit = RuleUtil::currentValue(sdata().Stock, s("Unit_Id"));
    DBLookupComboBox1->setCurrentIndex(unit.isNull() ? -1 : DBLookupComboBox1->findData(unit.toInt()));
}

void TItems::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Each showing starts locked against closing, whatever the flag was before.
    closing_ = false;
    // Rights and the company flag are read at each showing, not once in the constructor, because
    // the same window object can be shown again after they have changed.
    applyVisibility();
    // The caption's row below is decided from DBEdit5's own hidden flag, so it must come after
    // applyVisibility(). isHidden() gives that flag even while the box sits on a tab page that is
    // not in front, where isVisible() would be false.
    applyRights();
    // The caption goes with the cost box.
    if (auto* form = qobject_cast<QFormLayout*>(DBEdit5->parentWidget()->layout()))
        form->setRowVisible(DBEdit5, !DBEdit5->isHidden());
    fillUnits();
    showTotals();
    showPicture();
}

void TItems::reject()
{
    // Esc does not close it: only the "Exit" buttons do.
}

void TItems::closeEvent(QCloseEvent* event)
{
    // Close requests that do not come from BtnExitClick(), such as one from the window system, are
    // ignored and leave the data open.
    if (!closing_) {
        event->ignore();
        return;
    }
    // The data is closed before the event is accepted. Acceptance lies outside guarded(), so
    // trouble handled there does not keep the window open.
    guarded(prompter(), [] { ItemFile::close(sdata()); });
    event->accept();
}

void TItems::BtnExitClick()
{
    // canExit() may refuse, and then nothing has been touched yet: the flag is still down and the
    // window stays as it is.
    if (!ItemFile::canExit(sdata(), prompter()))
        return;
    // close() delivers the close event before it returns, so the flag is up for exactly this one
    // request and is lowered again straight afterwards.
    closing_ = true;
    close();
    closing_ = false;
}

void TItems::BtnSaveClick()
{
    guarded(prompter(), [this] { ItemFile::save(sdata(), prompter()); });
}

void TItems::BtnCancelClick()
{
    guarded(prompter(), [] { ItemFile::cancel(sdata()); });
}

void TItems::BtnAddItemClick()
{
    bringUp(frmAddItem());
}

void TItems::SpeedButton1Click()
{
    // The accessor hands back the picker, whose own search box is passed along with it to
    // openPicker().
    TCatagory& list = catagory();
    openPicker(list, *list.Edit3, s("cat"));
}

void TItems::SpeedButton2Click()
{
    TMantufacturerfile& list = mantufacturerfile();
    openPicker(list, *list.Edit1, s("stock"));
}

void TItems::UnitClick()
{
    bringUp(units());
}

void TItems::MainItemClick()
{
    // The line number is read now and copied into the lambda. If the user picks while the card has
    // since moved from item 12 to item 15, the choice still goes to item 12. With no current item
    // the value is null and no search opens.
    const QVariant lineno = RuleUtil::currentValue(sdata().Stock, s("Lineno"));
    if (lineno.isNull())
        return;
    // Each pick makes the picked item this card's main item; the search
    // stays open.
    stock_Search().pickFor(
        *this, [card = lineno.toLongLong()](const PickedItem&) { ItemFile::chooseMainItem(sdata(), card); },
        TStock_Search::AfterPick::StayOpen);
}

void TItems::BtnTransferClick()
{
    guarded(prompter(), [this] { ItemFile::openPack(sdata(), prompter()); });
}

void TItems::BtnPictureClick()
{
    const QString path = QFileDialog::getOpenFileName(this, QString(), s("*.bmp"),
                                                      s("Pictures (*.bmp *.png *.jpg *.jpeg);;All files (*)"));
    if (path.isEmpty())
        return;  // no file chosen: the item stays as it was
    // The file is read whole before the dataset is involved, so a file that cannot be opened
    // changes nothing in the item.
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter().error(file.errorString());
        return;
    }
    const QByteArray bytes = file.readAll();
    guarded(prompter(), [&] { ItemFile::setPicture(sdata(), bytes); });
    // Setting the bytes need not move the record or reset the dataset, the two events that redraw
    // the picture, so it is redrawn here. It reads back from the dataset and therefore shows what
    // the item really holds.
    showPicture();
}

// Called by eventFilter() when Enter is pressed in Edit1; no signal is connected to it. The box is
// emptied after guarded() returns, whether or not the serial was added, ready for the next one.
void TItems::Edit1Enter()
{
    guarded(prompter(), [this] { ItemFile::addSerial(sdata(), prompter(), Edit1->text()); });
    Edit1->clear();
}

void TItems::BtnDeleteSerialClick()
{
    guarded(prompter(), [this] { ItemFile::deleteSerial(sdata(), prompter()); });
}

void TItems::Edit2Change()
{
    // textChanged fires for each change, typed or set by code, so the search runs again at every
    // keystroke and also when the box is emptied.
    guarded(prompter(), [this] { ItemFile::searchName(sdata(), Edit2->text()); });
}

void TItems::Edit3Change()
{
    guarded(prompter(), [this] { ItemFile::searchBarcode(sdata(), Edit3->text()); });
}

// Shows a finished report, if asked with this window out of the way. A hidden window cannot serve
// as the preview's parent, so nullptr is passed in that case.
void TItems::preview(const Report& report, bool hideMeanwhile)
{
    if (hideMeanwhile)
        hide();
    guarded(prompter(), [&] { previewReport(report, hideMeanwhile ? nullptr : this); });
    // Outside the guarded lambda, so the window also comes back when guarded() has dealt with a
    // failed preview. show() triggers showEvent(), so totals, units and rights are refreshed on
    // return.
    if (hideMeanwhile)
        show();
}

void TItems::BtnPrintClick(bool taxFree)
{
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] {
        // The text of the name box goes into the filter, so the print takes the name search into
        // account; the barcode box Edit3 is not passed. The cost right is handed on for the report
        // to respect.
        preview(lists_->stockList(ItemFile::printFilter(taxFree, Edit2->text()), taxFree, cost));
    });
}

void TItems::BtnPriceListClick(bool catagory)
{
    // The three choices are read from the same check boxes for both buttons, so they also shape
    // the list started from the category tab.
    const ItemLists::PriceColumns columns{CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};
    guarded(prompter(), [&] {
        if (catagory) {
            // The list is tied to the current category's id; the full list below passes 0 in its
            // place. Only the full list hides the window during the preview.
            const qint64 id = RuleUtil::currentValue(sdata().CatagoryT, s("Main_Catagory_Id")).toLongLong();
            preview(lists_->priceList(ItemFile::priceListFilter(id), s("Main_Catagory_id"), columns));
        } else {
            preview(lists_->priceList(ItemFile::priceListFilter(0), s("BARCODE"), columns), true);
        }
    });
}

void TItems::BtnExportClick()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Creates the folder with any missing parents, and does nothing harmful if it already exists.
    QDir().mkpath(folder);
    // The name is fixed, so repeated exports aim at the same path.
    const QString path = QDir(folder).filePath(s("Stock.xlsx"));
    bool written = false;
    guarded(prompter(), [&] {
        ItemFile::exportWorkbook(sdata(), path, CheckBox4->isChecked(), Session::hasRight(s("pprice")));
        // Reached only when exportWorkbook() has returned normally. After an exception the flag
        // stays false and no old or half-written workbook is opened.
        written = true;
    });
    if (written)
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TItems::BtnDeleteItemClick()
{
    guarded(prompter(), [this] {
        // The sums are read again only after a real deletion; a false result leaves the figures as
        // they are.
        if (ItemFile::deleteItem(sdata(), prompter()))
            showTotals();
    });
}

void TItems::Edit6Change()
{
    guarded(prompter(), [this] { Catagories::search(sdata().CatagoryT, Edit6->text()); });
}

void TItems::DBGrid3Click()
{
    guarded(prompter(), [this] {
        // Taken for the current row of the category list. Edit9 and Edit10 are filled even where
        // applyVisibility() has hidden them, so they are right if they are shown later.
        const ItemFile::CatagoryTotals t = ItemFile::catagoryTotals(sdata());
        Edit7->setText(formatNumber(t.cost, s("%n")));
        Edit8->setText(formatNumber(t.qty, s("%n")));
        Edit9->setText(formatNumber(t.qty2, s("%n")));
        Edit10->setText(formatNumber(t.both, s("%n")));
    });
}

void TItems::BtnCatPrintClick(bool taxFree)
{
    // With no current category the null value becomes 0. The id is passed together with CheckBox5,
    // and catagoryFilter() combines the two with the other limits.
    const qint64 id = RuleUtil::currentValue(sdata().CatagoryT, s("Main_Catagory_Id")).toLongLong();
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] {
        // An empty limit is 0; letters are refused in words.
        const double limit = TypedInput::number(FieldType::Float, Edit11->text()).toDouble();
        const QString filter = ItemFile::catagoryFilter(CheckBox5->isChecked(), id, CheckBox6->isChecked(), taxFree, limit);
        preview(lists_->catagoryList(filter, cost));
    });
}

void TItems::BtnCatTotalClick()
{
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] { preview(lists_->catagoryTotals(cost), true); });
}

void TItems::Edit12Change()
{
    guarded(prompter(), [this] { Manufacturers::search(sdata().Mantufacturer, Edit12->text()); });
}

void TItems::DBGrid5Click()
{
    guarded(prompter(), [this] {
        // Works on Stock itself, which is why the grid beside it, the card and the full list are
        // all affected until leaveManufacturer() runs.
        const ItemFile::Totals t = ItemFile::showManufacturer(sdata());
        Edit13->setText(plainNumber(t.qty));
        Edit14->setText(plainNumber(t.cost));
    });
}

void TItems::BtnManPrintClick(bool details)
{
    const qint64 id = RuleUtil::currentValue(sdata().Mantufacturer, s("id")).toLongLong();
    // The last argument is the reverse of details: the short print passes true, the detailed one
    // false. The same details flag goes unreversed to manufacturerList() below, so the two must be
    // kept opposite.
    const QString filter = ItemFile::manufacturerFilter(CheckBox7->isChecked(), id, !details);
    const bool cost = Session::hasRight(s("pprice"));
    guarded(prompter(), [&] {
        preview(lists_->manufacturerList(filter, details, cost));
    });
}

void TItems::tabChanged(int index)
{
    // Page positions counted from 0; reordering the tabs in the form means changing these two
    // numbers.
    const int catagoryTab = 2;
    const int makerTab = 3;
    guarded(prompter(), [&] {
        // Needs the tab being left, which the signal does not carry, hence lastTab_. Going from 3
        // to 0 calls leaveManufacturer(); going from 1 to 0 does not. From 3 to 2 both steps run,
        // the release of Stock first.
        if (lastTab_ == makerTab && index != makerTab)
            ItemFile::leaveManufacturer(sdata());
        if (index == catagoryTab) {
            // Closing and opening runs the query afresh, so the category's items include changes
            // made on the other tabs.
            sdata().Stock2.close();
            sdata().Stock2.open();
        }
    });
    // Set outside guarded(), so the record of the current tab stays right even if one of the steps
    // above failed.
    lastTab_ = index;
}

void TItems::keyPressEvent(QKeyEvent* event)
{
    // Stopped before QDialog, which would answer Esc by calling reject(). The override of reject()
    // covers calls from elsewhere.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

// Sees events of the line edits and grids before they do. Returning true swallows the event, while
// the base call lets it go on, so the order of the tests decides who gets a key: first the blocked
// grid key, then Enter in Edit1, then the fixed jumps.
bool TItems::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Ctrl+Delete never deletes a list row.
    if (qobject_cast<QTableView*>(watched) && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    if (!isEnter(key->key()))
        return QDialog::eventFilter(watched, event);
    // Swallowing the key keeps Enter from travelling on to the dialog, where it could press a
    // default button after the serial is entered.
    if (watched == Edit1) {
        Edit1Enter();
        return true;
    }
    // Enter moves to a fixed next box.
    QWidget* next = nullptr;
    // The jumps form short chains: Enter in DBEdit11 leads to DBEdit10, and Enter there to
    // DBEdit5, which has no entry of its own. A box not named here leaves next null and the key
    // takes its normal course.
    if (watched == DBEdit11)
        next = DBEdit10;
    else if (watched == DBEdit10)
        next = DBEdit5;
    else if (watched == DBEdit16 || watched == DBEdit17 || watched == DBEdit20)
        next = DBEdit12;
    else if (watched == DBEdit7 || watched == DBEdit28 || watched == DBEdit29)
        next = DBEdit13;
    if (next) {
        next->setFocus();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
