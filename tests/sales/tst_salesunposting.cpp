/*
 * Checks that un-posting turns a posted sales invoice back into an editable one and undoes its
 * effect on stock, serial numbers, journal and customer account. A typical test enters an invoice,
 * posts it, takes a snapshot of the affected tables, runs the call under test and compares rows,
 * result code and the texts recorded by the scripted prompter. A bool chooses the taxed or the
 * tax-free book, and the helpers derive the tables and the password from it. init() sets up the
 * shop again before each data row. The last tests cover two line operations that must leave a
 * posted invoice alone: replacing an item and deleting all lines.
 */
#include "datamodule.h"
#include "fieldtype.h"
#include "passwords.h"
#include "salesfixture.h"
#include "salesposting.h"
#include "salesunposting.h"
#include "session.h"
#include "testdb.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

// Items (cost 60, VAT 5, sales price 150): "A1" 10 in stock (10 in the
// tax-free column) and 10 in store 1 (10 and 10), "B2" 8 in stock and 8 in
// store 1, "RAW" a material with 50 in stock. An account line books 300 of
// services with VAT 5.

// What else an un-posting case carries.
struct Extra {
    // They are named SN-1 upwards, so 2 gives SN-1 and SN-2.
    int serials = 0;       // numbers sold on the first line
    // The row uses 3 of RAW, which starts with 50 in Stock.
    bool raw = false;      // a raw-material row on the first line
    // When off, the store tables are still part of the comparison, so a store row changed by
    // posting and not put back would show.
    bool stores = true;    // Company.stores
};

} // namespace

// addColumn() and QFETCH carry these types through Qt's meta-type system. The macro has to stand
// at global scope, after the complete type and outside any namespace.
Q_DECLARE_METATYPE(Extra)
Q_DECLARE_METATYPE(SalesEditStart)

