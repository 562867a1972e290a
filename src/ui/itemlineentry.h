#pragma once

#include "ui/scanburst.h"

#include <QObject>
#include <QSize>
#include <functional>
#include <optional>

class Dataset;
class DropPanel;
class QKeyEvent;
class QLineEdit;
class QTableView;
class QTimer;
class QWidget;

// A document's lines typed from the keyboard: an item code box and an item
// name box over a list of items dropped under the box typed in, and the
// grid of the document's lines.
//  - Typing pauses before the list is searched, so a fast typist does not
//    search the whole item file at every key.
//  - Down in a box goes into the open list; Enter or a double click there
//    adds the chosen item and puts the cursor on the new line's quantity;
//    Esc closes the list and goes back to the box.
//  - A scanner's burst in a cell (the next scan while the cursor waits in
//    the new line's quantity) is a scan, not a quantity: the cell keeps its
//    value and `scanned` adds the code's item.
//  - Enter in the grid moves to the next column (Shift+Enter the previous
//    one), wrapping to the next or previous line, and stores the line on the
//    way; Left and Right store the line being edited.
//  - Esc and Enter never close the window nor press a button, and
//    Ctrl+Delete deletes no row of any list or grid.
// The screen calls keyPreview() from its own, after the keys it answers
// itself, and passes on what it returns; its callbacks run the logic under
// the screen's guarded().
class ItemLineEntry : public QObject {
    Q_OBJECT
public:
    struct Controls {
        QLineEdit* codeBox = nullptr;
        QLineEdit* nameBox = nullptr;
        QWidget* itemPanel = nullptr;  // laid out in the .ui file, holding the list
        QTableView* itemList = nullptr;
        QTableView* lines = nullptr;
        Dataset* lineData = nullptr;  // the rows of `lines`
        int qtyColumn = 0;            // where a new line is typed into
        // Enter landing on this column hands the keyboard back to the code
        // box for the next item; -1: never.
        int handOverColumn = -1;
    };
    struct Actions {
        // Filters the item list on what is typed in the box; true when the
        // list is to be shown.
        std::function<bool(QLineEdit* box, const QString& typed)> filterItems = nullptr;
        // Adds the item chosen in the list; true when a line was added.
        std::function<bool()> addChosenItem = nullptr;
        // Stores the line being edited (Left, Right).
        std::function<void()> storeLine = nullptr;
        // What Enter in the grid stores; storeLine when not given.
        std::function<void()> enterLine = nullptr;
        // When Enter stays on the same line, where the cursor goes instead
        // of `column` (a line lacking something keeps it there); not given:
        // `column`.
        std::function<int(int column)> columnOnSameLine = nullptr;
        // Adds the item of a code scanned into the grid, as the code box's
        // Enter does; true when a line was added. Not given: the code goes
        // into the code box, where the user sees it and goes on from there.
        std::function<bool(const QString& code)> scanned = nullptr;
    };

    ItemLineEntry(QWidget& window, const Controls& controls, Actions actions);

    DropPanel& itemPanel() const { return *panel_; }
    // The box the item list was last filtered from (the code box at first).
    QLineEdit* searchBox() const { return searchBox_; }
    void setSearchBox(QLineEdit* box) { searchBox_ = box; }

    // The item list filtered on the search box, at once.
    void filterItems();
    // A search waiting for the typist to pause is not made.
    void dropPendingSearch();
    void addChosenItem();
    // The lines grid with the cursor on the current line's quantity.
    void focusQtyColumn();

    // True when the key was handled and the control must not see it, false
    // when the control takes it; none when the key is not for these
    // controls, and the screen routes it on.
    std::optional<bool> keyPreview(QWidget* receiver, QKeyEvent* key);

private:
    bool gridEnter(QWidget* receiver, bool backwards);
    void scannedIntoGrid(const QString& code);

    QWidget& window_;
    Controls c_;
    Actions a_;
    DropPanel* panel_ = nullptr;
    QTimer* searchPause_ = nullptr;
    QLineEdit* searchBox_ = nullptr;
    ScanBurst scans_;
};
