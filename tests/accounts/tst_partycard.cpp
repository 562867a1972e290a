/*
 * Drives two real windows by mouse and key, then checks the outcome in the database and in the
 * shared AccountsList dataset. A fresh CoreFixture is built before each test and dropped after it,
 * once the screens are gone. Tests insert rows straight into the tables through the helpers, call
 * card() to reread the dataset, put its cursor on a party and show the window, and read results
 * back with value(). Questions and notices go to a scripted prompter, which supplies the answers
 * and records the texts.
 */
#include "accountsscreens.h"
#include "corefixture.h"
#include "partycard.h"
#include "session.h"
#include "xlsfile.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// The party card and the accounts import driven through their controls.
class TestPartyCard : public QObject {
    Q_OBJECT
public:
    explicit TestPartyCard(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    // Key of the main account made in init(); account() hangs its sub-accounts under it, so it has
    // to be set before that helper runs.
    qint64 debtors_ = 0;

    Dataset& list() { return f->dm().AccountsList; }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return f->scalar(sql, params); }

    qint64 account(const QString& name)
    {
        return f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), name}, {QStringLiteral("mainaccountid"), debtors_},
                                                             {QStringLiteral("SupCus"), 1}});
    }
    // The account number is stored unchecked, so a test can pass 0 or a number without an account.
    // Without an area the column gets a null.
    qint64 party(const QString& name, qint64 accNo, const QVariant& area = {})
    {
        return f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), name}, {QStringLiteral("AccNo"), accNo},
                                                             {QStringLiteral("AccTpey"), 2}, {QStringLiteral("areyaid"), area}});
    }
    void ledgerRow(qint64 account)
    {
        f->insertRow(QStringLiteral("Transection"), {{QStringLiteral("Sub_Account"), account}, {QStringLiteral("DR"), 5}});
    }
    TAccountsList& card(qint64 id)
    {
        // The rows went in behind the dataset's back, so it is reread before the cursor is moved;
        // the card shows the party the cursor is on.
        list().refresh();
        list().locate(QStringLiteral("Id"), id);
        TAccountsList& w = accountsList();
        w.setPrompter(f->prompter());
        w.show();
        return w;
    }

