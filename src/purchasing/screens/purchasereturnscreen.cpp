/*
 * Runs the purchase return window: its lines, serial numbers, header boxes, supplier and cost
 * centre. A PurchaseReturn object does the work, and the header and line datasets it shares with
 * the window belong to the data module. The constructor creates and attaches that object, then
 * bind connects the controls to it and ends with a first refresh. From then on clicks and keys
 * become calls on the logic, while refresh copies the header into the boxes and enables the
 * controls according to editable() and the header's fields.
 */
#include "screens/purchasereturnscreen.h"

#include "accountsscreens.h"
#include "costcentrescreens.h"
#include "datamodule.h"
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
#include "ui/widgets.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>

namespace {

using RuleUtil::currentValue;

// The line grid's columns, in order.
enum LineColumn { ColCode, ColName, ColQty, ColPrice, ColVat, ColTotal, ColStore, LineColumns };

// The "Store" cell: a list of the stores by name; the pick goes to the
// return's logic, never into the cell's text.
class StoreDelegate : public QStyledItemDelegate {
public:
    // The callback takes the line's Lineno first and the store's code second; both are qint64, so
    // the compiler would not notice a swap.
    StoreDelegate(std::function<void(qint64, qint64)> pick, QObject* parent) : QStyledItemDelegate(parent), pick_(std::move(pick)) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        // The stores are read anew for each edit. The name is what the user sees, and the code
        // travels as the item's data, from which setModelData takes it.
        auto* box = new QComboBox(parent);
        for (const auto& [code, name] : storesByCode(sdata()))
            box->addItem(name, code);
        return box;
    }

    void setEditorData(QWidget* editor, const QModelIndex&) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // The store comes from the dataset's current record, not from the index, so the row being
        // edited has to be the current one. A null store selects nothing, and so does a code that
        // is not in the list, because findData then returns -1.
        const QVariant store = currentValue(sdata().P_Return_Detials, QStringLiteral("StoreId"));
        box->setCurrentIndex(store.isNull() ? -1 : box->findData(store.toLongLong()));
    }

    void setModelData(QWidget* editor, QAbstractItemModel*, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // Index -1 means no store was chosen, and the line keeps the one it has.
        if (box->currentIndex() < 0)
            return;
        // Storing the line reads the lines again, which closes this editor:
        // that waits until the view is done with it, by when the cursor may
        // stand on another line.
        const qint64 line = sdata().P_Return_Detials.valueAt(index.row(), QStringLiteral("Lineno")).toLongLong();
        // The line number and the store are captured by value, so a later move of the cursor
        // cannot redirect the pick. Naming the delegate as context makes Qt drop the call if the
        // delegate is destroyed first.
        QTimer::singleShot(0, this, [pick = pick_, line, store = box->currentData().toLongLong()] { pick(line, store); });
    }

private:
    std::function<void(qint64, qint64)> pick_;
};

} // namespace

TPruchase_Return::TPruchase_Return(QWidget* parent) : DocumentScreen(parent, Qt::Window)
{
    setupUi(this);
    // The logic must exist before bind, which takes itemChoices from it and, through refresh, asks
    // it for editable() and current().
    logic_ = std::make_unique<PurchaseReturn>(sdata(), prompter());
    attach(*logic_);
    setPrintOutput(InvoiceOutput::Preview);
    bind();
}

TPruchase_Return::~TPruchase_Return() = default;

