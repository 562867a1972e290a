/*
 * Drives an ItemLineEntry in a small window with simulated keys, then checks the focus, the
 * current cell, the item list, the callback counts and the stored rows. Each test row gets a
 * database, a dataset and a window of its own from init, and cleanup takes them down again. The
 * callbacks given to the entry add no lines: they count the call or note the code, and move the
 * dataset to its last row. The scan timing test needs no window and feeds its times in directly.
 */
#include "corefixture.h"
#include "datasetmodel.h"
#include "ui/droppanel.h"
#include "ui/grids.h"
#include "ui/itemlineentry.h"
#include "ui/scanburst.h"
#include "ui/screen.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Lines of five columns: code, name, quantity, price (hidden) and amount,
// the last handing the keyboard back to the code box.
enum { ColCode, ColName, ColQty, ColPrice, ColAmount };

// A document window as the screens lay it out: the two search boxes, the
// item list in its panel, the line grid, another box and a default button.
class Document : public Screen {
public:
    // Builds the widgets first, then the entry, which is given pointers to them and so must come
    // last. The dataset is kept by reference and has to outlive the window.
    explicit Document(Dataset& lines) : lines_(lines)
    {
        auto* column = new QVBoxLayout(this);
        // Creates the boxes through pointers to the members, so the order in this list is also
        // their order in the layout.
        for (QLineEdit** box : {&code, &name, &other}) {
            *box = new QLineEdit(this);
            column->addWidget(*box);
        }
        grid = new QTableView(this);
        column->addWidget(grid);
        ok = new QPushButton(QStringLiteral("Ok"), this);
        ok->setDefault(true);
        column->addWidget(ok);
        // Counts clicks so that a test can tell when an Enter meant for the grid or a box set off
        // the default button.
        connect(ok, &QPushButton::clicked, this, [this] { ++pressed; });

        auto* model = new DatasetModel(&lines, this);
        // The order here must match the column enum above, since the grid, the entry and the
        // expected cells all use those numbers.
        model->setColumns({{QStringLiteral("Barcode"), QStringLiteral("Code"), 80, {}, false},
                           {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Name"), 120, {}, false},
                           {QStringLiteral("Qty"), QStringLiteral("Qty"), 60, {}, false},
                           {QStringLiteral("Unit_Prince"), QStringLiteral("Price"), 60, {}, false},
                           {QStringLiteral("T_Prince"), QStringLiteral("Amount"), 60, {}, false}});
        setUpGrid(grid, model);
        // Set after setUpGrid so that this choice holds. Typing on a cell opens its editor, which
        // the tests that send a first key to the grid depend on.
        grid->setEditTriggers(QAbstractItemView::AnyKeyPressed);
        // Hidden so that moves between columns have one to pass over: from the quantity (2) the
        // next visible column is the amount (4), not the price (3).
        grid->setColumnHidden(ColPrice, true);

        panel = new QWidget(this);
        auto* inPanel = new QVBoxLayout(panel);
        list = new QTableView(panel);
        auto* items = new QStandardItemModel(2, 1, list);
        items->setItem(0, 0, new QStandardItem(QStringLiteral("A1")));
        items->setItem(1, 0, new QStandardItem(QStringLiteral("B2")));
        list->setModel(items);
        inPanel->addWidget(list);

        // The callbacks capture the window itself, so they must not be called once it is gone.
        // filterItems accepts any text that is not empty and filters nothing.
        entry = new ItemLineEntry(
            *this,
            {.codeBox = code, .nameBox = name, .itemPanel = panel, .itemList = list, .lines = grid, .lineData = &lines,
             .qtyColumn = ColQty, .handOverColumn = ColAmount},
            {.filterItems = [this](QLineEdit*, const QString& typed) { return !typed.isEmpty(); },
             .addChosenItem =
                 [this] {
                     // No row is inserted; the last of the three rows plays the new line. That is
                     // why the tests expect row 2 after a choice from the list.
                     ++added;
                     lines_.last();  // the new line
                     return true;
                 },
             .storeLine =
                 [this] {
                     // Counted on every call, but posted only when the dataset is being changed.
                     // Enter on an untouched cell therefore gives a count of 1 without a write.
                     ++stored;
                     if (lines_.state() != DatasetState::Browse)
                         lines_.post();
                 },
             .scanned =
                 [this](const QString& code) {
                     // The parameter hides the code box of the same name. Each scan is kept in
                     // order, so a test sees a missing, doubled or cut code.
                     scannedCodes << code;
                     lines_.last();  // the scanned item's line
                     return true;
                 }});
        resize(500, 500);
    }

    QLineEdit* code;
    QLineEdit* name;
    QLineEdit* other;
    QTableView* grid;
    QPushButton* ok;
    QWidget* panel;
    QTableView* list;
    ItemLineEntry* entry;
    int pressed = 0, added = 0, stored = 0;
    QStringList scannedCodes;

protected:
    // Gives the entry the first look at a key. Its answer is passed on as it is; without one, the
    // key is reported as not handled and goes its usual way.
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override
    {
        if (const auto handled = entry->keyPreview(receiver, key))
            return *handled;
        return false;
    }

private:
    Dataset& lines_;
};

} // namespace

