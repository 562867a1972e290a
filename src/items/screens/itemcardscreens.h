#pragma once

#include "itemcard.h"
#include "ui/screen.h"

#include <QDialog>
#include <memory>

class DatasetModel;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class Substitutes;

// The quick item creation dialog "Creat New Item": a barcode (or none) and a
// name, in the current category and manufacturer. No title-bar buttons.
class TFrmAddItem : public Screen {
    Q_OBJECT
public:
    explicit TFrmAddItem(QWidget* parent = nullptr);
    ~TFrmAddItem() override;

    QLabel* s = nullptr;            // hidden: "Stock" when the item file asked
    QLineEdit* Edit1 = nullptr;     // Barcode, "Leav Blank for Auto Code"
    QLineEdit* Edit2 = nullptr;     // Item Name
    QLineEdit* Edit3 = nullptr;     // Catagory (read-only)
    QLineEdit* Edit4 = nullptr;     // Manfacture (read-only)
    QLineEdit* Edit5 = nullptr;     // VAT % (read-only)
    QToolButton* SpeedButton1 = nullptr;  // ":::" beside Catagory
    QToolButton* SpeedButton2 = nullptr;  // ":::" beside Manfacture
    QPushButton* BitBtn1 = nullptr;  // "F2: Creat && Exit"
    QPushButton* BitBtn2 = nullptr;  // "F3: Creat && Enter More Details"
    QPushButton* BitBtn3 = nullptr;  // "Esc:Exit"
    QPushButton* Creat = nullptr;    // hidden: the create step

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
// stores it and adds a line for it to the document named by `Edit1`.
class TAdditme : public Screen {
    Q_OBJECT
public:
    explicit TAdditme(QWidget* parent = nullptr);
    ~TAdditme() override;

    QLineEdit* Edit1 = nullptr;  // hidden: the caller code
    QLineEdit* DBEdit1 = nullptr;   // Item Name
    QLineEdit* DBEdit2 = nullptr;   // Barcode
    QLineEdit* DBEdit3 = nullptr;   // code
    QLineEdit* DBEdit4 = nullptr;   // Manufacture
    QLineEdit* DBEdit5 = nullptr;   // VAT
    QLineEdit* DBEdit6 = nullptr;   // Location
    QLineEdit* DBEdit7 = nullptr;   // Cost Price
    QLineEdit* DBEdit8 = nullptr;   // Sale Price
    QLineEdit* DBEdit9 = nullptr;   // WS Price
    QLineEdit* DBEdit10 = nullptr;  // Special Prcie 1
    QLineEdit* DBEdit11 = nullptr;  // Special Prcie 2
    QLineEdit* DBEdit12 = nullptr;  // Model
    QLineEdit* DBEdit13 = nullptr;  // Weight (Kg)
    QLineEdit* DBEdit14 = nullptr;  // HS Code
    QLineEdit* DBEdit15 = nullptr;  // Specification
    QLineEdit* DBEdit16 = nullptr;  // Dimension
    QCheckBox* DBCheckBox1 = nullptr;  // Specification: "Add to Item Name"
    QCheckBox* DBCheckBox2 = nullptr;  // Dimension: "Add to Item Name"
    QComboBox* DBLookupComboBox1 = nullptr;  // Unit
    QLineEdit* EdQty = nullptr;
    QLabel* Label1 = nullptr;       // "&Catagory": the current category
    QToolButton* SpeedButton1 = nullptr;  // beside "&Catagory"
    QToolButton* SpeedButton2 = nullptr;  // ":::" beside Manufacture
    QToolButton* SpeedButton3 = nullptr;  // ":::" beside Unit
    QPushButton* BtnSave = nullptr;   // "F2: Save"
    QPushButton* BitBtn2 = nullptr;   // "F12:  E&xit"
    QPushButton* Button1 = nullptr;   // hidden: "Creat New Item"

    // Before showing it for a document: the caller's code and how the
    // document takes the new item's line (`cursors`: the document's
    // datasets, read again when saving fails).
    void takeLinesFor(const QString& callerCode, LineTaker take, std::vector<Dataset*> cursors = {});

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

// The substitutes window "Substiture" of the current item.
class TFrmSub : public Screen {
    Q_OBJECT
public:
    explicit TFrmSub(QWidget* parent = nullptr);
    ~TFrmSub() override;

    QLabel* DBText1 = nullptr;  // the item's name
    QLabel* DBText2 = nullptr;  // its barcode
    QTableView* DBGrid6 = nullptr;
    QLineEdit* Edit1 = nullptr;  // part number
    QToolButton* SpeedButton1 = nullptr;  // add
    QPushButton* BitBtn1 = nullptr;  // "Exit"

    Substitutes& substitutes() { return *subs_; }
    void SpeedButton1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void showItem();
    std::unique_ptr<Substitutes> subs_;
    DatasetModel* model_ = nullptr;
};
