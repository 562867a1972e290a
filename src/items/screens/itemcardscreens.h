#pragma once

#include "itemcard.h"
#include "ui/screen.h"
#include "ui_additme.h"
#include "ui_frmadditem.h"
#include "ui_frmsub.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class Substitutes;

// The quick item creation dialog "Creat New Item": a barcode (or none) and a
// name, in the current category and manufacturer. No title-bar buttons.
class TFrmAddItem : public Screen, public Ui::TFrmAddItem {
    Q_OBJECT
public:
    explicit TFrmAddItem(QWidget* parent = nullptr);
    ~TFrmAddItem() override;

    // Controls, from frmadditem.ui: Edit1 Barcode ("Leav Blank for Auto Code"), Edit2 Item Name,
    // Edit3-5 Catagory, Manfacture, VAT % (read-only), SpeedButton1-2 the
    // ":::" beside Catagory and Manfacture, BitBtn1 "F2: Creat && Exit",
    // BitBtn2 "F3: Creat && Enter More Details", BitBtn3 "Esc:Exit", Creat
    // (hidden: the create step).

    // True when the item was made; a refusal leaves the dialog as it is.
    bool CreatClick();
    void BitBtn1Click();
    void BitBtn2Click();
    void SpeedButton1Click();
    void SpeedButton2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// The item card "Add New Item": the current item's details; "F2: Save"
// stores it and, for a document that asked for the item, adds its line.
class TAdditme : public Screen, public Ui::TAdditme {
    Q_OBJECT
public:
    explicit TAdditme(QWidget* parent = nullptr);
    ~TAdditme() override;

    // Controls, from additme.ui: DBEdit1-16
    // the item's fields, DBCheckBox1-2 "Add to Item Name", DBLookupComboBox1
    // the unit, EdQty, Label1 the current category, SpeedButton1-3 beside
    // "&Catagory", Manufacture and Unit, BtnSave "F2: Save", BitBtn2
    // "F12:  E&xit", Button1 (hidden: "Creat New Item").

    // Before showing it for a document: how the document takes the new
    // item's line (`cursors`: the document's datasets, read again when
    // saving fails). No taker: the item alone.
    void takeLinesFor(LineTaker take, std::vector<Dataset*> cursors = {});
    bool takesLines() const { return bool(take_); }

    void BtnSaveClick();
    void Button1Click();
    void SpeedButton1Click();
    void SpeedButton2Click();
    void SpeedButton3Click();
    void DBLookupComboBox1CloseUp(int index);

    // Shows the category's name and the unit list after a pick.
    void refreshCatagory();
    void fillUnits();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QList<QWidget*> order_;  // Enter moves along these
    LineTaker take_;
    std::vector<Dataset*> callerCursors_;
};

// A new item for `opener`'s document: the quick dialog in front of it, then
// the card, whose "F2: Save" hands the item's line to `take` in the same
// transaction. A null `take` makes the item alone.
void newItemFor(QWidget& opener, LineTaker take, std::vector<Dataset*> cursors = {});

// The substitutes window "Substiture" of the current item.
class TFrmSub : public Screen, public Ui::TFrmSub {
    Q_OBJECT
public:
    explicit TFrmSub(QWidget* parent = nullptr);
    ~TFrmSub() override;

    // Controls, from frmsub.ui: DBText1 the item's name, DBText2 its
    // barcode, DBGrid6, Edit1 the part number and SpeedButton1 adding it,
    // BitBtn1 "Exit".

    Substitutes& substitutes() { return *subs_; }
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showItem();
    std::unique_ptr<Substitutes> subs_;
    DatasetModel* model_ = nullptr;
};
