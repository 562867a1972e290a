/*
 * Drives the sales invoice window for the taxed or the tax-free book, one window object per book.
 * A click, key or scan goes through act() or guarded() to the SalesInvoice object, which holds the
 * rules and writes the datasets; refresh() then paints the boxes, labels and enabled state back
 * from those datasets. Panels for customers, items, serials, accounts and the password drop over
 * the window, and keyPreview sees keys before the controls do. The logic object has to exist
 * before the controls are bound, and the screen lists have to be open before the window is first
 * shown.
 */
#include "screens/salesinvoicescreen.h"
#include "salesscreens.h"

#include "ui_salesinvoicescreen.h"
#include "ui/boundcontrols.h"
#include "ui/documentboxes.h"
#include "ui/droppanel.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "ui/windowrequests.h"

#include "costcentrescreens.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "format.h"
#include "itemscreens.h"
#include "mainmenu.h"
#include "opendocuments.h"
#include "partyscreens.h"
#include "pickedlines.h"
#include "report.h"
#include "ruleutil.h"
#include "sales_rules.h"
#include "screens.h"
#include "screens/itemcardscreens.h"
#include "screens/mainwindow.h"
#include "screens/serialscreens.h"
#include "screens/settingsscreens.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "screens/invoicetype.h"
#include "session.h"
#include "stocksearch.h"
#include "typedinput.h"

#include "emailsender.h"
#include "invoicesend.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>
#include <QIdentityProxyModel>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;


// Line grid columns, in order.
using enum SalesInvoice::LineColumn;

// Turns a field value into money text; the line grid's money columns and the item box both use it,
// so an amount reads the same in either place.
QString money(const QVariant& v)
{
    return moneyText(v);
}

QString plain(const QVariant& v)
{
    return plainNumber(v);
}

// The line grid's own look: the position in "No", the quantity above the
// stock on pink while the invoice is open, a price below cost on red.
LineGridLook lineLook(Dataset& lines, const SalesInvoice& invoice)
{
    // The numeric columns are taken as one unbroken run from ColQty to ColNet, so a column added
    // between the two counts as a number too.
    QSet<int> numbers;
    for (int c = ColQty; c <= ColNet; ++c)
        numbers.insert(c);
    // The function keeps references to the dataset and the invoice, so both have to outlive the
    // grid's model.
    return {.numbers = numbers,
            .own = [&lines, &invoice](const QModelIndex& index, int role) -> QVariant {
                // The position comes from the row, not from the field Sales_id the column is bound
                // to: row 0 shows 1, and the numbers close up after a line is deleted.
                if (index.column() == ColNo && role == Qt::DisplayRole)
                    return index.row() + 1;
                // Colours are given only for rows the dataset has, so valueAt is not asked for a
                // row past the end.
                if (role != Qt::BackgroundRole || index.row() >= lines.recordCount())
                    return {};
                // Example: quantity 5 with 3 in stock turns pink, 3 with 3 does not. A posted
                // invoice is left uncoloured here.
                if (index.column() == ColQty && !invoice.posted()
                    && num(lines.valueAt(index.row(), QStringLiteral("Qty")))
                           > num(lines.valueAt(index.row(), QStringLiteral("QtyStock"))))
                    return QColor(255, 104, 180);  // 11823615 as the system writes it
                // Example: a price of 90 on a cost of 100 turns red, a price of 100 does not.
                // Unlike the stock colour, this one also shows on a posted invoice.
                if (index.column() == ColPrice
                    && num(lines.valueAt(index.row(), QStringLiteral("Unit_Prince")))
                           < num(lines.valueAt(index.row(), QStringLiteral("p_price"))))
                    return QColor(Qt::red);
                return {};
            }};
}

// The header boxes: the field each shows, whether the user types into it,
// and money shown by the money mask.
struct HeaderBox {
    // A pointer to member, so that one constant table serves both invoice windows; each applies it
    // to its own Ui::TSales.
    QLineEdit* Ui::TSales::*box;
    const char* field;
    // bind() connects a store handler only for boxes with this flag, so a box without it is
    // display only.
    bool editable;
    bool money;
};

// Read twice: bind() connects the editable boxes and refresh() fills all of them. The names have
// to match the header dataset's fields letter by letter, odd spellings included. BoxNo and Remarks
// are not here because they belong to the current line, not the header.
const HeaderBox headerBoxes[] = {
    {&Ui::TSales::DBSales_Main_Id, "Sales_Main_Id", false, false},
    {&Ui::TSales::DBCostumer_Name, "Costumer_Name", true, false},
    {&Ui::TSales::DBAccNo, "AccNo", false, false},
    {&Ui::TSales::DBDemand_Id, "Demand_Id", false, false},
    {&Ui::TSales::DBTrnNumber, "TrnNumber", true, false},
    {&Ui::TSales::DBAddress, "Address", true, false},
    {&Ui::TSales::DBPhone, "Phone", true, false},
    {&Ui::TSales::DBDescripton, "Descripton", true, false},
    {&Ui::TSales::DBpbalance, "pbalance", false, true},
    {&Ui::TSales::DBWhatsAppNo, "WhatsAppNo", true, false},
    {&Ui::TSales::DBShipmentAdddress, "ShipmentAdddress", true, false},
    {&Ui::TSales::DBusername, "username", false, false},
    {&Ui::TSales::DBUsername_Edit, "Username_Edit", false, false},
    {&Ui::TSales::DBTotal_Amount, "Total_Amount", false, true},
    {&Ui::TSales::DBSalestext, "Salestext", false, true},
    {&Ui::TSales::DBNet_Amount, "Net_Amount", false, true},
    {&Ui::TSales::DBPaid, "Paid", false, true},
    {&Ui::TSales::DBoutstanding, "outstanding", false, true},
    {&Ui::TSales::DBTotalQty, "TotalQty", false, false},
    {&Ui::TSales::DBotherdiscount, "otherdiscount", true, false},
    {&Ui::TSales::DBNetAmountAfterDiscount, "NetAmountAfterDiscount", false, true},
    {&Ui::TSales::DBroundoff, "roundoff", true, false},
};

} // namespace

// The window stays on top of others, which is why the pickers opened from it are explicitly
// brought in front with bringUpOver or keepOver.
TSales::TSales(QWidget* parent, SalesBook book)
    : DocumentScreen(parent, Qt::Window | Qt::WindowStaysOnTopHint), ui(std::make_unique<Ui::TSales>())
{
    ui->setupUi(this);
    // Has to come before bind(), taxFree() and books(), since each of them asks logic_ for the
    // book.
    logic_ = std::make_unique<SalesInvoice>(sdata(), prompter(), book);
    // A posting changes the invoice and its lines row by row: the window
    // shows them once, when control comes back to it.
    attach(*logic_, Follow::Queued);
    bind();
    if (taxFree())
        leaveOutOfTaxFreeBook();
    // The line rules write the quantity total straight into this window's label. Each book has its
    // own setter, so the two windows do not write into each other's label.
    auto caption = [this](const QString& text) { ui->qty->setText(text); };
    if (taxFree())
        SalesRules::setSalesNTQtyCaption(caption);
    else
        SalesRules::setSalesQtyCaption(caption);
}

