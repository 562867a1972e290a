/*
 * Checks the sales line reports: which lines each kind selects and in what order, what is printed
 * and totalled, which columns the rights hide, and what the workbook export and the menu window
 * produce. Most tests make picks in the shared lists, ask a fresh menu object for a description or
 * a report and compare the result with figures worked out by hand. The sales are written once at
 * the start and left unchanged, so the expected rows and sums hold for the whole run. Picks,
 * rights and the default locale are shared state, which a test has to set or restore itself.
 */
#include "datamodule.h"
#include "output.h"
#include "readback.h"
#include "reportfixture.h"
#include "salesreports.h"
#include "salesreportscreens.h"
#include "vatscreens.h"

#include <QFileInfo>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// March 2026 by hand. Customers Harbour Cafe (party 21) and Quay Bar (22),
// cash sales customer 0; items A1 (Cat One, Maker One), B2 (Cat Two, Maker
// Two), C3 (Cat One, Maker Two).
//   invoice 1,  1 Mar 00:00, Harbour Cafe (discount 5, net 255):
//     A1 2 at 100 + 5 % VAT, cost 80: amount 200, stored profit 40
//     B2 1 (+1 free) at 50, no VAT, cost 30: amount 50, stored profit 20
//   invoice 2, 13 Mar 15:00, cash (net 44): C3 4 at 10 + 25 % VAT, cost 6: amount 40, profit 16
//   invoice 3, 31 Mar 23:30, Quay Bar (discount 1, net 104): A1 1 at 100 + 5 %, cost 80: amount 100, profit 20
//   invoice 4, 28 Feb 23:59 and invoice 5, 1 Apr 00:00: outside the period
//   tax-free invoice 1, 12 Mar, Harbour Cafe: B2 3 at 20, cost 15: amount 60, profit 15
using Kind = ScriptedPrompter::Kind;
using namespace ReportShop;

