/*
 * Three modeless list windows for categories, units and manufacturers, each a grid over one
 * dataset of the shared data module. The screens hold almost no rules: buttons, double-clicks and
 * filtered keys call the list's rule functions inside `guarded`, and the answer decides what the
 * window does next. The category and manufacturer lists also act as pickers: a hidden box holds
 * the caller code, the pick gets it, and the outcome is written into the calling screen before the
 * list closes. Closing deals with a pending edit first, and the category list alone can refuse to
 * close.
 */
#include "screens/classifications.h"

#include "categories.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "ui/screen.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "screens/itemcardscreens.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr Qt::WindowFlags listFlags = Qt::Dialog | Qt::WindowStaysOnTopHint;

// The lists set their column widths themselves: the last column only
// stretches, it keeps no width of its own.
void setUpList(QTableView* grid, DatasetModel* model, QObject* keys)
{
    // A view gets a new selection model with `setModel`, so whatever hooks into the selection has
    // to come after it.
    grid->setModel(model);
    followCursor(grid, model->dataset());
    // Editing starts switched off. A list edited in place must set its own triggers after this
    // call, or they are overwritten here.
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->installEventFilter(keys);
}

// Matches a key press with exactly these modifiers, so Ctrl+Shift+Delete is not Ctrl+Delete. Only
// the keypad flag is ignored, which lets the Enter and arrow keys of the number pad count as plain
// ones. The type is tested first because the cast is valid for key events only.
bool isKey(QEvent* event, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* k = static_cast<QKeyEvent*>(event);
    return k->key() == key && (k->modifiers() & ~Qt::KeypadModifier) == mods;
}

} // namespace

// ---------------------------------------------------------------- TCatagory

TCatagory::TCatagory(QWidget* parent)
    : Screen(parent, listFlags | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setupUi(this);
    setModal(false);
    Edit3->hide();
    setStyleIcons({{BitBtn1, QStyle::SP_FileDialogNewFolder},
                   {BitBtn2, QStyle::SP_FileDialogDetailedView},
                   {BitBtn3, QStyle::SP_DialogCloseButton}});

    model_ = new DatasetModel(&sdata().CatagoryT, this);
    setUpList(DBGrid1, model_, this);
    // Has to follow `setUpList`: it needs `model_`, and a column width can only be set once the
    // grid has its columns.
    setNameEditable(false);

    connect(Edit1, &QLineEdit::textChanged, this, &TCatagory::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TCatagory::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TCatagory::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TCatagory::BitBtn3Click);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TCatagory::DBGrid1DblClick);
}

TCatagory::~TCatagory() = default;

// Switches the name column between reading and editing. The column's read-only flag and the grid's
// edit triggers must change together, since either one alone keeps the editor shut. The code
// column stays read-only in both modes.
void TCatagory::setNameEditable(bool on)
{
    model_->setColumns({{QStringLiteral("Main_Catagory_Id"), QStringLiteral("Code"), 70, {}, true},
                        {QStringLiteral("Name_Arabic"), QStringLiteral("Categories"), 300, {}, !on}});
    DBGrid1->setColumnWidth(0, 70);
    // Double-click is left out of the triggers even while editing, because it picks the category.
    DBGrid1->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                      | QAbstractItemView::SelectedClicked
                                : QAbstractItemView::NoEditTriggers);
}

void TCatagory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A dataset that is already open is left as it is, so showing the list again does not reopen
    // it.
    if (!sdata().CatagoryT.isActive())
        guarded(prompter(), [] { sdata().CatagoryT.open(); });
}

// Runs on every change of the text, also one made by code. That is why the handlers that empty the
// box block its signals first.
void TCatagory::Edit1Change()
{
    guarded(prompter(), [this] { Catagories::search(sdata().CatagoryT, Edit1->text()); });
}

void TCatagory::BitBtn1Click()
{
    guarded(prompter(), [this] {
        // The box is emptied only when a category was added; otherwise the typed text stays for
        // another try. Without the blocker, clearing would start a search for an empty text.
        if (Catagories::addNew(sdata().CatagoryT, prompter(), Edit1->text())) {
            const QSignalBlocker quiet(Edit1);
            Edit1->clear();
        }
    });
}

