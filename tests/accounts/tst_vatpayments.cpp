/*
 * Runs the VAT payment functions against a real database and compares the rows they leave with
 * expected text and sums. Each test gets a new fixture holding three ledger accounts, plants a
 * session with its lines, calls the function under test, then reads the tables back with SQL.
 * Posting and unposting work on the connection and ask through a scripted prompter, while line
 * entry and the choice of account go through the data module's datasets. The last tests cover
 * failing writes, a session posted during the question, and two workers posting at once.
 */
#include "commitcheck.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "latin1.h"
#include "postedguard.h"
#include "readback.h"
#include "reportperiod.h"
#include "vatpayments.h"
#include "vatreports.h"
#include "workerstation.h"

#include <QDateTime>
#include <QSqlQuery>
#include <QTest>

using namespace VatPayments;

// VAT payment sessions: their dates, their lines, and their posting to the
// VAT input account against the account the VAT was paid from, checked
// against rows worked out by hand.
class TestVatPayments : public QObject {
    Q_OBJECT
public:
    explicit TestVatPayments(QString backend) : backend_(std::move(backend)) {}

private:
    // Only stored here; the fixture for this backend is built later, in init().
    QString backend_;
    // Made by init() and dropped by cleanup(), so dm(), db() and prompter() are valid only inside
    // a test. The _data functions run before init() and must not use them.
    std::unique_ptr<CoreFixture> f;
    // Ledger account ids, read again by init() for every test because each new fixture creates its
    // own accounts.
    qint64 vat_ = 0, counter_ = 0, bank_ = 0;
    const Year year_{QDate(2026, 1, 1), QDate(2026, 12, 31)};

    DataModule& dm() { return f->dm(); }
    Connection& db() { return f->db(); }
    ScriptedPrompter& prompter() { return f->prompter(); }

    // The tables a refused post must leave unchanged, and those in which failureAtEveryWrite()
    // makes writes fail.
    QStringList tables() const { return {s("Vat_Expen_Main"), s("VAT_Expencess"), s("Transection")}; }

    // Plants a session directly by inserts, bypassing newSession() and addLine(), so a test can
    // have dates or a missing account that post() refuses. With posted = 1 only the header flag is
    // set: no ledger rows are made to go with it.
    qint64 session(QDate from, QDate to, QVariant paidFrom, std::initializer_list<std::pair<double, const char*>> lines,
                   int posted = 0)
    {
        const qint64 id = f->insertRow(s("Vat_Expen_Main"), {{s("DateFrom"), from}, {s("DateTo"), to}, {s("save1"), posted},
                                                              {s("PaidFrom"), paidFrom}});
        // Line n is dated n days after the session starts and gets the reference B-n. For a
        // session from 1 March the first line is 2 March with B-1 and the second is 3 March with
        // B-2, which the expected ledger rows rely on.
        int n = 0;
        for (const auto& [amount, supplier] : lines) {
            ++n;
            f->insertRow(s("VAT_Expencess"), {{s("Vat_Exp_ManId"), id}, {s("amount"), amount},
                                              {s("supliername"), QString::fromLatin1(supplier)},
                                              {s("date"), QDateTime(from.addDays(n), QTime(0, 0))},
                                              {s("docref"), QStringLiteral("B-%1").arg(n)}, {s("trn"), s("100200300")}});
        }
        return id;
    }
    // The usual open session, paid from the counter account, with lines that add up to 150.
    qint64 march(std::initializer_list<std::pair<double, const char*>> lines = {{100, "Landlord"}, {50, "Power Co"}})
    {
        return session(QDate(2026, 3, 1), QDate(2026, 3, 31), counter_, lines);
    }

