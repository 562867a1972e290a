/*
 * Checks the stores, expiry, transfer and items-profit reports against a few items worked out by
 * hand. Every test function and every data row gets a new fixture with the same stores, categories
 * and items, so a test may add stores or even replace a table without putting it back. The expiry
 * and transfer reports take what to select from the current row of the data module's lists, so
 * those tests position the lists before asking for rows. Rows are compared as joined text, and the
 * printed stores report as lines read back from its PDF.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "output.h"
#include "dberror.h"
#include "readback.h"
#include "stockreports.h"
#include "stores.h"
#include "stockreportscreens.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The stores, expiry, transfer and items-profit reports over a few items
// worked out by hand.
//
// Item  name       category  maker  main  store A  store B  expires   cost
//  101  O'Brien      Tools     M1      5      2        -    10 Mar     4
//  102  50% Bolts    Tools     M2      0      -        3    31 Mar     2
//  103  Nuts         Paint     M1      7      1        1     1 Apr     1
class TestStockReports : public QObject {
    Q_OBJECT
public:
    explicit TestStockReports(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Keys handed out by the database on insert. Their values differ between runs and backends, so
    // tests use these and not fixed numbers.
    qint64 tools_ = 0, paint_ = 0, storeA_ = 0, storeB_ = 0;
    const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};

    DataModule& dm() { return f_->dm(); }
    static QDateTime at(int m, int d, int h = 10) { return QDateTime(QDate(2026, m, d), QTime(h, 0)); }

    // The code serves as both the item's number and its barcode, so either field finds the same
    // item. The maker's name is made from its number, 1 giving "M1", and stays as it is if the
    // number is changed later.
    void item(int code, const QString& name, qint64 category, int maker, double qty, const QDateTime& expires, double cost,
              double price)
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Sub_Catagory_id"), code},
                                                {QStringLiteral("Barcode"), QString::number(code)},
                                                {QStringLiteral("Arabic_Name"), name},
                                                {QStringLiteral("Main_Catagory_id"), category},
                                                {QStringLiteral("menufacturer_id"), maker},
                                                {QStringLiteral("menufacturer_name"), QStringLiteral("M%1").arg(maker)},
                                                {QStringLiteral("Qty"), qty},
                                                {QStringLiteral("expirydate"), expires},
                                                {QStringLiteral("Unit_Prince"), cost},
                                                {QStringLiteral("Sales_Price"), price}});
    }
    // An item without such a row for a store has no quantity there, which the stores report shows
    // as an empty cell and not as 0.
    void stock(int code, qint64 store, double qty)
    {
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("Sub_Catagory_id"), code},
                                                       {QStringLiteral("Barcode"), QString::number(code)},
                                                       {QStringLiteral("branchid"), store},
                                                       {QStringLiteral("Qty"), qty}});
    }
    // Makes one row of a pick list the current one. The list is reopened so that rows inserted
    // since its last opening are read, and its filter is removed first because a filtered list
    // might not hold the row. A failed QVERIFY leaves only this helper, not the test that called
    // it.
    static void standOn(Dataset& list, const QString& key, const QVariant& id)
    {
        list.close();
        list.setFilter(QString());
        list.setFiltered(false);
        list.open();
        QVERIFY(list.locate(key, id));
    }
    // NULL comes out as an empty cell and zero as "0", so the expected rows can tell "no stock
    // record" from "none left".
    static QStringList rowsOf(Dataset& ds, const QStringList& fields)
    {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row) {
            QStringList cells;
            for (const QString& f : fields)
                cells << ds.valueAt(row, f).toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

private slots:
    // Runs before every test function and again for every data row.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Harbour Trading")},
                        {QStringLiteral("address1"), QStringLiteral("12 Quay Street")}});
        // Branches, categories and stock are emptied first, so that store counts, column numbers
        // and totals depend only on the rows added here.
        f_->exec(QStringLiteral("DELETE FROM {Branch}"));
        f_->exec(QStringLiteral("DELETE FROM {Main_Catagory}"));
        tools_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Tools")}});
        paint_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Paint")}});
        storeA_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Store A")}});
        storeB_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Store B")}});
        f_->exec(QStringLiteral("DELETE FROM {Stock}"));
        item(101, QStringLiteral("O'Brien"), tools_, 1, 5, at(3, 10), 4, 6);
        // 102 expires late on the last day of March and 103 at the first moment of April, one on
        // each side of the period's end.
        item(102, QStringLiteral("50% Bolts"), tools_, 2, 0, at(3, 31, 23), 2, 5);
        item(103, QStringLiteral("Nuts"), paint_, 1, 7, at(4, 1, 0), 1, 1.5);
        stock(101, storeA_, 2);
        stock(102, storeB_, 3);
        stock(103, storeA_, 1);
        stock(103, storeB_, 1);
    }
    void cleanup()
    {
        // The stores screen is given the fixture's prompter, so the screens are destroyed while
        // the fixture still exists.
        destroyStockReportScreens();
        f_.reset();
    }

    // Every item with the main store and each store's quantity; the total
    // is the sum of them all.
    void stores()
    {
        StoresReport report(dm());
        Dataset& rows = report.refresh();
        QCOMPARE(report.stores().size(), 2);
        QCOMPARE(report.stores().at(1).name, QStringLiteral("Store B"));
        // 101 gives 5 + 2 = 7 although its second store is empty: a missing quantity must count as
        // zero in the sum and not turn the whole total into NULL.
        QCOMPARE(rowsOf(rows, {"Sub_catagory_id", "sub_catagory_name", "Main_catagory_name", "Store1", "store2", "store3", "total"}),
                 (QStringList{"101|O'Brien|Tools|5|2||7", "102|50% Bolts|Tools|0||3|3", "103|Nuts|Paint|7|1|1|9"}));
        // The main store alone, 5 + 0 + 7, without the branches. It follows the search: once only
        // 101 is listed it is 5.
        QCOMPARE(report.mainTotal(), 12.0);
        QCOMPARE(rowsOf(report.search(QStringLiteral("O'B")), {"Sub_catagory_id"}), QStringList{"101"});
        QCOMPARE(report.mainTotal(), 5.0);
        QCOMPARE(rowsOf(report.search(QStringLiteral("50%")), {"Sub_catagory_id"}), QStringList{"102"});
        // What is typed is text to look for, so a quote, a percent sign or an open bracket must
        // neither break the query nor act as a pattern. No item's name contains "[x", hence an
        // empty result and not an error.
        QCOMPARE(rowsOf(report.search(QStringLiteral("[x")), {"Sub_catagory_id"}), QStringList{});
        QCOMPARE(report.search(QString()).recordCount(), 3);
        // A second run, and another workstation's at the same time: each
        // sees its own rows only.
        StoresReport other(dm());
        other.refresh();
        QCOMPARE(report.refresh().recordCount(), 3);
        QCOMPARE(other.search(QString()).recordCount(), 3);
        // Two reports of three items each. The first has been refreshed twice by now, so a refresh
        // that kept its earlier rows would leave nine.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Store_Reports}")).toInt(), 6);
        report.clear();
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Store_Reports}")).toInt(), 3);
    }

    // The stores screen shows the item's name and the main store's, each
    // store's and the total quantity whole, millions with their fractions
    // too, and its row of two stores still fits the window.
    void storesScreenShowsCellsWhole()
    {
        // Long negative and fractional quantities make wide cells: the total is -2500000.25 +
        // 1000000.5 - 1234567.75 = -2734567.5. The fractions are quarters and halves, which a
        // double holds exactly, so no rounding changes the text.
        item(104, QStringLiteral("Washed Sand 25 kg Bag"), paint_, 1, -2500000.25, at(5, 1), 1, 2);
        stock(104, storeA_, 1000000.5);
        stock(104, storeB_, -1234567.75);
        TStores_Reports& w = storesReports();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        // Column widths and the viewport's size are meaningful only once the window has been shown
        // and laid out.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTableView* grid = w.DBGrid1;
        // QTableView makes sizeHintForColumn() protected, while it is public in QAbstractItemView,
        // so it is called through the base class.
        const QAbstractItemView* view = grid;
        QStringList captions, narrow;
        for (int c : {1, 4, 5, 6, 7}) {
            const QString caption = grid->model()->headerData(c, Qt::Horizontal).toString();
            captions << caption;
            // Columns that are too narrow are collected and not failed at once, so the message
            // names all of them with both widths.
            if (grid->columnWidth(c) < view->sizeHintForColumn(c))
                narrow << QStringLiteral("%1 %2 < %3").arg(caption).arg(grid->columnWidth(c)).arg(view->sizeHintForColumn(c));
        }
        // Four columns before Main, then Main, two stores and the total.
        QCOMPARE(grid->model()->columnCount(), 8);
        QCOMPARE(captions, (QStringList{"Item Name", "Main", "Store A", "Store B", "Total"}));
        QVERIFY2(narrow.isEmpty(), qPrintable(narrow.join(QStringLiteral(", "))));
        QVERIFY2(grid->horizontalHeader()->length() <= grid->viewport()->width(),
                 qPrintable(QStringLiteral("the columns take %1 of %2")
                                .arg(grid->horizontalHeader()->length())
                                .arg(grid->viewport()->width())));
        // A message on opening would mean that the screen reported something although the grid
        // looks right.
        QCOMPARE(f_->prompter().messages().size(), 0);
        w.close();
    }

    // The list of stores read half way when a store's row cannot be read:
    // the report and a store picker fail rather than go on without the
    // stores after it (the report's total would leave their quantities out).
    void storesFailingHalfWay_data()
    {
        QTest::addColumn<QString>("reader");
        QTest::newRow("stores report") << QStringLiteral("report");
        QTest::newRow("store picker") << QStringLiteral("picker");
    }

    void storesFailingHalfWay()
    {
        QFETCH(QString, reader);
        const qint64 storeC = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Store C")}});
        // With this store 103 has 7 + 1 + 1 + 4 = 13. A report that stopped quietly after two
        // stores would say 9.
        stock(103, storeC, 4);
        // The third store's name cannot be worked out; the rows before it can.
        Connection& c = f_->db();
        // The names come from the table definition because the view made below must carry exactly
        // the table's own name and columns for the readers' queries to work on it unchanged.
        const TableDef& branch = c.table(QStringLiteral("Branch"));
        const QString id = c.quote(branch.column(QStringLiteral("Brachid"))->name);
        const QString name = c.quote(branch.column(QStringLiteral("name"))->name);
        const bool pg = c.dialect().kind() == Dialect::Kind::Postgres;
        // Each backend needs its own way to fail. For store C the difference is 0, so PostgreSQL
        // divides by zero; elsewhere 0 - 9223372036854775807 - 1 is the lowest 64-bit integer,
        // whose abs() does not fit. The id is part of the expression because a constant one could
        // be worked out while the query is planned, before any row is read.
        const QString failing =
            pg ? QStringLiteral("CAST(10 / (%1 - %2) AS TEXT)").arg(id).arg(storeC)
               : QStringLiteral("CAST(abs(%1 - %2 - 9223372036854775807 - 1) AS TEXT)").arg(id).arg(storeC);
        // The table moves aside and a view takes its name, so the code under test reads the
        // failing row through its usual query.
        c.execDirect(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(c.quote(branch.name), c.quote(QStringLiteral("BranchRows"))));
        c.execDirect(QStringLiteral("CREATE VIEW %1 AS SELECT %2, CASE WHEN %2 = %3 THEN %4 ELSE %5 END AS %5 FROM %6")
                         .arg(c.quote(branch.name), id)
                         .arg(storeC)
                         .arg(failing, name, c.quote(QStringLiteral("BranchRows"))));
        // A sort needs every row before it hands on the first, so the error would come at the
        // start and no longer half way.
        if (pg)  // rows handed on in key order as they are read, not sorted first
            c.execDirect(QStringLiteral("SET enable_sort = off"));

        int read = 0;
        // The exception leaves the lambda before read is assigned, so it stays 0. A 2 would mean
        // that the reader had settled for stores A and B.
        QVERIFY_THROWS_EXCEPTION(DbError, [&] {
            if (reader == u"report") {
                StoresReport report(dm());
                report.refresh();
                read = int(report.stores().size());
            } else {
                read = int(storesByCode(dm()).size());
            }
        }());
        QCOMPARE(read, 0);
    }

    // More than nine stores: nine in the list, eight printed.
    void tenStores()
    {
        // Together with A and B from init() this makes ten stores, one more than the list has
        // columns for.
        for (int i = 3; i <= 10; ++i)
            f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Store %1").arg(i)}});
        StoresReport report(dm());
        report.refresh();
        QCOMPARE(report.stores().size(), 9);
        // Column numbers start at store2 because Store1 is the main store, so the ninth branch is
        // in store10.
        QCOMPARE(report.stores().last().column, QStringLiteral("store10"));
        const ReportDescription d = report.describe({});
        // Five fixed columns, eight stores and the total. Index 5 + 7 is the last store printed;
        // the ninth is in the list but not on paper.
        QCOMPARE(int(d.columns.size()), 5 + 8 + 1);
        QCOMPARE(d.columns.at(5 + 7).caption, QStringLiteral("Store 8"));
    }

    void expiry_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("label");
        QTest::newRow("by date: the 31st whole, not 1 April") << int(ExpiryReports::ByDate) << QStringList{"101", "102"} << "All";
        QTest::newRow("by category") << int(ExpiryReports::ByCategory) << QStringList{"101", "102"} << "Tools";
        // 103 is of maker M1 as well but expires on 1 April, so the period still applies when a
        // maker is picked.
        QTest::newRow("by manufacturer") << int(ExpiryReports::ByManufacturer) << QStringList{"101"} << "M1";
    }

    void expiry()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, codes);
        QFETCH(QString, label);
        f_->insertRow(QStringLiteral("Menufacturer"), {{QStringLiteral("menufacturername"), QStringLiteral("M1")}});
        standOn(dm().CatagoryT, QStringLiteral("Main_Catagory_Id"), tools_);
        standOn(dm().Mantufacturer, QStringLiteral("menufacturername"), QStringLiteral("M1"));
        // The maker's id was given by the database, while the items were entered with maker 1.
        // They are moved to the real id, or a selection by the picked maker's id could miss them.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {menufacturer_id} = ? WHERE {menufacturer_id} = 1"),
                 {dm().Mantufacturer.field(QStringLiteral("id")).value()});
        ExpiryReports menu(dm());
        const ReportDescription d = menu.describe({.period = march, .kind = kind});
        QCOMPARE(rowsOf(menu.rows(d), {"Barcode"}), codes);
        QCOMPARE(d.kindLabel, label);
    }

    void transfers()
    {
        // Each line is one unit sent to a store. The category's number and name are stored on the
        // line itself, so they are passed in and not looked up from the item.
        const auto line = [&](int code, qint64 category, const QString& name, qint64 store, const QDateTime& when) {
            f_->insertRow(QStringLiteral("Transfer_Details"), {{QStringLiteral("barcode"), QString::number(code)},
                                                               {QStringLiteral("Main_Catagory_id"), category},
                                                               {QStringLiteral("Main_Catagory_Name"), name},
                                                               {QStringLiteral("Branch_ID"), store},
                                                               {QStringLiteral("Qty"), 1},
                                                               {QStringLiteral("date"), when}});
        };
        line(101, tools_, QStringLiteral("Tools"), storeA_, at(3, 2));
        line(103, paint_, QStringLiteral("Paint"), storeA_, at(3, 3));
        // The last hour of the period must count and the midnight after it must not: if the next
        // line were let in, 101 would be listed twice by date.
        line(102, tools_, QStringLiteral("Tools"), storeB_, at(3, 31, 23));
        line(101, tools_, QStringLiteral("Tools"), storeB_, at(4, 1, 0));
        standOn(dm().Branch, QStringLiteral("Brachid"), storeA_);
        standOn(dm().CatagoryT, QStringLiteral("Main_Catagory_Id"), tools_);
        dm().Stock.close();
        dm().Stock.setFilter(QString());
        dm().Stock.open();
        // The current rows are now store A, Tools and item 101. Each kind below uses those it
        // needs.
        QVERIFY(dm().Stock.locate(QStringLiteral("Barcode"), QStringLiteral("101")));
        TransferReports menu(dm());
        const auto codes = [&](int kind) {
            return rowsOf(menu.rows(menu.describe({.period = march, .kind = kind})), {"barcode"});
        };
        // Grouped by category: Tools before Paint by its number.
        QCOMPARE(codes(TransferReports::ByDate), (tools_ < paint_ ? QStringList{"101", "102", "103"} : QStringList{"103", "101", "102"}));
        QCOMPARE(codes(TransferReports::ByBranch), (tools_ < paint_ ? QStringList{"101", "103"} : QStringList{"103", "101"}));
        // 102 is of Tools too and was sent in March, but to store B: the category selects within
        // the picked store. By item, the second line of 101 falls out because it is dated 1 April.
        QCOMPARE(codes(TransferReports::ByCategory), QStringList{"101"});
        QCOMPARE(codes(TransferReports::ByItem), QStringList{"101"});
    }

    // Profit: (price less cost) times the quantity sold on posted invoices.
    // 101: 2 x 3 = 6; 102: 3 x 1 = 3; 103: 0.5 x 10 = 5; an unposted sale
    // of 102 counts nowhere.
    void profitRanking()
    {
        const auto sale = [&](int invoice, int posted, int code, double qty) {
            f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Sales_Main_Id"), invoice}, {QStringLiteral("Save1"), posted}});
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), invoice},
                                                           {QStringLiteral("Sub_Catagory_id"), code},
                                                           {QStringLiteral("Qty"), qty}});
        };
        sale(1, 1, 101, 3);
        sale(2, 1, 102, 1);
        sale(3, 1, 103, 10);
        // If this unposted invoice counted, 102 would gain 3 x 100 = 300 and move from last place
        // to first.
        sale(4, 0, 102, 100);
        ItemsProfitProgress menu(dm());
        // In the ranking Unit_Prince holds the profit and not the cost: 101 costs 4 but shows 6.
        // By quantity 103 would lead with 10, so this order also proves that profit decides.
        QCOMPARE(rowsOf(menu.rank(0), {"Sub_Catagory_id", "Qty", "Unit_Prince"}),
                 (QStringList{"101|3|6", "103|10|5", "102|1|3"}));
        // Choice 0 ranks from the highest profit down, choice 6 from the lowest up.
        QCOMPARE(rowsOf(menu.rank(6), {"Sub_Catagory_id"}), (QStringList{"102", "103", "101"}));
        QCOMPARE(ItemsProfitProgress::countOf(11), 100);
        // Ranked again: only the last ranking's rows.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detail_TMP}")).toInt(), 3);
    }

    void storesPrinted()
    {
        StoresReport report(dm());
        report.refresh();
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("stores.pdf"));
        savePdf(report.report({}), pdf);
        QStringList lines = pdfLines(pdf);
        // The line with the date and page number changes from day to day, so it is taken out
        // before the comparison with the stored text.
        lines.removeIf([](const QString& l) { return l.contains(QRegularExpression(QStringLiteral("\\d\\d/\\d\\d/\\d{4} Page"))); });
        // The closing line break is added because join() puts breaks only between lines, while the
        // stored text ends with one.
        compareGolden(QStringLiteral(STORVANE_REPORTS_GOLDEN_DIR), QStringLiteral("stores-report.txt"),
                      lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestStockReports)
#include "tst_stockreports.moc"
