/*
 * Checks the supplier statement and the all-suppliers balance list against a small ledger worked
 * out by hand. The ledger is inserted once into a fixture database before the first test, and the
 * tests add no rows of their own, so they do not depend on each other's order. Each test makes its
 * own SupplierStatements on the fixture's connection, chooses a supplier where the report is about
 * one, then compares opening balances, printed lines or the cells read back from a workbook.
 */
#include "datamodule.h"
#include "dberror.h"
#include "reportfixture.h"
#include "supplierstatements.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

// Suppliers and their ledger worked out by hand, for March 2026.
//
// 1 Acme, opening credit 100, foreign opening credit 50 (USD), net 1:
//   before: DR 30 (20 Feb), CR 50 (25 Feb; foreign DR 10)    -> opening 120, foreign 40
//   March:  CR 200 (1 Mar 00:00; foreign CR 100), DR 80 (15 Mar; foreign DR 40),
//           CR 10 (31 Mar 23:30); after: DR 999 (1 Apr)
//           -> balances 320, 240, 250; foreign 140, 100, 100
// 2 Bolt, net 0.5; 3 Crane, opening credit 70 and debit 20, no rows, net -0.99
// 4 Delta, net -2000, uncleared cheques 300 and 200 (one cleared 1000, one a
//   customer's under the same number) -> total balance -1500
using namespace ReportShop;

