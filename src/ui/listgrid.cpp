/*
 * An editable grid that keeps its current row and a dataset's in step. Moves made by the dataset
 * come in through followDataset(), moves made by the user through rowLeft(), and following_ keeps
 * the first from being taken for the second. A pending row is stored before the dataset moves off
 * it, and a refusal brings the grid back to that row. setUp() and setPrompter() must both have
 * been called before the grid takes keys.
 */
#include "ui/listgrid.h"

#include "dataset.h"
#include "listrows.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace {

const QAbstractItemView::EditTriggers typing =
    QAbstractItemView::AnyKeyPressed | QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed;

} // namespace

ListGrid::ListGrid(QWidget* parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectItems);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(typing);
    verticalHeader()->setDefaultSectionSize(22);
    horizontalHeader()->setStretchLastSection(true);
}

void ListGrid::setUp(Dataset* list, const QList<DatasetModel::Column>& columns)
{
    list_ = list;
    model_ = new DatasetModel(list, this);
    model_->setColumns(columns);
    setModel(model_);
    for (int c = 0; c < columns.size(); ++c)
        if (columns[c].width > 0)
            setColumnWidth(c, columns[c].width);
    // Connected after setModel(), which gives the view the selection model listened to here.
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, &ListGrid::rowLeft);
    connect(model_, &QAbstractItemModel::modelReset, this, &ListGrid::followDataset);
    connect(list, &Dataset::currentChanged, this, &ListGrid::followDataset);
}

void ListGrid::setEditable(bool editable)
{
    // Text still in an open editor is handed over before editing is turned off.
    if (!editable)
        commitEditor();
    editable_ = editable;
    setEditTriggers(editable ? typing : QAbstractItemView::NoEditTriggers);
}

// The grid's current row is the dataset's: the row being inserted sits
// below the stored ones.
void ListGrid::followDataset()
{
    // With 5 stored rows, 0 to 4, the row being inserted is row 5.
    const int row = list_->state() == DatasetState::Insert ? list_->recordCount() : list_->recNo();
    if (row < 0 || row >= model_->rowCount())
        return;
    // setCurrentIndex() calls rowLeft() before it returns, so the flag has to be up around it.
    following_ = true;
    const int column = std::max(currentIndex().column(), 0);
    setCurrentIndex(model_->index(row, column));
    following_ = false;
}

void ListGrid::rowLeft(const QModelIndex& current, const QModelIndex& previous)
{
    if (following_ || !current.isValid() || (previous.isValid() && current.row() == previous.row()))
        return;
    // Arriving on the row being inserted is not leaving it, so nothing is stored.
    if (list_->state() == DatasetState::Insert && current.row() == list_->recordCount())
        return;
    // The return is queued because the selection model is still in the middle of announcing the
    // user's move.
    if (!ListRows::storePending(*list_, *prompter_)) {
        // The row could not be stored: stay on it with the user's typing.
        QMetaObject::invokeMethod(this, &ListGrid::followDataset, Qt::QueuedConnection);
        return;
    }
    // A row past the stored ones cannot be moved to, so the grid goes back to the dataset's row.
    if (current.row() < list_->recordCount())
        list_->moveTo(current.row());
    else
        followDataset();
}

void ListGrid::commitEditor()
{
    if (state() != QAbstractItemView::EditingState)
        return;
    if (QWidget* editor = indexWidget(currentIndex())) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

bool ListGrid::storePending()
{
    // Without this, text still in the cell editor would be missing from the stored row.
    commitEditor();
    return ListRows::storePending(*list_, *prompter_);
}

void ListGrid::keyPressEvent(QKeyEvent* event)
{
    // Read-only, with an editor open or with the dataset inactive, the grid handles keys as a
    // plain table view does.
    if (editable_ && state() != QAbstractItemView::EditingState && list_->isActive()) {
        const bool ctrl = event->modifiers() & Qt::ControlModifier;
        if (event->key() == Qt::Key_Insert && !ctrl) {
            ListRows::insertRow(*list_, *prompter_);
            return;
        }
        if (event->key() == Qt::Key_Delete && ctrl) {
            ListRows::deleteCurrent(*list_, *prompter_);
            return;
        }
        if (event->key() == Qt::Key_Escape && list_->state() != DatasetState::Browse) {
            list_->cancel();
            followDataset();
            return;
        }
        if (event->key() == Qt::Key_Down) {
            // Down from the last row adds one; from a new row nobody typed
            // into it does nothing, from a typed one it stores it and adds the next.
            if (list_->state() == DatasetState::Insert) {
                if (list_->modified() && ListRows::storePending(*list_, *prompter_))
                    ListRows::insertRow(*list_, *prompter_);
                return;
            }
            // With 3 stored rows, Down on row 2 adds one, while on row 1 it falls through to the
            // view and just moves.
            if (list_->isEmpty() || currentIndex().row() == list_->recordCount() - 1) {
                ListRows::insertRow(*list_, *prompter_);
                return;
            }
        }
    }
    QTableView::keyPressEvent(event);
}
