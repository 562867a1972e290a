#pragma once

#include "ui/screen.h"

#include "salesmen.h"
#include "ui_salesman.h"

#include <memory>

class DatasetModel;

// "Salesman": the salesman file, and the salesman picker of the sales
// invoices and returns. Opened from the menu, a double click only closes
// it, the chosen salesman current for the report menus.
class TSalesman : public Screen, public Ui::TSalesman {
    Q_OBJECT
public:
    explicit TSalesman(QWidget* parent = nullptr);
    ~TSalesman() override;

    // The list in front of `opener`, whose screen writes the salesman picked
    // into its own document.
    void pickFor(QWidget& opener, SalesmanTaker take);

    // Controls, from salesman.ui: Edit1 (hidden, unused), Edit2 the
    // name search, DBGrid1 the list, DBEdit1-9 the details ("Code", "Name",
    // "Address", "Phone", opening and transaction "Debit"/"Credit",
    // "Balance"), BitBtn1 "&New", BitBtn2 "&Delete", BitBtn3 "Save",
    // BitBtn4 "&Exit".

    void Edit2Change();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void DBGrid1DblClick();

    SalesmanFile& file() { return *file_; }

protected:
    // The list alone, for no caller.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void followState();
    std::unique_ptr<SalesmanFile> file_;
    DatasetModel* model_ = nullptr;
    SalesmanTaker take_;
};

