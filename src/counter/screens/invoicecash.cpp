/*
 * Drives the point-of-sale window: scans, clicks and keys become calls on one PosSale, and refresh
 * puts the state of the shared Sales_Main row back on the controls. Scanned codes, quick tiles,
 * the name list and the item search all place a barcode in Edit2 and end in SpeedButton1Click.
 * Payment runs from BitBtn4Click, which opens the payment box, through updateChange to
 * BitBtn5Click, which saves and prints. Keys arrive by two routes, keyPreview for function keys
 * and eventFilter for moves between particular boxes and grids.
 */
#include "screens/invoicecash.h"

#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "format.h"
#include "posreceipt.h"
#include "reportwindows.h"
#include "ruleutil.h"
#include "screens.h"
#include "accountsscreens.h"
#include "itemscreens.h"
#include "partyscreens.h"
#include "salesscreens.h"
#include "counterscreens.h"
#include "screens/salesearch.h"
#include "screens/itemcardscreens.h"
#include "screens/itemfilescreen.h"
#include "screens/salesmanscreen.h"
#include "screens/stocksearchscreen.h"
#include "stocksearch.h"
#include "session.h"
#include "ui/boundcontrols.h"
#include "ui/documentboxes.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

namespace {

QString amount(double v) { return formatMoney(v); }

// A counter without a printer gets its receipt in the preview, to print
// from there on another printer or keep as a PDF file.
InvoiceOutput receiptOutput() { return printerFor(QString()).isEmpty() ? InvoiceOutput::Preview : InvoiceOutput::Printer; }

// The sky blue of the barcode box while it has the focus.
const QColor FocusBlue = QColor::fromRgb(0xa6, 0xca, 0xf0);

} // namespace

