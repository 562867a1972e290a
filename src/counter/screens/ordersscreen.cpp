/*
 * Wires the quotation window to one Quotation object that does the work on the data module's
 * shared datasets, and paints the screen back from those datasets. Clicks and keys go through
 * act() or guarded() into the logic; refresh() redraws header, totals and button states, while
 * refreshSide() redraws what belongs to the current line. The logic must exist before bind() runs,
 * because lists and handlers there reach into it. A quotation becomes an invoice either directly,
 * through toInvoice(), or by import: pickFor() sets importFor_, a double click in the list uses
 * it, and hiding the screen or opening it from the menu clears it.
 */
#include "screens/ordersscreen.h"

#include "accountsscreens.h"
#include "counterscreens.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "itemcard.h"
#include "itemscreens.h"
#include "mainmenu.h"
#include "partyscreens.h"
#include "emailsender.h"
#include "quotationinvoice.h"
#include "quotationprint.h"
#include "ruleutil.h"
#include "screens.h"
#include "screens/itemcardscreens.h"
#include "screens/mainwindow.h"
#include "screens/stocksearchscreen.h"
#include "screens/stocktoolscreens.h"
#include "session.h"
#include "stocksearch.h"
#include "stocktools.h"
#include "stores.h"
#include "voucherscreen.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QDesktopServices>
#include <QUrl>
#include <QKeyEvent>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;

// The line grid's columns, in order.
enum LineColumn { ColBarcode, ColName, ColQty, ColPrice, ColBoxNo, ColStore, ColLocation, ColAmount, ColVat, ColWithVat,
                  // This order must match the column list given to setUpLines() in bind():
                  // colouring, hiding, the number columns and the read-only switch in showEvent()
                  // all address columns by these values. A column added in only one of the two
                  // places shifts all that follow. LineColumns stands last and so equals the
                  // count, here 11.
                  ColStockQty, LineColumns };

// A null or unreadable value converts to an invalid QDate and gives an empty cell; 5 March 2024
// reads 05/03/2024.
QString dateText(const QVariant& v)
{
    const QDate d = v.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// Built anew for each conversion, so it carries the user and POSName of that moment. A POSName
// that is no number becomes 0 through toInt().
QuotationStamp stamp()
{
    return {Session::userId(), Session::userName(), currentValue(sdata().CompanyLoc, QStringLiteral("POSName")).toInt()};
}

} // namespace

TOrders::TOrders(QWidget* parent) : DocumentScreen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    // The order counts: bind() hands datasets that live inside the logic to the grids and ends
    // with a refresh(), so both the widgets and the logic have to exist by then.
    logic_ = std::make_unique<Quotation>(sdata(), prompter());
    attach(*logic_);
    bind();
}

TOrders::~TOrders() = default;

