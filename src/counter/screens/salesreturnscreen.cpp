#include "screens/salesreturnscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "ruleutil.h"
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
#include "ui/itemlineentry.h"
#include "ui/widgets.h"

#include <QIdentityProxyModel>
#include <QKeyEvent>

namespace {

using RuleUtil::currentValue;

// The line grid's columns, in order.
enum LineColumn { ColBarcode, ColName, ColQty, ColPrice, ColTotal, ColVat, ColCostCenter, LineColumns };

// Lines are typed into only while the return is open.
class LineGridModel : public QIdentityProxyModel {
public:
    LineGridModel(Dataset& header, QObject* parent) : QIdentityProxyModel(parent), header_(header) {}

    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        Qt::ItemFlags f = QIdentityProxyModel::flags(index);
        if (currentValue(header_, QStringLiteral("Save1")).toInt() == 1)
            f &= ~Qt::ItemIsEditable;
        return f;
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::TextAlignmentRole && index.column() >= ColQty && index.column() <= ColVat)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }

private:
    Dataset& header_;
};

DatasetModel* listOf(QTableView* view, Dataset& ds, QList<DatasetModel::Column> columns, QObject* owner)
{
    auto* model = new DatasetModel(&ds, owner);
    model->setColumns(std::move(columns));
    setUpGrid(view, model);
    return model;
}

} // namespace

TSales_Return::TSales_Return(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    logic_ = std::make_unique<SalesReturn>(sdata(), prompter());
    bind();
}

TSales_Return::~TSales_Return() = default;

