/*
 * Exercises the ledger writer, the opening of posting accounts, and the creation, deletion, import
 * and search of parties, then reads the stored rows back with SQL. init builds a new fixture for
 * each data row, adds one debtors and one creditors main account and enters both in AccountsSetup;
 * tests of an unset role blank that entry again. Outcomes are judged by return values, database
 * columns and the messages recorded by the scripted prompter. Refusals compare snapshots of
 * AccountsList and Sub_Accounts taken before and after the call, and two tests repeat an operation
 * while its writes are made to fail.
 */
#include "corefixture.h"
#include "ledger.h"
#include "parties.h"
#include "ruleutil.h"
#include "session.h"
#include "xlsfile.h"

#include <QTemporaryDir>

#include <QTest>
#include <memory>

// The ledger as the postings write it, and parties opened with their
// posting accounts, on each database.
class TestLedger : public QObject {
    Q_OBJECT
public:
    // The backend name is kept because init needs it again for each data row, when it builds the
    // next fixture.
    explicit TestLedger(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Owned here, built by init and released by cleanup, so db() and the helpers below may be
    // called only between those two. Tests count on a new fixture that holds no parties and no
    // ledger rows: several compare the count of a whole table with the rows they added themselves.
    std::unique_ptr<CoreFixture> f;
    // Keys of the main accounts made in init. Tests compare the mainaccountid of a posting account
    // with them to see under which role it was opened.
    qint64 customerMain_ = 0, supplierMain_ = 0;

    Connection& db() { return f->db(); }
    // Counts the whole table, without a condition. The table name is put into the text because a
    // bound parameter can stand for a value but not for a table, so pass names written in the
    // code, not data.
    int count(const QString& table) { return f->scalar(QStringLiteral("SELECT COUNT(*) FROM {%1}").arg(table)).toInt(); }

    // Group 7 (liabilities side) > main account > posting account.
    qint64 mainAccount(const QString& name, int type, int side, int group)
    {
        // The column MainAccount holds the number of the group above, not the key of this row. A
        // posting account opened underneath is expected to copy that group into AccountTypeID, the
        // type into mainaccountytpe and the side into drcr.
        return f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), name},
                                                            {QStringLiteral("MainAccount"), group},
                                                            {QStringLiteral("Accounttype"), type},
                                                            {QStringLiteral("crdr"), side}});
    }

    // Reads one ledger row with a query per column. Callers use positions: 0 to 3 are the account
    // and its place in the chart, 4 and 5 the amounts, 6 to 8 the document code, number and text,
    // 9 and 10 the user. Add new columns at the end, or those positions shift.
    QVariantList ledgerRow(qint64 key)
    {
        QVariantList out;
        for (const char* col : {"Sub_Account", "Main_Account", "Account_Type", "DrCr", "DR", "CR", "Tran_Type", "Refno",
                                "Description", "userid", "username"})
            out << f->scalar(QStringLiteral("SELECT {%1} FROM {Transection} WHERE {Lineno} = ?").arg(QString::fromLatin1(col)),
                             {key});
        return out;
    }

    // Builds a party that open accepts as it stands, so a test changes just the member it is
    // about. The TRN is derived from the name: "P" gives "TRN-P". The phone stays unset, which
    // does not count as a duplicate of another party without one.
    Parties::NewParty party(const QString& name, Parties::Kind kind)
    {
        Parties::NewParty p;
        p.name = name;
        p.kind = kind;
        p.payment = Parties::Credit;
        p.trn = QStringLiteral("TRN-") + name;
        return p;
    }

