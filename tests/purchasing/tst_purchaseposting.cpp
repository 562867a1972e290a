/*
 * Tests posting and reopening of purchase invoices in the taxed and the tax-free book, against a
 * real database built afresh for each test function and data row. A test describes an invoice as a
 * PInv with PLn lines; enter() writes it unposted, post() and reopen() run PurchasePosting on it,
 * and the checks read journal, stock, store and serial rows back by SQL. Members hold the fixture
 * and the ids that init() creates, so those helpers work after init() alone. Snapshots of the
 * affected tables show that refused, cancelled or failed runs leave nothing behind. The last tests
 * race postings on separate connections, in threads and in worker processes that enter through
 * postingWorker().
 */
#include "corefixture.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "purchaseposting.h"
#include "ruleutil.h"
#include "serialenquiry.h"
#include "session.h"
#include "testdb.h"
#include "workerstation.h"

#include <QSqlQuery>
#include <QTest>
#include <latch>
#include <memory>
#include <thread>

namespace {

// One purchase line as F2 leaves it for the posting: quantity, landed unit
// cost, free quantity; "EXP" is an expense line of the "Freight" account.
struct PLn {
    QString barcode;
    double qty = 1;
    double cost = 5;
    // enter() takes 0 as "not given" and works the net out: 20 at 5 gives 100. Any other value
    // replaces the product in both the line and the header total.
    double net = 0;  // 0: qty × cost
    int freeqty = 0;
    int store = 1;  // 1: "Shop", 2: "Back room"
    // Becomes one StockSubPurchase row per number, tied to this line. enter() doesn't compare the
    // count with qty, so a test keeps the two in step itself.
    QStringList serials = {};
};

// Tests fill this and PLn by designated initialisers, which C++ accepts in declaration order only,
// so moving a field breaks the calls that name it. The defaults describe a credit purchase from
// "Supplier One" without VAT or foreign amount.
struct PInv {
    int cash = 1;        // 0 cash, 1 credit
    bool supplier = true;
    double tax = 0;      // the header's VAT
    double foreign = 0;  // ForgenAmount
    QList<PLn> lines;
};

} // namespace

// QTest::addColumn and QFETCH carry values through Qt's meta-type system. The macro has to stand
// at global scope, hence after the unnamed namespace has closed.
Q_DECLARE_METATYPE(PLn)
Q_DECLARE_METATYPE(PInv)

// Items: "A1" 10 in stock at 5 (10 in store "Shop"), "B2" 0 at 5, "N3" -3 at
// 5. The supplier "Supplier One" owes nothing yet (dr 100, cr 400).
class TestPurchasePosting : public QObject {
    Q_OBJECT
public:
    // The backend name goes to the fixture in init() and also sets the number of rounds in
    // twoWorkstations().
    explicit TestPurchasePosting(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Replaced by init() and dropped by cleanup(), so invoices, ledger rows and prompter messages
    // don't carry over from one data row to the next.
    std::unique_ptr<CoreFixture> f_;
    // Role name to account number, such as "Vat" to the number the fixture gave it. journal()
    // turns the map round to print names, so the roles need distinct numbers.
    QHash<QString, qint64> acc_;
    // supplier_ is the row id in AccountsList, whereas acc_["Supplier"] is the supplier's ledger
    // account number. The invoice header carries both, in Supler_id and AccNo.
    qint64 supplier_ = 0, store1_ = 0, store2_ = 0;

    Connection& db() { return f_->db(); }
    // A null value reads as 0.0 here, so a comparison with 0 doesn't tell null from zero. Tests
    // that care about a row being there count rows instead.
    double number(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params).toDouble(); }

