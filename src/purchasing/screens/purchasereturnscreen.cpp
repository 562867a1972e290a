#include "screens/purchasereturnscreen.h"

#include "accountsscreens.h"
#include "costcentrescreens.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "partyscreens.h"
#include "purchasereturnprint.h"
#include "ruleutil.h"
#include "screens.h"
#include "stores.h"
#include "typedinput.h"
#include "ui/boundcontrols.h"
#include "ui/documentboxes.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/itemlineentry.h"
#include "ui/widgets.h"

#include <QComboBox>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

using RuleUtil::currentValue;

// The line grid's columns, in order.
enum LineColumn { ColCode, ColName, ColQty, ColPrice, ColVat, ColTotal, ColStore, LineColumns };

// Lines are typed into only while the return is open; the store is picked
// from a list of stores.
class LineGridModel : public QIdentityProxyModel {
public:
    LineGridModel(Dataset& header, QObject* parent) : QIdentityProxyModel(parent), header_(header) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (index.column() == ColStore)
            f |= Qt::ItemIsEditable;
        if (currentValue(header_, QStringLiteral("Save1")).toInt() == 1)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && index.column() >= ColQty && index.column() <= ColTotal)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }

private:
    Dataset& header_;
};

// The "Store" cell: a list of the stores by name; the pick goes to the
// return's logic, never into the cell's text.
class StoreDelegate : public QStyledItemDelegate {
public:
    StoreDelegate(std::function<void(qint64, qint64)> pick, QObject* parent) : QStyledItemDelegate(parent), pick_(std::move(pick)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        for (const auto& [code, name] : storesByCode(sdata()))
            box->addItem(name, code);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        const QVariant store = currentValue(sdata().P_Return_Detials, QStringLiteral("StoreId"));
        box->setCurrentIndex(store.isNull() ? -1 : box->findData(store.toLongLong()));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        if (box->currentIndex() < 0)
            return;
        // Storing the line reads the lines again, which closes this editor:
        // that waits until the view is done with it, by when the cursor may
        // stand on another line.
        const qint64 line = sdata().P_Return_Detials.valueAt(index.row(), QStringLiteral("Lineno")).toLongLong();
        QTimer::singleShot(0, this, [pick = pick_, line, store = box->currentData().toLongLong()] { pick(line, store); });
    }

private:
    std::function<void(qint64, qint64)> pick_;
};

DatasetModel* listOf(QTableView* view, Dataset& ds, QList<DatasetModel::Column> columns, QObject* owner)
{
    auto* model = new DatasetModel(&ds, owner);
    model->setColumns(std::move(columns));
    setUpGrid(view, model);
    return model;
}

} // namespace

TPruchase_Return::TPruchase_Return(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    logic_ = std::make_unique<PurchaseReturn>(sdata(), prompter());
    bind();
}

TPruchase_Return::~TPruchase_Return() = default;

