/*
 * Runs the store file with its stock and serial lists, and two small dialogs for choosing a store.
 * TBranchfile works on the shared datasets of the data module: a change of the current store loads
 * its stock, a change of the stock row loads its serials, and busy_ holds these reactions back
 * while StoreFile moves the cursors itself. The two dialogs share StoreListDialog, which treats
 * Enter like a double click, and each owns the object that supplies its rows. In all three,
 * pickFor stores a caller code and a callback, and the window closes on a pick only if the
 * callback returns true.
 */
#include "screens/storescreens.h"

#include "categories.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "output.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"
#include "stores.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The store column shows names, though it is bound to the store's number.
class NamesLeft : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        // Only the alignment of the first column is replaced; every other role and column passes
        // through from the source model.
        if (role == Qt::TextAlignmentRole && index.column() == 0)
            return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
        return QIdentityProxyModel::data(index, role);
    }
};

bool inside(const QWidget* widget, const QWidget* area)
{
    // A cell editor is a descendant of its grid, so it counts as inside. A null widget, as when
    // the focus leaves the application, counts as outside.
    return widget && (widget == area || area->isAncestorOf(widget));
}

} // namespace

// ---------------------------------------------------------------- TBranchfile

TBranchfile::TBranchfile(QWidget* parent) : Screen(parent)
{
    setupUi(this);
    setModal(true);
    Edit1->hide();
    setStyleIcons({{Image1, QStyle::SP_FileDialogNewFolder},
                   {BitBtn1, QStyle::SP_FileIcon},
                   {BitBtn2, QStyle::SP_FileDialogDetailedView},
                   {BitBtn3, QStyle::SP_TrashIcon},
                   {BitBtn4, QStyle::SP_FileDialogContentsView},
                   {BitBtn5, QStyle::SP_BrowserReload},
                   {BitBtn6, QStyle::SP_DialogCloseButton}});

    DataModule& dm = sdata();
    stores_ = new DatasetModel(&dm.Branch, this);
    setUpGrid(DBGrid1, stores_);
    // Needs the grid already set up, as it sets column widths, the current cell and edit triggers
    // on DBGrid1. Names start out locked.
    setNameEditable(false);
    stock_ = new DatasetModel(&dm.Branch_Stock, this);
    stock_->setColumns({{QStringLiteral("Barcode"), QStringLiteral("Barcode"), 120, {}, true},
                        {QStringLiteral("Arabic_Name"), QStringLiteral("Item Name"), 240, {}, true},
                        {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, true},
                        {QStringLiteral("location"), QStringLiteral("Location"), 100, {}, false}});
    setUpGrid(DBGrid2, stock_);
    // The stock grid accepts editing, but the last flag in the column list leaves only "location"
    // open to it.
    DBGrid2->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::DoubleClicked);
    // A header emits sectionClicked only while its sections are clickable, and sorting by title
    // depends on that signal.
    DBGrid2->horizontalHeader()->setSectionsClickable(true);
    serials_ = new DatasetModel(&dm.BranchStockSub, this);
    serials_->setColumns({{QStringLiteral("productid"), QStringLiteral("Serial/IME"), 180, {}, true}});
    setUpGrid(DBGrid3, serials_);

    connect(Edit2, &QLineEdit::textChanged, this, &TBranchfile::Edit2Change);
    connect(Image1, &QToolButton::clicked, this, &TBranchfile::Image1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TBranchfile::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TBranchfile::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TBranchfile::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TBranchfile::BitBtn4Click);
    connect(BitBtn5, &QPushButton::clicked, this, &TBranchfile::BitBtn5Click);
    connect(BitBtn6, &QPushButton::clicked, this, &TBranchfile::BitBtn6Click);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TBranchfile::DBGrid1DblClick);
    connect(DBGrid2->horizontalHeader(), &QHeaderView::sectionClicked, this, &TBranchfile::DBGrid2TitleClick);
    connect(&dm.Branch, &Dataset::currentChanged, this, &TBranchfile::storeChanged);
    connect(&dm.Branch_Stock, &Dataset::currentChanged, this, &TBranchfile::stockRowChanged);
    // Leaving the stock grid stores the location typed there.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget* from, QWidget* to) {
        if (isVisible() && inside(from, DBGrid2) && !inside(to, DBGrid2))
            guarded(prompter(), [] { storePending(sdata().Branch_Stock); });
    });
}

