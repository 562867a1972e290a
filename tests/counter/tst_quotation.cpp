/*
 * Drives quotations from the first line entered up to the invoice they are turned into, with a
 * database behind every step. Each test gets books built afresh by init() and acts through
 * Quotation's calls. It then reads the outcome from the current row of the shared Orders_Main and
 * Orders_Details datasets, or from the tables with SQL. The conversion tests pass the quotation's
 * id to a QuotationInvoice and compare the invoice, the quotation's flags and snapshots of the
 * tables. Dialogs are answered by a scripted prompter, and the texts it recorded are compared too.
 * Helpers without an id follow q_->current(), so cursor position matters throughout.
 */
#include "commitcheck.h"
#include "datamodule.h"
#include "itemcard.h"
#include "passwords.h"
#include "quotation.h"
#include "quotationinvoice.h"
#include "salesfixture.h"
#include "session.h"
#include "testdb.h"
#include "vouchers.h"

#include <QSqlQuery>
#include <QTest>
#include <functional>

namespace {

using Kind = ScriptedPrompter::Kind;
using R = Quotation::Result;
using QR = QuotationInvoiceResult;

// How a line is added to a quotation.
enum class AddPath { List, Code, Serial, Replace, VatPlus, ItemCard };

} // namespace

// Lets the data tables below carry the enums as column types. The macro has to stand at global
// scope, which is why it comes after the unnamed namespace is closed.
Q_DECLARE_METATYPE(AddPath)
Q_DECLARE_METATYPE(Quotation::LineExit)