// The rules would otherwise keep a function pointing at a label that is gone, and the next stored
// line would write through it. Only this window's own book is cleared.
TSales::~TSales()
{
    if (taxFree())
        SalesRules::setSalesNTQtyCaption({});
    else
        SalesRules::setSalesQtyCaption({});
}

// The header, line and serial datasets of this window's own book. Handlers take them from here
// rather than from sdata() directly, which keeps one class usable for both books.
SalesBooks::Datasets TSales::books() const
{
    return SalesBooks::datasetsOf(sdata(), logic_->book());
}

bool TSales::taxFree() const
{
    return logic_->book() == SalesBook::TaxFree;
}

// The tax-free book sends nothing, prints one layout and has no VAT, cost or
// material tools: those controls stay hidden.
void TSales::leaveOutOfTaxFreeBook()
{
    setWindowTitle(QStringLiteral("Sales NT"));
    ui->BitBtn18->setText(QStringLiteral("Import from Quotation"));
    // These controls are only hidden, not unbound: refresh() still fills the ones it knows, so
    // shared code needs no test for the book.
    for (QWidget* w : std::initializer_list<QWidget*>{ui->BitBtn22, ui->BitBtn20, ui->BitBtn23, ui->BitBtn5,
                                                      ui->DBNonTaxInv, ui->caption3, ui->DBBoxNo, ui->caption15,
                                                      ui->DBNetAmountAfterDiscount, ui->DBNetAmountAfterDiscountCaption})
        w->hide();
}