TBranchfile::~TBranchfile() = default;

Screen::MenuOpening TBranchfile::fromMainMenu()
{
    return MenuOpening::Modal;
}

void TBranchfile::setNameEditable(bool on)
{
    // The last flag locks a column, so the name is locked whenever `on` is false, while the code
    // stays locked in both modes.
    stores_->setColumns({{QStringLiteral("Brachid"), QStringLiteral("Code"), 60, {}, true},
                         {QStringLiteral("name"), QStringLiteral("Name"), 180, {}, !on}});
    DBGrid1->setColumnWidth(0, 60);
    // Setting the columns reads the list again; the current store stays marked.
    const int row = sdata().Branch.recNo();
    // A negative recNo means there is no current store to mark. Column 1 is the name, so the cell
    // that can be edited becomes the current one.
    if (row >= 0)
        DBGrid1->setCurrentIndex(stores_->index(row, 1));
    DBGrid1->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                      | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
}

void TBranchfile::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The widget already counts as visible during its show event, so the isVisible() test would
    // not stop storeChanged and stockRowChanged from reacting while prepare works. busy_ does.
    busy_ = true;
    guarded(prompter(), [] { StoreFile::prepare(sdata()); });
    busy_ = false;
    // Clearing the box would otherwise fire Edit2Change and start a search with an empty text.
    const QSignalBlocker quiet(Edit2);
    Edit2->clear();
}

void TBranchfile::storeChanged()
{
    // The datasets are shared and can move while this window is hidden; such moves must not load
    // stock here.
    if (!isVisible() || busy_)
        return;
    // showStock changes the stock rows, which would call stockRowChanged in the middle of the
    // load.
    busy_ = true;
    guarded(prompter(), [this] {
        StoreFile::showStock(sdata());
        // The search text belonged to the previous store's stock, so it is emptied without
        // starting a new search.
        const QSignalBlocker quiet(Edit2);
        Edit2->clear();
    });
    busy_ = false;
}

void TBranchfile::stockRowChanged()
{
    if (!isVisible() || busy_)
        return;
    // Reads the serials of the stock row that has just become current.
    guarded(prompter(), [] { StoreFile::showSerials(sdata()); });
}

void TBranchfile::Edit2Change()
{
    // The search may move the stock cursor several times; with busy_ set, none of these moves
    // loads serials.
    busy_ = true;
    guarded(prompter(), [this] { StoreFile::search(sdata(), Edit2->text()); });
    busy_ = false;
}

void TBranchfile::Image1Click()
{
    guarded(prompter(), [this] {
        // The typed name is kept when no store was added, so the user can correct it.
        if (StoreFile::addStore(sdata(), Edit3->text()))
            Edit3->clear();
    });
}

void TBranchfile::BitBtn1Click()
{
    guarded(prompter(), [] { StoreFile::newStore(sdata()); });
    DBGrid1->setFocus();
}

void TBranchfile::BitBtn2Click()
{
    // The names stay open for editing until closeEvent locks them again.
    setNameEditable(true);
    DBGrid1->setFocus();
}

void TBranchfile::BitBtn3Click()
{
    // busy_ is left off here, so if the removal makes another store current, storeChanged loads
    // that store's stock.
    guarded(prompter(), [this] { StoreFile::remove(sdata(), prompter()); });
}