// Items: "A1" (cost 30, sells 50, wholesale 40, special prices 45 and 44,
// VAT 5) with 10 in stock, 10 in "Shop" at "Shelf 2"; "N1" (VAT -1: the
// company's 5 %); "Z0" (VAT 0) kept by serial number with "SN-1" and
// "SN-2" in stock. The company keeps store stock; lines go to "Shop".
class TestQuotation : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    // Stock keys of A1, N1 and Z0, matched against Stock.Lineno. init() sets them again for each
    // test because the items are inserted anew.
    qint64 a1_ = 0, n1_ = 0, z0_ = 0;
    // Remembers which quotation is current, so one test's position must not leak into the next:
    // init() makes a new object and cleanup() drops it.
    std::unique_ptr<Quotation> q_;

    // Returns the key of the new Stock row. The wholesale and special prices are the same for each
    // item made here; only VAT, cost and sales price vary. The sub-category follows from the VAT
    // rate: 5 gives 75, 0 gives 70 and -1 gives 69, so the three test items land in three
    // different ones.
    qint64 addItem(const QString& barcode, double vat, double cost = 30, double price = 50)
    {
        // In Stock the column Unit_Prince holds the cost and Sales_Price the selling price. On
        // quotation and invoice lines a column of the same name, Unit_Prince, holds the price
        // charged.
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_id"), 70 + int(vat)},
                                                       {QStringLiteral("Unit_Prince"), cost},
                                                       {QStringLiteral("Sales_Price"), price},
                                                       {QStringLiteral("wholesaleprice"), 40.0},
                                                       {QStringLiteral("Sprice1"), 45.0},
                                                       {QStringLiteral("SPrice2"), 44.0},
                                                       {QStringLiteral("VAT"), vat},
                                                       {QStringLiteral("Qty"), 10.0}});
    }

    // Reads the header with SQL and not from the dataset, so a value only shows here once it has
    // been stored. Without an id it follows q_->current(); tests pass the id where a conversion or
    // a change of list comes before the reading.
    QVariant quote(const QString& column, qint64 id = 0)
    {
        return value(QStringLiteral("SELECT {%1} FROM {Demands_Main} WHERE {Demand_id} = ?").arg(column),
                     {id ? id : q_->current()});
    }
    // Depends on where the last add, locate or delete left the cursor of Orders_Details. Place the
    // cursor first when another line is meant.
    QVariant line(const QString& column)
    {
        return dm().Orders_Details.field(column).value();
    }
    // Cuts the number down to int, which is enough for the row counts it is used for.
    int count(const QString& sql, const QVariantList& params = {}) { return int(number(sql, params)); }
    int lineCount(qint64 id = 0)
    {
        return count(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ?"), {id ? id : q_->current()});
    }

    // The current line takes a quantity and price as typed into the grid.
    void type(double qty, std::optional<double> price = std::nullopt)
    {
        // The header sums are expected to be right in the database as soon as storeLine() returns;
        // totals() reads them straight after each call.
        Dataset& l = dm().Orders_Details;
        l.edit();
        l.field(QStringLiteral("Qty")).setValue(qty);
        // Without a price the line keeps the one that adding the item gave it, as in
        // otherQuotations(), where only the quantity matters.
        if (price)
            l.field(QStringLiteral("Unit_Prince")).setValue(*price);
        q_->storeLine();
    }

    // A line of 1 at 10 typed without an item code.
    void lineWithoutCode(const QString& code = {})
    {
        // Goes past addItem() and inserts into the dataset directly, so no item, VAT rate or store
        // is looked up for the line. It adds exactly 10 to the quotation's total.
        Dataset& l = dm().Orders_Details;
        l.insert();
        // isNull() tells QString() from an empty string. With the first, Barcode is not touched at
        // all; with "" or blanks that text is set. Testing isEmpty() here would merge the two
        // cases.
        if (!code.isNull())
            l.field(QStringLiteral("Barcode")).setValue(code);
        l.field(QStringLiteral("Qty")).setValue(1.0);
        l.field(QStringLiteral("Unit_Prince")).setValue(10.0);
        q_->storeLine();
    }

    // Leaves the picking list on the item, ready for addChosenItem() or replaceWithChosenItem(). A
    // failing QVERIFY returns from this helper only, so the calling test is marked as failed but
    // still runs on.
    void chooseInList(const QString& code)
    {
        q_->filterItemsByCode(code);
        QVERIFY(q_->itemChoices.locate(QStringLiteral("Barcode"), code));
    }

    // A quotation of 2 A1 at 50 and the serial SN-1 of Z0 at 20, in "Shop":
    // 100 + 5 VAT + 20 = 125.
    qint64 enterQuotation(bool customer = false)
    {
        // The id is kept because callers go on using it after q_ may have moved to another
        // quotation.
        const qint64 id = q_->newQuotation();
        // The customer comes before the lines, but the typed prices of 50 and 20 replace what the
        // price list gives, so the total is 125 with a customer as well as without.
        if (customer)
            q_->chooseCustomer(customerId_);
        q_->addItem(a1_);
        type(2, 50);
        // The serial number makes the Z0 line and leaves the cursor on it; the type() that follows
        // relies on that. Callers therefore start with Z0 as the current line.
        q_->addSerial(QStringLiteral("SN-1"));
        type(1, 20);
        return id;
    }

    QVariant invoiceValue(qint64 invoice, const QString& column, bool taxFree = false) { return headerValue(invoice, column, taxFree); }

    // The invoice's lines as "barcode qty price T_Prince Netamount VAT salstext p_price store quotation".
    QStringList invoiceLines(qint64 invoice, bool taxFree = false)
    {
        // Sorted by Sales_id, so that the result can be compared with a fixed list of expected
        // lines.
        QSqlQuery& q = db().exec(db().dialect().expandNames(
                                     QStringLiteral("SELECT {barcode}, {Qty}, {Unit_Prince}, {T_Prince}, {Netamount}, {VAT}, {salstext}, "
                                                    "{p_price}, {sotreid}, {Demand_id}, {Costumer_Name} FROM {%1} "
                                                    "WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}")
                                         .arg(lineTable(taxFree))),
                                 {invoice});
        QStringList rows;
        while (q.next()) {
            QStringList cells;
            // Cells 0 and 10, the barcode and the customer name, are text. The others go through
            // double so that a value prints alike whatever numeric type the database returns:
            // 50.00 and 50 both become "50". The name is thus an eleventh cell after the quotation
            // number.
            for (int i = 0; i < 11; ++i)
                cells << (i == 0 || i == 10 ? q.value(i).toString() : QString::number(q.value(i).toDouble(), 'g', 10));
            rows << cells.join(QLatin1Char(' '));
        }
        // q is a reference, so the query does not end with this method. It is finished by hand to
        // give up its result set.
        q.finish();
        return rows;
    }

    // Says who converts and from which workstation. The 3 has to turn up again in the invoice's
    // computer_id, which toInvoice() checks.
    QuotationStamp stamp() const { return {Session::userId(), Session::userName(), 3}; }

    static QStringList conversionTables()
    {
        // What a refused or failed conversion must leave exactly as it was. Both the taxed and the
        // tax-free tables are listed, so a write to the wrong one shows as well. If a conversion
        // starts writing to a further table, it has to be added here, or a leftover in it goes
        // unnoticed.
        return {QStringLiteral("Demands_Main"), QStringLiteral("Deman_Detail"), QStringLiteral("StockSubOrders"),
                QStringLiteral("Sales_Main"), QStringLiteral("Sales_Detial"), QStringLiteral("Sales_MainNT"),
                QStringLiteral("Sales_DetialNT"), QStringLiteral("StockSubSales"), QStringLiteral("AccountsList")};
    }

private slots:
    // The same tests may run on more than one backend; the log tells which one a failure belongs
    // to.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        // These values belong to the customer's account. customer() expects mobile and Phone
        // joined as "050 04-1", and toInvoice() expects "Old dock" to be still there after a cash
        // quotation is converted.
        setUpBooks({{QStringLiteral("ShipmentAdddress"), QStringLiteral("Old dock")},
                    {QStringLiteral("WhatsAppNo"), QStringLiteral("971500")},
                    {QStringLiteral("mobile"), QStringLiteral("050")},
                    {QStringLiteral("Phone"), QStringLiteral("04-1")}});
        // setUpBooks() has to run first: cleanup() dropped f_, and the inserts here need it along
        // with store1_ and acc_.
        a1_ = addItem(QStringLiteral("A1"), 5);
        n1_ = addItem(QStringLiteral("N1"), -1);
        z0_ = addItem(QStringLiteral("Z0"), 0, 12, 20);
        // Only A1 gets a row for a store. historyOfTheLine() counts on that one row, and stores()
        // adds a second for another store.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0}, {QStringLiteral("location"), QStringLiteral("Shelf 2")}});
        for (const char* n : {"SN-1", "SN-2"})
            f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("Z0")},
                                                       {QStringLiteral("ProductId"), QString::fromLatin1(n)}});
        // The advance of a cash quotation comes in through the counter's cash.
        f_->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("Counter")},
                                                        {QStringLiteral("accno"), acc_["Counter"]}});
        // Opened once the books hold their rows. searches() calls openFromMainMenu() again after
        // inserting quotations of its own.
        q_ = std::make_unique<Quotation>(dm(), prompter());
        q_->openFromMainMenu();
    }

    void cleanup()
    {
        // The reverse of init(): the quotation goes first, while the fixture it was opened on
        // still stands.
        q_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ entry

    void newQuotation()
    {
        // A new quotation belongs to the cash customer, is booked on the counter's account and is
        // open, which Send = 0 stands for. A conversion later sets Send to 1.
        const qint64 id = q_->newQuotation();
        QVERIFY(id > 0);
        QCOMPARE(quote(QStringLiteral("Costumer_Name")).toString(), Quotation::CashCustomer);
        QCOMPARE(quote(QStringLiteral("Accno")).toLongLong(), acc_["Counter"]);
        QCOMPARE(quote(QStringLiteral("Send")).toInt(), 0);
        QCOMPARE(quote(QStringLiteral("T_AmountTax")).toDouble(), 0.0);
        QCOMPARE(quote(QStringLiteral("Outstanding")).toDouble(), 0.0);
        QVERIFY(q_->cashCustomer());
    }

    // Every way a line comes onto a quotation: an item whose VAT is -1 pays
    // the company's rate, others keep their own.
    void vatOfEveryAddPath_data()
    {
        // Six paths times three items make 18 rows, with names such as "serial, VAT 0".
        QTest::addColumn<AddPath>("path");
        QTest::addColumn<QString>("item");
        QTest::addColumn<double>("vat");
        const QList<std::pair<const char*, AddPath>> paths{{"list", AddPath::List},       {"code", AddPath::Code},
                                                          {"serial", AddPath::Serial},   {"replace", AddPath::Replace},
                                                          {"VAT +", AddPath::VatPlus},   {"item card", AddPath::ItemCard}};
        // A new AddPath needs an entry here and a case in the switch of the test. Without the case
        // no line is made for it, and the check for exactly one line fails.
        for (const auto& [name, path] : paths) {
            QTest::addRow("%s, VAT -1", name) << path << "N1" << 5.0;
            QTest::addRow("%s, VAT 0", name) << path << "Z0" << 0.0;
            QTest::addRow("%s, VAT 5", name) << path << "A1" << 5.0;
        }
    }
    void vatOfEveryAddPath()
    {
        QFETCH(AddPath, path);
        QFETCH(QString, item);
        QFETCH(double, vat);
        // The paths that add by key need the Stock key; the others work with the item's code.
        const qint64 key = item == QLatin1String("N1") ? n1_ : item == QLatin1String("Z0") ? z0_ : a1_;
        q_->newQuotation();
        switch (path) {
        case AddPath::List:
            chooseInList(item);
            QCOMPARE(q_->addChosenItem(), R::Done);
            break;
        case AddPath::Code:
            // Typed in lower case, as "n1", while the check after the switch wants the stored
            // spelling "N1" on the line.
            QCOMPARE(q_->addByCode(item.toLower()), R::Done);
            break;
        case AddPath::Serial: {
            // Only Z0 has serial numbers from init(), so each row puts a number of its own into
            // stock first, for instance "X-N1".
            f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), item}, {QStringLiteral("ProductId"), QStringLiteral("X-") + item}});
            QCOMPARE(q_->addSerial(QStringLiteral("X-") + item), R::Done);
            break;
        }
        case AddPath::Replace:
            // The line starts as A1 with 5 %. Replacing must bring the new item's rate, so Z0
            // takes it down to 0, and must not leave a second line behind.
            q_->addItem(a1_);
            chooseInList(item);
            QCOMPARE(q_->replaceWithChosenItem(), R::Done);
            break;
        case AddPath::VatPlus:
            q_->addItem(key);
            // VAT is taken off first so that vatPlus() has something to bring back: N1 and A1
            // return to 5, while Z0 has to stay at 0.
            q_->vatMinus();
            QCOMPARE(line(QStringLiteral("VAT")).toDouble(), 0.0);
            QVERIFY(q_->vatPlus());
            break;
        case AddPath::ItemCard: {
            NewItemLine made;
            made.barcode = item;
            made.name = QStringLiteral("ITEM ") + item;
            // Passed as the item holds it, which for N1 is -1. Turning that into the company's 5
            // is left to addNewItem().
            made.vat = number(QStringLiteral("SELECT {VAT} FROM {Stock} WHERE {Lineno} = ?"), {key});
            made.qty = 2;
            QVERIFY(q_->addNewItem(made));
            QCOMPARE(line(QStringLiteral("Qty")).toDouble(), 2.0);
            break;
        }
        }
        QCOMPARE(lineCount(), 1);
        QCOMPARE(line(QStringLiteral("Barcode")).toString(), item);
        QCOMPARE(line(QStringLiteral("VAT")).toDouble(), vat);
        // A -1 used as a plain percentage would make the tax negative: 50 at -1 % is -0.5.
        QVERIFY(line(QStringLiteral("SalesTax")).toDouble() >= 0);
    }

    // The unit price by the customer's price list, for A1 (sales 50,
    // wholesale 40, specials 45 and 44, cost 30) with a discount of 10 %.
    void priceList_data()
    {
        // priceType is written to the accounts, named says whether the customer is chosen, and
        // price is what the line must show for 1 A1.
        QTest::addColumn<int>("priceType");
        QTest::addColumn<bool>("named");
        QTest::addColumn<double>("price");
        // The accounts hold list 1 here, yet without a chosen customer the sales price of 50
        // applies and not the wholesale 40.
        QTest::newRow("cash customer") << 1 << false << 50.0;
        QTest::newRow("0: sales price") << 0 << true << 50.0;
        QTest::newRow("1: wholesale") << 1 << true << 40.0;
        QTest::newRow("2: special 1") << 2 << true << 45.0;
        QTest::newRow("3: special 2") << 3 << true << 44.0;
        QTest::newRow("4: cost") << 4 << true << 30.0;
        // 10 % of 50 is 5, and 50 - 5 = 45. The figure happens to equal special price 1.
        QTest::newRow("5: sales less 10 %") << 5 << true << 45.0;
        // The percentage is taken from the sales price and added to the cost: 30 + 5 = 35. Ten per
        // cent of the cost would give 33.
        QTest::newRow("6: cost plus 10 % of sales") << 6 << true << 35.0;
        // A number outside the known lists falls back to the sales price.
        QTest::newRow("9: unknown list") << 9 << true << 50.0;
    }
    void priceList()
    {
        QFETCH(int, priceType);
        QFETCH(bool, named);
        QFETCH(double, price);
        // There is no WHERE, so every account gets the price type and the 10 % discount.
        f_->exec(QStringLiteral("UPDATE {AccountsList} SET {pricetype} = ?, {DiscountPer} = 10"), {priceType});
        // The last price sold plays no part in quotations.
        f_->setCompany({{QStringLiteral("lastsalesprice"), true}});
        // Sells A1 to this customer at 12 beforehand. If a quotation looked at the last price
        // sold, the line would show 12, a figure that appears in none of the rows.
        enter(Inv{.cash = 1, .customer = true, .lines = {Ln{QStringLiteral("A1"), 1, 12}}});
        q_->newQuotation();
        if (named)
            QVERIFY(q_->chooseCustomer(customerId_));
        QCOMPARE(q_->addItem(a1_), R::Done);
        QCOMPARE(line(QStringLiteral("Unit_Prince")).toDouble(), price);
        // The line takes "Shop" as its store without anyone choosing one, and starts out as not
        // invoiced.
        QCOMPARE(line(QStringLiteral("storeId")).toLongLong(), store1_);
        QCOMPARE(line(QStringLiteral("StoreName")).toString(), QStringLiteral("Shop"));
        QCOMPARE(line(QStringLiteral("invoiced")).toInt(), 0);
    }

    // Worked by hand: 3 A1 at 50.5 with 5 %: 151.5 + 7.575 = 159.075 -> 159;
    // 1 Z0 at 0.5: 0.5 more gives 159.575 -> 160; 60 paid leaves 100.
    void totals()
    {
        // Only T_AmountTax is a whole number. T_Amount, salestax and profit keep their decimals,
        // which is why 7.575 and 69.075 are expected next to 159.
        q_->newQuotation();
        q_->addItem(a1_);
        type(3, 50.5);
        QCOMPARE(quote(QStringLiteral("T_Amount")).toDouble(), 151.5);
        QCOMPARE(quote(QStringLiteral("salestax")).toDouble(), 7.575);
        QCOMPARE(quote(QStringLiteral("T_AmountTax")).toDouble(), 159.0);
        // profit = 3 x (50.5 + 2.525 - 30) = 69.075
        QCOMPARE(quote(QStringLiteral("profit")).toDouble(), 69.075);
        q_->addItem(z0_);
        type(1, 0.5);
        QCOMPARE(quote(QStringLiteral("T_AmountTax")).toDouble(), 160.0);
        // storeHeaderText() takes text as typed, for amounts too, and Outstanding follows at once:
        // 160 - 60 = 100.
        QVERIFY(q_->storeHeaderText(QStringLiteral("Paid"), QStringLiteral("60")));
        QCOMPARE(quote(QStringLiteral("Outstanding")).toDouble(), 100.0);
        // The last line deleted leaves nothing to pay for.
        QVERIFY(q_->storeHeaderText(QStringLiteral("Paid"), QStringLiteral("0")));
        // The cursor still stands on the Z0 line typed last, so that one goes first and the total
        // falls back to 159. The next call takes the A1 line that is left.
        QVERIFY(q_->deleteLine());
        QCOMPARE(quote(QStringLiteral("T_AmountTax")).toDouble(), 159.0);
        QVERIFY(q_->deleteLine());
        QCOMPARE(quote(QStringLiteral("T_Amount")).toDouble(), 0.0);
        QCOMPARE(quote(QStringLiteral("T_AmountTax")).toDouble(), 0.0);
        QCOMPARE(quote(QStringLiteral("Outstanding")).toDouble(), 0.0);
    }

    void customer()
    {
        // The lines exist before the customer is chosen, so the choice has to reach both of them
        // and not just the header.
        const qint64 id = enterQuotation();
        QVERIFY(q_->chooseCustomer(customerId_));
        QCOMPARE(quote(QStringLiteral("Costumer_Name")).toString(), QStringLiteral("Customer One"));
        QCOMPARE(quote(QStringLiteral("Phone")).toString(), QStringLiteral("050 04-1"));
        QCOMPARE(quote(QStringLiteral("Accno")).toLongLong(), acc_["Customer"]);
        QCOMPARE(quote(QStringLiteral("WhatsAppNo")).toString(), QStringLiteral("971500"));
        QCOMPARE(quote(QStringLiteral("cash")).toInt(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? AND {Costumer_Id} = ?"),
                       {id, customerId_}),
                 2);
        // Prices already quoted stay.
        QCOMPARE(number(QStringLiteral("SELECT SUM({T_Prince}) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ?"), {id}), 120.0);
        QVERIFY(q_->switchToCash());
        // Message texts are compared letter by letter throughout these tests. Changing a wording
        // in the program means changing it here as well.
        QCOMPARE(prompter().texts(Kind::Confirm).last(), QStringLiteral("Are you sure to chnage to Cash Order"));
        QCOMPARE(quote(QStringLiteral("Costumer_Id")).toInt(), 0);
        QCOMPARE(quote(QStringLiteral("Accno")).toLongLong(), acc_["Counter"]);
        // The cash column of a quotation is 1 for the named customer and again after the switch,
        // so it does not tell the two apart. Costumer_Id and Accno do.
        QCOMPARE(quote(QStringLiteral("cash")).toInt(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? AND {Costumer_Name} = ?"),
                       {id, Quotation::CashCustomer}),
                 2);
    }

    // ------------------------------------------------------------ serial numbers

    void serials()
    {
        q_->newQuotation();
        // Refused goes with a message to the user. Stopped, which a locked quotation returns,
        // stays silent.
        QCOMPARE(q_->addSerial(QStringLiteral("NOPE")), R::Refused);
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Item Not Entered in Stock"));
        // A number of an item without a line makes the line.
        QCOMPARE(q_->addSerial(QStringLiteral(" sn-1 ")), R::Done);
        QCOMPARE(lineCount(), 1);
        QCOMPARE(line(QStringLiteral("Qty")).toDouble(), 1.0);
        // The number is already on this quotation. Without this refusal the Z0 line would count
        // the same piece twice.
        QCOMPARE(q_->addSerial(QStringLiteral("SN-1")), R::Refused);
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Item Allrady Enterd"));
        // A second number joins the line of its item, wherever the user stands.
        q_->addItem(a1_);
        // The cursor is on the A1 line at this point, so the number has to find the Z0 line by its
        // item: still two lines, and Z0 goes from 1 to 2.
        QCOMPARE(q_->addSerial(QStringLiteral("SN-2")), R::Done);
        QCOMPARE(lineCount(), 2);
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Deman_Detail} WHERE {Barcode} = 'Z0'")), 2.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSubOrders} WHERE {OrderMainId} = ?"), {q_->current()}), 2);
        // The panel's delete takes one number off, the quantity follows.
        QVERIFY(dm().Orders_Details.locate(QStringLiteral("Barcode"), QStringLiteral("Z0")));
        // deleteSerial() works on the current line, which is why the cursor was brought back to Z0
        // before the call.
        QVERIFY(q_->deleteSerial());
        QCOMPARE(line(QStringLiteral("Qty")).toDouble(), 1.0);
        // A number entered for a given line is refused with a different text than one given to
        // addSerial().
        QCOMPARE(q_->addSerialToLine(QStringLiteral("NOPE")), R::Refused);
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Item Not Found"));
    }

    // "Add New" in the serial panel puts a number into stock once.
    void serialIntoStock_data()
    {
        // Blanks count as an empty box: nothing is stored, and the result is Stopped instead of
        // Refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<R>("result");
        QTest::addColumn<int>("rows");  // StockSub rows of the number afterwards
        QTest::newRow("empty box") << "  " << R::Stopped << 0;
        // Typed in lower case, yet it must be recognised as the SN-1 in stock; otherwise a second
        // row for the same piece would appear.
        QTest::newRow("number already in stock") << "sn-1" << R::Refused << 1;
        QTest::newRow("new number") << "SN-9" << R::Done << 1;
    }
    void serialIntoStock()
    {
        QFETCH(QString, typed);
        QFETCH(R, result);
        QFETCH(int, rows);
        // The total is compared as well as the rows of the number, since a row stored under a
        // different or empty number would escape the search by number.
        const int before = count(QStringLiteral("SELECT COUNT(*) FROM {StockSub}"));
        q_->newQuotation();
        // A new number is put into stock for the item of the current line, so a Z0 line has to be
        // there first.
        q_->addItem(z0_);
        QCOMPARE(q_->addSerialToStock(typed), result);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub}")), before + (result == R::Done ? 1 : 0));
        // With blanks typed there is no number to search for; the unchanged total already covers
        // that row.
        if (!typed.trimmed().isEmpty())
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE UPPER({ProductId}) = ?"), {typed.toUpper()}), rows);
        if (result == R::Done)
            QCOMPARE(value(QStringLiteral("SELECT {barcode} FROM {StockSub} WHERE {ProductId} = ?"), {typed}).toString(),
                     QStringLiteral("Z0"));
        if (result == R::Refused)
            QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Item Allrady Enterd"));
    }

    // ------------------------------------------------------------ lock

    void lockRefusesNewLinesAndDeletes()
    {
        const qint64 id = enterQuotation();
        QVERIFY(q_->lock());
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Quotation hase been locked"));
        QVERIFY(q_->locked());
        // Cleared so that the check for no messages further down sees only the refused calls. A
        // locked quotation turns them down without a message and, for deleteAll(), without asking
        // for confirmation.
        prompter().clear();
        QCOMPARE(q_->addItem(n1_), R::Stopped);
        QCOMPARE(q_->addByCode(QStringLiteral("N1")), R::Stopped);
        QCOMPARE(q_->addSerial(QStringLiteral("SN-2")), R::Done);  // a serial of an existing line
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("N1")}, {QStringLiteral("ProductId"), QStringLiteral("N-7")}});
        QCOMPARE(q_->addSerial(QStringLiteral("N-7")), R::Stopped);  // would make a line
        QVERIFY(!q_->deleteLine());
        QVERIFY(!q_->deleteAll());
        QCOMPARE(lineCount(id), 2);
        QVERIFY(prompter().messages().isEmpty());
        // What a locked quotation still accepts.
        QVERIFY(q_->storeHeaderText(QStringLiteral("Remarks"), QStringLiteral("urgent")));
        chooseInList(QStringLiteral("N1"));
        QCOMPARE(q_->replaceWithChosenItem(), R::Done);
        // The header's tax can only be 0 if VAT came off every line, the A1 line with its 5 %
        // included.
        QVERIFY(q_->vatMinus());
        QCOMPARE(quote(QStringLiteral("salestax")).toDouble(), 0.0);

        // unlock() compares with the stored hash of the logged-in user, so a known password has to
        // be set before trying a wrong and a right one.
        f_->exec(QStringLiteral("UPDATE {Users} SET {Password} = ? WHERE {User_Id} = ?"), {Passwords::hash(QStringLiteral("s3cret")), Session::userId()});
        QVERIFY(!q_->lock());  // already locked: the screen asks for the password
        QVERIFY(!q_->unlock(QStringLiteral("wrong")));
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Wrong Passwored Enterd"));
        // The column Print holds the lock: 1 is locked, 0 is open. A wrong password must leave it
        // at 1.
        QCOMPARE(quote(QStringLiteral("Print")).toInt(), 1);
        QVERIFY(q_->unlock(QStringLiteral("s3cret")));
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Finished unlock"));
        QCOMPARE(quote(QStringLiteral("Print")).toInt(), 0);
        QCOMPARE(q_->addItem(n1_), R::Done);
    }

    // ------------------------------------------------------------ deleting, stores

    void deleting()
    {
        const qint64 id = enterQuotation();
        // The header can only go once its lines are gone, so deleteAll() has to come before
        // deleteQuotation().
        QVERIFY(!q_->deleteQuotation());
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Please Delete All items First"));
        // The queued "no" answers just the next question. The second deleteAll() finds nothing
        // queued and is answered with yes.
        prompter().queueAnswer(false);
        QVERIFY(!q_->deleteAll());
        QCOMPARE(lineCount(id), 2);
        QVERIFY(q_->deleteAll());
        QCOMPARE(lineCount(id), 0);
        // The row for SN-1 has to go together with its line; otherwise the number would stay taken
        // by a line that no longer exists.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSubOrders} WHERE {OrderMainId} = ?"), {id}), 0);
        QCOMPARE(quote(QStringLiteral("T_AmountTax")).toDouble(), 0.0);
        QVERIFY(q_->deleteQuotation());
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Demands_Main} WHERE {Demand_id} = ?"), {id}), 0);
    }

    // Up in the line grid, or Down on its last line, deletes a line without
    // item code and puts the cursor on the line above. Lines are given as
    // item codes, "-" for a line without one (1 at 10, no VAT); A1 is 2 at
    // 50 with 5 % VAT (105), Z0 1 at 20 (20).
    void leavingALine_data()
    {
        QTest::addColumn<QString>("lines");
        // Position counted from 0, as Dataset::moveTo() takes it: in "A1 - Z0" the line without a
        // code is 1.
        QTest::addColumn<int>("at");
        QTest::addColumn<Quotation::LineExit>("exit");
        QTest::addColumn<QString>("state");
        QTest::addColumn<bool>("dropped");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("total");
        using E = Quotation::LineExit;
        QTest::newRow("up on an empty line in the middle") << "A1 - Z0" << 1 << E::Up << "open" << true << "A1 Z0" << "A1" << 125.0;
        QTest::newRow("up on an empty last line") << "A1 Z0 -" << 2 << E::Up << "open" << true << "A1 Z0" << "Z0" << 125.0;
        // There is no line above, so the cursor lands on the line that moves up into the first
        // place.
        QTest::newRow("up on an empty first line") << "- A1 Z0" << 0 << E::Up << "open" << true << "A1 Z0" << "A1" << 125.0;
        // With its only line gone the quotation itself stays, with no lines and a total of 0.
        QTest::newRow("up on the only line, empty") << "-" << 0 << E::Up << "open" << true << "" << "" << 0.0;
        // "_" stands for a code of three blanks. It counts as no code, so the line goes and the 10
        // with it: 115 becomes 105.
        QTest::newRow("up on a code of blanks") << "A1 _" << 1 << E::Up << "open" << true << "A1" << "A1" << 105.0;
        QTest::newRow("down on the empty last line") << "A1 Z0 -" << 2 << E::DownFromLast << "open" << true << "A1 Z0" << "Z0" << 125.0;
        // The exit says "last line" although the cursor is in the middle, so leaveLine() must
        // check the position itself. The line stays and keeps its 10: 105 + 10 + 20 = 135.
        QTest::newRow("down on an empty line in the middle") << "A1 - Z0" << 1 << E::DownFromLast << "open" << false << "A1 - Z0" << "-" << 135.0;
        QTest::newRow("up on a line with a code") << "A1 - Z0" << 2 << E::Up << "open" << false << "A1 - Z0" << "Z0" << 135.0;
        QTest::newRow("down on a last line with a code") << "A1 - Z0" << 2 << E::DownFromLast << "open" << false << "A1 - Z0" << "Z0" << 135.0;
        // A locked quotation keeps even an empty line, so its 10 stays in the total: 105 + 10 =
        // 115. The finished one below gives the same figure.
        QTest::newRow("locked quotation") << "A1 -" << 1 << E::Up << "locked" << false << "A1 -" << "-" << 115.0;
        QTest::newRow("finished quotation") << "A1 -" << 1 << E::DownFromLast << "finished" << false << "A1 -" << "-" << 115.0;
    }
    void leavingALine()
    {
        QFETCH(QString, lines);
        QFETCH(int, at);
        QFETCH(Quotation::LineExit, exit);
        QFETCH(QString, state);
        QFETCH(bool, dropped);
        QFETCH(QString, after);
        QFETCH(QString, current);
        QFETCH(double, total);
        const qint64 id = q_->newQuotation();
        Dataset& l = dm().Orders_Details;
        for (const QString& code : lines.split(QLatin1Char(' '))) {
            if (code == QLatin1String("A1")) {
                q_->addItem(a1_);
                type(2, 50);
            } else if (code == QLatin1String("Z0")) {
                q_->addItem(z0_);
                type(1, 20);
            } else {
                // Blanks separate the lines in the table, so a code made of blanks has to be
                // written as "_" there and turned back here. "-" passes a null string and leaves
                // Barcode unset.
                lineWithoutCode(code == QLatin1String("_") ? QStringLiteral("   ") : QString());
            }
        }
        // Each line's code as the database holds it, "-" for none.
        auto stored = [&] {
            // Asks the database and not the dataset, so a line that merely vanished from the grid
            // would still be listed.
            QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                         "SELECT {Barcode} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? ORDER BY {Demand_Id}")),
                                     {id});
            QStringList codes;
            while (q.next())
                codes << (q.value(0).toString().trimmed().isEmpty() ? QStringLiteral("-") : q.value(0).toString());
            q.finish();
            return codes.join(QLatin1Char(' '));
        };
        // Makes sure the setup itself is right before the exit is tried. stored() shows a code of
        // blanks as "-", hence the replacement.
        QCOMPARE(stored(), QString(lines).replace(QLatin1Char('_'), QLatin1Char('-')));
        if (state == QLatin1String("locked"))
            QVERIFY(q_->lock());
        if (state == QLatin1String("finished")) {
            // Finished is set directly in the table, without a conversion. The list then has to be
            // switched to finished quotations before standOn() can find this one again.
            f_->exec(QStringLiteral("UPDATE {Demands_Main} SET {Send} = 1 WHERE {Demand_id} = ?"), {id});
            q_->showFinished(true);
            QVERIFY(q_->standOn(id));
        }
        // Done after the state is set up, so that neither locking nor changing the list can move
        // the cursor off the line under test.
        l.moveTo(at);
        prompter().clear();

        QCOMPARE(q_->leaveLine(exit), dropped);
        QCOMPARE(stored(), after);
        // Nothing was paid, so the total and the outstanding amount must be the same figure.
        QCOMPARE(quote(QStringLiteral("T_AmountTax"), id).toDouble(), total);
        QCOMPARE(quote(QStringLiteral("Outstanding"), id).toDouble(), total);
        QCOMPARE(q_->current(), id);
        if (current.isEmpty()) {
            QVERIFY(l.isEmpty());
        } else {
            // A code of blanks is written as "-" here too, to match how the expected column names
            // a line without a code.
            const QString code = l.field(QStringLiteral("Barcode")).asString().trimmed();
            QCOMPARE(code.isEmpty() ? QStringLiteral("-") : code, current);
        }
        // Leaving an empty line deletes it without a question, unlike deleteAll(), which asks
        // first.
        QVERIFY(prompter().texts(Kind::Confirm).isEmpty());
    }

    // A line given an item code by another workstation meanwhile stays.
    void leavingALineFilledElsewhere()
    {
        const qint64 id = q_->newQuotation();
        q_->addItem(a1_);
        type(2, 50);
        Dataset& l = dm().Orders_Details;
        lineWithoutCode();
        // Writes past the open dataset, whose current row still shows no code. leaveLine() can
        // only keep this line by looking at what the database holds now.
        f_->exec(QStringLiteral("UPDATE {Deman_Detail} SET {Barcode} = 'Z0' WHERE {Demand_id} = ?"),
                 {l.field(QStringLiteral("Demand_Id")).value()});
        QVERIFY(!q_->leaveLine(Quotation::LineExit::Up));
        QCOMPARE(lineCount(id), 2);
    }

    void stores()
    {
        // The second store knows a place for A1 only; Z0 has no stock row in it and must still
        // move along.
        const qint64 back = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back")}});
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), back}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("location"), QStringLiteral("Bin 9")}});
        const qint64 id = enterQuotation();
        QVERIFY(q_->changeStore(back, QStringLiteral("Back")));
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Store and Location has been updated"));
        // Both lines change store, whichever one the cursor stands on.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? AND {storeId} = ?"), {id, back}), 2);
        QCOMPARE(value(QStringLiteral("SELECT {Location} FROM {Deman_Detail} WHERE {Barcode} = 'A1'")).toString(), QStringLiteral("Bin 9"));
        QVERIFY(dm().Orders_Details.locate(QStringLiteral("Barcode"), QStringLiteral("A1")));
        // takeStore() is handed the place by the caller. The cursor is put on A1 first because
        // that is the line meant to change.
        QVERIFY(q_->takeStore(store1_, QStringLiteral("Shop"), QStringLiteral("Shelf 2")));
        QCOMPARE(value(QStringLiteral("SELECT {Location} FROM {Deman_Detail} WHERE {Barcode} = 'A1'")).toString(), QStringLiteral("Shelf 2"));
        // The code is found in lower case too, and the cursor moves to its line. A miss returns
        // false and tells the user.
        QVERIFY(q_->findLine(QStringLiteral("z0")));
        QCOMPARE(line(QStringLiteral("Barcode")).toString(), QStringLiteral("Z0"));
        QVERIFY(!q_->findLine(QStringLiteral("Q9")));
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Item not found"));
    }

    // ------------------------------------------------------------ lists

    // The other open quotations of the line's item: lines not invoiced,
    // whether marked 0 or left empty.
    void otherQuotations()
    {
        const qint64 first = q_->newQuotation();
        q_->addItem(a1_);
        type(4);
        // invoiced is not given here, so this row stands for the lines where it was left empty. It
        // belongs to a quotation number without a header.
        f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Demand_Main_ID"), 999}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 7.0}});
        q_->newQuotation();
        q_->addItem(a1_);
        q_->showLineHistory();
        // Two lines count: 4 from the first quotation and 7 from number 999. The current
        // quotation's own A1 line is left out.
        QCOMPARE(q_->otherQuotations.recordCount(), 2);
        QVERIFY(q_->otherQuotations.locate(QStringLiteral("Demand_Main_ID"), first));
        QCOMPARE(q_->otherQuotations.field(QStringLiteral("Qty")).asDouble(), 4.0);
        f_->exec(QStringLiteral("UPDATE {Deman_Detail} SET {invoiced} = 1 WHERE {Demand_Main_ID} = ?"), {first});
        // The list does not change by itself when invoiced does; showLineHistory() has to be
        // called again.
        q_->showLineHistory();
        QCOMPARE(q_->otherQuotations.recordCount(), 1);
        QVERIFY(!q_->otherQuotations.locate(QStringLiteral("Demand_Main_ID"), first));
    }

    // The history lists follow the current line's item: this customer's
    // sales of it, other open quotations of it and its stores. A line
    // without a code has no item, so they show nothing, not every sale of
    // the customer nor every other line without a code.
    void historyOfTheLine_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("sales");
        QTest::addColumn<int>("others");
        QTest::addColumn<int>("stores");
        QTest::newRow("item code") << "A1" << 1 << 1 << 1;
        QTest::newRow("no code") << "" << 0 << 0 << 0;
        QTest::newRow("code of blanks") << "   " << 0 << 0 << 0;
    }
    void historyOfTheLine()
    {
        QFETCH(QString, code);
        QFETCH(int, sales);
        QFETCH(int, others);
        QFETCH(int, stores);
        // A second account, so that a list that forgot to filter by customer would show too many
        // sales.
        const qint64 stranger = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccountName"), QStringLiteral("Stranger")}});
        // Only the first pair fits both the customer and the item. Filtering by customer alone
        // would find two sales, by item alone also two, and the expected count is 1.
        for (const auto& [customer, barcode] : QList<std::pair<qint64, QString>>{
                 {customerId_, QStringLiteral("A1")}, {customerId_, QStringLiteral("Z0")}, {stranger, QStringLiteral("A1")}})
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Costumer_Id"), customer}, {QStringLiteral("barcode"), barcode},
                                                           {QStringLiteral("Qty"), 1.0}});
        // One line with A1 and one without a code, both in another quotation. The second must not
        // turn up when the current line has no code either.
        for (const QString& barcode : {QStringLiteral("A1"), QString()})
            f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Demand_Main_ID"), 999}, {QStringLiteral("Barcode"), barcode},
                                                           {QStringLiteral("Qty"), 7.0}});
        q_->newQuotation();
        QVERIFY(q_->chooseCustomer(customerId_));
        if (code == QLatin1String("A1"))
            q_->addItem(a1_);
        else
            lineWithoutCode(code);
        q_->showLineHistory();
        // A list that is closed after showLineHistory() counts as showing nothing, so a line
        // without a code may leave its lists empty or closed.
        auto rows = [](Dataset& list) { return list.isActive() ? list.recordCount() : 0; };
        QCOMPARE(rows(q_->customerSales), sales);
        QCOMPARE(rows(q_->otherQuotations), others);
        QCOMPARE(rows(q_->storeStock), stores);
    }

    // Whatever is typed, the lists filter on it as text: no error, only
    // matching rows.
    void searches_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        // A quote, %, * and [ can carry a meaning in SQL strings, patterns or filters. Each of
        // these texts must find exactly the one customer whose name contains it.
        QTest::newRow("quote") << "O'Brien" << 1;
        QTest::newRow("percent") << "50%" << 1;
        QTest::newRow("asterisk") << "a*b" << 1;
        QTest::newRow("bracket") << "[x" << 1;
        // Matches none of the names, and must end in an empty list without an error message.
        QTest::newRow("statement") << "'; drop" << 0;
        // An empty box lifts the filter, so all five names show. init() creates no quotation that
        // would add to the count.
        QTest::newRow("empty") << "" << 5;
    }
    void searches()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        for (const char* name : {"O'Brien", "50% off", "a*b", "[x", "Plain"})
            f_->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("Costumer_Name"), QString::fromLatin1(name)},
                                                           {QStringLiteral("Send"), 0}});
        // Opened again so that the list includes the rows just inserted.
        q_->openFromMainMenu();
        q_->filterByCustomer(typed);
        QCOMPARE(dm().Orders_Main.recordCount(), rows);
        QVERIFY(prompter().messages().isEmpty());
    }

    void numberBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("found");
        // "%1" is filled with the number of the first quotation, which is known only once the test
        // has made it.
        QTest::newRow("number") << "%1" << true;
        QTest::newRow("number and letters") << "%1abc" << false;
        // The whole text has to be a number. Taken as part of a condition, it would be true for
        // every row.
        QTest::newRow("condition") << "1 or 1=1" << false;
        QTest::newRow("blank") << " " << false;
    }
    void numberBox()
    {
        QFETCH(QString, typed);
        QFETCH(bool, found);
        // A second quotation follows, so that q_ stands elsewhere when the search starts and a hit
        // shows as a move to the first.
        const qint64 first = q_->newQuotation();
        q_->newQuotation();
        // arg() is only called on text that holds the placeholder, since Qt warns about an
        // argument without one.
        QCOMPARE(q_->findQuotation(typed.contains(QLatin1String("%1")) ? typed.arg(first) : typed), found);
        // A search that fails must also leave q_ off the first quotation, so both sides of the
        // comparison are false then.
        QCOMPARE(q_->current() == first, found);
        if (!found)
            QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Order not FounD"));
    }

    void finishedList()
    {
        const qint64 open = q_->newQuotation();
        f_->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("Done")}, {QStringLiteral("Send"), 1}});
        // Rows stored before the flag was set count as open.
        f_->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("Old")}});
        q_->showFinished(false);
        // Open are the new quotation and "Old", whose Send was never set; "Done" is the only one
        // in the finished list.
        QCOMPARE(dm().Orders_Main.recordCount(), 2);
        QVERIFY(dm().Orders_Main.locate(QStringLiteral("Demand_id"), open));
        q_->showFinished(true);
        QCOMPARE(dm().Orders_Main.recordCount(), 1);
        // The row was inserted without a Status, so the list has to show "Finish" on the strength
        // of Send = 1.
        QCOMPARE(dm().Orders_Main.field(QStringLiteral("Status")).asString(), QStringLiteral("Finish"));
    }

    // ------------------------------------------------------------ into an invoice

    // What the two buttons check before anything is written.
    void conversionRefusals_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<double>("paid");
        QTest::addColumn<bool>("noStore");
        QTest::addColumn<bool>("finished");
        QTest::addColumn<QString>("message");
        // 1 short of 125 is enough to be refused. The named customers below owe the full 125 and
        // get past this check.
        QTest::newRow("cash quotation not paid in full") << false << 124.0 << false << false << "There is outstanding Amount";
        QTest::newRow("a line without store") << true << 0.0 << true << false << "Please Select Store ";
        QTest::newRow("already invoiced") << true << 0.0 << false << true << "Allrady Invoiced";
    }
    void conversionRefusals()
    {
        QFETCH(bool, customer);
        QFETCH(double, paid);
        QFETCH(bool, noStore);
        QFETCH(bool, finished);
        QFETCH(QString, message);
        const qint64 id = enterQuotation(customer);
        // Written directly to the table, so Outstanding has to be kept in step by hand: 125 - 124
        // = 1.
        f_->exec(QStringLiteral("UPDATE {Demands_Main} SET {Paid} = ?, {Outstanding} = 125 - ?, {Send} = ? WHERE {Demand_id} = ?"),
                 {paid, paid, finished ? 1 : 0, id});
        // Only the Z0 line loses its store. One such line is enough to refuse the whole quotation.
        if (noStore)
            f_->exec(QStringLiteral("UPDATE {Deman_Detail} SET {storeId} = 0 WHERE {Barcode} = 'Z0'"));
        const QStringList before = snapshot(conversionTables());
        prompter().clear();
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.toInvoice(id, SalesBook::Taxed, stamp()), QR::Refused);
        // The whole list is compared, so exactly one message may appear. No confirmation is
        // allowed either: the checks come before the question.
        QCOMPARE(prompter().texts(Kind::Info), QStringList{message});
        QVERIFY(prompter().texts(Kind::Confirm).isEmpty());
        QCOMPARE(snapshot(conversionTables()), before);
    }

    // A quotation becomes an unposted invoice of this workstation with its
    // lines as quoted, today's cost and its serial numbers.
    void toInvoice_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<double>("paid");
        QTest::addColumn<int>("cash");
        QTest::addColumn<double>("ordAmount");
        QTest::addColumn<double>("invoicePaid");
        QTest::addColumn<double>("outstanding");
        // Net 125 (120 + 5 VAT).
        QTest::newRow("cash quotation paid in full") << false << 125.0 << 0 << 125.0 << 125.0 << 0.0;
        // A named customer may owe everything. The invoice then has Cash = 1, while a cash
        // quotation gives 0.
        QTest::newRow("named customer, nothing paid") << true << 0.0 << 1 << 0.0 << 0.0 << 125.0;
        // The 40 already paid appear both as OrdAmount and as Paid, and 125 - 40 = 85 stays
        // outstanding.
        QTest::newRow("named customer, part paid") << true << 40.0 << 1 << 40.0 << 40.0 << 85.0;
    }
    void toInvoice()
    {
        QFETCH(bool, customer);
        QFETCH(double, paid);
        QFETCH(int, cash);
        QFETCH(double, ordAmount);
        QFETCH(double, invoicePaid);
        QFETCH(double, outstanding);
        const qint64 id = enterQuotation(customer);
        // Entered as a user would, so that Outstanding is brought up to date as well. The cash row
        // needs it at 0 to be converted at all.
        QVERIFY(q_->storeHeaderText(QStringLiteral("Paid"), QString::number(paid)));
        QVERIFY(q_->storeHeaderText(QStringLiteral("ShipmentAdddress"), QStringLiteral("Dock 9")));
        QVERIFY(q_->storeHeaderText(QStringLiteral("Costumer_Demand_ID"), QStringLiteral("PO-77")));
        // The cost has risen since the quotation was made.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = 33 WHERE {Barcode} = 'A1'"));
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.toInvoice(id, SalesBook::Taxed, stamp()), QR::Done);
        QCOMPARE(prompter().texts(Kind::Confirm).last(),
                 QStringLiteral("Are you sure to Create Invoice, Sales Invoice Cannot be edit once save "));
        const qint64 inv = conversion.invoice();
        QVERIFY(inv > 0);
        const QString name = customer ? QStringLiteral("Customer One") : Quotation::CashCustomer;
        // For A1 this reads: 2 at 50, total and net 100, VAT 5 %, tax 5, cost 33. The 33 is
        // today's cost; the quotation was made at 30. Store, quotation number and name are filled
        // in afterwards because they differ from run to run.
        QCOMPARE(invoiceLines(inv), (QStringList{QStringLiteral("A1 2 50 100 100 5 5 33 %1 %2 %3"),
                                                 QStringLiteral("Z0 1 20 20 20 0 0 12 %1 %2 %3")})
                                        .replaceInStrings(QStringLiteral("%1"), QString::number(store1_))
                                        .replaceInStrings(QStringLiteral("%2"), QString::number(id))
                                        .replaceInStrings(QStringLiteral("%3"), name));
        // Save1 = 0 means not yet posted. importRefusesPostedInvoice() sets it to 1 to get the
        // opposite.
        QCOMPARE(invoiceValue(inv, QStringLiteral("Save1")).toInt(), 0);
        QCOMPARE(invoiceValue(inv, QStringLiteral("computer_id")).toInt(), 3);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Demand_Id")).toLongLong(), id);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Costumer_Demand_ID")).toString(), QStringLiteral("PO-77"));
        QCOMPARE(invoiceValue(inv, QStringLiteral("ShipmentAdddress")).toString(), QStringLiteral("Dock 9"));
        QCOMPARE(invoiceValue(inv, QStringLiteral("Cash")).toInt(), cash);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Total_Amount")).toDouble(), 120.0);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Salestext")).toDouble(), 5.0);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Net_Amount")).toDouble(), 125.0);
        QCOMPARE(invoiceValue(inv, QStringLiteral("OrdAmount")).toDouble(), ordAmount);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Paid")).toDouble(), invoicePaid);
        QCOMPARE(invoiceValue(inv, QStringLiteral("outstanding")).toDouble(), outstanding);
        QCOMPARE(invoiceValue(inv, QStringLiteral("NonTaxInv")).toInt(), 0);
        // The serial number goes with the invoice line of its item.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales} s JOIN {Sales_Detial} l ON l.{Sales_id} = s.{SalesDetailId} "
                                      "WHERE s.{SalesMainId} = ? AND s.{productid} = 'SN-1' AND l.{barcode} = 'Z0' AND s.{TaxFree} = 0"),
                       {inv}),
                 1);
        // The conversion finishes the quotation in two places: Send on the header and invoiced on
        // each of its two lines.
        QCOMPARE(quote(QStringLiteral("Send"), id).toInt(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? AND {invoiced} = 1"), {id}), 2);
        // The address typed into a named customer's quotation becomes that account's address. A
        // cash quotation must not touch the account.
        QCOMPARE(value(QStringLiteral("SELECT {ShipmentAdddress} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}).toString(),
                 customer ? QStringLiteral("Dock 9") : QStringLiteral("Old dock"));
        // Once only.
        QCOMPARE(conversion.toInvoice(id, SalesBook::Taxed, stamp()), QR::Refused);
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Allrady Invoiced"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main}")), 1);
    }

    void toTaxFreeInvoice()
    {
        const qint64 id = enterQuotation(true);
        // VAT is taken off before the conversion, so the tax-free invoice comes to 120, the same
        // lines without the 5.
        QVERIFY(q_->vatMinus());
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.toInvoice(id, SalesBook::TaxFree, stamp()), QR::Done);
        QCOMPARE(prompter().texts(Kind::Confirm).last(),
                 QStringLiteral("Are you sure to Create NT Invoice, NT Sales Invoice Cannot be edit once save "));
        const qint64 inv = conversion.invoice();
        QCOMPARE(invoiceLines(inv, true).size(), 2);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Net_Amount"), true).toDouble(), 120.0);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Salestext"), true).toDouble(), 0.0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main}")), 0);
        // SN-1 is on the quotation, yet a tax-free invoice leaves no row in StockSubSales.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales}")), 0);
    }

    // The advance taken through a receipt voucher reaches the invoice, and
    // the voucher's rows balance with it.
    void paidInAdvanceThenInvoiced()
    {
        const qint64 id = enterQuotation();
        QCOMPARE(quote(QStringLiteral("Outstanding")).toDouble(), 125.0);
        // payment() returns the number of the voucher, or 0 when it makes none, as for the named
        // customer at the end.
        const qint64 voucher = q_->payment();
        QVERIFY(voucher > 0);
        // Posts the voucher that payment() left current in the data module. Afterwards the header
        // shows 125 paid and nothing outstanding, without which a cash quotation would be refused
        // for conversion.
        QCOMPARE(Vouchers::postCurrent(dm(), Vouchers::Kind::Receipt, prompter()), Vouchers::Result::Done);
        QCOMPARE(quote(QStringLiteral("Paid")).toDouble(), 125.0);
        QCOMPARE(quote(QStringLiteral("Outstanding")).toDouble(), 0.0);
        q_->standOn(id);
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.toInvoice(id, SalesBook::Taxed, stamp()), QR::Done);
        const qint64 inv = conversion.invoice();
        QCOMPARE(invoiceValue(inv, QStringLiteral("OrdAmount")).toDouble(), 125.0);
        // Debit and credit of the voucher must both add up to 125. The check after them wants the
        // whole credit on the advance account, equal to the invoice's OrdAmount.
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection} WHERE {Tran_Type} = 'RV' AND {Refno} = ?"), {voucher}), 125.0);
        QCOMPARE(number(QStringLiteral("SELECT SUM({CR}) FROM {Transection} WHERE {Tran_Type} = 'RV' AND {Refno} = ?"), {voucher}), 125.0);
        QCOMPARE(number(QStringLiteral("SELECT SUM({CR}) FROM {Transection} WHERE {Tran_Type} = 'RV' AND {Refno} = ? AND {Sub_Account} = ?"),
                        {voucher, acc_["Advance"]}),
                 invoiceValue(inv, QStringLiteral("OrdAmount")).toDouble());
        // A named customer's quotation takes no advance here.
        q_->newQuotation();
        q_->chooseCustomer(customerId_);
        QCOMPARE(q_->payment(), 0);
    }

    // The copy into an open invoice keeps what the invoice holds.
    void importIntoOpenInvoice()
    {
        // The open invoice already holds one A1 line at 10 and an advance of 50; both have to
        // survive the import.
        const qint64 inv = enter(Inv{.cash = 1, .customer = true, .ordAmount = 50, .lines = {Ln{QStringLiteral("A1"), 1, 10}}});
        const qint64 id = enterQuotation(true);
        QVERIFY(q_->storeHeaderText(QStringLiteral("Paid"), QStringLiteral("100")));
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.importInto(id, SalesBook::Taxed, inv, stamp()), QR::Done);
        QCOMPARE(prompter().texts(Kind::Confirm).last(), QStringLiteral("Are you sure to Create Invoice "));
        QCOMPARE(invoiceLines(inv).size(), 3);
        // The two advances add up: 50 on the invoice and 100 from the quotation.
        QCOMPARE(invoiceValue(inv, QStringLiteral("OrdAmount")).toDouble(), 150.0);
        // 10 + 0.5 VAT already on it, 120 + 5 imported.
        QCOMPARE(invoiceValue(inv, QStringLiteral("Total_Amount")).toDouble(), 130.0);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Net_Amount")).toDouble(), 135.5);
        // 135.5 less the 150 already paid is -14.5. An overpaid invoice keeps the negative amount
        // and is not cut off at 0.
        QCOMPARE(invoiceValue(inv, QStringLiteral("outstanding")).toDouble(), -14.5);
        QCOMPARE(invoiceValue(inv, QStringLiteral("Demand_Id")).toLongLong(), id);
        QCOMPARE(quote(QStringLiteral("Send"), id).toInt(), 1);
        // A finished quotation is not imported again, into this invoice or another.
        const qint64 other = enter(Inv{.lines = {Ln{QStringLiteral("A1"), 1, 10}}});
        const QStringList before = snapshot(conversionTables());
        QCOMPARE(conversion.importInto(id, SalesBook::Taxed, other, stamp()), QR::Refused);
        QCOMPARE(prompter().texts(Kind::Info).last(), QStringLiteral("Allrady Invoiced"));
        QCOMPARE(snapshot(conversionTables()), before);
    }

    void importRefusesPostedInvoice()
    {
        const qint64 inv = enter(Inv{.lines = {Ln{QStringLiteral("A1"), 1, 10}}});
        // Posted is set directly in the table; the posting itself plays no part here.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ?"), {inv});
        const qint64 id = enterQuotation(true);
        const QStringList before = snapshot(conversionTables());
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.importInto(id, SalesBook::Taxed, inv, stamp()), QR::Refused);
        // Only a part of the text is compared, so the rest of the message may change.
        QVERIFY(prompter().texts(Kind::Info).last().contains(QStringLiteral("already been saved")));
        QCOMPARE(snapshot(conversionTables()), before);
    }

    // From the tax-free screen the lines go to the tax-free invoice; the
    // taxed invoice open beside it is not touched.
    void importIntoTaxFreeInvoice()
    {
        const qint64 taxed = enter(Inv{.lines = {Ln{QStringLiteral("A1"), 1, 10}}});
        // The tax-free invoice entered next needs its datasets open. isActive() keeps from opening
        // one that is open already.
        for (Dataset* ds : {&dm().Sales_MainNT, &dm().Sales_DetailsNT})
            if (!ds->isActive())
                ds->open();
        const qint64 nt = enter(Inv{.lines = {Ln{QStringLiteral("A1"), 1, 10}}}, true);
        const QStringList taxedBefore = snapshot({QStringLiteral("Sales_Main"), QStringLiteral("Sales_Detial")});
        const qint64 id = enterQuotation(true);
        QVERIFY(q_->vatMinus());
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.importInto(id, SalesBook::TaxFree, nt, stamp()), QR::Done);
        QCOMPARE(invoiceLines(nt, true).size(), 3);
        // The 10 on the invoice and the 120 from the quotation, with no VAT on either.
        QCOMPARE(invoiceValue(nt, QStringLiteral("Total_Amount"), true).toDouble(), 130.0);
        QCOMPARE(snapshot({QStringLiteral("Sales_Main"), QStringLiteral("Sales_Detial")}), taxedBefore);
        QCOMPARE(invoiceLines(taxed).size(), 1);
    }

    // Lines of another invoice that carry the quotation's number stay there.
    void conversionTakesOnlyItsOwnCopies()
    {
        const qint64 id = enterQuotation(true);
        const qint64 earlier = enter(Inv{.demandId = int(id), .lines = {Ln{QStringLiteral("A1"), 1, 10}}});
        // Gives the earlier invoice's line the quotation's number as well. A conversion that found
        // its lines by that number alone would take this one along, ending with 3 lines instead of
        // 2.
        f_->exec(QStringLiteral("UPDATE {Sales_Detial} SET {Demand_id} = ? WHERE {Sales_Main_Id} = ?"), {id, earlier});
        QuotationInvoice conversion(db(), prompter());
        QCOMPARE(conversion.toInvoice(id, SalesBook::Taxed, stamp()), QR::Done);
        QCOMPARE(invoiceLines(earlier).size(), 1);
        QCOMPARE(invoiceLines(conversion.invoice()).size(), 2);
    }

    // A failure at any write leaves no invoice and the quotation as it was;
    // then it converts once.
    void failureLeavesEverythingAsBefore_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("sales invoice") << false << false;
        QTest::newRow("tax-free invoice") << false << true;
        QTest::newRow("import") << true << false;
    }
    void failureLeavesEverythingAsBefore()
    {
        QFETCH(bool, import);
        QFETCH(bool, taxFree);
        // 0 where a new invoice is made; run() uses the target only when importing.
        const qint64 target = import ? enter(Inv{.cash = 1, .customer = true, .ordAmount = 50, .lines = {Ln{QStringLiteral("A1"), 1, 10}}}) : 0;
        const qint64 id = enterQuotation(true);
        // Raises the cost after the quotation was entered, as toInvoice() does, so the failing
        // runs also have today's cost to take over.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = 33 WHERE {Barcode} = 'A1'"));
        QuotationInvoice conversion(db(), prompter());
        const SalesBook book = taxFree ? SalesBook::TaxFree : SalesBook::Taxed;
        auto run = [&] {
            return import ? conversion.importInto(id, book, target, stamp()) : conversion.toInvoice(id, book, stamp());
        };
        // The lambda tells whether a run ended as Failed. What is checked afterwards is the run
        // that went through: a finished quotation and a single invoice.
        const int writes = failEveryWrite(db(), conversionTables(), [&] { return run() == QR::Failed; });
        // A lower bound on the writes, so that the test cannot pass with hardly any failure having
        // been tried.
        QVERIFY2(writes >= 5, qPrintable(QString::number(writes)));
        QCOMPARE(quote(QStringLiteral("Send"), id).toInt(), 1);
        // When importing, the one header is the target itself; otherwise it is the invoice just
        // made.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {%1}").arg(headerTable(taxFree))), 1);
        // Counts by the quotation's number, so the line the import target had before is left out
        // and the result is 2 in all three rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE {Demand_id} = ?").arg(lineTable(taxFree)), {id}), 2);
    }

    // Two workstations convert the same quotation: the second, which
    // checked it while it was still open, makes no second invoice.
    void twoWorkstationsOneQuotation()
    {
        const qint64 id = enterQuotation(true);
        // A connection of its own to the same database, which plays the second workstation.
        auto other = f_->database().connect();
        ScriptedPrompter otherPrompter;
        InterruptingPrompter here;
        QuotationInvoice there(*other, otherPrompter);
        // Starts as something other than Done, so the check at the end proves that the other
        // conversion really ran.
        QR otherResult = QR::Stopped;
        // Runs while the first workstation is being asked to confirm: its checks have passed but
        // it has written nothing yet. In that moment the other one converts the quotation
        // completely.
        here.onConfirm = [&] { otherResult = there.toInvoice(id, SalesBook::Taxed, stamp()); };
        QuotationInvoice conversion(db(), here);
        // The state has to be checked again after the confirmation; the answer from before the
        // question is out of date by now.
        QCOMPARE(conversion.toInvoice(id, SalesBook::Taxed, stamp()), QR::Refused);
        QCOMPARE(otherResult, QR::Done);
        QCOMPARE(here.texts(Kind::Info), QStringList{QStringLiteral("Allrady Invoiced")});
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main}")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial}")), 2);
        // SN-1 is sold once. Two rows would mean that both conversions had written their serial
        // numbers.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales}")), 1);
    }

    // The answer to the COMMIT is lost: the program asks the database again
    // and says what it holds, also for a quotation without lines.
    void lostCommitAskedAgain_data()
    {
        QTest::addColumn<bool>("import");
        QTest::addColumn<bool>("withLines");
        // Without lines the invoice has no line to be recognised by, so what was stored must be
        // told from the headers.
        QTest::addColumn<bool>("committed");
        QTest::newRow("empty quotation, made") << false << false << true;
        QTest::newRow("empty quotation, not made") << false << false << false;
        QTest::newRow("empty quotation imported") << true << false << true;
        QTest::newRow("empty quotation, import not made") << true << false << false;
        QTest::newRow("quotation with lines, made") << false << true << true;
    }
    void lostCommitAskedAgain()
    {
        QFETCH(bool, import);
        QFETCH(bool, withLines);
        QFETCH(bool, committed);
        const qint64 target = import ? enter(Inv{.lines = {Ln{QStringLiteral("A1"), 1, 10}}}) : 0;
        qint64 id = 0;
        if (withLines) {
            id = enterQuotation(true);
        } else {
            id = q_->newQuotation();
            q_->chooseCustomer(customerId_);
        }
        // Taken after the quotation and the import target exist, so it is exactly the state that a
        // conversion not made has to leave.
        const QStringList before = snapshot(conversionTables());
        // The COMMIT reaches the database (or not), and its answer never comes back.
        db().setBeforeCommitHook([this, committed] {
            // Ends the transaction directly on the connection, before the program's own commit.
            // The exception then stands for the answer that got lost, so the conversion cannot
            // know which of the two happened.
            QSqlQuery(db().database()).exec(committed ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"));
            throw CommitUnknown(QStringLiteral("connection lost"), DbFailure::ConnectionLost);
        });
        prompter().clear();
        QuotationInvoice conversion(db(), prompter());
        const QR result = import ? conversion.importInto(id, SalesBook::Taxed, target, stamp())
                                 : conversion.toInvoice(id, SalesBook::Taxed, stamp());
        // Taken off before anything else happens; left in place it would run again at the next
        // commit.
        db().setBeforeCommitHook({});

        // These words must match the ones the conversion passes to CommitCheck, since the complete
        // message is compared.
        const CommitCheck::Words words{QStringLiteral("the invoice of quotation %1").arg(id), QStringLiteral("made"),
                                       QStringLiteral("Make it again.")};
        const auto outcome = committed ? CommitCheck::Outcome::Stored : CommitCheck::Outcome::NotStored;
        // The result follows what the database holds and not the lost connection: a conversion
        // that was stored is Done in spite of the error.
        QCOMPARE(result, committed ? QR::Done : QR::Failed);
        // Exactly one message may appear: information if the invoice was stored, an error if not.
        QCOMPARE(prompter().texts(committed ? Kind::Info : Kind::Error), QStringList{CommitCheck::message(outcome, words)});
        QCOMPARE(quote(QStringLiteral("Send"), id).toInt(), committed ? 1 : 0);
        if (!committed) {
            QCOMPARE(snapshot(conversionTables()), before);
            return;
        }
        // An import goes into the invoice that was already there, so its number comes from the
        // test and not from invoice().
        const qint64 invoice = import ? target : conversion.invoice();
        QCOMPARE(invoiceValue(invoice, QStringLiteral("Demand_Id")).toLongLong(), id);
        // The import target brings its own line and a filled quotation adds two, so the rows
        // expect 0, 1 or 2.
        QCOMPARE(invoiceLines(invoice).size(), (import ? 1 : 0) + (withLines ? 2 : 0));
    }
};

// The class with Q_OBJECT stands in this .cpp, so the moc output has to be included below, after
// the class is complete.
STORVANE_TEST_MAIN_BACKENDS(TestQuotation)

#include "tst_quotation.moc"
