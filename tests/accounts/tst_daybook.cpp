/*
 * Builds the day book for a period from hand-entered documents and ledger rows and compares the
 * result as text, one string per row. Most tests call build directly with a request naming the
 * period, the blocks and optionally an open-only or user filter. The last one goes through the
 * menu class, which keeps the rows in a work table that can be searched and cleared. Amounts,
 * dates and times are chosen so that a wrong sum, a wrong period end or a loose text match changes
 * the expected rows.
 */
#include "corefixture.h"
#include "daybook.h"
#include "dataset.h"

#include <QLocale>
#include <QTest>
#include <memory>

using namespace DayBook;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// The time defaults to midnight, the first moment of a day, which the tests use to place a
// document just past the end of a period.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// Listed in the order in which the finished book shows its blocks.
const std::vector<Block> allBlocks{Block::Purchase, Block::PurchaseReturn, Block::Sales,
                                   Block::SalesReturn, Block::Cash, Block::Expenses};

// A row as "col1|col2|...|col7|col9" for comparing whole blocks.
QStringList shown(const QList<Statements::Row>& rows)
{
    // cols counts from zero, so mid(0, 7) gives col1 to col7 and cols[8] is col9, which holds H on
    // headings, T on totals and nothing on ordinary rows. col8 is left out, so a difference there
    // goes unnoticed by these comparisons.
    QStringList out;
    for (const Statements::Row& r : rows)
        out << (r.cols.mid(0, 7) + QStringList{r.cols[8]}).join(u'|');
    return out;
}

} // namespace

// The day book over documents and ledger rows entered by hand, on each database.
class TestDayBook : public QObject {
    Q_OBJECT
public:
    explicit TestDayBook(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;

    Connection& db() { return f->db(); }

    // Always writes Save1, so a document whose flag is NULL has to be inserted directly, as
    // openOnlyAndByUser does. No total is stored; the report adds paid and outstanding itself.
    qint64 sale(const QDateTime& when, const char* customer, double paid, double outstanding, int user, int saved)
    {
        return f->insertRow(s("Sales_Main"), {{s("Date"), when},
                                              {s("Costumer_Name"), s(customer)},
                                              {s("Paid"), paid},
                                              {s("outstanding"), outstanding},
                                              {s("userid"), user},
                                              {s("Save1"), saved}});
    }

    // Writes one ledger row. The cash block picks rows up by account, matched with a cash
    // account's accno, and the expenses block by main account. The description becomes "Row 7" for
    // reference 7, which makes each row easy to recognise in the expected text.
    void ledger(qint64 account, qint64 main, const QDateTime& when, double dr, double cr, const char* type,
                qint64 ref, int user = 1)
    {
        f->insertRow(s("Transection"), {{s("Sub_Account"), account}, {s("Main_Account"), main}, {s("Date"), when},
                                        {s("DR"), dr},                {s("CR"), cr},            {s("Tran_Type"), s(type)},
                                        {s("Refno"), ref},            {s("Description"), s("Row %1").arg(ref)},
                                        {s("userid"), user}});
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init() { f = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        // The default locale belongs to the whole process, so a test that changed it would
        // otherwise affect those that run after it.
        QLocale::setDefault(QLocale::c());
        f.reset();
    }

    // Every block asked for has its heading and a total, even without rows;
    // the cash block one heading and total per cash account.
    void emptyPeriodStillHasHeadingsAndTotals()
    {
        f->insertRow(s("Cash_Accounts"), {{s("accountname"), s("Main Cash")}, {s("accno"), 501}});
        f->insertRow(s("Cash_Accounts"), {{s("accountname"), s("Bank")}, {s("accno"), 502}});
        // The request leaves openOnly and user at their defaults, so neither filter is in play.
        const QList<Statements::Row> rows = build(db(), {.period = {QDate(2026, 3, 1), QDate(2026, 3, 1)}, .blocks = allBlocks});
        const QString zeros = s("||Total|0.00|0.00|0.00||T");
        QCOMPARE(shown(rows), (QStringList{s("Purchase|||||||H"), zeros, s("Purchase Return|||||||H"), zeros,
                                           s("Sales|||||||H"), zeros, s("Sales Return|||||||H"), zeros,
                                           s("Cash|||||||H"), s("|Main Cash||||||H"), zeros, s("|Bank||||||H"), zeros,
                                           s("Expencess|||||||H"), zeros}));
    }

    // Document blocks sum paid, outstanding and total separately; a
    // purchase's total is its own, the others' paid plus outstanding.
    void documentBlocks()
    {
        // Paid and outstanding add up to 15 while the stored total is 20, so the expected 20.00
        // shows which of the two the purchase block uses.
        f->insertRow(s("Purchase_Main"), {{s("Date"), at(2026, 3, 2)}, {s("Suplier_Name"), s("Acme")}, {s("paid"), 10},
                                          {s("outstanding"), 5}, {s("Total_Amount"), 20}, {s("Userid"), 1},
                                          {s("username"), s("Admin 1")}});
        // There is no stored total here, so 3.30 has to be worked out as 1.10 + 2.20. No user is
        // given either.
        f->insertRow(s("Purchase_Main_Return"), {{s("Date"), at(2026, 3, 3)}, {s("Suplier_Name"), s("Acme")},
                                                 {s("recive"), 1.1}, {s("remainingamount"), 2.2}});
        // Half past eleven at night on the last day still belongs to the period, while midnight of
        // the next day, in the row below, does not. An end date compared as midnight of 31 March
        // would lose this sale.
        sale(at(2026, 3, 31, 23, 30), "O'Brien", 100.1, 0.2, 1, 1);
        sale(at(2026, 4, 1), "Too late", 1, 1, 1, 1);
        // Sales is asked for first but expected last: the order of blocks in the request does not
        // decide their order in the book.
        const QList<Statements::Row> rows = build(
            db(), {.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)},
                   .blocks = {Block::Sales, Block::Purchase, Block::PurchaseReturn}});
        QCOMPARE(shown(rows), (QStringList{s("Purchase|||||||H"), s("02/03/2026|Acme|1|10.00|5.00|20.00|PI|"),
                                           s("||Total|10.00|5.00|20.00||T"), s("Purchase Return|||||||H"),
                                           s("03/03/2026|Acme|1|1.10|2.20|3.30|PR|"), s("||Total|1.10|2.20|3.30||T"),
                                           s("Sales|||||||H"), s("31/03/2026|O'Brien|1|100.10|0.20|100.30|SI|"),
                                           s("||Total|100.10|0.20|100.30||T")}));
        // Row 0 is the block's heading, so row 1 is the purchase; col10 and col11 carry the user's
        // id and name, which shown() leaves out.
        QCOMPARE(rows[1].cols[9], s("1"));
        QCOMPARE(rows[1].cols[10], s("Admin 1"));
    }

