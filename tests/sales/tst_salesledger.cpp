#include "ledger.h"
#include "salesfixture.h"

#include <QTest>

// The sales entry books to the default accounts: one that is not set stops
// the posting before anything is written.
class TestSalesLedger : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        setUpBooks();
        dm().Sales_MainNT.open();
        dm().Sales_DetailsNT.open();
    }
    void cleanup() { f_.reset(); }

    void missingDefaultRefusesThePosting_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<Inv>("inv");
        QTest::addColumn<bool>("taxFree");

        const Inv cash{.lines = {{"A1", 2}}};
        QTest::newRow("sales account") << "SalesAcc" << "Sales Account" << cash << false;
        QTest::newRow("cost of goods sold") << "CostofGoodSolds" << "Cost of Goods Sold" << cash << false;
        QTest::newRow("inventory") << "InventoryAcc" << "Inventory Account" << cash << false;
        QTest::newRow("VAT output") << "VatSalAcc" << "VAT output" << Inv{.lines = {{Service, 1}}} << false;
        QTest::newRow("counter cash, taxed") << "CounterCash" << "Counter Cash Account" << cash << false;
        QTest::newRow("counter cash, tax-free") << "CounterCash" << "Counter Cash Account" << cash << true;
        QTest::newRow("customer advance of a quotation's invoice")
            << "CustomersAdvanceAcc" << "Cust Advance" << Inv{.ordAmount = 50, .demandId = 4, .lines = {{"A1", 2}}} << false;
    }

    void missingDefaultRefusesThePosting()
    {
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(Inv, inv);
        QFETCH(bool, taxFree);
        const qint64 invoice = enter(inv, taxFree);
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {%1} = NULL").arg(column));
        const QStringList tables{headerTable(taxFree), QStringLiteral("Stock"), QStringLiteral("Branch_stock"),
                                 QStringLiteral("AccountsList"), QStringLiteral("Transection")};
        const QStringList before = snapshot(tables);
        prompter().clear();

        QCOMPARE(SalesPosting(db(), bookOf(taxFree), prompter()).post(invoice), SalesPostResult::Refused);
        const QStringList said = prompter().texts(ScriptedPrompter::Kind::Info);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QLatin1Char('"') + caption + QLatin1Char('"')), qPrintable(said.first()));
        QCOMPARE(snapshot(tables), before);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Sub_Account} = 0 OR {Sub_Account} IS NULL")), 0.0);

        // Once it is set, the same invoice posts.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {%1} = ?").arg(column), {acc_.value(QStringLiteral("Sales"))});
        QCOMPARE(SalesPosting(db(), bookOf(taxFree), prompter()).post(invoice), SalesPostResult::Posted);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesLedger)
#include "tst_salesledger.moc"
