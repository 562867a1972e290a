#include "datamodule.h"
#include "ledger.h"
#include "salesfixture.h"
#include "salesreturn.h"
#include "salesreturnposting.h"
#include "session.h"
#include "testdb.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <cstdio>

namespace {

// Items: "A1" (cost 30, price 50, VAT 5) 10 in stock, 10 in the store "Shop";
// "P1" kept by serial number (cost 20, price 40, no VAT), none in stock and
// no row in the store "Back room". The number "SN-1" of P1 was sold on an
// invoice. Lines added by hand go to "Back room", the workstation's store.

// How a return is entered for a posting case.
struct Entry {
    int cash = 0;           // 0 cash, 1 credit, 2 card
    bool customer = false;  // "Customer One" instead of the counter's cash customer
};

} // namespace

Q_DECLARE_METATYPE(Entry)

class TestSalesReturn : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    qint64 a1_ = 0, p1_ = 0;
    std::unique_ptr<SalesReturn> ret_;

    qint64 addItem(const QString& barcode, double cost, double price, double vat, double qty)
    {
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_id"), 70 + int(qty)},
                                                       {QStringLiteral("Unit_Prince"), cost},
                                                       {QStringLiteral("Sales_Price"), price},
                                                       {QStringLiteral("VAT"), vat},
                                                       {QStringLiteral("Qty"), qty}});
    }

    double itemQty(const QString& barcode)
    {
        return number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = ?"), {barcode});
    }
    QVariant storeQty(qint64 store, const QString& barcode)
    {
        return value(QStringLiteral("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ?"), {store, barcode});
    }
    QVariant head(const QString& column, qint64 id = 0)
    {
        return value(QStringLiteral("SELECT {%1} FROM {Sales_Main_Return} WHERE {Sales_Main_Return_ID} = ?").arg(column),
                     {id ? id : ret_->currentReturn()});
    }
    int count(const QString& sqlWithBraces, const QVariantList& params = {}) { return int(number(sqlWithBraces, params)); }

    // The return's journal rows in the order written: role, side, amount
    // and description.
    QStringList journal(qint64 id)
    {
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Description}, {Tran_Type}, {TRN} FROM {Transection} "
                                     "WHERE {Refno} = ? ORDER BY {Lineno}")),
                                 {id});
        QStringList rows;
        while (q.next()) {
            const bool debit = !q.value(1).isNull();
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(q.value(4).toString(), role.value(q.value(0).toLongLong(), QStringLiteral("?")),
                             debit ? QStringLiteral("DR") : QStringLiteral("CR"),
                             QString::number((debit ? q.value(1) : q.value(2)).toDouble(), 'g', 12), q.value(3).toString(),
                             q.value(5).toString())
                        .trimmed();
        }
        q.finish();
        return rows;
    }

    static QStringList postingTables()
    {
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                QStringLiteral("BranchStockSub"), QStringLiteral("Transection"), QStringLiteral("AccountsList")};
    }
    static QStringList returnTables()
    {
        return {QStringLiteral("Sales_Main_Return"), QStringLiteral("Sales_Detial_Return"), QStringLiteral("StockSubSReturn")};
    }

    // The current line takes a quantity and price as typed into the grid.
    void typeIntoLine(double qty, double price, qint64 store = 0)
    {
        Dataset& l = dm().S_Return_Details;
        l.edit();
        l.field(QStringLiteral("Qty")).setValue(qty);
        l.field(QStringLiteral("Unit_Prince")).setValue(price);
        if (store)
            l.field(QStringLiteral("StoreId")).setValue(store);
        ret_->storeLine();
    }

    // A return of 2 A1 at 50 from the store "Shop" and the serial SN-1 of P1:
    // gross 140, VAT 5, cost 80, net 145.
    qint64 enterReturn(const Entry& e)
    {
        const qint64 id = ret_->newReturn();
        if (e.customer)
            ret_->chooseCustomer(customerId_);
        ret_->setPaymentKind(e.cash);
        ret_->storeHeaderText(QStringLiteral("trn"), QStringLiteral("TRN-7"));
        ret_->addItem(a1_);
        typeIntoLine(2, 50, store1_);
        ret_->addSerial(QStringLiteral("SN-1"));
        return id;
    }

    QProcess* startWorker(qint64 first, qint64 last)
    {
        const ConnectionParams& p = f_->database().params();
        auto* proc = new QProcess(this);
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--return-worker"), p.host, QString::number(p.port), p.user, p.database,
                     QString::number(first), QString::number(last), QString::number(Session::userId())});
        return proc;
    }

    // A return of one A1 at 50 into "Shop", written as the screen leaves it
    // for the posting.
    qint64 plainReturn()
    {
        const qint64 id = f_->insertRow(QStringLiteral("Sales_Main_Return"),
                                        {{QStringLiteral("Date"), QDateTime::currentDateTime()}, {QStringLiteral("Save1"), 0},
                                         {QStringLiteral("cash"), 0}, {QStringLiteral("AccNo"), acc_["Counter"]},
                                         {QStringLiteral("Costumer_Name"), SalesReturn::CashCustomer},
                                         {QStringLiteral("Netamount"), 52.5}, {QStringLiteral("paid"), 52.5},
                                         {QStringLiteral("taxt"), 2.5}, {QStringLiteral("Total_Cost"), 30.0}});
        f_->insertRow(QStringLiteral("Sales_Detial_Return"), {{QStringLiteral("Sales_Main_Return_Id"), id},
                                                              {QStringLiteral("barcode"), QStringLiteral("A1")},
                                                              {QStringLiteral("Qty"), 1.0},
                                                              {QStringLiteral("StoreId"), store1_}});
        return id;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        setUpBooks();
        store2_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        acc_.insert(QStringLiteral("Returns"), f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Returns")},
                                                                                              {QStringLiteral("mainaccountid"), 120}}));
        acc_.insert(QStringLiteral("VatIn"), f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("VAT in")},
                                                                                            {QStringLiteral("mainaccountid"), 121}}));
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {Sales_Ret_Acc} = ?, {VatPurAcc} = ?"), {acc_["Returns"], acc_["VatIn"]});
        dm().AccountsSetup.refresh();
        a1_ = addItem(QStringLiteral("A1"), 30, 50, 5, 10);
        p1_ = addItem(QStringLiteral("P1"), 20, 40, 0, 0);
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0}});
        f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                        {QStringLiteral("productid"), QStringLiteral("SN-1")},
                                                        {QStringLiteral("SalesMainId"), 900}, {QStringLiteral("SalesDetailId"), 901}});
        setStation(*f_, {{QStringLiteral("defualtsotre"), store2_}});
        ret_ = std::make_unique<SalesReturn>(dm(), prompter());
        ret_->openFromMainMenu();
    }

    void cleanup()
    {
        ret_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ posting

    void posting_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("partyDr");
        QTest::addColumn<double>("partyCr");
        // Gross 140, VAT 5, cost 80, net 145. The customer starts at dr 400, cr 1000.
        QTest::newRow("cash at the counter")
            << Entry{} << QStringList{"SR Returns DR 140 Cash Sales Return TRN-7", "SR Cost CR 80 Cash Sales Return TRN-7",
                                      "SR Inventory DR 80 Cash Sales Return TRN-7", "SR Counter CR 145 Cash Sales Return TRN-7",
                                      "SR VatIn DR 5 Cash Sales Return TRN-7"}
            << 400.0 << 1000.0;
        QTest::newRow("credit: the customer instead of the counter")
            << Entry{1, true} << QStringList{"SR Customer CR 145 Sales Return  TRN-7", "SR Returns DR 140 Customer One TRN-7",
                                             "SR Cost CR 80 Customer One TRN-7", "SR Inventory DR 80 Customer One TRN-7",
                                             "SR VatIn DR 5 Customer One TRN-7"}
            << 545.0 << 1000.0;
        QTest::newRow("cash to a customer: paid out in full")
            << Entry{0, true} << QStringList{"SR Returns DR 140 Customer One TRN-7", "SR Cost CR 80 Customer One TRN-7",
                                             "SR Inventory DR 80 Customer One TRN-7", "SR Counter CR 145 Customer One TRN-7",
                                             "SR VatIn DR 5 Customer One TRN-7"}
            << 545.0 << 1145.0;
        QTest::newRow("card: counter cash, nothing paid")
            << Entry{2, true} << QStringList{"SR Returns DR 140 Customer One TRN-7", "SR Cost CR 80 Customer One TRN-7",
                                             "SR Inventory DR 80 Customer One TRN-7", "SR Counter CR 145 Customer One TRN-7",
                                             "SR VatIn DR 5 Customer One TRN-7"}
            << 545.0 << 1000.0;
    }

    void posting()
    {
        QFETCH(Entry, entry);
        QFETCH(QStringList, rows);
        QFETCH(double, partyDr);
        QFETCH(double, partyCr);
        const qint64 id = enterReturn(entry);
        QCOMPARE(head(QStringLiteral("Netamount")).toDouble(), 145.0);
        prompter().clear();
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure To Save"});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());

        QCOMPARE(journal(id), rows);
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection}")), 225.0);
        QCOMPARE(number(QStringLiteral("SELECT SUM({CR}) FROM {Transection}")), 225.0);
        QCOMPARE(head(QStringLiteral("paid")).toDouble(), entry.cash == 0 ? 145.0 : 0.0);
        QCOMPARE(head(QStringLiteral("Save1")).toInt(), 1);
        QCOMPARE(head(QStringLiteral("print")).toInt(), 1);
        QCOMPARE(head(QStringLiteral("username")).toString(), QStringLiteral("Admin 1"));
        QVERIFY(ret_->posted());

        // The goods back in stock and in the line's store; the serial back
        // in stock and in "Back room", where the line went. P1's store row
        // is made.
        QCOMPARE(itemQty(QStringLiteral("A1")), 12.0);
        QCOMPARE(itemQty(QStringLiteral("P1")), 1.0);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), 12.0);
        QCOMPARE(storeQty(store2_, QStringLiteral("P1")).toDouble(), 1.0);
        QCOMPARE(value(QStringLiteral("SELECT {Arabic_Name} FROM {Branch_stock} WHERE {branchid} = ?"), {store2_}).toString(),
                 QStringLiteral("ITEM P1"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = 'SN-1' AND {barcode} = 'P1'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1' AND {BranchID} = ?"),
                       {store2_}),
                 1);
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), partyDr);
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), partyCr);

        // Saved again: nothing more.
        prompter().clear();
        QCOMPARE(ret_->save(), ReturnPostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(journal(id).size(), rows.size());
    }

    // The VAT row follows the VAT amount, whatever its sign; the round-off
    // enters the net amount and so the counter and sales return rows.
    void vatAndRoundOff_data()
    {
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("no VAT: no VAT row") << 0.0 << 0.0
                                            << QStringList{"Returns DR 100", "Cost CR 60", "Inventory DR 60", "Counter CR 100"};
        QTest::newRow("negative VAT: a debit below zero")
            << -5.0 << 0.0 << QStringList{"Returns DR 100", "Cost CR 60", "Inventory DR 60", "Counter CR 95", "VatIn DR -5"};
        QTest::newRow("round-off") << 5.0 << -0.5
                                   << QStringList{"Returns DR 99.5", "Cost CR 60", "Inventory DR 60", "Counter CR 104.5",
                                                  "VatIn DR 5"};
    }

    void vatAndRoundOff()
    {
        QFETCH(double, vat);
        QFETCH(double, roundOff);
        QFETCH(QStringList, rows);
        const qint64 id = ret_->newReturn();
        ret_->addItem(a1_);
        Dataset& l = dm().S_Return_Details;
        l.edit();
        l.field(QStringLiteral("VAT")).setValue(vat);
        l.field(QStringLiteral("Qty")).setValue(2);
        ret_->storeLine();
        QVERIFY(ret_->setRoundOff(roundOff));
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QStringList got;
        for (const QString& row : journal(id))
            got << row.section(QLatin1Char(' '), 1, 3);
        QCOMPARE(got, rows);
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection}")), 0.0);
    }

    // With store stock off the stores are left alone, but the numbers still
    // enter the line's store.
    void storesOff()
    {
        f_->setCompany({{QStringLiteral("stores"), false}});
        const QStringList stores = snapshot({QStringLiteral("Branch_stock")});
        enterReturn(Entry{});
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QCOMPARE(snapshot({QStringLiteral("Branch_stock")}), stores);
        QCOMPARE(itemQty(QStringLiteral("A1")), 12.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1' AND {BranchID} = ?"),
                       {store2_}),
                 1);
    }

    void saveRefusals()
    {
        // Nothing on it.
        ret_->newReturn();
        prompter().clear();
        QCOMPARE(ret_->save(), ReturnPostResult::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"You not enter any item "});

        // Not confirmed: the payment is set, nothing posted.
        const qint64 id = enterReturn(Entry{});
        const QStringList before = snapshot(postingTables());
        prompter().clear();
        prompter().queueAnswer(false);
        QCOMPARE(ret_->save(), ReturnPostResult::Cancelled);
        QCOMPARE(head(QStringLiteral("paid"), id).toDouble(), 145.0);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(snapshot(postingTables()), before);

        // A default account missing: said in words, nothing written.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {VatPurAcc} = NULL"));
        prompter().clear();
        QCOMPARE(ret_->save(), ReturnPostResult::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{Ledger::missingDefaultMessage(Ledger::Roles::VatInput)});
        QCOMPARE(snapshot(postingTables()), before);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
    }

    // ------------------------------------------------------------ reopening

    // Reopened, a return leaves the books as before its posting; posted
    // again, as after the first.
    void reopenRestores()
    {
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store2_}, {QStringLiteral("Barcode"), QStringLiteral("P1")},
                                                       {QStringLiteral("Qty"), 0.0}});
        const qint64 id = enterReturn(Entry{1, true});
        const QHash<QString, QStringList> without{{QStringLiteral("Branch_stock"), {QStringLiteral("Lastsalesdate")}},
                                                {QStringLiteral("Transection"), {QStringLiteral("Lineno")}},
                                                {QStringLiteral("StockSub"), {QStringLiteral("Lineno")}},
                                                {QStringLiteral("BranchStockSub"), {QStringLiteral("Lineno")}}};
        const QStringList before = snapshot(postingTables(), without);
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        const QStringList posted = snapshot(postingTables(), without);

        prompter().clear();
        QCOMPARE(ret_->reopen(), ReturnPostResult::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you Sure to Edit Sales Return"});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Sales Return Invoice Rady for Editing"});
        QCOMPARE(snapshot(postingTables(), without), before);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(head(QStringLiteral("print"), id).toInt(), 0);
        QCOMPARE(head(QStringLiteral("usernamedit"), id).toString(), QStringLiteral("Admin 1"));
        QVERIFY(!ret_->posted());

        // Open again: reopening does nothing; not confirmed: nothing.
        prompter().clear();
        QCOMPARE(ret_->reopen(), ReturnPostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());

        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QCOMPARE(snapshot(postingTables(), without), posted);
        prompter().queueAnswer(false);
        QCOMPARE(ret_->reopen(), ReturnPostResult::Cancelled);
        QCOMPARE(snapshot(postingTables(), without), posted);
    }

    // A number sold again after the return was posted is no longer in
    // stock: reopening takes back what is there and nothing else.
    void reopenAfterTheNumberWasSoldAgain()
    {
        enterReturn(Entry{});
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        f_->exec(QStringLiteral("DELETE FROM {StockSub} WHERE {ProductId} = 'SN-1'"));
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                   {QStringLiteral("ProductId"), QStringLiteral("SN-1")}});
        QCOMPARE(ret_->reopen(), ReturnPostResult::Done);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = 'SN-1' AND {barcode} = 'A1'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1'")), 0);
    }

    // ------------------------------------------------------------ all or nothing

    void failureLeavesEverythingAsBefore()
    {
        const qint64 id = enterReturn(Entry{1, true});
        SalesReturnPosting posting(db(), prompter());
        const QStringList tables = postingTables() + returnTables();
        const int postWrites = failEveryWrite(db(), tables, [&] { return posting.post(id) == ReturnPostResult::Failed; });
        // Flag, user, two items, a store row and a new one, two serial rows,
        // the customer and five journal rows.
        QVERIFY2(postWrites >= 14, qPrintable(QString::number(postWrites)));
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 1);
        QCOMPARE(journal(id).size(), 5);
        QCOMPARE(itemQty(QStringLiteral("A1")), 12.0);

        const int reopenWrites = failEveryWrite(db(), tables, [&] { return posting.reopen(id) == ReturnPostResult::Failed; });
        QVERIFY2(reopenWrites >= 9, qPrintable(QString::number(reopenWrites)));
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(journal(id), QStringList());
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
    }

    // ------------------------------------------------------------ workstations

    // One return posted from two workstations: once. Reopened from both: once.
    void twoWorkstationsOneReturn()
    {
        const qint64 id = plainReturn();
        auto other = f_->database().connect();
        ScriptedPrompter otherPrompter;
        SalesReturnPosting here(db(), prompter());
        SalesReturnPosting there(*other, otherPrompter);
        QCOMPARE(here.post(id), ReturnPostResult::Done);
        QCOMPARE(there.post(id), ReturnPostResult::Stopped);
        QCOMPARE(itemQty(QStringLiteral("A1")), 11.0);
        QCOMPARE(journal(id).size(), 5);
        QCOMPARE(there.reopen(id), ReturnPostResult::Done);
        QCOMPARE(here.reopen(id), ReturnPostResult::Stopped);
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
        QVERIFY(otherPrompter.messages().isEmpty());
    }

    // Two processes post returns of the same item at once: no quantity lost.
    void twoProcesses()
    {
        const int perProcess = 25;
        QList<qint64> returns;
        for (int i = 0; i < 2 * perProcess; ++i)
            returns << plainReturn();
        QList<QProcess*> workers;
        for (int w = 0; w < 2; ++w)
            workers << startWorker(returns[w * perProcess], returns[(w + 1) * perProcess - 1]);
        for (QProcess* proc : std::as_const(workers)) {
            QVERIFY(proc->waitForFinished(300000));
            QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
            const QByteArray messages = proc->readAllStandardError();
            QVERIFY2(proc->exitCode() == 0, messages.constData());
        }
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0 + 2 * perProcess);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), 10.0 + 2 * perProcess);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {Barcode} = 'A1'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main_Return} WHERE {Save1} = 1")), 2 * perProcess);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SR'")), 5 * 2 * perProcess);
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection}")), 0.0);
    }
};

