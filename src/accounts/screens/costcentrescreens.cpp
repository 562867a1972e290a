/*
 * Keeps the cost centre list and shows a report for one centre. The list window doubles as a
 * picker: a caller registers a code and perhaps a callback with pickFor before bringing it up, and
 * a double click or Enter hands the chosen centre over. The report window uses this with a
 * callback that stores the centre and runs the report at once. It keeps the rows it displays, so
 * that printing uses the same ones.
 */
#include "costcentrescreens.h"

#include "costcentreprint.h"
#include "datamodule.h"
#include "datasetmodel.h"
#include "latin1.h"
#include "ruleutil.h"
#include "screens.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QCloseEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPointer>

namespace {

QPointer<TConstCenter> theConstCenter;
QPointer<TCostCenterRep> theCostCenterRep;

} // namespace

TConstCenter& constCenter()
{
    return screenOnFirstUse(theConstCenter);
}

TCostCenterRep& costCenterRep()
{
    return screenOnFirstUse(theCostCenterRep);
}

TConstCenter::TConstCenter(QWidget* parent) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    model_ = new DatasetModel(&sdata().CostCenter, this);
    // Sets the columns, read-only, before the grid is set up on the model.
    nameEditable(false);
    setUpGrid(DBGrid1, model_);
    // The box is not for the user: it stores the code of the caller waiting for a centre.
    Edit3->hide();
    connect(Edit1, &QLineEdit::textChanged, this, &TConstCenter::Edit1Change);
    connect(BitBtn1, &QPushButton::clicked, this, &TConstCenter::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TConstCenter::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::close);
    connect(DBGrid1, &QTableView::doubleClicked, this, &TConstCenter::DBGrid1DblClick);
}

TConstCenter::~TConstCenter() = default;

void TConstCenter::nameEditable(bool on)
{
    model_->setColumns({{s("LineNo"), s("LineNo"), 60, {}, true}, {s("Name1"), s("Const Center Name"), 300, {}, !on}});
}

// Replaces code and callback together, so nothing remains of an earlier pick that was closed
// without a choice.
void TConstCenter::pickFor(const QString& callerCode, CostCentreTaker take)
{
    Edit3->setText(callerCode);
    take_ = std::move(take);
}

Screen::MenuOpening TConstCenter::fromMainMenu()
{
    // An empty code makes a double click do nothing, so from the menu the window serves just to
    // maintain the list.
    pickFor(QString());
    return MenuOpening::Modeless;
}

void TConstCenter::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    guarded([] { CostCentres::openList(sdata()); });
    Edit1->setFocus();
}

void TConstCenter::closeEvent(QCloseEvent* event)
{
    // A name still being edited is stored before the column is locked again.
    guarded([] { CostCentres::storeListEdit(sdata()); });
    nameEditable(false);
    Screen::closeEvent(event);
}

void TConstCenter::Edit1Change()
{
    guarded([&] { CostCentres::searchList(sdata(), Edit1->text()); });
}

void TConstCenter::BitBtn1Click()
{
    guarded([&] { CostCentres::addToList(sdata(), Edit2->text()); });
    Edit2->clear();
}

void TConstCenter::BitBtn2Click()
{
    nameEditable(true);
    DBGrid1->setFocus();
}

// A callback takes precedence; without one, the centre is applied under the caller's code. If
// either does not succeed, the window stays open with the request intact, and another centre can
// be picked.
void TConstCenter::DBGrid1DblClick()
{
    const auto chosen = CostCentres::current(sdata());
    const QString code = Edit3->text();
    if (!chosen || code.isEmpty())
        return;
    bool done = false;
    guarded([&] {
        if (take_)
            done = take_(*chosen);
        else
            done = CostCentres::apply(sdata(), code, *chosen) == CostCentres::Applied::Written;
    });
    if (!done)
        return;
    Edit3->clear();
    // Released only after the callback has returned, so that it is not destroyed while running.
    take_ = nullptr;
    close();
}

bool TConstCenter::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // Other keys, and key releases, go on to the control; reacting to releases too would pick or
    // add twice.
    if (key->type() != QEvent::KeyPress || !isEnter(key->key()))
        return false;
    // Enter picks like a double click, and adds from the new-name box.
    if (receiver == DBGrid1) {
        DBGrid1DblClick();
        return true;
    }
    if (receiver == Edit2) {
        BitBtn1Click();
        return true;
    }
    return false;
}

// ------------------------------------------------------------ the report

TCostCenterRep::TCostCenterRep(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    DBGrid1->setColumnCount(12);
    // The order of these titles must match the from table in showRows.
    DBGrid1->setHorizontalHeaderLabels({s("Pur-Date"), s("Item Name"), s("Qty"), s("QTY-R"), s("Price"), s("Amount"), s("Sale Qty"),
                                        s("QTY-R"), s("Net Qty"), s("Sales Amount"), s("Profit"), s("Stock Value")});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->verticalHeader()->hide();
    connect(BitBtn1, &QPushButton::clicked, this, &TCostCenterRep::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TCostCenterRep::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TCostCenterRep::BitBtn3Click);
    connect(BitBtn4, &QPushButton::clicked, this, &QDialog::close);
}

void TCostCenterRep::BitBtn1Click()
{
    TConstCenter& picker = constCenter();
    // The code must not be empty or the picker would ignore the choice, though with a callback it
    // is not used further. Returning true tells the picker to close.
    picker.pickFor(s("CostRep"), [this](const CostCentres::Centre& centre) {
        centre_ = centre.id;
        Label1->setText(centre.name);
        BitBtn2Click();
        return true;
    });
    bringUp(picker);
}

void TCostCenterRep::BitBtn2Click()
{
    QList<CostCentres::ReportRow> rows;
    // Rows are replaced only after a successful read, so a failure leaves the previous report in
    // the grid.
    if (guarded([&] { rows = CostCentres::report(sdata().VaredizovADO, centre_); }))
        showRows(rows);
}

void TCostCenterRep::BitBtn3Click()
{
    guarded([&] { CostCentres::printReport(rows_, Label1->text(), {}, this); });
}

void TCostCenterRep::showRows(const QList<CostCentres::ReportRow>& rows)
{
    rows_ = rows;
    // Grid column -> report column (col1 = 0 ... cOL13 = 12).
    static const int from[] = {10, 0, 1, 12, 2, 3, 4, 11, 7, 5, 6, 9};
    DBGrid1->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r) {
        const CostCentres::ReportRow& row = rows.at(r);
        // Rows of kind H and T are set off in pink.
        const bool marked = row.kind == u"H" || row.kind == u"T";
        for (int c = 0; c < 12; ++c) {
            // Grid column 0 takes report column 10, and grid column 3 takes report column 12;
            // report column 8 is not displayed. value() gives an empty text if a row has too few
            // columns.
            auto* item = new QTableWidgetItem(row.cols.value(from[c]));
            if (marked)
                item->setBackground(QColor(255, 105, 180));
            DBGrid1->setItem(r, c, item);
        }
    }
    DBGrid1->scrollToBottom();
    // Selects the last row, for example row 4 of 5; an empty report has no cell to select.
    if (!rows.isEmpty())
        DBGrid1->setCurrentCell(int(rows.size()) - 1, 0);
}

void TCostCenterRep::closeEvent(QCloseEvent* event)
{
    // The rows go but the centre and its name stay, so the report can be run again for it after
    // reopening.
    DBGrid1->setRowCount(0);
    rows_.clear();
    Screen::closeEvent(event);
}
