/*
 * Drives the receipt, payment and journal voucher screens and the voucher list through key
 * presses, clicks and direct calls, then checks both what the window shows and what the tables
 * hold. Before each test or data row init() builds a new fixture with its accounts, and cleanup()
 * takes the screens down before the fixture they work on. The helpers send keys to whichever
 * widget should have the focus, so the tests show a window and wait for it to be exposed before
 * they type. Expected row counts are totals for a whole table or type and rely on that fresh
 * start.
 */
#include "corefixture.h"
#include "costcentrescreens.h"
#include "datamodule.h"
#include "dataset.h"
#include "rights.h"
#include "voucherlist.h"
#include "voucherscreen.h"
#include "testdb.h"

#include <QApplication>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Vouchers::Kind;

// The voucher screens driven by keys as a clerk drives them.
class TestVoucherScreens : public QObject {
    Q_OBJECT
public:
    explicit TestVoucherScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Row ids that init() sets anew for each test; an id kept from an earlier fixture would not be
    // valid.
    qint64 cash_ = 0, customer_ = 0;

    qint64 account(const QString& name)
    {
        return f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), name}});
    }

    // Counts over the whole ledger, not one voucher, so a test that posts a second voucher of the
    // same type must expect the sum.
    int ledgerRows(const QString& type)
    {
        return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = ?"), {type}).toInt();
    }

    // Types into the account search, waits for the list and takes its first account.
    void chooseAccount(VoucherScreen& s, const QString& typed)
    {
        s.AccountSearch->setFocus();
        QTest::keyClicks(s.AccountSearch, typed);
        // The list need not be there as soon as the typing ends, and Down pressed too early would
        // not reach it, hence the wait.
        QTRY_VERIFY(s.AccountPanel->isVisible());
        QTest::keyClick(s.AccountSearch, Qt::Key_Down);
        QTest::keyClick(s.AccountGrid, Qt::Key_Return);
    }

    // Types into the current cell of the lines and takes it with Enter.
    void typeCell(VoucherScreen& s, const QString& text)
    {
        // The first character goes to the grid, which opens the cell's editor with it; the rest
        // goes to the editor that now has the focus. For "250" the grid gets "2" and the editor
        // "50". The text must not be empty.
        QTest::keyClick(s.DBGrid1, text.at(0).toLatin1());
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != s.DBGrid1);
        QTest::keyClicks(editor, text.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
    }

    // A key pressed wherever the focus is in the window.
    static void press(VoucherScreen& s, Qt::Key k)
    {
        // The focus may be nowhere or in another window; the key then goes to the voucher window
        // itself.
        QWidget* at = QApplication::focusWidget();
        QTest::keyClick(at && s.isAncestorOf(at) ? at : static_cast<QWidget*>(&s), k);
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        cash_ = account(QStringLiteral("COUNTER CASH"));
        customer_ = account(QStringLiteral("CUSTOMER ONE"));
        account(QStringLiteral("PDC RECEIVED"));
        f_->useCounterCash(cash_);
    }

    void cleanup()
    {
        // The screens go first, while the data module they use still exists.
        destroyVoucherScreens();
        f_.reset();
    }

    void receiptByKeys()
    {
        VoucherScreen& s = voucherScreen(Kind::Receipt);
        s.setPrompter(f_->prompter());
        s.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.windowTitle(), QStringLiteral("Receipt Voucher"));
        // Without an active window the application has no focus widget, and press() and the
        // hasFocus() check depend on one.
        QApplication::setActiveWindow(&s);
        press(s, Qt::Key_F1);
        QCOMPARE(s.CashAccount->currentText(), QStringLiteral("Counter"));
        s.DBDescription->setFocus();
        QTest::keyClicks(s.DBDescription, QStringLiteral("Paid on account"));
        QTest::keyClick(s.DBDescription, Qt::Key_Return);
        // Checked before chooseAccount(), which sets this focus itself and would hide a wrong
        // jump.
        QVERIFY(s.AccountSearch->hasFocus());
        // "one" matches only CUSTOMER ONE among the accounts made in init(), so the first account
        // listed is the customer.
        chooseAccount(s, QStringLiteral("one"));
        QCOMPARE(s.DBGrid1->model()->rowCount(), 1);
        // typeCell() writes into the current cell, so choosing the account must already have moved
        // there.
        QCOMPARE(s.DBGrid1->currentIndex().column(), 5);  // the amount
        typeCell(s, QStringLiteral("250"));
        QCOMPARE(s.DBTotal->text().toDouble(), 250.0);
        press(s, Qt::Key_F2);
        // Comparing the whole list also proves that this was the only confirmation asked since the
        // test began.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you Sure to Save "});
        // The single line of 250 gives two ledger rows; reopening the voucher below removes both.
        QCOMPARE(ledgerRows(QStringLiteral("RV")), 2);
        // Posted: nothing typed in any more, printing allowed.
        QVERIFY(!s.BtnSave->isEnabled());
        QVERIFY(!s.Panel1->isEnabled());
        QVERIFY(s.BtnPrintFull->isEnabled());
        QTemporaryDir dir;
        s.setPrintFile(dir.filePath(QStringLiteral("rv.pdf")));
        press(s, Qt::Key_F3);
        QVERIFY(QFile::exists(dir.filePath(QStringLiteral("rv.pdf"))));
        // "Edit" opens it again.
        s.Button7->click();
        QCOMPARE(ledgerRows(QStringLiteral("RV")), 0);
        QVERIFY(s.BtnSave->isEnabled());
        s.hide();
    }

    // The payment and journal lines' cost-centre cell opens the picker with
    // the voucher's code; the centre goes on the line and, once posted, on
    // the line's ledger row. A receipt line has no cost centre.
    void costCentreOnTheLine_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lines");
        QTest::newRow("payment") << int(Kind::Payment) << "Paid" << "CashIsuuDetails";
        QTest::newRow("journal") << int(Kind::Journal) << "JV" << "Daily_Transection";
        QTest::newRow("receipt") << int(Kind::Receipt) << "" << "CashReciveDetails";
    }

    void costCentreOnTheLine()
    {
        QFETCH(int, kind);
        QFETCH(QString, code);
        QFETCH(QString, lines);
        const qint64 centre = f_->insertRow(QStringLiteral("CostCenter"), {{QStringLiteral("Name1"), QStringLiteral("Site B")}});
        VoucherScreen& s = voucherScreen(Kind(kind));
        s.setPrompter(f_->prompter());
        s.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.newVoucher();
        Dataset& l = Vouchers::linesOf(f_->dm(), Kind(kind));
        QVERIFY(Vouchers::addAccountLine(f_->dm(), Kind(kind), customer_));
        // The customer's amount is a credit on a receipt and a debit on a payment or journal.
        l.field(Kind(kind) == Kind::Receipt ? QStringLiteral("CR") : QStringLiteral("DR")).setValue(250.0);
        QVERIFY(l.post());

        TConstCenter& picker = constCenter();
        // The centre's column ("Cost Center", on the journal "Const Center");
        // a receipt has none, and its first cell is tried instead.
        QAbstractItemModel* m = s.DBGrid1->model();
        // Stays 0 when no caption ends in "Center", which is the receipt's case.
        int col = 0;
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->headerData(c, Qt::Horizontal).toString().endsWith(QStringLiteral("Center")))
                col = c;
        const QModelIndex cell = m->index(0, col);
        s.DBGrid1->scrollTo(cell);
        emit s.DBGrid1->doubleClicked(cell);
        QCOMPARE(picker.isVisible(), !code.isEmpty());
        if (code.isEmpty())
            return;
        QCOMPARE(picker.Edit3->text(), code);
        // Row 0 has to be Site B; with another centre the count by its id below would be 0.
        picker.DBGrid1->setCurrentIndex(picker.DBGrid1->model()->index(0, 1));
        picker.DBGrid1DblClick();
        QVERIFY(!picker.isVisible());
        // The table name is filled in later, so the same query checks the voucher's lines first
        // and the ledger afterwards.
        const QString tagged = QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE {CostCenterID} = ? AND {CostCEnterName} = 'Site B'");
        QCOMPARE(f_->scalar(tagged.arg(lines), {centre}).toInt(), 1);
        // The journal ends here with one debit line and is not posted; its window is left to
        // cleanup().
        if (Kind(kind) != Kind::Payment)
            return;
        s.save();
        QCOMPARE(ledgerRows(QStringLiteral("PV")), 2);
        // Of the payment's two ledger rows only one carries the centre.
        QCOMPARE(f_->scalar(tagged.arg(QStringLiteral("Transection")), {centre}).toInt(), 1);
    }

    void chequeFieldsFollowThePaymentType()
    {
        VoucherScreen& s = voucherScreen(Kind::Payment);
        s.setPrompter(f_->prompter());
        s.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.newVoucher();
        // isVisible() is also false while the window itself is hidden, so this means something
        // only once the window is shown.
        QVERIFY(!s.DBChequeDate->isVisible());
        s.RadioCheque->click();
        QVERIFY(s.DBChequeDate->isVisible());
        // Read from the table without a filter: the click must already have been stored, and the
        // one new voucher is the only row.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {PaymentType} FROM {CashIssuMain}")).toInt(), 1);
        QCOMPARE(s.LblChequeDate->text(), QStringLiteral("Date Withdraw"));
        s.hide();
    }

    void journalEditNeedsItsRight_data()
    {
        QTest::addColumn<bool>("right");
        QTest::newRow("with JV Editing") << true;
        QTest::newRow("without") << false;
    }

    void journalEditNeedsItsRight()
    {
        QFETCH(bool, right);
        // Set before the screen is fetched and shown, so that the button's visibility follows this
        // row's right.
        Rights::setLoginRights({{QStringLiteral("jvedit"), right}});
        VoucherScreen& s = voucherScreen(Kind::Journal);
        s.setPrompter(f_->prompter());
        s.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        QCOMPARE(s.windowTitle(), QStringLiteral("JV-Entry"));
        QCOMPARE(s.Button7->isVisible(), right);
        s.hide();
        // The rights are set by a global call, not on the fixture, so the test empties them
        // itself.
        Rights::setLoginRights({});
    }

    void listOpensTheVoucher()
    {
        VoucherScreen& s = voucherScreen(Kind::Receipt);
        s.setPrompter(f_->prompter());
        s.showFromMainMenu();
        s.newVoucher();
        // Read before the second newVoucher(), which moves the header on to another voucher.
        const qint64 first = Vouchers::headerOf(f_->dm(), Kind::Receipt).field(QStringLiteral("lineno")).asInteger();
        s.newVoucher();
        VoucherList& list = voucherList(Kind::Receipt);
        list.showList();
        QVERIFY(QTest::qWaitForWindowExposed(&list));
        // Both vouchers are listed though neither was saved with save().
        QCOMPARE(list.DBGrid1->model()->rowCount(), 2);
        list.EditNumber->setText(QString::number(first));
        list.locate();
        list.openVoucher();
        // The screen was on the second voucher, so showing the first number proves that the list
        // moved it.
        QCOMPARE(s.EditNo->text(), QString::number(first));
        list.hide();
        s.hide();
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestVoucherScreens)
#include "tst_voucherscreens.moc"
