/*
 * Presents a dataset's records as a flat Qt table whose columns are bound to fields by name. The
 * model keeps no values of its own: data() reads them from the dataset on request, and setData()
 * puts the dataset into editing and writes the field there. The dataset's signals, connected in
 * the constructor, become the reset, insert and change notices that keep views in step.
 */
#include "datasetmodel.h"

#include "dataset.h"

#include <QSize>

DatasetModel::DatasetModel(Dataset* dataset, QObject* parent)
    : QAbstractTableModel(parent), ds_(dataset)
{
    connect(ds_, &Dataset::reset, this, [this] {
        beginResetModel();
        endResetModel();
    });
    // The rows were there; the view learns of them now.
    connect(ds_, &Dataset::rowsCounted, this, [this](int before, int after) {
        // Qt takes an inclusive last row: a count that goes from 200 to 450 announces rows 200 to
        // 449.
        beginInsertRows(QModelIndex(), before, after - 1);
        endInsertRows();
    });
    connect(ds_, &Dataset::rowChanged, this, [this](int row) {
        if (row == Dataset::AllRowsChanged && rowCount() > 0)
            emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
        else if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
}

void DatasetModel::setColumns(const QList<Column>& columns)
{
    beginResetModel();
    columns_ = columns;
    endResetModel();
}

int DatasetModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || !ds_ || !ds_->isActive())
        return 0;
    // The record being inserted is not in the count, so it gets a row of its own: with 12 counted
    // rows the model has 13, the new one at index 12.
    if (ds_->state() == DatasetState::Insert)
        return ds_->countedSoFar() + 1;
    return ds_->countedSoFar();
}

bool DatasetModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && ds_ && ds_->isActive() && ds_->hasUncountedRows();
}

void DatasetModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    ds_->recordCount();
}

int DatasetModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns_.size();
}

QVariant DatasetModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !ds_ || index.column() >= columns_.size())
        return {};
    const Column& c = columns_[index.column()];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        const Field* f = ds_->findField(c.field);
        if (!f)
            return {};
        const QVariant v = ds_->valueAt(index.row(), f->index());
        // Only the display text is formatted; an editor asks for EditRole and gets the raw value.
        if (role == Qt::DisplayRole && c.format)
            return c.format(v);
        return v;
    }
    if (role == Qt::TextAlignmentRole) {
        const Field* f = ds_->findField(c.field);
        if (f && (f->type() == FieldType::Float || f->type() == FieldType::Integer))
            return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    }
    return {};
}

bool DatasetModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !ds_)
        return false;
    const Column& c = columns_[index.column()];
    // The row being inserted is already open for writing. For another row the dataset moves only
    // if it stands elsewhere, so two cells changed in turn in one row cause no move between them.
    if (ds_->state() != DatasetState::Insert || index.row() != ds_->recordCount()) {
        if (ds_->recNo() != index.row())
            ds_->moveTo(index.row());
        ds_->edit();
    }
    ds_->field(c.field).setValue(value);
    return true;
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns_.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return columns_[section].caption.isEmpty() ? columns_[section].field : columns_[section].caption;
    if (role == Qt::SizeHintRole && columns_[section].width > 0)
        return QSize(columns_[section].width, 20);
    return {};
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (!index.isValid() || !ds_)
        return f;
    const Column& c = columns_[index.column()];
    const Field* field = ds_->findField(c.field);
    // Fields of a kind other than Data are shown but not edited, and so is a column whose field is
    // not found.
    if (!c.readOnly && !ds_->isReadOnly() && field && field->kind() == FieldKind::Data)
        f |= Qt::ItemIsEditable;
    return f;
}
