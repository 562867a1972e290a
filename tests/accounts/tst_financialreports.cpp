/*
 * Checks the trial balance, balance sheet and profit and loss against books added up by hand.
 * Every test starts from the chart and postings that handWorked() lays down in a fresh fixture,
 * with acc and mains giving the ids by name. The same March figures are then checked at several
 * levels: what compute() returns, the single-column lines, the rows a Menu lists, and the PDF and
 * workbook compared with stored golden text. compute() also writes the result account's opening to
 * the database, so a trial balance and a balance sheet leave different values there.
 */
#include "corefixture.h"
#include "dataset.h"
#include "financialreports.h"
#include "financialreportscreens.h"
#include "screens/screens.h"
#include "output.h"
#include "readback.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace FinancialReports;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Midnight unless a time is given, which puts the postings of 1 March and 1 April exactly on the
// edges of the period.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Both days belong to the period: the posting of 31 March 23:30 counts, the one of 1 April 00:00
// does not.
const ReportPeriod March{QDate(2026, 3, 1), QDate(2026, 3, 31)};

struct Line {
    QString title;
    double bdr, bcr;
    bool operator==(const Line&) const = default;
};

} // namespace

Q_DECLARE_METATYPE(std::vector<Line>)

// The financial reports on a small set of books worked out by hand, on each
// database.
class TestFinancialReports : public QObject {
    Q_OBJECT
public:
    explicit TestFinancialReports(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    QHash<QString, qint64> acc;   // posting accounts by title
    QHash<QString, qint64> mains; // main accounts by description

    Connection& db() { return f->db(); }

    // Inserts a main account and remembers its id under its name. The chart below uses types 1 to
    // 5 for assets, liabilities, income, expenses and equity, and crdr 1 for a debit side, 2 for a
    // credit side. The type name is the name plus " side", which singleColumn() expects back as
    // the group.
    qint64 main(const QString& name, int type, int crdr, int seq)
    {
        return mains[name] = f->insertRow(s("MainAccount"), {{s("Description"), name}, {s("Accounttype"), type},
                                                             {s("crdr"), crdr}, {s("seq"), seq},
                                                             {s("Accountypename"), name + s(" side")}});
    }

    // Inserts a posting account under a main account. Looking up an unknown name in mains would
    // quietly add it with id 0, so main() has to run first. drcr uses 1 and 2 as crdr does, and 0
    // for an account without a side; dr and cr are its own opening.
    qint64 account(const QString& title, const QString& mainName, int type, int drcr, double dr = 0, double cr = 0)
    {
        return acc[title] = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), title}, {s("mainaccountid"), mains[mainName]},
                                                             {s("mainaccountytpe"), type}, {s("drcr"), drcr},
                                                             {s("DR"), dr}, {s("CR"), cr}});
    }

    // Books one amount as two rows, a debit and a credit, so that postings cannot upset the
    // balance of the books. Both titles must already be in acc.
    void post(const QDateTime& when, const char* debit, const char* credit, double amount)
    {
        for (const auto& [title, dr] : {std::pair{debit, true}, {credit, false}})
            f->insertRow(s("Transection"), {{s("Sub_Account"), acc[s(title)]}, {s("Date"), when},
                                            {s(dr ? "DR" : "CR"), amount}, {s("Tran_Type"), s("JV")}, {s("Refno"), 1}});
    }

    // The chart and the books of the hand-worked figures in the comments of
    // each test: openings of their own for Cash (1000 DR), Capital (1040 CR)
    // and a suspense account without a side (40 DR); a stale result.
    void handWorked()
    {
        f->exec(s("DELETE FROM {AccountsMainCatagory}"));
        // The position in this list, counted from 1, is the type number passed to main() and
        // account() below.
        const char* types[] = {"Assets", "Liabilities", "Income", "Expenses", "Equity"};
        for (int t = 1; t <= 5; ++t)
            f->insertRow(s("AccountsMainCatagory"), {{s("Lineno"), t}, {s("AccountName"), s(types[t - 1])}});
        main(s("Cash in Hand"), 1, 1, 1);
        main(s("Debtors"), 1, 1, 2);
        main(s("Suspense"), 1, 1, 3);
        main(s("Creditors"), 2, 2, 1);
        main(s("Sales"), 3, 2, 1);
        main(s("Running Costs"), 4, 1, 1);
        main(s("Capital"), 5, 2, 1);
        account(s("Cash"), s("Cash in Hand"), 1, 1, 1000, 0);
        account(s("Corner Cafe"), s("Debtors"), 1, 1);
        account(s("Small Change"), s("Debtors"), 1, 1);
        account(s("Odd"), s("Suspense"), 1, 0, 40, 0);
        account(s("Supplier"), s("Creditors"), 2, 2);
        account(s("Sales"), s("Sales"), 3, 2);
        account(s("Rent"), s("Running Costs"), 4, 1);
        account(s("Owner"), s("Capital"), 5, 2, 0, 1040);
        // The openings 77 and 55 match no expected figure, so a run that failed to overwrite them
        // would show up.
        account(s("Current Year"), s("Capital"), 5, 2, 77, 55);
        // The setup row names the result account by id, so it can be written only once Current
        // Year exists.
        f->exec(s("DELETE FROM {AccountsSetup}"));
        f->insertRow(s("AccountsSetup"), {{s("fyearcuracc"), acc[s("Current Year")]}});

        // Before the period come 0.50, 300 and 100; inside it 500, 200, 250 and 120.50; after it
        // 999, which no March figure may include.
        post(at(2026, 2, 1), "Small Change", "Cash", 0.5);
        post(at(2026, 2, 10), "Corner Cafe", "Sales", 300);
        post(at(2026, 2, 20), "Rent", "Cash", 100);
        post(at(2026, 3, 1), "Cash", "Sales", 500);
        post(at(2026, 3, 15, 12), "Cash", "Corner Cafe", 200);
        post(at(2026, 3, 20), "Rent", "Supplier", 250);
        post(at(2026, 3, 31, 23, 30), "Corner Cafe", "Sales", 120.5);
        post(at(2026, 4, 1), "Cash", "Sales", 999);
    }

    // Returns a reference into fig, so fig must outlive it; callers keep the figures in a named
    // variable. A missing title ends the whole test program through qFatal instead of failing one
    // check.
    const AccountFigures& find(const Figures& fig, const char* title)
    {
        for (const AccountFigures& a : fig.accounts)
            if (a.title == s(title))
                return a;
        qFatal("no account %s", title);
    }

    // The listed rows of a request, as the report reads them.
    std::vector<Line> listed(Menu& menu, Kind kind, Form form, bool showZero = false, bool specific = false)
    {
        ReportRequest r;
        r.period = March;
        r.kind = Menu::kindIndex(kind, form);
        r.options = {showZero, specific};
        // The report is run first and its return value dropped; the rows are then read for the
        // description of the same request.
        menu.report(r);
        Dataset& ds = menu.rows(menu.describe(r));
        std::vector<Line> out;
        for (ds.first(); !ds.eof(); ds.next())
            out.push_back({ds.field(s("Acc4Name")).asString(), ds.field(s("BDR")).asDouble(), ds.field(s("BCR")).asDouble()});
        return out;
    }

    // Reads the opening stored in the database for the result account, as opposed to the figures
    // compute() returns. side is the column, "DR" or "CR".
    double resultOpening(const char* side)
    {
        return f->scalar(s("SELECT {%1} FROM {Sub_Accounts} WHERE {Lineno} = ?").arg(s(side)), {acc[s("Current Year")]}).toDouble();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        // Ids from the previous test's fixture mean nothing in the new one.
        acc.clear();
        mains.clear();
        handWorked();
    }
    void cleanup()
    {
        destroyScreens();
        // The default locale belongs to the whole process, so a test that changed it must not hand
        // it on to the next.
        QLocale::setDefault(QLocale::c());
        f.reset();
    }

    // The menu entry opens on the year so far, whatever the workstation's
    // date format (here year first); the two lists and the main-account
    // list's pick make the request.
    void screenFromMenu()
    {
        QLocale::setDefault(QLocale(s("sv_SE")));
        TMenu_Acc_Rep& w = menuAccRep();
        w.showFromMainMenu();
        const QDate today = QDate::currentDate();
        QCOMPARE(w.DateTimePicker1->date(), QDate(today.year(), 1, 1));
        QCOMPARE(w.DateTimePicker2->date(), today);
        QCOMPARE(w.windowTitle(), s("Financial Report"));
        QCOMPARE(w.kindIndex(), Menu::kindIndex(Kind::TrialBalance, Form::Full));
        w.Kind1->setChecked(true);
        w.Form2->setChecked(true);
        QCOMPARE(w.kindIndex(), Menu::kindIndex(Kind::BalanceSheet, Form::SingleColumn));

        // The change handler is also called directly once the text is set. Of the seven main
        // accounts only Debtors contains "ebto", so a single row is left to pick.
        w.ButtonedEdit1->setText(s("ebto"));
        w.ButtonedEdit1Change(s("ebto"));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        w.DBGrid1->setCurrentIndex(w.DBGrid1->model()->index(0, 0));
        w.DBGrid1Click();
        QCOMPARE(w.acc->text(), QString::number(mains[s("Debtors")]));
        w.close();
        // Closing the screen empties the search, which brings all seven main accounts back into
        // the list.
        QVERIFY(w.ButtonedEdit1->text().isEmpty());
        QCOMPARE(w.DBGrid1->model()->rowCount(), 7);
    }

    // Per account, March 2026 (the 1 April row is after the period):
    //   Cash: opening 1000 DR + rows before March 100.50 CR; March 700 DR
    //         -> 1700 DR, 100.50 CR, balance 1599.50 DR.
    //   Corner Cafe: 300 DR before; March 120.50 DR, 200 CR -> 220.50 DR.
    //   Sales: 300 CR before, 620.50 CR in March -> 920.50 CR.
    //   Rent 100 + 250 DR -> 350 DR; Supplier 250 CR; Owner 1040 CR;
    //   Small Change 0.50 DR; Odd 40 DR (no side); Current Year zeroed.
    // Debits 1599.50 + 220.50 + 0.50 + 40 + 350 = 2210.50 = credits
    // 250 + 1040 + 920.50. The rows at midnight on 1 March and late on
    // 31 March count in the period whatever the locale writes dates as.
    void trialBalance_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"})
            QTest::newRow(l) << s(l);
    }

    void trialBalance()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const Figures fig = compute(db(), March, Kind::TrialBalance);
        const AccountFigures& cash = find(fig, "Cash");
        QCOMPARE(cash.firstDr, 1000.0);
        QCOMPARE(cash.firstCr, 100.5);
        QCOMPARE(cash.transDr, 700.0);
        QCOMPARE(cash.transCr, 0.0);
        QCOMPARE(cash.balanceDr(), 1599.5);
        // balance() is taken on the account's own side and may be empty. Cash is a debit account,
        // so here it equals balanceDr().
        QCOMPARE(*cash.balance(), 1599.5);
        const AccountFigures& cafe = find(fig, "Corner Cafe");
        QCOMPARE(cafe.firstDr, 300.0);
        QCOMPARE(cafe.transDr, 120.5);
        QCOMPARE(cafe.transCr, 200.0);
        QCOMPARE(*cafe.balance(), 220.5);
        QCOMPARE(*find(fig, "Sales").balance(), 920.5);
        QCOMPARE(find(fig, "Sales").transCr, 620.5);
        // Without a side there is no balance(), yet the 40 DR still comes out of balanceDr() and
        // counts in the totals below.
        QVERIFY(!find(fig, "Odd").balance());
        QCOMPARE(find(fig, "Odd").balanceDr(), 40.0);
        QCOMPARE(*find(fig, "Current Year").balance(), 0.0);

        double dr = 0, cr = 0;
        for (const AccountFigures& a : fig.accounts) {
            dr += a.balanceDr();
            cr += a.balanceCr();
        }
        QCOMPARE(dr, 2210.5);
        QCOMPARE(cr, 2210.5);
        // Assets are 1599.50 + 220.50 + 0.50 + 40 = 1860.50, the account without a side included.
        QCOMPARE(fig.typeDr[Assets], 1860.5);
        QCOMPARE(fig.typeCr[Liabilities], 250.0);
        QCOMPARE(fig.typeCr[Income], 920.5);
        QCOMPARE(fig.typeDr[Expenses], 350.0);
        QCOMPARE(fig.typeCr[Equity], 1040.0);
        // The result account's stale opening is zeroed, its number too.
        QCOMPARE(resultOpening("DR"), 0.0);
        QCOMPARE(resultOpening("CR"), 0.0);
    }

    // Profit and loss: income 920.50 less expenses 350 = 570.50. The
    // balance sheet gives the result account 350 DR and 920.50 CR (570.50 on
    // its credit side): assets 1860.50 = liabilities 250 + equity 1040 +
    // 570.50. A second run gives the same, a trial balance after it zeroes
    // the result account again.
    void profitAndBalanceSheet()
    {
        const Figures pl = compute(db(), March, Kind::ProfitLoss);
        QCOMPARE(pl.profit(), 570.5);
        double income = 0, expenses = 0;
        // Arrives at the same profit from the separate accounts, 920.50 of Sales less 350 of Rent.
        // Both have a side, so their balances can be dereferenced.
        for (const AccountFigures& a : pl.accounts) {
            if (a.type == Income)
                income += *a.balance();
            if (a.type == Expenses)
                expenses += *a.balance();
        }
        QCOMPARE(income - expenses, 570.5);

        // The second run starts from the openings the first one stored. If a run added to them
        // instead of replacing them, it would give 700 DR and 1841 CR.
        for (int run = 0; run < 2; ++run) {
            const Figures bs = compute(db(), March, Kind::BalanceSheet);
            const AccountFigures& result = find(bs, "Current Year");
            QCOMPARE(result.firstDr, 350.0);
            QCOMPARE(result.firstCr, 920.5);
            QCOMPARE(*result.balance(), 570.5);
            double dr = 0, cr = 0;
            // Income and expense accounts stay out because the result account already carries
            // their totals. The credit side is then 250 + 1040 + 570.50 = 1860.50, equal to the
            // assets.
            for (const AccountFigures& a : bs.accounts)
                if (a.type == Assets || a.type == Liabilities || a.type == Equity) {
                    dr += a.balanceDr();
                    cr += a.balanceCr();
                }
            QCOMPARE(dr, 1860.5);
            QCOMPARE(cr, 1860.5);
            QCOMPARE(resultOpening("DR"), 350.0);
            QCOMPARE(resultOpening("CR"), 920.5);
        }
        compute(db(), March, Kind::TrialBalance);
        QCOMPARE(resultOpening("DR"), 0.0);
        QCOMPARE(resultOpening("CR"), 0.0);
    }

    // The single-column forms: one balance per main account, zero ones left
    // out, and the captions of the summary.
    void singleColumn_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("summary");
        // Each line adds up one main account: Debtors is 220.50 of Corner Cafe plus 0.50 of Small
        // Change, 221. Suspense appears with its 40 although its only account has no side. The
        // summary captions are compared to the letter, padding spaces included.
        QTest::newRow("trial balance")
            << int(Kind::TrialBalance)
            << QStringList{s("Cash in Hand 1599.5"), s("Debtors 221"), s("Suspense 40"), s("Creditors 250"), s("Sales 920.5"),
                           s("Running Costs 350"), s("Capital 1040")}
            << QStringList{s("Total Assets         1,860.50"), s("Total Liabalaites    250.00"),
                           s("Total Income         920.50"), s("Total Expenses       350.00"),
                           s("Total Equity         1,040.00")};
        // Capital now holds the result as well, 1040 + 570.50 = 1610.50, while Sales and Running
        // Costs have no lines of their own.
        QTest::newRow("balance sheet")
            << int(Kind::BalanceSheet)
            << QStringList{s("Cash in Hand 1599.5"), s("Debtors 221"), s("Suspense 40"), s("Creditors 250"),
                           s("Capital 1610.5")}
            << QStringList{s("Total Assets            1,860.50"), s("Total  liabilities      250.00"),
                           s("Tota Equity             1,610.50"), s(" liabilities + Equity   1,860.50")};
    }

    void singleColumn()
    {
        QFETCH(int, kind);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, summary);
        const Figures fig = compute(db(), March, Kind(kind));
        // The test slot of the same name hides the function inside this class, hence the full
        // qualification.
        const SingleColumn sc = FinancialReports::singleColumn(db(), fig, Kind(kind));
        QStringList got;
        // arg() with a plain %2 ignores the default locale and writes a double without trailing
        // zeros, which gives "1599.5" and "221".
        for (const MainLine& l : sc.lines)
            got << s("%1 %2").arg(l.description).arg(l.balance);
        QCOMPARE(got, lines);
        QCOMPARE(sc.summary, summary);
        // The group is the type name that main() stored with the account, here that of the first
        // line, Cash in Hand.
        if (Kind(kind) == Kind::BalanceSheet)
            QCOMPARE(sc.lines.front().group, s("Cash in Hand side"));
    }

    // What the full and short forms list: balances within a cent either way
    // are hidden unless "Show Zero Balance"; "Specific Account" lists the
    // chosen main account's accounts with any balance, none without a choice.
    void listedAccounts_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("form");
        QTest::addColumn<bool>("showZero");
        QTest::addColumn<QString>("specific");
        QTest::addColumn<QStringList>("titles");
        // A null string leaves "Specific Account" off, while a string made by s() is not null and
        // turns it on, even when it names no main account.
        const QString none;
        // Small Change with 0.50 DR, Odd without a side and the zeroed Current Year are missing
        // here; the next row, with zero balances shown, lists all three.
        QTest::newRow("trial balance") << int(Kind::TrialBalance) << int(Form::Full) << false << none
                                       << QStringList{s("Cash"), s("Corner Cafe"), s("Supplier"), s("Sales"), s("Rent"), s("Owner")};
        QTest::newRow("trial balance, zero shown")
            << int(Kind::TrialBalance) << int(Form::Full) << true << none
            << QStringList{s("Cash"),  s("Corner Cafe"), s("Small Change"), s("Odd"), s("Supplier"),
                           s("Sales"), s("Rent"),        s("Owner"),        s("Current Year")};
        QTest::newRow("short trial balance prints in full") << int(Kind::TrialBalance) << int(Form::Short) << false << none
            << QStringList{s("Cash"), s("Corner Cafe"), s("Supplier"), s("Sales"), s("Rent"), s("Owner")};
        // Current Year is listed because the balance sheet gives it 570.50; Sales and Rent drop
        // out as income and expense.
        QTest::newRow("balance sheet") << int(Kind::BalanceSheet) << int(Form::Short) << false << none
                                       << QStringList{s("Cash"), s("Corner Cafe"), s("Supplier"), s("Owner"), s("Current Year")};
        QTest::newRow("profit and loss") << int(Kind::ProfitLoss) << int(Form::Full) << false << none
                                         << QStringList{s("Sales"), s("Rent")};
        // Small Change is listed although zero balances are not asked for: its 0.50 is enough once
        // its main account is chosen.
        QTest::newRow("specific: Debtors") << int(Kind::TrialBalance) << int(Form::Full) << false << s("Debtors")
                                           << QStringList{s("Corner Cafe"), s("Small Change")};
        QTest::newRow("specific, none chosen") << int(Kind::TrialBalance) << int(Form::Full) << false << s("") << QStringList{};
    }

    void listedAccounts()
    {
        QFETCH(int, kind);
        QFETCH(int, form);
        QFETCH(bool, showZero);
        QFETCH(QString, specific);
        QFETCH(QStringList, titles);
        Menu menu(db());
        // A name that is not in mains gives id 0, which here means that no main account is chosen.
        // The choice is made before listed() runs the report.
        menu.choose(mains.value(specific));
        QStringList got;
        for (const Line& l : listed(menu, Kind(kind), Form(form), showZero, !specific.isNull()))
            got << l.title;
        QCOMPARE(got, titles);
    }

    // The main account list's search takes the typed text as it stands.
    void mainAccountSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << s("O'Brien") << QStringList{s("O'Brien Loans")};
        QTest::newRow("percent") << s("50%") << QStringList{s("50% Share")};
        // If the star were a wildcard, "ab" would be found too; that main account is there to show
        // the difference.
        QTest::newRow("star") << s("a*b") << QStringList{s("a*b")};
        // A bracket that is never closed has to match as an ordinary character.
        QTest::newRow("bracket") << s("[x") << QStringList{s("[x] Reserve")};
        // The quote and the semicolon are searched for as text, and no description contains them.
        QTest::newRow("statement") << s("'; drop") << QStringList{};
        QTest::newRow("part of a word") << s("ebto") << QStringList{s("Debtors")};
    }

    void mainAccountSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        for (const char* name : {"O'Brien Loans", "50% Share", "a*b", "ab", "[x] Reserve"})
            main(s(name), 2, 2, 9);
        MainAccountList list(db());
        list.search(typed);
        Dataset& ds = list.rows();
        QStringList got;
        for (ds.first(); !ds.eof(); ds.next())
            got << ds.field(s("Description")).asString();
        QCOMPARE(got, found);
        // An empty search lists everything again: seven main accounts from handWorked() and the
        // five added above make 12.
        list.search({});
        QCOMPARE(list.rows().recordCount(), 12);
    }

    // The printed reports, whole, with every account shown so that each
    // balances on paper too.
    void printed_data()
    {
        // Here kind is already the combined index from kindIndex(), not a Kind as in the tests
        // above, and goes into the request unchanged.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("golden");
        QTest::newRow("full trial balance") << Menu::kindIndex(Kind::TrialBalance, Form::Full) << s("trialbalance.txt");
        QTest::newRow("short balance sheet") << Menu::kindIndex(Kind::BalanceSheet, Form::Short) << s("balancesheet.txt");
        QTest::newRow("short profit and loss") << Menu::kindIndex(Kind::ProfitLoss, Form::Short) << s("profitloss.txt");
        QTest::newRow("single-column balance sheet")
            << Menu::kindIndex(Kind::BalanceSheet, Form::SingleColumn) << s("balancesheet1.txt");
        QTest::newRow("single-column profit and loss")
            << Menu::kindIndex(Kind::ProfitLoss, Form::SingleColumn) << s("profitloss1.txt");
    }

    void printed()
    {
        QFETCH(int, kind);
        QFETCH(QString, golden);
        f->setCompany({{s("Compnayname"), s("Corner Shop")}, {s("address1"), s("12 Market Street")}});
        Menu menu(db());
        ReportRequest r;
        r.period = March;
        r.kind = kind;
        r.options = {true, false};
        // The directory and the PDF in it are removed when the test function returns.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("report.pdf"));
        savePdf(menu.report(r), pdf);
        QStringList lines = pdfLines(pdf);
        // Dates and times of the run become fixed words so that the text matches on any day. The
        // date with a time has to go first: if the bare date were replaced before it, "05/04/2026
        // 10:15" would turn into "(today) 10:15" and this pattern would no longer match.
        lines.replaceInStrings(QRegularExpression(s("\\d\\d/\\d\\d/\\d{4} \\d\\d:\\d\\d")), s("(now)"));
        lines.replaceInStrings(QDate::currentDate().toString(s("dd/MM/yyyy")), s("(today)"));
        compareGolden(s(STORVANE_ACCOUNTS_GOLDEN_DIR), golden, lines.join(u'\n') + u'\n');
    }

    // The trial balance as the preview's Excel export writes it: every cell
    // with the type a spreadsheet reads, amounts as numbers.
    void exported()
    {
        f->setCompany({{s("Compnayname"), s("Corner Shop")}});
        Menu menu(db());
        ReportRequest r;
        r.period = March;
        r.kind = Menu::kindIndex(Kind::TrialBalance, Form::Full);
        r.options = {true, false};
        QTemporaryDir dir;
        const QString xlsx = dir.filePath(s("report.xlsx"));
        saveXlsx(menu.report(r), xlsx);
        QStringList rows;
        // Each workbook row becomes one line of text with its cells joined by " | ", so a cell
        // that moves or changes type shows up as a changed line.
        for (const QStringList& row : workbookTypedCells(xlsx))
            rows << row.join(s(" | "));
        compareGolden(s(STORVANE_ACCOUNTS_GOLDEN_DIR), s("trialbalance.xlsx.txt"), rows.join(u'\n') + u'\n');
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestFinancialReports)
#include "tst_financialreports.moc"