void TPruchase_Return::bind()
{
    DataModule& dm = sdata();

    // ------------------------------------------------ lines and serials
    linesModel_ = new DatasetModel(&dm.P_Return_Detials, this);
    linesModel_->setColumns({
        {QStringLiteral("barcode"), QStringLiteral("Item Code"), 120, {}, false},
        {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 240, {}, false},
        {QStringLiteral("Qty"), QStringLiteral("Qty"), 60, plainNumber, false},
        {QStringLiteral("Unit_Prince"), QStringLiteral("Unit Price"), 90, moneyText, false},
        {QStringLiteral("VAT"), QStringLiteral("VAT"), 50, plainNumber, false},
        {QStringLiteral("T_Prince"), QStringLiteral("Total Amount"), 100, moneyText, true},
        {QStringLiteral("STORENAME2"), QStringLiteral("Store"), 120, {}, true},
    });
    auto* proxy = new LineGridModel(dm.P_Main_Return, this);
    proxy->setSourceModel(linesModel_);
    setUpGrid(DBGrid1, linesModel_, proxy);
    DBGrid1->setItemDelegateForColumn(ColStore, new StoreDelegate([this](qint64 line, qint64 store) {
        guarded([&] { logic_->setLineStore(line, store); });
    }, this));
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    DBGrid1->installEventFilter(this);
    listOf(DBGrid2, dm.StockSubPReturn, {{QStringLiteral("productid"), QStringLiteral("Serial/IMEI"), 180, {}, true}}, this);

    // ------------------------------------------------ item list
    listOf(DBGrid4, logic_->itemChoices,
           {{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
            {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 260, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("Qty"), 70, plainNumber, true},
            {QStringLiteral("Unit_Prince"), QStringLiteral("Purchase Price"), 90, moneyText, true}},
           this);

    for (QLineEdit* box : {Edit1, Edit3})
        box->installEventFilter(this);
    entry_ = new ItemLineEntry(
        *this,
        {.codeBox = Edit1, .nameBox = Edit3, .itemPanel = ItemPanel, .itemList = DBGrid4, .lines = DBGrid1,
         .lineData = &dm.P_Return_Detials, .qtyColumn = ColQty},
        {.filterItems =
             [this](QLineEdit* box, const QString& typed) {
                 bool shown = false;
                 guarded([&] { shown = box == Edit3 ? logic_->filterItemsByName(typed) : logic_->filterItemsByCode(typed); });
                 return shown;
             },
         .addChosenItem =
             [this] {
                 PurchaseReturn::Result added = PurchaseReturn::Result::Stopped;
                 guarded([&] { added = logic_->addChosenItem(); });
                 return added == PurchaseReturn::Result::Done;
             },
         .storeLine = [this] { guarded([&] { logic_->storeLine(); }); },
         .enterLine =
             [this] {
                 guarded([&] {
                     logic_->storeLine();
                     logic_->completeLine();
                 });
             },
         // A line without a quantity, a name or an item code keeps the
         // cursor on what it lacks; a typed item code takes its item's name.
         .columnOnSameLine =
             [](int column) {
                 Dataset& l = sdata().P_Return_Detials;
                 if (!l.isActive() || l.isEmpty())
                     return column;
                 if (l.field(QStringLiteral("barcode")).asString().isEmpty())
                     return int(ColCode);
                 if (l.field(QStringLiteral("Sub_Catagory_Name")).asString().isEmpty())
                     return int(ColName);
                 if (l.field(QStringLiteral("Qty")).asDouble() == 0)
                     return int(ColQty);
                 return column;
             }});

    // ------------------------------------------------ buttons
    setStyleIcons({{NavFirst, QStyle::SP_MediaSkipBackward},
                   {NavPrior, QStyle::SP_MediaSeekBackward},
                   {NavNext, QStyle::SP_MediaSeekForward},
                   {NavLast, QStyle::SP_MediaSkipForward}});
    using Step = PurchaseReturn::Step;
    for (const auto& [button, step] : {std::pair{NavFirst, Step::First}, std::pair{NavPrior, Step::Prior},
                                       std::pair{NavNext, Step::Next}, std::pair{NavLast, Step::Last}})
        connect(button, &QPushButton::clicked, this, [this, step = step] { guarded([&] { logic_->go(step); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { guarded([&] { logic_->newReturn(); }); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { guarded([&] { logic_->find(Edit2->text()); }); });
    connect(Edit5, &QLineEdit::returnPressed, this, &TPruchase_Return::addSerial);
    connect(BitBtn7, &QPushButton::clicked, this, [this] { guarded([&] { logic_->deleteSerial(); }); });
    connect(Label2, &QPushButton::clicked, this, &TPruchase_Return::showSuppliers);
    connect(BitBtn5, &QPushButton::clicked, this, [this] { guarded([&] { logic_->switchToCash(); }); });
    connect(BtnCostCenter, &QPushButton::clicked, this, &TPruchase_Return::showCostCentres);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { guarded([&] { logic_->deleteLine(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        guarded([&] { logic_->save(); });
        Edit1->clear();
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { guarded([&] { logic_->reopen(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded([&] { printPurchaseReturn(sdata(), InvoiceOutput::Preview, {}, this); }); });
    connect(Ex, &QPushButton::clicked, this, &QWidget::close);
    connect(RBCash, &QRadioButton::clicked, this, [this] { guarded([&] { logic_->setPaymentKind(0); }); });
    connect(RBCredit, &QRadioButton::clicked, this, [this] { guarded([&] { logic_->setPaymentKind(1); }); });

    // ------------------------------------------------ header
    // No return shows an empty date (uic drops a lone blank from the .ui file).
    DBDate->setSpecialValueText(QStringLiteral(" "));
    headerBoxes_ = {
        {DBPurchase_Main_Return_Id, "Purchase_Main_Return_Id", false, false},
        {DBSuplier_Name, "Suplier_Name", false, false},
        {DBtrn, "trn", false, false},
        {DBAccno, "Accno", false, false},
        {DBSupRef, "SupRef", true, false},
        {DBSupInvRef, "SupInvRef", true, false},
        {DBusername, "username", false, false},
        {DBusernamedit, "usernamedit", false, false},
        {DBTotal_Amount, "Total_Amount", false, true},
        {DBdeduction, "deduction", false, true},
        {DBTax, "Tax", false, true},
        {DBnetamount, "netamount", false, true},
        {DBRoundoff, "Roundoff", false, false},
    };
    for (const DocumentBox& b : headerBoxes_)
        b.box->setReadOnly(!b.editable);
    for (QLineEdit* box : {DBSupRef, DBSupInvRef}) {
        const QString field = box == DBSupRef ? QStringLiteral("SupRef") : QStringLiteral("SupInvRef");
        connect(box, &QLineEdit::editingFinished, this, [this, box, field] { storeReference(box, field); });
    }
    DBRoundoff->setReadOnly(false);
    connect(DBRoundoff, &QLineEdit::returnPressed, this, [this] {
        guarded([&] { logic_->setRoundOff(TypedInput::number(FieldType::Float, DBRoundoff->text()).toDouble()); });
    });

    // The screen follows the return and its lines.
    for (Dataset* d : {&dm.P_Main_Return, &dm.P_Return_Detials}) {
        connect(d, &Dataset::reset, this, &TPruchase_Return::refresh);
        connect(d, &Dataset::currentChanged, this, &TPruchase_Return::refresh);
        connect(d, &Dataset::rowChanged, this, &TPruchase_Return::refresh);
    }
    refresh();
}

// ------------------------------------------------------------ display

void TPruchase_Return::refresh()
{
    Dataset& h = sdata().P_Main_Return;
    const bool live = h.isActive() && !h.isEmpty();
    showDocumentBoxes(headerBoxes_, h);
    {
        const QSignalBlocker quiet(DBDate);
        DBDate->setDate(live ? h.field(QStringLiteral("Date")).asDate() : DBDate->minimumDate());
    }
    const int cash = live ? h.field(QStringLiteral("cash")).asInteger() : -1;
    RBCash->setChecked(cash == 0);
    RBCredit->setChecked(cash == 1);
    const QString centre = live ? h.field(QStringLiteral("CostCenterName")).asString() : QString();
    BtnCostCenter->setText(centre.isEmpty() ? QStringLiteral("Cost Center") : centre);
    applyState();
}

// A posted return is read only; "Edit Invoice" and "Print" act on it.
void TPruchase_Return::applyState()
{
    const bool posted = logic_->posted();
    const bool open = logic_->currentReturn() != 0 && !posted;
    Panel1->setEnabled(open);
    DBGrid1->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn3, BitBtn6, BitBtn7})
        w->setEnabled(open);
    DBRoundoff->setReadOnly(!open);
    BitBtn4->setEnabled(currentValue(sdata().P_Main_Return, QStringLiteral("print")).toInt() != 1);
    Button2->setEnabled(logic_->currentReturn() != 0);
}

void TPruchase_Return::storeReference(QLineEdit* box, const QString& field)
{
    if (!box->isModified())
        return;
    box->setModified(false);
    if (!guarded([&] { logic_->storeReference(field, box->text()); }))
        refresh();
}

// ------------------------------------------------------------ showing

void TPruchase_Return::showFromMainMenu()
{
    guarded([&] { logic_->openFromMainMenu(); });
    bringUp(*this);
}

void TPruchase_Return::showReturn(qint64 purchaseReturn)
{
    guarded([&] {
        logic_->openFromMainMenu();
        PurchaseReturn::standOn(sdata(), purchaseReturn);
    });
    bringUp(*this);
}

void TPruchase_Return::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    if (event->spontaneous())
        return;
    guarded([&] { applyRights(); });
    refresh();
}

void TPruchase_Return::closeEvent(QCloseEvent* event)
{
    entry_->itemPanel().close();
    guarded([&] {
        logic_->storeLine();
        logic_->storeHeader();
        logic_->filterItemsByCode(QString());
    });
    Edit1->clear();
    Edit3->clear();
    Screen::closeEvent(event);
}

// ------------------------------------------------------------ lines

void TPruchase_Return::addSerial()
{
    PurchaseReturn::Result added = PurchaseReturn::Result::Stopped;
    guarded([&] { added = logic_->addSerial(Edit5->text()); });
    if (added == PurchaseReturn::Result::Done)
        Edit5->clear();
}

// ------------------------------------------------------------ supplier, cost centre

// The party list of the books, as the picker of the return's supplier.
void TPruchase_Return::showSuppliers()
{
    if (!logic_->currentReturn() || logic_->posted())
        return;
    TAccountsList2& list = accountsList2();
    list.pickFor(QStringLiteral("PurRet"), [this](const Parties::Picked& picked) {
        guarded([&] { logic_->chooseSupplier(picked.id); });
    });
    bringUp(list);
}

void TPruchase_Return::showCostCentres()
{
    if (!logic_->currentReturn() || logic_->posted())
        return;
    guarded([&] { logic_->storeHeader(); });
    TConstCenter& picker = constCenter();
    picker.pickFor(QStringLiteral("PurRet"));
    bringUp(picker);
}

// ------------------------------------------------------------ keys

bool TPruchase_Return::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return false;
    const int k = key->key();
    const bool enter = isEnter(k);
    if (k == Qt::Key_Escape && receiver == DBGrid1) {
        entry_->searchBox()->setFocus();
        return true;
    }
    if (const auto handled = entry_->keyPreview(receiver, key))
        return *handled;
    // Enter in the totals stores what is pending on the return.
    if (enter && (receiver == DBdeduction || receiver == DBTax)) {
        guarded([&] {
            logic_->storeLine();
            logic_->storeHeader();
        });
        return true;
    }
    if (enter && receiver == DBRoundoff) {
        guarded([&] { logic_->storeLine(); });
        return false;
    }
    // Enter in a reference box stores it and goes on to the next box.
    if (enter && (receiver == DBSupRef || receiver == DBSupInvRef)) {
        focusNextChild();
        return true;
    }
    return false;
}

bool TPruchase_Return::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the lines stores the header being edited.
    if (watched == DBGrid1 && event->type() == QEvent::FocusIn)
        guarded([&] { logic_->storeHeader(); });
    // The item search box being typed into shows green.
    if ((watched == Edit1 || watched == Edit3) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto* box = static_cast<QLineEdit*>(watched);
        box->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("QLineEdit { background: #c8f0c8; }")
                                                            : QString());
        if (event->type() == QEvent::FocusIn)
            entry_->setSearchBox(box);
    }
    return Screen::eventFilter(watched, event);
}

namespace {
QPointer<TPruchase_Return> thePurchaseReturn;
}

TPruchase_Return& purchaseReturnScreen()
{
    return screenOnFirstUse(thePurchaseReturn);
}
