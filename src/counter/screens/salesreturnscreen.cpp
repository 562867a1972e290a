/*
 * Puts a sales return on screen and passes what the user does to the SalesReturn logic, which
 * decides and stores. bind() wires the controls once; after that, actions that change the return
 * run through act(), and refresh() redraws header, totals and button states from the current
 * S_Return_Main row. Customer and salesman pickers report back through callbacks, while the
 * cost-centre picker is only told a target code. Whether the return is editable is asked again
 * before each picker opens.
 */
#include "screens/salesreturnscreen.h"

#include "datamodule.h"
#include "salesreturnprint.h"
#include "accountsscreens.h"
#include "costcentrescreens.h"
#include "partyscreens.h"
#include "screens.h"
#include "counterscreens.h"
#include "screens/salesmanscreen.h"
#include "typedinput.h"
#include "ui/boundcontrols.h"
#include "ui/documentboxes.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>

namespace {

// The line grid's columns, in order.
enum LineColumn { ColBarcode, ColName, ColQty, ColPrice, ColTotal, ColVat, ColCostCenter, LineColumns };

} // namespace

// The logic must exist before attach() and bind(), since both use it; bind() also ends with a
// first refresh() that asks it for the return's state.
TSales_Return::TSales_Return(QWidget* parent) : DocumentScreen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    logic_ = std::make_unique<SalesReturn>(sdata(), prompter());
    attach(*logic_);
    bind();
}

TSales_Return::~TSales_Return() = default;

