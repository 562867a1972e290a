/*
 * Types into and clicks the party list and the new-party dialog, and judges them by the shared
 * AccountsList dataset: which rows a search leaves in it and where its cursor stands. init()
 * builds a fresh fixture with two main accounts and three parties, whose names, numbers and order
 * the expected values rely on. The list window runs in two modes, one that hands the chosen row to
 * a caller's callback and one that does not, and picker() moves between them on the same window.
 * cleanup() destroys the windows before the fixture they work on.
 */
#include "accountsscreens.h"
#include "corefixture.h"
#include "partyscreens.h"

#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// The party list, its picker and the new-party dialog driven through their
// controls.
class TestPartyScreens : public QObject {
    Q_OBJECT
public:
    explicit TestPartyScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;

    // The name doubles as the mobile number, so a search in the mobile box can be predicted from
    // the names. Kind 2 is a customer, as picker() confirms.
    qint64 party(const QString& name, qint64 accNo, int kind, double balance = 0)
    {
        return f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), name},
                                                             {QStringLiteral("mobile"), name},
                                                             {QStringLiteral("AccNo"), accNo},
                                                             {QStringLiteral("AccTpey"), kind},
                                                             {QStringLiteral("netbalance"), balance}});
    }
    QStringList shownNames()
    {
        // Rows are read by number in the dataset's order, so the comparison also covers the order,
        // not just which names are left.
        Dataset& list = f->dm().AccountsList;
        QStringList out;
        for (int row = 0; row < list.recordCount(); ++row)
            out << list.valueAt(row, QStringLiteral("AccountName")).toString();
        return out;
    }
    TAccountsList2& list()
    {
        TAccountsList2& w = accountsList2();
        w.setPrompter(f->prompter());
        return w;
    }

