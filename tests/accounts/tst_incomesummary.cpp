#include "corefixture.h"
#include "incomesummary.h"
#include "output.h"
#include "profitlossscreen.h"
#include "readback.h"
#include "reportdescription.h"
#include "screens/screens.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using IncomeSummary::Figures;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QDateTime at(int y, int m, int d, int h = 10, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

const ReportPeriod March{QDate(2026, 3, 1), QDate(2026, 3, 31)};

} // namespace

// The income and expenses summary on books worked out by hand, on each database.
class TestIncomeSummary : public QObject {
    Q_OBJECT
public:
    explicit TestIncomeSummary(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    qint64 counter = 0, expensesMain = 0, rent = 0, customer = 0, supplier = 0;

    Connection& db() { return f->db(); }

    void sale(const QDateTime& when, int cash, double net, double profit, double discount, int posted = 1)
    {
        f->insertRow(s("Sales_Main"), {{s("Date"), when}, {s("Cash"), cash}, {s("Net_Amount"), net}, {s("profit"), profit},
                                       {s("otherdiscount"), discount}, {s("Save1"), posted}});
    }

    void purchase(const QDateTime& when, int cash, double net, int posted = 1)
    {
        f->insertRow(s("Purchase_Main"), {{s("Date"), when}, {s("cash"), cash}, {s("Net_Amount"), net}, {s("Save1"), posted}});
    }

    void ledger(qint64 account, qint64 main, const QDateTime& when, double dr, double cr)
    {
        f->insertRow(s("Transection"), {{s("Sub_Account"), account}, {s("Main_Account"), main}, {s("Date"), when},
                                        {s("DR"), dr}, {s("CR"), cr}, {s("Tran_Type"), s("JV")}});
    }

    // March 2026:
    //  Sales (posted): cash 300 (profit 100, other discount 10), credit 500
    //  (profit 50), card 200 (profit 30); a draft cash sale of 999 and a
    //  posted one on 1 April are left out. Income 180, discount 10, net
    //  income 170.
    //  Purchases (posted): cash 120, credit 400; a draft of 777 left out.
    //  Expenses main account: rent 20 DR on 1 March, 25 DR late on 31 March,
    //  a 5 CR refund (not subtracted), 60 DR in February (outside): 45.
    //  Net profit 170 - 45 = 125.
    //  Counter cash: 1000 DR and 100 CR in February (opening 900), 250 DR
    //  on 1 March at midnight, 40 CR on 31 March: current 1110.
    //  Balances: cash account row (opening 50 DR) on the counter account:
    //  50 + 1250 - 140 = 1160; stock 3 + 2 (tax-free) at 7.5 = 37.50;
    //  customer 300 DR 100 CR -> 200; supplier 400 CR -> 400.
    void handWorked()
    {
        const qint64 cashMain = f->insertRow(s("MainAccount"), {{s("Description"), s("Cash")}});
        expensesMain = f->insertRow(s("MainAccount"), {{s("Description"), s("Expenses")}});
        counter = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), s("Counter")}, {s("mainaccountid"), cashMain}, {s("drcr"), 1}});
        rent = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), s("Rent")}, {s("mainaccountid"), expensesMain}, {s("drcr"), 1}});
        customer = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), s("Cafe")}, {s("drcr"), 1}});
        supplier = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), s("Mill")}, {s("drcr"), 2}});
        f->exec(s("DELETE FROM {AccountsSetup}"));
        f->insertRow(s("AccountsSetup"), {{s("CounterCash"), counter}, {s("ExpenssesAcc"), expensesMain}});
        f->insertRow(s("AccountsList"), {{s("AccTpey"), 2}, {s("AccNo"), customer}, {s("AccountName"), s("Cafe")}});
        f->insertRow(s("AccountsList"), {{s("AccTpey"), 1}, {s("AccNo"), supplier}, {s("AccountName"), s("Mill")}});
        f->insertRow(s("Cash_Accounts"), {{s("accountname"), s("Counter")}, {s("accno"), counter}, {s("ODR"), 50}});
        f->insertRow(s("Stock"), {{s("Barcode"), s("A1")}, {s("Qty"), 3}, {s("Qty2"), 2}, {s("Unit_Prince"), 7.5}});

        sale(at(2026, 3, 2), 0, 300, 100, 10);
        sale(at(2026, 3, 3), 1, 500, 50, 0);
        sale(at(2026, 3, 31, 23, 30), 2, 200, 30, 0);
        sale(at(2026, 3, 4), 0, 999, 400, 0, 0);
        sale(at(2026, 4, 1, 0, 0), 0, 888, 300, 0);
        purchase(at(2026, 3, 5), 0, 120);
        purchase(at(2026, 3, 6), 1, 400);
        purchase(at(2026, 3, 7), 0, 777, 0);

        ledger(rent, expensesMain, at(2026, 3, 1, 0, 0), 20, 0);
        ledger(rent, expensesMain, at(2026, 3, 31, 23, 59), 25, 0);
        ledger(rent, expensesMain, at(2026, 3, 10), 0, 5);
        ledger(rent, expensesMain, at(2026, 2, 10), 60, 0);
        ledger(counter, cashMain, at(2026, 2, 1), 1000, 0);
        ledger(counter, cashMain, at(2026, 2, 2), 0, 100);
        ledger(counter, cashMain, at(2026, 3, 1, 0, 0), 250, 0);
        ledger(counter, cashMain, at(2026, 3, 31), 0, 40);
        ledger(customer, 0, at(2026, 1, 5), 300, 0);
        ledger(customer, 0, at(2026, 1, 6), 0, 100);
        ledger(supplier, 0, at(2026, 1, 7), 0, 400);
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        handWorked();
    }
    void cleanup()
    {
        destroyScreens();
        QLocale::setDefault(QLocale::c());
        f.reset();
    }

    // Every figure by hand (see handWorked), the same in every locale.
    void handWorkedFigures_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"})
            QTest::newRow(l) << s(l);
    }

    void handWorkedFigures()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const Figures r = IncomeSummary::compute(f->dm(), March);
        const QList<double> got{r.cash,      r.stock,    r.customers, r.suppliers, r.totalProfit, r.discount, r.net,
                                r.expenses,  r.netProfit, r.salCash, r.salCredit, r.salTotal,    r.purCash,  r.purCredit,
                                r.purTotal,  r.cashOB,   r.cashRec,  r.cashPaid,  r.cashNet};
        const QList<double> expected{1160, 37.5, 200, 400, 180, 10, 170, 45, 125, 500, 500, 1000,
                                     120,  400,  520, 900, 250, 40,  1110};
        QCOMPARE(got, expected);
    }

    // The other discount lowers the income: profit 100, discount 10,
    // expenses 20 give net income 90 and net profit 70.
    void discountLowersIncome()
    {
        f->exec(s("DELETE FROM {Sales_Main}"));
        f->exec(s("DELETE FROM {Transection} WHERE {Sub_Account} = ?"), {rent});
        sale(at(2026, 3, 2), 0, 300, 100, 10);
        ledger(rent, expensesMain, at(2026, 3, 3), 20, 0);
        const Figures r = IncomeSummary::compute(f->dm(), March);
        QCOMPARE(r.net, 90.0);
        QCOMPARE(r.netProfit, 70.0);
    }

    // A period without documents: no sales, purchases or profit, the
    // balances as they stand; a from-day after the to-day likewise.
    void emptyPeriods_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("a quiet month") << QDate(2025, 6, 1) << QDate(2025, 6, 30);
        QTest::newRow("from after to") << QDate(2026, 3, 31) << QDate(2026, 3, 1);
    }

    void emptyPeriods()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const Figures r = IncomeSummary::compute(f->dm(), {from, to});
        QCOMPARE((QList<double>{r.salTotal, r.purTotal, r.totalProfit, r.netProfit, r.cashRec, r.cashPaid}),
                 (QList<double>{0, 0, 0, 0, 0, 0}));
        QCOMPARE(r.cash, 1160.0);
        QCOMPARE(r.customers, 200.0);
    }

    // The screen's boxes after "Apply", two decimals without separators,
    // and the print, whole.
    void screenAndPrint()
    {
        f->setCompany({{s("Compnayname"), s("Corner Shop")}});
        TProfitlosss& w = profitlosss();
        QCOMPARE(w.windowTitle(), s("Income & Expancess"));
        w.DateTimePicker1->setDate(March.from);
        w.DateTimePicker2->setDate(March.to);
        w.OkClick();
        QCOMPARE(w.cash->text(), s("1160.00"));
        QCOMPARE(w.net->text(), s("170.00"));
        QCOMPARE(w.SalCash->text(), s("500.00"));
        QCOMPARE(w.CashNet->text(), s("1110.00"));

        IncomeSummary::Menu menu(f->dm());
        menu.apply(March);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("summary.pdf"));
        savePdf(menu.report({}), pdf);
        QStringList lines = pdfLines(pdf);
        lines.replaceInStrings(QRegularExpression(s("Print Date \\S+")), s("Print Date (today)"));
        lines.replaceInStrings(QRegularExpression(s("Time \\d\\d:\\d\\d")), s("Time (now)"));
        compareGolden(s(STORVANE_ACCOUNTS_GOLDEN_DIR), s("summary.txt"), lines.join(u'\n') + u'\n');
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestIncomeSummary)
#include "tst_incomesummary.moc"
