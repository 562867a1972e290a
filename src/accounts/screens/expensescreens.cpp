#include "expensescreens.h"

#include "datamodule.h"
#include "expenseheads.h"
#include "latin1.h"
#include "mainmenu.h"
#include "screens.h"
#include "ui/grids.h"

#include <QCloseEvent>
#include <QPointer>

namespace {

QPointer<TExpancessentry> theExpancessentry;

} // namespace

TExpancessentry& expancessentry()
{
    return screenOnFirstUse(theExpancessentry);
}

TExpancessentry::TExpancessentry(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    listOf(DBGrid1, sdata().Expancess,
           {{s("ID"), s("ID"), 60, {}, true}, {s("name"), s("Expenses  Title"), 260, {}, true},
            {s("accountno"), s("accountno"), 80, {}, true}},
           this);
    connect(Edit1, &QLineEdit::textChanged, this, &TExpancessentry::Edit1Change);
    connect(DBGrid1, &QTableView::clicked, this, &TExpancessentry::DBGrid1CellClick);
    connect(Image2, &QToolButton::clicked, this, &TExpancessentry::Image2Click);
    connect(Edit4, &QLineEdit::returnPressed, this, &TExpancessentry::Image2Click);
    connect(Button1, &QPushButton::clicked, this, &TExpancessentry::Button1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

TExpancessentry::~TExpancessentry() = default;

Screen::MenuOpening TExpancessentry::fromMainMenu()
{
    Edit1->blockSignals(true);
    Edit1->clear();
    Edit1->blockSignals(false);
    guarded([] { ExpenseHeads::openList(sdata()); });
    return MenuOpening::Modeless;
}

void TExpancessentry::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    centreOnMainWindow(*this);
    Edit1->setFocus();
}

void TExpancessentry::closeEvent(QCloseEvent* event)
{
    guarded([] { ExpenseHeads::search(sdata(), QString()); });
    Screen::closeEvent(event);
}

void TExpancessentry::Edit1Change()
{
    guarded([&] { ExpenseHeads::search(sdata(), Edit1->text()); });
}

void TExpancessentry::DBGrid1CellClick()
{
    Dataset& heads = sdata().Expancess;
    Expancessname->setText(heads.isActive() && !heads.isEmpty() ? heads.field(s("name")).asString() : QString());
}

void TExpancessentry::Image2Click()
{
    qint64 id = 0;
    guarded([&] { id = ExpenseHeads::add(sdata(), Edit4->text()); });
    if (id > 0)
        Edit4->clear();
    Edit4->setFocus();
}

void TExpancessentry::Button1Click()
{
    Dataset& heads = sdata().Expancess;
    if (!heads.isActive() || heads.isEmpty())
        return;
    const qint64 head = heads.field(s("ID")).asInteger();
    guarded([&] { ExpenseHeads::remove(sdata(), head, prompter()); });
}

void registerExpenseCommands()
{
    MainMenu::registerCommand(s("ExpancessEntry1"), [] { expancessentry().showFromMainMenu(); });
}
