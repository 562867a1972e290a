#include "datamodule.h"
#include "readback.h"
#include "reportfixture.h"
#include "reportperiod.h"
#include "schema.h"
#include "vatreports.h"
#include "vatsalesexport.h"
#include "worktable.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <tuple>

// A month of documents worked out by hand: March 2026, with documents just
// outside it on either side and times of day late on the last day.
//
// Sales (VAT, NonTaxInv):   1  1 Mar 08:00  5.00 default
//                           2 31 Mar 23:30  0    zero rated, total 200
//                           3 15 Mar        0    out of scope, total 50
//                           4 28 Feb 23:59  7    before the period
//                           5  1 Apr 00:00  9    after it
//                           6 12 Mar        0    default, nothing sold (total 0)
//                           7 13 Mar        0    default, every item at 0 %
// Purchases (VAT, type, date / entry date):
//                           1 15   0  10 Mar / 2 Apr
//                           2 10   0  20 Feb / 5 Mar
//                           3  0   1  20 Mar / 20 Mar
//                           4  0   0  21 Mar / 21 Mar, total 0
//                           5  0   1   3 Apr / 25 Mar
// Sales returns 2.00 (5 Mar) and 3.00 (5 Apr); a purchase return 1.50 (31
// Mar); VAT paid on expenses 4.00 (18 Mar); export sales VAT 6.00 (8 Mar).
// Beside them, in March, documents that are not posted and count nowhere:
// sale 8 whose F2 was refused (a scanned barcode as its quantity), sale 9 an
// empty draft of F1, purchase 6, a sales and a purchase return, and VAT of
// 100 on expenses in a session not posted.
using namespace ReportShop;

