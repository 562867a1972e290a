#pragma once

#include "dataset.h"
#include "datasetmodel.h"
#include "format.h"
#include "report.h"

#include <QColor>
#include <functional>

class QAbstractItemModel;
class QTableView;
class QWidget;

// A list's look: row selection following the dataset's cursor both ways.
void followCursor(QTableView* view, Dataset* dataset);

// A read-only list over the model, following its dataset's cursor, with the
// model's column widths. `shown`, when given, is a view of the model that
// keeps its rows and columns (its own colours or alignment) and is what the
// grid displays. A grid laid out in a .ui file is set up by this one call.
void setUpGrid(QTableView* view, DatasetModel* model, QAbstractItemModel* shown = nullptr);

// A list over the dataset in the given columns, set up as setUpGrid does;
// the model belongs to `owner`.
DatasetModel* listOf(QTableView* view, Dataset& ds, QList<DatasetModel::Column> columns, QObject* owner);

// A grid whose rows are painted by what they hold (items out of stock,
// lines of documents not posted).
class PaintedModel : public DatasetModel {
    Q_OBJECT
public:
    using Painter = std::function<QColor(int row)>;  // invalid colour: the grid's own
    PaintedModel(Dataset* dataset, Painter painter, QObject* parent = nullptr)
        : DatasetModel(dataset, parent), painter_(std::move(painter)) {}

    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    Painter painter_;
};

// The width of a quantity column: a quantity in the millions with its
// fraction and sign ("-12345678.125") shows whole.
constexpr int QuantityColumnWidth = 100;
// The width of a document line's amount column (a quantity of millions times
// its price, its VAT, its discount): "-25,000,012.50" shows whole.
constexpr int MoneyColumnWidth = 100;
// The width of a document line's unit price column: a price of millions
// ("9,999,999.99") shows whole.
constexpr int PriceColumnWidth = 90;

// A column's display by a mask ("#,##0.00", "dd/mm/yyyy"); empty for null.
std::function<QString(const QVariant&)> masked(const char* mask);
// A stored number as a grid shows it unmasked: as typed, without trailing
// zeros, a quantity of millions written out ("1000000.5", not 1e+06); empty
// for null.
QString plainNumber(const QVariant& v);
// A money column's display (formatMoney): thousands separated unless the
// grid has no room for them; empty for null.
std::function<QString(const QVariant&)> moneyColumn(MoneySeparators separators = MoneySeparators::Thousands);

// The grid's visible columns as a list report, for the print buttons beside
// the grids.
Report gridReport(const QString& title, QTableView* view, DatasetModel* model);

// When `receiver` is (inside) a cell editor of the grid: its text goes to the
// row and the editor closes, so one Enter both takes the value and moves on.
// False when it is no editor of this grid.
bool commitCellEditor(QTableView* grid, QWidget* receiver);
// The same, but what the editor holds is dropped: the cell keeps its value.
bool dropCellEditor(QTableView* grid, QWidget* receiver);