// Runs once, from the constructor: builds the grids and panels, connects the controls and ends
// with a first refresh(). What depends on the user's rights or the company's settings is left to
// FormShow, which runs again when the window is shown.
void TSales::bind()
{
    DataModule& dm = sdata();
    const SalesBooks::Datasets ds = books();
    ui->Edit11->hide();
    ui->Image4->hide();
    ui->DBImage1->setDataField(&dm.Company, QStringLiteral("logo"));
    // No invoice yet, or one without a due date, shows an empty box rather
    // than a made-up date (uic drops a lone blank from the .ui file).
    ui->DBDate->setSpecialValueText(QStringLiteral(" "));
    ui->DBDueDate->setSpecialValueText(QStringLiteral(" "));

    // ------------------------------------------------ lines
    QTableView* lines = ui->DBGrid1;
    // The order has to match SalesInvoice::LineColumn, because the colours, the double-click on
    // the store, the key handling and FormShow address columns by those numbers. A column put in
    // the middle here without the enum shifts them all.
    linesModel_ = setUpLines(lines,
                             {
                                 {QStringLiteral("Sales_id"), QStringLiteral("No"), 36, {}, true},
                                 {QStringLiteral("barcode"), QStringLiteral("Barcode"), 110, {}, true},
                                 {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 246, {}, false},
                                 {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plain, false},
                                 {QStringLiteral("Unit_Prince"), QStringLiteral("Price"), PriceColumnWidth, money, false},
                                 {QStringLiteral("PriceWithVAT"), QStringLiteral("PW VAT"), PriceColumnWidth, money, false},
                                 {QStringLiteral("T_Prince"), QStringLiteral("Total"), MoneyColumnWidth, money, true},
                                 {QStringLiteral("VAT"), QStringLiteral("VAT %"), 50, plain, true},
                                 {QStringLiteral("salstext"), QStringLiteral("VAT"), MoneyColumnWidth, money, true},
                                 {QStringLiteral("Netamount"), QStringLiteral("G-Total"), MoneyColumnWidth, money, true},
                                 {QStringLiteral("storename"), QStringLiteral("Store"), 90, {}, true},
                                 {QStringLiteral("CostCEnterName"), QStringLiteral("Cost- Cen"), 80, {}, false},
                                 {QStringLiteral("Demand_id"), QStringLiteral("Ord #"), 50, {}, false},
                             },
                             lineLook(ds.lines, *logic_));
    connect(lines, &QWidget::customContextMenuRequested, this, &TSales::showGridMenu);
    connect(lines, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& at) {
        if (at.column() == ColStore)
            showStorePicker();
    });

    // ------------------------------------------------ panels
    listOf(ui->DBGrid3, dm.AccountsList,
           {{QStringLiteral("AccNo"), QStringLiteral("Account#"), 70, {}, true},
            {QStringLiteral("AccountName"), QStringLiteral("Customer Name"), 230, {}, true},
            {QStringLiteral("mobile"), QStringLiteral("Mobile #"), 110, {}, true},
            {QStringLiteral("acctypename"), QStringLiteral("Account Type"), 90, {}, true}},
           this);
    listOf(ui->DBGrid5, logic_->itemChoices,
           {{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
            {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 280, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plain, true}},
           this);
    listOf(ui->SerialLines, ds.serials, {{QStringLiteral("productid"), QStringLiteral("Serial/Imei"), 200, {}, true}},
           this);
    listOf(ui->SerialStock, logic_->serialChoices, {{QStringLiteral("ProductId"), QStringLiteral("Serial"), 200, {}, true}}, this);
    listOf(ui->AccountGrid, logic_->accountChoices,
           {{QStringLiteral("Descriptoin"), QStringLiteral("Account Title"), 240, {}, true},
            {QStringLiteral("MainAccName"), QStringLiteral("Group"), 160, {}, true}},
           this);
    // The item, serial and account panels are tied to their search box here, so later calls drop
    // them by size alone. The customer panel gets its box at each drop, and the password box is
    // placed by Button5Click.
    customerPanel_ = new DropPanel(ui->CustomerPanel);
    itemPanel_ = new DropPanel(ui->ItemPanel, ui->ItemSearch);
    serialPanel_ = new DropPanel(ui->SerialPanel, ui->Edit10);
    accountPanel_ = new DropPanel(ui->AccountPanel, ui->AccountSearch);
    passwordBox_ = new DropPanel(ui->PasswordBox);
    // When the password box closes because the focus went elsewhere, the typed password is wiped
    // as well; hidePasswordBox does the same for the other ways out.
    passwordBox_->onFocusClose = [this] { ui->PasswordEdit->clear(); };

    // textEdited reports typing only, not setText or clear. dropCustomerPanel can therefore empty
    // the box without filtering the list that was just read.
    connect(ui->CustomerName, &QLineEdit::textEdited, this, [this] {
        guarded([&] { logic_->filterCustomersByName(ui->CustomerName->text(), ui->AllAccounts->isChecked()); });
    });
    // Ticking the box filters again with the name already typed, so the list follows without
    // another keystroke.
    connect(ui->AllAccounts, &QCheckBox::toggled, this, [this] {
        guarded([&] { logic_->filterCustomersByName(ui->CustomerName->text(), ui->AllAccounts->isChecked()); });
    });
    connect(ui->CustomerMobile, &QLineEdit::textEdited, this, [this] {
        guarded([&] { logic_->filterCustomersByMobile(ui->CustomerMobile->text()); });
    });
    connect(ui->DBGrid3, &QTableView::doubleClicked, this, &TSales::DBGrid3DblClick);
    connect(ui->AddNewCustomer, &QLabel::linkActivated, this, &TSales::showNewCustomer);

    connect(ui->DBGrid5, &QTableView::doubleClicked, this, &TSales::DBGrid5DblClick);
    connect(ui->Label44, &QLabel::linkActivated, this, &TSales::Label44Click);

    connect(ui->PasswordEdit, &QLineEdit::returnPressed, this, &TSales::Button11Click);
    connect(ui->Button11, &QPushButton::clicked, this, &TSales::Button11Click);
    connect(ui->Button12, &QPushButton::clicked, this, &TSales::Button12Click);

    // The picked serial is only put into the box; Enter there adds it to the line through
    // Edit10KeyPress.
    connect(ui->SerialStock, &QTableView::doubleClicked, this, [this](const QModelIndex& i) {
        ui->Edit10->setText(i.data().toString());
        ui->Edit10->setFocus();
    });
    connect(ui->SerialDelete, &QPushButton::clicked, this, [this] { act([&] { logic_->deleteSerial(); }); });
    // The text is cleared only when the serial was added, so a refused one stays in the box to be
    // corrected.
    connect(ui->SerialAddNew, &QLineEdit::returnPressed, this, [this] {
        act([&] {
            if (logic_->addSerialToStock(ui->SerialAddNew->text()))
                ui->SerialAddNew->clear();
        });
    });
    // The import is handed the working directory of the running program.
    connect(ui->SerialImport, &QPushButton::clicked, this,
            [this] { act([&] { logic_->importSerials(QDir::currentPath()); }); });
    connect(ui->SerialClose, &QPushButton::clicked, serialPanel_, &DropPanel::close);

    // The panel closes and the cursor moves to the quantity only on Done; after any other result
    // the search text and the list stay for another choice.
    connect(ui->AccountGrid, &QTableView::doubleClicked, this, [this] {
        act([&] {
            if (logic_->addChosenAccount() == SalesInvoice::Result::Done) {
                ui->AccountSearch->clear();
                accountPanel_->close();
                ui->DBGrid1->setFocus();
                focusQtyColumn();
            }
        });
    });

    // A search step that fails is reported by signal, outside any handler; finish() is then run
    // under guarded(), the same way flushItemSearch runs it.
    connect(&logic_->itemSearch, &SteppedSearch::failed, this, [this] { guarded([this] { logic_->itemSearch.finish(); }); });
    // Starting a running timer restarts it, so the item list is filtered once typing rests. Typing
    // "abc" faster than the pause gives one search for "abc", not three.
    itemSearchPause_ = new QTimer(this);
    itemSearchPause_->setSingleShot(true);
    // Qt's default coarse timer may be off by some percent; the precise type keeps the pause even.
    itemSearchPause_->setTimerType(Qt::PreciseTimer);
    itemSearchPause_->setInterval(ItemSearchPauseMs);
    connect(itemSearchPause_, &QTimer::timeout, this, &TSales::filterItemList);
    connect(ui->ItemSearch, &QLineEdit::textEdited, this, [this] {
        if (ui->ItemSearch->text().isEmpty()) {
            // An emptied box does not wait for the pause: the pending search is dropped and the
            // list is brought in line at once.
            itemSearchPause_->stop();
            filterItemList();
        } else {
            itemSearchPause_->start();
        }
    });
    typeAhead(ui->Edit10, *serialPanel_, {440, 240}, &SalesInvoice::filterSerials);
    typeAhead(ui->AccountSearch, *accountPanel_, {440, 240}, &SalesInvoice::filterAccounts);

    // ------------------------------------------------ buttons
    connect(ui->BitBtn2, &QPushButton::clicked, this, &TSales::BitBtn2Click);
    connect(ui->Button1, &QPushButton::clicked, this, &TSales::Button1Click);
    connect(ui->BitBtn10, &QPushButton::clicked, this, &TSales::BitBtn10Click);
    connect(ui->BitBtn3, &QPushButton::clicked, this, &TSales::BitBtn3Click);
    connect(ui->BitBtn1, &QPushButton::clicked, this, &TSales::BitBtn1Click);
    connect(ui->Button2, &QPushButton::clicked, this, &TSales::Button2Click);
    connect(ui->BitBtn13, &QPushButton::clicked, this, &TSales::BitBtn13Click);
    connect(ui->BitBtn17, &QPushButton::clicked, this, &TSales::BitBtn17Click);
    connect(ui->BitBtn18, &QPushButton::clicked, this, &TSales::BitBtn18Click);
    connect(ui->DBsalesmanname, &QPushButton::clicked, this, &TSales::showSalesmanPicker);
    connect(ui->Button4, &QPushButton::clicked, this, &TSales::Button4Click);
    connect(ui->BitBtn20, &QPushButton::clicked, this, &TSales::BitBtn20Click);
    connect(ui->BitBtn5, &QPushButton::clicked, this, &TSales::BitBtn5Click);
    connect(ui->Button5, &QPushButton::clicked, this, &TSales::Button5Click);
    connect(ui->BitBtn6, &QPushButton::clicked, this, &TSales::BitBtn6Click);
    connect(ui->BitBtn4, &QPushButton::clicked, this, &TSales::BitBtn4Click);
    connect(ui->Button3, &QPushButton::clicked, this, &TSales::Button3Click);
    connect(ui->Button6, &QPushButton::clicked, this, &TSales::Button6Click);
    connect(ui->Image3, &QToolButton::clicked, this, &TSales::showSerialEnquiry);
    connect(ui->BitBtn23, &QPushButton::clicked, this, &TSales::BitBtn23Click);
    connect(ui->BitBtn22, &QPushButton::clicked, this, &TSales::BitBtn22Click);
    connect(ui->SpeedButton1, &QPushButton::clicked, this, &TSales::SpeedButton1Click);
    connect(ui->BtnPDF, &QPushButton::clicked, this, &TSales::BtnPDFClick);
    connect(ui->BtrnPDFPrint, &QPushButton::clicked, this, &TSales::BtrnPDFPrintClick);
    connect(ui->BitBtn14, &QPushButton::clicked, this, &TSales::BitBtn14Click);
    connect(ui->Button10, &QPushButton::clicked, this, &TSales::Button10Click);
    connect(ui->BitBtn7, &QPushButton::clicked, this, &TSales::BitBtn7Click);
    connect(ui->BitBtn21, &QPushButton::clicked, this, &TSales::BitBtn21Click);
    ui->GBoxSend->hide();
    // F1 starts a new invoice, F2 saves, F3 opens the customer search, F10 prints and F12 closes.
    // Each key is tied to its button.
    setKeys({{Qt::Key_F1, ui->BitBtn2}, {Qt::Key_F2, ui->Button1}, {Qt::Key_F3, ui->BitBtn10}, {Qt::Key_F10, ui->Button4},
             {Qt::Key_F12, ui->BitBtn3}});
    connect(ui->Image4, &QToolButton::clicked, this, &TSales::Image4Click);

    using Move = SalesInvoice::Move;
    // The four arrows differ only in the direction, which each slot keeps as its own copy.
    for (const auto& [button, to] : {std::pair{ui->NavFirst, Move::First}, std::pair{ui->NavPrior, Move::Prior},
                                     std::pair{ui->NavNext, Move::Next}, std::pair{ui->NavLast, Move::Last}})
        connect(button, &QToolButton::clicked, this, [this, to] { act([&] { logic_->move(to); }); });

    connect(ui->ChkSales, &QCheckBox::toggled, this, [this](bool on) {
        costShown_ = on;
        ui->CostPrice->setVisible(on);
        ui->CostPriceCaption->setVisible(on);
    });

    // ------------------------------------------------ header
    for (const HeaderBox& b : headerBoxes) {
        if (!b.editable)
            continue;
        QLineEdit* e = ui.get()->*b.box;
        const QString field = QString::fromLatin1(b.field);
        // editingFinished also comes when the box merely loses the focus; storeHeaderBox sorts out
        // the boxes the user did not change.
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] { storeHeaderBox(e, field); });
    }
    connect(ui->DBCostumer_Name, &QLineEdit::returnPressed, ui->ItemSearch, [this] { ui->ItemSearch->setFocus(); });
    // An empty box is no amount; letters are refused in words.
    auto amount = [](QLineEdit* box) { return TypedInput::number(FieldType::Float, box->text()).toDouble(); };
    // The text is turned into a number inside act(), so a text that is refused ends there and
    // setDiscount is not reached.
    connect(ui->DBotherdiscount, &QLineEdit::returnPressed, this,
            [this, amount] { act([&] { logic_->setDiscount(amount(ui->DBotherdiscount)); }); });
    connect(ui->DBroundoff, &QLineEdit::returnPressed, this,
            [this, amount] { act([&] { logic_->setRoundOff(amount(ui->DBroundoff)); }); });
    // Dates are stored when the user leaves the box or presses Enter, not on each digit, so
    // half-typed dates do not reach the invoice.
    connect(ui->DBDate, &QDateEdit::editingFinished, this, [this] { act([&] { logic_->setDate(ui->DBDate->date()); }); });
    connect(ui->DBDueDate, &QDateEdit::editingFinished, this,
            [this] { act([&] { logic_->setDueDate(ui->DBDueDate->date()); }); });
    showChoice(ui->DBCash, &ds.header, QStringLiteral("Cash"));
    showChoice(ui->DBNonTaxInv, &ds.header, QStringLiteral("NonTaxInv"));
    // activated comes only from a choice by the user, so showing another invoice's value does not
    // write it back. The position in the list is itself the value passed on, so the order of the
    // entries in the form matters.
    connect(ui->DBCash, &QComboBox::activated, this, [this](int i) { act([&] { logic_->setPaymentKind(i); }); });
    connect(ui->DBNonTaxInv, &QComboBox::activated, this, [this](int i) { act([&] { logic_->setVatType(i); }); });

    // ------------------------------------------------ search boxes
    connect(ui->ItemSearch, &QLineEdit::returnPressed, this, [this] { addScanned(ui->ItemSearch->text()); });
    connect(ui->Edit10, &QLineEdit::returnPressed, this, &TSales::Edit10KeyPress);
    connect(ui->LineSearch, &QLineEdit::returnPressed, this,
            [this] { act([&] { logic_->findLine(ui->LineSearch->text()); }); });
    connect(ui->InvoiceNo, &QLineEdit::returnPressed, this,
            [this] { act([&] { logic_->findInvoice(ui->InvoiceNo->text()); }); });
    connect(ui->OrderNo, &QLineEdit::returnPressed, this, [this] { act([&] { logic_->findOrder(ui->OrderNo->text()); }); });
    // Box number and remarks belong to the current line; storeHeaderBox recognises the two boxes
    // and sends them to storeLineText instead of the header.
    connect(ui->DBBoxNo, &QLineEdit::editingFinished, this, [this] { storeHeaderBox(ui->DBBoxNo, QStringLiteral("BoxNo")); });
    connect(ui->DBRemarks, &QLineEdit::editingFinished, this,
            [this] { storeHeaderBox(ui->DBRemarks, QStringLiteral("Remarks")); });

    refresh();
}

