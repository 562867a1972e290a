/*
 * Checks sales returns from entry through posting and reopening to the printed credit note, on
 * each backend that testBackends() gives. init() sets up accounts, stores, two items and a sold
 * serial number; a test then enters a return through SalesReturn, or inserts its rows directly,
 * and posts it through SalesReturn or SalesReturnPosting. Results are read back by SQL, as journal
 * text, or as table snapshots that must be equal where nothing may have been written. The program
 * has a second role: started with --return-worker it posts a range of returns on its own
 * connection, which is how two processes are made to post at the same time.
 */
#include "datamodule.h"
#include "dberror.h"
#include "ledger.h"
#include "readback.h"
#include "ruleutil.h"
#include "salesfixture.h"
#include "salesreturn.h"
#include "salesreturnposting.h"
#include "salesreturnprint.h"
#include "session.h"
#include "testdb.h"

#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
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

// QTest can carry an Entry in a data column only when the type is known to the meta-type system.
// The macro has to stand at global scope, so it comes after the namespace is closed.
Q_DECLARE_METATYPE(Entry)

class TestSalesReturn : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    qint64 a1_ = 0, p1_ = 0;
    // Built on the fixture's data module and prompter, so it must not outlive f_.
    std::unique_ptr<SalesReturn> ret_;

    // The name "ITEM " plus barcode is what the line texts and the name search expect. The
    // category number follows the quantity, 70 + 10 = 80 for A1 and 70 + 0 = 70 for P1, so the two
    // items do not share one.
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
    // Reads the header from the table and not from the dataset, so a check sees what was really
    // stored. An id of 0 stands for the current return; pass the id where another return may have
    // become current.
    QVariant head(const QString& column, qint64 id = 0)
    {
        return value(QStringLiteral("SELECT {%1} FROM {Sales_Main_Return} WHERE {Sales_Main_Return_ID} = ?").arg(column),
                     {id ? id : ret_->current()});
    }
    int count(const QString& sqlWithBraces, const QVariantList& params = {}) { return int(number(sqlWithBraces, params)); }

    // The return's journal rows in the order written: role, side, amount
    // and description.
    QStringList journal(qint64 id)
    {
        // acc_ leads from role name to account id. It is turned round here so that a row can show
        // its account as a role; an account that is not in acc_ shows as "?".
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Description}, {Tran_Type}, {TRN} FROM {Transection} "
                                     "WHERE {Refno} = ? ORDER BY {Lineno}")),
                                 {id});
        QStringList rows;
        while (q.next()) {
            // The side is decided by which column is filled, not by the sign of the amount. A
            // negative VAT amount therefore still reads as a debit, "VatIn DR -5".
            const bool debit = !q.value(1).isNull();
            // A row reads, for example, "SR Returns DR 140 Cash Sales Return TRN-7". The six texts
            // go into one arg() call, which fills the places in a single pass, so a percent sign
            // in a description is not taken for a place. Trimming removes the blank left at the
            // end when the return has no TRN.
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6")
                        .arg(q.value(4).toString(), role.value(q.value(0).toLongLong(), QStringLiteral("?")),
                             debit ? QStringLiteral("DR") : QStringLiteral("CR"),
                             QString::number((debit ? q.value(1) : q.value(2)).toDouble(), 'g', 12), q.value(3).toString(),
                             q.value(5).toString())
                        .trimmed();
        }
        // exec() hands out a reference to a query that lives on after this method, so the result
        // set is released here instead of staying open on the table.
        q.finish();
        return rows;
    }

    // The tables outside the return itself that a posting changes: items, store rows, serial
    // numbers, journal and customer totals. They are kept apart from returnTables() because a save
    // that is not confirmed still writes the payment into the return's header, while these must
    // stay as they were.
    static QStringList postingTables()
    {
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                QStringLiteral("BranchStockSub"), QStringLiteral("Transection"), QStringLiteral("AccountsList")};
    }
    // The header, lines and serial numbers of the return itself. Entry changes these, and a
    // refused entry must leave them equal to an earlier snapshot.
    static QStringList returnTables()
    {
        return {QStringLiteral("Sales_Main_Return"), QStringLiteral("Sales_Detial_Return"), QStringLiteral("StockSubSReturn")};
    }

    // The current line takes a quantity and price as typed into the grid.
    void typeIntoLine(double qty, double price, qint64 store = 0)
    {
        // Works on whichever line is current, so callers come here straight after adding the item.
        Dataset& l = dm().S_Return_Details;
        l.edit();
        l.field(QStringLiteral("Qty")).setValue(qty);
        l.field(QStringLiteral("Unit_Prince")).setValue(price);
        // With 0 the line keeps the store it was given when it was added, which is the
        // workstation's store2_.
        if (store)
            l.field(QStringLiteral("StoreId")).setValue(store);
        // Until the line is stored the values are only in the edit buffer; the header amounts that
        // tests read afterwards depend on this call.
        ret_->storeLine();
    }

    // A return of 2 A1 at 50 from the store "Shop" and the serial SN-1 of P1:
    // gross 140, VAT 5, cost 80, net 145.
    qint64 enterReturn(const Entry& e)
    {
        // The figures: 2 x 50 + 1 x 40 = 140 gross; 5 % VAT on A1's 100 gives 5 and P1 has none;
        // cost is 2 x 30 + 20 = 80; net is 140 + 5 = 145.
        const qint64 id = ret_->newReturn();
        if (e.customer)
            ret_->chooseCustomer(customerId_);
        // Payment kind and TRN are set after the customer, because choosing a customer writes both
        // from his account and would replace what was entered before.
        ret_->setPaymentKind(e.cash);
        ret_->storeHeaderText(QStringLiteral("trn"), QStringLiteral("TRN-7"));
        ret_->addItem(a1_);
        typeIntoLine(2, 50, store1_);
        // There is no line for P1 yet, so the number makes one with quantity 1 in the
        // workstation's store, "Back room".
        ret_->addSerial(QStringLiteral("SN-1"));
        return id;
    }

    // The order of the arguments is a contract with returnWorker(), which reads them by position,
    // starting with the host at index 2. An empty host tells the worker to open the database name
    // as an SQLite file. The process is a child of the test object, which deletes it.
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
        // The rows are inserted without SalesReturn, so no question is asked and the current
        // return does not change. The header carries the amounts: price 50 + VAT 2.5 = 52.5 net,
        // paid in full because it is cash, with cost 30.
        const qint64 id = f_->insertRow(QStringLiteral("Sales_Main_Return"),
                                        {{QStringLiteral("Date"), QDateTime::currentDateTime()}, {QStringLiteral("Save1"), 0},
                                         {QStringLiteral("cash"), 0}, {QStringLiteral("AccNo"), acc_["Counter"]},
                                         {QStringLiteral("Costumer_Name"), SalesReturn::CashCustomer},
                                         {QStringLiteral("Netamount"), 52.5}, {QStringLiteral("paid"), 52.5},
                                         {QStringLiteral("taxt"), 2.5}, {QStringLiteral("Total_Cost"), 30.0}});
        // The line holds just barcode, quantity and store, which is what moves the stock; it has
        // no price or VAT of its own.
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
        // Has to come first: the inserts below use the fixture, store1_ and acc_.
        setUpBooks();
        store2_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        // The keys "Returns" and "VatIn" are the role names that journal() prints, so they must
        // stay the same as in the expected rows.
        acc_.insert(QStringLiteral("Returns"), f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Returns")},
                                                                                              {QStringLiteral("mainaccountid"), 120}}));
        acc_.insert(QStringLiteral("VatIn"), f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("VAT in")},
                                                                                            {QStringLiteral("mainaccountid"), 121}}));
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {Sales_Ret_Acc} = ?, {VatPurAcc} = ?"), {acc_["Returns"], acc_["VatIn"]});
        // The accounts were changed by SQL, behind the dataset's back, so it is read again before
        // SalesReturn works with it.
        dm().AccountsSetup.refresh();
        a1_ = addItem(QStringLiteral("A1"), 30, 50, 5, 10);
        // P1 starts without stock and without a store row, so a posting has to make the row in
        // "Back room" itself.
        p1_ = addItem(QStringLiteral("P1"), 20, 40, 0, 0);
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0}});
        // 900 and 901 belong to no invoice made here; soldInvoice() later points this row at a
        // real invoice and line.
        f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                        {QStringLiteral("productid"), QStringLiteral("SN-1")},
                                                        {QStringLiteral("SalesMainId"), 900}, {QStringLiteral("SalesDetailId"), 901}});
        // Set before SalesReturn is opened, so that lines added without a store of their own go to
        // store2_.
        setStation(*f_, {{QStringLiteral("defualtsotre"), store2_}});
        ret_ = std::make_unique<SalesReturn>(dm(), prompter());
        ret_->openFromMainMenu();
    }

    void cleanup()
    {
        // ret_ uses the data module that f_ owns and has to go before it.
        ret_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ entry

    // Invoice 1 to "Customer One" on credit: 2 A1 from "Shop", P1 with its
    // number SN-1 from "Back room", and a service line whose account number
    // reads like A1's barcode.
    qint64 soldInvoice()
    {
        // Although it is declared among the slots, QTest does not run this as a test, because it
        // returns a value. The same goes for returnLines() and returnSerials() below.
        const qint64 inv = f_->insertRow(QStringLiteral("Sales_Main"),
                                         {{QStringLiteral("Costumer_Id"), customerId_}, {QStringLiteral("Costumer_Name"), QStringLiteral("Customer One")},
                                          {QStringLiteral("TrnNumber"), QStringLiteral("TRN-1")}, {QStringLiteral("Address"), QStringLiteral("Dock 4")},
                                          {QStringLiteral("Phone"), QStringLiteral("555")}, {QStringLiteral("AccNo"), acc_["Customer"]},
                                          {QStringLiteral("Cash"), 1}, {QStringLiteral("roundoff"), 0.5}, {QStringLiteral("Save1"), 1}});
        // Inserts one invoice line and returns its id, which the serial number needs as its
        // SalesDetailId. The line total is quantity times price, for example 2 x 50 = 100.
        auto line = [&](const char* barcode, double qty, double price, qint64 store, const char* storeName, double cost, double vat,
                        int accountType) {
            return f_->insertRow(QStringLiteral("Sales_Detial"),
                                 {{QStringLiteral("Sales_Main_Id"), inv}, {QStringLiteral("barcode"), QString::fromLatin1(barcode)},
                                  {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("SOLD ") + QString::fromLatin1(barcode)},
                                  {QStringLiteral("Sub_Catagory_id"), 5}, {QStringLiteral("Qty"), qty},
                                  {QStringLiteral("Unit_Prince"), price}, {QStringLiteral("T_Prince"), qty * price},
                                  {QStringLiteral("sotreid"), store}, {QStringLiteral("storename"), QString::fromLatin1(storeName)},
                                  {QStringLiteral("p_price"), cost}, {QStringLiteral("VAT"), vat},
                                  {QStringLiteral("AccountType"), accountType}});
        };
        line("A1", 2, 50, store1_, "Shop", 30, 5, 0);
        const qint64 p1 = line("P1", 1, 40, store2_, "Back room", 20, 0, 0);
        // Account type 1 is what sets this line apart, since its barcode column reads "A1" like a
        // goods line. Copied by mistake it would raise the return's gross amount from 140 to 440.
        line("A1", 1, 300, 0, "", 0, 5, 1);
        // Ties SN-1 to this invoice's P1 line, so that copying the invoice can bring the number
        // along with the line.
        f_->exec(QStringLiteral("UPDATE {StockSubSales} SET {SalesMainId} = ?, {SalesDetailId} = ? WHERE {productid} = 'SN-1'"),
                 {inv, p1});
        // The tax-free book's invoice and line of the same numbers.
        f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                        {QStringLiteral("productid"), QStringLiteral("NT-1")},
                                                        {QStringLiteral("SalesMainId"), inv}, {QStringLiteral("SalesDetailId"), p1},
                                                        {QStringLiteral("TaxFree"), 1}});
        return inv;
    }

    // Gives each line as text, for example "A1 x2 store 1 Shop cost 30 vat 5 = 100 SOLD A1". Store
    // ids are shown as 1 and 2 so that the expected text does not depend on generated ids. Lines
    // added by hand or by serial number have an empty store name, which leaves two blanks before
    // "cost".
    QStringList returnLines()
    {
        QStringList rows;
        // The 8 passed at the end is the number of selected columns, read below as r[0] to r[7];
        // query, number and indexes have to change together.
        for (const QVariantList& r :
             RuleUtil::allRows(db(), QStringLiteral("SELECT {barcode}, {Qty}, {StoreId}, {StoreName}, {Pprice}, {VAT}, {T_Prince}, "
                                                    "{Sub_Catagory_Name} FROM {Sales_Detial_Return} WHERE {Sales_Main_Return_Id} = ? "
                                                    "ORDER BY {Sales_Return_id}"),
                               {ret_->current()}, 8))
            rows << QStringLiteral("%1 x%2 store %3 %4 cost %5 vat %6 = %7 %8")
                        .arg(r[0].toString(), r[1].toString(), r[2].toLongLong() == store1_ ? QStringLiteral("1") : r[2].toLongLong() == store2_ ? QStringLiteral("2") : r[2].toString(),
                             r[3].toString(), r[4].toString(), r[5].toString(), r[6].toString(), r[7].toString());
        return rows;
    }

    // The barcode after the @ comes from the line that the number hangs on, through the join, so a
    // number attached to the wrong line shows up in the text.
    QStringList returnSerials()
    {
        QStringList rows;
        for (const QVariantList& r : RuleUtil::allRows(
                 db(), QStringLiteral("SELECT s.{productid}, l.{barcode} FROM {StockSubSReturn} s JOIN {Sales_Detial_Return} l "
                                      "ON l.{Sales_Return_id} = s.{SRDetailID} WHERE s.{SRMainId} = ? ORDER BY s.{Lineno}"),
                 {ret_->current()}, 2))
            rows << r[0].toString() + QLatin1Char('@') + r[1].toString();
        return rows;
    }

    // A new return is a stored row at once: head() finds it in the table with its defaults before
    // anything has been entered.
    void newReturn()
    {
        const qint64 id = ret_->newReturn();
        QVERIFY(id > 0);
        QCOMPARE(ret_->current(), id);
        QCOMPARE(head(QStringLiteral("Costumer_Name")).toString(), QStringLiteral("Cash Sales Return"));
        QCOMPARE(head(QStringLiteral("AccNo")).toLongLong(), acc_["Counter"]);
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 0);
        // Not empty: the credit note prints it.
        QVERIFY(!head(QStringLiteral("deduction")).isNull());
        QCOMPARE(head(QStringLiteral("deduction")).toDouble(), 0.0);
        QCOMPARE(head(QStringLiteral("Save1")).toInt(), 0);
        QCOMPARE(head(QStringLiteral("username")).toString(), QStringLiteral("Admin 1"));
        // Compared as a date, because the time of day in the field differs from run to run.
        QCOMPARE(dm().S_Return_Main.field(QStringLiteral("Date")).asDate(), QDate::currentDate());
        QVERIFY(!ret_->hasLines());
    }

    void copyInvoice()
    {
        const qint64 inv = soldInvoice();
        ret_->newReturn();
        // Drops whatever was said so far, so that the list of questions below holds the one from
        // the copy alone.
        prompter().clear();
        QCOMPARE(ret_->copyInvoice(QString::number(inv)), SalesReturn::Result::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to retive all item for return"});
        QCOMPARE(head(QStringLiteral("Costumer_Id")).toLongLong(), customerId_);
        QCOMPARE(head(QStringLiteral("trn")).toString(), QStringLiteral("TRN-1"));
        QCOMPARE(head(QStringLiteral("address")).toString(), QStringLiteral("Dock 4"));
        QCOMPARE(head(QStringLiteral("phone")).toString(), QStringLiteral("555"));
        QCOMPARE(head(QStringLiteral("AccNo")).toLongLong(), acc_["Customer"]);
        QCOMPARE(head(QStringLiteral("SalesInvNo")).toLongLong(), inv);
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 1);
        // Every goods line at its full quantity and from its own store; the
        // service line stays on the invoice.
        const QStringList once{"A1 x2 store 1 Shop cost 30 vat 5 = 100 SOLD A1", "P1 x1 store 2 Back room cost 20 vat 0 = 40 SOLD P1"};
        QCOMPARE(returnLines(), once);
        // NT-1 has the same invoice and line ids as SN-1 and differs in its TaxFree mark, so its
        // absence here shows that the copy looks at that mark.
        QCOMPARE(returnSerials(), QStringList{"SN-1@P1"});
        // 140 + 5 VAT + 0.5 round-off; cost 60 + 20.
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 140.0);
        QCOMPARE(head(QStringLiteral("Total_Cost")).toDouble(), 80.0);
        QCOMPARE(head(QStringLiteral("Netamount")).toDouble(), 145.5);
        // The dataset shows the copied lines without a refresh by the caller.
        QCOMPARE(dm().S_Return_Details.recordCount(), 2);

        // Copied twice: every line twice.
        QCOMPARE(ret_->copyInvoice(QString::number(inv)), SalesReturn::Result::Done);
        QCOMPARE(returnLines(), once + once);
        // The check for a number already entered belongs to scanning; copying an invoice again
        // adds SN-1 a second time, on the second P1 line.
        QCOMPARE(returnSerials(), (QStringList{"SN-1@P1", "SN-1@P1"}));
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 280.0);
    }

    // The number box takes a whole number only; anything else, or an
    // invoice that does not exist, changes nothing and says nothing.
    void copyInvoiceNumberBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("copied");
        // The # stands for the invoice number, which is not known until soldInvoice() has inserted
        // the invoice.
        QTest::newRow("the number") << "#" << true;
        QTest::newRow("blanks around it") << " # " << true;
        QTest::newRow("letters after it") << "#abc" << false;
        // Put into a query as it stands, this text would be a condition that is true for each
        // invoice.
        QTest::newRow("a condition") << "# or 1=1" << false;
        QTest::newRow("blank") << " " << false;
        QTest::newRow("no such invoice") << "9999" << false;
    }

    void copyInvoiceNumberBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, copied);
        const qint64 inv = soldInvoice();
        ret_->newReturn();
        const QStringList before = snapshot(returnTables());
        prompter().clear();
        QCOMPARE(ret_->copyInvoice(typed.replace(QLatin1Char('#'), QString::number(inv))),
                 copied ? SalesReturn::Result::Done : SalesReturn::Result::Stopped);
        // A copy asks its question, so the prompter is silent exactly when the text was not
        // accepted. The snapshots follow the same rule: they differ only after a copy.
        QCOMPARE(prompter().messages().isEmpty(), !copied);
        QCOMPARE(snapshot(returnTables()) == before, !copied);
    }

    // Serial numbers scanned one after the other into one return.
    void serials()
    {
        // SN-2 has no invoice ids; a barcode and a number in StockSubSales are enough for it to
        // count as sold.
        f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                        {QStringLiteral("productid"), QStringLiteral("SN-2")}});
        struct Step {
            const char* typed;
            const char* message;
            QStringList lines;
        };
        // Each step starts from the state the step before it left, so the order matters. SN-1
        // makes a P1 line, and SN-2 raises that line to 2 pieces, 2 x 40 = 80, instead of adding
        // another. "sn-2" is refused as a repeat, so case makes no difference on either backend.
        // SN-9 is unknown and gets a message, while an empty text changes nothing and says
        // nothing.
        const QList<Step> steps{
            {"SN-1", "", {"P1 x1 store 2  cost 20 vat 0 = 40 ITEM P1"}},
            {"SN-2", "", {"P1 x2 store 2  cost 20 vat 0 = 80 ITEM P1"}},
            {"SN-1", "Item Allrady Enterd", {"P1 x2 store 2  cost 20 vat 0 = 80 ITEM P1"}},
            {"sn-2", "Item Allrady Enterd", {"P1 x2 store 2  cost 20 vat 0 = 80 ITEM P1"}},
            {"SN-9", "Item not sales before", {"P1 x2 store 2  cost 20 vat 0 = 80 ITEM P1"}},
            {"", "", {"P1 x2 store 2  cost 20 vat 0 = 80 ITEM P1"}},
        };
        const qint64 id = ret_->newReturn();
        for (const Step& step : steps) {
            prompter().clear();
            ret_->addSerial(QString::fromLatin1(step.typed));
            const QString message = QString::fromLatin1(step.message);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
            QCOMPARE(returnLines(), step.lines);
        }
        QCOMPARE(returnSerials(), (QStringList{"SN-1@P1", "SN-2@P1"}));
        QCOMPARE(head(QStringLiteral("Total_Amount"), id).toDouble(), 80.0);

        // The same number may come back on another return.
        ret_->newReturn();
        // A repeat is looked for within one return; SN-1 still stands on the first one.
        QCOMPARE(ret_->addSerial(QStringLiteral("SN-1")), SalesReturn::Result::Done);
        QCOMPARE(returnSerials(), QStringList{"SN-1@P1"});

        // A line made by hand takes the serial of its item.
        ret_->newReturn();
        // A line added by hand starts with quantity 0, as the A1 line goes on to show.
        ret_->addItem(p1_);
        ret_->addItem(a1_);
        // A1's line was added last, yet the number goes to P1's line: it is matched by item, not
        // by the current line, and takes the quantity from 0 to 1.
        QCOMPARE(ret_->addSerial(QStringLiteral("SN-2")), SalesReturn::Result::Done);
        QCOMPARE(returnLines(), (QStringList{"P1 x1 store 2  cost 20 vat 0 = 40 ITEM P1", "A1 x0 store 2  cost 30 vat 5 = 0 ITEM A1"}));

        // Deleting the selected serial: the line follows.
        dm().S_Return_Details.first();
        // deleteSerial() works on the selected serial row, so after the move to P1's line the
        // serial dataset is read again to stand on SN-2.
        dm().StockSubSReturn.refresh();
        QVERIFY(ret_->deleteSerial());
        // The line stays on the return with quantity 0 and amount 0; it is not deleted together
        // with its last number.
        QCOMPARE(returnLines().first(), QStringLiteral("P1 x0 store 2  cost 20 vat 0 = 0 ITEM P1"));
        QCOMPARE(returnSerials(), QStringList());
    }

    void deletingLines()
    {
        // Kept as text because copyInvoice() takes what was typed into the number box.
        const QString inv = QString::number(soldInvoice());
        ret_->newReturn();
        ret_->copyInvoice(inv);
        // "Delete One" on P1: its serials go, the totals follow, no question.
        dm().S_Return_Details.last();
        prompter().clear();
        QVERIFY(ret_->deleteLine());
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(returnSerials(), QStringList());
        // Without P1 the amounts fall by its price and its cost: 140 - 40 = 100 and 80 - 20 = 60.
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 100.0);
        QCOMPARE(head(QStringLiteral("Total_Cost")).toDouble(), 60.0);
        // The only line: the totals become 0 and no line is added.
        QVERIFY(ret_->deleteLine());
        QCOMPARE(returnLines(), QStringList());
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 0.0);
        QCOMPARE(head(QStringLiteral("taxt")).toDouble(), 0.0);
        // The round-off of 0.5 copied from the invoice stands in the header and not on a line, so
        // it remains as the net amount when the lines are gone.
        QCOMPARE(head(QStringLiteral("Netamount")).toDouble(), 0.5);
        // With no line left there is nothing to delete, and the call returns false.
        QVERIFY(!ret_->deleteLine());

        // "Delet All" after its question.
        ret_->copyInvoice(inv);
        // Queued after the copy, whose own question would otherwise use up the answer.
        prompter().queueAnswer(false);
        QVERIFY(!ret_->deleteAll());
        QCOMPARE(returnLines().size(), 2);
        prompter().clear();
        QVERIFY(ret_->deleteAll());
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Delete all "});
        QCOMPARE(returnLines(), QStringList());
        QCOMPARE(returnSerials(), QStringList());
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 0.0);
        QCOMPARE(head(QStringLiteral("Total_Cost")).toDouble(), 0.0);
        QCOMPARE(dm().S_Return_Details.recordCount(), 0);
    }

    void customer()
    {
        ret_->newReturn();
        // The line exists before the customer is chosen, so the test can see that chooseCustomer()
        // also writes the customer's id into lines that are already there.
        ret_->addItem(a1_);
        f_->exec(QStringLiteral("UPDATE {AccountsList} SET {Trnnumber} = 'T-9', {Address} = 'Quay', {Phone} = '777', "
                                "{PaymentType} = 1, {salesmanid} = 4, {salesmanname} = 'Sam'"));
        QVERIFY(ret_->chooseCustomer(customerId_));
        QCOMPARE(head(QStringLiteral("Costumer_Name")).toString(), QStringLiteral("Customer One"));
        QCOMPARE(head(QStringLiteral("trn")).toString(), QStringLiteral("T-9"));
        // The account's PaymentType 1 has turned the new return from cash into credit.
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 1);
        QCOMPARE(head(QStringLiteral("SalesManName")).toString(), QStringLiteral("Sam"));
        QCOMPARE(head(QStringLiteral("AccNo")).toLongLong(), acc_["Customer"]);
        QCOMPARE(number(QStringLiteral("SELECT {Costumer_Id} FROM {Sales_Detial_Return}")), double(customerId_));

        prompter().clear();
        // Undoes the choice of customer in the header and on the lines: id back to 0, name and
        // account back to the counter's, payment back to cash and the TRN emptied.
        QVERIFY(ret_->switchToCash());
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to convert to Cash Invoice"});
        QCOMPARE(head(QStringLiteral("Costumer_Id")).toInt(), 0);
        QCOMPARE(head(QStringLiteral("Costumer_Name")).toString(), QStringLiteral("Cash Sales Return"));
        QCOMPARE(head(QStringLiteral("AccNo")).toLongLong(), acc_["Counter"]);
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 0);
        QCOMPARE(head(QStringLiteral("trn")).toString(), QString());
        QCOMPARE(number(QStringLiteral("SELECT {Costumer_Id} FROM {Sales_Detial_Return}")), 0.0);

        QVERIFY(ret_->setSalesman(7, QStringLiteral("Rita")));
        QCOMPARE(head(QStringLiteral("SalesManId")).toInt(), 7);
        // SalesInvNo holds a number. Text that is not a number throws instead of being cut to 12,
        // and the column stays NULL.
        QVERIFY_THROWS_EXCEPTION(DbError, ret_->storeHeaderText(QStringLiteral("SalesInvNo"), QStringLiteral("12abc")));
        QVERIFY(head(QStringLiteral("SalesInvNo")).isNull());
    }

    // Nothing enters a posted return.
    void postedReturnRefusesEntry()
    {
        // Made before the snapshot, so that copyInvoice() has a real invoice to refuse and the
        // refusal cannot come from a missing one.
        const qint64 inv = soldInvoice();
        enterReturn(Entry{});
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        const QStringList before = snapshot(returnTables());
        prompter().clear();
        QCOMPARE(ret_->copyInvoice(QString::number(inv)), SalesReturn::Result::Refused);
        QCOMPARE(ret_->addItem(a1_), SalesReturn::Result::Refused);
        QCOMPARE(ret_->addSerial(QStringLiteral("SN-1")), SalesReturn::Result::Stopped);
        QVERIFY(!ret_->deleteSerial());
        QVERIFY(!ret_->deleteLine());
        QVERIFY(!ret_->deleteAll());
        QVERIFY(!ret_->switchToCash());
        QVERIFY(!ret_->chooseCustomer(customerId_));
        QVERIFY(!ret_->setRoundOff(1));
        // Nine calls were turned away and just two messages were shown; the others refuse without
        // a word.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info),
                 (QStringList{"You cannot insert items in save Mode", "Save Transection cannot be edit"}));
        // deleteAll(), switchToCash() and copyInvoice() normally ask first. On a posted return
        // they stop before the question.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList());
        QCOMPARE(snapshot(returnTables()), before);
    }

    // Typed text in the item searches matches literally.
    void searches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("quote") << "O'Brien" << QStringList{"OB"};
        QTest::newRow("percent") << "50%" << QStringList{"PC"};
        QTest::newRow("star") << "a*b" << QStringList{"AB"};
        QTest::newRow("bracket") << "[x" << QStringList{"BR"};
        QTest::newRow("statement") << "'; drop" << QStringList{"DR"};
        // Lower-case "item" finds "ITEM A1" and "ITEM P1", so the search by name ignores case. The
        // five items added in the test do not contain the word.
        QTest::newRow("plain") << "item" << QStringList{"A1", "P1"};
    }

    void searches()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, items);
        // Each name holds one of the special characters, and each typed text fits one name alone,
        // so an extra hit would mean that a character was read as a pattern.
        const QList<std::pair<const char*, const char*>> named{
            {"OB", "O'Brien lamp"}, {"PC", "50% off"}, {"AB", "a*b cable"}, {"BR", "[x] box"}, {"DR", "'; drop table"}};
        for (const auto& [barcode, name] : named)
            f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                    {QStringLiteral("Arabic_Name"), QString::fromLatin1(name)}});
        auto shown = [](Dataset& list, const QString& field) {
            QStringList out;
            for (int row = 0; row < list.recordCount(); ++row)
                out << list.valueAt(row, field).toString();
            return out;
        };
        QVERIFY(ret_->filterItemsByName(typed));
        QCOMPARE(shown(ret_->itemChoices, QStringLiteral("Barcode")), items);
        // By barcode: each typed character matches itself too.
        QVERIFY(ret_->filterItemsByCode(QString::fromLatin1(named.first().first)));
        QCOMPARE(shown(ret_->itemChoices, QStringLiteral("Barcode")), QStringList{"OB"});
        // An empty code does not list the whole stock; it returns false and closes the list.
        QVERIFY(!ret_->filterItemsByCode(QString()));
        QVERIFY(!ret_->itemChoices.isActive());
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
        // The net amount is added to the customer's debit total, 400 + 145 = 545, while his credit
        // total stays at 1000 because nothing is paid. His journal row comes first and takes the
        // place of the counter row.
        QTest::newRow("credit: the customer instead of the counter")
            << Entry{1, true} << QStringList{"SR Customer CR 145 Sales Return  TRN-7", "SR Returns DR 140 Customer One TRN-7",
                                             "SR Cost CR 80 Customer One TRN-7", "SR Inventory DR 80 Customer One TRN-7",
                                             "SR VatIn DR 5 Customer One TRN-7"}
            << 545.0 << 1000.0;
        // The refund is paid at once, so both totals grow by 145: debit 400 + 145 = 545 and credit
        // 1000 + 145 = 1145. The journal itself goes through the counter and has no row on the
        // customer's account.
        QTest::newRow("cash to a customer: paid out in full")
            << Entry{0, true} << QStringList{"SR Returns DR 140 Customer One TRN-7", "SR Cost CR 80 Customer One TRN-7",
                                             "SR Inventory DR 80 Customer One TRN-7", "SR Counter CR 145 Customer One TRN-7",
                                             "SR VatIn DR 5 Customer One TRN-7"}
            << 545.0 << 1145.0;
        // The journal is the same as for cash, but the paid amount is 0, so just the debit total
        // grows.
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
        // Debits are 140 returns + 80 inventory + 5 VAT = 225. Credits are 80 cost + 145 to the
        // counter or the customer = 225.
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection}")), 225.0);
        QCOMPARE(number(QStringLiteral("SELECT SUM({CR}) FROM {Transection}")), 225.0);
        // Saving fills in the paid amount from the payment kind: the full net amount for cash, 0
        // for credit and card.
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
        // A store row made by the posting takes over the item's name.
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
        // A posted return is recognised before the question is asked, so a second save neither
        // asks nor writes.
        QCOMPARE(ret_->save(), ReturnPostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(journal(id).size(), rows.size());
    }

    // A line added by hand or by a serial number takes its item's VAT; an
    // item rate of -1 marks the company's rate (15 here), never a rate of its
    // own.
    void vatOfEveryAddPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("itemVat");
        QTest::addColumn<double>("vat");
        // Two ways of adding times three rates gives six cases, with the same expected rate for
        // both ways.
        for (const char* path : {"list", "serial"}) {
            QTest::addRow("%s, VAT -1", path) << path << -1.0 << 15.0;
            QTest::addRow("%s, VAT 0", path) << path << 0.0 << 0.0;
            QTest::addRow("%s, VAT 5", path) << path << 5.0 << 5.0;
        }
    }
    void vatOfEveryAddPath()
    {
        QFETCH(QString, path);
        QFETCH(double, itemVat);
        QFETCH(double, vat);
        // The company rate is set before the line is added, since the line takes its rate at that
        // moment.
        f_->setCompany({{QStringLiteral("SalesTaxt"), 15.0}});
        addItem(QStringLiteral("V1"), 30, 80, itemVat, 5);
        ret_->newReturn();
        if (path == QLatin1String("list")) {
            // The barcode search ignores case: "v1" finds V1, and addChosenItem() then takes the
            // row the list stands on.
            QVERIFY(ret_->filterItemsByCode(QStringLiteral("v1")));
            QCOMPARE(ret_->addChosenItem(), SalesReturn::Result::Done);
            // A line from the list starts with quantity 0 and needs its quantity typed; the serial
            // number path brings quantity 1 by itself. Both end at 1 x 80.
            typeIntoLine(1, 80);
        } else {
            f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("V1")},
                                                            {QStringLiteral("productid"), QStringLiteral("SN-V")}});
            QCOMPARE(ret_->addSerial(QStringLiteral("SN-V")), SalesReturn::Result::Done);
        }
        QCOMPARE(returnLines(), QStringList{QStringLiteral("V1 x1 store 2  cost 30 vat %1 = 80 ITEM V1").arg(vat)});
        // For the company rate this is 80 x 15 / 100 = 12, and for the item's own rate of 5 it is
        // 4.
        QCOMPARE(dm().S_Return_Details.field(QStringLiteral("SalesTax")).asDouble(), 80 * vat / 100);
        QCOMPARE(head(QStringLiteral("taxt")).toDouble(), 80 * vat / 100);
    }

    // The VAT row follows the VAT amount, whatever its sign; the round-off
    // enters the net amount and so the counter and sales return rows.
    void vatAndRoundOff_data()
    {
        QTest::addColumn<double>("vat");
        QTest::addColumn<double>("roundOff");
        QTest::addColumn<QStringList>("rows");
        // All cases return 2 A1 at 50, so gross is 100 and cost 2 x 30 = 60. On 100 the VAT rate
        // and the VAT amount are the same figure.
        QTest::newRow("no VAT: no VAT row") << 0.0 << 0.0
                                            << QStringList{"Returns DR 100", "Cost CR 60", "Inventory DR 60", "Counter CR 100"};
        // The counter pays 100 - 5 = 95. With the VAT row as a debit of -5 both sides still agree:
        // 100 + 60 - 5 = 155 and 60 + 95 = 155.
        QTest::newRow("negative VAT: a debit below zero")
            << -5.0 << 0.0 << QStringList{"Returns DR 100", "Cost CR 60", "Inventory DR 60", "Counter CR 95", "VatIn DR -5"};
        // The net amount is 100 + 5 - 0.5 = 104.5, and the sales return row takes the same half
        // off: 100 - 0.5 = 99.5. Debits 99.5 + 60 + 5 and credits 60 + 104.5 both come to 164.5.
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
        // The price is not typed here; the line keeps the 50 it took from the item.
        l.field(QStringLiteral("Qty")).setValue(2);
        ret_->storeLine();
        QVERIFY(ret_->setRoundOff(roundOff));
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QStringList got;
        // Keeps the second to fourth words, so "SR Returns DR 99.5 Cash Sales Return" becomes
        // "Returns DR 99.5".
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
        // Taken after the switch and before the entry, so the comparison covers both entering and
        // posting the return.
        const QStringList stores = snapshot({QStringLiteral("Branch_stock")});
        enterReturn(Entry{});
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QCOMPARE(snapshot({QStringLiteral("Branch_stock")}), stores);
        QCOMPARE(itemQty(QStringLiteral("A1")), 12.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1' AND {BranchID} = ?"),
                       {store2_}),
                 1);
    }

    // A line whose item is gone from the item file changes no item, posted
    // or reopened.
    void lineWithoutItem()
    {
        const qint64 id = plainReturn();
        // The return was inserted with one line, so the update without a condition reaches just
        // that line.
        f_->exec(QStringLiteral("UPDATE {Sales_Detial_Return} SET {barcode} = 'GONE'"));
        const QStringList items = snapshot({QStringLiteral("Stock")});
        // Posting is called directly, without the confirmation and the entry checks of
        // SalesReturn::save().
        SalesReturnPosting posting(db(), prompter());
        // The missing item does not stop the posting, and reopening succeeds as well; the item
        // file is just left alone both times.
        QCOMPARE(posting.post(id), ReturnPostResult::Done);
        QCOMPARE(snapshot({QStringLiteral("Stock")}), items);
        QCOMPARE(posting.reopen(id), ReturnPostResult::Done);
        QCOMPARE(snapshot({QStringLiteral("Stock")}), items);
    }

    void saveRefusals()
    {
        // Nothing on it.
        ret_->newReturn();
        prompter().clear();
        QCOMPARE(ret_->save(), ReturnPostResult::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"You not enter any item "});

        const qint64 id = enterReturn(Entry{});
        // Covers the posting tables alone, because the cancelled save further down does change the
        // return's header.
        const QStringList before = snapshot(postingTables());
        // Without the right to post sales returns: said as posting an
        // invoice says it, nothing asked, nothing written.
        f_->setRight(QStringLiteral("PostSReturn"), false);
        // Here the return's own tables are included: a user without the right is turned away
        // before even the payment is written.
        const QStringList entered = snapshot(postingTables() + returnTables());
        prompter().clear();
        QCOMPARE(ret_->save(), ReturnPostResult::Refused);
        QCOMPARE(prompter().messages(), (QList<ScriptedPrompter::Message>{
                                            {ScriptedPrompter::Kind::Info, QStringLiteral("Sorry you cannot  Save Sales Return")}}));
        QCOMPARE(snapshot(postingTables() + returnTables()), entered);
        f_->setRight(QStringLiteral("PostSReturn"), true);

        // Not confirmed: the payment is set, nothing posted.
        prompter().clear();
        prompter().queueAnswer(false);
        QCOMPARE(ret_->save(), ReturnPostResult::Cancelled);
        // The payment is written before the question is asked, so it stays in the header when the
        // answer is no, while the return remains unposted.
        QCOMPARE(head(QStringLiteral("paid"), id).toDouble(), 145.0);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(snapshot(postingTables()), before);

        // A default account missing: said in words, nothing written.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {VatPurAcc} = NULL"));
        prompter().clear();
        // The account was removed by SQL and the AccountsSetup dataset was not refreshed here;
        // save() notices the gap all the same.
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
        // Put in beforehand so that the posting changes a row instead of adding one. A row added
        // by the posting would have no counterpart in the snapshot taken before it.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store2_}, {QStringLiteral("Barcode"), QStringLiteral("P1")},
                                                       {QStringLiteral("Qty"), 0.0}});
        // A credit return to a customer is used, so his totals in AccountsList also have to come
        // back to their old values.
        const qint64 id = enterReturn(Entry{1, true});
        // Columns left out of the comparison: rows written by a second posting need not get the
        // same line numbers, and the date in the store row is not expected to return to its old
        // value.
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
        // A return that is not posted is recognised before the question, just as save() does with
        // one that is posted.
        QCOMPARE(ret_->reopen(), ReturnPostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());

        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QCOMPARE(snapshot(postingTables(), without), posted);
        // Queued after save(), which asks a question of its own and would use up the answer.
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
        // Plays the later sale and then puts the same number in stock under a different item.
        // Reopening therefore has to match on barcode and number together; the number alone would
        // remove A1's row.
        f_->exec(QStringLiteral("DELETE FROM {StockSub} WHERE {ProductId} = 'SN-1'"));
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                   {QStringLiteral("ProductId"), QStringLiteral("SN-1")}});
        QCOMPARE(ret_->reopen(), ReturnPostResult::Done);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = 'SN-1' AND {barcode} = 'A1'")), 1);
        // The store's own serial row was not touched by the sale played above, so reopening finds
        // it and takes it out.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1'")), 0);
    }

    // ------------------------------------------------------------ printing

    // The credit note in the workstation's layout: A5 for layout 6, A4
    // for every other.
    void creditNote_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("golden");
        QTest::newRow("A4") << 0 << "credit-note-a4.txt";
        // Layout 2 shares the A4 golden file, which shows that 6 is picked out and other numbers
        // fall back to A4.
        QTest::newRow("A4 for another layout") << 2 << "credit-note-a4.txt";
        QTest::newRow("A5 for layout 6") << 6 << "credit-note-a5.txt";
    }

    void creditNote()
    {
        QFETCH(int, layout);
        QFETCH(QString, golden);
        setStation(*f_, {{QStringLiteral("SalesInvoiceType"), layout}});
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")},
                        {QStringLiteral("address1"), QStringLiteral("4 Harbour Road")},
                        {QStringLiteral("phone"), QStringLiteral("04 555 1000")},
                        {QStringLiteral("mobile"), QStringLiteral("050 555 2000")},
                        {QStringLiteral("fax"), QStringLiteral("04 555 1001")},
                        {QStringLiteral("email"), QStringLiteral("shop@example.com")},
                        {QStringLiteral("TrnNumber"), QStringLiteral("100200300")}});
        // Read again after the company data was set, because the amount in words starts with the
        // first currency's name from this dataset.
        dm().CurrencyList.refresh();
        enterReturn(Entry{1, true});
        // Address and phone are entered after enterReturn(), since choosing the customer in there
        // fills both from his account.
        ret_->storeHeaderText(QStringLiteral("address"), QStringLiteral("Dock 4"));
        ret_->storeHeaderText(QStringLiteral("phone"), QStringLiteral("555"));
        ret_->storeHeaderText(QStringLiteral("SalesInvNo"), QStringLiteral("31"));
        // A fixed date keeps the printed text the same from day to day, as the comparison with the
        // golden file needs.
        QVERIFY(ret_->setDate(QDate(2026, 3, 14)));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        // Only a posted return prints.
        QCOMPARE(printSalesReturn(dm(), InvoiceOutput::Pdf, pdf), InvoicePrintResult::Nothing);
        QVERIFY(!QFile::exists(pdf));
        QCOMPARE(ret_->save(), ReturnPostResult::Done);
        QCOMPARE(printSalesReturn(dm(), InvoiceOutput::Pdf, pdf), InvoicePrintResult::Saved);
        // The comparison is made on the text taken out of the PDF, not on the bytes of the file.
        const QString text = pdfText(pdf);
        compareGolden(QStringLiteral(STORVANE_COUNTER_GOLDEN_DIR), golden, text);
        // The words of the net amount after the first currency's name.
        QVERIFY(text.contains(QStringLiteral("EUR ONE HUNDRED FOURTY FIVE")));
    }

    // ------------------------------------------------------------ all or nothing

    void failureLeavesEverythingAsBefore()
    {
        const qint64 id = enterReturn(Entry{1, true});
        SalesReturnPosting posting(db(), prompter());
        const QStringList tables = postingTables() + returnTables();
        // The callback reports whether a run ended in Failed. The checks after it find the return
        // posted, so the series of failing runs ends with one that goes through. The least number
        // of writes adds up as 2 for flag and user, 2 items, 2 store rows, 2 serial rows, 1
        // customer and 5 journal rows, which is 14.
        const int postWrites = failEveryWrite(db(), tables, [&] { return posting.post(id) == ReturnPostResult::Failed; });
        // Flag, user, two items, a store row and a new one, two serial rows,
        // the customer and five journal rows.
        QVERIFY2(postWrites >= 14, qPrintable(QString::number(postWrites)));
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 1);
        QCOMPARE(journal(id).size(), 5);
        // 10 + 2 = 12 means that the quantity was added once; a failed run that left its change
        // behind would have made it larger.
        QCOMPARE(itemQty(QStringLiteral("A1")), 12.0);

        // Starts from the posted return that the first series left, and must in the same way end
        // with a single complete reopening.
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
        // A second connection to the same database, with its own prompter, stands for the other
        // workstation.
        auto other = f_->database().connect();
        ScriptedPrompter otherPrompter;
        SalesReturnPosting here(db(), prompter());
        SalesReturnPosting there(*other, otherPrompter);
        QCOMPARE(here.post(id), ReturnPostResult::Done);
        // The posted flag is read from the database, so the second posting stops although its own
        // object has not posted anything.
        QCOMPARE(there.post(id), ReturnPostResult::Stopped);
        QCOMPARE(itemQty(QStringLiteral("A1")), 11.0);
        QCOMPARE(journal(id).size(), 5);
        // The return is reopened by the workstation that did not post it: all that is needed for
        // this is in the tables and not in the posting object.
        QCOMPARE(there.reopen(id), ReturnPostResult::Done);
        QCOMPARE(here.reopen(id), ReturnPostResult::Stopped);
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
        QVERIFY(otherPrompter.messages().isEmpty());
    }

    // Two processes post returns of the same item at once: no quantity lost.
    void twoProcesses()
    {
        // 25 returns for each of two workers makes 50 returns of one A1 each.
        const int perProcess = 25;
        QList<qint64> returns;
        for (int i = 0; i < 2 * perProcess; ++i)
            returns << plainReturn();
        QList<QProcess*> workers;
        // Each worker gets a first and a last id and posts everything between them: returns 0 to
        // 24 for the first and 25 to 49 for the second. This relies on the inserts above having
        // been given consecutive ids. Both are started before either is waited for, so that they
        // overlap.
        for (int w = 0; w < 2; ++w)
            workers << startWorker(returns[w * perProcess], returns[(w + 1) * perProcess - 1]);
        for (QProcess* proc : std::as_const(workers)) {
            QVERIFY(proc->waitForFinished(300000));
            QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
            // Read before the exit code is checked, so that a failing worker's own messages appear
            // in the test output.
            const QByteArray messages = proc->readAllStandardError();
            QVERIFY2(proc->exitCode() == 0, messages.constData());
        }
        // 10 + 2 x 25 = 60. If one process wrote back a quantity it had read before the other's
        // change, the sum would come out lower.
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0 + 2 * perProcess);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), 10.0 + 2 * perProcess);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {Barcode} = 'A1'")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main_Return} WHERE {Save1} = 1")), 2 * perProcess);
        // Five journal rows for each return, 5 x 50 = 250, so none was posted twice or in part.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SR'")), 5 * 2 * perProcess);
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection}")), 0.0);
    }
};