private slots:
    // Printed once per run, so that a failure in the log can be tied to its database.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        // The fixture has to come first, since mainAccount writes through it. The two main
        // accounts differ in type, side and group (1, 1, 11 against 2, 2, 12), so an account
        // opened under the wrong role shows in each of the copied columns.
        f = std::make_unique<CoreFixture>(backend_);
        customerMain_ = mainAccount(QStringLiteral("Debtors"), 1, 1, 11);
        supplierMain_ = mainAccount(QStringLiteral("Creditors"), 2, 2, 12);
        // There is no WHERE and no insert: this relies on the new database already having a row in
        // AccountsSetup. On an empty table it would change nothing, and both roles would stay
        // unset.
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CustAcc} = ?, {SupAcc} = ?"), {customerMain_, supplierMain_});
    }
    // Qt Test calls this after a failed row too, so the next init does not start beside an old
    // fixture.
    void cleanup() { f.reset(); }

    // ------------------------------------------------------------ rows

    void rowCarriesItsAccountsChartPosition_data()
    {
        QTest::addColumn<bool>("knownAccount");
        // The number is cast to Ledger::Side in the test: 0 is expected to fill DR, 1 to fill CR.
        QTest::addColumn<int>("side");
        QTest::newRow("posting account, debit") << true << 0;
        QTest::newRow("posting account, credit") << true << 1;
        QTest::newRow("number that names no account leaves the chart empty") << false << 0;
    }

    // Writes one posting and reads it back. With a known account the row also carries that
    // account's main account, type and side; with a number that names no account those three are
    // empty, yet the posting is stored all the same.
    void rowCarriesItsAccountsChartPosition()
    {
        QFETCH(bool, knownAccount);
        QFETCH(int, side);
        // A number that must not be the key of a posting account. It is replaced by a real key
        // when the data row asks for a known account.
        qint64 account = 987654;
        if (knownAccount)
            account = Ledger::openPostingAccount(db(), Ledger::Roles::SupplierMain, QStringLiteral("Acme"),
                                                 Ledger::Owner::Supplier);

        Ledger::Writer w(db());
        w.write({QDateTime(QDate(2026, 3, 13), QTime(0, 0)), account, static_cast<Ledger::Side>(side), 42.5,
                 QStringLiteral("Sales Invoice 9"), QStringLiteral("SI"), 9, {}});
        // The row is found as the one with the highest Lineno, which holds as long as nothing else
        // posts between the write and this query.
        const qint64 key = f->scalar(QStringLiteral("SELECT MAX({Lineno}) FROM {Transection}")).toLongLong();
        const QVariantList r = ledgerRow(key);
        QCOMPARE(r[0].toLongLong(), account);
        if (knownAccount) {
            // These come from the creditors main account, whose type and side are both 2, and not
            // from the posting. A debit on this account therefore still carries DrCr 2.
            QCOMPARE(r[1].toLongLong(), supplierMain_);
            QCOMPARE(r[2].toInt(), 2);
            QCOMPARE(r[3].toInt(), 2);
        } else {
            // isNull tells an empty column from a stored 0; toInt would read both as 0.
            QVERIFY(r[1].isNull() && r[2].isNull() && r[3].isNull());
        }
        // One side is filled and the other stays null, not 0. With side 0, DR holds 42.5 and CR is
        // null; with side 1 it is the reverse.
        QCOMPARE(r[4].isNull(), side != 0);
        QCOMPARE(r[5].isNull(), side == 0);
        QCOMPARE((side == 0 ? r[4] : r[5]).toDouble(), 42.5);
        QCOMPARE(r[6].toString(), QStringLiteral("SI"));
        QCOMPARE(r[7].toLongLong(), 9);
        QCOMPARE(r[8].toString(), QStringLiteral("Sales Invoice 9"));
        // Both user columns are expected to describe the session's user, whose name under this
        // fixture reads "Admin 1".
        QCOMPARE(r[9].toLongLong(), Session::userId());
        QCOMPARE(r[10].toString(), QStringLiteral("Admin 1"));
    }

    // Un-posting takes every row of the code and number, clearance rows
    // written later included, and nothing else.
    void removeDocumentTakesExactlyItsRows_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<qint64>("number");
        // The number the first call should report, out of the six rows the test inserts.
        QTest::addColumn<int>("removed");
        QTest::newRow("voucher and its cheque clearance") << QStringLiteral("RV") << qint64(5) << 3;
        QTest::newRow("same number, other code stays") << QStringLiteral("PV") << qint64(5) << 1;
        // Matters on a database that compares text without regard to letter case: there a plain
        // comparison would take the three RV rows for "rv".
        QTest::newRow("code compared letter case included") << QStringLiteral("rv") << qint64(5) << 0;
        QTest::newRow("another document") << QStringLiteral("RV") << qint64(6) << 1;
        QTest::newRow("nothing of that number") << QStringLiteral("RV") << qint64(50) << 0;
    }

    void removeDocumentTakesExactlyItsRows()
    {
        QFETCH(QString, code);
        QFETCH(qint64, number);
        QFETCH(int, removed);
        // RVX 5 shares its number and first two letters with RV 5, so matching a code by its
        // beginning would remove four rows instead of three.
        const QList<std::pair<const char*, int>> rows{{"RV", 5}, {"RV", 5}, {"RV", 5}, {"PV", 5}, {"RV", 6}, {"RVX", 5}};
        for (const auto& [c, n] : rows)
            f->insertRow(QStringLiteral("Transection"), {{QStringLiteral("Tran_Type"), QString::fromLatin1(c)},
                                                          {QStringLiteral("Refno"), n},
                                                          {QStringLiteral("DR"), 1.0}});
        QCOMPARE(Ledger::removeDocument(db(), code, number), removed);
        // Counts the whole table, so rows removed by mistake show whatever their code: for RV 5 it
        // is 6 - 3 = 3, for PV 5 it is 6 - 1 = 5.
        QCOMPARE(count(QStringLiteral("Transection")), rows.size() - removed);
        // Repeating the call finds nothing and reports 0, so un-posting a document twice is no
        // error.
        QCOMPARE(Ledger::removeDocument(db(), code, number), 0);
    }

    // ------------------------------------------------------------ accounts under roles

    void postingAccountInheritsFromItsMainAccount_data()
    {
        // The number is cast to Ledger::Owner and expected unchanged in SupCus.
        QTest::addColumn<int>("owner");
        QTest::addColumn<bool>("customer");
        QTest::newRow("customer") << 1 << true;
        QTest::newRow("supplier") << 2 << false;
    }

    // Opens an account under one of the two roles. Main account, side, type and group have to come
    // from the role's main account, while name, owner and TRN come from the arguments; the
    // apostrophe in the name has to reach the column unchanged.
    void postingAccountInheritsFromItsMainAccount()
    {
        QFETCH(int, owner);
        QFETCH(bool, customer);
        const qint64 account = Ledger::openPostingAccount(
            db(), customer ? Ledger::Roles::CustomerMain : Ledger::Roles::SupplierMain, QStringLiteral("O'Brien & Co"),
            static_cast<Ledger::Owner>(owner), QStringLiteral("100-2"));
        // Reads one column of the account just opened. Spellings such as Descriptoin and
        // mainaccountytpe are those of the table and have to be used as they stand.
        auto col = [&](const char* c) {
            return f->scalar(QStringLiteral("SELECT {%1} FROM {Sub_Accounts} WHERE {Lineno} = ?").arg(QString::fromLatin1(c)),
                             {account});
        };
        QCOMPARE(col("Descriptoin").toString(), QStringLiteral("O'Brien & Co"));
        QCOMPARE(col("mainaccountid").toLongLong(), customer ? customerMain_ : supplierMain_);
        QCOMPARE(col("drcr").toInt(), customer ? 1 : 2);
        QCOMPARE(col("mainaccountytpe").toInt(), customer ? 1 : 2);
        // This is the group number of the main account, 11 or 12, whereas mainaccountytpe above
        // takes its type, 1 or 2. The two are easily swapped.
        QCOMPARE(col("AccountTypeID").toInt(), customer ? 11 : 12);
        QCOMPARE(col("SupCus").toInt(), owner);
        QCOMPARE(col("TRN").toString(), QStringLiteral("100-2"));
    }

    void missingMainRoleRefusedWithoutWriting_data()
    {
        // A role counts as unset when its column is null and also when it holds 0, so both forms
        // have to be refused.
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("empty") << QVariant();
        QTest::newRow("zero") << QVariant(0);
    }

    // openPostingAccount reports an unset role by throwing, and has to do so before it writes: the
    // number of posting accounts stays the same. defaultAccount does not throw but returns 0 for
    // either stored form.
    void missingMainRoleRefusedWithoutWriting()
    {
        QFETCH(QVariant, stored);
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CustAcc} = ?"), {stored});
        const int before = count(QStringLiteral("Sub_Accounts"));
        try {
            Ledger::openPostingAccount(db(), Ledger::Roles::CustomerMain, QStringLiteral("X"), Ledger::Owner::Customer);
            // QFAIL ends the test here, so a call that returns normally cannot pass by way of the
            // checks below.
            QFAIL("opened under an empty role");
        } catch (const Ledger::MissingDefault& e) {
            // The text is searched for the quoted role name instead of being compared whole, so
            // the wording around it may change.
            QVERIFY2(e.message().contains(QStringLiteral("\"Customer Main Account\"")), qPrintable(e.message()));
        }
        QCOMPARE(count(QStringLiteral("Sub_Accounts")), before);
        QCOMPARE(Ledger::defaultAccount(db(), Ledger::Roles::CustomerMain), 0);
    }

    // ------------------------------------------------------------ parties

    void partyOpenedWithItsAccount_data()
    {
        QTest::addColumn<int>("kind");
        // The two numberings run in opposite directions. As kind, 2 is a customer and 1 a
        // supplier, whereas SupCus is 1 for a customer and 2 for a supplier, so neither may be
        // used in place of the other.
        QTest::addColumn<int>("supCus");
        QTest::newRow("customer") << int(Parties::Customer) << 1;
        QTest::newRow("supplier") << int(Parties::Supplier) << 2;
    }

    // Opens a party and follows its AccNo to the posting account, which checks both rows and the
    // link between them.
    void partyOpenedWithItsAccount()
    {
        QFETCH(int, kind);
        QFETCH(int, supCus);
        Parties::NewParty p = party(QStringLiteral("Nadia's Shop"), static_cast<Parties::Kind>(kind));
        p.phone = QStringLiteral("0501");
        // The blanks around the number have to be trimmed before it is stored; it is read back as
        // "971501".
        p.whatsApp = QStringLiteral(" 971501 ");
        // Holds the Id of the new AccountsList row, or nothing when the party is refused.
        const auto id = Parties::open(db(), p, f->prompter());
        QVERIFY(id);
        QCOMPARE(f->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Account Created")});
        const qint64 account =
            f->scalar(QStringLiteral("SELECT {AccNo} FROM {AccountsList} WHERE {Id} = ?"), {*id}).toLongLong();
        QVERIFY(account > 0);
        QCOMPARE(f->scalar(QStringLiteral("SELECT {SupCus} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account}).toInt(),
                 supCus);
        QCOMPARE(f->scalar(QStringLiteral("SELECT {mainaccountid} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account})
                     .toLongLong(),
                 kind == Parties::Customer ? customerMain_ : supplierMain_);
        QCOMPARE(f->scalar(QStringLiteral("SELECT {TRN} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account}).toString(),
                 p.trn);
        // The member called phone is expected in the column mobile. The refusal test below shows
        // that it is also compared with the Phone of other parties.
        QCOMPARE(f->scalar(QStringLiteral("SELECT {mobile} FROM {AccountsList} WHERE {Id} = ?"), {*id}).toString(),
                 QStringLiteral("0501"));
        QCOMPARE(f->scalar(QStringLiteral("SELECT {WhatsAppNo} FROM {AccountsList} WHERE {Id} = ?"), {*id}).toString(),
                 QStringLiteral("971501"));
        // AccTpey keeps the number of the kind itself, unlike SupCus.
        QCOMPARE(f->scalar(QStringLiteral("SELECT {AccTpey} FROM {AccountsList} WHERE {Id} = ?"), {*id}).toInt(), kind);
    }

    void partyRefused_data()
    {
        // Each data row breaks one condition and leaves the others in order, so the message tells
        // which check refused. A kind of 0 or a payment of -1 means that nothing was chosen.
        // Messages are compared whole, so their spelling has to match the program's letter by
        // letter.
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("payment");
        QTest::addColumn<QString>("phone");
        QTest::addColumn<bool>("noCustomerMain");
        QTest::addColumn<QString>("message");

        // Two blanks, not an empty text: a name has to be trimmed before it is tested.
        QTest::newRow("blank name") << QStringLiteral("  ") << 2 << 1 << QString() << false
                                    << QStringLiteral("Busniess Name Cannot be blank");
        QTest::newRow("no type") << QStringLiteral("A") << 0 << 1 << QString() << false
                                 << QStringLiteral("Please select the Accounts Type");
        QTest::newRow("no payment") << QStringLiteral("A") << 2 << -1 << QString() << false
                                    << QStringLiteral("Please select the Payment Type");
        QTest::newRow("phone of another party") << QStringLiteral("A") << 2 << 1 << QStringLiteral("04 555") << false
                                                << QStringLiteral("Mobie/Phone allrady axist");
        // The text is fetched from Ledger, so a new wording there needs no change here.
        QTest::newRow("customer main account not set")
            << QStringLiteral("A") << 2 << 1 << QString() << true << Ledger::missingDefaultMessage(Ledger::Roles::CustomerMain);
    }

    void partyRefused()
    {
        QFETCH(QString, name);
        QFETCH(int, kind);
        QFETCH(int, payment);
        QFETCH(QString, phone);
        QFETCH(bool, noCustomerMain);
        QFETCH(QString, message);
        // Two parties without a phone, one with: an empty phone is no duplicate.
        f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("B")},
                                                      {QStringLiteral("Phone"), QStringLiteral("04 555")}});
        f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("C")}});
        if (noCustomerMain)
            f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CustAcc} = NULL"));
        const QStringList tables{QStringLiteral("AccountsList"), QStringLiteral("Sub_Accounts")};
        // Taken after the two parties and the setup change are in place, so that a difference can
        // come only from the call to open.
        const QStringList before = snapshot(db(), tables);

        Parties::NewParty p = party(name, static_cast<Parties::Kind>(kind));
        p.payment = static_cast<Parties::Payment>(payment);
        p.phone = phone;
        QVERIFY(!Parties::open(db(), p, f->prompter()));
        QCOMPARE(f->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{message});
        QCOMPARE(snapshot(db(), tables), before);

        // The same party with an empty phone goes through, beside the others.
        if (!name.trimmed().isEmpty() && kind != 0 && payment >= 0 && !noCustomerMain) {
            // Reached by the duplicate phone row alone, since the condition shuts out the other
            // four. Without the phone, B no longer matches, and the empty phone of C must not
            // match either.
            p.phone.clear();
            QVERIFY(Parties::open(db(), p, f->prompter()));
        }
    }

    // A failure at any write leaves neither the party nor its account.
    void partyAndAccountStandOrFallTogether()
    {
        const QStringList tables{QStringLiteral("AccountsList"), QStringLiteral("Sub_Accounts")};
        // The posting accounts are compared with a count taken beforehand, while the parties are
        // expected to start from none.
        const int accountsBefore = count(QStringLiteral("Sub_Accounts"));
        // The party, its account and the party's link to it.
        const int failures = failEveryWrite(db(), tables, [&] {
            // Messages of the previous run are dropped. The function returns true when open
            // refused, which is what gets counted as a failure.
            f->prompter().clear();
            return !Parties::open(db(), party(QStringLiteral("Faulty"), Parties::Customer), f->prompter());
        });
        // Three runs fail and one goes through, as the counts below show: one party and one more
        // posting account. A row left behind by a failed run would raise them.
        QCOMPARE(failures, 3);
        QCOMPARE(count(QStringLiteral("AccountsList")), 1);
        QCOMPARE(count(QStringLiteral("Sub_Accounts")), accountsBefore + 1);
        // Counts linked pairs, and so catches a party whose AccNo was never filled, which the two
        // separate counts would miss.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sub_Accounts} a JOIN {AccountsList} p ON p.{AccNo} = a.{Lineno}"))
                     .toInt(),
                 1);
    }

    // ------------------------------------------------------------ delete

    void deleteParty_data()
    {
        QTest::addColumn<bool>("withAccount");
        QTest::addColumn<bool>("ledgerRow");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QStringList>("said");  // infos and questions, in order

        const QString ask = QStringLiteral("Are you Sure to Delete this accounts ");
        const QString booked = QStringLiteral("There is Transaction in this Accounts Cannott Delete");
        QTest::newRow("with account, OK") << true << false << true << true << QStringList{ask};
        QTest::newRow("with account, Cancel") << true << false << false << false << QStringList{ask};
        QTest::newRow("without account, OK") << false << false << true << true << QStringList{ask};
        QTest::newRow("without account, Cancel stays") << false << false << false << false << QStringList{ask};
        // The answer would be OK, yet nothing is deleted: the ledger is checked before the
        // question is put, so the refusal is the one message shown.
        QTest::newRow("account with ledger rows") << true << true << true << false << QStringList{booked};
    }

    void deleteParty()
    {
        QFETCH(bool, withAccount);
        QFETCH(bool, ledgerRow);
        QFETCH(bool, answer);
        QFETCH(bool, deleted);
        QFETCH(QStringList, said);
        qint64 id = 0, account = 0;
        if (withAccount) {
            id = *Parties::open(db(), party(QStringLiteral("P"), Parties::Customer), f->prompter());
            account = f->scalar(QStringLiteral("SELECT {AccNo} FROM {AccountsList} WHERE {Id} = ?"), {id}).toLongLong();
        } else {
            // Inserted by SQL without an AccNo, which gives a party that has no posting account to
            // take along.
            id = f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("P")}});
        }
        // The Sub_Account number alone ties the row to the party. The data table asks for a ledger
        // row just where the party has an account, so account is not 0 here.
        if (ledgerRow)
            f->insertRow(QStringLiteral("Transection"), {{QStringLiteral("Sub_Account"), account}, {QStringLiteral("DR"), 1.0}});
        // A second party that has to survive; it would disappear if the delete reached beyond the
        // given Id.
        const qint64 other = f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("Q")}});
        // Taken once the party is open, so its own account is included: deleting that party lowers
        // the count by one, a refusal or a cancel leaves it.
        const int accountsBefore = count(QStringLiteral("Sub_Accounts"));
        // Drops the message shown while the party was being opened, because the comparison below
        // expects just what remove says.
        f->prompter().clear();
        f->prompter().queueAnswer(answer);

        QCOMPARE(Parties::remove(db(), id, f->prompter()), deleted);
        QStringList shown;
        for (const auto& m : f->prompter().messages())
            shown << m.text;
        QCOMPARE(shown, said);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsList} WHERE {Id} = ?"), {id}).toInt(), deleted ? 0 : 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsList} WHERE {Id} = ?"), {other}).toInt(), 1);
        QCOMPARE(count(QStringLiteral("Sub_Accounts")), accountsBefore - (deleted && withAccount ? 1 : 0));
    }

    // ------------------------------------------------------------ import

    void importCreatesPartiesWithAccounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("customers") << int(Parties::Customer);
        QTest::newRow("suppliers") << int(Parties::Supplier);
    }

    // Writes a workbook, imports it and joins each party to its account through AccNo, so a party
    // without an account would be absent from the rows.
    void importCreatesPartiesWithAccounts()
    {
        QFETCH(int, kind);
        // The folder and the sheet in it are deleted when this object goes, so it has to outlive
        // the import.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Accounts List.xls"));
        QString error;
        // The second line mixes empty cells with a numeric MOBILE, so the import has to accept
        // cells that hold nothing or are not text.
        QVERIFY2(writeXls(path, {"NAME", "TRN", "Phone", "Address", "MOBILE", "email"},
                          {{"O'Brien", "T1", "04 1", "Dubai", "0501", "o@x.ae"},
                           {"50% Co", QVariant(), QVariant(), QVariant(), 971.0, QVariant()}},
                          &error),
                 qPrintable(error));
        QCOMPARE(Parties::importSheet(db(), path, static_cast<Parties::Kind>(kind), f->prompter()), 2);
        QCOMPARE(f->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"All Accounts List has been Added"});

        // Columns are read by position below: 0 to 5 belong to the party, 6 to 9 to its account.
        // Ordering by Id gives the order in which the parties were added, which is expected to be
        // that of the sheet.
        const QList<QVariantList> rows = RuleUtil::allRows(
            db(),
            QStringLiteral("SELECT p.{AccountName}, p.{Phone}, p.{mobile}, p.{Trnnumber}, p.{PaymentType}, p.{AccTpey}, "
                           "a.{mainaccountid}, a.{SupCus}, a.{TRN}, a.{Descriptoin} FROM {AccountsList} p "
                           "JOIN {Sub_Accounts} a ON a.{Lineno} = p.{AccNo} ORDER BY p.{Id}"),
            {}, 10);
        QCOMPARE(rows.size(), 2);
        const qint64 main = kind == Parties::Customer ? customerMain_ : supplierMain_;
        QCOMPARE(rows[0][0].toString(), QStringLiteral("O'Brien"));
        QCOMPARE(rows[0][1].toString(), QStringLiteral("04 1"));
        QCOMPARE(rows[0][2].toString(), QStringLiteral("0501"));
        QCOMPARE(rows[0][3].toString(), QStringLiteral("T1"));
        QCOMPARE(rows[0][8].toString(), QStringLiteral("T1"));
        // The cell holds the number 971.0 and has to become a text without decimals.
        QCOMPARE(rows[1][2].toString(), QStringLiteral("971"));
        for (const QVariantList& r : rows) {
            QCOMPARE(r[4].toInt(), 1);
            QCOMPARE(r[5].toInt(), kind);
            QCOMPARE(r[6].toLongLong(), main);
            // This differs from Parties::open, which gives a supplier's account SupCus 2.
            QCOMPARE(r[7].toInt(), 1);  // suppliers too
            QCOMPARE(r[9].toString(), r[0].toString());
        }
    }

    void importRefused_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("file");  // "good", "missing", "no email column"
        QTest::addColumn<bool>("noSupplierMain");
        // The beginning of the one message expected, or empty when none may appear, as after
        // Cancel.
        QTest::addColumn<QString>("said");

        QTest::newRow("no type") << 0 << true << "good" << false << "Pelase select type of Accounts";
        QTest::newRow("cancelled") << 1 << false << "good" << false << "";
        QTest::newRow("no file") << 1 << true << "missing" << false << "The accounts could not be read";
        QTest::newRow("column missing") << 1 << true << "no email column" << false << "The sheet has no column \"email\"";
        QTest::newRow("supplier main account not set")
            << 1 << true << "good" << true << Ledger::missingDefaultMessage(Ledger::Roles::SupplierMain);
    }

    void importRefused()
    {
        QFETCH(int, kind);
        QFETCH(bool, answer);
        QFETCH(QString, file);
        QFETCH(bool, noSupplierMain);
        QFETCH(QString, said);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Accounts List.xls"));
        QStringList headers{"NAME", "TRN", "Phone", "Address", "MOBILE", "email"};
        // Leaves out the last heading. The data line is cut to the same length by mid below, so
        // headings and cells still agree in number.
        if (file == QLatin1String("no email column"))
            headers.removeLast();
        if (file != QLatin1String("missing"))
            QVERIFY(writeXls(path, headers, {QVariantList{"A", "", "", "", "", ""}.mid(0, headers.size())}));
        if (noSupplierMain)
            f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {SupAcc} = NULL"));
        const QStringList tables{QStringLiteral("AccountsList"), QStringLiteral("Sub_Accounts")};
        const QStringList before = snapshot(db(), tables);
        f->prompter().queueAnswer(answer);

        QCOMPARE(Parties::importSheet(db(), path, static_cast<Parties::Kind>(kind), f->prompter()), 0);
        QStringList shown;
        // Questions are left out, so a data row passes whether or not the import asked before it
        // refused.
        for (const auto& m : f->prompter().messages())
            if (m.kind != ScriptedPrompter::Kind::Confirm)
                shown << m.text;
        QCOMPARE(shown.size(), said.isEmpty() ? 0 : 1);
        // first() needs a list that is not empty, which the size check above has established.
        if (!said.isEmpty())
            QVERIFY2(shown.first().startsWith(said), qPrintable(shown.first()));
        QCOMPARE(snapshot(db(), tables), before);
    }

    // A sheet that fails part-way imports nothing: importing it again makes no doubles.
    void importStandsOrFallsWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Accounts List.xls"));
        QVERIFY(writeXls(path, {"NAME", "TRN", "Phone", "Address", "MOBILE", "email"},
                         {{"A", "", "", "", "", ""}, {"B", "", "", "", "", ""}}));
        // importSheet returns the number of parties added, so 0 marks a failed run.
        const int failures = failEveryWrite(db(), {QStringLiteral("AccountsList"), QStringLiteral("Sub_Accounts")}, [&] {
            f->prompter().clear();
            return Parties::importSheet(db(), path, Parties::Customer, f->prompter()) == 0;
        });
        // Two parties at three writes each make 2 x 3 = 6. If the fourth write fails, the first
        // party is already complete and has to be taken back as well.
        QCOMPARE(failures, 6);
        QCOMPARE(count(QStringLiteral("AccountsList")), 2);
    }

    // The list's search boxes: typed text matches literally.
    void partySearchMatchesTypedTextLiterally_data()
    {
        QTest::addColumn<QString>("typed");
        // Names in the order the list shows them, which for the empty search is the order of
        // insertion.
        QTest::addColumn<QStringList>("names");
        QTest::newRow("quote") << QStringLiteral("O'Brien") << QStringList{QStringLiteral("O'Brien Trading")};
        // Read as a wildcard, the percent sign would bring up "5000 Off" as well.
        QTest::newRow("percent") << QStringLiteral("50%") << QStringList{QStringLiteral("50% Off")};
        // Read as a wildcard, the star would bring up "axb Stores" as well.
        QTest::newRow("star") << QStringLiteral("a*b") << QStringList{QStringLiteral("a*b Stores")};
        // An opening bracket starts a character set in the LIKE patterns of some databases; here
        // it has to stand for itself.
        QTest::newRow("bracket") << QStringLiteral("[x") << QStringList{QStringLiteral("[x] Goods")};
        // The quote has to stay part of the searched text. The search finds nothing, and the count
        // at the end of the test shows that the table still has its six rows.
        QTest::newRow("injection") << QStringLiteral("'; drop table AccountsList; --") << QStringList{};
        QTest::newRow("letter case ignored") << QStringLiteral("o'brien") << QStringList{QStringLiteral("O'Brien Trading")};
        QTest::newRow("10 kB") << QString(10240, QLatin1Char('x')) << QStringList{};
        QTest::newRow("empty: every party")
            << QString()
            << QStringList{QStringLiteral("O'Brien Trading"), QStringLiteral("50% Off"), QStringLiteral("5000 Off"),
                           QStringLiteral("a*b Stores"), QStringLiteral("axb Stores"), QStringLiteral("[x] Goods")};
    }

    void partySearchMatchesTypedTextLiterally()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        // The name goes into mobile too, so one list of expected names serves both search boxes.
        for (const char* n : {"O'Brien Trading", "50% Off", "5000 Off", "a*b Stores", "axb Stores", "[x] Goods"})
            f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QString::fromLatin1(n)},
                                                          {QStringLiteral("mobile"), QString::fromLatin1(n)}});
        for (const auto& filter : {Parties::nameFilter(typed), Parties::mobileFilter(typed)}) {
            Dataset& list = f->dm().AccountsList;
            list.setFilter(filter);
            list.setFiltered(true);
            // An active list has to be read again for the new filter to show; a closed one is
            // opened with it.
            if (list.isActive())
                list.refresh();
            else
                list.open();
            QStringList shown;
            for (int row = 0; row < list.recordCount(); ++row)
                shown << list.valueAt(row, QStringLiteral("AccountName")).toString();
            QCOMPARE(shown, names);
            list.setFilter(QString());
        }
        QCOMPARE(count(QStringLiteral("AccountsList")), 6);
    }
};

// The moc include after this macro is needed because a class with Q_OBJECT is declared in a source
// file and not in a header.
STORVANE_TEST_MAIN_BACKENDS(TestLedger)
#include "tst_ledger.moc"
