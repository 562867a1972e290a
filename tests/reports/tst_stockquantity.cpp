/*
 * Loads one small shop per backend and checks the stock quantity report against figures worked out
 * by hand. The shop is filled once and shared by every test. A report's prepare() writes one row
 * per moved item into the work table, and describing, printing and exporting then read that table
 * and not the invoices. The table belongs to the shared database and keeps its rows from one test
 * to the next, while the prepared period is held by the report object. A test that prints or
 * exports therefore prepares on its own report object first.
 */
#include "datamodule.h"
#include "reportfixture.h"
#include "pickchoices.h"
#include "stockquantity.h"
#include "stockrepscreen.h"
#include "vatscreens.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// March 2026, worked out by hand. Period lines on the 1st at midnight and
// the 31st late count; the 28th of February and the 1st of April do not.
//
// A1 "Alpha" (Maker One, Cat One, R1), opening stock 10:
//   before: purchase 5 (10 Feb), sale 3 (28 Feb 23:59), an unposted purchase 100
//   March:  purchase 2 (1 Mar 00:00), sales 1 (15 Mar) and 3 (31 Mar 23:30),
//           customer return 1 (13 Mar), an unposted sale 50; a sale 7 on 1 Apr
//   -> opening 12, P 2, S 4, SR 1, balance 11
// O'B7 "Bee's" (Maker Two, Cat One): purchase 6 before; March: 2 returned to
//   the supplier -> opening 6, Pr 2, balance 4
// C3 (Maker One, Cat Two): only an unposted sale in March -> no row
// D4: a customer return of 0 in March -> no row
// X9, no such item: a sale of 1 in March -> a row without places, balance -1
// An expense line of a posted purchase (account 4010) in March -> no row
using namespace ReportShop;

