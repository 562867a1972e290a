/*
 * Enters invoices through the fixture's datasets, then makes them stale, lets the books' numbers
 * collide or makes writes fail, and compares table snapshots to see what reached the database. In
 * the main test a second connection posts the invoice while the first one's datasets stay as they
 * were; an edit through those must throw DocumentPosted and leave the tables equal to the snapshot
 * taken after posting. Un-posting must then bring the stock back to the snapshot taken before it.
 * The order of snapshots, posting and edits is therefore part of each check.
 */
#include "datamodule.h"
#include "postedguard.h"
#include "salesfixture.h"
#include "salesposting.h"
#include "salesunposting.h"
#include "testdb.h"

#include <QTest>
#include <functional>
#include <memory>

using SalesBooks::Datasets;

// A posted invoice stays as it was posted, whatever another workstation's
// screen still shows: its lines, header and serial numbers change only after
// it is un-posted, and a line is stored together with the header totals.
class TestPostedInvoice : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    // The result refers to the data module's own datasets, so even a const Datasets can be used to
    // edit them, and their current rows are shared with the screens' data.
    Datasets books(bool taxFree) { return SalesBooks::datasetsOf(dm(), bookOf(taxFree)); }

    // The tables a refused change must leave alone: stock, serial numbers and bookings, which are
    // common to both books, and the header and lines of the chosen book only.
    QStringList tables(bool taxFree) const
    {
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                QStringLiteral("BranchStockSub"), QStringLiteral("StockSubSales"), QStringLiteral("Transection"),
                headerTable(taxFree), lineTable(taxFree)};
    }

    // What un-posting puts back: quantities and serial numbers in stock (the
    // numbers get new rows).
    QStringList stockState()
    {
        // The second argument names columns to leave out per table. Un-posting inserts serial
        // numbers again under a new Lineno, and the last sales date is not part of what has to
        // match.
        return snapshot({QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                         QStringLiteral("BranchStockSub")},
                        {{QStringLiteral("Stock"), {QStringLiteral("Lastsalesdate")}},
                         {QStringLiteral("Branch_stock"), {QStringLiteral("Lastsalesdate")}},
                         {QStringLiteral("StockSub"), {QStringLiteral("Lineno")}},
                         {QStringLiteral("BranchStockSub"), {QStringLiteral("Lineno")}}});
    }

