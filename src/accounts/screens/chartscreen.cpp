/*
 * Runs the chart of accounts window over the shared data module: three linked grids edit groups,
 * main accounts and posting accounts, and a set of boxes holds the default account of each role.
 * The constructor wires grids, boxes and buttons once, while showing the window reopens the data
 * and reloads the type names. Edits are stored when the row changes, when a role box is finished,
 * or on closing, which a failed store prevents. A role's button opens one of two drop panels, and
 * role_ records whose account is being picked until the panel closes.
 */
#include "chartscreen.h"

#include "accountsscreens.h"
#include "chart.h"
#include "partycard.h"
#include "ui/boundcontrols.h"
#include "ui/droppanel.h"
#include "ui/fieldinput.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include "datamodule.h"
#include "datasetmodel.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolButton>

namespace {

// The group's type is chosen by name and stored as its code.
class TypeDelegate : public QStyledItemDelegate {
public:
    // Keeps a reference, not a copy: the delegate is built while the map is still empty, and sees
    // the names once showEvent has loaded them.
    TypeDelegate(const QHash<qint64, QString>& names, QObject* parent) : QStyledItemDelegate(parent), names_(names) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        auto* box = new QComboBox(parent);
        // A QHash gives its keys in no fixed order, so they are sorted to list the types by code.
        QList<qint64> codes = names_.keys();
        std::sort(codes.begin(), codes.end());
        for (qint64 code : codes)
            box->addItem(names_.value(code), code);
        return box;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        // A code without a name gives findData() = -1, which leaves the box with nothing selected;
        // setModelData then writes nothing and the stored code survives.
        box->setCurrentIndex(box->findData(index.data(Qt::EditRole).toLongLong()));
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        auto* box = static_cast<QComboBox*>(editor);
        if (box->currentIndex() >= 0)
            model->setData(index, box->currentData());
    }

private:
    const QHash<qint64, QString>& names_;
};

// Double click is left out of the triggers because in the group and main account grids it adds an
// account one level down.
constexpr auto Typing = QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed
    | QAbstractItemView::SelectedClicked;

} // namespace