TInvoice_Cash::TInvoice_Cash(QWidget* parent)
    : DocumentScreen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    DataModule& dm = sdata();
    // Must exist before attach and before the two models below, which are given the addresses of
    // its QuickItems and ItemList.
    pos_ = std::make_unique<PosSale>(dm, prompter());
    attach(*pos_);
    Dataset& h = dm.Sales_Main;

    // The row-number column shows the line's place, not its key.
    setUpLines(DBGrid1,
               {
                   {QStringLiteral("Sales_id"), QStringLiteral("No"), 40, {}, true},
                   {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 320, {}, true},
                   {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, {}, false},
                   {QStringLiteral("Unit_Prince"), QStringLiteral("Price"), PriceColumnWidth, masked("#,##0.00"), false},
                   {QStringLiteral("T_Prince"), QStringLiteral("Total"), MoneyColumnWidth, masked("#,##0.00"), true},
                   {QStringLiteral("disc%"), QStringLiteral("Disc %"), 60, {}, false},
                   {QStringLiteral("discamount"), QStringLiteral("D Amount"), MoneyColumnWidth, masked("#,##0.00"), false},
                   {QStringLiteral("Netamount"), QStringLiteral("Net Amount"), MoneyColumnWidth, masked("#,##0.00"), true},
               },
               {.own = [](const QModelIndex& index, int role) -> QVariant {
                   // The first line shows 1 whatever its Sales_id. For other cells and roles the
                   // empty QVariant says there is no value of its own here.
                   if (index.column() == 0 && role == Qt::DisplayRole)
                       return index.row() + 1;
                   return {};
               }});
    DBGrid1->horizontalHeader()->setStretchLastSection(true);

    // A tile shows only the name; its barcode is read from QuickItems by row number when the tile
    // is clicked or entered, so view rows and dataset rows must match.
    tiles_ = new DatasetModel(&pos_->QuickItems, this);
    tiles_->setColumns({{QStringLiteral("Arabic_Name"), QStringLiteral("Item"), 150, {}, true}});
    DBCtrlGrid1->setModel(tiles_);
    DBCtrlGrid1->setViewMode(QListView::IconMode);
    DBCtrlGrid1->setGridSize(QSize(150, 56));
    DBCtrlGrid1->setWordWrap(true);
    DBCtrlGrid1->setMovement(QListView::Static);
    DBCtrlGrid1->setResizeMode(QListView::Adjust);

    items_ = new DatasetModel(&pos_->ItemList, this);
    items_->setColumns({{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 140, {}, true},
                        {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 320, {}, true},
                        {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, {}, true},
                        {QStringLiteral("Sales_Price"), QStringLiteral("Sales Price"), 90, masked("#,##0.00"), true}});
    setUpGrid(DBGrid2, items_);
    Panel14->hide();
    GroupBox1->hide();
    TouchKeyboard1->hide();

    const std::pair<QLineEdit*, const char*> boxes[] = {
        {DBEdit1, "Costumer_Name"}, {DBEdit2, "totaldiscount"}, {DBEdit3, "Salestax2"}, {DBEdit4, "profit"},
        {DBEdit10, "Total_Amount"}, {DBEdit11, "discount"}, {DBEdit12, "otherdiscount"}, {DBEdit13, "Net_Amount"}};
    for (const auto& [box, field] : boxes) {
        if (box == DBEdit1)
            bindField(box, &h, QString::fromLatin1(field));
        else
            bindMoney(box, &h, QString::fromLatin1(field));
    }
    DBEdit1->setFocusPolicy(Qt::ClickFocus);  // skipped by Tab

    // ------------------------------------------------ entry
    connect(SpeedButton1, &QToolButton::clicked, this, &TInvoice_Cash::SpeedButton1Click);
    // Enter looks the barcode up before adding it, while SpeedButton1 hands the text straight to
    // addBarcode.
    connect(Edit2, &QLineEdit::returnPressed, this, &TInvoice_Cash::Edit2KeyPress);
    connect(Edit5, &QLineEdit::returnPressed, this, &TInvoice_Cash::Edit5KeyPress);
    connect(Sprice, &QLineEdit::returnPressed, this, &TInvoice_Cash::SpriceKeyPress);
    connect(&pos_->itemListSearch, &SteppedSearch::failed, this, [this] { guarded([this] { pos_->itemListSearch.finish(); }); });
    // Every change of the name or the check box restarts this single-shot timer, so the filter
    // waits for a pause: five keys 30 ms apart cause one filterItems call, 50 ms after the last.
    itemPause_ = new QTimer(this);
    itemPause_->setSingleShot(true);
    itemPause_->setInterval(50);
    connect(Edit7, &QLineEdit::textChanged, itemPause_, qOverload<>(&QTimer::start));
    connect(CheckBox1, &QCheckBox::toggled, itemPause_, qOverload<>(&QTimer::start));
    connect(itemPause_, &QTimer::timeout, this, [this] {
        // Stays false when the filter fails, which hides the list.
        bool shown = false;
        guarded([&] { shown = pos_->filterItems(Edit7->text(), CheckBox1->isChecked()); });
        Panel14->setVisible(shown);
    });
    connect(DBGrid2, &QAbstractItemView::doubleClicked, this, &TInvoice_Cash::addFromList);
    connect(DBCtrlGrid1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid())
            return;
        Edit2->setText(pos_->QuickItems.valueAt(index.row(), QStringLiteral("Barcode")).toString());
        SpeedButton1Click();
    });

    // ------------------------------------------------ header
    using Move = Document::Move;
    for (const auto& [button, move] : {std::pair{NavFirst, Move::First}, std::pair{NavPrior, Move::Prior},
                                       std::pair{NavNext, Move::Next}, std::pair{NavLast, Move::Last}})
        connect(button, &QToolButton::clicked, this, [this, move] { act([&] { pos_->move(move); }); });
    auto findSale = [this] {
        if (!Edit6->text().isEmpty())
            act([&] { pos_->findSale(Edit6->text()); });
    };
    connect(Edit6, &QLineEdit::returnPressed, this, findSale);
    connect(SpeedButton3, &QToolButton::clicked, this, findSale);
    // clicked is emitted for a user's click but not for setChecked, so refresh can set the radio
    // buttons without calling setPaymentKind in return.
    for (const auto& [radio, kind] : {std::pair{RadioCash, 0}, std::pair{RadioCredit, 1}, std::pair{RadioCard, 2}})
        connect(radio, &QRadioButton::clicked, this, [this, k = kind] {
            act([&] { pos_->setPaymentKind(k); });
        });
    connect(SpeedButton5, &QToolButton::clicked, this, [this] {
        act([&] { pos_->cashCustomer(); });
        backToBarcode();
    });

    // ------------------------------------------------ customer
    // The party list is the picker; the pick becomes the sale's customer.
    connect(BitBtn6, &QPushButton::clicked, this, [this] {
        // On a closed sale the customer is fixed, so the picker does not open at all.
        if (!pos_->editable())
            return;
        pickParty(*this, [this](const Parties::Picked& party) {
            act([&] { pos_->chooseCustomer(party.id); });
            backToBarcode();
        });
    });
    connect(BitBtn14, &QPushButton::clicked, this, [this] {
        if (!pos_->editable())
            return;
        // An empty result leaves the sale's customer as it is; the focus returns to the barcode
        // box either way.
        if (const auto party = addNewParty(Parties::Customer))
            act([&] { pos_->chooseCustomer(*party); });
        backToBarcode();
    });

    // ------------------------------------------------ commands
    connect(BitBtn1, &QPushButton::clicked, this, &TInvoice_Cash::BitBtn1Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TInvoice_Cash::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TInvoice_Cash::BitBtn5Click);
    connect(BitBtn8, &QPushButton::clicked, this, &TInvoice_Cash::BitBtn8Click);
    connect(BitBtn10, &QPushButton::clicked, this, &TInvoice_Cash::BitBtn10Click);
    connect(BitBtn16, &QPushButton::clicked, this, [this] { showPayment(false); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] {
        act([&] { pos_->deleteLine(); });
        backToBarcode();
    });
    connect(BitBtn3, &QPushButton::clicked, this, [this] {
        act([&] { pos_->deleteAll(); });
        backToBarcode();
    });
    connect(BitBtn12, &QPushButton::clicked, this, &QWidget::close);
    connect(BitBtn7, &QPushButton::clicked, this, [this] {
        // The item picked is added as if scanned, and the search closes.
        pickItem(*this, [this](const PickedItem& item) {
            Edit2->setText(item.barcode);
            SpeedButton1Click();
        });
    });
    connect(BitBtn9, &QPushButton::clicked, this, [this] {
        sale_search().showFromMainMenu();
        // Sales_Main belongs to the shared data module, so its current sale may have changed
        // through the search; the controls are read from it again.
        refresh();
    });
    connect(BitBtn11, &QPushButton::clicked, this, [this] {
        // The card adds no line here: the cashier scans the item after.
        newItemFor(*this, nullptr);
    });
    connect(BitBtn13, &QPushButton::clicked, this, [this] { TouchKeyboard1->setVisible(!TouchKeyboard1->isVisible()); });
    // textEdited reacts to typing only, so the setText calls on Edit3 in BitBtn4Click and
    // updateChange do not start another updateChange.
    connect(Edit3, &QLineEdit::textEdited, this, &TInvoice_Cash::updateChange);
    connect(Edit3, &QLineEdit::returnPressed, this, [this] { BitBtn5->setFocus(); });
    connect(DBEdit12, &QLineEdit::returnPressed, this, [this] {
        // The extra discount stored, the net amount is the rule's, and the
        // change follows it; the cash box keeps what it was given.
        act([&] { pos_->storeTotals(); });
        updateChange();
        Edit3->setFocus();
    });
    // Enter in a read-only amount box: the header stored, its net amount
    // computed by the header rule (VAT and round-off included).
    for (QLineEdit* box : {DBEdit2, DBEdit3, DBEdit4, DBEdit5, DBEdit6, DBEdit8, DBEdit11})
        connect(box, &QLineEdit::returnPressed, this, [this] {
            act([&] { pos_->storeTotals(); });
            updateChange();
            Edit3->setFocus();
        });

    // ------------------------------------------------ item details
    connect(ButtonedEdit1, &QLineEdit::returnPressed, this, [this] { showItem(ButtonedEdit1->text()); });
    connect(SpeedButton6, &QPushButton::clicked, this, [this] {
        // A shownItem_ of 0 means no item has been looked up yet. After a successful save the item
        // is looked up again under its new barcode, so the boxes show what is stored.
        if (shownItem_ > 0 && act([&] { pos_->saveItemBarcode(shownItem_, DBEdit9->text()); }))
            showItem(DBEdit9->text());
        backToBarcode();
    });
    connect(BitBtn15, &QPushButton::clicked, this, [] {
        if (Session::hasRight(QStringLiteral("stock")))
            items().exec();
    });
    connect(DBGrid1, &QAbstractItemView::clicked, this, [this] {
        if (const auto item = pos_->lineItem())
            showItem(item->barcode);
    });

    // ------------------------------------------------ the keypad
    for (QPushButton* key : TouchKeyboard1->findChildren<QPushButton*>()) {
        // The keypad must not take the focus, because the key is sent to whichever widget has it
        // when the button is clicked.
        key->setFocusPolicy(Qt::NoFocus);
        connect(key, &QPushButton::clicked, this, [key] {
            QWidget* target = QApplication::focusWidget();
            if (!target)
                return;
            const QString t = key->text();
            // The caption decides what is sent: "Back" and "Enter" become key codes without text,
            // any other caption becomes text with code 0, so a key labelled 7 types 7.
            const int code = t == u"Back" ? Qt::Key_Backspace : t == u"Enter" ? Qt::Key_Return : 0;
            QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, code ? QString() : t);
            QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, code ? QString() : t);
            // sendEvent delivers at once and passes through the event filters, so a keypad key
            // meets the same rules as a real one; the event objects can therefore live on the
            // stack.
            QApplication::sendEvent(target, &press);
            QApplication::sendEvent(target, &release);
        });
    }

    askPassword = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString typed = QInputDialog::getText(this, QString(), QStringLiteral("Password"), QLineEdit::Password, QString(), &ok);
        // Cancel gives nullopt, which stays distinct from an empty password confirmed with OK.
        if (!ok)
            return std::nullopt;
        return typed;
    };
    printReceipt = [this](const QString& cash, const QString& change) {
        // receiptOutput is asked at each print rather than once here, so a printer set up or
        // removed while the screen exists is taken into account.
        guarded([&] { printSavedSale(sdata(), prompter(), cash, change, receiptOutput(), {}, this); });
    };
    reprintReceipt = [this] { guarded([this] { reprintPosReceipt(sdata(), receiptOutput(), {}, this); }); };

    // These six are the widgets that eventFilter has branches for.
    Edit2->installEventFilter(this);
    Edit7->installEventFilter(this);
    DBGrid1->installEventFilter(this);
    DBGrid2->installEventFilter(this);
    Edit3->installEventFilter(this);
    DBCtrlGrid1->installEventFilter(this);
}

