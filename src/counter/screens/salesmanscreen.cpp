/*
 * Shows and edits the salesman file through one dataset, shared by the grid and the nine detail
 * boxes, and doubles as a picker for other screens. A picking screen leaves its callback in take_
 * through pickFor; a double click then offers it the current row and closes the window if the
 * callback accepts. File operations run inside guarded(), and where later steps depend on success
 * its result decides whether they happen. A timer keeps the save button in step with the dataset's
 * state, and closing stores a pending edit first.
 */
#include "screens/salesmanscreen.h"

#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "screens.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPointer>
#include <QTimer>

TSalesman::TSalesman(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    file_ = std::make_unique<SalesmanFile>(sdata(), prompter());
    Dataset& list = file_->list();
    model_ = new DatasetModel(&list, this);
    const auto amount = moneyColumn(MoneySeparators::None);
    model_->setColumns({
        {QStringLiteral("Salesmane_id"), QStringLiteral("Code"), 50, {}, true},
        {QStringLiteral("name"), QStringLiteral("Name"), 160, {}, true},
        {QStringLiteral("address"), QStringLiteral("Address"), 140, {}, true},
        {QStringLiteral("phone"), QStringLiteral("Phone"), 100, {}, true},
        {QStringLiteral("Start_balance_dr"), QStringLiteral("Debit"), 70, amount, true},
        {QStringLiteral("Start_balance_cr"), QStringLiteral("Credit"), 70, amount, true},
        {QStringLiteral("dr"), QStringLiteral("Debit"), 70, amount, true},
        {QStringLiteral("cr"), QStringLiteral("Credit"), 70, amount, true},
        {QStringLiteral("balance"), QStringLiteral("Balance"), 80, amount, true},
    });
    setUpGrid(DBGrid1, model_);
    const std::pair<QLineEdit*, const char*> fields[] = {
        {DBEdit1, "Salesmane_id"},     {DBEdit2, "name"}, {DBEdit3, "address"}, {DBEdit4, "phone"},
        {DBEdit5, "Start_balance_dr"}, {DBEdit6, "Start_balance_cr"}, {DBEdit7, "dr"}, {DBEdit8, "cr"},
        {DBEdit9, "balance"}};
    // Amount fields get the money binding, the rest the plain one. The list is split so that a
    // name has to match a whole entry: "dr" is found and bound as money, "address" is not and is
    // bound as text.
    for (const auto& [box, field] : fields) {
        if (QStringLiteral("Start_balance_dr Start_balance_cr dr cr balance").split(QLatin1Char(' ')).contains(QLatin1String(field)))
            bindMoney(box, &list, QString::fromLatin1(field));
        else
            bindField(box, &list, QString::fromLatin1(field));
    }
    Edit1->hide();

    connect(Edit2, &QLineEdit::textChanged, this, &TSalesman::Edit2Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TSalesman::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TSalesman::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TSalesman::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &TSalesman::BitBtn4Click);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, &TSalesman::DBGrid1DblClick);
    // "Save" follows the row's state as it changes.
    auto* timer = new QTimer(this);
    timer->setInterval(100);
    connect(timer, &QTimer::timeout, this, &TSalesman::followState);
    timer->start();
    // Sets the button at once; the timer's first tick comes only after 100 ms.
    followState();
}

TSalesman::~TSalesman() = default;

Screen::MenuOpening TSalesman::fromMainMenu()
{
    // Drops a callback left by a picker that was closed without a choice, which a double click
    // would otherwise still call.
    take_ = nullptr;
    return MenuOpening::Modeless;
}

void TSalesman::pickFor(QWidget& opener, SalesmanTaker take)
{
    take_ = std::move(take);
    bringUpOver(*this, opener);
}

void TSalesman::followState()
{
    const Dataset& list = file_->list();
    BitBtn3->setEnabled(list.isActive() && list.state() != DatasetState::Browse);
}

void TSalesman::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // The file is opened before the search box is cleared, because clearing a box that holds text
    // fires textChanged and so runs a search on the list.
    guarded([&] { file_->open(); });
    PageControl1->setCurrentIndex(0);
    Edit2->clear();
    Edit2->setFocus();
}

void TSalesman::closeEvent(QCloseEvent* event)
{
    // If the pending row can't be stored the close is refused, so the window stays up with the
    // entry still in it.
    if (!guarded([&] { file_->storePending(); })) {
        event->ignore();
        return;
    }
    Screen::closeEvent(event);
}

void TSalesman::Edit2Change()
{
    guarded([&] { file_->search(Edit2->text()); });
}

void TSalesman::BitBtn1Click()
{
    if (guarded([&] { file_->newSalesman(); })) {
        PageControl1->setCurrentWidget(TabSheet2);
        DBEdit2->setFocus();
    }
}

void TSalesman::BitBtn2Click()
{
    guarded([&] { file_->remove(); });
}

void TSalesman::BitBtn3Click()
{
    guarded([&] { file_->storePending(); });
}

void TSalesman::BitBtn4Click() { close(); }

void TSalesman::DBGrid1DblClick()
{
    guarded([&] {
        const auto chosen = file_->current();
        if (!chosen)
            return;
        // A refusal keeps both the window and take_, so another row can be tried. With no callback
        // set the test is skipped and the window just closes.
        if (take_ && !take_(*chosen))
            return;
        take_ = nullptr;
        close();
    });
}

bool TSalesman::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return false;
    if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter on a button is left to the button itself.
        if (qobject_cast<QPushButton*>(receiver))
            return false;
        // Enter anywhere else moves on to the next control.
        focusNextChild();
        return true;
    }
    return false;
}

