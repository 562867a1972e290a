/*
 * Checks the register of post-dated cheques, the list of cheques falling due and the printed
 * cheque against a database backend. init() builds a fresh fixture with the role accounts and one
 * bank, cheque() writes a voucher and posts it if asked, and the tests then work through Register,
 * DueCheques, chequeLayout() or the TCechkTans window. Results are read back with clearance(),
 * which lists the rows that clearing added, and with books(), a snapshot compared before and after
 * a refusal. Started as a worker, the program runs clearingWorker() instead, so that two processes
 * can clear one cheque at once.
 */
#include "cheques.h"
#include "chequescreens.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "fieldtype.h"
#include "output.h"
#include "readback.h"
#include "workerstation.h"

#include <QFont>
#include <QHeaderView>
#include <QLocale>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTableView>
#include <QTest>

using namespace Cheques;
using Vouchers::ClearFrom;
using Vouchers::Kind;
using Vouchers::Result;

// The data tables carry these enums through Qt's meta-type system, and the macro has to stand
// outside any class or namespace.
Q_DECLARE_METATYPE(Kind)
Q_DECLARE_METATYPE(ClearFrom)

// The post-dated cheques register (lists, clearance, print) and the printed
// cheque of a payment voucher.
class TestCheques : public QObject {
    Q_OBJECT
public:
    explicit TestCheques(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    // Role name to Sub_Accounts id, refilled by init() because the ids belong to one fixture's
    // database. clearance() reads it the other way round.
    QHash<QString, qint64> acc_;
    // The Cash_Accounts row of the bank, not its ledger account: that one is acc_["Bank"], which
    // this row points to through accno.
    qint64 bankId_ = 0;
    // Taken once, so that vouchers, due days and expected offsets all count from the same day.
    const QDate today_ = QDate::currentDate();

    DataModule& dm() { return f->dm(); }
    Connection& db() { return f->db(); }
    ScriptedPrompter& prompter() { return f->prompter(); }

    QVariant day(const QDate& d) { return QDateTime(d, QTime(0, 0)); }

    // A posted (or open) cheque voucher of one line, as the voucher screens
    // leave it; `due` its cheque date. Its number.
    qint64 cheque(Kind kind, double amount, const QDate& due, bool posted, int docNo = 1045)
    {
        const Vouchers::Policy& p = Vouchers::policy(kind);
        const bool receipt = kind == Kind::Receipt;
        // Receipts and payments share these column names except for the cheque date, which the
        // policy names, so one insert serves both kinds. The voucher is dated ten days back, which
        // keeps its own date apart from the day of clearance.
        const qint64 id = f->insertRow(p.header, {{QStringLiteral("Date"), day(today_.addDays(-10))},
                                                  {QStringLiteral("Description"), QStringLiteral("Cheque from the books")},
                                                  {QStringLiteral("PaymentType"), 1},
                                                  {QStringLiteral("PDCClear"), 0},
                                                  {QStringLiteral("Save"), 0},
                                                  {QStringLiteral("DocNo"), docNo},
                                                  {p.chequeDate, day(due)},
                                                  {QStringLiteral("CashAccAccno"), acc_["Bank"]},
                                                  {QStringLiteral("CashAccID"), bankId_},
                                                  {QStringLiteral("TargetAccName"), QStringLiteral("BLUE HARBOUR TRADERS")},
                                                  {QStringLiteral("dr"), amount},
                                                  {QStringLiteral("cr"), amount}});
        // The line takes the side opposite the bank: a receipt of 500 credits the customer with
        // 500, a payment of 500 debits the supplier.
        f->insertRow(p.lines, {{QStringLiteral("Trasection_Main_Id"), id},
                               {QStringLiteral("Accounts_id"), acc_[receipt ? "Customer" : "Supplier"]},
                               {QStringLiteral("date"), day(today_.addDays(-10))},
                               {QStringLiteral("description"), QStringLiteral("Goods")},
                               {receipt ? QStringLiteral("CR") : QStringLiteral("DR"), amount}});
        if (posted) {
            // Any question asked while posting is answered with yes.
            prompter().setDefaultAnswer(true);
            if (Vouchers::Posting(db(), kind, prompter()).post(id) != Result::Done)
                return 0;
        }
        // Drops what posting said, so that a test finds only the messages of its own steps. When
        // posting fails the method has already returned 0, with the messages left in place.
        prompter().clear();
        return id;
    }

    // The clearance rows of a voucher: role, side and amount, day offset and text.
    QStringList clearance(Kind kind, qint64 voucher)
    {
        // acc_ turned round, so that an account id read from a row can be shown as its role.
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        // Refno alone would not do: the header table depends on the kind, so a receipt and a
        // payment can have the same number. Lineno keeps the posting's rows ahead of those added
        // by clearing.
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Date}, {Description} FROM {Transection} "
                                     "WHERE {Tran_Type} = ? AND {Refno} = ? ORDER BY {Lineno}")),
                                 {Vouchers::policy(kind).tranType, voucher});
        QStringList out;
        while (q.next())
            out << QStringLiteral("%1 %2 %3 d%4 %5")
                       .arg(role.value(q.value(0).toLongLong(), QStringLiteral("?")),
                            q.value(1).toDouble() != 0 ? QStringLiteral("DR") : QStringLiteral("CR"))
                       .arg(q.value(1).toDouble() + q.value(2).toDouble())
                       .arg(today_.daysTo(toFieldValue(FieldType::DateTime, q.value(3)).toDateTime().date()))
                       .arg(q.value(4).toString());
        // q is only a reference, so leaving the scope would not end the query; it is finished by
        // hand.
        q.finish();
        return out.mid(2);  // the posting's own two rows first
    }

    // The ledger and both voucher headers as text: equal lists before and after a step mean that
    // it wrote nothing to these tables.
    QStringList books() { return snapshot(db(), {QStringLiteral("Transection"), QStringLiteral("CashReciveMain"), QStringLiteral("CashIssuMain")}); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        acc_.clear();
        // The description is the role in capitals, which is where the "SUPPLIER" in the expected
        // rows of clearing_data() comes from.
        for (const char* role : {"Bank", "PDCR", "PDCI", "Customer", "Supplier"})
            acc_.insert(QString::fromLatin1(role),
                        f->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QString::fromLatin1(role).toUpper()},
                                                                      {QStringLiteral("mainaccountid"), 7},
                                                                      {QStringLiteral("drcr"), 1}}));
        // The update below needs a row to work on; on an empty table it would change nothing and
        // raise no error.
        if (f->scalar(QStringLiteral("SELECT COUNT(*) FROM {AccountsSetup}")).toInt() == 0)
            f->insertRow(QStringLiteral("AccountsSetup"), {});
        f->exec(QStringLiteral("UPDATE {AccountsSetup} SET {PDCReceived} = ?, {PDCIssued} = ?"), {acc_["PDCR"], acc_["PDCI"]});
        // The four pairs of top and left place the texts of the printed cheque. They equal the
        // positions used when an account has none, which chequeOnAnAccountWithoutPositions()
        // relies on, so a change here breaks that test.
        bankId_ = f->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("City Bank")},
                                                                 {QStringLiteral("accno"), acc_["Bank"]},
                                                                 {QStringLiteral("datetop"), 285}, {QStringLiteral("Datelet"), 947},
                                                                 {QStringLiteral("accnametop"), 323}, {QStringLiteral("accnameleft"), 433},
                                                                 {QStringLiteral("amounttexttop"), 428}, {QStringLiteral("amountextlet"), 423},
                                                                 {QStringLiteral("amounttop"), 387}, {QStringLiteral("amountlet"), 930}});
        // The setup row was changed by SQL behind the dataset's back, so it is reopened to read
        // the two PDC accounts.
        dm().AccountsSetup.close();
        dm().AccountsSetup.open();
    }

    void cleanup() { f.reset(); }

    // ------------------------------------------------------------ the register

    // The clearance box comes with the cheque's day, for a cheque number.
    void clearanceOffered_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<int>("due");
        QTest::addColumn<int>("docNo");
        QTest::addColumn<bool>("offered");
        // The number after the kind is the cheque's day counted from today, and a cheque number of
        // 0 stands for none. The last row is due today, so only the missing number can keep the
        // offer away.
        for (Kind k : {Kind::Receipt, Kind::Payment}) {
            const char* name = k == Kind::Receipt ? "received" : "issued";
            QTest::addRow("%s, due tomorrow", name) << k << 1 << 1045 << false;
            QTest::addRow("%s, due today", name) << k << 0 << 1045 << true;
            QTest::addRow("%s, overdue", name) << k << -3 << 1045 << true;
            QTest::addRow("%s, no cheque number", name) << k << 0 << 0 << false;
        }
    }

    void clearanceOffered()
    {
        QFETCH(Kind, kind);
        QFETCH(int, due);
        QFETCH(int, docNo);
        QFETCH(bool, offered);
        // Posted, so that only the day and the cheque number decide.
        const qint64 id = cheque(kind, 500, today_.addDays(due), true, docNo);
        QVERIFY(id > 0);
        Register r(dm());
        QCOMPARE(r.offersClearance(kind, id, today_), offered);
    }

    // The register clears as the voucher screens do: the same rows, and the
    // cheque leaves the list.
    void clearing_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<ClearFrom>("from");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QStringList>("rows");
        // Written in the form clearance() returns. A receipt moves the amount from PDCR to the
        // bank, a payment takes it from the bank against PDCI. The offset is d0 because the rows
        // carry the day of clearance, not the voucher's date ten days earlier. Receipts repeat the
        // voucher's description, payments name the supplier's account and the cheque number.
        const QStringList received{"Bank DR 500 d0 Cheque from the books", "PDCR CR 500 d0 Cheque from the books"};
        const QStringList issued{"Bank CR 500 d0 SUPPLIER Check # 1045", "PDCI DR 500 d0 SUPPLIER Check # 1045"};
        // Questions are compared as whole strings, trailing space included, so the wordings of the
        // register and of the voucher screen must stay apart.
        QTest::newRow("received, register") << Kind::Receipt << ClearFrom::Register << "Are you sure to Clear PDC " << received;
        QTest::newRow("received, voucher screen") << Kind::Receipt << ClearFrom::VoucherScreen << "" << received;
        QTest::newRow("issued, register") << Kind::Payment << ClearFrom::Register << "Are you sure to Clear the PDC? " << issued;
        QTest::newRow("issued, voucher screen") << Kind::Payment << ClearFrom::VoucherScreen << "Are you sure to Clear the PDC" << issued;
    }

    void clearing()
    {
        QFETCH(Kind, kind);
        QFETCH(ClearFrom, from);
        QFETCH(QString, question);
        QFETCH(QStringList, rows);
        const qint64 id = cheque(kind, 500, today_, true);
        QVERIFY(id > 0);
        Register r(dm());
        r.read();
        // A reference to the register's own list, so it shows the outcome of the second read()
        // below without being fetched again.
        Dataset& list = kind == Kind::Receipt ? r.received() : r.issued();
        QCOMPARE(list.recordCount(), 1);
        // Not before its day.
        const QStringList before = books();
        // The cheque is due today, so clearing it as of yesterday is one day too early.
        QCOMPARE(r.clear(kind, id, today_.addDays(-1), prompter()), Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Cannot Clear the PDC before Date"});
        QCOMPARE(books(), before);
        prompter().clear();
        // Both ways in are held to the same rows. Register::clear() takes no origin, while
        // clearCheque() is told which screen it is called for.
        const Result done = from == ClearFrom::Register
                                ? r.clear(kind, id, today_, prompter())
                                : Vouchers::Posting(db(), kind, prompter()).clearCheque(id, today_, from);
        QCOMPARE(done, Result::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), question.isEmpty() ? QStringList() : QStringList{question});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"PDC has been Cleared"});
        QCOMPARE(clearance(kind, id), rows);
        r.read();
        QCOMPARE(list.recordCount(), 0);
    }

    // An open voucher's cheque is listed, but clearing it is refused with
    // nothing written: a receipt would put money in the bank against nothing.
    void unpostedRefused_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("received") << Kind::Receipt << "Receipt Voucher not save";
        QTest::newRow("issued") << Kind::Payment << "Payment Voucher not save";
    }

    void unpostedRefused()
    {
        QFETCH(Kind, kind);
        QFETCH(QString, message);
        // Left unposted, so the voucher has its header and line but has not been through Posting.
        const qint64 id = cheque(kind, 500, today_, false);
        Register r(dm());
        r.read();
        QCOMPARE((kind == Kind::Receipt ? r.received() : r.issued()).recordCount(), 1);
        const QStringList before = books();
        QCOMPARE(r.clear(kind, id, today_, prompter()), Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{message});
        // The refusal has to come before the question: nobody is asked to confirm a clearance that
        // cannot be done.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList());
        QCOMPARE(books(), before);
    }

    // The register's clearance fails at any write with nothing written, and
    // of two workstations clearing one cheque at once only one writes rows.
    void clearingFailsAndRaces_data()
    {
        QTest::addColumn<Kind>("kind");
        QTest::newRow("received") << Kind::Receipt;
        QTest::newRow("issued") << Kind::Payment;
    }

    void clearingFailsAndRaces()
    {
        QFETCH(Kind, kind);
        const qint64 swept = cheque(kind, 500, today_, true);
        Register r(dm());
        // The lambda tells the sweep whether the clearing failed as it should. A count under 3
        // would mean that fewer writes were put to the test than a clearance is expected to make,
        // its two ledger rows among them.
        QVERIFY(failEveryWrite(db(), {QStringLiteral("Transection"), QStringLiteral("CashReciveMain"), QStringLiteral("CashIssuMain")},
                               [&] { return r.clear(kind, swept, today_, prompter()) == Result::Failed; })
                >= 3);
        // Exactly one pair: the failed tries left no rows behind, and the clearing that went
        // through wrote its two only once.
        QCOMPARE(clearance(kind, swept).size(), 2);

        // The first voucher is cleared by now, so the race needs one of its own.
        const qint64 raced = cheque(kind, 75, today_, true, 2001);
        Workers workers;
        // Both workers get the same kind and voucher number, in the order clearingWorker() reads
        // them.
        for (int i = 0; i < 2; ++i)
            workers.start(f->database().params(), {QString::number(int(kind)), QString::number(raced)});
        QString why;
        // The workers wait until both are let go, so that their clearings overlap instead of
        // running one after the other.
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        int cleared = 0;
        for (const Workers::Ending& e : workers.finish()) {
            // Exit code 1 is the proper end for the worker that came second. Any other code but 0,
            // such as 101 for a database that did not open, fails the test with that worker's
            // messages.
            QVERIFY2(e.code == 0 || e.code == 1, qPrintable(e.messages));
            cleared += e.code == 0;
        }
        QCOMPARE(cleared, 1);
        QCOMPARE(clearance(kind, raced).size(), 2);
    }

    void issuedTotalAndSorting()
    {
        // Entered as 7 then 9 but due in five and in two days, so order of entry and order of due
        // date differ. The issued total is 300 + 200.5 = 500.5; the receipt of 50 must stay out of
        // it.
        cheque(Kind::Payment, 300, today_.addDays(5), true, 7);
        cheque(Kind::Payment, 200.5, today_.addDays(2), true, 9);
        cheque(Kind::Receipt, 50, today_, true);
        Register r(dm());
        r.read();
        QCOMPARE(r.issuedTotal(), 500.5);
        // Reads the cheque numbers from the list on each call, so it shows the order in force at
        // that moment.
        auto docNos = [&] {
            QList<int> out;
            for (int row = 0; row < r.issued().recordCount(); ++row)
                out << r.issued().valueAt(row, QStringLiteral("DocNo")).toInt();
            return out;
        };
        QCOMPARE(docNos(), (QList<int>{9, 7}));  // by due date
        QCOMPARE(r.issued().field(QStringLiteral("BnakName")).asString(), QStringLiteral("City Bank"));
        r.sortIssued(2);
        QCOMPARE(docNos(), (QList<int>{7, 9}));
        // The same title again turns the order round: 7, 9 becomes 9, 7, and the next call brings
        // back 7, 9.
        Register::sortByTitle(r.issued(), QStringLiteral("DocNo"));
        QCOMPARE(docNos(), (QList<int>{9, 7}));
        Register::sortByTitle(r.issued(), QStringLiteral("DocNo"));
        QCOMPARE(docNos(), (QList<int>{7, 9}));
    }

    // The filter the login put on the shared voucher headers goes with the
    // register; another screen's stays.
    void closingTakesTheLoginFilterOff()
    {
        Dataset& receipts = dm().CashReciveMain;
        Dataset& payments = dm().CashissuMain;
        receipts.open();
        payments.open();
        receipts.setFilter(openChequesFilter());
        receipts.setFiltered(true);
        // Stands for a filter set by another screen. Register::close() therefore cannot simply
        // clear both headers; it has to tell the login's filter from others.
        payments.setFilter(QStringLiteral("Save = 1"));
        payments.setFiltered(true);
        Register::close(dm());
        QVERIFY(receipts.filter().isEmpty());
        QCOMPARE(payments.filter(), QStringLiteral("Save = 1"));
    }

    void registerPrint()
    {
        // Dates and numbers in the print follow the default locale, so it is fixed while the
        // golden text is made, then set to C.
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        cheque(Kind::Payment, 1250, QDate(2026, 3, 20), true, 1045);
        cheque(Kind::Payment, 99.5, QDate(2026, 3, 18), true, 1046);
        // cheque() dates vouchers relative to today, which would change the print from day to day,
        // so they are moved to a fixed date. The value goes through toDatabase() because this is
        // plain SQL, with the form depending on the backend.
        f->exec(QStringLiteral("UPDATE {CashIssuMain} SET {Date} = ?"), {db().dialect().toDatabase(FieldType::DateTime, day(QDate(2026, 3, 1)))});
        TCechkTans w;
        w.setPrompter(prompter());
        QTemporaryDir dir;
        w.setPrintFile(dir.filePath(QStringLiteral("register.pdf")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.PDCTotal->text(), QStringLiteral("1349.5"));
        // The file is read right afterwards, so the print has to be complete when click() returns.
        w.BitBtn7->click();
        QLocale::setDefault(QLocale::c());
        const QStringList lines = pdfLines(dir.filePath(QStringLiteral("register.pdf")));
        // The day it was printed stands at the foot.
        QString text;
        // Today's date would make the text differ each day, so it is replaced by a fixed mark. The
        // pattern has to match the form the date has in the print, or nothing is replaced.
        for (const QString& l : lines)
            text += QString(l).replace(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")), QStringLiteral("<today>")) + u'\n';
        compareGolden(QStringLiteral(STORVANE_ACCOUNTS_GOLDEN_DIR), QStringLiteral("cheque-register.txt"), text);
        w.close();
    }

    // The total under the issued cheques follows the list: a cheque cleared
    // there leaves both; a received cheque cleared changes neither.
    void issuedTotalAfterClearance()
    {
        // In order of due date the 99.5 from yesterday stands above the 1250 due today, so
        // clearing the first row leaves 1349.5 - 99.5 = 1250.
        cheque(Kind::Payment, 1250, today_, true, 1045);
        cheque(Kind::Payment, 99.5, today_.addDays(-1), true, 1046);
        cheque(Kind::Receipt, 40, today_, true, 2001);
        TCechkTans w;
        w.setPrompter(prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.PDCTotal->text(), QStringLiteral("1349.5"));
        prompter().setDefaultAnswer(true);
        // Column 1 of the first row is clicked in each grid to select the cheque, then that grid's
        // own button clears it. The click goes to the viewport because visualRect() is in viewport
        // coordinates.
        for (QTableView* grid : {w.DBGrid1, w.DBGrid2}) {
            const QRect cell = grid->visualRect(grid->model()->index(0, 1));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
            (grid == w.DBGrid1 ? w.BitBtn8 : w.BitBtn10)->click();
        }
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList(2, QStringLiteral("PDC has been Cleared")));
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        QCOMPARE(w.PDCTotal->text(), QStringLiteral("1250"));
        w.close();
    }

    // The received cheques' first and last columns stand out, and the title
    // clicked last is bold, the one clicked before it normal again.
    void receivedGridLook()
    {
        cheque(Kind::Receipt, 100, QDate(2026, 3, 20), true);
        TCechkTans w;
        w.setPrompter(prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QAbstractItemModel* m = w.DBGrid1->model();
        const int last = m->columnCount() - 1;
        QCOMPARE(m->rowCount(), 1);
        // Compares two truths, so it also fails when a column between the first and the last is
        // yellow.
        for (int c = 0; c <= last; ++c)
            QCOMPARE(m->index(0, c).data(Qt::BackgroundRole).value<QColor>() == QColor(Qt::yellow), c == 0 || c == last);
        QHeaderView* titles = w.DBGrid1->horizontalHeader();
        // Clicks just inside the left edge of a title. sectionViewportPosition() allows for
        // scrolling, so the point fits the header's viewport.
        auto clickTitle = [titles](int c) {
            QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(titles->sectionViewportPosition(c) + 5, 5));
        };
        auto bold = [m](int c) { return m->headerData(c, Qt::Horizontal, Qt::FontRole).value<QFont>().bold(); };
        clickTitle(2);
        QVERIFY(bold(2));
        clickTitle(1);
        QVERIFY(bold(1));
        QVERIFY(!bold(2));
        w.close();
    }

    // ------------------------------------------------------------ cheques due

    // The horizon's edges, whatever the workstation's date format.
    void dueWithin_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<int>("item");
        QTest::addColumn<QList<int>>("cheques");
        // Each locale gets the same three horizons, since the choice of cheques must not depend on
        // how dates are written. The item is the index that horizonDays() turns into days.
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"}) {
            const QString locale = QString::fromLatin1(l);
            QTest::addRow("%s: 3 days", l) << locale << 0 << QList<int>{1, 2, 3};
            QTest::addRow("%s: 6 days", l) << locale << 1 << QList<int>{1, 2, 3, 4};
            QTest::addRow("%s: 9 days", l) << locale << 2 << QList<int>{1, 2, 3, 4, 5};
        }
    }

    void dueWithin()
    {
        QFETCH(QString, locale);
        QFETCH(int, item);
        QFETCH(QList<int>, cheques);
        // Holds the default locale in force now. It is put back before the first comparison,
        // because a failing QCOMPARE leaves the function at once.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        // With the second account below, cash in bank is 1000 + 250.5 = 1250.5, the sum over both
        // accounts.
        f->exec(QStringLiteral("UPDATE {Cash_Accounts} SET {Balance} = 1000 WHERE {ID} = ?"), {bankId_});
        f->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("Counter")},
                                                       {QStringLiteral("Balance"), 250.5}});
        // Cheque number, days from today, amount paid, finished.
        const QList<std::tuple<int, int, double, int>> rows{
            {1, -2, 10, 0}, {2, 0, 20, 0}, {3, 3, 40, 0}, {4, 4, 80, 0}, {5, 9, 160, 0}, {6, 10, 320, 0},
            {7, 1, 640, 1}, {8, 1, 0, 0}};
        // Cheque 1 is overdue and still counts. Cheques 3 and 5 lie on the edges of 3 and 9 days,
        // 4 and 6 one day past them. Cheque 7 is finished and 8 has nothing paid, so both stay out
        // at any horizon. The amounts of 1 to 7 double each time, so a sum shows which cheques are
        // in it: 3 days gives 10 + 20 + 40 = 70, leaving a difference of 1180.5.
        for (const auto& [no, days, paid, done] : rows)
            f->insertRow(QStringLiteral("CheckTranDetails"), {{QStringLiteral("CheckNo"), no},
                                                              {QStringLiteral("OperationDate"), today_.addDays(days)},
                                                              {QStringLiteral("AmountPaid"), paid},
                                                              {QStringLiteral("AmountRec"), paid == 0 ? 5.0 : 0.0},
                                                              {QStringLiteral("Save1"), done},
                                                              {QStringLiteral("FromID"), bankId_}});
        DueCheques due(dm());
        // Read while the locale under test is still in force, as that is what could upset the
        // dates.
        due.read(DueCheques::horizonDays(item), today_);
        QLocale::setDefault(before);
        QList<int> got;
        double sum = 0;
        for (int row = 0; row < due.list().recordCount(); ++row) {
            got << due.list().valueAt(row, QStringLiteral("CheckNo")).toInt();
            sum += due.list().valueAt(row, QStringLiteral("AmountPaid")).toDouble();
        }
        QCOMPARE(got, cheques);
        QCOMPARE(due.toWithdraw(), sum);
        QCOMPARE(due.cashInBank(), 1250.5);
        QCOMPARE(due.difference(), 1250.5 - sum);
        QCOMPARE(due.list().field(QStringLiteral("BankName")).asString(), QStringLiteral("City Bank"));
    }

    void noChequesDue()
    {
        // With no cheques the amount to withdraw must come out as 0 and not as a null, so the
        // difference is the whole balance of the only account.
        f->exec(QStringLiteral("UPDATE {Cash_Accounts} SET {Balance} = 99.5"));
        DueCheques due(dm());
        due.read(3);
        QCOMPARE(dueAmountText(due.toWithdraw()), QStringLiteral("0.00"));
        QCOMPARE(dueAmountText(due.difference()), QStringLiteral("99.50"));
    }

    void dueAmounts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        // Eight significant digits are kept and then two decimals shown: 1234567.891 becomes
        // 1234567.9 and prints as 1,234,567.90. 123456789 has nine digits before the point, so it
        // turns into exponent form, rounded to 1.2345679E8.
        QTest::newRow("eight digits kept") << 1234567.891 << "1,234,567.90";
        QTest::newRow("negative") << -250.5 << "-250.50";
        QTest::newRow("zero") << 0.0 << "0.00";
        QTest::newRow("more than eight digits") << 123456789.0 << "1.2345679E8";
    }

    void dueAmounts()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(dueAmountText(value), text);
    }

    // ------------------------------------------------------------ the printed cheque

    void words_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("words");
        QTest::newRow("1250") << 1250.0 << "ONE THOUSAND, TWO HUNDRED AND FIFTY ONLY";
        QTest::newRow("99.5") << 99.5 << "NINETY NINE AND 50/100 ONLY";
        QTest::newRow("98.5") << 98.5 << "NINETY EIGHT AND 50/100 ONLY";
        // A double may hold this amount as slightly less than .07, so the cents must be rounded;
        // cutting them off could print 06/100. In the next row 20.004 rounds to no cents at all,
        // and the part with the fraction is left out.
        QTest::newRow("cents") << 1000000.07 << "ONE MILLION AND 07/100 ONLY";
        QTest::newRow("a fraction of a cent") << 20.004 << "TWENTY ONLY";
    }

    void words()
    {
        QFETCH(double, amount);
        QFETCH(QString, words);
        QCOMPARE(chequeWords(amount), words);
    }

    void printedCheque_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("golden");
        QTest::newRow("1250") << 1250.0 << "cheque-1250.txt";
        QTest::newRow("99.5") << 99.5 << "cheque-99.5.txt";
        QTest::newRow("98.5") << 98.5 << "cheque-98.5.txt";
    }

    void printedCheque()
    {
        QFETCH(double, amount);
        QFETCH(QString, golden);
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
        // Not posted: the layout is made from the voucher as entered. The cheque date is fixed to
        // keep the golden text stable.
        const qint64 id = cheque(Kind::Payment, amount, QDate(2026, 3, 20), false);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cheque.pdf"));
        savePdf(chequeLayout(db(), id), pdf);
        QLocale::setDefault(QLocale::c());
        compareGolden(QStringLiteral(STORVANE_ACCOUNTS_GOLDEN_DIR), golden, pdfLines(pdf).join(u'\n') + u'\n');
        // The fixture holds just this one voucher, so the number asked for does not exist; that
        // must raise an error, not give an empty cheque.
        QVERIFY_THROWS_EXCEPTION(ReportError, chequeLayout(db(), id + 100));
    }

    // An account whose positions were never set prints where a new account's
    // would, not every text on top of the others.
    void chequeOnAnAccountWithoutPositions()
    {
        const qint64 id = cheque(Kind::Payment, 1250, QDate(2026, 3, 20), false);
        // The top left corner of each text in the page header, laid out anew from the database on
        // each call.
        auto tops = [&] {
            QList<QPointF> at;
            for (const ReportItem& item : chequeLayout(db(), id).pageHeader.items)
                at << item.rect.topLeft();
            return at;
        };
        const QList<QPointF> laidOut = tops();
        QCOMPARE(laidOut.size(), 4);
        // indexOf() gives the first equal point, so finding each point at its own index means that
        // no two texts share a place.
        for (qsizetype i = 0; i < laidOut.size(); ++i)
            QVERIFY(laidOut.indexOf(laidOut[i]) == i);
        f->exec(QStringLiteral("UPDATE {Cash_Accounts} SET {datetop} = NULL, {Datelet} = NULL, {accnametop} = NULL, "
                               "{accnameleft} = NULL, {amounttexttop} = NULL, {amountextlet} = NULL, "
                               "{amounttop} = NULL, {amountlet} = NULL WHERE {ID} = ?"),
                {bankId_});
        // The fallback has to match the positions set in init() for all four texts, in the same
        // order.
        QCOMPARE(tops(), laidOut);
    }
};