private slots:
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        const qint64 debtors = f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("Debtors")},
                                                                            {QStringLiteral("Accounttype"), 1},
                                                                            {QStringLiteral("crdr"), 1}});
        const qint64 creditors = f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("Creditors")},
                                                                              {QStringLiteral("Accounttype"), 2},
                                                                              {QStringLiteral("crdr"), 2}});
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CustAcc} = ?, {SupAcc} = ?"), {debtors, creditors});
        // Insertion order counts: Acme comes last, which is where numberBox() parks the cursor.
        party(QStringLiteral("O'Brien Trading"), 12, 2, 250);
        party(QStringLiteral("50% Off"), 120, 1);
        party(QStringLiteral("Acme"), 7, 2);
    }
    void cleanup()
    {
        destroyAccountsScreens();
        f.reset();
    }

    // Typed text is matched literally in both search boxes; each search
    // replaces the other's.
    void searchBoxes_data()
    {
        // The box is given by object name, so that one test body can serve both edits.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name with a quote") << "Edit1" << "o'bri" << QStringList{"O'Brien Trading"};
        QTest::newRow("percent is a character") << "Edit1" << "50%" << QStringList{"50% Off"};
        QTest::newRow("star is a character") << "Edit2" << "a*b" << QStringList{};
        QTest::newRow("injection text") << "Edit1" << "'; drop table x" << QStringList{};
        QTest::newRow("mobile") << "Edit2" << "acm" << QStringList{"Acme"};
        QTest::newRow("emptied box shows all") << "Edit1" << "" << QStringList{"O'Brien Trading", "50% Off", "Acme"};
    }
    void searchBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        TAccountsList2& w = list();
        w.showFromMainMenu();
        QTest::keyClicks(w.Edit2, QStringLiteral("zz"));  // a search the next one replaces
        // A search runs some time after the last key; flushing runs it at once, so the empty list
        // proves that zz took effect before it is replaced.
        w.flushSearch();
        QVERIFY(shownNames().isEmpty());
        auto* edit = w.findChild<QLineEdit*>(box);
        edit->clear();
        QTest::keyClicks(edit, typed);
        // Edit1 is already empty here, so clearing it and typing nothing changes nothing and
        // starts no search. Typing x and deleting it makes a real edit that ends empty.
        if (typed.isEmpty())
            QTest::keyClicks(edit, QStringLiteral("x")), QTest::keyClick(edit, Qt::Key_Backspace);
        // No flush this time: the check is repeated until the delayed search has run or the time
        // is up.
        QTRY_COMPARE(shownNames(), names);
        QVERIFY(f->prompter().messages().isEmpty());
    }

    // The number box takes a whole account number only.
    void numberBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("current");
        QTest::newRow("account number") << "12" << "O'Brien Trading";
        QTest::newRow("number and letters") << "12abc" << "";
        QTest::newRow("expression") << "1 or 1=1" << "";
        QTest::newRow("blank") << " " << "";
        QTest::newRow("no such account") << "99" << "";
    }
    void numberBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, current);
        TAccountsList2& w = list();
        w.showFromMainMenu();
        // Starting on Acme makes both outcomes visible: 12 moves the cursor to O'Brien Trading, a
        // refused entry leaves it where it was.
        f->dm().AccountsList.last();
        QTest::keyClicks(w.Edit3, typed);
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        const QString on = f->dm().AccountsList.field(QStringLiteral("AccountName")).asString();
        if (current.isEmpty()) {
            QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"Wrong code Entred"});
            QCOMPARE(on, QStringLiteral("Acme"));
        } else {
            QVERIFY(f->prompter().messages().isEmpty());
            QCOMPARE(on, current);
        }
        // The number box only moves the cursor; all three parties stay listed.
        QCOMPARE(shownNames().size(), 3);
    }

    // A caller's pick gets the party; opened from the menu, a double click
    // picks nothing.
    void picker()
    {
        TAccountsList2& w = list();
        std::optional<Parties::Picked> got;
        QWidget caller;
        w.pickFor(caller, [&](const Parties::Picked& p) { got = p; });
        QVERIFY(f->dm().AccountsList.locate(QStringLiteral("AccNo"), 12));
        w.DBGrid1->setFocus();
        // Return on the grid picks the row the cursor is on, the party with account number 12
        // located above.
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QVERIFY(got);
        QCOMPARE(got->accNo, qint64(12));
        QCOMPARE(got->name, QStringLiteral("O'Brien Trading"));
        QCOMPARE(got->netBalance, 250.0);
        QCOMPARE(got->kind, Parties::Customer);
        QVERIFY(!w.isVisible());

        // Opening from the menu has to drop the earlier callback; otherwise this double click
        // would fill got again and hide the window.
        got.reset();
        w.showFromMainMenu();
        w.DBGrid1DblClick();
        QVERIFY(!got);
        QVERIFY(w.isVisible());

        // Closed without a pick, the caller gets nothing later.
        w.pickFor(caller, [&](const Parties::Picked& p) { got = p; });
        // The window is shown again without pickFor() or showFromMainMenu(), so only close() can
        // have dropped the callback.
        w.close();
        w.show();
        w.DBGrid1DblClick();
        QVERIFY(!got);
    }

    // Save stores the party with its account, leaves the shared cursor on
    // it and keeps the kinds and lists for the next one.
    void newPartyDialog()
    {
        TAccount_Add& w = accountAdd();
        w.setPrompter(f->prompter());
        w.show();
        QCOMPARE(w.focusWidget(), w.Edit1);
        QTest::keyClicks(w.Edit1, QStringLiteral("New Shop"));
        QTest::keyClick(w.Edit1, Qt::Key_Return);
        QCOMPARE(w.focusWidget(), w.Edit2);
        w.Edit3->setText(QStringLiteral("0501"));
        w.Edit5->setText(QStringLiteral("TRN9"));
        // The spaces around the number must be gone when it is stored; 97150 is compared below.
        w.Edit6->setText(QStringLiteral(" 97150 "));
        w.Edit7->setText(QStringLiteral("1500.5"));
        w.Edit8->setText(QStringLiteral("30"));

        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"Please select the Accounts Type"});
        w.AccTypeCustomer->setChecked(true);
        w.PaymentTypeCredit->setChecked(true);
        // A limit that is not a number stops the save with one notice. The count stays at the
        // three parties of init(), so neither failed attempt stored one.
        w.Edit7->setText(QStringLiteral("lots"));
        f->prompter().clear();
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info).size(), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsList}")).toInt(), 3);

        w.Edit7->setText(QStringLiteral("1500.5"));
        f->prompter().clear();
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"Account Created"});
        QVERIFY(w.created());
        Dataset& parties = f->dm().AccountsList;
        QCOMPARE(parties.field(QStringLiteral("Id")).asInteger(), *w.created());
        QCOMPARE(parties.field(QStringLiteral("mobile")).asString(), QStringLiteral("0501"));
        QCOMPARE(parties.field(QStringLiteral("WhatsAppNo")).asString(), QStringLiteral("97150"));
        QCOMPARE(parties.field(QStringLiteral("balancelimet")).asDouble(), 1500.5);
        QCOMPARE(parties.field(QStringLiteral("duedays")).asInt(), 30);
        QCOMPARE(parties.field(QStringLiteral("AccTpey")).asInt(), 2);
        const qint64 accNo = parties.field(QStringLiteral("AccNo")).asInteger();
        // A customer's account is marked 1 here although the party's own type is 2.
        QCOMPARE(f->scalar(QStringLiteral("SELECT {SupCus} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {accNo}).toInt(), 1);
        QVERIFY(w.Edit1->text().isEmpty() && w.Edit3->text().isEmpty() && w.Edit5->text().isEmpty());
        QVERIFY(w.AccTypeCustomer->isChecked());
        QCOMPARE(w.Edit7->text(), QStringLiteral("1500.5"));
        QVERIFY(!w.isVisible());

        // The same phone again is refused with the focus on the phone.
        w.show();
        // Customer and credit are still checked from the last save, so this attempt gets as far as
        // the phone check.
        w.Edit1->setText(QStringLiteral("Other"));
        w.Edit3->setText(QStringLiteral("0501"));
        f->prompter().clear();
        // The dialog put 0501 into mobile; copying it makes the stored party match by Phone as
        // well.
        f->exec(QStringLiteral("UPDATE {AccountsList} SET {Phone} = {mobile}"));
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f->prompter().texts(Kind::Info), QStringList{"Mobie/Phone allrady axist"});
        QCOMPARE(w.focusWidget(), w.Edit3);
        QVERIFY(w.isVisible());
    }
};

// The constructor needs a backend name, so the project's own macro starts the tests where
// QTEST_MAIN could not.
STORVANE_TEST_MAIN_BACKENDS(TestPartyScreens)
#include "tst_partyscreens.moc"
