/*
 * Posts invoices through SalesPosting and rebuilds their journal through
 * SalesJournal::rebuildAsked, judging both by table snapshots taken before and after the call.
 * Books are built anew before each data row, enter() stores an invoice, and post() then books it.
 * The first test takes one default account away and expects a refusal that leaves the tables
 * alone; the other two damage or empty the journal and expect the rebuild to restore it or to
 * leave it as found. The scripted prompter supplies the queued answers and records what was said,
 * so it is cleared before a call whose messages are checked.
 */
#include "ledger.h"
#include "salesfixture.h"
#include "salesjournal.h"

#include <QTest>

// The sales entry books to the default accounts: one that is not set stops
// the posting before anything is written.
class TestSalesLedger : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    // Qt Test calls this before each data row too, so a setup column set to NULL by one row is
    // back for the next.
    void init()
    {
        setUpBooks();
        dm().Sales_MainNT.open();
        dm().Sales_DetailsNT.open();
    }
    void cleanup() { f_.reset(); }

    // Each row gives the setup column to empty and the caption the refusal must quote. Counter
    // cash comes twice because both books debit it on a cash sale.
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
        // The advance of 50 is what brings this account into the entry: an invoice with ordAmount
        // 0 books no amount to it.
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
        // The header table is included so that a saved flag set ahead of the refusal would show as
        // a difference.
        const QStringList tables{headerTable(taxFree), QStringLiteral("Stock"), QStringLiteral("Branch_stock"),
                                 QStringLiteral("AccountsList"), QStringLiteral("Transection")};
        const QStringList before = snapshot(tables);
        prompter().clear();

        QCOMPARE(SalesPosting(db(), bookOf(taxFree), prompter()).post(invoice), SalesPostResult::Refused);
        const QStringList said = prompter().texts(ScriptedPrompter::Kind::Info);
        QCOMPARE(said.size(), 1);
        QVERIFY2(said.first().contains(QLatin1Char('"') + caption + QLatin1Char('"')), qPrintable(said.first()));
        QCOMPARE(snapshot(tables), before);
        // Counts over the whole journal, so a row booked to no account is found even if it does
        // not carry this invoice's number.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Sub_Account} = 0 OR {Sub_Account} IS NULL")), 0.0);

        // Once it is set, the same invoice posts.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {%1} = ?").arg(column), {acc_.value(QStringLiteral("Sales"))});
        // Whatever the column, it now holds the Sales account: this step checks that the posting
        // goes through, not where it books.
        QCOMPARE(SalesPosting(db(), bookOf(taxFree), prompter()).post(invoice), SalesPostResult::Posted);
    }

    // The rebuild writes what the postings wrote, for every kind of invoice,
    // whatever the journal holds before; an invoice never posted keeps no
    // "SI" rows, and the other books' rows are left alone.
    void rebuildEqualsThePostings()
    {
        // In order: cash, credit with a service line, card, cash with an advance, and credit with
        // an extra discount.
        const QList<Inv> posted{
            {.lines = {{"A1", 2}}},
            {.cash = 1, .customer = true, .lines = {{"A1", 1, 80}, {Service, 1, 40}}},
            {.cash = 2, .lines = {{"A1", 1, 120}}},
            {.cash = 0, .ordAmount = 50, .demandId = 4, .lines = {{"A1", 2}}},
            {.cash = 1, .customer = true, .otherDiscount = 10, .lines = {{"A1", 3, 90}}},
        };
        QList<qint64> invoices;
        for (const Inv& inv : posted) {
            invoices << enter(inv);
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter()).post(invoices.last()), SalesPostResult::Posted);
        }
        const qint64 open = enter({.lines = {{"A1", 1}}});
        const qint64 taxFree = enter({.lines = {{"A1", 1}}}, true);
        QCOMPARE(SalesPosting(db(), SalesBook::TaxFree, prompter()).post(taxFree), SalesPostResult::Posted);
        // Put in the middle, so the rebuild meets an unposted invoice between posted ones.
        // Positions 0 and 1 stay as they were, and the damage below relies on that. The tax-free
        // invoice is left out of the list, yet its rows must survive.
        invoices.insert(2, open);
        // Rows written again can get new line numbers, so Lineno is left out of the comparison.
        const QHash<QString, QStringList> noKey{{QStringLiteral("Transection"), {QStringLiteral("Lineno")}}};
        const QStringList byPostings = snapshot({QStringLiteral("Transection")}, noKey);

        // The journal damaged: a row lost, an amount changed, rows booked for
        // the open invoice.
        f_->exec(QStringLiteral("DELETE FROM {Transection} WHERE {Refno} = ? AND {Tran_Type} = 'SI' AND {CR} > 0"), {invoices[0]});
        // Hits all debit rows of the second invoice, so its entry no longer balances either.
        f_->exec(QStringLiteral("UPDATE {Transection} SET {DR} = 1 WHERE {Refno} = ? AND {DR} > 0"), {invoices[1]});
        f_->exec(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {Refno}, {Tran_Type}) VALUES (?, 100, ?, 'SI')"),
                 {acc_.value(QStringLiteral("Sales")), open});
        prompter().clear();
        prompter().queueAnswer(true);

        QVERIFY(SalesJournal::rebuildAsked(db(), prompter(), invoices));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Finished")});
        QCOMPARE(snapshot({QStringLiteral("Transection")}, noKey), byPostings);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Refno} = ? AND {Tran_Type} = 'SI'"), {open}), 0.0);
    }

    // Cancel changes nothing; a failure part-way leaves the journal as it was.
    void rebuildIsAllOrNothing()
    {
        const qint64 first = enter({.lines = {{"A1", 2}}});
        const qint64 second = enter({.lines = {{"A1", 1}}});
        for (const qint64 invoice : {first, second})
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter()).post(invoice), SalesPostResult::Posted);
        // With the second entry gone, a rebuild that wrote anything for it would show up against
        // the snapshot below.
        f_->exec(QStringLiteral("DELETE FROM {Transection} WHERE {Refno} = ?"), {second});
        // Lineno stays in this snapshot, unlike in the test above, so even a rewrite with equal
        // amounts is noticed when the rows get new numbers.
        const QStringList before = snapshot({QStringLiteral("Transection")});

        prompter().queueAnswer(false);
        QVERIFY(!SalesJournal::rebuildAsked(db(), prompter(), {first, second}));
        QCOMPARE(snapshot({QStringLiteral("Transection")}), before);

        // The second invoice's sales account is gone from the setup: its
        // entry cannot be written, so the first one's is not rewritten either.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {SalesAcc} = NULL"));
        prompter().clear();
        prompter().queueAnswer(true);
        QVERIFY(!SalesJournal::rebuildAsked(db(), prompter(), {first, second}));
        QCOMPARE(snapshot({QStringLiteral("Transection")}), before);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info).size(), 1);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesLedger)
#include "tst_salesledger.moc"