TInvoice_Cash::~TInvoice_Cash() = default;

Screen::MenuOpening TInvoice_Cash::fromMainMenu()
{
    guarded([&] { pos_->openFromMainMenu(); });
    setWindowState(windowState() | Qt::WindowMaximized);
    return MenuOpening::Modal;
}

void TInvoice_Cash::showOnCurrentSale()
{
    guarded([&] { pos_->openOnCurrentSale(); });
    showMaximized();
    // Runs the modal loop, so the caller continues only after this window has closed.
    exec();
}

void TInvoice_Cash::showEvent(QShowEvent* event)
{
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored. Position and quick tiles are set up only when the program shows the window; the
    // barcode box gets the focus in both cases.
    if (!event->spontaneous()) {
        move(0, 0);
        guarded([&] { pos_->openQuickItems(); });
    }
    DocumentScreen::showEvent(event);
    backToBarcode();
}

void TInvoice_Cash::closeEvent(QCloseEvent* event)
{
    guarded([&] { pos_->close(); });
    DocumentScreen::closeEvent(event);
}

// The state of the sale on every control that follows it.
void TInvoice_Cash::refresh()
{
    Dataset& h = sdata().Sales_Main;
    // live means there is a sale row to read. Without one the texts are emptied and the payment
    // kind falls back to 0, which marks RadioCash.
    const bool live = h.isActive() && !h.isEmpty();
    const bool open = pos_->editable();
    DBText1->setText(live ? h.field(QStringLiteral("Sales_Main_Id")).asString() : QString());
    DBText2->setText(live ? h.field(QStringLiteral("Date")).asDate().toString(QStringLiteral("dd/MM/yyyy")) : QString());
    DBText3->setText(moneyText(live ? h.field(QStringLiteral("Net_Amount")).value() : QVariant()));
    Label2->setText(open ? QStringLiteral("Open") : QStringLiteral("Closed"));
    Label2->setStyleSheet(open ? QStringLiteral("color: #00ff00") : QStringLiteral("color: red"));
    for (QWidget* w : std::initializer_list<QWidget*>{DBGrid1, BitBtn2, BitBtn4, BitBtn3})
        w->setEnabled(open);
    // Printing again is the opposite case to the controls above: it needs a sale that exists and
    // is closed.
    BitBtn8->setEnabled(live && !open);
    const int cash = live ? h.field(QStringLiteral("Cash")).asInt() : 0;
    for (const auto& [radio, kind] : {std::pair{RadioCash, 0}, std::pair{RadioCredit, 1}, std::pair{RadioCard, 2}}) {
        radio->setChecked(cash == kind);
        radio->setEnabled(open);
    }
}

