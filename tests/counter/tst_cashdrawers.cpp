/*
 * Checks that a drawer's rows move from one user to another as a whole or not at all, and that the
 * printed drawer report adds up. Both work on Cash_Transection, which init empties so that the
 * figures rest on the rows a test inserts. The takeover tests call takeOver() and compare row
 * counts and balances; the report tests save the report as a PDF and search its text. The race
 * test starts workers that run drawerWorker, which goes through the same takeOver().
 */
#include "cashdrawers.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "latin1.h"
#include "output.h"
#include "readback.h"
#include "workerstation.h"

#include <QDateTime>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

using namespace CashDrawers;

// The cash drawers: one user taking over another's drawer, and the drawer
// report by period, user or workstation, figures worked out by hand.
class TestCashDrawers : public QObject {
    Q_OBJECT
public:
    explicit TestCashDrawers(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    qint64 me_ = 0, sara_ = 0, omar_ = 0;

    DataModule& dm() { return f->dm(); }
    Connection& db() { return f->db(); }
    ScriptedPrompter& prompter() { return f->prompter(); }

    // dr is money in and cr money out. The text also goes into Refno, so a report line for sale13
    // reads "sale13 R-sale13", followed by amount, running balance and station.
    void row(qint64 user, QDate day, double dr, double cr, const char* text, int station = 1)
    {
        f->insertRow(s("Cash_Transection"), {{s("User_Id"), user}, {s("Date"), day}, {s("DR"), dr}, {s("CR"), cr},
                                             {s("Description"), QString::fromLatin1(text)}, {s("computer_id"), station},
                                             {s("Refno"), s("R-") + QString::fromLatin1(text)}});
    }
    int rowsOf(qint64 user)
    {
        return f->scalar(s("SELECT COUNT(*) FROM {Cash_Transection} WHERE {User_Id} = ?"), {user}).toInt();
    }
    QStringList tables() const { return {s("Cash_Transection")}; }

    // Takes the report through a real PDF and back to text, joined by line breaks so that a test
    // can also match across lines. The temporary directory goes on return, after the text has been
    // read.
    QString reportText(const ReportRequest& r, qint64 user = 0)
    {
        CashDrawerReport menu(dm());
        menu.chooseUser(user);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("r.pdf"));
        savePdf(menu.report(r), pdf);
        return pdfLines(pdf).join(QLatin1Char('\n'));
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        me_ = f->scalar(s("SELECT MIN({User_Id}) FROM {Users}")).toLongLong();
        sara_ = f->insertRow(s("Users"), {{s("User_Name"), s("Sara")}});
        omar_ = f->insertRow(s("Users"), {{s("User_Name"), s("Omar")}});
        f->exec(s("DELETE FROM {Cash_Transection}"));
        prompter().clear();
        prompter().setDefaultAnswer(true);
    }

    void cleanup() { f.reset(); }