void TSales_Return::bind()
{
    DataModule& dm = sdata();

    // ------------------------------------------------ lines and serials
    setUpLines(DBGrid1,
               {
                   {QStringLiteral("barcode"), QStringLiteral("Barcode"), 120, {}, true},
                   {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 205, {}, false},
                   {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, false},
                   {QStringLiteral("Unit_Prince"), QStringLiteral("Unit Price"), PriceColumnWidth, moneyText, false},
                   {QStringLiteral("T_Prince"), QStringLiteral("Total"), MoneyColumnWidth, moneyText, true},
                   {QStringLiteral("VAT"), QStringLiteral("VAT"), 50, plainNumber, false},
                   {QStringLiteral("CostCenterName"), QStringLiteral("Cost Center"), 110, {}, true},
               },
               {.numbers = {ColQty, ColPrice, ColTotal, ColVat}});
    listOf(DBGrid6, dm.StockSubSReturn, {{QStringLiteral("productid"), QStringLiteral("Serial/IMEI"), 180, {}, true}}, this);

    // ------------------------------------------------ item list
    listOf(DBGrid4, logic_->itemChoices,
           {{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
            {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 230, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("StockQty"), QuantityColumnWidth, plainNumber, true},
            {QStringLiteral("Sales_Price"), QStringLiteral("Sales Price"), 80, moneyText, true}},
           this);
    enterLines({.codeBox = Edit1, .nameBox = Edit3, .itemPanel = ItemPanel, .itemList = DBGrid4, .lines = DBGrid1,
                .lineData = &dm.S_Return_Details, .qtyColumn = ColQty, .handOverColumn = ColTotal});
    // The "Cost Center" cell opens the cost-centre picker for the line.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        // Column numbers come from LineColumn, so that enum and the column list given to
        // setUpLines must change together: "CostCenterName" is seventh in the list and
        // ColCostCenter is 6, counted from zero.
        if (at.column() == ColCostCenter)
            showCostCenterPicker();
    });

    // ------------------------------------------------ buttons
    connect(BtnNew, &QPushButton::clicked, this, [this] { act([&] { logic_->newReturn(); }); });
    connect(BtnRetrive, &QPushButton::clicked, this, [this] { act([&] { logic_->copyInvoice(Edit2->text()); }); });
    // Enter goes through the button's click(), which does nothing while the button is disabled. A
    // return that refresh() has locked therefore can't be filled from an invoice by keyboard
    // either.
    connect(Edit2, &QLineEdit::returnPressed, BtnRetrive, &QPushButton::click);
    connect(Edit5, &QLineEdit::returnPressed, this, &TSales_Return::addSerial);
    connect(BtnDeleteSerial, &QPushButton::clicked, this, [this] { act([&] { logic_->deleteSerial(); }); });
    connect(BtnCustomer, &QPushButton::clicked, this, &TSales_Return::showCustomers);
    connect(BtnCash, &QPushButton::clicked, this, [this] { act([&] { logic_->switchToCash(); }); });
    connect(DBSalesManName, &QPushButton::clicked, this, &TSales_Return::showSalesmanPicker);
    connect(BtnDeleteOne, &QPushButton::clicked, this, [this] { act([&] { logic_->deleteLine(); }); });
    connect(BtnDeleteAll, &QPushButton::clicked, this, [this] { act([&] { logic_->deleteAll(); }); });
    // The barcode box is emptied whether or not the save went through.
    connect(BtnSave, &QPushButton::clicked, this, [this] {
        act([&] { logic_->save(); });
        Edit1->clear();
    });
    connect(BtnEdit, &QPushButton::clicked, this, [this] { act([&] { logic_->reopen(); }); });
    connect(BtnPrint, &QPushButton::clicked, this,
            [this] { guarded([&] { printSalesReturn(sdata(), printOutput(), printTarget(), this); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
    setKeys({{Qt::Key_F1, BtnNew}, {Qt::Key_F2, BtnSave}, {Qt::Key_F10, BtnPrint}, {Qt::Key_F12, BtnExit}});

    // ------------------------------------------------ header
    // No return shows an empty date (uic drops a lone blank from the .ui file).
    DBDate->setSpecialValueText(QStringLiteral(" "));
    // The third value marks a box as editable and decides in the loop below whether it is wired
    // for storing. "Roundoff" is false here although it can be typed in, because it has its own
    // handler.
    headerBoxes_ = {
        {DBSales_Main_Return_ID, "Sales_Main_Return_ID", false, false},
        {DBCostumer_Name, "Costumer_Name", true, false},
        {DBtrn, "trn", true, false},
        {DBaddress, "address", true, false},
        {DBphone, "phone", true, false},
        {DBSalesInvNo, "SalesInvNo", true, false},
        {DBAccNo, "AccNo", false, false},
        {DBusername, "username", false, false},
        {DBusernamedit, "usernamedit", false, false},
        {DBTotal_Amount, "Total_Amount", false, true},
        {DBtaxt, "taxt", false, true},
        {DBNetamount, "Netamount", false, true},
        {DBRoundoff, "Roundoff", false, false},
    };
    for (const DocumentBox& b : headerBoxes_) {
        QLineEdit* e = b.box;
        e->setReadOnly(!b.editable);
        if (!b.editable)
            continue;
        const QString field = QString::fromLatin1(b.field);
        // The box and field name are captured by value, as the loop's locals are gone by the time
        // the signal fires.
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] { storeHeaderBox(e, field); });
    }
    // Undoes the read-only setting the loop has just made. The amount is stored on Enter as a
    // number, not as header text through storeHeaderBox.
    DBRoundoff->setReadOnly(false);
    connect(DBRoundoff, &QLineEdit::returnPressed, this, [this] {
        act([&] { logic_->setRoundOff(TypedInput::number(FieldType::Float, DBRoundoff->text()).toDouble()); });
    });
    connect(DBDate, &QDateEdit::editingFinished, this, [this] { act([&] { logic_->setDate(DBDate->date()); }); });
    showChoice(DBcash, &dm.S_Return_Main, QStringLiteral("cash"));
    // activated fires only for a choice made by the user, so showing the stored value in the box
    // doesn't write it back.
    connect(DBcash, &QComboBox::activated, this, [this](int i) { act([&] { logic_->setPaymentKind(i); }); });
    refresh();
}

// ------------------------------------------------------------ display

void TSales_Return::refresh()
{
    Dataset& h = sdata().S_Return_Main;
    // Covers both a closed dataset and one without rows; no field is read below unless this holds.
    const bool live = h.isActive() && !h.isEmpty();
    showDocumentBoxes(headerBoxes_, h);
    {
        const QSignalBlocker quiet(DBDate);
        // A date edit shows its special value text when it stands at its minimum date. bind() made
        // that text a blank, so without a return the box looks empty.
        DBDate->setDate(live ? h.field(QStringLiteral("Date")).asDate() : DBDate->minimumDate());
    }
    const QString salesman = live ? h.field(QStringLiteral("SalesManName")).asString() : QString();
    DBSalesManName->setText(salesman.isEmpty() ? QStringLiteral("(none)") : salesman);

    // A posted return is read only; only "Edit Invoice" and "Print" act on it.
    const bool posted = logic_->posted();
    // Asked separately from posted() and not taken as its opposite: printing depends on posted(),
    // changing the return on editable().
    const bool open = logic_->editable();
    Panel1->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSave, BtnDeleteOne, BtnDeleteAll, BtnDeleteSerial, BtnRetrive})
        w->setEnabled(open);
    BtnPrint->setEnabled(posted);
    DBRoundoff->setReadOnly(!open);
}