private slots:
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        debtors_ = f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("Debtors")},
                                                                {QStringLiteral("Accounttype"), 1}, {QStringLiteral("crdr"), 1}});
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CustAcc} = ?, {SupAcc} = ?"), {debtors_, debtors_});
        if (!list().isActive())
            list().open();
    }
    void cleanup()
    {
        // The screens work on the fixture's dataset and prompter, so they go first; the other
        // order would leave them pointing at freed objects.
        destroyAccountsScreens();
        f.reset();
    }

    // "Save" stores the party, stamps a creator it lacks, renames its
    // account; the contact block is typed into only after "Edit".
    void saveRenamesTheAccount()
    {
        const qint64 acc = account(QStringLiteral("Old name"));
        const qint64 id = party(QStringLiteral("Old name"), acc);
        TAccountsList& w = card(id);
        QVERIFY(!w.GroupBox1->isEnabled());
        QVERIFY(!w.DBRadioGroup1->isEnabled());
        QVERIFY(!w.BitBtn3->isEnabled());
        QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
        QVERIFY(w.GroupBox1->isEnabled());
        // Selecting first makes the typed text replace the old name instead of extending it.
        w.DBEdit2->selectAll();
        QTest::keyClicks(w.DBEdit2, QStringLiteral("New name"));
        QTest::keyClick(w.DBEdit2, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.DBEdit3);
        QTest::keyClicks(w.DBEdit5, QStringLiteral("TRN77"));
        // Calling the tick directly brings the buttons up to date without waiting for the timer.
        // It has to come before the click, as a disabled button ignores the mouse.
        w.Timer1Timer();
        QVERIFY(w.BitBtn3->isEnabled() && !w.BitBtn1->isEnabled() && w.DBNavigator1->isHidden());
        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);

        QCOMPARE(value(QStringLiteral("SELECT {AccountName} FROM {AccountsList} WHERE {Id} = ?"), {id}).toString(), QStringLiteral("New name"));
        // party() gives no user name, so the session's name found here can only come from the
        // save.
        QCOMPARE(value(QStringLiteral("SELECT {username} FROM {AccountsList} WHERE {Id} = ?"), {id}).toString(), Session::userName());
        QCOMPARE(value(QStringLiteral("SELECT {Descriptoin} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toString(), QStringLiteral("New name"));
        QCOMPARE(value(QStringLiteral("SELECT {TRN} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toString(), QStringLiteral("TRN77"));
        QVERIFY(!w.GroupBox1->isEnabled());
        QVERIFY(f->prompter().messages().isEmpty());
    }

    // The drop-downs and radio groups show the party's choices; a choice
    // is written into the party with its name.
    void choicesShownAndWritten()
    {
        const qint64 north = f->insertRow(QStringLiteral("Areafile"), {{QStringLiteral("Areaname"), QStringLiteral("North")}});
        const qint64 south = f->insertRow(QStringLiteral("Areafile"), {{QStringLiteral("Areaname"), QStringLiteral("South")}});
        const qint64 id = party(QStringLiteral("Acme"), account(QStringLiteral("Acme")), north);
        TAccountsList& w = card(id);
        QCOMPARE(w.DBLookupComboBox1->currentText(), QStringLiteral("North"));
        QVERIFY(w.DBRadioGroup1_2->isChecked() && !w.DBRadioGroup1_1->isChecked());
        // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the
        // user, so the test emits it by hand to have the choice taken over.
        w.DBLookupComboBox1->setCurrentIndex(w.DBLookupComboBox1->findData(south));
        emit w.DBLookupComboBox1->activated(w.DBLookupComboBox1->currentIndex());
        QTest::mouseClick(w.DBRadioGroup3_5, Qt::LeftButton);
        w.Timer1Timer();
        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
        QCOMPARE(value(QStringLiteral("SELECT {areyaid} FROM {AccountsList} WHERE {Id} = ?"), {id}).toLongLong(), south);
        QCOMPARE(value(QStringLiteral("SELECT {areyaname} FROM {AccountsList} WHERE {Id} = ?"), {id}).toString(), QStringLiteral("South"));
        QCOMPARE(value(QStringLiteral("SELECT {pricetype} FROM {AccountsList} WHERE {Id} = ?"), {id}).toInt(), 5);
        QVERIFY(f->prompter().messages().isEmpty());
    }

    // A party without an account is deleted only after the question.
    void deleteAsks()
    {
        const qint64 id = party(QStringLiteral("No account"), 0);
        TAccountsList& w = card(id);
        // One refusal is queued and the first click uses it up; the second click meets no queued
        // answer and the deletion goes ahead.
        f->prompter().queueAnswer(false);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Confirm), QStringList{"Are you Sure to Delete this accounts "});
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {AccountsList}")).toInt(), 1);
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {AccountsList}")).toInt(), 0);
        QVERIFY(list().isEmpty());
    }

    // "Update Areas" writes the party's area on its account's rows only.
    void areasUpdated()
    {
        const qint64 mine = account(QStringLiteral("Mine")), other = account(QStringLiteral("Other"));
        ledgerRow(mine);
        ledgerRow(mine);
        ledgerRow(other);
        const qint64 id = party(QStringLiteral("Mine"), mine, 4);
        TAccountsList& w = card(id);
        // Refused once, the button must leave the three ledger rows without area 4; the second
        // click, not refused, changes the two rows of this account.
        f->prompter().queueAnswer(false);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {areaid} = 4")).toInt(), 0);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{QString(QChar(0x0621)) + "ll transaction has been updated"});
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {areaid} = 4 AND {Sub_Account} = ?"), {mine}).toInt(), 2);
        QVERIFY(value(QStringLiteral("SELECT {areaid} FROM {Transection} WHERE {Sub_Account} = ?"), {other}).isNull());
    }

    // ":::" stops on the first party from here on whose account is missing.
    void missingAccountFound()
    {
        // This party lacks its account too but stands before the starting point, so landing on it
        // would mean that the search began at the top.
        const qint64 first = party(QStringLiteral("Gone before"), 990);
        const qint64 here = party(QStringLiteral("Fine"), account(QStringLiteral("Fine")));
        const qint64 gone = party(QStringLiteral("Gone"), 991);
        party(QStringLiteral("Gone too"), 992);
        Q_UNUSED(first);
        TAccountsList& w = card(here);
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"Accounts Not Found in Chart of Account"});
        QCOMPARE(list().field(QStringLiteral("Id")).asInteger(), gone);
        QCOMPARE(w.DBEdit2->text(), QStringLiteral("Gone"));
    }

    // The import reads "Accounts List.xls" of its folder and closes once done.
    void importWindow()
    {
        QTemporaryDir dir;
        // The first list is the heading row. O'Brien brings a quote into the stored values and
        // Acme leaves all but the name blank; both must arrive, hence the count of 2 below.
        QVERIFY(writeXls(dir.filePath(QStringLiteral("Accounts List.xls")), {"NAME", "TRN", "Phone", "Address", "MOBILE", "email"},
                         {{"O'Brien", "T1", "04", "Dubai", "050", "a@b.c"}, {"Acme", "", "", "", "", ""}}));
        TImportAccList& w = importAccList();
        w.setPrompter(f->prompter());
        w.folder = dir.path();
        w.show();
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"Pelase select type of Accounts"});
        QVERIFY(w.isVisible());
        w.RadioSuppliers->setChecked(true);
        // Clearing drops the first notice, so the texts compared below belong to the second click
        // alone.
        f->prompter().clear();
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Confirm), QStringList{"Are you sure to Import from AccountsList.xls"});
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"All Accounts List has been Added"});
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {AccountsList} WHERE {AccTpey} = 1")).toInt(), 2);
        // The test does not refresh the dataset, so the import has to leave it showing the new
        // parties.
        QCOMPARE(list().recordCount(), 2);
        QVERIFY(!w.isVisible());
    }
};

// The class is declared in this source file, so its moc output has to be included after it.
STORVANE_TEST_MAIN_BACKENDS(TestPartyCard)
#include "tst_partycard.moc"