TAccounts::TAccounts(QWidget* parent)
    : Screen(parent, Qt::Window), pickers_(std::make_unique<Chart::AccountPickers>(sdata()))
{
    setupUi(this);
    refuseNul(Edit2);
    DataModule& dm = sdata();

    groups_ = new DatasetModel(&dm.Account_Type, this);
    // The type column shows the name through the lambda, which looks it up at display time, while
    // the model keeps the code. The last flag of a column makes it read-only.
    groups_->setColumns({{QStringLiteral("Description"), QStringLiteral("Account Title"), 170, {}, false},
                         {QStringLiteral("Accounttype"), QStringLiteral("Account type"), 100,
                          [this](const QVariant& v) { return typeNames_.value(v.toLongLong()); }, false}});
    setUpGrid(DBGrid1, groups_);
    DBGrid1->setItemDelegateForColumn(1, new TypeDelegate(typeNames_, this));
    DBGrid1->setEditTriggers(Typing);

    mains_ = new DatasetModel(&dm.Main_Account, this);
    mains_->setColumns({{QStringLiteral("Lineno"), QStringLiteral("Acc#"), 50, {}, true},
                        {QStringLiteral("Description"), QStringLiteral("Description"), 170, {}, false},
                        {QStringLiteral("seq"), QStringLiteral("Seq"), 40, {}, false}});
    setUpGrid(DBGrid2, mains_);
    DBGrid2->setEditTriggers(Typing);

    postings_ = new DatasetModel(&dm.Sub_Accounts, this);
    setUpGrid(DBGrid3, postings_);
    // Has to follow setUpGrid, since it also sets a column width, which needs the model in the
    // grid.
    setNameEditable(false);

    auto* postingList = new DatasetModel(&pickers_->postings, this);
    postingList->setColumns({{QStringLiteral("Lineno"), QStringLiteral("Lineno"), 60, {}, true},
                             {QStringLiteral("Descriptoin"), QStringLiteral("Account Name"), 220, {}, true},
                             {QStringLiteral("MainAccName"), QStringLiteral("Accout Title"), 140, {}, true}});
    setUpGrid(DBGrid4, postingList);

    auto* mainList = new DatasetModel(&pickers_->mains, this);
    mainList->setColumns({{QStringLiteral("Lineno"), QStringLiteral("Lineno"), 60, {}, true},
                          {QStringLiteral("Description"), QStringLiteral("Account Name"), 240, {}, true}});
    setUpGrid(DBGrid5, mainList);

    // A row typed in is stored when the user moves to another row, and the
    // levels below then follow the row moved to.
    const std::pair<QTableView*, Dataset*> levels[] = {{DBGrid1, &dm.Account_Type}, {DBGrid2, &dm.Main_Account},
                                                       {DBGrid3, &dm.Sub_Accounts}};
    // The selection models belong to the models set above, so this must come after the setUpGrid
    // calls. The lambda takes its own copy of the dataset pointer, as the levels array ends with
    // the constructor.
    for (const auto& [grid, ds] : levels)
        connect(grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                [this, ds = ds](const QModelIndex& now) { guarded([&] { Chart::leaveNewRow(*ds, now.row()); }); });

    panel1_ = new DropPanel(Panel1);
    panel2_ = new DropPanel(Panel2);
    // A panel that closes by losing focus must also drop the role, or pickerRole() would still
    // report a picker as open.
    panel1_->onFocusClose = [this] { role_ = nullptr; };
    panel2_->onFocusClose = [this] { role_ = nullptr; };

    // The controls are found by name: a role whose column is X needs a line edit DBX and a tool
    // button BtnX in the form. Adding a role therefore means adding both controls.
    for (const Chart::SetupRole& role : Chart::setupRoles()) {
        const QString column = QString::fromLatin1(role.column);
        auto* box = findChild<QLineEdit*>(QStringLiteral("DB") + column);
        bindField(box, &dm.AccountsSetup, column);
        connect(box, &QLineEdit::editingFinished, this, [this] { guarded([] { Chart::storePending(sdata()); }); });
        const QString key = QString::fromLatin1(role.key);
        connect(findChild<QToolButton*>(QStringLiteral("Btn") + column), &QToolButton::clicked, this,
                [this, key] { showPicker(key); });
    }

    searchPause_ = new QTimer(this);
    // Each keystroke restarts the 150 ms wait, so a word typed quickly is searched once, after its
    // last letter.
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(150);
    connect(searchPause_, &QTimer::timeout, this, &TAccounts::Edit2Change);
    connect(Edit2, &QLineEdit::textEdited, searchPause_, qOverload<>(&QTimer::start));

    connect(DBGrid1, &QTableView::doubleClicked, this, &TAccounts::DBGrid1DblClick);
    connect(DBGrid2, &QTableView::doubleClicked, this, &TAccounts::DBGrid2DblClick);
    connect(DBGrid4, &QTableView::doubleClicked, this, &TAccounts::DBGrid4DblClick);
    connect(DBGrid5, &QTableView::doubleClicked, this, &TAccounts::DBGrid5DblClick);
    connect(BitBtn1, &QPushButton::clicked, this, &TAccounts::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TAccounts::BitBtn2Click);
    connect(Button1, &QPushButton::clicked, this, &TAccounts::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TAccounts::Button2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TAccounts::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TAccounts::BitBtn4Click);
}

TAccounts::~TAccounts() = default;

// Switches the name column and the edit triggers together; either one alone would not open the
// cells for typing. The account number stays read-only in both states.
void TAccounts::setNameEditable(bool on)
{
    postings_->setColumns({{QStringLiteral("Lineno"), QStringLiteral("Acc No"), 60, {}, true},
                           {QStringLiteral("Descriptoin"), QStringLiteral("Account Name"), 260, {}, !on}});
    DBGrid3->setColumnWidth(0, 60);
    DBGrid3->setEditTriggers(on ? Typing : QAbstractItemView::NoEditTriggers);
}

// The names are read after the tables are reopened and before the pickers open, in one guarded
// block, so a failure part way skips the steps that follow it.
void TAccounts::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    hidePickers();
    guarded([this] {
        DataModule& dm = sdata();
        Chart::reopen(dm);
        typeNames_ = Chart::typeNames(dm.VaredizovADO);
        pickers_->open();
    });
    DBGrid1->setFocus();
}

void TAccounts::DBGrid1DblClick()
{
    guarded([] { Chart::addMainAccount(sdata()); });
    DBGrid2->setFocus();
}

void TAccounts::DBGrid2DblClick()
{
    guarded([] { Chart::addPostingAccount(sdata()); });
    DBGrid3->setFocus();
}

// Editing stays on until the window closes, when closeEvent locks the names again.
void TAccounts::BitBtn1Click()
{
    setNameEditable(true);
    DBGrid3->setFocus();
}

