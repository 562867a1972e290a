#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <functional>

class Dataset;

// Table model over a Dataset for QTableView grids. Columns are bound to fields
// by name; edits go through the dataset (edit, field change, store on leaving
// the row), so every rule on the dataset applies to grid edits too.
class DatasetModel : public QAbstractTableModel {
    Q_OBJECT
public:
    struct Column {
        QString field;
        QString caption;
        int width = 0;  // pixels, 0 = view default
        std::function<QString(const QVariant&)> format;  // display text, empty = plain
        bool readOnly = false;
    };

    explicit DatasetModel(Dataset* dataset, QObject* parent = nullptr);

    void setColumns(const QList<Column>& columns);
    const QList<Column>& columns() const { return columns_; }
    Dataset* dataset() const { return ds_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    // A large selection is shown before it is counted; the view asks for
    // the rest when it scrolls to the end.
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QPointer<Dataset> ds_;
    QList<Column> columns_;
};