    // Leaves wholesaleprice and model unset, so when itemCost() later finds 8 and "B-7" there,
    // they can only have come from the purchase line.
    void addItem(const QString& barcode, double qty, double cost)
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("ITEM ") + barcode},
                                                {QStringLiteral("Unit_Prince"), cost},
                                                {QStringLiteral("Qty"), qty},
                                                {QStringLiteral("VAT"), 5.0},
                                                {QStringLiteral("Sales_Price"), 9.0}});
    }

    // A Book carries what differs between the two books, among it the header table, the lines
    // table and the stock quantity column, so one test body can serve both.
    static PurchaseBooks::Book taxed() { return PurchaseBooks::bookOf(PurchaseBook::Taxed); }
    static PurchaseBooks::Book taxFree() { return PurchaseBooks::bookOf(PurchaseBook::TaxFree); }

    // The invoice as F2 leaves it: net = Σ line nets + tax, paid for cash.
    qint64 enter(const PInv& inv, int invoiceNo = 77, const PurchaseBooks::Book& book = taxed())
    {
        // Starts from the tax and adds the lines: 7.5 + 50 + 100 = 157.5 for the first journal
        // case. The same fallback for a net of 0 is used again below for each line, so header and
        // lines agree.
        double net = inv.tax;
        for (const PLn& l : inv.lines)
            net += l.net != 0 ? l.net : l.qty * l.cost;
        // Save1 and print start at 0, which is the entered but unposted state that post() needs. A
        // cash invoice has its whole net in paid and nothing outstanding; a credit invoice has it
        // the other way round. Without a supplier the id is 0 and the account is the counter's.
        const qint64 id = f_->insertRow(
            book.header,
            {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 14), QTime(0, 0))}, {QStringLiteral("invoiceno"), invoiceNo},
             {QStringLiteral("Supler_id"), inv.supplier ? supplier_ : 0},
             {QStringLiteral("Suplier_Name"), inv.supplier ? QStringLiteral("Supplier One") : QStringLiteral("Cash Purchase")},
             {QStringLiteral("AccNo"), inv.supplier ? acc_["Supplier"] : acc_["Counter"]}, {QStringLiteral("Trn"), QStringLiteral("TRN-9")},
             {QStringLiteral("cash"), inv.cash}, {QStringLiteral("Net_Amount"), net}, {QStringLiteral("salestax"), inv.tax},
             {QStringLiteral("paid"), inv.cash == 0 ? net : 0.0}, {QStringLiteral("outstanding"), inv.cash == 0 ? 0.0 : net},
             {QStringLiteral("ForgenAmount"), inv.foreign}, {QStringLiteral("CostCenterID"), 4},
             {QStringLiteral("CostCEnterName"), QStringLiteral("Site B")}, {QStringLiteral("Save1"), 0}, {QStringLiteral("print"), 0}});
        for (const PLn& l : inv.lines) {
            // An expense line has AccountType 1 and carries the ledger account number in the
            // barcode column, so posting debits that account and no stock item is involved.
            const bool expense = l.barcode == u"EXP";
            const double lineNet = l.net != 0 ? l.net : l.qty * l.cost;
            // Unit_Prince stays at 5 whatever the line costs, while costprice holds the landed
            // cost. A line at 7 that leaves the item at 7 therefore shows that the constant 5 was
            // not the cost taken.
            const qint64 line = f_->insertRow(
                book.lines,
                {{QStringLiteral("Purchase_Main_ID"), id},
                 {QStringLiteral("AccountType"), expense ? 1 : 0},
                 {QStringLiteral("barcode"), expense ? QString::number(acc_["Freight"]) : l.barcode},
                 {QStringLiteral("Sub_Catagory_Name"), expense ? QStringLiteral("FREIGHT") : QStringLiteral("LINE ") + l.barcode},
                 {QStringLiteral("Qty"), l.qty}, {QStringLiteral("freeqty"), l.freeqty}, {QStringLiteral("Unit_Prince"), 5.0},
                 {QStringLiteral("costprice"), l.cost}, {QStringLiteral("T_Prince"), lineNet},
                 {QStringLiteral("Net_Amount"), lineNet}, {QStringLiteral("VAT"), 5.0},
                 {QStringLiteral("storeId"), l.store == 1 ? store1_ : store2_}, {QStringLiteral("wholesaleprice"), 8.0},
                 {QStringLiteral("batchno"), QStringLiteral("B-7")}, {QStringLiteral("sale_price"), 12.0}});
            // Runs after the line insert because it needs the line's id. The TaxFree mark tells
            // the books apart, since both can have the same invoice and line ids, as
            // booksStayApart() sets up.
            for (const QString& s : l.serials)
                f_->insertRow(QStringLiteral("StockSubPurchase"),
                              {{QStringLiteral("barcode"), l.barcode}, {QStringLiteral("productid"), s},
                               {QStringLiteral("PurchaseMainId"), id}, {QStringLiteral("PurchaseDetailID"), line},
                               {QStringLiteral("CostPrice"), l.cost}, {QStringLiteral("TaxFree"), PurchaseBooks::serialMark(book)}});
        }
        return id;
    }

    // Gives the newest message of kind Info, or an empty string when there was none. Posting and
    // reopening share the fixture's prompter, so a test that checks the message of one of them
    // clears it in between.
    QString lastInfo()
    {
        const QStringList t = f_->prompter().texts(ScriptedPrompter::Kind::Info);
        return t.isEmpty() ? QString() : t.last();
    }

    // Makes a new PurchasePosting for each call, so a later reopen() can rely on nothing but what
    // the posting wrote to the database.
    PurchasePostResult post(qint64 invoice, const PurchaseBooks::Book& book = taxed())
    {
        return PurchasePosting(db(), f_->prompter(), book).post(invoice);
    }
    // Reopening asks for confirmation. Tests that queue no answer expect it to go ahead;
    // reopenNotConfirmed() queues a refusal.
    PurchasePostResult reopen(qint64 invoice, const PurchaseBooks::Book& book = taxed())
    {
        return PurchasePosting(db(), f_->prompter(), book).reopen(invoice);
    }

    // Renders the ledger rows of one invoice as text, in Lineno order, so a comparison checks
    // order, side, amount and description at once. Supplier credit of 157.5 in cost centre 4 reads
    // "Supplier CR 157.5 Purchase Invoice # 77 cc4 crf0". The two books use different types, "PI"
    // and "PIN", and may share Refno values, so the type has to match the book.
    QStringList journal(qint64 invoice, const QString& tranType = QStringLiteral("PI"))
    {
        // Turned round from acc_ so that rows can be compared by role name. An account outside the
        // map prints as "?" and fails the comparison visibly.
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        // This query goes straight to the connection, so the names in braces are expanded here
        // first.
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Description}, {CostCenterID}, {crf} FROM {Transection} "
                                     "WHERE {Refno} = ? AND {Tran_Type} = ? ORDER BY {Lineno}")),
                                 {invoice, tranType});
        QStringList rows;
        while (q.next()) {
            // The side is chosen by which column is null, not by the amount, so a debit of 0 still
            // prints as "DR 0".
            const bool debit = !q.value(1).isNull();
            QString row = QStringLiteral("%1 %2 %3 %4").arg(role.value(q.value(0).toLongLong(), QStringLiteral("?")),
                                                         debit ? QStringLiteral("DR") : QStringLiteral("CR"),
                                                         QString::number((debit ? q.value(1) : q.value(2)).toDouble(), 'g', 12),
                                                         q.value(3).toString());
            // Appended only when the column is set, so the expected rows also state which entries
            // carry no cost centre.
            if (!q.value(4).isNull())
                row += QStringLiteral(" cc") + q.value(4).toString();
            // Keeps null and zero apart: a supplier row without foreign currency shows "crf0",
            // while the counter cash row shows no crf at all.
            if (!q.value(5).isNull())
                row += QStringLiteral(" crf") + QString::number(q.value(5).toDouble(), 'g', 12);
            rows << row;
        }
        // exec() hands back a reference, so the query outlives this method; finish() releases its
        // result set now.
        q.finish();
        return rows;
    }

    // A column name can't be bound as a parameter, so it is put into the text, while the barcode
    // is bound.
    double item(const QString& barcode, const QString& column)
    {
        return number(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Barcode} = ?").arg(column), {barcode});
    }
    // Reads the taxed quantity column. Tests of the tax-free book use it to show that Qty stays
    // put and read Qty2 themselves.
    double storeQty(qint64 store, const QString& barcode)
    {
        return number(QStringLiteral("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ?"), {store, barcode});
    }

    // Holds the headers of both books, so a posting that touched the other book's invoices would
    // show up in a snapshot comparison.
    static QStringList postingTables()
    {
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"), QStringLiteral("BranchStockSub"),
                QStringLiteral("AccountsList"), QStringLiteral("Transection"), QStringLiteral("Purchase_Main"),
                QStringLiteral("Purchase_MainNT")};
    }
    // What posting sets on items and store rows and reopening leaves.
    static QHash<QString, QStringList> keptByReopen()
    {
        // Columns that snapshots leave out when the state before posting is compared with the
        // state after reopening. Quantities, serials, ledger rows and the posted flag are not
        // listed, so these have to come back exactly. A column that posting starts to set and
        // reopening doesn't undo belongs here, or the two restore tests fail.
        return {{QStringLiteral("Stock"),
                 {QStringLiteral("Unit_Prince"), QStringLiteral("wholesaleprice"), QStringLiteral("expirydate"),
                  QStringLiteral("Lastpurchasedate"), QStringLiteral("model"), QStringLiteral("VAT")}},
                {QStringLiteral("Branch_stock"), {QStringLiteral("Unit_Prince"), QStringLiteral("Lastsalesdate")}},
                {QStringLiteral("Purchase_Main"), {QStringLiteral("Userid_Edit"), QStringLiteral("Username_Edit")}},
                {QStringLiteral("Purchase_MainNT"), {QStringLiteral("Userid_Edit"), QStringLiteral("Username_Edit")}},
                // The party triggers mark changed accounts.
                {QStringLiteral("AccountsList"), {}}};
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        // Qt Test calls init() before each test function and again for each data row. The order
        // below matters: accounts first, because the setup and the supplier need their numbers,
        // then stores and items, because the store row refers to both.
        f_ = std::make_unique<CoreFixture>(backend_);
        acc_ = f_->addLedgerAccounts({"Counter", "Inventory", "Vat", "Supplier", "Freight"});
        // The default accounts posting falls back on for cash, stock and VAT.
        // missingDefaultAccount() sets one of them to 0 to provoke a refusal.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatPurAcc} = ?"),
                 {acc_["Counter"], acc_["Inventory"], acc_["Vat"]});
        // Opening totals other than zero show that posting adds to them rather than overwriting:
        // 400 becomes 557.5 after a credit purchase of 157.5.
        supplier_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccNo"), acc_["Supplier"]},
                                                                   {QStringLiteral("AccountName"), QStringLiteral("Supplier One")},
                                                                   {QStringLiteral("AccTpey"), 1},
                                                                   {QStringLiteral("dr"), 100.0},
                                                                   {QStringLiteral("cr"), 400.0}});
        store1_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        store2_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        // One item each with stock above, at and below zero, because averaging the cost only makes
        // sense against stock above zero.
        addItem(QStringLiteral("A1"), 10, 5);
        addItem(QStringLiteral("B2"), 0, 5);
        addItem(QStringLiteral("N3"), -3, 5);
        // B2 and N3 get no store row, so posting has to create theirs. That is why N3 ends at 7 in
        // the item file (-3 + 10) but at 10 in the store.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0}});
        // purchaseprice switches average costing on, and stores switches store quantities on.
        // Tests override these before they call post().
        f_->setCompany({{QStringLiteral("purchaseprice"), true}, {QStringLiteral("stores"), true}});
    }

    // Qt Test also runs this after a failed check, so a broken test doesn't leave its fixture to
    // the next one.
    void cleanup() { f_.reset(); }

    // ------------------------------------------------------------ journal

    void journalRows_data()
    {
        QTest::addColumn<PInv>("inv");
        QTest::addColumn<QStringList>("rows");

        // Net is 7.5 + 50 + 20 × 5 = 157.5. The expense goes to its own account, so Inventory gets
        // 100 and not 150, and the debits 50 + 100 + 7.5 equal the credit.
        QTest::newRow("credit, expense 50 and item 100, VAT 5 %")
            << PInv{.tax = 7.5, .lines = {{"EXP", 1, 50}, {"A1", 20, 5}}}
            << QStringList{"Freight DR 50 Purchase Invoice # 77", "Supplier CR 157.5 Purchase Invoice # 77 cc4 crf0",
                           "Inventory DR 100 Supplier One", "Vat DR 7.5 Supplier One"};
        // 10 × 10 + 5 = 105 is credited to the counter account, and the other rows name "Cash
        // Purchase" where a supplier's name would stand.
        QTest::newRow("cash purchase: counter cash for what was paid")
            << PInv{.cash = 0, .supplier = false, .tax = 5, .lines = {{"A1", 10, 10}}}
            << QStringList{"Counter CR 105 Cash Purchase 77 cc4", "Inventory DR 100 Cash Purchase", "Vat DR 5 Cash Purchase"};
        QTest::newRow("out of scope: no VAT row") << PInv{.lines = {{"A1", 2, 5}}}
                                                  << QStringList{"Supplier CR 10 Purchase Invoice # 77 cc4 crf0",
                                                                 "Inventory DR 10 Supplier One"};
        // The ledger stays in the home amount, 4 × 35 = 140. The 40 appears beside it on the
        // supplier's row and not on the Inventory row.
        QTest::newRow("foreign currency: the supplier's amount beside")
            << PInv{.foreign = 40, .lines = {{"A1", 4, 35}}}
            << QStringList{"Supplier CR 140 Purchase Invoice # 77 cc4 crf40", "Inventory DR 140 Supplier One"};
    }

    void journalRows()
    {
        QFETCH(PInv, inv);
        QFETCH(QStringList, rows);
        const qint64 id = enter(inv);
        QCOMPARE(post(id), PurchasePostResult::Done);
        QCOMPARE(journal(id), rows);
        // SUM skips nulls, so the two sides add up separately. This catches an unbalanced entry
        // even if the expected rows were written down wrongly.
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection} WHERE {Refno} = ?"), {id}),
                 number(QStringLiteral("SELECT SUM({CR}) FROM {Transection} WHERE {Refno} = ?"), {id}));
        QCOMPARE(number(QStringLiteral("SELECT {Save1} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}), 1.0);
    }

    // The supplier's running totals grow by what was paid and the net.
    void supplierTotals()
    {
        // A credit invoice has paid 0, so dr keeps its 100 while cr grows to 400 + 157.5 = 557.5.
        // Reopening takes the same 157.5 off again.
        const qint64 id = enter({.tax = 7.5, .lines = {{"EXP", 1, 50}, {"A1", 20, 5}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), 557.5);
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), 100.0);
        QCOMPARE(reopen(id), PurchasePostResult::Done);
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), 400.0);
    }

    void missingDefaultAccount()
    {
        // Set before the snapshot, so the comparison at the end covers the refused posting alone.
        // The message has to name the account that is not set up.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {InventoryAcc} = 0"));
        const qint64 id = enter({.lines = {{"A1", 2, 5}}});
        const QStringList before = ::snapshot(db(), postingTables());
        QCOMPARE(post(id), PurchasePostResult::Refused);
        QVERIFY(lastInfo().contains(QStringLiteral("Inventory Account")));
        QCOMPARE(number(QStringLiteral("SELECT {Save1} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection}")), 0.0);
        QCOMPARE(::snapshot(db(), postingTables()), before);
    }

    // ------------------------------------------------------------ stock and cost

    void itemCost_data()
    {
        QTest::addColumn<bool>("average");
        QTest::addColumn<PLn>("line");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("store");  // "Shop"'s quantity after

        // (10 × 5 + 10 × 7) / 20 = 6.
        QTest::newRow("average: 10 at 5 and 10 at 7") << true << PLn{"A1", 10, 7} << 6.0 << 20.0 << 20.0;
        QTest::newRow("average, stock 0: the landed cost") << true << PLn{"B2", 10, 7} << 7.0 << 10.0 << 10.0;
        // Averaging over -3 + 10 = 7 pieces would give (-15 + 70) / 7, about 7.86, so the expected
        // 7 shows that negative stock is left out of the average.
        QTest::newRow("average, stock below 0: the landed cost") << true << PLn{"N3", 10, 7} << 7.0 << 7.0 << 10.0;
        QTest::newRow("last cost, stock 10") << false << PLn{"A1", 10, 7} << 7.0 << 20.0 << 20.0;
        QTest::newRow("last cost, stock 0") << false << PLn{"B2", 10, 7} << 7.0 << 10.0 << 10.0;
        // The free pieces count towards the item's quantity, 10 + 10 + 2 = 22, but not towards the
        // average, (50 + 70) / 20 = 6, nor towards the store, 10 + 10 = 20.
        QTest::newRow("free quantity: item +12, store +10, average over 10")
            << true << PLn{.barcode = "A1", .qty = 10, .cost = 7, .freeqty = 2} << 6.0 << 22.0 << 20.0;
        // 10 - 10 leaves a quantity of 0 to divide by, so the line's own cost of 7 is taken.
        QTest::newRow("a line taking all stock back: no division by zero")
            << true << PLn{"A1", -10, 7} << 7.0 << 0.0 << 0.0;
        // 4 + 1 free makes 5 in the item file and 4 in the store. The cost of 7.5 differs from the
        // line's fixed Unit_Prince of 5, so a mix-up of the two would show.
        QTest::newRow("new item: created with the landed cost")
            << true << PLn{.barcode = "NEW9", .qty = 4, .cost = 7.5, .freeqty = 1} << 7.5 << 5.0 << 4.0;
    }

    void itemCost()
    {
        QFETCH(bool, average);
        QFETCH(PLn, line);
        QFETCH(double, cost);
        QFETCH(double, qty);
        QFETCH(double, store);
        // Overrides the switch from init() and has to come before post().
        f_->setCompany({{QStringLiteral("purchaseprice"), average}});
        const qint64 id = enter({.lines = {line}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        QCOMPARE(item(line.barcode, QStringLiteral("Unit_Prince")), cost);
        QCOMPARE(item(line.barcode, QStringLiteral("Qty")), qty);
        QCOMPARE(storeQty(store1_, line.barcode), store);
        // The store row carries its own copy of the cost, which has to follow the item's new one.
        QCOMPARE(number(QStringLiteral("SELECT {Unit_Prince} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ?"),
                        {store1_, line.barcode}),
                 cost);
        // These three values are the constants enter() puts on its lines. For "NEW9" even the VAT
        // rate can only come from there.
        QCOMPARE(item(line.barcode, QStringLiteral("wholesaleprice")), 8.0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {model} FROM {Stock} WHERE {Barcode} = ?"), {line.barcode}).toString(),
                 QStringLiteral("B-7"));
        QCOMPARE(item(line.barcode, QStringLiteral("VAT")), 5.0);
    }

    // Two lines of one item average in line order.
    void twoLinesOfOneItem()
    {
        // The second line has to see what the first one left. Averaged against the original 10 at
        // 5, it would give 250 / 30, about 8.33.
        const qint64 id = enter({.lines = {{"A1", 10, 7}, {"A1", 20, 10}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        // 10 at 5 + 10 at 7 → 20 at 6; + 20 at 10 → 40 at 8.
        QCOMPARE(item(QStringLiteral("A1"), QStringLiteral("Unit_Prince")), 8.0);
        QCOMPARE(item(QStringLiteral("A1"), QStringLiteral("Qty")), 40.0);
    }

    void storesOff()
    {
        f_->setCompany({{QStringLiteral("stores"), false}});
        const qint64 id = enter({.lines = {{.barcode = "A1", .qty = 2, .cost = 5, .store = 2, .serials = {"S1"}}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        // Counts rows instead of reading a quantity, so a store row created with 0 would fail here
        // too.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {branchid} = ?"), {store2_}), 0.0);
        // Store serial lists are kept whatever the switch says.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'S1' AND {BranchID} = ?"), {store2_}),
                 1.0);
    }

    // ------------------------------------------------------------ serials

    void serialsIntoStock()
    {
        // The lines differ in item, cost and store, so a serial filed under the wrong line shows
        // up. The expected item name "LINE A1" is the purchase line's text, not the item file's
        // "ITEM A1".
        const qint64 id = enter({.lines = {{.barcode = "A1", .qty = 2, .cost = 6, .serials = {"S1", "S2"}},
                                           {.barcode = "B2", .qty = 1, .cost = 9, .store = 2, .serials = {"S3"}}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
            "SELECT {barcode}, {ProductId}, {ItemName}, {CostPrice}, {SupplierName}, {SupplierID} FROM {StockSub} ORDER BY {ProductId}")));
        QStringList rows;
        // The supplier id differs from run to run, so it is printed as 1 when it matches and 0
        // when not.
        while (q.next())
            rows << QStringLiteral("%1 %2 %3 %4 %5 %6").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                                          q.value(3).toString(), q.value(4).toString(),
                                                          QString::number(q.value(5).toLongLong() == supplier_));
        q.finish();
        QCOMPARE(rows, (QStringList{"A1 S1 LINE A1 6 Supplier One 1", "A1 S2 LINE A1 6 Supplier One 1",
                                    "B2 S3 LINE B2 9 Supplier One 1"}));
        QCOMPARE(number(QStringLiteral("SELECT {BranchID} FROM {BranchStockSub} WHERE {productid} = 'S3'")), double(store2_));
    }

    // A serial sold since is gone; reopening takes no other number instead.
    void reopenAfterTheSerialWasSold()
    {
        // S9 is a serial of the same item and store that doesn't belong to the invoice. It is the
        // one a reopening that looked by barcode alone would take.
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("ProductId"), QStringLiteral("S9")}});
        f_->insertRow(QStringLiteral("BranchStockSub"), {{QStringLiteral("barcode"), QStringLiteral("A1")}, {QStringLiteral("productid"), QStringLiteral("S9")},
                                                         {QStringLiteral("BranchID"), store1_}});
        const qint64 id = enter({.lines = {{.barcode = "A1", .qty = 1, .cost = 5, .serials = {"S1"}}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        // Stands in for a sale by removing S1 from both serial lists directly, without going
        // through any sales code.
        f_->exec(QStringLiteral("DELETE FROM {StockSub} WHERE {ProductId} = 'S1'"));
        f_->exec(QStringLiteral("DELETE FROM {BranchStockSub} WHERE {productid} = 'S1'"));
        QCOMPARE(reopen(id), PurchasePostResult::Done);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = 'S9'")), 1.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'S9'")), 1.0);
    }

    // ------------------------------------------------------------ reopening

    void reopenRestores()
    {
        const qint64 id = enter({.tax = 7.5, .lines = {{"EXP", 1, 50}, {.barcode = "A1", .qty = 20, .cost = 5, .freeqty = 3, .serials = {"S1"}}}});
        // Taken after entry and before posting, as this is the state reopening has to bring back.
        const QStringList entered = ::snapshot(db(), postingTables(), keptByReopen());
        QCOMPARE(post(id), PurchasePostResult::Done);
        // Guards the comparison below: if the snapshot didn't notice the posting, finding it equal
        // after reopening would prove nothing.
        QVERIFY(::snapshot(db(), postingTables(), keptByReopen()) != entered);
        QCOMPARE(reopen(id), PurchasePostResult::Done);
        QCOMPARE(::snapshot(db(), postingTables(), keptByReopen()), entered);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Username_Edit} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toString(),
                 QStringLiteral("Admin 1"));
        // Posting again gives one set of rows, averaged against the cost the
        // first posting left (10 at 5, 20 at 5).
        QCOMPARE(post(id), PurchasePostResult::Done);
        // One row each for freight, supplier, inventory and VAT. Rows left over from the first
        // posting would make it 8.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Refno} = ?"), {id}), 4.0);
    }

    void reopenRefusals_data()
    {
        QTest::addColumn<int>("print");
        QTest::addColumn<int>("saved");
        QTest::addColumn<bool>("account");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("result");

        // In the taxed book print = 1 locks a posted invoice for good; the tax-free book sets
        // print when posting and still reopens.
        QTest::newRow("closed for good") << 1 << 1 << true << "Invoice Closed Permenent cannot be Edit"
                                         << int(PurchasePostResult::Refused);
        // Stopped comes without a message, in contrast to the refusals, which tell the user why.
        QTest::newRow("not posted: nothing") << 0 << 0 << true << "" << int(PurchasePostResult::Stopped);
        QTest::newRow("no account") << 0 << 1 << false << "Cannot Edit this Invoice" << int(PurchasePostResult::Refused);
    }

    void reopenRefusals()
    {
        QFETCH(int, print);
        QFETCH(int, saved);
        QFETCH(bool, account);
        QFETCH(QString, message);
        QFETCH(int, result);
        const qint64 id = enter({.lines = {{"A1", 2, 5}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        // The invoice is posted normally first and its header then altered by hand, since posting
        // would not produce these states. No WHERE is needed because the database holds this one
        // invoice.
        f_->exec(QStringLiteral("UPDATE {Purchase_Main} SET {print} = ?, {Save1} = ?, {AccNo} = ?"),
                 {print, saved, account ? acc_["Supplier"] : 0});
        const QStringList before = ::snapshot(db(), postingTables());
        // Drops whatever the posting said, so the message checked below, or its absence, belongs
        // to the reopening.
        f_->prompter().clear();
        QCOMPARE(int(reopen(id)), result);
        QCOMPARE(lastInfo(), message);
        QCOMPARE(::snapshot(db(), postingTables()), before);
    }

    void reopenNotConfirmed()
    {
        const qint64 id = enter({.lines = {{"A1", 2, 5}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        const QStringList before = ::snapshot(db(), postingTables());
        // Declines the confirmation. Cancelled is a result of its own, apart from Stopped and
        // Refused, and the invoice stays posted.
        f_->prompter().queueAnswer(false);
        QCOMPARE(reopen(id), PurchasePostResult::Cancelled);
        QCOMPARE(::snapshot(db(), postingTables()), before);
    }

    // An item deleted after posting: its line takes nothing back from the
    // file, the rows go all the same.
    void reopenWithTheItemDeleted()
    {
        // B2 starts at 0, so its 2 pieces come from this invoice alone. With the item gone,
        // reopening must still clear the ledger and must not create the item again.
        const qint64 id = enter({.lines = {{"B2", 2, 5}}});
        QCOMPARE(post(id), PurchasePostResult::Done);
        f_->exec(QStringLiteral("DELETE FROM {Stock} WHERE {Barcode} = 'B2'"));
        QCOMPARE(reopen(id), PurchasePostResult::Done);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection}")), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Stock} WHERE {Barcode} = 'B2'")), 0.0);
    }

    // ------------------------------------------------------------ the tax-free book

    // Goods in `Qty2`, "PIN" rows for the supplier or cash side and the
    // expense lines only, `print` with the posted flag.
    void taxFreePosting_data()
    {
        QTest::addColumn<PInv>("inv");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("supplierCr");
        // The goods get no Inventory row in this book, so the supplier's credit of 50 stands
        // alone; the running total goes from 400 to 450.
        QTest::newRow("credit, 10 at 5: the supplier's row")
            << PInv{.lines = {{"A1", 10, 5}}} << QStringList{"Supplier CR 50 Purchase NT # 77 cc4 crf0"} << 450.0;
        // No supplier is involved, so the running total stays at 400.
        QTest::newRow("cash: counter cash for what was paid")
            << PInv{.cash = 0, .supplier = false, .lines = {{"A1", 10, 5}}} << QStringList{"Counter CR 50 Cash Purchase 77 cc4"}
            << 400.0;
        // The supplier is credited with expense and goods together, 20 + 50 = 70, but only the 20
        // has a debit row.
        QTest::newRow("expense line of 20 beside 10 at 5")
            << PInv{.lines = {{"EXP", 1, 20}, {"A1", 10, 5}}}
            << QStringList{"Freight DR 20 Purchase Invoice NT # 77", "Supplier CR 70 Purchase NT # 77 cc4 crf0"} << 470.0;
    }

    void taxFreePosting()
    {
        QFETCH(PInv, inv);
        QFETCH(QStringList, rows);
        QFETCH(double, supplierCr);
        // Starts the store's tax-free quantity at 1, so the 11 expected below proves that posting
        // adds to it rather than setting it.
        f_->exec(QStringLiteral("UPDATE {Branch_stock} SET {Qty2} = 1"));
        const qint64 id = enter(inv, 77, taxFree());
        QCOMPARE(post(id, taxFree()), PurchasePostResult::Done);
        QCOMPARE(journal(id, QStringLiteral("PIN")), rows);
        // No row may carry the taxed book's type. Together with the unchanged Qty of 10 in item
        // and store, this shows that the taxed side was left alone.
        QCOMPARE(journal(id), QStringList{});
        QCOMPARE(item(QStringLiteral("A1"), QStringLiteral("Qty2")), 10.0);
        QCOMPARE(item(QStringLiteral("A1"), QStringLiteral("Qty")), 10.0);
        QCOMPARE(storeQty(store1_, QStringLiteral("A1")), 10.0);
        QCOMPARE(number(QStringLiteral("SELECT {Qty2} FROM {Branch_stock} WHERE {Barcode} = 'A1'")), 11.0);
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), supplierCr);
        // Both flags are 1 after posting, so their sum of 2 checks them in one query.
        QCOMPARE(number(QStringLiteral("SELECT {Save1} + {print} FROM {Purchase_MainNT} WHERE {Purchase_Main_Id} = ?"), {id}), 2.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Main}")), 0.0);
    }

    // Posted and reopened, every table is as it was; `print` is no lock here.
    void taxFreeReopenRestores()
    {
        // Quantities the book has never counted are null; taken back they are 0.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 0"));
        // Without these zeros the snapshot would compare null before posting with 0 after
        // reopening and fail.
        f_->exec(QStringLiteral("UPDATE {Branch_stock} SET {Qty2} = 0"));
        const qint64 id = enter({.lines = {{"EXP", 1, 50}, {.barcode = "A1", .qty = 20, .cost = 5, .freeqty = 3, .serials = {"S1"}}}},
                                77, taxFree());
        const QStringList entered = ::snapshot(db(), postingTables(), keptByReopen());
        QCOMPARE(post(id, taxFree()), PurchasePostResult::Done);
        // 20 bought and 3 free, from 0.
        QCOMPARE(item(QStringLiteral("A1"), QStringLiteral("Qty2")), 23.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = 'S1'")), 1.0);
        QVERIFY(::snapshot(db(), postingTables(), keptByReopen()) != entered);
        QCOMPARE(reopen(id, taxFree()), PurchasePostResult::Done);
        QCOMPARE(::snapshot(db(), postingTables(), keptByReopen()), entered);
        // A second round shows that reopening left the invoice in a state that can be posted and
        // reopened again.
        QCOMPARE(post(id, taxFree()), PurchasePostResult::Done);
        QCOMPARE(reopen(id, taxFree()), PurchasePostResult::Done);
        // Covers the whole test: none of the postings or reopenings gave an Info message, so print
        // didn't bring up the refusal of the taxed book.
        QCOMPARE(lastInfo(), QString());
    }

    // A new item takes its free quantity too, so reopening leaves it at 0.
    void taxFreeNewItemWithFreeQuantity()
    {
        // 10 bought and 2 free make 12 on the new item. If the free pieces were left out on
        // creation but taken back on reopening, the item would end at -2.
        const qint64 id = enter({.lines = {{.barcode = "NEW9", .qty = 10, .cost = 5, .freeqty = 2}}}, 77, taxFree());
        QCOMPARE(post(id, taxFree()), PurchasePostResult::Done);
        QCOMPARE(item(QStringLiteral("NEW9"), QStringLiteral("Qty2")), 12.0);
        QCOMPARE(item(QStringLiteral("NEW9"), QStringLiteral("Qty")), 0.0);
        QCOMPARE(reopen(id, taxFree()), PurchasePostResult::Done);
        QCOMPARE(item(QStringLiteral("NEW9"), QStringLiteral("Qty2")), 0.0);
    }

    // Both books number from 1: invoice 1, line 1 in each, each with a serial
    // number. Each posting, reopening and the serial enquiry take their own.
    void booksStayApart()
    {
        const qint64 t = enter({.lines = {{.barcode = "A1", .qty = 1, .cost = 5, .serials = {"ST"}}}}, 77, taxed());
        const qint64 n = enter({.lines = {{.barcode = "B2", .qty = 1, .cost = 6, .serials = {"SN"}}}}, 78, taxFree());
        // A precondition, not a result: the test means something only while both invoices, and by
        // the next check both lines, have the same id.
        QCOMPARE(t, n);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(DISTINCT {PurchaseDetailID}) FROM {StockSubPurchase}")), 1.0);
        // Lists item and serial of everything in StockSub in ProductId order, so "SN" comes before
        // "ST" whichever was posted first.
        auto inStock = [&] {
            QStringList out;
            for (const QVariantList& r : RuleUtil::allRows(db(), QStringLiteral("SELECT {barcode}, {ProductId} FROM {StockSub} ORDER BY {ProductId}"), {}, 2))
                out << r[0].toString() + QLatin1Char(' ') + r[1].toString();
            return out;
        };
        QCOMPARE(post(t, taxed()), PurchasePostResult::Done);
        QCOMPARE(inStock(), QStringList{"A1 ST"});
        QCOMPARE(post(n, taxFree()), PurchasePostResult::Done);
        QCOMPARE(inStock(), (QStringList{"B2 SN", "A1 ST"}));
        const auto bought = SerialEnquiry::retrieve(db(), QStringLiteral("SN"));
        QVERIFY(bought.purchaseTaxFree);
        QCOMPARE(bought.supplier, QStringLiteral("Supplier One"));
        QVERIFY(!SerialEnquiry::retrieve(db(), QStringLiteral("ST")).purchaseTaxFree);
        // Collects the document names the enquiry reports for one serial. A lookup by invoice id
        // alone would find both books here.
        auto documents = [&](const char* number) {
            QStringList out;
            for (const SerialEnquiry::Passage& p : SerialEnquiry::passages(db(), QString::fromLatin1(number)))
                out << p.document;
            return out;
        };
        QCOMPARE(documents("SN"), QStringList{"Purchase NT"});
        QCOMPARE(documents("ST"), QStringList{"Purchase"});
        // Reopened one at a time, so after the first of them the other book's serial still has to
        // be in stock.
        QCOMPARE(reopen(n, taxFree()), PurchasePostResult::Done);
        QCOMPARE(inStock(), QStringList{"A1 ST"});
        QCOMPARE(reopen(t, taxed()), PurchasePostResult::Done);
        QCOMPARE(inStock(), QStringList{});
    }

    // ------------------------------------------------------------ failures and races

    void failureAtEveryWrite_data()
    {
        QTest::addColumn<bool>("free");
        QTest::addColumn<double>("rows");  // ledger rows of the posted invoice
        QTest::addColumn<int>("writes");   // at least, of the posting
        // Four ledger rows: freight, supplier, inventory and VAT. The tax-free invoice has freight
        // and supplier only. The last figure is a lower bound, which keeps the test from passing
        // with hardly any write tried.
        QTest::newRow("taxed") << false << 4.0 << 12;
        QTest::newRow("tax-free") << true << 2.0 << 10;
    }

    void failureAtEveryWrite()
    {
        QFETCH(bool, free);
        QFETCH(double, rows);
        QFETCH(int, writes);
        const PurchaseBooks::Book book = free ? taxFree() : taxed();
        // The lines take posting through its different paths: an expense, an existing item with a
        // serial number, and a new item in the second store.
        const qint64 id = enter({.tax = free ? 0 : 7.5,
                                 .lines = {{"EXP", 1, 50}, {.barcode = "A1", .qty = 10, .cost = 5, .serials = {"S1"}},
                                           {.barcode = "NEW9", .qty = 2, .cost = 5, .store = 2}}},
                                77, book);
        // The callback tells whether the posting reported Failed, and the tables are handed over
        // to be compared. The call ends with the invoice posted: the ledger rows are counted next,
        // and reopening starts from there.
        const int postWrites = failEveryWrite(db(), postingTables(), [&] { return post(id, book) == PurchasePostResult::Failed; });
        QVERIFY(postWrites >= writes);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Refno} = ?"), {id}), rows);
        const int reopenWrites = failEveryWrite(db(), postingTables(), [&] { return reopen(id, book) == PurchasePostResult::Failed; });
        QVERIFY(reopenWrites > 5);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Refno} = ?"), {id}), 0.0);
    }

    void postedTwice_data()
    {
        QTest::addColumn<bool>("free");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }

    void postedTwice()
    {
        QFETCH(bool, free);
        const PurchaseBooks::Book book = free ? taxFree() : taxed();
        const qint64 id = enter({.lines = {{"A1", 2, 5}}}, 77, book);
        QCOMPARE(post(id, book), PurchasePostResult::Done);
        const QStringList after = ::snapshot(db(), postingTables());
        // The second attempt ends as Stopped. The snapshot shows that stock, totals and ledger
        // weren't counted twice.
        QCOMPARE(post(id, book), PurchasePostResult::Stopped);
        QCOMPARE(::snapshot(db(), postingTables()), after);
    }

    // Four workstations post a purchase of the same new item at once: one
    // item is made, holding every quantity, and sales find all of it.
    void newItemAtFourWorkstations()
    {
        Workers workers;
        for (int i = 0; i < 4; ++i) {
            // Quantities 1 to 4 differ, so a lost posting changes the total of 10 in its own way.
            // The arguments are read back by position in postingWorker(): invoice first, then
            // user.
            const qint64 invoice = enter({.lines = {{"NEW9", double(i + 1), 5}}});
            workers.start(f_->database().params(), {QString::number(invoice), QString::number(Session::userId())});
        }
        QString why;
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        // A worker that didn't post ends with a code other than 0, and its messages become the
        // failure text.
        for (const Workers::Ending& e : workers.finish())
            QVERIFY2(e.code == 0, qPrintable(e.messages));
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Stock} WHERE {Barcode} = 'NEW9'")), 1.0);
        QCOMPARE(item(QStringLiteral("NEW9"), QStringLiteral("Qty")), 1.0 + 2 + 3 + 4);
        // The store row is made by whichever posting comes first as well, so it is checked for
        // duplicates like the item.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {Barcode} = 'NEW9'")), 1.0);
        QCOMPARE(storeQty(store1_, QStringLiteral("NEW9")), 10.0);
    }

    // Two workstations at once: each posting runs on its own connection in
    // its own thread, released together.
    void twoWorkstations_data()
    {
        QTest::addColumn<bool>("sameInvoice");
        QTest::addColumn<bool>("free");
        QTest::newRow("two purchases of one item") << false << false;
        QTest::newRow("the same invoice") << true << false;
        QTest::newRow("tax-free: two purchases of one item") << false << true;
        QTest::newRow("tax-free: the same invoice") << true << true;
    }

    void twoWorkstations()
    {
        QFETCH(bool, sameInvoice);
        QFETCH(bool, free);
        const PurchaseBooks::Book book = free ? taxFree() : taxed();
        // Qty or Qty2, depending on the book, so the same checks serve both.
        const QString qty = book.stockQty;
        const int rounds = backend_ == u"postgres" ? 20 : 5;
        // A race shows itself only by chance, so it is tried several times.
        for (int round = 0; round < rounds; ++round) {
            // The previous round left 20 or 40 pieces at another cost; the figures below assume 10
            // at 5.
            f_->exec(QStringLiteral("UPDATE {Stock} SET {%1} = 10, {Unit_Prince} = 5 WHERE {Barcode} = 'A1'").arg(qty));
            const qint64 first = enter({.lines = {{"A1", 10, 7}}}, 77, book);
            const qint64 second = sameInvoice ? first : enter({.lines = {{"A1", 20, 11}}}, 77, book);
            // Counts both threads in before either goes on, so the postings overlap as far as
            // possible.
            std::latch start(2);
            // Sized beforehand, so each thread writes its own element and the list never grows
            // under them. Starting from Failed, an element that was never written can't pass for
            // success.
            QList<PurchasePostResult> results{PurchasePostResult::Failed, PurchasePostResult::Failed};
            auto work = [&](int n, qint64 invoice) {
                // Qt allows a database connection to be used only in the thread that created it,
                // so it is opened here and not by the caller, under a name unique to thread and
                // round. It is opened before the latch, so connecting takes no part in the race.
                auto c = f_->database().connect(QStringLiteral("ws%1-%2").arg(n).arg(round));
                ScriptedPrompter quiet(true);
                start.arrive_and_wait();
                results[n] = PurchasePosting(*c, quiet, book).post(invoice);
            };
            std::thread a(work, 0, first), b(work, 1, second);
            // Both joins come before any check, because a failing QVERIFY returns from the
            // function, and destroying a thread that is still joinable ends the program.
            a.join();
            b.join();
            if (sameInvoice) {
                // Either thread may win, so the results are checked without regard to order.
                // Quantity 20 means that the 10 pieces were added once.
                QVERIFY(results.contains(PurchasePostResult::Done));
                QVERIFY(results.contains(PurchasePostResult::Stopped));
                QCOMPARE(item(QStringLiteral("A1"), qty), 20.0);
                // The tax-free book writes the supplier's row only.
                QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Refno} = ?"), {first}), free ? 1.0 : 2.0);
            } else {
                QCOMPARE(results, (QList{PurchasePostResult::Done, PurchasePostResult::Done}));
                // 10 at 5, 10 at 7 and 20 at 11 in either order: 40 at 8.5.
                QCOMPARE(item(QStringLiteral("A1"), qty), 40.0);
                // (50 + 70 + 220) / 40 = 8.5. Had one posting worked from stock read before the
                // other's update, the quantity would end at 20 or 30.
                QCOMPARE(item(QStringLiteral("A1"), QStringLiteral("Unit_Prince")), 8.5);
            }
            f_->exec(QStringLiteral("DELETE FROM {Transection}"));
        }
    }
};

