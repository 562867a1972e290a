/*
 * Runs the voucher code against a database of the backend under test and compares ledger rows,
 * invoice figures, flags and prompter texts with values worked out by hand. Before a case, init()
 * builds a new fixture and fills acc_ with account ids by role; invoice() and enter() look roles
 * up there, so the accounts have to exist first. enter() works through the header and line
 * datasets as a user would and leaves its voucher current, which is the one that postCurrent() and
 * reopenCurrent() then act on; Posting takes a voucher number and a connection instead. Results
 * are read back by SQL through journal(), sums(), flag() and snapshot(), not from the datasets
 * that made them. The prompter gathers texts over a whole case, so a check on its messages often
 * needs a clear() before the step under test.
 */
#include "corefixture.h"
#include "dataset.h"
#include "fieldtype.h"
#include "readback.h"
#include "ruleutil.h"
#include "session.h"
#include "voucherprint.h"
#include "vouchers.h"

#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <future>
#include <memory>
#include <thread>

using namespace Vouchers;

namespace {

// One voucher as a case enters it: the accounts by role, amounts by hand.
struct Ln {
    // A role in acc_, such as "CustA", not an account number. Data functions run before init() has
    // created the accounts, so enter() resolves it later.
    const char* account;
    double amount = 0;  // receipt CR, payment DR, journal DR
    double credit = 0;  // journal CR
    // 0 means the line settles no invoice. failureAtEveryWrite() also uses -1, for a line that is
    // to get the number of an invoice made during the test.
    qint64 invoice = 0;
};

// Cases fill this by position, as in {Kind::Payment, true, {{"Supp", 800}}, "Goods"}, so the order
// of the fields must stay. Trailing fields left out take the defaults below.
struct Vc {
    Kind kind = Kind::Receipt;
    // Makes enter() set PaymentType 1, cheque number 4711 and a cheque date equal to day_.
    bool cheque = false;
    QList<Ln> lines;
    // Written to the header even when blank, so a case without a description has to pass an empty
    // or blank string itself.
    QString description = QStringLiteral("Weekly takings");
};

} // namespace

// QTest::addColumn and QFETCH carry the values in a QVariant, which needs these declarations. They
// have to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Vc)
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(QList<Share>)