    // The session's ledger rows: account, DR, CR, date, text, doc ref, TRN.
    QStringList rows(qint64 id)
    {
        // Ledger rows are tied to a session by type 'VE' together with its id in Refno. Ordering
        // by Lineno makes the result comparable as a list, debits first and the credit last.
        QSqlQuery& q = db().exec(db().dialect().expandNames(s(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Date}, {Description}, {DocRef}, {TRN}, {Main_Account} "
                                     "FROM {Transection} WHERE {Tran_Type} = 'VE' AND {Refno} = ? ORDER BY {Lineno}")),
                                 {id});
        QStringList out;
        while (q.next()) {
            const qint64 acc = q.value(0).toLongLong();
            // Known accounts are shown by name because their ids differ between fixtures; a row on
            // any other account shows "?" and fails the comparison. The texts go in through one
            // arg() call with several values, so a percent sign inside a description is not taken
            // for a placeholder.
            out << QStringLiteral("%1 DR %2 CR %3 %4 %5|%6|%7|%8")
                       .arg(acc == vat_ ? s("vat") : acc == counter_ ? s("counter") : acc == bank_ ? s("bank") : s("?"))
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble())
                       .arg(toFieldValue(FieldType::DateTime, q.value(3)).toDateTime().date().toString(Qt::ISODate),
                            q.value(4).toString(), q.value(5).toString(), q.value(6).toString(), q.value(7).toString());
        }
        q.finish();
        return out;
    }
    int flag(qint64 id) { return f->scalar(s("SELECT {save1} FROM {Vat_Expen_Main} WHERE {RefID} = ?"), {id}).toInt(); }

    // The VAT report's figure for VAT paid on expenses in March.
    double reportedExpenses()
    {
        VatReports reports(db());
        Dataset& ds = reports.summary({QDate(2026, 3, 1), QDate(2026, 3, 31)});
        for (int r = 0; r < ds.recordCount(); ++r)
            if (ds.valueAt(r, s("Description")).toString() == s("Expenses - Total VAT Paid"))
                return ds.valueAt(r, s("Dr")).toDouble();
        // No such row in the report. Being negative, it can't be mistaken for a reported total of
        // 0, which the tests expect while the session is open.
        return -1;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        const auto acc = f->addLedgerAccounts({"VAT Input", "Counter", "Bank"});
        vat_ = acc.value(s("VAT Input"));
        counter_ = acc.value(s("Counter"));
        bank_ = acc.value(s("Bank"));
        // The UPDATE below has no row to change if the setup table is empty, so one is added
        // first.
        if (f->scalar(s("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
            f->insertRow(s("AccountsSetup"), {});
        // CounterCash is the account a new session is expected to be paid from; newSessionDates()
        // checks that.
        f->exec(s("UPDATE {AccountsSetup} SET {VatPurAcc} = ?, {CounterCash} = ?"), {vat_, counter_});
        // The "no session yet" case needs a table without sessions.
        f->exec(s("DELETE FROM {Vat_Expen_Main}"));
        prompter().clear();
        // Questions are answered yes unless a test says otherwise.
        prompter().setDefaultAnswer(true);
    }

    void cleanup() { f.reset(); }

    // A new session starts the day after the last one ends, and runs to today.
    void newSessionDates_data()
    {
        QTest::addColumn<QDate>("lastTo");
        QTest::addColumn<QDate>("from");
        const QDate april10(2026, 4, 10);
        QTest::newRow("after 1 to 31 March") << QDate(2026, 3, 31) << QDate(2026, 4, 1);
        QTest::newRow("no session yet") << QDate() << april10;
        // Here the start, 11 April, falls one day after the end, 10 April: the start follows the
        // last session even when that one already reaches today.
        QTest::newRow("the last one ends today") << april10 << QDate(2026, 4, 11);
    }

    void newSessionDates()
    {
        QFETCH(QDate, lastTo);
        QFETCH(QDate, from);
        if (lastTo.isValid())
            session(QDate(2026, 3, 1), lastTo, QVariant(), {});
        const QDate april10(2026, 4, 10);
        // Today is passed in, so the expected dates don't depend on the clock.
        const qint64 id = newSession(dm(), april10);
        QVERIFY(id > 0);
        // The data module must be standing on the new session, not just have stored it.
        QCOMPARE(dm().Vat_Exp_Main.field(s("RefID")).asInteger(), id);
        auto col = [&](const char* c) {
            return f->scalar(s("SELECT {%1} FROM {Vat_Expen_Main} WHERE {RefID} = ?").arg(QLatin1String(c)), {id});
        };
        QCOMPARE(toFieldValue(FieldType::Date, col("DateFrom")).toDate(), from);
        QCOMPARE(toFieldValue(FieldType::Date, col("DateTo")).toDate(), april10);
        QCOMPARE(col("save1").toInt(), 0);
        QCOMPARE(col("PaidFrom").toLongLong(), counter_);
        QCOMPARE(paidFromName(db(), id), s("Counter"));
    }

    // 1 to 31 March with lines of 100 and 50: two VAT debits as the lines
    // say and one credit of 150 on the account paid from; "Edit" takes all
    // three back. The VAT report counts the session while it is posted.
    void postedAndOpenedAgain()
    {
        const qint64 id = march();
        // Moves the session off the counter account, so that the credit proves post() takes the
        // account from the session and not from the setup.
        f->exec(s("UPDATE {Vat_Expen_Main} SET {PaidFrom} = ? WHERE {RefID} = ?"), {bank_, id});
        QCOMPARE(reportedExpenses(), 0.0);

        QCOMPARE(post(db(), id, year_, prompter()), Result::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{s("Are you Sure to Save ")});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
        // Each ledger row also carries the main account of its sub account, looked up here to
        // complete the expected text.
        const QString vatMain = f->scalar(s("SELECT {mainaccountid} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {vat_}).toString();
        const QString bankMain = f->scalar(s("SELECT {mainaccountid} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {bank_}).toString();
        // Debits keep their line's date, supplier, reference and TRN. The single credit is dated
        // the last day of the session and has no reference or TRN.
        QCOMPARE(rows(id), (QStringList{s("vat DR 100 CR 0 2026-03-02 Landlord|B-1|100200300|") + vatMain,
                                        s("vat DR 50 CR 0 2026-03-03 Power Co|B-2|100200300|") + vatMain,
                                        QStringLiteral("bank DR 0 CR 150 2026-03-31 VAT Payments session %1|||").arg(id) + bankMain}));
        // Summed over all 'VE' rows, not just this session's, so a stray row elsewhere would also
        // upset the balance.
        QCOMPARE(f->scalar(s("SELECT SUM({DR}) - SUM({CR}) FROM {Transection} WHERE {Tran_Type} = 'VE'")).toDouble(), 0.0);
        QCOMPARE(flag(id), 1);
        QCOMPARE(f->scalar(s("SELECT {VatAmount} FROM {Vat_Expen_Main} WHERE {RefID} = ?"), {id}).toDouble(), 150.0);
        QCOMPARE(reportedExpenses(), 150.0);

        // Posted once: "S&ave" again does nothing.
        prompter().clear();
        QCOMPARE(post(db(), id, year_, prompter()), Result::Stopped);
        QCOMPARE(rows(id).size(), 3);

        prompter().clear();
        QCOMPARE(unpost(db(), id, prompter()), Result::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{s("Are you Sure to Edit")});
        QCOMPARE(rows(id), QStringList());
        QCOMPARE(flag(id), 0);
        QCOMPARE(reportedExpenses(), 0.0);
        QCOMPARE(unpost(db(), id, prompter()), Result::Stopped);

        // And posted again, once.
        QCOMPARE(post(db(), id, year_, prompter()), Result::Done);
        QCOMPARE(rows(id).size(), 3);
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("paidFrom");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        const QDate m1(2026, 3, 1), m31(2026, 3, 31);
        const QString out = s("Date is out of Finencial Year");
        // Each case breaks one condition and leaves the others valid. An empty message means no
        // refusal is expected, so the question must be asked.
        QTest::newRow("to after the year") << m1 << QDate(2027, 1, 1) << true << true << int(Result::Refused) << out;
        QTest::newRow("from before the year") << QDate(2025, 12, 31) << m31 << true << true << int(Result::Refused) << out;
        QTest::newRow("no dates") << QDate() << QDate() << true << true << int(Result::Refused) << out;
        QTest::newRow("no account paid from") << m1 << m31 << false << true << int(Result::Refused)
                                              << "Choose the account the VAT was paid from";
        QTest::newRow("not confirmed") << m1 << m31 << true << false << int(Result::Cancelled) << "";
    }

    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, paidFrom);
        QFETCH(bool, confirm);
        QFETCH(int, result);
        QFETCH(QString, message);
        const qint64 id = session(from, to, paidFrom ? QVariant(counter_) : QVariant(), {{10, "Garage"}});
        // Taken after the session is planted, so any difference later comes from post() alone.
        const QStringList before = snapshot(db(), tables());
        prompter().setDefaultAnswer(confirm);
        QCOMPARE(int(post(db(), id, year_, prompter())), result);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
        // Refusals come before the question.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm).size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(snapshot(db(), tables()), before);
    }

    void lineEntry()
    {
        const qint64 open = march();
        const qint64 closed = session(QDate(2026, 4, 1), QDate(2026, 4, 30), counter_, {{7, "Shop"}}, 1);
        openSessions(dm());
        // Opening the list leaves the April session current, so the calls below act on the posted
        // one.
        QCOMPARE(dm().Vat_Exp_Main.field(s("RefID")).asInteger(), closed);

        // A posted session takes no line and loses none.
        QVERIFY(!addLine(dm()));
        QVERIFY(!deleteLine(dm()));
        Dataset& lines = dm().VAT_Expences;
        QCOMPARE(lines.recordCount(), 1);
        // Editing the dataset directly, without addLine() or deleteLine(), must be stopped too:
        // the exception comes when the line is stored, and cancel() then drops the pending edit.
        lines.edit();
        lines.field(s("amount")).setValue(8.0);
        QVERIFY_THROWS_EXCEPTION(DocumentPosted, lines.post());
        lines.cancel();

        // An open one: a line of today, the total following the lines.
        QVERIFY(dm().Vat_Exp_Main.locate(s("RefID"), open));
        QVERIFY(addLine(dm()));
        QCOMPARE(toFieldValue(FieldType::DateTime, lines.field(s("date")).value()).toDateTime().date(), QDate::currentDate());
        lines.field(s("amount")).setValue(25.5);
        QVERIFY(lines.post());
        auto total = [&] { return f->scalar(s("SELECT {VatAmount} FROM {Vat_Expen_Main} WHERE {RefID} = ?"), {open}).toDouble(); };
        // 100 + 50 + 25.5 = 175.5, read from the session's row in the database.
        QCOMPARE(total(), 175.5);
        // Read before the deletion, since afterwards another line is current. The expected total
        // then holds whichever line was current.
        const double deleted = lines.field(s("amount")).asDouble();
        QVERIFY(deleteLine(dm()));
        QCOMPARE(f->scalar(s("SELECT COUNT(*) FROM {VAT_Expencess} WHERE {Vat_Exp_ManId} = ?"), {open}).toInt(), 2);
        QCOMPARE(total(), 175.5 - deleted);
    }

    void choosingThePaidFromAccount()
    {
        const qint64 id = march();
        openSessions(dm());
        choosePaidFrom(dm(), bank_);
        QCOMPARE(f->scalar(s("SELECT {PaidFrom} FROM {Vat_Expen_Main} WHERE {RefID} = ?"), {id}).toLongLong(), bank_);
        QCOMPARE(paidFromName(db(), id), s("Bank"));
        QCOMPARE(post(db(), id, year_, prompter()), Result::Done);
        // post() works on the connection, not through this dataset, so the row is read again to
        // bring in the posted flag.
        dm().Vat_Exp_Main.refresh();
        QVERIFY_THROWS_EXCEPTION(DocumentPosted, choosePaidFrom(dm(), counter_));
        QCOMPARE(f->scalar(s("SELECT {PaidFrom} FROM {Vat_Expen_Main} WHERE {RefID} = ?"), {id}).toLongLong(), bank_);
    }

    void yearOfTheLogin()
    {
        const Year y = currentYear(dm());
        QVERIFY(y.from.isValid() && y.to.isValid());
        QVERIFY(y.from <= QDate::currentDate() && QDate::currentDate() <= y.to);
    }

    void failureAtEveryWrite()
    {
        const qint64 id = march();
        // The callback tells whether post() reported Failed. At least four writes are expected:
        // three ledger rows and the posted flag. Exactly three rows afterwards show that the
        // failed attempts left none behind.
        QVERIFY(failEveryWrite(db(), tables(), [&] { return post(db(), id, year_, prompter()) == Result::Failed; }) >= 4);
        QCOMPARE(rows(id).size(), 3);
        QCOMPARE(flag(id), 1);
        // Taking back needs at least two writes, removing the rows and clearing the flag.
        QVERIFY(failEveryWrite(db(), tables(), [&] { return unpost(db(), id, prompter()) == Result::Failed; }) >= 2);
        QCOMPARE(rows(id).size(), 0);
        QCOMPARE(flag(id), 0);
    }

    // Another workstation posts the session between this one's question and
    // its writes: it is posted once.
    void postedMeanwhile()
    {
        const qint64 id = march();
        InterruptingPrompter asks;
        asks.setDefaultAnswer(true);
        ScriptedPrompter other;
        other.setDefaultAnswer(true);
        // Runs a complete post while the outer one waits for its answer. It has its own prompter,
        // so its question doesn't trigger this callback again. The outer call must then find the
        // session posted and stop, although it was still open when it asked.
        asks.onConfirm = [&] { QCOMPARE(post(db(), id, year_, other), Result::Done); };
        QCOMPARE(post(db(), id, year_, asks), Result::Stopped);
        QCOMPARE(rows(id).size(), 3);
    }

    // Two workstations post the same session at once: one set of rows.
    void twoWorkstationsAtOnce()
    {
        const qint64 id = march();
        Workers workers;
        // Both workers get the same session id and wait until releaseTogether() lets them go.
        for (int i = 0; i < 2; ++i)
            workers.start(f->database().params(), {s("post"), QString::number(id)});
        QString why;
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        // Either worker may win, so the exit codes only show that neither failed; the row count
        // shows that the session was posted once.
        for (const Workers::Ending& e : workers.finish())
            QVERIFY2(e.code == 0, qPrintable(e.messages));
        QCOMPARE(rows(id).size(), 3);
        QCOMPARE(flag(id), 1);
    }
};

// Another workstation: "post SESSION" once every worker is let go. Exits 0
// when the session is posted, by it or by the other.
static int vatWorker(const QStringList& arguments)
{
    return runWorkstation(arguments, [](DataModule& dm, const QStringList& args, ScriptedPrompter& prompter) {
        // The arguments are "post" and the session id, hence value(1). Stopped counts as success
        // because it is what the slower worker gets; any other result exits with 2 and fails the
        // test.
        const Result r = post(dm.VaredizovADO, args.value(1).toLongLong(), {QDate(2026, 1, 1), QDate(2026, 12, 31)}, prompter);
        return r == Result::Done || r == Result::Stopped ? 0 : 2;
    });
}

STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestVatPayments, vatWorker)

#include "tst_vatpayments.moc"
