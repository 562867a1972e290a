/*
 * Runs cost centre code against a real database: adding centres, filtering them by typed text,
 * tagging documents with a centre, and building and printing a centre's report. Rows are mostly
 * inserted straight through the fixture, so a test reopens the shared datasets and locates its
 * record before calling apply, which works on the current record. Results are then read back with
 * plain SQL, so that what is checked is the stored row and not just what a dataset shows. The
 * report tests share one set of rows whose figures are small enough to work out by hand.
 */
#include "corefixture.h"
#include "costcentreprint.h"
#include "costcentres.h"
#include "datamodule.h"
#include "dberror.h"
#include "postedguard.h"
#include "readback.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestCostCentres : public QObject {
    Q_OBJECT
public:
    explicit TestCostCentres(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Null outside the span between init and cleanup, so dm() and value() can be called only from
    // a running test or its helpers.
    std::unique_ptr<CoreFixture> f_;

    DataModule& dm() { return f_->dm(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }

    // A purchase invoice with two lines, current in the shared datasets.
    qint64 enterPurchase(int saved = 0)
    {
        // The argument goes into Save1: 0 leaves the invoice open, 1 makes it the posted invoice
        // that apply has to refuse. The header starts with centre 0 and the name "Non", so a later
        // "Site B" can only have come from apply.
        const qint64 id = f_->insertRow(QStringLiteral("Purchase_Main"), {{QStringLiteral("Save1"), saved},
                                                                          {QStringLiteral("CostCenterID"), 0},
                                                                          {QStringLiteral("CostCEnterName"), QStringLiteral("Non")}});
        // The lines get no CostCenterID at all. The refusal test relies on this: it counts lines
        // where the column is still NULL.
        for (int i = 0; i < 2; ++i)
            f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("Purchase_Main_ID"), id},
                                                              {QStringLiteral("barcode"), QStringLiteral("A%1").arg(i)}});
        // The rows were inserted behind the dataset's back, so it is reopened to read them. The
        // locate matters once a test has entered a second invoice, since the new one must be
        // current when apply runs.
        dm().Purchase_Main.close();
        dm().Purchase_Main.open();
        dm().Purchase_Main.locate(QStringLiteral("Purchase_Main_Id"), id);
        dm().Purchases.open();
        return id;
    }

    // One purchase line of 10 at 5, 4 sold for 40, 1 returned by the
    // customer for 10, 2 sent back to the supplier for 10; expenses from a
    // payment and a journal voucher, not from a receipt or the invoice.
    qint64 reportFixture()
    {
        // No row is added to the CostCenter table for this id; the report is expected to work from
        // the id stored on the lines alone.
        const qint64 c = 3;
        f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                          {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("ITEM A1")},
                                                          {QStringLiteral("Qty"), 10.0}, {QStringLiteral("Unit_Prince"), 5.0},
                                                          {QStringLiteral("T_Prince"), 50.0}, {QStringLiteral("CostCenterID"), c}});
        // Same barcode under centre 4. If the report matched on barcode without the centre, these
        // 99 pieces would show up in the expected quantity of 10.00.
        f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                          {QStringLiteral("Qty"), 99.0}, {QStringLiteral("CostCenterID"), c + 1}});
        // The barcode is in lower case here and in upper case on the purchase line. The expected
        // sale quantity of 4.00 holds only if the two are matched regardless of case.
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QStringLiteral("a1")}, {QStringLiteral("Qty"), 4.0},
                                                       {QStringLiteral("T_Prince"), 40.0}, {QStringLiteral("CostCenterID"), c}});
        f_->insertRow(QStringLiteral("Sales_Detial_Return"), {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("Qty"), 1.0},
                                                              {QStringLiteral("T_Prince"), 10.0}, {QStringLiteral("CostCenterID"), c}});
        f_->insertRow(QStringLiteral("Purchase_Detial_Return"), {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("Qty"), 2.0},
                                                                 {QStringLiteral("T_Prince"), 10.0}, {QStringLiteral("CostCenterId"), c}});
        const qint64 rent = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Rent")}});
        // Five ledger rows of 6.00 that differ only in type. The report expects two expense rows
        // and a total of 12.00, for PV and JV, so the lower-case "pv" must be left out as well:
        // unlike barcodes, types are matched by exact case.
        for (const char* type : {"PV", "JV", "RV", "PI", "pv"})
            f_->insertRow(QStringLiteral("Transection"), {{QStringLiteral("Sub_Account"), rent}, {QStringLiteral("DR"), 6.0},
                                                          {QStringLiteral("Description"), QStringLiteral("March")},
                                                          {QStringLiteral("Refno"), 12}, {QStringLiteral("CostCenterID"), c},
                                                          {QStringLiteral("Tran_Type"), QString::fromLatin1(type)}});

        return c;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    // Qt Test calls this before every test function and every data row, so ids, counts and dataset
    // state do not carry over from one to the next.
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup() { f_.reset(); }

    void addAndSearch()
    {
        const qint64 a = CostCentres::add(f_->db(), QStringLiteral("O'Brien site"));
        CostCentres::add(f_->db(), QStringLiteral("50% off"));
        // A null name still creates a row. It counts towards the 3 below and is among the rows
        // that the empty search text has to show.
        CostCentres::add(f_->db(), QString());
        QVERIFY(a > 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {CostCenter}")).toInt(), 3);

        Dataset& centres = dm().CostCenter;
        centres.close();
        centres.open();
        // Typed text is matched as a literal part of the name, in any case. "%" finds only "50%
        // off" and not all three rows, "SITE" finds "O'Brien site", and the quote in "'; drop"
        // must neither break the filter nor match anything.
        const QList<std::pair<QString, int>> cases{{"O'Brien", 1}, {"50%", 1}, {"%", 1}, {"a*b", 0}, {"[x", 0},
                                                   {"'; drop", 0}, {"", 3}, {"SITE", 1}};
        for (const auto& [typed, rows] : cases) {
            centres.setFilter(CostCentres::nameFilter(typed));
            centres.setFiltered(true);
            QVERIFY2(centres.recordCount() == rows, qPrintable(typed));
        }
    }

    // "Pur" tags the invoice and every line; a posted invoice is refused.
    void purchaseInvoiceTagged()
    {
        const qint64 id = enterPurchase();
        const CostCentres::Centre centre{CostCentres::add(f_->db(), QStringLiteral("Site B")), QStringLiteral("Site B")};
        QCOMPARE(CostCentres::apply(dm(), QStringLiteral("Pur"), centre), CostCentres::Applied::Written);
        QCOMPARE(value(QStringLiteral("SELECT {CostCEnterName} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toString(),
                 QStringLiteral("Site B"));
        // Counts over the whole table, which holds just this invoice's two lines at this point;
        // the posted invoice is entered later for that reason.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Detial} WHERE {CostCenterID} = ? AND {CostCEnterName} = 'Site B'"),
                       {centre.id})
                     .toInt(),
                 2);
        // The open dataset has to show the new name without being reopened by the caller.
        QCOMPARE(dm().Purchase_Main.field(QStringLiteral("CostCEnterName")).asString(), QStringLiteral("Site B"));

        const qint64 posted = enterPurchase(1);
        QVERIFY_THROWS_EXCEPTION(DocumentPosted, CostCentres::apply(dm(), QStringLiteral("Pur"), centre));
        // Both lines still have no centre, which shows that the refusal comes before any line is
        // written.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ? AND {CostCenterID} IS NULL"),
                       {posted})
                     .toInt(),
                 2);
    }

    // Every other caller code tags the current record of its dataset; the
    // report takes the centre itself; other words do nothing.
    void callerCodes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("table");
        // The tables spell this column in two ways, CostCEnterName and CostCenterName, so each
        // data row names the one to read back.
        QTest::addColumn<QString>("nameColumn");
        QTest::addColumn<int>("applied");

        QTest::newRow("Paid") << "Paid" << "CashIsuuDetails" << "CostCEnterName" << int(CostCentres::Applied::Written);
        QTest::newRow("Sal") << "Sal" << "Sales_Detial" << "CostCEnterName" << int(CostCentres::Applied::Written);
        QTest::newRow("SR") << "SR" << "Sales_Detial_Return" << "CostCenterName" << int(CostCentres::Applied::Written);
        QTest::newRow("JV") << "JV" << "Daily_Transection" << "CostCEnterName" << int(CostCentres::Applied::Written);
        QTest::newRow("PurRet") << "PurRet" << "Purchase_Main_Return" << "CostCenterName" << int(CostCentres::Applied::Written);
        // An empty table name marks the codes that touch no record; for these the test checks the
        // returned value and stops.
        QTest::newRow("CostRep") << "CostRep" << "" << "" << int(CostCentres::Applied::Report);
        QTest::newRow("empty") << "" << "" << "" << int(CostCentres::Applied::None);
        // Lower-case "pur" is not the "Pur" of purchase invoices: codes are compared by exact
        // case.
        QTest::newRow("unknown word") << "pur" << "" << "" << int(CostCentres::Applied::None);
    }

    void callerCodes()
    {
        QFETCH(QString, code);
        QFETCH(QString, table);
        QFETCH(QString, nameColumn);
        QFETCH(int, applied);
        // No centre with id 7 is stored; apply is expected to write the id and name it is handed.
        const CostCentres::Centre centre{7, QStringLiteral("Site C")};
        if (table.isEmpty()) {
            QCOMPARE(int(CostCentres::apply(dm(), code, centre)), applied);
            return;
        }
        // A sales line without a barcode is dropped by its rule.
        QVariantMap row{{QStringLiteral("CostCenterID"), 0}};
        if (f_->db().table(table).column(QStringLiteral("barcode")))
            row.insert(QStringLiteral("barcode"), QStringLiteral("A1"));
        const qint64 key = f_->insertRow(table, row);
        Dataset* ds = nullptr;
        // Finds the shared dataset by the table it reads, because dataset and table names differ,
        // as with CashIssuDetails and CashIsuuDetails. The check after the loop stops the test if
        // none matches, before the pointer is used.
        for (Dataset* d : {&dm().CashIssuDetails, &dm().Sales_Details, &dm().S_Return_Details, &dm().Daily_Transection,
                           &dm().P_Main_Return})
            if (d->tableName().compare(table, Qt::CaseInsensitive) == 0)
                ds = d;
        QVERIFY(ds);
        // Shown as its screen shows it: the master-detail links are not the point here.
        ds->close();
        // Without a master, the row can be located although no parent document was entered for it.
        ds->setMaster(nullptr, QString(), QString());
        ds->open();
        QVERIFY(ds->locate(f_->db().table(table).key, key));
        QCOMPARE(int(CostCentres::apply(dm(), code, centre)), applied);
        const TableDef& t = f_->db().table(table);
        QCOMPARE(value(QStringLiteral("SELECT {%1} FROM {%2} WHERE {%3} = ?").arg(nameColumn, table, t.key), {key}).toString(),
                 QStringLiteral("Site C"));
        QCOMPARE(value(QStringLiteral("SELECT {CostCenterID} FROM {%1} WHERE {%2} = ?").arg(table, t.key), {key}).toInt(), 7);
    }

    void report()
    {
        const qint64 c = reportFixture();
        QStringList got;
        for (const CostCentres::ReportRow& r : CostCentres::report(f_->db(), c)) {
            QStringList cols = r.cols;
            // Clearing this column keeps the comparison independent of the machine's locale. It is
            // the eleventh of thirteen, whose heading is empty.
            cols[10].clear();  // the date, in the locale's format
            got << (r.kind + QLatin1Char('|') + cols.join(QLatin1Char('|')));
        }
        // Each string is the row's kind, H for the heading, T for totals and empty otherwise,
        // followed by its thirteen columns. In the "Total" row the net amount of 52.00 is the item
        // total of 40.00 plus the expenses of 12.00. The last two columns are the returns: 1.00
        // from the customer and 2 to the supplier.
        const QStringList expected{
            "H|Item Name|Qty|Price|Net Amount|Sale Qty|Sale Amount|Profit|Net Qty||Stock Value||Qty-R|Qty-R",
            // Amount 50 − 10; sales 40 − 10; net qty 10 − 4 + 1 − 2; profit (40 − 20) − (10 − 5);
            // stock value 5 × (10 − 4 + 1) − 10.
            "|ITEM A1|10.00|5.00|40.00|4.00|30.00|15.00|5.00||25.00||1.00|2",
            "|||||||||||||",
            "T|||Total |40.00|||||||||",
            "|Rent March Ref# 12|||6.00|||||||||",
            "|Rent March Ref# 12|||6.00|||||||||",
            "T|||Total Exp|12.00|||||||||",
            "|||||||||||||",
            "T|Total|10.00||52.00|4.00|30.00|15.00|5.00||25.00||1.00|2",
            "|||||||||||||",
            // 30 − (12 + 50)
            "T|Profit & Loss |-32.00|||||||||||",
        };
        QCOMPARE(got, expected);
    }

    // "Print": the rows as shown, under the centre's name, heading and
    // total rows among them.
    void printed()
    {
        const QList<CostCentres::ReportRow> rows = CostCentres::report(f_->db(), reportFixture());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("c.pdf"));
        // With no rows, printReport returns false and must not leave an empty file behind.
        QVERIFY(!CostCentres::printReport({}, QStringLiteral("Site C"), pdf));
        QVERIFY(!QFile::exists(pdf));
        QVERIFY(CostCentres::printReport(rows, QStringLiteral("Site C"), pdf));
        // The PDF is compared by its text lines, with a closing newline so the string has the
        // shape of a text file.
        const QString text = pdfLines(pdf).join(QLatin1Char('\n')) + QLatin1Char('\n');
        compareGolden(QStringLiteral(STORVANE_ACCOUNTS_GOLDEN_DIR), QStringLiteral("cost-centre-report.txt"), text);
    }

    void reportWithoutLines()
    {
        // The full report above has 11 rows. Without its one item row and two expense rows, 8
        // remain: heading, totals, blank rows and the profit line are there even for a centre
        // nothing refers to.
        QCOMPARE(CostCentres::report(f_->db(), 99).size(), 8);
    }
};

// The .moc file is included after the class because a Q_OBJECT class defined in a .cpp needs its
// generated code compiled in the same unit.
STORVANE_TEST_MAIN_BACKENDS(TestCostCentres)
#include "tst_costcentres.moc"
