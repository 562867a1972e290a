/*
 * Shows opening stock in two windows: a search over document lines and a table of documents for a
 * chosen period. The search window owns its InventoryLineSearch, opens it when the window is
 * shown, and narrows the dataset behind the grid as the user types. The totals window keeps no
 * dataset: pressing BitBtn1 has InventoryTotals compute the rows, which are then copied into a
 * plain item model, so the table is empty until the first press.
 */
#include "screens/inventorylists.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "ui/grids.h"

#include <QHeaderView>
#include <QStandardItemModel>

namespace {

} // namespace

TSearch_enventory::TSearch_enventory(QWidget* parent)
    : Screen(parent, Qt::Window), search_(std::make_unique<InventoryLineSearch>(sdata()))
{
    setupUi(this);
    auto* model = new DatasetModel(&search_->lines, this);
    model->setColumns({{s("barcode"), s("Part No."), 120, {}, true},
                       {s("ItemName"), s("Item Name"), 220, {}, true},
                       {s("Enventorymain"), s("Inventory Id"), 95, {}, true},
                       {s("units"), s("units"), 60, {}, true},
                       {s("Qty"), s("Qty"), QuantityColumnWidth, plainNumber, true},
                       {s("Cost_Price"), s("P Price"), 80, masked("#,##0.00"), true},
                       {s("Sales_Price"), s("Sales Price"), 80, masked("#,##0.00"), true},
                       {s("location"), s("Location"), 80, {}, true},
                       {s("DocDate"), s("Date"), 80, masked("dd/mm/yyyy"), true},
                       {s("DocStore"), s("Store ID"), 60, {}, true}});
    setUpGrid(DBGrid1, model);
    // textEdited reports typing only, so text set by code would not run the filter.
    connect(Edit1, &QLineEdit::textEdited, this, [this] { guarded([this] { search_->filterByBarcode(Edit1->text()); }); });
    connect(Edit2, &QLineEdit::textEdited, this, [this] { guarded([this] { search_->filterByName(Edit2->text()); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::close);
}

TSearch_enventory::~TSearch_enventory() = default;

void TSearch_enventory::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    guarded([this] { search_->open(); });
    Edit1->setFocus();
}

Screen::MenuOpening TFrmInventoryTotal::fromMainMenu()
{
    return MenuOpening::Modal;
}

TFrmInventoryTotal::TFrmInventoryTotal(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    // Both ends start at today, so the first refresh asks for the current day unless the user
    // picks other dates.
    DateTimePicker1->setDate(QDate::currentDate());
    DateTimePicker2->setDate(QDate::currentDate());
    rows_ = new QStandardItemModel(0, 5, this);
    rows_->setHorizontalHeaderLabels({s("Id"), s("Date"), s("Store Name"), s("Qty"), s("Amount")});
    DBGrid1->setModel(rows_);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setColumnWidth(2, 200);
    DBGrid1->verticalHeader()->hide();
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    for (QLineEdit* total : {Edit1, Edit2})
        total->setAlignment(Qt::AlignRight);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmInventoryTotal::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

void TFrmInventoryTotal::BitBtn1Click()
{
    QList<InventoryTotals::Row> rows;
    // The rows are fetched before the table is touched: if this fails, the return leaves the
    // previous rows and totals standing together.
    if (!guarded([&] { rows = InventoryTotals::between(sdata().VaredizovADO, DateTimePicker1->date(), DateTimePicker2->date()); }))
        return;
    rows_->removeRows(0, rows_->rowCount());
    for (const InventoryTotals::Row& r : rows) {
        // The cells follow the order of the header labels set in the constructor, and appendRow
        // passes their ownership to the model.
        QList<QStandardItem*> cells{new QStandardItem(QString::number(r.id)),
                                    new QStandardItem(r.date.date().toString(s("dd/MM/yyyy"))),
                                    new QStandardItem(r.storeName), new QStandardItem(plainNumber(r.qty)),
                                    new QStandardItem(QString::asprintf("%.2f", r.amount))};
        cells[3]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        cells[4]->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        rows_->appendRow(cells);
    }
    // The sums come from the fetched rows, not from the rounded cell text, and "%f" prints six
    // decimals: a quantity sum of 12.5 appears as 12.500000.
    Edit1->setText(QString::asprintf("%f", InventoryTotals::sumQty(rows)));
    Edit2->setText(QString::asprintf("%f", InventoryTotals::sumAmount(rows)));
}
