#pragma once

#include <QTableView>
#include <QWidget>

#include <memory>

class DatasetModel;
class Prompter;
class QPushButton;

// The grid of the currency list. It keeps the shared dataset's current row
// and the grid's in step and edits the rows as a data grid does: typing
// edits, Insert or Down past the last row adds one, Ctrl+Delete deletes
// after a confirmation, Esc drops the row's changes, and leaving a row stores it.
class CurrencyGrid : public QTableView {
    Q_OBJECT
public:
    CurrencyGrid(Prompter& prompter, QWidget* parent = nullptr);
    // Hands the text of an open cell editor to the row.
    void commitEditor();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void rowLeft(const QModelIndex& current, const QModelIndex& previous);
    void followDataset();

    Prompter& prompter_;
    DatasetModel* model_ = nullptr;
    bool following_ = false;
};

// "Currency File": the currencies of `CurrencyList`, kept in one grid.
class TCurrencyFile : public QWidget {
    Q_OBJECT
public:
    explicit TCurrencyFile(QWidget* parent = nullptr);
    // Messages go to the prompter given, which must outlive the window.
    explicit TCurrencyFile(Prompter& prompter, QWidget* parent = nullptr);
    ~TCurrencyFile() override;

    void FormShow();
    void BitBtn1Click();  // "Exit"

    CurrencyGrid* DBGrid1 = nullptr;
    QPushButton* BitBtn1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void build();

    std::unique_ptr<Prompter> ownPrompter_;
    Prompter& prompter_;
};