class TestStockQuantity : public QObject {
    Q_OBJECT
public:
    explicit TestStockQuantity(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<ReportFixture> f_;
    // One counter numbers purchases and sales alike, so a header id is not used twice even across
    // the two tables. Each line finds its header, and with it the posted flag, by this id.
    int nextDoc_ = 1;

    // The stock name is made as code plus " item", which no expected row contains: the name in the
    // report has to come from the document lines, while place, maker and category come from here.
    void item(const QString& code, double opening, int maker, const QString& makerName, int cat,
              const QString& catName, const QString& location)
    {
        f_->insertRow("Stock", {{"Barcode", code}, {"Arabic_Name", code + " item"}, {"Qty_Enventory", opening},
                                {"menufacturer_id", maker}, {"menufacturer_name", makerName},
                                {"Main_Catagory_id", cat}, {"Main_Catagory_name", catName}, {"location", location}});
    }
    // A posted flag sits on the header only. Header and line get the same date, so the expected
    // figures hold whichever of the two the period is compared with. An account type other than 0
    // turns the line into an expense, whose barcode is an account number and must not become an
    // item row.
    void purchase(const QString& code, const QString& name, double qty, const QDateTime& when, bool posted = true,
                  int accountType = 0)
    {
        const int id = nextDoc_++;
        f_->insertRow("Purchase_Main", {{"Purchase_Main_Id", id}, {"Date", when}, {"Save1", posted ? 1 : 0}});
        f_->insertRow("Purchase_Detial", {{"Purchase_Main_ID", id}, {"barcode", code}, {"Sub_Catagory_Name", name},
                                          {"Qty", qty}, {"date", when}, {"AccountType", accountType}});
    }
    void sale(const QString& code, const QString& name, double qty, const QDateTime& when, bool posted = true)
    {
        const int id = nextDoc_++;
        f_->insertRow("Sales_Main", {{"Sales_Main_Id", id}, {"Date", when}, {"Save1", posted ? 1 : 0}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", id}, {"barcode", code}, {"Sub_Catagory_Name", name},
                                       {"Qty", qty}, {"date", when}});
    }
    // Returns are entered as bare lines: there is no header, so no posted flag to set, and they
    // count by date alone.
    void supplierReturn(const QString& code, const QString& name, double qty, const QDateTime& when)
    {
        f_->insertRow("Purchase_Detial_Return",
                      {{"barcode", code}, {"Sub_Catagory_Name", name}, {"Qty", qty}, {"date", when}});
    }
    void customerReturn(const QString& code, const QString& name, double qty, const QDateTime& when)
    {
        f_->insertRow("Sales_Detial_Return",
                      {{"barcode", code}, {"Sub_Catagory_Name", name}, {"Qty", qty}, {"date", when}});
    }

    // The work table's rows as "code|name|OB|P|Pr|S|SR|balance|location|maker|category", by code.
    QStringList tableRows()
    {
        // Read with SQL of its own and not through the report, so the check sees what prepare()
        // stored without any selection or grouping. A NULL turns into an empty cell, which is how
        // X9, missing from the stock, ends in "-1|||".
        QStringList rows;
        Connection& w = f_->dm().CompanyADO;
        w.readRows(w.dialect().expandNames(
                       "SELECT {itemcode}, {itemname}, {OBqty}, {P}, {Pr}, {S}, {SR}, {QTY2}, {location}, "
                       "{MenufactureID}, {CatagoryId} FROM {StocQtyTMP} ORDER BY {itemcode}"),
                   {}, 11, [&](std::vector<QVariant>& v) {
                       QStringList cells;
                       for (const QVariant& c : v)
                           cells << c.toString();
                       rows << cells.join('|');
                   });
        return rows;
    }

    // Takes the same two steps as printing, describe() and then rows(), and returns the codes in
    // printed order, which follows the groups and not the code. It does not prepare, so the caller
    // must have done that on the same menu.
    QStringList printedCodes(StockQuantityReport& menu, int kind, QString* label = nullptr)
    {
        const ReportRequest r = ask(kind);
        const ReportDescription d = menu.describe(r);
        if (label)
            *label = d.kindLabel;
        Dataset& ds = menu.rows(d);
        QStringList codes;
        for (int i = 0; i < ds.recordCount(); ++i)
            codes << ds.valueAt(i, "itemcode").toString();
        return codes;
    }

    // The picks are made on the shared data module, not on a report. A QVERIFY that fails here
    // leaves only this helper; the calling test is marked failed but runs on.
    void pickRows(int maker, int category)
    {
        QVERIFY(choosePick(f_->dm(), ReportPick::Manufacturer, maker));
        QVERIFY(choosePick(f_->dm(), ReportPick::Category, category));
    }

private slots:
    // Runs once before all tests. The makers and categories get fixed ids because the tests pick
    // them as 1 and 2.
    void initTestCase()
    {
        f_ = std::make_unique<ReportFixture>(backend_);
        f_->insertRow("Menufacturer", {{"id", 1}, {"menufacturername", "Maker One"}});
        f_->insertRow("Menufacturer", {{"id", 2}, {"menufacturername", "Maker Two"}});
        f_->insertRow("Main_Catagory", {{"Main_Catagory_Id", 1}, {"Name_Arabic", "Cat One"}});
        f_->insertRow("Main_Catagory", {{"Main_Catagory_Id", 2}, {"Name_Arabic", "Cat Two"}});
        item("A1", 10, 1, "Maker One", 1, "Cat One", "R1");
        item("O'B7", 0, 2, "Maker Two", 1, "Cat One", "R2");
        item("C3", 4, 1, "Maker One", 2, "Cat Two", "R3");
        item("D4", 0, 2, "Maker Two", 2, "Cat Two", "R4");

        purchase("A1", "Alpha", 5, at(2, 10));
        // A1 is called "Alpha", "Alpha sold" and "Alpha back" on its purchases, sales and returns.
        // The expected row says "Alpha", so the purchase's name wins over the others; X9, which
        // was only sold, takes the name on its sale.
        sale("A1", "Alpha sold", 3, at(2, 28, 23, 59));
        purchase("A1", "Alpha", 100, at(2, 20), false);
        purchase("A1", "Alpha", 2, at(3, 1, 0, 0));
        sale("A1", "Alpha sold", 1, at(3, 15));
        sale("A1", "Alpha sold", 3, at(3, 31, 23, 30));
        customerReturn("A1", "Alpha back", 1, at(3, 13));
        sale("A1", "Alpha sold", 50, at(3, 12), false);
        sale("A1", "Alpha sold", 7, at(4, 1, 0, 0));

        purchase("O'B7", "Bee's", 6, at(1, 5));
        supplierReturn("O'B7", "Bee's", 2, at(3, 20));

        purchase("C3", "Cee", 9, at(2, 2), false);
        sale("C3", "Cee", 1, at(3, 3), false);
        customerReturn("D4", "Dee", 0, at(3, 4));
        sale("X9", "Xeno", 1, at(3, 9));
        purchase("4010", "Electricity", 1, at(3, 9), true, 1);
        // Both pick lists are closed so that their next opening reads the rows inserted above.
        f_->dm().Mantufacturer.close();
        f_->dm().CatagoryT.close();
    }
    void cleanupTestCase()
    {
        // The stock menu was given the fixture's prompter, so the screens have to go before the
        // fixture does.
        destroyReportScreens();
        f_.reset();
    }

    // Closed by Exit or by Esc, the menu empties its prepared rows.
    void closingForgetsThePreparedRows_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Exit") << false;
        QTest::newRow("Esc") << true;
    }
    void closingForgetsThePreparedRows()
    {
        QFETCH(bool, escape);
        TStock_rep_Menu& w = stockRepMenu();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
        // Without this check the test would also pass if the button had prepared nothing, since
        // there would be nothing to forget.
        QVERIFY(w.report().prepared().has_value());
        if (escape)
            QTest::keyClick(&w, Qt::Key_Escape);
        else
            QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QVERIFY(w.isHidden());
        QVERIFY(!w.report().prepared().has_value());
        QCOMPARE(w.ProgressBar1->value(), 0);
    }

