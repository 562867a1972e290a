/*
 * Checks the debit, credit, balance and pending-cheque figures of a main account against sums
 * worked out by hand. Before each test, and before each data row, init() makes a new fixture and
 * inserts the same accounts, ledger rows and cheques; cleanup() tears it down. The figures are
 * then read by different routes: straight from LedgerTotals::build(), from the party balances that
 * Maintenance writes, from the widgets of the screen, and from the printed report set against a
 * stored text. The tests share those rows, so changing one means reworking the expectations that
 * use it.
 */
#include "corefixture.h"
#include "dataset.h"
#include "ledgertotals.h"
#include "ledgertotalscreen.h"
#include "maintenance.h"
#include "output.h"
#include "readback.h"
#include "screens/screens.h"

#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

QDateTime at(int y, int m, int d)
{
    return QDateTime(QDate(y, m, d), QTime(10, 0));
}

} // namespace

// Ledger totals on books worked out by hand, on each database.
class TestLedgerTotals : public QObject {
    Q_OBJECT
public:
    explicit TestLedgerTotals(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    // Sub_Accounts id by account title, filled by account() and read by ledger() and cheque().
    QHash<QString, qint64> acc;
    // Main account ids, known only once handWorked() has inserted the rows and set again for each
    // test.
    qint64 debtors = 0, creditors = 0, empty = 0;

    Connection& db() { return f->db(); }

    // Adds an account under a main account and remembers its id by title; a second call with the
    // same title would replace that id. A partyType of 0 leaves out the AccountsList row, as for
    // Odd and Unused.
    qint64 account(const char* title, qint64 main, int drcr, int partyType = 0)
    {
        const qint64 a = acc[s(title)] = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), s(title)},
                                                                          {s("mainaccountid"), main},
                                                                          {s("drcr"), drcr}});
        if (partyType)
            f->insertRow(s("AccountsList"), {{s("AccTpey"), partyType}, {s("AccNo"), a}, {s("AccountName"), s(title)}});
        return a;
    }

    // The title must have gone through account() first: QHash's operator[] gives 0 for an unknown
    // title and adds it, so the row would carry account 0.
    void ledger(const char* title, const QDateTime& when, double dr, double cr, int area = 0)
    {
        f->insertRow(s("Transection"), {{s("Sub_Account"), acc[s(title)]}, {s("Date"), when}, {s("DR"), dr},
                                        {s("CR"), cr}, {s("areaid"), area}, {s("Tran_Type"), s("JV")}});
    }

    void cheque(const char* title, double received, double paid, int finished)
    {
        f->insertRow(s("CheckTranDetails"), {{s("ACCNO"), acc[s(title)]}, {s("AmountRec"), received},
                                             {s("AmountPaid"), paid}, {s("Save1"), finished}});
    }

    // Debtors: Cafe 100 DR in 2024, 250.25 DR and 50 CR in 2026 (350.25 DR,
    // 50 CR, 300.25 DR); Bakery 80 DR in area 8 and 20 CR in area 7 (60 DR);
    // Odd, without a side, 5 DR. Creditors: Mill 400 CR, 150 DR (250 CR).
    // Pending cheques: Cafe 70 received (a finished 999 left out), Bakery 15 paid.
    void handWorked()
    {
        debtors = f->insertRow(s("MainAccount"), {{s("Description"), s("Debtors")}});
        creditors = f->insertRow(s("MainAccount"), {{s("Description"), s("Creditors")}});
        empty = f->insertRow(s("MainAccount"), {{s("Description"), s("Nothing Posted")}});
        account("Cafe", debtors, 1, 2);
        account("Bakery", debtors, 1, 2);
        account("Odd", debtors, 0);
        account("Mill", creditors, 2, 1);
        account("Unused", empty, 1);
        ledger("Cafe", at(2024, 5, 1), 100, 0);
        ledger("Cafe", at(2026, 3, 1), 250.25, 0);
        ledger("Cafe", at(2026, 3, 2), 0, 50);
        ledger("Bakery", at(2026, 3, 3), 80, 0, 8);
        ledger("Bakery", at(2026, 3, 4), 0, 20, 7);
        ledger("Odd", at(2025, 1, 1), 5, 0);
        ledger("Mill", at(2026, 2, 1), 0, 400);
        ledger("Mill", at(2026, 2, 2), 150, 0);
        cheque("Cafe", 70, 0, 0);
        cheque("Cafe", 999, 0, 1);
        cheque("Bakery", 0, 15, 0);
    }

    // One text for each line, such as "Cafe 350.25 50 300.25 70", with "-" where there is no
    // balance. Numbers keep six significant digits by default, so a figure like 12345.67 would
    // come out as 12345.7.
    static QStringList lines(const LedgerTotals::Totals& t)
    {
        QStringList out;
        for (const LedgerTotals::Line& l : t.lines)
            out << s("%1 %2 %3 %4 %5").arg(l.title).arg(l.dr).arg(l.cr).arg(l.balance() ? QString::number(*l.balance()) : s("-")).arg(l.pdc);
        return out;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        // Ids from the previous fixture mean nothing in the new one.
        acc.clear();
        handWorked();
    }
    void cleanup()
    {
        // Screens go first, while the fixture they were opened on still exists.
        destroyScreens();
        f.reset();
    }

    // Every date and year counts; an account without a side shows no
    // balance and adds none; a main account without rows lists nothing.
    void totals_data()
    {
        QTest::addColumn<QString>("main");
        QTest::addColumn<int>("area");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QList<double>>("sums");
        // The sums are debit, credit, balance and cheques. Debit is 350.25 + 80 + 5 = 435.25 and
        // credit 50 + 20 = 70, but the balance is 300.25 + 60 = 360.25, not 365.25, because Odd's
        // 5 counts in the debit alone.
        QTest::newRow("debtors") << s("Debtors") << 0
                                 << QStringList{s("Cafe 350.25 50 300.25 70"), s("Bakery 80 20 60 15"), s("Odd 5 0 - 0")}
                                 << QList<double>{435.25, 70, 360.25, 85};
        // For a credit-side account the balance is credit less debit, 400 - 150 = 250, and so
        // positive.
        QTest::newRow("creditors") << s("Creditors") << 0 << QStringList{s("Mill 150 400 250 0")}
                                   << QList<double>{150, 400, 250, 0};
        QTest::newRow("nothing posted") << s("Nothing Posted") << 0 << QStringList{} << QList<double>{0, 0, 0, 0};
        // Bakery alone has a row in area 7; its 80 DR belongs to area 8, which leaves 0 - 20 =
        // -20. The 15 cheque still counts in full, since the cheque rows carry no area.
        QTest::newRow("debtors, area 7") << s("Debtors") << 7 << QStringList{s("Bakery 0 20 -20 15")}
                                         << QList<double>{0, 20, -20, 15};
    }

    void totals()
    {
        QFETCH(QString, main);
        QFETCH(int, area);
        QFETCH(QStringList, expected);
        QFETCH(QList<double>, sums);
        // QtTest runs totals_data() before init(), when the ids are not yet known, so the data
        // rows carry the title and the id is looked up here.
        const qint64 id = main == u"Debtors" ? debtors : main == u"Creditors" ? creditors : empty;
        const LedgerTotals::Totals t =
            LedgerTotals::build(db(), id, area ? std::optional<qint64>(area) : std::nullopt);
        QCOMPARE(lines(t), expected);
        // The extra parentheses keep the commas inside the braces from being read as further macro
        // arguments.
        QCOMPARE((QList<double>{t.dr, t.cr, t.balance, t.pdc}), sums);
    }

    // The party balances the rebuild writes are the ledger totals' figures.
    void partyBalancesAgree()
    {
        Maintenance::rebuildPartyBalances(db());
        for (qint64 main : {debtors, creditors}) {
            for (const LedgerTotals::Line& l : LedgerTotals::build(db(), main).lines) {
                // Odd has no balance and no AccountsList row to compare with, so it is passed
                // over.
                if (!l.balance())
                    continue;
                const QVariantList row{
                    f->scalar(s("SELECT {dr} FROM {AccountsList} WHERE {AccNo} = ?"), {l.account}),
                    f->scalar(s("SELECT {cr} FROM {AccountsList} WHERE {AccNo} = ?"), {l.account}),
                    f->scalar(s("SELECT {netbalance} FROM {AccountsList} WHERE {AccNo} = ?"), {l.account})};
                QCOMPARE(row[0].toDouble(), l.dr);
                QCOMPARE(row[1].toDouble(), l.cr);
                QCOMPARE(row[2].toDouble(), *l.balance());
            }
        }
    }

    // The screen: Enter on a main account shows its rows and sums; "By
    // Area" narrows them to the area; the print, whole.
    void screen()
    {
        f->setCompany({{s("Compnayname"), s("Corner Shop")}});
        f->insertRow(s("Areafile"), {{s("ID"), 7}, {s("Areaname"), s("North")}});
        TLedgerTotal& w = ledgerTotal();
        w.showFromMainMenu();
        QCOMPARE(w.windowTitle(), s("LedgerTotal"));
        // "ebt" occurs in Debtors but not in Creditors or Nothing Posted, so one row is left and
        // Enter acts on it.
        w.Search->setText(s("ebt"));
        w.SearchChange(s("ebt"));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        w.DBGrid1->setFocus();
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QCOMPARE(w.StaticText2->text(), s("Debtors"));
        QCOMPARE(w.DBGrid2->model()->rowCount(), 3);
        QCOMPARE(w.dr->text(), s("435.25"));
        QCOMPARE(w.cr->text(), s("70"));
        QCOMPARE(w.balance->text(), s("360.25"));
        // Its five columns fit the window as it opens, without scrolling.
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // A maximum of 0 means there is nothing to scroll; the wait above lets the window be shown
        // and laid out before this is read.
        QCOMPARE(w.DBGrid2->horizontalScrollBar()->maximum(), 0);

        // No area is picked by hand: North, id 7, is the one area the test adds, and ticking the
        // box is expected to leave just Bakery's 20 CR. Unticking must bring the full balance
        // back.
        w.CheckBox1->setChecked(true);
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        QCOMPARE(w.balance->text(), s("-20"));
        w.CheckBox1->setChecked(false);
        QCOMPARE(w.balance->text(), s("360.25"));
    }

    void printed()
    {
        f->setCompany({{s("Compnayname"), s("Corner Shop")}});
        LedgerTotals::Menu menu(db());
        menu.build(debtors, s("Debtors"));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("totals.pdf"));
        savePdf(menu.report({}), pdf);
        QStringList text = pdfLines(pdf);
        // The print holds the current time and date, which would differ from the stored text on
        // each run. Date with time is replaced first; the other way round, its date would already
        // read "(today)" and this pattern would no longer match.
        text.replaceInStrings(QRegularExpression(s("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")), s("(now)"));
        text.replaceInStrings(QDate::currentDate().toString(s("dd/MM/yyyy")), s("(today)"));
        compareGolden(s(STORVANE_ACCOUNTS_GOLDEN_DIR), s("ledgertotal.txt"), text.join(u'\n') + u'\n');
    }
};

// The moc include that follows has to come after the class, as it defines the meta-object of a
// Q_OBJECT class declared in a .cpp file.
STORVANE_TEST_MAIN_BACKENDS(TestLedgerTotals)
#include "tst_ledgertotals.moc"
