#pragma once

#include "costcentres.h"
#include "ui/screen.h"
#include "ui_constcenter.h"
#include "ui_costcenterrep.h"

#include <functional>
#include <optional>

class DatasetModel;

// What a caller does with the centre picked: writes it into its own
// record; true when the pick is done and the picker may close.
using CostCentreTaker = std::function<bool(const CostCentres::Centre&)>;

// "Const Center": the file of cost centres and the picker of the documents
// whose caller code stands in the hidden `Edit3`. Without a code a double
// click does nothing (the file is only kept).
class TConstCenter : public Screen, public Ui::TConstCenter {
    Q_OBJECT
public:
    explicit TConstCenter(QWidget* parent = nullptr);
    ~TConstCenter() override;

    // Controls, from constcenter.ui: Edit1 the search ("Search"), DBGrid1
    // the centres ("LineNo", "Const Center Name"), Edit2 the new name ("Add
    // New Cost Center") with BitBtn1 "Add New", Edit3 (hidden) the caller
    // code, BitBtn2 "Edit", BitBtn3 "Exit".

    // Before showing it as a picker: the caller's code and, for a caller
    // that writes its own record, what it does with the pick (without one
    // the centre goes where the code names, CostCentres::apply).
    void pickFor(const QString& callerCode, CostCentreTaker take = nullptr);

    void Edit1Change();
    void BitBtn1Click();  // "Add New"
    void BitBtn2Click();  // "Edit": the names may be changed
    void DBGrid1DblClick();

protected:
    // The main menu's "Cost Center": no caller, the file only.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void nameEditable(bool on);
    DatasetModel* model_ = nullptr;
    CostCentreTaker take_;
};

// "Cost Center Report": the purchases, sales, returns and expenses of one
// centre and its profit.
class TCostCenterRep : public Screen, public Ui::TCostCenterRep {
    Q_OBJECT
public:
    explicit TCostCenterRep(QWidget* parent = nullptr);

    // Controls, from costcenterrep.ui: BitBtn1 "Select Cost Center", Label1
    // the centre's name, BitBtn2 "Retrive", BitBtn3 "Print", BitBtn4 "Exit",
    // DBGrid1 the report rows.

    void BitBtn1Click();  // the picker with "CostRep"
    void BitBtn2Click();  // "Retrive" for the centre chosen last
    void BitBtn3Click();  // "Print": the rows shown, under the centre's name

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void showRows(const QList<CostCentres::ReportRow>& rows);
    qint64 centre_ = 0;
    QList<CostCentres::ReportRow> rows_;
};

TConstCenter& constCenter();
TCostCenterRep& costCenterRep();