class TestSalesUnposting : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    // qty fills Qty, the column read back for the taxed book, and qty2 fills Qty2, the one for the
    // tax-free book. No Branch_stock row is made here; init() adds those. The two prices differ,
    // so a test can tell which price list was used: 150 is the sales price and 120 the wholesale
    // price.
    qint64 addItem(const QString& barcode, double qty, double qty2 = 0)
    {
        return f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                       {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                       {QStringLiteral("Sub_Catagory_id"), 77},
                                                       {QStringLiteral("Main_Catagory_id"), 5},
                                                       {QStringLiteral("Main_Catagory_name"), QStringLiteral("PHONES")},
                                                       {QStringLiteral("Unit_Prince"), 60.0},
                                                       {QStringLiteral("VAT"), 5.0},
                                                       {QStringLiteral("Sales_Price"), 150.0},
                                                       {QStringLiteral("wholesaleprice"), 120.0},
                                                       {QStringLiteral("Unit_Id"), 4},
                                                       {QStringLiteral("Units"), QStringLiteral("PC")},
                                                       {QStringLiteral("model"), QStringLiteral("M-") + barcode},
                                                       {QStringLiteral("Qty"), qty},
                                                       {QStringLiteral("Qty2"), qty2}});
    }

    // Lines recomputed by F2, answered with Cancel, so that the posting
    // alone writes what follows.
    void prepare(qint64 invoice, bool taxFree)
    {
        // Answering no makes the save stop at its question with Cancelled, after the lines are
        // recomputed. The answer must go back to yes afterwards, because un-posting asks a
        // question too and would otherwise be cancelled.
        prompter().setDefaultAnswer(false);
        // On a mismatch QCOMPARE returns from this helper only. The calling test runs on, with the
        // default answer still at no.
        QCOMPARE(saveSalesInvoice(dm(), bookOf(taxFree), invoice, prompter()).result, SalesPostResult::Cancelled);
        prompter().setDefaultAnswer(true);
        prompter().clear();
    }

    void post(qint64 invoice, bool taxFree)
    {
        // Expects the posting to succeed, then drops the texts it left in the prompter, so that a
        // test's later comparison of texts sees those of the call under test alone.
        QCOMPARE(SalesPosting(db(), bookOf(taxFree), prompter()).post(invoice), SalesPostResult::Posted);
        prompter().clear();
    }

    // The invoice-editing password of the tax-free book, the customer
    // file's first row; set here unless the shop has one.
    QString editingPassword()
    {
        // The insert happens at most once per shop, so repeated calls return the same password. A
        // test that needs the password to be absent must not call this function.
        if (f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Costumers}")).toInt() == 0)
            f_->insertRow(QStringLiteral("Costumers"), {{QStringLiteral("Costumer_name"), QStringLiteral("edit-77")}});
        // The order by costumer_id decides which row counts; names in later rows are not
        // passwords.
        return f_->scalar(QStringLiteral("SELECT {Costumer_name} FROM {Costumers} ORDER BY {costumer_id}")).toString();
    }

    // Typed as asked: the user's password (none here) for the taxed book,
    // the invoice-editing password for the tax-free one.
    SalesUnpostResult unpost(qint64 invoice, bool taxFree, const std::optional<QString>& password = {})
    {
        // No value and an empty string are different here. Without a value the right password is
        // filled in; an empty string is passed on as typed, and editingPassword() is not called,
        // so no Costumers row appears behind the test's back.
        const QString typed = password ? *password : taxFree ? editingPassword() : QString();
        return unpostSalesInvoice(dm(), bookOf(taxFree), invoice, typed, prompter());
    }

    static QStringList touchedTables(bool taxFree)
    {
        // Tables missing from this list are not compared. When posting or un-posting starts to
        // write another table, it has to be added here, or a failure to restore it goes unnoticed.
        return {QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("StockSub"),
                QStringLiteral("BranchStockSub"), QStringLiteral("Transection"), QStringLiteral("AccountsList"),
                QStringLiteral("StockSubSales"), QStringLiteral("SalesRawItems"), headerTable(taxFree), lineTable(taxFree)};
    }

    // What un-posting leaves as the posting wrote it, or stamps anew.
    static QHash<QString, QStringList> notRestored(bool taxFree)
    {
        // Listed columns are left out on both sides of a comparison, so a column added here is no
        // longer checked at all. Userid_Edit and Username_Edit are checked separately in the
        // round-trip test, which expects the current user in them.
        QStringList header{"print", "Userid_Edit", "Username_Edit", "profit", "CurrencyID", "CurrencyName", "CurrencyRate",
                           "pbalance"};
        // In the taxed book username stays in the comparison and must come back unchanged.
        if (taxFree)
            header << QStringLiteral("username");
        // Lineno is left out for the serial tables, so a serial number may return under a new row
        // key; its other columns must match.
        return {{QStringLiteral("Stock"), {QStringLiteral("Lastsalesdate")}},
                {QStringLiteral("Branch_stock"), {QStringLiteral("Lastsalesdate")}},
                {QStringLiteral("AccountsList"), {QStringLiteral("ShipmentAdddress")}},
                {QStringLiteral("StockSub"), {QStringLiteral("Lineno")}},
                {QStringLiteral("BranchStockSub"), {QStringLiteral("Lineno")}},
                {headerTable(taxFree), header}};
    }

    // The workstation's store is the one a replaced line receives; replaceItem() switches it to a
    // second store to show this.
    void setWorkstationStore(qint64 store) { setStation(*f_, {{QStringLiteral("defualtsotre"), store}}); }

    void addWorkRow(qint64 refno)
    {
        // Catagory_Flow is reached through CompanyADO, not through the fixture, so the names in
        // braces have to be expanded here by that connection's own dialect.
        Connection& w = dm().CompanyADO;
        w.execWrite(w.dialect().expandNames(QStringLiteral("INSERT INTO {Catagory_Flow} ({refno}, {barcode}) VALUES (?, 'A1')")),
                    {refno})
            .finish();
    }

    int workRows(qint64 refno)
    {
        Connection& w = dm().CompanyADO;
        return w.scalar(w.dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Catagory_Flow} WHERE {refno} = ?")), {refno})
            .toInt();
    }