// Run as another workstation: posts a range of returns on its own
// connection (to the SQLite file when no host is given) and exits with the
// number that did not post.
static int returnWorker(const QStringList& args)
{
    if (args.size() < 8)
        return 100;
    ConnectionParams p;
    p.type = args[2].isEmpty() ? ConnectionParams::Type::Sqlite : ConnectionParams::Type::Postgres;
    p.host = args[2];
    p.port = args[3].toInt();
    p.user = args[4];
    p.database = args[5];
    Connection c(QStringLiteral("worker"));
    try {
        c.open(p);
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 101;
    }
    Session::setUser(args.value(8, QStringLiteral("1")).toLongLong(), QStringLiteral("Admin 2"));
    ScriptedPrompter prompter;
    int failed = 0;
    for (qint64 id = args[6].toLongLong(); id <= args[7].toLongLong(); ++id) {
        if (SalesReturnPosting(c, prompter).post(id) != ReturnPostResult::Done) {
            ++failed;
            for (const auto& m : prompter.messages())
                std::fprintf(stderr, "return %lld: %s\n", id, qPrintable(m.text));
            prompter.clear();
        }
    }
    return failed;
}

int main(int argc, char** argv)
{
    if (argc > 1 && qstrcmp(argv[1], "--return-worker") == 0) {
        QCoreApplication app(argc, argv);
        return returnWorker(app.arguments());
    }
    STORVANE_TEST_APP app(argc, argv);
    int status = 0;
    for (const QString& backend : testBackends()) {
        TestSalesReturn test(backend);
        status |= QTest::qExec(&test, argc, argv);
    }
    return status;
}

#include "tst_salesreturn.moc"
