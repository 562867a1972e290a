/*
 * Stores rows through the data module's datasets and checks what their rules add: the user on
 * ledger rows, side and type handed down the chart, header totals, cash account numbers and
 * balances. The usual path is insert or edit, setValue and post, followed by a separate SELECT, so
 * that the stored value counts and not the one the dataset holds. Child rows are given no parent
 * key by the tests; they take it from the row the parent dataset stands on, so the order of the
 * posts matters. Rows written by SQL bypass the rules and show what happens on a later read or
 * store.
 */
#include "corefixture.h"
#include "session.h"

#include <QTest>
#include <memory>

// The bookkeeping datasets' rules, entered the way the chart, voucher, cash
// and party screens store rows, and checked against the stored columns.
class TestLedgerRules : public QObject {
    Q_OBJECT
public:
    explicit TestLedgerRules(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Built anew for each data row, so the cursors and selected parents of one row do not carry
    // over to the next. dm() and stored() go through it and may be called only between init and
    // cleanup.
    std::unique_ptr<CoreFixture> f;

    DataModule& dm() { return f->dm(); }

    // Reads one value straight from the table, past the datasets. The names are put into the text
    // and the key is bound. arg with three texts fills the markers in one pass, so a name put in
    // is not itself searched for markers.
    QVariant stored(const QString& table, const QString& column, const QString& keyColumn, const QVariant& key)
    {
        return f->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {%3} = ?").arg(column, table, keyColumn), {key});
    }

    // Inserted by SQL, so the rules of the Sub_Accounts dataset do not run and no group or main
    // account has to be selected first.
    qint64 subAccount(const QString& name)
    {
        return f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), name}});
    }

