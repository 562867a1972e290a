/*
 * Compares statements of account with figures worked out by hand. Helpers put accounts, ledger
 * rows and cheques straight into the tables; build() turns an account and a period into a
 * Statement with opening, running balances and pending cheques, and statementRows() or
 * fullStatementRows() lay it out as text columns. StatementMenu and FullStatementMenu sit on top:
 * an account is chosen first, then its statement is searched, sent or printed. handWorked() is the
 * ledger behind most expected numbers, so changing one of its rows changes many tests. Each test
 * has its own fixture, and cleanup() also resets the default locale.
 */
#include "corefixture.h"
#include "dataset.h"
#include "drilldowntarget.h"
#include "emailsender.h"
#include "ui/drilldown.h"
#include "output.h"
#include "readback.h"
#include "statement.h"
#include "statementreport.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace Statements;

namespace {

QString s(const char* text)
{
    return QString::fromUtf8(text);
}

// Without a time the result is midnight, so a row dated this way sits on the very first instant of
// its day.
QDateTime at(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min));
}

// One statement line reduced to what is checked. The defaulted comparison takes doubles exactly,
// unlike QCOMPARE on two doubles, so a balance with a rounding remainder fails.
struct Side {
    QString side;
    double balance;
    bool operator==(const Side&) const = default;
};

} // namespace

// Makes the vector usable as a column of a test data table; the macro has to stand at global
// scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(std::vector<Side>)

