#pragma once

#include "transferdocument.h"
#include "transfers.h"
#include "ui/documentscreen.h"
#include "ui/screen.h"
#include "ui_itemtransferslist.h"
#include "ui_transferitems.h"

#include <functional>
#include <memory>

class DatasetModel;
class QComboBox;

// The transfer screen "Transfer Stock": transfers of `Transfer_Main` with
// their lines. Every handler hands the work to TransferDocument or Transfers.
class TTransferitems : public DocumentScreen, public Ui::TTransferitems {
    Q_OBJECT
public:
    explicit TTransferitems(QWidget* parent = nullptr);
    ~TTransferitems() override;

    TransferDocument& logic() { return *logic_; }

    // Controls, from transferitems.ui: DBEdit1 "Transfer Id",
    // DBDateTimePicker1 "Date", DBLookupComboBox1 "From", DBLookupComboBox2
    // "To", NavFirst to NavLast the navigator; Edit1 "Barcode", Edit2 "Item
    // Name", DBGrid1 the source store's items, DBGrid2 the lines; BitBtn1
    // "Add New Transfer", BitBtn2 "Delete", BitBtn3 "Save", BitBtn4 "Print",
    // BitBtn5 "Exit", BitBtn6 "Edit".

    void addChosenLine();  // the list's current row as a line
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn6Click();

protected:
    // The main window's "Transfer Items": the transfers read again at the
    // last one, shown modally.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    // The header's boxes, the item list and what may be pressed.
    void refresh() override;

private:
    void storeStores();
    void filterList();
    void gridEnter(bool backwards);
    void afterAdding();

    std::unique_ptr<TransferDocument> logic_;
    bool showing_ = false;  // the header is being shown, not edited
};

// "Items Transfer Details": every transfer line.
class TItemTransfersList : public Screen, public Ui::TItemTransfersList {
    Q_OBJECT
public:
    explicit TItemTransfersList(QWidget* parent = nullptr);
    ~TItemTransfersList() override;

    // Controls, from itemtransferslist.ui: Edit1 "Item Code", Edit2 "Item
    // Name", SpeedButton1 printing the list, DBGrid1 the lines, NavFirst to
    // NavLast, BitBtn1 "Exit".

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<TransferLineList> list_;
    DatasetModel* model_ = nullptr;
};