void TBranchfile::BitBtn4Click()
{
    // The three boxes are read before the report is built, in the field order of ReportColumns.
    const StoreFile::ReportColumns columns{CheckBox1->isChecked(), CheckBox2->isChecked(), CheckBox3->isChecked()};
    guarded(prompter(), [&] { previewReport(StoreFile::stockReport(sdata(), columns), this); });
}

void TBranchfile::BitBtn5Click()
{
    // Updating the prices works on the shared datasets, so the reactions to cursor moves are held
    // back as in showEvent.
    busy_ = true;
    guarded(prompter(), [this] {
        StoreFile::updatePrices(sdata(), prompter());
        const QSignalBlocker quiet(Edit2);
        Edit2->clear();
    });
    busy_ = false;
}

void TBranchfile::BitBtn6Click()
{
    close();
}

void TBranchfile::pickFor(const QString& callerCode, StoreTaker take)
{
    // Only stores the request and does not show the window. The code and the callback last until
    // closeEvent drops them.
    Edit1->setText(callerCode);
    take_ = std::move(take);
}

void TBranchfile::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        const auto choice = StoreFile::pick(sdata(), Edit1->text());
        // The order of the tests matters: the choice must exist before it is dereferenced, and an
        // empty callback must not be called. If the callback returns false, the window stays open
        // for another pick.
        if (choice && take_ && take_(*choice))
            close();
    });
}

void TBranchfile::DBGrid2TitleClick(int column)
{
    // value() gives an empty column for an index out of range, so such a click sorts nothing. A
    // click on column 2 sorts by "Qty".
    const QString field = stock_->columns().value(column).field;
    if (!field.isEmpty())
        guarded(prompter(), [&] { StoreFile::sortBy(sdata().Branch_Stock, field); });
}

void TBranchfile::closeEvent(QCloseEvent* event)
{
    // Closing the datasets may signal a change of row while the window is still visible; busy_
    // keeps that from loading stock or serials again.
    busy_ = true;
    guarded(prompter(), [] { StoreFile::close(sdata()); });
    busy_ = false;
    // The screen object can be shown again, so the edit mode, caller code and callback are reset
    // here; otherwise the next opening would inherit them.
    setNameEditable(false);
    Edit1->clear();
    take_ = nullptr;
    event->accept();
}

// ---------------------------------------------------------------- StoreListDialog

StoreListDialog::StoreListDialog(QWidget* parent, const QString& name, const QString& title, const QString& idleCode)
    : Screen(parent)
{
    setupUi(this);
    setObjectName(name);
    setWindowTitle(title);
    setModal(true);
    // The hidden box holds the caller code that pick() receives; idleCode is its value while no
    // caller has set one.
    Edit1->hide();
    Edit1->setText(idleCode);
}

void StoreListDialog::setUpList(DatasetModel* model, QAbstractItemModel* shown, int width, int height)
{
    // `shown` is the model the grid displays in place of `model`; TStores passes a proxy here and
    // TFrmStoresSelection passes null.
    setUpGrid(DBGrid1, model, shown);
    DBGrid1->installEventFilter(this);
    resize(width, height);

    connect(DBGrid1, &QTableView::doubleClicked, this, &StoreListDialog::DBGrid1DblClick);
}