// Typing in a search box filters the panel's list and drops it under the
// box; an emptied box closes it.
void TSales::typeAhead(QLineEdit* box, DropPanel& panel, QSize size, bool (SalesInvoice::*filter)(const QString&))
{
    // The filter's answer decides whether the panel is dropped or closed. The panel is kept by
    // reference and has to live as long as the box.
    connect(box, &QLineEdit::textEdited, this, [this, box, &panel, size, filter] {
        guarded([&] {
            if ((logic_.get()->*filter)(box->text()))
                panel.dropUnder(size);
            else
                panel.close();
        });
    });
}

// Reached from the pause timer, from an emptied search box and from flushItemSearch. The logic's
// answer decides whether the panel shows.
void TSales::filterItemList()
{
    guarded([&] {
        if (logic_->filterItems(ui->ItemSearch->text()))
            itemPanel_->dropUnder({560, 260});
        else
            itemPanel_->close();
    });
}

// What acts on the item list's row sees the list of what is typed now.
void TSales::flushItemSearch()
{
    // Example: "abc" is typed and Down pressed before the pause is over. Without this the cursor
    // would enter the list of the text before it, and Enter could add the wrong item.
    if (itemSearchPause_ && itemSearchPause_->isActive()) {
        itemSearchPause_->stop();
        filterItemList();
    }
    // The list is filled in steps, so a search already started also has to be completed before its
    // rows are used.
    guarded([&] { logic_->itemSearch.finish(); });
}

// ------------------------------------------------------------ display

void TSales::refresh()
{
    // Paints the whole window from the datasets and writes nothing to them, so it can be called at
    // any time. Without an open invoice the dates and the salesman fall back to empty values and
    // the quantity to 0.
    Dataset& h = books().header;
    const bool live = h.isActive() && !h.isEmpty();
    QList<DocumentBox> boxes;
    for (const HeaderBox& b : headerBoxes)
        boxes.append({ui.get()->*b.box, b.field, b.editable, b.money});
    showDocumentBoxes(boxes, h);
    for (const auto& [box, field] : {std::pair{ui->DBDate, "Date"}, std::pair{ui->DBDueDate, "DueDate"}}) {
        // setDate sends change signals; the blocker holds them back while the window itself fills
        // the box.
        const QSignalBlocker quiet(box);
        const QDate d = live ? h.field(QString::fromLatin1(field)).asDate() : QDate();
        // A date box shows its special text, the blank set in bind(), only while it stands on its
        // minimum date. An invalid date is therefore shown as that minimum.
        box->setDate(d.isValid() ? d : box->minimumDate());
    }
    auto* salesman = ui->DBsalesmanname;
    const QString name = live ? h.field(QStringLiteral("salesmanname")).asString() : QString();
    // The salesman is shown on a button, which would have nothing to read on it without a name;
    // hence the words in place of an empty text.
    salesman->setText(name.isEmpty() ? QStringLiteral("(none)") : name);
    if (live)
        ui->DBNet_Amount->setToolTip(QStringLiteral("Profit is ") + plain(h.field(QStringLiteral("profit")).value()));
    // The line rule writes the label only when a line is stored; an invoice
    // moved to, found or emptied shows its own total as well.
    ui->qty->setText(plain(live ? num(h.field(QStringLiteral("TotalQty")).value()) : 0.0));
    Dataset& lines = books().lines;
    // Only a line at rest counts as a line here. While one is being edited or inserted its fields
    // are not read into the two boxes.
    const bool line = lines.isActive() && !lines.isEmpty() && lines.state() == DatasetState::Browse;
    for (const auto& [e, field] : {std::pair{ui->DBBoxNo, "BoxNo"}, std::pair{ui->DBRemarks, "Remarks"}}) {
        if (line)
            limitToField(e, lines.field(QString::fromLatin1(field)));
        // A box the user is typing in is left alone, or a refresh arriving meanwhile would wipe
        // the unfinished text.
        if (!e->hasFocus())
            e->setText(line ? lines.field(QString::fromLatin1(field)).asString() : QString());
    }
    refreshItemBox();
    applyState();
}