// Statements of account on a ledger worked out by hand, on each database.
class TestStatements : public QObject {
    Q_OBJECT
public:
    explicit TestStatements(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;

    Connection& db() { return f->db(); }

    // Each call makes its own main account, whose description comes back as the statement's group.
    // drcr is 1 for a debit-side and 2 for a credit-side account; dr and cr are the account's own
    // opening amounts, which count before the ledger rows.
    qint64 account(const QString& title, int drcr, int supCus, double dr = 0, double cr = 0)
    {
        const qint64 main = f->insertRow(s("MainAccount"), {{s("Description"), s("Debtors")}});
        return f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), title},
                                                {s("mainaccountid"), main},
                                                {s("drcr"), drcr},
                                                {s("SupCus"), supCus},
                                                {s("DR"), dr},
                                                {s("CR"), cr}});
    }

    void ledger(qint64 acc, const QDateTime& when, double dr, double cr, const QString& type = s("SI"), qint64 ref = 1,
                const QString& text = s("Sales Invoice"))
    {
        QVariantMap row{{s("Sub_Account"), acc}, {s("Date"), when}, {s("Tran_Type"), type},
                        {s("Refno"), ref},        {s("Description"), text}};
        // A zero amount is left out rather than stored, so statements are built over rows in which
        // one side was not given; the layout must still print it as 0.00.
        if (dr)
            row.insert(s("DR"), dr);
        if (cr)
            row.insert(s("CR"), cr);
        // Foreign amounts are twice the local ones, 20.2 for 10.1, so a statement that mixes up
        // the two sets of columns gives visibly different totals.
        row.insert(s("drf"), dr * 2);
        row.insert(s("crf"), cr * 2);
        f->insertRow(s("Transection"), row);
    }

    // The defaults describe a pending cheque: posted and not cleared. The date is fixed at 20
    // April, after the March period the tests ask for, so they expect pending cheques to be listed
    // beyond the end of the period.
    void cheque(const char* table, const char* dateColumn, qint64 acc, qint64 docNo, double amount, int save = 1,
                int clear = 0)
    {
        f->insertRow(s(table), {{s("Save"), save},
                                {s("PaymentType"), 1},
                                {s("TragetAccno"), acc},
                                {s("PDCClear"), clear},
                                {s("DocNo"), docNo},
                                {s("cr"), amount},
                                {s(dateColumn), at(2026, 4, 20)}});
    }

    // Customer, debit side, opening 100 DR of its own; before March 50 DR
    // and 30 CR; in March 200 DR on the 1st, 320 CR on the 15th (settled),
    // 10.10 DR late on the 31st; 999 DR on 1 April.
    qint64 handWorked()
    {
        const qint64 acc = account(s("Corner Cafe"), 1, 1, 100, 0);
        ledger(acc, at(2026, 2, 10), 50, 0, s("SI"), 7);
        // One minute before midnight on the last day of February: this still belongs to the
        // opening, 100 + 50 - 30 = 120.
        ledger(acc, at(2026, 2, 28, 23, 59), 0, 30, s("RV"), 3, s("Receipt"));
        ledger(acc, at(2026, 3, 1), 200, 0, s("SI"), 8);
        ledger(acc, at(2026, 3, 15, 12, 0), 0, 320, s("RV"), 4, s("Receipt"));
        // Falls late on the last day; an end date compared as midnight would lose this row and its
        // 10.10.
        ledger(acc, at(2026, 3, 31, 23, 30), 10.1, 0, s("SI"), 9);
        ledger(acc, at(2026, 4, 1), 999, 0, s("SI"), 10);
        return acc;
    }

    static std::vector<Side> sides(const Statement& st)
    {
        std::vector<Side> out;
        for (const Line& l : st.lines)
            out.push_back({l.side, l.balance});
        return out;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init() { f = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        // handWorkedLedger() changes the default locale of the whole process. cleanup() runs after
        // a failed test too, so the next one starts from C.
        QLocale::setDefault(QLocale::c());
        f.reset();
    }

    // The opening balance takes the rows before the first day; the period
    // runs from the start of its first day to the end of its last, whatever
    // the workstation's locale writes dates as.
    void handWorkedLedger_data()
    {
        // These locales disagree on the order of day and month: 1 March written the American way
        // and read the British way becomes 3 January.
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("en_GB") << "en_GB";
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("ISO (C)") << "C";
    }

    void handWorkedLedger()
    {
        QFETCH(QString, locale);
        QLocale::setDefault(QLocale(locale));
        const qint64 acc = handWorked();
        const Statement st = build(db(), {.account = acc, .period = {QDate(2026, 3, 1), QDate(2026, 3, 31)}});
        QCOMPARE(st.account.title, s("Corner Cafe"));
        QCOMPARE(st.account.group, s("Debtors"));
        QCOMPARE(st.opening, 120.0);
        // 120 + 200 = 320, then 320 - 320 = 0, then 0 + 10.1. A zero balance on a debit-side
        // account reads CR.
        QCOMPARE(sides(st), (std::vector<Side>{{s("DR"), 320}, {s("CR"), 0}, {s("DR"), 10.1}}));
        // Totals cover the period only: 200 + 10.1 debit, 320 credit. With the opening they give
        // the closing balance, 120 + 210.1 - 320 = 10.1.
        QCOMPARE(st.debit, 210.1);
        QCOMPARE(st.credit, 320.0);
        QCOMPARE(st.balance, 10.1);
        QCOMPARE(st.paymentLabel, s("Reciving from Account"));
        QCOMPARE(st.lines[0].date, QDate(2026, 3, 1));
        QCOMPARE(st.lines[2].date, QDate(2026, 3, 31));
        QCOMPARE(st.lines[1].type, s("RV"));
        QCOMPARE(st.lines[1].refno, 4);

        const QList<Row> rows = statementRows(st);
        // Three lines and the opening row in front of them, so rows[2] is the second line, the
        // receipt of 15 March.
        QCOMPARE(rows.size(), 4);
        QCOMPARE(rows[0].cols, (QStringList{{}, s("** Opening Balance ** "), {}, {}, {}, {}, s("120.00"), {}, {}, {}, {}}));
        QCOMPARE(rows[2].cols.mid(0, 8), (QStringList{s("15/03/2026"), s("Receipt"), s("RV"), s("4"), s("0.00"),
                                                      s("320.00"), s("0.00"), s("CR")}));
    }

    // A from-day after the to-day lists nothing; one day lists that day whole.
    void periodBounds_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<int>("lines");
        QTest::addColumn<double>("opening");
        // The opening takes in what lies before the day, 120 + 200 - 320 = 0, and the row at 23:30
        // is the one listed.
        QTest::newRow("last day alone, late row counts") << QDate(2026, 3, 31) << QDate(2026, 3, 31) << 1 << 120.0 + 200 - 320;
        QTest::newRow("first day alone") << QDate(2026, 3, 1) << QDate(2026, 3, 1) << 1 << 120.0;
        // 13 cannot be a month, so a swapped day and month would not go unnoticed. With no line,
        // the balance stays at the opening, 120 + 200.
        QTest::newRow("day 13, nothing on it") << QDate(2026, 3, 13) << QDate(2026, 3, 13) << 0 << 320.0;
        // The opening in this row is a filler; the test compares it only when the period runs
        // forward.
        QTest::newRow("from after to") << QDate(2026, 3, 31) << QDate(2026, 3, 1) << 0 << 0.0;
        QTest::newRow("whole year") << QDate(2026, 1, 1) << QDate(2026, 12, 31) << 6 << 100.0;
    }

    void periodBounds()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(int, lines);
        QFETCH(double, opening);
        const qint64 acc = handWorked();
        const Statement st = build(db(), {.account = acc, .period = {from, to}});
        QCOMPARE(int(st.lines.size()), lines);
        if (from <= to) {
            QCOMPARE(st.opening, opening);
            // The closing balance is the running balance of the last line, or the opening if there
            // is no line.
            QCOMPARE(st.balance, st.lines.empty() ? st.opening : st.lines.back().balance);
        }
    }

    // "Debit" and "Credit" list one side only and run the balance over
    // those rows alone; a credit-side account reads a zero balance "DR".
    void listedSidesAndLabels_data()
    {
        QTest::addColumn<int>("drcr");
        QTest::addColumn<int>("listed");
        QTest::addColumn<std::vector<Side>>("expected");
        QTest::addColumn<QString>("label");
        using V = std::vector<Side>;
        // The opening stays 120, from both sides; only the listed rows are narrowed. Debits run
        // 320 and 330.1; credits run 120 - 320 = -200, and with that negative balance the label
        // changes to payment.
        QTest::newRow("debit side, debits") << 1 << int(Listed::Debit) << V{{s("DR"), 320}, {s("DR"), 330.1}}
                                            << s("Reciving from Account");
        QTest::newRow("debit side, credits") << 1 << int(Listed::Credit) << V{{s("CR"), -200}} << s("Payment to Account");
        // Expected values are written with debit positive. The account itself gives -320, 0 and
        // -10.1, and the zero reads DR here where the debit-side account reads CR.
        QTest::newRow("credit side, all") << 2 << int(Listed::All) << V{{s("DR"), 320}, {s("DR"), 0}, {s("DR"), 10.1}}
                                          << s("Reciving from Account");
    }

    void listedSidesAndLabels()
    {
        QFETCH(int, drcr);
        QFETCH(int, listed);
        QFETCH(std::vector<Side>, expected);
        QFETCH(QString, label);
        const qint64 acc = handWorked();
        f->exec(s("UPDATE {Sub_Accounts} SET {drcr} = ? WHERE {Lineno} = ?"), {drcr, acc});
        const Statement st =
            build(db(), {.account = acc, .period = {QDate(2026, 3, 1), QDate(2026, 3, 31)}, .listed = Listed(listed)});
        std::vector<Side> got = sides(st);
        // A credit-side account runs credit minus debit: mirror the signs.
        if (drcr == 2)
            for (Side& x : got)
                x.balance = -x.balance;
        QCOMPARE(got, expected);
        QCOMPARE(st.paymentLabel, label);
    }

    // Pending cheques follow the rows; a debit-side account's words add
    // them, a credit-side one's and foreign mode's do not.
    void pendingCheques_data()
    {
        QTest::addColumn<int>("drcr");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<double>("balance");
        // The amount put into words. In the customer case both cheques are added to the balance:
        // -89.9 + 500 + 40 = 450.1.
        QTest::addColumn<double>("words");
        // Without the account's own opening 100: 20 DR before March, then
        // +200 -320 +10.10 (foreign amounts twice as much).
        QTest::newRow("customer: words add the cheques") << 1 << false << -89.9 << 450.1;
        QTest::newRow("supplier: words are the balance") << 2 << false << 89.9 << 89.9;
        // Doubled amounts: 40 + 400 - 640 + 20.2 = -179.8.
        QTest::newRow("foreign: listed, not added") << 1 << true << -179.8 << -179.8;
    }

    void pendingCheques()
    {
        QFETCH(int, drcr);
        QFETCH(bool, foreign);
        QFETCH(double, balance);
        QFETCH(double, words);
        const qint64 acc = handWorked();
        // With the account's own opening at 0, what is left comes from the ledger rows alone, for
        // which foreign is exactly twice local.
        f->exec(s("UPDATE {Sub_Accounts} SET {drcr} = ?, {DR} = 0 WHERE {Lineno} = ?"), {drcr, acc});
        cheque("CashReciveMain", "DateDeposit", acc, 7001, 500);
        cheque("CashReciveMain", "DateDeposit", acc, 7002, 60, 1, 1);  // cleared
        cheque("CashReciveMain", "DateDeposit", acc, 7003, 70, 0);     // not posted
        cheque("CashIssuMain", "DateWithDraw", acc, 9001, 40);
        const Statement st = build(db(), {.account = acc, .period = {QDate(2026, 3, 1), QDate(2026, 3, 31)}, .foreign = foreign});
        QCOMPARE(st.balance, balance);
        QCOMPARE(int(st.received.size()), 1);
        QCOMPARE(int(st.issued.size()), 1);
        QCOMPARE(st.wordsAmount(), words);

        const QList<Row> rows = statementRows(st);
        // The cheque blocks close the table, so rows are addressed from the end: n - 8 to n - 5
        // are heading, cheque, rule and total for received cheques, n - 4 to n - 1 the same for
        // issued ones.
        const int n = int(rows.size());
        QCOMPARE(rows[n - 8].cols[1], s("  ******** PDC *******"));
        // The number column shows the voucher's own number; the cheque number 7001 appears only in
        // the text.
        QCOMPARE(rows[n - 7].cols.mid(0, 6),
                 (QStringList{s("20/04/2026"), s("PDC CHQ # 7001"), s("RV"), QString::number(st.received[0].voucher), {}, s("500.00")}));
        QCOMPARE(rows[n - 6].cols[2], s("============="));
        QCOMPARE(rows[n - 5].cols[2], s("Total PDC Recived"));
        QCOMPARE(rows[n - 5].cols[5], s("500.00"));
        // Issued cheques fill the debit column, index 4, received ones the credit column, index 5.
        QCOMPARE(rows[n - 3].cols[2], s("PV"));
        QCOMPARE(rows[n - 3].cols[4], s("40.00"));
        QCOMPARE(rows[n - 2].cols[1], s("============="));
        QCOMPARE(rows[n - 1].cols[1], s("Total PDC Issued"));
        QCOMPARE(rows[n - 1].cols[4], s("40.00"));
    }

    void presets_data()
    {
        QTest::addColumn<int>("index");
        QTest::addColumn<QDate>("today");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::newRow("this month") << 0 << QDate(2026, 2, 13) << QDate(2026, 2, 1) << QDate(2026, 2, 28);
        QTest::newRow("last month, over the year") << 1 << QDate(2026, 1, 31) << QDate(2025, 12, 1) << QDate(2025, 12, 31);
        // Three months back from 31 May is 31 February, which is cut to the 28th. The end is 28
        // May, three months after that start, and not today.
        QTest::newRow("last 3 months on 31 May") << 2 << QDate(2026, 5, 31) << QDate(2026, 2, 28) << QDate(2026, 5, 28);
        QTest::newRow("last 3 months, leap year") << 2 << QDate(2028, 5, 31) << QDate(2028, 2, 29) << QDate(2028, 5, 29);
        QTest::newRow("this year") << 3 << QDate(2026, 7, 4) << QDate(2026, 1, 1) << QDate(2026, 12, 31);
    }

    void presets()
    {
        QFETCH(int, index);
        QFETCH(QDate, today);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        const ReportPeriod p = preset(index, today);
        QCOMPARE(p.from, from);
        QCOMPARE(p.to, to);
    }

    void noAccountListsNothing()
    {
        // The database holds rows, so an empty result comes from account 0 and not from empty
        // tables. The opening row is still laid out, hence one row.
        handWorked();
        const Statement st = build(db(), {.account = 0, .period = {QDate(2026, 1, 1), QDate(2026, 12, 31)}});
        QVERIFY(st.lines.empty());
        QVERIFY(st.received.empty());
        QCOMPARE(st.opening, 0.0);
        QCOMPARE(statementRows(st).size(), 1);
    }

    // The row search boxes match what is typed literally.
    void rowSearch_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("exact");
        QTest::addColumn<QStringList>("found");
        const QString d = s("col2");
        QTest::newRow("quote") << d << s("O'Brien") << false << QStringList{s("Paid by O'Brien")};
        // With the percent sign as a wildcard, 5000 down would be found as well.
        QTest::newRow("percent") << d << s("50%") << false << QStringList{s("50% down")};
        QTest::newRow("star") << d << s("a*b") << false << QStringList{s("a*b deal")};
        QTest::newRow("bracket") << d << s("[x") << false << QStringList{s("[x] crate")};
        QTest::newRow("injection") << d << s("'; drop") << false << QStringList{};
        // The search covers the opening row too, so an empty text returns seven rows for six
        // ledger entries.
        QTest::newRow("empty: every row") << d << QString() << false
                                          << QStringList{s("** Opening Balance ** "), s("Paid by O'Brien"), s("50% down"),
                                                         s("5000 down"), s("a*b deal"), s("axb deal"), s("[x] crate")};
        // Numbers run from 8 in the order of the texts, so the fifth, axb deal, has 12.
        QTest::newRow("ref no") << s("col4") << s("12") << false << QStringList{s("axb deal")};
        QTest::newRow("date, exact") << s("col1") << s("02/03/2026") << true << QStringList{s("50% down")};
        QTest::newRow("date, part does not match") << s("col1") << s("02/03") << true << QStringList{};
    }

    void rowSearch()
    {
        QFETCH(QString, column);
        QFETCH(QString, typed);
        QFETCH(bool, exact);
        QFETCH(QStringList, found);
        const qint64 acc = account(s("Shop"), 1, 1);
        int day = 1, ref = 8;
        for (const char* text : {"Paid by O'Brien", "50% down", "5000 down", "a*b deal", "axb deal", "[x] crate"})
            ledger(acc, at(2026, 3, day++), 1, 0, s("SI"), ref++, s(text));
        // The account has to be chosen before refresh(), since the request holds only a period
        // here.
        StatementMenu menu(f->dm());
        menu.choose(acc);
        ReportRequest r;
        r.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        menu.refresh(r);
        Dataset& rows = menu.search(column, typed, exact);
        QStringList shown;
        for (int i = 0; i < rows.recordCount(); ++i)
            shown << rows.valueAt(i, s("col2")).toString();
        QCOMPARE(shown, found);
        // A later build keeps the search.
        menu.refresh(r);
        QCOMPARE(menu.rows().recordCount(), int(found.size()));
    }

    // A row opens its document only when it exists and the user holds the
    // right of its screen; other codes and numbers open nothing.
    void drillDown_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("right");
        QTest::newRow("receipt voucher") << "RV" << "CashReciveMain" << "";
        QTest::newRow("payment voucher") << "PV" << "CashIssuMain" << "";
        QTest::newRow("journal voucher") << "JV" << "Daily_Trasection_Main" << "";
        QTest::newRow("purchase invoice") << "PI" << "Purchase_Main" << "Purchase";
        QTest::newRow("sales invoice") << "SI" << "Sales_Main" << "Sales";
        QTest::newRow("sales return") << "SR" << "Sales_Main_Return" << "Sales_Return";
        QTest::newRow("purchase return") << "PR" << "Purchase_Main_Return" << "Purchase_Return";
    }

    void drillDown()
    {
        QFETCH(QString, code);
        QFETCH(QString, table);
        QFETCH(QString, right);
        const qint64 id = f->insertRow(table, {{s("Date"), at(2026, 3, 1)}});
        QVERIFY(id > 0);
        const QString number = QString::number(id);
        QCOMPARE(DrillDown::find(db(), code, number), (DrillDown::Target{code, id}));
        // Blanks around the number are ignored, but the list below shows that letters or an
        // expression after the digits are refused, not cut off.
        QCOMPARE(DrillDown::find(db(), code, s(" %1 ").arg(id)), (DrillDown::Target{code, id}));
        // A document that is gone never opens the screen on another one.
        QVERIFY(!DrillDown::find(db(), code, QString::number(id + 1)));
        for (const QString& typed : {s("%1abc").arg(id), s("%1 or 1=1").arg(id), QString(), s("0")})
            QVERIFY2(!DrillDown::find(db(), code, typed), qPrintable(typed));
        QVERIFY(!DrillDown::find(db(), code.toLower(), number));

        // The window side: the screen registered for the code is called with
        // the number, and only for a document that exists.
        QList<qint64> opened;
        DocumentOpeners::add(code, [&](qint64 n) { opened << n; });
        QVERIFY(DocumentOpeners::open(code, number));
        QVERIFY(!DocumentOpeners::open(code, QString::number(id + 1)));
        QCOMPARE(opened, QList<qint64>{id});
        // The lambda refers to the local list, so an empty function is put under the code before
        // the list goes out of scope.
        DocumentOpeners::add(code, {});

        if (!right.isEmpty()) {
            // The right is withdrawn while the document still exists and was found a moment ago,
            // so the refusal can come only from the right, looked up anew.
            f->setRight(right, false);
            QVERIFY(!DrillDown::find(db(), code, number));
        }
    }

    void drillDownOtherCodesOpenNothing()
    {
        // A document stands in each of these tables, so SIN and PIN are refused for their codes
        // and not for empty tables.
        for (const char* table : {"Sales_MainNT", "Purchase_MainNT"})
            f->insertRow(s(table), {{s("Date"), at(2026, 3, 1)}});
        for (const char* code : {"SIN", "PIN", "EX", "Ex", "VE", "", "** Opening Balance ** "})
            QVERIFY2(!DrillDown::find(db(), s(code), s("1")), code);
    }

    // "Email" and "WhatsApp" of the statement: the PDF named after the
    // party, the sender filled, the outbox row; an account without a party
    // row sends nothing and says nothing.
    void sendingTheStatement()
    {
        QTemporaryDir home;
        // Sends the Documents folder into the temporary directory. The configuration folder is
        // moved as well, since Qt on Linux reads user folders from user-dirs.dirs there, which
        // could point elsewhere.
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(s("config")).toLocal8Bit());
        f->setCompany({{s("Compnayname"), s("Corner Shop")}});
        const qint64 acc = handWorked();
        StatementMenu menu(f->dm());
        ReportRequest r;
        r.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        ScriptedPrompter& said = f->prompter();
        said.clear();
        said.setDefaultAnswer(true);
        EmailSender sender;
        menu.choose(acc);
        // No party belongs to the account yet, so both calls have to return before they fill in an
        // attachment or say a word.
        QVERIFY(!menu.email(r, sender, said));
        QVERIFY(!menu.sendWhatsApp(r, said));
        QCOMPARE(said.messages().size(), 0);
        QVERIFY(sender.Attachment.isEmpty());

        // The slash cannot stand in a file name and becomes an underscore in the PDF's name below,
        // while the blank WhatsApp number has to count as none.
        f->insertRow(s("AccountsList"), {{s("AccountName"), s("Corner/Cafe")}, {s("AccNo"), acc},
                                         {s("emailaddress"), s("cafe@example.test")}, {s("WhatsAppNo"), s(" ")}});
        // No mail program on the path: the sender says so and keeps what it was given.
        const QByteArray path = qgetenv("PATH");
        // The search path points to a folder without programs so that no real mail window opens
        // during the test; it is put back right after the call.
        qputenv("PATH", home.path().toLocal8Bit());
        QVERIFY(!menu.email(r, sender, said));
        qputenv("PATH", path);
        const QString pdf = home.filePath(s("Documents/Statment of Corner_Cafe.pdf"));
        QCOMPARE(sender.Emailto, s("cafe@example.test"));
        QCOMPARE(sender.Subject, s("SOA from Corner Shop"));
        QCOMPARE(sender.Body, s("Statment of Account\nFrom 01/03/2026\nTo 31/03/2026"));
        QCOMPARE(sender.Attachment, pdf);
        QVERIFY(QFile::exists(pdf));

        said.clear();
        QVERIFY(!menu.sendWhatsApp(r, said));
        QCOMPARE(said.texts(ScriptedPrompter::Kind::Info), QStringList{"WhatsApp Number not define in customer data"});
        // Six digits are enough here, while the full statement refuses a number that short.
        f->exec(s("UPDATE {AccountsList} SET {WhatsAppNo} = '971501' WHERE {AccNo} = ?"), {acc});
        said.clear();
        QVERIFY(menu.sendWhatsApp(r, said));
        QCOMPARE(said.texts(ScriptedPrompter::Kind::Confirm), QStringList{"Send WhatsApp "});
        QCOMPARE(said.texts(ScriptedPrompter::Kind::Info), QStringList{"Sended to WhatsApp Getway"});
        Connection& w = f->dm().CompanyADO;
        // The outbox stores the number with @c.us added, next to the full path of the PDF; one
        // concatenated value checks both.
        QCOMPARE(w.scalar(w.dialect().expandNames(s("SELECT {WhatsAppNo} || '|' || {fliename} FROM {WhatsAppSend}"))).toString(),
                 s("971501@c.us|") + pdf);
    }

    // ------------------------------------------------------------ the full statement

    // Every document kind's item lines under its ledger rows, in the line
    // table's order; documents of other accounts, of rows outside the period
    // and of other codes show none. A short statement has the same ledger
    // rows without item lines.
    void fullStatementItemLines()
    {
        const qint64 acc = handWorked();
        const qint64 other = account(s("Other"), 1, 1);
        // One kind of document: its ledger code, its header table and the table of its lines. The
        // column linking lines to header is not spelled alike in all kinds, so it is listed too.
        struct Doc {
            const char* code;
            const char* header;
            const char* key;
            const char* lines;
            const char* lineKey;
        };
        const Doc docs[] = {{"SI", "Sales_Main", "Sales_Main_Id", "Sales_Detial", "Sales_Main_Id"},
                            {"SIN", "Sales_MainNT", "Sales_Main_Id", "Sales_DetialNT", "Sales_Main_Id"},
                            {"SR", "Sales_Main_Return", "Sales_Main_Return_ID", "Sales_Detial_Return", "Sales_Main_Return_Id"},
                            {"PI", "Purchase_Main", "Purchase_Main_Id", "Purchase_Detial", "Purchase_Main_ID"},
                            {"PR", "Purchase_Main_Return", "Purchase_Main_Return_Id", "Purchase_Detial_Return", "Purchase_Main_Return_ID"}};
        // Document n of each kind with n lines "<code> item k", quantity k, price 1.5.
        auto document = [&](const Doc& d, int lineCount) {
            const qint64 id = f->insertRow(s(d.header), {{s("Date"), at(2026, 3, 20)}});
            // Stored from the highest number down, so item 2 comes before item 1 in the table.
            // Expecting that order later shows that lines are not sorted by name.
            for (int k = lineCount; k >= 1; --k)
                f->insertRow(s(d.lines), {{s(d.lineKey), id}, {s("Sub_Catagory_Name"), s("%1 item %2").arg(s(d.code)).arg(k)},
                                          {s("Qty"), k}, {s("Unit_Prince"), 1.5}, {s("T_Prince"), 1.5 * k}});
            return id;
        };
        for (const Doc& d : docs) {
            const qint64 mine = document(d, 2);
            ledger(acc, at(2026, 3, 20), 5, 0, s(d.code), mine, s("Doc %1").arg(s(d.code)));
            // The same number on another account and a receipt numbered alike show no lines of their own.
            ledger(other, at(2026, 3, 20), 5, 0, s(d.code), document(d, 1));
        }
        ledger(acc, at(2026, 3, 21), 0, 1, s("RV"), 1, s("Receipt one"));
        // Sales invoices 8 and 9 of the hand-worked rows have no lines; 10 is in April.
        const Statement st = build(db(), {.account = acc, .period = {QDate(2026, 3, 1), QDate(2026, 3, 31)}});
        const ItemLines items = itemLines(db(), st);
        // One entry for each of this account's five documents; invoices 8 and 9, the receipts and
        // the other account's documents add none.
        QCOMPARE(items.size(), 5);

        // Nine columns joined with bars keep empty cells visible; the opening row fills only the
        // text and the last one.
        QStringList shown;
        for (const Row& r : fullStatementRows(st, items))
            shown << r.cols.mid(0, 9).join(u'|');
        QCOMPARE(shown.first(), s("|** Opening Balance ** |||||||120.00"));
        // The first invoice stored is this account's, so the lowest key is its number. The balance
        // is 0 after the receipt and 5 after the invoice.
        QCOMPARE(shown.mid(1, 3), (QStringList{s("01/03/2026|Sales Invoice||||8|200.00|0.00|320.00"),
                                               s("15/03/2026|Receipt||||4|0.00|320.00|0.00"),
                                               s("20/03/2026|Doc SI||||%1|5.00|0.00|5.00")
                                                   .arg(f->scalar(s("SELECT MIN({Sales_Main_Id}) FROM {Sales_Main}")).toString())}));
        // Index 4 is the first item line of SI, whose ledger row was compared above; the loop
        // therefore skips the ledger row for SI and checks it for the other four.
        int pos = 4;
        for (const Doc& d : docs) {
            if (QLatin1String(d.code) != QLatin1String("SI"))
                QVERIFY2(shown[pos++].startsWith(s("20/03/2026|Doc %1|").arg(s(d.code))), qPrintable(shown[pos - 1]));
            QCOMPARE(shown.mid(pos, 2), (QStringList{s("|%1 item 2|2.00|1.50|3.00||||").arg(s(d.code)),
                                                    s("|%1 item 1|1.00|1.50|1.50||||").arg(s(d.code))}));
            pos += 2;
        }
        // Five documents at 5 bring the balance to 25; the receipt of 1 leaves 24 and the invoice
        // of 10.10 gives 34.10.
        QCOMPARE(shown.mid(pos), (QStringList{s("21/03/2026|Receipt one||||1|0.00|1.00|24.00"),
                                             s("31/03/2026|Sales Invoice||||9|10.10|0.00|34.10")}));

        // Short: the statement of account's rows, laid out for this screen.
        const QList<Row> shortRows = fullStatementRows(st, {});
        QCOMPARE(shortRows.size(), statementRows(st).size());
    }

    // A party without documents in the period: the opening row, its pending
    // cheques (voucher number, amounts on their own side) and nothing else.
    void fullStatementWithoutDocuments()
    {
        const qint64 acc = account(s("Quiet Customer"), 1, 1, 40, 0);
        cheque("CashReciveMain", "DateDeposit", acc, 7001, 500);
        cheque("CashIssuMain", "DateWithDraw", acc, 8001, 60);
        const Statement st = build(db(), {.account = acc, .period = {QDate(2026, 3, 1), QDate(2026, 3, 31)}});
        QStringList shown;
        for (const Row& r : fullStatementRows(st, itemLines(db(), st)))
            shown << r.cols.mid(0, 9).join(u'|');
        // The row shows the voucher's key rather than the cheque number; there is one voucher per
        // table, so the highest key is the right one.
        const qint64 received = f->scalar(s("SELECT MAX({lineno}) FROM {CashReciveMain}")).toLongLong();
        const qint64 issued = f->scalar(s("SELECT MAX({lineno}) FROM {CashIssuMain}")).toLongLong();
        QCOMPARE(shown, (QStringList{s("|** Opening Balance ** |||||||40.00"),
                                     s("|  ******** PDC *******|||||||"),
                                     s("20/04/2026|PDC CHQ # 7001|RV|||%1||500.00|").arg(received),
                                     s("|=============|||||||"),
                                     s("|Total PDC Recived||||||500.00|"),
                                     s("|  ******** PDC *******|||||||"),
                                     s("20/04/2026|PDC CHQ # 8001|PV|||%1|60.00||").arg(issued),
                                     s("|=============|||||||"),
                                     s("|Total PDC Issued|||||60.00||")}));
    }

    // "WhatsApp": the PDF in the Documents folder, then the question, then
    // the number checked; only a number of 7 characters or more is queued.
    void fullStatementWhatsApp_data()
    {
        QTest::addColumn<QString>("number");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QStringList>("said");
        QTest::addColumn<bool>("queued");
        QTest::newRow("seven characters") << "9715012" << true << QStringList{"Sended to WhatsApp"} << true;
        QTest::newRow("six characters") << "971501" << true << QStringList{"WhtatApp Number not define then customer data"} << false;
        // Eight blanks would pass a plain length check, so this case shows that blanks do not
        // count towards the seven characters.
        QTest::newRow("spaces only") << "        " << true << QStringList{"WhtatApp Number not define then customer data"} << false;
        // A refusal ends quietly: a good number, yet no notice and nothing queued.
        QTest::newRow("cancelled") << "9715012" << false << QStringList{} << false;
    }

    void fullStatementWhatsApp()
    {
        QFETCH(QString, number);
        QFETCH(bool, confirm);
        QFETCH(QStringList, said);
        QFETCH(bool, queued);
        QTemporaryDir home;
        qputenv("HOME", home.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", home.filePath(s("config")).toLocal8Bit());
        const qint64 acc = handWorked();
        f->insertRow(s("AccountsList"), {{s("AccountName"), s("Corner Cafe")}, {s("AccNo"), acc}, {s("WhatsAppNo"), number}});
        FullStatementMenu menu(f->dm());
        menu.searchParties(s("corner"));
        QVERIFY(menu.choose());
        ReportRequest r;
        r.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        f->prompter().clear();
        f->prompter().setDefaultAnswer(confirm);
        QCOMPARE(menu.sendWhatsApp(r, f->prompter()), queued);
        QCOMPARE(f->prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Send to Customer WhatsApp "});
        QCOMPARE(f->prompter().texts(ScriptedPrompter::Kind::Info), said);
        const QString pdf = FullStatementMenu::pdfPath(s("Corner Cafe"));
        QCOMPARE(pdf, home.filePath(s("Documents/Statment of Corner Cafe.pdf")));
        QVERIFY(QFile::exists(pdf));
        Connection& w = f->dm().CompanyADO;
        const QVariant row = w.scalar(w.dialect().expandNames(s("SELECT {WhatsAppNo} || '|' || {fliename} FROM {WhatsAppSend}")));
        QCOMPARE(row.toString(), queued ? number + s("@c.us|") + pdf : QString());
    }

    // The printed full statement, whole: the party's lines over the rows,
    // an invoice's item lines under it.
    void printedFullStatement()
    {
        f->setCompany({{s("Compnayname"), s("Corner Shop")}, {s("address1"), s("12 Market Street")}});
        const qint64 acc = handWorked();
        const qint64 invoice = f->insertRow(s("Sales_Main"), {{s("Date"), at(2026, 3, 1)}});
        f->insertRow(s("Sales_Detial"), {{s("Sales_Main_Id"), invoice}, {s("Sub_Catagory_Name"), s("Espresso beans 1kg")},
                                         {s("Qty"), 4}, {s("Unit_Prince"), 50}, {s("T_Prince"), 200}});
        // Invoice 8 of the hand-worked ledger has no document behind it. Giving its row the key of
        // the invoice just stored brings the item line in; 4 x 50 matches its 200 debit.
        f->exec(s("UPDATE {Transection} SET {Refno} = ? WHERE {Tran_Type} = 'SI' AND {Refno} = 8"), {invoice});
        f->insertRow(s("AccountsList"), {{s("AccountName"), s("Corner Cafe")}, {s("AccNo"), acc},
                                         {s("Address"), s("3 Harbour Road")}, {s("mobile"), s("0501234567")}});
        FullStatementMenu menu(f->dm());
        menu.searchParties(s("Corner Cafe"));
        QVERIFY(menu.choose());
        ReportRequest r;
        r.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("full.pdf"));
        savePdf(menu.report(r), pdf);
        QStringList lines = pdfLines(pdf);
        // The printing time and today's date differ from run to run, so they are replaced by fixed
        // words before the page is compared with the stored text.
        lines.replaceInStrings(QRegularExpression(s("Print Date/Time: .*")), s("Print Date/Time: (now)"));
        lines.replaceInStrings(QDate::currentDate().toString(s("dd/MM/yyyy")), s("(today)"));
        compareGolden(s(STORVANE_ACCOUNTS_GOLDEN_DIR), s("fullstatement.txt"), lines.join(u'\n') + u'\n');
    }

    // The printed statement, whole.
    void printedStatement()
    {
        f->setCompany({{s("Compnayname"), s("Corner Shop")}, {s("address1"), s("12 Market Street")}});
        f->insertRow(s("CurrencyList"), {{s("CurrencyName"), s("AED")}});
        // The currency was added behind the dataset's back; closing and opening it makes the new
        // row visible, and AED then leads the amount in words.
        f->dm().CurrencyList.close();
        f->dm().CurrencyList.open();
        const qint64 acc = handWorked();
        // Adds 500 to the closing 10.10, so the words below spell 510.10.
        cheque("CashReciveMain", "DateDeposit", acc, 7001, 500);
        StatementMenu menu(f->dm());
        menu.choose(acc);
        ReportRequest r;
        r.period = {QDate(2026, 3, 1), QDate(2026, 3, 31)};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("statement.pdf"));
        savePdf(menu.report(r), pdf);
        QStringList lines = pdfLines(pdf);
        // The printing time changes from run to run.
        lines.replaceInStrings(QRegularExpression(s("Print Date/Time: .*")), s("Print Date/Time: (now)"));
        lines.replaceInStrings(QDate::currentDate().toString(s("dd/MM/yyyy")), s("(today)"));
        compareGolden(s(STORVANE_ACCOUNTS_GOLDEN_DIR), s("statement.txt"), lines.join(u'\n') + u'\n');
        // The balance and the pending cheque, spelled out.
        QCOMPARE(menu.words(), s("AED  FIVE  HUNDRED  TEN .10 "));
    }
};

// The macro creates the class with a backend name, which init() passes on to each fixture.
STORVANE_TEST_MAIN_BACKENDS(TestStatements)
#include "tst_statements.moc"
