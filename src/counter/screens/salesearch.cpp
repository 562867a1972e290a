/*
 * Searches sales invoices by period, number, description or customer, and shows headers and lines
 * in two grids with three totals below. Each button or box hands its criterion to one SalesSearch
 * object; the grids show the data module's own Sales_Main and Sales_Details, not copies. Totals
 * are worked out only by BtnCalClick(), which the period search calls as its last step. Enter or a
 * double click in a grid just closes the window: no result is handed back, and no position is
 * restored.
 */
#include "screens/salesearch.h"

#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "format.h"
#include "ui/grids.h"

#include <QKeyEvent>

namespace {

// Even rows, counted from 0, are white and odd ones light blue, so row 0 is white and row 1 blue.
QColor alternate(int row) { return row % 2 ? QColor::fromRgb(0xa6, 0xca, 0xf0) : QColor(Qt::white); }

} // namespace

TSale_search::TSale_search(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    DataModule& dm = sdata();
    // Made before any handler is connected, since nearly all of them call it.
    search_ = std::make_unique<SalesSearch>(dm);
    // Both models have this window as parent and are deleted with it, so no member needs to keep
    // them.
    auto* headers = new PaintedModel(&dm.Sales_Main, alternate, this);
    const auto money = masked("#,##0.00");
    headers->setColumns({{QStringLiteral("Sales_Main_Id"), QStringLiteral("Invoice #"), 70, {}, true},
                         {QStringLiteral("Date"), QStringLiteral("Date"), 90, masked("dd/mm/yyyy"), true},
                         {QStringLiteral("Costumer_Name"), QStringLiteral("Customer_Name"), 200, {}, true},
                         {QStringLiteral("Descripton"), QStringLiteral("Descripton"), 160, {}, true},
                         {QStringLiteral("Total_Amount"), QStringLiteral("Total_Amount"), 90, money, true},
                         {QStringLiteral("discount"), QStringLiteral("Disc"), 70, money, true},
                         {QStringLiteral("Salestax2"), QStringLiteral("VAT"), 70, money, true},
                         {QStringLiteral("Net_Amount"), QStringLiteral("Net_Amount"), 90, money, true},
                         {QStringLiteral("Paid2"), QStringLiteral("Recived"), 90, money, true},
                         {QStringLiteral("outstanding"), QStringLiteral("Balance"), 90, money, true}});
    setUpGrid(DBGrid2, headers);
    auto* lines = new PaintedModel(&dm.Sales_Details, alternate, this);
    lines->setColumns({{QStringLiteral("Sales_id"), QStringLiteral("Sales Id"), 70, {}, true},
                       {QStringLiteral("date"), QStringLiteral("Date"), 90, masked("dd/mm/yyyy"), true},
                       {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Item Name"), 260, {}, true},
                       {QStringLiteral("Unit"), QStringLiteral("Unit"), 60, {}, true},
                       {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, {}, true},
                       {QStringLiteral("Unit_Prince"), QStringLiteral("Unit_Prince"), 80, money, true},
                       {QStringLiteral("T_Prince"), QStringLiteral("T_Prince"), 80, money, true},
                       {QStringLiteral("disc%"), QStringLiteral("disc"), 60, {}, true},
                       {QStringLiteral("discamount"), QStringLiteral("discamount"), 80, money, true},
                       {QStringLiteral("Netamount"), QStringLiteral("Net Amount"), 90, money, true}});
    setUpGrid(DBGrid1, lines);

    connect(BitBtn2, &QPushButton::clicked, this, &TSale_search::BitBtn2Click);
    connect(BtnCal, &QPushButton::clicked, this, &TSale_search::BtnCalClick);
    // This and the three searches below leave the totals as they were; BtnCal or a period search
    // brings them up to date.
    connect(Label4, &QPushButton::clicked, this, [this] { guarded([&] { search_->all(); }); });
    connect(Edit1, &QLineEdit::returnPressed, this, [this] { guarded([&] { search_->number(Edit1->text()); }); });
    // textChanged searches on each keystroke and also when the text is set or cleared by code,
    // whereas the invoice number waits for Enter.
    connect(Edit2, &QLineEdit::textChanged, this, [this](const QString& t) { guarded([&] { search_->description(t); }); });
    connect(Edit3, &QLineEdit::textChanged, this, [this](const QString& t) { guarded([&] { search_->customer(t); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QWidget::close);
    for (QTableView* grid : {DBGrid1, DBGrid2}) {
        connect(grid, &QAbstractItemView::doubleClicked, this, &QWidget::close);
        // The grids receive the keys themselves, so eventFilter() has to be installed on them to
        // see Enter before they act on it.
        grid->installEventFilter(this);
    }
    for (const auto& [button, move] :
         {std::pair{NavFirst, 0}, std::pair{NavPrior, 1}, std::pair{NavNext, 2}, std::pair{NavLast, 3}})
        connect(button, &QToolButton::clicked, this, [this, move] {
            // Looked up at the click. `move` is captured by value because the loop's pair is gone
            // by then; 0 to 3 stand for first, prior, next and last.
            Dataset& h = search_->invoices();
            guarded([&] {
                switch (move) {
                case 0: h.first(); break;
                case 1: h.prior(); break;
                case 2: h.next(); break;
                default: h.last(); break;
                }
            });
        });
}

TSale_search::~TSale_search() = default;

void TSale_search::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Both dates return to today with each show event, so an earlier period is not remembered.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    guarded([&] {
        DataModule& dm = sdata();
        // A dataset that is already open is left alone, keeping its rows and position; only a
        // closed one is opened.
        if (!dm.Sales_Main.isActive())
            dm.Sales_Main.open();
        if (!dm.Sales_Details.isActive())
            dm.Sales_Details.open();
    });
}

void TSale_search::BitBtn2Click()
{
    guarded([&] { search_->period(DateTimePicker1->date(), DateTimePicker2->date()); });
    // Called after the search, so the totals cover the invoices of the new period.
    BtnCalClick();
}

void TSale_search::BtnCalClick()
{
    SalesSearch::Totals t;
    // If totals() fails, `t` keeps its initial values and those are shown in place of the previous
    // figures.
    guarded([&] { t = search_->totals(); });
    const QString n = QStringLiteral("%n");
    Total->setText(formatNumber(t.total, n));
    paid->setText(formatNumber(t.paid, n));
    Balance->setText(formatNumber(t.balance, n));
}

bool TSale_search::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // Return is the main key and Enter the one on the number pad. The true below ends the
        // event, so the grid does not also act on it.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            close();
            return true;
        }
        // Grids never delete a record by themselves.
        if (key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
            return true;
    }
    // All other events take their normal course, including those of other watched objects.
    return Screen::eventFilter(watched, event);
}
