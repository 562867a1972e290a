#pragma once

#include "inventorydocument.h"
#include "ui/screen.h"
#include "ui_frminventorytotal.h"
#include "ui_searchenventory.h"

#include <memory>

class QStandardItemModel;

// "Search in all Enventory": the lines of every opening stock document.
class TSearch_enventory : public Screen, public Ui::TSearch_enventory {
    Q_OBJECT
public:
    explicit TSearch_enventory(QWidget* parent = nullptr);
    ~TSearch_enventory() override;

    // Controls, from searchenventory.ui: Edit1 the barcode box, Edit2 the
    // name box, DBGrid1 the lines, BitBtn1 "Exit".
    InventoryLineSearch& search() { return *search_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<InventoryLineSearch> search_;
};

// "Inventory Total": the opening stock documents of a period with their
// quantities and amounts at cost.
class TFrmInventoryTotal : public Screen, public Ui::TFrmInventoryTotal {
    Q_OBJECT
public:
    explicit TFrmInventoryTotal(QWidget* parent = nullptr);

    // Controls, from frminventorytotal.ui: DateTimePicker1 "From",
    // DateTimePicker2 "To", BitBtn1 "Refresh", DBGrid1 the documents, Edit1
    // and Edit2 the totals of "Qty" and "Amount", BitBtn2 "Exit".
    void BitBtn1Click();

protected:
    // From the menu it runs modally.
    MenuOpening fromMainMenu() override;

private:
    QStandardItemModel* rows_ = nullptr;
};
