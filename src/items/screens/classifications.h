#pragma once

#include "ui/screen.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
struct PickOutcome;

// The category list "Categories", a picker for the item screens by the
// caller code in the hidden `Edit3`. No title-bar buttons: it closes through
// "Exit" or a double-click.
class TCatagory : public Screen {
    Q_OBJECT
public:
    explicit TCatagory(QWidget* parent = nullptr);
    ~TCatagory() override;

    QLineEdit* Edit1 = nullptr;  // search, "Search/Add"
    QLineEdit* Edit3 = nullptr;  // hidden: the caller code
    QPushButton* BitBtn1 = nullptr;  // "Add New"
    QPushButton* BitBtn2 = nullptr;  // "Edit"
    QPushButton* BitBtn3 = nullptr;  // "Exit"
    QTableView* DBGrid1 = nullptr;

    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override { close(); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setNameEditable(bool on);
    DatasetModel* model_ = nullptr;
};

// The units list "Units", edited in place.
class TUnits : public Screen {
    Q_OBJECT
public:
    explicit TUnits(QWidget* parent = nullptr);
    ~TUnits() override;

    QTableView* DBGrid1 = nullptr;
    QPushButton* Panel1 = nullptr;  // "Exit"

    void Panel1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    DatasetModel* model_ = nullptr;
};

// The manufacturer list "Mantufacturer File", a picker for the item screens
// by the caller code in the hidden `Edit1`.
class TMantufacturerfile : public Screen {
    Q_OBJECT
public:
    explicit TMantufacturerfile(QWidget* parent = nullptr);
    ~TMantufacturerfile() override;

    QLineEdit* Edit1 = nullptr;  // hidden: the caller code
    QLineEdit* Edit2 = nullptr;  // "Menufacture/Brand", "Search/Add"
    QToolButton* SpeedButton1 = nullptr;  // add
    QPushButton* BitBtn1 = nullptr;  // "&New"
    QPushButton* BitBtn2 = nullptr;  // "&Delete"
    QPushButton* BitBtn3 = nullptr;  // "&Exit"
    QTableView* DBGrid1 = nullptr;

    void Edit2Change();
    void SpeedButton1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void DBGrid1DblClick();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const PickOutcome& out);
    DatasetModel* model_ = nullptr;
};