void TSales_Return::storeHeaderBox(QLineEdit* box, const QString& field)
{
    // Only typing sets the modified flag, so tabbing through a box stores nothing.
    if (!box->isModified())
        return;
    // Cleared before storing, because editingFinished can fire again when the box loses focus, for
    // instance to a message shown during the store. The second call then stops at the check above.
    box->setModified(false);
    act([&] { logic_->storeHeaderText(field, box->text()); });
}

// ------------------------------------------------------------ showing

void TSales_Return::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, such as restoring a minimised window, and
    // leaves the serials alone. Other shows close and reopen the dataset so that its rows are read
    // afresh.
    if (!event->spontaneous())
        guarded([&] {
            Dataset& serials = sdata().StockSubSReturn;
            serials.close();
            serials.open();
        });
    DocumentScreen::showEvent(event);
}

// ------------------------------------------------------------ lines

void TSales_Return::addSerial()
{
    // Starts as Stopped so that a call which fails before giving a result doesn't count as
    // success.
    SalesReturn::Result added = SalesReturn::Result::Stopped;
    act([&] { added = logic_->addSerial(Edit5->text()); });
    // Any other result leaves the typed serial in its box, where it can be corrected and entered
    // again.
    if (added == SalesReturn::Result::Done) {
        Edit1->clear();
        Edit5->clear();
    }
}

// ------------------------------------------------------------ customer, salesman

// The party list of the books, as the picker of the return's customer.
void TSales_Return::showCustomers()
{
    if (!logic_->editable())
        return;
    // Only the picked party's id is passed on; the logic works out the rest of the customer from
    // it.
    pickParty(*this, [this](const Parties::Picked& picked) { act([&] { logic_->chooseCustomer(picked.id); }); });
}

void TSales_Return::showSalesmanPicker()
{
    if (!logic_->editable())
        return;
    // The answer goes back to the salesman list's double click: true closes the list, false keeps
    // it open for another choice. taken starts false, so a failure inside act() counts as a
    // refusal.
    salesman().pickFor(*this, [this](const SalesmanChoice& chosen) {
        bool taken = false;
        act([&] { taken = logic_->setSalesman(chosen.id, chosen.name); });
        return taken;
    });
}

// "SR": the centre goes on the return's current line.
void TSales_Return::showCostCenterPicker()
{
    // The centre belongs to a line, so an editable return without lines has nothing to put it on.
    if (!logic_->editable() || !logic_->hasLines())
        return;
    TConstCenter& picker = constCenter();
    picker.pickFor(QStringLiteral("SR"));
    bringUpOver(picker, *this);
}

// ------------------------------------------------------------ keys

bool TSales_Return::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // A value, even false, means documentKeys has settled the key, and it is returned as it
    // stands. Only an empty optional lets the key go on to the rules below.
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    const int k = key->key();
    // Enter in a header box stores it and goes on to the next box.
    if (isEnter(k) && qobject_cast<QLineEdit*>(receiver) && receiver != Edit2 && receiver != Edit5 && receiver != DBRoundoff) {
        focusNextChild();
        return true;
    }
    return false;
}

namespace {
// Turns null by itself if the screen is destroyed, so it can't be left dangling.
QPointer<TSales_Return> theSalesReturn;
}

TSales_Return& salesReturnScreen()
{
    return screenOnFirstUse(theSalesReturn);
}
