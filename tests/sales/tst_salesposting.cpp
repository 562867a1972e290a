/*
 * Takes invoices through saveSalesInvoice or SalesPosting and compares journal, stock, serial
 * numbers and header with figures worked out by hand. init() builds new books before each data
 * row, enter() or plainInvoice() stores an open invoice, and small SQL helpers read the outcome
 * back. Simultaneous work is tried with a second connection in this process and with copies of
 * this program, which main() turns into posting workers when the first argument asks for it. The
 * failure tests let one write after another fail until an attempt meets no failure.
 */
#include "datamodule.h"
#include "fieldtype.h"
#include "maintenance.h"
#include "rights.h"
#include "salesfixture.h"
#include "salesposting.h"
#include "salesunposting.h"
#include "session.h"
#include "testdb.h"

#include <QProcess>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

namespace {

// Items (cost 60, VAT 5 unless named otherwise): "A1" 10 in stock and 10 in
// store 1, "S5" 5 in stock, "S2" 2 in stock, "Z0" zero-rated with 10 in
// stock. An account line books 300 of services with VAT 5.

// Switches of a save check case.
struct Setup {
    // The defaults describe a user and company that let a sound invoice through, so a row names
    // only the switch it turns.
    bool postsales = true;
    bool salesmanMsg = false;
    // Zero means that no customer row with a limit is stored at all, not that a limit of zero is.
    double creditLimit = 0;
};

} // namespace

// addColumn and QFETCH need the type known to Qt's meta-type system. The macro specialises a Qt
// template, so it has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Setup)

