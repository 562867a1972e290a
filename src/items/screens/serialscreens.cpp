/*
 * Runs three windows: one prints serial labels, one traces a serial number from purchase to sale,
 * and one prints item labels and changes barcodes. The enquiry window sends its searches, edits
 * and trace through a single SerialEnquiryLists, whose datasets also feed its grids. The label
 * window owns no data: fillFor must give it the box texts and a callback before it is shown, and
 * the callback runs only when all labels are wanted. Both label windows end in printSheet, which
 * loads the sheet file and then previews or prints it. Results are preset to "nothing" before
 * guarded work, so a failure leaves the handler nothing to act on.
 */
#include "screens/serialscreens.h"

#include "barcodechange.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "filter.h"
#include "itemfile.h"
#include "itemscreens.h"
#include "labels.h"
#include "latin1.h"
#include "output.h"
#include "reportwindows.h"
#include "ruleutil.h"
#include "session.h"
#include "stocksearch.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "screens/stocksearchscreen.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QStandardItemModel>

namespace {

// Read from the CompanyLoc dataset at each call and not cached here, so a changed setting counts
// from the next print.
QString workstationText(const char* field)
{
    return RuleUtil::currentValue(sdata().CompanyLoc, s(field)).toString();
}

bool workstationSwitch(const char* field)
{
    return RuleUtil::currentValue(sdata().CompanyLoc, s(field)).toBool();
}

QString companyName()
{
    return RuleUtil::currentValue(sdata().Company, s("Compnayname")).toString();
}

// A label sheet to the preview or the printer; a sheet that cannot be read
// or printed throws ReportError.
void printSheet(QWidget* parent, const QString& file, const QList<LabelValues>& labels, bool preview,
                const QString& title)
{
    // Loaded before the choice between preview and printer, so an unreadable sheet fails the same
    // way in both. Both callers wrap this function in guarded.
    const LabelSheet sheet = LabelSheet::load(file);
    if (preview)
        previewLabels(sheet, labels, title, parent);
    else
        printLabels(sheet, labels, title);
}

} // namespace

// ------------------------------------------------------------ serial labels