    // "Open Invoices Only" and "By User (Operator)" together keep that
    // user's unposted documents; the period does not depend on the locale.
    void openOnlyAndByUser_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<bool>("openOnly");
        QTest::addColumn<int>("user");
        QTest::addColumn<QStringList>("customers");
        // User 0 stands for no user filter. The customers are listed by date and time, and "A1
        // next day" appears in none of the rows because it falls after the period.
        QTest::newRow("all, en_US") << "en_US" << false << 0 << QStringList{s("A1 posted"), s("A1 open"), s("B2 open"), s("A1 null flag")};
        // A document whose Save1 is NULL counts as open, just like one with 0.
        QTest::newRow("open only, de_DE") << "de_DE" << true << 0 << QStringList{s("A1 open"), s("B2 open"), s("A1 null flag")};
        QTest::newRow("user 1, en_GB") << "en_GB" << false << 1 << QStringList{s("A1 posted"), s("A1 open"), s("A1 null flag")};
        QTest::newRow("open only and user 2") << "C" << true << 2 << QStringList{s("B2 open")};
    }

    void openOnlyAndByUser()
    {
        QFETCH(QString, locale);
        QFETCH(bool, openOnly);
        QFETCH(int, user);
        QFETCH(QStringList, customers);
        // Set before the report is built, so that a period written into the query in the locale's
        // date format would show up as missing or extra customers.
        QLocale::setDefault(QLocale(locale));
        sale(at(2026, 3, 12), "A1 posted", 1, 0, 1, 1);
        sale(at(2026, 3, 13), "A1 open", 1, 0, 1, 0);
        sale(at(2026, 3, 13, 18, 0), "B2 open", 1, 0, 2, 0);
        f->insertRow(s("Sales_Main"), {{s("Date"), at(2026, 3, 13, 19, 0)}, {s("Costumer_Name"), s("A1 null flag")}, {s("userid"), 1}});
        sale(at(2026, 3, 14), "A1 next day", 1, 0, 1, 0);
        Request r{.period = {QDate(2026, 3, 12), QDate(2026, 3, 13)}, .blocks = {Block::Sales}, .openOnly = openOnly};
        // For 0 the field is left alone, as setting it would ask for the documents of a user
        // numbered 0.
        if (user)
            r.user = user;
        QStringList got;
        const QList<Statements::Row> rows = build(db(), r);
        // Skips the heading at the front and the total at the end. Writing i + 1 < size() instead
        // of subtracting from the size keeps the loop from running on an empty list.
        for (qsizetype i = 1; i + 1 < rows.size(); ++i)
            got << rows[i].cols[1];
        QCOMPARE(got, customers);
    }

    // A cash account's total is debit minus credit; the expenses' total is
    // debit plus credit; the user is the ledger row's.
    void cashAndExpenses()
    {
        f->insertRow(s("Cash_Accounts"), {{s("accountname"), s("Main Cash")}, {s("accno"), 501}});
        // Makes main account 40 the expenses account; the ledger rows for accounts 601 and 602 are
        // posted under it and the cash rows under 10.
        f->exec(s("UPDATE {AccountsSetup} SET {ExpenssesAcc} = 40"));
        ledger(501, 10, at(2026, 3, 5), 100, 0, "RV", 7);
        ledger(501, 10, at(2026, 3, 6), 0, 30.3, "Ex", 8);
        ledger(501, 10, at(2026, 3, 6), 0, 5, "PV", 9, 2);
        ledger(601, 40, at(2026, 3, 6), 30.3, 0, "Ex", 8);
        ledger(602, 40, at(2026, 3, 7), 0, 1, "JV", 10);
        // Falls after March; if it were let in, the cash debit total would be 1099.00 instead of
        // 100.00.
        ledger(501, 10, at(2026, 4, 1), 999, 0, "RV", 11);
        const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
        // Cash ends at 100.00 − 35.30 = 64.70, expenses at 30.30 + 1.00 = 31.30. Cash rows keep
        // the ledger's own type, but expense rows show EX whatever it was: the second one was
        // entered as JV.
        QCOMPARE(shown(build(db(), {.period = march, .blocks = {Block::Expenses, Block::Cash}})),
                 (QStringList{s("Cash|||||||H"), s("|Main Cash||||||H"), s("05/03/2026|Row 7|7|100.00|0.00||RV|"),
                              s("06/03/2026|Row 8|8|0.00|30.30||Ex|"), s("06/03/2026|Row 9|9|0.00|5.00||PV|"),
                              s("||Total|100.00|35.30|64.70||T"), s("Expencess|||||||H"),
                              s("06/03/2026|Row 8|8|30.30|0.00||EX|"), s("07/03/2026|Row 10|10|0.00|1.00||EX|"),
                              s("||Total|30.30|1.00|31.30||T")}));
        const QList<Statements::Row> byUser = build(db(), {.period = march, .blocks = {Block::Cash}, .user = 2});
        // Skips the "Cash" and "Main Cash" headings. Only the 5.00 paid out by user 2 is left, so
        // the total is 0.00 − 5.00 = −5.00.
        QCOMPARE(shown(byUser).mid(2), (QStringList{s("06/03/2026|Row 9|9|0.00|5.00||PV|"), s("||Total|0.00|5.00|-5.00||T")}));
    }

    // The menu writes the rows into the workstation's work table, stands on
    // the last row and searches them literally.
    void menuRowsAndSearch()
    {
        sale(at(2026, 3, 2), "O'Brien", 1, 0, 1, 1);
        sale(at(2026, 3, 3), "50% Off", 1, 0, 1, 1);
        // There to catch a "%" taken as a wildcard: "50%" would then find this name as well as
        // "50% Off", giving 2 rows instead of 1.
        sale(at(2026, 3, 4), "5000 Off", 1, 0, 1, 1);
        DayBookMenu menu(f->dm());
        ReportRequest r;
        r.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        // One flag per menu option, indexed by the menu's own enumerators; all are off except
        // Sales.
        r.options = std::vector<bool>(8, false);
        r.options[DayBookMenu::Sales] = true;
        Dataset& rows = menu.refresh(r);
        // Three sales plus the heading and the total.
        QCOMPARE(rows.recordCount(), 5);
        // Reading the current row's col9 as T proves that the dataset stands on the total, the
        // last row.
        QCOMPARE(rows.field(s("col9")).asString(), s("T"));
        QCOMPARE(menu.search(s("col2"), s("O'Brien")).recordCount(), 1);
        QCOMPARE(menu.search(s("col2"), s("50%")).recordCount(), 1);
        QCOMPARE(menu.search(s("col3"), s("'; drop")).recordCount(), 0);
        // An empty text lifts the previous search, which had found nothing, and brings all five
        // rows back.
        QCOMPARE(menu.search(s("col2"), QString()).recordCount(), 5);
        menu.clear();
        QCOMPARE(f->dm().CompanyADO.scalar(s("SELECT COUNT(*) FROM TransactionTmp")).toInt(), 0);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestDayBook)
#include "tst_daybook.moc"