void TOrders::bind()
{
    DataModule& dm = sdata();
    // A quantity above the stock on pink, a price below cost on red.
    Dataset& lines = dm.Orders_Details;
    // The grid uses this after bind() has returned, so it captures the data module's dataset and
    // no local value. Both comparisons are strict: Qty 5 with StockQty 3 turns pink, Qty 3 with
    // StockQty 3 stays plain.
    const auto colours = [&lines](const QModelIndex& index, int role) -> QVariant {
        // An empty QVariant leaves the normal look. The row test keeps valueAt() from being asked
        // for a record the dataset does not have.
        if (role != Qt::BackgroundRole || index.row() >= lines.recordCount())
            return {};
        if (index.column() == ColQty
            && num(lines.valueAt(index.row(), QStringLiteral("StockQty"))) < num(lines.valueAt(index.row(), QStringLiteral("Qty"))))
            return QColor(255, 104, 180);  // 11823615 as the system writes it
        // A cost of 12 against a price of 10 paints red; a price equal to cost does not.
        if (index.column() == ColPrice
            && num(lines.valueAt(index.row(), QStringLiteral("P_PRICE"))) > num(lines.valueAt(index.row(), QStringLiteral("Unit_Prince"))))
            return QColor(Qt::red);
        return {};
    };
    // The model is kept because showEvent() changes its price column each time the screen opens.
    linesModel_ = setUpLines(DBGrid1,
                             {
                                 {QStringLiteral("Barcode"), QStringLiteral("Item Code"), 110, {}, true},
                                 {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 140, {}, false},
                                 {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, false},
                                 {QStringLiteral("Unit_Prince"), QStringLiteral("Price"), PriceColumnWidth, moneyText, false},
                                 {QStringLiteral("BoxNo"), QStringLiteral("Box No"), 70, {}, false},
                                 {QStringLiteral("StoreName"), QStringLiteral("StoreName"), 100, {}, true},
                                 {QStringLiteral("Location"), QStringLiteral("Location"), 90, {}, true},
                                 {QStringLiteral("T_Prince"), QStringLiteral("Amount"), MoneyColumnWidth, moneyText, true},
                                 {QStringLiteral("VAT"), QStringLiteral("VAT %"), 50, plainNumber, false},
                                 {QStringLiteral("T_AmountWTax"), QStringLiteral("T- Amount"), MoneyColumnWidth, moneyText, true},
                                 {QStringLiteral("StockQty"), QStringLiteral("StockQty"), QuantityColumnWidth, plainNumber, true},
                             },
                             {.numbers = {ColQty, ColPrice, ColAmount, ColVat, ColWithVat, ColStockQty}, .own = colours});
    // Rows are numbered down the left edge.
    DBGrid1->verticalHeader()->setVisible(true);
    // The check box reports only later changes, so its starting state is applied by hand, once the
    // grid has its columns.
    showDeliveryColumns();

    bindLists();
    bindButtons();

    // ------------------------------------------------ header
    for (QDateEdit* d : {DBdate1, DBRequird_Date})
        d->setSpecialValueText(QStringLiteral(" "));
    // The third value is `editable`. The loop below makes the other boxes read-only and connects
    // no handler to them, so Demand_id and Username are shown but not written from here.
    headerBoxes_ = {
        {DBDemand_id, "Demand_id", false, false},
        {DBCostumer_Name, "Costumer_Name", true, false},
        {DBCostumer_Demand_ID, "Costumer_Demand_ID", true, false},
        {DBAddress, "Address", true, false},
        {DBPhone, "Phone", true, false},
        {DBTrnnumber, "Trnnumber", true, false},
        {DBShipmentAdddress, "ShipmentAdddress", true, false},
        {DBWhatsAppNo, "WhatsAppNo", true, false},
        {DBRemarks, "Remarks", true, false},
        {DBUsername, "Username", false, false},
    };
    // These are filled by refresh() alone; no handler here writes them back to the header.
    totalBoxes_ = {
        {DBT_Amount, "T_Amount", false, true},
        {DBsalestax, "salestax", false, true},
        {DBT_AmountTax, "T_AmountTax", false, true},
        {DBPaid, "Paid", false, true},
        {DBOutstanding, "Outstanding", false, true},
    };
    for (const DocumentBox& b : headerBoxes_) {
        QLineEdit* e = b.box;
        e->setReadOnly(!b.editable);
        if (!b.editable)
            continue;
        // The handler runs long after this loop, so the field name and the box pointer are
        // captured by value; a reference to `b` would dangle.
        const QString field = QString::fromLatin1(b.field);
        connect(e, &QLineEdit::editingFinished, this, [this, e, field] { storeHeaderBox(e, field); });
    }
    // Both dates take the same path as the text boxes, as ISO text such as 2024-03-05, which does
    // not depend on the display format. A date edit also finishes editing when it merely loses the
    // focus, so an unchanged date is stored again.
    connect(DBdate1, &QDateEdit::editingFinished, this, [this] {
        act([&] { logic_->storeHeaderText(QStringLiteral("date1"), DBdate1->date().toString(Qt::ISODate)); });
    });
    connect(DBRequird_Date, &QDateEdit::editingFinished, this, [this] {
        act([&] { logic_->storeHeaderText(QStringLiteral("Requird_Date"), DBRequird_Date->date().toString(Qt::ISODate)); });
    });
    // Follows the dataset rather than the grid, so a move of the current line made by the logic
    // also updates the side display.
    connect(&dm.Orders_Details, &Dataset::currentChanged, this, &TOrders::refreshSide);
    // Comes last because it walks the two box lists filled above.
    refresh();
}