void TInvoice_Cash::backToBarcode()
{
    Panel14->hide();
    // A disabled widget cannot take the focus, so enabling comes first.
    Edit2->setEnabled(true);
    Edit2->setFocus();
}

// Fills the item details from a barcode. A failed lookup and an unknown barcode end alike, with
// the message, and the item shown before stays in the boxes and in shownItem_.
void TInvoice_Cash::showItem(const QString& barcode)
{
    std::optional<PosSale::ItemDetails> item;
    guarded([&] { item = pos_->itemDetails(barcode); });
    if (!item) {
        prompter().info(QStringLiteral("Item not found"));
        return;
    }
    // Remembers the item apart from its barcode, so that SpeedButton6 can save an edited barcode
    // to the item it was shown for.
    shownItem_ = item->lineno;
    DBEdit5->setText(QString::number(item->qty));
    DBEdit6->setText(amount(item->salesPrice));
    DBEdit7->setText(item->name);
    DBEdit8->setText(item->category);
    DBEdit9->setText(item->barcode);
}

// ------------------------------------------------------------ entry

void TInvoice_Cash::SpeedButton1Click()
{
    const QString barcode = Edit2->text();
    if (!pos_->editable() || barcode.trimmed().isEmpty())
        return;
    // The outcome is not checked: the box is emptied even when the line could not be added, ready
    // for the next scan.
    act([&] { pos_->addBarcode(barcode); });
    Edit2->clear();
    TouchKeyboard1->hide();
    Edit2->setFocus();
    DBGrid1->scrollToBottom();
}