private slots:
    // Ties the results in the log to the database they were obtained on.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init() { f = std::make_unique<CoreFixture>(backend_); }
    void cleanup() { f.reset(); }

    void ledgerRowUserStamp_data()
    {
        QTest::addColumn<QVariant>("userid");
        QTest::addColumn<QString>("username");
        QTest::addColumn<bool>("writtenBySqlThenEdited");
        // Says whether the session's user replaces the one on the row. An id that is empty, 0 or
        // negative counts as no user; from 1 upwards the row keeps its own.
        QTest::addColumn<bool>("stamped");

        QTest::newRow("userid 0") << QVariant(0) << QString() << false << true;
        QTest::newRow("userid empty") << QVariant() << QString() << false << true;
        // The old name has to go together with the id, or the row would show the session's id
        // beside somebody else's name.
        QTest::newRow("userid negative") << QVariant(-2) << QStringLiteral("Old 3") << false << true;
        QTest::newRow("userid 7 keeps its user") << QVariant(7) << QStringLiteral("Clerk 2") << false << false;
        // 1 is the lowest id that counts as a user. Its name stays "Clerk 2" as entered and is not
        // looked up anew.
        QTest::newRow("userid 1 keeps its user") << QVariant(1) << QStringLiteral("Clerk 2") << false << false;
        // The rule applies to a later store as well as to a new row: SQL leaves the 0 in place,
        // and the post after the edit replaces it.
        QTest::newRow("SQL row with userid 0, stored again") << QVariant(0) << QString() << true << true;
        QTest::newRow("SQL row with userid 7, stored again") << QVariant(7) << QStringLiteral("Clerk 2") << true << false;
    }

    // Brings a ledger row to post in one of two ways, as a new row or as an edit of one written by
    // SQL, and then reads the two user columns from the table.
    void ledgerRowUserStamp()
    {
        QFETCH(QVariant, userid);
        QFETCH(QString, username);
        QFETCH(bool, writtenBySqlThenEdited);
        QFETCH(bool, stamped);

        Dataset& t = dm().Transaction;
        QVariant key;
        if (writtenBySqlThenEdited) {
            key = f->insertRow(QStringLiteral("Transection"), {{QStringLiteral("userid"), userid},
                                                                {QStringLiteral("username"), username},
                                                                {QStringLiteral("DR"), 10.0}});
            // The row was added past the dataset, which has to be read again before locate can
            // find it.
            t.refresh();
            QVERIFY(t.locate(QStringLiteral("Lineno"), key));
            t.edit();
            // A change to another column is enough to cause a store; the user columns are left
            // untouched so that the rule alone decides about them.
            t.field(QStringLiteral("Description")).setValue(QStringLiteral("corrected"));
        } else {
            t.insert();
            t.field(QStringLiteral("Tran_Type")).setValue(QStringLiteral("JV"));
            t.field(QStringLiteral("DR")).setValue(10.0);
            t.field(QStringLiteral("userid")).setValue(userid);
            t.field(QStringLiteral("username")).setValue(username);
        }
        QVERIFY(t.post());
        // Read after the post, when a new row has its number; for the edited row it is the same
        // key as before.
        key = t.field(QStringLiteral("Lineno")).value();

        // The data rows that are not stamped carry the ids 7 and 1, so the conversion does not
        // have to deal with an empty value there.
        const qint64 wantId = stamped ? Session::userId() : userid.toLongLong();
        const QString wantName = stamped ? QStringLiteral("Admin 1") : username;
        QCOMPARE(stored(QStringLiteral("Transection"), QStringLiteral("userid"), QStringLiteral("Lineno"), key).toLongLong(),
                 wantId);
        QCOMPARE(stored(QStringLiteral("Transection"), QStringLiteral("username"), QStringLiteral("Lineno"), key).toString(),
                 wantName);
    }

    // Group, main account and posting account stored one under the other,
    // each with its parents selected, as the chart screen does.
    void chartLevelsInheritSideAndType_data()
    {
        QTest::addColumn<int>("accounttype");
        // What is typed into the group before its store. For a known account type the rule
        // overwrites these three, even when they are filled.
        QTest::addColumn<QVariantList>("groupAsEntered");  // Accountypename, crdr, MainAccount
        QTest::addColumn<QString>("typeName");
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("typeCode");

        // Type rows of a new database: 3 Income (credit), 4 Expenses (debit).
        QTest::newRow("expenses") << 4 << QVariantList{QVariant(), QVariant(), QVariant()} << QStringLiteral("Expenses") << 1 << 4;
        // The entered "x", 1 and 9 have to give way to Income, side 2 and type 3.
        QTest::newRow("income") << 3 << QVariantList{QStringLiteral("x"), 1, 9} << QStringLiteral("Income") << 2 << 3;
        // Type 9 has no type row to copy from, so the entered values stay and are what the lower
        // levels inherit.
        QTest::newRow("unknown type keeps what was entered")
            << 9 << QVariantList{QStringLiteral("Own"), 2, 7} << QStringLiteral("Own") << 2 << 7;
    }

    // Posts the three levels from the top down. The test sets no parent key: each lower row has to
    // take it from the row on which the dataset above was left by its post. Another order, or
    // moving a parent's cursor in between, would attach the rows elsewhere.
    void chartLevelsInheritSideAndType()
    {
        QFETCH(int, accounttype);
        QFETCH(QVariantList, groupAsEntered);
        QFETCH(QString, typeName);
        QFETCH(int, side);
        QFETCH(int, typeCode);

        Dataset& group = dm().Account_Type;
        group.insert();
        group.field(QStringLiteral("Description")).setValue(QStringLiteral("Office"));
        group.field(QStringLiteral("Accounttype")).setValue(accounttype);
        group.field(QStringLiteral("Accountypename")).setValue(groupAsEntered[0]);
        group.field(QStringLiteral("crdr")).setValue(groupAsEntered[1]);
        group.field(QStringLiteral("MainAccount")).setValue(groupAsEntered[2]);
        QVERIFY(group.post());
        // Kept for the checks on the group itself and for the lowest level, which stores this key
        // as well.
        const QVariant groupNo = group.field(QStringLiteral("Lineno")).value();
        QCOMPARE(stored(QStringLiteral("Account_Type"), QStringLiteral("Accountypename"), QStringLiteral("Lineno"), groupNo).toString(),
                 typeName);
        QCOMPARE(stored(QStringLiteral("Account_Type"), QStringLiteral("crdr"), QStringLiteral("Lineno"), groupNo).toInt(), side);
        QCOMPARE(stored(QStringLiteral("Account_Type"), QStringLiteral("MainAccount"), QStringLiteral("Lineno"), groupNo).toInt(),
                 typeCode);

        Dataset& main = dm().Main_Account;
        main.insert();
        main.field(QStringLiteral("Description")).setValue(QStringLiteral("Rent"));
        QVERIFY(main.post());
        const QVariant mainNo = main.field(QStringLiteral("Lineno")).value();
        // The main account takes the type number entered on the group, not the group's
        // MainAccount. For the unknown type the two differ: 9 is expected here, but 7 on the
        // posting account below.
        QCOMPARE(stored(QStringLiteral("MainAccount"), QStringLiteral("Accounttype"), QStringLiteral("Lineno"), mainNo).toInt(),
                 accounttype);
        QCOMPARE(stored(QStringLiteral("MainAccount"), QStringLiteral("crdr"), QStringLiteral("Lineno"), mainNo).toInt(), side);

        Dataset& posting = dm().Sub_Accounts;
        posting.insert();
        posting.field(QStringLiteral("Descriptoin")).setValue(QStringLiteral("Shop rent"));
        QVERIFY(posting.post());
        const QVariant no = posting.field(QStringLiteral("Lineno")).value();
        QCOMPARE(stored(QStringLiteral("Sub_Accounts"), QStringLiteral("mainaccountid"), QStringLiteral("Lineno"), no).toLongLong(),
                 mainNo.toLongLong());
        QCOMPARE(stored(QStringLiteral("Sub_Accounts"), QStringLiteral("drcr"), QStringLiteral("Lineno"), no).toInt(), side);
        QCOMPARE(stored(QStringLiteral("Sub_Accounts"), QStringLiteral("mainaccountytpe"), QStringLiteral("Lineno"), no).toInt(),
                 typeCode);
        // The posting account records the key of its group as well as that of its main account, so
        // it is tied to both levels above.
        QCOMPARE(stored(QStringLiteral("Sub_Accounts"), QStringLiteral("AccountTypeID"), QStringLiteral("Lineno"), no).toLongLong(),
                 groupNo.toLongLong());
    }

    void journalHeaderSumsItsLines_data()
    {
        // dr and cr run in parallel: line i gets dr[i] and cr[i], so both lists need the same
        // length.
        QTest::addColumn<QList<double>>("dr");
        QTest::addColumn<QList<double>>("cr");
        QTest::addColumn<double>("headerDr");
        QTest::addColumn<double>("headerCr");

        // The sides differ by 10, yet the lines are stored; the header shows the difference
        // instead of hiding it.
        QTest::newRow("unequal sides stored as they are") << QList<double>{100, 0} << QList<double>{0, 90} << 100.0 << 90.0;
        // Debit is 40 + 0 + 10.25 and credit 0 + 40 + 10.25. The last line fills both sides, and
        // each has to go into its own sum.
        QTest::newRow("balanced") << QList<double>{40, 0, 10.25} << QList<double>{0, 40, 10.25} << 50.25 << 50.25;
    }

    // Stores a header, then its lines, and expects the sums in the header's table row although the
    // test does not store the header again.
    void journalHeaderSumsItsLines()
    {
        QFETCH(QList<double>, dr);
        QFETCH(QList<double>, cr);
        QFETCH(double, headerDr);
        QFETCH(double, headerCr);

        const qint64 account = subAccount(QStringLiteral("Bank"));
        Dataset& header = dm().Daily_Trasection_Main;
        Dataset& lines = dm().Daily_Transection;
        header.insert();
        header.field(QStringLiteral("Description")).setValue(QStringLiteral("Adjustment"));
        // The header has to be stored before its lines, which find their parent through the row it
        // stands on.
        QVERIFY(header.post());
        for (int i = 0; i < dr.size(); ++i) {
            lines.insert();
            lines.field(QStringLiteral("Accounts_id")).setValue(account);
            lines.field(QStringLiteral("DR")).setValue(dr[i]);
            lines.field(QStringLiteral("CR")).setValue(cr[i]);
            QVERIFY(lines.post());
        }
        // The cursor stays on the line just stored.
        QCOMPARE(lines.recNo(), lines.recordCount() - 1);
        // The header dataset is expected to stand still on the row inserted above, after its
        // totals were written.
        const QVariant key = header.field(QStringLiteral("lineno")).value();
        QCOMPARE(stored(QStringLiteral("Daily_Trasection_Main"), QStringLiteral("dr"), QStringLiteral("lineno"), key).toDouble(),
                 headerDr);
        QCOMPARE(stored(QStringLiteral("Daily_Trasection_Main"), QStringLiteral("cr"), QStringLiteral("lineno"), key).toDouble(),
                 headerCr);
    }

    // Payment lines carry DR, receipt lines CR; both header sides get the
    // total and the header names the account of the line stored last.
    void voucherHeaderSumsItsLines_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<QList<double>>("amounts");  // lines alternate between accounts "A" and "B"
        QTest::addColumn<double>("firstLineEditedTo");  // 0: not edited
        QTest::addColumn<double>("total");
        QTest::addColumn<QString>("target");

        // The first line goes to A and the second to B, so B is the account stored last.
        QTest::newRow("payment 100 + 50") << true << QList<double>{100, 50} << 0.0 << 150.0 << QStringLiteral("B");
        QTest::newRow("receipt 30 + 20") << false << QList<double>{30, 20} << 0.0 << 50.0 << QStringLiteral("B");
        // 70 + 50 = 120. The edited line is the first of the list but the last one stored, so the
        // header now names A.
        QTest::newRow("payment, first line changed to 70") << true << QList<double>{100, 50} << 70.0 << 120.0
                                                           << QStringLiteral("A");
        // 5 + 20 + 1 = 26, over lines that go to A, B and A.
        QTest::newRow("receipt, first line changed to 5") << false << QList<double>{30, 20, 1} << 5.0 << 26.0
                                                          << QStringLiteral("A");
    }

    void voucherHeaderSumsItsLines()
    {
        QFETCH(bool, payment);
        QFETCH(QList<double>, amounts);
        QFETCH(double, firstLineEditedTo);
        QFETCH(double, total);
        QFETCH(QString, target);

        const qint64 accounts[] = {subAccount(QStringLiteral("A")), subAccount(QStringLiteral("B"))};
        // payment selects datasets, amount column and table together. The payment header's dataset
        // and its table differ in letter case, CashissuMain against CashIssuMain, which is why the
        // table name for the SQL reads is kept separately.
        Dataset& header = payment ? dm().CashissuMain : dm().CashReciveMain;
        Dataset& lines = payment ? dm().CashIssuDetails : dm().CashReciveDetails;
        const QString side = payment ? QStringLiteral("DR") : QStringLiteral("CR");
        const QString table = payment ? QStringLiteral("CashIssuMain") : QStringLiteral("CashReciveMain");
        header.open();
        lines.open();

        header.insert();
        header.field(QStringLiteral("Description")).setValue(QStringLiteral("Voucher"));
        QVERIFY(header.post());
        for (int i = 0; i < amounts.size(); ++i) {
            lines.insert();
            lines.field(QStringLiteral("Accounts_id")).setValue(accounts[i % 2]);
            lines.field(side).setValue(amounts[i]);
            QVERIFY(lines.post());
        }
        // Storing an old line again shows that the total is formed anew over the lines. Adding the
        // new amount to the old total would give 150 + 70 = 220 instead of 120.
        if (firstLineEditedTo != 0) {
            lines.first();
            lines.edit();
            lines.field(side).setValue(firstLineEditedTo);
            QVERIFY(lines.post());
        }
        const QVariant key = header.field(QStringLiteral("lineno")).value();
        QCOMPARE(stored(table, QStringLiteral("dr"), QStringLiteral("lineno"), key).toDouble(), total);
        QCOMPARE(stored(table, QStringLiteral("cr"), QStringLiteral("lineno"), key).toDouble(), total);
        QCOMPARE(stored(table, QStringLiteral("TargetAccName"), QStringLiteral("lineno"), key).toString(), target);
    }

    void voucherHeaderTakesCashAccountNumber_data()
    {
        QTest::addColumn<bool>("payment");
        QTest::addColumn<bool>("knownCashAccount");
        QTest::addColumn<QVariant>("numberAsEntered");
        // The number the stored voucher should carry: 1234 is the accno of the cash account the
        // test inserts, 55 the number entered by hand.
        QTest::addColumn<int>("number");

        QTest::newRow("payment") << true << true << QVariant() << 1234;
        // The entered 55 has to give way, because the cash account is known.
        QTest::newRow("receipt") << false << true << QVariant(55) << 1234;
        QTest::newRow("payment, unknown cash account keeps the number") << true << false << QVariant(55) << 55;
        QTest::newRow("receipt, unknown cash account keeps the number") << false << false << QVariant(55) << 55;
    }

    void voucherHeaderTakesCashAccountNumber()
    {
        QFETCH(bool, payment);
        QFETCH(bool, knownCashAccount);
        QFETCH(QVariant, numberAsEntered);
        QFETCH(int, number);

        // The voucher refers to this account by its key but copies accno, so the two must not be
        // confused.
        const qint64 cash = f->insertRow(QStringLiteral("Cash_Accounts"),
                                         {{QStringLiteral("accountname"), QStringLiteral("Main cash")},
                                          {QStringLiteral("accno"), 1234}});
        Dataset& header = payment ? dm().CashissuMain : dm().CashReciveMain;
        header.open();
        header.insert();
        // cash + 100 is meant to match no cash account, so there is no number to copy and the
        // entered one has to remain.
        header.field(QStringLiteral("CashAccID")).setValue(knownCashAccount ? cash : cash + 100);
        header.field(QStringLiteral("CashAccAccno")).setValue(numberAsEntered);
        QVERIFY(header.post());
        QCOMPARE(stored(payment ? QStringLiteral("CashIssuMain") : QStringLiteral("CashReciveMain"),
                        QStringLiteral("CashAccAccno"), QStringLiteral("lineno"),
                        header.field(QStringLiteral("lineno")).value())
                     .toInt(),
                 number);
    }

    // Voucher headers and users are read again after a store, so rows that
    // others wrote meanwhile show up.
    void datasetReadAgainAfterStore_data()
    {
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");

        QTest::newRow("payment header") << QStringLiteral("CashissuMain") << QStringLiteral("CashIssuMain")
                                        << QStringLiteral("Description");
        QTest::newRow("receipt header") << QStringLiteral("CashReciveMain") << QStringLiteral("CashReciveMain")
                                        << QStringLiteral("Description");
        QTest::newRow("users") << QStringLiteral("Users") << QStringLiteral("Users") << QStringLiteral("Password");
    }

    // Slips a row in by SQL between reading a dataset and storing through it. The test does not
    // call refresh afterwards, so the row can appear only if the store itself reads the table
    // again.
    void datasetReadAgainAfterStore()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, table);
        QFETCH(QString, column);

        Dataset& ds = *dm().dataset(dataset);
        ds.open();
        // The edit below needs a row to stand on. A table that already has one is used as it is.
        if (ds.isEmpty()) {
            ds.insert();
            QVERIFY(ds.post());
        }
        // Taken before the other row is written, so that before + 1 proves it was read.
        const int before = ds.recordCount();
        f->insertRow(table, {{column, QStringLiteral("other")}});
        ds.edit();
        ds.field(column).setValue(QStringLiteral("changed"));
        QVERIFY(ds.post());
        QCOMPARE(ds.recordCount(), before + 1);
        // Reading again must not lose the place: the cursor has to be on the edited row, not on
        // the new one, which says "other".
        QCOMPARE(ds.field(column).asString(), QStringLiteral("changed"));
    }

    void cashAccountBalance_data()
    {
        // The balance is opening and running debit minus opening and running credit, so an account
        // in credit is negative.
        QTest::addColumn<QVariantList>("sides");  // ODR, OCR, DR, CR
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("balanceAfterDrPlus100");

        // 500 + 1200 - 0 - 900 = 800, and a further 100 on the debit side makes 900.
        QTest::newRow("opening and running sides") << QVariantList{500.0, 0.0, 1200.0, 900.0} << 800.0 << 900.0;
        // 0 + 0 - 0 - 50 = -50. The empty DR converts to 0, so the second store writes 100 there
        // and the balance becomes 50.
        QTest::newRow("empty sides count as 0") << QVariantList{QVariant(), QVariant(), QVariant(), 50.0} << -50.0 << 50.0;
        // 0 + 20 - 300.5 - 0 = -280.5; with DR raised to 120 it is -180.5.
        QTest::newRow("credit opening") << QVariantList{0.0, 300.5, 20.0, 0.0} << -280.5 << -180.5;
    }

    // Stores a cash account twice, as a new row and after a change to DR, because the balance has
    // to be formed again on an edit and not just on the insert.
    void cashAccountBalance()
    {
        QFETCH(QVariantList, sides);
        QFETCH(double, balance);
        QFETCH(double, balanceAfterDrPlus100);

        Dataset& ds = dm().Cashaccounts;
        ds.insert();
        ds.field(QStringLiteral("accountname")).setValue(QStringLiteral("Bank"));
        ds.field(QStringLiteral("ODR")).setValue(sides[0]);
        ds.field(QStringLiteral("OCR")).setValue(sides[1]);
        ds.field(QStringLiteral("DR")).setValue(sides[2]);
        ds.field(QStringLiteral("CR")).setValue(sides[3]);
        QVERIFY(ds.post());
        const QVariant key = ds.field(QStringLiteral("ID")).value();
        QCOMPARE(stored(QStringLiteral("Cash_Accounts"), QStringLiteral("Balance"), QStringLiteral("ID"), key).toDouble(), balance);

        // The cash accounts rebuild writes the running sides and stores the row.
        ds.edit();
        ds.field(QStringLiteral("DR")).setValue(sides[2].toDouble() + 100);
        QVERIFY(ds.post());
        QCOMPARE(stored(QStringLiteral("Cash_Accounts"), QStringLiteral("Balance"), QStringLiteral("ID"), key).toDouble(),
                 balanceAfterDrPlus100);
    }

    // Parties and salesmen: credit side minus debit side, opening included.
    // storedColumn is written when the row is stored; calcColumn is computed
    // whenever the row is read, also for rows written by SQL.
    void partyBalances_data()
    {
        // Dataset and table have to be given separately, since their names differ for customers
        // and salesmen. An empty storedColumn or calcColumn makes the test skip that check.
        QTest::addColumn<QString>("dataset");
        QTest::addColumn<QString>("table");
        QTest::addColumn<bool>("bySql");
        QTest::addColumn<QVariantList>("sides");  // Start_balance_dr, dr, Start_balance_cr, cr
        QTest::addColumn<QString>("storedColumn");
        QTest::addColumn<QString>("calcColumn");
        QTest::addColumn<double>("balance");

        // 0 + 300 - 100 - 50 = 150. Credit counts as positive here, the reverse of the cash
        // accounts above.
        QTest::newRow("customer") << QStringLiteral("Customers") << QStringLiteral("Costumers") << false
                                  << QVariantList{100.0, 50.0, 0.0, 300.0} << QStringLiteral("netbalance")
                                  << QStringLiteral("balance") << 150.0;
        // The empty credit side counts as 0: 50 + 0 - 200 - 100 = -250.
        QTest::newRow("customer in debit") << QStringLiteral("Customers") << QStringLiteral("Costumers") << false
                                           << QVariantList{200.0, 100.0, 50.0, QVariant()} << QStringLiteral("netbalance")
                                           << QStringLiteral("balance") << -250.0;
        // No store has taken place for this row, so netbalance is not checked; the calculated
        // column has to be right without it.
        QTest::newRow("customer written by SQL") << QStringLiteral("Customers") << QStringLiteral("Costumers") << true
                                                 << QVariantList{100.0, 50.0, 0.0, 300.0} << QString()
                                                 << QStringLiteral("balance") << 150.0;
        // 500 + 60 - 0 - 40 = 520.
        QTest::newRow("supplier written by SQL") << QStringLiteral("Supliers") << QStringLiteral("Supliers") << true
                                                 << QVariantList{0.0, 40.0, 500.0, 60.0} << QString()
                                                 << QStringLiteral("balance") << 520.0;
        // 0 + 2.5 - 10 - 0 = -7.5.
        QTest::newRow("supplier stored") << QStringLiteral("Supliers") << QStringLiteral("Supliers") << false
                                         << QVariantList{10.0, 0.0, 0.0, 2.5} << QString() << QStringLiteral("balance")
                                         << -7.5;
        // 5 + 100 - 10 - 20 = 75. For salesmen balance is a stored column, while for customers and
        // suppliers the column of that name is the calculated one.
        QTest::newRow("salesman") << QStringLiteral("Salesmanefile") << QStringLiteral("Salesmane") << false
                                  << QVariantList{10.0, 20.0, 5.0, 100.0} << QStringLiteral("balance") << QString() << 75.0;
    }

    void partyBalances()
    {
        QFETCH(QString, dataset);
        QFETCH(QString, table);
        QFETCH(bool, bySql);
        QFETCH(QVariantList, sides);
        QFETCH(QString, storedColumn);
        QFETCH(QString, calcColumn);
        QFETCH(double, balance);

        // In the same order as the amounts in sides, debit pair first, because one index walks
        // both lists.
        const QStringList names{QStringLiteral("Start_balance_dr"), QStringLiteral("dr"), QStringLiteral("Start_balance_cr"),
                                QStringLiteral("cr")};
        Dataset& ds = *dm().dataset(dataset);
        QVariant key;
        if (bySql) {
            QVariantMap row;
            for (int i = 0; i < names.size(); ++i)
                row.insert(names[i], sides[i]);
            // Goes past the dataset, so the rules for storing do not run. The refresh and locate
            // that follow put the dataset on the row, where the calculated column can be read.
            key = f->insertRow(table, row);
            ds.refresh();
            // The key column is taken from the database's own table description, so the test works
            // for the different tables without naming it.
            QVERIFY(ds.locate(f->db().table(table).key, key));
        } else {
            ds.insert();
            for (int i = 0; i < names.size(); ++i)
                ds.field(names[i]).setValue(sides[i]);
            QVERIFY(ds.post());
            key = ds.currentKey();
        }
        if (!storedColumn.isEmpty())
            QCOMPARE(stored(table, storedColumn, f->db().table(table).key, key).toDouble(), balance);
        if (!calcColumn.isEmpty())
            QCOMPARE(ds.field(calcColumn).asDouble(), balance);
    }

    void accountsListTypeName_data()
    {
        // 1 and 2 have a name; 0, 3 and an empty number have to give an empty text and no error.
        QTest::addColumn<QVariant>("acctpey");
        QTest::addColumn<QString>("name");

        QTest::newRow("1") << QVariant(1) << QStringLiteral("Supplier");
        QTest::newRow("2") << QVariant(2) << QStringLiteral("Customer");
        QTest::newRow("0") << QVariant(0) << QString();
        QTest::newRow("3") << QVariant(3) << QString();
        QTest::newRow("empty") << QVariant() << QString();
    }

    // The insert supplies just the number. The name comes from the dataset when it reads the row,
    // so it is checked there and not in the table.
    void accountsListTypeName()
    {
        QFETCH(QVariant, acctpey);
        QFETCH(QString, name);

        const qint64 key = f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccTpey"), acctpey},
                                                                        {QStringLiteral("AccountName"), QStringLiteral("Ali")}});
        Dataset& ds = dm().AccountsList;
        ds.refresh();
        QVERIFY(ds.locate(QStringLiteral("Id"), key));
        QCOMPARE(ds.field(QStringLiteral("acctypename")).asString(), name);
    }

    void vatHeaderSumsItsLines_data()
    {
        // header and lines name datasets, headerTable the table behind the header. The spellings
        // differ between the two pairs, VatAmount against VatAmout for instance, and have to be
        // used as they stand.
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("lines");
        QTest::addColumn<QString>("amountColumn");
        QTest::addColumn<QString>("headerTable");
        QTest::addColumn<QString>("headerKey");
        QTest::addColumn<QString>("totalColumn");
        QTest::addColumn<QList<double>>("amounts");
        QTest::addColumn<double>("total");

        QTest::newRow("VAT payment") << QStringLiteral("Vat_Exp_Main") << QStringLiteral("VAT_Expences")
                                     << QStringLiteral("amount") << QStringLiteral("Vat_Expen_Main") << QStringLiteral("RefID")
                                     << QStringLiteral("VatAmount") << QList<double>{12.5, 7.5, 0.25} << 20.25;
        QTest::newRow("VAT export") << QStringLiteral("VatSalExp_Main") << QStringLiteral("Vat_Sales_Export")
                                    << QStringLiteral("Amount") << QStringLiteral("Vat_Sales_Export_Main")
                                    << QStringLiteral("IdRef") << QStringLiteral("VatAmout") << QList<double>{3, 4} << 7.0;
    }

    void vatHeaderSumsItsLines()
    {
        QFETCH(QString, header);
        QFETCH(QString, lines);
        QFETCH(QString, amountColumn);
        QFETCH(QString, headerTable);
        QFETCH(QString, headerKey);
        QFETCH(QString, totalColumn);
        QFETCH(QList<double>, amounts);
        QFETCH(double, total);

        Dataset& h = *dm().dataset(header);
        Dataset& l = *dm().dataset(lines);
        h.open();
        l.open();
        // An earlier session's lines stay out of this session's total.
        h.insert();
        QVERIFY(h.post());
        // This line belongs to the first header. A sum over the whole lines table would come to
        // 1020.25 and 1007 instead of 20.25 and 7.
        l.insert();
        l.field(amountColumn).setValue(1000.0);
        QVERIFY(l.post());

        // The second header becomes the selected one, so the lines posted from here on are
        // attached to it without the test setting a link.
        h.insert();
        QVERIFY(h.post());
        for (double a : amounts) {
            l.insert();
            l.field(amountColumn).setValue(a);
            QVERIFY(l.post());
        }
        // currentKey is that of the second header, on which the dataset still has to stand after
        // the lines were stored.
        QCOMPARE(stored(headerTable, totalColumn, headerKey, h.currentKey()).toDouble(), total);
    }

    // The default-accounts row is inserted when its table is empty; with a
    // chart selected on the screen, the store must still succeed, and the
    // older customer ledger is read again, staying on its row.
    void defaultAccountsRowIntoEmptyTable()
    {
        // The three chart rows are left almost empty: what matters is that each of the datasets
        // has a row selected when the setup row is stored.
        Dataset& group = dm().Account_Type;
        group.insert();
        group.field(QStringLiteral("Accounttype")).setValue(1);
        QVERIFY(group.post());
        dm().Main_Account.insert();
        QVERIFY(dm().Main_Account.post());
        dm().Sub_Accounts.insert();
        QVERIFY(dm().Sub_Accounts.post());
        // Serves as the value for CounterCash and, at the end, as the key under which the posting
        // account is looked at again.
        const QVariant posting = dm().Sub_Accounts.currentKey();

        for (int i = 0; i < 3; ++i)
            f->insertRow(QStringLiteral("Sales_Transection"), {{QStringLiteral("DR"), 10.0 * i}});
        Dataset& ledger = dm().Sales_Transection;
        ledger.refresh();
        // Rows count from 0, so this is the second of three. Being neither the first nor the last,
        // it shows whether a new read jumps to either end.
        ledger.moveTo(1);
        const QVariant ledgerRow = ledger.currentKey();
        // Added after the dataset was read, so the count of 4 below is reached only if storing the
        // setup row reads this ledger again.
        f->insertRow(QStringLiteral("Sales_Transection"), {{QStringLiteral("DR"), 99.0}});

        f->exec(QStringLiteral("DELETE FROM {AccountsSetup}"));
        Dataset& setup = dm().AccountsSetup;
        // The row was deleted by SQL, and the dataset has to be read again to notice that the
        // table is empty.
        setup.refresh();
        QVERIFY(setup.isEmpty());
        setup.insert();
        setup.field(QStringLiteral("CounterCash")).setValue(posting);
        QVERIFY(setup.post());

        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsSetup}")).toInt(), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT {CounterCash} FROM {AccountsSetup}")).toLongLong(), posting.toLongLong());
        // The selected posting account must not be altered by the store: its own Sub_Account
        // column is still empty.
        QVERIFY(stored(QStringLiteral("Sub_Accounts"), QStringLiteral("Sub_Account"), QStringLiteral("Lineno"), posting).isNull());
        QCOMPARE(ledger.recordCount(), 4);
        // Compares keys and not positions, since the new read brought in a further row.
        QCOMPARE(ledger.currentKey().toLongLong(), ledgerRow.toLongLong());
    }
};

// Hands the class to the runner, which needs its constructor to accept the backend name as a
// QString.
STORVANE_TEST_MAIN_BACKENDS(TestLedgerRules)

#include "tst_ledger_rules.moc"
