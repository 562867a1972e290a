/*
 * Checks the adding, deleting and searching of expense heads, where one head means a row in
 * Expancess plus a posting account in Sub_Accounts that have to appear and disappear together.
 * Each test starts from an empty list of heads and a freshly made expenses main account. Refused
 * or failed operations are checked by comparing both tables before and after, and the user's
 * answers come from prompters that the test sets up beforehand.
 */
#include "commitcheck.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "expenseheads.h"
#include "latin1.h"
#include "readback.h"

#include <QTest>

using namespace ExpenseHeads;

// Expense heads: each added with its posting account under the expenses
// main account, searched literally, and deleted only while no ledger row
// or expense entry names it.
class TestExpenseHeads : public QObject {
    Q_OBJECT
public:
    explicit TestExpenseHeads(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    // Id of the main account made by init; new posting accounts are expected under it.
    qint64 expensesMain_ = 0;

    DataModule& dm() { return f->dm(); }
    Connection& db() { return f->db(); }
    ScriptedPrompter& prompter() { return f->prompter(); }

    // The two tables that adding and deleting a head must keep in step. The ledger and the expense
    // entries are not among them, so a test can post a ledger row after taking a snapshot and
    // still expect it to match.
    QStringList tables() const { return {s("Expancess"), s("Sub_Accounts")}; }
    // Reads the link from the head's own row, so a test that deletes the head has to fetch the
    // account number first.
    qint64 accountOf(qint64 head)
    {
        return f->scalar(s("SELECT {accountno} FROM {Expancess} WHERE {ID} = ?"), {head}).toLongLong();
    }
    int count(const char* table) { return f->scalar(s("SELECT COUNT(*) FROM {%1}").arg(QLatin1String(table))).toInt(); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        // The values 1, 5 and 7 differ from each other so that headWithItsPostingAccount can tell
        // which of them ends up in which column of the posting account.
        expensesMain_ = f->insertRow(s("MainAccount"), {{s("Description"), s("EXPENSES")},
                                                         {s("crdr"), 1},
                                                         {s("Accounttype"), 5},
                                                         {s("MainAccount"), 7}});
        // The UPDATE that follows changes nothing in an empty table, so a setup row is made if
        // there is none.
        if (f->scalar(s("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
            f->insertRow(s("AccountsSetup"), {});
        f->exec(s("UPDATE {AccountsSetup} SET {ExpenssesAcc} = ?"), {expensesMain_});
        // Removes any heads already in the fixture's data, so tests can expect exact counts.
        // Sub_Accounts is not emptied, which is why its count is only compared with an earlier
        // one.
        f->exec(s("DELETE FROM {Expancess}"));
        openList(dm());
    }

    void cleanup() { f.reset(); }

    void headWithItsPostingAccount()
    {
        const int accounts = count("Sub_Accounts");
        // An empty name gives 0 instead of an id and writes to neither table.
        QCOMPARE(add(dm(), QString()), 0);
        QCOMPARE(count("Expancess"), 0);
        QCOMPARE(count("Sub_Accounts"), accounts);

        const qint64 id = add(dm(), s("Electricity"));
        QVERIFY(id > 0);
        // After adding, the list dataset has to stand on the new head.
        QCOMPARE(dm().Expancess.field(s("ID")).asInteger(), id);
        QCOMPARE(count("Sub_Accounts"), accounts + 1);
        const qint64 accno = accountOf(id);
        QVERIFY(accno > 0);
        // Reads one column of the new posting account; the head's accountno is that account's
        // Lineno.
        auto sub = [&](const char* col) {
            return f->scalar(s("SELECT {%1} FROM {Sub_Accounts} WHERE {Lineno} = ?").arg(QLatin1String(col)), {accno});
        };
        QCOMPARE(sub("Descriptoin").toString(), s("Electricity"));
        QCOMPARE(sub("mainaccountid").toLongLong(), expensesMain_);
        QCOMPARE(sub("SupCus").toInt(), 4);
        // These three match the main account made by init: drcr its crdr of 1, mainaccountytpe its
        // Accounttype of 5, and AccountTypeID its MainAccount of 7.
        QCOMPARE(sub("drcr").toInt(), 1);
        QCOMPARE(sub("mainaccountytpe").toInt(), 5);
        QCOMPARE(sub("AccountTypeID").toInt(), 7);
        QCOMPARE(f->scalar(s("SELECT {name} FROM {Expancess} WHERE {ID} = ?"), {id}).toString(), s("Electricity"));
    }

    // Without the expenses main account no head is added under account 0.
    void refusedWithoutTheExpensesMainAccount()
    {
        // An account of 0 means none has been set up, and add must throw before either table
        // changes.
        f->exec(s("UPDATE {AccountsSetup} SET {ExpenssesAcc} = 0"));
        const QStringList before = snapshot(db(), tables());
        QVERIFY_THROWS_EXCEPTION(PostingRefused, add(dm(), s("Rent")));
        QCOMPARE(snapshot(db(), tables()), before);
    }

    void addingFailsAtEveryWrite()
    {
        // The callback returns true when a database error stopped the add and false when it went
        // through. At least two failures are expected, since a head takes a write in each of the
        // two tables.
        QVERIFY(failEveryWrite(db(), tables(), [&] {
                    try {
                        add(dm(), s("Water"));
                        return false;
                    } catch (const DbError&) {
                        return true;
                    }
                })
                >= 2);
        // Exactly one head and one account, although add was tried several times: each failed try
        // must have been undone completely, or leftovers would be counted here.
        QCOMPARE(count("Expancess"), 1);
        QCOMPARE(f->scalar(s("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Descriptoin} = 'Water'")).toInt(), 1);
    }

    void deleting_data()
    {
        QTest::addColumn<bool>("ledgerRow");
        QTest::addColumn<bool>("entry");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<bool>("accountGone");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        using R = Removed;
        QTest::newRow("unused") << false << false << true << false << int(R::Done) << "";
        QTest::newRow("not confirmed") << false << false << false << false << int(R::Cancelled) << "";
        // With both a ledger row and an expense entry present, the ledger message is the one
        // expected, so that check comes first.
        QTest::newRow("ledger row, whatever the entries") << true << true << true << false << int(R::Refused)
                                                          << "There is Transaction cannot be deleted";
        QTest::newRow("expense entry") << false << true << true << false << int(R::Refused)
                                       << "Sorry Cannot Delete there is Expencess Entry";
        // The head is there but its account is not. The question is still asked, as the missing
        // account is no reason to refuse beforehand; the result is then NotFound and the head
        // stays.
        QTest::newRow("posting account gone") << false << false << true << true << int(R::NotFound) << "";
    }

    void deleting()
    {
        QFETCH(bool, ledgerRow);
        QFETCH(bool, entry);
        QFETCH(bool, confirm);
        QFETCH(bool, accountGone);
        QFETCH(int, result);
        QFETCH(QString, message);
        // A second head that must survive, to show that remove takes only the row and the account
        // it was asked for.
        const qint64 keep = add(dm(), s("Stationery"));
        const qint64 id = add(dm(), s("Rent"));
        const qint64 accno = accountOf(id);
        if (ledgerRow)
            f->insertRow(s("Transection"), {{s("Sub_Account"), accno}, {s("DR"), 10.0}, {s("Tran_Type"), s("PV")}, {s("Refno"), 1}});
        if (entry)
            f->insertRow(s("Expancess_details"), {{s("Expancess_Id"), id}, {s("Amount"), 5.0}});
        if (accountGone)
            f->exec(s("DELETE FROM {Sub_Accounts} WHERE {Lineno} = ?"), {accno});
        // Taken after the setup, so an account deleted on purpose above is not mistaken for a
        // change made by remove.
        const QStringList before = snapshot(db(), tables());
        prompter().clear();
        prompter().setDefaultAnswer(confirm);

        QCOMPARE(int(remove(dm(), id, prompter())), result);

        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
        // A head that is in use is refused straight away, without asking the user to confirm
        // something that cannot be done.
        const bool asked = !ledgerRow && !entry;
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm),
                 asked ? QStringList{s("Are you sure to delete ")} : QStringList());
        if (result == int(Removed::Done)) {
            // The one left is "Stationery".
            QCOMPARE(count("Expancess"), 1);
            QCOMPARE(f->scalar(s("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Lineno} = ?"), {accno}).toInt(), 0);
            QVERIFY(f->scalar(s("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Lineno} = ?"), {accountOf(keep)}).toInt() == 1);
        } else {
            QCOMPARE(snapshot(db(), tables()), before);
        }
    }

    // Another workstation posts to the head while the user reads the
    // confirmation: the head stays.
    void postedWhileConfirming()
    {
        const qint64 id = add(dm(), s("Fuel"));
        const qint64 accno = accountOf(id);
        InterruptingPrompter asks;
        asks.setDefaultAnswer(true);
        // Runs while the question is open. The head was unused when remove first looked, so the
        // refusal expected below requires the ledger to be checked again after the user has said
        // yes.
        asks.onConfirm = [&] {
            f->insertRow(s("Transection"), {{s("Sub_Account"), accno}, {s("DR"), 3.0}, {s("Tran_Type"), s("PV")}, {s("Refno"), 2}});
        };
        const QStringList before = snapshot(db(), tables());
        QCOMPARE(remove(dm(), id, asks), Removed::Refused);
        QCOMPARE(asks.texts(ScriptedPrompter::Kind::Info), QStringList{s("There is Transaction cannot be deleted")});
        QCOMPARE(snapshot(db(), tables()), before);
    }

    void deletingFailsAtEveryWrite()
    {
        const qint64 id = add(dm(), s("Cleaning"));
        prompter().setDefaultAnswer(true);
        // Works like the adding test: while a write fails, the head and its account must both stay
        // so that the next try finds them, and the try that goes through leaves no head.
        QVERIFY(failEveryWrite(db(), tables(), [&] {
                    try {
                        remove(dm(), id, prompter());
                        return false;
                    } catch (const DbError&) {
                        return true;
                    }
                })
                >= 2);
        QCOMPARE(count("Expancess"), 0);
    }

    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        // Matches anywhere in the name and in any case, so "rent" finds both "Shop Rent" and
        // "Rental car".
        QTest::newRow("contains, any case") << "rent" << QStringList{"Shop Rent", "Rental car"};
        QTest::newRow("quote") << "O'Brien" << QStringList{"O'Brien fees"};
        QTest::newRow("percent") << "50%" << QStringList{"50% levy"};
        QTest::newRow("star") << "a*b" << QStringList{"Tax a*b"};
        QTest::newRow("bracket") << "[x" << QStringList{"[x] old"};
        QTest::newRow("statement") << "'; drop" << QStringList{};
        QTest::newRow("empty shows all")
            << "" << QStringList{"Shop Rent", "Rental car", "O'Brien fees", "50% levy", "Tax a*b", "[x] old"};
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Only the name is filled in; these heads have no posting account, which searching does
        // not need.
        for (const char* name : {"Shop Rent", "Rental car", "O'Brien fees", "50% levy", "Tax a*b", "[x] old"})
            f->insertRow(s("Expancess"), {{s("name"), QString::fromUtf8(name)}});
        Dataset& ds = dm().Expancess;
        ds.refresh();
        // A search that finds nothing goes first, so the next one has to replace its filter rather
        // than add to it; the empty text must bring all six names back. The namespace is spelled
        // out because this test function, also called search, would hide the other.
        ExpenseHeads::search(dm(), s("zzz"));
        ExpenseHeads::search(dm(), typed);
        // The filter has to survive a refresh, so the rows are read only after one.
        ds.refresh();
        QStringList got;
        for (int row = 0; row < ds.recordCount(); ++row)
            got << ds.valueAt(row, s("name")).toString();
        QCOMPARE(got, found);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestExpenseHeads)

#include "tst_expenseheads.moc"
