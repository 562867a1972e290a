/*
 * Runs a purchase return from entry to reopening through real widget events, then checks what each
 * step shows on screen and leaves in the database. Before each test, init builds a fresh database
 * fixture, seeds accounts, stores and stock, and shows the screen; cleanup takes both down, so the
 * tests share no rows. Within a test the order matters: later steps rely on the lines, focus and
 * totals left by earlier ones. Questions and messages go to a scripted prompter, whose recorded
 * texts are compared with the expected wording.
 */
#include "accountsscreens.h"
#include "corefixture.h"
#include "datamodule.h"
#include "partyscreens.h"
#include "screens.h"
#include "screens/purchasereturnscreen.h"
#include "testdb.h"
#include "typing.h"

#include <QComboBox>
#include <QTableView>
#include <QTest>

// The purchase return screen driven by the keyboard and the mouse: items
// found by typing, quantities typed into the grid, a serial scanned, the
// store picked, the supplier picked, saved and reopened.
class TestPurchaseReturnScreen : public QObject {
    Q_OBJECT
public:
    explicit TestPurchaseReturnScreen(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Owns the database and the prompter for one test; screen_ below is only borrowed and must not
    // be used after cleanup.
    std::unique_ptr<CoreFixture> f_;
    TPruchase_Return* screen_ = nullptr;
    qint64 supplier_ = 0, shop_ = 0, backRoom_ = 0;

    DataModule& dm() { return f_->dm(); }
    ScriptedPrompter& prompter() { return f_->prompter(); }
    // An empty or NULL result converts to 0.0, so a polling comparison with a non-zero value
    // simply keeps waiting until the row is stored.
    double number(const QString& sql) { return f_->scalar(sql).toDouble(); }
    void enter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Qt Test calls this before each test function; if the check at its end fails, that test
    // function is not run.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        QHash<QString, qint64> acc = f_->addLedgerAccounts({"Counter", "Inventory", "VatOut", "Supplier"});
        // The three values bind to the placeholders by position, so their order must follow the
        // column order in the statement.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatSalAcc} = ?"),
                 {acc["Counter"], acc["Inventory"], acc["VatOut"]});
        // The row was changed by direct SQL, so the data module's dataset is reloaded to pick up
        // the new account numbers.
        dm().AccountsSetup.refresh();
        // The payment type of 1 is what the test later expects to switch the screen from cash to
        // credit when this supplier is picked.
        supplier_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccNo"), acc["Supplier"]},
                                                                   {QStringLiteral("AccountName"), QStringLiteral("Supplier One")},
                                                                   {QStringLiteral("AccTpey"), 1},
                                                                   {QStringLiteral("PaymentType"), 1}});
        shop_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        backRoom_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        for (const auto& [barcode, name] : {std::pair{"A1", "GREEN TEA"}, std::pair{"P1", "PHONE"}})
            f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                    {QStringLiteral("Arabic_Name"), QString::fromLatin1(name)},
                                                    {QStringLiteral("Unit_Prince"), 30.0},
                                                    {QStringLiteral("VAT"), 5.0},
                                                    {QStringLiteral("Qty"), 10.0}});
        // Ties serial SN-1 to the phone, so scanning the serial can find an item whose own barcode
        // is P1.
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                   {QStringLiteral("ProductId"), QStringLiteral("SN-1")}});
        // Makes Shop the default store, which new return lines are expected to take until another
        // is picked.
        f_->setCompany({{QStringLiteral("defualtsotre"), shop_}});
        screen_ = &purchaseReturnScreen();
        screen_->setPrompter(prompter());
        screen_->showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
    }

    void cleanup()
    {
        // The screens go first because they work on data held by the fixture, which must outlive
        // them.
        destroyScreens();
        f_.reset();
    }

    void returnByKeyboard()
    {
        QTest::mouseClick(screen_->Button1, Qt::LeftButton);
        QCOMPARE(screen_->DBSuplier_Name->text(), QStringLiteral("Cash Purchase Return"));
        QVERIFY(screen_->RBCash->isChecked());

        // An item found by its name, taken from the list with Enter.
        screen_->Edit3->setFocus();
        TestTyping::typeInto(screen_->Edit3, QStringLiteral("tea"));
        QTRY_VERIFY(screen_->ItemPanel->isVisible());
        // Lower-case "tea" must match inside "GREEN TEA" and leave out "PHONE", giving one row.
        QCOMPARE(screen_->DBGrid4->model()->rowCount(), 1);
        QTest::keyClick(screen_->Edit3, Qt::Key_Down);
        QVERIFY(screen_->DBGrid4->hasFocus());
        enter(screen_->DBGrid4);
        QVERIFY(!screen_->ItemPanel->isVisible());
        QVERIFY(screen_->DBGrid1->hasFocus());
        QCOMPARE(screen_->DBGrid1->currentIndex().column(), 2);

        // Its quantity typed into the grid; Enter moves on and stores it.
        TestTyping::typeInto(screen_->DBGrid1, QStringLiteral("2"));
        // Typing may have moved focus from the grid to a cell editor, so Enter goes to whichever
        // widget holds it now.
        enter(QApplication::focusWidget());
        QTRY_COMPARE(number(QStringLiteral("SELECT {Qty} FROM {Purchase_Detial_Return} WHERE {barcode} = 'A1'")), 2.0);
        // Two units at 30.00 give 60.00, before VAT.
        QCOMPARE(screen_->DBTotal_Amount->text(), QStringLiteral("60.00"));
        QCOMPARE(screen_->DBGrid1->model()->index(0, 6).data().toString(), QStringLiteral("Shop"));

        // A serial number scanned: its item's line.
        screen_->Edit5->setFocus();
        TestTyping::typeInto(screen_->Edit5, QStringLiteral("SN-1"));
        enter(screen_->Edit5);
        QCOMPARE(screen_->Edit5->text(), QString());
        QCOMPARE(screen_->DBGrid1->model()->rowCount(), 2);
        // The phone adds one unit at 30.00, making 90.00; VAT at 5 percent adds 4.50, hence 94.50.
        QCOMPARE(screen_->DBnetamount->text(), QStringLiteral("94.50"));

        // The first line's store picked in the grid's last column; Enter
        // takes it and moves on to the next line.
        QAbstractItemModel* lines = screen_->DBGrid1->model();
        screen_->DBGrid1->setCurrentIndex(lines->index(0, 6));
        screen_->DBGrid1->edit(lines->index(0, 6));
        // The combo box is the cell's editor, so it can be found only once edit() has opened it.
        auto* box = screen_->DBGrid1->findChild<QComboBox*>();
        QVERIFY(box);
        box->setCurrentIndex(box->findText(QStringLiteral("Back room")));
        enter(box);
        QTRY_COMPARE(number(QStringLiteral("SELECT {StoreId} FROM {Purchase_Detial_Return} WHERE {barcode} = 'A1'")),
                     double(backRoom_));
        // The second line must keep the default store, showing that the change touched only the
        // edited line.
        QCOMPARE(number(QStringLiteral("SELECT {StoreId} FROM {Purchase_Detial_Return} WHERE {barcode} = 'P1'")), double(shop_));

        // The supplier from the party list takes his payment kind.
        QTest::mouseClick(screen_->Label2, Qt::LeftButton);
        TAccountsList2& list = accountsList2();
        QVERIFY(list.isVisible());
        // The double-click handler is called directly, without a mouse position, so the dataset's
        // current row must first be moved to the supplier.
        QVERIFY(dm().AccountsList.locate(QStringLiteral("Id"), supplier_));
        list.DBGrid1DblClick();
        QCOMPARE(screen_->DBSuplier_Name->text(), QStringLiteral("Supplier One"));
        QVERIFY(screen_->RBCredit->isChecked());

        // Drops earlier messages so the exact list comparison sees only what saving asks.
        prompter().clear();
        QTest::mouseClick(screen_->BitBtn3, Qt::LeftButton);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Save "});
        // Without a WHERE clause this relies on the test having created a single return.
        QCOMPARE(number(QStringLiteral("SELECT {Save1} FROM {Purchase_Main_Return}")), 1.0);
        // Saving takes the returned goods out of stock: 10 less 2 leaves 8.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 8.0);
        QVERIFY(!screen_->BitBtn3->isEnabled());
        QVERIFY(!screen_->Panel1->isEnabled());
        QVERIFY(!screen_->DBGrid1->isEnabled());
        QVERIFY(screen_->DBRoundoff->isReadOnly());
        QVERIFY(screen_->Button2->isEnabled());

        prompter().clear();
        QTest::mouseClick(screen_->BitBtn4, Qt::LeftButton);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Edit Purchase Return"});
        // Reopening puts the quantity back, 8 plus 2, so a later save can deduct it afresh.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 10.0);
        QVERIFY(screen_->BitBtn3->isEnabled());
        QVERIFY(screen_->Panel1->isEnabled());
    }

    // The navigator and the number box move between returns.
    void findingReturns()
    {
        QTest::mouseClick(screen_->Button1, Qt::LeftButton);
        const QString first = screen_->DBPurchase_Main_Return_Id->text();
        QTest::mouseClick(screen_->Button1, Qt::LeftButton);
        const QString last = screen_->DBPurchase_Main_Return_Id->text();
        // The navigation checks below would prove nothing if both returns had the same number.
        QVERIFY(first != last);
        QTest::mouseClick(screen_->NavFirst, Qt::LeftButton);
        QCOMPARE(screen_->DBPurchase_Main_Return_Id->text(), first);
        QTest::mouseClick(screen_->NavLast, Qt::LeftButton);
        QCOMPARE(screen_->DBPurchase_Main_Return_Id->text(), last);
        screen_->Edit2->setFocus();
        TestTyping::typeInto(screen_->Edit2, first);
        enter(screen_->Edit2);
        QCOMPARE(screen_->DBPurchase_Main_Return_Id->text(), first);
        prompter().clear();
        screen_->Edit2->clear();
        // The whole text must be treated as one value that matches no return; read as a condition,
        // it would be true for every row.
        TestTyping::typeInto(screen_->Edit2, QStringLiteral("1 or 1=1"));
        enter(screen_->Edit2);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Not Found"});
    }
};

// The test class needs a backend name to be constructed, so the standard Qt main macro, which
// passes no arguments, would not fit.
STORVANE_TEST_MAIN_BACKENDS(TestPurchaseReturnScreen)

#include "tst_purchasereturnscreen.moc"