void TOrders::bindLists()
{
    DataModule& dm = sdata();
    listOf(DBGrid7, logic_->itemChoices,
           {{QStringLiteral("Barcode"), QStringLiteral("Item Code"), 120, {}, true},
            {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 230, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("StockQty"), QuantityColumnWidth, plainNumber, true},
            {QStringLiteral("Sales_Price"), QStringLiteral("Sales Price"), 80, moneyText, true}},
           this);
    listOf(DBGrid8, dm.StockSubOrders, {{QStringLiteral("productid"), QStringLiteral("Serial/Imei"), 170, {}, true}}, this);
    listOf(DBGrid9, logic_->serialChoices, {{QStringLiteral("ProductId"), QStringLiteral("Serial"), 170, {}, true}}, this);
    serialPanel_ = new DropPanel(PnlSerial, Edit10);
    lockPanel_ = new DropPanel(GrpBoxLock);
    sendPanel_ = new DropPanel(GroupBoxSend);
    listOf(DBGrid3, logic_->storeStock,
           {{QStringLiteral("storename"), QStringLiteral("Store"), 110, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, true},
            {QStringLiteral("location"), QStringLiteral("Location"), 90, {}, true}},
           this);
    DBGrid3->setToolTip(QStringLiteral("Double Click to change store"));
    listOf(DBGrid5, logic_->customerSales,
           {{QStringLiteral("date"), QStringLiteral("Date"), 80, dateText, true},
            {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, true},
            {QStringLiteral("Unit_Prince"), QStringLiteral("Sales Price"), 80, moneyText, true}},
           this);
    listOf(DBGrid6, logic_->otherQuotations,
           {{QStringLiteral("date"), QStringLiteral("Date"), 80, dateText, true},
            {QStringLiteral("Demand_Main_ID"), QStringLiteral("Ref #"), 50, {}, true},
            {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, true},
            {QStringLiteral("Unit_Prince"), QStringLiteral("Price"), 70, moneyText, true},
            {QStringLiteral("Costumer_Name"), QStringLiteral("Customer Name"), 100, {}, true}},
           this);
    listOf(DBGrid2, dm.Orders_Main,
           {{QStringLiteral("Demand_id"), QStringLiteral("Id"), 50, {}, true},
            {QStringLiteral("date1"), QStringLiteral("Date"), 80, dateText, true},
            {QStringLiteral("Costumer_Name"), QStringLiteral("Customer Name"), 160, {}, true}},
           this);

    // The shared line entry owns the typing and searching in these widgets and calls back here at
    // three points: an item chosen from the list, Enter in a line, and a scanned code. The first
    // and the last answer whether a line was really added.
    enterLines(
        {.codeBox = Edit4, .nameBox = Edit8, .itemPanel = ItemPanel, .itemList = DBGrid7, .lines = DBGrid1,
         .lineData = &dm.Orders_Details, .qtyColumn = ColQty, .handOverColumn = ColAmount},
        {.addChosenItem =
             [this] {
                 // Starts as Stopped, so if act() comes back without the assignment having
                 // happened, the item counts as not added.
                 Quotation::Result added = Quotation::Result::Stopped;
                 act([&] { added = logic_->addChosenItem(); });
                 if (added != Quotation::Result::Done)
                     return false;
                 // The boxes are emptied only after success; otherwise the typed text stays for
                 // another try.
                 Edit4->clear();
                 Edit8->clear();
                 return true;
             },
         .enterLine =
             [this] {
                 // Storing the line can change what the side display shows without a move to
                 // another line, so that display is redrawn explicitly.
                 guarded([&] { logic_->storeLine(); });
                 refreshSide();
             },
         .scanned =
             [this](const QString& code) {
                 // Unlike addByCode(), this leaves Edit4 and the focus alone and only reports the
                 // outcome to the line entry.
                 Quotation::Result added = Quotation::Result::Stopped;
                 act([&] { added = logic_->addByCode(code); });
                 return added == Quotation::Result::Done;
             }});
    // textEdited fires for typing only. The setText() made by a click in the serial list below
    // therefore does not filter again or reopen the panel.
    connect(Edit10, &QLineEdit::textEdited, this, [this](const QString& typed) {
        guarded([&] {
            // The answer of filterSerials() decides whether the panel stands open, so it can open
            // and close again from one keystroke to the next.
            if (logic_->filterSerials(typed))
                serialPanel_->dropUnder({420, 300}, Edit10);
            else
                serialPanel_->close();
        });
    });
    connect(DBGrid9, &QAbstractItemView::clicked, this, [this] {
        Edit10->setText(logic_->serialChoices.field(QStringLiteral("ProductId")).asString());
    });
    connect(DBGrid3, &QAbstractItemView::doubleClicked, this, [this] {
        Dataset& s = logic_->storeStock;
        // A double click can arrive while the list is closed or has no rows; there would be no
        // record to read the three fields from.
        if (!s.isActive() || s.isEmpty())
            return;
        act([&] {
            logic_->takeStore(s.field(QStringLiteral("branchid")).asInteger(), s.field(QStringLiteral("storename")).asString(),
                              s.field(QStringLiteral("location")).asString());
        });
    });
    connect(DBGrid1, &QAbstractItemView::clicked, this, &TOrders::refreshSide);
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TOrders::importChosen);
}

