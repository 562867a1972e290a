#pragma once

#include "ui/screen.h"

#include "stores.h"
#include "ui_branchfile.h"
#include "ui_storelist.h"

#include <QDialog>
#include <QHash>
#include <functional>
#include <memory>

class DatasetModel;
class QAbstractItemModel;

// Writes a picked store into the caller's own document; false when the
// caller has nothing to write it into (the picker then stays open).
using StoreTaker = std::function<bool(const StoreChoice&)>;

// The store file "Store File": the stores, the chosen store's stock and
// serials; a store picker for the opening stock screen by the caller code
// in the hidden `Edit1`. Shown modally.
class TBranchfile : public Screen, public Ui::TBranchfile {
    Q_OBJECT
public:
    explicit TBranchfile(QWidget* parent = nullptr);
    ~TBranchfile() override;

    // Before showing it as a picker: the caller's code and what it does
    // with the store picked.
    void pickFor(const QString& callerCode, StoreTaker take);

    // Controls, from branchfile.ui: Edit1 (hidden: the caller code), Edit2
    // "Search by Part No", Edit3 "Add Store" and Image1 adding it, DBGrid1
    // the stores, DBGrid2 the store's stock, DBGrid3 the stock row's
    // serials, CheckBox1-3 the print's columns, BitBtn1-6 "&New", "Edit",
    // "&Delete", "Print", "Update Prices", "&Exit".

    void Edit2Change();
    void Image1Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void DBGrid1DblClick();
    void DBGrid2TitleClick(int column);

protected:
    // Modal; showing reads its lists again.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void setNameEditable(bool on);
    void storeChanged();
    void stockRowChanged();
    DatasetModel* stores_ = nullptr;
    DatasetModel* stock_ = nullptr;
    DatasetModel* serials_ = nullptr;
    bool busy_ = false;  // the lists are being read again
    StoreTaker take_;
};

// A store picker: a list of stores chosen by double-click or Enter, for the
// caller whose code is in the hidden `Edit1`. Shown modally.
class StoreListDialog : public Screen, public Ui::StoreList {
    Q_OBJECT
public:
    // Controls, from storelist.ui: DBGrid1 the list, Edit1 (hidden) the caller code.

    virtual void DBGrid1DblClick() = 0;

    // Before showing it: the caller's code and what it does with the store
    // picked. `itemBarcode` is the caller's line's item.
    virtual void pickFor(const QString& callerCode, const QString& itemBarcode, StoreTaker take) = 0;

protected:
    StoreListDialog(QWidget* parent, const QString& name, const QString& title, const QString& idleCode = {});
    // The list over the model (or over `shown`, a view of it), sized so.
    void setUpList(DatasetModel* model, QAbstractItemModel* shown, int width, int height);
    bool eventFilter(QObject* watched, QEvent* event) override;

    DatasetModel* model_ = nullptr;
    StoreTaker take_;
};

// The line store picker "Stores": the stores holding the caller's item ("0"
// in `Edit1` when idle).
class TStores : public StoreListDialog {
    Q_OBJECT
public:
    explicit TStores(QWidget* parent = nullptr);
    ~TStores() override;

    void DBGrid1DblClick() override;
    void pickFor(const QString& callerCode, const QString& itemBarcode, StoreTaker take) override;
    Dataset& rows() { return picker_->rows; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<StorePicker> picker_;
    QHash<qint64, QString> names_;
};

// The purchase store picker "Select Store" over the stores.
class TFrmStoresSelection : public StoreListDialog {
    Q_OBJECT
public:
    explicit TFrmStoresSelection(QWidget* parent = nullptr);
    ~TFrmStoresSelection() override;

    void DBGrid1DblClick() override;
    void pickFor(const QString& callerCode, const QString& itemBarcode, StoreTaker take) override;
    Dataset& rows() { return selection_->stores; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::unique_ptr<StoreSelection> selection_;
    QString itemBarcode_;
};