// Checks the barcode through itemDetails before adding. A lookup that fails leaves known false, so
// it too gives the message and empties the box instead of adding a line.
void TInvoice_Cash::Edit2KeyPress()
{
    const QString barcode = Edit2->text();
    if (!pos_->editable() || barcode.trimmed().isEmpty())
        return;
    bool known = false;
    guarded([&] { known = pos_->itemDetails(barcode).has_value(); });
    if (!known) {
        prompter().info(QStringLiteral("Item not found"));
        Edit2->clear();
        return;
    }
    SpeedButton1Click();
}

void TInvoice_Cash::Edit5KeyPress()
{
    if (!pos_->editable())
        return;
    // Quantity, price and barcode boxes form a chain by Enter: the focus moves on only if the
    // value was accepted, otherwise the cashier stays in the box to correct it.
    if (act([&] { pos_->setQuantity(Edit5->text()); }))
        Sprice->setFocus();
}

void TInvoice_Cash::SpriceKeyPress()
{
    if (!pos_->editable())
        return;
    if (!act([&] { pos_->setPrice(Sprice->text()); }))
        return;
    // Both boxes are cleared only here, after the price is accepted, so the quantity stays
    // readable while the price is typed.
    Edit5->clear();
    Sprice->clear();
    Edit2->setFocus();
}