void TSales_Return::bind()
{
    DataModule& dm = sdata();

    // ------------------------------------------------ lines and serials
    linesModel_ = new DatasetModel(&dm.S_Return_Details, this);
    linesModel_->setColumns({
        {QStringLiteral("barcode"), QStringLiteral("Barcode"), 120, {}, true},
        {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 240, {}, false},
        {QStringLiteral("Qty"), QStringLiteral("Qty"), 60, plainNumber, false},
        {QStringLiteral("Unit_Prince"), QStringLiteral("Unit Price"), 90, moneyText, false},
        {QStringLiteral("T_Prince"), QStringLiteral("Total"), 100, moneyText, true},
        {QStringLiteral("VAT"), QStringLiteral("VAT"), 50, plainNumber, false},
        {QStringLiteral("CostCenterName"), QStringLiteral("Cost Center"), 110, {}, true},
    });
    auto* proxy = new LineGridModel(dm.S_Return_Main, this);
    proxy->setSourceModel(linesModel_);
    setUpGrid(DBGrid1, linesModel_, proxy);
    DBGrid1->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked
                             | QAbstractItemView::EditKeyPressed);
    DBGrid1->installEventFilter(this);
    listOf(DBGrid6, dm.StockSubSReturn, {{QStringLiteral("productid"), QStringLiteral("Serial/IMEI"), 180, {}, true}}, this);

    // ------------------------------------------------ item list
    listOf(DBGrid4, logic_->itemChoices,
           {{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
            {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 260, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("StockQty"), 70, plainNumber, true},
            {QStringLiteral("Sales_Price"), QStringLiteral("Sales Price"), 80, moneyText, true}},
           this);

    entry_ = new ItemLineEntry(
        *this,
        {.codeBox = Edit1, .nameBox = Edit3, .itemPanel = ItemPanel, .itemList = DBGrid4, .lines = DBGrid1,
         .lineData = &dm.S_Return_Details, .qtyColumn = ColQty, .handOverColumn = ColTotal},
        {.filterItems =
             [this](QLineEdit* box, const QString& typed) {
                 bool shown = false;
                 guarded([&] { shown = box == Edit3 ? logic_->filterItemsByName(typed) : logic_->filterItemsByBarcode(typed); });
                 return shown;
             },
         .addChosenItem =
             [this] {
                 SalesReturn::Result added = SalesReturn::Result::Stopped;
                 guarded([&] { added = logic_->addChosenItem(); });
                 return added == SalesReturn::Result::Done;
             },
         .storeLine = [this] { guarded([&] { logic_->storeLine(); }); }});
    // The "Cost Center" cell opens the cost-centre picker for the line.
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.column() == ColCostCenter)
            showCostCenterPicker();
    });

    // ------------------------------------------------ buttons
    connect(BtnNew, &QPushButton::clicked, this, [this] { guarded([&] { logic_->newReturn(); }); });
    connect(BtnRetrive, &QPushButton::clicked, this, [this] { guarded([&] { logic_->copyInvoice(Edit2->text()); }); });
    connect(Edit2, &QLineEdit::returnPressed, BtnRetrive, &QPushButton::click);
    connect(Edit5, &QLineEdit::returnPressed, this, &TSales_Return::addSerial);
    connect(BtnDeleteSerial, &QPushButton::clicked, this, [this] { guarded([&] { logic_->deleteSerial(); }); });
    connect(BtnCustomer, &QPushButton::clicked, this, &TSales_Return::showCustomers);
    connect(BtnCash, &QPushButton::clicked, this, [this] { guarded([&] { logic_->switchToCash(); }); });
    connect(DBSalesManName, &QPushButton::clicked, this, &TSales_Return::showSalesmanPicker);
    connect(BtnDeleteOne, &QPushButton::clicked, this, [this] { guarded([&] { logic_->deleteLine(); }); });
    connect(BtnDeleteAll, &QPushButton::clicked, this, [this] { guarded([&] { logic_->deleteAll(); }); });
    connect(BtnSave, &QPushButton::clicked, this, &TSales_Return::save);
    connect(BtnEdit, &QPushButton::clicked, this, &TSales_Return::reopen);
    connect(BtnPrint, &QPushButton::clicked, this, &TSales_Return::print);
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);

    // ------------------------------------------------ header
    // No return shows an empty date (uic drops a lone blank from the .ui file).
    DBDate->setSpecialValueText(QStringLiteral(" "));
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
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] { storeHeaderBox(e, field); });
    }
    DBRoundoff->setReadOnly(false);
    connect(DBRoundoff, &QLineEdit::returnPressed, this, [this] {
        guarded([&] { logic_->setRoundOff(TypedInput::number(FieldType::Float, DBRoundoff->text()).toDouble()); });
    });
    connect(DBDate, &QDateEdit::editingFinished, this, [this] { guarded([&] { logic_->setDate(DBDate->date()); }); });
    showChoice(DBcash, &dm.S_Return_Main, QStringLiteral("cash"));
    connect(DBcash, &QComboBox::activated, this, [this](int i) { guarded([&] { logic_->setPaymentKind(i); }); });

    // The screen follows the return and its lines.
    for (Dataset* d : {&dm.S_Return_Main, &dm.S_Return_Details}) {
        connect(d, &Dataset::reset, this, &TSales_Return::refresh);
        connect(d, &Dataset::currentChanged, this, &TSales_Return::refresh);
        connect(d, &Dataset::rowChanged, this, &TSales_Return::refresh);
    }
    refresh();
}

// ------------------------------------------------------------ display

void TSales_Return::refresh()
{
    Dataset& h = sdata().S_Return_Main;
    const bool live = h.isActive() && !h.isEmpty();
    showDocumentBoxes(headerBoxes_, h);
    {
        const QSignalBlocker quiet(DBDate);
        DBDate->setDate(live ? h.field(QStringLiteral("Date")).asDate() : DBDate->minimumDate());
    }
    const QString salesman = live ? h.field(QStringLiteral("SalesManName")).asString() : QString();
    DBSalesManName->setText(salesman.isEmpty() ? QStringLiteral("(none)") : salesman);
    applyState();
}

// A posted return is read only; only "Edit Invoice" and "Print" act on it.
void TSales_Return::applyState()
{
    const bool posted = logic_->posted();
    const bool open = logic_->currentReturn() != 0 && !posted;
    Panel1->setEnabled(open);
    for (QWidget* w : std::initializer_list<QWidget*>{BtnSave, BtnDeleteOne, BtnDeleteAll, BtnDeleteSerial, BtnRetrive})
        w->setEnabled(open);
    BtnPrint->setEnabled(posted);
    DBRoundoff->setReadOnly(!open);
}

