/*
 * Runs the sales return screen against a fresh set of books for each test and checks every step
 * both in the widgets and in the tables behind them. Before each test, init() builds the books,
 * adds three items and a serial number, and opens the screen with a prompter that records its
 * messages; cleanup() tears this down again. Because nothing carries over, a test can query the
 * return tables expecting just its own document. Input mostly goes through simulated keys and
 * clicks, so focus and the order of steps matter.
 */
#include "accountsscreens.h"
#include "costcentrescreens.h"
#include "datamodule.h"
#include "partyscreens.h"
#include "salesfixture.h"
#include "screens.h"
#include "screens/salesreturnscreen.h"
#include "testdb.h"
#include "typing.h"

#include <QFileInfo>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

// The return screen driven by the keyboard and the mouse as a cashier does:
// items found by typing, quantities typed into the grid, a serial scanned,
// saved, reopened.
class TestSalesReturnScreen : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    // Borrowed, not owned: init() sets it from salesReturnScreen() and cleanup() ends the screen
    // through destroyScreens(), so a test must not delete it.
    TSales_Return* screen_ = nullptr;

    double number(const QString& sqlWithBraces) { return SalesBookTest::number(sqlWithBraces); }
    // The key goes to the widget passed in, whether or not it has the focus, so the caller must
    // name the one that should handle Enter.
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Qt Test calls this before each test function and again before each data row, so both rows of
    // printedCreditNote start from new books.
    void init()
    {
        setUpBooks();
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {Sales_Ret_Acc} = ?, {VatPurAcc} = ?"), {acc_["Sales"], acc_["Vat"]});
        // The UPDATE above goes straight to the database; the refresh makes the shared dataset
        // read the new account numbers before the screen uses them.
        dm().AccountsSetup.refresh();
        // The expected amounts below rest on these values: price 50, VAT 5 percent and 10 in stock
        // for each item.
        for (const auto& [barcode, name] : {std::pair{"A1", "GREEN TEA"}, std::pair{"P1", "PHONE"}, std::pair{"OB", "O'Brien lamp"}})
            f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                    {QStringLiteral("Arabic_Name"), QString::fromLatin1(name)},
                                                    {QStringLiteral("Sales_Price"), 50.0},
                                                    {QStringLiteral("Unit_Prince"), 30.0},
                                                    {QStringLiteral("VAT"), 5.0},
                                                    {QStringLiteral("Qty"), 10.0}});
        // Ties serial SN-1 to barcode P1, which lets the scan in returnByKeyboard() end up at the
        // phone.
        f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                        {QStringLiteral("productid"), QStringLiteral("SN-1")}});
        screen_ = &salesReturnScreen();
        screen_->setPrompter(prompter());
        screen_->showFromMainMenu();
        // Focus and key events need a window that is really on display, so wait for it before any
        // test types.
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
    }

    void cleanup()
    {
        // Screens go first, while the books they work on still exist; dropping the fixture comes
        // after.
        destroyScreens();
        f_.reset();
    }

    void returnByKeyboard()
    {
        QTest::mouseClick(screen_->BtnNew, Qt::LeftButton);
        QCOMPARE(screen_->DBCostumer_Name->text(), QStringLiteral("Cash Sales Return"));
        QVERIFY(!screen_->BtnPrint->isEnabled());

        // An item found by its name, taken from the list with Enter.
        screen_->Edit3->setFocus();
        TestTyping::typeInto(screen_->Edit3, QStringLiteral("tea"));
        // The list may open a little after the last key, so this polls instead of checking once.
        QTRY_VERIFY(screen_->ItemPanel->isVisible());
        // Lower-case "tea" has to match GREEN TEA, and none of the other items.
        QCOMPARE(screen_->DBGrid4->model()->rowCount(), 1);
        QTest::keyClick(screen_->Edit3, Qt::Key_Down);
        QVERIFY(screen_->DBGrid4->hasFocus());
        enter(screen_->DBGrid4);
        QVERIFY(!screen_->ItemPanel->isVisible());
        QVERIFY(screen_->DBGrid1->hasFocus());
        // Column 2 holds the quantity, so the digits typed next land there without moving the
        // cursor.
        QCOMPARE(screen_->DBGrid1->currentIndex().column(), 2);

        // Its quantity typed into the grid; Enter moves on and stores it.
        TestTyping::typeInto(screen_->DBGrid1, QStringLiteral("2"));
        // Typing into the grid can move the focus to a cell editor, so Enter is sent to whatever
        // holds the focus now.
        enter(QApplication::focusWidget());
        QTRY_COMPARE(number(QStringLiteral("SELECT {Qty} FROM {Sales_Detial_Return} WHERE {barcode} = 'A1'")), 2.0);
        // 2 x 50.00, before VAT.
        QCOMPARE(screen_->DBTotal_Amount->text(), QStringLiteral("100.00"));

        // A serial number scanned: its item's line.
        screen_->Edit5->setFocus();
        TestTyping::typeInto(screen_->Edit5, QStringLiteral("SN-1"));
        enter(screen_->Edit5);
        QCOMPARE(screen_->Edit5->text(), QString());
        QCOMPARE(screen_->DBGrid1->model()->rowCount(), 2);
        // The scan adds one phone: 100 + 50 = 150, plus 5 percent VAT of 7.50, gives 157.50.
        QCOMPARE(screen_->DBNetamount->text(), QStringLiteral("157.50"));

        // Drops earlier messages so the exact list comparison below sees only what saving asks.
        prompter().clear();
        QTest::mouseClick(screen_->BtnSave, Qt::LeftButton);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure To Save"});
        QCOMPARE(number(QStringLiteral("SELECT {Save1} FROM {Sales_Main_Return}")), 1.0);
        // Saving puts the returned goods back in stock: 10 + 2 = 12.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 12.0);
        QVERIFY(screen_->BtnPrint->isEnabled());
        QVERIFY(!screen_->BtnSave->isEnabled());
        QVERIFY(!screen_->Panel1->isEnabled());
        QVERIFY(screen_->DBRoundoff->isReadOnly());
        // The lock must also hold in the model, where the quantity cell of a saved return no
        // longer accepts edits.
        QVERIFY(!(screen_->DBGrid1->model()->flags(screen_->DBGrid1->model()->index(0, 2)) & Qt::ItemIsEditable));

        prompter().clear();
        QTest::mouseClick(screen_->BtnEdit, Qt::LeftButton);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Sales Return Invoice Rady for Editing"});
        // Reopening takes the stock movement back, 12 - 2 = 10, so a second save starts from the
        // original quantity.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 10.0);
        QVERIFY(screen_->BtnSave->isEnabled());
        QVERIFY(!screen_->BtnPrint->isEnabled());
    }

    // "Print" on a posted return: a credit note that cannot be written is
    // told to the user and the window stays; one that can is written.
    void printedCreditNote_data()
    {
        // Column names and types must match the QFETCH lines in printedCreditNote().
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("written");
        QTest::newRow("writable folder") << QStringLiteral("Credit.pdf") << true;
        // The subfolder is not created in the new temporary directory, so the file cannot be
        // opened for writing.
        QTest::newRow("missing folder") << QStringLiteral("missing/Credit.pdf") << false;
    }
    void printedCreditNote()
    {
        QFETCH(QString, file);
        QFETCH(bool, written);
        // Written directly as already posted (Save1 = 1), which skips the save steps. The amounts
        // fit one item: 50 + 2.5 VAT = 52.5.
        const qint64 id = f_->insertRow(QStringLiteral("Sales_Main_Return"),
                                        {{QStringLiteral("Date"), QDateTime::currentDateTime()}, {QStringLiteral("Save1"), 1},
                                         {QStringLiteral("cash"), 0}, {QStringLiteral("AccNo"), acc_["Counter"]},
                                         {QStringLiteral("Costumer_Name"), QStringLiteral("Cash Sales Return")},
                                         {QStringLiteral("Netamount"), 52.5}, {QStringLiteral("paid"), 52.5},
                                         {QStringLiteral("taxt"), 2.5}, {QStringLiteral("deduction"), 0.0}});
        f_->insertRow(QStringLiteral("Sales_Detial_Return"), {{QStringLiteral("Sales_Main_Return_Id"), id},
                                                              {QStringLiteral("barcode"), QStringLiteral("A1")},
                                                              {QStringLiteral("Qty"), 1.0}});
        screen_->showDocument(id);
        QVERIFY(screen_->BtnPrint->isEnabled());
        // The directory is deleted with its contents when this object goes out of scope, so the
        // file must be checked within this function.
        QTemporaryDir dir;
        const QString path = dir.filePath(file);
        screen_->setPrintOutput(InvoiceOutput::Pdf, path);
        prompter().clear();

        QTest::mouseClick(screen_->BtnPrint, Qt::LeftButton);
        QCOMPARE(QFileInfo::exists(path), written);
        const QStringList errors = prompter().texts(ScriptedPrompter::Kind::Error);
        if (written) {
            QCOMPARE(errors, QStringList{});
        } else {
            QCOMPARE(errors.size(), 1);
            // Only the start of the message, with the full path, is compared; whatever follows it
            // is free to vary.
            QVERIFY2(errors.first().startsWith(QStringLiteral("Cannot write \"%1\"").arg(path)), qPrintable(errors.first()));
        }
        QVERIFY(screen_->isVisible());
    }

    // Typed text reaches the item list as text: a quote finds its item.
    void itemSearchTakesTypedText()
    {
        QTest::mouseClick(screen_->BtnNew, Qt::LeftButton);
        screen_->Edit3->setFocus();
        // Pasted into an SQL literal, the quote would end the string early; the item turns up only
        // if the text is passed on intact.
        TestTyping::typeInto(screen_->Edit3, QStringLiteral("O'Brien"));
        QTRY_VERIFY(screen_->ItemPanel->isVisible());
        QTRY_COMPARE(screen_->DBGrid4->model()->rowCount(), 1);
        QCOMPARE(screen_->DBGrid4->model()->index(0, 0).data().toString(), QStringLiteral("OB"));
        QVERIFY(prompter().messages().isEmpty());
    }

    // The customer is picked from the party list of the books.
    void customerFromThePartyList()
    {
        QTest::mouseClick(screen_->BtnNew, Qt::LeftButton);
        QTest::mouseClick(screen_->BtnCustomer, Qt::LeftButton);
        TAccountsList2& list = accountsList2();
        QVERIFY(list.isVisible());
        // Moves the shared dataset to the customer's record, which is the one the double-click
        // handler then takes.
        QVERIFY(dm().AccountsList.locate(QStringLiteral("Id"), customerId_));
        list.DBGrid1DblClick();
        QVERIFY(!list.isVisible());
        QCOMPARE(screen_->DBCostumer_Name->text(), QStringLiteral("Customer One"));
        QCOMPARE(number(QStringLiteral("SELECT {AccNo} FROM {Sales_Main_Return}")), double(acc_["Customer"]));
    }

    // The line's "Cost Center" cell opens the picker as "SR"; the centre
    // picked goes on that line.
    void costCentreOnTheLine()
    {
        f_->insertRow(QStringLiteral("CostCenter"), {{QStringLiteral("Name1"), QStringLiteral("Site B")}});
        QTest::mouseClick(screen_->BtnNew, Qt::LeftButton);
        screen_->Edit3->setFocus();
        TestTyping::typeInto(screen_->Edit3, QStringLiteral("tea"));
        QTRY_VERIFY(screen_->ItemPanel->isVisible());
        QTest::keyClick(screen_->Edit3, Qt::Key_Down);
        enter(screen_->DBGrid4);
        // Leaves any cell editor still open on the new line before turning to another cell.
        QTest::keyClick(screen_->DBGrid1, Qt::Key_Escape);
        QTableView* grid = screen_->DBGrid1;
        const QModelIndex cell = grid->model()->index(0, 6);
        grid->scrollTo(cell);
        // Emitting the signal reaches the connected handler without depending on where the cell
        // lies on the display.
        emit grid->doubleClicked(cell);
        TConstCenter& picker = constCenter();
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.Edit3->text(), QStringLiteral("SR"));
        picker.DBGrid1->setCurrentIndex(picker.DBGrid1->model()->index(0, 1));
        picker.DBGrid1DblClick();
        QVERIFY(!picker.isVisible());
        // The choice must be stored in the table and also show in the grid, so both are checked.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {CostCenterName} FROM {Sales_Detial_Return} WHERE {barcode} = 'A1'")).toString(),
                 QStringLiteral("Site B"));
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("Site B"));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesReturnScreen)

#include "tst_salesreturnscreen.moc"