void TInvoice_Cash::addFromList()
{
    if (!pos_->editable())
        return;
    // With no row selected the first listed item is taken, row 0; an empty barcode from the list
    // adds nothing.
    const QModelIndex at = DBGrid2->currentIndex();
    QString code;
    if (!guarded([&] { code = pos_->listedBarcode(at.isValid() ? at.row() : 0); }) || code.isEmpty())
        return;
    Edit2->setText(code);
    SpeedButton1Click();
    // Clearing the name also restarts the filter pause, so filterItems runs once more with an
    // empty text and decides again whether the list is visible.
    Edit7->clear();
    Panel14->hide();
}

// ------------------------------------------------------------ commands

void TInvoice_Cash::BitBtn1Click()
{
    // Puts the payment box away first, so figures of the sale just left do not stand over the new
    // one.
    showPayment(false);
    act([&] { pos_->startSale(); });
    backToBarcode();
}

void TInvoice_Cash::BitBtn4Click()
{
    // Starts as Refused, so an openPayment that fails inside act does not open the payment box.
    PosSale::Payment shown = PosSale::Payment::Refused;
    act([&] { shown = pos_->openPayment(); });
    if (shown != PosSale::Payment::Shown)
        return;
    // The cash box starts at the net amount with a change of 0, and showPayment selects it: exact
    // payment needs no typing, and a typed amount replaces the proposal.
    Edit3->setText(amount(pos_->netAmount()));
    Edit4->setText(QStringLiteral("0"));
    showPayment(true);
}

void TInvoice_Cash::showPayment(bool on)
{
    GroupBox1->setVisible(on);
    if (on) {
        Edit3->setFocus();
        Edit3->selectAll();
    } else {
        backToBarcode();
    }
}

void TInvoice_Cash::updateChange()
{
    // An emptied box counts as no cash, so the change becomes the whole total as a negative
    // amount.
    if (Edit3->text().isEmpty())
        Edit3->setText(QStringLiteral("0"));
    bool ok = false;
    // Read with a decimal point whatever the system's locale. On a total of 37.25, cash of 50
    // gives 12.75 and cash of 30 gives -7.25; text that is no number leaves the change empty.
    const double cash = QLocale::c().toDouble(Edit3->text(), &ok);
    // Change on the total as shown, so that paying it gives none.
    Edit4->setText(ok ? amount(cash - roundMoney(pos_->netAmount())) : QString());
}

void TInvoice_Cash::BitBtn5Click()
{
    // Both texts are copied before saving, so the receipt carries the figures the cashier had on
    // screen.
    const QString cash = Edit3->text();
    const QString change = Edit4->text();
    act([&] {
        // The first callback holds cash and change by reference, so save must call it before
        // returning and must not keep it for later.
        pos_->save(
            [&](qint64) {
                if (printReceipt)
                    printReceipt(cash, change);
            },
            // The sale is closed while the receipt is asked for.
            [this] { refresh(); });
    });
    GroupBox1->hide();
    backToBarcode();
}

void TInvoice_Cash::BitBtn8Click()
{
    if (pos_->editable() || pos_->current() <= 0)
        return;
    // Calling an empty std::function throws, and this one is a public member that can be replaced
    // or cleared.
    if (reprintReceipt)
        reprintReceipt();
}

void TInvoice_Cash::BitBtn10Click()
{
    // The sale gets the function that asks, not a typed password, so reopen determines whether and
    // when the question appears.
    act([&] { pos_->reopen(askPassword); });
    backToBarcode();
}

// ------------------------------------------------------------ keys