    void prepared()
    {
        StockQuantityReport menu(f_->dm());
        QList<int> steps;
        // The callback gets percentages, not row counts. A QCOMPARE failing inside it leaves the
        // lambda only, so prepare() still finishes.
        menu.prepare(march, [&](int done, int total) {
            QCOMPARE(total, 100);
            steps << done;
        });
        QCOMPARE(steps, (QList<int>{10, 60, 100}));
        // Balance is opening + P - Pr - S + SR: for A1 12 + 2 - 0 - 4 + 1 = 11, for O'B7 6 - 2 =
        // 4. An item sold without stock goes below zero and is not cut off at 0.
        QCOMPARE(tableRows(), (QStringList{"A1|Alpha|12|2|0|4|1|11|R1|1|1", "O'B7|Bee's|6|0|2|0|0|4|R2|2|1",
                                           "X9|Xeno|0|0|0|1|0|-1|||"}));
        QCOMPARE(menu.prepared()->from, march.from);
    }

    // The same days give the same rows whatever the workstation's locale; a
    // from-day after the to-day moves nothing.
    void periodsUnderLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("codes");
        const QStringList all{"A1", "O'B7", "X9"};
        for (const char* locale : {"en_US", "en_GB", "de_DE", "C"}) {
            QTest::newRow(QByteArray(locale) + " March") << locale << QDate(2026, 3, 1) << QDate(2026, 3, 31) << all;
            // X9 was sold on the 9th, so here it has an opening quantity but no movement inside
            // the period, and that alone gives no row.
            QTest::newRow(QByteArray(locale) + " 13th-31st")
                << locale << QDate(2026, 3, 13) << QDate(2026, 3, 31) << QStringList{"A1", "O'B7"};
            // Up to the 12th a date can be misread with day and month swapped, 12 March as 3
            // December, without becoming invalid; from the 13th on it cannot. The periods
            // therefore have bounds on both sides of that limit. O'B7 drops out because its only
            // March line is on the 20th.
            QTest::newRow(QByteArray(locale) + " 1st-12th")
                << locale << QDate(2026, 3, 1) << QDate(2026, 3, 12) << QStringList{"A1", "X9"};
            QTest::newRow(QByteArray(locale) + " backwards")
                << locale << QDate(2026, 3, 31) << QDate(2026, 3, 1) << QStringList{};
        }
    }
    void periodsUnderLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, codes);
        // A default-constructed QLocale copies the current default. The default is process-wide,
        // so it is put back straight after prepare(), before the comparison can end the test
        // early.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        StockQuantityReport menu(f_->dm());
        menu.prepare({from, to});
        QLocale::setDefault(before);
        QStringList got;
        for (const QString& row : tableRows())
            got << row.section('|', 0, 0);
        QCOMPARE(got, codes);
    }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("label");
        using K = StockQuantityReport;
        // Manufacturer 1 and category 1 picked; the group by manufacturer
        // puts the item without one first.
        QTest::newRow("all") << int(K::All) << "" << QStringList{"X9", "A1", "O'B7"} << "All Catagory";
        QTest::newRow("manufacturer") << int(K::ByManufacturer) << "" << QStringList{"A1"} << "Maker One";
        QTest::newRow("category") << int(K::ByCategory) << "" << QStringList{"A1", "O'B7"} << "Cat One";
        QTest::newRow("both") << int(K::ByManufacturerAndCategory) << "" << QStringList{"A1"}
                              << "Catagory Cat One Manufacture Maker One";
        // The code is data that contains a quote: it has to reach the query as a value, or the
        // quote would end the SQL text after the O.
        QTest::newRow("item with an apostrophe") << int(K::ByItem) << "O'B7" << QStringList{"O'B7"} << "O'B7";
        // C3 is in the stock but has no prepared row. The result is empty and not an error, and
        // the label still names the item asked for.
        QTest::newRow("item not moved") << int(K::ByItem) << "C3" << QStringList{} << "C3";
        QTest::newRow("category total") << int(K::CategoryTotal) << "" << QStringList{"X9", "A1", "O'B7"}
                                        << "All Catagory";
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(QString, item);
        QFETCH(QStringList, codes);
        QFETCH(QString, label);
        StockQuantityReport menu(f_->dm());
        menu.prepare(march);
        // Maker 1 and category 1 are picked for every kind, also for those that must ignore them:
        // "all" still has to give three rows.
        pickRows(1, 1);
        menu.setItemCode(item);
        QString shown;
        QCOMPARE(printedCodes(menu, kind, &shown), codes);
        QCOMPARE(shown, label);
    }

    // A kind never prints with what the kind before it selected.
    void noKindInheritsAFilter()
    {
        // Both kinds are asked of one menu with the item code still set, so a filter left on the
        // rows by the first would cut the second down to X9.
        StockQuantityReport menu(f_->dm());
        menu.prepare(march);
        menu.setItemCode("X9");
        QCOMPARE(printedCodes(menu, StockQuantityReport::ByItem), QStringList{"X9"});
        QCOMPARE(printedCodes(menu, StockQuantityReport::CategoryTotal), (QStringList{"X9", "A1", "O'B7"}));
    }

    // Printing reads the table as prepared: the period printed is the one
    // prepared whatever the pickers say now; before any preparation, and
    // after closing, the report is empty.
    void printsWhatWasPrepared()
    {
        {
            // This menu fills the work table and goes out of scope. The next one has prepared
            // nothing itself, so it must print no rows even though another report was prepared
            // just before.
            StockQuantityReport menu(f_->dm());
            menu.prepare(march);
        }
        StockQuantityReport menu(f_->dm());
        QCOMPARE(menu.report(ask(0)).data->recordCount(), 0);
        menu.prepare(march);
        // The request asks for 1 and 2 May, when nothing moved; three rows and the March dates in
        // the heading show that the request's period is not used.
        const Report r = menu.report(ask(0, {}, {QDate(2026, 5, 1), QDate(2026, 5, 2)}));
        QCOMPARE(r.data->recordCount(), 3);
        QVERIFY(printedLines(r).join('\n').contains("From: 01/03/2026 To: 31/03/2026"));
        menu.clear();
        // clear() has to empty the table itself, not only the report's own record of what was
        // prepared.
        QVERIFY(tableRows().isEmpty());
    }

    // Grouped by manufacturer, each group's totals, then the report's.
    void printedReport()
    {
        StockQuantityReport menu(f_->dm());
        menu.prepare(march);
        // With all items printed, the one without a maker forms the first group, as in the "all"
        // kind above.
        comparePrinted(menu.report(ask(0)), "stockquantity.txt");
    }

    // The workbook as another program reads it.
    void exportedWorkbook()
    {
        StockQuantityReport menu(f_->dm());
        menu.prepare(march);
        QCOMPARE(pickChoices(f_->dm(), ReportPick::Manufacturer),
                 (QList<std::pair<qint64, QString>>{{1, "Maker One"}, {2, "Maker Two"}}));
        // Category 1 is picked too but plays no part in the kind exported below, which selects by
        // maker alone.
        pickRows(2, 1);
        QTemporaryDir dir;
        const QString path = dir.filePath("stock.xlsx");
        QVERIFY(menu.exportSheet(ask(StockQuantityReport::ByManufacturer), path));
        const QList<QStringList> cells = sheetCells(path);
        // The first entry is the sheet's name and the rest are its rows. "s:" marks a text cell
        // and "n:" a number: quantities must be stored as numbers so that another program can add
        // them up. The empty list is a blank row, and the total row stops before Location, which
        // has no sum.
        const QList<QStringList> expected{
            {"Stock"},
            {"s:Harbour Trading"},
            {"s:Stock Quantity Report "},
            {"s:From: 01/03/2026   To: 31/03/2026"},
            {"s:Maker Two"},
            {},
            {"s:Item Code", "s:Item Name", "s:O-B", "s:Purchase Qty", "s:P Return Qty", "s:Sales Qty", "s:S Return Qty",
             "s:Net Balance Qty", "s:Location"},
            {"s:O'B7", "s:Bee's", "n:6", "n:0", "n:2", "n:0", "n:0", "n:4", "s:R2"},
            {"s:Total", "", "n:6", "n:0", "n:2", "n:0", "n:0", "n:4"}};
        QCOMPARE(cells, expected);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestStockQuantity)
#include "tst_stockquantity.moc"