class TestVatReports : public QObject {
    Q_OBJECT
public:
    explicit TestVatReports(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<ReportFixture> f_;

    void sale(int id, const QDateTime& when, int nonTax, double total, double vat, bool posted = true)
    {
        f_->insertRow("Sales_Main", {{"Sales_Main_Id", id}, {"Date", when}, {"NonTaxInv", nonTax},
                                     {"Costumer_Name", QString("Customer %1").arg(id)}, {"TrnNumber", "100200300"},
                                     {"Total_Amount", total}, {"totaldiscount", 0}, {"Net_Amount", total + vat},
                                     {"Salestext", vat}, {"Save1", posted ? 1 : 0}});
    }
    void purchase(int id, const QDateTime& when, const QDateTime& entered, int type, double total, double vat,
                  bool posted = true)
    {
        f_->insertRow("Purchase_Main", {{"Purchase_Main_Id", id}, {"Date", when}, {"EntryDate", entered},
                                        {"VatType", type}, {"Suplier_Name", QString("Supplier %1").arg(id)},
                                        {"trn", "400500600"}, {"Total_Amount", total}, {"discount", 0},
                                        {"Net_Amount", total + vat}, {"salestax", vat}, {"Save1", posted ? 1 : 0}});
    }

    QList<qint64> refs(Dataset& ds, const QString& key)
    {
        QList<qint64> out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << ds.valueAt(r, key).toLongLong();
        std::sort(out.begin(), out.end());
        return out;
    }

    static QString keyOf(VatKind kind)
    {
        switch (kind) {
        case VatKind::Purchase:
        case VatKind::PurchaseOutOfScope: return "Purchase_Main_Id";
        case VatKind::SalesReturn: return "Sales_Main_Return_ID";
        case VatKind::PurchaseReturn: return "Purchase_Main_Return_Id";
        case VatKind::Expenses: return "id";
        default: return "Sales_Main_Id";
        }
    }

    QStringList summaryRows(Dataset& ds)
    {
        QStringList rows;
        for (int r = 0; r < ds.recordCount(); ++r)
            rows << QString("%1|%2|%3").arg(ds.valueAt(r, "Description").toString(),
                                             ds.valueAt(r, "Dr").toString(), ds.valueAt(r, "Cr").toString());
        return rows;
    }

private slots:
    void initTestCase()
    {
        f_ = std::make_unique<ReportFixture>(backend_);
        sale(1, at(3, 1, 8), 0, 100, 5);
        sale(2, at(3, 31, 23, 30), 1, 200, 0);
        sale(3, at(3, 15), 2, 50, 0);
        sale(4, at(2, 28, 23, 59), 0, 140, 7);
        sale(5, at(4, 1, 0, 0), 0, 180, 9);
        sale(6, at(3, 12), 0, 0, 0);
        sale(7, at(3, 13), 0, 80, 0);
        purchase(1, at(3, 10), at(4, 2), 0, 300, 15);
        purchase(2, at(2, 20), at(3, 5), 0, 200, 10);
        purchase(3, at(3, 20), at(3, 20), 1, 60, 0);
        purchase(4, at(3, 21), at(3, 21), 0, 0, 0);
        purchase(5, at(4, 3), at(3, 25), 1, 40, 0);
        sale(8, at(3, 14), 0, 220185000000386.0, 11009250000019.30, false);
        sale(9, at(3, 16), 0, 0, 0, false);
        purchase(6, at(3, 11), at(3, 11), 0, 400, 20, false);
        purchase(7, at(3, 12), at(3, 12), 1, 70, 0, false);
        for (const auto& [id, when, vat, posted] : {std::tuple{1, at(3, 5), 2.0, true}, {2, at(4, 5), 3.0, true},
                                                    {3, at(3, 6), 8.0, false}})
            f_->insertRow("Sales_Main_Return", {{"Sales_Main_Return_ID", id}, {"Date", when},
                                                {"Costumer_Name", QString("Customer %1").arg(id)},
                                                {"Total_Amount", vat * 20}, {"deduction", 0}, {"netamount", vat * 21},
                                                {"taxt", vat}, {"Save1", posted ? 1 : 0}});
        for (const auto& [id, vat, posted] : {std::tuple{1, 1.5, true}, {2, 9.0, false}})
            f_->insertRow("Purchase_Main_Return", {{"Purchase_Main_Return_Id", id}, {"Date", at(3, 31, 18)},
                                                   {"Suplier_Name", "Supplier 1"}, {"Total_Amount", vat * 20},
                                                   {"deduction", 0}, {"netamount", vat * 21}, {"Tax", vat},
                                                   {"Save1", posted ? 1 : 0}});
        for (const auto& [session, amount, posted] : {std::tuple{1, 4.0, true}, {2, 100.0, false}}) {
            f_->insertRow("Vat_Expen_Main", {{"RefID", session}, {"DateFrom", QDate(2026, 3, 1)},
                                             {"DateTo", QDate(2026, 3, 31)}, {"VatAmount", amount},
                                             {"save1", posted ? 1 : 0}});
            f_->insertRow("VAT_Expencess", {{"date", at(3, 18)}, {"description", "Shop rent"}, {"supliername", "Landlord"},
                                            {"trn", "700800900"}, {"docref", QString("INV-%1").arg(8 + session)},
                                            {"amount", amount}, {"Vat_Exp_ManId", session}});
        }
        f_->insertRow("Vat_Sales_Eexpot", {{"Date", QDate(2026, 3, 8)}, {"description", "Export"}, {"Amount", 6}});
    }

    void cleanupTestCase() { f_.reset(); }

    // Which documents each kind lists for March, for each output and with
    // and without "Entry Date".
    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("output");
        QTest::addColumn<bool>("entryDate");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        const int P = int(VatOutput::Print), E = int(VatOutput::Export), A = int(VatOutput::ExportAll);
        QTest::newRow("sales: every kind of invoice in the period") << int(VatKind::Sales) << P << false << L{1, 2, 3, 6, 7};
        QTest::newRow("out of scope: NonTaxInv 2 only") << int(VatKind::SalesOutOfScope) << P << false << L{3};
        QTest::newRow("zero rated: a total and no VAT, whatever NonTaxInv")
            << int(VatKind::ZeroRated) << P << false << L{2, 3, 7};
        QTest::newRow("zero rated in the export too") << int(VatKind::ZeroRated) << A << false << L{2, 3, 7};
        QTest::newRow("sales returns") << int(VatKind::SalesReturn) << P << false << L{1};
        QTest::newRow("purchase returns, late on the last day") << int(VatKind::PurchaseReturn) << P << false << L{1};
        QTest::newRow("VAT payments") << int(VatKind::Expenses) << P << false << L{1};
        for (const auto& [output, name] : {std::pair{P, "print"}, {E, "export"}, {A, "export all"}}) {
            const bool all = output == A;
            QTest::addRow("purchase, %s, by date", name)
                << int(VatKind::Purchase) << output << false << (all ? L{1} : L{1, 4});
            QTest::addRow("purchase, %s, by entry date", name)
                << int(VatKind::Purchase) << output << true << (all ? L{2} : L{2, 4});
            QTest::addRow("purchase out of scope, %s, by date", name)
                << int(VatKind::PurchaseOutOfScope) << output << false << L{3};
            QTest::addRow("purchase out of scope, %s, by entry date", name)
                << int(VatKind::PurchaseOutOfScope) << output << true << L{3, 5};
        }
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(int, output);
        QFETCH(bool, entryDate);
        QFETCH(QList<qint64>, expected);
        VatReports vat(f_->db());
        Dataset& ds = vat.select(VatKind(kind), VatOutput(output), march, entryDate);
        QCOMPARE(refs(ds, keyOf(VatKind(kind))), expected);
    }