void TOrders::bindButtons()
{
    // Takes a lambda or a member function of this class alike, and serves every button whose
    // handler needs no checked state.
    auto on = [this](QAbstractButton* b, auto fn) { connect(b, &QAbstractButton::clicked, this, fn); };
    on(BitBtn2, [this] { act([&] { logic_->newQuotation(); }); });
    on(Label3, &TOrders::showCustomers);
    on(SpeedButton2, [this] { act([&] { logic_->switchToCash(); }); });
    on(Label44, &TOrders::replaceItem);
    connect(Edit4, &QLineEdit::returnPressed, this, &TOrders::addByCode);
    connect(Edit6, &QLineEdit::returnPressed, this, [this] { act([&] { logic_->findLine(Edit6->text()); }); });
    connect(Edit10, &QLineEdit::returnPressed, this, &TOrders::serialEntered);
    on(Image6, [this] { act([&] { logic_->addSerialToLine(Edit10->text()); }); });
    on(BitBtn21, [this] { act([&] { logic_->deleteSerial(); }); });
    connect(Edit9, &QLineEdit::returnPressed, this, [this] {
        // Edit9 is emptied only when act() returns true, so a serial that was not added stays in
        // the box to be corrected.
        if (act([&] { logic_->addSerialToStock(Edit9->text()); }))
            Edit9->clear();
    });
    on(SpeedButton3, [this] { serialPanel_->close(); });
    on(BitBtn5, [this] { act([&] { logic_->deleteLine(); }); });
    on(BitBtn10, [this] { act([&] { logic_->deleteAll(); }); });
    on(BitBtn16, &TOrders::stockSearch);
    on(BitBtn6, [this] {
        // Lines can be brought in only while a quotation is current and not finished; otherwise
        // the click does nothing.
        if (logic_->current() == 0 || logic_->finished())
            return;
        orderFromFile().showFor(QStringLiteral("Ord"));
        // This window stays on top of others, so the other screen would open behind it unless it
        // is brought up over this one.
        bringUpOver(orderFromFile(), *this);
    });
    on(Label17, &TOrders::createItem);
    on(BitBtn22, &TOrders::createItem);
    on(Button1, [this] { act([&] { logic_->vatPlus(); }); });
    on(Button2, [this] { act([&] { logic_->vatMinus(); }); });
    on(BitBtn17, [this] {
        // The store's code travels as the item data that showEvent() put there, its name as the
        // text. With no store chosen these are 0 and an empty string.
        act([&] { logic_->changeStore(DBLookupComboBox1->currentData().toLongLong(), DBLookupComboBox1->currentText()); });
    });
    on(BTnLock, &TOrders::lockClicked);
    on(Button11, &TOrders::unlock);
    connect(Edit11, &QLineEdit::returnPressed, this, &TOrders::unlock);
    on(Button12, [this] {
        Edit11->clear();
        lockPanel_->close();
    });
    connect(DelvieryMode, &QCheckBox::toggled, this, &TOrders::showDeliveryColumns);
    on(BitBtn27, [this] { GroupBox1->setVisible(!GroupBox1->isVisible()); });
    on(SpeedButton4, [this] { act([&] { logic_->refresh(); }); });
    on(Button13, [] {
        // The command is registered elsewhere under this name. It may be missing, or registered
        // but empty; both are tested before the call, and the button then does nothing.
        if (const auto* command = MainMenu::registeredCommand(QStringLiteral("SerailIMESearch1")); command && *command)
            (*command)();
    });
    on(BitBtn15, [this] { act([&] { logic_->markInvoicedAsSent(); }); });
    on(BitBtn1, &QWidget::close);
    setKeys({{Qt::Key_F1, BitBtn2}, {Qt::Key_F2, Label3}, {Qt::Key_F10, BitBtn4}, {Qt::Key_F12, BitBtn1}});
    on(BTNPayment, &TOrders::payment);
    on(BitBtn11, [this] { toInvoice(SalesBook::Taxed); });
    on(SalesInvoiceNT, [this] { toInvoice(SalesBook::TaxFree); });
    on(SpeedButton1, [this] { sendPanel_->close(); });
    on(BitBtn24, [this] {
        // The same button opens and closes the panel, so its state is asked first.
        if (sendPanel_->isOpen())
            sendPanel_->close();
        else
            sendPanel_->dropUnder({360, 70}, BitBtn24);
    });

    // The search box.
    connect(RadioRemaining, &QRadioButton::clicked, this, [this] { act([&] { logic_->showFinished(false); }); });
    connect(RadioFinished, &QRadioButton::clicked, this, [this] { act([&] { logic_->showFinished(true); }); });
    connect(Edit7, &QLineEdit::textEdited, this, [this](const QString& typed) { act([&] { logic_->filterByCustomer(typed); }); });
    connect(Edit5, &QLineEdit::returnPressed, this, [this] { act([&] { logic_->findQuotation(Edit5->text()); }); });
    on(BitBtn3, [this] { act([&] { logic_->deleteQuotation(); }); });

    // Printing and sending.
    on(BitBtn4, &TOrders::print);
    on(BitBtn26, [this] {
        // The header is stored first, because the note is printed from the data module and not
        // from the boxes.
        logic_->storeHeader();
        guarded([&] { printQuotationDeliveryNote(sdata(), CheckBox1->isChecked(), InvoiceOutput::Preview, {}, this); });
    });
    on(BtnPDF, [this] {
        guarded([&] { QuotationSend(sdata(), prompter()).savePdf(CheckBox1->isChecked()); });
        sendPanel_->close();
    });
    on(BitBtn25, [this] { guarded([&] { QuotationSend(sdata(), prompter()).email(CheckBox1->isChecked(), emailSender()); }); });
    on(BitBtn13, [this] { guarded([&] { QuotationSend(sdata(), prompter()).queueWhatsApp(CheckBox1->isChecked()); }); });
    on(BitBtn12, [this] {
        // Stays empty when no workbook comes back, and then nothing is opened.
        QString file;
        guarded([&] { file = QuotationSend(sdata(), prompter()).workbook(); });
        if (!file.isEmpty())
            QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    });
    // "Name on Net" does nothing.
    BitBtn9->setEnabled(false);
}