class TestSalesPosting : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    // Qty is the stock the taxed book sells from, Qty2 that of the tax-free book. The cost of 60
    // and the unit 4 come back in the expected figures: the recomputation copies both from the
    // item to the invoice line, so changing them here changes many results below.
    qint64 addItem(const QString& barcode, double vat, double qty, double qty2 = 0)
    {
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_id"), 77},
                                                       {QStringLiteral("Unit_Prince"), 60.0},
                                                       {QStringLiteral("VAT"), vat},
                                                       {QStringLiteral("Sales_Price"), 150.0},
                                                       {QStringLiteral("Unit_Id"), 4},
                                                       {QStringLiteral("Qty"), qty},
                                                       {QStringLiteral("Qty2"), qty2}});
    }

    double itemQty(const QString& barcode, const QString& column = QStringLiteral("Qty"))
    {
        return number(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Barcode} = ?").arg(column), {barcode});
    }
    // Returns a QVariant rather than a number so that a store without a row for the item can be
    // told from a store that holds 0.
    QVariant storeQty(qint64 store, const QString& barcode, const QString& column = QStringLiteral("Qty"))
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ?").arg(column),
                          {store, barcode});
    }

    // The whole way of the screen: checks, recomputation of the lines, the question, then the
    // posting. Tests that call SalesPosting directly skip the recomputation and the question. The
    // prompter's default answer decides whether this goes on to post or ends as Cancelled.
    SalesSaveOutcome save(qint64 invoice, bool taxFree = false)
    {
        return saveSalesInvoice(dm(), bookOf(taxFree), invoice, prompter());
    }

    // The invoice's journal rows in the order written: role, side, amount
    // and description ("#N" stands for the invoice number).
    QStringList journal(qint64 invoice, const QString& type = QStringLiteral("SI"))
    {
        // acc_ leads from role to account id; it is turned round here so that a row reads as
        // "Sales" or "Counter". An account outside acc_ prints as "?", which then fails the
        // comparison with the expected rows.
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Description} FROM {Transection} "
                                     "WHERE {Refno} = ? AND {Tran_Type} = ? ORDER BY {Lineno}")),
                                 {invoice, type});
        QStringList rows;
        while (q.next()) {
            // A row counts as a debit when DR is not NULL, even if it were 0. The expected rows
            // therefore also demand that a credit leaves DR empty instead of writing a zero.
            const bool debit = !q.value(1).isNull();
            // Twelve significant digits drop binary rounding noise, so an amount of 189.5 prints
            // just like that and can be compared as text.
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(role.value(q.value(0).toLongLong(), QStringLiteral("?")), debit ? QStringLiteral("DR") : QStringLiteral("CR"),
                             QString::number((debit ? q.value(1) : q.value(2)).toDouble(), 'g', 12),
                             q.value(3).toString().replace(QStringLiteral("# ") + QString::number(invoice), QStringLiteral("# #N")));
        }
        // Ends the read once the rows are copied. On SQLite a select left active can keep its lock
        // and hold up a later write from another connection.
        q.finish();
        return rows;
    }

    // SUM over no rows gives NULL; COALESCE turns that into 0, so an invoice without rows on this
    // side still yields a number. The side is a column name and cannot be bound, so it goes into
    // the text.
    double journalSum(qint64 invoice, const QString& side, const QString& type = QStringLiteral("SI"))
    {
        return number(QStringLiteral("SELECT COALESCE(SUM({%1}), 0) FROM {Transection} WHERE {Refno} = ? AND {Tran_Type} = ?").arg(side),
                      {invoice, type});
    }

    // The tables a posting touches besides the invoice itself. The invoice's own two are kept
    // apart because the recomputation stores its result there before a later check may refuse,
    // while these must stay unchanged on a refusal.
    static QStringList postingTables()
    {
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                QStringLiteral("BranchStockSub"), QStringLiteral("Transection"), QStringLiteral("AccountsList")};
    }
    static QStringList invoiceTables(bool taxFree) { return {headerTable(taxFree), lineTable(taxFree)}; }

    // A number sold on the invoice's first line.
    qint64 addSerial(qint64 invoice, const QString& number, bool taxFree = false)
    {
        // Declaring this name hides the overload of the base class that takes a line id, so tests
        // that choose the line themselves have to write SalesBookTest::addSerial.
        return SalesBookTest::addSerial(invoice, firstLine(invoice, taxFree), number, taxFree);
    }

    int serialsInStock(const QString& serial)
    {
        // A number in stock has a row in the item table and another in the store table, so it
        // counts as 2 and a sold one as 0. A result of 1 would mean that the two tables disagree.
        return int(number(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = ?"), {serial})
                   + number(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = ?"), {serial}));
    }

    // 1 once the invoice is posted, 0 while it is open; a NULL flag reads as 0 as well.
    int savedFlag(qint64 invoice, bool taxFree = false) { return headerValue(invoice, QStringLiteral("Save1"), taxFree).toInt(); }

    // A checked cash invoice of `qty` units of "A1" at 100 (VAT 5), written
    // as the screen leaves it for the posting; `also` adds a line of it.
    qint64 plainInvoice(double qty, const QString& also = {})
    {
        // The amounts are written as already recomputed, since the workers post without
        // recomputing. For one unit: 100 plus VAT 5 gives a net of 105, the cost is 60 and the
        // profit 105 - 60 = 45. For 50 units the amount is 5000 and the net 5250. Net, paid, VAT
        // and cost have to agree, or the journal sums checked by the tests no longer balance.
        const double amount = 100 * qty;
        const qint64 id = f_->insertRow(QStringLiteral("Sales_Main"),
                                        {{QStringLiteral("Date"), QDateTime::currentDateTime()}, {QStringLiteral("Save1"), 0},
                                         {QStringLiteral("Cash"), 0}, {QStringLiteral("Costumer_Id"), 0},
                                         {QStringLiteral("Costumer_Name"), QStringLiteral("Cash Customer")},
                                         {QStringLiteral("AccNo"), acc_["Counter"]}, {QStringLiteral("Net_Amount"), amount * 1.05},
                                         {QStringLiteral("Paid"), amount * 1.05}, {QStringLiteral("Salestext"), amount * 0.05},
                                         {QStringLiteral("Total_Cost"), 60.0 * qty}, {QStringLiteral("OrdAmount"), 0.0}});
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), id}, {QStringLiteral("barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), qty}, {QStringLiteral("Unit_Prince"), 100.0},
                                                       {QStringLiteral("T_Prince"), amount}, {QStringLiteral("profit"), 45.0 * qty},
                                                       {QStringLiteral("sotreid"), store1_}});
        // The second line carries a quantity but no price or cost, so the header amounts above
        // still hold. It is there to make the posting touch the stock of two items.
        if (!also.isEmpty())
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), id}, {QStringLiteral("barcode"), also},
                                                           {QStringLiteral("Qty"), 1.0}, {QStringLiteral("sotreid"), store1_}});
        return id;
    }

    // Another workstation posting the invoices first to last, as the user
    // logged in here; its messages come on its error channel.
    QProcess* startWorker(qint64 first, qint64 last)
    {
        // The order of these arguments is the one postingWorker() reads by position: host at 2,
        // port, user, database, first and last invoice, and the user id at 8. The worker walks
        // through all numbers from first to last, so a caller passing a range relies on its
        // invoices having been stored one after the other. An empty host makes the worker open a
        // SQLite file.
        const ConnectionParams& p = f_->database().params();
        auto* proc = new QProcess(this);
        proc->start(QCoreApplication::applicationFilePath(),
                    {QStringLiteral("--posting-worker"), p.host, QString::number(p.port), p.user, p.database,
                     QString::number(first), QString::number(last), QString::number(Session::userId())});
        return proc;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        // Has to come first: the rows below go through f_ and use store1_, and cleanup() drops f_
        // after each test.
        setUpBooks();
        store2_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        addItem(QStringLiteral("A1"), 5, 10, 10);
        addItem(QStringLiteral("S5"), 5, 5);
        addItem(QStringLiteral("S2"), 5, 2);
        addItem(QStringLiteral("Z0"), 0, 10);
        // Of the rows added here, this is the only one for a store. A sale of "A1" from the second
        // store thus finds no row to reduce. The shelf is what the recomputation should copy to
        // the invoice line.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0}, {QStringLiteral("Qty2"), 10.0},
                                                       {QStringLiteral("location"), QStringLiteral("SHELF 3")}});
        // Both rights are taken away so that selling beyond the stock and selling below cost are
        // refused; a test that needs more freedom grants the right itself.
        f_->setRight(QStringLiteral("Salesnostock"), false);
        f_->setRight(QStringLiteral("salesbelowcost"), false);
        dm().Sales_MainNT.open();
        dm().Sales_DetailsNT.open();
    }

    void cleanup() { f_.reset(); }

    // ------------------------------------------------------------ checks

    void saveChecks_data()
    {
        QTest::addColumn<Inv>("inv");
        QTest::addColumn<Setup>("setup");
        QTest::addColumn<QString>("message");      // empty: the invoice posts
        // True for the stock, price and credit limit checks, which work on recomputed lines, and
        // for the invoice that posts. The account, empty invoice, right, salesman and store checks
        // come earlier and leave the stored lines as they were.
        QTest::addColumn<bool>("linesRecomputed");  // the refusal comes after the recomputation

        const QList<Ln> one{{"A1", 2}};
        // Cash 1 means credit, but without a customer the invoice still has the counter account,
        // and a credit sale needs an account to charge.
        QTest::newRow("credit invoice still on counter cash") << Inv{.cash = 1, .lines = one} << Setup{}
                                                              << "Please Select the Cridet Custoerm Account" << false;
        QTest::newRow("empty invoice") << Inv{} << Setup{} << "Cannot Save Empty Invoice" << false;
        QTest::newRow("empty comes before the right") << Inv{} << Setup{.postsales = false} << "Cannot Save Empty Invoice" << false;
        // A refusal for a missing right names the right on its own line.
        const QString noStock = Rights::refusal("No more quntity available in stock ", "Salesnostock");
        QTest::newRow("no right to post") << Inv{.lines = one} << Setup{.postsales = false}
                                          << Rights::refusal("Sorry you cannot  Save Sales Invoice", "Postsales") << false;
        QTest::newRow("salesman required") << Inv{.lines = one} << Setup{.salesmanMsg = true} << "Please Spacify Salesman" << false;
        // A line lists barcode, quantity, price, free quantity and store. Store 0 is none chosen;
        // it sits on the second line, so checking the first alone would miss it.
        QTest::newRow("line without store") << Inv{.lines = {{"A1", 1}, {"A1", 1, 100, 0, 0}}} << Setup{}
                                            << "Please Select Store " << false;
        // Each line alone fits into the 5 in stock, together they need 6: the check has to add up
        // the lines of one item.
        QTest::newRow("3 + 3 against 5") << Inv{.lines = {{"S5", 3}, {"S5", 3}}} << Setup{} << noStock << true;
        // Free units leave the stock as well: 2 + 1 = 3 against 2.
        QTest::newRow("2 plus 1 free against 2") << Inv{.lines = {{"S2", 2, 100, 1}}} << Setup{} << noStock << true;
        // The boundary of the same check: selling exactly what is there is allowed and leaves 0.
        QTest::newRow("2 against 2") << Inv{.lines = {{"S2", 2}}} << Setup{} << "" << true;
        // 59 is just under the cost of 60, and again only the second line is at fault.
        QTest::newRow("below cost") << Inv{.lines = {{"A1", 1}, {"A1", 1, 59}}} << Setup{}
                                    << Rights::refusal("There is pricess which is below cost", "salesbelowcost") << true;
        // Both rules are broken, 6 against 5 in stock and 59 against a cost of 60, and the stock
        // message alone is expected.
        QTest::newRow("stock before price") << Inv{.lines = {{"S5", 6, 59}}} << Setup{} << noStock << true;
        // Two units at 100 plus 5 percent VAT make 210, against a limit of 100.
        QTest::newRow("credit limit") << Inv{.cash = 1, .customer = true, .lines = one} << Setup{.creditLimit = 100}
                                      << "Cannot sale to this customer due to Balance limetation" << true;
    }

    void saveChecks()
    {
        QFETCH(Inv, inv);
        QFETCH(Setup, setup);
        QFETCH(QString, message);
        QFETCH(bool, linesRecomputed);
        f_->setRight(QStringLiteral("Postsales"), setup.postsales);
        f_->setCompany({{QStringLiteral("salesmanmsg"), setup.salesmanMsg}});
        // A limit row is stored only when the case sets one, so the other cases run with a
        // customer that has none.
        if (setup.creditLimit != 0)
            f_->insertRow(QStringLiteral("Costumers"), {{QStringLiteral("costumer_id"), customerId_},
                                                        {QStringLiteral("balancelimet"), setup.creditLimit}});
        const qint64 invoice = enter(inv);
        const QStringList before = snapshot(postingTables());
        // Kept separately from the other tables because the two answer different questions:
        // whether anything was posted, and whether the recomputation was stored.
        const QStringList invoiceBefore = snapshot(invoiceTables(false));
        prompter().clear();

        const SalesSaveOutcome out = save(invoice);

        if (message.isEmpty()) {
            QCOMPARE(out.result, SalesPostResult::Posted);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
            return;
        }
        QCOMPARE(out.result, SalesPostResult::Refused);
        // Exactly one message is allowed, so a save that went on to a further check after the
        // first refusal would fail here.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{message});
        QCOMPARE(snapshot(postingTables()), before);
        QCOMPARE(savedFlag(invoice), 0);
        // A refusal after the recomputation keeps it stored.
        QCOMPARE(snapshot(invoiceTables(false)) != invoiceBefore, linesRecomputed);
    }

    // ------------------------------------------------------------ posting

    void postedInvoice_data()
    {
        QTest::addColumn<Inv>("inv");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("stockQty");   // A1 after posting (10 before)
        QTest::addColumn<double>("store1Qty");  // A1 in store 1 (10 before)
        QTest::addColumn<QVariant>("store2Qty");
        QTest::addColumn<double>("customerCr");  // 1000 before
        QTest::addColumn<double>("customerDr");  // 400 before
        // The sum of the line profits, each with its VAT: 210 - 120 = 90 for two units of "A1".
        // The extra discount of an invoice does not lower it, as the last row shows: 200 - 120 =
        // 80 in spite of a discount of 10.
        QTest::addColumn<double>("profit");

        // Two units at a cost of 60 give 120, and 5 percent of 200 gives 10. The rows are compared
        // in the order written, so this list also fixes that cost, inventory and VAT follow the
        // sales and payment rows.
        const QStringList costAndVat{"Cost DR 120 Cash Customer", "Inventory CR 120 Cash Customer", "Vat CR 10 Cash Customer"};
        QTest::newRow("cash, one line")
            << Inv{.lines = {{"A1", 2}}}
            << QStringList{"Sales CR 200 Cash Customer", "Counter DR 210 Cash Customer"} + costAndVat
            << 8.0 << 8.0 << QVariant() << 1000.0 << 400.0 << 90.0;
        // Three units leave the item (10 to 7) but two leave the store (10 to 8), and the cost
        // stays at 120, so the free unit adds none to the entry.
        QTest::newRow("free quantity leaves the item, not the store")
            << Inv{.lines = {{"A1", 2, 100, 1}}}
            << QStringList{"Sales CR 200 Cash Customer", "Counter DR 210 Cash Customer"} + costAndVat
            << 7.0 << 8.0 << QVariant() << 1000.0 << 400.0 << 90.0;
        // The new row starts from nothing and goes to -2, while store 1 keeps its 10. An empty
        // QVariant in the other cases means that store 2 still has no row.
        QTest::newRow("a store without a row gets one")
            << Inv{.lines = {{"A1", 2, 100, 0, 2}}}
            << QStringList{"Sales CR 200 Cash Customer", "Counter DR 210 Cash Customer"} + costAndVat
            << 8.0 << 10.0 << QVariant(-2.0) << 1000.0 << 400.0 << 90.0;
        // The journal debits the customer with 210, yet on the account it is the cr column that
        // grows, from 1000 to 1210, while dr stays at 400.
        QTest::newRow("credit customer")
            << Inv{.cash = 1, .customer = true, .lines = {{"A1", 2}}}
            << QStringList{"Customer DR 210 Sales Invoice Remark", "Sales CR 200 Customer One", "Cost DR 120 Customer One",
                           "Inventory CR 120 Customer One", "Vat CR 10 Customer One"}
            << 8.0 << 8.0 << QVariant() << 1210.0 << 400.0 << 90.0;
        // The sale and its payment both pass over the customer's account: cr goes to 1210 and dr
        // to 610, so the difference stays the same. The journal has the counter row only and none
        // for the customer.
        QTest::newRow("named customer pays cash")
            << Inv{.customer = true, .lines = {{"A1", 2}}}
            << QStringList{"Sales CR 200 Customer One", "Counter DR 210 Customer One", "Cost DR 120 Customer One",
                           "Inventory CR 120 Customer One", "Vat CR 10 Customer One"}
            << 8.0 << 8.0 << QVariant() << 1210.0 << 610.0 << 90.0;
        QTest::newRow("card")
            << Inv{.cash = 2, .lines = {{"A1", 2}}}
            << QStringList{"Sales CR 200 Cash Customer", "Card DR 210 Cash Customer"} + costAndVat
            << 8.0 << 8.0 << QVariant() << 1000.0 << 400.0 << 90.0;
        // The advance covers 50 of the 210, so the counter gets 160. The order number in its
        // description is the invoice's demandId.
        QTest::newRow("advance from a quotation")
            << Inv{.ordAmount = 50, .demandId = 7, .lines = {{"A1", 2}}}
            << QStringList{"Sales CR 200 Cash Customer", "Advance DR 50 Cash Customer", "Counter DR 160 Cash Customer Order # 7"}
                   + costAndVat
            << 8.0 << 8.0 << QVariant() << 1000.0 << 400.0 << 90.0;
        // Service 300 + VAT 15, item 200 + VAT 10; the cost rows carry the
        // item's cost alone; profit 90 + 315 (line profits with VAT).
        QTest::newRow("service line beside an item line")
            << Inv{.lines = {{"A1", 2}, {Service, 1, 300}}}
            << QStringList{"Service CR 300 Sales Invoice # #N", "Sales CR 200 Cash Customer", "Counter DR 525 Cash Customer",
                           "Cost DR 120 Cash Customer", "Inventory CR 120 Cash Customer", "Vat CR 25 Cash Customer"}
            << 8.0 << 8.0 << QVariant() << 1000.0 << 400.0 << 405.0;
        // VAT 0 - 10 x 5 / 100 = -0.5; net 200 - 10 - 0.5 = 189.5; the sales
        // row is 189.5 + 0.5, the negative VAT a debit.
        QTest::newRow("negative VAT from the extra discount")
            << Inv{.otherDiscount = 10, .lines = {{"Z0", 2}}}
            << QStringList{"Sales CR 190 Cash Customer", "Counter DR 189.5 Cash Customer", "Cost DR 120 Cash Customer",
                           "Inventory CR 120 Cash Customer", "Vat DR 0.5 Cash Customer"}
            << 10.0 << 10.0 << QVariant() << 1000.0 << 400.0 << 80.0;
    }

    void postedInvoice()
    {
        QFETCH(Inv, inv);
        QFETCH(QStringList, rows);
        QFETCH(double, stockQty);
        QFETCH(double, store1Qty);
        QFETCH(QVariant, store2Qty);
        QFETCH(double, customerCr);
        QFETCH(double, customerDr);
        QFETCH(double, profit);
        const qint64 invoice = enter(inv);
        prompter().clear();

        const SalesSaveOutcome out = save(invoice);

        QCOMPARE(out.result, SalesPostResult::Posted);
        // The prompter says yes to both questions, and this is the answer to the second one handed
        // back to the caller.
        QVERIFY(out.print);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm),
                 (QStringList{"Are you Sure to Save Invoice", "Print Invoice"}));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
        QCOMPARE(journal(invoice), rows);
        // Checked apart from the rows above, so that expected rows which do not balance themselves
        // would be caught too.
        QCOMPARE(journalSum(invoice, QStringLiteral("DR")), journalSum(invoice, QStringLiteral("CR")));
        QCOMPARE(itemQty(QStringLiteral("A1")), stockQty);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), store1Qty);
        // An absent store row has to stay an empty QVariant here; turned into a double it would
        // read as 0 and pass for a store with no units left.
        QCOMPARE(storeQty(store2_, QStringLiteral("A1")), store2Qty.isNull() ? QVariant() : QVariant(store2Qty.toDouble()));
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), customerCr);
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), customerDr);
        QCOMPARE(savedFlag(invoice), 1);
        QCOMPARE(number(QStringLiteral("SELECT {profit} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice}), profit);

        // Every row: the invoice's date, number, TRN and the posting user,
        // and the chart position of its account.
        const QVariant date = f_->scalar(QStringLiteral("SELECT {Date} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice});
        // Counts only rows that meet all the conditions, so one wrong field in one row makes the
        // count smaller than the number of expected rows. The date is the one read back from the
        // header, which spares the test any difference between the value entered and the value the
        // database stores.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} t JOIN {Sub_Accounts} a ON a.{Lineno} = t.{Sub_Account} "
                                       "WHERE t.{Refno} = ? AND t.{Tran_Type} = 'SI' AND t.{TRN} = 'TRN-1' AND t.{Date} = ? "
                                       "AND t.{userid} = ? AND t.{username} = 'Admin 1' AND t.{Main_Account} = a.{mainaccountid} "
                                       "AND t.{Account_Type} = a.{mainaccountytpe} AND t.{DrCr} = a.{drcr}"),
                        {invoice, date, Session::userId()}),
                 double(rows.size()));
        // These fields come from the customer, so they are checked whenever the invoice names one,
        // paid in cash or not.
        if (inv.customer) {
            QCOMPARE(f_->scalar(QStringLiteral("SELECT {CurrencyName} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice}).toString(),
                     QStringLiteral("EUR"));
            QCOMPARE(number(QStringLiteral("SELECT {CurrencyRate} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice}), 4.0);
            QCOMPARE(number(QStringLiteral("SELECT {pbalance} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice}), 33.0);
        }

        // F2 on the posted invoice does nothing.
        prompter().clear();
        // Taken after the first posting, so a second one would show as doubled rows or stock taken
        // twice. Not even the question may appear, hence the empty message list.
        const QStringList after = snapshot(postingTables());
        QCOMPARE(save(invoice).result, SalesPostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(snapshot(postingTables()), after);
    }

    // Behind "Are you Sure to Save Invoice" the screen shows the recomputed
    // invoice; once it is posted, the stock after the sale and the amounts in
    // the currency the posting took from the customer.
    void screenShowsThePostedInvoice()
    {
        const qint64 invoice = enter(Inv{.customer = true, .lines = {{"A1", 2}}});
        Dataset& header = dm().Sales_Main;
        Dataset& lines = dm().Sales_Details;
        // Runs the callback before the answer is given, so what it reads is what the user would
        // see while the question stands on the screen.
        class Showing : public ScriptedPrompter {
        public:
            std::function<void()> shown;
            bool confirm(const QString& text) override
            {
                shown();
                return ScriptedPrompter::confirm(text);
            }
        } showing;
        // One entry per question. At the first the invoice is open, the stock is 10 and the
        // currency amount still 0. At the second the flag is 1, the stock 10 - 2 = 8, and the net
        // of 210 at the customer's rate of 4 gives 840.
        QList<QVariantList> seen;
        showing.shown = [&] {
            seen << QVariantList{header.field(QStringLiteral("Save1")).value(), lines.field(QStringLiteral("QtyStock")).value(),
                                 lines.field(QStringLiteral("Netamount2")).value()};
        };

        QCOMPARE(saveSalesInvoice(dm(), SalesBook::Taxed, invoice, showing).result, SalesPostResult::Posted);

        // The question, then "Print Invoice" after the posting.
        QCOMPARE(seen, (QList<QVariantList>{{0, 10.0, 0.0}, {1, 8.0, 840.0}}));
    }

    // Whatever the payment kind and advance, the debits are the net amount
    // and equal the credits.
    void advancesBalance_data()
    {
        // Each payment kind is crossed with no advance, one below a single unit of currency and a
        // larger one, which makes nine rows.
        QTest::addColumn<int>("cash");
        QTest::addColumn<double>("ordAmount");
        for (int cash : {0, 1, 2})
            for (double ord : {0.0, 0.5, 50.0})
                QTest::addRow("%s, advance %g", cash == 0 ? "cash" : cash == 1 ? "credit" : "card", ord) << cash << ord;
    }

    void advancesBalance()
    {
        QFETCH(int, cash);
        QFETCH(double, ordAmount);
        // Only the credit rows name a customer: a credit invoice left on the counter account would
        // be refused before anything is posted.
        const qint64 invoice = enter(Inv{.cash = cash, .customer = cash == 1, .ordAmount = ordAmount, .demandId = 3, .lines = {{"A1", 2}}});
        QCOMPARE(save(invoice).result, SalesPostResult::Posted);
        // 210 net; the cost pair 120 on both sides.
        QCOMPARE(journalSum(invoice, QStringLiteral("DR")), 330.0);
        // On this side the 330 are sales 200, VAT 10 and inventory 120. On the other, the advance
        // and what remains to pay add up to the net of 210, next to the cost of 120.
        QCOMPARE(journalSum(invoice, QStringLiteral("CR")), 330.0);
        // The split is checked on the advance account itself, as the totals above would still
        // agree if the whole 210 had gone to the counter. With no advance the sum is 0.
        QCOMPARE(number(QStringLiteral("SELECT COALESCE(SUM({DR}), 0) FROM {Transection} WHERE {Refno} = ? AND {Sub_Account} = ?"),
                        {invoice, acc_["Advance"]}),
                 ordAmount);
    }

    // Lines stored with an old cost and a net without VAT (as from a
    // quotation) are recomputed by the line rule, each on its discounted
    // amount, with today's cost.
    void recomputationFollowsLineRule()
    {
        const qint64 invoice = enter(Inv{});
        // The first line has a discount in percent, the second a fixed amount, so both ways are
        // covered. The rows go straight into the table, past enter(), because that would already
        // store them as the line rule computes them.
        for (const auto& [qty, price, pct, amount] : {std::tuple{2.0, 100.0, 10.0, 0.0}, std::tuple{1.0, 80.0, 0.0, 8.0}})
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), invoice},
                                                           {QStringLiteral("barcode"), QStringLiteral("A1")},
                                                           {QStringLiteral("Qty"), qty},
                                                           {QStringLiteral("Unit_Prince"), price},
                                                           {QStringLiteral("disc%"), pct},
                                                           {QStringLiteral("discamount"), amount},
                                                           {QStringLiteral("p_price"), 50.0},
                                                           {QStringLiteral("Netamount"), qty * price - amount},
                                                           {QStringLiteral("sotreid"), store1_}});
        // The question comes after the recomputation is stored, so answering no leaves recomputed
        // lines on an invoice that is still open.
        prompter().setDefaultAnswer(false);
        QCOMPARE(save(invoice).result, SalesPostResult::Cancelled);

        // Reads one column of all lines in the order they were added. Rounding to six decimals
        // lets whole lists be compared without binary noise such as 75.60000000000001.
        auto lineValues = [this, invoice](const QString& column) {
            QList<double> out;
            QSqlQuery& q = db().exec(db().dialect().expandNames(
                                         QStringLiteral("SELECT {%1} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}")
                                             .arg(column)),
                                     {invoice});
            while (q.next())
                out << std::round(q.value(0).toDouble() * 1e6) / 1e6;
            q.finish();
            return out;
        };
        // Line one: 200 less 10 percent is 180, VAT 9, net 189. Line two: 80 less 8 is 72, VAT
        // 3.6, net 75.6.
        QCOMPARE(lineValues(QStringLiteral("salstext")), (QList<double>{9, 3.6}));
        QCOMPARE(lineValues(QStringLiteral("Netamount")), (QList<double>{189, 75.6}));
        QCOMPARE(lineValues(QStringLiteral("Total_Cost")), (QList<double>{120, 60}));
        // The stored cost of 50 gives way to the item's present 60, which also explains the line
        // costs of 120 and 60.
        QCOMPARE(lineValues(QStringLiteral("p_price")), (QList<double>{60, 60}));
        // The sale value is quantity times price before the discount.
        QCOMPARE(lineValues(QStringLiteral("Total_Sale")), (QList<double>{200, 80}));
        QCOMPARE(lineValues(QStringLiteral("units_id")), (QList<double>{4, 4}));
        auto head = [this, invoice](const char* column) {
            return number(QStringLiteral("SELECT {%1} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?").arg(QLatin1String(column)), {invoice});
        };
        // The header is the sum of the lines: 9 + 3.6 = 12.6 for the VAT, 189 + 75.6 = 264.6 for
        // the net and 120 + 60 = 180 for the cost.
        QCOMPARE(head("Salestext"), 12.6);
        QCOMPARE(head("Net_Amount"), 264.6);
        QCOMPARE(head("Total_Cost"), 180.0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {location} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}"), {invoice})
                     .toString(),
                 QStringLiteral("SHELF 3"));
        // Cancelled: nothing posted.
        QCOMPARE(savedFlag(invoice), 0);
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
    }

    // A line without price takes the customer's last price of its barcode
    // (lastsalesprice on): the earlier lines of the same invoice, recomputed
    // by the save and not yet written, are seen as recomputed. The first
    // line's stored price is stale (its price with VAT says 100).
    void lastPriceSeesTheLinesRecomputedBefore()
    {
        f_->setCompany({{QStringLiteral("lastsalesprice"), true}});
        const qint64 invoice = enter(Inv{});
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        // The first line's price with VAT wins over its stored price: 115 / 1.15 = 100, not 50.
        // The second line has neither price and has to look for the last one.
        for (const auto& [qty, price, withVat] : {std::tuple{1.0, 50.0, 115.0}, std::tuple{2.0, 0.0, 0.0}})
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), invoice},
                                                           {QStringLiteral("barcode"), QStringLiteral("12")},
                                                           {QStringLiteral("Qty"), qty},
                                                           {QStringLiteral("Unit_Prince"), price},
                                                           {QStringLiteral("PriceWithVAT"), withVat},
                                                           {QStringLiteral("VAT"), 15.0},
                                                           {QStringLiteral("AccountType"), 0},
                                                           {QStringLiteral("date"), today},
                                                           {QStringLiteral("sotreid"), store1_}});
        prompter().setDefaultAnswer(false);
        QCOMPARE(save(invoice).result, SalesPostResult::Cancelled);
        QList<double> prices, amounts;
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Unit_Prince}, {T_Prince} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}")),
                                 {invoice});
        while (q.next()) {
            prices << std::round(q.value(0).toDouble() * 1e6) / 1e6;
            amounts << std::round(q.value(1).toDouble() * 1e6) / 1e6;
        }
        q.finish();
        // Had the second line read the first as stored in the table, it would have taken 50 and
        // come to 100 for its two units. With the recomputed price it is 100 and 200.
        QCOMPARE(prices, (QList<double>{100, 100}));
        QCOMPARE(amounts, (QList<double>{100, 200}));
    }

    // The save writes the lines again only when the line rule changes them:
    // lines stored through the rule with the unit and shelf a scan gives them
    // are not written, and the screen's lines still show what is stored; a
    // new cost of the item writes them again.
    void linesWrittenAgainOnlyWhenChanged()
    {
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}, {"A1", 1}}});
        // enter() is followed by the values a scan would set, because otherwise the first save
        // would fill in unit and shelf and so have a reason to write the lines.
        f_->exec(QStringLiteral("UPDATE {Sales_Detial} SET {units_id} = 4, {location} = 'SHELF 3' WHERE {Sales_Main_Id} = ?"), {invoice});
        QSet<QString> written;
        // The listener gathers the names of written tables across calls. It holds `written` by
        // reference and must not outlive it.
        const int listener = db().subscribe([&written](const QSet<QString>& tables) { written += tables; });
        prompter().setDefaultAnswer(false);
        QList<bool> linesWritten;
        QList<QList<double>> costs, shown;
        // The first pass shows that stored lines are left alone, the second that a save does not
        // itself give the next one something to change. In the third, the cost of 70 makes the
        // line costs 140 and 70.
        for (const double cost : {60.0, 60.0, 70.0}) {
            f_->exec(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = ? WHERE {Barcode} = 'A1'"), {cost});
            // Emptied after the cost update, so that only the tables written by the save are
            // counted.
            written.clear();
            QCOMPARE(save(invoice).result, SalesPostResult::Cancelled);
            linesWritten << written.contains(QStringLiteral("Sales_Detial"));
            QList<double> stored;
            QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                         "SELECT {Total_Cost} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}")),
                                     {invoice});
            while (q.next())
                stored << q.value(0).toDouble();
            q.finish();
            costs << stored;
            // Read from the screen's dataset and not from the table. Skipping the write must not
            // leave old figures on the screen, so these are compared with the stored costs.
            Dataset& lines = dm().Sales_Details;
            shown << QList<double>{lines.valueAt(0, QStringLiteral("Total_Cost")).toDouble(),
                                   lines.valueAt(1, QStringLiteral("Total_Cost")).toDouble()};
        }
        db().unsubscribe(listener);
        QCOMPARE(linesWritten, (QList<bool>{false, false, true}));
        QCOMPARE(costs, (QList<QList<double>>{{120, 60}, {120, 60}, {140, 70}}));
        QCOMPARE(shown, costs);
        // A new cost changes what the lines cost but not what they sell for: 200 + 100 stays 300.
        QCOMPARE(number(QStringLiteral("SELECT SUM({Total_Sale}) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"), {invoice}), 300.0);
    }

    // ------------------------------------------------------------ serials

    void serialsLeaveStockOnce()
    {
        serialInStock(QStringLiteral("SN-1"));
        serialInStock(QStringLiteral("SN-2"));
        // The line is entered with a quantity of 1 but gets two numbers. The posting goes by the
        // numbers, so the stock falls by 2.
        const qint64 first = enter(Inv{.lines = {{"A1", 1}}});
        addSerial(first, QStringLiteral("SN-1"));
        addSerial(first, QStringLiteral("SN-2"));
        // Entered while "SN-2" is still in stock, so it is the save and not the entry that has to
        // notice the number has gone in the meantime.
        const qint64 second = enter(Inv{.lines = {{"A1", 1}}});
        addSerial(second, QStringLiteral("SN-2"));

        QCOMPARE(save(first).result, SalesPostResult::Posted);
        QCOMPARE(serialsInStock(QStringLiteral("SN-1")), 0);
        QCOMPARE(serialsInStock(QStringLiteral("SN-2")), 0);
        QCOMPARE(itemQty(QStringLiteral("A1")), 8.0);  // the line counts its two numbers

        prompter().clear();
        // The second invoice sells "A1" too, and there would be enough of it. The snapshot shows
        // that the missing number also keeps back the quantity.
        const QStringList before = snapshot(postingTables());
        QCOMPARE(save(second).result, SalesPostResult::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Item Not Entered in Stock SN-2"});
        QCOMPARE(snapshot(postingTables()), before);
        QCOMPARE(savedFlag(second), 0);
    }

    // A taxed and a tax-free invoice of the same number, with the same line
    // ids, each selling one serial number: each book counts, takes and gives
    // back only its own.
    void booksKeepTheirOwnSerials()
    {
        serialInStock(QStringLiteral("S1"));
        serialInStock(QStringLiteral("S2"));
        const qint64 invoice = enter(Inv{.lines = {{"A1", 1}}}, false);
        const qint64 taxFree = enter(Inv{.lines = {{"A1", 1}}}, true);
        const qint64 line = firstLine(invoice);
        // Gives the tax-free invoice the header and line ids of the taxed one. Ids alone then no
        // longer tell the two apart, and code that looks up sold numbers without asking for the
        // book would find those of both.
        f_->exec(QStringLiteral("UPDATE {Sales_DetialNT} SET {Sales_Main_Id} = ?, {Sales_id} = ? WHERE {Sales_Main_Id} = ?"),
                 {invoice, line, taxFree});
        f_->exec(QStringLiteral("UPDATE {Sales_MainNT} SET {Sales_Main_Id} = ? WHERE {Sales_Main_Id} = ?"), {invoice, taxFree});
        // Makes sure that the ids really collide; without that the rest of the test would prove
        // nothing.
        QCOMPARE(firstLine(invoice, true), line);
        SalesBookTest::addSerial(invoice, line, QStringLiteral("S1"), false);
        SalesBookTest::addSerial(invoice, line, QStringLiteral("S2"), true);

        QCOMPARE(save(invoice, false).result, SalesPostResult::Posted);
        QCOMPARE(serialsInStock(QStringLiteral("S1")), 0);
        // Still in both the item and the store table: posting the taxed invoice has not taken the
        // number sold in the other book.
        QCOMPARE(serialsInStock(QStringLiteral("S2")), 2);
        QCOMPARE(itemQty(QStringLiteral("A1")), 9.0);  // the line counts its one number
        QCOMPARE(itemQty(QStringLiteral("A1"), QStringLiteral("Qty2")), 10.0);

        QCOMPARE(save(invoice, true).result, SalesPostResult::Posted);
        QCOMPARE(serialsInStock(QStringLiteral("S2")), 0);
        QCOMPARE(itemQty(QStringLiteral("A1"), QStringLiteral("Qty2")), 9.0);
        // The line counts its own number only. Counting both numbers that hang on this line id
        // would give 2.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Sales_DetialNT} WHERE {Sales_id} = ?"), {line}), 1.0);

        // Undone while the tax-free invoice is still posted, so "S1" has to come back and "S2" has
        // to stay sold.
        QCOMPARE(SalesUnposting(db(), SalesBook::Taxed, prompter()).write(invoice), SalesUnpostResult::Unposted);
        QCOMPARE(serialsInStock(QStringLiteral("S1")), 2);
        QCOMPARE(serialsInStock(QStringLiteral("S2")), 0);
        // The tax-free invoice has the same number, so its journal row is what a removal by number
        // alone would take along.
        QCOMPARE(journal(invoice, QStringLiteral("SIN")).size(), 1);
        QCOMPARE(SalesUnposting(db(), SalesBook::TaxFree, prompter()).write(invoice), SalesUnpostResult::Unposted);
        QCOMPARE(serialsInStock(QStringLiteral("S2")), 2);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales}")), 2.0);  // each invoice keeps its row
    }

    // ------------------------------------------------------------ workstations

    // Both workstations check their invoice before either writes, as two
    // postings running at the same moment do.
    void twoWorkstations_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<int>("journalRows");
        // The taxed book writes sales, counter, cost, inventory and VAT rows; the tax-free book
        // writes only the counter debit.
        QTest::newRow("taxed") << false << 5;
        QTest::newRow("tax-free") << true << 1;
    }

    void twoWorkstations()
    {
        QFETCH(bool, taxFree);
        QFETCH(int, journalRows);
        const QString qty = taxFree ? QStringLiteral("Qty2") : QStringLiteral("Qty");
        // A second connection to the same database, with a prompter of its own below, plays the
        // other workstation inside this process. That makes the order of checks and writes exact,
        // which separate processes cannot promise.
        auto other = f_->database().connect();
        const qint64 two = enter(Inv{.lines = {{"S5", 2}}}, taxFree);
        const qint64 three = enter(Inv{.lines = {{"S5", 3}}}, taxFree);
        // Sets the column of the book under test, as init() gives "S5" no Qty2 at all. With 10 in
        // stock both invoices fit.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {%1} = 10 WHERE {Barcode} = 'S5'").arg(qty));
        ScriptedPrompter otherPrompter;
        SalesPosting here(db(), bookOf(taxFree), prompter());
        SalesPosting there(*other, bookOf(taxFree), otherPrompter);
        // Both checks see 10 before either invoice is written. A write that stored a quantity
        // worked out from its check would end at 8 or 7; taking the units off what is there at the
        // time gives 10 - 2 - 3 = 5.
        QVERIFY(here.check(two));
        QVERIFY(there.check(three));
        QCOMPARE(here.write(two), SalesPostResult::Posted);
        QCOMPARE(there.write(three), SalesPostResult::Posted);
        QCOMPARE(itemQty(QStringLiteral("S5"), qty), 5.0);

        // One invoice posted from both: once.
        const qint64 same = enter(Inv{.lines = {{"A1", 2}}}, taxFree);
        // Only the local prompter is cleared. The other one is expected to hold a single message
        // at the end, which also shows that its first posting said nothing.
        prompter().clear();
        QVERIFY(here.check(same));
        QVERIFY(there.check(same));
        QCOMPARE(here.write(same), SalesPostResult::Posted);
        // Its check passed while the invoice was open, so the write has to look at the saved flag
        // again and stop there.
        QCOMPARE(there.write(same), SalesPostResult::Stopped);
        QCOMPARE(otherPrompter.texts(ScriptedPrompter::Kind::Info), QStringList{"Allrady saved"});
        QCOMPARE(itemQty(QStringLiteral("A1"), qty), 8.0);
        QCOMPARE(journal(same, SalesBooks::bookOf(bookOf(taxFree)).tranType).size(), journalRows);
    }

    // Another workstation took units of one item between the check and the
    // write: the write takes every item or none, and the invoice stays open.
    void writeTakesEveryItemOrNone_data()
    {
        QTest::addColumn<double>("s5Left");
        QTest::addColumn<bool>("posted");
        QTest::newRow("one item short") << 2.0 << false;
        QTest::newRow("just enough") << 3.0 << true;
    }

    void writeTakesEveryItemOrNone()
    {
        QFETCH(double, s5Left);
        QFETCH(bool, posted);
        // The item that may fall short is the middle one, so a write that takes items one by one
        // could already hold some when it finds out.
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}, {"S5", 3}, {"S2", 1}}});
        SalesPosting here(db(), bookOf(false), prompter());
        QVERIFY(here.check(invoice));
        // Done after the check has passed with 5 in stock, which leaves it to the write to notice.
        // The snapshot follows this update, so the change itself does not count as a difference.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = %1 WHERE {Barcode} = 'S5'").arg(s5Left));
        const QStringList before = snapshot(postingTables());
        prompter().clear();
        QCOMPARE(here.write(invoice), posted ? SalesPostResult::Posted : SalesPostResult::Refused);
        QCOMPARE(savedFlag(invoice), posted ? 1 : 0);
        if (!posted) {
            QCOMPARE(snapshot(postingTables()), before);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info),
                     QStringList{Rights::refusal("No more quntity available in stock ", "Salesnostock")});
            return;
        }
        QCOMPARE(itemQty(QStringLiteral("A1")), 8.0);
        // With exactly 3 left the write may take them all, so the limit is the same in the write
        // as in the check.
        QCOMPARE(itemQty(QStringLiteral("S5")), 0.0);
        QCOMPARE(itemQty(QStringLiteral("S2")), 1.0);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), 8.0);
    }

    // Two processes post 200 invoices each of the same item at once.
    void twoProcesses()
    {
        // Only the PostgreSQL run makes the two processes compete.
        if (backend_ != u"postgres")
            QSKIP("several workstations use PostgreSQL");
        const int perProcess = 200;
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 1000 WHERE {Barcode} = 'A1'"));
        QList<qint64> invoices;
        // Stored in one go and in order, since each worker is given just the ends of its range:
        // positions 0 to 199 for the first and 200 to 399 for the second.
        for (int i = 0; i < 2 * perProcess; ++i)
            invoices << plainInvoice(1);
        QList<QProcess*> workers;
        for (int w = 0; w < 2; ++w)
            workers << startWorker(invoices[w * perProcess], invoices[(w + 1) * perProcess - 1]);
        for (QProcess* proc : std::as_const(workers)) {
            // Five minutes in place of Qt's default of 30 seconds, as each worker posts its 200
            // invoices one at a time.
            QVERIFY(proc->waitForFinished(300000));
            QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
            // The exit code is the number of invoices that did not post, so 0 means all of them
            // did.
            QCOMPARE(proc->exitCode(), 0);
        }
        // 1000 - 400 = 600. One lost update, where both workers read the same quantity before
        // writing, would leave more.
        QCOMPARE(itemQty(QStringLiteral("A1")), 1000.0 - 2 * perProcess);
        // The store had 10 and goes down to -390: the limit on selling beyond stock looks at the
        // item, not at the store.
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), 10.0 - 2 * perProcess);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main} WHERE {Save1} = 1")), 2.0 * perProcess);
        const QVariantList counter{acc_["Counter"]};
        // Each invoice should have one counter row of 105 and one sales row of 100. Together with
        // the count of saved flags this shows that no invoice was posted twice or only in part.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SI' AND {Sub_Account} = ? AND {DR} = 105"),
                        counter),
                 2.0 * perProcess);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SI' AND {Sub_Account} = ? AND {CR} = 100"),
                        {acc_["Sales"]}),
                 2.0 * perProcess);
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection}")), 0.0);
    }

    // Four workstations sell 50 each of the last 100 units at once, without
    // the right to sell beyond stock: two sales post, two are refused.
    void fourProcessesSellTheLastUnits()
    {
        // Exactly two of the four fit, whichever come first, so the test counts refusals and does
        // not name the invoices.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 100 WHERE {Barcode} = 'A1'"));
        QList<qint64> invoices;
        for (int i = 0; i < 4; ++i)
            invoices << plainInvoice(50);
        QList<QProcess*> workers;
        for (qint64 id : std::as_const(invoices))
            workers << startWorker(id, id);
        int refused = 0;
        for (QProcess* proc : std::as_const(workers)) {
            QVERIFY(proc->waitForFinished(300000));
            QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
            const QByteArray messages = proc->readAllStandardError();
            // Each worker has one invoice, so its code is 0 for posted or 1 for not posted. The
            // codes 100 and 101 stand for a worker that never got as far as posting, and the text
            // from its error channel is shown with the failure.
            QVERIFY2(proc->exitCode() <= 1, messages.constData());
            if (proc->exitCode() == 1) {
                ++refused;
                // A code of 1 alone could also come from a write that failed. The text makes sure
                // it was the stock rule that said no.
                QVERIFY2(messages.contains("No more quntity available in stock "), messages.constData());
            }
        }
        QCOMPARE(refused, 2);
        QCOMPARE(itemQty(QStringLiteral("A1")), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main} WHERE {Save1} = 1")), 2.0);
        // 5000 is the sales row of 50 units at 100. Inventory with 3000 and VAT with 250 do not
        // match, so this counts one row per posted invoice.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SI' AND {CR} = 5000")), 2.0);
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection}")), 0.0);
    }

    // The stock rebuild runs again and again while two workstations post
    // invoices of two items each: nobody waits on anybody for good, every
    // posting and every rebuild goes through, and the stock ends as a
    // rebuild computes it.
    void rebuildWhilePosting()
    {
        f_->setRight(QStringLiteral("Salesnostock"), true);  // a rebuild counts stock from the documents alone
        const int perProcess = 60;
        // The second item alternates between "S2" and "S5", so the postings share "A1" and differ
        // in the other row they need. The items run far below zero on the way, which the right
        // granted above allows.
        QList<qint64> invoices;
        for (int i = 0; i < 2 * perProcess; ++i)
            invoices << plainInvoice(1, i % 2 ? QStringLiteral("S5") : QStringLiteral("S2"));
        QList<QProcess*> workers;
        for (int w = 0; w < 2; ++w)
            workers << startWorker(invoices[w * perProcess], invoices[(w + 1) * perProcess - 1]);
        // No event loop runs here, so the short wait is what lets QProcess notice that its child
        // has ended; state() alone would stay at running. any_of stops at the first worker still
        // busy.
        auto running = [&] {
            return std::any_of(workers.cbegin(), workers.cend(), [](QProcess* p) {
                p->waitForFinished(1);
                return p->state() != QProcess::NotRunning;
            });
        };
        int rebuilds = 0;
        // Goes on as long as a worker runs, with 200 rounds as a cap so that the loop ends even if
        // one hangs; the wait below then reports it.
        for (; rebuilds < 200 && running(); ++rebuilds) {
            try {
                // A deadlock or lock timeout would arrive as a DbError. It is caught to fail the
                // test with the database's own words.
                QVERIFY(Maintenance::rebuildStockAndStores(dm()));
            } catch (const DbError& e) {
                QFAIL(qPrintable(e.message()));
            }
        }
        for (QProcess* proc : std::as_const(workers)) {
            // waitForFinished() returns false for a process that has already ended, and running()
            // may have seen its end, so the state is asked first.
            QVERIFY(proc->state() == QProcess::NotRunning || proc->waitForFinished(300000));
            QCOMPARE(proc->exitStatus(), QProcess::NormalExit);
            const QByteArray messages = proc->readAllStandardError();
            QVERIFY2(proc->exitCode() == 0, messages.constData());
        }
        // Without at least one round the two kinds of work never met and the rest would show
        // nothing.
        QVERIFY(rebuilds > 0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main} WHERE {Save1} = 1")), 2.0 * perProcess);
        const QStringList quantities{QStringLiteral("Stock"), QStringLiteral("Branch_stock")};
        // The shortfall below the reorder level is the item rule's, which
        // postings do not run.
        const QHash<QString, QStringList> without{{QStringLiteral("Stock"), {QStringLiteral("Lastsalesdate"), QStringLiteral("lesqtydef")}},
                                                {QStringLiteral("Branch_stock"), {QStringLiteral("Lineno"), QStringLiteral("Lastsalesdate")}}};
        // Taken after the last posting. One more rebuild with nobody else at work has to arrive at
        // the same quantities, so a sale lost or counted twice during the rush shows as a
        // difference.
        const QStringList now = snapshot(quantities, without);
        QVERIFY(Maintenance::rebuildStockAndStores(dm()));
        QCOMPARE(snapshot(quantities, without), now);
    }

    // ------------------------------------------------------------ all or nothing

    // A write that fails at any position leaves every table as it was and
    // the invoice open; the next attempt without failure posts it.
    void failureLeavesEverythingAsBefore_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }

    void failureLeavesEverythingAsBefore()
    {
        QFETCH(bool, taxFree);
        serialInStock(QStringLiteral("SN-9"));
        // Chosen to need many kinds of writes in one posting: a credit customer, an advance, two
        // stores of which the second has no row yet, free units, a service line and a serial
        // number.
        const qint64 invoice = enter(Inv{.cash = 1, .customer = true, .ordAmount = 50, .demandId = 2,
                                         .lines = {{"A1", 1}, {"A1", 2, 100, 1, 2}, {Service, 1, 300}}},
                                     taxFree);
        addSerial(invoice, QStringLiteral("SN-9"), taxFree);
        prompter().setDefaultAnswer(false);
        // post() does not recompute, so this stores the recomputed lines first. The snapshot then
        // holds the invoice just as each attempt finds it.
        QCOMPARE(save(invoice, taxFree).result, SalesPostResult::Cancelled);  // lines recomputed, nothing posted
        const QStringList tables = postingTables() + invoiceTables(taxFree);
        const QStringList before = snapshot(tables);
        // The same object serves all attempts, so something kept in it from a failed attempt would
        // also disturb the next.
        SalesPosting posting(db(), taxFree ? SalesBook::TaxFree : SalesBook::Taxed, prompter());

        int n = 1;
        // Attempt n lets the first n - 1 writes pass and fails the next. Once n is greater than
        // the number of writes, no failure occurs, the invoice posts and the loop ends, so the
        // test needs no fixed count and follows when a write is added.
        for (;; ++n) {
            prompter().clear();
            db().failNthWrite(n);
            const SalesPostResult result = posting.post(invoice);
            // Switched off before anything else is done, so that a failure not used up cannot hit
            // a later statement.
            db().failNthWrite(0);
            if (result == SalesPostResult::Posted)
                break;
            QCOMPARE(result, SalesPostResult::Failed);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Error), QStringList{"Simulated write failure."});
            // Equal after each failure, which also means that the next attempt starts from the
            // same state and its n-th write is the same one.
            QCOMPARE(snapshot(tables), before);
        }
        // Flag, two stock rows, a store row made, serial, header, customer
        // and the journal rows: every one of them was a failure point.
        QVERIFY2(n > 10, qPrintable(QString::number(n)));
        QCOMPARE(savedFlag(invoice, taxFree), 1);
        QCOMPARE(serialsInStock(QStringLiteral("SN-9")), 0);
    }

    void saveFailureLeavesTheInvoiceAsItWas_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }

    // The recomputation is one transaction: a failure at any of its writes
    // leaves the invoice as it was, and says so.
    void saveFailureLeavesTheInvoiceAsItWas()
    {
        QFETCH(bool, taxFree);
        const qint64 invoice = enter(Inv{.lines = {{"A1", 1}, {"A1", 2, 100, 1, 2}, {Service, 1, 300}}}, taxFree);
        const QStringList before = snapshot(invoiceTables(taxFree));
        // With the answer no, a recomputation that went through ends as Cancelled, and that is the
        // sign for the loop to stop.
        prompter().setDefaultAnswer(false);
        int n = 1;
        for (;; ++n) {
            prompter().clear();
            db().failNthWrite(n);
            const SalesPostResult result = save(invoice, taxFree).result;
            db().failNthWrite(0);
            if (result == SalesPostResult::Cancelled)
                break;
            QCOMPARE(result, SalesPostResult::Failed);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Error), QStringList{"Simulated write failure."});
            // The lines differ in price basis, free units and store, so a partly stored
            // recomputation would show up here.
            QCOMPARE(snapshot(invoiceTables(taxFree)), before);
        }
        // The invoice taken and its lines, written together in one statement.
        QVERIFY2(n > 2, qPrintable(QString::number(n)));
        // The counterpart of the comparison in the loop: the recomputation does change these
        // tables, so finding them equal after a failure means the changes were taken back.
        QVERIFY(snapshot(invoiceTables(taxFree)) != before);
        QCOMPARE(savedFlag(invoice, taxFree), 0);
    }

    // ------------------------------------------------------------ tax-free book

    void taxFreePosting_data()
    {
        QTest::addColumn<Inv>("inv");
        // No VAT is added, so two units at 100 make 200, and the entry is a single debit with no
        // sales, cost or VAT rows. A service line adds a credit of its own: 200 + 300 = 500 on the
        // counter. With an advance only the rest is booked: 2 x 105 - 50 = 160, and the advance
        // gets no row.
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("credit: one debit on the customer")
            << Inv{.cash = 1, .customer = true, .lines = {{"A1", 2}}} << QStringList{"Customer DR 200 Sales Invoice"};
        QTest::newRow("cash without quotation") << Inv{.lines = {{"A1", 2}}} << QStringList{"Counter DR 200 Cash Customer"};
        QTest::newRow("card from a quotation")
            << Inv{.cash = 2, .demandId = 4, .lines = {{"A1", 2}}} << QStringList{"Card DR 200 Cash Customer Order # 4"};
        QTest::newRow("service line credits its account")
            << Inv{.lines = {{"A1", 2}, {Service, 1, 300}}}
            << QStringList{"Service CR 300 Sales Invoice # #N", "Counter DR 500 Cash Customer"};
        // The cash a quotation's advance left to pay reaches the books.
        QTest::newRow("cash from a quotation with an advance")
            << Inv{.ordAmount = 50, .demandId = 4, .lines = {{"A1", 2, 105}}}
            << QStringList{"Counter DR 160 Cash Customer Order # 4"};
    }

    void taxFreePosting()
    {
        QFETCH(Inv, inv);
        QFETCH(QStringList, rows);
        const qint64 invoice = enter(inv, true);
        QCOMPARE(save(invoice, true).result, SalesPostResult::Posted);
        QCOMPARE(journal(invoice, QStringLiteral("SIN")), rows);
        // Asks for the default type "SI": nothing of a tax-free sale may appear among the taxed
        // book's rows.
        QCOMPARE(journal(invoice), QStringList());
        // A tax-free sale takes from Qty2, for the item as for the store, and leaves the Qty of
        // both at 10.
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
        QCOMPARE(itemQty(QStringLiteral("A1"), QStringLiteral("Qty2")), 8.0);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1"), QStringLiteral("Qty2")).toDouble(), 8.0);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")).toDouble(), 10.0);
        QCOMPARE(savedFlag(invoice, true), 1);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {username} FROM {Sales_MainNT} WHERE {Sales_Main_Id} = ?"), {invoice}).toString(),
                 QStringLiteral("Admin 1"));
    }
};

