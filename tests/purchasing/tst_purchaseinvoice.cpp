/*
 * Drives PurchaseInvoice through the calls its screen makes and compares the results with the open
 * datasets, with values read back by SQL and with the last message shown. Before each test row
 * init() builds a fresh fixture and database, a supplier, a store and two items, and cleanup()
 * drops them again. Most tests start with enter(), which leaves a new invoice current with its
 * last line selected, then act on that line or on the header. Saving comes before posting, and the
 * tests that post first set up the ledger accounts. Functions ending in _data supply the rows for
 * the test of the same name.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dberror.h"
#include "purchaseinvoice.h"
#include "purchaseprint.h"
#include "readback.h"
#include "rights.h"
#include "ruleutil.h"
#include "testdb.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <memory>

namespace {

// The test tables fill this by position, so {"A1", 2, 10} is two units at 10 without discount.
// Reordering the fields would silently change the meaning of those rows.
struct Line {
    QString barcode;  // "" adds a line with neither barcode nor name
    double qty = 1;
    double price = 100;
    // An amount for the whole line, not per unit: 2 x 100 with discount 100 leaves a net of 100.
    double discount = 0;  // discountamount
};

} // namespace

// Lets the test columns carry lists of Line. The macro specializes a Qt template, so it has to
// stand at global scope, outside the unnamed namespace.
Q_DECLARE_METATYPE(Line)

// The purchase invoice entered as its screen enters it. Items "A1" and "B2"
// (company VAT 5 %), the supplier "Supplier One" paying in "AED" at 3.5.
class TestPurchaseInvoice : public QObject {
    Q_OBJECT
public:
    // The backend name is kept because init() builds a new fixture on it for each test row.
    explicit TestPurchaseInvoice(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Declared before inv_, so that it is destroyed after it: the invoice is built on this
    // fixture's data module and prompter.
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<PurchaseInvoice> inv_;
    // Row ids, refilled by init() for each test row, since every row starts on a new database.
    qint64 supplier_ = 0, store_ = 0, a1_ = 0, b2_ = 0;

    DataModule& dm() { return f_->dm(); }
    // The cursor matters here: edits and serial numbers go to the current line, so tests move with
    // first() or last() before they touch a particular one.
    Dataset& lines() { return dm().Purchases; }
    Dataset& header() { return dm().Purchase_Main; }
    ScriptedPrompter& prompter() { return f_->prompter(); }
    // Gives an empty string when no Info message was shown, which is how tests check for silence.
    // Messages pile up in the prompter, so tests clear it before the step whose message they want
    // to see.
    QString lastInfo()
    {
        const QStringList t = prompter().texts(ScriptedPrompter::Kind::Info);
        return t.isEmpty() ? QString() : t.last();
    }
    // An SQL NULL comes back as 0 here, so a 0 from this helper does not prove that a value was
    // stored.
    double number(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params).toDouble(); }

    // The item's own VAT of 15 differs from the company's 5 on purpose of telling them apart in
    // lineVatByVatType(). Stock starts at 0 and the price at 1, so whatever posting writes to them
    // shows up.
    qint64 item(const QString& barcode)
    {
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Qty"), 0.0},
                                                       {QStringLiteral("VAT"), 15.0},
                                                       {QStringLiteral("Unit_Prince"), 1.0}});
    }

    // A new invoice with the lines, each stored as the grid stores it.
    qint64 enter(const QList<Line>& ls, int invoiceNo = 501)
    {
        // Returns 0 when the invoice or one of its items cannot be made, otherwise the new id.
        // Callers that need the invoice check for a nonzero id.
        const auto made = inv_->newInvoice();
        if (!made)
            return 0;
        header().edit();
        header().field(QStringLiteral("invoiceno")).setValue(invoiceNo);
        header().post();
        for (const Line& l : ls) {
            // The blank line skips addItem() and gets a quantity alone, which is the kind of line
            // save() is expected to remove.
            if (l.barcode.isEmpty()) {
                lines().append();
                lines().field(QStringLiteral("Qty")).setValue(l.qty);
                lines().post();
                continue;
            }
            // Each barcode other than "A1" is entered as B2; a third item would need its own
            // branch here.
            if (inv_->addItem(l.barcode == u"A1" ? a1_ : b2_) != PurchaseInvoice::Result::Done)
                return 0;
            // addItem() has already stored the line and left it current, so it is opened again to
            // overwrite quantity, price and discount.
            lines().edit();
            lines().field(QStringLiteral("Qty")).setValue(l.qty);
            lines().field(QStringLiteral("Unit_Prince")).setValue(l.price);
            lines().field(QStringLiteral("discountamount")).setValue(l.discount);
            lines().post();
        }
        return made->id;
    }

    // Reads one column of an invoice's lines from the database, not from the open dataset, so it
    // shows what was really stored. Ordering by Lineno keeps the values in the order of entry,
    // which the expected lists rely on.
    QList<double> lineValues(qint64 invoice, const QString& column)
    {
        QList<double> out;
        for (const QVariantList& r : RuleUtil::allRows(f_->db(),
                                                       QStringLiteral("SELECT {%1} FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ? "
                                                                      "ORDER BY {Lineno}").arg(column),
                                                       {invoice}, 1))
            out << r[0].toDouble();
        return out;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // QTest calls this before each row of a data-driven test as well, so nothing entered by one
    // row reaches the next and invoice ids start again.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        inv_ = std::make_unique<PurchaseInvoice>(dm(), prompter());
        // The ledger account and the currency come first because the supplier row stores their
        // ids. supplierWithoutAccount() later deletes this account to leave the supplier pointing
        // at nothing.
        const qint64 account = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Supplier One")}});
        const qint64 currency = f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("AED")},
                                                                               {QStringLiteral("CurrencyRate"), 3.5}});
        // pickSupplier() copies from this row: mobile and Phone end up joined as "050 04", and the
        // currency's 3.5 becomes the invoice's rate.
        supplier_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccNo"), account},
                                                                   {QStringLiteral("AccountName"), QStringLiteral("Supplier One")},
                                                                   {QStringLiteral("AccTpey"), 1},
                                                                   {QStringLiteral("PaymentType"), 1},
                                                                   {QStringLiteral("CurrencyID"), currency},
                                                                   {QStringLiteral("mobile"), QStringLiteral("050")},
                                                                   {QStringLiteral("Phone"), QStringLiteral("04")}});
        store_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        a1_ = item(QStringLiteral("A1"));
        b2_ = item(QStringLiteral("B2"));
        // Needs store_ to exist already. With a default store set, lines entered without choosing
        // a store still pass the store check in save().
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("stores"), true},
                        {QStringLiteral("defualtsotre"), store_}, {QStringLiteral("forgencurrency"), 1}});
        dm().Purchase_Main.open();
    }

    void cleanup()
    {
        // The invoice goes first, while the data module and prompter it was given still exist.
        inv_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ F2

    void saveChecks_data()
    {
        QTest::addColumn<QList<Line>>("ls");
        QTest::addColumn<int>("daysAfterYearEnd");  // 0: dated today
        QTest::addColumn<bool>("right");
        QTest::addColumn<int>("invoiceNo");
        QTest::addColumn<bool>("withoutStore");
        QTest::addColumn<int>("saved");
        QTest::addColumn<QString>("message");

        const QList<Line> one{{"A1", 2, 10}};
        // The enum values travel as int, so the columns need no metatype for the enum;
        // saveChecks() casts the result the same way.
        const int ready = int(PurchaseInvoice::Saved::Ready), refused = int(PurchaseInvoice::Saved::Refused);
        // This row and the next are both refused for having no lines; the date alone decides which
        // of the two messages appears.
        QTest::newRow("empty, dated in the year") << QList<Line>{} << 0 << true << 501 << false << refused << "You not enter any item";
        QTest::newRow("empty, dated after the year") << QList<Line>{} << 3 << true << 501 << false << refused
                                                     << "Cannot save empty invoice ";
        // A date past the year end does not refuse an invoice by itself: once there are lines,
        // save() is ready and says nothing.
        QTest::newRow("lines, dated after the year") << one << 3 << true << 501 << false << ready << "";
        QTest::newRow("no right to save") << one << 0 << false << 501 << false << refused
                                          << Rights::refusal("Sorry you cannot  Save Purchase Invoice", "PostPurchase");
        // A supplier number of 0 counts as missing, and it has its own result instead of the
        // general Refused.
        QTest::newRow("no supplier invoice number") << one << 0 << true << 0 << false << int(PurchaseInvoice::Saved::NoInvoiceNumber)
                                                    << "Please Enter Supplier Invoice Ref #";
        QTest::newRow("a line without store") << one << 0 << true << 501 << true << refused << "Please Select Store";
    }

    void saveChecks()
    {
        QFETCH(QList<Line>, ls);
        QFETCH(int, daysAfterYearEnd);
        QFETCH(bool, right);
        QFETCH(int, invoiceNo);
        QFETCH(bool, withoutStore);
        QFETCH(int, saved);
        QFETCH(QString, message);
        f_->setRight(QStringLiteral("PostPurchase"), right);
        const qint64 id = enter(ls, invoiceNo);
        QVERIFY(id > 0);
        // 31 December plus 3 days gives 3 January of the next year. The date is written by SQL,
        // behind the open dataset, so the row passes only if save() goes by what is stored.
        if (daysAfterYearEnd > 0)
            f_->exec(QStringLiteral("UPDATE {Purchase_Main} SET {Date} = ?"),
                     {QDateTime(QDate(QDate::currentDate().year(), 12, 31).addDays(daysAfterYearEnd), QTime(0, 0))});
        if (withoutStore)
            f_->exec(QStringLiteral("UPDATE {Purchase_Detial} SET {storeId} = 0"));
        // Drops messages from entering the invoice, so that the empty text expected for a ready
        // invoice means save() itself was silent.
        prompter().clear();
        QCOMPARE(int(inv_->save()), saved);
        QCOMPARE(lastInfo(), message);
        // The invoice stays current whether it was saved or refused.
        QCOMPARE(inv_->current(), id);
    }

    // The landed cost's share per unit follows the line's net over the gross.
    void landedCost_data()
    {
        QTest::addColumn<QList<Line>>("ls");
        QTest::addColumn<double>("cost");
        QTest::addColumn<QList<double>>("costs");

        // Gross is 400. A1 takes 100 x 300 / 400 = 75, or 25 for each of its 3 units, and B2 takes
        // 25 for its single unit; both end at 100 + 25 = 125.
        QTest::newRow("100 over nets 300 and 100") << QList<Line>{{"A1", 3, 100}, {"B2", 1, 100}} << 100.0
                                                   << QList<double>{125, 125};
        QTest::newRow("no landed cost: the unit price") << QList<Line>{{"A1", 3, 100}, {"B2", 1, 40}} << 0.0
                                                        << QList<double>{100, 40};
        // Gross stays 300 before the discount, while A1's net is 100. Each line then takes 60 x
        // 100 / 300 = 20: 10 a unit on A1's two units, 20 on B2's one. The share is added to the
        // undiscounted unit price, giving 110 and 120.
        QTest::newRow("a line discount lowers the share") << QList<Line>{{"A1", 2, 100, 100}, {"B2", 1, 100}} << 60.0
                                                          << QList<double>{110, 120};
        // Gross is 100, all of it from B2, which takes the whole 50 over 2 units: 50 + 25 = 75. A1
        // keeps its unit price of 100.
        QTest::newRow("quantity 0 takes no share") << QList<Line>{{"A1", 0, 100}, {"B2", 2, 50}} << 50.0 << QList<double>{100, 75};
        // Two lines are entered but one cost is expected, so save() has to delete the line that
        // has neither barcode nor name.
        QTest::newRow("an empty line goes") << QList<Line>{{"A1", 1, 10}, {"", 1, 0}} << 0.0 << QList<double>{10};
    }

    void landedCost()
    {
        QFETCH(QList<Line>, ls);
        QFETCH(double, cost);
        QFETCH(QList<double>, costs);
        const qint64 id = enter(ls);
        // The cost goes in after the lines, and save() is what spreads it over them into
        // costprice.
        header().edit();
        header().field(QStringLiteral("cost")).setValue(cost);
        header().post();
        QCOMPARE(inv_->save(), PurchaseInvoice::Saved::Ready);
        const QList<double> got = lineValues(id, QStringLiteral("costprice"));
        QCOMPARE(got, costs);
        // The share per unit is divided by the quantity, so a line with quantity 0 must not end up
        // as infinity or NaN.
        for (double c : got)
            QVERIFY(std::isfinite(c));
    }

    void serialsTakeTheLandedCost()
    {
        const qint64 id = enter({{"A1", 1, 40}});
        QVERIFY(inv_->addSerial(QStringLiteral("S1")));
        QVERIFY(inv_->addSerial(QStringLiteral("S2")));
        QVERIFY(inv_->save() == PurchaseInvoice::Saved::Ready);
        // The lowest and the highest cost are both 40, so both serial rows carry the line's cost;
        // with no landed cost that is the unit price.
        QCOMPARE(number(QStringLiteral("SELECT MIN({CostPrice}) FROM {StockSubPurchase} WHERE {PurchaseMainId} = ?"), {id}), 40.0);
        QCOMPARE(number(QStringLiteral("SELECT MAX({CostPrice}) FROM {StockSubPurchase} WHERE {PurchaseMainId} = ?"), {id}), 40.0);
    }

    // A cash purchase is saved as cash and paid in full, whatever was chosen.
    void cashPurchaseIsPaid()
    {
        const qint64 id = enter({{"A1", 2, 50}});
        header().edit();
        // No supplier was picked, so this is still a cash purchase, and save() has to turn the 1
        // chosen here back into 0.
        header().field(QStringLiteral("cash")).setValue(1);
        header().post();
        QCOMPARE(inv_->save(), PurchaseInvoice::Saved::Ready);
        QCOMPARE(number(QStringLiteral("SELECT {cash} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}), 0.0);
        // 2 x 50 plus 5 % VAT is 105, all of it paid, so nothing is outstanding.
        QCOMPARE(number(QStringLiteral("SELECT {paid} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}), 105.0);
        QCOMPARE(number(QStringLiteral("SELECT {outstanding} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}), 0.0);
    }

    // ------------------------------------------------------------ header

    void newInvoiceTwice()
    {
        const auto first = inv_->newInvoice();
        // Asking again while the first invoice is still empty makes another one with a higher id;
        // the empty one is not reused. The header fields checked below belong to this second
        // invoice.
        const auto second = inv_->newInvoice();
        QVERIFY(first && second);
        QVERIFY(second->id > first->id);
        QCOMPARE(header().field(QStringLiteral("Suplier_Name")).asString(), QStringLiteral("Cash Purchase"));
        QCOMPARE(header().field(QStringLiteral("CostCEnterName")).asString(), QStringLiteral("Non"));
        QCOMPARE(second->lastSupplier, QStringLiteral("Cash Purchase"));
        QCOMPARE(inv_->save(), PurchaseInvoice::Saved::Refused);
        QCOMPARE(lastInfo(), QStringLiteral("You not enter any item"));
    }

    void supplierAndForeignPrice()
    {
        // The line is entered before the supplier and at price 0, to show that picking a supplier
        // also updates a line already there and that the foreign price sets the unit price.
        enter({{"A1", 2, 0}});
        QVERIFY(inv_->pickSupplier(supplier_));
        QCOMPARE(header().field(QStringLiteral("cash")).asInt(), 1);
        QCOMPARE(header().field(QStringLiteral("phone")).asString(), QStringLiteral("050 04"));
        QCOMPARE(header().field(QStringLiteral("CurrencyRat")).asDouble(), 3.5);
        QCOMPARE(lines().field(QStringLiteral("Suplier_ID")).asInteger(), supplier_);
        lines().edit();
        lines().field(QStringLiteral("ForgenPrice")).setValue(10.0);
        lines().post();
        // 10 in foreign currency at rate 3.5 gives a unit price of 35, while the foreign amount is
        // 10 x 2 units = 20, without the rate.
        QCOMPARE(lines().field(QStringLiteral("Unit_Prince")).asDouble(), 35.0);
        QCOMPARE(lines().field(QStringLiteral("ForgenAmount")).asDouble(), 20.0);
        // Going back to a cash purchase drops both the supplier and the supplier's invoice number,
        // which becomes null and not 0.
        QVERIFY(inv_->cashPurchase());
        QCOMPARE(header().field(QStringLiteral("Supler_id")).asInteger(), 0);
        QVERIFY(header().field(QStringLiteral("invoiceno")).isNull());
    }

    // Dates are read as day/month/year under every locale.
    void typedDates_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("stored");  // invalid: refused
        // One locale writes the month first and the other uses dots, so a parser that followed the
        // locale would fail under at least one of them.
        for (const char* locale : {"en_US", "de_DE"}) {
            QTest::addRow("%s 14/03/2026", locale) << locale << "14/03/2026" << QDate(2026, 3, 14);
            // Both parts could be a month; it must be read as 3 April, not 4 March.
            QTest::addRow("%s 03/04/2026", locale) << locale << "03/04/2026" << QDate(2026, 4, 3);
            // A day that does not exist is refused, not moved into March.
            QTest::addRow("%s 31/02/2026", locale) << locale << "31/02/2026" << QDate();
            QTest::addRow("%s 2026-03-14", locale) << locale << "2026-03-14" << QDate();
            QTest::addRow("%s empty", locale) << locale << "" << QDate();
        }
    }

    void typedDates()
    {
        QFETCH(QString, locale);
        QFETCH(QString, typed);
        QFETCH(QDate, stored);
        // A default-constructed QLocale takes the current default, which is kept here to be put
        // back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        const qint64 id = enter({});
        const bool ok = inv_->setDate(typed);
        // Restored before the first check, because a failing QCOMPARE returns from the function at
        // once and would leave the changed locale to later tests.
        QLocale::setDefault(before);
        QCOMPARE(ok, stored.isValid());
        const QDateTime date = f_->scalar(QStringLiteral("SELECT {Date} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id})
                                   .toDateTime();
        // A refused text leaves the date that the new invoice started with, which is today.
        QCOMPARE(date.date(), stored.isValid() ? stored : QDate::currentDate());
        if (!ok)
            QVERIFY(lastInfo().contains(QStringLiteral("day/month/year")));
    }

    void supplierWithoutAccount()
    {
        // The supplier's row stays and keeps its account id; only the account behind it is gone.
        // pickSupplier() must then refuse and leave the invoice without a supplier.
        f_->exec(QStringLiteral("DELETE FROM {Sub_Accounts}"));
        enter({});
        QVERIFY(!inv_->pickSupplier(supplier_));
        QCOMPARE(lastInfo(), QStringLiteral("Account has been deleted from Chart of Accounts"));
        QCOMPARE(header().field(QStringLiteral("Supler_id")).asInteger(), 0);
    }

    // Any other invoice of the supplier with the number is reported.
    void duplicateSupplierInvoice_data()
    {
        QTest::addColumn<int>("others");
        QTest::addColumn<bool>("reported");
        QTest::newRow("only this one") << 0 << false;
        QTest::newRow("one other") << 1 << true;
        QTest::newRow("two others") << 2 << true;
    }

    void duplicateSupplierInvoice()
    {
        QFETCH(int, others);
        QFETCH(bool, reported);
        QList<qint64> ids;
        for (int i = 0; i < others; ++i)
            ids << enter({}, 700);
        // An invoice with a different number stands between the duplicates and the current one, so
        // that merely having another invoice is not enough to be reported.
        enter({}, 701);
        const qint64 id = enter({}, 700);
        QCOMPARE(inv_->duplicateFound(), reported);
        QCOMPARE(lastInfo(), reported ? QStringLiteral("Invoice Allrady found") : QString());
        // When a duplicate is reported, the oldest invoice with that number becomes current: with
        // two others, the first entered. Otherwise the invoice stays where it was.
        QCOMPARE(inv_->current(), reported ? ids.first() : id);
    }

    // ------------------------------------------------------------ lines

    // The item and expense lists match typed text literally.
    void searchLists_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("items");
        QTest::addColumn<int>("accounts");
        QTest::newRow("quote") << "O'Brien" << 1 << 1;
        QTest::newRow("percent") << "50%" << 1 << 1;
        // Together with the bracket row this shows that pattern characters find nothing unless the
        // text really contains them.
        QTest::newRow("asterisk") << "a*b" << 0 << 0;
        QTest::newRow("bracket") << "[x" << 0 << 0;
        QTest::newRow("quote and statement") << "'; drop" << 0 << 0;
        // Case is ignored, so "b2" finds barcode "B2"; no account has that text.
        QTest::newRow("barcode") << "b2" << 1 << 0;
        // -1 stands for a filter call that returns false, in which case the lists are not counted
        // at all.
        QTest::newRow("empty: list closed") << "" << -1 << -1;
    }

    void searchLists()
    {
        QFETCH(QString, typed);
        QFETCH(int, items);
        QFETCH(int, accounts);
        // One item and one account hold both the quote and the percent sign, in different case, so
        // each of those searches must find exactly one row in either list.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("X9")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("O'BRIEN 50% TAPE")}});
        f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("O'Brien 50% freight")}});
        QCOMPARE(inv_->filterItems(typed), items >= 0);
        QCOMPARE(inv_->filterAccounts(typed), accounts >= 0);
        if (items >= 0)
            QCOMPARE(inv_->itemChoices.recordCount(), items);
        if (accounts >= 0)
            QCOMPARE(inv_->accountChoices.recordCount(), accounts);
    }

    void serialNumbers()
    {
        enter({});
        QVERIFY(!inv_->addSerial(QStringLiteral("S1")));
        QCOMPARE(lastInfo(), QStringLiteral("There is no Item Inserted"));
        // The quantity of 7 is there to be replaced: after three serials it reads 3, the number of
        // serials, not 10.
        enter({{"A1", 7, 10}, {"B2", 1, 10}});
        // enter() leaves B2 as the current line, so the cursor has to go back to A1 before the
        // serials are added.
        lines().first();
        for (const char* s : {"S1", "S2", "S3"})
            QVERIFY(inv_->addSerial(QString::fromLatin1(s)));
        QCOMPARE(lines().field(QStringLiteral("Qty")).asDouble(), 3.0);
        prompter().clear();
        // Serials are compared without regard to case, so "s2" is the "S2" already on the line.
        QVERIFY(!inv_->addSerial(QStringLiteral("s2")));
        QCOMPARE(lastInfo(), QStringLiteral("Allrady inserted"));
        // Nor on another line of the invoice.
        lines().last();
        QVERIFY(!inv_->addSerial(QStringLiteral("S1")));
        QCOMPARE(lastInfo(), QStringLiteral("Allrady inserted"));
        // Another invoice may buy the number again.
        enter({{"A1", 1, 10}});
        QVERIFY(inv_->addSerial(QStringLiteral("S1")));
        lines().first();
        QCOMPARE(lines().field(QStringLiteral("Qty")).asDouble(), 1.0);
    }

    void deletingLines()
    {
        // Deleting the first line must leave 100 + 50 = 150 in the total and 5 + 1 = 6 in the
        // discount, so the header has to be worked out again from the remaining lines.
        const qint64 id = enter({{"A1", 2, 100, 10}, {"B2", 1, 100, 5}, {"A1", 1, 50, 1}});
        lines().first();
        QVERIFY(inv_->addSerial(QStringLiteral("S1")));
        QVERIFY(inv_->deleteLine());
        // The serial belonged to the deleted line and must go with it.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSubPurchase}")), 0.0);
        QCOMPARE(header().field(QStringLiteral("Total_Amount")).asDouble(), 150.0);
        QCOMPARE(header().field(QStringLiteral("discount")).asDouble(), 6.0);
        // The queued "no" answers the question of deleteAll(), which then keeps both lines. The
        // second call has no queued answer and goes through.
        prompter().queueAnswer(false);
        QVERIFY(!inv_->deleteAll());
        QCOMPARE(lineValues(id, QStringLiteral("Qty")).size(), 2);
        QVERIFY(inv_->deleteAll());
        QCOMPARE(lineValues(id, QStringLiteral("Qty")).size(), 0);
        QCOMPARE(header().field(QStringLiteral("Net_Amount")).asDouble(), 0.0);
    }

    void discountButtons()
    {
        const qint64 id = enter({{"A1", 2, 100}, {"B2", 2, 100}});
        // A discount of 0 percent is refused, and the prices stay at 100 for the next step.
        QVERIFY(!inv_->discountPercent(QStringLiteral("0")));
        // 40 off a total of 400 is a tenth, so each price goes from 100 to 90. The 10 percent that
        // follows works on the lowered price: 90 becomes 81.
        QVERIFY(inv_->discountAmount(QStringLiteral("40")));
        QCOMPARE(lineValues(id, QStringLiteral("Unit_Prince")), (QList<double>{90, 90}));
        QVERIFY(inv_->discountPercent(QStringLiteral("10")));
        QCOMPARE(lineValues(id, QStringLiteral("Unit_Prince")), (QList<double>{81, 81}));
        // Nothing to share an amount over.
        const qint64 empty = enter({{"A1", 0, 0}});
        // With quantity 0 and price 0 the total is 0, so there is no base for a share; the call is
        // refused and the price stays 0.
        QVERIFY(!inv_->discountAmount(QStringLiteral("40")));
        QCOMPARE(lineValues(empty, QStringLiteral("Unit_Prince")), (QList<double>{0}));
    }

    // "Supplier Invoice #" takes a whole number without a sign, in either
    // book; a refused number leaves the stored one.
    void supplierNumberTakesNoSign_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<qint64>("number");
        QTest::newRow("digits") << false << "4411" << true << qint64(4411);
        QTest::newRow("minus") << false << "-5" << false << qint64(501);
        QTest::newRow("minus, tax-free book") << true << "-5" << false << qint64(501);
        QTest::newRow("letters") << false << "5a" << false << qint64(501);
    }

    void supplierNumberTakesNoSign()
    {
        QFETCH(bool, taxFree);
        QFETCH(QString, typed);
        QFETCH(bool, stored);
        QFETCH(qint64, number);
        const auto book = PurchaseBooks::bookOf(taxFree ? PurchaseBook::TaxFree : PurchaseBook::Taxed);
        // A separate invoice object on the chosen book, since inv_ was built without naming one.
        // It shares the data module and the prompter, so lastInfo() still sees its messages.
        PurchaseInvoice inv(dm(), prompter(), book);
        // init() opens the header of the taxed book alone, so the tax-free one is opened here
        // before an invoice is made in it.
        if (taxFree)
            dm().Purchase_MainNT.open();
        const auto made = inv.newInvoice();
        QVERIFY(made);
        // Stores the number that a refused entry must leave in place, using the same call that is
        // under test.
        QVERIFY(inv.storeHeaderText(QStringLiteral("invoiceno"), QStringLiteral("501")));
        prompter().clear();
        // A number can be refused in two ways, by returning false or by throwing DbError. The
        // exception is accepted only on rows that expect a refusal.
        try {
            QCOMPARE(inv.storeHeaderText(QStringLiteral("invoiceno"), typed), stored);
        } catch (const DbError&) {
            QVERIFY(!stored);  // letters are refused in words by the box's own check
        }
        // The {H} in the query stands for the header table of the chosen book, so one query serves
        // both books.
        QCOMPARE(f_->scalar(PurchaseBooks::named(book, QStringLiteral("SELECT {invoiceno} FROM {H} WHERE {Purchase_Main_Id} = ?")),
                            {made->id})
                     .toLongLong(),
                 number);
        if (typed.startsWith(u'-'))
            QVERIFY(lastInfo().contains(QStringLiteral("without a sign")));
    }

    // The serial panel's import: the sheet's numbers onto the current line
    // until one is refused; those added before it stay.
    // serials.xls: "IMEI-0001", "imei-0002", 356938035643809, "SN 4".
    void serialImport_data()
    {
        QTest::addColumn<bool>("withLine");
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<int>("added");
        QTest::addColumn<int>("serials");
        QTest::addColumn<QString>("message");
        QTest::newRow("every row") << true << QStringList{} << 4 << 4 << "";
        // The first number goes in; the second, "imei-0002", matches the one already there apart
        // from case and stops the import. One was added and the line holds two.
        QTest::newRow("stops at a number already on the line") << true << QStringList{"IMEI-0002"} << 1 << 2 << "Allrady inserted";
        QTest::newRow("no line") << false << QStringList{} << 0 << 0 << "There is no Item Inserted";
    }

    void serialImport()
    {
        QFETCH(bool, withLine);
        QFETCH(QStringList, before);
        QFETCH(int, added);
        QFETCH(int, serials);
        QFETCH(QString, message);
        const qint64 id = enter(withLine ? QList<Line>{{"A1", 1, 10}} : QList<Line>{});
        QVERIFY(id);
        for (const QString& n : before)
            QVERIFY(inv_->addSerial(n));
        QTemporaryDir dir;
        // importSerials() is given a folder and no file name, so the sheet has to be copied under
        // the name it looks for.
        QVERIFY(QFile::copy(STORVANE_OFFICE_DATA "/serials.xls", dir.filePath("SerialIMEI.xls")));
        prompter().clear();
        QCOMPARE(inv_->importSerials(dir.path()), added);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSubPurchase} WHERE {PurchaseMainId} = ?"), {id}), double(serials));
        // As with serials typed by hand, the quantity becomes the number of serials on the line,
        // counting those from before the import.
        if (withLine)
            QCOMPARE(lineValues(id, QStringLiteral("Qty")), QList<double>{double(serials)});
        QCOMPARE(lastInfo(), message);
    }

    // The earlier purchases of the line's item: this supplier's other
    // invoices only, newest first.
    void earlierPurchases()
    {
        const qint64 older = enter({{"A1", 1, 7}}, 601);
        QVERIFY(inv_->pickSupplier(supplier_));
        // No supplier is picked for this invoice, so it must not appear in the history although it
        // holds the same item.
        const qint64 otherSupplier = enter({{"A1", 1, 8}}, 602);
        const qint64 current = enter({{"A1", 1, 9}}, 603);
        QVERIFY(inv_->pickSupplier(supplier_));
        QVERIFY(older && otherSupplier && current);
        lines().first();
        inv_->showLineHistory();
        // Of the three invoices with A1, the current one and the one without the supplier are left
        // out, which leaves the oldest.
        QCOMPARE(inv_->purchaseHistory.recordCount(), 1);
        QCOMPARE(inv_->purchaseHistory.field(QStringLiteral("Purchase_Main_ID")).asInteger(), older);
    }

    // ------------------------------------------------------------ F10

    // An open invoice prints as it stands; the lines' prices and amounts
    // only for a user with the price right.
    void printed_data()
    {
        QTest::addColumn<bool>("withPrices");
        QTest::addColumn<QString>("golden");
        QTest::newRow("with prices") << true << "purchase-invoice.txt";
        QTest::newRow("without prices") << false << "purchase-invoice-no-prices.txt";
    }

    void printed()
    {
        QFETCH(bool, withPrices);
        QFETCH(QString, golden);
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")}});
        // Gives B2 a shelf location directly in its stock row, ahead of printing; A1 has none.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {location} = 'Shelf 4' WHERE {Lineno} = ?"), {b2_});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
        // Before there is any invoice, printing reports Nothing.
        QCOMPARE(printPurchaseInvoice(dm(), withPrices, InvoiceOutput::Pdf, pdf), InvoicePrintResult::Nothing);

        const qint64 id = enter({{"A1", 2, 12.5}, {"B2", 3, 4.25, 0.75}}, 4411);
        QCOMPARE(id, 1);  // a fresh database: the golden texts name invoice 1
        QVERIFY(inv_->storeForAllLines(store_));
        header().edit();
        // Fixed values, the dates above all, keep the printed text the same from day to day, so it
        // can be compared with a stored file.
        for (const auto& [field, value] : std::initializer_list<std::pair<const char*, QVariant>>{
                 {"Suplier_Name", QStringLiteral("Supplier One")},
                 {"AccNo", 77},
                 {"Trn", QStringLiteral("TRN-9")},
                 {"cash", 1},
                 {"discount", 2.0},
                 {"Date", QDateTime(QDate(2026, 3, 14), QTime(0, 0))},
                 {"EntryDate", QDateTime(QDate(2026, 3, 16), QTime(0, 0))}})
            header().field(QString::fromLatin1(field)).setValue(value);
        QVERIFY(header().post());
        QCOMPARE(printPurchaseInvoice(dm(), withPrices, InvoiceOutput::Pdf, pdf), InvoicePrintResult::Saved);
        // Printing must not post the invoice.
        QVERIFY(!inv_->posted());
        // The PDF is compared by its text lines, joined with newlines and ending in one, so its
        // bytes and layout play no part.
        const QString text = pdfLines(pdf).join(QLatin1Char('\n')) + QLatin1Char('\n');
        compareGolden(QStringLiteral(STORVANE_PURCHASING_GOLDEN_DIR), golden, text);
    }

    // "Entry #" and "Sup Inv #": invoices 1 (supplier number 501), 2 (600)
    // and 3 (600). "{n}" stands for the n-th invoice's number.
    void find_data()
    {
        QTest::addColumn<int>("by");  // PurchaseInvoice::Find
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("current");  // n-th invoice, 0: not found
        QTest::newRow("entry: the invoice") << 0 << "{2}" << 2;
        QTest::newRow("entry: unknown") << 0 << "999999" << 0;
        // The whole text has to be a number; a leading 2 must not be enough to open invoice 2.
        QTest::newRow("entry: not a number") << 0 << "2 or 1=1" << 0;
        // Invoices 2 and 3 share the number 600, and the one entered first is opened.
        QTest::newRow("sup inv: the first of two") << 1 << "600" << 2;
        QTest::newRow("sup inv: trailing text") << 1 << "600abc" << 0;
    }

    void find()
    {
        QFETCH(int, by);
        QFETCH(QString, typed);
        QFETCH(int, current);
        // A braced list is evaluated from left to right, so the ids stand in the order the
        // invoices are made.
        const QList<qint64> ids{enter({}, 501), enter({}, 600), enter({}, 600)};
        // For "{2}" the character after the brace is 2, which picks ids[1], the second invoice.
        if (typed.startsWith(u'{'))
            typed = QString::number(ids[typed.mid(1, 1).toInt() - 1]);
        prompter().clear();
        const bool found = inv_->find(PurchaseInvoice::Find(by), typed);
        QCOMPARE(found, current != 0);
        // A failed search leaves the cursor on the invoice entered last.
        QCOMPARE(inv_->current(), current ? ids[current - 1] : ids.last());
        QCOMPARE(lastInfo(), current ? QString() : QStringLiteral("Record Not found"));
    }

    // The VAT of a purchase of 4 x 25 of an item whose own rate is 15 %. A
    // line from the item list carries the company rate; one made through the
    // item card, the item's. The invoice's VAT, and what is posted to the VAT
    // account, is the company rate on the invoice's net whatever the lines
    // carry, and none on "Out of Scope"; the item takes the line's rate.
    void lineVatByVatType_data()
    {
        QTest::addColumn<double>("companyRate");
        QTest::addColumn<int>("vatType");
        QTest::addColumn<bool>("fromItemCard");
        QTest::addColumn<double>("lineVat");
        QTest::addColumn<double>("lineTax");
        QTest::addColumn<double>("invoiceVat");
        QTest::addColumn<double>("itemVat");
        // The purchase is 4 x 25 = 100, so the rates and the VAT amounts in these rows are the
        // same figures: 5 % is 5.
        QTest::newRow("Defualt VAT, company 5 %") << 5.0 << 0 << false << 5.0 << 5.0 << 5.0 << 5.0;
        QTest::newRow("Out of Scope") << 5.0 << 1 << false << 0.0 << 0.0 << 0.0 << 0.0;
        QTest::newRow("Defualt VAT, no company rate") << 0.0 << 0 << false << 0.0 << 0.0 << 0.0 << 0.0;
        // The line keeps 15 % and its tax of 15, while the invoice and the ledger take 5 % of 100
        // = 5. The two are meant to differ here.
        QTest::newRow("item card line, company 5 %") << 5.0 << 0 << true << 15.0 << 15.0 << 5.0 << 15.0;
        // Out of Scope wins even over the 15 % handed to addNewItem(), and the item's own rate is
        // set to 0 on posting.
        QTest::newRow("item card line, Out of Scope") << 5.0 << 1 << true << 0.0 << 0.0 << 0.0 << 0.0;
    }

    void lineVatByVatType()
    {
        QFETCH(double, companyRate);
        QFETCH(int, vatType);
        QFETCH(bool, fromItemCard);
        QHash<QString, qint64> acc = f_->addLedgerAccounts({"Counter", "Inventory", "Vat"});
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatPurAcc} = ?"),
                 {acc["Counter"], acc["Inventory"], acc["Vat"]});
        // The accounts were written by SQL, so the open dataset must be read again before posting
        // can use them.
        dm().AccountsSetup.refresh();
        f_->setCompany({{QStringLiteral("SalesTaxt"), companyRate}});
        // enter() is not used because the VAT type has to be chosen before the line is added, and
        // enter() leaves no room for that.
        const auto made = inv_->newInvoice();
        QVERIFY(made);
        header().edit();
        header().field(QStringLiteral("invoiceno")).setValue(77);
        QVERIFY(header().post());
        QVERIFY(inv_->setVatType(vatType));
        QCOMPARE(fromItemCard ? inv_->addNewItem(a1_, 15.0) : inv_->addItem(a1_), PurchaseInvoice::Result::Done);
        lines().edit();
        lines().field(QStringLiteral("Qty")).setValue(4.0);
        lines().field(QStringLiteral("Unit_Prince")).setValue(25.0);
        QVERIFY(lines().post());

        QFETCH(double, lineVat);
        QFETCH(double, lineTax);
        QFETCH(double, invoiceVat);
        QFETCH(double, itemVat);
        const qint64 id = made->id;
        QCOMPARE(lineValues(id, QStringLiteral("VAT")), QList<double>{lineVat});
        QCOMPARE(lineValues(id, QStringLiteral("SalesTax")), QList<double>{lineTax});
        QCOMPARE(number(QStringLiteral("SELECT {salestax} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}), invoiceVat);
        // Net_Amount includes the VAT: 100 plus the invoice's VAT.
        QCOMPARE(number(QStringLiteral("SELECT {Net_Amount} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}),
                 100.0 + invoiceVat);

        QCOMPARE(inv_->save(), PurchaseInvoice::Saved::Ready);
        QCOMPARE(inv_->post(), PurchasePostResult::Done);
        // COALESCE turns the missing sum into 0 when no VAT was posted, so the rows without VAT
        // compare like the others.
        QCOMPARE(number(QStringLiteral("SELECT COALESCE(SUM({DR}), 0) FROM {Transection} WHERE {Refno} = ? AND {Sub_Account} = ?"),
                        {id, acc["Vat"]}),
                 invoiceVat);
        // Debits and credits of the posted invoice must cancel out, with or without VAT.
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) - SUM({CR}) FROM {Transection} WHERE {Refno} = ?"), {id}), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT {VAT} FROM {Stock} WHERE {Lineno} = ?"), {a1_}), itemVat);
    }

    // Entered, saved and posted the screen's way: the item's landed cost and
    // the journal balance.
    void enteredSavedAndPosted()
    {
        QHash<QString, qint64> acc = f_->addLedgerAccounts({"Counter", "Inventory", "Vat", "Freight"});
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatPurAcc} = ?"),
                 {acc["Counter"], acc["Inventory"], acc["Vat"]});
        dm().AccountsSetup.refresh();
        f_->setCompany({{QStringLiteral("purchaseprice"), true}});
        const qint64 id = enter({{"A1", 4, 25}});
        QVERIFY(inv_->pickSupplier(supplier_));
        // The expense becomes the current line, so the quantity and price set next belong to it
        // and not to A1.
        QCOMPARE(inv_->addExpense(acc["Freight"]), PurchaseInvoice::Result::Done);
        lines().edit();
        lines().field(QStringLiteral("Qty")).setValue(1.0);
        lines().field(QStringLiteral("Unit_Prince")).setValue(50.0);
        lines().post();
        header().edit();
        // The landed cost is shared by the expense line too: its 50 of the 150 gross takes 10,
        // which is why A1 gets 20 and not 30.
        header().field(QStringLiteral("cost")).setValue(30.0);
        header().post();
        QCOMPARE(inv_->save(), PurchaseInvoice::Saved::Ready);
        QCOMPARE(inv_->post(), PurchasePostResult::Done);
        QVERIFY(inv_->posted());
        // 100 of 150 gross takes 20 of the 30: 25 + 5 a unit.
        QCOMPARE(number(QStringLiteral("SELECT {Unit_Prince} FROM {Stock} WHERE {Lineno} = ?"), {a1_}), 30.0);
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Lineno} = ?"), {a1_}), 4.0);
        // Net 150 + 7.5 VAT on credit.
        QCOMPARE(number(QStringLiteral("SELECT SUM({CR}) FROM {Transection} WHERE {Refno} = ?"), {id}), 157.5);
        // The landed cost of 30 raises the item's cost but adds nothing to the journal, whose two
        // sides both come to 157.5.
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection} WHERE {Refno} = ?"), {id}), 157.5);
        // A posted invoice takes no further lines; addItem() answers Stopped.
        QCOMPARE(inv_->addItem(b2_), PurchaseInvoice::Result::Stopped);
        QCOMPARE(inv_->reopen(), PurchasePostResult::Done);
        QVERIFY(!inv_->posted());
        // Reopening takes the 4 units out of stock again, back to the 0 the item started with.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Lineno} = ?"), {a1_}), 0.0);
    }
};

// The macro supplies the program's entry point. The .moc include after it is needed because a
// class with Q_OBJECT is defined in this .cpp and not in a header.
STORVANE_TEST_MAIN_BACKENDS(TestPurchaseInvoice)
#include "tst_purchaseinvoice.moc"
