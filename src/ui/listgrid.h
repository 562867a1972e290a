#pragma once

#include "dataset.h"
#include "datasetmodel.h"

#include <QTableView>

class Prompter;

// The grid of a short list that is edited in place (currencies, VAT areas).
// It keeps the dataset's current row and the grid's in step and edits the
// rows as a data grid does: typing edits, Insert or Down past the last row
// adds one, Ctrl+Delete deletes after a confirmation, Esc drops the row's
// changes, and leaving a row stores it. Made read-only it only shows them.
class ListGrid : public QTableView {
    Q_OBJECT
public:
    explicit ListGrid(QWidget* parent = nullptr);
    // The list and its columns; called once, by the window or a subclass.
    void setUp(Dataset* list, const QList<DatasetModel::Column>& columns);
    // Where its messages go; set by the window that holds it, before use.
    void setPrompter(Prompter& prompter) { prompter_ = &prompter; }

    void setEditable(bool editable);
    bool editable() const { return editable_; }

    // Hands the text of an open cell editor to the row.
    void commitEditor();
    // Stores the row being typed, as leaving it does; false when refused.
    bool storePending();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowLeft(const QModelIndex& current, const QModelIndex& previous);
    void followDataset();

    Dataset* list_ = nullptr;
    Prompter* prompter_ = nullptr;
    DatasetModel* model_ = nullptr;
    bool editable_ = true;
    bool following_ = false;
};