// The item of the current line, read from the whole item table.
void TSales::refreshItemBox()
{
    const std::optional<QVariantList> item = logic_->currentLineItem();
    // The labels stand in the order of the values currentLineItem returns: value 1 is the stock
    // quantity, 2 and 3 are the prices, the rest plain text. A change in that order has to be made
    // in both places. Without an item the six labels are emptied.
    QLabel* const labels[] = {ui->ItemBarcode, ui->StockQty, ui->SalesPrice, ui->CostPrice, ui->Location, ui->Sub1};
    for (int i = 0; i < 6; ++i) {
        QString text;
        if (item) {
            const QVariant v = item->at(i);
            text = (i >= 2 && i <= 3) ? money(v) : (i == 1 ? plain(v) : v.toString());
        }
        labels[i]->setText(text);
    }
}

// Sets what may be used from two separate answers of the logic: the edit button follows posted(),
// the changing controls follow editable(). It runs at the end of refresh(), so a handler that
// changes the invoice's state need not touch the buttons.
void TSales::applyState()
{
    const bool posted = logic_->posted();
    const bool open = logic_->editable();
    for (QWidget* w : std::initializer_list<QWidget*>{ui->Button2, ui->Button1, ui->BitBtn17, ui->BitBtn1, ui->BitBtn10})
        w->setEnabled(open);
    ui->GroupBox1->setEnabled(open);
    ui->StoreList->setEnabled(open);
    ui->DBPaid->setEnabled(open);
    ui->DBoutstanding->setEnabled(open);
    // Read-only instead of disabled, so the amount on a closed invoice can still be selected and
    // copied.
    ui->DBotherdiscount->setReadOnly(!open);
    ui->DBroundoff->setReadOnly(!open);
    ui->DBNonTaxInv->setEnabled(open);
    ui->BitBtn4->setEnabled(open);
    ui->BitBtn6->setEnabled(open);
    // Importing also needs somebody registered to answer the request; without one the button stays
    // grey instead of doing nothing when clicked.
    ui->BitBtn18->setEnabled(open && WindowRequests::answered<ImportQuotation>());
    ui->Button5->setEnabled(posted);
}

// ------------------------------------------------------------ showing, closing

Screen::MenuOpening TSales::fromMainMenu()
{
    // The print ticks are set to their defaults when the window is opened from the menu.
    // showInvoice, used when another window asks for an invoice, leaves them as they are.
    guarded([&] {
        const InvoicePrintOptions defaults = salesInvoicePrintDefaults(sdata());
        ui->CheckBox2->setChecked(defaults.printItemCode);
        ui->CheckBox4->setChecked(defaults.preview);
        ui->ChkSales->setChecked(true);
    });
    return DocumentScreen::fromMainMenu();
}

// A spontaneous show event comes from the window system, for instance when a minimised window is
// restored. It must not read the lists again or move the cursor, so only shows made by the program
// do the work.
void TSales::showEvent(QShowEvent* event)
{
    // The lists first: the rights and the first look of the window need them.
    if (!event->spontaneous())
        guarded([&] { logic_->openScreenLists(); });
    DocumentScreen::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

// Applies rights and company settings. It runs at each show made by the program, not once in the
// constructor, so the controls follow the session and settings in force at that moment.
void TSales::FormShow()
{
    guarded([&] {
        // The same right is tested again in startSalesInvoiceEdit, so hiding the button is a
        // matter of display and not the only check.
        ui->Button5->setVisible(Session::hasRight(QStringLiteral("sedit")));
        const bool cost = Session::hasRight(QStringLiteral("pprice"));
        ui->CostPrice->setVisible(cost);
        ui->CostPriceCaption->setVisible(cost);
        // The round-off box is shown only for company setting 2; the field itself stays bound
        // either way.
        const bool roundOff = currentValue(sdata().Company, QStringLiteral("roundofftype")).toInt() == 2;
        ui->DBroundoff->setVisible(roundOff);
        ui->DBroundoffCaption->setVisible(roundOff);
        QList<DatasetModel::Column> columns = linesModel_->columns();
        columns[ColPrice].readOnly = Session::hasRight(QStringLiteral("SalesPricesChanging"));
        linesModel_->setColumns(columns);

        // The store list of "Change Store".
        ui->StoreList->clear();
        // The store's code travels with the name as item data, and BitBtn17Click reads it from
        // there. The list was emptied just before, since a second show would otherwise list each
        // store twice.
        for (const auto& [code, name] : logic_->stores())
            ui->StoreList->addItem(name, code);
    });
    // The cursor waits in the search box, so the first scan needs no click.
    ui->ItemSearch->setFocus();
}

// The close button of the window and close() from BitBtn3Click both end here. When FormClose
// refuses, the event is ignored and the window stays open.
void TSales::closeEvent(QCloseEvent* event)
{
    if (!FormClose()) {
        event->ignore();
        return;
    }
    Screen::closeEvent(event);
}

// Asks the logic whether the window may close, which can include saving the invoice. Returns false
// to keep it open.
bool TSales::FormClose()
{
    SalesInvoice::Closing closing;
    act([&] { closing = logic_->close(); });
    // Printing comes before the test for closing, so an invoice saved on the way out is printed
    // even if the window then stays open.
    if (closing.saved.print)
        Button4Click();
    if (!closing.canClose)
        return false;
    // The panels and the typed password are put away only once closing is certain; a refused close
    // leaves the window as the user had it.
    for (DropPanel* p : {customerPanel_, itemPanel_, serialPanel_, accountPanel_})
        p->close();
    hidePasswordBox();
    return true;
}

// ------------------------------------------------------------ keys

void TSales::keyPressEvent(QKeyEvent* event)
{
    // Esc steps back inside the window (the panels, the line grid); it never
    // closes it, and Enter presses no button.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->ignore();
        return;
    }
    Screen::keyPressEvent(event);
}