// Another workstation: clears the cheque of voucher KIND NUMBER from the
// register once every worker is let go. Exits 0 when cleared, 1 when
// stopped (already cleared), its messages on its error channel.
static int clearingWorker(const QStringList& arguments)
{
    // Each worker is a process of its own, with its own connection to the database named in the
    // arguments.
    Connection c(QStringLiteral("worker"));
    const QStringList args = Workers::args(arguments);
    if (!openWorkerDatabase(c, arguments))
        return 101;
    ScriptedPrompter prompter;
    // The register asks before clearing, and nobody is there to answer.
    prompter.setDefaultAnswer(true);
    // Waits only after the database is open, so that a slow connection does not hold one worker
    // back once both are let go.
    Workers::awaitGo();
    const Result r = Vouchers::Posting(c, Kind(args.value(0).toInt()), prompter)
                         .clearCheque(args.value(1).toLongLong(), QDate::currentDate(), ClearFrom::Register);
    // Sent before the exit code, so that the test can show them when the code is not one it
    // accepts.
    reportMessages(prompter);
    // Refused counts like Stopped, since the worker that comes second may end either way. Any
    // other result gives 2, which the race does not accept.
    return r == Result::Done ? 0 : r == Result::Stopped || r == Result::Refused ? 1 : 2;
}

STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestCheques, clearingWorker)

#include "tst_cheques.moc"