void TCatagory::BitBtn2Click()
{
    // Editing stays on until the window has really closed; `closeEvent` switches it off again.
    // With the focus in the grid, the next key typed can open the editor.
    setNameEditable(true);
    DBGrid1->setFocus();
}

void TCatagory::BitBtn3Click()
{
    guarded(prompter(), [this] {
        Catagories::exit(sdata().CatagoryT);
        const QSignalBlocker quiet(Edit1);
        Edit1->clear();
    });
    // Closing still passes through `closeEvent`, which may turn it down.
    close();
}

void TCatagory::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        // The caller code has to be read before `close`, as closing clears this window's `Edit3`.
        // The box filled below is the one of the same name in the quick item dialog.
        const PickOutcome out = Catagories::pick(sdata(), Edit3->text());
        if (out.quickDialogText)
            frmAddItem().Edit3->setText(*out.quickDialogText);
        if (out.close)
            close();
    });
}

void TCatagory::closeEvent(QCloseEvent* event)
{
    // Starts as false, so a check that does not finish counts as a refusal. A refused close leaves
    // the edit mode and the caller code untouched; an accepted one resets both, so that the next
    // opening does not inherit them.
    bool ok = false;
    guarded(prompter(), [&] { ok = Catagories::canClose(sdata().CatagoryT, prompter()); });
    if (!ok) {
        event->ignore();
        return;
    }
    setNameEditable(false);
    Edit3->clear();
    event->accept();
}

bool TCatagory::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && isKey(event, Qt::Key_Delete, Qt::ControlModifier))
        return true;  // categories are not deleted from the list
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TUnits

TUnits::TUnits(QWidget* parent) : Screen(parent, listFlags)
{
    setupUi(this);
    setModal(false);
    setStyleIcons({{Panel1, QStyle::SP_DialogCloseButton}});

    model_ = new DatasetModel(&sdata().Units, this);
    model_->setColumns({{QStringLiteral("Name_Eng"), QStringLiteral("Unit Name"), 200, {}, false}});
    setUpList(DBGrid1, model_, this);
    // Set after `setUpList`, which switches editing off. Double-click edits here because this list
    // is not a picker.
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::DoubleClicked);

    connect(Panel1, &QPushButton::clicked, this, &TUnits::Panel1Click);
}

TUnits::~TUnits() = default;

void TUnits::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!sdata().Units.isActive())
        guarded(prompter(), [] { sdata().Units.open(); });
}

void TUnits::Panel1Click()
{
    close();
}

void TUnits::closeEvent(QCloseEvent* event)
{
    // Stored here and not in the button's handler, so closing by the title bar stores a pending
    // unit too.
    guarded(prompter(), [] { UnitList::store(sdata().Units); });
    event->accept();
}

bool TUnits::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DBGrid1)
        return QDialog::eventFilter(watched, event);
    Dataset& units = sdata().Units;
    // An empty list counts as being on the last row. With 3 units the last row is 2; without a
    // current cell the row is -1, which is not last unless the list is empty.
    const bool onLast = units.recordCount() == 0 || DBGrid1->currentIndex().row() >= units.recordCount() - 1;
    // Insert appends at any row, Down only from the last one. When the last row is itself a
    // pending insert, Down does not append another but falls through to the storing step below.
    if (isKey(event, Qt::Key_Insert) || (isKey(event, Qt::Key_Down) && onLast && units.state() != DatasetState::Insert)) {
        guarded(prompter(), [&] { UnitList::append(units); });
        DBGrid1->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
        return true;
    }
    if (isKey(event, Qt::Key_Delete, Qt::ControlModifier)) {
        guarded(prompter(), [&] { UnitList::remove(units, prompter()); });
        return true;
    }
    // The pending row is stored before the grid gets the key and moves. The event is passed on
    // afterwards, otherwise the cursor would stay where it is.
    if ((isKey(event, Qt::Key_Up) || isKey(event, Qt::Key_Down)) && units.state() != DatasetState::Browse)
        guarded(prompter(), [&] { UnitList::store(units); });
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TMantufacturerfile