bool StoreListDialog::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true consumes the key, so the grid and the dialog do not act on the same Enter a
    // second time.
    if (watched == DBGrid1 && isEnter(keyOf(event))) {
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TStores

TStores::TStores(QWidget* parent)
    : StoreListDialog(parent, QStringLiteral("Stores"), QStringLiteral("Stores"), QString::fromLatin1(StorePicker::Idle))
{
    picker_ = std::make_unique<StorePicker>(sdata());
    model_ = new DatasetModel(&picker_->rows, this);
    // The name is looked up when a cell is drawn, not when the columns are set, so names_ may be
    // filled later, in showEvent. A null store, or a number without a name, gives an empty text.
    const auto storeName = [this](const QVariant& store) { return store.isNull() ? QString() : names_.value(store.toLongLong()); };
    model_->setColumns({{QStringLiteral("branchid"), QStringLiteral("Store"), 180, storeName, true},
                        {QStringLiteral("Qty"), QStringLiteral("Qty"), QuantityColumnWidth, plainNumber, true},
                        {QStringLiteral("Qty2"), QStringLiteral("Qty2"), QuantityColumnWidth, plainNumber, true},
                        {QStringLiteral("location"), QStringLiteral("Location"), 110, {}, true}});
    auto* shown = new NamesLeft(this);
    shown->setSourceModel(model_);
    setUpList(model_, shown, 530, 260);
}

// The list's model goes before the cursor it shows.
TStores::~TStores()
{
    // As a child of the dialog the model would be deleted by the base class destructor, after the
    // picker_ member and its rows are gone. Deleting it here, while picker_ still exists, keeps
    // the order right; Qt then drops it from the child list.
    delete model_;
}

void TStores::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Column 2 is "Qty2"; whether it appears is decided anew at each show.
    DBGrid1->setColumnHidden(2, !picker_->showsTaxFreeQty());
    guarded(prompter(), [this] {
        // Read again at each show, so stores added or renamed since the last one appear under
        // their current names.
        names_ = picker_->storeNames();
        picker_->preselect();
    });
    DBGrid1->setFocus();
}

void TStores::pickFor(const QString& callerCode, const QString& itemBarcode, StoreTaker take)
{
    Edit1->setText(callerCode);
    take_ = std::move(take);
    // The item's rows are loaded here, before the dialog is shown; showEvent only adds the names
    // and the preselection. A caller therefore calls pickFor first.
    guarded(prompter(), [&] { picker_->showItem(itemBarcode); });
}

void TStores::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        const auto choice = picker_->pick(Edit1->text());
        if (choice && take_ && take_(*choice)) {
            // Once the caller has taken the store, code and callback go back to idle, so the next
            // use cannot reach this caller. A pick that is turned down leaves both in place.
            Edit1->setText(QString::fromLatin1(StorePicker::Idle));
            take_ = nullptr;
            accept();
        }
    });
}

// ---------------------------------------------------------------- TFrmStoresSelection

TFrmStoresSelection::TFrmStoresSelection(QWidget* parent)
    : StoreListDialog(parent, QStringLiteral("FrmStoresSelection"), QStringLiteral("Select Store"))
{
    selection_ = std::make_unique<StoreSelection>(sdata());
    model_ = new DatasetModel(&selection_->stores, this);
    model_->setColumns({{QStringLiteral("Brachid"), QStringLiteral("Code"), 60, {}, true},
                        {QStringLiteral("name"), QStringLiteral("Name"), 220, {}, true}});
    // Null means no proxy: the grid works on model_ itself, since the store's code and name need
    // no change of alignment.
    setUpList(model_, nullptr, 330, 300);
}

TFrmStoresSelection::~TFrmStoresSelection()
{
    // Deleted by hand for the same reason as in TStores: selection_ owns the dataset the model
    // reads and is destroyed before the dialog's children.
    delete model_;
}

void TFrmStoresSelection::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The preselection is made at each show, so the dialog does not depend on where the cursor
    // stood last time.
    guarded(prompter(), [this] { selection_->preselect(); });
    DBGrid1->setFocus();
}

void TFrmStoresSelection::pickFor(const QString& callerCode, const QString& itemBarcode, StoreTaker take)
{
    Edit1->setText(callerCode);
    // Kept until the pick, because here the barcode does not decide which stores are listed; it is
    // handed to selection_->pick together with the caller code.
    itemBarcode_ = itemBarcode;
    take_ = std::move(take);
}

void TFrmStoresSelection::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        const auto choice = selection_->pick(Edit1->text(), itemBarcode_);
        // accept() ends the dialog with the result Accepted, so a caller that runs it modally can
        // tell a pick from a cancel.
        if (choice && take_ && take_(*choice))
            accept();
    });
}