// ------------------------------------------------------------ display

void TOrders::refresh()
{
    Dataset& h = sdata().Orders_Main;
    // A closed or empty dataset has no row to read, so everything below falls back to blanks.
    const bool live = h.isActive() && !h.isEmpty();
    showDocumentBoxes(headerBoxes_, h);
    showDocumentBoxes(totalBoxes_, h);
    {
        // Loading a row must not look like the user's edit, so both date boxes are silent until
        // this block ends.
        const QSignalBlocker quiet1(DBdate1);
        const QSignalBlocker quiet2(DBRequird_Date);
        // A date edit standing at its minimum date shows its special text, which bind() set to a
        // blank. The minimum date is thus how this screen displays "no date".
        DBdate1->setDate(live ? h.field(QStringLiteral("date1")).asDate() : DBdate1->minimumDate());
        // The required date can be empty even on a live row. setDate() ignores an invalid date, so
        // without the fallback the previous quotation's date would stay on view.
        const QDate due = live ? h.field(QStringLiteral("Requird_Date")).asDate() : QDate();
        DBRequird_Date->setDate(due.isValid() ? due : DBRequird_Date->minimumDate());
    }
    LblStatus->setText(live ? h.field(QStringLiteral("Status")).asString() : QString());
    showState();
}

// The current line's item beside the grid: its stock, prices, stores and
// history.
void TOrders::refreshSide()
{
    guarded([&] {
        // The list holds, in this order, stock, cost, sales price and the text for LblSub1.
        // Without an item every label is emptied, so no figure of an earlier line remains.
        const auto item = logic_->currentLineItem();
        LblStockQty->setText(item ? plainNumber(item->at(0)) : QString());
        // The cost label stays empty for a user without this right, even when the item has a cost.
        const bool cost = Session::hasRight(QStringLiteral("pprice"));
        LblCostPrice->setText(item && cost ? moneyText(item->at(1)) : QString());
        LblSalesPrice->setText(item ? moneyText(item->at(2)) : QString());
        LblSub1->setText(item ? item->at(3).toString() : QString());
        logic_->showLineHistory();
    });
}

