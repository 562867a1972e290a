/*
 * Every test starts from a new fixture in which init() writes one main account, a counter and a
 * bank posting account, and the cash account rows that point to them. The tests call the account
 * file, deposit and report functions, then read the tables back with plain SQL, so a wrong dataset
 * cannot hide a wrong row. Refusals and failed writes are judged by comparing or counting the rows
 * of the tables concerned. The same program also serves as the second workstation: cashWorker()
 * runs one deposit or one new account in a process of its own for twoWorkstationsAtOnce().
 */
#include "cashaccountreport.h"
#include "cashaccounts.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dberror.h"
#include "dataset.h"
#include "fieldtype.h"
#include "maintenance.h"
#include "output.h"
#include "readback.h"
#include "workerstation.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace CashAccounts;
using Vouchers::Result;

// The cash and bank account file and the deposit of counter cash into a
// bank, checked against the rows written by hand.
class TestCashAccounts : public QObject {
    Q_OBJECT
public:
    explicit TestCashAccounts(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Lives from init() to cleanup(); the accessors below dereference it, so they may be used only
    // between the two.
    std::unique_ptr<CoreFixture> f;
    // Two kinds of id that must not be mixed: counter_ and bankAcc_ are rows of Sub_Accounts,
    // which the ledger names, while counterId_ and bankId_ are rows of Cash_Accounts, which a
    // Deposit and the reports take. cashMain_ is the main account above both posting accounts.
    qint64 cashMain_ = 0, counter_ = 0, counterId_ = 0, bankAcc_ = 0, bankId_ = 0;
    // A day other than today, so that a voucher stamped with the current date instead of the
    // deposit's own date fails the date checks.
    const QDate yesterday_ = QDate::currentDate().addDays(-1);

    DataModule& dm() { return f->dm(); }
    Connection& db() { return f->db(); }
    ScriptedPrompter& prompter() { return f->prompter(); }

    // Adds a posting account below cashMain_, which must therefore be set before the first call.
    // The returned id is what Cash_Accounts keeps in accno.
    qint64 posting(const QString& name)
    {
        return f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), name},
                                                             {QStringLiteral("mainaccountid"), cashMain_},
                                                             {QStringLiteral("mainaccountytpe"), 1},
                                                             {QStringLiteral("drcr"), 1},
                                                             {QStringLiteral("SupCus"), 3}});
    }

    // The ledger rows of a voucher: account, DR, CR and date, in order.
    QStringList rows(qint64 voucher)
    {
        // Ordering by Lineno makes the order of writing part of the check: deposit() expects the
        // bank's debit row before the cash row.
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Date}, {Description} FROM {Transection} "
                                     "WHERE {Tran_Type} = 'PV' AND {Refno} = ? ORDER BY {Lineno}")),
                                 {voucher});
        QStringList out;
        // Ids differ from run to run, so the two known accounts are turned into words and a row on
        // some other account shows up as "?". The date is cut to its day, as the time is not
        // compared.
        while (q.next())
            out << QStringLiteral("%1 DR %2 CR %3 %4 %5")
                       .arg(q.value(0).toLongLong() == counter_ ? QStringLiteral("cash") : q.value(0).toLongLong() == bankAcc_ ? QStringLiteral("bank") : QStringLiteral("?"))
                       .arg(q.value(1).toDouble())
                       .arg(q.value(2).toDouble())
                       .arg(toFieldValue(FieldType::DateTime, q.value(3)).toDateTime().date().toString(Qt::ISODate), q.value(4).toString());
        // The query belongs to the connection and is only borrowed here; finishing it releases the
        // result before the next statement runs.
        q.finish();
        return out;
    }

    // What snapshot() compares and failEveryWrite() is given. A table that a deposit or a new
    // account starts to write has to be added here, or rows left behind in it go unnoticed.
    QStringList tables() const
    {
        return {QStringLiteral("CashIssuMain"), QStringLiteral("CashIsuuDetails"), QStringLiteral("Transection"),
                QStringLiteral("Cash_Accounts"), QStringLiteral("Sub_Accounts")};
    }

    // The amount stays text as typed, because reading it is part of what a deposit does. Callers
    // that need another bank change the field afterwards.
    Deposit depositOf(const QString& amount) { return {yesterday_, bankId_, QStringLiteral("Friday takings"), amount}; }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Qt Test calls this before every test function and again before each data row, so no row sees
    // what an earlier one wrote. The order matters: main account, posting accounts, setup, then
    // the cash accounts that refer to them.
    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        cashMain_ = f->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("CASH AND BANKS")},
                                                                  {QStringLiteral("crdr"), 1},
                                                                  {QStringLiteral("Accounttype"), 4},
                                                                  {QStringLiteral("MainAccount"), 2}});
        counter_ = posting(QStringLiteral("COUNTER"));
        bankAcc_ = posting(QStringLiteral("CITY BANK"));
        // The UPDATE below would change nothing in an empty table, so a setup row has to exist
        // first.
        if (f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
            f->insertRow(QStringLiteral("AccountsSetup"), {});
        // Tells the program which posting account is the counter cash and which main account new
        // cash accounts go under; deposit() and newAccountAndItsPostingAccount() depend on these
        // two values.
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {CashMainACc} = ?"), {counter_, cashMain_});
        // Leaves exactly the two accounts below, which the search row that lists all accounts
        // counts on.
        f->exec(QStringLiteral("DELETE FROM {Cash_Accounts}"));
        // The opening amount ends in a half on purpose: less a deposit of 1000 it gives 1000.5,
        // the case that shows how availableCash() rounds.
        counterId_ = f->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("Counter")},
                                                                    {QStringLiteral("accno"), counter_},
                                                                    {QStringLiteral("ODR"), 2000.5}});
        // No opening amount, so the bank's balance after a deposit is the deposit itself.
        bankId_ = f->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("City Bank")},
                                                                 {QStringLiteral("accno"), bankAcc_}});
        // The rows above were written by SQL behind these datasets, which would go on showing what
        // they had read before unless opened again.
        for (Dataset* ds : {&dm().AccountsSetup, &dm().Cashaccounts}) {
            ds->close();
            ds->open();
        }
    }

    void cleanup() { f.reset(); }

    // ------------------------------------------------------------ the account file

    void newAccountAndItsPostingAccount()
    {
        prompter().clear();
        // A name of blanks only counts as empty: the result is 0 and the user gets one message.
        QCOMPARE(add(dm(), QStringLiteral("  "), prompter()), 0);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Please Enter Account Name"});

        const qint64 id = add(dm(), QStringLiteral("Main Bank"), prompter());
        QVERIFY(id > 0);
        // The dataset has to stand on the new row after adding; resetChequeLayout() below is given
        // no account id.
        QCOMPARE(dm().Cashaccounts.field(QStringLiteral("ID")).asInteger(), id);
        const qint64 accno = f->scalar(QStringLiteral("SELECT {accno} FROM {Cash_Accounts} WHERE {ID} = ?"), {id}).toLongLong();
        QVERIFY(accno > 0);
        // Reads one column of the posting account that the new cash account's accno points to.
        auto sub = [&](const char* col) {
            return f->scalar(QStringLiteral("SELECT {%1} FROM {Sub_Accounts} WHERE {Lineno} = ?").arg(QLatin1String(col)), {accno});
        };
        QCOMPARE(sub("Descriptoin").toString(), QStringLiteral("Main Bank"));
        QCOMPARE(sub("mainaccountid").toLongLong(), cashMain_);
        QCOMPARE(sub("SupCus").toInt(), 3);
        QCOMPARE(sub("drcr").toInt(), 1);
        // Type 4 and group 2 come from the main account written in init(), as does side 1. The
        // accounts made by posting() carry type 1, so a value copied from a neighbouring account
        // would fail here.
        QCOMPARE(sub("mainaccountytpe").toInt(), 4);
        QCOMPARE(sub("AccountTypeID").toInt(), 2);
        QCOMPARE(positionsOf(db(), id), newAccountPositions());
        // A literal beside the comparison above: that one takes both sides from the program and
        // would still pass if the stored and the expected layout changed together.
        QCOMPARE(positionsOf(db(), id).wordsTop, 428);

        // Works on the account just added, whose words line moves from 428 to 363.
        resetChequeLayout(dm());
        QCOMPARE(positionsOf(db(), id), resetPositions());
        QCOMPARE(positionsOf(db(), id).wordsTop, 363);
    }

    // The account and its posting account are written together or not at all.
    void addingFailsAtEveryWrite()
    {
        // The callback returns true for an attempt that ended in a DbError and false for one that
        // went through. Any other exception is not caught here and fails the test.
        const int failures = failEveryWrite(db(), tables(), [&] {
            try {
                add(dm(), QStringLiteral("Harbour Bank"), prompter());
                return false;
            } catch (const DbError&) {
                return true;
            }
        });
        // At least two writes must have been made to fail, one for each of the two rows an account
        // consists of.
        QVERIFY(failures >= 2);
        // Exactly one row of each kind is left, from the attempt that succeeded. A second one
        // would mean that a failed attempt had kept half of its work.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {Cash_Accounts} WHERE {accountname} = 'Harbour Bank'")).toInt(), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Descriptoin} = 'Harbour Bank'")).toInt(), 1);
    }

    // Quote, percent, star and bracket have a meaning in SQL strings or in search patterns; each
    // has to be found as the plain character. A text that looks like a statement simply finds
    // nothing.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("quote") << "O'Brien" << QStringList{"O'Brien Savings"};
        QTest::newRow("percent") << "50%" << QStringList{"50% Reserve"};
        QTest::newRow("star") << "a*b" << QStringList{"Bank a*b"};
        QTest::newRow("bracket") << "[x" << QStringList{"[x] Old"};
        QTest::newRow("statement") << "'; drop" << QStringList{};
        QTest::newRow("letter case") << "city" << QStringList{"City Bank"};
        // The list follows the order of insertion, the two accounts of init() first, so the order
        // is checked too.
        QTest::newRow("empty shows all") << "" << QStringList{"Counter", "City Bank", "O'Brien Savings", "50% Reserve", "Bank a*b", "[x] Old"};
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        for (const char* name : {"O'Brien Savings", "50% Reserve", "Bank a*b", "[x] Old"})
            f->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QString::fromUtf8(name)}});
        Dataset& ds = dm().Cashaccounts;
        ds.refresh();
        // Narrows the list to nothing first. Without it the row with the empty text would pass
        // even if an empty search left the old filter standing.
        CashAccounts::search(dm(), QStringLiteral("zzz"));
        CashAccounts::search(dm(), typed);
        ds.refresh();
        QStringList got;
        for (int row = 0; row < ds.recordCount(); ++row)
            got << ds.valueAt(row, QStringLiteral("accountname")).toString();
        QCOMPARE(got, found);
        // The filter sits on a dataset that the rest of the program shares, so closing the file
        // has to take it off again.
        closeFile(dm());
        QVERIFY(ds.filter().isEmpty());
    }

    // ------------------------------------------------------------ the deposit

    void deposit()
    {
        qint64 id = 0;
        prompter().clear();
        QCOMPARE(CashAccounts::deposit(db(), depositOf(QStringLiteral("1000")), prompter(), &id), Result::Done);
        QVERIFY(id > 0);
        // Prompts are compared letter by letter, spelling included; a corrected text in the
        // program needs the same change here.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you soure to make Deposit"});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
        const QString day = yesterday_.toString(Qt::ISODate);
        // One deposit gives two rows with the same amount, date and text: the bank is debited and
        // the counter credited, which keeps the ledger in balance.
        QCOMPARE(rows(id), (QStringList{QStringLiteral("bank DR 1000 CR 0 %1 Cash Deposit Friday takings").arg(day),
                                        QStringLiteral("cash DR 0 CR 1000 %1 Cash Deposit Friday takings").arg(day)}));
        auto header = [&](const char* col) {
            return f->scalar(QStringLiteral("SELECT {%1} FROM {CashIssuMain} WHERE {lineno} = ?").arg(QLatin1String(col)), {id});
        };
        QCOMPARE(header("Save").toInt(), 1);
        QCOMPARE(header("PaymentType").toInt(), 0);
        // The header names the counter twice, by its posting account here and by its Cash_Accounts
        // id on the next line.
        QCOMPARE(header("CashAccAccno").toLongLong(), counter_);
        QCOMPARE(header("CashAccID").toLongLong(), counterId_);
        QCOMPARE(header("TragetAccno").toLongLong(), bankAcc_);
        QCOMPARE(header("dr").toDouble(), 1000.0);
        QCOMPARE(header("cr").toDouble(), 1000.0);
        QCOMPARE(toFieldValue(FieldType::DateTime, header("Date")).toDateTime().date(), yesterday_);
        // The voucher has a single detail line, which carries the deposit's date just as the
        // header does.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {CashIsuuDetails} WHERE {Trasection_Main_Id} = ?"), {id}).toInt(), 1);
        QCOMPARE(toFieldValue(FieldType::DateTime,
                              f->scalar(QStringLiteral("SELECT {date} FROM {CashIsuuDetails} WHERE {Trasection_Main_Id} = ?"), {id}))
                     .toDateTime()
                     .date(),
                 yesterday_);

        // Both accounts' totals follow the ledger: the counter's opening 2000.5 less 1000.
        Maintenance::updateCashAccountTotals(dm());
        auto balance = [&](qint64 acc) {
            return f->scalar(QStringLiteral("SELECT {Balance} FROM {Cash_Accounts} WHERE {ID} = ?"), {acc}).toDouble();
        };
        QCOMPARE(balance(bankId_), 1000.0);
        QCOMPARE(balance(counterId_), 1000.5);
        QCOMPARE(availableCash(dm()), QStringLiteral("1000"));  // 1000.5 to the even 1000
        // An opening of 2001.5 less 1000 gives 1001.5, which goes up to the even 1002, while
        // 1000.5 above went down to 1000. Together the two tell rounding to even from rounding
        // always up or always down. The totals are not updated in between, so the new opening has
        // to count without that.
        f->exec(QStringLiteral("UPDATE {Cash_Accounts} SET {ODR} = 2001.5 WHERE {ID} = ?"), {counterId_});
        QCOMPARE(availableCash(dm()), QStringLiteral("1002"));
    }

    void refusedBeforeAnythingIsWritten_data()
    {
        QTest::addColumn<bool>("bank");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<QString>("message");
        // Both the bank and the amount are missing, and only the bank's message may come, which
        // fixes the order of the checks.
        QTest::newRow("no bank, before the amount") << false << "" << true << "Select Bank Account ";
        QTest::newRow("no amount") << true << "" << true << "Please Enter Amount";
        QTest::newRow("letters") << true << "abc" << true << "Please Enter Amount";
        QTest::newRow("zero") << true << "0" << true << "Please Enter Amount";
        QTest::newRow("negative") << true << "-5" << true << "Please Enter Amount";
        // A third decimal is refused, not rounded to 10.00 or 10.01.
        QTest::newRow("below a cent") << true << "10.005" << true << "Please Enter Amount";
        // The one row with valid input: it gets as far as the question, and the answer no ends it
        // without a further message.
        QTest::newRow("not confirmed") << true << "100" << false << "";
    }

    void refusedBeforeAnythingIsWritten()
    {
        QFETCH(bool, bank);
        QFETCH(QString, amount);
        QFETCH(bool, confirm);
        QFETCH(QString, message);
        const QStringList before = snapshot(db(), tables());
        Deposit d = depositOf(amount);
        // Zero stands for no bank chosen.
        if (!bank)
            d.bank = 0;
        prompter().clear();
        prompter().setDefaultAnswer(confirm);
        const Result r = CashAccounts::deposit(db(), d, prompter());
        // A refusal by a check and a no from the user are separate results. The rows that answer
        // yes have to stop at a check before that answer could count.
        QCOMPARE(r, confirm ? Result::Refused : Result::Cancelled);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(snapshot(db(), tables()), before);
    }

    // The counter cash is no bank to deposit into.
    void intoTheCounterCashItself()
    {
        const QStringList before = snapshot(db(), tables());
        Deposit d = depositOf(QStringLiteral("10"));
        // This id exists in Cash_Accounts, so the refusal has to come from comparing it with the
        // counter cash and not from a failed lookup.
        d.bank = counterId_;
        QCOMPARE(CashAccounts::deposit(db(), d, prompter()), Result::Refused);
        QCOMPARE(snapshot(db(), tables()), before);
    }

    void amounts_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<double>("amount");
        QTest::newRow("whole") << "1000" << 1000.0;
        QTest::newRow("cents") << " 99.95 " << 99.95;
        QTest::newRow("blank") << " " << 0.0;
        QTest::newRow("1 or 1=1") << "1 or 1=1" << 0.0;
        // Qt's number conversion accepts "inf", so a check that only asks whether the text is a
        // number would let it through.
        QTest::newRow("infinite") << "inf" << 0.0;
    }

    void amounts()
    {
        QFETCH(QString, typed);
        QFETCH(double, amount);
        const auto got = depositAmount(typed);
        // An amount that cannot be used comes back empty and is read as 0.0; the rows expecting
        // 0.0 would accept a returned zero as well.
        QCOMPARE(got.value_or(0.0), amount);
    }

    void failureAtEveryWrite()
    {
        // A failed write is reported as Result::Failed here, not as an exception as with add().
        // Four writes is the least a deposit can make: header, detail line and two ledger rows.
        QVERIFY(failEveryWrite(db(), tables(), [&] {
                    return CashAccounts::deposit(db(), depositOf(QStringLiteral("250")), prompter()) == Result::Failed;
                })
                >= 4);
        // Only the attempt that went through may leave a voucher, with its two ledger rows and
        // equal debit and credit.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {CashIssuMain}")).toInt(), 1);
        QCOMPARE(f->scalar(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection}")).toDouble(), 0.0);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {Transection}")).toInt(), 2);
    }

    // Two workstations deposit and add an account at the same moment: each
    // deposit is its own posted voucher with its own two rows, and each
    // account gets a posting account of its own. The accounts' kept totals
    // count each deposit once.
    void twoWorkstationsAtOnce()
    {
        // Totals exist before the deposits arrive and are updated again after them, so an amount
        // added twice along the way would show at the end.
        Maintenance::updateCashAccountTotals(dm());
        Workers workers;
        const QString bank = QString::number(bankId_);
        // Arguments travel as text in the order that cashWorker() reads them: what to do, then the
        // bank's id and amount, or the name.
        workers.start(f->database().params(), {QStringLiteral("deposit"), bank, QStringLiteral("100")});
        workers.start(f->database().params(), {QStringLiteral("deposit"), bank, QStringLiteral("250.25")});
        workers.start(f->database().params(), {QStringLiteral("add"), QStringLiteral("North Bank")});
        workers.start(f->database().params(), {QStringLiteral("add"), QStringLiteral("South Bank")});
        QString why;
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        // A worker's own messages are shown when it fails, as its prompts and errors are not
        // visible in this process.
        for (const Workers::Ending& e : workers.finish())
            QVERIFY2(e.code == 0, qPrintable(e.messages));
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {CashIssuMain} WHERE {Save} = 1")).toInt(), 2);
        // Two different voucher numbers; had both workers taken the same one, their four rows
        // would share a Refno and this would be 1.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(DISTINCT {Refno}) FROM {Transection} WHERE {Tran_Type} = 'PV'")).toInt(), 2);
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(*) FROM {Transection}")).toInt(), 4);
        QCOMPARE(f->scalar(QStringLiteral("SELECT SUM({DR}) FROM {Transection} WHERE {Sub_Account} = ?"), {bankAcc_}).toDouble(), 350.25);
        QCOMPARE(f->scalar(QStringLiteral("SELECT SUM({CR}) FROM {Transection} WHERE {Sub_Account} = ?"), {counter_}).toDouble(), 350.25);
        // COUNT DISTINCT skips nulls, so 2 means that each new account has a posting account and
        // that they do not share it.
        QCOMPARE(f->scalar(QStringLiteral("SELECT COUNT(DISTINCT {accno}) FROM {Cash_Accounts} WHERE {accountname} IN "
                                          "('North Bank', 'South Bank')"))
                     .toInt(),
                 2);
        Maintenance::updateCashAccountTotals(dm());
        const auto kept = [&](qint64 id, const char* column) {
            return f->scalar(QStringLiteral("SELECT {%1} FROM {Cash_Accounts} WHERE {ID} = ?").arg(QLatin1String(column)), {id})
                .toDouble();
        };
        QCOMPARE(kept(bankId_, "DR"), 350.25);
        QCOMPARE(kept(counterId_, "CR"), 350.25);
        // 2000.5 less 100 and 250.25 leaves 1650.25.
        QCOMPARE(kept(counterId_, "Balance"), 2000.5 - 350.25);
    }

    // ------------------------------------------------------------ the reports

    // The balance brought forward, the period's movements with a running
    // balance, whatever the workstation's date format.
    void accountReport_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }

    void accountReport()
    {
        QFETCH(QString, locale);
        // A default-constructed QLocale is the current default, kept so that it can be put back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        f->exec(QStringLiteral("UPDATE {Cash_Accounts} SET {ODR} = 500 WHERE {ID} = ?"), {bankId_});
        // The period below runs from 2 to 13 March: the first movement falls before it, the last
        // one after it, and the two between make up the report.
        const QList<std::tuple<int, int, double, double, const char*>> moves{
            {3, 1, 100, 0, "Opening cheque"}, {3, 4, 0, 30, "Bank charges"}, {3, 13, 50.5, 0, "Takings"},
            {3, 14, 999, 0, "After the period"}};
        // The movement on the 13th is stamped 18:00 and the others midnight. A period that ended
        // at midnight of its last day would lose it.
        for (const auto& [month, day, dr, cr, text] : moves)
            f->insertRow(QStringLiteral("cashacounttransaction"),
                         {{QStringLiteral("Date"), QDateTime(QDate(2026, month, day), QTime(day == 13 ? 18 : 0, 0))},
                          {QStringLiteral("Description"), QString::fromLatin1(text)},
                          {QStringLiteral("DR"), dr},
                          {QStringLiteral("CR"), cr},
                          {QStringLiteral("cashacountid"), bankId_}});
        // A movement of the other account within the period; if it got into the bank's report,
        // every balance would be off by 7.
        f->insertRow(QStringLiteral("cashacounttransaction"), {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 5), QTime(0, 0))},
                                                               {QStringLiteral("DR"), 7.0},
                                                               {QStringLiteral("cashacountid"), counterId_}});
        // The opening balance takes movements before the given day only: 500 plus the 100 of 1
        // March makes 600 on the 2nd, but still 500 on the 1st itself.
        QCOMPARE(CashAccountReport::openingBalance(db(), bankId_, QDate(2026, 3, 2)), 600.0);
        QCOMPARE(CashAccountReport::openingBalance(db(), bankId_, QDate(2026, 3, 1)), 500.0);

        CashAccountReport menu(dm());
        menu.choose(bankId_);
        ReportRequest r;
        r.period = {QDate(2026, 3, 2), QDate(2026, 3, 13)};
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("r.pdf"));
        savePdf(menu.report(r), pdf);
        const QString text = pdfLines(pdf).join(QLatin1Char('\n'));
        // Restored ahead of the text checks, since a failed check leaves the function at once and
        // later tests would run in the wrong locale.
        QLocale::setDefault(before);
        // The balance runs on from here: 600 less 30 is 570, plus 50.5 is 620.5. The decimal point
        // is expected in every locale, German included.
        QVERIFY2(text.contains(QStringLiteral("Account: City Bank Balance: 600.00")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Bank charges 30 570")), qPrintable(text));
        QVERIFY2(text.contains(QStringLiteral("Takings 50.5 620.5")), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("After the period")));
        QVERIFY(!text.contains(QStringLiteral("Opening cheque")));

        // Every account's balance as the ledger left it.
        Maintenance::updateCashAccountTotals(dm());
        r.kind = CashAccountReport::Total;
        savePdf(menu.report(r), pdf);
        const QString totals = pdfLines(pdf).join(QLatin1Char('\n'));
        QVERIFY2(totals.contains(QStringLiteral("Cash Account Total")), qPrintable(totals));
        // The movements above were put into cashacounttransaction only and the totals follow the
        // ledger, which is empty here. Each account is therefore back at its opening amount: 500
        // and 2000.5, together 2500.5.
        QVERIFY2(totals.contains(QStringLiteral("City Bank 500")), qPrintable(totals));
        QVERIFY2(totals.contains(QStringLiteral("Counter 2,000.5")), qPrintable(totals));
        QVERIFY2(totals.contains(QStringLiteral("Total 2,500.5")), qPrintable(totals));
    }

    void accountReportWithoutAnAccount()
    {
        CashAccountReport menu(dm());
        // Choosing an unknown id is accepted; the error comes only when the report is asked for.
        menu.choose(9999);
        QVERIFY_THROWS_EXCEPTION(ReportError, menu.report(ReportRequest{}));
    }
};

// Another workstation: "deposit BANK AMOUNT" or "add NAME" once every worker
// is let go. Exits 0 when done, its messages on its error channel.
static int cashWorker(const QStringList& arguments)
{
    // The exit code tells the parent what failed: 1 for an account, 2 for a deposit.
    return runWorkstation(arguments, [](DataModule& dm, const QStringList& args, ScriptedPrompter& prompter) {
        if (args.value(0) == QLatin1String("add"))
            return add(dm, args.value(1), prompter) > 0 ? 0 : 1;
        // A bank id that is no number converts to 0, which counts as no bank and ends in code 2.
        const Deposit d{QDate::currentDate(), args.value(1).toLongLong(), QStringLiteral("worker"), args.value(2)};
        return CashAccounts::deposit(dm.VaredizovADO, d, prompter) == Result::Done ? 0 : 2;
    });
}

// Hands cashWorker() to the test's main function, so that this executable can also be started as a
// worker.
STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestCashAccounts, cashWorker)

#include "tst_cashaccounts.moc"