// Run as another workstation: posts a range of returns on its own
// connection (to the SQLite file when no host is given) and exits with the
// number that did not post.
static int returnWorker(const QStringList& args)
{
    // Index 0 is the program and 1 the flag; 2 to 7 are host, port, user, database, first id and
    // last id. The user id at 8 may be left out. The codes 100 and 101 lie above the 25 failures
    // that a worker started by twoProcesses() can report.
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
    // The session is a static state of each process, so the worker has to set its own user before
    // it posts.
    Session::setUser(args.value(8, QStringLiteral("1")).toLongLong(), QStringLiteral("Admin 2"));
    ScriptedPrompter prompter;
    // Counts the returns that did not end in Done and becomes the exit code, so 0 means that the
    // whole range was posted.
    int failed = 0;
    for (qint64 id = args[6].toLongLong(); id <= args[7].toLongLong(); ++id) {
        if (SalesReturnPosting(c, prompter).post(id) != ReturnPostResult::Done) {
            ++failed;
            for (const auto& m : prompter.messages())
                std::fprintf(stderr, "return %lld: %s\n", id, qPrintable(m.text));
            // One prompter serves all the returns, so it is emptied after a report to keep these
            // messages from being printed again for the next failure.
            prompter.clear();
        }
    }
    return failed;
}

int main(int argc, char** argv)
{
    // Checked before the test application is built: a worker needs just a core application, and
    // its arguments must not reach QTest, which would not know them.
    if (argc > 1 && qstrcmp(argv[1], "--return-worker") == 0) {
        QCoreApplication app(argc, argv);
        return returnWorker(app.arguments());
    }
    STORVANE_TEST_APP app(argc, argv);
    int status = 0;
    for (const QString& backend : testBackends()) {
        TestSalesReturn test(backend);
        // The results are combined with "or", so a failure on one backend is kept when the next
        // one passes.
        status |= execTest(test, argc, argv);
    }
    return status;
}

#include "tst_salesreturn.moc"
