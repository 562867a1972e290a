/*
 * Takes purchase returns through entry, posting, reopening and printing on a test database and
 * checks what ends up in its tables. init() builds a new fixture with accounts, a supplier,
 * stores, items and serial numbers before each test, and cleanup() drops it. Entry helpers fill a
 * return through PurchaseReturn, save() or PurchaseReturnPosting books it, and readers such as
 * returnLines() and journal() turn the stored rows into strings that are compared whole. Several
 * readers take the return that ret_ stands on, so moving to another return changes what they show.
 * The tests with two threads post through connections of their own.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dberror.h"
#include "ledger.h"
#include "purchasereturn.h"
#include "purchasereturnposting.h"
#include "purchasereturnprint.h"
#include "readback.h"
#include "ruleutil.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <latch>
#include <memory>
#include <thread>

namespace {

// How a return is entered for a posting case: 10 A1 at 10 from "Shop".
struct Entry {
    // enterReturn() calls chooseSupplier() only when this is set; otherwise the header keeps the
    // cash defaults that newReturn() gave it.
    bool credit = false;  // "Supplier One" on credit instead of a cash return
    // Applies to the A1 line only. P1 has no VAT, so 0 here makes the whole return free of VAT and
    // its journal has no VatOut row.
    double vat = 5;       // the line's VAT percentage
};

} // namespace

// Lets addColumn() and QFETCH carry an Entry in a QTest data table, which holds its values by meta
// type. The macro has to stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Entry)

// Items: "A1" (cost 10, VAT 5) 20 in stock and 20 in the store "Shop", the
// company's default store; "P1" kept by serial number (cost 20, no VAT), 3
// in stock and in "Shop", numbers SN-1, SN-2 and SN-3. The supplier
// "Supplier One" (TRN-9, pays on credit) stands at dr 100, cr 400.
class TestPurchaseReturn : public QObject {
    Q_OBJECT
public:
    explicit TestPurchaseReturn(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Declared before ret_, so it is also destroyed after it: ret_ is built on this fixture's data
    // module and prompter.
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<PurchaseReturn> ret_;
    // Role name to ledger account number, filled by init(). journal() reads it the other way
    // round. Looking up a misspelt role with [] inserts 0 instead of failing.
    QHash<QString, qint64> acc_;
    // Row keys handed out by insertRow(). init() sets them anew for each test, so no test may
    // carry one over to the next.
    qint64 supplier_ = 0, shop_ = 0, backRoom_ = 0, a1_ = 0, p1_ = 0;

    // The references returned here and by the next two are valid only between init() and
    // cleanup(), while f_ exists.
    DataModule& dm() { return f_->dm(); }
    Connection& db() { return f_->db(); }
    ScriptedPrompter& prompter() { return f_->prompter(); }
    // A NULL turns into 0 on the way. Where the difference matters, as for deduction and SupRef,
    // use head(), which hands back the QVariant.
    double number(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params).toDouble(); }

    // Puts an item in the item file and returns its key, the one ret_->addItem() takes to put it
    // on a return. It adds no store row. The name is "ITEM " plus the code, which searches()
    // relies on when it looks for "item".
    qint64 addItem(const QString& barcode, double cost, double vat, double qty)
    {
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_id"), 70},
                                                       {QStringLiteral("Main_Catagory_id"), 3},
                                                       {QStringLiteral("Main_Catagory_name"), QStringLiteral("Phones")},
                                                       {QStringLiteral("Unit_Prince"), cost},
                                                       {QStringLiteral("VAT"), vat},
                                                       {QStringLiteral("Qty"), qty}});
    }

    // The item's quantity as a whole; storeQty() reads one store's row. With stores on, posting
    // has to lower both by the same amount.
    double itemQty(const QString& barcode) { return number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = ?"), {barcode}); }
    double storeQty(qint64 store, const QString& barcode)
    {
        return number(QStringLiteral("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ?"), {store, barcode});
    }
    // An id of 0 means the return ret_ stands on. The column name is put into the SQL text, since
    // a name cannot be bound as a parameter, so pass literals only.
    QVariant head(const QString& column, qint64 id = 0)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Purchase_Main_Return} WHERE {Purchase_Main_Return_Id} = ?").arg(column),
                          {id ? id : ret_->current()});
    }
    int count(const QString& sql, const QVariantList& params = {}) { return int(number(sql, params)); }

    // Shows each line of the current return in the order of its key, for example "A1 x3 at 10 vat
    // 5 = 30 + 1.5 Shop sup 0": quantity, price, rate, amount, tax, store and supplier.
    QStringList returnLines()
    {
        QStringList rows;
        // The 8 matches the number of columns selected, so change both together. Generated keys
        // are swapped for fixed words: shop_ prints as "Shop" and supplier_ as 1, so the expected
        // strings hold whatever keys the database gave out.
        for (const QVariantList& r : RuleUtil::allRows(
                 db(), QStringLiteral("SELECT {barcode}, {Qty}, {Unit_Prince}, {VAT}, {T_Prince}, {TAX}, {StoreId}, {Suplier_ID} "
                                      "FROM {Purchase_Detial_Return} WHERE {Purchase_Main_Return_ID} = ? ORDER BY {Lineno}"),
                 {ret_->current()}, 8))
            rows << QStringLiteral("%1 x%2 at %3 vat %4 = %5 + %6 %7 sup %8")
                        .arg(r[0].toString(), r[1].toString(), r[2].toString(), r[3].toString(), r[4].toString(), r[5].toString(),
                             r[6].toLongLong() == shop_ ? QStringLiteral("Shop") : r[6].toString(),
                             QString::number(r[7].toLongLong() == supplier_ && supplier_ ? 1 : r[7].toLongLong()));
        return rows;
    }

    // Shows each serial as number@code of its line/sub category, such as "SN-1@P1/P1". The join
    // drops a number whose line is gone, so deletingALine() counts the StockSubPReturn rows
    // directly instead.
    QStringList returnSerials()
    {
        QStringList rows;
        for (const QVariantList& r : RuleUtil::allRows(
                 db(), QStringLiteral("SELECT s.{productid}, l.{barcode}, s.{sub_catagory_id} FROM {StockSubPReturn} s "
                                      "JOIN {Purchase_Detial_Return} l ON l.{Lineno} = s.{PRDetailID} WHERE s.{PRMainId} = ? "
                                      "ORDER BY s.{Lineno}"),
                 {ret_->current()}, 3))
            rows << r[0].toString() + QLatin1Char('@') + r[1].toString() + QLatin1Char('/') + r[2].toString();
        return rows;
    }

    // The return's journal rows in the order written: account, side, amount,
    // description, tax number, cost centre (when there is one) and main account.
    QStringList journal(qint64 id)
    {
        // acc_ turned round, so rows show "Inventory" rather than a number. An account outside
        // acc_ prints as "?", which makes a posting to a wrong account fail with a readable text.
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        QStringList rows;
        // The order by Lineno makes the expected lists check the order in which posting writes its
        // rows, not just their content.
        for (const QVariantList& r : RuleUtil::allRows(
                 db(), QStringLiteral("SELECT {Sub_Account}, {DR}, {CR}, {Description}, {TRN}, {CostCenterID}, {Main_Account} "
                                      "FROM {Transection} WHERE {Refno} = ? AND {Tran_Type} = 'PR' ORDER BY {Lineno}"),
                 {id}, 7)) {
            // The side is the column that is not NULL: DR 125 with CR NULL gives "DR 125". A row
            // with both filled would show its debit only; posting() also compares the two sums.
            const bool debit = !r[1].isNull();
            // NULL reads as 0, and 0 prints no centre at all, so rows without one need no mark in
            // the expected text.
            const qint64 centre = r[5].toLongLong();
            // Twelve significant digits hide the noise of doubles, so 1.5000000000000002 still
            // prints as 1.5. An empty tax number leaves two blanks before the main account, as in
            // "Cash Purchase Return |  m102".
            rows << QStringLiteral("%1 %2 %3 %4 | %5%6 m%7")
                        .arg(role.value(r[0].toLongLong(), QStringLiteral("?")), debit ? QStringLiteral("DR") : QStringLiteral("CR"),
                             QString::number((debit ? r[1] : r[2]).toDouble(), 'g', 12), r[3].toString(), r[4].toString(),
                             centre ? QStringLiteral(" cc%1").arg(centre) : QString(), r[6].toString());
        }
        return rows;
    }

    // What posting changes outside the return itself. Equal snapshots of these tables before and
    // after show that a refused save wrote nothing to stock, accounts or journal.
    static QStringList postingTables()
    {
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"), QStringLiteral("BranchStockSub"),
                QStringLiteral("AccountsList"), QStringLiteral("Transection")};
    }
    // Kept apart from postingTables() because reopening does not put the header back as it was: it
    // records the user in usernamedit.
    static QStringList returnTables()
    {
        return {QStringLiteral("Purchase_Main_Return"), QStringLiteral("Purchase_Detial_Return"), QStringLiteral("StockSubPReturn")};
    }
    // What reopening cannot give back as it was: the store rows' last
    // movement date, and the keys of rows put back.
    static QHash<QString, QStringList> notRestored()
    {
        // Columns the snapshot leaves out, by table. Posting a second time writes its journal rows
        // anew, possibly under other keys, and must still compare equal to the first posting.
        // AccountsList names no column, so its balances are compared in full.
        return {{QStringLiteral("Branch_stock"), {QStringLiteral("Lastsalesdate")}},
                {QStringLiteral("Transection"), {QStringLiteral("Lineno")}},
                {QStringLiteral("StockSub"), {QStringLiteral("Lineno")}},
                {QStringLiteral("BranchStockSub"), {QStringLiteral("Lineno")}},
                {QStringLiteral("AccountsList"), {}}};
    }

    // The current line takes what is typed into the grid.
    void typeIntoLine(double qty, std::optional<double> vat = std::nullopt)
    {
        // Works on the row this dataset stands on. Call it straight after ret_->addItem(), which
        // leaves the new line current.
        Dataset& l = dm().P_Return_Detials;
        l.edit();
        l.field(QStringLiteral("Qty")).setValue(qty);
        // Without a rate the line keeps the one it took from its item. An optional is needed
        // because 0 is a real rate here, not a mark for "none".
        if (vat)
            l.field(QStringLiteral("VAT")).setValue(*vat);
        // Stores the line with its amounts worked out and sums the header again: 3 at 10 with VAT
        // 5 gives 30 and 1.5.
        ret_->storeLine();
    }

    // 10 A1 at 10 and the serial SN-1 of P1 at 20: gross 120, VAT 5 (at 5 %),
    // net 125.
    qint64 enterReturn(const Entry& e)
    {
        const qint64 id = ret_->newReturn();
        // Here the supplier comes before the lines; supplier() covers choosing one when a line is
        // already there.
        if (e.credit)
            ret_->chooseSupplier(supplier_);
        ret_->addItem(a1_);
        typeIntoLine(10, e.vat);
        // The number opens a line of its own for P1 with quantity 1, cost 20 and VAT 0. The whole
        // tax therefore comes from A1: 100 at 5 % is 5.
        ret_->addSerial(QStringLiteral("SN-1"));
        return id;
    }

    // A return of one A1 from "Shop", written as the screen leaves it for
    // the posting.
    qint64 plainReturn()
    {
        // Written by SQL, past ret_, so a test can make as many as it needs without moving the
        // screen's return. No VAT is stored, and posting such a return writes two journal rows
        // instead of three.
        const qint64 id = f_->insertRow(QStringLiteral("Purchase_Main_Return"),
                                        {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 14), QTime(0, 0))},
                                         {QStringLiteral("Save1"), 0}, {QStringLiteral("cash"), 0},
                                         {QStringLiteral("Accno"), acc_["Counter"]},
                                         {QStringLiteral("Suplier_Name"), PurchaseReturn::CashSupplier},
                                         {QStringLiteral("Total_Amount"), 10.0}, {QStringLiteral("netamount"), 10.0}});
        // Quantity 1, so each of these posted takes exactly one A1 from the item and one from
        // "Shop".
        f_->insertRow(QStringLiteral("Purchase_Detial_Return"), {{QStringLiteral("Purchase_Main_Return_ID"), id},
                                                                 {QStringLiteral("barcode"), QStringLiteral("A1")},
                                                                 {QStringLiteral("Qty"), 1.0},
                                                                 {QStringLiteral("StoreId"), shop_}});
        return id;
    }

private slots:
    // Runs once, before the first init(). It puts the backend's name in the log, so a failure can
    // be told apart between backends.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // QTest calls this before each test function and again before each row of a data table, so
    // rows do not see each other's changes.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // The expected journals rely on the order of these names: Counter shows main account m101,
        // Inventory m102, VatOut m103 and Supplier m105.
        acc_ = f_->addLedgerAccounts({"Counter", "Inventory", "VatOut", "VatIn", "Supplier"});
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatSalAcc} = ?, {VatPurAcc} = ?"),
                 {acc_["Counter"], acc_["Inventory"], acc_["VatOut"], acc_["VatIn"]});
        // The UPDATE went past this dataset, so it has to read the table again to show the new
        // accounts.
        dm().AccountsSetup.refresh();
        // PaymentType 1 is what makes chooseSupplier() set the header's cash to 1. The opening
        // balances are not 0, so a posting that overwrites dr or cr instead of adding to it gets a
        // wrong figure.
        supplier_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccNo"), acc_["Supplier"]},
                                                                   {QStringLiteral("AccountName"), QStringLiteral("Supplier One")},
                                                                   {QStringLiteral("Trnnumber"), QStringLiteral("TRN-9")},
                                                                   {QStringLiteral("AccTpey"), 1},
                                                                   {QStringLiteral("PaymentType"), 1},
                                                                   {QStringLiteral("dr"), 100.0},
                                                                   {QStringLiteral("cr"), 400.0}});
        shop_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        // Gets no Branch_stock row; lineWithoutItemOrStoreRow() needs a store like that.
        backRoom_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        a1_ = addItem(QStringLiteral("A1"), 10, 5, 20);
        // The 3 has to match the store row and the serial numbers inserted below, because each
        // number sent back lowers the quantities by one.
        p1_ = addItem(QStringLiteral("P1"), 20, 0, 3);
        // The first letter picks the quantity: 20 for A1 and 3 for P1, the same as in Stock.
        for (const char* item : {"A1", "P1"})
            f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), shop_}, {QStringLiteral("Barcode"), QString::fromLatin1(item)},
                                                           {QStringLiteral("Qty"), item[0] == 'A' ? 20.0 : 3.0}});
        // The serial stock as reopening puts a number back.
        for (const char* sn : {"SN-1", "SN-2", "SN-3"}) {
            // reopenRestores() compares these rows column by column. Filling a further column here
            // that reopening does not write back would make that test fail.
            f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                       {QStringLiteral("ProductId"), QString::fromLatin1(sn)},
                                                       {QStringLiteral("ItemName"), QStringLiteral("ITEM P1")},
                                                       {QStringLiteral("SupplierID"), supplier_},
                                                       {QStringLiteral("SupplierName"), QStringLiteral("Supplier One")},
                                                       {QStringLiteral("CostPrice"), 20.0}});
            // The second list, which holds the number by store. Posting has to take a number out
            // of both.
            f_->insertRow(QStringLiteral("BranchStockSub"), {{QStringLiteral("barcode"), QStringLiteral("P1")},
                                                             {QStringLiteral("productid"), QString::fromLatin1(sn)},
                                                             {QStringLiteral("BranchID"), shop_}});
        }
        // With a default store set, new lines get "Shop" without any test choosing it. Tests that
        // need other settings call setCompany() again.
        f_->setCompany({{QStringLiteral("stores"), true}, {QStringLiteral("defualtsotre"), shop_}});
        ret_ = std::make_unique<PurchaseReturn>(dm(), prompter());
        ret_->openFromMainMenu();
    }

    void cleanup()
    {
        // ret_ works on the fixture's data module and prompter, so it has to go first. QTest calls
        // cleanup() after a failed test too.
        ret_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ entry

    void newReturn()
    {
        // The purchase invoice the shared header stands on is noted.
        const qint64 invoice = f_->insertRow(QStringLiteral("Purchase_Main"), {{QStringLiteral("Save1"), 0}});
        // The invoice was inserted by SQL; closing and opening the dataset loads it, so that
        // locate() can find it.
        dm().Purchase_Main.close();
        dm().Purchase_Main.open();
        QVERIFY(dm().Purchase_Main.locate(QStringLiteral("Purchase_Main_Id"), invoice));

        // Each call stores a header row at once, before it has any line, which is why two calls
        // leave two rows.
        const qint64 first = ret_->newReturn();
        const qint64 id = ret_->newReturn();
        QVERIFY(first > 0 && id > first);
        QCOMPARE(ret_->current(), id);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Main_Return}")), 2);
        QCOMPARE(head(QStringLiteral("Suplier_Name")).toString(), QStringLiteral("Cash Purchase Return"));
        QCOMPARE(head(QStringLiteral("Accno")).toLongLong(), acc_["Counter"]);
        QCOMPARE(head(QStringLiteral("Supler_id")).toInt(), 0);
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 0);
        // Stored as 0, not empty, so the debit note prints an amount.
        const QVariant deduction = head(QStringLiteral("deduction"));
        QVERIFY(!deduction.isNull());
        QCOMPARE(deduction.toDouble(), 0.0);
        QCOMPARE(head(QStringLiteral("Save1")).toInt(), 0);
        // The invoice number comes from where Purchase_Main stands at the time of newReturn(), so
        // it depends on the locate() above.
        QCOMPARE(head(QStringLiteral("DELEVERNO")).toLongLong(), invoice);
        QCOMPARE(dm().P_Main_Return.field(QStringLiteral("Date")).asDate(), QDate::currentDate());
        QVERIFY(!ret_->hasLines());
    }

    void supplier()
    {
        ret_->newReturn();
        // The line is entered first, so both switches below have to change lines that exist as
        // well as the header.
        ret_->addItem(a1_);
        QVERIFY(ret_->chooseSupplier(supplier_));
        QCOMPARE(head(QStringLiteral("Suplier_Name")).toString(), QStringLiteral("Supplier One"));
        QCOMPARE(head(QStringLiteral("Supler_id")).toLongLong(), supplier_);
        QCOMPARE(head(QStringLiteral("trn")).toString(), QStringLiteral("TRN-9"));
        QCOMPARE(head(QStringLiteral("Accno")).toLongLong(), acc_["Supplier"]);
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 1);
        // Choosing a supplier changes only the line's supplier; price, rate and store stay. "sup
        // 1" stands for supplier_.
        QCOMPARE(returnLines(), QStringList{"A1 x0 at 10 vat 5 = 0 + 0 Shop sup 1"});

        QVERIFY(ret_->switchToCash());
        QCOMPARE(head(QStringLiteral("Suplier_Name")).toString(), QStringLiteral("Cash Purchase Return"));
        QCOMPARE(head(QStringLiteral("Supler_id")).toInt(), 0);
        QCOMPARE(head(QStringLiteral("Accno")).toLongLong(), acc_["Counter"]);
        QCOMPARE(head(QStringLiteral("cash")).toInt(), 0);
        // toString() gives an empty string for NULL and for '' alike, so either counts as cleared.
        QCOMPARE(head(QStringLiteral("trn")).toString(), QString());
        QCOMPARE(returnLines(), QStringList{"A1 x0 at 10 vat 5 = 0 + 0 Shop sup 0"});
        QVERIFY(prompter().messages().isEmpty());

        // The reference boxes take whole numbers only.
        QVERIFY(ret_->storeReference(QStringLiteral("SupInvRef"), QStringLiteral("31")));
        QCOMPARE(head(QStringLiteral("SupInvRef")).toInt(), 31);
        // The text is refused as a whole: the leading 12 is not stored, and the field stays NULL
        // as the next line checks.
        QVERIFY_THROWS_EXCEPTION(DbError, ret_->storeReference(QStringLiteral("SupRef"), QStringLiteral("12abc")));
        QVERIFY(head(QStringLiteral("SupRef")).isNull());
    }

    // A line from the item list is empty until a quantity is typed; the
    // header follows every line stored.
    void lineArithmetic()
    {
        ret_->newReturn();
        QCOMPARE(ret_->addItem(a1_), PurchaseReturn::Result::Done);
        QCOMPARE(returnLines(), QStringList{"A1 x0 at 10 vat 5 = 0 + 0 Shop sup 0"});
        // No WHERE is needed, as this return has the only line in the table.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Main_Catagory_Name} FROM {Purchase_Detial_Return}")).toString(),
                 QStringLiteral("Phones"));
        // 3 at 10 is 30, and 5 % of that is 1.5. The header repeats both because it has just this
        // line.
        typeIntoLine(3);
        QCOMPARE(returnLines(), QStringList{"A1 x3 at 10 vat 5 = 30 + 1.5 Shop sup 0"});
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 30.0);
        QCOMPARE(head(QStringLiteral("Tax")).toDouble(), 1.5);
        // The net amount is gross plus tax plus round-off: 30 + 1.5 + 0.5 = 32.
        QVERIFY(ret_->setRoundOff(0.5));
        QCOMPARE(head(QStringLiteral("netamount")).toDouble(), 32.0);

        // A code typed into the grid takes its item's number and name.
        Dataset& l = dm().P_Return_Detials;
        l.edit();
        // Typed in lower case on purpose: the item "P1" has to be found all the same.
        l.field(QStringLiteral("barcode")).setValue(QStringLiteral("p1"));
        // The name is read back from the table afterwards, so completeLine() must also have stored
        // the line.
        ret_->completeLine();
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Sub_Catagory_Name} FROM {Purchase_Detial_Return}")).toString(),
                 QStringLiteral("ITEM P1"));
    }

    void serials()
    {
        // One number typed, the message expected ("" for none) and the lines afterwards. The steps
        // build on each other, so their order matters.
        struct Step {
            const char* typed;
            const char* message;
            QStringList lines;
        };
        // SN-1 opens a line, SN-2 raises it to 2 (2 at 20 = 40) and SN-3 to 3. A number already
        // entered is refused with a message, in either case of letters. An unknown number and an
        // empty one change nothing and say nothing. The odd spelling of the message is the
        // program's own text and has to match exactly.
        const QList<Step> steps{
            {"SN-1", "", {"P1 x1 at 20 vat 0 = 20 + 0 Shop sup 0"}},
            {"SN-2", "", {"P1 x2 at 20 vat 0 = 40 + 0 Shop sup 0"}},
            {"SN-1", "Item Allrady Enterd", {"P1 x2 at 20 vat 0 = 40 + 0 Shop sup 0"}},
            {"sn-2", "Item Allrady Enterd", {"P1 x2 at 20 vat 0 = 40 + 0 Shop sup 0"}},
            {"SN-9", "", {"P1 x2 at 20 vat 0 = 40 + 0 Shop sup 0"}},
            {"", "", {"P1 x2 at 20 vat 0 = 40 + 0 Shop sup 0"}},
            {"SN-3", "", {"P1 x3 at 20 vat 0 = 60 + 0 Shop sup 0"}},
        };
        ret_->newReturn();
        for (const Step& step : steps) {
            // Drops the messages of the step before, so each step is judged on its own.
            prompter().clear();
            ret_->addSerial(QString::fromLatin1(step.typed));
            const QString message = QString::fromLatin1(step.message);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
            QCOMPARE(returnLines(), step.lines);
        }
        QCOMPARE(returnSerials(), (QStringList{"SN-1@P1/P1", "SN-2@P1/P1", "SN-3@P1/P1"}));
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 60.0);

        // One of three deleted: two left.
        dm().StockSubPReturn.refresh();
        // deleteSerial() takes the row this dataset stands on, here SN-1. The line follows from 3
        // to 2 and its amount from 60 to 40.
        dm().StockSubPReturn.first();
        QVERIFY(ret_->deleteSerial());
        QCOMPARE(returnLines(), QStringList{"P1 x2 at 20 vat 0 = 40 + 0 Shop sup 0"});
        QCOMPARE(returnSerials(), (QStringList{"SN-2@P1/P1", "SN-3@P1/P1"}));
    }

    // A line from the item list or by a serial number takes its item's VAT;
    // an item rate of -1 marks the company's rate (15 here), never a rate of
    // its own.
    void vatOfEveryAddPath_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<double>("itemVat");
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("tax");
        for (const char* path : {"list", "serial"}) {
            // The line has to show the rate used, 15, and not the -1 of the item: 15 % of 10 is
            // 1.5.
            QTest::addRow("%s, VAT -1", path) << path << -1.0 << "V1 x1 at 10 vat 15 = 10 + 1.5 Shop sup 0" << 1.5;
            // A rate of 0 is taken as it is and must not fall back to the company's 15.
            QTest::addRow("%s, VAT 0", path) << path << 0.0 << "V1 x1 at 10 vat 0 = 10 + 0 Shop sup 0" << 0.0;
            QTest::addRow("%s, VAT 5", path) << path << 5.0 << "V1 x1 at 10 vat 5 = 10 + 0.5 Shop sup 0" << 0.5;
        }
    }
    void vatOfEveryAddPath()
    {
        QFETCH(QString, path);
        QFETCH(double, itemVat);
        QFETCH(QString, line);
        QFETCH(double, tax);
        // 15 is none of the item rates in the table, so a 15 on the line can only have come from
        // the company.
        f_->setCompany({{QStringLiteral("SalesTaxt"), 15.0}});
        const qint64 item = addItem(QStringLiteral("V1"), 10, itemVat, 1);
        ret_->newReturn();
        if (path == QLatin1String("list")) {
            QCOMPARE(ret_->addItem(item), PurchaseReturn::Result::Done);
            // This path starts at quantity 0 and needs one typed; a serial number counts as 1 by
            // itself.
            typeIntoLine(1);
        } else {
            // A row in StockSub is enough for the number to be entered. None is added to the store
            // list BranchStockSub.
            f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("V1")},
                                                       {QStringLiteral("ProductId"), QStringLiteral("SN-V")}});
            QCOMPARE(ret_->addSerial(QStringLiteral("SN-V")), PurchaseReturn::Result::Done);
        }
        QCOMPARE(returnLines(), QStringList{line});
        QCOMPARE(head(QStringLiteral("Tax")).toDouble(), tax);
    }

    // A number goes on its own item's line, never on one whose code merely
    // contains the number's item code.
    void serialOfAnItemWhoseCodeIsInAnother()
    {
        // "123" contains "12" and is inserted first, so a search for a code that merely contains
        // the text could stop at it. The costs 7 and 8 show which item was taken.
        addItem(QStringLiteral("123"), 7, 0, 1);
        addItem(QStringLiteral("12"), 8, 0, 1);
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("12")},
                                                   {QStringLiteral("ProductId"), QStringLiteral("IMEI-12")}});
        ret_->newReturn();
        QCOMPARE(ret_->addSerial(QStringLiteral("IMEI-12")), PurchaseReturn::Result::Done);
        QCOMPARE(returnLines(), QStringList{"12 x1 at 8 vat 0 = 8 + 0 Shop sup 0"});
    }

    // Deleting a line sums the header again, so Save posts what is left.
    void deletingALine()
    {
        // Adding the same item twice gives two lines, not one with 20. Each is 100 plus 5, so the
        // net is 210.
        const qint64 id = ret_->newReturn();
        for (int i = 0; i < 2; ++i) {
            ret_->addItem(a1_);
            typeIntoLine(10);
        }
        QCOMPARE(head(QStringLiteral("netamount")).toDouble(), 210.0);
        // Answers the next question with no. Once the queue is empty the prompter answers yes,
        // which is how the second deleteLine() and save() go through.
        prompter().queueAnswer(false);
        QVERIFY(!ret_->deleteLine());
        QCOMPARE(returnLines().size(), 2);
        prompter().clear();
        QVERIFY(ret_->deleteLine());
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Delete "});
        QCOMPARE(returnLines(), QStringList{"A1 x10 at 10 vat 5 = 100 + 5 Shop sup 0"});
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 100.0);
        QCOMPARE(head(QStringLiteral("Tax")).toDouble(), 5.0);
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        // The amounts are those of the line left: 100, 5 and 105. The last description ends in "-"
        // because it joins the name and the tax number, and a cash return has none.
        QCOMPARE(journal(id), (QStringList{"Inventory CR 100 Cash Purchase Return |  m102",
                                           "Counter DR 105 Cash Purchase Return |  m101",
                                           "VatOut CR 5 Cash Purchase Return- |  m103"}));
        // 20 - 10: the deleted line's 10 did not leave the stock.
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);

        // The serials of a deleted line go with it.
        ret_->newReturn();
        ret_->addSerial(QStringLiteral("SN-1"));
        QVERIFY(ret_->deleteLine());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSubPReturn}")), 0);
        QCOMPARE(head(QStringLiteral("Total_Amount")).toDouble(), 0.0);
    }

    void find_data()
    {
        // "#" stands for the number of the first return, which is known only once find() has made
        // it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        QTest::newRow("the number") << "#" << true;
        QTest::newRow("blanks around it") << " # " << true;
        QTest::newRow("no such return") << "9999" << false;
        QTest::newRow("letters after it") << "#abc" << false;
        QTest::newRow("a condition") << "# or 1=1" << false;
        QTest::newRow("blank") << " " << false;
    }

    void find()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // Two returns, so that moving to the first can be told from staying on the last.
        const qint64 first = ret_->newReturn();
        const qint64 last = ret_->newReturn();
        prompter().clear();
        // The replace changes this row's own copy of the text. The typed text has to be a number
        // as a whole, apart from blanks around it; digits followed by anything else are not found.
        QCOMPARE(ret_->find(typed.replace(QLatin1Char('#'), QString::number(first))), found);
        // A search that fails leaves the screen on the return it stood on.
        QCOMPARE(ret_->current(), found ? first : last);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), found ? QStringList() : QStringList{"Not Found"});
    }

    // Typed text in the item searches matches literally.
    void searches_data()
    {
        // These texts have characters that SQL, or a LIKE pattern in some databases, reads in a
        // special way. Each has to find just the item whose name contains it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("items");
        QTest::newRow("quote") << "O'Brien" << QStringList{"OB"};
        QTest::newRow("percent") << "50%" << QStringList{"PC"};
        QTest::newRow("star") << "a*b" << QStringList{"AB"};
        QTest::newRow("bracket") << "[x" << QStringList{"BR"};
        QTest::newRow("statement") << "'; drop" << QStringList{"DR"};
        // Finds "ITEM A1" and "ITEM P1" although typed in small letters. None of the names added
        // in searches() contains the word.
        QTest::newRow("plain") << "item" << QStringList{"A1", "P1"};
    }

    void searches()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, items);
        const QList<std::pair<const char*, const char*>> named{
            {"OB", "O'Brien lamp"}, {"PC", "50% off"}, {"AB", "a*b cable"}, {"BR", "[x] box"}, {"DR", "'; drop table"}};
        for (const auto& [barcode, name] : named)
            f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                    {QStringLiteral("Arabic_Name"), QString::fromLatin1(name)}});
        // Lists the codes in row order by reading rows by index, which needs no move of the
        // dataset's current row.
        auto shown = [](Dataset& list) {
            QStringList out;
            for (int row = 0; row < list.recordCount(); ++row)
                out << list.valueAt(row, QStringLiteral("Barcode")).toString();
            return out;
        };
        QVERIFY(ret_->filterItemsByName(typed));
        QCOMPARE(shown(ret_->itemChoices), items);
        QVERIFY(ret_->filterItemsByCode(QStringLiteral("OB")));
        QCOMPARE(shown(ret_->itemChoices), QStringList{"OB"});
        // An empty code closes the list and returns false, instead of showing the whole item file.
        QVERIFY(!ret_->filterItemsByCode(QString()));
        QVERIFY(!ret_->itemChoices.isActive());
    }

    // Nothing enters a posted return, and nothing is said.
    void postedReturnRefusesEntry()
    {
        enterReturn(Entry{});
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        // Taken after save(), because posting itself writes the flag and the user name into the
        // header.
        const QStringList before = ::snapshot(db(), returnTables());
        prompter().clear();
        QCOMPARE(ret_->addItem(a1_), PurchaseReturn::Result::Stopped);
        QCOMPARE(ret_->addSerial(QStringLiteral("SN-2")), PurchaseReturn::Result::Stopped);
        QVERIFY(!ret_->deleteSerial());
        QVERIFY(!ret_->deleteLine());
        QVERIFY(!ret_->switchToCash());
        QVERIFY(!ret_->chooseSupplier(supplier_));
        QVERIFY(!ret_->setRoundOff(1));
        QVERIFY(!ret_->setPaymentKind(1));
        QVERIFY(!ret_->storeReference(QStringLiteral("SupRef"), QStringLiteral("4")));
        // Covers questions too: deleteLine() must stop before it asks for confirmation.
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(::snapshot(db(), returnTables()), before);
    }

    // ------------------------------------------------------------ posting

    void posting_data()
    {
        QTest::addColumn<Entry>("entry");
        QTest::addColumn<QStringList>("rows");
        // The supplier starts at dr 100 and grows by the gross amount, so 100 + 120 = 220,
        // although the journal debits 125 with the VAT. A cash return leaves him at 100.
        QTest::addColumn<double>("supplierDr");
        // Gross 120, VAT 5, net 125.
        QTest::newRow("credit: the supplier debited")
            << Entry{true} << QStringList{"Supplier DR 125 Purchase Return | TRN-9 m105", "Inventory CR 120 Supplier One | TRN-9 m102",
                                          "VatOut CR 5 Supplier One-TRN-9 | TRN-9 m103"}
            << 220.0;
        // The order differs from a credit return: here the inventory row comes before the
        // counter's, there the supplier's row comes first.
        QTest::newRow("cash: the counter cash debited")
            << Entry{false} << QStringList{"Inventory CR 120 Cash Purchase Return |  m102",
                                           "Counter DR 125 Cash Purchase Return |  m101",
                                           "VatOut CR 5 Cash Purchase Return- |  m103"}
            << 100.0;
        // With no VAT the tax row is left out altogether, not written with 0, and the debit is the
        // gross 120.
        QTest::newRow("no VAT: two rows") << Entry{true, 0}
                                          << QStringList{"Supplier DR 120 Purchase Return | TRN-9 m105",
                                                         "Inventory CR 120 Supplier One | TRN-9 m102"}
                                          << 220.0;
    }

    void posting()
    {
        QFETCH(Entry, entry);
        QFETCH(QStringList, rows);
        QFETCH(double, supplierDr);
        const qint64 id = enterReturn(entry);
        // Entry may have left messages; from here on only those of save() count.
        prompter().clear();
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Save "});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
        QCOMPARE(journal(id), rows);
        // The journal starts empty in each test, so these sums cover this return alone: debits and
        // credits have to balance.
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection}")),
                 number(QStringLiteral("SELECT SUM({CR}) FROM {Transection}")));
        QCOMPARE(head(QStringLiteral("Save1")).toInt(), 1);
        QCOMPARE(head(QStringLiteral("username")).toString(), QStringLiteral("Admin 1"));
        QVERIFY(ret_->posted());

        // The goods leave the item and its store; the number leaves both
        // serial lists.
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
        QCOMPARE(storeQty(shop_, QStringLiteral("A1")), 10.0);
        // 3 - 1: the serial line lowers quantities just like a line with a typed quantity.
        QCOMPARE(itemQty(QStringLiteral("P1")), 2.0);
        QCOMPARE(storeQty(shop_, QStringLiteral("P1")), 2.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE {ProductId} = 'SN-1'")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1'")), 0);
        // The supplier's dr grows by the gross amount; nothing was refunded.
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), supplierDr);
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), 400.0);

        // Saved again: nothing more.
        prompter().clear();
        // The stop comes before the confirmation question, as the empty message list shows.
        QCOMPARE(ret_->save(), PurchasePostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(journal(id).size(), rows.size());
    }

    // The cost centre of the header goes on every row and line.
    void costCentre()
    {
        const qint64 id = enterReturn(Entry{true});
        // Goes straight to the table, so save() has to work from the stored header. The 25 in
        // recive is the refund that lifts the supplier's cr from 400 to 425.
        f_->exec(QStringLiteral("UPDATE {Purchase_Main_Return} SET {CostCenterID} = 4, {CostCenterName} = 'Site B', {recive} = 25"));
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {CostCenterID} = 4")), 3);
        // Both lines were entered before the header had a centre, so it is the posting that puts
        // it on them.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Detial_Return} WHERE {CostCenterId} = 4 AND "
                                      "{CostCenterName} = 'Site B'")),
                 2);
        QCOMPARE(journal(id).size(), 3);
        // What the supplier refunded goes to his cr.
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {supplier_}), 425.0);
    }

    // With store stock off the stores are left alone, but the numbers still
    // leave the store lists.
    void storesOff()
    {
        f_->setCompany({{QStringLiteral("stores"), false}});
        const QStringList stores = ::snapshot(db(), {QStringLiteral("Branch_stock")});
        enterReturn(Entry{});
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        QCOMPARE(::snapshot(db(), {QStringLiteral("Branch_stock")}), stores);
        // Turning stores off concerns the store quantities only; the item itself still drops from
        // 20 to 10.
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1'")), 0);
        QCOMPARE(ret_->reopen(), PurchasePostResult::Done);
        QCOMPARE(::snapshot(db(), {QStringLiteral("Branch_stock")}), stores);
        // Reopening puts the number back into the list of the store it left, even with store stock
        // off.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {BranchStockSub} WHERE {productid} = 'SN-1' AND {BranchID} = ?"), {shop_}),
                 1);
    }

    // A line whose item is gone from the item file changes no item; a store
    // without a row for it is not given one.
    void lineWithoutItemOrStoreRow()
    {
        const qint64 id = plainReturn();
        // Sets up both cases on one line: a code not in the item file and a store with no stock
        // row. The return is the only one, so no WHERE is needed.
        f_->exec(QStringLiteral("UPDATE {Purchase_Detial_Return} SET {barcode} = 'GONE', {StoreId} = ?"), {backRoom_});
        const QStringList before = ::snapshot(db(), {QStringLiteral("Stock"), QStringLiteral("Branch_stock")});
        PurchaseReturnPosting posting(db(), prompter());
        // The missing item is no reason to refuse. The amounts are still booked, as the two
        // journal rows below show.
        QCOMPARE(posting.post(id), PurchasePostResult::Done);
        QCOMPARE(::snapshot(db(), {QStringLiteral("Stock"), QStringLiteral("Branch_stock")}), before);
        QCOMPARE(journal(id).size(), 2);
        QCOMPARE(posting.reopen(id), PurchasePostResult::Done);
        // Reopening follows the same rule and must not create a stock or store row that was not
        // there before.
        QCOMPARE(::snapshot(db(), {QStringLiteral("Stock"), QStringLiteral("Branch_stock")}), before);
    }

    void saveRefusals()
    {
        // Nothing on it: nothing happens, nothing is said.
        ret_->newReturn();
        prompter().clear();
        // A return with no lines gives Stopped, the quiet result; Refused is the one that comes
        // with a message.
        QCOMPARE(ret_->save(), PurchasePostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());

        const qint64 id = enterReturn(Entry{true});
        const QStringList before = ::snapshot(db(), postingTables());
        // Without the right to post purchase returns: said as posting an
        // invoice says it, nothing asked, nothing written.
        f_->setRight(QStringLiteral("PostPReturn"), false);
        prompter().clear();
        QCOMPARE(ret_->save(), PurchasePostResult::Refused);
        // The whole message list is compared, so a confirmation asked before the right is checked
        // would fail here. The two blanks in the text belong to it.
        QCOMPARE(prompter().messages(), (QList<ScriptedPrompter::Message>{
                                            {ScriptedPrompter::Kind::Info, QStringLiteral("Sorry you cannot  Save Purchase Return")}}));
        QCOMPARE(::snapshot(db(), postingTables()), before);
        f_->setRight(QStringLiteral("PostPReturn"), true);

        // The user says no: Cancelled, with the return still open and ready to be saved again.
        prompter().queueAnswer(false);
        QCOMPARE(ret_->save(), PurchasePostResult::Cancelled);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(::snapshot(db(), postingTables()), before);

        // A default account missing: said in words, nothing written.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {VatSalAcc} = NULL"));
        prompter().clear();
        QCOMPARE(ret_->save(), PurchasePostResult::Refused);
        // The text comes from Ledger itself, so a change of wording there does not break this
        // test.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{Ledger::missingDefaultMessage(Ledger::Roles::VatOutput)});
        QCOMPARE(::snapshot(db(), postingTables()), before);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
    }

    // A number that left the stock after it was entered (sold meanwhile)
    // cannot be sent back: reopening would bring it into stock again.
    void serialSoldMeanwhile()
    {
        const qint64 id = enterReturn(Entry{});
        // Only the StockSub row goes; the number stays in BranchStockSub. The refusal therefore
        // rests on StockSub.
        f_->exec(QStringLiteral("DELETE FROM {StockSub} WHERE {ProductId} = 'SN-1'"));
        const QStringList before = ::snapshot(db(), postingTables());
        prompter().clear();
        QCOMPARE(ret_->save(), PurchasePostResult::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{"Serial/IMEI # SN-1 of P1 is not in stock: it cannot be returned."});
        // The A1 line has nothing wrong with it but is held back too: a return is posted whole or
        // not at all.
        QCOMPARE(::snapshot(db(), postingTables()), before);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
    }

    // ------------------------------------------------------------ reopening

    // Reopened, a return leaves the books as before its posting; posted
    // again, as after the first.
    void reopenRestores()
    {
        const qint64 id = enterReturn(Entry{true});
        // With SN-1 from enterReturn() this sends back all three numbers of P1, so posting empties
        // StockSub and reopening has to rebuild every row.
        ret_->addSerial(QStringLiteral("SN-2"));
        ret_->addSerial(QStringLiteral("SN-3"));
        const QStringList before = ::snapshot(db(), postingTables(), notRestored());
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        const QStringList posted = ::snapshot(db(), postingTables(), notRestored());
        // Guards the comparisons below: if posting changed nothing, finding the same snapshot
        // after reopening would prove nothing.
        QVERIFY(posted != before);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub}")), 0);

        prompter().clear();
        QCOMPARE(ret_->reopen(), PurchasePostResult::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Edit Purchase Return"});
        QCOMPARE(::snapshot(db(), postingTables(), notRestored()), before);
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(head(QStringLiteral("usernamedit"), id).toString(), QStringLiteral("Admin 1"));
        QVERIFY(!ret_->posted());

        // Open: reopening does nothing and says nothing.
        prompter().clear();
        QCOMPARE(ret_->reopen(), PurchasePostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());

        // A reopened return can be posted again as it stands, without entering anything anew.
        QCOMPARE(ret_->save(), PurchasePostResult::Done);
        QCOMPARE(::snapshot(db(), postingTables(), notRestored()), posted);
        prompter().queueAnswer(false);
        QCOMPARE(ret_->reopen(), PurchasePostResult::Cancelled);
        QCOMPARE(::snapshot(db(), postingTables(), notRestored()), posted);
        // Marked printed, it stays posted.
        f_->exec(QStringLiteral("UPDATE {Purchase_Main_Return} SET {print} = 1"));
        // The result is Stopped, not Cancelled: a printed return is turned away whatever the user
        // would answer.
        QCOMPARE(ret_->reopen(), PurchasePostResult::Stopped);
        QCOMPARE(::snapshot(db(), postingTables(), notRestored()), posted);
    }

    // ------------------------------------------------------------ printing

    // Open and posted returns print alike.
    void debitNote_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::newRow("open") << false;
        QTest::newRow("posted") << true;
    }

    void debitNote()
    {
        QFETCH(bool, posted);
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")},
                        {QStringLiteral("address1"), QStringLiteral("4 Harbour Road")},
                        {QStringLiteral("phone"), QStringLiteral("04 555 1000")},
                        {QStringLiteral("mobile"), QStringLiteral("050 555 2000")},
                        {QStringLiteral("fax"), QStringLiteral("04 555 1001")},
                        {QStringLiteral("email"), QStringLiteral("shop@example.com")},
                        {QStringLiteral("TrnNumber"), QStringLiteral("100200300")},
                        {QStringLiteral("SalesTaxt"), 5.0}});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("note.pdf"));
        // No return has been made yet, so there is nothing to print and no file to save.
        QCOMPARE(printPurchaseReturn(dm(), InvoiceOutput::Pdf, pdf), InvoicePrintResult::Nothing);

        const qint64 id = enterReturn(Entry{true});
        QCOMPARE(id, 1);  // a fresh database: the golden text names return 1
        QVERIFY(ret_->storeReference(QStringLiteral("SupRef"), QStringLiteral("808")));
        QVERIFY(ret_->storeReference(QStringLiteral("SupInvRef"), QStringLiteral("4411")));
        // Fixed values replace today's date and the supplier's generated key, so the golden text
        // does not vary between runs.
        f_->exec(QStringLiteral("UPDATE {Purchase_Main_Return} SET {Date} = ?, {Descripton} = 'Damaged in transit', {Supler_id} = 7"),
                 {QDateTime(QDate(2026, 3, 14), QTime(0, 0))});
        if (posted)
            QCOMPARE(ret_->save(), PurchasePostResult::Done);
        // The printing takes no id but prints what the data module stands on. Standing on the
        // return again comes after the UPDATE and the save, which both changed its header.
        ret_->standOn(id);
        QCOMPARE(printPurchaseReturn(dm(), InvoiceOutput::Pdf, pdf), InvoicePrintResult::Saved);
        const QString text = pdfLines(pdf).join(QLatin1Char('\n')) + QLatin1Char('\n');
        // The open and the posted row compare with the same golden file, which is what proves that
        // both print alike.
        compareGolden(QStringLiteral(STORVANE_PURCHASING_GOLDEN_DIR), QStringLiteral("debit-note.txt"), text);
    }

    // ------------------------------------------------------------ all or nothing

    void failureAtEveryWrite()
    {
        const qint64 id = enterReturn(Entry{true});
        PurchaseReturnPosting posting(db(), prompter());
        // The return's own tables are included because posting also writes its flag, user and cost
        // centre there.
        const QStringList tables = postingTables() + returnTables();
        // The function tells failEveryWrite() whether an attempt failed as it should. The checks
        // below look at the state after the attempt that went through.
        const int postWrites = failEveryWrite(db(), tables, [&] { return posting.post(id) == PurchasePostResult::Failed; });
        // Flag, user, two items, two store rows, two serial rows, the lines'
        // cost centre, the supplier and three journal rows.
        QVERIFY2(postWrites >= 13, qPrintable(QString::number(postWrites)));
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 1);
        QCOMPARE(journal(id).size(), 3);
        // 20 - 10, taken once: the failed attempts before left no trace in the stock.
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);

        // Starts from the posted state left above, so the two halves of this test cannot be
        // swapped.
        const int reopenWrites = failEveryWrite(db(), tables, [&] { return posting.reopen(id) == PurchasePostResult::Failed; });
        QVERIFY2(reopenWrites >= 9, qPrintable(QString::number(reopenWrites)));
        QCOMPARE(head(QStringLiteral("Save1"), id).toInt(), 0);
        QCOMPARE(journal(id), QStringList());
        QCOMPARE(itemQty(QStringLiteral("A1")), 20.0);
    }

    // ------------------------------------------------------------ workstations

    // Two workstations at once, each on its own connection in its own
    // thread, released together.
    void twoWorkstations_data()
    {
        QTest::addColumn<bool>("sameReturn");
        QTest::newRow("two returns of one item") << false;
        QTest::newRow("the same return") << true;
    }

    void twoWorkstations()
    {
        QFETCH(bool, sameReturn);
        // A clash depends on timing, so the race is run several times, and more often on
        // PostgreSQL.
        const int rounds = backend_ == u"postgres" ? 20 : 5;
        for (int round = 0; round < rounds; ++round) {
            // Earlier rounds took one or two pieces, so both quantities go back to 20 to keep the
            // figures below the same in each round.
            f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 20 WHERE {Barcode} = 'A1'"));
            f_->exec(QStringLiteral("UPDATE {Branch_stock} SET {Qty} = 20 WHERE {Barcode} = 'A1'"));
            const qint64 first = plainReturn();
            const qint64 second = sameReturn ? first : plainReturn();
            std::latch start(2);
            // Filled beforehand, so each thread writes only its own element and needs no lock.
            // Failed as the starting value matches none of the expected results.
            QList<PurchasePostResult> results{PurchasePostResult::Failed, PurchasePostResult::Failed};
            auto work = [&](int n, qint64 id) {
                // Connected inside the thread, because a Qt database connection may be used only
                // in the thread that made it. The name is different for each thread and round.
                auto c = f_->database().connect(QStringLiteral("ws%1-%2").arg(n).arg(round));
                ScriptedPrompter quiet(true);
                // Connecting is done by now; both threads wait here so that the postings
                // themselves start together.
                start.arrive_and_wait();
                results[n] = PurchaseReturnPosting(*c, quiet).post(id);
            };
            std::thread a(work, 0, first), b(work, 1, second);
            // Both joins have to come before results is read: until then the threads may still be
            // writing to it.
            a.join();
            b.join();
            // One posting wins and the other finds the return posted already. Stock drops once, 20
            // - 1 = 19, and the journal has one pair of rows.
            if (sameReturn) {
                QVERIFY(results.contains(PurchasePostResult::Done));
                QVERIFY(results.contains(PurchasePostResult::Stopped));
                QCOMPARE(itemQty(QStringLiteral("A1")), 19.0);
                QCOMPARE(journal(first).size(), 2);
            } else {
                QCOMPARE(results, (QList{PurchasePostResult::Done, PurchasePostResult::Done}));
                // 20 - 1 - 1 = 18. If both had read 20 and written back their own result, one
                // piece would be lost and 19 would stand here.
                QCOMPARE(itemQty(QStringLiteral("A1")), 18.0);
                QCOMPARE(storeQty(shop_, QStringLiteral("A1")), 18.0);
            }
            f_->exec(QStringLiteral("DELETE FROM {Transection}"));
        }
    }

    // One number on two returns posted at once: it leaves the stock once.
    void oneSerialOnTwoReturns()
    {
        const qint64 first = enterReturn(Entry{});
        // Both returns hold SN-1: entering a number does not reserve it, and the check for numbers
        // already entered looks at one return only.
        const qint64 second = enterReturn(Entry{});
        std::latch start(2);
        QList<PurchasePostResult> results{PurchasePostResult::Failed, PurchasePostResult::Failed};
        auto work = [&](int n, qint64 id) {
            auto c = f_->database().connect(QStringLiteral("sn%1").arg(n));
            ScriptedPrompter quiet(true);
            start.arrive_and_wait();
            results[n] = PurchaseReturnPosting(*c, quiet).post(id);
        };
        std::thread a(work, 0, first), b(work, 1, second);
        a.join();
        b.join();
        QVERIFY(results.contains(PurchasePostResult::Done));
        // The later one finds SN-1 gone from the stock and is refused, as in
        // serialSoldMeanwhile(), even though the number was there when both started.
        QVERIFY(results.contains(PurchasePostResult::Refused));
        QCOMPARE(itemQty(QStringLiteral("P1")), 2.0);
        // The refused return stays open, and its A1 line is not posted either.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Main_Return} WHERE {Save1} = 1")), 1);
    }
};

// Supplies main() and hands the test class the name of a backend. The moc file follows because a
// class with Q_OBJECT is defined in this source file and not in a header.
STORVANE_TEST_MAIN_BACKENDS(TestPurchaseReturn)
#include "tst_purchasereturn.moc"