class TestSupplierStatements : public QObject {
    Q_OBJECT
public:
    explicit TestSupplierStatements(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Exists only between initTestCase and cleanupTestCase; helpers and tests use it without
    // checking.
    std::unique_ptr<ReportFixture> f_;

    // The net balance is stored as given and not worked out from the entries: Acme has 1 here
    // while its ledger ends at 250. A report reading the wrong one of the two therefore shows a
    // different figure.
    void supplier(int id, const QString& name, double net, double openDr = 0, double openCr = 0, double fOpenCr = 0)
    {
        f_->insertRow("Supliers", {{"Suplier_id", id}, {"Suplier_name", name}, {"netbalance", net},
                                   {"Start_balance_dr", openDr}, {"Start_balance_cr", openCr},
                                   {"Start_balance_Forgendr", 0}, {"Start_balance_ForgenCr", fOpenCr},
                                   {"currencyname", "USD"}, {"dr", 0}, {"cr", 0}});
    }
    // Local and foreign amounts are independent. The 25 February row is a local credit of 50 but a
    // foreign debit of 10, so mixed-up columns change the opening balance.
    void entry(int supplier, const QDateTime& when, const QString& text, int ref, double dr, double cr,
               double fdr = 0, double fcr = 0)
    {
        f_->insertRow("Purchase_Transection", {{"Suplier_id", supplier}, {"Date", when}, {"Description", text},
                                               {"Refno", ref}, {"DR", dr}, {"CR", cr}, {"ForgenDr", fdr},
                                               {"ForgenCr", fcr}});
    }
    // Suppliers and customers share the id column, so the party text is needed to tell them apart.
    void cheque(const QString& party, int id, double amount, int cleared)
    {
        f_->insertRow("CheckTranDetails",
                      {{"cutsup", party}, {"cutsupid", id}, {"AmountPaid", amount}, {"Save1", cleared}});
    }

private slots:
    void initTestCase()
    {
        f_ = std::make_unique<ReportFixture>(backend_);
        supplier(1, "Acme", 1, 0, 100, 50);
        supplier(2, "Bolt", 0.5);
        supplier(3, "Crane", -0.99, 20, 70);
        supplier(4, "Delta", -2000);
        entry(1, at(2, 20), "Payment", 1, 30, 0);
        entry(1, at(2, 25), "Invoice", 5, 0, 50, 10, 0);
        // This row and the next two dated entries test the period's edges. An end at midnight on
        // 31 March would lose the 23:30 row, and an end that included 1 April 00:00 would let in
        // the debit of 999.
        entry(1, at(3, 1, 0, 0), "Invoice", 7, 0, 200, 0, 100);
        entry(1, at(3, 15), "Payment", 3, 80, 0, 40, 0);
        entry(1, at(3, 31, 23, 30), "Invoice", 8, 0, 10);
        entry(1, at(4, 1, 0, 0), "Payment", 9, 999, 0);
        // Only the first two count: 300 + 200 = 500. Counting the cleared one would give 1500, the
        // customer's 1200.
        cheque("Sup", 4, 300, 0);
        cheque("Sup", 4, 200, 0);
        cheque("Sup", 4, 1000, 1);
        cheque("Cus", 4, 700, 0);
    }
    void cleanupTestCase() { f_.reset(); }

    // Opening credit less opening debit, plus credits less debits of the rows before the from-day.
    void openingBalance_data()
    {
        QTest::addColumn<int>("supplier");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<double>("expected");
        QTest::newRow("credits less debits") << 1 << QDate(2026, 3, 1) << false << 120.0;
        QTest::newRow("foreign") << 1 << QDate(2026, 3, 1) << true << 40.0;
        // A day later, the credit of 200 on 1 March falls before the period: 120 + 200 = 320.
        QTest::newRow("the from-day's rows are the period's") << 1 << QDate(2026, 3, 2) << false << 320.0;
        // With no rows to sum, the opening figures must still come through: 70 - 20 = 50.
        QTest::newRow("no rows before") << 3 << QDate(2026, 3, 1) << false << 50.0;
    }
    void openingBalance()
    {
        QFETCH(int, supplier);
        QFETCH(QDate, from);
        QFETCH(bool, foreign);
        QFETCH(double, expected);
        SupplierStatements st(f_->db());
        st.chooseSupplier(supplier);
        QCOMPARE(st.openingBalance({from, march.to}, foreign), expected);
    }

    // The same days give the same rows whatever the workstation's locale;
    // the balance runs on from the opening, as printed.
    void statementUnderLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<QStringList>("rows");
        // Amounts of 0 print blank, as the masks say.
        const QStringList local{"01/03/2026 Invoice 7 200 320", "15/03/2026 Payment 3 80 240",
                                "31/03/2026 Invoice 8 10 250"};
        // Invoice 8 has no foreign amount, so the 100 in the last line is the unchanged balance.
        const QStringList foreign{"01/03/2026 Invoice 7 100 140", "15/03/2026 Payment 3 40 100",
                                  "31/03/2026 Invoice 8 100"};
        for (const char* locale : {"en_US", "en_GB", "de_DE", "C"}) {
            QTest::newRow(QByteArray(locale) + " local") << locale << false << local;
            QTest::newRow(QByteArray(locale) + " foreign") << locale << true << foreign;
        }
    }
    void statementUnderLocales()
    {
        QFETCH(QString, locale);
        QFETCH(bool, foreign);
        QFETCH(QStringList, rows);
        // Takes the current default locale, so it must come before setDefault.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        SupplierStatements st(f_->db());
        st.chooseSupplier(1);
        QStringList got = printedLines(st.report(ask(SupplierStatements::BySupplier, {foreign, false})));
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the locale set for later tests.
        QLocale::setDefault(before);
        // Keeps the ledger rows only: a date, then a description starting with a capital. An entry
        // with lower-case text would be dropped here.
        got.removeIf([](const QString& l) { return !QRegularExpression("^\\d\\d/\\d\\d/\\d{4} [A-Z]").match(l).hasMatch(); });
        QCOMPARE(got, rows);
    }

    // The statement is the chosen supplier's whatever the shared supplier
    // list stands on; without a choice nothing is printed.
    void chosenSupplier()
    {
        SupplierStatements st(f_->db());
        QVERIFY_THROWS_EXCEPTION(DbError, st.report(ask(0)));
        f_->dm().Supliers.close();
        f_->dm().Supliers.open();
        st.chooseSupplier(3);
        st.report(ask(0));
        // Crane has no entries, so 50 is its opening 70 - 20, not the stored net of -0.99.
        QCOMPARE(st.describe(ask(0)).kindLabel, QString("Supplier: Crane   Balance: 50"));
        QCOMPARE(st.suppliers().size(), 4);
        QCOMPARE(st.suppliers().first().second, QString("Acme"));
    }

