#pragma once

#include "dataset.h"
#include "datasetmodel.h"
#include "report.h"

#include <QColor>
#include <functional>

class QTableView;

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

// Column widths from the model's columns; the grid is read-only.
void setUpGrid(QTableView* view, DatasetModel* model, Dataset* dataset);

// The grid's visible columns as a list report, for the print buttons beside
// the grids.
Report gridReport(const QString& title, QTableView* view, DatasetModel* model);