void TSales_Return::storeHeaderBox(QLineEdit* box, const QString& field)
{
    if (!box->isModified())
        return;
    box->setModified(false);
    if (!guarded([&] { logic_->storeHeaderText(field, box->text()); }))
        refresh();
}

// ------------------------------------------------------------ showing

void TSales_Return::showFromMainMenu()
{
    guarded([&] { logic_->openFromMainMenu(); });
    show();
    raise();
    activateWindow();
}

void TSales_Return::showReturn(qint64 salesReturn)
{
    guarded([&] {
        logic_->openFromMainMenu();
        SalesReturn::standOn(sdata(), salesReturn);
    });
    show();
    raise();
    activateWindow();
}

void TSales_Return::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    if (event->spontaneous())
        return;
    guarded([&] {
        Dataset& serials = sdata().StockSubSReturn;
        serials.close();
        serials.open();
        applyRights();
    });
    refresh();
}

// ------------------------------------------------------------ lines

void TSales_Return::addSerial()
{
    SalesReturn::Result added = SalesReturn::Result::Stopped;
    guarded([&] { added = logic_->addSerial(Edit5->text()); });
    if (added == SalesReturn::Result::Done) {
        Edit1->clear();
        Edit5->clear();
    }
}

// ------------------------------------------------------------ customer, salesman

// The party list of the books, as the picker of the return's customer.
void TSales_Return::showCustomers()
{
    if (!logic_->currentReturn() || logic_->posted())
        return;
    TAccountsList2& list = accountsList2();
    list.pickFor(QStringLiteral("SR"), [this](const Parties::Picked& picked) {
        guarded([&] { logic_->chooseCustomer(picked.id); });
    });
    bringUpOver(list, *this);
}

void TSales_Return::showSalesmanPicker()
{
    if (!logic_->currentReturn() || logic_->posted())
        return;
    TSalesman& picker = salesman();
    picker.pickFor(QStringLiteral("salmansr"), [this](const SalesmanChoice& chosen) {
        bool taken = false;
        guarded([&] { taken = logic_->setSalesman(chosen.id, chosen.name); });
        return taken;
    });
    bringUpOver(picker, *this);
}

// "SR": the centre goes on the return's current line.
void TSales_Return::showCostCenterPicker()
{
    if (!logic_->currentReturn() || logic_->posted() || sdata().S_Return_Details.isEmpty())
        return;
    TConstCenter& picker = constCenter();
    picker.pickFor(QStringLiteral("SR"));
    bringUpOver(picker, *this);
}

// ------------------------------------------------------------ document actions

void TSales_Return::save()
{
    guarded([&] { logic_->save(); });
    Edit1->clear();
}

void TSales_Return::reopen()
{
    guarded([&] { logic_->reopen(); });
}

void TSales_Return::setPrintOutput(InvoiceOutput output, const QString& target)
{
    printOutput_ = output;
    printTarget_ = target;
}

void TSales_Return::print()
{
    guarded([&] { printSalesReturn(sdata(), printOutput_, printTarget_, this); });
}

// ------------------------------------------------------------ keys

bool TSales_Return::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return false;
    const int k = key->key();
    if (const auto handled = entry_->keyPreview(receiver, key))
        return *handled;
    // Enter in a header box stores it and goes on to the next box.
    if (isEnter(k) && qobject_cast<QLineEdit*>(receiver) && receiver != Edit2 && receiver != Edit5 && receiver != DBRoundoff) {
        focusNextChild();
        return true;
    }
    return false;
}

bool TSales_Return::eventFilter(QObject* watched, QEvent* event)
{
    // Entering the lines stores the header being edited.
    if (watched == DBGrid1 && event->type() == QEvent::FocusIn)
        guarded([&] { logic_->storeHeader(); });
    return Screen::eventFilter(watched, event);
}

namespace {
QPointer<TSales_Return> theSalesReturn;
}

TSales_Return& salesReturnScreen()
{
    return screenOnFirstUse(theSalesReturn);
}