// Runs the tests on the backend named to the constructor. As the class has Q_OBJECT and stands in
// a .cpp file, the moc output has to be included at the end of the file.
class TestItemLineEntry : public QObject {
    Q_OBJECT
public:
    explicit TestItemLineEntry(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<Dataset> lines_;
    std::unique_ptr<Document> w_;

    // Names the widget that has the keyboard, for readable failures. An editor open in a cell is a
    // child of the grid and so counts as "grid". No focus, or focus on something not listed such
    // as the button, gives "?".
    QString focusName() const
    {
        QWidget* f = QApplication::focusWidget();
        const QList<std::pair<QWidget*, const char*>> names{
            {w_->code, "code"}, {w_->name, "name"}, {w_->other, "other"}, {w_->list, "list"}, {w_->grid, "grid"}};
        for (const auto& [w, n] : names)
            if (f == w || (f && w->isAncestorOf(f)))
                return QString::fromLatin1(n);
        return QStringLiteral("?");
    }

private slots:
    // Marks the log, since the same test names appear once for each backend.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // Three lines with quantity 1, read back in the order of Demand_Id: A1 is row 0, B2 row 1
        // and C3 row 2. The expected cells and the queries for B2 rest on this.
        for (const char* code : {"A1", "B2", "C3"})
            f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Barcode"), QString::fromLatin1(code)}, {QStringLiteral("Qty"), 1.0}});
        lines_ = std::make_unique<Dataset>(&f_->db(), QStringLiteral("Lines"));
        lines_->setTableName(QStringLiteral("Deman_Detail"));
        lines_->setOrder(QStringLiteral("Demand_Id"));
        lines_->open();
        w_ = std::make_unique<Document>(*lines_);
        w_->show();
        // Focus and key events need a window that is really on screen. When this fails in init, Qt
        // Test does not run the test function.
        QVERIFY(QTest::qWaitForWindowExposed(w_.get()));
    }

    void cleanup()
    {
        // The window refers to the dataset and the dataset to the fixture's database, so they go
        // in the reverse order of their making.
        w_.reset();
        lines_.reset();
        f_.reset();
    }