private slots:
    void init()
    {
        // Has to come first: cleanup emptied f_, and everything below works through it.
        setUpBooks();
        // Ten pieces both overall and in the store, enough for the largest invoice entered here,
        // which takes 2 + 1 = 3.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM A1")},
                                                {QStringLiteral("Unit_Prince"), 60.0},
                                                {QStringLiteral("VAT"), 5.0},
                                                {QStringLiteral("Qty"), 10.0},
                                                {QStringLiteral("Qty2"), 10.0}});
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_},
                                                       {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0},
                                                       {QStringLiteral("Qty2"), 10.0}});
        dm().Sales_MainNT.open();
        dm().Sales_DetailsNT.open();
    }

    void cleanup() { f_.reset(); }

    // Workstation B posts the invoice while workstation A still shows it
    // open; every change A then makes is refused and changes nothing, and
    // un-posting puts the stock back exactly.
    void changeOfAnInvoicePostedElsewhere_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<QString>("change");
        for (bool taxFree : {false, true}) {
            const char* book = taxFree ? "tax-free" : "taxed";
            // Two books times six changes give twelve rows, such as "taxed: new line". The text is
            // also the key into the map of changes in the test, so a new entry has to be spelled
            // the same in both places.
            for (const char* change : {"line quantity", "new line", "line deleted", "header", "serial added", "serial deleted"})
                QTest::addRow("%s: %s", book, change) << taxFree << QString::fromLatin1(change);
        }
    }

    void changeOfAnInvoicePostedElsewhere()
    {
        QFETCH(bool, taxFree);
        QFETCH(QString, change);
        serialInStock(QStringLiteral("SN-1"));
        // Taken after SN-1 is in stock and before it is put on the invoice, so un-posting must
        // bring the serial number back as well as the quantities.
        const QStringList beforePosting = stockState();
        // Two lines, so that one can be changed or deleted while the other remains.
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}, {"A1", 1}}}, taxFree);
        addSerial(invoice, firstLine(invoice, taxFree), QStringLiteral("SN-1"), taxFree);
        const Datasets ds = books(taxFree);
        Dataset& serials = dm().StockSubSalesAll;
        // Opened before the posting, so this dataset too holds what workstation A saw while the
        // invoice was open.
        serials.open();

        // Workstation B has its own connection and prompter. Posting through it leaves A's
        // datasets untouched, so Save1 still reads 0 there and the refusal cannot come from the
        // value on A's screen.
        auto other = f_->database().connect();
        ScriptedPrompter otherPrompter;
        QCOMPARE(SalesPosting(*other, bookOf(taxFree), otherPrompter).post(invoice), SalesPostResult::Posted);
        const QStringList posted = snapshot(tables(taxFree));
        QCOMPARE(ds.header.field(QStringLiteral("Save1")).asInt(), 0);  // what A's screen shows

        // Each entry makes one whole change up to its post or remove, where the refusal is
        // expected. The lambdas capture by reference and are run within this function.
        const QMap<QString, std::function<void()>> changes{
            {QStringLiteral("line quantity"), [&] {
                 ds.lines.first();
                 ds.lines.edit();
                 ds.lines.field(QStringLiteral("Qty")).setValue(5.0);
                 ds.lines.post();
             }},
            {QStringLiteral("new line"), [&] {
                 ds.lines.insert();
                 ds.lines.field(QStringLiteral("barcode")).setValue(QStringLiteral("A1"));
                 ds.lines.field(QStringLiteral("Qty")).setValue(1.0);
                 ds.lines.post();
             }},
            {QStringLiteral("line deleted"), [&] {
                 // SN-1 belongs to the first line, so the line deleted here carries no serial
                 // number that could be the reason for the refusal.
                 ds.lines.last();
                 ds.lines.remove();
             }},
            {QStringLiteral("header"), [&] {
                 ds.header.edit();
                 ds.header.field(QStringLiteral("otherdiscount")).setValue(10.0);
                 ds.header.post();
             }},
            {QStringLiteral("serial added"), [&] {
                 serials.insert();
                 serials.field(QStringLiteral("barcode")).setValue(QStringLiteral("A1"));
                 serials.field(QStringLiteral("productid")).setValue(QStringLiteral("SN-2"));
                 serials.field(QStringLiteral("SalesMainId")).setValue(invoice);
                 serials.field(QStringLiteral("SalesDetailId")).setValue(firstLine(invoice, taxFree));
                 // Both books keep their serial numbers in one table, and this flag tells whose
                 // invoice number is meant.
                 serials.field(QStringLiteral("TaxFree")).setValue(taxFree ? 1 : 0);
                 serials.post();
             }},
            {QStringLiteral("serial deleted"), [&] {
                 // A failed QVERIFY leaves only the lambda, not the test; remove is then skipped
                 // and the missing refusal fails the comparison further down.
                 QVERIFY(serials.locate(QStringLiteral("productid"), QStringLiteral("SN-1")));
                 serials.remove();
             }},
        };
        QString refusal;
        try {
            // A key missing from the map would yield an empty function, and calling that throws.
            // Only DocumentPosted is caught, so any other exception fails the test.
            changes.value(change)();
        } catch (const DocumentPosted& e) {
            refusal = e.message();
        }
        // If the change went through, refusal is still empty and fails here.
        QCOMPARE(refusal, QStringLiteral("This invoice has already been saved and cannot be changed; your change was not stored."));
        QCOMPARE(snapshot(tables(taxFree)), posted);
        // A refused post leaves its dataset in the middle of an edit or insert. All three are
        // cancelled, whichever was changed, before un-posting goes on.
        for (Dataset* d : {&ds.header, &ds.lines, &serials})
            d->cancel();

        QCOMPARE(SalesUnposting(db(), bookOf(taxFree), prompter()).write(invoice), SalesUnpostResult::Unposted);
        QCOMPARE(stockState(), beforePosting);
    }

    // The two books share the serial table and number their invoices apart:
    // a serial of an open tax-free invoice is not held back by the taxed
    // invoice of the same number being posted.
    void otherBookSharesTheNumber()
    {
        const qint64 taxed = enter(Inv{.lines = {{"A1", 1}}}, false);
        // Three lines against one in the taxed book: with both tables counting from 1, the highest
        // line id is 3 here, which no taxed line has.
        const qint64 taxFree = enter(Inv{.lines = {{"A1", 1}, {"A1", 1}, {"A1", 1}}}, true);
        // Gives the tax-free invoice the taxed one's number, in its lines and its header alike so
        // that they stay joined. If the numbers already agree, nothing changes.
        f_->exec(QStringLiteral("UPDATE {Sales_DetialNT} SET {Sales_Main_Id} = ? WHERE {Sales_Main_Id} = ?"), {taxed, taxFree});
        f_->exec(QStringLiteral("UPDATE {Sales_MainNT} SET {Sales_Main_Id} = ? WHERE {Sales_Main_Id} = ?"), {taxed, taxFree});
        // Sets the posted flag directly instead of running SalesPosting.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ?"), {taxed});
        const QVariant taxFreeLine = value(QStringLiteral("SELECT MAX({Sales_id}) FROM {Sales_DetialNT} WHERE {Sales_Main_Id} = ?"), {taxed});
        Dataset& serials = dm().StockSubSalesAll;
        serials.open();
        serials.insert();
        serials.field(QStringLiteral("productid")).setValue(QStringLiteral("SN-7"));
        serials.field(QStringLiteral("SalesMainId")).setValue(taxed);
        // TaxFree is not set on this serial, so the line id is what can tell the books apart.
        serials.field(QStringLiteral("SalesDetailId")).setValue(taxFreeLine);
        QVERIFY(serials.post());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales} WHERE {productid} = 'SN-7'")).toInt(), 1);
    }

    // A write failing at any point of a line's store leaves the line and the
    // header totals as they were.
    void lineAndTotalsStoredTogether()
    {
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}}});
        const Datasets ds = books(false);
        const QStringList tablesHere{headerTable(false), lineTable(false)};
        const QStringList before = snapshot(tablesHere);
        int n = 1;
        // Each round lets a later write fail. If storing takes k writes, rounds 1 to k fail and
        // round k + 1 goes through and ends the loop.
        for (;; ++n) {
            // Every round finds the invoice and its first line again, as the cancelled round
            // before may have moved them.
            QVERIFY(ds.header.locate(QStringLiteral("Sales_Main_Id"), invoice));
            ds.lines.first();
            ds.lines.edit();
            ds.lines.field(QStringLiteral("Qty")).setValue(4.0);
            // Armed only after the edits, so counting starts with the writes that post makes.
            db().failNthWrite(n);
            try {
                ds.lines.post();
                db().failNthWrite(0);
                break;
            } catch (const DbError& e) {
                // Switched off at once, or the countdown could hit a write outside the post. The
                // message check makes sure the error was the simulated one.
                db().failNthWrite(0);
                QCOMPARE(e.message(), QStringLiteral("Simulated write failure."));
            }
            // Both are cancelled because storing a line also changes the header's totals.
            // Afterwards the database must equal the first snapshot and the dataset must show 2
            // again, not the 4 just entered.
            ds.lines.cancel();
            ds.header.cancel();
            QCOMPARE(snapshot(tablesHere), before);
            QCOMPARE(ds.lines.field(QStringLiteral("Qty")).asDouble(), 2.0);
        }
        QVERIFY2(n >= 3, qPrintable(QString::number(n)));  // the invoice taken, the line, the header
        QCOMPARE(headerValue(invoice, QStringLiteral("TotalQty")).toDouble(), 4.0);
        // 400 for 4 pieces is 100 each, the line's own price and not the 60 in the item's
        // Unit_Prince.
        QCOMPARE(headerValue(invoice, QStringLiteral("Total_Amount")).toDouble(), 400.0);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPostedInvoice)

#include "tst_postedinvoice.moc"
