#pragma once

#include <QTableView>

class DatasetModel;
class Prompter;

// The grid of the currency list. It keeps the shared dataset's current row
// and the grid's in step and edits the rows as a data grid does: typing
// edits, Insert or Down past the last row adds one, Ctrl+Delete deletes
// after a confirmation, Esc drops the row's changes, and leaving a row stores it.
class CurrencyGrid : public QTableView {
    Q_OBJECT
public:
    explicit CurrencyGrid(QWidget* parent = nullptr);
    // Where its messages go; set by the window that holds it, before use.
    void setPrompter(Prompter& prompter) { prompter_ = &prompter; }
    // Hands the text of an open cell editor to the row.
    void commitEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowLeft(const QModelIndex& current, const QModelIndex& previous);
    void followDataset();

    Prompter* prompter_ = nullptr;
    DatasetModel* model_ = nullptr;
    bool following_ = false;
};
