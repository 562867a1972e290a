#include "counterscreens.h"
#include "datamodule.h"
#include "salesfixture.h"
#include "screens.h"
#include "screens/ordersscreen.h"
#include "testdb.h"
#include "typing.h"

#include <QTableView>
#include <QTest>

// The quotation screen driven as a salesman does: an item found by typing,
// its quantity typed into the grid, the quotation locked, and turned into
// an invoice; and the list as the picker of an invoice's import.
class TestOrdersScreen : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    TOrders* screen_ = nullptr;

    void pressEnter(QWidget* w) { QTest::keyClick(w, Qt::Key_Return); }
    double number(const QString& sqlWithBraces, const QVariantList& params = {})
    {
        return SalesBookTest::number(sqlWithBraces, params);
    }

    // A quotation of 2 GREEN TEA at 50 (5 % VAT): 105, typed on the screen.
    void typeQuotation(qint64& id)
    {
        QTest::mouseClick(screen_->BitBtn2, Qt::LeftButton);
        id = screen_->logic().current();
        screen_->Edit8->setFocus();
        TestTyping::typeInto(screen_->Edit8, QStringLiteral("tea"));
        QTRY_VERIFY(screen_->ItemPanel->isVisible());
        QTest::keyClick(screen_->Edit8, Qt::Key_Down);
        pressEnter(screen_->DBGrid7);
        QTRY_VERIFY(screen_->DBGrid1->hasFocus());
        TestTyping::typeInto(screen_->DBGrid1, QStringLiteral("2"));
        pressEnter(QApplication::focusWidget());
        QTRY_COMPARE(number(QStringLiteral("SELECT {Qty} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ?"), {id}), 2.0);
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        setUpBooks();
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("GREEN TEA")},
                                                {QStringLiteral("Sales_Price"), 50.0},
                                                {QStringLiteral("Unit_Prince"), 30.0},
                                                {QStringLiteral("VAT"), 5.0},
                                                {QStringLiteral("Qty"), 10.0}});
        screen_ = &orders();
        screen_->setPrompter(prompter());
        screen_->showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(screen_));
    }

    void cleanup()
    {
        destroyScreens();
        f_.reset();
    }

    void quotationByKeyboard()
    {
        qint64 id = 0;
        typeQuotation(id);
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(screen_->DBCostumer_Name->text(), QStringLiteral("Cash Customer"));
        QCOMPARE(screen_->DBT_AmountTax->text(), QStringLiteral("105.00"));
        QCOMPARE(screen_->DBOutstanding->text(), QStringLiteral("105.00"));

        // Locked: the grid takes no typing and the button offers to unlock.
        QTest::mouseClick(screen_->BTnLock, Qt::LeftButton);
        QCOMPARE(screen_->BTnLock->text(), QStringLiteral("Unlock"));
        QVERIFY(!(screen_->DBGrid1->model()->flags(screen_->DBGrid1->model()->index(0, 2)) & Qt::ItemIsEditable));

        // A cash quotation is paid before it becomes an invoice.
        QTest::mouseClick(screen_->BitBtn11, Qt::LeftButton);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info).last(), QStringLiteral("There is outstanding Amount"));
        f_->exec(QStringLiteral("UPDATE {Demands_Main} SET {Paid} = 105, {Outstanding} = 0 WHERE {Demand_id} = ?"), {id});
        QTest::mouseClick(screen_->BitBtn11, Qt::LeftButton);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info).last(), QStringLiteral("Sales Invoice has been created"));
        QVERIFY(!screen_->isVisible());
        QCOMPARE(number(QStringLiteral("SELECT {OrdAmount} FROM {Sales_Main} WHERE {Demand_Id} = ?"), {id}), 105.0);
    }

    // In the line grid Up takes away a line without item code, and Down
    // does the same on the last line; a line with a code stays.
    void upAndDownDropLinesWithoutCode()
    {
        qint64 id = 0;
        typeQuotation(id);
        if (QTest::currentTestFailed())
            return;
        auto addLineWithoutCode = [&] {
            f_->insertRow(QStringLiteral("Deman_Detail"),
                          {{QStringLiteral("Demand_Main_ID"), id}, {QStringLiteral("Qty"), 1.0}, {QStringLiteral("Unit_Prince"), 10.0}});
            screen_->logic().refresh();
        };
        auto lines = [&] { return number(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ?"), {id}); };
        QTableView* grid = screen_->DBGrid1;
        auto standOnRow = [&](int row) {
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(row, 2));
            QTRY_COMPARE(sdata().Orders_Details.recNo(), row);
        };
        addLineWithoutCode();
        QCOMPARE(lines(), 2.0);
        standOnRow(1);
        QTest::keyClick(grid, Qt::Key_Down);
        QCOMPARE(lines(), 1.0);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(screen_->DBT_AmountTax->text(), QStringLiteral("105.00"));
        // Up on the line with a code keeps it.
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(lines(), 1.0);
        addLineWithoutCode();
        standOnRow(1);
        QTest::keyClick(grid, Qt::Key_Up);
        QCOMPARE(lines(), 1.0);
        QCOMPARE(grid->currentIndex().row(), 0);
        QCOMPARE(sdata().Orders_Details.field(QStringLiteral("Barcode")).asString(), QStringLiteral("A1"));
    }

    // Opened by an invoice's import: a double click in the list adds the
    // quotation to that invoice and tells the invoice screen.
    void pickedForAnInvoice()
    {
        qint64 id = 0;
        typeQuotation(id);
        if (QTest::currentTestFailed())
            return;
        const qint64 invoice = enter(Inv{.lines = {Ln{QStringLiteral("A1"), 1, 10}}});
        bool told = false;
        screen_->pickFor(SalesBook::Taxed, invoice, [&] { told = true; });
        QVERIFY(screen_->GroupBox1->isVisible());
        QVERIFY(screen_->DBGrid2->model()->rowCount() >= 1);
        const QModelIndex row = screen_->DBGrid2->model()->index(screen_->DBGrid2->model()->rowCount() - 1, 0);
        QTRY_VERIFY(screen_->DBGrid2->isVisible());
        QTest::qWait(50);
        const QPoint at = screen_->DBGrid2->visualRect(row).center();
        QTest::mouseClick(screen_->DBGrid2->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(screen_->DBGrid2->viewport(), Qt::LeftButton, {}, at);
        QTRY_VERIFY2(told, qPrintable(prompter().texts(ScriptedPrompter::Kind::Info).join(QLatin1Char('|')) + QLatin1Char('/')
                                      + prompter().texts(ScriptedPrompter::Kind::Error).join(QLatin1Char('|')) + QLatin1Char('/')
                                      + QString::number(screen_->logic().current())));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? AND {Demand_id} = ?"), {invoice, id}),
                 1.0);
        QVERIFY(!screen_->isVisible());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestOrdersScreen)

#include "tst_ordersscreen.moc"