// Run as another workstation: posts a range of invoices on its own
// connection (to the SQLite file when no host is given) and exits with the
// number that did not post.
static int postingWorker(const QStringList& args)
{
    // Eight entries count the program's own path and the switch, up to the last invoice number.
    // The user id after them may be left out and is then taken as 1.
    if (args.size() < 8)
        return 100;
    ConnectionParams p;
    // The host alone decides between the two databases; for SQLite the database argument is the
    // file.
    p.type = args[2].isEmpty() ? ConnectionParams::Type::Sqlite : ConnectionParams::Type::Postgres;
    p.host = args[2];
    p.port = args[3].toInt();
    p.user = args[4];
    p.database = args[5];
    Connection c(QStringLiteral("worker"));
    try {
        c.open(p);
    } catch (const DbError& e) {
        // Written to the error channel because the tests show that text when a worker's exit code
        // is not the one they expect.
        std::fprintf(stderr, "%s\n", qPrintable(e.message()));
        return 101;
    }
    // Has to be set before the first posting, since the journal rows carry the id and name of the
    // session's user. A process of its own starts with a session of its own, so nothing is taken
    // over from the parent.
    Session::setUser(args.value(8, QStringLiteral("1")).toLongLong(), QStringLiteral("Admin 2"));
    ScriptedPrompter prompter;
    int failed = 0;
    for (qint64 id = args[6].toLongLong(); id <= args[7].toLongLong(); ++id) {
        // A fresh posting object for each invoice. An invoice that does not post is counted and
        // the loop goes on, so one refusal does not keep back the rest of the range.
        if (SalesPosting(c, SalesBook::Taxed, prompter).post(id) != SalesPostResult::Posted) {
            ++failed;
            for (const auto& m : prompter.messages())
                std::fprintf(stderr, "invoice %lld: %s\n", id, qPrintable(m.text));
            // The messages just printed are dropped, so the next invoice that does not post will
            // not print them under its own number.
            prompter.clear();
        }
    }
    return failed;
}

int main(int argc, char** argv)
{
    // Decided before any application object exists: a process may have only one, and the worker
    // needs a plain QCoreApplication without the set-up of the tests.
    if (argc > 1 && qstrcmp(argv[1], "--posting-worker") == 0) {
        QCoreApplication app(argc, argv);
        return postingWorker(app.arguments());
    }
    STORVANE_TEST_APP app(argc, argv);
    int status = 0;
    for (const QString& backend : testBackends()) {
        TestSalesPosting test(backend);
        // Collects the results with OR, so a failure on one backend is kept while the tests still
        // run on the others, and the exit code is 0 only if all of them pass.
        status |= execTest(test, argc, argv);
    }
    return status;
}

#include "tst_salesposting.moc"