void TOrders::showState()
{
    // Whatever edits the quotation needs one that is current and not finished. The lock plays no
    // part in the enabling here; it only changes the button's caption.
    const bool any = logic_->current() != 0;
    const bool finished = logic_->finished();
    const bool locked = logic_->locked();
    // The caption names what the next click will do, not the present state.
    BTnLock->setText(locked ? QStringLiteral("Unlock") : QStringLiteral("lock"));
    BitBtn5->setEnabled(any && !finished);
    BitBtn10->setEnabled(any && !finished);
    DBGrid1->setEnabled(any && !finished);
    for (QWidget* w : std::initializer_list<QWidget*>{DBdate1, DBRequird_Date, DBAddress})
        w->setEnabled(any && !finished);
    BTNPayment->setEnabled(any && logic_->cashCustomer());
    // Only one of the two conversions is offered: the tax-free invoice for a
    // quotation without VAT where the tax-free book is kept.
    const bool ntSystem = currentValue(sdata().Company, QStringLiteral("NTSystem")).toBool();
    const bool noVat = num(currentValue(sdata().Orders_Main, QStringLiteral("salestax"))) == 0;
    // With NTSystem on and a salestax of 0 only SalesInvoiceNT shows. With a salestax of 15, or
    // NTSystem off, only BitBtn11 shows. The two conditions are exact opposites, so one button is
    // always there.
    SalesInvoiceNT->setVisible(ntSystem && noVat);
    BitBtn11->setVisible(!(ntSystem && noVat));
    BitBtn11->setEnabled(any && !finished);
    SalesInvoiceNT->setEnabled(any && !finished);
}

void TOrders::showDeliveryColumns()
{
    // Hiding affects the view only: the fields stay in the dataset, and the column numbers do not
    // shift.
    for (int c : {ColBoxNo, ColStore, ColLocation})
        DBGrid1->setColumnHidden(c, !DelvieryMode->isChecked());
}

void TOrders::storeHeaderBox(QLineEdit* box, const QString& field)
{
    // The flag is set by typing and cleared by setText(). A box the user merely passes through is
    // therefore not written back.
    if (!box->isModified())
        return;
    // Cleared before storing: if a message box takes the focus during act(), editingFinished can
    // fire again, and this stops a second store of the same text.
    box->setModified(false);
    act([&] { logic_->storeHeaderText(field, box->text()); });
}

// ------------------------------------------------------------ showing

Screen::MenuOpening TOrders::fromMainMenu()
{
    // Opened from the menu the screen serves no invoice, so a target left from an earlier import
    // must not be met by a double click.
    importFor_.reset();
    RadioRemaining->setChecked(true);
    return DocumentScreen::fromMainMenu();
}

void TOrders::pickFor(SalesBook book, qint64 invoice, std::function<void()> imported)
{
    // setChecked() does not emit clicked, the signal the radio button's handler listens to, so the
    // open quotations have to be asked for here as well.
    guarded([&] { logic_->showFinished(false); });
    RadioRemaining->setChecked(true);
    // Replaces any earlier target. If the screen is already open, show() changes nothing and the
    // next two calls bring it forward.
    importFor_ = ImportTarget{book, invoice, std::move(imported)};
    GroupBox1->setVisible(true);
    show();
    raise();
    activateWindow();
}

void TOrders::showEvent(QShowEvent* event)
{
    DocumentScreen::showEvent(event);
    // A spontaneous event comes from the window system, for instance on restoring a minimised
    // window. Skipping it keeps the choices the user made since opening, such as CheckBox1.
    if (event->spontaneous())
        return;
    guarded([&] {
        DataModule& dm = sdata();
        // Closing before opening makes the dataset read its rows again; serials may have changed
        // while the screen was away.
        dm.StockSubOrders.close();
        dm.StockSubOrders.open();
        DBGrid3->setVisible(currentValue(dm.Company, QStringLiteral("stores")).toBool());
        // The list is changed as a local value, so it reaches the grid only through setColumns()
        // below.
        QList<DatasetModel::Column> columns = linesModel_->columns();
        columns[ColPrice].readOnly = Session::hasRight(QStringLiteral("SalesPricesChanging"));
        linesModel_->setColumns(columns);
        CheckBox1->setChecked(quotationItemCodeDefault(dm));
        // Without this every opening would add all the stores once more. The code goes in as item
        // data, where the store change button looks for it.
        DBLookupComboBox1->clear();
        for (const auto& [code, name] : storesByCode(dm))
            DBLookupComboBox1->addItem(name, code);
    });
    // Stands outside the guarded block, so the side display is redrawn even if the loading above
    // broke off.
    refreshSide();
}

