#pragma once

#include "dataset.h"
#include "datasetmodel.h"
#include "report.h"

#include <QColor>
#include <functional>

class QAbstractItemModel;
class QTableView;
class QWidget;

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

// A named read-only grid over the model (see setUpGrid), or over `shown`, a
// view of it that keeps its rows.
QTableView* makeGrid(QWidget* parent, const char* name, DatasetModel* model, QAbstractItemModel* shown = nullptr);

// A column's display by a mask ("#,##0.00", "dd/mm/yyyy"); empty for null.
std::function<QString(const QVariant&)> masked(const char* mask);

// The grid's visible columns as a list report, for the print buttons beside
// the grids.
Report gridReport(const QString& title, QTableView* view, DatasetModel* model);