TMantufacturerfile::TMantufacturerfile(QWidget* parent) : Screen(parent, listFlags)
{
    setupUi(this);
    setModal(false);
    Edit1->hide();
    setStyleIcons({{SpeedButton1, QStyle::SP_FileDialogNewFolder},
                   {BitBtn1, QStyle::SP_FileIcon},
                   {BitBtn2, QStyle::SP_TrashIcon},
                   {BitBtn3, QStyle::SP_DialogCloseButton}});

    model_ = new DatasetModel(&sdata().Mantufacturer, this);
    model_->setColumns({{QStringLiteral("id"), QStringLiteral("Code"), 70, {}, true},
                        {QStringLiteral("menufacturername"), QStringLiteral("Manufacture Name/Brand"), 300, {}, false}});
    setUpList(DBGrid1, model_, this);
    DBGrid1->setColumnWidth(0, 70);
    // Set after `setUpList`, and without double-click, which picks the manufacturer.
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    connect(Edit2, &QLineEdit::textChanged, this, &TMantufacturerfile::Edit2Change);
    connect(Edit2, &QLineEdit::returnPressed, this, &TMantufacturerfile::SpeedButton1Click);
    connect(SpeedButton1, &QToolButton::clicked, this, &TMantufacturerfile::SpeedButton1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TMantufacturerfile::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TMantufacturerfile::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TMantufacturerfile::DBGrid1DblClick);
}

TMantufacturerfile::~TMantufacturerfile() = default;

void TMantufacturerfile::Edit2Change()
{
    guarded(prompter(), [this] { Manufacturers::search(sdata().Mantufacturer, Edit2->text()); });
}

void TMantufacturerfile::SpeedButton1Click()
{
    guarded(prompter(), [this] {
        // An empty result leaves the text and the window alone. A successful add goes through the
        // same `apply` as a pick, so it can also fill the quick dialog and close the list.
        const auto out = Manufacturers::add(sdata(), Edit2->text(), Edit1->text());
        if (!out)
            return;
        {
            const QSignalBlocker quiet(Edit2);  // the add already shows every row
            Edit2->clear();
        }
        apply(*out);
    });
}

void TMantufacturerfile::BitBtn1Click()
{
    // Adds nothing yet: the name is typed into this box, and Return or the button beside it adds
    // it.
    Edit2->setFocus();
}

void TMantufacturerfile::BitBtn2Click()
{
    guarded(prompter(), [this] { Manufacturers::remove(sdata().Mantufacturer, prompter()); });
}

void TMantufacturerfile::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        // A name still being edited is stored before the pick reads the list.
        storePending(sdata().Mantufacturer);
        apply(Manufacturers::pick(sdata(), Edit1->text()));
    });
}

// Carries out an outcome in a fixed order: text and code first, then closing, then the focus, so
// the item card's field gets it once this list is gone. The code is cleared separately because an
// outcome need not close the window.
void TMantufacturerfile::apply(const PickOutcome& out)
{
    if (out.quickDialogText)
        frmAddItem().Edit4->setText(*out.quickDialogText);
    if (out.clearCode)
        Edit1->clear();
    if (out.close)
        close();
    if (out.focusModel)
        additme().DBEdit12->setFocus();
}

void TMantufacturerfile::closeEvent(QCloseEvent* event)
{
    guarded(prompter(), [] { storePending(sdata().Mantufacturer); });
    Edit1->clear();
    event->accept();
}

bool TMantufacturerfile::eventFilter(QObject* watched, QEvent* event)
{
    // While a name is edited the editor has the keys, not the list.
    if (watched == DBGrid1 && (isKey(event, Qt::Key_Return) || isKey(event, Qt::Key_Enter))) {
        // Enter picks like a double-click. Taking the key here also keeps it from the dialog,
        // where Enter would press the default button.
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