    // The same days give the same rows whatever the workstation's locale:
    // first and last day of a month, across a month's end, days above and
    // below 12, and a from-day after the to-day.
    void periodsUnderLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<qint64>>("expected");
        using L = QList<qint64>;
        for (const char* loc : {"en_US", "en_GB", "de_DE", "C"}) {
            QTest::addRow("%s first day", loc) << loc << QDate(2026, 3, 1) << QDate(2026, 3, 1) << L{1};
            QTest::addRow("%s last day, late", loc) << loc << QDate(2026, 3, 31) << QDate(2026, 3, 31) << L{2};
            QTest::addRow("%s across February's end", loc) << loc << QDate(2026, 2, 28) << QDate(2026, 3, 1) << L{1, 4};
            QTest::addRow("%s across March's end", loc) << loc << QDate(2026, 3, 31) << QDate(2026, 4, 1) << L{2, 5};
            QTest::addRow("%s days 12 to 13", loc) << loc << QDate(2026, 3, 12) << QDate(2026, 3, 13) << L{6, 7};
            QTest::addRow("%s from after to", loc) << loc << QDate(2026, 3, 31) << QDate(2026, 3, 1) << L{};
        }
    }
    void periodsUnderLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<qint64>, expected);
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        VatReports vat(f_->db());
        Dataset& ds = vat.select(VatKind::Sales, VatOutput::Print, {from, to}, false);
        const QList<qint64> got = refs(ds, "Sales_Main_Id");
        QLocale::setDefault(before);
        QCOMPARE(got, expected);
    }

    // Six rows in their order, each on its side; a table without rows in the
    // period gives 0; the report's balance runs down to the net.
    void summary()
    {
        VatReports vat(f_->db());
        Dataset& ds = vat.summary(march);
        QCOMPARE(summaryRows(ds), (QStringList{"Sales - Total VAT Recived||5", "Sales Export Vat|6|",
                                               "Purchase - Total VAT Paid|15|", "Sales Return - Total VAT Returned|2|",
                                               "Purchase Return - Total VAT Recived||1.5", "Expenses - Total VAT Paid|4|"}));
        Dataset& empty = vat.summary({QDate(2025, 1, 1), QDate(2025, 1, 31)});
        QCOMPARE(summaryRows(empty), (QStringList{"Sales - Total VAT Recived||0", "Sales Export Vat|0|",
                                                  "Purchase - Total VAT Paid|0|", "Sales Return - Total VAT Returned|0|",
                                                  "Purchase Return - Total VAT Recived||0", "Expenses - Total VAT Paid|0|"}));
        // Run twice in a row: only the second run's rows remain, in the table too.
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt(), 6);
    }

    // Two workstations build the summary for different periods at once: each
    // reads only its own six rows, whichever refilled last.
    void twoWorkstationsAtOnce()
    {
        std::unique_ptr<Connection> other = f_->database().connect("second");
        other->catalog() = Schema::business();
        const int before = f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt();
        VatReports here(f_->db());
        VatReports there(*other);
        Dataset& mine = here.summary(march);
        Dataset& theirs = there.summary({QDate(2026, 4, 1), QDate(2026, 4, 30)});
        mine.refresh();
        QCOMPARE(summaryRows(mine).first(), QString("Sales - Total VAT Recived||5"));
        QCOMPARE(summaryRows(mine).size(), 6);
        QCOMPARE(summaryRows(theirs).first(), QString("Sales - Total VAT Recived||9"));
        QCOMPARE(summaryRows(theirs).size(), 6);
        // A second run here replaces only this workstation's rows.
        here.summary(march);
        theirs.refresh();
        QCOMPARE(summaryRows(theirs).size(), 6);
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt(), before + 12);
    }

    // A failure part-way through a refill keeps the last run's rows.
    void refillFailureKeepsLastRun()
    {
        VatReports vat(f_->db());
        vat.summary(march);
        const int before = f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt();
        f_->db().failNthWrite(4);
        QVERIFY_THROWS_EXCEPTION(DbError, vat.summary({QDate(2026, 4, 1), QDate(2026, 4, 30)}));
        f_->db().failNthWrite(0);
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt(), before);
    }

    // What a workstation's own work table does instead: emptied whole.
    void workstationTableEmptiedWhole()
    {
        Connection& ws = f_->dm().CompanyADO;
        WorkTable graph(ws, "GharphData");
        QVERIFY(!graph.shared());
        for (int run = 0; run < 2; ++run)
            graph.refill([&](const WorkTable::Append& append) {
                for (int m = 1; m <= 3; ++m)
                    append({{"ID", m}, {"Amount1", 100.0 * m + run}});
            });
        QCOMPARE(ws.scalar(ws.dialect().expandNames("SELECT COUNT(*) FROM {GharphData}")).toInt(), 3);
        QCOMPARE(ws.scalar(ws.dialect().expandNames("SELECT SUM({Amount1}) FROM {GharphData}")).toDouble(), 603.0);
    }

    // Rows given by column order go in by the batch: every row once, in
    // order, around a batch's size; a row of the wrong width or a failing
    // write keeps the last run's rows.
    void rowsByColumnOrder_data()
    {
        QTest::addColumn<int>("rows");
        for (int n : {0, 1, 246, 247, 248, 1000})  // 247 rows of four values a batch
            QTest::newRow(qPrintable(QString::number(n))) << n;
    }

    void rowsByColumnOrder()
    {
        QFETCH(int, rows);
        Connection& ws = f_->dm().CompanyADO;
        const auto read = [&ws](const char* sql) { return ws.scalar(ws.dialect().expandNames(QString::fromLatin1(sql))); };
        WorkTable graph(ws, "GharphData");
        const QStringList columns{"ID", "Name1", "Amount1", "Amount2"};
        graph.refill(columns, [&](const WorkTable::AppendValues& append) {
            for (int i = 1; i <= rows; ++i)
                append({i, QString("row %1").arg(i), i * 0.5, i % 2 ? QVariant() : QVariant(i)});
        });
        QCOMPARE(read("SELECT COUNT(*) FROM {GharphData}").toInt(), rows);
        QCOMPARE(read("SELECT COUNT(*) FROM {GharphData} WHERE {Name1} = 'row ' || {ID} AND {Amount1} = {ID} * 0.5").toInt(), rows);
        QCOMPARE(read("SELECT COUNT(*) FROM {GharphData} WHERE {Amount2} IS NULL").toInt(), (rows + 1) / 2);

        QVERIFY_THROWS_EXCEPTION(DbError, graph.refill(columns, [](const WorkTable::AppendValues& append) {
            append({1, "short"});
        }));
        ws.failNthWrite(3);
        QVERIFY_THROWS_EXCEPTION(DbError, graph.refill(columns, [](const WorkTable::AppendValues& append) {
            for (int i = 1; i <= 600; ++i)
                append({i, "x", 1.0, 1});
        }));
        ws.failNthWrite(0);
        QCOMPARE(read("SELECT COUNT(*) FROM {GharphData}").toInt(), rows);
    }

    void printedReports()
    {
        VatReports vat(f_->db());
        comparePrinted(vat.report(VatKind::Sales, march, false), "vat-sales.txt");
        comparePrinted(vat.report(VatKind::Summary, march, false), "vat-summary.txt");
    }

    // The kind label follows the kind printed, never the one before.
    void kindLabels()
    {
        VatReports vat(f_->db());
        QCOMPARE(vat.description(VatKind::SalesOutOfScope).kindLabel, QString("Out of Scoup"));
        QCOMPARE(vat.description(VatKind::Sales).kindLabel, QString("All"));
        QCOMPARE(vat.description(VatKind::ZeroRated).kindLabel, QString("Zero Rated"));
    }

    // The workbook as another program reads it: the sheet's name, the
    // heading, the captions, typed numbers and dates, the totals.
    void exportedWorkbook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("vat.xlsx");
        VatReports vat(f_->db());
        QVERIFY(vat.exportSheet(VatKind::Purchase, march, true, path));
        const QList<QStringList> expected{
            {"Purchase"},
            {"s:Harbour Trading"},
            {"s:VAT Report - Purchase"},
            {"s:From: 01/03/2026   To: 31/03/2026"},
            {},
            {"s:S/No", "s:Ref #", "s:Date", "s:Supplier Name", "s:TRN", "s:Total", "s:Disc", "s:Net Amount", "s:Tax"},
            {"n:1", "n:2", "d:2026-02-20 10:00:00", "s:Supplier 2", "s:400500600", "n:200", "n:0", "n:210", "n:10"},
            {"n:2", "n:4", "d:2026-03-21 10:00:00", "s:Supplier 4", "s:400500600", "n:0", "n:0", "n:0", "n:0"},
            {"s:Total", "", "", "", "", "n:200", "n:0", "n:210", "n:10"}};
        QCOMPARE(sheetCells(path), expected);
        QVERIFY(!vat.exportSheet(VatKind::Expenses, march, false, path + "x"));
        QVERIFY(!vat.exportSheet(VatKind::Summary, march, false, path + "x"));
        QVERIFY(!QFile::exists(path + "x"));
    }

    void exportAll()
    {
        QTemporaryDir dir;
        VatReports vat(f_->db());
        QList<int> steps;
        vat.exportAll(march, false, dir.path(), [&](int p) { steps << p; });
        QCOMPARE(steps, (QList<int>{30, 50, 70, 80, 90, 100}));
        QStringList files = QDir(dir.path()).entryList(QDir::Files, QDir::Name);
        QCOMPARE(files, (QStringList{"Purchase Return.xls", "Purchase.xls", "Purchaseoutofscoup.xls", "Sales Return.xls",
                                     "Sales Zero Rated.xls", "Sales.xlsx", "SalesOutofScoup.xls"}));
        // The workbooks hold the shop's figures: readable by their owner only.
        QVERIFY(!(QFile::permissions(dir.filePath("Sales.xlsx")) & (QFileDevice::ReadGroup | QFileDevice::ReadOther)));
        // The purchase workbook leaves out the purchase without a total.
        // Written as the workbooks of today's Excel whatever the name says;
        // the reader goes by the name, so it gets one it accepts.
        QVERIFY(QFile::copy(dir.filePath("Purchase.xls"), dir.filePath("Purchase-read.xlsx")));
        const QList<QStringList> purchase = sheetCells(dir.filePath("Purchase-read.xlsx"));
        QVERIFY(!purchase.isEmpty());
        QCOMPARE(purchase.first(), QStringList{"Purchase"});
        QCOMPARE(purchase.size(), 1 + 5 + 1 + 1);
        QCOMPARE(purchase.at(6).at(1), QString("n:1"));
    }

    void exportAllWithoutFolderStops()
    {
        QTemporaryDir dir;
        VatReports vat(f_->db());
        QList<int> steps;
        try {
            vat.exportAll(march, false, dir.filePath("vat"), [&](int p) { steps << p; });
            QFAIL("exported into a missing folder");
        } catch (const ReportError& e) {
            QCOMPARE(e.message(), QString("The folder \"%1\" does not exist. Create it, then export again.")
                                      .arg(dir.filePath("vat")));
        }
        QVERIFY(steps.isEmpty());
    }

    // Export periods: the first runs today to today, each next one starts
    // the day after the last one ended and leaves its end to the user; an
    // entry's amount becomes its period's total.
    void exportPeriods()
    {
        DataModule& dm = f_->dm();
        VatSalesExport::open(dm);
        QVERIFY(dm.VatSalExp_Main.isEmpty());
        VatSalesExport::newSession(dm);
        QCOMPARE(dm.VatSalExp_Main.field("DateFrom").asDate(), QDate::currentDate());
        QCOMPARE(dm.VatSalExp_Main.field("DateTo").asDate(), QDate::currentDate());

        dm.VatSalExp_Main.edit();
        dm.VatSalExp_Main.field("DateFrom").setValue(QDate(2026, 1, 1));
        dm.VatSalExp_Main.field("DateTo").setValue(QDate(2026, 3, 31));
        VatSalesExport::newSession(dm);  // stores the pending change first
        QCOMPARE(dm.VatSalExp_Main.recordCount(), 2);
        QCOMPARE(dm.VatSalExp_Main.field("DateFrom").asDate(), QDate(2026, 4, 1));
        QVERIFY(dm.VatSalExp_Main.field("DateTo").isNull());

        VatSalesExport::addEntry(dm);
        Dataset& entries = dm.Vat_Sales_Export;
        QCOMPARE(entries.field("Date").asDate(), QDate::currentDate());
        QCOMPARE(entries.field("SessionMainID").value(), dm.VatSalExp_Main.field("IdRef").value());
        entries.edit();
        entries.field("Amount").setValue(12.5);
        entries.post();
        QCOMPARE(dm.VatSalExp_Main.field("VatAmout").asDouble(), 12.5);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestVatReports)
#include "tst_vatreports.moc"
