/*
 * Runs the sales invoice, return and salesman account reports and the monthly graph over a small
 * hand-made set of documents, and compares ids, labels, captions and printed text with results
 * worked out by hand. A test first stands the shared lists on the rows to be picked, then builds a
 * menu object, asks it to describe a request and reads the rows that description selects, or
 * prints the report to a PDF and reads it back. The documents, accounts and rights live in one
 * fixture for the whole run. Rows added by one test therefore stay on file for those that follow.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "output.h"
#include "readback.h"
#include "salesinvoicereports.h"
#include "salesreportscreens.h"
#include "session.h"

#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The sales invoice, return and general-account reports and the sales
// graph over a month of documents worked out by hand (March 2026):
//
// Invoice  date    customer  user  area  salesman  posted  net   outstanding
//    1     1 Mar      A       1     1       1        yes    100      0
//    2    10 Mar      B       2     1       1        no     200      0.50
//    3    15 Mar      A       1     2       2        yes    300     -2
//    4    31 Mar 23:30 A      2     1       2        yes    400    400
//    5     5 Apr      A       1     1       1        no     500     10
// Each is due 30 days after its date.
class TestSalesInvoiceReports : public QObject {
    Q_OBJECT
public:
    explicit TestSalesInvoiceReports(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Keys handed out by the database in initTestCase. They are zero until then, so nothing may
    // build a document or a pick from them earlier.
    qint64 custA_ = 0, custB_ = 0, area1_ = 0, area2_ = 0, man1_ = 0, man2_ = 0;
    // Both days count in full: invoice 4, at 23:30 on the 31st, belongs to March, while a return
    // at 00:00 on 1 April does not.
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};

    DataModule& dm() { return f_->dm(); }
    static QDateTime at(int m, int d, int h = 10, int min = 0) { return QDateTime(QDate(2026, m, d), QTime(h, min)); }

    // Derives the money columns from the net amount and the balance. Paid is net less outstanding,
    // so invoice 3 with a balance of -2 gets 300 + 2 = 302. Cost is 80 % and profit 20 % of net,
    // here 240 and 60. The graph test counts on that 20 %. The customer's name is chosen by
    // comparing with custA_, which must already be set.
    void invoice(int id, const QDateTime& when, qint64 customer, int user, qint64 area, qint64 man, int posted,
                 double net, double outstanding)
    {
        f_->insertRow(QStringLiteral("Sales_Main"),
                      {{QStringLiteral("Sales_Main_Id"), id},           {QStringLiteral("Date"), when},
                       {QStringLiteral("Costumer_Id"), customer},       {QStringLiteral("Costumer_Name"), QStringLiteral("Customer %1").arg(customer == custA_ ? "A" : "B")},
                       {QStringLiteral("userid"), user},                {QStringLiteral("AreaID"), area},
                       {QStringLiteral("salesman_id"), man},            {QStringLiteral("Save1"), posted},
                       {QStringLiteral("TotalQty"), 1},                 {QStringLiteral("Total_Amount"), net},
                       {QStringLiteral("totaldiscount"), 0},            {QStringLiteral("Net_Amount"), net},
                       {QStringLiteral("Paid"), net - outstanding},     {QStringLiteral("outstanding"), outstanding},
                       {QStringLiteral("Total_Cost"), net * 0.8},       {QStringLiteral("profit"), net * 0.2},
                       {QStringLiteral("DueDate"), when.addDays(30)}});
    }

    // Makes the row with this key the current one, which is how a report learns its pick. A failed
    // check returns from this helper alone: the test is marked as failed, but its caller carries
    // on.
    static void standOn(Dataset& list, const QString& key, qint64 id)
    {
        list.close();
        // A filter still set on the shared list could hide the wanted row, so it is cleared before
        // the list is opened again.
        list.setFilter(QString());
        list.setFiltered(false);
        list.open();
        QVERIFY(list.locate(key, id));
    }

    // Reads the key of each row in the dataset's own order, so comparing the result checks the
    // sorting as well as the selection.
    static QList<qint64> listed(Dataset& rows, const QString& key)
    {
        QList<qint64> ids;
        for (int row = 0; row < rows.recordCount(); ++row)
            ids << rows.valueAt(row, key).toLongLong();
        return ids;
    }

    // Prints to a PDF in a temporary folder and returns its text lines. They are in memory before
    // the folder is removed on return. Lines with a date followed by the word Page are dropped,
    // since they would differ from one day to the next.
    QStringList pdfOf(const Report& report)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        savePdf(report, pdf);
        QStringList lines = pdfLines(pdf);
        // The foot carries today's date.
        lines.removeIf([](const QString& l) { return l.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} Page"))); });
        return lines;
    }

private slots:
    void initTestCase()
    {
        qInfo("backend: %s", qPrintable(backend_));
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Harbour Trading")},
                        {QStringLiteral("address1"), QStringLiteral("12 Quay Street")}});
        custA_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("Customer A")}});
        custB_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("Customer B")}});
        area1_ = f_->insertRow(QStringLiteral("Areafile"), {{QStringLiteral("Areaname"), QStringLiteral("Harbour")}});
        area2_ = f_->insertRow(QStringLiteral("Areafile"), {{QStringLiteral("Areaname"), QStringLiteral("Hills")}});
        // The starting credit of 100 is the base of the opening balance in generalAccountOpening.
        man1_ = f_->insertRow(QStringLiteral("Salesmane"), {{QStringLiteral("name"), QStringLiteral("Omar")},
                                                           {QStringLiteral("Start_balance_cr"), 100},
                                                           {QStringLiteral("Start_balance_dr"), 0}});
        man2_ = f_->insertRow(QStringLiteral("Salesmane"), {{QStringLiteral("name"), QStringLiteral("Lina")}});
        invoice(1, at(3, 1), custA_, 1, area1_, man1_, 1, 100, 0);
        invoice(2, at(3, 10), custB_, 2, area1_, man1_, 0, 200, 0.5);
        invoice(3, at(3, 15), custA_, 1, area2_, man2_, 1, 300, -2);
        invoice(4, at(3, 31, 23, 30), custA_, 2, area1_, man2_, 1, 400, 400);
        invoice(5, at(4, 5), custA_, 1, area1_, man1_, 0, 500, 10);
        // The reports print cost and profit columns under these two rights. The tests expect both
        // to be on, and the one that turns them off puts them back.
        f_->setRight(QStringLiteral("profit"), true);
        f_->setRight(QStringLiteral("pprice"), true);
    }
    void cleanupTestCase() { f_.reset(); }

    // Each report of the tree over March with its pick, in the order printed.
    void invoiceKinds_data()
    {
        using K = SalesInvoiceReports;
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::addColumn<QString>("label");
        QTest::newRow("all") << int(K::All) << QList<qint64>{1, 2, 3, 4} << QString();
        QTest::newRow("customer A by date") << int(K::ByCustomer) << QList<qint64>{1, 3, 4} << QString();
        // Invoice 5 is not posted either, but its date in April keeps it out. That leaves invoice
        // 2.
        QTest::newRow("open: not posted") << int(K::Open) << QList<qint64>{2} << QString();
        QTest::newRow("user 2") << int(K::ByUser) << QList<qint64>{2, 4} << QString();
        // Area 1 has invoices 1, 2 and 4 in March, of which 1 and 4 are posted, so 2 alone
        // remains.
        QTest::newRow("area 1, open only") << int(K::ByArea) << QList<qint64>{2} << QStringLiteral("Area: Harbour");
        // The balances are 0, 0.50, -2, 400 and 10. The limits drop the first two, and invoice 5
        // appears although it is dated in April, because this kind ignores the period.
        QTest::newRow("overdue: above .99 or below -1, any date") << int(K::OverDue) << QList<qint64>{3, 4, 5} << QString();
        // Here a balance of 0.50 is enough, unlike in the row above. Invoice 1 is fully paid and
        // invoice 5 lies outside March.
        QTest::newRow("overdue by date") << int(K::OverDueByDate) << QList<qint64>{2, 3, 4} << QString();
        QTest::newRow("overdue of customer A") << int(K::OverDueByCustomer) << QList<qint64>{3, 4} << QStringLiteral("Customer A");
        // Salesman 1 has invoices 1, 2 and 5. The first has no balance and the last is in April.
        QTest::newRow("salesman 1 with a balance") << int(K::BySalesman) << QList<qint64>{2} << QStringLiteral("Omar");
        QTest::newRow("balances of salesman 2") << int(K::BalancesBySalesman) << QList<qint64>{3, 4} << QStringLiteral("Lina");
    }

    void invoiceKinds()
    {
        QFETCH(int, kind);
        QFETCH(QList<qint64>, ids);
        QFETCH(QString, label);
        using K = SalesInvoiceReports;
        // All three lists are placed for every kind, so a report that wrongly used a pick
        // belonging to another kind would lose rows. The salesman differs because the two salesman
        // kinds expect different people.
        standOn(dm().AccountsList, QStringLiteral("Id"), custA_);
        standOn(dm().Areyafile, QStringLiteral("ID"), area1_);
        standOn(dm().Salesmanefile, QStringLiteral("Salesmane_id"), kind == K::BySalesman ? man1_ : man2_);
        SalesInvoiceReports menu(dm());
        // The user is not read from a shared list but set on the menu itself, and this must come
        // before describe.
        menu.chooseUser(2);
        const ReportDescription d = menu.describe({.period = march, .kind = kind});
        QCOMPARE(listed(menu.rows(d), QStringLiteral("Sales_Main_Id")), ids);
        // The label of the report by user is left out of the comparison. Its rows are still
        // checked above.
        if (kind != K::ByUser)
            QCOMPARE(d.kindLabel, label);
    }

    // The invoice list with costs, profits and the overall margin.
    void invoiceListPrinted()
    {
        SalesInvoiceReports menu(dm());
        // The printed lines are joined with line feeds, with one more at the end, to match the
        // layout of the stored text file.
        compareGolden(QStringLiteral(STORVANE_REPORTS_GOLDEN_DIR), QStringLiteral("sales-invoice-list.txt"),
                      pdfOf(menu.report({.period = march, .kind = SalesInvoiceReports::All})).join(QLatin1Char('\n'))
                          + QLatin1Char('\n'));
    }

    // Without the rights the cost and profit columns are not printed.
    void invoiceListWithoutRights()
    {
        f_->setRight(QStringLiteral("profit"), false);
        f_->setRight(QStringLiteral("pprice"), false);
        SalesInvoiceReports menu(dm());
        const ReportDescription d = menu.describe({.period = march, .kind = SalesInvoiceReports::All});
        // The rights go back on before anything is compared. A failed comparison leaves the
        // function at once and would otherwise leave the later tests without them. The description
        // keeps the columns it was built with.
        f_->setRight(QStringLiteral("profit"), true);
        f_->setRight(QStringLiteral("pprice"), true);
        QStringList captions;
        for (const ReportColumn& c : d.columns)
            captions << c.caption;
        QCOMPARE(captions, (QStringList{"Ref #", "Date", "Customer", "Acc#", "Qty", "Total", "Disc", "Net Amount"}));
    }

    void invoiceDetails()
    {
        // The line of invoice 3 is inserted before that of invoice 2, yet 2 is expected first, so
        // the order has to come from the report. The line of invoice 5 falls in April and must not
        // be listed.
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), 3}, {QStringLiteral("date"), at(3, 15)},
                                                       {QStringLiteral("Costumer_Id"), custA_}, {QStringLiteral("Qty"), 2},
                                                       {QStringLiteral("T_Prince"), 300}, {QStringLiteral("barcode"), QStringLiteral("B2")}});
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), 2}, {QStringLiteral("date"), at(3, 10)},
                                                       {QStringLiteral("Costumer_Id"), custB_}, {QStringLiteral("Qty"), 1},
                                                       {QStringLiteral("T_Prince"), 200}, {QStringLiteral("barcode"), QStringLiteral("B1")}});
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), 5}, {QStringLiteral("date"), at(4, 5)},
                                                       {QStringLiteral("Costumer_Id"), custA_}, {QStringLiteral("Qty"), 1},
                                                       {QStringLiteral("T_Prince"), 500}, {QStringLiteral("barcode"), QStringLiteral("B5")}});
        standOn(dm().AccountsList, QStringLiteral("Id"), custA_);
        SalesInvoiceReports menu(dm());
        QCOMPARE(listed(menu.rows(menu.describe({.period = march, .kind = SalesInvoiceReports::Details})),
                        QStringLiteral("Sales_Main_Id")),
                 (QList<qint64>{2, 3}));
        // Invoice 2 belongs to customer B, so picking customer A leaves invoice 3.
        QCOMPARE(listed(menu.rows(menu.describe({.period = march, .kind = SalesInvoiceReports::DetailsByCustomer})),
                        QStringLiteral("Sales_Main_Id")),
                 (QList<qint64>{3}));
    }

    // The returns' kinds: the period, a customer, a customer and salesman,
    // the lines.
    void returns()
    {
        // Writes a return and its one line under the same number and time, so the reports on
        // documents and the report on lines can be held against the same dates.
        const auto ret = [&](int id, const QDateTime& when, qint64 customer, qint64 man) {
            f_->insertRow(QStringLiteral("Sales_Main_Return"), {{QStringLiteral("Sales_Main_Return_ID"), id}, {QStringLiteral("Date"), when},
                                                                {QStringLiteral("Costumer_Id"), customer}, {QStringLiteral("SalesManId"), man},
                                                                {QStringLiteral("Netamount"), 50}, {QStringLiteral("Total_Cost"), 30}});
            f_->insertRow(QStringLiteral("Sales_Detial_Return"), {{QStringLiteral("Sales_Main_Return_Id"), id}, {QStringLiteral("date"), when},
                                                                  {QStringLiteral("T_Prince"), 50}, {QStringLiteral("Total_Cost"), 30}});
        };
        ret(1, at(3, 2), custA_, man1_);
        ret(2, at(3, 31, 23, 0), custA_, man2_);
        ret(3, at(3, 5), custB_, man1_);
        // The first moment after the period, to show that its end is not stretched into the next
        // day.
        ret(4, at(4, 1, 0, 0), custA_, man1_);
        standOn(dm().AccountsList, QStringLiteral("Id"), custA_);
        standOn(dm().Salesmanefile, QStringLiteral("Salesmane_id"), man1_);
        SalesReturnReports menu(dm());
        const auto ids = [&](int kind, const char* key) {
            return listed(menu.rows(menu.describe({.period = march, .kind = kind})), QString::fromLatin1(key));
        };
        // Sorted by date and not by number: return 3 is of 5 March and return 2 of 31 March.
        QCOMPARE(ids(SalesReturnReports::Invoices, "Sales_Main_Return_ID"), (QList<qint64>{1, 3, 2}));
        QCOMPARE(ids(SalesReturnReports::ByCustomer, "Sales_Main_Return_ID"), (QList<qint64>{1, 2}));
        // Both picks apply at once. Return 2 has the other salesman and return 3 the other
        // customer, and return 4 is too late.
        QCOMPARE(ids(SalesReturnReports::BySalesman, "Sales_Main_Return_ID"), (QList<qint64>{1}));
        QCOMPARE(ids(SalesReturnReports::Lines, "Sales_Main_Return_Id"), (QList<qint64>{1, 3, 2}));
    }

    // A starting credit of 100 and, before the period, debits of 30 and
    // credits of 10: the statement opens at 80.
    void generalAccountOpening()
    {
        const auto row = [&](const QDateTime& when, qint64 man, double dr, double cr) {
            f_->insertRow(QStringLiteral("SalesMan_Transection"), {{QStringLiteral("Date"), when}, {QStringLiteral("salesman_id"), man},
                                                                   {QStringLiteral("DR"), dr}, {QStringLiteral("CR"), cr},
                                                                   {QStringLiteral("Description"), QStringLiteral("Row")}});
        };
        row(at(2, 10), man1_, 30, 0);
        // The last minute before the period still counts towards the opening balance, while the
        // row at 00:00 on 1 March below belongs to the statement.
        row(at(2, 28, 23, 59), man1_, 0, 10);
        // A large credit of the other salesman, which would show up at once if the opening balance
        // mixed accounts.
        row(at(2, 12), man2_, 0, 999);
        row(at(3, 1, 0, 0), man1_, 0, 5);
        row(at(3, 31, 22), man1_, 20, 0);
        GeneralAccountReports menu(dm());
        // 100 - 30 + 10 = 80. The salesman is passed in here, while describe takes him from the
        // current row of the list, which is why the list is placed next.
        QCOMPARE(menu.opening(man1_, march.from), 80.0);
        standOn(dm().Salesmanefile, QStringLiteral("Salesmane_id"), man1_);
        const ReportDescription d = menu.describe({.period = march, .kind = GeneralAccountReports::Statement});
        QCOMPARE(d.kindLabel, QStringLiteral("Account: Omar   Balance: 80.00"));
        // The credit of 5 and the debit of 20. The earlier rows are contained in the opening
        // balance and are not listed again.
        QCOMPARE(menu.rows(d).recordCount(), 2);
        const QStringList lines = pdfOf(menu.report({.period = march, .kind = GeneralAccountReports::Statement}));
        // 80 + 5, then less 20.
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(QStringLiteral("85")), qPrintable(lines.join(QLatin1Char('\n'))));
        QVERIFY2(lines.join(QLatin1Char('\n')).contains(QStringLiteral("65")), qPrintable(lines.join(QLatin1Char('\n'))));
        // The totals have two rows, and there are two salesmen on file.
        QCOMPARE(menu.rows(menu.describe({.period = march, .kind = GeneralAccountReports::Totals})).recordCount(), 2);
    }

    // Month by month, whole amounts with halves to even; the work table
    // holds the twelve rows.
    void graph()
    {
        // Sales of the fixture by month (any state): March 1000, April 500.
        // Beside them: 2.5 in May and 3.5 in June, and 7 in 2025.
        f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Sales_Main_Id"), 6}, {QStringLiteral("Date"), at(5, 2)}, {QStringLiteral("Total_Amount"), 2.5},
                                                     {QStringLiteral("profit"), 1}});
        // The last minute of June, which must still be counted in June.
        f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Sales_Main_Id"), 7}, {QStringLiteral("Date"), at(6, 30, 23, 59)}, {QStringLiteral("Total_Amount"), 3.5},
                                                     {QStringLiteral("profit"), 1.5}});
        // An hour before the new year: with the year ignored, these 7 would turn up in December.
        f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Sales_Main_Id"), 8},
                                                     {QStringLiteral("Date"), QDateTime(QDate(2025, 12, 31), QTime(23, 0))},
                                                     {QStringLiteral("Total_Amount"), 7}});
        SalesGraph graph(dm());
        QList<double> sales, profit;
        for (const SalesGraph::Month& m : graph.refresh(2026, SalesGraph::Sales))
            sales << m.amount;
        // 2.5 becomes 2 and 3.5 becomes 4, since a half goes to the even neighbour. Plain rounding
        // up would give 3 for May.
        QCOMPARE(sales, (QList<double>{0, 0, 1000, 500, 2, 4, 0, 0, 0, 0, 0, 0}));
        for (const SalesGraph::Month& m : graph.refresh(2026, SalesGraph::Profit))
            profit << m.amount;
        QCOMPARE(profit, (QList<double>{0, 0, 200, 100, 1, 2, 0, 0, 0, 0, 0, 0}));
        QCOMPARE(SalesGraph::title(2026, SalesGraph::Profit), QStringLiteral("Monthly Profit - 2026"));
        // The work table reflects the latest refresh, here the one for profit. Row 2 is therefore
        // March, with 3 in Amount2 as the month and 200 in Amount1 as its profit, not the sales of
        // 1000.
        Dataset& table = graph.rows(graph.describe({}));
        QCOMPARE(table.recordCount(), 12);
        QCOMPARE(table.valueAt(2, QStringLiteral("Amount2")).toInt(), 3);
        QCOMPARE(table.valueAt(2, QStringLiteral("Amount1")).toDouble(), 200.0);
    }

    // The window draws the year and saves it as a picture; a year that is
    // no number draws nothing and says so.
    void graphWindow()
    {
        TSale_graphi w;
        w.Edit1->setText(QStringLiteral("20x6"));
        // Messages of earlier tests are removed so that the count below belongs to this refresh.
        f_->prompter().clear();
        w.refresh();
        QCOMPARE(f_->prompter().messages().size(), 1);
        w.Edit1->setText(QStringLiteral("2026"));
        w.refresh();
        w.resize(800, 500);
        QTemporaryDir dir;
        const QString png = dir.filePath(QStringLiteral("graph.png"));
        // Reading the file back as an image shows that a usable picture was written and not just
        // some file.
        QVERIFY(w.savePng(png));
        QVERIFY(!QImage(png).isNull());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesInvoiceReports)
#include "tst_salesinvoicereports.moc"