class TestSalesReports : public QObject {
    Q_OBJECT
public:
    explicit TestSalesReports(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<ReportFixture> f_;
    // Writes an invoice's header on its own. Discount and net amount are given and not computed
    // from the lines, because the period totals read them from here.
    void header(int id, const QDateTime& when, double discount, double net)
    {
        f_->insertRow("Sales_Main", {{"Sales_Main_Id", id}, {"Date", when}, {"discount", discount}, {"Net_Amount", net},
                                     {"Save1", 1}});
    }
    // Writes one sales line. The book is a suffix of the table name: empty for the taxed lines, NT
    // for the tax-free ones. Amount and profit are stored without VAT and without the free
    // quantity: 2 pieces of A1 at 100 with a cost of 80 give 200 and 2 x 20 = 40. A customer
    // number other than 21 or 22 is written as a cash sale.
    void line(const QString& book, int invoice, const QDateTime& when, int customer, const Item& item, double qty,
              double freeQty, double price, double vat, double cost)
    {
        const QString name = customer == 21 ? "Harbour Cafe" : customer == 22 ? "Quay Bar" : "Cash Customer";
        QVariantMap row = lineColumns(item);
        row.insert({{"Sales_Main_Id", invoice}, {"date", when}, {"Costumer_Id", customer}, {"Costumer_Name", name},
                    {"Qty", qty}, {"freeqty", freeQty}, {"Unit_Prince", price}, {"T_Prince", qty * price}, {"VAT", vat},
                    {"p_price", cost}, {"profit", qty * (price - cost)}});
        f_->insertRow("Sales_Detial" + book, row);
    }

    // The rows a description selects, each as "invoice:code".
    QStringList rowsOf(SalesReports& menu, const ReportRequest& r)
    {
        // Describing and selecting are separate steps: the description carries the choice, and the
        // rows are then read in the order the report would print them.
        Dataset& ds = menu.rows(menu.describe(r));
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.valueAt(i, "Sales_Main_Id").toString() + ":" + ds.valueAt(i, "barcode").toString();
        return out;
    }

    // Makes a pick in all four lists, whatever the kind under test. A report that should ignore a
    // pick then proves it by still listing the other lines.
    void pickAll()
    {
        f_->pick(ReportPick::Party, 21);
        f_->pick(ReportPick::Category, 1);
        f_->pick(ReportPick::Manufacturer, 2);
        f_->pick(ReportPick::Item, "A1");
    }

private slots:
    void initTestCase()
    {
        f_ = std::make_unique<ReportFixture>(backend_);
        f_->addParty(21, 1201, "Harbour Cafe");
        f_->addParty(22, 1202, "Quay Bar");
        f_->addItems();

        header(1, at(3, 1, 0, 0), 5, 255);
        line("", 1, at(3, 1, 0, 0), 21, A1, 2, 0, 100, 5, 80);
        line("", 1, at(3, 1, 0, 0), 21, B2, 1, 1, 50, 0, 30);
        header(2, at(3, 13, 15), 0, 44);
        line("", 2, at(3, 13, 15), 0, C3, 4, 0, 10, 25, 6);
        header(3, at(3, 31, 23, 30), 1, 104);
        line("", 3, at(3, 31, 23, 30), 22, A1, 1, 0, 100, 5, 80);
        // Invoices 4 and 5 lie one minute before and exactly at the end of the period. Their large
        // amounts would upset every total if either were let in.
        header(4, at(2, 28, 23, 59), 100, 900);
        line("", 4, at(2, 28, 23, 59), 21, A1, 9, 0, 100, 5, 80);
        header(5, at(4, 1, 0, 0), 100, 900);
        line("", 5, at(4, 1, 0, 0), 22, A1, 9, 0, 100, 5, 80);
        // A tax-free line that shares its number with taxed invoice 1. It has no header here, so
        // the period's discount and net amount come from the taxed invoices.
        line("NT", 1, at(3, 12), 21, B2, 3, 0, 20, 0, 15);
        f_->setRight("pprice", true);
        f_->setRight("profit", true);
    }
    void cleanupTestCase()
    {
        // The menu window was handed the fixture's prompter, so the windows are destroyed before
        // the fixture.
        destroyReportScreens();
        f_.reset();
    }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<std::vector<bool>>("options");  // cash, category, customer, tax-free
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("label");
        using K = SalesReports;
        // The options go by position, and a shorter list leaves the rest unticked: {false, true}
        // ticks the category alone.
        const std::vector<bool> none{}, cash{true}, category{false, true}, cashCategory{true, true},
            customer{false, false, true}, taxFree{false, false, false, true};
        // Picked: Harbour Cafe, Cat One, Maker Two, item A1.
        QTest::newRow("by date") << int(K::ByDate) << none << QStringList{"2:C3", "1:A1", "1:B2", "3:A1"} << "All";
        // This 1:B2 is the line of the tax-free book and not the one of taxed invoice 1. Three of
        // the four rows above vanish with the change of book, and the fourth is replaced.
        QTest::newRow("by date, tax-free") << int(K::ByDate) << taxFree << QStringList{"1:B2"} << "All";
        QTest::newRow("customer") << int(K::ByCustomer) << none << QStringList{"1:A1", "1:B2"} << "Harbour Cafe";
        // Invoice 1 of the picked customer has A1 in Cat One and B2 in Cat Two, so narrowing to
        // the picked category drops B2.
        QTest::newRow("customer, category") << int(K::ByCustomer) << category << QStringList{"1:A1"} << "Harbour Cafe";
        // The cash box wins over the picked customer, in the lines and in the label.
        QTest::newRow("cash whoever is picked") << int(K::ByCustomer) << cash << QStringList{"2:C3"} << "Cash Customer";
        QTest::newRow("cash, category") << int(K::ByCustomer) << cashCategory << QStringList{"2:C3"} << "Cash Customer";
        QTest::newRow("customer, tax-free") << int(K::ByCustomer) << taxFree << QStringList{"1:B2"} << "Harbour Cafe";
        // Sorted by date, unlike the list by date above, where the cash sale of the 13th comes
        // before the sales of the 1st because the lines are grouped by customer.
        QTest::newRow("category") << int(K::ByCategory) << none << QStringList{"1:A1", "2:C3", "3:A1"} << "";
        QTest::newRow("category, customer") << int(K::ByCategory) << customer << QStringList{"1:A1"} << "";
        QTest::newRow("category reads the taxed book") << int(K::ByCategory) << taxFree
                                                       << QStringList{"1:A1", "2:C3", "3:A1"} << "";
        // Neither the picked category nor the tax-free box has an effect: both categories are
        // listed from the taxed book, and each is grouped by customer.
        QTest::newRow("category totals") << int(K::CategoryTotal) << taxFree
                                         << QStringList{"2:C3", "1:A1", "3:A1", "1:B2"} << "";
        // All makers are listed although one is picked. The lines of Maker One come first, then
        // those of Maker Two, each group by date.
        QTest::newRow("manufacturers") << int(K::ByManufacturer) << taxFree
                                       << QStringList{"1:A1", "3:A1", "1:B2", "2:C3"} << "All";
        QTest::newRow("one manufacturer") << int(K::OfManufacturer) << none << QStringList{"1:B2", "2:C3"}
                                          << "Maker Two";
        QTest::newRow("item") << int(K::ByItem) << none << QStringList{"1:A1", "3:A1"} << "Item Code:A1: A1 name";
        // The tax-free book holds B2 alone, so A1 finds nothing there. The label still names the
        // item.
        QTest::newRow("item, tax-free") << int(K::ByItem) << taxFree << QStringList{} << "Item Code:A1: A1 name";
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(std::vector<bool>, options);
        QFETCH(QStringList, rows);
        QFETCH(QString, label);
        // The picks come before the description, which reads them from the lists.
        pickAll();
        SalesReports menu(f_->dm());
        const ReportRequest r = ask(kind, options);
        QCOMPARE(rowsOf(menu, r), rows);
        QCOMPARE(menu.describe(r).kindLabel, label);
    }

