/*
 * Checks the three levels of the chart, group, main account and posting account, through the
 * datasets its screen works on. The chart functions take no ids for the rows they work on but act
 * where those datasets stand, so the helpers add rows and then place the cursors before each call.
 * Results are read back by SQL, and in several tests from the dataset too, which has to show the
 * change without being reopened by the test. Each test has its own fixture.
 */
#include "chart.h"
#include "corefixture.h"
#include "ruleutil.h"

#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// The chart of accounts as its screen edits it, on each database.
class TestChart : public QObject {
    Q_OBJECT
public:
    explicit TestChart(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;

    DataModule& dm() { return f->dm(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return f->scalar(sql, params); }
    // The name goes between braces, as every table and column name does in the SQL given to the
    // fixture.
    int count(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM {%1}").arg(table)).toInt(); }

    // A group of `type` through the chart's cursor, so that its rule runs.
    qint64 group(const QString& name, int type)
    {
        // Leaves Account_Type on the new group, which is what makes it the parent of the next
        // addMainAccount().
        return CoreFixture::store(dm().Account_Type, {{QStringLiteral("Description"), name}, {QStringLiteral("Accounttype"), type}},
                                  QStringLiteral("Lineno"))
            .toLongLong();
    }
    // Writes the row by SQL, past the dataset and its rules: side, type and group stay unset, and
    // an open Sub_Accounts does not show it until standOnMain() reopens the chart.
    qint64 account(qint64 main, const QString& name, int supCus)
    {
        return f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), name},
                                                             {QStringLiteral("mainaccountid"), main},
                                                             {QStringLiteral("SupCus"), supCus}});
    }
    // One row naming the account is enough to make it count as used; amount and voucher are of no
    // importance.
    void ledgerRow(qint64 account)
    {
        f->insertRow(QStringLiteral("Transection"), {{QStringLiteral("Sub_Account"), account}, {QStringLiteral("DR"), 10},
                                                     {QStringLiteral("Tran_Type"), QStringLiteral("JV")}, {QStringLiteral("Refno"), 1}});
    }
    // Group "Debtors" (assets) > main "Customers" > the posting accounts.
    qint64 customersMain()
    {
        // The main account takes its name from the group, so both rows read "Debtors". The tests
        // tell them apart by Lineno alone.
        group(QStringLiteral("Debtors"), 1);
        Chart::addMainAccount(dm());
        return dm().Main_Account.field(QStringLiteral("Lineno")).asInteger();
    }
    // Reopens first, so that rows written by SQL are seen, then goes down from group to main
    // account, because the lower dataset follows the upper one. A QVERIFY that fails in here
    // leaves only this helper; the calling test runs on, already marked as failed.
    void standOnMain(qint64 main)
    {
        Chart::reopen(dm());
        // The column MainAccount of the table of the same name holds the Lineno of the group
        // above.
        const QVariant group = value(QStringLiteral("SELECT {MainAccount} FROM {MainAccount} WHERE {Lineno} = ?"), {main});
        QVERIFY(dm().Account_Type.locate(QStringLiteral("Lineno"), group));
        QVERIFY(dm().Main_Account.locate(QStringLiteral("Lineno"), main));
    }

