/*
 * Follows invoices from a small table through the sales summary: into the filtered list and its
 * totals, through the two search boxes, into a receipt voucher and onto the printed report. init()
 * stores the invoices in a fresh database before each test or data row, and each test then works
 * on the fixture's data module. refresh() sets both the list and the totals, while search()
 * replaces the list and leaves the totals alone. picked() takes the list's current row, so tests
 * locate an invoice before they pick it. The window test goes the same way by double click, with a
 * callback standing in for the voucher.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "output.h"
#include "readback.h"
#include "salessummary.h"
#include "screens/salessummaryscreen.h"
#include "counterscreens.h"
#include "testdb.h"
#include "vouchers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Vouchers;

namespace {

// One entry of the table below; its position gives the key the tests expect, so the first entry is
// invoice 1. The year is 2026 for all of them, and init() works out the net and outstanding
// amounts.
struct Inv {
    int day, month;
    const char* customer;
    int cash;  // 0 cash, 1 credit, 2 card
    double total, discount, vat, paid;
    int posted;
};

// March: a cash sale late on the 3rd, a credit sale partly paid, a card
// sale, an open credit invoice not posted yet; April: one more cash sale.
const Inv invoices[] = {
    {3, 3, "O'Brien", 0, 100, 0, 5, 105, 1},
    {12, 3, "Ali", 1, 200, 10, 9.5, 50, 1},
    {13, 3, "50% Traders", 2, 300, 0, 15, 315, 1},
    {31, 3, "a*b", 1, 400, 0, 20, 0, 0},
    {12, 4, "Sara", 0, 80, 0, 4, 84, 1},
};

} // namespace

// The sales summary: payment filters and periods as typed, the six totals
// by hand, the searches, the voucher picks, the printed report.
class TestSalesSummary : public QObject {
    Q_OBJECT
public:
    explicit TestSalesSummary(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    qint64 cash_ = 0, customer_ = 0;

    DataModule& dm() { return f_->dm(); }

    static ReportRequest request(int payment, QDate from, QDate to)
    {
        return {.period = {from, to}, .kind = payment};
    }
    static ReportRequest march(int payment = SalesSummary::All)
    {
        return request(payment, QDate(2026, 3, 1), QDate(2026, 3, 31));
    }

    // Keeps the order of the list, so a comparison with these ids checks the sorting as well as
    // the selection.
    static QList<qint64> listed(Dataset& list)
    {
        QList<qint64> ids;
        for (int row = 0; row < list.recordCount(); ++row)
            ids << list.valueAt(row, QStringLiteral("Sales_Main_Id")).toLongLong();
        return ids;
    }

    // Sums one side of a receipt voucher in the ledger; side is the column name, DR or CR.
    // COALESCE turns the null sum of no entries into 0, and the RV condition leaves out entries of
    // other types under the same number.
    double ledger(const char* side, qint64 voucher)
    {
        return f_->scalar(QStringLiteral("SELECT COALESCE(SUM({%1}), 0) FROM {Transection} WHERE {Refno} = ? AND {Tran_Type} = 'RV'")
                              .arg(QString::fromLatin1(side)),
                          {voucher})
            .toDouble();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        cash_ = f_->addPostingAccount(QStringLiteral("COUNTER"), 3);
        customer_ = f_->addPostingAccount(QStringLiteral("ALI"), 1);
        f_->useCounterCash(cash_);
        for (const Inv& i : invoices) {
            // Invoice 2 comes to 200 - 10 + 9.5 = 199.5, and with 50 paid 149.5 stays outstanding.
            const double net = i.total - i.discount + i.vat;
            // The invoice of the 3rd is stamped 23:30 and the others 00:30, so a period that
            // stopped at the start of its last day would lose rows.
            f_->insertRow(QStringLiteral("Sales_Main"),
                          {{QStringLiteral("Date"), QDateTime(QDate(2026, i.month, i.day), QTime(i.day == 3 ? 23 : 0, 30))},
                           {QStringLiteral("Costumer_Name"), QString::fromUtf8(i.customer)},
                           {QStringLiteral("AccNo"), customer_},
                           {QStringLiteral("Cash"), i.cash},
                           {QStringLiteral("TotalQty"), 1},
                           {QStringLiteral("Total_Amount"), i.total},
                           {QStringLiteral("totaldiscount"), i.discount},
                           {QStringLiteral("Salestext"), i.vat},
                           {QStringLiteral("Net_Amount"), net},
                           {QStringLiteral("Paid"), i.paid},
                           {QStringLiteral("OrdAmount"), 0},
                           {QStringLiteral("outstanding"), net - i.paid},
                           {QStringLiteral("Save1"), i.posted}});
        }
        // These datasets are closed and opened again so that they read their tables after the
        // accounts and invoices above were stored.
        for (Kind k : {Kind::Receipt}) {
            headerOf(dm(), k).close();
            headerOf(dm(), k).open();
            linesOf(dm(), k).close();
            linesOf(dm(), k).open();
        }
        dm().AccountsSetup.close();
        dm().AccountsSetup.open();
    }

    void cleanup()
    {
        // The screens go first, while the fixture's data module still exists.
        destroyCounterScreens();
        f_.reset();
    }

    // Each payment filter over the period, in several locales; the totals
    // are those of the listed rows.
    void refresh_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("payment");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<qint64>>("ids");
        // In the order refresh() compares them: total, discount, vat, grand total, paid, balance.
        QTest::addColumn<QList<double>>("totals");
        const QDate first(2026, 3, 1), last(2026, 3, 31);
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"}) {
            const QString loc = QString::fromLatin1(l);
            // Invoices 1 to 4: 1000 - 10 + 49.5 gives the grand total 1039.5; less 105 + 50 + 315
            // + 0 = 470 paid, 569.5 is open.
            QTest::addRow("%s: all of March", l) << loc << int(SalesSummary::All) << first << last << QList<qint64>{1, 2, 3, 4}
                                                 << QList<double>{1000, 10, 49.5, 1039.5, 470, 569.5};
            QTest::addRow("%s: from after to", l) << loc << int(SalesSummary::All) << last << first << QList<qint64>{}
                                                  << QList<double>{0, 0, 0, 0, 0, 0};
        }
        QTest::newRow("zero balances") << QStringLiteral("C") << int(SalesSummary::ZeroBalances) << first << last
                                       << QList<qint64>{1, 3} << QList<double>{400, 0, 20, 420, 420, 0};
        // The 149.5 open on invoice 2 and the 420 on invoice 4 make 569.5; invoice 4 counts
        // although it is not posted.
        QTest::newRow("balances: credit invoices open") << QStringLiteral("C") << int(SalesSummary::Balances) << first << last
                                                        << QList<qint64>{2, 4} << QList<double>{600, 10, 29.5, 619.5, 50, 569.5};
        QTest::newRow("card") << QStringLiteral("C") << int(SalesSummary::Card) << first << last << QList<qint64>{3}
                              << QList<double>{300, 0, 15, 315, 315, 0};
        QTest::newRow("cash: no credit invoice") << QStringLiteral("C") << int(SalesSummary::Cash) << first << last
                                                 << QList<qint64>{1} << QList<double>{100, 0, 5, 105, 105, 0};
        QTest::newRow("the 3rd counts whole")
            << QStringLiteral("en_US") << int(SalesSummary::All) << QDate(2026, 3, 3) << QDate(2026, 3, 3) << QList<qint64>{1}
            << QList<double>{100, 0, 5, 105, 105, 0};
        // Read month first, 12/04 would be 4 December, and the list would come out empty.
        QTest::newRow("12 April") << QStringLiteral("en_GB") << int(SalesSummary::All) << QDate(2026, 4, 12)
                                  << QDate(2026, 4, 12) << QList<qint64>{5} << QList<double>{80, 0, 4, 84, 84, 0};
    }

    void refresh()
    {
        QFETCH(QString, locale);
        QFETCH(int, payment);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<qint64>, ids);
        QFETCH(QList<double>, totals);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        SalesSummary summary(dm(), SalesBook::Taxed);
        Dataset& list = summary.refresh(request(payment, from, to));
        // The default locale is global to the process, so it goes back before a failing check can
        // return early.
        QLocale::setDefault(previous);
        QCOMPARE(listed(list), ids);
        const SalesSummary::Totals& t = summary.totals();
        // The parentheses around the list are needed: the preprocessor does not treat braces as
        // grouping and would split the macro's arguments at the commas inside.
        QCOMPARE((QList<double>{t.total, t.discount, t.vat, t.grandTotal, t.paid, t.balance}), totals);
    }

    // Each box replaces the period; typed text is text, a number box takes
    // a whole number only. The totals stay those of the last Refresh.
    void search_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        const int customer = int(SalesSummary::Box::Customer), number = int(SalesSummary::Box::Number);
        QTest::newRow("quote") << customer << QStringLiteral("O'Brien") << QList<qint64>{1};
        QTest::newRow("percent is literal") << customer << QStringLiteral("50%") << QList<qint64>{3};
        QTest::newRow("star is literal") << customer << QStringLiteral("a*b") << QList<qint64>{4};
        QTest::newRow("bracket") << customer << QStringLiteral("[x") << QList<qint64>{};
        QTest::newRow("quote and statement") << customer << QStringLiteral("'; drop") << QList<qint64>{};
        // Only Sara contains "ar": a cash sale in April, which neither the Card filter nor the
        // March period of the refresh before would let through.
        QTest::newRow("any date: April too") << customer << QStringLiteral("ar") << QList<qint64>{5};
        QTest::newRow("empty: every invoice") << customer << QString() << QList<qint64>{1, 2, 3, 4, 5};
        QTest::newRow("number") << number << QStringLiteral("2") << QList<qint64>{2};
        // The leading 2 is not taken on its own; the whole text has to be a number or nothing is
        // listed.
        QTest::newRow("number and text") << number << QStringLiteral("2abc") << QList<qint64>{};
        QTest::newRow("number or") << number << QStringLiteral("1 or 1=1") << QList<qint64>{};
        QTest::newRow("blank") << number << QStringLiteral(" ") << QList<qint64>{};
    }

    void search()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        SalesSummary summary(dm(), SalesBook::Taxed);
        // Card leaves only invoice 3 with its total of 300, and the totals must still say 300
        // after the search, whichever rows that lists.
        summary.refresh(march(SalesSummary::Card));
        QCOMPARE(listed(summary.search(SalesSummary::Box(box), typed)), ids);
        QCOMPARE(summary.totals().total, 300.0);
    }

    // A pick from the summary adds a receipt line for what the invoice
    // still owes; posting the voucher balances and settles the invoice.
    void receiptPaysPickedInvoice()
    {
        SalesSummary summary(dm(), SalesBook::Taxed);
        Dataset& list = summary.refresh(march());
        const qint64 voucher = newVoucher(dm(), Kind::Receipt, f_->prompter());
        QVERIFY(voucher > 0);
        Dataset& h = headerOf(dm(), Kind::Receipt);
        h.edit();
        h.field(QStringLiteral("Date")).setValue(QDateTime(QDate(2026, 3, 20), QTime(0, 0)));
        h.field(QStringLiteral("Description")).setValue(QStringLiteral("Takings"));
        QVERIFY(h.post());
        // Another workstation took 49.50 on the invoice since the list was read.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {outstanding} = 100, {OrdAmount} = 49.5 WHERE {Sales_Main_Id} = 2"));
        QVERIFY(list.locate(QStringLiteral("Sales_Main_Id"), 2));
        const std::optional<PickedInvoice> picked = summary.picked(f_->prompter());
        QVERIFY(picked);
        QCOMPARE(picked->invoice, 2);
        QCOMPARE(picked->account, customer_);
        // The list was read when 149.5 was outstanding and has not been refreshed; 100 shows that
        // picked() goes by the amount stored now.
        QCOMPARE(picked->outstanding, 100.0);
        QVERIFY(addInvoiceLine(dm(), Kind::Receipt, *picked, f_->prompter()));
        Dataset& l = linesOf(dm(), Kind::Receipt);
        QCOMPARE(l.field(QStringLiteral("CR")).asDouble(), 100.0);
        QCOMPARE(l.field(QStringLiteral("InvoiceNo")).asInteger(), 2);
        QCOMPARE(l.field(QStringLiteral("description")).asString(), QStringLiteral("Sales Invoice # 2"));
        QCOMPARE(postCurrent(dm(), Kind::Receipt, f_->prompter()), Result::Done);
        // The added line put 100 on the credit side; after posting, the debit side holds the same.
        QCOMPARE(ledger("DR", voucher), 100.0);
        QCOMPARE(ledger("CR", voucher), 100.0);
        // The 49.5 taken elsewhere plus this 100 make 149.5, which is the net 199.5 less the 50
        // paid at the sale.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {OrdAmount} FROM {Sales_Main} WHERE {Sales_Main_Id} = 2")).toDouble(), 149.5);
    }

    // Nothing outstanding: the message and no pick; an invoice not posted
    // yet can be picked.
    void pickRefusals_data()
    {
        QTest::addColumn<qint64>("invoice");
        QTest::addColumn<bool>("picked");
        QTest::newRow("paid in full") << qint64(1) << false;
        QTest::newRow("card paid") << qint64(3) << false;
        // Save1 is 0 here, but 420 is outstanding, and the open amount decides.
        QTest::newRow("not posted, open") << qint64(4) << true;
    }

    void pickRefusals()
    {
        QFETCH(qint64, invoice);
        QFETCH(bool, picked);
        SalesSummary summary(dm(), SalesBook::Taxed);
        QVERIFY(summary.refresh(march()).locate(QStringLiteral("Sales_Main_Id"), invoice));
        f_->prompter().clear();
        QCOMPARE(bool(summary.picked(f_->prompter())), picked);
        // A refused pick must give exactly this one message, word for word, and a successful one
        // must give none.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 picked ? QStringList{} : QStringList{QStringLiteral("This is invoice has no outstanding")});
    }

    // The picker ends with the window: opened later from the menu, a double
    // click reaches no voucher. A refused line leaves the picker open.
    void pickerEndsWithTheWindow()
    {
        TSales_Transection_Menu& w = salesSummaryScreen();
        int taken = 0;
        bool accept = false;
        // The callback's answer says whether the line was taken. accept stays false throughout, so
        // the window stays open and keeps picking after the double click. The lambda holds
        // references to this test's locals, so the picker must be gone before the test returns,
        // which closing the window sees to.
        w.pickFor(Kind::Receipt, [&](const PickedInvoice&) {
            ++taken;
            return accept;
        });
        QCOMPARE(w.Select->text(), QStringLiteral("RV"));
        w.DateTimePicker1->setDate(QDate(2026, 3, 1));
        w.DateTimePicker2->setDate(QDate(2026, 3, 31));
        w.refresh();
        QVERIFY(w.summary().list()->locate(QStringLiteral("Sales_Main_Id"), 2));
        w.rowDoubleClicked();
        QCOMPARE(taken, 1);
        QVERIFY(w.isVisible());
        QVERIFY(w.picking());
        w.close();
        QVERIFY(!w.picking());
        QVERIFY(w.Select->text().isEmpty());
        // Opened this time without pickFor(), so the same double click on the same open invoice
        // has no callback to reach and taken stays 1.
        w.showFromMainMenu();
        w.DateTimePicker1->setDate(QDate(2026, 3, 1));
        w.refresh();
        QVERIFY(w.summary().list()->locate(QStringLiteral("Sales_Main_Id"), 2));
        w.rowDoubleClicked();
        QCOMPARE(taken, 1);
        w.close();
    }

    // "Print": the sales invoice report of the period and payment filter.
    void printedReport()
    {
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Harbour Trading")},
                        {QStringLiteral("address1"), QStringLiteral("12 Quay Street")}});
        SalesSummary summary(dm(), SalesBook::Taxed);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("summary.pdf"));
        // No refresh() comes before this: the report works from the request it is given, here the
        // open balances of March.
        savePdf(summary.report(march(SalesSummary::Balances)), pdf);
        QStringList lines = pdfLines(pdf);
        // The foot carries today's date.
        lines.removeIf([](const QString& l) { return l.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} Page"))); });
        // The last line gets a line feed too, so the text compared with the golden file ends in
        // one.
        compareGolden(QStringLiteral(STORVANE_COUNTER_GOLDEN_DIR), QStringLiteral("sales-summary.txt"),
                      lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesSummary)
#include "tst_salessummary.moc"