    // A customer or item whose name or code holds a quote still selects its
    // own lines only.
    void quotedPicks()
    {
        // Neither the new customer nor the new item has any sales, so an empty result is right.
        // Lines of others would mean that the quote had broken the filter. The label must show the
        // quote once, not doubled as in a filter text. Both picks stay in place afterwards, which
        // is why tests that depend on picks make their own.
        f_->insertRow("AccountsList", {{"Id", 23}, {"AccNo", 1203}, {"AccountName", "O'Brien"}});
        f_->insertRow("Stock", {{"Barcode", "X'1"}, {"Sub_Catagory_id", 104}, {"Arabic_Name", "Quote"}});
        f_->pick(ReportPick::Party, 23);
        f_->pick(ReportPick::Item, "X'1");
        SalesReports menu(f_->dm());
        QCOMPARE(rowsOf(menu, ask(SalesReports::ByCustomer)), QStringList{});
        QCOMPARE(menu.describe(ask(SalesReports::ByCustomer)).kindLabel, QString("O'Brien"));
        QCOMPARE(rowsOf(menu, ask(SalesReports::ByItem)), QStringList{});
    }

    // The same days give the same rows whatever the workstation's locale.
    void periodsUnderLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("rows");
        // These locales write day and month in different orders and with different separators,
        // which would change the rows if dates passed through local text on their way to the
        // database.
        for (const char* locale : {"en_US", "en_GB", "de_DE", "C"}) {
            QTest::newRow(QByteArray(locale) + " March") << locale << march.from << march.to
                                                         << QStringList{"2:C3", "1:A1", "1:B2", "3:A1"};
            // Starting a day later loses both lines of invoice 1, which is stamped at midnight on
            // the 1st.
            QTest::newRow(QByteArray(locale) + " 2nd-31st") << locale << QDate(2026, 3, 2) << march.to
                                                            << QStringList{"2:C3", "3:A1"};
            // With the same day at both ends, the sale at 15:00 is found, so the end has to cover
            // the whole day and not just its midnight.
            QTest::newRow(QByteArray(locale) + " the 13th") << locale << QDate(2026, 3, 13) << QDate(2026, 3, 13)
                                                            << QStringList{"2:C3"};
            // A period that ends before it starts is not turned round. It selects nothing.
            QTest::newRow(QByteArray(locale) + " backwards") << locale << march.to << march.from << QStringList{};
        }
    }
    void periodsUnderLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, rows);
        // A default QLocale is a copy of the current default, kept here so it can be put back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        SalesReports menu(f_->dm());
        const QStringList got = rowsOf(menu, ask(SalesReports::ByDate, {}, {from, to}));
        // Restored before the comparison, since a failure leaves the function and later tests
        // would run under the wrong locale.
        QLocale::setDefault(before);
        QCOMPARE(got, rows);
    }

    // Prices and costs with VAT, their totals and profits worked out per
    // line and totalled, on each layout.
    void figures_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QList<QStringList>>("rows");
        // Subtotals are listed together with the totals they add up to. Where a report has one
        // group, the same line appears twice, once for the group and once for the whole.
        QTest::addColumn<QStringList>("totals");  // printed lines, in order
        using K = SalesReports;
        // 100 + 5 % = 105, cost 80 + 5 % = 84: total 210, profit 42.
        QTest::newRow("customer's lines")
            << int(K::ByCustomer)
            << QList<QStringList>{{"1", "01/03/2026", "A1", "A1 item", "2.00", "105.00", "210.00", "84.00", "42.00", "1"},
                                  {"2", "01/03/2026", "B2", "B2 item", "1.00", "50.00", "50.00", "30.00", "20.00", "1"}}
            << QStringList{"Total 3.00 260.00 62.00"};
        // Amount 200 less 2 x 80: profit 40.
        QTest::newRow("category")
            << int(K::ByCategory)
            << QList<QStringList>{
                   {"1", "01/03/2026", "1", "A1", "A1 item", "Harbour Cafe", "2", "100.00", "200.00", "80.00", "40.00"},
                   {"2", "13/03/2026", "2", "C3", "C3 item", "Cash Customer", "4", "10.00", "40.00", "6.00", "16.00"},
                   {"3", "31/03/2026", "3", "A1", "A1 item", "Quay Bar", "1", "100.00", "100.00", "80.00", "20.00"}}
            << QStringList{"Total 7 340.00 76.00", "Total 7 340.00 76.00"};
        // Each customer is totalled within a category, then the category, then everything: 40 +
        // 200 + 100 = 340 for Cat One, and with the 50 of Cat Two 390 in all. Where a line has a
        // free quantity, it stands before the sold one, so "1 1" means one free and one sold. A
        // free quantity of zero is left blank.
        QTest::newRow("category totals")
            << int(K::CategoryTotal)
            << QList<QStringList>{{"1", "C3", "C3 item", "", "4", "40.00", "6.00", "16.00"},
                                  {"2", "A1", "A1 item", "", "2", "200.00", "80.00", "40.00"},
                                  {"3", "A1", "A1 item", "", "1", "100.00", "80.00", "20.00"},
                                  {"4", "B2", "B2 item", "1", "1", "50.00", "30.00", "20.00"}}
            << QStringList{"Cash Customer 4 40.00 16.00", "Harbour Cafe 2 200.00 40.00", "Quay Bar 1 100.00 20.00",
                           "Total for Cat One 7 340.00 76.00", "Harbour Cafe 1 1 50.00 20.00",
                           "Total for Cat Two 1 1 50.00 20.00", "Grand Total 1 8 390.00 96.00"};
        // The period's headers: discounts 5 + 1, net 255 + 44 + 104; the
        // lines' stored profit 40 + 20 + 16 + 20.
        QTest::newRow("manufacturers")
            << int(K::ByManufacturer)
            << QList<QStringList>{
                   {"1", "01/03/2026", "A1", "A1 item", "2", "", "100.00", "200.00", "80.00", "40.00", "Cat One"},
                   {"2", "31/03/2026", "A1", "A1 item", "1", "", "100.00", "100.00", "80.00", "20.00", "Cat One"},
                   {"3", "01/03/2026", "B2", "B2 item", "1", "1", "50.00", "50.00", "30.00", "20.00", "Cat Two"},
                   {"4", "13/03/2026", "C3", "C3 item", "4", "", "10.00", "40.00", "6.00", "16.00", "Cat One"}}
            << QStringList{"Total 3 300.00 60.00", "Total 5 1 90.00 36.00", "Total 8 1 390.00 96.00",
                           "Total Discount is : 6.00", "Net Amount Is 403.00", "Net Profit: 96.00"};
        // This manufacturer's lines' profit.
        QTest::newRow("one manufacturer")
            << int(K::OfManufacturer)
            << QList<QStringList>{
                   {"1", "01/03/2026", "B2", "B2 item", "1", "1", "50.00", "50.00", "30.00", "20.00", "Cat Two"},
                   {"2", "13/03/2026", "C3", "C3 item", "4", "", "10.00", "40.00", "6.00", "16.00", "Cat One"}}
            << QStringList{"Total 5 1 90.00 36.00", "Total 5 1 90.00 36.00", "Net Profit: 36.00"};
    }
    void figures()
    {
        QFETCH(int, kind);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QStringList, totals);
        pickAll();
        SalesReports menu(f_->dm());
        const Report r = menu.report(ask(kind));
        QCOMPARE(printedRows(r), rows);
        QStringList got = printedLines(r);
        // Keeps the lines that start like a total or like a customer's subtotal and drops headings
        // and detail rows, which printedRows has already covered.
        got.removeIf([&](const QString& l) {
            return !l.startsWith("Total") && !l.startsWith("Grand") && !l.startsWith("Net") && !l.startsWith("Harbour Cafe")
                   && !l.startsWith("Quay") && !l.startsWith("Cash Customer");
        });
        QCOMPARE(got, totals);
    }

    // The manufacturer totals' net profit follows "NT Report"; its lines do not.
    void taxFreeNetProfit()
    {
        SalesReports menu(f_->dm());
        // The fourth option is the tax-free box. Discount 5 + 0 + 1 = 6 and net 255 + 44 + 104 =
        // 403 come from the headers and do not change with it. The profit moves to the other book:
        // 3 x (20 - 15) = 15 in place of 96.
        const SalesReports::PeriodTotals t = menu.periodTotals(ask(SalesReports::ByManufacturer, {false, false, false, true}));
        QCOMPARE(t.discount, 6.0);
        QCOMPARE(t.netAmount, 403.0);
        QCOMPARE(t.profit, 15.0);
    }

    // Cost columns need the right to see purchase prices, profit columns the
    // right to see profits.
    void rightsHideColumns_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("costs");
        QTest::addColumn<bool>("profits");
        QTest::addColumn<QStringList>("captions");
        using K = SalesReports;
        // Captions are compared to the letter, including the blank at the end of "Total ". Without
        // the right to costs the cost column goes, and the others keep their order.
        QTest::newRow("lines, profit only") << int(K::ByDate) << false << true
                                            << QStringList{"Date", "Barcode", "Item Name", "Qty", "Sales Price",
                                                           "Total ", "Profit", "Inv #"};
        QTest::newRow("lines, neither") << int(K::ByDate) << false << false
                                        << QStringList{"Date", "Barcode", "Item Name", "Qty", "Sales Price", "Total ",
                                                       "Inv #"};
        // The opposite case: the purchase price stays and the profit goes, so the two rights work
        // independently.
        QTest::newRow("category, cost only") << int(K::ByCategory) << true << false
                                             << QStringList{"Date", "Ref #", "Item code", "Item Name", "Customer",
                                                            "Qty", "Price", "Amount", "P Price"};
        QTest::newRow("category totals, profit only") << int(K::CategoryTotal) << false << true
                                                      << QStringList{"Code", "Item Name", "F-Qty", "Qty", "Amount",
                                                                     "Profit"};
    }
    void rightsHideColumns()
    {
        QFETCH(int, kind);
        QFETCH(bool, costs);
        QFETCH(bool, profits);
        QFETCH(QStringList, captions);
        f_->setRight("pprice", costs);
        f_->setRight("profit", profits);
        SalesReports menu(f_->dm());
        const ReportDescription d = menu.describe(ask(kind));
        // The totals by manufacturer print a net profit below the table, which is no column and so
        // has to follow the right separately.
        const Report r = menu.report(ask(SalesReports::ByManufacturer));
        // Back on before the comparisons, so a failure cannot affect later tests. The report is
        // printed after this point, so what it shows must have been settled when it was built.
        f_->setRight("pprice", true);
        f_->setRight("profit", true);
        QStringList got;
        for (const ReportColumn& c : d.columns)
            got << c.caption;
        QCOMPARE(got, captions);
        QCOMPARE(printedLines(r).filter("Net Profit").isEmpty(), !profits);
    }

    void printedReport()
    {
        SalesReports menu(f_->dm());
        // The full page is held against a stored text, which covers headings and layout that the
        // other tests leave out.
        comparePrinted(menu.report(ask(SalesReports::ByDate)), "salesreport.txt");
    }

    // "Export": the period's lines of the chosen book, whatever the kind.
    void exportedLines()
    {
        SalesReports menu(f_->dm());
        QTemporaryDir dir;
        const QString path = dir.filePath("SalesTmp.xlsx");
        // The kind is deliberately not the one exported: the sheet still has the columns of the
        // line report, and its rows run by date without customer groups.
        ReportRequest r = ask(SalesReports::CategoryTotal);
        r.output = ReportRequest::Output::Workbook;
        QVERIFY(menu.exportSheet(r, path));
        const QList<QStringList> cells = sheetCells(path);
        // The marks s, n and d stand before text, number and date cells, so a figure stored as
        // text would fail. Prices include VAT: C3 at 10 + 25 % is 12.5, four make 50, and less 4 x
        // 7.5 the profit is 20. The totals are 210 + 50 + 50 + 105 = 415 and 42 + 20 + 20 + 21 =
        // 103.
        const QList<QStringList> expected{
            {"Sales"},
            {"s:Harbour Trading"},
            {"s:VelmoraSoft"},
            {"s:From: 01/03/2026   To: 31/03/2026"},
            {},
            {"s:S/No", "s:Date", "s:Barcode", "s:Item Name", "s:Qty", "s:Sales Price", "s:Total ", "s:Cost Price",
             "s:Profit", "s:Inv #"},
            {"n:1", "d:2026-03-01 00:00:00", "s:A1", "s:A1 item", "n:2", "n:105", "n:210", "n:84", "n:42", "n:1"},
            {"n:2", "d:2026-03-01 00:00:00", "s:B2", "s:B2 item", "n:1", "n:50", "n:50", "n:30", "n:20", "n:1"},
            {"n:3", "d:2026-03-13 15:00:00", "s:C3", "s:C3 item", "n:4", "n:12.5", "n:50", "n:7.5", "n:20", "n:2"},
            {"n:4", "d:2026-03-31 23:30:00", "s:A1", "s:A1 item", "n:1", "n:105", "n:105", "n:84", "n:21", "n:3"},
            {"s:Total", "", "", "", "n:8", "", "n:415", "", "n:103"}};
        QCOMPARE(cells, expected);
    }

    // The menu's controls make the request: the kinds in their order, the
    // tick boxes as the options; "Export" writes the workbook it is given.
    void menuWindow()
    {
        TSal_Rep_Menu& w = salRepMenu();
        // Messages go to the scripted prompter, where the test can read them.
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        w.Kind6->setChecked(true);
        w.CheckBox1->setChecked(true);
        w.ChkNt->setChecked(true);
        const ReportRequest r = w.request();
        QCOMPARE(r.kind, int(SalesReports::ByItem));
        QVERIFY(r.option(SalesReports::CashCustomer));
        QVERIFY(!r.option(SalesReports::IncludeCategory));
        QVERIFY(r.option(SalesReports::TaxFree));

        QTemporaryDir dir;
        QString opened;
        // Stands in for the file dialog: it keeps the suggested name but moves it into the
        // temporary folder. The next hook records the path instead of opening the workbook.
        w.setAskFile([&](QWidget*, const QString& suggested, const QString&) { return dir.filePath(QFileInfo(suggested).fileName()); });
        w.setOpenFile([&](const QString& path) { opened = path; });
        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
        // Looked at before the path, so that if the export fails its own error text appears in the
        // result. The sheet's contents are the subject of exportedLines and are not read here.
        QCOMPARE(f_->prompter().texts(Kind::Error), QStringList{});
        QCOMPARE(opened, dir.filePath("SalesTmp.xlsx"));
        w.close();
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesReports)
#include "tst_salesreports.moc"