private slots:
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        Chart::reopen(dm());
    }
    void cleanup() { f.reset(); }

    // Each level added by a double click takes its name from its parent and
    // side, type and group down the chart.
    void addedLevelsInherit_data()
    {
        // Side 1 is debit and 2 is credit. Of the three types tried, only the assets are on the
        // debit side.
        QTest::addColumn<int>("type");
        QTest::addColumn<int>("side");
        QTest::newRow("assets, debit") << 1 << 1;
        QTest::newRow("liabilities, credit") << 2 << 2;
        QTest::newRow("income, credit") << 3 << 2;
    }
    void addedLevelsInherit()
    {
        QFETCH(int, type);
        QFETCH(int, side);
        const qint64 g = group(QStringLiteral("Creditors"), type);
        QVERIFY(Chart::addMainAccount(dm()));
        // Each add leaves its dataset on the new row, so the id is read there before the next
        // call.
        const qint64 main = dm().Main_Account.field(QStringLiteral("Lineno")).asInteger();
        QVERIFY(Chart::addPostingAccount(dm()));
        const qint64 acc = dm().Sub_Accounts.field(QStringLiteral("Lineno")).asInteger();

        QCOMPARE(value(QStringLiteral("SELECT {Description} FROM {MainAccount} WHERE {Lineno} = ?"), {main}).toString(),
                 QStringLiteral("Creditors"));
        QCOMPARE(value(QStringLiteral("SELECT {MainAccount} FROM {MainAccount} WHERE {Lineno} = ?"), {main}).toLongLong(), g);
        QCOMPARE(value(QStringLiteral("SELECT {crdr} FROM {MainAccount} WHERE {Lineno} = ?"), {main}).toInt(), side);
        const QString sub = QStringLiteral("SELECT {%1} FROM {Sub_Accounts} WHERE {Lineno} = ?");
        // The name has come down two levels, from the group by way of the main account.
        QCOMPARE(value(sub.arg("Descriptoin"), {acc}).toString(), QStringLiteral("Creditors"));
        QCOMPARE(value(sub.arg("mainaccountid"), {acc}).toLongLong(), main);
        QCOMPARE(value(sub.arg("drcr"), {acc}).toInt(), side);
        QCOMPARE(value(sub.arg("mainaccountytpe"), {acc}).toInt(), type);
        // The posting account keeps the group's id as well as its main account's.
        // updateAccountTypes() has to fill this in again when it is missing.
        QCOMPARE(value(sub.arg("AccountTypeID"), {acc}).toLongLong(), g);
    }

    void addingWithoutParentAddsNothing()
    {
        // The new fixture has no group to stand on, and therefore no main account either; both
        // calls report false instead of writing a row without a parent.
        QVERIFY(!Chart::addMainAccount(dm()));
        QVERIFY(!Chart::addPostingAccount(dm()));
        QCOMPARE(count(QStringLiteral("MainAccount")) + count(QStringLiteral("Sub_Accounts")), 0);
    }

    // "Delete": checks in order, then the question.
    void deletePostingAccount_data()
    {
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<bool>("party");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("deleted");
        // The account has a ledger row and belongs to a customer, and only the ledger's message
        // may come: that check is the first.
        QTest::newRow("one ledger row") << true << true << true << "There is transaction in this account unable to delete" << false;
        QTest::newRow("a customer's, no ledger rows") << false << true << true << "Supplier or Cusotmer Accounts cannot be delete from here" << false;
        QTest::newRow("question cancelled") << false << false << false << "" << false;
        QTest::newRow("confirmed") << false << false << true << "" << true;
    }
    void deletePostingAccount()
    {
        QFETCH(bool, ledger);
        QFETCH(bool, party);
        QFETCH(bool, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, deleted);
        const qint64 main = customersMain();
        const qint64 acc = account(main, QStringLiteral("Acme"), party ? 1 : 0);
        const qint64 other = account(main, QStringLiteral("Other"), 0);
        if (ledger)
            ledgerRow(acc);
        // The link that makes it a party's account: a row of AccountsList whose AccNo is this
        // account.
        if (party)
            f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("Acme")}, {QStringLiteral("AccNo"), acc}});
        standOnMain(main);
        // Deleting works on the current row. "Other" is there to show that nothing but that row
        // goes.
        QVERIFY(dm().Sub_Accounts.locate(QStringLiteral("Lineno"), acc));
        f->prompter().queueAnswer(answer);

        QCOMPARE(Chart::deletePostingAccount(dm(), f->prompter()), deleted);
        QCOMPARE(f->prompter().texts(Kind::Info), refusal.isEmpty() ? QStringList{} : QStringList{refusal});
        // The question is asked only once both checks have passed, so a refusal goes without it
        // and the queued answer stays unused.
        QCOMPARE(f->prompter().texts(Kind::Confirm).size(), refusal.isEmpty() ? 1 : 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toInt(), deleted ? 0 : 1);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Lineno} = ?"), {other}).toInt(), 1);
        // The dataset itself must have dropped the row, from two to one, not just the table.
        QCOMPARE(dm().Sub_Accounts.recordCount(), deleted ? 1 : 2);
    }

    // ":::" removes only the customer and supplier accounts of the current
    // main account that nothing names.
    void orphansRemoved()
    {
        const qint64 main = customersMain();
        const qint64 orphan = account(main, QStringLiteral("Gone customer"), 1);
        const qint64 orphanSupplier = account(main, QStringLiteral("Gone supplier"), 2);
        // Each of the next accounts lacks one condition for removal: this one has a ledger row,
        // the linked one is named in AccountsList, and the last two are of kind 3 and 0, neither
        // customer nor supplier.
        const qint64 posted = account(main, QStringLiteral("Gone, with a ledger row"), 1);
        ledgerRow(posted);
        const qint64 linked = account(main, QStringLiteral("Acme"), 2);
        f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("Acme")}, {QStringLiteral("AccNo"), linked}});
        const qint64 cash = account(main, QStringLiteral("Cash"), 3);
        const qint64 plain = account(main, QStringLiteral("Plain"), 0);
        // Builds a second main account with an orphan of its own. This moves the cursors there,
        // which is why standOnMain() has to bring them back before the removal.
        group(QStringLiteral("Elsewhere"), 1);
        Chart::addMainAccount(dm());
        const qint64 elsewhere = account(dm().Main_Account.field(QStringLiteral("Lineno")).asInteger(), QStringLiteral("Other orphan"), 1);

        standOnMain(main);
        // The first call is answered no and must leave all seven accounts.
        f->prompter().queueAnswer(false);
        QCOMPARE(Chart::removeOrphans(dm(), f->prompter()), 0);
        QCOMPARE(count(QStringLiteral("Sub_Accounts")), 7);

        // No answer is queued this time, so the prompter's default applies, which has to be yes
        // for the two orphans to go.
        QCOMPARE(Chart::removeOrphans(dm(), f->prompter()), 2);
        QCOMPARE(f->prompter().texts(Kind::Confirm),
                 QStringList(2, QStringLiteral("Are you sure to Delete all to sub accounts")));
        QList<qint64> left;
        for (const QVariantList& row : RuleUtil::allRows(f->db(), QStringLiteral("SELECT {Lineno} FROM {Sub_Accounts} ORDER BY {Lineno}"), {}, 1))
            left << row[0].toLongLong();
        QCOMPARE(left, (QList<qint64>{posted, linked, cash, plain, elsewhere}));
        Q_UNUSED(orphan);
        Q_UNUSED(orphanSupplier);
        // Five accounts are left in the table, but the one under the other main account is not in
        // the current list.
        QCOMPARE(dm().Sub_Accounts.recordCount(), 4);
    }

    // "Update Account Type" after the group's type changed: main and
    // posting accounts take the new side and type.
    void accountTypesUpdated()
    {
        const qint64 main = customersMain();
        const qint64 g = dm().Account_Type.field(QStringLiteral("Lineno")).asInteger();
        Chart::addPostingAccount(dm());
        const qint64 acc = dm().Sub_Accounts.field(QStringLiteral("Lineno")).asInteger();
        // There is no main account 987, so this one has nowhere to take a side or type from.
        const qint64 loose = account(987, QStringLiteral("No main account"), 0);
        // Changed by SQL and not through the cursor, so the accounts below still hold the old side
        // and type until updateAccountTypes() runs.
        f->exec(QStringLiteral("UPDATE {Account_Type} SET {Accounttype} = 2, {MainAccount} = 2, {crdr} = 2"));
        f->exec(QStringLiteral("UPDATE {Sub_Accounts} SET {AccountTypeID} = NULL WHERE {Lineno} = ?"), {acc});

        f->prompter().queueAnswer(false);
        // After a no the old side 1 is still there.
        QVERIFY(!Chart::updateAccountTypes(dm(), f->prompter()));
        QCOMPARE(value(QStringLiteral("SELECT {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toInt(), 1);

        QVERIFY(Chart::updateAccountTypes(dm(), f->prompter()));
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"All Account Type Updated"});
        QCOMPARE(value(QStringLiteral("SELECT {crdr} FROM {MainAccount} WHERE {Lineno} = ?"), {main}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT {Accounttype} FROM {MainAccount} WHERE {Lineno} = ?"), {main}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT {mainaccountytpe} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT {AccountTypeID} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toLongLong(), g);
        // An account without a main account is passed over and its side stays null.
        QVERIFY(value(QStringLiteral("SELECT {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {loose}).isNull());
        // Read from the open dataset, which the test does not reopen: the update has to refresh it
        // as well.
        QCOMPARE(dm().Sub_Accounts.field(QStringLiteral("drcr")).asInt(), 2);
    }

    // A picked account goes into the role's column, stored; every role of
    // the tab names a column of the default accounts.
    void rolesSet()
    {
        for (const Chart::SetupRole& role : Chart::setupRoles()) {
            // Compares addresses, not contents: roleByKey() must return a pointer into the same
            // list that setupRoles() hands out, so that list has to outlive the calls.
            QCOMPARE(Chart::roleByKey(QString::fromLatin1(role.key)), &role);
            // 40 is just a number that can be recognised; no such account is set up here.
            Chart::setRole(dm(), role, 40);
            QCOMPARE(value(QStringLiteral("SELECT {%1} FROM {AccountsSetup}").arg(QString::fromLatin1(role.column))).toInt(), 40);
        }
        // A role added to the list needs this number raised.
        QCOMPARE(Chart::setupRoles().size(), 18);
        // Setting a role fills a column of the one setup row and must not add a second row.
        QCOMPARE(count(QStringLiteral("AccountsSetup")), 1);
        QVERIFY(!Chart::roleByKey(QStringLiteral("inventory")));
    }
};

// The test object is built with a backend's name, which init() passes on to each fixture.
STORVANE_TEST_MAIN_BACKENDS(TestChart)
#include "tst_chart.moc"