    // Sara's drawer of 300 in and 50 out shows 250; received, all its rows
    // are the logged-in user's and hers is empty.
    void takingOverADrawer()
    {
        row(sara_, QDate(2026, 3, 1), 300, 0, "sale");
        row(sara_, QDate(2026, 3, 2), 0, 50, "refund");
        row(me_, QDate(2026, 3, 2), 20, 0, "mine");
        row(omar_, QDate(2026, 3, 2), 70, 0, "his");

        // 300 in less 50 out gives 250; choosing also narrows Cash_Tran to Sara's two rows.
        QCOMPARE(choose(dm(), sara_), 250.0);
        QCOMPARE(dm().Cash_Tran.recordCount(), 2);

        QCOMPARE(takeOver(db(), sara_, s("Sara"), me_, prompter()), Result::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{s("Are you sure to receive the cash of Sara")});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{s("Cash has been Transfer")});
        QCOMPARE(rowsOf(sara_), 0);
        QCOMPARE(rowsOf(me_), 3);
        // The 20 already there plus Sara's 250; Omar's 70 is untouched.
        QCOMPARE(balance(db(), me_), 270.0);
        QCOMPARE(balance(db(), omar_), 70.0);
        // Lifts the filter that choose() set, which would otherwise go on hiding the other users'
        // rows.
        forget(dm());
        QVERIFY(dm().Cash_Tran.filter().isEmpty());
    }

    void nothingMoves_data()
    {
        QTest::addColumn<bool>("own");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("message");
        QTest::newRow("one's own drawer") << true << true << int(Result::Refused) << "Sorry select the currect user";
        QTest::newRow("not confirmed") << false << false << int(Result::Cancelled) << "";
    }

    void nothingMoves()
    {
        QFETCH(bool, own);
        QFETCH(bool, confirm);
        QFETCH(int, result);
        QFETCH(QString, message);
        row(sara_, QDate(2026, 3, 1), 300, 0, "sale");
        row(me_, QDate(2026, 3, 1), 10, 0, "mine");
        const QStringList before = snapshot(db(), tables());
        prompter().setDefaultAnswer(confirm);
        // own hands in the same user as giver and receiver, which is refused with a message; a
        // declined question ends as Cancelled without one.
        QCOMPARE(int(takeOver(db(), own ? me_ : sara_, own ? s("Admin") : s("Sara"), me_, prompter())), result);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(snapshot(db(), tables()), before);
    }

    void failureAtEveryWrite()
    {
        row(sara_, QDate(2026, 3, 1), 300, 0, "sale");
        row(sara_, QDate(2026, 3, 1), 5, 0, "tip");
        // takeOver() reports a failed write as Result::Failed instead of throwing. One failure is
        // enough to expect, because a single statement can move both rows. After the failing runs
        // one goes through, and Sara's two rows are then moved once.
        QVERIFY(failEveryWrite(db(), tables(), [&] { return takeOver(db(), sara_, s("Sara"), me_, prompter()) == Result::Failed; })
                >= 1);
        QCOMPARE(rowsOf(sara_), 0);
        QCOMPARE(rowsOf(me_), 2);
    }

    // Two workstations take over Sara's drawer at once: every row goes to
    // one of them, none is doubled or lost.
    void twoWorkstationsAtOnce()
    {
        // The amounts are 10, 11, 12, 13 and 14, so the sum of 60 below would change if one row
        // were lost or doubled.
        for (int i = 0; i < 5; ++i)
            row(sara_, QDate(2026, 3, 1), 10 + i, 0, "sale");
        Workers workers;
        for (qint64 to : {me_, omar_})
            workers.start(f->database().params(), {s("take"), QString::number(sara_), QString::number(to)});
        QString why;
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        for (const Workers::Ending& e : workers.finish())
            QVERIFY2(e.code == 0, qPrintable(e.messages));
        QCOMPARE(rowsOf(sara_), 0);
        // A split of 3 to 2 would keep the total right and still be wrong, so one side must have
        // the five rows and the other none.
        QVERIFY((rowsOf(me_) == 5 && rowsOf(omar_) == 0) || (rowsOf(me_) == 0 && rowsOf(omar_) == 5));
        QCOMPARE(f->scalar(s("SELECT SUM({DR}) FROM {Cash_Transection}")).toDouble(), 60.0);
    }

    // The 13th of March: opening balance of the rows before, the day's rows
    // with a running balance, whatever the workstation's date format.
    void report_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("thisComputer");
        QTest::addColumn<QStringList>("has");
        QTest::addColumn<QStringList>("hasNot");
        // With the 13th as the day, a date with day and month swapped cannot pass as another valid
        // date, and de_DE would print 150,00 if amounts followed the locale.
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"}) {
            QTest::addRow("all users, %s", l)
                << QString::fromLatin1(l) << false << false
                << QStringList{"All Users", "Balance: 150.00", "sale13 R-sale13 40 190 2", "other13 R-other13 5 195 1", "Total 45", "Date Transaction 45"}
                << QStringList{"after", "before"};
        }
        QTest::newRow("by user") << "en_GB" << true << false
                                 << QStringList{"Sara", "Balance: 100.00", "sale13 R-sale13 40 140 2", "Total 40"}
                                 << QStringList{"other13", "All Users"};
        // Sara is chosen here too, but the rows of station 1 count: Omar's 50 opens the report and
        // his 5 makes 55.
        QTest::newRow("this computer, whatever the user box") << "en_GB" << true << true
                                                              << QStringList{"Balance: 50.00", "other13 R-other13 5 55 1", "Total 5"}
                                                              << QStringList{"sale13", "All Users"};
    }

    void report()
    {
        QFETCH(QString, locale);
        QFETCH(bool, byUser);
        QFETCH(bool, thisComputer);
        QFETCH(QStringList, has);
        QFETCH(QStringList, hasNot);
        row(sara_, QDate(2026, 3, 12), 100, 0, "before", 2);
        row(omar_, QDate(2026, 3, 12), 50, 0, "before2", 1);
        row(sara_, QDate(2026, 3, 13), 40, 0, "sale13", 2);
        row(omar_, QDate(2026, 3, 13), 5, 0, "other13", 1);
        row(sara_, QDate(2026, 3, 14), 999, 0, "after", 1);
        QCOMPARE(dm().CompanyLoc.field(s("POSName")).asInteger(), 1);  // this workstation
        // A copy of the current default, put back before the checks because a failed QVERIFY2
        // leaves the function at once.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        ReportRequest r;
        r.period = {QDate(2026, 3, 13), QDate(2026, 3, 13)};
        r.options = {byUser, thisComputer};
        const QString text = reportText(r, sara_);
        QLocale::setDefault(before);
        for (const QString& t : has)
            QVERIFY2(text.contains(t), qPrintable(t + s(" in:\n") + text));
        for (const QString& t : hasNot)
            QVERIFY2(!text.contains(t), qPrintable(t + s(" in:\n") + text));
    }

    void emptyPeriod()
    {
        row(sara_, QDate(2026, 3, 1), 80, 30, "old");
        ReportRequest r;
        r.period = {QDate(2026, 4, 1), QDate(2026, 4, 30)};
        const QString text = reportText(r);
        // 80 in less 30 out before April is carried in as the opening balance, although April has
        // no rows.
        QVERIFY2(text.contains(s("Balance: 50.00")), qPrintable(text));
        QVERIFY2(!text.contains(s("old")), qPrintable(text));
        // Zero totals print empty, as every amount of the kit's layouts does.
        QVERIFY2(text.contains(s("Total\nDate Transaction\n")), qPrintable(text));
    }

    void reportByUserWithoutAUser()
    {
        ReportRequest r;
        // By user, with an id that belongs to nobody: the report has to refuse instead of printing
        // an empty drawer.
        r.options = {true, false};
        CashDrawerReport menu(dm());
        menu.chooseUser(987654);
        QVERIFY_THROWS_EXCEPTION(ReportError, menu.report(r));
    }
};

// Another workstation: "take FROM TO" once every worker is let go. Exits 0
// when it took the drawer or found it taken.
static int drawerWorker(const QStringList& arguments)
{
    return runWorkstation(arguments, [](DataModule& dm, const QStringList& args, ScriptedPrompter& prompter) {
        // Position 0 holds the word take, 1 the giver and 2 the receiver.
        const Result r =
            takeOver(dm.VaredizovADO, args.value(1).toLongLong(), s("Sara"), args.value(2).toLongLong(), prompter);
        // The slower workstation finds the drawer already taken and ends as Stopped, a regular
        // outcome here; another result exits with 2 and fails the test.
        return r == Result::Done || r == Result::Stopped ? 0 : 2;
    });
}

STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestCashDrawers, drawerWorker)

#include "tst_cashdrawers.moc"