bool TInvoice_Cash::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return false;
    // Enter presses the button that has the focus: cash, Enter, Enter.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && qobject_cast<QPushButton*>(receiver)) {
        static_cast<QPushButton*>(receiver)->click();
        return true;
    }
    switch (key->key()) {
    case Qt::Key_F1:
        // The key starts a new sale only if the current one has lines; the button BitBtn1 calls
        // the same handler without this condition.
        if (pos_->hasLines())
            BitBtn1Click();
        return true;
    case Qt::Key_F2:
        if (pos_->editable() && pos_->hasLines())
            BitBtn4Click();
        return true;
    case Qt::Key_F3:
        DBCtrlGrid1->setFocus();
        return true;
    case Qt::Key_F12:
        Edit5->setFocus();
        return true;
    case Qt::Key_Escape:
        // Escape is used up only while the payment box is open; otherwise false leaves it to the
        // usual handling, such as the branches in eventFilter.
        if (GroupBox1->isVisible()) {
            showPayment(false);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool TInvoice_Cash::eventFilter(QObject* watched, QEvent* event)
{
    // Only the colour changes here; focus events still go on to the base class below, as the box
    // needs them itself.
    if (event->type() == QEvent::FocusIn && watched == Edit2)
        Edit2->setStyleSheet(QStringLiteral("background: %1").arg(FocusBlue.name()));
    else if (event->type() == QEvent::FocusOut && watched == Edit2)
        Edit2->setStyleSheet(QString());
    if (event->type() != QEvent::KeyPress)
        return DocumentScreen::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    const int k = key->key();
    const bool enter = k == Qt::Key_Return || k == Qt::Key_Enter;
    if (watched == Edit2) {
        if (k == Qt::Key_Down) {
            DBGrid1->setFocus();
            return true;
        }
        // Right leaves the box only from the end of the text: in "123" at position 3 it jumps to
        // the name box, at position 2 it just moves the cursor. An empty box satisfies this at
        // once.
        if (k == Qt::Key_Right && Edit2->cursorPosition() == Edit2->text().size()) {
            Edit7->setFocus();
            return true;
        }
    } else if (watched == Edit7) {
        if (k == Qt::Key_Down && !Edit7->text().isEmpty()) {
            DBGrid2->setFocus();
            return true;
        }
        // The way back mirrors the way in: Left returns only from position 0, Escape from
        // anywhere.
        if (k == Qt::Key_Escape || (k == Qt::Key_Left && Edit7->cursorPosition() == 0)) {
            backToBarcode();
            return true;
        }
    } else if (watched == DBGrid2 && enter) {
        addFromList();
        return true;
    } else if (watched == DBCtrlGrid1 && enter) {
        const QModelIndex at = DBCtrlGrid1->currentIndex();
        if (at.isValid()) {
            Edit2->setText(pos_->QuickItems.valueAt(at.row(), QStringLiteral("Barcode")).toString());
            SpeedButton1Click();
        }
        return true;
    } else if (watched == Edit3 && k == Qt::Key_Up) {
        DBEdit12->setFocus();
        return true;
    } else if (watched == DBGrid1) {
        if (enter || k == Qt::Key_Escape) {
            // A value still in an open cell editor has to reach the dataset before storeLine, or
            // the line would be stored without it.
            commitCellEditor(DBGrid1, QApplication::focusWidget());
            act([&] { pos_->storeLine(); });
            backToBarcode();
            return true;
        }
        if (k == Qt::Key_Delete) {
            // click() does nothing on a disabled button, and refresh disables this one on a closed
            // sale, so Delete cannot remove lines there.
            BitBtn2->click();
            return true;
        }
        if (k == Qt::Key_Up || k == Qt::Key_Down) {
            // The edited line is stored before the grid leaves it. The key is not used up, so the
            // grid still moves to the next row.
            act([&] { pos_->storeLine(); });
            // The zero timer runs after this key event is finished, when the current row has
            // moved, so lineItem gives the new line rather than the one just left.
            QTimer::singleShot(0, this, [this] {
                if (const auto item = pos_->lineItem())
                    showItem(item->barcode);
            });
        }
    }
    return DocumentScreen::eventFilter(watched, event);
}