TSerialIMEIPrint::TSerialIMEIPrint(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    Sec->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &TSerialIMEIPrint::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

// Replaces all that the former caller left, but not the two check boxes, which keep their state.
// The callback stays stored after the window closes, so whatever it captures must live as long as
// "Print All" can still be used.
void TSerialIMEIPrint::fillFor(const QString& callerCode, const LabelData::SerialBoxes& boxes, SerialList list)
{
    Sec->setText(callerCode);
    Edit1->setText(boxes.company);
    Edit2->setText(boxes.itemName);
    Edit3->setText(boxes.number);
    Edit4->setText(boxes.price);
    list_ = std::move(list);
}

// The boxes are read at this moment, so text typed over the filled values is what gets printed.
// The callback runs only when "Print All" is ticked and a list was set; otherwise an empty list is
// passed.
QList<LabelValues> TSerialIMEIPrint::labels()
{
    const bool all = CheckBox1->isChecked();
    return LabelData::serialSheet({Edit1->text(), Edit2->text(), Edit3->text(), Edit4->text()}, all,
                                  all && list_ ? list_() : QList<LabelData::SerialRow>{},
                                  workstationSwitch("BarcodeSerialPrintName"), workstationSwitch("BarcodeSerialPrintPrice"));
}

void TSerialIMEIPrint::BitBtn1Click()
{
    QList<LabelValues> sheet;
    // Building the labels has its own guarded step: a failure or an empty result ends here, before
    // a sheet file is loaded.
    if (!guarded([&] { sheet = labels(); }) || sheet.isEmpty())
        return;
    guarded([&] {
        printSheet(this, LabelData::labelFile(workstationText("BarcodeSerial"), s("SerialLabel.json")), sheet,
                   CheckBox2->isChecked(), s("Serial Labels"));
    });
}

// ------------------------------------------------------------ serial enquiry

namespace {

const auto money = masked("#,##0.00");

// The serial list; "Edit" opens the number and the cost to typing.
QList<DatasetModel::Column> serialColumns(bool editable)
{
    // The last value in each column is its read-only flag. Passing true clears it for ProductId
    // and CostPrice alone; supplier, date and item code stay locked in either mode.
    return {{s("ProductId"), s("Serail/IMEI #"), 170, {}, !editable},
            {s("CostPrice"), s("Cost Price"), 80, money, !editable},
            {s("SupplierName"), s("Supplier Name"), 160, {}, true},
            {s("PurchaseDate"), s(" Date"), 80, masked("dd/mm/yyyy"), true},
            {s("barcode"), s("Item Code"), 110, {}, true}};
}

QString shortDate(const QDateTime& d)
{
    // An invalid date gives an empty box; 5 March 2024 gives 05/03/2024.
    return d.isValid() ? d.date().toString(s("dd/MM/yyyy")) : QString();
}

QString priceText(const QVariant& v)
{
    return v.isNull() ? QString() : LabelData::price(v.toDouble());
}

} // namespace

TSerialImeiSearch::TSerialImeiSearch(QWidget* parent)
    : Screen(parent, Qt::Window), lists_(std::make_unique<SerialEnquiryLists>(sdata()))
{
    setupUi(this);
    setStyleIcons({{SpeedButton1, QStyle::SP_FileDialogContentsView}});
    SerialEnquiryLists& l = *lists_;
    items_ = new DatasetModel(&l.items, this);
    items_->setColumns({{s("Barcode"), s("Item Code"), 100, {}, true},
                        {s("Arabic_Name"), s("Item Name"), 180, {}, true},
                        {s("Unit_Prince"), s("Cost Price"), 70, money, true},
                        {s("Sales_Price"), s("Sales Price"), 80, money, true},
                        {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true}});
    setUpGrid(DBGrid1, items_);
    // The model here and the two count connections below are tied to the dataset that serials()
    // returns now, so it has to go on returning the same one.
    serials_ = new DatasetModel(&l.serials(), this);
    serials_->setColumns(serialColumns(false));
    setUpGrid(DBGrid2, serials_);
    // Typing in the list needs two things: columns that are not read-only and triggers that open
    // an editor. Both start off and are switched together by BitBtn4Click and closeEvent.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // This grid has no dataset behind it. BitBtn1Click appends its rows by hand, so the order of
    // items there must match these four headings.
    auto* passages = new QStandardItemModel(0, 4, this);
    passages->setHorizontalHeaderLabels({s("Document"), s("No."), s("Date"), s("Party")});
    DBGrid3->setModel(passages);
    DBGrid3->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid3->verticalHeader()->hide();
    DBGrid3->horizontalHeader()->setStretchLastSection(true);

    // textEdited answers typing only, not setText or clear, so emptying a box from code does not
    // run its filter.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { guarded([this] { lists_->filterItems(Edit1->text()); }); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { guarded([this] { lists_->filterSerials(Edit2->text()); }); });
    connect(DBGrid1, &QTableView::clicked, this, [this] { guarded([this] { lists_->itemClicked(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &TSerialImeiSearch::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSerialImeiSearch::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TSerialImeiSearch::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TSerialImeiSearch::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TSerialImeiSearch::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TSerialImeiSearch::BitBtn6Click);
    connect(SpeedButton1, &QToolButton::clicked, this,
            [this] { guarded([this] { previewReport(gridReport(s("Items"), DBGrid1, items_), this); }); });
    connect(BitBtn7, &QPushButton::clicked, this, &QDialog::close);
    // The count is redone when the list is reset and when its current row changes.
    connect(&l.serials(), &Dataset::reset, this, &TSerialImeiSearch::countSerials);
    connect(&l.serials(), &Dataset::currentChanged, this, &TSerialImeiSearch::countSerials);
}

TSerialImeiSearch::~TSerialImeiSearch() = default;

void TSerialImeiSearch::countSerials()
{
    // A closed list counts as 0 instead of being asked for its records.
    const Dataset& ss = lists_->serials();
    Label10->setText(s("Total Count ") + QString::number(ss.isActive() ? lists_->serials().recordCount() : 0));
}

Screen::MenuOpening TSerialImeiSearch::fromMainMenu()
{
    // A hidden window is not read here, because showEvent opens the lists when it appears; reading
    // in both places would do the work twice.
    if (isVisible())
        guarded([this] { lists_->open(); });
    return MenuOpening::Modeless;
}

void TSerialImeiSearch::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    guarded([this] { lists_->open(); });
    // These steps run even if opening the lists failed, so no trace from the last showing remains
    // and the count matches the list as it is.
    clearTrace();
    countSerials();
    Edit3->setFocus();
}

void TSerialImeiSearch::closeEvent(QCloseEvent* event)
{
    // A pending edit is stored before the columns are locked again. The event is accepted in
    // either case, so a refused edit does not keep the window open.
    guarded([this] { lists_->storeEdit(); });
    // The numbers can be changed only until the screen closes.
    DBGrid2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    serials_->setColumns(serialColumns(false));
    event->accept();
}

void TSerialImeiSearch::clearTrace()
{
    for (QLineEdit* box : {Supplier, PurchaseNo, PurchaseDate, CostPrice, Customer, SalesNo, SalesDate, SalePrice})
        box->clear();
    // The flags say which kind of invoice the two numbers refer to, so they are reset together
    // with the number boxes.
    saleTaxFree_ = false;
    purchaseTaxFree_ = false;
    if (auto* m = qobject_cast<QStandardItemModel*>(DBGrid3->model()))
        m->removeRows(0, m->rowCount());
}

// Returns true for a key that is dealt with here. For Enter in a serial cell the editor is
// committed first, since storeEdit can only store what has reached the dataset.
bool TSerialImeiSearch::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (isEnter(key->key()) && commitCellEditor(DBGrid2, receiver)) {
        guarded([this] { lists_->storeEdit(); });
        return true;
    }
    if (receiver == Edit3 && isEnter(key->key())) {
        // Enter is consumed even when the box is empty, so it does not go on to a default button
        // of the dialog.
        if (!Edit3->text().trimmed().isEmpty())
            BitBtn1Click();
        return true;
    }
    return false;
}

// Call this once the window is shown: showEvent clears the trace, so a result fetched earlier
// would be lost.
void TSerialImeiSearch::retrieve(const QString& number)
{
    Edit3->setText(number.trimmed());
    BitBtn1Click();
}

void TSerialImeiSearch::BitBtn1Click()
{
    // Cleared before the lookup, so a number that is not found or a lookup that fails leaves empty
    // boxes, not the details of the number before.
    clearTrace();
    Edit2->clear();
    const QString number = Edit3->text().trimmed();
    if (number.isEmpty())
        return;
    guarded([&] {
        const SerialEnquiry::Trace t = lists_->retrieve(number);
        if (!t.purchase.isNull()) {
            Supplier->setText(t.supplier);
            PurchaseNo->setText(t.purchase.toString());
            PurchaseDate->setText(shortDate(t.purchaseDate));
        }
        // Set outside the purchase test, so a cost can appear even where no purchase document was
        // found.
        CostPrice->setText(priceText(t.cost));
        if (!t.sale.isNull()) {
            Customer->setText(t.customer);
            SalesNo->setText(t.sale.toString());
            saleTaxFree_ = t.saleTaxFree;
            purchaseTaxFree_ = t.purchaseTaxFree;
            SalesDate->setText(shortDate(t.saleDate));
            SalePrice->setText(priceText(t.salePrice));
        }
        // In the same guarded step as the trace: if retrieve throws, no passages are added either.
        auto* m = qobject_cast<QStandardItemModel*>(DBGrid3->model());
        for (const SerialEnquiry::Passage& p : SerialEnquiry::passages(sdata().VaredizovADO, number))
            m->appendRow({new QStandardItem(p.document), new QStandardItem(QString::number(p.number)),
                          new QStandardItem(shortDate(p.date)), new QStandardItem(p.party)});
    });
}

void TSerialImeiSearch::BitBtn2Click()
{
    // A filled box is the sign that the trace found a purchase, so before a successful trace the
    // button does nothing.
    if (PurchaseNo->text().isEmpty() || !Session::hasRight(s("Purchase")))
        return;
    // Stays None if opening throws, and showDocumentWindow ignores None.
    DocumentWindow window = DocumentWindow::None;
    guarded([&] { window = openPurchaseInvoice(sdata(), PurchaseNo->text().toLongLong(), purchaseTaxFree_); });
    showDocumentWindow(window, *this);
}

void TSerialImeiSearch::BitBtn3Click()
{
    if (SalesNo->text().isEmpty() || !Session::hasRight(s("Sales")))
        return;
    DocumentWindow window = DocumentWindow::None;
    guarded([&] { window = openSalesInvoice(sdata(), SalesNo->text().toLongLong(), saleTaxFree_); });
    showDocumentWindow(window, *this);
}

void TSerialImeiSearch::BitBtn4Click()
{
    // "Edit": the number and the cost become editable until the screen closes.
    serials_->setColumns(serialColumns(true));
    // Typing on a cell, a double click or the platform's edit key now opens the editor; the
    // columns above decide which cells accept it.
    DBGrid2->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
}

void TSerialImeiSearch::BitBtn5Click()
{
    Dataset& ss = lists_->serials();
    if (!ss.isActive() || ss.isEmpty())
        return;
    QList<LabelData::SerialRow> all;
    guarded([&] { all = lists_->listed(); });
    const int current = ss.recNo();
    // The record number is used as an index into the listed rows, so both must follow the same
    // order. With 3 rows, 0 to 2 pass and 3 stops; if listed() failed, the list is empty and every
    // index stops here.
    if (current < 0 || current >= all.size())
        return;
    TSerialIMEIPrint& print = serialIMEIPrint();
    // The boxes get the current serial, while the callback reads the list again at print time, so
    // "Print All" follows a filter changed in between.
    print.fillFor(s("SS"), {companyName(), all[current].itemName, all[current].number, LabelData::price(all[current].price)},
                  [this] { return lists_->listed(); });
    bringUp(print);
}

void TSerialImeiSearch::BitBtn6Click()
{
    guarded([this] { previewReport(gridReport(s("Serial/IMEI List"), DBGrid2, serials_), this); });
}

// ------------------------------------------------------------ item labels and barcode change

TBarcodelabels::TBarcodelabels(QWidget* parent)
    : Screen(parent, Qt::Window), list_(std::make_unique<Dataset>(&sdata().VaredizovADO, s("BarcodeLabelItems")))
{
    setupUi(this);
    // Set up while the dataset is still closed; showEvent opens it. It is read-only because
    // barcode changes go through BarcodeChange on the connection and not through this cursor.
    list_->setTableName(s("Stock"));
    list_->setOrder(s("Lineno"));
    list_->setReadOnly(true);
    items_ = new DatasetModel(list_.get(), this);
    items_->setColumns({{s("Barcode"), s("Item Code"), 140, {}, true},
                        {s("Arabic_Name"), s("Item Name"), 360, {}, true},
                        {s("Qty"), s("Qty"), QuantityColumnWidth, {}, true}});
    setUpGrid(DBGrid1, items_);
    auto filterOn = [this](QLineEdit* box, const char* field) {
        // The connection keeps the bare pointer to the field name for as long as it exists, so
        // pass string literals only.
        connect(box, &QLineEdit::textEdited, this,
                [this, box, field] { guarded([&] { ItemFilter::contains(*list_, s(field), box->text()); }); });
    };
    filterOn(Edit1, "Arabic_Name");
    filterOn(Edit2, "Barcode");
    connect(DBGrid1, &QTableView::clicked, this, &TBarcodelabels::itemClicked);
    connect(BitBtn1, &QPushButton::clicked, this, &TBarcodelabels::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TBarcodelabels::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TBarcodelabels::BitBtn3Click);
}

TBarcodelabels::~TBarcodelabels() = default;

void TBarcodelabels::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    guarded([this] {
        Dataset& items = *list_;
        // Closed and opened again at each showing, so changes made elsewhere since the last time
        // are read.
        items.close();
        items.open();
    });
}

void TBarcodelabels::itemClicked()
{
    Dataset& items = *list_;
    if (!items.isActive() || items.isEmpty())
        return;
    // Filled on a click only; moving through the list by keyboard leaves the boxes alone.
    // BitBtn2Click uses whatever text they hold by then.
    Edit3->setText(items.field(s("Barcode")).asString());
    Edit4->setText(items.field(s("Sub_Catagory_Name")).asString());
}

void TBarcodelabels::BitBtn1Click()
{
    Dataset& items = *list_;
    if (!items.isActive() || items.isEmpty())
        return;
    // Taken from the current row and not from the change boxes, so text typed there has no effect
    // on the label.
    const LabelValues label = LabelData::item(companyName(), items.field(s("Arabic_Name")).asString(),
                                              items.field(s("Sales_Price")).asDouble(),
                                              items.field(s("Sub_Catagory_id")).value());
    guarded([&] {
        printSheet(this, LabelData::labelFile(workstationText("BarcodeFile"), s("ItemLabel.json")), {label},
                   CheckBox1->isChecked(), s("Barcode Labels"));
    });
}

void TBarcodelabels::BitBtn2Click()
{
    Dataset& items = *list_;
    if (!items.isActive() || items.isEmpty())
        return;
    // Lineno is read before the change because it names the row both for the change and for
    // finding it again after the refresh, when the barcode is a different one.
    const QVariant item = items.field(s("Lineno")).value();
    BarcodeChange::Result result = BarcodeChange::Result::Stopped;
    guarded([&] { result = BarcodeChange::change(sdata().VaredizovADO, item.toLongLong(), Edit3->text(), Edit4->text(), prompter()); });
    // A refusal and an exception both leave the result at something other than Changed, so the
    // typed barcode stays in its box for another try.
    if (result != BarcodeChange::Result::Changed)
        return;
    Edit3->clear();
    guarded([&] {
        items.refresh();
        items.locate(s("Lineno"), item);
    });
}

void TBarcodelabels::BitBtn3Click()
{
    Edit1->clear();
    Edit2->clear();
    // Clearing the boxes does not emit textEdited, so the filter must be lifted by hand. The
    // screen object is kept after closing, and the list would otherwise stay filtered under empty
    // boxes.
    ItemFilter::showAll(*list_);
    close();
}