    // One key pressed where the cursor stands: where the cursor goes and
    // what was done. A grid start is "grid" at `at` (row, column); `to` is
    // the grid cell afterwards, when the grid has the keyboard.
    void keys_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QPoint>("at");
        QTest::addColumn<bool>("listOpen");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QPoint>("to");
        QTest::addColumn<bool>("listAfter");
        QTest::addColumn<int>("stored");
        QTest::addColumn<int>("added");
        const int none = Qt::NoModifier, shift = Qt::ShiftModifier;
        // Marks a row without a grid cell: as a start it is not used, and as a target its negative
        // x switches the cell check off.
        const QPoint nowhere(-1, -1);
        // Into the item list and out of it.
        QTest::newRow("down from the code box into the open list") << "code" << nowhere << true << int(Qt::Key_Down) << none << "list" << nowhere << true << 0 << 0;
        QTest::newRow("down from the name box into the open list") << "name" << nowhere << true << int(Qt::Key_Down) << none << "list" << nowhere << true << 0 << 0;
        QTest::newRow("down in a box with the list closed") << "code" << nowhere << false << int(Qt::Key_Down) << none << "code" << nowhere << false << 0 << 0;
        // Row 2 is where addChosenItem leaves the dataset, so this also checks that the grid
        // follows the dataset's current row.
        QTest::newRow("enter in the list: the new line's quantity") << "list" << nowhere << true << int(Qt::Key_Return) << none << "grid" << QPoint(2, ColQty) << false << 0 << 1;
        QTest::newRow("keypad enter in the list") << "list" << nowhere << true << int(Qt::Key_Enter) << none << "grid" << QPoint(2, ColQty) << false << 0 << 1;
        QTest::newRow("esc in the list: back to the box typed in") << "list" << nowhere << true << int(Qt::Key_Escape) << none << "name" << nowhere << false << 0 << 0;
        // Enter in the line grid stores the line and moves on.
        QTest::newRow("enter: next column") << "grid" << QPoint(0, ColCode) << false << int(Qt::Key_Return) << none << "grid" << QPoint(0, ColName) << false << 1 << 0;
        // From column 2 the move skips hidden column 3 and reaches 4, the hand-over column, so the
        // keyboard goes to the code box instead of the cell. Starting on column 4, as in the next
        // row, is no hand-over.
        QTest::newRow("enter passes the hidden column onto the hand-over column: the code box") << "grid" << QPoint(0, ColQty) << false << int(Qt::Key_Return) << none << "code" << nowhere << false << 1 << 0;
        QTest::newRow("enter past the last column: the next line") << "grid" << QPoint(0, ColAmount) << false << int(Qt::Key_Return) << none << "grid" << QPoint(1, ColCode) << false << 1 << 0;
        // There is no row 3, so the cursor stays on row 2 and only the column goes back to 0.
        QTest::newRow("enter past the last line's end: its first column") << "grid" << QPoint(2, ColAmount) << false << int(Qt::Key_Return) << none << "grid" << QPoint(2, ColCode) << false << 1 << 0;
        QTest::newRow("shift+enter: previous column, passing the hidden one") << "grid" << QPoint(0, ColAmount) << false << int(Qt::Key_Return) << shift << "grid" << QPoint(0, ColQty) << false << 1 << 0;
        // Going backwards may land on the hand-over column: from (1, 0) to (0, 4), with the grid
        // keeping the keyboard.
        QTest::newRow("shift+enter before the first column: the line above, no hand-over") << "grid" << QPoint(1, ColCode) << false << int(Qt::Key_Return) << shift << "grid" << QPoint(0, ColAmount) << false << 1 << 0;
        QTest::newRow("shift+enter on the first line's first column: its last column") << "grid" << QPoint(0, ColCode) << false << int(Qt::Key_Return) << shift << "grid" << QPoint(0, ColAmount) << false << 1 << 0;
        QTest::newRow("left without a cell being edited stores nothing") << "grid" << QPoint(0, ColName) << false << int(Qt::Key_Left) << none << "grid" << QPoint(0, ColCode) << false << 0 << 0;
    }
    // Sets up the start named by the data row, presses one key and compares everything that key
    // could have changed, including what should have stayed as it was.
    void keys()
    {
        QFETCH(QString, from);
        QFETCH(QPoint, at);
        QFETCH(bool, listOpen);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, focus);
        QFETCH(QPoint, to);
        QFETCH(bool, listAfter);
        QFETCH(int, stored);
        QFETCH(int, added);
        // A name other than the three tested here means the grid.
        QWidget* start = from == QLatin1String("code") ? static_cast<QWidget*>(w_->code)
                         : from == QLatin1String("name") ? static_cast<QWidget*>(w_->name)
                         : from == QLatin1String("list") ? static_cast<QWidget*>(w_->list)
                                                         : static_cast<QWidget*>(w_->grid);
        // The list is dropped while the user types in a box: Esc goes back
        // to the name box it was dropped from.
        if (start != w_->list)
            start->setFocus();
        w_->entry->setSearchBox(w_->name);
        if (listOpen)
            w_->entry->itemPanel().dropUnder({300, 120}, w_->name);
        // Given again because the list has been dropped in between. For a start in the list this
        // is its first focus, after the panel is open.
        start->setFocus();
        if (start == w_->grid)
            w_->grid->setCurrentIndex(w_->grid->model()->index(at.x(), at.y()));
        // Enter in the list needs a current row to choose.
        if (start == w_->list)
            w_->list->setCurrentIndex(w_->list->model()->index(0, 0));
        // Focus can arrive a little later than it was asked for, so this waits; a key sent too
        // early would test the wrong start.
        QTRY_VERIFY(start->hasFocus());

        QTest::keyClick(start, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(focusName(), focus);
        // QPoint carries row and column here, x being the row.
        if (to.x() >= 0)
            QCOMPARE(QPoint(w_->grid->currentIndex().row(), w_->grid->currentIndex().column()), to);
        QCOMPARE(w_->entry->itemPanel().isOpen(), listAfter);
        QCOMPARE(w_->stored, stored);
        QCOMPARE(w_->added, added);
        QVERIFY(w_->isVisible());
        // With the line before, this shows that the key did not go on to the window: Esc did not
        // close it and Enter did not click the default button.
        QCOMPARE(w_->pressed, 0);
    }

    // Left and Right in a cell being typed in take the typed value into the
    // line and store it.
    void arrowsStoreTheCell_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("left") << int(Qt::Key_Left);
        QTest::newRow("right") << int(Qt::Key_Right);
    }
    void arrowsStoreTheCell()
    {
        QFETCH(int, key);
        w_->grid->setFocus();
        w_->grid->setCurrentIndex(w_->grid->model()->index(1, ColQty));
        // The first key goes to the grid, which opens the editor and passes the 7 on to it.
        QTest::keyClick(w_->grid, Qt::Key_7);
        QWidget* editor = QApplication::focusWidget();
        // Makes sure that an editor inside the grid has the focus; otherwise the arrow would only
        // move between cells and the test would prove nothing about typed values.
        QVERIFY(editor && editor != w_->grid && w_->grid->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key(key));
        QCOMPARE(w_->stored, 1);
        // Read from the database rather than the grid, so a value that only reached the dataset
        // fails. B2 starts at 1 and must now be 7.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Qty} FROM {Deman_Detail} WHERE {Barcode} = 'B2'")).toDouble(), 7.0);
    }

    // After a scan the cursor waits in the new line's quantity: a scanner's
    // burst there is the next scan and the cell keeps its quantity, while a
    // quick typist's quantity is a quantity.
    void burstInTheQuantityCell_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("scanned");  // empty: taken as the quantity
        QTest::addColumn<double>("qty");
        // All rows are typed at the same full speed, so speed alone cannot tell them apart: the 13
        // and 8 digits are scans, while "12" and "2.25" are quantities. After a scan the quantity
        // must still be the 1 from init, not the digits.
        QTest::newRow("EAN-13") << "6291000000011" << "6291000000011" << 1.0;
        QTest::newRow("EAN-8") << "96385074" << "96385074" << 1.0;
        QTest::newRow("a quantity") << "12" << "" << 12.0;
        QTest::newRow("a quantity with decimals") << "2.25" << "" << 2.25;
    }
    void burstInTheQuantityCell()
    {
        QFETCH(QString, typed);
        QFETCH(QString, scanned);
        QFETCH(double, qty);
        w_->grid->setFocus();
        w_->grid->setCurrentIndex(w_->grid->model()->index(1, ColQty));
        // Only the first character goes to the grid; the editor it opens gets the rest. For
        // "96385074" that is "9", then "6385074", so the burst begins before the editor exists.
        QTest::keyClicks(w_->grid, typed.left(1));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w_->grid && w_->grid->isAncestorOf(editor));
        QTest::keyClicks(editor, typed.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        // Lets work queued by Enter run before the results are read.
        QCoreApplication::processEvents();
        // Compares the whole list, so a quantity must cause no scan and a code exactly one.
        QCOMPARE(w_->scannedCodes, scanned.isEmpty() ? QStringList() : QStringList{scanned});
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Qty} FROM {Deman_Detail} WHERE {Barcode} = 'B2'")).toDouble(), qty);
        if (!scanned.isEmpty()) {
            QCOMPARE(focusName(), QStringLiteral("grid"));
            // The scan began in row 1, and the scanned callback moved to the last line, so the
            // cursor must wait in row 2, ready for another scan.
            QCOMPARE(QPoint(w_->grid->currentIndex().row(), w_->grid->currentIndex().column()), QPoint(2, ColQty));
        }
    }

    // When keys came: a burst is every key within a few milliseconds of the
    // one before, ended by Enter as quickly.
    void scanTiming_data()
    {
        QTest::addColumn<QList<int>>("gaps");  // ms before each key, the last before Enter
        QTest::addColumn<int>("burst");
        // Eight gaps make seven keys and an Enter, hence 7.
        QTest::newRow("a scanner") << QList<int>{0, 4, 5, 4, 6, 5, 4, 8} << 7;
        QTest::newRow("a typist") << QList<int>{0, 120, 90, 150, 110, 100, 130, 200} << 0;
        // The digits came as a burst, but the 400 ms before Enter make the result 0: the last gap
        // counts like the others.
        QTest::newRow("Enter long after the digits") << QList<int>{0, 4, 5, 4, 6, 5, 4, 400} << 0;
        // The 600 ms gap starts a new run at the second key. The six keys from there on count, and
        // the first is left out.
        QTest::newRow("a typed key, then a scan") << QList<int>{0, 600, 4, 5, 4, 6, 5, 4} << 6;
        QTest::newRow("at the limit") << QList<int>{0, 30, 30, 30, 30, 30, 30} << 6;
        // The keys fall at 1000, 1030, 1060, 1091, 1121 and 1151 ms. The gap of 31 starts a new
        // run at the fourth key, leaving 3; the row above shows that 30 still belongs to the
        // burst.
        QTest::newRow("just past it") << QList<int>{0, 30, 30, 31, 30, 30, 30} << 3;
    }
    void scanTiming()
    {
        QFETCH(QList<int>, gaps);
        QFETCH(int, burst);
        ScanTiming timing;
        // The clock is only a number raised by each gap, so the result does not hang on the speed
        // of the machine.
        qint64 ms = 1000;
        // Stops one short of the end, because the last gap belongs to Enter.
        for (int i = 0; i + 1 < gaps.size(); ++i)
            timing.typed(ms += gaps[i]);
        QCOMPARE(timing.enter(ms += gaps.last()), burst);
        QCOMPARE(timing.enter(ms + 1), 0);  // each Enter starts over
    }

    // Esc and Enter reaching the window close nothing and press no button;
    // Ctrl+Delete deletes nothing.
    void windowKeys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("esc") << int(Qt::Key_Escape) << int(Qt::NoModifier);
        QTest::newRow("enter") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("keypad enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
        QTest::newRow("ctrl+delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier);
    }
    // Sends the key from a box the entry was not given, so the window's own handling of it is what
    // is tested.
    void windowKeys()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        w_->other->setText(QStringLiteral("green tea"));
        w_->other->setFocus();
        // Text must stand after the cursor for Ctrl+Delete to have something to delete; at the end
        // of the text the check below would pass whatever the key did.
        w_->other->setCursorPosition(0);
        QTest::keyClick(w_->other, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QVERIFY(w_->isVisible());
        QCOMPARE(w_->pressed, 0);
        QCOMPARE(w_->other->text(), QStringLiteral("green tea"));
    }
};

// Defines main, which runs the class once for each backend and combines the results, so a failure
// on one makes the whole program fail.
STORVANE_TEST_MAIN_BACKENDS(TestItemLineEntry)

#include "tst_itemlineentry.moc"