// An import not made when the screen closes is given up.
void TOrders::hideEvent(QHideEvent* event)
{
    importFor_.reset();
    DocumentScreen::hideEvent(event);
}

// ------------------------------------------------------------ lines

void TOrders::addByCode()
{
    if (Edit4->text().trimmed().isEmpty())
        return;
    // Enter settles the matter by code, so a name or code search still waiting from the typing is
    // given up first.
    lineEntry().dropPendingSearch();
    Quotation::Result added = Quotation::Result::Stopped;
    act([&] { added = logic_->addByCode(Edit4->text()); });
    // A refused code is cleared like an accepted one, ready for the next; after Stopped the text
    // stays. The panel closes in each case, but the focus goes to the quantity only when there is
    // a new line.
    if (added == Quotation::Result::Refused || added == Quotation::Result::Done)
        Edit4->clear();
    lineEntry().itemPanel().close();
    if (added == Quotation::Result::Done)
        lineEntry().focusQtyColumn();
}

void TOrders::replaceItem()
{
    Quotation::Result done = Quotation::Result::Stopped;
    act([&] { done = logic_->replaceWithChosenItem(); });
    // On any other result the panel stays open, so another item can be picked.
    if (done == Quotation::Result::Done) {
        lineEntry().itemPanel().close();
        lineEntry().focusQtyColumn();
    }
}

void TOrders::serialEntered()
{
    act([&] { logic_->addSerial(Edit10->text()); });
    // Emptied whatever the outcome, so the box is ready for the next serial.
    Edit10->clear();
    serialPanel_->close();
}

// Up, or Down on the last line, deletes a line without item code; the key
// then has done its moving. Any other line lets the grid move as usual.
bool TOrders::leaveLine(Quotation::LineExit exit)
{
    bool dropped = false;
    act([&] { dropped = logic_->leaveLine(exit); });
    // False lets the key go on to the grid, which then moves by itself.
    if (!dropped)
        return false;
    refreshSide();
    // The dataset has already moved to its new current line, and the grid's highlight follows it.
    // recNo() serves directly as the model row, so it counts from 0; a negative value means no
    // line is left to select. The column is kept, or is ColQty when the grid had none.
    const int row = sdata().Orders_Details.recNo();
    const QModelIndex at = DBGrid1->currentIndex();
    if (row >= 0)
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(row, at.isValid() ? at.column() : ColQty));
    return true;
}

// ------------------------------------------------------------ customer, items

void TOrders::showCustomers()
{
    if (!logic_->current())
        return;
    // The customer arrives through this callback, as the id of the picked party; without a pick
    // nothing is changed.
    pickParty(*this, [this](const Parties::Picked& picked) { act([&] { logic_->chooseCustomer(picked.id); }); });
}

void TOrders::createItem()
{
    if (!logic_->current())
        return;
    newItemFor(
        *this,
        [this](const NewItemLine& item) {
            // The answer goes back to the item screen. It stays false when addNewItem() does not
            // finish, and the focus moves only for an item really taken.
            bool taken = false;
            guarded([&] { taken = logic_->addNewItem(item); });
            if (taken)
                lineEntry().focusQtyColumn();
            return taken;
        },
        {&sdata().Orders_Details});
}

void TOrders::stockSearch()
{
    stockEnquiryFor(currentValue(sdata().Orders_Details, QStringLiteral("Barcode")).toString());
}

// ------------------------------------------------------------ printing

void TOrders::print()
{
    logic_->storeHeader();
    QuotationPrint printed;
    guarded([&] { printed = printQuotation(sdata(), CheckBox1->isChecked(), printOutput(), printTarget(), this); });
    // After printing by the workstation's layout the check box returns to its default, dropping a
    // choice made for this print.
    if (printed.byWorkstationLayout)
        CheckBox1->setChecked(quotationItemCodeDefault(sdata()));
}

// ------------------------------------------------------------ lock

