#pragma once

#include "ui/screen.h"
#include "ui_catagory.h"
#include "ui_mantufacturerfile.h"
#include "ui_units.h"

#include <QDialog>
#include <memory>

class DatasetModel;
struct PickOutcome;

// The category list "Categories", a picker for the item screens by the
// caller code in the hidden `Edit3`. No title-bar buttons: it closes through
// "Exit" or a double-click.
class TCatagory : public Screen, public Ui::TCatagory {
    Q_OBJECT
public:
    explicit TCatagory(QWidget* parent = nullptr);
    ~TCatagory() override;

    // Controls, from catagory.ui: Edit1 the search ("Search/Add"), Edit3
    // (hidden) the caller code, BitBtn1-3 "Add New", "Edit", "Exit", DBGrid1.

    void Edit1Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void setNameEditable(bool on);
    DatasetModel* model_ = nullptr;
};

// The units list "Units", edited in place.
class TUnits : public Screen, public Ui::TUnits {
    Q_OBJECT
public:
    explicit TUnits(QWidget* parent = nullptr);
    ~TUnits() override;

    // Controls, from units.ui: DBGrid1, Panel1 "Exit".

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
class TMantufacturerfile : public Screen, public Ui::TMantufacturerfile {
    Q_OBJECT
public:
    explicit TMantufacturerfile(QWidget* parent = nullptr);
    ~TMantufacturerfile() override;

    // Controls, from mantufacturerfile.ui: Edit1 (hidden) the caller code,
    // Edit2 "Menufacture/Brand" ("Search/Add") and SpeedButton1 adding it,
    // BitBtn1-3 "&New", "&Delete", "&Exit", DBGrid1.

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

