/*
 * Runs the purchase invoice list against a test database filled anew for each test. init() builds
 * the fixture, two posting accounts and six invoices and opens the list over them; cleanup() takes
 * it all down. The tests search through one of the boxes and compare the supplier invoice numbers
 * listed, or carry the row found on to the purchase screen, a payment voucher or a callback.
 * Database ids are given on insert, so invoices are named by supplier invoice number and their ids
 * looked up in a map filled while seeding.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "purchaselist.h"
#include "ruleutil.h"
#include "screens/purchaselistscreen.h"
#include "testdb.h"
#include "vouchers.h"

#include <QSqlQuery>
#include <QTest>
#include <memory>

using namespace Vouchers;

Q_DECLARE_METATYPE(PurchaseList::Box)

// The purchase invoice list: its searches, the purchase screen following a
// row, and the payment voucher paying an invoice picked from it.
class TestPurchaseList : public QObject {
    Q_OBJECT
public:
    explicit TestPurchaseList(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<PurchaseList> list_;
    QHash<int, qint64> bySupInv_;  // supplier invoice number -> Purchase_Main_Id
    qint64 cash_ = 0, supp_ = 0;

    DataModule& dm() { return f_->dm(); }

    // Stores one invoice and remembers its id under the supplier invoice number. What is owed is
    // worked out here, not passed: net 1000 with 600 paid gives 400. The supplier name is plain
    // text in the row; the account is supp_ whatever the name says, so supp_ must be set first.
    qint64 invoice(const QString& supplier, int supInv, double net, double paid)
    {
        const qint64 id = f_->insertRow(QStringLiteral("Purchase_Main"),
                                        {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 20), QTime(0, 0))},
                                         {QStringLiteral("Suplier_Name"), supplier},
                                         {QStringLiteral("invoiceno"), supInv},
                                         {QStringLiteral("AccNo"), supp_},
                                         {QStringLiteral("Save1"), 1},
                                         {QStringLiteral("cash"), 1},
                                         {QStringLiteral("Net_Amount"), net},
                                         {QStringLiteral("paid"), paid},
                                         {QStringLiteral("outstanding"), net - paid}});
        bySupInv_.insert(supInv, id);
        return id;
    }

    // Numbers come out in row order, so the expected lists in search_data() check the order of the
    // list as well as its contents.
    QList<int> listed()
    {
        QList<int> out;
        Dataset& l = list_->invoices();
        for (int row = 0; row < l.recordCount(); ++row)
            out << l.valueAt(row, QStringLiteral("invoiceno")).toInt();
        return out;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // The accounts come before the invoices that refer to them, and cash before supplier,
        // which the ledger check in paymentVoucherPaysPickedInvoice() relies on when it sorts by
        // account id.
        cash_ = f_->addPostingAccount(QStringLiteral("CASH"), 3);
        supp_ = f_->addPostingAccount(QStringLiteral("SUPPLIER"), 2);
        f_->useCounterCash(cash_);
        bySupInv_.clear();
        // The numbers 12, 120 and 112 overlap, so a search for 12 that matched part of a number
        // would list three rows in place of one. The names hold a quote, a percent sign, a star, a
        // bracket and a semicolon, which SQL or a filter pattern could read as more than text.
        invoice(QStringLiteral("O'Brien Trading"), 12, 1000, 600);
        invoice(QStringLiteral("50% off Supplies"), 120, 200, 0);
        invoice(QStringLiteral("a*b Wholesale"), 112, 300, 0);
        invoice(QStringLiteral("[x] Imports"), 7, 50, 50);
        invoice(QStringLiteral("'; drop table Stock"), 8, 80, 0);
        invoice(QStringLiteral("Abba Foods"), 9, 90, 0);
        list_ = std::make_unique<PurchaseList>(dm());
        list_->open();
    }

    void cleanup()
    {
        // The list was built on the fixture's DataModule, so it goes first.
        list_.reset();
        f_.reset();
    }

    // Typed text is matched as typed, anywhere in the name; the number boxes
    // take a whole number only. "{n}" in a typed reference stands for the
    // number of the invoice whose supplier invoice number is n.
    void search_data()
    {
        QTest::addColumn<PurchaseList::Box>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("expected");
        using B = PurchaseList::Box;
        QTest::newRow("name: middle of a name") << B::Supplier << "bri" << QList<int>{12};
        QTest::newRow("name: quote") << B::Supplier << "O'Brien" << QList<int>{12};
        QTest::newRow("name: percent is literal") << B::Supplier << "50%" << QList<int>{120};
        QTest::newRow("name: star is literal") << B::Supplier << "a*b" << QList<int>{112};
        QTest::newRow("name: bracket") << B::Supplier << "[x" << QList<int>{7};
        QTest::newRow("name: injection") << B::Supplier << "'; drop" << QList<int>{8};
        QTest::newRow("name: emptied lists all") << B::Supplier << "" << QList<int>{12, 120, 112, 7, 8, 9};
        QTest::newRow("sup inv: 12 alone") << B::SupplierInvoice << "12" << QList<int>{12};
        QTest::newRow("sup inv: trailing text") << B::SupplierInvoice << "12abc" << QList<int>{};
        QTest::newRow("sup inv: injection") << B::SupplierInvoice << "1 or 1=1" << QList<int>{};
        QTest::newRow("sup inv: blank") << B::SupplierInvoice << " " << QList<int>{};
        // QTest calls the data function before init() has stored an invoice, so the real reference
        // number cannot be written here; search() fills it in.
        QTest::newRow("ref: the invoice") << B::RefNo << "{120}" << QList<int>{120};
        QTest::newRow("ref: unknown number") << B::RefNo << "999999" << QList<int>{};
        QTest::newRow("ref: injection") << B::RefNo << "1 or 1=1" << QList<int>{};
    }

    void search()
    {
        QFETCH(PurchaseList::Box, box);
        QFETCH(QString, typed);
        QFETCH(QList<int>, expected);
        // "{120}" loses its first and last character, and the remaining 120 is looked up for the
        // id the database gave that invoice.
        if (typed.startsWith(u'{'))
            typed = QString::number(bySupInv_.value(typed.mid(1, typed.size() - 2).toInt()));
        // An earlier search is replaced, not narrowed.
        list_->search(PurchaseList::Box::Supplier, QStringLiteral("Abba"));
        list_->search(box, typed);
        QCOMPARE(listed(), expected);
        // Shown again, the search still holds.
        list_->open();
        QCOMPARE(listed(), expected);
    }

    void rowShowsOnPurchaseScreen()
    {
        list_->search(PurchaseList::Box::SupplierInvoice, QStringLiteral("112"));
        QVERIFY(list_->showOnPurchaseScreen());
        QCOMPARE(RuleUtil::currentValue(dm().Purchase_Main, QStringLiteral("Purchase_Main_Id")).toLongLong(), bySupInv_[112]);
        list_->search(PurchaseList::Box::SupplierInvoice, QStringLiteral("5"));
        QVERIFY(!list_->showOnPurchaseScreen());
    }

    // Invoice 12 owes 400 of 1000; another workstation then records 100 more
    // paid: the voucher pays what is owed when it is picked.
    void paymentVoucherPaysPickedInvoice()
    {
        // The search runs before the update, so the list was filled while the invoice still owed
        // 400. The 300 expected below means that picked() has to read the row again.
        list_->search(PurchaseList::Box::SupplierInvoice, QStringLiteral("12"));
        f_->exec(QStringLiteral("UPDATE {Purchase_Main} SET {paid} = 700, {outstanding} = 300 WHERE {invoiceno} = 12"));
        const auto picked = list_->picked();
        QVERIFY(picked);
        QCOMPARE(picked->outstanding, 300.0);
        const qint64 voucher = newVoucher(dm(), Kind::Payment, f_->prompter());
        QVERIFY(voucher > 0);
        QVERIFY(addInvoiceLine(dm(), Kind::Payment, *picked, f_->prompter()));
        QCOMPARE(linesOf(dm(), Kind::Payment).field(QStringLiteral("description")).asString(),
                 QStringLiteral("Purchase Invoice # 12"));
        QCOMPARE(postCurrent(dm(), Kind::Payment, f_->prompter()), Result::Done);
        // Reads the ledger rows of this voucher alone. Sorted by account id, the cash row comes
        // before the supplier row.
        QSqlQuery& q = f_->db().exec(f_->db().dialect().expandNames(QStringLiteral(
                                         "SELECT {Sub_Account}, {DR}, {CR} FROM {Transection} WHERE {Tran_Type} = 'PV' "
                                         "AND {Refno} = ? ORDER BY {Sub_Account}")),
                                     {voucher});
        QList<QList<double>> rows;
        while (q.next())
            rows << QList<double>{q.value(0).toDouble(), q.value(1).toDouble(), q.value(2).toDouble()};
        q.finish();
        // The supplier debited 300, the cash account credited 300.
        QCOMPARE(rows, (QList<QList<double>>{{double(cash_), 0, 300}, {double(supp_), 300, 0}}));
    }

    void nothingPickedFromAnEmptyList()
    {
        list_->search(PurchaseList::Box::RefNo, QStringLiteral("999999"));
        QVERIFY(!list_->picked());
    }

    // Closed without a pick, the list is a browser again: a double click then
    // reaches no voucher. A voucher refusing the line keeps the list open.
    void pickerModeEndsWithTheList()
    {
        TPurchaselist& w = purchaseList();
        w.setPrompter(f_->prompter());
        int taken = 0;
        bool accept = false;
        // The callback's answer decides what becomes of the window: false refuses the line, so
        // after the double click one pick is counted but the list is still visible and still
        // picking.
        w.pickFor([&](const PickedInvoice&) {
            ++taken;
            return accept;
        });
        QVERIFY(w.isVisible());
        w.list().search(PurchaseList::Box::SupplierInvoice, QStringLiteral("12"));
        w.rowDoubleClicked();
        QCOMPARE(taken, 1);
        QVERIFY(w.isVisible());
        QVERIFY(w.picking());
        w.close();
        QVERIFY(!w.picking());
        // Opened for browsing, the same double click hides the list and the count stays at 1,
        // which shows that the earlier callback is no longer called.
        w.browse();
        w.list().search(PurchaseList::Box::SupplierInvoice, QStringLiteral("12"));
        w.rowDoubleClicked();
        QCOMPARE(taken, 1);
        QVERIFY(!w.isVisible());
        accept = true;
        // This callback compares the invoice's database id, not the number 12. Its true answer
        // both hides the list and ends picking.
        w.pickFor([&](const PickedInvoice& p) {
            ++taken;
            return p.invoice == bySupInv_[12];
        });
        w.list().search(PurchaseList::Box::SupplierInvoice, QStringLiteral("12"));
        w.rowDoubleClicked();
        QCOMPARE(taken, 2);
        QVERIFY(!w.isVisible());
        QVERIFY(!w.picking());
        // The window was given the fixture's prompter, so it is deleted here while the fixture
        // still exists.
        delete &w;
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPurchaseList)
#include "tst_purchaselist.moc"
