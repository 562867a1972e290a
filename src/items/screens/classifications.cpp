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
QTableView* listGrid(QWidget* parent, const char* name, DatasetModel* model)
{
    auto* grid = new QTableView(parent);
    grid->setObjectName(QString::fromLatin1(name));
    grid->setModel(model);
    followCursor(grid, model->dataset());
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->installEventFilter(parent);
    return grid;
}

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
    setObjectName(QStringLiteral("Catagory"));
    setWindowTitle(QStringLiteral("Categories"));
    setModal(false);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setPlaceholderText(QStringLiteral("Search/Add"));
    Edit3 = hiddenBox(this, "Edit3");
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("Add New"), QStyle::SP_FileDialogNewFolder, 30);
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("Edit"), QStyle::SP_FileDialogDetailedView, 30);
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, 30);

    model_ = new DatasetModel(&sdata().CatagoryT, this);
    setNameEditable(false);
    DBGrid1 = listGrid(this, "DBGrid1", model_);
    DBGrid1->setColumnWidth(0, 70);

    auto* top = new QHBoxLayout;
    top->addWidget(Edit1, 1);
    top->addWidget(BitBtn1);
    top->addWidget(BitBtn2);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch(1);
    bottom->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(bottom);
    resize(430, 460);

    connect(Edit1, &QLineEdit::textChanged, this, &TCatagory::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TCatagory::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TCatagory::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TCatagory::BitBtn3Click);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TCatagory::DBGrid1DblClick);
}

TCatagory::~TCatagory() = default;

void TCatagory::setNameEditable(bool on)
{
    model_->setColumns({{QStringLiteral("Main_Catagory_Id"), QStringLiteral("Code"), 70, {}, true},
                        {QStringLiteral("Name_Arabic"), QStringLiteral("Categories"), 300, {}, !on}});
    if (DBGrid1) {
        DBGrid1->setColumnWidth(0, 70);
        DBGrid1->setEditTriggers(on ? QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                                          | QAbstractItemView::SelectedClicked
                                    : QAbstractItemView::NoEditTriggers);
    }
}

void TCatagory::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!sdata().CatagoryT.isActive())
        guarded(prompter(), [] { sdata().CatagoryT.open(); });
}

void TCatagory::Edit1Change()
{
    guarded(prompter(), [this] { Catagories::search(sdata().CatagoryT, Edit1->text()); });
}

void TCatagory::BitBtn1Click()
{
    guarded(prompter(), [this] {
        if (Catagories::addNew(sdata().CatagoryT, prompter(), Edit1->text())) {
            const QSignalBlocker quiet(Edit1);
            Edit1->clear();
        }
    });
}

void TCatagory::BitBtn2Click()
{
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
    close();
}

void TCatagory::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        const PickOutcome out = Catagories::pick(sdata(), Edit3->text());
        if (out.quickDialogText)
            frmAddItem().Edit3->setText(*out.quickDialogText);
        if (out.close)
            close();
    });
}

void TCatagory::closeEvent(QCloseEvent* event)
{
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
    setObjectName(QStringLiteral("Units"));
    setWindowTitle(QStringLiteral("Units"));
    setModal(false);

    model_ = new DatasetModel(&sdata().Units, this);
    model_->setColumns({{QStringLiteral("Name_Eng"), QStringLiteral("Unit Name"), 200, {}, false}});
    DBGrid1 = listGrid(this, "DBGrid1", model_);
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed
                             | QAbstractItemView::DoubleClicked);
    Panel1 = makeButton(this, "Panel1", QStringLiteral("Exit"), QStyle::SP_DialogCloseButton, 30);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(DBGrid1, 1);
    layout->addWidget(Panel1);
    resize(260, 380);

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
    guarded(prompter(), [] { UnitList::store(sdata().Units); });
    event->accept();
}

bool TUnits::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != DBGrid1)
        return QDialog::eventFilter(watched, event);
    Dataset& units = sdata().Units;
    const bool onLast = units.recordCount() == 0 || DBGrid1->currentIndex().row() >= units.recordCount() - 1;
    if (isKey(event, Qt::Key_Insert) || (isKey(event, Qt::Key_Down) && onLast && units.state() != DatasetState::Insert)) {
        guarded(prompter(), [&] { UnitList::append(units); });
        DBGrid1->setCurrentIndex(model_->index(model_->rowCount() - 1, 0));
        return true;
    }
    if (isKey(event, Qt::Key_Delete, Qt::ControlModifier)) {
        guarded(prompter(), [&] { UnitList::remove(units, prompter()); });
        return true;
    }
    if ((isKey(event, Qt::Key_Up) || isKey(event, Qt::Key_Down)) && units.state() != DatasetState::Browse)
        guarded(prompter(), [&] { UnitList::store(units); });
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- TMantufacturerfile

TMantufacturerfile::TMantufacturerfile(QWidget* parent) : Screen(parent, listFlags)
{
    setObjectName(QStringLiteral("Mantufacturerfile"));
    setWindowTitle(QStringLiteral("Mantufacturer File"));
    setModal(false);

    Edit1 = hiddenBox(this, "Edit1");
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setPlaceholderText(QStringLiteral("Search/Add"));
    SpeedButton1 = new QToolButton(this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setIcon(style()->standardIcon(QStyle::SP_FileDialogNewFolder));
    SpeedButton1->setToolTip(QStringLiteral("Add"));
    BitBtn1 = makeButton(this, "BitBtn1", QStringLiteral("&New"), QStyle::SP_FileIcon, 30);
    BitBtn2 = makeButton(this, "BitBtn2", QStringLiteral("&Delete"), QStyle::SP_TrashIcon, 30);
    BitBtn3 = makeButton(this, "BitBtn3", QStringLiteral("&Exit"), QStyle::SP_DialogCloseButton, 30);

    model_ = new DatasetModel(&sdata().Mantufacturer, this);
    model_->setColumns({{QStringLiteral("id"), QStringLiteral("Code"), 70, {}, true},
                        {QStringLiteral("menufacturername"), QStringLiteral("Manufacture Name/Brand"), 300, {}, false}});
    DBGrid1 = listGrid(this, "DBGrid1", model_);
    DBGrid1->setColumnWidth(0, 70);
    DBGrid1->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);

    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Menufacture/Brand"), this));
    top->addWidget(Edit2, 1);
    top->addWidget(SpeedButton1);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(buttons);
    resize(460, 460);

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
    Edit2->setFocus();
}

void TMantufacturerfile::BitBtn2Click()
{
    guarded(prompter(), [this] { Manufacturers::remove(sdata().Mantufacturer, prompter()); });
}

void TMantufacturerfile::DBGrid1DblClick()
{
    guarded(prompter(), [this] {
        storePending(sdata().Mantufacturer);
        apply(Manufacturers::pick(sdata(), Edit1->text()));
    });
}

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
        DBGrid1DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