    void allSuppliers_data()
    {
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QList<QStringList>>("rows");
        QTest::addColumn<QString>("total");  // the printed line, cheques and total balances summed too
        // Whole amounts, 0 blank, as the masks say.
        const QStringList acme{"1", "Acme", "", "100", "", "", "1", "", "1"};
        const QStringList delta{"4", "Delta", "", "", "", "", "-2,000", "500", "-1,500"};
        // Bolt at 0.5 and Crane at -0.99 are left out as zero balances, while Acme at exactly 1
        // stays.
        QTest::newRow("balances only") << false << QList<QStringList>{acme, delta} << "Total 100 -1,999 500 -1,499";
        // Bolt's 0.5 prints as 1 and Crane's -0.99 as -1. The exact net sum is 1 + 0.5 - 0.99 -
        // 2000 = -1999.49, printed as -1,999; with 500 of cheques it is -1499.49, printed as
        // -1,499.
        QTest::newRow("show zero balances")
            << true
            << QList<QStringList>{acme, {"2", "Bolt", "", "", "", "", "1", "", "1"},
                                  {"3", "Crane", "20", "70", "", "", "-1", "", "-1"}, delta}
            << "Total 20 170 -1,999 500 -1,499";
    }
    void allSuppliers()
    {
        QFETCH(bool, showZero);
        QFETCH(QList<QStringList>, rows);
        QFETCH(QString, total);
        // No supplier is chosen, as this kind needs none.
        SupplierStatements st(f_->db());
        const Report report = st.report(ask(SupplierStatements::AllSuppliers, {false, showZero}));
        QCOMPARE(printedRows(report), rows);
        const QStringList lines = printedLines(report);
        QVERIFY2(lines.contains(total), qPrintable(lines.join('\n')));
    }

    void printedStatement()
    {
        SupplierStatements st(f_->db());
        st.chooseSupplier(1);
        comparePrinted(st.report(ask(0)), "supplierstatement.txt");
    }

    // The workbook's balances run on as the printed ones do.
    void exportedStatement()
    {
        SupplierStatements st(f_->db());
        st.chooseSupplier(1);
        QTemporaryDir dir;
        const QString path = dir.filePath("statement.xlsx");
        QVERIFY(st.exportSheet(ask(SupplierStatements::BySupplier), path));
        QStringList balances;
        // Skips the sheet's name and the rows above the ledger. value() gives an empty string for
        // a short row, so the last, empty entry is the row below the ledger, which has no running
        // balance.
        for (const QStringList& row : sheetCells(path).mid(7))
            balances << row.value(5);
        QCOMPARE(balances, (QStringList{"n:320", "n:240", "n:250", ""}));
    }

    void exportedBalances()
    {
        SupplierStatements st(f_->db());
        QTemporaryDir dir;
        const QString path = dir.filePath("suppliers.xlsx");
        QVERIFY(st.exportSheet(ask(SupplierStatements::AllSuppliers), path));
        const QList<QStringList> cells = sheetCells(path);
        // The first list is the sheet's name; in the others "n:" marks a number and "s:" a text.
        // Zeros are written as numbers here, though the printed list leaves them blank.
        const QList<QStringList> expected{
            {"Suppliers"},
            {"s:Harbour Trading"},
            {"s:Suppliers Transaction Total"},
            {},
            {"s:Id", "s:Suppliers", "s:Opening Dr", "s:Opening Cr", "s:Dr", "s:Cr", "s:Balance", "s:Cheque",
             "s:Total Balance"},
            {"n:1", "s:Acme", "n:0", "n:100", "n:0", "n:0", "n:1", "n:0", "n:1"},
            {"n:4", "s:Delta", "n:0", "n:0", "n:0", "n:0", "n:-2000", "n:500", "n:-1500"},
            {"s:Total", "", "n:0", "n:100", "n:0", "n:0", "n:-1999", "n:500", "n:-1499"}};
        QCOMPARE(cells, expected);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSupplierStatements)
#include "tst_supplierstatements.moc"