// Another workstation: posts the purchase invoice it is given, as the user
// given, once every worker is let go. Exits 0 when posted, its messages on
// its error channel.
static int postingWorker(const QStringList& arguments)
{
    Connection c(QStringLiteral("worker"));
    // A code of its own keeps a worker that found no database apart from one that didn't post,
    // which ends with 1.
    if (!openWorkerDatabase(c, arguments))
        return 101;
    const QStringList args = Workers::args(arguments);
    // The session user is set anew in this process, from the id the test passed on.
    Session::setUser(args.value(1).toLongLong(), QStringLiteral("Admin"));
    ScriptedPrompter prompter;
    // Waits with the connection already open, so the workers start on the posting itself at nearly
    // the same moment.
    Workers::awaitGo();
    // No book is given, so the constructor's default applies; the test enters these invoices in
    // the taxed book.
    const PurchasePostResult r = PurchasePosting(c, prompter).post(args.value(0).toLongLong());
    reportMessages(prompter);
    return r == PurchasePostResult::Done ? 0 : 1;
}

// Takes both the test class and the worker function, as the worker processes run this same
// program. The .moc include below has to follow the class, because a Q_OBJECT class in a .cpp file
// gets its meta-object code that way.
STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestPurchasePosting, postingWorker)
#include "tst_purchaseposting.moc"