// Receipt, payment and journal vouchers entered as their screens enter them
// and posted, reopened and cleared; ledger rows and invoices checked by hand.
class TestVouchers : public QObject {
    Q_OBJECT
public:
    explicit TestVouchers(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Replaced for each case, so a reference taken from dm(), db() or prompter() must not outlive
    // the case.
    std::unique_ptr<CoreFixture> f;
    // Reading it with [] adds an unknown role with account 0, while value() returns 0 and adds
    // nothing. journal() turns the map round to get from ids back to roles.
    QHash<QString, qint64> acc_;  // by role
    // Date of the voucher header. enter() dates the lines one day earlier, so d20 or d19 in an
    // expected ledger row tells which of the two dates the posting took.
    const QDate day_{2026, 3, 20};

    DataModule& dm() { return f->dm(); }
    Connection& db() { return f->db(); }
    ScriptedPrompter& prompter() { return f->prompter(); }

    // Creates the account and files it under its role. The stored name is the role in capitals,
    // which is why cheque texts are expected to read "from CUSTA" or "to SUPP". init() passes
    // supCus 1 for the customers and 2 for the supplier.
    qint64 account(const QString& role, int supCus = 0)
    {
        const qint64 id = f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), role.toUpper()},
                                                                        {QStringLiteral("mainaccountid"), 7},
                                                                        {QStringLiteral("mainaccountytpe"), 1},
                                                                        {QStringLiteral("drcr"), 1},
                                                                        {QStringLiteral("SupCus"), supCus}});
        acc_.insert(role, id);
        return id;
    }

    // An open credit invoice of the customer with `outstanding` left.
    qint64 invoice(const QString& customer, double net, double ordAmount = 0)
    {
        // The part already settled goes into both OrdAmount and Paid, and the rest is outstanding:
        // a net of 500 with 50 settled is stored as 50, 50 and 450.
        return f->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Date"), QDateTime(day_, QTime(0, 0))},
                                                           {QStringLiteral("Save1"), 1},
                                                           {QStringLiteral("Cash"), 1},
                                                           {QStringLiteral("AccNo"), acc_[customer]},
                                                           {QStringLiteral("Net_Amount"), net},
                                                           {QStringLiteral("OrdAmount"), ordAmount},
                                                           {QStringLiteral("Paid"), ordAmount},
                                                           {QStringLiteral("outstanding"), net - ordAmount}});
    }

    // Gives OrdAmount, Paid and outstanding in that order. If the invoice does not exist the list
    // is empty, so a comparison fails instead of passing on zeros.
    QVariantList invoiceState(qint64 id)
    {
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {OrdAmount}, {Paid}, {outstanding} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?")),
                                 {id});
        QVariantList out;
        if (q.next())
            out << q.value(0).toDouble() << q.value(1).toDouble() << q.value(2).toDouble();
        // exec() returns a reference, not a query of our own, so the result set would stay active
        // after this function if it were not released here.
        q.finish();
        return out;
    }

    Dataset& header(Kind k) { return headerOf(dm(), k); }
    Dataset& lines(Kind k) { return linesOf(dm(), k); }

    // Changes the header's current record, so the voucher meant must be the current one. QVERIFY
    // returns from this helper alone: after a failure the caller still runs on, with the case
    // already marked as failed.
    void setHeader(Kind k, const QVariantMap& values)
    {
        Dataset& h = header(k);
        h.edit();
        // A QVariantMap is sorted, so the fields are set in the order of their names, not in the
        // order the caller wrote them. A rule that reacts to one field sees the others in that
        // order.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            h.field(it.key()).setValue(it.value());
        QVERIFY(h.post());
    }

    // The voucher as the screen enters it: F1, header, lines from the
    // account grid with their amounts typed.
    qint64 enter(const Vc& v)
    {
        // The steps after this take no voucher number and work on the current record, so they
        // depend on newVoucher() leaving the new voucher current. The number is returned for the
        // checks by SQL; 0 reports a failure here or on a line.
        const qint64 id = newVoucher(dm(), v.kind, prompter());
        if (id == 0)
            return 0;
        QVariantMap h{{QStringLiteral("Date"), QDateTime(day_, QTime(0, 0))}, {QStringLiteral("Description"), v.description}};
        // The cheque date column has a different name by kind, so it comes from the policy. With
        // the date at day_, clearing is allowed from day_ on and refused the day before.
        if (v.cheque)
            h.insert({{QStringLiteral("PaymentType"), 1},
                      {QStringLiteral("DocNo"), 4711},
                      {policy(v.kind).chequeDate, QDateTime(day_, QTime(0, 0))}});
        setHeader(v.kind, h);
        for (const Ln& l : v.lines) {
            // A role missing from acc_ reaches this call as account 0.
            if (!addAccountLine(dm(), v.kind, acc_.value(QString::fromLatin1(l.account))))
                return 0;
            // addAccountLine() leaves the new line current and open for input, which is why no
            // edit() comes before the values. The line is stored by the post() at the end of the
            // loop.
            Dataset& d = lines(v.kind);
            // Deliberately not the voucher date: receipt and payment lines are expected to keep
            // this day in the ledger, while journal lines are expected to take the header's.
            d.field(QStringLiteral("date")).setValue(QDateTime(day_.addDays(-1), QTime(0, 0)));
            // A receipt line has its amount on the credit side and a payment line on the debit
            // side, because posting writes the opposite cash or cheque row. A journal has no such
            // row, so both sides are entered.
            if (v.kind == Kind::Receipt) {
                d.field(QStringLiteral("CR")).setValue(l.amount);
            } else {
                d.field(QStringLiteral("DR")).setValue(l.amount);
                if (v.kind == Kind::Journal)
                    d.field(QStringLiteral("CR")).setValue(l.credit);
            }
            // Without an invoice the column is left as addAccountLine() made it, not overwritten
            // with 0.
            if (l.invoice)
                d.field(QStringLiteral("InvoiceNo")).setValue(l.invoice);
            if (!d.post())
                return 0;
        }
        return id;
    }

    // The voucher's ledger rows in the order written: role, side, amount,
    // day of the month and description.
    QStringList journal(Kind k, qint64 voucher)
    {
        // Ledger rows hold account ids; the reversed map lets the expected rows use role names,
        // which do not depend on the ids a database gives out.
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        // Refno alone would not do: receipts and payments are numbered in tables of their own, so
        // the same number can occur in both, and Tran_Type tells their rows apart. Lineno gives
        // the order of writing, which the expected lists depend on.
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Date}, {Description}, {DocRef} FROM {Transection} "
                                     "WHERE {Refno} = ? AND {Tran_Type} = ? ORDER BY {Lineno}")),
                                 {voucher, policy(k).tranType});
        QStringList rows;
        while (q.next()) {
            // A side of 0 is left out of the text. A row with both sides filled would read "DR 5
            // CR 5" and so fail against expected rows that name one side.
            const double dr = q.value(1).toDouble(), cr = q.value(2).toDouble();
            QString sides;
            // QString::arg prints a double with up to six significant digits, so 40.5 stays "40.5"
            // but 1000000 would become "1e+06". Amounts in the expected rows should be short.
            if (dr != 0)
                sides += QStringLiteral("DR %1").arg(dr);
            if (cr != 0)
                sides += (sides.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("CR %1").arg(cr);
            // Gives text such as "CustA CR 100 d19 Weekly takings". An account that is not in acc_
            // shows as "?", and the raw database value is turned into a date before its day is
            // read.
            rows << QStringLiteral("%1 %2 d%3 %4")
                        .arg(role.value(q.value(0).toLongLong(), QStringLiteral("?")), sides)
                        .arg(toFieldValue(FieldType::DateTime, q.value(3)).toDateTime().date().day())
                        .arg(q.value(4).toString());
            // DocRef should repeat the voucher number. It is listed only when it differs, so a
            // wrong value appears as an extra row and breaks the comparison.
            if (q.value(5).toString() != QString::number(voucher))
                rows << QStringLiteral("DocRef ") + q.value(5).toString();
        }
        q.finish();
        return rows;
    }

    // Debit and credit totals of one voucher. COALESCE turns the null sum of no rows into 0, so an
    // unposted voucher gives 0 and 0, which also balances; callers therefore check the flag or the
    // rows as well.
    std::pair<double, double> sums(Kind k, qint64 voucher)
    {
        const QString sql = QStringLiteral("SELECT COALESCE(SUM({DR}), 0), COALESCE(SUM({CR}), 0) FROM {Transection} "
                                           "WHERE {Refno} = ? AND {Tran_Type} = ?");
        QSqlQuery& q = db().exec(db().dialect().expandNames(sql), {voucher, policy(k).tranType});
        q.next();
        const std::pair<double, double> out{q.value(0).toDouble(), q.value(1).toDouble()};
        q.finish();
        return out;
    }

    // Reads the stored header by number and not the dataset, so it does not depend on which
    // voucher is current. The default column is the posted mark; PDCClear is the one for a cleared
    // cheque. A null reads as 0.
    int flag(Kind k, qint64 voucher, const QString& column = QStringLiteral("Save"))
    {
        return f->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {lineno} = ?").arg(column, policy(k).header), {voucher}).toInt();
    }

    // Tables that posting can change outside the voucher itself. Tests snapshot them to show that
    // a refusal wrote nothing or that reopening undid everything; voucherTables() adds the
    // voucher's own header and lines.
    static QStringList bookTables() { return {QStringLiteral("Transection"), QStringLiteral("Sales_Main"), QStringLiteral("Demands_Main")}; }
    QStringList voucherTables(Kind k) const { return {policy(k).header, policy(k).lines}; }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        // A new fixture for each case keeps numbers and balances predictable. The ids in acc_
        // belong to the previous database, so they are dropped before new accounts are added.
        f = std::make_unique<CoreFixture>(backend_);
        acc_.clear();
        for (const char* role : {"Cash", "Bank", "PDCR", "PDCI", "Advance", "Expense"})
            account(QString::fromLatin1(role));
        account(QStringLiteral("CustA"), 1);
        account(QStringLiteral("CustB"), 1);
        account(QStringLiteral("Supp"), 2);
        // The UPDATE below changes an existing row and would do nothing on an empty table, so a
        // row is added when there is none.
        if (f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
            f->insertRow(QStringLiteral("AccountsSetup"), {});
        // Gives posting its accounts: the counter cash, the two for cheques received and issued,
        // and the one for advances on orders. missingChequeAccountRefusedInWords() takes one of
        // them away again.
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {PDCReceived} = ?, {PDCIssued} = ?, "
                               "{CustomersAdvanceAcc} = ?"),
                {acc_["Cash"], acc_["PDCR"], acc_["PDCI"], acc_["Advance"]});
        // Puts the counter cash in the list of cash accounts. A voucher whose CashAccID is not in
        // that list is refused, as the case with 999 shows.
        f->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("Counter")},
                                                       {QStringLiteral("accno"), acc_["Cash"]}});
        // Contact details for CustA, which receiptOverTwoInvoices() expects to find copied onto
        // the receipt's line.
        f->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccTpey"), 2},
                                                      {QStringLiteral("AccNo"), acc_["CustA"]},
                                                      {QStringLiteral("WhatsAppNo"), QStringLiteral("971500000001")},
                                                      {QStringLiteral("emailaddress"), QStringLiteral("a@shop.test")}});
        // The rows above were inserted by SQL, behind the datasets. Closing and opening them makes
        // the datasets read the database as it now stands.
        for (Kind k : {Kind::Receipt, Kind::Payment, Kind::Journal}) {
            header(k).close();
            header(k).open();
            lines(k).close();
            lines(k).open();
        }
        // Reopened for the same reason: the default accounts were set by SQL just above.
        dm().AccountsSetup.close();
        dm().AccountsSetup.open();
    }

    // Qt Test calls this after a failed case too, so the fixture is gone before the next init()
    // builds another.
    void cleanup() { f.reset(); }

    // ------------------------------------------------------------ posting and reopening

    void postAndReopen_data()
    {
        QTest::addColumn<Vc>("v");
        QTest::addColumn<QStringList>("rows");

        // The customers' rows keep the line date, d19. The balancing row takes the header date,
        // d20, and the sum of the lines: 100 + 50 = 150.
        QTest::newRow("cash receipt of two lines")
            << Vc{Kind::Receipt, false, {{"CustA", 100}, {"CustB", 50}}}
            << QStringList{"CustA CR 100 d19 Weekly takings", "CustB CR 50 d19 Weekly takings", "Cash DR 150 d20 Weekly takings"};
        // With a cheque the debit goes to PDCR and not to Cash. The line's text gets the cheque
        // date in front, and the balancing row names the cheque number and the payer in place of
        // the description.
        QTest::newRow("cheque receipt debits the cheques received")
            << Vc{Kind::Receipt, true, {{"CustA", 1000}}}
            << QStringList{"CustA CR 1000 d19 Check Dated 20/03/2026 Weekly takings", "PDCR DR 1000 d20 Check # 4711 from CUSTA"};
        // The mirror image of the receipt: debits on the lines, then one credit of 300 + 20 = 320
        // on Cash.
        QTest::newRow("cash payment of two lines")
            << Vc{Kind::Payment, false, {{"Supp", 300}, {"Expense", 20}}, QStringLiteral("Rent and goods")}
            << QStringList{"Supp DR 300 d19 Rent and goods", "Expense DR 20 d19 Rent and goods", "Cash CR 320 d20 Rent and goods"};
        QTest::newRow("cheque payment credits the cheques issued on the cheque's date")
            << Vc{Kind::Payment, true, {{"Supp", 800}}, QStringLiteral("Goods")}
            << QStringList{"Supp DR 800 d19 Check Dated 20/03/2026 Goods", "PDCI CR 800 d20 Check # 4711 to SUPP"};
        // The lines were entered with d19 but are posted with the voucher date, d20. No row is
        // added, as 100 + 50 on the debit side already meets the 150 on the credit side.
        QTest::newRow("journal: every row on the voucher date")
            << Vc{Kind::Journal, false, {{"Expense", 100}, {"Bank", 50}, {"Cash", 0, 150}}, QStringLiteral("Moves")}
            << QStringList{"Expense DR 100 d20 Moves", "Bank DR 50 d20 Moves", "Cash CR 150 d20 Moves"};
    }

    void postAndReopen()
    {
        QFETCH(Vc, v);
        QFETCH(QStringList, rows);
        const qint64 id = enter(v);
        QVERIFY(id > 0);
        // Taken after entering and before posting, as this is the state that reopening has to
        // restore. The header is not part of it; its Save column is checked separately with
        // flag().
        const QStringList before = snapshot(db(), bookTables() + QStringList{policy(v.kind).lines});

        QCOMPARE(postCurrent(dm(), v.kind, prompter()), Result::Done);
        QCOMPARE(journal(v.kind, id), rows);
        // Equal totals could also mean no rows at all, which the comparison of the rows just
        // before rules out.
        const auto [dr, cr] = sums(v.kind, id);
        QCOMPARE(dr, cr);
        QCOMPARE(flag(v.kind, id), 1);
        // flag() reads the stored header, while isPosted() asks through the data module. Both must
        // agree, since the screen relies on the second.
        QVERIFY(isPosted(dm(), v.kind));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you Sure to Save "});
        // The header of a receipt or payment also records the account of its first line and the
        // user who posted it. Journals are left out of both checks.
        if (v.kind != Kind::Journal) {
            QCOMPARE(f->scalar(QStringLiteral("SELECT {TragetAccno} FROM {%1} WHERE {lineno} = ?").arg(policy(v.kind).header), {id})
                         .toLongLong(),
                     acc_.value(QString::fromLatin1(v.lines.first().account)));
            QCOMPARE(f->scalar(QStringLiteral("SELECT {username} FROM {%1} WHERE {lineno} = ?").arg(policy(v.kind).header), {id})
                         .toString(),
                     QStringLiteral("Admin 1"));
        }

        // Posting again writes nothing more.
        prompter().clear();
        // Taken while posted, so a second set of ledger rows or a second addition to an invoice
        // would show. The outcome depends on the kind: a journal gives Stopped, the others Refused
        // with a message.
        const QStringList posted = snapshot(db(), bookTables());
        const Result again = postCurrent(dm(), v.kind, prompter());
        QCOMPARE(snapshot(db(), bookTables()), posted);
        if (v.kind == Kind::Journal) {
            QCOMPARE(again, Result::Stopped);
        } else {
            QCOMPARE(again, Result::Refused);
            QVERIFY(prompter().texts(ScriptedPrompter::Kind::Info).contains(QStringLiteral("Allrady saved")));
        }

        prompter().clear();
        QCOMPARE(reopenCurrent(dm(), v.kind, prompter()), Result::Done);
        // Compares whole rows, so reopening has to remove the ledger rows and put the lines back
        // exactly as they were entered.
        QCOMPARE(snapshot(db(), bookTables() + QStringList{policy(v.kind).lines}), before);
        QCOMPARE(flag(v.kind, id), 0);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info).last(), policy(v.kind).reopened);
        // And posts again as it did.
        QCOMPARE(postCurrent(dm(), v.kind, prompter()), Result::Done);
        // Posting after a reopening must give the same rows as the first time. A text prefix left
        // behind on a line, such as the cheque date, would appear twice here.
        QCOMPARE(journal(v.kind, id), rows);
    }

    void refusals_data()
    {
        QTest::addColumn<Vc>("v");
        QTest::addColumn<QVariantMap>("change");  // header columns set after entering
        QTest::addColumn<QString>("message");     // empty: stops silently

        // Shared by several cases. The two-line list serves the rule that a cheque voucher has a
        // single line.
        const QList<Ln> one{{"CustA", 100}};
        const QList<Ln> two{{"CustA", 100}, {"CustB", 20}};
        // Breaks three rules at once: two lines on a cheque, a blank description and no cash
        // account. One message is expected, so this fixes which check comes first.
        QTest::newRow("receipt: cheque of two lines, before anything else")
            << Vc{Kind::Receipt, true, two, QString()} << QVariantMap{{"CashAccAccno", 0}}
            << "You Cannot Enter Mulitple line for Check or PDC";
        QTest::newRow("receipt: no cash account") << Vc{Kind::Receipt, false, one} << QVariantMap{{"CashAccAccno", 0}, {"CashAccID", QVariant()}}
                                                  << "Please spacify Cash Account";
        // Two spaces count as no description.
        QTest::newRow("receipt: no description") << Vc{Kind::Receipt, false, one, QStringLiteral("  ")} << QVariantMap{}
                                                 << "Please Enter Description";
        QTest::newRow("receipt: cash account not in the list")
            << Vc{Kind::Receipt, false, one} << QVariantMap{{"CashAccID", 999}} << "Please select Cash Accounts";
        QTest::newRow("receipt: amount 0") << Vc{Kind::Receipt, false, {{"CustA", 0}}} << QVariantMap{} << "Please Enter Amount";
        // A receipt without lines gets the same answer as one with an amount of 0, whereas a
        // payment without lines stops with no message at all.
        QTest::newRow("receipt: no lines") << Vc{Kind::Receipt, false, {}} << QVariantMap{} << "Please Enter Amount";
        // An empty message makes refusals() expect Stopped instead of Refused, and no text.
        QTest::newRow("payment: no lines stops silently") << Vc{Kind::Payment, false, {}} << QVariantMap{} << "";
        QTest::newRow("payment: cheque of two lines") << Vc{Kind::Payment, true, two} << QVariantMap{}
                                                      << "You Cannot Enter Mulitple line for Check or PDC";
        // The blank description is passed over and the cash account is what gets refused, so the
        // description is required of receipts but not of payments.
        QTest::newRow("payment: no description is fine, no cash account is not")
            << Vc{Kind::Payment, false, one, QString()} << QVariantMap{{"CashAccAccno", 0}, {"CashAccID", QVariant()}}
            << "Please spacify Cash Account";
        // A difference of 0.01 is enough for a refusal, so the comparison of the sides must not be
        // looser than a hundredth.
        QTest::newRow("journal: 100 against 99.99") << Vc{Kind::Journal, false, {{"Cash", 100}, {"Bank", 0, 99.99}}}
                                                    << QVariantMap{} << "Please check Entry";
    }

    void refusals()
    {
        QFETCH(Vc, v);
        QFETCH(QVariantMap, change);
        QFETCH(QString, message);
        const qint64 id = enter(v);
        QVERIFY(id > 0);
        if (!change.isEmpty()) {
            // Written past the header rule, which would take the cash account's number again.
            for (auto it = change.cbegin(); it != change.cend(); ++it)
                f->exec(QStringLiteral("UPDATE {%1} SET {%2} = ? WHERE {lineno} = ?").arg(policy(v.kind).header, it.key()),
                        {db().dialect().toDatabase(FieldType::Integer, it.value()), id});
            // The update went past the dataset, so the current record is read again before posting
            // looks at it.
            header(v.kind).refresh();
        }
        // Includes the voucher's own tables, because a refusal must not leave a mark on the header
        // either. It is taken after the change above, which is part of the setup.
        const QStringList before = snapshot(db(), bookTables() + voucherTables(v.kind));
        prompter().clear();
        const Result r = postCurrent(dm(), v.kind, prompter());
        QCOMPARE(r, message.isEmpty() ? Result::Stopped : Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
        // No question may have been asked: the checks come before the user is told to confirm.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList());
        QCOMPARE(snapshot(db(), bookTables() + voucherTables(v.kind)), before);
    }

    // Unlike a receipt or payment, a journal with no lines goes through. It writes no ledger rows
    // but is marked as posted and says so.
    void journalWithoutLinesIsMarkedPosted()
    {
        const qint64 id = enter(Vc{Kind::Journal, false, {}});
        QCOMPARE(postCurrent(dm(), Kind::Journal, prompter()), Result::Done);
        QCOMPARE(journal(Kind::Journal, id), QStringList());
        QCOMPARE(flag(Kind::Journal, id), 1);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Voucher has been posted"});
    }

    void cancelledWritesNothing()
    {
        const qint64 id = enter(Vc{Kind::Receipt, false, {{"CustA", 10}}});
        const QStringList before = snapshot(db(), bookTables() + voucherTables(Kind::Receipt));
        // Answers no to the question that postCurrent() asks. The voucher is valid, so the answer
        // is the one thing that can stop it.
        prompter().setDefaultAnswer(false);
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Cancelled);
        QCOMPARE(snapshot(db(), bookTables() + voucherTables(Kind::Receipt)), before);
        QCOMPARE(flag(Kind::Receipt, id), 0);
    }

    // The lines of a posted voucher change only by reopening it.
    void postedVoucherKeepsItsLines()
    {
        enter(Vc{Kind::Payment, false, {{"Supp", 30}}});
        QCOMPARE(postCurrent(dm(), Kind::Payment, prompter()), Result::Done);
        // The first of two ways to change a posted voucher: adding a line is turned down by a
        // false result.
        QVERIFY(!addAccountLine(dm(), Kind::Payment, acc_["Expense"]));
        Dataset& l = lines(Kind::Payment);
        l.first();
        // The second way, changing a line, is not stopped at edit() or setValue(). The refusal
        // comes as a DbError when the line is stored.
        l.edit();
        l.field(QStringLiteral("DR")).setValue(31.0);
        QVERIFY_THROWS_EXCEPTION(DbError, l.post());
        // Drops the refused 31, so the dataset does not stay in edit mode with a value the table
        // never took.
        l.cancel();
        // No condition is needed, as the one line entered above is the only row in the table.
        QCOMPARE(f->scalar(QStringLiteral("SELECT {DR} FROM {CashIsuuDetails}")).toDouble(), 30.0);
    }

    void missingChequeAccountRefusedInWords()
    {
        // The AccountsSetup dataset opened in init() is not reopened after these updates, so the
        // refusals depend on posting seeing what the table holds now.
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {PDCReceived} = NULL"));
        const qint64 id = enter(Vc{Kind::Receipt, true, {{"CustA", 100}}});
        const QStringList before = snapshot(db(), bookTables());
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{Ledger::missingDefaultMessage(Ledger::Roles::PdcReceived)});
        QCOMPARE(snapshot(db(), bookTables()), before);
        QCOMPARE(flag(Kind::Receipt, id), 0);

        // Unset between posting and clearing: the clearance is refused the same way.
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {PDCReceived} = ?"), {acc_["PDCR"]});
        // The same voucher that was refused above now posts, so the refusal left it open and
        // whole.
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {PDCReceived} = NULL"));
        const QStringList posted = snapshot(db(), bookTables() + voucherTables(Kind::Receipt));
        prompter().clear();
        // Clearing has to credit the cheques received account, so it needs the setting again even
        // though the posting had it.
        QCOMPARE(Posting(db(), Kind::Receipt, prompter()).clearCheque(id, day_), Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{Ledger::missingDefaultMessage(Ledger::Roles::PdcReceived)});
        QCOMPARE(snapshot(db(), bookTables() + voucherTables(Kind::Receipt)), posted);
    }

    // ------------------------------------------------------------ invoices

    void invoiceLinesRaiseAndLowerOrdAmount_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("receipt") << Kind::Receipt;
        QTest::newRow("journal") << Kind::Journal;
    }

    void invoiceLinesRaiseAndLowerOrdAmount()
    {
        QFETCH(Kind, kind);
        // Starts with 50 of 500 settled, so the test can tell adding from overwriting: 50 + 300
        // gives 350 with 150 outstanding, and reopening gives 50 and 450 again.
        const qint64 inv = invoice(QStringLiteral("CustA"), 500, 50);
        const qint64 id = newVoucher(dm(), kind, prompter());
        setHeader(kind, {{QStringLiteral("Description"), QStringLiteral("Settled")}});
        QVERIFY(addInvoiceLine(dm(), kind, PickedInvoice{inv, acc_["CustA"], 300, {}}, prompter()));
        QCOMPARE(lines(kind).field(QStringLiteral("description")).asString(), QStringLiteral("Sales Invoice # %1").arg(inv));
        // Posting a receipt adds the cash row by itself, but a journal has to balance as entered,
        // so the debit of 300 is added by hand.
        if (kind == Kind::Journal) {
            QVERIFY(addAccountLine(dm(), kind, acc_["Cash"]));
            lines(kind).field(QStringLiteral("DR")).setValue(300.0);
            QVERIFY(lines(kind).post());
        }
        QCOMPARE(postCurrent(dm(), kind, prompter()), Result::Done);
        QCOMPARE(invoiceState(inv), (QVariantList{350.0, 350.0, 150.0}));
        QCOMPARE(reopenCurrent(dm(), kind, prompter()), Result::Done);
        QCOMPARE(invoiceState(inv), (QVariantList{50.0, 50.0, 450.0}));
        QCOMPARE(flag(kind, id), 0);
    }

    // "Edit" on a voucher never posted takes nothing from its invoices.
    void reopeningAnOpenVoucherChangesNothing()
    {
        // The line is tied to the invoice although nothing has been posted. If reopening
        // subtracted it anyway, OrdAmount would go from 0 to -100.
        const qint64 inv = invoice(QStringLiteral("CustA"), 500);
        enter(Vc{Kind::Receipt, false, {{"CustA", 100, 0, inv}}});
        const QStringList before = snapshot(db(), bookTables() + voucherTables(Kind::Receipt));
        QCOMPARE(reopenCurrent(dm(), Kind::Receipt, prompter()), Result::Stopped);
        // Counts messages of all kinds, so the attempt must be silent: neither a question nor a
        // notice.
        QCOMPARE(prompter().messages().size(), 0);
        QCOMPARE(snapshot(db(), bookTables() + voucherTables(Kind::Receipt)), before);
    }

    void paymentLeavesPurchaseInvoicesAlone()
    {
        const qint64 pi = f->insertRow(QStringLiteral("Purchase_Main"), {{QStringLiteral("Save1"), 1},
                                                                         {QStringLiteral("cash"), 1},
                                                                         {QStringLiteral("Net_Amount"), 400.0},
                                                                         {QStringLiteral("paid"), 0.0},
                                                                         {QStringLiteral("outstanding"), 400.0}});
        newVoucher(dm(), Kind::Payment, prompter());
        // The supplier's own number, S-77, is used in the line's text, while Refno holds the
        // number of the purchase record. The sales case passes an empty value here and gets the
        // invoice number in the text.
        QVERIFY(addInvoiceLine(dm(), Kind::Payment, PickedInvoice{pi, acc_["Supp"], 400, QStringLiteral("S-77")}, prompter()));
        QCOMPARE(lines(Kind::Payment).field(QStringLiteral("description")).asString(), QStringLiteral("Purchase Invoice # S-77"));
        QCOMPARE(lines(Kind::Payment).field(QStringLiteral("Refno")).asString(), QString::number(pi));
        // bookTables() does not contain Purchase_Main, so it is named here. The same snapshot
        // serves after posting and after reopening, as neither may touch the table.
        const QStringList before = snapshot(db(), {QStringLiteral("Purchase_Main")});
        QCOMPARE(postCurrent(dm(), Kind::Payment, prompter()), Result::Done);
        QCOMPARE(snapshot(db(), {QStringLiteral("Purchase_Main")}), before);
        QCOMPARE(reopenCurrent(dm(), Kind::Payment, prompter()), Result::Done);
        QCOMPARE(snapshot(db(), {QStringLiteral("Purchase_Main")}), before);
    }

    void spreadOverOpenInvoices_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QList<Share>>("shares");
        // Open invoices 100 + 100 + 100 (numbers 1, 2, 3); 0 is the advance.
        QTest::newRow("250 stops inside the third") << 250.0 << QList<Share>{{1, 100}, {2, 100}, {3, 50}};
        // The invoices take 300, and the remaining 100 becomes a last share with invoice 0.
        QTest::newRow("400 leaves an advance of 100") << 400.0 << QList<Share>{{1, 100}, {2, 100}, {3, 100}, {0, 100}};
        // spread() is given the amount and the invoices but no balance, so the balance in the name
        // cannot matter: 280 - 200 leaves 80 for the third invoice and no advance.
        QTest::newRow("280 with a balance of 250: no advance") << 280.0 << QList<Share>{{1, 100}, {2, 100}, {3, 80}};
        // An exact fit must not add an advance of 0 at the end.
        QTest::newRow("300 fills them exactly") << 300.0 << QList<Share>{{1, 100}, {2, 100}, {3, 100}};
        // Invoices that get nothing are left out of the result, so there are no shares of 0 for
        // the second and third.
        QTest::newRow("60 goes to the first") << 60.0 << QList<Share>{{1, 60}};
    }

    void spreadOverOpenInvoices()
    {
        QFETCH(double, amount);
        QFETCH(QList<Share>, shares);
        const QList<Share> got = spread(amount, {{1, 100}, {2, 100}, {3, 100}});
        // Compared first, so the loop below cannot read past the end of the expected list.
        QCOMPARE(got.size(), shares.size());
        for (int i = 0; i < got.size(); ++i) {
            QCOMPARE(got[i].invoice, shares[i].invoice);
            QCOMPARE(got[i].amount, shares[i].amount);
        }
    }

    // The receipt over two open invoices, posted and reopened; the party's
    // balance (400 here, an opening balance included) does not decide the advance.
    void receiptOverTwoInvoices()
    {
        // The first invoice has 100 open and the second 200 - 50 = 150. The 900 of CustB is there
        // to show that another customer's invoices are not drawn on.
        const qint64 first = invoice(QStringLiteral("CustA"), 100);
        const qint64 second = invoice(QStringLiteral("CustA"), 200, 50);
        invoice(QStringLiteral("CustB"), 900);
        const qint64 id = newVoucher(dm(), Kind::Receipt, prompter());
        setHeader(Kind::Receipt, {{QStringLiteral("Description"), QStringLiteral("From A")},
                                  {QStringLiteral("Date"), QDateTime(day_, QTime(0, 0))}});
        // An amount of 0, text that is not a number and a missing account are each refused with a
        // message. The row count further down shows that no line was left behind.
        QVERIFY(!receiveSequentially(dm(), acc_["CustA"], QStringLiteral("0"), prompter()));
        QVERIFY(!receiveSequentially(dm(), acc_["CustA"], QStringLiteral("abc"), prompter()));
        QVERIFY(!receiveSequentially(dm(), 0, QStringLiteral("10"), prompter()));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info),
                 (QStringList{"Please enter Amount", "Please enter Amount", "Pelase Select Account"}));
        // 300 is spread as 100 + 150, which leaves an advance of 50, so three lines are expected.
        QVERIFY(receiveSequentially(dm(), acc_["CustA"], QStringLiteral("300"), prompter()));

        const auto rows = RuleUtil::allRows(db(), QStringLiteral("SELECT {description}, {CR}, {InvoiceNo}, {WhatsAppNo}, {Email} FROM "
                                                                 "{CashReciveDetails} WHERE {Trasection_Main_Id} = ? ORDER BY {lineid}"),
                                            {id}, 5);
        QCOMPARE(rows.size(), 3);
        QCOMPARE(rows[0], (QVariantList{QStringLiteral("Sales Invoice # %1").arg(first), 100.0, first, QStringLiteral("971500000001"),
                                        QStringLiteral("a@shop.test")}));
        // Just the first three columns are compared; the contact details are checked on the first
        // line.
        QCOMPARE(rows[1].mid(0, 3), (QVariantList{QStringLiteral("Sales Invoice # %1").arg(second), 150.0, second}));
        QCOMPARE(rows[2].mid(0, 2), (QVariantList{QStringLiteral("Advance  "), 50.0}));
        // The header total follows the lines before anything is posted: 100 + 150 + 50 = 300.
        QCOMPARE(f->scalar(QStringLiteral("SELECT {dr} FROM {CashReciveMain} WHERE {lineno} = ?"), {id}).toDouble(), 300.0);

        const QStringList before = snapshot(db(), bookTables());
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        QCOMPARE(invoiceState(first), (QVariantList{100.0, 100.0, 0.0}));
        QCOMPARE(invoiceState(second), (QVariantList{200.0, 200.0, 0.0}));
        // The cash row is written after the customer rows, so it is the last one. It carries the
        // whole 300, advance included.
        QCOMPARE(journal(Kind::Receipt, id).last(), QStringLiteral("Cash DR 300 d20 From A"));
        QCOMPARE(reopenCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        QCOMPARE(snapshot(db(), bookTables()), before);
    }

    void quotationAdvance()
    {
        const qint64 q = f->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("T_AmountTax"), 105.0},
                                                                       {QStringLiteral("Paid"), 0.0},
                                                                       {QStringLiteral("Outstanding"), 105.0}});
        // This creates the receipt together with its line, so nothing is entered by hand. The
        // customer name and the quotation number make up the description.
        const qint64 id = newQuotationReceipt(dm(), q, QStringLiteral("Ali"), 40.5, prompter());
        QVERIFY(id > 0);
        QCOMPARE(header(Kind::Receipt).field(QStringLiteral("Description")).asString(), QStringLiteral("Ali Order # %1").arg(q));
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        // The receipt is dated today and not day_, so the day and the quotation number are filled
        // in when the test runs.
        QCOMPARE(journal(Kind::Receipt, id), (QStringList{"Advance CR 40.5 d%1 Ali Order # %2", "Cash DR 40.5 d%1 Ali Order # %2"})
                                                 .replaceInStrings(QStringLiteral("%1"), QString::number(QDate::currentDate().day()))
                                                 .replaceInStrings(QStringLiteral("%2"), QString::number(q)));
        auto paid = [&] {
            return QVariantList{f->scalar(QStringLiteral("SELECT {Paid} FROM {Demands_Main} WHERE {Demand_id} = ?"), {q}).toDouble(),
                                f->scalar(QStringLiteral("SELECT {Outstanding} FROM {Demands_Main} WHERE {Demand_id} = ?"), {q}).toDouble()};
        };
        // Paid keeps the exact 40.5, while Outstanding is rounded to a whole number, halves going
        // to the even one.
        QCOMPARE(paid(), (QVariantList{40.5, 64.0}));  // 64.5 to the even 64
        QCOMPARE(reopenCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        // Adding the payment back to the rounded figure would give 64 + 40.5 = 104.5, so the 105
        // has to come from the quotation's total.
        QCOMPARE(paid(), (QVariantList{0.0, 105.0}));
    }

    // ------------------------------------------------------------ cheques

    void receiptChequeClearance()
    {
        const qint64 id = enter(Vc{Kind::Receipt, true, {{"CustA", 1000}}});
        // Created before the posting and used after it, so it must look up the voucher's state at
        // each call.
        Posting p(db(), Kind::Receipt, prompter());
        QVERIFY(!p.clearable(id));
        QCOMPARE(p.clearCheque(id, day_), Result::Stopped);  // not posted
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        QVERIFY(p.clearable(id));
        prompter().clear();
        // The cheque is dated day_. One day earlier is refused, and day_ itself is accepted below.
        QCOMPARE(p.clearCheque(id, day_.addDays(-1)), Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Cannot Clear the PDC before Date"});
        QCOMPARE(clearCurrent(dm(), Kind::Receipt, day_, prompter()), Result::Done);
        // The first two rows come from the posting. Clearing adds two more that move the 1000 from
        // PDCR to Cash, so PDCR ends at zero.
        QCOMPARE(journal(Kind::Receipt, id).mid(2), (QStringList{"Cash DR 1000 d20 Weekly takings", "PDCR CR 1000 d20 Weekly takings"}));
        QCOMPARE(flag(Kind::Receipt, id, QStringLiteral("PDCClear")), 1);
        QVERIFY(!p.clearable(id));
        prompter().clear();
        // A cleared receipt can no longer be reopened, unlike a payment. The four rows counted
        // below show that the attempt removed none of them.
        QCOMPARE(reopenCurrent(dm(), Kind::Receipt, prompter()), Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Cleared PDC Cannot Be Edit"});
        QCOMPARE(journal(Kind::Receipt, id).size(), 4);
    }

    void receiptChequeReopenedBeforeClearance()
    {
        const qint64 id = enter(Vc{Kind::Receipt, true, {{"CustA", 1000}}});
        QCOMPARE(postCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        QCOMPARE(reopenCurrent(dm(), Kind::Receipt, prompter()), Result::Done);
        // An uncleared cheque receipt can be reopened; both ledger rows go.
        QCOMPARE(journal(Kind::Receipt, id), QStringList());
    }

    void paymentChequeClearance()
    {
        const qint64 id = enter(Vc{Kind::Payment, true, {{"Supp", 800}}, QStringLiteral("Goods")});
        QCOMPARE(postCurrent(dm(), Kind::Payment, prompter()), Result::Done);
        Posting p(db(), Kind::Payment, prompter());
        QCOMPARE(p.clearCheque(id, day_.addDays(-1)), Result::Refused);
        prompter().clear();
        QCOMPARE(p.clearCheque(id, day_), Result::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Clear the PDC"});
        // Clearing a payment names the payee and the cheque in the text, where a receipt uses its
        // description. The sides are reversed too: Cash is credited and PDCI debited.
        QCOMPARE(journal(Kind::Payment, id).mid(2), (QStringList{"Cash CR 800 d20 SUPP Check # 4711", "PDCI DR 800 d20 SUPP Check # 4711"}));
        // A cleared payment cheque may be reopened: all four rows go.
        QCOMPARE(reopenCurrent(dm(), Kind::Payment, prompter()), Result::Done);
        QCOMPARE(journal(Kind::Payment, id), QStringList());
        // The clearing mark has to go with the rows. Otherwise the voucher, once posted again,
        // would count as cleared without any clearing rows.
        QCOMPARE(flag(Kind::Payment, id, QStringLiteral("PDCClear")), 0);
    }

    // While the user is asked, another workstation reopens the payment and
    // posts it again with the cheque due later: the clearance is refused.
    void chequeDateMovedWhileAsked()
    {
        const qint64 id = enter(Vc{Kind::Payment, true, {{"Supp", 800}}, QStringLiteral("Goods")});
        QCOMPARE(postCurrent(dm(), Kind::Payment, prompter()), Result::Done);
        const QStringList posted = snapshot(db(), bookTables());
        InterruptingPrompter here;
        // Runs while the question is open. Changing the date by SQL has the effect that matters
        // here: the cheque is now due on the 25th, five days after the clearing date.
        here.onConfirm = [&] {
            f->exec(QStringLiteral("UPDATE {CashIssuMain} SET {DateWithDraw} = ? WHERE {lineno} = ?"),
                    {db().dialect().toDatabase(FieldType::DateTime, QDateTime(day_.addDays(5), QTime(0, 0))), id});
        };
        // The date was acceptable when the question was put, so the refusal requires the due date
        // to be checked again after the answer.
        QCOMPARE(Posting(db(), Kind::Payment, here).clearCheque(id, day_), Result::Refused);
        QCOMPARE(here.texts(ScriptedPrompter::Kind::Info), QStringList{"Cannot Clear the PDC before Date"});
        QCOMPARE(snapshot(db(), bookTables()), posted);
        QCOMPARE(flag(Kind::Payment, id, QStringLiteral("PDCClear")), 0);
    }

    // ------------------------------------------------------------ failures and races

    void failureAtEveryWrite_data()
    {
        QTest::addColumn<Vc>("v");
        // -1 marks the line that is to settle the invoice. There is no database yet when the data
        // function runs, so the number cannot be given here.
        QTest::newRow("receipt") << Vc{Kind::Receipt, false, {{"CustA", 100, 0, -1}, {"CustB", 50}}};
        QTest::newRow("cheque payment") << Vc{Kind::Payment, true, {{"Supp", 80}}};
        QTest::newRow("journal") << Vc{Kind::Journal, false, {{"CustA", 0, 100, -1}, {"Cash", 100}}};
    }

    void failureAtEveryWrite()
    {
        QFETCH(Vc, v);
        const qint64 inv = invoice(QStringLiteral("CustA"), 500);
        // Puts the invoice number in place of the -1 marks. The payment case has none, so the
        // invoice must stay untouched in it.
        for (Ln& l : v.lines)
            if (l.invoice == -1)
                l.invoice = inv;
        const qint64 id = enter(v);
        QVERIFY(id > 0);
        const QStringList tables = bookTables() + voucherTables(v.kind);
        Posting p(db(), v.kind, prompter());
        // The callback tells whether a run ended as Failed. The checks after this expect a voucher
        // that is posted once and in full, so the failed tries must leave no rows behind for the
        // run that goes through.
        QVERIFY(failEveryWrite(db(), tables, [&] { return p.post(id) == Result::Failed; }) >= 3);
        QCOMPARE(flag(v.kind, id), 1);
        const auto [dr, cr] = sums(v.kind, id);
        QCOMPARE(dr, cr);
        // A try that failed without undoing its change to the invoice would push this above 100.
        if (v.kind != Kind::Payment)
            QCOMPARE(invoiceState(inv).at(0).toDouble(), 100.0);
        // The payment is the one case with a cheque, so clearing is tried for it alone.
        if (v.cheque)
            QVERIFY(failEveryWrite(db(), tables, [&] { return p.clearCheque(id, day_) == Result::Failed; }) >= 3);
        QVERIFY(failEveryWrite(db(), tables, [&] { return p.reopen(id) == Result::Failed; }) >= 2);
        QCOMPARE(flag(v.kind, id), 0);
        QCOMPARE(journal(v.kind, id), QStringList());
        // Holds for all three kinds: receipt and journal give the 100 back, and the payment never
        // touched it.
        QCOMPARE(invoiceState(inv).at(0).toDouble(), 0.0);
    }

    // Two workstations post receipts against one invoice at the same moment;
    // and both press F2 on the same receipt.
    void twoWorkstationsAtOnce()
    {
        const qint64 inv = invoice(QStringLiteral("CustA"), 1000);
        const qint64 first = enter(Vc{Kind::Receipt, false, {{"CustA", 100, 0, inv}}});
        const qint64 second = enter(Vc{Kind::Receipt, false, {{"CustA", 250, 0, inv}}});
        // Has no invoice, as it serves the second race, where both threads post the same voucher.
        const qint64 third = enter(Vc{Kind::Receipt, false, {{"CustA", 40}}});

        auto race = [&](qint64 a, qint64 b) {
            // A starting gate: both threads wait on the future until set_value() lets them go
            // together.
            std::promise<void> go;
            std::shared_future<void> start = go.get_future().share();
            // The shared future is captured by copy, so each thread waits on its own object. The
            // rest is captured by reference, which is sound because race() collects both results
            // before it returns.
            auto run = [&, start](qint64 voucher, const QString& name) {
                // Qt allows a database connection to be used only in the thread that created it,
                // so each thread opens its own under its own name. Doing this before the wait
                // keeps connection time from pulling the two postings apart.
                const std::unique_ptr<Connection> c = f->database().connect(name);
                ScriptedPrompter quiet;
                start.wait();
                return Posting(*c, Kind::Receipt, quiet).post(voucher);
            };
            // Without the async policy the call may be deferred until get(), and the postings
            // would then run one after the other.
            auto one = std::async(std::launch::async, run, a, QStringLiteral("ws-a"));
            auto two = std::async(std::launch::async, run, b, QStringLiteral("ws-b"));
            go.set_value();
            return std::pair<Result, Result>{one.get(), two.get()};
        };

        const auto [a, b] = race(first, second);
        QCOMPARE(a, Result::Done);
        QCOMPARE(b, Result::Done);
        // 100 + 250 = 350. If one posting overwrote what the other had added, 100 or 250 would be
        // left.
        QCOMPARE(invoiceState(inv), (QVariantList{350.0, 350.0, 650.0}));

        const auto [c, d] = race(third, third);
        // Either thread may win, so the successes are counted instead of naming one. The two rows
        // below, one for CustA and one for Cash, show that the voucher was posted once and not
        // twice.
        QCOMPARE(int(c == Result::Done) + int(d == Result::Done), 1);
        QCOMPARE(journal(Kind::Receipt, third).size(), 2);
    }

    // ------------------------------------------------------------ the screen's datasets

    void newVoucherOnCounterCash()
    {
        const qint64 id = newVoucher(dm(), Kind::Receipt, prompter());
        QVERIFY(id > 0);
        Dataset& h = header(Kind::Receipt);
        // newVoucher() fills in the cash account from CounterCash in AccountsSetup, so a user can
        // post without choosing one. CashAccID is filled as well, as posting looks for it in the
        // list.
        QCOMPARE(h.field(QStringLiteral("CashAccAccno")).asInteger(), acc_["Cash"]);
        QVERIFY(!h.field(QStringLiteral("CashAccID")).value().isNull());
        QCOMPARE(h.field(QStringLiteral("PaymentType")).asInteger(), 0);
        QCOMPARE(h.field(QStringLiteral("Date")).value().toDateTime().date(), QDate::currentDate());
    }

    void deletingLines()
    {
        const qint64 id = enter(Vc{Kind::Payment, false, {{"Supp", 30}, {"Expense", 12}}});
        prompter().setDefaultAnswer(false);
        QVERIFY(!deleteLine(dm(), Kind::Payment, prompter()));
        prompter().setDefaultAnswer(true);
        // After entering, the last line is the current one. Moving to the first deletes the 30 and
        // leaves 12, which the header total must follow.
        lines(Kind::Payment).first();
        QVERIFY(deleteLine(dm(), Kind::Payment, prompter()));
        QCOMPARE(f->scalar(QStringLiteral("SELECT {dr} FROM {CashIssuMain} WHERE {lineno} = ?"), {id}).toDouble(), 12.0);
        QVERIFY(deleteAllLines(dm(), Kind::Payment, prompter()));
        QCOMPARE(f->scalar(QStringLiteral("SELECT {cr} FROM {CashIssuMain} WHERE {lineno} = ?"), {id}).toDouble(), 0.0);
        // "One" appears twice because the question answered with no was asked as well.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm),
                 (QStringList{"Are you sure to Delete One Transaction", "Are you sure to Delete One Transaction",
                              "Are you sure to Delete All Transaction"}));
        // A journal's "One" asks nothing.
        enter(Vc{Kind::Journal, false, {{"Cash", 5}}});
        prompter().clear();
        QVERIFY(deleteLine(dm(), Kind::Journal, prompter()));
        // Counts all kinds of messages, so a journal line goes without a question and without a
        // notice.
        QCOMPARE(prompter().messages().size(), 0);
    }

    void voucherNumberBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // "#" stands for the voucher's number, which is not known until the test has created the
        // voucher.
        QTest::newRow("its number") << "#" << true;
        // The start of the text is a valid number, so the whole of it has to be checked; reading
        // digits up to the first letter would find the voucher.
        QTest::newRow("number and letters") << "#abc" << false;
        QTest::newRow("or 1=1") << "# or 1=1" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("no such voucher") << "9999" << false;
    }

    void voucherNumberBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        const qint64 id = enter(Vc{Kind::Journal, false, {}});
        // Makes another voucher current, so finding the first one requires the header to move.
        newVoucher(dm(), Kind::Journal, prompter());
        prompter().clear();
        QCOMPARE(locateVoucher(dm(), Kind::Journal, typed.replace(QLatin1Char('#'), QString::number(id)), prompter()), found);
        if (found)
            QCOMPARE(header(Kind::Journal).field(QStringLiteral("lineno")).asInteger(), id);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), found ? QStringList() : QStringList{"Wrong JV # "});
    }

    // ------------------------------------------------------------ printing

    void printedText_data()
    {
        QTest::addColumn<Vc>("v");
        // PrintKind is not declared as a metatype here, so it travels as an int and is cast back.
        QTest::addColumn<int>("what");
        QTest::addColumn<QString>("golden");
        QTest::newRow("receipt, single line") << Vc{Kind::Receipt, false, {{"CustA", 1250.5}, {"CustB", 20}}} << int(PrintKind::Single)
                                              << "receipt-single.txt";
        QTest::newRow("receipt, full") << Vc{Kind::Receipt, false, {{"CustA", 1250.5}, {"CustB", 20}}} << int(PrintKind::Full)
                                       << "receipt-full.txt";
        QTest::newRow("payment, full") << Vc{Kind::Payment, true, {{"Supp", 800}}, QStringLiteral("Goods")} << int(PrintKind::Full)
                                       << "payment-full.txt";
        QTest::newRow("journal") << Vc{Kind::Journal, false, {{"Expense", 100}, {"Bank", 50}, {"Cash", 0, 150}}, QStringLiteral("Moves")}
                                 << int(PrintKind::Full) << "journal.txt";
    }

    void printedText()
    {
        QFETCH(Vc, v);
        QFETCH(int, what);
        QFETCH(QString, golden);
        // Fixed company details, since they appear in the printed text that is compared with the
        // golden files.
        f->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")},
                       {QStringLiteral("address1"), QStringLiteral("12 Market Street")},
                       {QStringLiteral("phone"), QStringLiteral("04 555 0100")},
                       {QStringLiteral("email"), QStringLiteral("shop@corner.test")}});
        f->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("AED")}});
        // The currency was inserted by SQL, so the dataset has to be read again before printing
        // uses it.
        dm().CurrencyList.close();
        dm().CurrencyList.open();
        const qint64 id = enter(v);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("v.pdf"));
        // A receipt prints once it is posted.
        QCOMPARE(printVoucher(dm(), v.kind, PrintKind(what), pdf), v.kind != Kind::Receipt);
        QCOMPARE(postCurrent(dm(), v.kind, prompter()), Result::Done);
        // Printing a single line depends on the current one, so the position is fixed at the
        // first, CustA with 1250.5.
        lines(v.kind).first();
        QVERIFY(printVoucher(dm(), v.kind, PrintKind(what), pdf));
        QCOMPARE(id, 1);  // a fresh database: the golden texts name voucher 1
        // The lines of the PDF are joined with a final newline so that the text ends as the golden
        // file does.
        const QString text = pdfLines(pdf).join(QLatin1Char('\n')) + QLatin1Char('\n');
        compareGolden(QStringLiteral(STORVANE_ACCOUNTS_GOLDEN_DIR), golden, text);
    }

    // ------------------------------------------------------------ the lists

    void listSearch_data()
    {
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const int d = int(ListSearch::Description), n = int(ListSearch::DocNo), p = int(ListSearch::PaidTo);
        QTest::newRow("quote") << d << "O'Brien" << QStringList{"Paid by O'Brien"};
        // "%", "*" and "[" can act as wildcards in a filter and must be taken as plain characters
        // here.
        QTest::newRow("percent") << d << "50%" << QStringList{"50% down"};
        // The row "ab" exists for this case: if the star were a wildcard, "a*b" would find it too.
        QTest::newRow("star") << d << "a*b" << QStringList{"box a*b"};
        QTest::newRow("bracket") << d << "[x" << QStringList{"[x] marked"};
        QTest::newRow("statement") << d << "'; drop" << QStringList{};
        // An empty box sets no restriction, so all five rows come back in the order they were
        // inserted.
        QTest::newRow("empty shows all") << d << "" << QStringList{"Paid by O'Brien", "50% down", "box a*b", "[x] marked", "ab"};
        QTest::newRow("letter case") << d << "o'brien" << QStringList{"Paid by O'Brien"};
        // Matches part of the number: 47 is found in 4711 and not in 12.
        QTest::newRow("cheque number") << n << "47" << QStringList{"50% down"};
        // Text that cannot be part of a number finds nothing and must not cause an error.
        QTest::newRow("cheque number with a quote") << n << "4'7" << QStringList{};
        QTest::newRow("paid to") << p << "SUP" << QStringList{"box a*b"};
    }

    void listSearch()
    {
        QFETCH(int, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        // Description, cheque number and paid-to name. Null numbers and empty names are included
        // so the searches also meet rows without a value.
        const QList<std::tuple<QString, QVariant, QString>> rows{{QStringLiteral("Paid by O'Brien"), QVariant(), QStringLiteral("CUSTA")},
                                                                 {QStringLiteral("50% down"), 4711, QString()},
                                                                 {QStringLiteral("box a*b"), 12, QStringLiteral("SUPP")},
                                                                 {QStringLiteral("[x] marked"), QVariant(), QString()},
                                                                 {QStringLiteral("ab"), QVariant(), QString()}};
        for (const auto& [description, docNo, paidTo] : rows)
            f->insertRow(QStringLiteral("CashReciveMain"), {{QStringLiteral("Description"), description},
                                                            {QStringLiteral("DocNo"), docNo},
                                                            {QStringLiteral("TargetAccName"), paidTo}});
        Dataset& h = header(Kind::Receipt);
        h.setFilter(searchFilter(ListSearch(box), typed));
        // The filter text has no effect until filtering is switched on. The refresh after it also
        // brings in the rows inserted by SQL.
        h.setFiltered(true);
        h.refresh();
        QStringList got;
        for (int row = 0; row < h.recordCount(); ++row)
            got << h.valueAt(row, QStringLiteral("Description")).toString();
        QCOMPARE(got, found);
    }

    // The list's period is the same set of vouchers in every locale.
    void listPeriod_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<int>>("days");
        // These locales order day and month differently. If a date were passed as locale text, 12
        // March could be read as 3 December; days above 12 would fail in another way, so both
        // ranges are tried.
        for (const char* locale : {"en_US", "en_GB", "de_DE", "C"}) {
            const QString l = QString::fromLatin1(locale);
            // The voucher of the 12th is timed at 18:00, so the last day has to count to its end
            // and not stop at midnight.
            QTest::addRow("%s: 1st to 12th", locale) << l << QDate(2026, 3, 1) << QDate(2026, 3, 12) << QList<int>{3, 12};
            QTest::addRow("%s: 13th to 28th", locale) << l << QDate(2026, 3, 13) << QDate(2026, 3, 28) << QList<int>{13, 28};
            QTest::addRow("%s: one day", locale) << l << QDate(2026, 3, 12) << QDate(2026, 3, 12) << QList<int>{12};
            // A reversed period finds nothing; the two ends are not swapped.
            QTest::addRow("%s: from after to", locale) << l << QDate(2026, 3, 28) << QDate(2026, 3, 3) << QList<int>{};
        }
    }

    void listPeriod()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<int>, days);
        // A default-constructed QLocale holds the current default, which is kept here so that it
        // can be put back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // 18:00 on the 12th and midnight on the other days test both edges of a day.
        for (int day : {3, 12, 13, 28})
            f->insertRow(QStringLiteral("CashIssuMain"), {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, day), QTime(day == 12 ? 18 : 0, 0))}});
        Dataset& h = header(Kind::Payment);
        h.setFilter(periodFilter(from, to));
        h.setFiltered(true);
        h.refresh();
        QList<int> got;
        for (int row = 0; row < h.recordCount(); ++row)
            got << h.valueAt(row, QStringLiteral("Date")).toDateTime().date().day();
        // Restored before the comparison, because a failing QCOMPARE returns at once and the
        // default locale applies to the whole process.
        QLocale::setDefault(before);
        // The order of the list is not under test, just which vouchers are in it.
        std::sort(got.begin(), got.end());
        QCOMPARE(got, days);
    }
};

// Supplies the entry point. The .moc file is included at the end because a class with Q_OBJECT
// defined in a source file needs its generated code in the same translation unit.
STORVANE_TEST_MAIN_BACKENDS(TestVouchers)

#include "tst_vouchers.moc"