void TAccounts::BitBtn2Click()
{
    guarded([this] { Chart::deletePostingAccount(sdata(), prompter()); });
}

void TAccounts::Button1Click()
{
    guarded([this] { Chart::removeOrphans(sdata(), prompter()); });
}

void TAccounts::Button2Click()
{
    guarded([this] { Chart::updateAccountTypes(sdata(), prompter()); });
}

void TAccounts::BitBtn3Click()
{
    close();
}

void TAccounts::BitBtn4Click()
{
    bringUp(importAccList());
}

// An unknown key changes nothing. The role is set only after the lists have opened, so a failed
// open leaves no role behind. Roles that take a main account get the plain list; the others get
// the list with a search box, which receives the focus.
void TAccounts::showPicker(const QString& key)
{
    const Chart::SetupRole* role = Chart::roleByKey(key);
    if (!role)
        return;
    hidePickers();
    if (!guarded([this] { pickers_->open(); }))
        return;
    role_ = role;
    QWidget* box = findChild<QLineEdit*>(QStringLiteral("DB") + QString::fromLatin1(role->column));
    if (role->mainAccount) {
        panel2_->dropUnder(Panel2->size(), box);
        DBGrid5->setFocus();
    } else {
        panel1_->dropUnder(Panel1->size(), box);
        Edit2->setFocus();
    }
}

// Enter and Down call this directly, so the pending timer is stopped to keep the same text from
// being searched a second time.
void TAccounts::Edit2Change()
{
    searchPause_->stop();
    guarded([this] { pickers_->searchPostings(Edit2->text()); });
}

// Takes the current row of the given list for the open role. The role must be used before
// hidePickers, which sets it to null.
void TAccounts::pick(Dataset& list)
{
    if (!role_ || list.isEmpty())
        return;
    guarded([&] { pickers_->pick(list, *role_); });
    hidePickers();
}

void TAccounts::DBGrid4DblClick()
{
    pick(pickers_->postings);
}

void TAccounts::DBGrid5DblClick()
{
    pick(pickers_->mains);
}

void TAccounts::hidePickers()
{
    role_ = nullptr;
    panel1_->close();
    panel2_->close();
}

// Returning true consumes the key. Escape inside a picker closes just the picker and does not go
// on to the base class.
bool TAccounts::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    const int k = keyOf(key);
    const bool inPicker = Panel1->isAncestorOf(receiver) || Panel2->isAncestorOf(receiver);
    if (inPicker && k == Qt::Key_Escape) {
        hidePickers();
        return true;
    }
    if (isEnter(k)) {
        if (receiver == DBGrid4) {
            DBGrid4DblClick();
            return true;
        }
        if (receiver == DBGrid5) {
            DBGrid5DblClick();
            return true;
        }
        if (receiver == Edit2) {
            Edit2Change();
            return true;
        }
    }
    if (receiver == Edit2 && k == Qt::Key_Down) {
        // Searches at once, so the list entered by Down already matches the text even if the 150
        // ms have not passed.
        Edit2Change();
        DBGrid4->setFocus();
        return true;
    }
    // A new group is added at the end of the list, as a grid adds rows.
    // (A cell being typed into receives its keys itself.)
    if (receiver == DBGrid1
        && (k == Qt::Key_Insert
            || (k == Qt::Key_Down && DBGrid1->currentIndex().row() == sdata().Account_Type.recordCount() - 1))) {
        // With 5 groups, Down on row 4 adds a sixth, while on row 3 it moves as usual. In an empty
        // list the current row is -1 and so is the count less one, so Down adds the first group.
        guarded([] { Chart::appendGroup(sdata()); });
        DBGrid1->setCurrentIndex(groups_->index(groups_->rowCount() - 1, 0));
        return true;
    }
    return Screen::keyPreview(receiver, key);
}

// Open cell editors are committed first, because text still in an editor has not reached the
// dataset and would be missed by storePending. If storing fails the close is refused, and the
// names stay editable so the user can correct the entry.
void TAccounts::closeEvent(QCloseEvent* event)
{
    for (QTableView* grid : {DBGrid1, DBGrid2, DBGrid3})
        commitCellEditor(grid, grid->focusWidget());
    if (!guarded([] { Chart::storePending(sdata()); })) {
        event->ignore();
        return;
    }
    hidePickers();
    setNameEditable(false);
    Screen::closeEvent(event);
}
