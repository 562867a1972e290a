/*
 * Routes the keyboard between two search boxes, a dropped item list and a grid of lines. Typing
 * starts a timer whose end filters the list; choosing an item there adds a line and moves the
 * focus to its quantity cell. Keys come in through keyPreview(), which decides by the receiving
 * widget, and inside the grid a scanned code is looked for before Enter is. What is stored, added
 * or found is left to the callbacks, while searchBox_ remembers which box the list belongs to.
 */
#include "ui/itemlineentry.h"

#include "dataset.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>
#include <QTimer>

ItemLineEntry::ItemLineEntry(QWidget& window, const Controls& controls, Actions actions)
    : QObject(&window), window_(window), c_(controls), a_(std::move(actions)), searchBox_(controls.codeBox)
{
    if (!a_.enterLine)
        a_.enterLine = a_.storeLine;
    panel_ = new DropPanel(c_.itemPanel);
    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    // Each key starts the wait again: keys at 0, 100 and 200 ms give one search, at about 450 ms.
    searchPause_->setInterval(250);
    connect(searchPause_, &QTimer::timeout, this, &ItemLineEntry::filterItems);
    // textEdited comes from the user's typing only, so text set by code starts no search.
    for (QLineEdit* box : {c_.codeBox, c_.nameBox})
        connect(box, &QLineEdit::textEdited, this, [this, box] {
            searchBox_ = box;
            if (box->text().isEmpty()) {
                searchPause_->stop();
                filterItems();
            } else {
                searchPause_->start();
            }
        });
    connect(c_.itemList, &QAbstractItemView::doubleClicked, this, &ItemLineEntry::addChosenItem);
}

void ItemLineEntry::filterItems()
{
    searchPause_->stop();
    if (a_.filterItems(searchBox_, searchBox_->text()))
        panel_->dropUnder({560, 260}, searchBox_);
    else
        panel_->close();
}

void ItemLineEntry::dropPendingSearch()
{
    searchPause_->stop();
}

void ItemLineEntry::addChosenItem()
{
    // The list must show what was typed before its row is taken.
    if (searchPause_->isActive())
        filterItems();
    // When nothing was added the list stays open and the focus does not move.
    if (a_.addChosenItem()) {
        panel_->close();
        focusQtyColumn();
    }
}

void ItemLineEntry::focusQtyColumn()
{
    const int row = c_.lineData->recNo();
    c_.lines->setFocus();
    if (row >= 0)
        c_.lines->setCurrentIndex(c_.lines->model()->index(row, c_.qtyColumn));
}

std::optional<bool> ItemLineEntry::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress)
        return std::nullopt;
    const int k = key->key();
    const bool enter = isEnter(k);
    // Tested before the receiver is looked at, so it holds for every widget the screen passes on.
    if (k == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    if (receiver == &window_ && (enter || k == Qt::Key_Escape))
        return true;
    if (receiver == c_.codeBox || receiver == c_.nameBox) {
        if (k == Qt::Key_Down && panel_->isOpen()) {
            c_.itemList->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == c_.itemList || c_.itemList->isAncestorOf(receiver)) {
        if (enter) {
            addChosenItem();
            return true;
        }
        if (k == Qt::Key_Escape) {
            panel_->close();
            searchBox_->setFocus();
            return true;
        }
        return false;
    }
    if (receiver == c_.lines || c_.lines->isAncestorOf(receiver)) {
        // Asked before Enter is, so a key that yields a code never reaches gridEnter().
        if (const auto code = scans_.keyPress(c_.lines, c_.qtyColumn, receiver, key)) {
            scannedIntoGrid(*code);
            return true;
        }
        if (enter)
            return gridEnter(receiver, key->modifiers() & Qt::ShiftModifier);
        // Stores only if a cell editor was open; the key is then still passed on.
        if ((k == Qt::Key_Left || k == Qt::Key_Right) && commitCellEditor(c_.lines, receiver))
            a_.storeLine();
        return false;
    }
    return std::nullopt;
}

void ItemLineEntry::scannedIntoGrid(const QString& code)
{
    // setText() does not emit textEdited, so the search box is set and the list filtered by hand.
    if (!a_.scanned) {
        c_.codeBox->setText(code);
        c_.codeBox->setFocus();
        searchBox_ = c_.codeBox;
        filterItems();
        return;
    }
    if (a_.scanned(code)) {
        panel_->close();
        focusQtyColumn();
    } else {
        c_.lines->setFocus();
    }
}

// Works out the target cell, stores the line, then moves. In a grid of 5 visible columns, Enter on
// row 2, column 4 goes to row 3, column 0, and Shift+Enter on row 2, column 0 goes to row 1,
// column 4. On the last row Enter wraps to column 0 of the same row.
bool ItemLineEntry::gridEnter(QWidget* receiver, bool backwards)
{
    QTableView* grid = c_.lines;
    // The open editor's text must be in the row before enterLine() stores it.
    commitCellEditor(grid, receiver);
    const QModelIndex at = grid->currentIndex();
    QAbstractItemModel* m = grid->model();
    const int columns = m->columnCount();
    int row = at.isValid() ? at.row() : 0;
    int column = at.isValid() ? at.column() : 0;
    // Hidden columns are passed over; a grid showing none stays where it is.
    for (int tries = 0; tries < columns; ++tries) {
        if (backwards) {
            if (column > 0) {
                --column;
            } else {
                column = columns - 1;
                row = qMax(0, row - 1);
            }
        } else if (column < columns - 1) {
            ++column;
        } else {
            column = 0;
            row = qMin(row + 1, m->rowCount() - 1);
        }
        if (!grid->isColumnHidden(column))
            break;
    }
    a_.enterLine();
    // Compares the column arrived at, not the one left.
    if (column == c_.handOverColumn && !backwards) {
        c_.codeBox->setFocus();
        return true;
    }
    if (a_.columnOnSameLine && at.isValid() && row == at.row())
        column = a_.columnOnSameLine(column);
    // Checked after the store, which may have changed the number of rows; an empty grid gives row
    // -1 here.
    if (row >= 0 && row < m->rowCount())
        grid->setCurrentIndex(m->index(row, column));
    return true;
}