// Sees a key before the control it is meant for; true swallows it, false lets the control have it.
// The order of the tests matters: general document keys first, then the scanner, then an open cell
// editor, and only then the keys of single controls.
bool TSales::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;  // no grid deletes a row by the keyboard
    // An answer given here is final, even a false one; only no answer at all lets the tests below
    // run.
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    // The keys of a scanner arrive like typing. With the line grid waiting on the quantity column,
    // a complete code is taken as a new item and not as a quantity.
    if (const auto code = scans_.keyPress(ui->DBGrid1, SalesInvoice::ColQty, receiver, key)) {
        addScanned(*code);
        return true;
    }
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    // The receiver is a widget inside the grid, such as a cell editor, and not the grid itself.
    if (enter && receiver != ui->DBGrid1 && ui->DBGrid1->isAncestorOf(receiver)) {
        // Enter in a cell being typed into: the value goes to the line and
        // the grid moves on, with one key.
        commitCellEditor(ui->DBGrid1, receiver);
        // The value was committed just before, so the logic decides the next cell from the new
        // value; the last argument tells it that the cell was typed into.
        gridEnter(key->modifiers() & Qt::ShiftModifier, true);
        return true;
    }
    if (receiver == ui->DBGrid1)
        return linesKey(key);
    if (receiver == ui->ItemSearch) {
        // Down enters the item list only when something is typed. The pending search is completed
        // first, so the cursor lands in the list of the present text.
        if (k == Qt::Key_Down && !ui->ItemSearch->text().isEmpty()) {
            flushItemSearch();
            ui->DBGrid5->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == ui->DBGrid5) {
        if (enter) {
            DBGrid5DblClick();
            return true;
        }
        if (k == Qt::Key_Escape) {
            itemPanel_->close();
            ui->ItemSearch->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == ui->CustomerName || receiver == ui->CustomerMobile) {
        if (k == Qt::Key_Down) {
            ui->DBGrid3->setFocus();
            return true;
        }
        if (receiver == ui->CustomerName && k == Qt::Key_Escape) {
            customerPanel_->close();
            ui->ItemSearch->setFocus();
            return true;
        }
        // Up leaves the search for the name box only while the invoice has no customer account,
        // its Costumer_Id being 0 or empty. The name can then be typed by hand.
        if (receiver == ui->CustomerName && k == Qt::Key_Up
            && currentValue(books().header, QStringLiteral("Costumer_Id")).toLongLong() == 0) {
            customerPanel_->close();
            ui->DBCostumer_Name->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == ui->DBGrid3 && enter) {
        DBGrid3DblClick();
        return true;
    }
    if (receiver == ui->AccountSearch && k == Qt::Key_Down) {
        ui->AccountGrid->setFocus();
        return true;
    }
    return false;
}

// A code scanned into the search box, or into the line grid while the
// cursor waited on the last line's quantity.
void TSales::addScanned(const QString& code)
{
    // The Enter that brought the code may come while the pause timer still runs. Left running, it
    // would filter the list again after the code has been dealt with.
    itemSearchPause_->stop();
    act([&] {
        if (code.isEmpty())
            return;
        // The box is emptied and the list closed whatever the result, ready for the next scan;
        // only a line really added moves the cursor to its quantity.
        const auto added = logic_->addByBarcode(code);
        ui->ItemSearch->clear();
        itemPanel_->close();
        if (added == SalesInvoice::Result::Done)
            focusQtyColumn();
    });
}

// Keys of the line grid.
bool TSales::linesKey(QKeyEvent* key)
{
    switch (key->key()) {
    // Swallows Down on the last line. With 3 lines the check is row >= 2, so rows 0 and 1 still
    // move on; with no lines the key is swallowed as well.
    case Qt::Key_Down: {
        // The grid never appends an empty line.
        const Dataset& d = books().lines;
        return d.isEmpty() || ui->DBGrid1->currentIndex().row() >= d.recordCount() - 1;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        gridEnter(key->modifiers() & Qt::ShiftModifier);
        return true;
    case Qt::Key_Escape:
        // Esc finishes the line and hands over to the search box, the quick way from a corrected
        // quantity to the next scan.
        act([&] { logic_->storeLine(); });
        ui->ItemSearch->clear();
        ui->ItemSearch->setFocus();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
        // The line is stored before the cursor moves sideways; false then lets the grid make the
        // move itself.
        guarded([&] { logic_->storeLine(); });
        return false;
    default:
        return false;
    }
}

// Enter in the line grid: the logic says where the grid goes next, or
// that the line is done and the item search box takes the next scan.
void TSales::gridEnter(bool backwards, bool typed)
{
    auto* lines = ui->DBGrid1;
    // The focus may still be in the cell editor just committed; the grid has to own it before the
    // cursor is moved.
    lines->setFocus();
    const QModelIndex at = lines->currentIndex();
    if (!at.isValid())
        return;
    // Starts as the present cell, so if the logic fails inside act() the cursor simply stays where
    // it is.
    SalesInvoice::GridMove move{at.row(), at.column()};
    act([&] { move = logic_->gridEnter(at.row(), at.column(), backwards, typed); });
    // Asking for the store does not end the move: once the picker is closed, the cursor still goes
    // where the logic said.
    if (move.askStore)
        showStorePicker();
    if (move.itemSearch) {
        ui->ItemSearch->clear();
        ui->ItemSearch->setFocus();
        return;
    }
    lines->setCurrentIndex(lines->model()->index(move.row, move.column));
}

void TSales::focusQtyColumn()
{
    auto* lines = ui->DBGrid1;
    Dataset& d = books().lines;
    if (d.isEmpty())
        return;
    lines->setFocus();
    // The record number is used as the row, counted from 0; a negative one, when no record is
    // current, is taken as the first row.
    lines->setCurrentIndex(lines->model()->index(qMax(0, d.recNo()), ColQty));
}

void TSales::storeHeaderBox(QLineEdit* box, const QString& field)
{
    // Qt marks a box as modified by typing and resets the mark on setText, so merely tabbing
    // through a box stores nothing.
    if (!box->isModified())
        return;
    // Cleared before storing: a message shown while storing takes the focus and can send
    // editingFinished again, which would store the same text twice.
    box->setModified(false);
    act([&] {
        if (box == ui->DBBoxNo || box == ui->DBRemarks)
            logic_->storeLineText(field, box->text());
        else
            logic_->storeHeaderText(field, box->text());
    });
}

// ------------------------------------------------------------ handlers

void TSales::BitBtn2Click()
{
    act([&] {
        if (logic_->newInvoice() == SalesInvoice::NewInvoice::Created) {
            auto* stores = ui->StoreList;
            if (stores->count() > 0)
                stores->setCurrentIndex(0);
            // The window follows the logic only when control comes back to it, so saving is made
            // available here without waiting for that.
            ui->Button1->setEnabled(true);
            // The new invoice has its customer list read already.
            dropCustomerPanel();
        }
    });
}

void TSales::Button1Click()
{
    // Stays at its defaults when saving fails inside act(), and then neither printing nor a new
    // invoice follows.
    SalesSaveOutcome out;
    act([&] { out = logic_->save(); });
    // The order matters: printing works on the current invoice, so it has to come before a new one
    // takes its place.
    if (out.print)
        Button4Click();
    if (out.newInvoice)
        BitBtn2Click();
}

void TSales::BitBtn10Click()
{
    act([&] {
        if (logic_->openCustomerSearch())
            dropCustomerPanel();
    });
}

void TSales::dropCustomerPanel()
{
    customerPanel_->dropUnder({640, 300}, ui->DBCostumer_Name);
    // Emptying the boxes does not filter, since the filters follow typing only; the list just read
    // stays as it is.
    ui->CustomerName->clear();
    ui->CustomerMobile->clear();
    ui->CustomerName->setFocus();
}

void TSales::BitBtn3Click()
{
    close();
}

void TSales::BitBtn1Click()
{
    act([&] { logic_->switchToCash(); });
}

void TSales::Button2Click()
{
    act([&] { logic_->deleteLine(); });
}

void TSales::BitBtn13Click()
{
    act([&] { logic_->showAllInvoices(); });
}

void TSales::BitBtn17Click()
{
    auto* stores = ui->StoreList;
    // No store is selected, for example when the list is empty, so there is nothing to change to.
    if (stores->currentIndex() < 0)
        return;
    act([&] { logic_->changeStore(stores->currentData().toLongLong(), stores->currentText()); });
}

void TSales::DBGrid3DblClick()
{
    act([&] {
        // Without a choice the panel stays open. The same handler serves the double-click, Enter
        // in the list and a customer just created.
        if (!logic_->chooseCustomer())
            return;
        ui->ItemSearch->clear();
        customerPanel_->close();
        ui->ItemSearch->setFocus();
    });
}

void TSales::DBGrid5DblClick()
{
    // The double-click or Enter may come while a search is still pending; the row taken has to
    // belong to the text now in the box.
    flushItemSearch();
    const Dataset& items = logic_->itemChoices;
    if (!items.isActive() || items.isEmpty())
        return;
    act([&] {
        const auto added = logic_->addChosenItem();
        itemPanel_->close();
        // The panel is closed in each case. A refused item sends the cursor to the serial box,
        // where a serial number can be given instead.
        if (added == SalesInvoice::Result::Done)
            focusQtyColumn();
        else if (added == SalesInvoice::Result::Refused)
            ui->Edit10->setFocus();
    });
}

void TSales::Image4Click()
{
    auto* hidden = ui->Edit11;
    act([&] { logic_->addSerialToLine(hidden->text()); });
    hidden->clear();
}

void TSales::Edit10KeyPress()
{
    auto* serial = ui->Edit10;
    // The boxes are emptied whether or not the serial was taken, so the next scan does not run on
    // from the last one.
    act([&] { logic_->addSerial(serial->text()); });
    serial->clear();
    ui->Edit11->clear();
    ui->ItemSearch->clear();
}

void TSales::showInvoice()
{
    ui->ChkSales->setChecked(true);
    show();
    raise();
    activateWindow();
}

void TSales::Button4Click()
{
    // The ticks are read before printing, because they are set back to the defaults further down.
    const InvoicePrintOptions options = printOptions();
    InvoicePrintResult result = InvoicePrintResult::Nothing;
    act([&] {
        result = taxFree() ? printTaxFreeSalesInvoice(sdata(), options, prompter(), printOutput(), printTarget(), this)
                           : printSalesInvoice(sdata(), InvoiceLayout::current(sdata()), options, prompter(),
                                               printOutput(), printTarget(), this);
    });
    // An invoice not yet posted stops before anything is read or reset; the
    // tax-free book keeps its boxes as they are.
    if (result == InvoicePrintResult::NotSaved || taxFree())
        return;
    if (InvoiceLayout::current(sdata()) == 8)
        ui->GBoxSend->hide();
    // A tick changed for one invoice does not carry over to the next print.
    const InvoicePrintOptions defaults = salesInvoicePrintDefaults(sdata());
    ui->CheckBox2->setChecked(defaults.printItemCode);
    ui->CheckBox4->setChecked(defaults.preview);
}

void TSales::BitBtn20Click()
{
    act([&] { printSalesNote(sdata(), SalesNote::Delivery, printOutput(), printTarget(), this); });
}

void TSales::BitBtn5Click()
{
    act([&] { printSalesNote(sdata(), SalesNote::StockIssuing, printOutput(), printTarget(), this); });
}

void TSales::Button5Click()
{
    SalesEditStart start = SalesEditStart::Nothing;
    act([&] { start = logic_->startEdit(); });
    // The password box opens only for AskPassword; in the other case there is nothing to confirm,
    // and a message, if due, has been shown.
    if (start != SalesEditStart::AskPassword)
        return;
    // Just above the button.
    QWidget* box = ui->PasswordBox;
    box->adjustSize();
    box->resize(qMax(box->width(), 320), box->height());
    const QPoint at = ui->Button5->mapTo(this, QPoint(0, 0));
    // Keeps the box inside the window. With a window 1000 wide, a box 320 wide and the button at
    // 900, the box goes to 680. With the button at height 40 and a box 100 high, 40 - 100 - 4 is
    // below zero, so the box goes to 0.
    box->move(qBound(0, at.x(), width() - box->width()), qMax(0, at.y() - box->height() - 4));
    passwordBox_->open();
    ui->PasswordEdit->clear();
    ui->PasswordEdit->setFocus();
}

void TSales::Button11Click()
{
    // The un-posting compares the password typed into this box, nothing else.
    const QString typed = ui->PasswordEdit->text();
    // The text was copied on the line before, since hiding the box also empties it. Hidden first,
    // the box does not stand over the questions and messages of the un-posting.
    hidePasswordBox();
    act([&] { logic_->unpost(typed); });
    // Painted at once and after any outcome, without waiting for the window's queued refresh.
    refresh();
}

void TSales::Button12Click()
{
    hidePasswordBox();
}

void TSales::hidePasswordBox()
{
    // The password is wiped on every way through here, so reopening the box or closing the window
    // does not leave it behind.
    ui->PasswordEdit->clear();
    passwordBox_->close();
}

void TSales::BitBtn6Click()
{
    act([&] { logic_->deleteAll(); });
    refresh();
}

void TSales::Label44Click()
{
    flushItemSearch();
    SalesLinesResult result = SalesLinesResult::Stopped;
    act([&] { result = logic_->replaceWithChosenItem(); });
    // Only a replaced item closes the list; after a refusal or a cancelled question it stays open
    // for another choice.
    if (result != SalesLinesResult::Done)
        return;
    itemPanel_->close();
    focusQtyColumn();
}

void TSales::BitBtn4Click()
{
    if (!logic_->canCreateItem())
        return;
    DataModule& dm = sdata();
    const SalesBook book = logic_->book();
    // The function keeps the book and not the window, so the new item goes to the book this window
    // belongs to.
    newItemFor(
        *this, [&dm, book](const NewItemLine& item) { return SalesPickedLines::addNewItem(dm, book, item); },
        {&books().lines});
}

void TSales::Button3Click()
{
    stockEnquiryFor(currentValue(books().lines, QStringLiteral("barcode")).toString());
}

void TSales::BitBtn23Click()
{
    bringUpOver(invoiceType(), *this);
}

void TSales::showStorePicker()
{
    if (!logic_->editable() || !logic_->hasLines())
        return;
    TStores& picker = stores();
    bool ready = false;
    // The current line is stored before the picker opens. If that fails, the flag stays false and
    // no store can be picked for a half-entered line.
    act([&] {
        logic_->storeLine();
        ready = true;
    });
    if (!ready)
        return;
    DataModule& dm = sdata();
    const SalesBook book = logic_->book();
    // The name tells the picker which invoice screen is asking; the function writes the chosen
    // store into the line of this window's own book.
    picker.pickFor(taxFree() ? QStringLiteral("SalNT") : QStringLiteral("Sal"),
                   currentValue(books().lines, QStringLiteral("barcode")).toString(),
                   [&dm, book](const StoreChoice& store) { return SalesPickedLines::takeStore(dm, book, store); });
    keepOver(picker, *this);
    // Runs until the picker is closed, so the refresh after it already shows the store taken.
    picker.exec();
    refresh();
}

void TSales::showGridMenu(const QPoint& at)
{
    if (!logic_->editable())
        return;  // no pop-up menu on a posted invoice
    QMenu menu(this);
    menu.addAction(QStringLiteral("Delete Item"), this, &TSales::Button2Click);
    menu.addAction(QStringLiteral("Select Store"), this, &TSales::showStorePicker);
    menu.addAction(QStringLiteral("Cost Center"), this, &TSales::showCostCenterPicker);
    // For a scrolling view Qt gives the click position relative to the viewport, not the grid with
    // its headers, so the viewport does the conversion.
    menu.exec(ui->DBGrid1->viewport()->mapToGlobal(at));
}

InvoicePrintOptions TSales::printOptions() const
{
    // The order follows InvoicePrintOptions: first the item code, then the preview, as
    // fromMainMenu sets the two ticks.
    return {ui->CheckBox2->isChecked(), ui->CheckBox4->isChecked()};
}

void TSales::openFile(const QString& path)
{
    // An empty path means that no file was made, so nothing is opened; otherwise the desktop picks
    // the program for the file type.
    if (!path.isEmpty())
        QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void TSales::BitBtn22Click()
{
    QWidget* box = ui->GBoxSend;
    // The button works as a switch: a second click closes the send box without asking the logic
    // again.
    if (box->isVisible()) {
        box->hide();
        return;
    }
    bool open = false;
    act([&] { open = SalesInvoiceSend(sdata(), prompter()).maySend(); });
    if (!open)
        return;
    // Just above the button.
    box->adjustSize();
    const QPoint at = ui->BitBtn22->mapTo(this, QPoint(0, 0));
    // The same placing as the password box: above the button, and pushed back inside the window at
    // the left, right and top edges.
    box->move(qBound(0, at.x(), width() - box->width()), qMax(0, at.y() - box->height() - 4));
    box->show();
    box->raise();
}

void TSales::SpeedButton1Click()
{
    ui->GBoxSend->hide();
}

void TSales::BtnPDFClick()
{
    bool written = false;
    act([&] { written = SalesInvoiceSend(sdata(), prompter()).savePdf(printOptions()); });
    // The box closes only after a file was written, so the user can choose another way of sending
    // if it was not.
    if (written)
        ui->GBoxSend->hide();
}

void TSales::BtrnPDFPrintClick()
{
    QString file;
    bool closePanel = false;
    act([&] { file = SalesInvoiceSend(sdata(), prompter()).pdfToPrint(printOptions(), closePanel); });
    // Whether the box closes is answered separately from the file, so the two are handled one by
    // one; an empty file name opens nothing.
    if (closePanel)
        ui->GBoxSend->hide();
    openFile(file);
}

void TSales::BitBtn14Click()
{
    // Qt stacks override cursors, so each one set needs its restore. An early return between the
    // two would leave the waiting cursor on the whole program.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    act([&] { SalesInvoiceSend(sdata(), prompter()).email(printOptions(), emailSender()); });
    QApplication::restoreOverrideCursor();
}

void TSales::Button10Click()
{
    bool queued = false;
    act([&] { queued = SalesInvoiceSend(sdata(), prompter()).queueWhatsApp(printOptions()); });
    if (queued)
        ui->GBoxSend->hide();
}

void TSales::BitBtn7Click()
{
    QString file;
    act([&] { file = SalesInvoiceSend(sdata(), prompter()).invoiceWorkbook(); });
    openFile(file);
}

void TSales::BitBtn21Click()
{
    QString file;
    act([&] { file = SalesInvoiceSend(sdata(), prompter()).packingListWorkbook(); });
    openFile(file);
}

// The quotation picked is added to the invoice shown, which must still be open.
void TSales::BitBtn18Click()
{
    if (!logic_->editable())
        return;
    // The number is kept from the moment of asking. When the import is done the window stands on
    // this invoice again, even if the current record has moved meanwhile.
    const qint64 invoice = logic_->current();
    WindowRequests::ask(ImportQuotation{logic_->book(), invoice, [this, invoice] {
        act([&] { logic_->standOn(invoice); });
    }});
}
void TSales::Button6Click()
{
    WindowRequests::ask(ShowSalesSearch{});
}
// Both invoice screens open the picker as "Sal"; each writes the centre
// into its own book's current line, so a pick made on the tax-free screen
// never lands on a taxed invoice.
void TSales::showCostCenterPicker()
{
    if (!logic_->editable() || books().lines.isEmpty())
        return;
    TConstCenter& picker = constCenter();
    picker.pickFor(QStringLiteral("Sal"), [this](const CostCentres::Centre& centre) {
        // The result of act() goes back to the picker as its answer to the pick.
        return act([&] { logic_->setLineCostCentre(centre); });
    });
    bringUpOver(picker, *this);
}

// Each invoice screen writes the pick into its own book's invoice, so a
// salesman picked on the tax-free screen never lands on a taxed invoice.
void TSales::showSalesmanPicker()
{
    WindowRequests::ask(PickSalesman{this, [this](qint64 salesmanId) {
        // Stays false when the logic refuses or fails, and that is what the picker is told; the
        // window is painted again in either case.
        bool taken = false;
        act([&] { taken = logic_->setSalesman(salesmanId); });
        refresh();
        return taken;
    }});
}
// The main menu's serial enquiry, on the number typed into the serial box,
// in front of this screen (which stays on top).
void TSales::showSerialEnquiry()
{
    // The command is looked up by name, since the enquiry is registered elsewhere. If it is not
    // registered, or is empty, the button does nothing.
    const auto* command = MainMenu::registeredCommand(QStringLiteral("SerailIMESearch1"));
    if (!command || !*command)
        return;
    (*command)();
    // The command has opened the enquiry by now; it is then brought over this window, and only
    // after that searched with the typed number.
    TSerialImeiSearch& enquiry = serialImeiSearch();
    bringUpOver(enquiry, *this);
    enquiry.retrieve(ui->Edit10->text());
}
void TSales::showNewCustomer()
{
    // The new customer becomes the invoice's; left without saving, the
    // invoice keeps the customer it had.
    if (addNewParty(Parties::Customer))
        DBGrid3DblClick();
}
