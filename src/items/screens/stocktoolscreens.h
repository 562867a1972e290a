#pragma once

#include "stockreportmenus.h"
#include "ui/reportscreen.h"
#include "ui/screen.h"
#include "ui_itemsfastmoving.h"
#include "ui_itemsflow.h"
#include "ui_lesqty.h"
#include "ui_orderfromfile.h"
#include "ui_priceupdate.h"
#include "ui_updateprofit.h"

#include <QTimer>
#include <functional>

// "Item Flow": one item's movement card for a period. A window without a
// border, its corners rounded.
class TItems_Flow : public ReportScreen, public Ui::TItems_Flow {
    Q_OBJECT
public:
    explicit TItems_Flow(QWidget* parent = nullptr);
    ~TItems_Flow() override;

    // Controls, from itemsflow.ui: Edit1 "Item Code", Edit2 "Description",
    // DateTimePicker1 "From", DateTimePicker2 "To", CheckBox1 "Grouping",
    // BitBtn1 "Print", BitBtn2 "Exit".

    // Both dates today, on the item given, in front of `opener`.
    void openFor(const QString& barcode, const QString& name, QWidget& opener);
    void Edit1Change();

protected:
    // The card's preview stands alone: this window hides meanwhile.
    void preview(const Report& report) override;
    // No item yet, both dates today.
    MenuOpening fromMainMenu() override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    ItemFlowCard& card();
    void showItem(const QString& barcode, const QString& name);
};

// "LesQty": the items below their reorder level. The purchase order screen
// opens it with "PO" in `Sel` to pick items from it.
class TLesQty : public ReportScreen, public Ui::TLesQty {
    Q_OBJECT
public:
    explicit TLesQty(QWidget* parent = nullptr);
    ~TLesQty() override;

    // Controls, from lesqty.ui: Edit1 the category search, DBGrid2 the
    // categories, RadioAll / RadioByCatagory "Catagory", DBGrid1 the items,
    // BitBtn1 "Refresh", BitBtn2 "Print", BitBtn4 "Export", BitBtn3 "E&xit",
    // Sel (hidden) the caller code.

    // What a double-click adds to the caller's document while `Sel` holds
    // "PO"; true when the item was added.
    std::function<bool(const QString& barcode)> addToPurchaseOrder;

    // Shown in front of the purchase order screen in its "PO" mode: a
    // double-click hands the item's barcode to `add` until the list closes.
    void pickFor(std::function<bool(const QString& barcode)> add, QWidget& opener);

    void BitBtn1Click();
    void DBGrid1DblClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    ReorderList& list();
};

// "Top Sales ": the items sold in a period, ranked.
class TItemsfastmoving : public ReportScreen, public Ui::TItemsfastmoving {
    Q_OBJECT
public:
    explicit TItemsfastmoving(QWidget* parent = nullptr);
    ~TItemsfastmoving() override;

    // Controls, from itemsfastmoving.ui: DateTimePicker1 "From",
    // DateTimePicker2 "To", RadioOrder / RadioQty / RadioProfit "Sort",
    // Edit1 the barcode box, DBGrid1, BitBtn1 "Apply", BitBtn2 "Print",
    // BitBtn3 "Exit".

    void BitBtn1Click();

private:
    FastMovingList& list();
    QTimer typing_;  // the barcode box narrows the list once typing pauses
};

// "Price Update": every item's prices by whole percentages.
class TPriceUpdate : public Screen, public Ui::TPriceUpdate {
    Q_OBJECT
public:
    explicit TPriceUpdate(QWidget* parent = nullptr);
    ~TPriceUpdate() override;

    // Controls, from priceupdate.ui: Edit1 "Retial Price %", Edit2
    // "WholeSale Price %", Edit3 "Purchase Price %", ProgressBar1, BitBtn1
    // "Update", BitBtn2 "Exit".

    void BitBtn1Click();

protected:
    // Only with the right to the item file.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;

private:
    void resetBoxes();
};

// "Update Profit": sales lines' cost and profit over a period.
class TUpdateprofit : public Screen, public Ui::TUpdateprofit {
    Q_OBJECT
public:
    explicit TUpdateprofit(QWidget* parent = nullptr);
    ~TUpdateprofit() override;

    // Controls, from updateprofit.ui: DateTimePicker1 "From",
    // DateTimePicker2 "To", BitBtn1 "Update", BitBtn2 "Exit".

    void BitBtn1Click();

protected:
    // Both dates today.
    MenuOpening fromMainMenu() override;
};

// "Import from Excel": items, then the caller's document lines, from the
// workbook the workstation names.
class TOrderFromFile : public Screen, public Ui::TOrderFromFile {
    Q_OBJECT
public:
    explicit TOrderFromFile(QWidget* parent = nullptr);
    ~TOrderFromFile() override;

    // Controls, from orderfromfile.ui: DBEdit1 the workbook's path
    // (`salesoderfile`), SpeedButton1 ":::", CheckBox1 "Use Forgen Currency
    // (Purchase only)", BitBtn1 "Import", BitBtn2 "Exit", Edit2 (hidden) the
    // caller code.

    // Shows the screen for a caller: "Inv", "Ord", "Pur" or "Additems";
    // `document`, the key of the caller's current document, is where the
    // lines must go (see ExcelImport::run).
    void showFor(const QString& callerCode, const QVariant& document = {});
    void SpeedButton1Click();
    void BitBtn1Click();

    // The file dialog; tests replace it. Empty when cancelled.
    std::function<QString(QWidget* parent)> chooseFile;

protected:
    // "Import Items": new items from a workbook, for no document.
    MenuOpening fromMainMenu() override;

private:
    QVariant document_;
};
