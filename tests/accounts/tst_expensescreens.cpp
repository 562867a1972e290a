/*
 * Drives the VAT payment and expense head screens with simulated keys and clicks, then checks the
 * rows they leave in the database. Each test gets a fresh fixture on the chosen backend, with two
 * new ledger accounts written into the accounts setup. One test takes a VAT payment from a new
 * session through posting and back to editing; the other adds, searches and deletes expense heads.
 * Both hand the fixture's prompter, set to answer yes by default, to the screen before showing it.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "expensescreens.h"
#include "latin1.h"
#include "screens.h"

#include <QApplication>
#include <QTableView>
#include <QTest>
#include <memory>

// The expense heads and the VAT payment screens driven by keys and
// buttons as a clerk drives them.
class TestExpenseScreens : public QObject {
    Q_OBJECT
public:
    explicit TestExpenseScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Ids of the two ledger accounts init() creates, kept so that posted rows can be matched by
    // account: vat_ on the debit side, counter_ on the credit side.
    qint64 vat_ = 0, counter_ = 0;

    // Types into the grid's current cell and takes it with Enter.
    void typeCell(QTableView* grid, const QString& text)
    {
        // The first key goes to the grid, which opens the cell's editor; the rest must go to the
        // editor that now has the focus. For "B-7" the grid gets "B" and the editor "-7". The text
        // must not be empty.
        QTest::keyClick(grid, text.at(0).toLatin1());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        const auto acc = f_->addLedgerAccounts({"VAT Input", "Counter"});
        vat_ = acc.value(s("VAT Input"));
        counter_ = acc.value(s("Counter"));
        // The UPDATE below only changes rows that exist, so an empty setup table needs one first
        // or the two accounts would not be stored.
        if (f_->scalar(s("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
            f_->insertRow(s("AccountsSetup"), {});
        f_->exec(s("UPDATE {AccountsSetup} SET {VatPurAcc} = ?, {CounterCash} = ?"), {vat_, counter_});
        f_->prompter().setDefaultAnswer(true);
    }

    void cleanup()
    {
        // The screens are destroyed while the fixture they worked on still exists.
        destroyScreens();
        f_.reset();
    }

    // A session made, a line typed into the grid, the session posted: the
    // grid is read-only afterwards.
    void vatPaymentByKeys()
    {
        TVAT_Payment& w = vatPayment();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A widget has the focus only in the active window, and typeCell() finds the editor
        // through the focus.
        QApplication::setActiveWindow(&w);

        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);  // "Creat Session"
        QVERIFY(!w.RefID->text().isEmpty());
        QCOMPARE(w.PaidFrom->currentData().toLongLong(), 0);  // this counter account is no cash account: not offered, still the one paid from
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);  // "Add"
        QTRY_VERIFY(w.DBGrid1->hasFocus());
        typeCell(w.DBGrid1, s("B-7"));
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 3));
        typeCell(w.DBGrid1, s("40.5"));
        QCOMPARE(f_->scalar(s("SELECT {amount} FROM {VAT_Expencess}")).toDouble(), 40.5);
        QCOMPARE(f_->scalar(s("SELECT {docref} FROM {VAT_Expencess}")).toString(), s("B-7"));
        QCOMPARE(f_->scalar(s("SELECT {VatAmount} FROM {Vat_Expen_Main}")).toDouble(), 40.5);

        QTest::mouseClick(w.Button3, Qt::LeftButton);  // "S&ave"
        // Saving posts the 40.50 twice: one VE debit on the VAT account and one VE credit on the
        // counter account.
        QCOMPARE(f_->scalar(s("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'VE' AND {Sub_Account} = ? AND {DR} = 40.5"),
                            {vat_})
                     .toInt(),
                 1);
        QCOMPARE(f_->scalar(s("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'VE' AND {Sub_Account} = ? AND {CR} = 40.5"),
                            {counter_})
                     .toInt(),
                 1);
        QCOMPARE(w.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        QVERIFY(!w.DateFrom->isEnabled());

        // Edit takes the session back out of the ledger: no VE row is left, and the grid can be
        // typed into again.
        QTest::mouseClick(w.Button7, Qt::LeftButton);  // "Edit"
        QCOMPARE(f_->scalar(s("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'VE'")).toInt(), 0);
        QVERIFY(w.DBGrid1->editTriggers() != QAbstractItemView::NoEditTriggers);
    }

    void expenseHeadsByKeys()
    {
        const qint64 main = f_->insertRow(s("MainAccount"), {{s("Description"), s("EXPENSES")}, {s("crdr"), 1}});
        f_->exec(s("UPDATE {AccountsSetup} SET {ExpenssesAcc} = ?"), {main});
        f_->exec(s("DELETE FROM {Expancess}"));
        TExpancessentry& w = expancessentry();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QApplication::setActiveWindow(&w);
        QTRY_VERIFY(w.Edit1->hasFocus());
        for (const char* title : {"Shop Rent", "Electricity"}) {
            w.Edit4->setFocus();
            QTest::keyClicks(w.Edit4, QString::fromLatin1(title));
            QTest::keyClick(w.Edit4, Qt::Key_Return);
            QVERIFY(w.Edit4->text().isEmpty());
        }
        QCOMPARE(w.DBGrid1->model()->rowCount(), 2);
        // The search ignores case and matches inside the title, so "rent" leaves only "Shop Rent"
        // of the two heads.
        QTest::keyClicks(w.Edit1, s("rent"));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 1));
        w.DBGrid1CellClick();
        QCOMPARE(w.Expancessname->text(), s("Shop Rent"));
        QTest::mouseClick(w.Button1, Qt::LeftButton);  // "-", confirmed
        QCOMPARE(f_->scalar(s("SELECT COUNT(*) FROM {Expancess}")).toInt(), 1);
        QCOMPARE(f_->scalar(s("SELECT {name} FROM {Expancess}")).toString(), s("Electricity"));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestExpenseScreens)

#include "tst_expensescreens.moc"