void TPruchase_Return::bind()
{
    DataModule& dm = sdata();

    // ------------------------------------------------ lines and serials
    setUpLines(DBGrid1,
               {
                   {QStringLiteral("barcode"), QStringLiteral("Item Code"), 120, {}, false},
                   {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 195, {}, false},
                   {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, false},
                   {QStringLiteral("Unit_Prince"), QStringLiteral("Unit Price"), PriceColumnWidth, moneyText, false},
                   {QStringLiteral("VAT"), QStringLiteral("VAT"), 50, plainNumber, false},
                   {QStringLiteral("T_Prince"), QStringLiteral("Total Amount"), MoneyColumnWidth, moneyText, true},
                   {QStringLiteral("STORENAME2"), QStringLiteral("Store"), 120, {}, true},
               },
               {.numbers = {ColQty, ColPrice, ColVat, ColTotal}, .picked = {ColStore}});
    // A Qt view does not take ownership of its delegate, so the window is made its parent and
    // deletes it.
    DBGrid1->setItemDelegateForColumn(ColStore, new StoreDelegate([this](qint64 line, qint64 store) {
        act([&] { logic_->setLineStore(line, store); });
    }, this));
    listOf(DBGrid2, dm.StockSubPReturn, {{QStringLiteral("productid"), QStringLiteral("Serial/IMEI"), 180, {}, true}}, this);

    // ------------------------------------------------ item list
    listOf(DBGrid4, logic_->itemChoices,
           {{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
            {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 230, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, true},
            {QStringLiteral("Unit_Prince"), QStringLiteral("Purchase Price"), 90, moneyText, true}},
           this);

    // The filter lets eventFilter see these boxes gain and lose the focus, which sets their colour
    // and tells the line entry which box is in use.
    for (QLineEdit* box : {Edit1, Edit3})
        box->installEventFilter(this);
    enterLines(
        {.codeBox = Edit1, .nameBox = Edit3, .itemPanel = ItemPanel, .itemList = DBGrid4, .lines = DBGrid1,
         .lineData = &dm.P_Return_Detials, .qtyColumn = ColQty},
        {.enterLine =
             [this] {
                 // Both steps share one guarded call, so completeLine is not reached when
                 // storeLine throws.
                 guarded([&] {
                     logic_->storeLine();
                     logic_->completeLine();
                 });
             },
         // A line without a quantity, a name or an item code keeps the
         // cursor on what it lacks; a typed item code takes its item's name.
         .columnOnSameLine =
             [](int column) {
                 // The checks run from left to right, so the first gap wins. A line with a code
                 // and a name but quantity 0, asked for ColPrice (3), answers ColQty (2); a
                 // complete line gives back the column asked for. With no line there are no fields
                 // to test, and the column passes unchanged.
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
    // The handler runs long after the loop has ended, so it needs its own copy of the step. It is
    // written as step = step because a structured binding cannot be captured by its plain name
    // before C++20.
    for (const auto& [button, step] : {std::pair{NavFirst, Step::First}, std::pair{NavPrior, Step::Prior},
                                       std::pair{NavNext, Step::Next}, std::pair{NavLast, Step::Last}})
        connect(button, &QPushButton::clicked, this, [this, step = step] { act([&] { logic_->go(step); }); });
    connect(Button1, &QPushButton::clicked, this, [this] { act([&] { logic_->newReturn(); }); });
    connect(Edit2, &QLineEdit::returnPressed, this, [this] { act([&] { logic_->find(Edit2->text()); }); });
    connect(Edit5, &QLineEdit::returnPressed, this, &TPruchase_Return::addSerial);
    connect(BitBtn7, &QPushButton::clicked, this, [this] { act([&] { logic_->deleteSerial(); }); });
    connect(Label2, &QPushButton::clicked, this, &TPruchase_Return::showSuppliers);
    connect(BitBtn5, &QPushButton::clicked, this, [this] { act([&] { logic_->switchToCash(); }); });
    connect(BtnCostCenter, &QPushButton::clicked, this, &TPruchase_Return::showCostCentres);
    connect(BitBtn6, &QPushButton::clicked, this, [this] { act([&] { logic_->deleteLine(); }); });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        act([&] { logic_->save(); });
        Edit1->clear();
    });
    connect(BitBtn4, &QPushButton::clicked, this, [this] { act([&] { logic_->reopen(); }); });
    connect(Button2, &QPushButton::clicked, this,
            [this] { guarded([&] { printPurchaseReturn(sdata(), printOutput(), printTarget(), this); }); });
    connect(Ex, &QPushButton::clicked, this, &QWidget::close);
    setKeys({{Qt::Key_F1, Button1}, {Qt::Key_F2, BitBtn3}, {Qt::Key_F10, Button2}, {Qt::Key_F12, Ex}});
    // clicked fires for the user's action but not for setChecked, so refresh can set these buttons
    // without storing a payment kind. The codes 0 and 1 are the ones refresh reads back from the
    // cash field.
    connect(RBCash, &QRadioButton::clicked, this, [this] { act([&] { logic_->setPaymentKind(0); }); });
    connect(RBCredit, &QRadioButton::clicked, this, [this] { act([&] { logic_->setPaymentKind(1); }); });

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
    // editingFinished comes on Enter and also when the box loses the focus, so a reference is
    // stored whichever way the user leaves the box.
    for (QLineEdit* box : {DBSupRef, DBSupInvRef}) {
        const QString field = box == DBSupRef ? QStringLiteral("SupRef") : QStringLiteral("SupInvRef");
        connect(box, &QLineEdit::editingFinished, this, [this, box, field] { storeReference(box, field); });
    }
    // The table above marks the round off as not editable, so the loop has just locked it. It is
    // opened here by hand, and refresh then ties it to whether the return is editable.
    DBRoundoff->setReadOnly(false);
    connect(DBRoundoff, &QLineEdit::returnPressed, this, [this] {
        act([&] { logic_->setRoundOff(TypedInput::number(FieldType::Float, DBRoundoff->text()).toDouble()); });
    });
    refresh();
}

// ------------------------------------------------------------ display

void TPruchase_Return::refresh()
{
    Dataset& h = sdata().P_Main_Return;
    // An inactive or empty dataset has no record to read, so each field below falls back to a
    // value for "no return".
    const bool live = h.isActive() && !h.isEmpty();
    showDocumentBoxes(headerBoxes_, h);
    {
        // Setting the date would otherwise emit change signals, as if the user had edited it. With
        // no return the minimum date is set, because Qt shows the special value text, here a
        // blank, at exactly that date.
        const QSignalBlocker quiet(DBDate);
        DBDate->setDate(live ? h.field(QStringLiteral("Date")).asDate() : DBDate->minimumDate());
    }
    const int cash = live ? h.field(QStringLiteral("cash")).asInteger() : -1;
    RBCash->setChecked(cash == 0);
    RBCredit->setChecked(cash == 1);
    const QString centre = live ? h.field(QStringLiteral("CostCenterName")).asString() : QString();
    BtnCostCenter->setText(centre.isEmpty() ? QStringLiteral("Cost Center") : centre);

    // A posted return is read only; "Edit Invoice" and "Print" act on it.
    const bool open = logic_->editable();
    Panel1->setEnabled(open);
    DBGrid1->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{BitBtn3, BitBtn6, BitBtn7})
        w->setEnabled(open);
    DBRoundoff->setReadOnly(!open);
    // Only the value 1 disables this button. A null converts to 0 and leaves it enabled.
    BitBtn4->setEnabled(currentValue(sdata().P_Main_Return, QStringLiteral("print")).toInt() != 1);
    // A current() of 0 means there is no return to print.
    Button2->setEnabled(logic_->current() != 0);
}

void TPruchase_Return::storeReference(QLineEdit* box, const QString& field)
{
    // Typing sets the modified flag, and setText from the program clears it, so passing through an
    // untouched box writes nothing.
    if (!box->isModified())
        return;
    // Cleared before the store, so that a second editingFinished, such as the loss of focus after
    // Enter, finds nothing left to do.
    box->setModified(false);
    act([&] { logic_->storeReference(field, box->text()); });
}

// ------------------------------------------------------------ showing

void TPruchase_Return::closeEvent(QCloseEvent* event)
{
    // The window is kept and may be shown again, so closing also leaves the item search empty: the
    // panel is closed, the code filter gets an empty text and both boxes are cleared. The pending
    // line is stored before the header, the same order as for Enter in the totals.
    lineEntry().itemPanel().close();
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
    // Only Done clears the box. A serial that was not taken, or a call that ended early, leaves
    // the text there to be corrected.
    PurchaseReturn::Result added = PurchaseReturn::Result::Stopped;
    act([&] { added = logic_->addSerial(Edit5->text()); });
    if (added == PurchaseReturn::Result::Done)
        Edit5->clear();
}

// ------------------------------------------------------------ supplier, cost centre

// The party list of the books, as the picker of the return's supplier.
void TPruchase_Return::showSuppliers()
{
    if (!logic_->editable())
        return;
    // The choice arrives later through the callback, and only the party's id is passed on;
    // chooseSupplier has to find whatever else it needs from that.
    pickParty(*this, [this](const Parties::Picked& picked) { act([&] { logic_->chooseSupplier(picked.id); }); });
}

void TPruchase_Return::showCostCentres()
{
    if (!logic_->editable())
        return;
    // Pending header entries are stored before another window takes over. Unlike the supplier's
    // picker, this one gets no callback, only the tag that says which screen is asking.
    guarded([&] { logic_->storeHeader(); });
    TConstCenter& picker = constCenter();
    picker.pickFor(QStringLiteral("PurRet"));
    bringUp(picker);
}

// ------------------------------------------------------------ keys

bool TPruchase_Return::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const int k = key->key();
    const bool enter = isEnter(k);
    // Escape in the grid returns to the search box that last had the focus, code or name, as
    // recorded by eventFilter. It is tested before documentKeys, so the shared handling does not
    // see it.
    if (k == Qt::Key_Escape && receiver == DBGrid1) {
        lineEntry().searchBox()->setFocus();
        return true;
    }
    if (const auto handled = documentKeys(receiver, key))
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
        // Returning false lets Enter travel on to the box, where returnPressed calls setRoundOff;
        // returning true would swallow it. The line is stored first, so the round off is applied
        // after the line's pending changes.
        guarded([&] { logic_->storeLine(); });
        return false;
    }
    // Enter in a reference box stores it and goes on to the next box.
    if (enter && (receiver == DBSupRef || receiver == DBSupInvRef)) {
        // Nothing is stored here directly: moving the focus makes the box emit editingFinished,
        // and that calls storeReference.
        focusNextChild();
        return true;
    }
    return false;
}

bool TPruchase_Return::eventFilter(QObject* watched, QEvent* event)
{
    // The item search box being typed into shows green.
    if ((watched == Edit1 || watched == Edit3) && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        auto* box = static_cast<QLineEdit*>(watched);
        box->setStyleSheet(event->type() == QEvent::FocusIn ? QStringLiteral("QLineEdit { background: #c8f0c8; }")
                                                            : QString());
        if (event->type() == QEvent::FocusIn)
            lineEntry().setSearchBox(box);
    }
    // The focus events are passed on in either case, because the boxes still need them for their
    // own cursor and selection.
    return DocumentScreen::eventFilter(watched, event);
}

namespace {
QPointer<TPruchase_Return> thePurchaseReturn;
}

TPruchase_Return& purchaseReturnScreen()
{
    return screenOnFirstUse(thePurchaseReturn);
}