void TOrders::lockClicked()
{
    if (!logic_->current())
        return;
    // Locking takes effect at once, but unlocking first asks for the password: this only opens the
    // panel, and unlock() does the rest. The search box is hidden so that it does not stand in the
    // panel's way.
    if (logic_->locked()) {
        GroupBox1->setVisible(false);
        Edit11->clear();
        lockPanel_->dropUnder({260, 90}, BTnLock);
        Edit11->setFocus();
        return;
    }
    act([&] { logic_->lock(); });
}

void TOrders::unlock()
{
    act([&] { logic_->unlock(Edit11->text()); });
    // Box and panel are reset whatever the result, so no password stays on screen; after a wrong
    // one the user presses the lock button again.
    Edit11->clear();
    lockPanel_->close();
}

// ------------------------------------------------------------ into an invoice, payment

void TOrders::toInvoice(SalesBook book)
{
    // The id is held from the start, because the current row may no longer be this quotation after
    // the conversion.
    const qint64 quotation = logic_->current();
    if (!quotation)
        return;
    // The conversion gets only the id and a connection, so header edits have to be stored before
    // it reads them.
    logic_->storeHeader();
    QuotationInvoice conversion(sdata().VaredizovADO, prompter());
    QuotationInvoiceResult result = QuotationInvoiceResult::Stopped;
    guarded([&] { result = conversion.toInvoice(quotation, book, stamp()); });
    // Runs after a failed conversion too, so the screen ends on the quotation it started from.
    guarded([&] { logic_->standOn(quotation); });
    if (result != QuotationInvoiceResult::Done)
        return;
    // The sales invoice screen finds the new invoice where it looks.
    DataModule& dm = sdata();
    const SalesBooks::Datasets ds = SalesBooks::datasetsOf(dm, book);
    // If the sales header is closed there is no position to move, and the new invoice is found
    // when that screen opens its data.
    if (ds.header.isActive())
        guarded([&] { SalesBooks::relocate(dm, ds, conversion.invoice(), SalesBooks::LinesAfter::OpenIfOpenOrFound); });
    prompter().info(QStringLiteral("Sales Invoice has been created"));
    close();
}

// A double click in the list adds the quotation to the invoice that asked.
void TOrders::importChosen()
{
    // Without a target from pickFor() a double click in this list has no effect.
    if (!importFor_)
        return;
    const qint64 quotation = logic_->current();
    if (!quotation)
        return;
    QuotationInvoice conversion(sdata().VaredizovADO, prompter());
    QuotationInvoiceResult result = QuotationInvoiceResult::Stopped;
    guarded([&] { result = conversion.importInto(quotation, importFor_->book, importFor_->invoice, stamp()); });
    guarded([&] { logic_->standOn(quotation); });
    // The target is kept on failure, so the user can choose another quotation for the same
    // invoice.
    if (result != QuotationInvoiceResult::Done)
        return;
    // Copied out and reset before the callback runs. The callback may reopen or hide this screen,
    // either of which changes importFor_ and would destroy the function while it is running.
    const ImportTarget target = *importFor_;
    importFor_.reset();
    if (target.imported)
        target.imported();
    prompter().info(QStringLiteral("Sales Invoice has been created"));
    close();
}

void TOrders::payment()
{
    qint64 voucher = 0;
    guarded([&] { voucher = logic_->payment(); });
    // The user completes and saves the receipt on its own screen.
    if (voucher) {
        VoucherScreen& receipt = voucherScreen(Vouchers::Kind::Receipt);
        bringUpOver(receipt, *this);
        receipt.showVoucher();
    }
}

// ------------------------------------------------------------ keys

bool TOrders::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // True means the key is used up here, false lets it go on to the receiver.
    const int k = key->key();
    // While a cell is being edited the receiver is an editor inside the grid, hence the ancestor
    // test. Up and Down are decided before the shared document keys are asked.
    if ((k == Qt::Key_Up || k == Qt::Key_Down) && (receiver == DBGrid1 || DBGrid1->isAncestorOf(receiver)))
        return leaveLine(k == Qt::Key_Up ? Quotation::LineExit::Up : Quotation::LineExit::DownFromLast);
    // An empty result means the shared keys have no opinion; a contained false is still a decision
    // and is returned as such.
    if (const auto handled = documentKeys(receiver, key))
        return *handled;
    // Enter in a header box stores it and goes on to the next box.
    if (isEnter(k) && Panel1->isAncestorOf(receiver)) {
        // The storing is done by the focus change itself: the box being left emits
        // editingFinished, which leads to storeHeaderBox().
        focusNextChild();
        return true;
    }
    return false;
}