private slots:
    // QTest runs the private slots as tests; the helpers above are plain private functions and are
    // not run by themselves.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // QTest calls this before each test function and again for each data row, so stock changed by
    // one row does not reach the next.
    void init()
    {
        // This has to come first: cleanup() has emptied f_, and the lines below already use it.
        setUpBooks({{QStringLiteral("pricetype"), 1}});
        setWorkstationStore(store1_);
        addItem(QStringLiteral("A1"), 10, 10);
        addItem(QStringLiteral("B2"), 8, 8);
        addItem(QStringLiteral("RAW"), 50, 50);
        // A1 and B2 each get 10 and 10 in store 1, on SHELF 3. RAW gets no store row, so the
        // raw-material case runs with an item that the store does not list.
        for (const char* barcode : {"A1", "B2"})
            f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_},
                                                           {QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                           {QStringLiteral("Qty"), 10.0}, {QStringLiteral("Qty2"), 10.0},
                                                           {QStringLiteral("location"), QStringLiteral("SHELF 3")}});
        f_->setRight(QStringLiteral("Salesnostock"), true);
        // Un-posting depends on this right; withoutRightNothingHappens() takes it away and expects
        // the calls to end silently.
        f_->setRight(QStringLiteral("sedit"), true);
        // The round-trip test reads the filter and the current record of Sales_MainNT in its
        // tax-free rows, so the dataset has to be open.
        dm().Sales_MainNT.open();
        dm().Sales_DetailsNT.open();
    }

    // QTest calls this after a failed row as well, so the fixture is dropped in either case.
    void cleanup() { f_.reset(); }

    // ------------------------------------------------------------ round trip

    void unpostingRestoresWhatPostingChanged_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<Inv>("inv");
        QTest::addColumn<Extra>("extra");

        // The same cases run for both books, which write different header and line tables and
        // different quantity columns.
        for (bool taxFree : {false, true}) {
            const char* book = taxFree ? "tax-free" : "taxed";
            // The first line sells 2 of A1 at 100 and gives 1 more free. Its two serial numbers
            // match the quantity sold, not the 3 pieces that leave stock.
            QTest::addRow("%s: cash, free quantity, serials, raw material", book)
                << taxFree << Inv{.lines = {{"A1", 2, 100, 1}, {"B2", 3}}} << Extra{.serials = 2, .raw = true};
            // The service line books an account instead of an item, so it has no stock to give
            // back. Together with the credit sale and the advance of 50 it exercises the
            // AccountsList side.
            QTest::addRow("%s: credit with an advance and a service line", book)
                << taxFree << Inv{.cash = 1, .customer = true, .ordAmount = 50, .demandId = 3, .lines = {{"A1", 2}, {Service, 1, 300}}}
                << Extra{};
            QTest::addRow("%s: named customer pays cash", book) << taxFree << Inv{.customer = true, .lines = {{"B2", 1}}} << Extra{};
            // A1 stands on two lines, 1 and 2 pieces, so un-posting has to return 3 to the same
            // stock row. The serial number belongs to the first line alone.
            QTest::addRow("%s: card from a quotation", book)
                << taxFree << Inv{.cash = 2, .demandId = 4, .lines = {{"A1", 1}, {"A1", 2}}} << Extra{.serials = 1};
            QTest::addRow("%s: cash with an advance", book)
                << taxFree << Inv{.ordAmount = 50, .demandId = 7, .lines = {{"A1", 2}}} << Extra{};
            QTest::addRow("%s: without stores", book) << taxFree << Inv{.lines = {{"A1", 2}}} << Extra{.stores = false};
        }
    }

    void unpostingRestoresWhatPostingChanged()
    {
        QFETCH(bool, taxFree);
        QFETCH(Inv, inv);
        QFETCH(Extra, extra);
        // Set before the invoice is entered, so that entry, posting and un-posting run under the
        // same setting.
        f_->setCompany({{QStringLiteral("stores"), extra.stores}});
        const qint64 invoice = enter(inv, taxFree);
        const qint64 line = firstLine(invoice, taxFree);
        // Each number is put in stock and also attached to the line before the first snapshot, so
        // un-posting has to bring back exactly that state.
        for (int i = 1; i <= extra.serials; ++i) {
            serialInStock(QStringLiteral("SN-%1").arg(i));
            addSerial(invoice, line, QStringLiteral("SN-%1").arg(i), taxFree);
        }
        if (extra.raw)
            f_->insertRow(QStringLiteral("SalesRawItems"), {{QStringLiteral("Barcode"), QStringLiteral("RAW")},
                                                            {QStringLiteral("SalesMainID"), invoice},
                                                            {QStringLiteral("SalesSubID"), line},
                                                            {QStringLiteral("Qty"), 3.0}});
        // Must come before the first snapshot. The save recomputes the lines, and those changes
        // would otherwise look like something un-posting failed to undo.
        prepare(invoice, taxFree);
        const QStringList tables = touchedTables(taxFree);
        const QStringList before = snapshot(tables, notRestored(taxFree));
        addWorkRow(invoice);
        // A work row of another number, which un-posting must not delete along with the invoice's
        // own.
        addWorkRow(invoice + 100);

        post(invoice, taxFree);
        const QStringList posted = snapshot(tables, notRestored(taxFree));
        // Guards the comparison further down: if posting had changed nothing, finding the old
        // state after un-posting would prove nothing.
        QVERIFY(posted != before);
        QHash<QString, QStringList> withoutJournalKeys = notRestored(taxFree);
        // The journal's row keys are ignored only when the second posting is compared with the
        // first. For the comparison with the state before posting they still count, so journal
        // rows that were there already must keep their keys.
        withoutJournalKeys.insert(QStringLiteral("Transection"), {QStringLiteral("Lineno")});
        // Despite its name this is the state after the first posting, in the form that the second
        // posting is compared with at the end.
        const QStringList postedAnew = snapshot(tables, withoutJournalKeys);
        // The older customer ledger's row of a taxed invoice goes with it.
        f_->insertRow(QStringLiteral("Sales_Transection"), {{QStringLiteral("Sales_main_id"), invoice}});

        QCOMPARE(unpost(invoice, taxFree), SalesUnpostResult::Unposted);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Edit this Invoice"});
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Invoice ready for Editing"});
        QCOMPARE(snapshot(tables, notRestored(taxFree)), before);
        QCOMPARE(headerValue(invoice, QStringLiteral("Save1"), taxFree).toInt(), 0);
        // Un-posting stamps the current user as the editor, which is why these two columns are
        // left out of the comparison above.
        QCOMPARE(headerValue(invoice, QStringLiteral("Userid_Edit"), taxFree).toLongLong(), Session::userId());
        QCOMPARE(headerValue(invoice, QStringLiteral("Username_Edit"), taxFree).toString(), QStringLiteral("Admin 1"));
        // The row was inserted under the same number in both cases. Un-posting in the tax-free
        // book must leave it, since the number there refers to a different invoice than in the
        // taxed book.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Transection} WHERE {Sales_main_id} = ?"), {invoice}),
                 taxFree ? 1.0 : 0.0);
        QCOMPARE(workRows(invoice), 0);
        QCOMPARE(workRows(invoice + 100), 1);
        // The screen's dataset is checked as well as the database: it must stand on the un-posted
        // invoice and show Save1 as 0, not the value loaded before.
        Dataset& header = taxFree ? dm().Sales_MainNT : dm().Sales_Main;
        QCOMPARE(header.filter(), QString());  // the list holds every workstation's invoices
        QCOMPARE(header.field(QStringLiteral("Sales_Main_Id")).asInteger(), invoice);
        QCOMPARE(header.field(QStringLiteral("Save1")).asInteger(), 0);

        // Twice: nothing the second time.
        prompter().clear();
        // Taken without left-out columns, so the second call may not even renew the editor's
        // stamp.
        const QStringList after = snapshot(tables);
        // Save1 is already 0, so the call stops before it asks or reports anything. Running the
        // reversal again would return the stock twice.
        QCOMPARE(unpost(invoice, taxFree), SalesUnpostResult::Stopped);
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(snapshot(tables), after);

        // Posted anew, it moves stock and writes its journal as the first
        // time, in new journal rows.
        post(invoice, taxFree);
        QCOMPARE(snapshot(tables, withoutJournalKeys), postedAnew);
    }

    // The advance received by vouchers leaves the advance, so the customer's
    // debit side falls by less than the posting added.
    void advanceReceivedByVouchers()
    {
        const qint64 invoice = enter(Inv{.cash = 1, .customer = true, .ordAmount = 50, .lines = {{"A1", 2}}});
        prepare(invoice, false);
        post(invoice, false);
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), 450.0);
        // Stands in for vouchers that have received 20 of the advance of 50 since the posting.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {AdvAmount} = 20 WHERE {Sales_Main_Id} = ?"), {invoice});

        QCOMPARE(unpost(invoice, false), SalesUnpostResult::Unposted);
        // 50 - 20 leaves 30 as the invoice's own advance, and Paid follows it.
        QCOMPARE(headerValue(invoice, QStringLiteral("OrdAmount")).toDouble(), 30.0);
        QCOMPARE(headerValue(invoice, QStringLiteral("Paid")).toDouble(), 30.0);
        // 2 pieces at 100 plus VAT of 5 % make 210; less the remaining 30, 180 stay outstanding.
        QCOMPARE(headerValue(invoice, QStringLiteral("outstanding")).toDouble(), 210.0 - 30.0);
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), 1000.0);
        // The debit side falls from 450 by the remaining advance of 30, not by the original 50;
        // the 20 from the vouchers stays on the account.
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), 420.0);
    }

    // A taxed and a tax-free invoice with the same number: un-posting one
    // leaves the other posted with its journal.
    void booksShareNumbers()
    {
        const qint64 taxed = enter(Inv{.lines = {{"A1", 2}}});
        const qint64 taxFree = enter(Inv{.lines = {{"B2", 1}}}, true);
        // The test needs equal numbers: with different ones, a deletion that ignores the book
        // would still pass.
        QCOMPARE(taxed, taxFree);
        post(taxed, false);
        post(taxFree, true);
        // The header rows and the number of SI journal rows are joined in one list, so a single
        // comparison covers both.
        const QStringList taxedRows = snapshot({QStringLiteral("Sales_Main")})
            << QString::number(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SI'")));

        QCOMPARE(unpost(taxFree, true), SalesUnpostResult::Unposted);
        QCOMPARE(snapshot({QStringLiteral("Sales_Main")})
                     << QString::number(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SI'"))),
                 taxedRows);
        // Journal rows are told apart by Tran_Type, SI for the taxed and SIN for the tax-free
        // book. The invoice number alone would match both.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SIN'")), 0.0);
        // A1 stays at 10 - 2 = 8, because its invoice is still posted.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 8.0);
        // B2 went from 8 to 7 in the tax-free column and is back at 8.
        QCOMPARE(number(QStringLiteral("SELECT {Qty2} FROM {Stock} WHERE {Barcode} = 'B2'")), 8.0);
    }

    // ------------------------------------------------------------ all or nothing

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
        // The lines are chosen to touch many tables at once: two items, one with a free piece, a
        // serial number, a service account and a credit customer with an advance.
        const qint64 invoice = enter(Inv{.cash = 1, .customer = true, .ordAmount = 50, .demandId = 2,
                                         .lines = {{"A1", 1}, {"B2", 2, 100, 1}, {Service, 1, 300}}},
                                     taxFree);
        addSerial(invoice, firstLine(invoice, taxFree), QStringLiteral("SN-9"), taxFree);
        f_->insertRow(QStringLiteral("Sales_Transection"), {{QStringLiteral("Sales_main_id"), invoice}});
        prepare(invoice, taxFree);
        post(invoice, taxFree);
        const QStringList tables = touchedTables(taxFree) << QStringLiteral("Sales_Transection");
        const QStringList posted = snapshot(tables);
        // Fetched before the loop because editingPassword() may insert a row; inside the loop that
        // insert would run while the simulated failure is armed.
        const QString typed = taxFree ? editingPassword() : QString();

        int n = 1;
        // Round n lets the nth write fail, so the failure moves one write further each time. The
        // loop ends when un-posting has fewer than n writes and succeeds. The taxed book has at
        // least the ten writes listed below; the tax-free book leaves Sales_Transection alone,
        // which makes nine, so n has to reach 10 in either case.
        for (;; ++n) {
            prompter().clear();
            db().failNthWrite(n);
            const SalesUnpostResult result = unpost(invoice, taxFree, typed);
            // Disarmed at once, so a failure still pending cannot hit a later write of the test.
            db().failNthWrite(0);
            if (result == SalesUnpostResult::Unposted)
                break;
            QCOMPARE(result, SalesUnpostResult::Failed);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Error), QStringList{"Simulated write failure."});
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
            // No columns are left out here: a rollback must also undo the editor's stamp and the
            // other columns that a successful un-posting leaves changed. Each round therefore
            // starts again from the same posted state.
            QCOMPARE(snapshot(tables), posted);
        }
        // Flag, two items, two store rows, two serial rows, customer, the
        // older ledger and the journal: every one of them was a failure point.
        QVERIFY2(n > 9, qPrintable(QString::number(n)));
        QCOMPARE(headerValue(invoice, QStringLiteral("Save1"), taxFree).toInt(), 0);
    }

    // ------------------------------------------------------------ password and right

    // The password is the one the caller asked for (the invoice screen's box
    // or the point of sale's), never text left in another screen: the user's
    // own for the taxed book, the invoice-editing password for the tax-free.
    void passwordTheCallerAskedFor_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<QString>("userPassword");  // stored hashed
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<bool>("editPasswordSet");  // the customer file has its first row

        QTest::newRow("taxed: the user's password") << false << "Se-cret" << "Se-cret" << true << true;
        QTest::newRow("taxed: letter case counts") << false << "Se-cret" << "se-cret" << false << true;
        QTest::newRow("taxed: empty for a user without one") << false << "" << "" << true << true;
        QTest::newRow("taxed: empty for a user with one") << false << "Se-cret" << "" << false << true;
        // The books do not accept each other's password; the tax-free case with the user's
        // password is the counterpart.
        QTest::newRow("taxed: the invoice-editing password") << false << "Se-cret" << "edit-77" << false << true;
        QTest::newRow("tax-free: the invoice-editing password") << true << "Se-cret" << "edit-77" << true << true;
        QTest::newRow("tax-free: the user's password") << true << "Se-cret" << "Se-cret" << false << true;
        // Other is inserted after edit-77 and so gets the higher id; only the first row is the
        // password.
        QTest::newRow("tax-free: a later row's name") << true << "Se-cret" << "Other" << false << true;
        // With no Costumers row there is no password to compare with, and empty text must not
        // count as a match. This differs from the taxed book, where a user without a password is
        // accepted with empty text.
        QTest::newRow("tax-free: empty without an invoice-editing password") << true << "" << "" << false << false;
    }

    void passwordTheCallerAskedFor()
    {
        QFETCH(bool, taxFree);
        QFETCH(QString, userPassword);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        QFETCH(bool, editPasswordSet);
        // A user without a password gets NULL, not the hash of an empty string.
        f_->exec(QStringLiteral("UPDATE {Users} SET {Password} = ? WHERE {User_Id} = ?"),
                 {userPassword.isEmpty() ? QVariant() : QVariant(Passwords::hash(userPassword)), Session::userId()});
        if (editPasswordSet) {
            // The order of the two inserts matters, because the row with the lower costumer_id
            // holds the password.
            f_->insertRow(QStringLiteral("Costumers"), {{QStringLiteral("Costumer_name"), QStringLiteral("edit-77")}});
            f_->insertRow(QStringLiteral("Costumers"), {{QStringLiteral("Costumer_name"), QStringLiteral("Other")}});
        }
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}}}, taxFree);
        post(invoice, taxFree);
        const QStringList posted = snapshot(touchedTables(taxFree));

        // typed is passed on even when empty, so the helper does not fill in a right password.
        const SalesUnpostResult result = unpost(invoice, taxFree, typed);

        if (accepted) {
            QCOMPARE(result, SalesUnpostResult::Unposted);
            QCOMPARE(headerValue(invoice, QStringLiteral("Save1"), taxFree).toInt(), 0);
            return;
        }
        QCOMPARE(result, SalesUnpostResult::WrongPassword);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Wrong Passwored Enterd"});
        // The password is checked before the question is asked, so a wrong one never leads to the
        // confirmation.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList());
        QCOMPARE(snapshot(touchedTables(taxFree)), posted);
    }

    void withoutRightNothingHappens_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }

    void withoutRightNothingHappens()
    {
        QFETCH(bool, taxFree);
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}}}, taxFree);
        post(invoice, taxFree);
        // Taken away only after the posting, so the invoice is posted and the missing right is
        // what stops the two calls.
        f_->setRight(QStringLiteral("sedit"), false);
        const QStringList posted = snapshot(touchedTables(taxFree));

        QCOMPARE(startSalesInvoiceEdit(db(), bookOf(taxFree), invoice, prompter()), SalesEditStart::Nothing);
        QCOMPARE(unpost(invoice, taxFree), SalesUnpostResult::Stopped);
        // post() has cleared the earlier texts, so this shows that neither of the two calls says
        // anything to the user.
        QVERIFY(prompter().messages().isEmpty());
        QCOMPARE(snapshot(touchedTables(taxFree)), posted);
    }

    void cancelledChangesNothing()
    {
        const qint64 invoice = enter(Inv{.lines = {{"A1", 2}}});
        post(invoice, false);
        const QStringList posted = snapshot(touchedTables(false));
        // Set after the posting, so the no is given to the question of un-posting.
        prompter().setDefaultAnswer(false);
        QCOMPARE(unpost(invoice, false), SalesUnpostResult::Cancelled);
        QCOMPARE(snapshot(touchedTables(false)), posted);
    }

    // "&Edit Invoice": the password box only for a posted invoice, never for
    // one closed for good by the point of sale; the tax-free book has no
    // such closing.
    void editInvoiceStart_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<int>("save1");
        QTest::addColumn<int>("posClosed");
        QTest::addColumn<SalesEditStart>("start");
        QTest::addColumn<QString>("message");
        QTest::newRow("open") << false << 0 << 0 << SalesEditStart::Nothing << "";
        QTest::newRow("posted") << false << 1 << 0 << SalesEditStart::AskPassword << "";
        QTest::newRow("closed for good")
            << false << 1 << 1 << SalesEditStart::Nothing << "Invoice Closed Perminent Cannot be Edit";
        QTest::newRow("tax-free open") << true << 0 << 0 << SalesEditStart::Nothing << "";
        QTest::newRow("tax-free posted, closing ignored") << true << 1 << 1 << SalesEditStart::AskPassword << "";
    }

    void editInvoiceStart()
    {
        QFETCH(bool, taxFree);
        QFETCH(int, save1);
        QFETCH(int, posClosed);
        QFETCH(SalesEditStart, start);
        QFETCH(QString, message);
        const qint64 invoice = enter(Inv{.lines = {{"A1", 1}}}, taxFree);
        // Save1 and POSClosed are written directly instead of posting, which allows the
        // combinations in the table, even for the tax-free book that ignores POSClosed.
        f_->exec(QStringLiteral("UPDATE {%1} SET {Save1} = ?, {POSClosed} = ? WHERE {Sales_Main_Id} = ?").arg(headerTable(taxFree)),
                 {save1, posClosed, invoice});
        prompter().clear();
        QCOMPARE(startSalesInvoiceEdit(db(), bookOf(taxFree), invoice, prompter()), start);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
    }

    // ------------------------------------------------------------ replacing an item

    void replaceItem_data()
    {
        QTest::addColumn<int>("lineSerials");
        QTest::addColumn<bool>("newItemSerials");  // B2 has numbers in stock
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");  // empty: no refusal
        // The columns are the serials on the line, serials of the new item in stock, posted, the
        // answer, and the message. An empty message with a result other than Done means that the
        // call ends without explaining itself.
        QTest::newRow("replaced") << 0 << false << false << true << "";
        QTest::newRow("line with 2 serials") << 2 << false << false << true << "Please Sales by Serail/IMEI #";
        QTest::newRow("new item sold by serials") << 0 << true << false << true << "Please Sales by Serail/IMEI #";
        QTest::newRow("posted invoice") << 0 << false << true << true << "";
        QTest::newRow("not confirmed") << 0 << false << false << false << "";
    }

    void replaceItem()
    {
        QFETCH(int, lineSerials);
        QFETCH(bool, newItemSerials);
        QFETCH(bool, posted);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        const qint64 store2 = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back room")}});
        // B2 lies on SHELF 3 in store 1 and on RACK 9 here, so the location on the line shows
        // which store was looked up.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store2}, {QStringLiteral("Barcode"), QStringLiteral("B2")},
                                                       {QStringLiteral("location"), QStringLiteral("RACK 9")}});
        // Both lines hold A1, so the call has to find its line by the line id; going by barcode
        // would change the second one too.
        const qint64 invoice = enter(Inv{.cash = 1, .customer = true, .lines = {{"A1", 3}, {"A1", 1}}});
        const qint64 line = firstLine(invoice);
        // Gives the line values of its own, so the checks below can show that the discount and the
        // remark survive the change of item.
        f_->exec(QStringLiteral("UPDATE {Sales_Detial} SET {disc%} = 10, {Remarks} = 'gift', {PriceWithVAT} = 105 WHERE {Sales_id} = ?"),
                 {line});
        for (int i = 1; i <= lineSerials; ++i) {
            serialInStock(QStringLiteral("SN-%1").arg(i));
            addSerial(invoice, line, QStringLiteral("SN-%1").arg(i));
        }
        if (newItemSerials)
            serialInStock(QStringLiteral("SN-B"), QStringLiteral("B2"));
        if (posted)
            f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ?"), {invoice});
        // Switched after the invoice is entered: the replaced line must take the store from the
        // workstation now, not keep the one it was entered with.
        setWorkstationStore(store2);
        // The new item is given by its Stock row key, not by its barcode.
        const qint64 newItem = value(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = 'B2'")).toLongLong();
        const QStringList before = snapshot({QStringLiteral("Sales_Detial"), QStringLiteral("Sales_Main")});
        prompter().clear();
        prompter().setDefaultAnswer(answer);

        const SalesLinesResult result = replaceSalesLineItem(dm(), SalesBook::Taxed, invoice, line, newItem, prompter());

        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), message.isEmpty() ? QStringList() : QStringList{message});
        if (!message.isEmpty() || posted || !answer) {
            // A serial number conflict is Refused with a message, a posted invoice is Stopped
            // without one, and a no to the question is Cancelled.
            QCOMPARE(result, !message.isEmpty() ? SalesLinesResult::Refused
                             : posted           ? SalesLinesResult::Stopped
                                                : SalesLinesResult::Cancelled);
            // The question appears only after the other checks have passed, so it is counted once
            // for the cancelled case and not at all for the others.
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm).size(), !message.isEmpty() || posted ? 0 : 1);
            QCOMPARE(snapshot({QStringLiteral("Sales_Detial"), QStringLiteral("Sales_Main")}), before);
            return;
        }
        QCOMPARE(result, SalesLinesResult::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you Sure to Rreplace item in sales"});
        // Reads one column of the replaced line; the line keeps its Sales_id, so the id from
        // before still finds it.
        auto lineValue = [this, line](const char* column) {
            return value(QStringLiteral("SELECT {%1} FROM {Sales_Detial} WHERE {Sales_id} = ?").arg(QLatin1String(column)), {line});
        };
        // Barcode, name, model and unit come from the Stock row of B2, while quantity, discount
        // and remark remain those of the old line.
        QCOMPARE(lineValue("barcode").toString(), QStringLiteral("B2"));
        QCOMPARE(lineValue("Sub_Catagory_Name").toString(), QStringLiteral("ITEM B2"));
        QCOMPARE(lineValue("batchno").toString(), QStringLiteral("M-B2"));
        QCOMPARE(lineValue("Unit").toString(), QStringLiteral("PC"));
        QCOMPARE(lineValue("Qty").toDouble(), 3.0);
        QCOMPARE(lineValue("disc%").toDouble(), 10.0);
        QCOMPARE(lineValue("Remarks").toString(), QStringLiteral("gift"));
        QCOMPARE(lineValue("Unit_Prince").toDouble(), 120.0);  // the customer's wholesale price list
        QCOMPARE(lineValue("sotreid").toLongLong(), store2);
        QCOMPARE(lineValue("storename").toString(), QStringLiteral("Back room"));
        QCOMPARE(lineValue("location").toString(), QStringLiteral("RACK 9"));
        // 3 x 120 less 10 %, and the untouched second line of 100.
        QCOMPARE(headerValue(invoice, QStringLiteral("Total_Amount")).toDouble(), 460.0);
        // Total_Amount is the sum before discount: 3 x 120 = 360 plus 100 gives 460. The 10 % of
        // 360 is kept apart as 36.
        QCOMPARE(headerValue(invoice, QStringLiteral("discount")).toDouble(), 36.0);
    }

    // ------------------------------------------------------------ deleting all lines

    void deleteAllLines_data()
    {
        QTest::addColumn<bool>("posted");
        QTest::addColumn<bool>("answer");
        QTest::newRow("deleted") << false << true;
        QTest::newRow("posted invoice") << true << true;
        QTest::newRow("not confirmed") << false << false;
    }

    void deleteAllLines()
    {
        QFETCH(bool, posted);
        QFETCH(bool, answer);
        const qint64 invoice = enter(Inv{.customer = true, .lines = {{"A1", 1}, {"B2", 2}}});
        // A second open invoice with a line and a serial number; both must still be there after
        // the first one is emptied.
        const qint64 other = enter(Inv{.lines = {{"A1", 1}}});
        // Four numbers hang on a line of quantity 1, which does not matter here: the test looks at
        // the StockSubSales rows of the invoice, not at how they fit the quantity.
        for (const char* n : {"SN-1", "SN-2", "SN-3", "SN-4"})
            addSerial(invoice, firstLine(invoice), QString::fromLatin1(n));
        addSerial(other, firstLine(other), QStringLiteral("SN-5"));
        // The round-off is set to 0.5 so that finding 0 at the end shows it was cleared, and not
        // merely never filled.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {roundoff} = 0.5, {Save1} = ? WHERE {Sales_Main_Id} = ?"),
                 {posted ? 1 : 0, invoice});
        const QStringList tables{QStringLiteral("Sales_Main"), QStringLiteral("Sales_Detial"), QStringLiteral("StockSubSales")};
        const QStringList before = snapshot(tables);
        prompter().clear();
        prompter().setDefaultAnswer(answer);

        const SalesLinesResult result = deleteAllSalesLines(dm(), SalesBook::Taxed, invoice, prompter());

        if (posted || !answer) {
            QCOMPARE(result, posted ? SalesLinesResult::Stopped : SalesLinesResult::Cancelled);
            // A posted invoice is turned away before the question; an open one is asked about
            // once.
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm).size(), posted ? 0 : 1);
            QCOMPARE(snapshot(tables), before);
            return;
        }
        QCOMPARE(result, SalesLinesResult::Done);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Delete all items "});
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"), {invoice}), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales} WHERE {SalesMainId} = ?"), {invoice}), 0.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales} WHERE {SalesMainId} = ?"), {other}), 1.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"), {other}), 1.0);
        // With no lines left, the header amounts must all be 0, including the round-off that does
        // not come from a line.
        for (const char* column : {"Total_Amount", "Salestext", "discount", "Net_Amount", "Paid", "outstanding", "roundoff",
                                   "profit", "Total_Cost"})
            QCOMPARE(headerValue(invoice, QString::fromLatin1(column)).toDouble(), 0.0);
        // The dataset behind the line grid must be refreshed too, or the screen would go on
        // showing deleted lines.
        QVERIFY(dm().Sales_Details.isEmpty());
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so moc's output has to be included below it;
// without that include its meta-object code would be missing when linking.
STORVANE_TEST_MAIN_BACKENDS(TestSalesUnposting)

#include "tst_salesunposting.moc"
