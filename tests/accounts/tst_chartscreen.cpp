/*
 * Drives the linked account grids and the role pickers of a TAccounts window through clicks, keys
 * and direct slot calls, then checks both the widgets and the rows stored in the database. init()
 * gives each test a fresh CoreFixture seeded with one group, and window() hands out the window
 * with the fixture's scripted prompter attached. Rows a test needs are inserted before it calls
 * window(), so that the window opens on them. cleanup() takes the screens down before the fixture
 * they work on.
 */
#include "accountsscreens.h"
#include "chartscreen.h"
#include "corefixture.h"

#include <QTest>
#include <QToolButton>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// The chart of accounts window driven through its controls.
class TestChartScreen : public QObject {
    Q_OBJECT
public:
    explicit TestChartScreen(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;

    TAccounts& window()
    {
        TAccounts& w = accounts();
        w.setPrompter(f->prompter());
        w.show();
        return w;
    }
    // The column name goes into the query text instead of being bound, so pass only a literal name
    // of an AccountsSetup column.
    QVariant setup(const char* column)
    {
        return f->scalar(QStringLiteral("SELECT {%1} FROM {AccountsSetup}").arg(QString::fromLatin1(column)));
    }

private slots:
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        f->insertRow(QStringLiteral("Account_Type"), {{QStringLiteral("Description"), QStringLiteral("Current Assets")},
                                                      {QStringLiteral("Accounttype"), 1}, {QStringLiteral("MainAccount"), 1},
                                                      {QStringLiteral("crdr"), 1}});
    }
    void cleanup()
    {
        // The screens go first, because the window was given a prompter that belongs to f.
        destroyAccountsScreens();
        f.reset();
    }

    // Double clicks add the levels; the name column is typed into only
    // after "Edit".
    void levelsAddedAndRenamed()
    {
        TAccounts& w = window();
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid1->model()->index(0, 1).data().toString(), QStringLiteral("Assets"));
        // Each double click feeds the next grid: the group gives one main account, and that gives
        // one sub account, which still carries the group's text.
        w.DBGrid1DblClick();
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        w.DBGrid2DblClick();
        QCOMPARE(w.DBGrid3->model()->rowCount(), 1);
        const QModelIndex name = w.DBGrid3->model()->index(0, 1);
        QCOMPARE(name.data().toString(), QStringLiteral("Current Assets"));
        QVERIFY(!(w.DBGrid3->model()->flags(name) & Qt::ItemIsEditable));
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QVERIFY(w.DBGrid3->model()->flags(w.DBGrid3->model()->index(0, 1)) & Qt::ItemIsEditable);
        QVERIFY(w.DBGrid3->model()->setData(w.DBGrid3->model()->index(0, 1), QStringLiteral("Bank")));
        // Reading after the close checks that the name typed into the grid has reached the table
        // by then, with no separate save.
        w.close();
        QCOMPARE(f->scalar(QStringLiteral("SELECT {Descriptoin} FROM {Sub_Accounts}")).toString(), QStringLiteral("Bank"));
        QCOMPARE(f->scalar(QStringLiteral("SELECT {drcr} FROM {Sub_Accounts}")).toInt(), 1);
        w.show();
        QVERIFY(!(w.DBGrid3->model()->flags(w.DBGrid3->model()->index(0, 1)) & Qt::ItemIsEditable));
    }

    // Insert adds a group; moving to another row stores it, and the main
    // accounts shown are those of the row moved to.
    void newGroupStoredOnLeavingIt()
    {
        f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("Debtors")}, {QStringLiteral("MainAccount"), 1}});
        TAccounts& w = window();
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, Qt::Key_Insert);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
        QVERIFY(w.DBGrid1->model()->setData(w.DBGrid1->model()->index(1, 0), QStringLiteral("Fixed Assets")));
        QVERIFY(w.DBGrid1->model()->setData(w.DBGrid1->model()->index(1, 1), 1));
        // The main accounts already follow the group still being entered, so Debtors is out of
        // sight until the cursor moves back.
        QCOMPARE(w.DBGrid2->model()->rowCount(), 0);
        QTest::keyClick(w.DBGrid1, Qt::Key_Up);
        QCOMPARE(f->scalar(QStringLiteral("SELECT {Accountypename} FROM {Account_Type} WHERE {Description} = 'Fixed Assets'")).toString(),
                 QStringLiteral("Assets"));
        // The shared dataset must stand on the row moved to, not on the one just stored.
        QCOMPARE(f->dm().Account_Type.field(QStringLiteral("Description")).asString(), QStringLiteral("Current Assets"));
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        QVERIFY(f->prompter().messages().isEmpty());
    }

    // A role's button opens its picker with the role's key; a pick shows
    // the number in the role's box at once and stores it; Escape changes
    // nothing.
    void rolesPicked()
    {
        const qint64 stock = f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Stock on hand")}});
        f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("O'Neil Bank")}});
        const qint64 debtors = f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("Debtors")}});
        TAccounts& w = window();
        w.PageControl1->setCurrentWidget(w.TabSheet2);

        QTest::mouseClick(w.BtnInventoryAcc, Qt::LeftButton);
        QCOMPARE(w.pickerRole(), QStringLiteral("Inventory"));
        QVERIFY(w.Panel1->isVisible() && !w.Panel2->isVisible());
        // The apostrophe must be searched for as plain text and not upset the query. Nothing is
        // found, since "O'Neil Bank" has no "n'b" in it.
        QTest::keyClicks(w.Edit2, QStringLiteral("n'b"));
        QTest::keyClick(w.Edit2, Qt::Key_Return);
        QCOMPARE(w.DBGrid4->model()->rowCount(), 0);
        w.Edit2->clear();
        QTest::keyClicks(w.Edit2, QStringLiteral("stock"));
        // Down runs the search just as Return did above, and "stock" finds "Stock on hand"
        // whatever the case.
        QTest::keyClick(w.Edit2, Qt::Key_Down);
        QCOMPARE(w.DBGrid4->model()->rowCount(), 1);
        QTest::keyClick(w.DBGrid4, Qt::Key_Return);
        QCOMPARE(w.DBInventoryAcc->text(), QString::number(stock));
        QCOMPARE(setup("InventoryAcc").toLongLong(), stock);
        QVERIFY(!w.Panel1->isVisible());
        QVERIFY(w.pickerRole().isEmpty());

        QTest::mouseClick(w.BtnCustAcc, Qt::LeftButton);
        QCOMPARE(w.pickerRole(), QStringLiteral("CusAcc"));
        QVERIFY(w.Panel2->isVisible());
        // Escape must close the picker alone; the window around it stays open.
        QTest::keyClick(w.DBGrid5, Qt::Key_Escape);
        QVERIFY(w.isVisible());
        QVERIFY(!w.Panel2->isVisible());
        // toLongLong() turns a null into 0 too, so this holds whether the column is null or zero.
        QCOMPARE(setup("CustAcc").toLongLong(), 0);
        QTest::mouseClick(w.BtnCustAcc, Qt::LeftButton);
        // Debtors is the only main account inserted, so the current row can be picked without a
        // search.
        w.DBGrid5DblClick();
        QCOMPARE(setup("CustAcc").toLongLong(), debtors);
        QCOMPARE(w.DBCustAcc->text(), QString::number(debtors));
        QVERIFY(f->prompter().messages().isEmpty());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestChartScreen)
#include "tst_chartscreen.moc"
