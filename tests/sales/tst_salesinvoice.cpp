/*
 * Tests the sales invoice logic and its windows against a database filled anew for each test, on
 * the backend named to the constructor. Setup writes accounts, a customer, a store, items and
 * serial numbers, then builds the invoice logic on the fixture's data module. Tests call that
 * logic directly or send keys and clicks to a window, then check the result in datasets, by SQL,
 * in printed PDF text and in the recorded messages. The logic object and the taxed window work on
 * the same datasets, so the logic's current invoice is also the window's. Questions are answered
 * from a queue filled beforehand, in the order they are asked. Teardown removes the screens first,
 * then the logic, then the fixture.
 */
#include "accountsscreens.h"
#include "costcentrescreens.h"
#include "datamodule.h"
#include "dberror.h"
#include "invoiceprint.h"
#include "invoicesend.h"
#include "itemcommands.h"
#include "itemscreens.h"
#include "mainmenu.h"
#include "partyscreens.h"
#include "readback.h"
#include "rights.h"
#include "salescommands.h"
#include "salesfixture.h"
#include "salesinvoice.h"
#include "salesscreens.h"
#include "salesunposting.h"
#include "screens.h"
#include "screens/itemcardscreens.h"
#include "screens/mainwindow.h"
#include "screens/salesinvoicescreen.h"
#include "screens/serialscreens.h"
#include "screens/stocksearchscreen.h"
#include "screens/storescreens.h"
#include "session.h"
#include "stocksearch.h"
#include "ui/drilldown.h"
#include "ui/windowrequests.h"
#include "testdb.h"
#include "typing.h"
#include "ui/scanburst.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <memory>

namespace {

// Items: "A1" (cost 150, sales 200, wholesale 190, special 185 and 175,
// VAT 5, 10 in stock), "B2" (cost 20, sales 30), "PH" a phone sold by its
// serial numbers "S1" ... "S3".
struct Pricing {
    // Number of the customer's price list, written to the customer's row before the invoice is
    // opened. The rows of price_data use 0 to 6, and 9 as a number no list has, which falls back
    // to the sales price.
    int pricetype = 0;
    // A percentage, not a fraction: 10 means 10 %. Lists 5 and 6 use it, and both take it from the
    // sales price: 10 % of 200 is 20, subtracted from the price by list 5 and added to the cost by
    // list 6.
    double discountPer = 0;
    // The company setting of the same purpose; with it on, an earlier sale to the chosen customer
    // goes before the price list.
    bool lastSalesPrice = false;
    double earlierPrice = 0;  // the customer bought A1 before at this price (0: never)
    // When true the test chooses no customer, so the invoice keeps the one a new invoice starts
    // with, and the earlier sale is written with customer number 0.
    bool cashCustomer = false;
};

} // namespace

// QFETCH and addColumn carry values in a QVariant, which needs the struct known as a metatype. The
// macro specialises a Qt template, so it has to stand at global scope, after the struct and ahead
// of its first use in a test table.
Q_DECLARE_METATYPE(Pricing)

class TestSalesInvoice : public QObject {
    Q_OBJECT
public:
    // Keeps the backend's name and opens nothing; the database is made in init, once for every
    // test row.
    explicit TestSalesInvoice(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Owner of the database, the data module and the prompter that the other helpers hand out by
    // reference. It is declared ahead of the invoice logic, so that even the implicit destruction
    // of members takes the logic down first.
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<SalesInvoice> inv_;
    // Keys of the rows that init inserts. They are set again for each test, so no value may be
    // carried from one test to the next.
    qint64 counterCash_ = 0, customerAcc_ = 0, customerId_ = 0, store_ = 0;

    // Goes through the fixture pointer, so it may be used from init up to the moment cleanup
    // resets the fixture, and not in a data function, which Qt runs ahead of init.
    DataModule& dm() { return f_->dm(); }
    ScriptedPrompter& prompter() { return f_->prompter(); }
    // The information messages in the order they were shown. Tests that compare the whole list
    // clear the prompter just before the step they check, otherwise texts of earlier steps would
    // be in it.
    QStringList infos() { return prompter().texts(ScriptedPrompter::Kind::Info); }
    // A NULL becomes 0 here, because QVariant turns it into 0. lineQty builds on that: a SUM over
    // no lines is NULL and reads as quantity 0. A result of 0 therefore does not prove that a row
    // exists.
    double number(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params).toDouble(); }

    // Makes this program the workstation with that number and gives it the test's store as
    // default. It reads store_, so the Branch row must have been inserted first.
    void setWorkstation(int pos) { ::setStation(*f_, {{QStringLiteral("POSName"), pos}, {QStringLiteral("defualtsotre"), store_}}); }
    void setItemDelete(bool on) { ::setStation(*f_, {{QStringLiteral("SalesInvoiceItemDelete"), on}}); }
    // One row in StockSub is one serial number in stock, tied to its item by the barcode. The
    // item's own quantity in Stock is not touched, so a caller who needs both to agree has to set
    // both.
    void serialInStock(const QString& number, const QString& barcode = QStringLiteral("PH"))
    {
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), barcode}, {QStringLiteral("ProductId"), number}});
    }
    // Adds up the lines of that barcode on the logic's current invoice, so several lines of one
    // item give one figure and an item without a line gives 0. It reads the taxed lines table,
    // which makes it unfit for the tax-free book.
    double lineQty(const QString& barcode)
    {
        return number(QStringLiteral("SELECT SUM({Qty}) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? AND {barcode} = ?"),
                      {inv_->current(), barcode});
    }
    // Table and column names stand in braces, which the fixture's SQL calls accept for either
    // backend. Both parts go into one arg call, which fills them in a single pass, so a percent
    // sign inside the condition is not taken for a placeholder. An empty condition leaves out the
    // word WHERE as well and counts the whole table.
    int count(const QString& table, const QString& where = QString(), const QVariantList& params = {})
    {
        return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {%1}%2").arg(table, where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where),
                          params)
            .toInt();
    }
    // The leading colons are needed: this member hides the free function of the same name, and
    // without them the call would look for a member taking the fixture.
    void setStation(const QString& column, const QVariant& value) { ::setStation(*f_, {{column, value}}); }
    // Finds a widget at any depth by its object name. Both the name and the type have to match,
    // otherwise findChild returns null, and most callers use the result at once.
    template <class W>
    static W* child(QWidget& w, const char* name)
    {
        return w.findChild<W*>(QString::fromLatin1(name));
    }
    // A fresh folder for each test, removed with its files when the object goes or is replaced.
    // That is why a test may take the absence of a PDF as proof that nothing was printed.
    std::unique_ptr<QTemporaryDir> pdfDir_;
    QString pdf(const QString& name) const { return pdfDir_->filePath(name + QStringLiteral(".pdf")); }

    // The screen as the menu opens it; its prints go to PDF files.
    TSales& openScreen(const QString& printTo = QString())
    {
        // The prompter and the print target are set before the window is shown, so that whatever
        // it asks or prints goes to the script and into a file and does not wait for a person.
        TSales& w = sales();
        w.setPrompter(prompter());
        w.setPrintOutput(InvoiceOutput::Pdf, printTo.isEmpty() ? pdf(QStringLiteral("print")) : printTo);
        w.showFromMainMenu();
        // QVERIFY contains a plain return on failure, which does not compile in a function that
        // returns a reference. The lambda gives it a void function to leave; a failure is
        // recorded, but this helper carries on and still returns the window.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&w)); }();
        return w;
    }
    // F1 (the customer panel closed again) and the barcodes scanned.
    qint64 startInvoice(TSales& w, const QStringList& barcodes)
    {
        // Returns the number of the invoice that the logic object stands on. On the taxed screen
        // that is the invoice just started; on the tax-free screen it is not, so the tests there
        // ask the window's own logic for the number.
        auto* search = child<QLineEdit>(w, "ItemSearch");
        QTest::keyClick(search, Qt::Key_F1);
        // F1 brings up the customer panel for a newly made invoice but not when the last one is
        // still empty and is used again. Escape is sent only if the panel is there.
        if (child<QFrame>(w, "CustomerPanel")->isVisible())
            QTest::keyClick(child<QLineEdit>(w, "CustomerName"), Qt::Key_Escape);
        for (const QString& b : barcodes) {
            // A successful scan leaves the cursor in the new line's quantity cell. Without setting
            // the focus again, the helper would not start each barcode from the search box as a
            // user does.
            search->setFocus();
            QTest::keyClicks(search, b);
            QTest::keyClick(search, Qt::Key_Return);
        }
        return inv_->current();
    }
    // F2 with "Are you Sure to Save Invoice" answered yes, "Print Invoice" as given.
    void postByF2(TSales& w, bool print)
    {
        // The order of the two answers matters, since the queue is used up from the front: the
        // first goes to the question about saving, the second to the one about printing. Both must
        // be queued before the key is sent, because keyClick handles the key before it returns.
        prompter().queueAnswer(true);
        prompter().queueAnswer(print);
        QTest::keyClick(child<QLineEdit>(w, "ItemSearch"), Qt::Key_F2);
    }
    int saved(qint64 invoice)
    {
        // 1 for a posted invoice and 0 for an open one. A NULL and an unknown number also read as
        // 0, so a check for 0 does not show that the invoice exists.
        return f_->scalar(QStringLiteral("SELECT {Save1} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice}).toInt();
    }

    QString currentValue(const QString& field) { return dm().Stock.field(field).asString(); }

    // Types a quantity into the current line, as the grid does.
    void setQty(double qty)
    {
        // Works on whatever line the dataset stands on, so a test that means another line has to
        // locate it first. The value is put into the edit buffer, and storeLine then stores the
        // line and brings the header's totals up to date. On a line sold by serial numbers the
        // typed quantity is replaced by their count.
        dm().Sales_Details.edit();
        dm().Sales_Details.field(QStringLiteral("Qty")).setValue(qty);
        inv_->storeLine();
    }

private slots:
    void initTestCase()
    {
        qInfo("backend: %s", qPrintable(backend_));
        // As the program does at start-up, before the main window is built.
        registerItemCommands();
        // Registration is done once for the whole run and not repeated by init. The tests that
        // click the main window's button or fetch the SalesNt1 command depend on commands being
        // registered before any of them starts.
        registerSalesCommands();
    }

    // The order of the steps counts: the accounts must exist before the setup row and the customer
    // can name them, the store before the workstation can take it as default, and the items before
    // the stock list is read. The logic object comes last, when all it works with is in place.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        pdfDir_ = std::make_unique<QTemporaryDir>();
        counterCash_ = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Counter cash")}});
        customerAcc_ = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Customer One")}});
        // Sales, cost and VAT go to one account of their own: a posting
        // refuses while a default account it books to is not set.
        const qint64 books = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Books")}});
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {SalesAcc} = ?, {CustomersAdvanceAcc} = ?, "
                                "{CostofGoodSolds} = ?, {InventoryAcc} = ?, {VatSalAcc} = ?"),
                 {counterCash_, books, books, books, books, books});
        // The setup row was changed by SQL, past the dataset, so the dataset has to read it again
        // or postings would still see the accounts as not set.
        dm().AccountsSetup.refresh();
        // The customer's values are read back by several tests: type 2 matches the filter of the
        // customer list, the two phone numbers are joined on the invoice, payment type 1 becomes
        // its cash flag, and 30 due days turn 1 March into 31 March.
        customerId_ = f_->insertRow(QStringLiteral("AccountsList"), {{QStringLiteral("AccNo"), customerAcc_},
                                                                     {QStringLiteral("AccTpey"), 2},
                                                                     {QStringLiteral("AccountName"), QStringLiteral("Customer One")},
                                                                     {QStringLiteral("mobile"), QStringLiteral("0501234567")},
                                                                     {QStringLiteral("Phone"), QStringLiteral("04 555")},
                                                                     {QStringLiteral("PaymentType"), 1},
                                                                     {QStringLiteral("duedays"), 30}});
        store_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        // These settings are the neutral start: 5 % tax, no rounding, and the optional features
        // off. A test that needs one of them switches just that one and relies on the others.
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("roundofftype"), 0},
                        {QStringLiteral("lastsalesprice"), false}, {QStringLiteral("stores"), false},
                        {QStringLiteral("salesmanmsg"), false}});
        // Cost, price and quantity differ between items, while the wholesale and special prices
        // are the same for all. They make sense for A1 only: B2 would go from 30 to 190 on the
        // wholesale list, so the price list tests scan A1.
        auto item = [this](const char* barcode, double cost, double price, double qty) {
            f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                   {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + QString::fromLatin1(barcode)},
                                                   {QStringLiteral("Sub_Catagory_id"), 7},
                                                   {QStringLiteral("Unit_Prince"), cost},
                                                   {QStringLiteral("Sales_Price"), price},
                                                   {QStringLiteral("wholesaleprice"), 190.0},
                                                   {QStringLiteral("Sprice1"), 185.0},
                                                   {QStringLiteral("SPrice2"), 175.0},
                                                   {QStringLiteral("VAT"), 5.0},
                                                   {QStringLiteral("Qty"), qty}});
        };
        item("A1", 150, 200, 10);
        item("B2", 20, 30, 10);
        // The quantity of 3 agrees with the three serial numbers inserted below. The phone can be
        // sold by its numbers, not by its barcode.
        item("PH", 300, 500, 3);
        for (const char* s : {"S1", "S2", "S3"})
            serialInStock(QString::fromLatin1(s));
        // The items were inserted past the dataset; this makes the shared stock list show them.
        dm().Stock.refresh();
        setWorkstation(1);
        inv_ = std::make_unique<SalesInvoice>(dm(), prompter());
    }

    // Goes from the users to what they use. The screens show datasets of the fixture's data module
    // and the logic was built on it, so the fixture has to be the last to go.
    void cleanup()
    {
        destroySalesScreens();
        destroyScreens();  // the main window and the item screens the sales screen opened
        inv_.reset();
        f_.reset();
    }

    // ------------------------------------------------------------ F1

    void newInvoice_data()
    {
        QTest::addColumn<int>("earlier");  // 0 none, 1 empty, 2 with a line, 3 posted with a line
        QTest::addColumn<bool>("reused");
        QTest::newRow("first on the workstation") << 0 << false;
        QTest::newRow("last one empty: re-used") << 1 << true;
        QTest::newRow("last one has lines") << 2 << false;
        QTest::newRow("last one posted") << 3 << false;
    }

    // Builds the earlier invoice the row asks for, then checks F1 by counting headers: the count
    // stays the same when the empty invoice is used again and grows by one otherwise. With no
    // earlier invoice, before stays 0, and since the new number is not 0 the two differ as
    // expected.
    void newInvoice()
    {
        QFETCH(int, earlier);
        QFETCH(bool, reused);
        qint64 before = 0;
        if (earlier > 0) {
            inv_->newInvoice();
            before = inv_->current();
            // One line is enough to make the invoice no longer empty, so F1 must leave it alone
            // and make a new one.
            if (earlier >= 2)
                QCOMPARE(inv_->addByBarcode(QStringLiteral("A1")), SalesInvoice::Result::Done);
            // The flag is set by SQL and no posting is run. The case is about how F1 treats a
            // posted invoice, so stock and ledger stay out of it.
            if (earlier == 3)
                f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ?"), {before});
        }
        const int headers = count(QStringLiteral("Sales_Main"));
        const auto result = inv_->newInvoice();
        QCOMPARE(result == SalesInvoice::NewInvoice::Reused, reused);
        QCOMPARE(count(QStringLiteral("Sales_Main")), headers + (reused ? 0 : 1));
        const qint64 id = inv_->current();
        QVERIFY(id != 0);
        QCOMPARE(id == before, reused);
        // Read from the table and not from the dataset, to show that the workstation's number was
        // really stored. It is 1 because init makes this program workstation 1.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {computer_id} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}).toInt(), 1);
        Dataset& h = dm().Sales_Main;
        QCOMPARE(h.field("Costumer_Name").asString(), QStringLiteral("Cash Customer"));
        QCOMPARE(h.field("AccNo").asInteger(), counterCash_);
        QCOMPARE(h.field("userid").asInteger(), Session::userId());
        QCOMPARE(h.field("Save1").asInt(), 0);
        // The earlier invoice must still have its single line: starting a new invoice may not
        // empty or take over one that holds something.
        if (earlier >= 2)
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"), {before}), 1.0);
    }

    // Another workstation stores its invoice between this one's store and
    // its reading of the list: this workstation stays on its own.
    void newInvoiceStaysOnItsOwn()
    {
        // A SQLite file takes one writer at a time: F1 holds it from the
        // balances to the new header, and the other workstation waits.
        if (backend_ == u"sqlite")
            QSKIP("no other workstation stores during this one's F1 on SQLite");
        // A second connection stands for the other workstation. Its insert is a separate piece of
        // work that this program's datasets know nothing about until they read the table again.
        auto other = f_->database().connect(QStringLiteral("workstation-2"));
        bool once = false;
        qint64 theirs = 0;
        // The hook runs right after the new header is stored and before the list is read again,
        // which is the gap the test is about. The flag lets the other workstation store one
        // invoice, even if the dataset posts more than once during F1.
        dm().Sales_Main.onAfterPost([&](Dataset&) {
            if (once)
                return;
            once = true;
            // The new number comes back from the insert through the dialect's returning clause.
            // The query is finished at once, so that it does not stay open on that connection
            // while this workstation goes on.
            QSqlQuery& q = other->execWrite(
                other->dialect().expandNames(QStringLiteral("INSERT INTO {Sales_Main} ({computer_id}, {Save1}, {Costumer_Name}) "
                                                            "VALUES (2, 0, 'Cash Customer')"))
                + other->dialect().returningClause(QStringLiteral("Sales_Main_Id")));
            theirs = q.next() ? q.value(0).toLongLong() : 0;
            q.finish();
        });
        QCOMPARE(inv_->newInvoice(), SalesInvoice::NewInvoice::Created);
        // The table was empty, so the lowest number is this workstation's and the other's is
        // higher. Going to the last row of the table would land on the other invoice; the checks
        // below show that F1 does not do so.
        const qint64 mine = f_->scalar(QStringLiteral("SELECT MIN({Sales_Main_Id}) FROM {Sales_Main}")).toLongLong();
        QVERIFY(theirs > mine);
        QCOMPARE(inv_->current(), mine);
        QCOMPARE(dm().Sales_Main.field("computer_id").asInt(), 1);
    }

    // F1 failing at any of its writes (the customers' balances brought up
    // to date, the new header and what its store writes) leaves nothing half
    // done: no new header, no balance moved, and the screen on the last
    // invoice with its lines and their serial numbers.
    void newInvoiceFailingHalfWay()
    {
        inv_->newInvoice();
        const qint64 last = inv_->current();
        QCOMPARE(inv_->addByBarcode(QStringLiteral("B2")), SalesInvoice::Result::Done);
        QCOMPARE(inv_->addSerial(QStringLiteral("S1")), SalesInvoice::Result::Done);
        // The customer's ledger moved since the balances were brought up to date.
        f_->exec(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {CR}) VALUES (?, 25, 0)"), {customerAcc_});
        // Writes down what a user would see: the invoice number, the number of lines or -1 for a
        // closed dataset, the barcodes, a bar, then the serial numbers of the phone's line.
        // Finding the phone's line moves the cursor and makes the serial list follow it, so the
        // picture is the same wherever the cursor stood.
        const auto shown = [this] {
            QStringList out{QString::number(inv_->current())};
            Dataset& lines = dm().Sales_Details;
            Dataset& serials = dm().StockSubSales;
            out << QString::number(lines.isActive() ? lines.recordCount() : -1);
            for (int row = 0; lines.isActive() && row < lines.recordCount(); ++row)
                out << lines.valueAt(row, QStringLiteral("barcode")).toString();
            // The phone's line shows its number.
            out << QStringLiteral("|");
            if (lines.isActive() && lines.locate(QStringLiteral("barcode"), QStringLiteral("PH")))
                for (int row = 0; serials.isActive() && row < serials.recordCount(); ++row)
                    out << serials.valueAt(row, QStringLiteral("ProductId")).toString();
            return out;
        };
        const QStringList before = shown();
        QCOMPARE(before, (QStringList{QString::number(last), QStringLiteral("2"), QStringLiteral("B2"), QStringLiteral("PH"),
                                      QStringLiteral("|"), QStringLiteral("S1")}));
        // The tables in which a write is made to fail, among them those of lines and serial
        // numbers, so that a stray write there would be caught as well.
        const QStringList tables{QStringLiteral("Sales_Main"), QStringLiteral("Sales_Detial"), QStringLiteral("StockSubSales"),
                                 QStringLiteral("AccountsList"), QStringLiteral("LedgerChanges")};
        // The action is run repeatedly with a write failing, and tells by its result whether F1
        // failed. Both ways of failing count: a refusal returned and a database error thrown.
        // After each failed attempt the picture must equal the one taken before.
        const int failures = failEveryWrite(f_->db(), tables, [&] {
            bool failed = false;
            try {
                failed = inv_->newInvoice() == SalesInvoice::NewInvoice::Refused;
            } catch (const DbError&) {
                failed = true;
            }
            // The comparison sits in a lambda of its own because the surrounding one returns a
            // bool, and QCOMPARE leaves with a plain return.
            if (failed)
                [&] { QCOMPARE(shown(), before); }();
            return failed;
        });
        // At least two different writes must have been hit, otherwise the test would not have
        // reached the middle of F1. The checks below then look at the final attempt, which went
        // through: a higher invoice number, and the customer's balance at the 25 booked to the
        // ledger above.
        QVERIFY(failures >= 2);
        QVERIFY(inv_->current() > last);
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {AccNo} = ?"), {customerAcc_}), 25.0);
    }

    void workstationsSeeTheirOwn()
    {
        // The two workstations take turns, so their numbers interleave: if the four invoices were
        // 1 to 4, the first would own 1 and 3 and the second 2 and 4. A list cut by a range of
        // numbers would therefore show the wrong ones.
        QList<qint64> made[2];
        for (int round = 0; round < 2; ++round) {
            for (int pos = 1; pos <= 2; ++pos) {
                setWorkstation(pos);
                inv_->newInvoice();
                // The line keeps the invoice from being used again in the second round. Without it
                // each workstation would end with one number listed twice.
                inv_->addByBarcode(QStringLiteral("B2"));
                made[pos - 1] << inv_->current();
            }
        }
        for (int pos = 1; pos <= 2; ++pos) {
            setWorkstation(pos);
            inv_->openWorkstationList();
            Dataset& h = dm().Sales_Main;
            QList<qint64> seen;
            // Walks the list from the first row to the end, so both the membership and the
            // ascending order of the numbers are compared.
            for (h.first(); !h.eof(); h.next())
                seen << h.field("Sales_Main_Id").asInteger();
            QCOMPARE(seen, made[pos - 1]);
            // Another workstation's number is not found from here.
            prompter().clear();
            // made[2 - pos] is the other workstation's list: for 1 it is index 1, for 2 it is
            // index 0. The refused search must also leave the screen on the last own invoice,
            // which is checked below.
            QVERIFY(!inv_->findInvoice(QString::number(made[2 - pos].first())));
            QCOMPARE(infos(), QStringList{QStringLiteral("Invoice No. incorrect")});
            QCOMPARE(inv_->current(), made[pos - 1].last());
            QVERIFY(inv_->findInvoice(QString::number(made[pos - 1].first())));
            // A successful search narrows the header list to the invoice found, so one row is
            // left.
            QCOMPARE(h.recordCount(), 1);
            QCOMPARE(inv_->current(), made[pos - 1].first());
        }
    }

    // ------------------------------------------------------------ pricing

    void price_data()
    {
        QTest::addColumn<Pricing>("p");
        QTest::addColumn<double>("price");
        // The customer's row is on the wholesale list here, yet the price is 200: a list applies
        // through the customer chosen on the invoice, and none is chosen in this case.
        QTest::newRow("cash customer") << Pricing{.pricetype = 1, .cashCustomer = true} << 200.0;
        QTest::newRow("list 0: sales price") << Pricing{.pricetype = 0} << 200.0;
        QTest::newRow("list 1: wholesale") << Pricing{.pricetype = 1} << 190.0;
        QTest::newRow("list 2: special 1") << Pricing{.pricetype = 2} << 185.0;
        QTest::newRow("list 3: special 2") << Pricing{.pricetype = 3} << 175.0;
        QTest::newRow("list 4: cost") << Pricing{.pricetype = 4} << 150.0;
        // List 5 takes the discount off the sales price: 200 - 200 * 10 / 100 = 180.
        QTest::newRow("list 5: 10% off") << Pricing{.pricetype = 5, .discountPer = 10} << 180.0;
        // List 6 starts from the cost and adds the same share of the sales price: 150 + 200 * 10 /
        // 100 = 170. Taking the share from the cost would give 165.
        QTest::newRow("list 6: cost + 10% of price") << Pricing{.pricetype = 6, .discountPer = 10} << 170.0;
        QTest::newRow("unknown list") << Pricing{.pricetype = 9} << 200.0;
        // The list alone would give 180 here; the price of the earlier sale goes before it and is
        // taken as it stands, without the discount.
        QTest::newRow("last price on") << Pricing{.pricetype = 5, .discountPer = 10, .lastSalesPrice = true, .earlierPrice = 95} << 95.0;
        QTest::newRow("last price on, never bought") << Pricing{.pricetype = 1, .lastSalesPrice = true} << 190.0;
        QTest::newRow("last price off") << Pricing{.pricetype = 0, .earlierPrice = 95} << 200.0;
        // An earlier cash sale at 95 exists, but customer number 0 stands for many buyers, so the
        // last price is not looked up and the sales price holds.
        QTest::newRow("cash customer, last price on")
            << Pricing{.lastSalesPrice = true, .earlierPrice = 95, .cashCustomer = true} << 200.0;
    }

    void price()
    {
        QFETCH(Pricing, p);
        QFETCH(double, price);
        // There is no condition because the table holds one customer. The values are written
        // before the customer is chosen, as the choice and the scan after it work with them.
        f_->exec(QStringLiteral("UPDATE {AccountsList} SET {pricetype} = ?, {DiscountPer} = ?"), {p.pricetype, p.discountPer});
        f_->setCompany({{QStringLiteral("lastsalesprice"), p.lastSalesPrice}});
        inv_->newInvoice();
        if (!p.cashCustomer) {
            QVERIFY(inv_->openCustomerSearch());
            // chooseCustomer takes the row on which the customer list stands, so the test must
            // move there first, and must open the search before that.
            QVERIFY(dm().AccountsList.locate(QStringLiteral("Id"), customerId_));
            QVERIFY(inv_->chooseCustomer());
        }
        // The earlier sale is stored by another workstation after this
        // screen was opened: the look-up still sees it.
        if (p.earlierPrice != 0) {
            auto other = f_->database().connect(QStringLiteral("workstation-2"));
            // Two earlier sales are written, 10 days ago at 120 and 2 days ago at the expected
            // price. The newer one has to win: a look-up that took the first row or the highest
            // price would return 120 and not 95. Invoice 999 has no header; the look-up works from
            // the lines.
            for (const auto& [days, value] : {std::pair{10, 120.0}, std::pair{2, p.earlierPrice}})
                other->execWrite(other->dialect().expandNames(QStringLiteral(
                                     "INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {barcode}, {Costumer_Id}, {Unit_Prince}, {Qty}, {date}) "
                                     "VALUES (999, 'A1', ?, ?, 1, ?)")),
                                 {p.cashCustomer ? 0 : customerId_, value,
                                  other->dialect().toDatabase(FieldType::DateTime, QDateTime(QDate::currentDate().addDays(-days), QTime(9, 0)))})
                    .finish();
        }
        QCOMPARE(inv_->addByBarcode(QStringLiteral("A1")), SalesInvoice::Result::Done);
        QCOMPARE(dm().Sales_Details.field("Unit_Prince").asDouble(), price);
    }

    // A scanned line carries the item, the workstation's store and the
    // totals of the line rules; the header sums them.
    void scanBarcode()
    {
        inv_->newInvoice();
        prompter().clear();
        // The barcode is typed in small letters although the item is stored as A1; the line is
        // found again below under the item's own spelling.
        QCOMPARE(inv_->addByBarcode(QStringLiteral("a1")), SalesInvoice::Result::Done);
        setQty(2);
        QCOMPARE(inv_->addByBarcode(QStringLiteral("B2")), SalesInvoice::Result::Done);
        setQty(3);
        Dataset& l = dm().Sales_Details;
        QVERIFY(l.locate(QStringLiteral("barcode"), QStringLiteral("A1")));
        QCOMPARE(l.field("Sub_Catagory_Name").asString(), QStringLiteral("ITEM A1"));
        QCOMPARE(l.field("sotreid").asInteger(), store_);
        QCOMPARE(l.field("storename").asString(), QStringLiteral("Shop"));
        QCOMPARE(l.field("p_price").asDouble(), 150.0);
        // The line's figures follow from quantity 2 and price 200: total 400, 5 % tax 20, net 420.
        // The cost of 150 is kept per piece and is not multiplied.
        QCOMPARE(l.field("T_Prince").asDouble(), 400.0);
        QCOMPARE(l.field("salstext").asDouble(), 20.0);
        QCOMPARE(l.field("Netamount").asDouble(), 420.0);
        QVERIFY(l.field("AccountType").isNull());
        Dataset& h = dm().Sales_Main;
        // The header adds both lines. A1 gives 400 and 20 tax; B2 gives 3 * 30 = 90 and 4.50 tax.
        // Together that is 490, tax 24.50, net 514.50 and quantity 5.
        QCOMPARE(h.field("Total_Amount").asDouble(), 490.0);
        QCOMPARE(h.field("Salestext").asDouble(), 24.5);
        QCOMPARE(h.field("Net_Amount").asDouble(), 514.5);
        QCOMPARE(h.field("TotalQty").asDouble(), 5.0);

        // An unknown barcode and the phone's barcode are both refused, each with its own message,
        // and neither leaves a half-made line: the count stays at 2.
        QCOMPARE(inv_->addByBarcode(QStringLiteral("NOPE")), SalesInvoice::Result::Refused);
        QCOMPARE(inv_->addByBarcode(QStringLiteral("PH")), SalesInvoice::Result::Refused);
        QCOMPARE(infos(), (QStringList{QStringLiteral("Item not found"), QStringLiteral("Please Sales by Serail/IMEI #")}));
        QCOMPARE(l.recordCount(), 2);
    }

    // What the screen looks up by a typed barcode or serial finds rows
    // written in another letter case, the same on every database.
    void lookUpsIgnoreCase_data()
    {
        QTest::addColumn<QString>("table");      // a row written before the look-up
        QTest::addColumn<QVariantMap>("row");
        QTest::addColumn<bool>("customer");      // the customer chosen, last sales price on
        QTest::addColumn<QString>("typed");      // "serial:" enters a serial number
        QTest::addColumn<int>("added");
        QTest::addColumn<QString>("field");      // of the line, when the look-up added one
        QTest::addColumn<QVariant>("value");

        using A = SalesInvoice::Result;
        QTest::newRow("scan a1 finds item A1") << QString() << QVariantMap{} << false << "a1" << int(A::Done)
                                               << "barcode" << QVariant("A1");
        QTest::newRow("store row written a1 gives the location")
            << "Branch_stock" << QVariantMap{{"Barcode", "a1"}, {"location", "SHELF 3"}} << false << "A1" << int(A::Done)
            << "location" << QVariant("SHELF 3");
        QTest::newRow("earlier sale written a1 gives the last price")
            << "Sales_Detial" << QVariantMap{{"Sales_Main_Id", 999}, {"barcode", "a1"}, {"Unit_Prince", 95.0}, {"Qty", 1.0}}
            << true << "A1" << int(A::Done) << "Unit_Prince" << QVariant(95.0);
        QTest::newRow("serial typed s1 finds S1") << QString() << QVariantMap{} << false << "serial:s1" << int(A::Done)
                                                  << "barcode" << QVariant("PH");
        // One serial number stored under b2 is enough to make B2 an item sold by serial number,
        // whatever the letter case. The scan is refused, so there is no line to check and the
        // field name stays empty.
        QTest::newRow("serials held under b2 stop a plain scan of B2")
            << "StockSub" << QVariantMap{{"barcode", "b2"}, {"ProductId", "X9"}} << false << "B2" << int(A::Refused)
            << QString() << QVariant();
    }

    void lookUpsIgnoreCase()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, row);
        QFETCH(bool, customer);
        QFETCH(QString, typed);
        QFETCH(int, added);
        QFETCH(QString, field);
        QFETCH(QVariant, value);

        // The store's and the customer's numbers are added here because they do not exist yet when
        // the table of cases is built: Qt runs the data function ahead of init.
        if (table == QStringLiteral("Branch_stock"))
            row.insert(QStringLiteral("branchid"), store_);
        if (table == QStringLiteral("Sales_Detial"))
            row.insert(QStringLiteral("Costumer_Id"), customerId_);
        if (!table.isEmpty())
            f_->insertRow(table, row);
        // One flag drives two things, the company's last price setting and the choice of a
        // customer, as the last price needs both.
        f_->setCompany({{QStringLiteral("lastsalesprice"), customer}});
        inv_->newInvoice();
        if (customer) {
            QVERIFY(inv_->openCustomerSearch());
            QVERIFY(dm().AccountsList.locate(QStringLiteral("Id"), customerId_));
            QVERIFY(inv_->chooseCustomer());
        }
        // The prefix serial: has 7 characters, so mid(7) turns serial:s1 into s1, which goes to
        // the serial box's logic; any other text is taken as a barcode.
        const SalesInvoice::Result got = typed.startsWith(QStringLiteral("serial:"))
                                            ? inv_->addSerial(typed.mid(7))
                                            : inv_->addByBarcode(typed);
        QCOMPARE(int(got), added);
        // Both sides are compared as text, so one column can hold barcodes, a shelf name and a
        // price; 95.0 becomes 95 on both sides.
        if (!field.isEmpty())
            QCOMPARE(dm().Sales_Details.field(field).value().toString(), value.toString());
    }

    // ------------------------------------------------------------ lines read again

    // The serial list follows the current line while lines are scanned and
    // their quantities stored: a new line shows none, a quantity stored
    // keeps the cursor on its line, and the phone's line shows its numbers
    // again when it is current.
    void serialsFollowTheCurrentLine()
    {
        inv_->newInvoice();
        Dataset& lines = dm().Sales_Details;
        Dataset& serials = dm().StockSubSales;
        // Two numbers of the same item go onto one line and raise its quantity, which is why the
        // list below shows two rows and the invoice later has two lines and not three.
        for (const char* n : {"S1", "S2"})
            QCOMPARE(inv_->addSerial(QString::fromLatin1(n)), SalesInvoice::Result::Done);
        QCOMPARE(serials.recordCount(), 2);
        QCOMPARE(inv_->addByBarcode(QStringLiteral("B2")), SalesInvoice::Result::Done);
        QCOMPARE(lines.field(QStringLiteral("barcode")).asString(), QStringLiteral("B2"));
        QCOMPARE(serials.recordCount(), 0);

        // Storing a line makes its totals and the header's be worked out again. The checks after
        // it show that this leaves the cursor on B2 and does not bring back the phone's serial
        // numbers.
        setQty(3);
        QCOMPARE(lines.recordCount(), 2);
        QCOMPARE(lines.field(QStringLiteral("barcode")).asString(), QStringLiteral("B2"));
        QCOMPARE(lines.field(QStringLiteral("Qty")).asDouble(), 3.0);
        QCOMPARE(serials.recordCount(), 0);

        QVERIFY(lines.locate(QStringLiteral("barcode"), QStringLiteral("PH")));
        QCOMPARE(serials.recordCount(), 2);
        // A line of serials stored again keeps their count, and the cursor.
        setQty(7);
        QCOMPARE(lines.field(QStringLiteral("barcode")).asString(), QStringLiteral("PH"));
        // 7 was typed, but the line has two serial numbers, so its quantity is put back to 2. Each
        // piece of such an item must have its number.
        QCOMPARE(lines.field(QStringLiteral("Qty")).asDouble(), 2.0);
        QCOMPARE(serials.recordCount(), 2);
        // 2 phones and 3 of B2. The next check reads the same total from the table, so the figure
        // on the screen and the stored one agree.
        QCOMPARE(dm().Sales_Main.field(QStringLiteral("TotalQty")).asDouble(), 5.0);
        QCOMPARE(number(QStringLiteral("SELECT {TotalQty} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {inv_->current()}), 5.0);
    }

    // The stock warning of a line store reads the item's stock as it is at
    // that store: the scanned item's, and at a later store of the same line
    // what another workstation left.
    void stockWarningAtEachStore()
    {
        // The misspelt text and its trailing blank are part of the message as the program builds
        // it, so they must be copied exactly for the comparison to hold.
        const QString warning = Rights::refusal(QStringLiteral("No more quntity available in stock "), "Salesnostock");
        // With this right set to false a line that exceeds the stock brings the warning, but the
        // line is stored all the same, as the last check of this test shows.
        f_->setRight(QStringLiteral("Salesnostock"), false);
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 0 WHERE {Barcode} = 'B2'"));
        inv_->newInvoice();
        prompter().clear();
        QCOMPARE(inv_->addByBarcode(QStringLiteral("A1")), SalesInvoice::Result::Done);
        QCOMPARE(infos(), QStringList());
        // B2 has stock 0 and the scan stores quantity 1, so the warning comes. It must be judged
        // by the scanned item's stock and not by that of A1, which the line before used.
        QCOMPARE(inv_->addByBarcode(QStringLiteral("b2")), SalesInvoice::Result::Done);
        QCOMPARE(infos(), QStringList{warning});

        QVERIFY(dm().Sales_Details.locate(QStringLiteral("barcode"), QStringLiteral("A1")));
        prompter().clear();
        // 5 is within the 10 in stock, so nothing is said. The update below then leaves 4, and
        // storing 6 on the same line has to bring the warning, which it would not if the 10 read
        // earlier were still used.
        setQty(5);
        QCOMPARE(infos(), QStringList());
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 4 WHERE {Barcode} = 'A1'"));
        setQty(6);
        QCOMPARE(infos(), QStringList{warning});
        QCOMPARE(lineQty(QStringLiteral("A1")), 6.0);
    }

    // F1 reads again the serial lists other screens show, and leaves a list
    // no screen opened alone; the new invoice stands with no lines, the
    // customer list ready for the search that follows.
    void newInvoiceReadsWhatIsShown()
    {
        inv_->newInvoice();
        QCOMPARE(inv_->addByBarcode(QStringLiteral("A1")), SalesInvoice::Result::Done);
        Dataset& all = dm().StockSubAll;
        // A closed list stands for a screen that was never opened. F1 must not open it, since that
        // would read the whole serial stock for nobody.
        all.close();
        QCOMPARE(inv_->newInvoice(), SalesInvoice::NewInvoice::Created);
        QVERIFY(!all.isActive());

        QCOMPARE(inv_->addByBarcode(QStringLiteral("B2")), SalesInvoice::Result::Done);
        // Now the list is open and its count is kept; a serial number is added past the dataset.
        // After F1 the list must have one row more, which shows that it was read again.
        all.open();
        const int before = all.recordCount();
        serialInStock(QStringLiteral("S9"));
        // Another workstation's newer invoice meanwhile.
        f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("computer_id"), 2}, {QStringLiteral("Save1"), 0}});
        const qint64 previous = inv_->current();
        QCOMPARE(inv_->newInvoice(), SalesInvoice::NewInvoice::Created);
        QCOMPARE(all.recordCount(), before + 1);

        const qint64 id = inv_->current();
        QVERIFY(id > previous);
        QCOMPARE(number(QStringLiteral("SELECT {computer_id} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}), 1.0);
        QVERIFY(dm().Sales_Details.isActive() && dm().Sales_Details.isEmpty());
        QVERIFY(dm().StockSubSales.isActive() && dm().StockSubSales.isEmpty());
        Dataset& h = dm().Sales_Main;
        // Moving the header back makes the lines follow it: the previous invoice has the single
        // line of B2. Moving to the last row must return to this workstation's new invoice, not to
        // the other one inserted in between.
        h.prior();
        QCOMPARE(h.field(QStringLiteral("Sales_Main_Id")).asInteger(), previous);
        QCOMPARE(dm().Sales_Details.recordCount(), 1);
        h.last();
        QCOMPARE(h.field(QStringLiteral("Sales_Main_Id")).asInteger(), id);

        Dataset& customers = dm().AccountsList;
        // F1 leaves the customer list open with its filter on, so the search panel has it at hand.
        // The customer can be located because its type is 2.
        QVERIFY(customers.isActive() && customers.filtered());
        QCOMPARE(customers.filter(), QStringLiteral("AccTpey = 2"));
        QVERIFY(customers.locate(QStringLiteral("Id"), customerId_));
    }

    // ------------------------------------------------------------ serials

    void serials_data()
    {
        QTest::addColumn<QStringList>("numbers");   // entered in this order; "B2" scans that barcode
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<double>("phoneQty");
        QTest::addColumn<int>("sold");             // serial rows of the invoice
        QTest::newRow("one number") << QStringList{"S1"} << QStringList{} << 1.0 << 1;
        QTest::newRow("second number raises the line") << QStringList{"S1", "S2"} << QStringList{} << 2.0 << 2;
        QTest::newRow("not in stock") << QStringList{"S9"} << QStringList{"Item Not Entered in Stock"} << 0.0 << 0;
        // Entering a number again is refused with a message and changes nothing: the quantity
        // stays 1 and there is one serial row. The next case repeats this with another line
        // current, so the check has to cover the invoice and not just the line under the cursor.
        QTest::newRow("twice on its line") << QStringList{"S1", "S1"} << QStringList{"Item Allrady Enterd"} << 1.0 << 1;
        // Another line is current when the number comes again.
        QTest::newRow("twice, another line current") << QStringList{"S1", "B2", "S1"} << QStringList{"Item Allrady Enterd"} << 1.0 << 1;
        QTest::newRow("onto its item's line, another current") << QStringList{"S1", "B2", "S2"} << QStringList{} << 2.0 << 2;
    }

    void serials()
    {
        QFETCH(QStringList, numbers);
        QFETCH(QStringList, messages);
        QFETCH(double, phoneQty);
        QFETCH(int, sold);
        inv_->newInvoice();
        prompter().clear();
        // Entries are made in the given order, since which line is current when a number arrives
        // is what several cases are about.
        for (const QString& n : numbers) {
            if (n == QStringLiteral("B2"))
                inv_->addByBarcode(n);
            else
                inv_->addSerial(n);
        }
        QCOMPARE(infos(), messages);
        QCOMPARE(lineQty(QStringLiteral("PH")), phoneQty);
        QCOMPARE(count(QStringLiteral("StockSubSales"), QStringLiteral("{SalesMainId} = ?"), {inv_->current()}), sold);
        // The phone has one line however many numbers were entered; a further number raises the
        // quantity of that line and does not add a second one.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? AND {barcode} = 'PH'"),
                        {inv_->current()}),
                 sold > 0 ? 1.0 : 0.0);
    }

    // A number sold by a posted invoice has left stock.
    void soldSerial()
    {
        inv_->newInvoice();
        QCOMPARE(inv_->addSerial(QStringLiteral("S1")), SalesInvoice::Result::Done);
        // Posting takes S1 out of the serial stock. On the next invoice it is then refused with
        // the same message as a number that was never there.
        const SalesSaveOutcome out = inv_->save();
        QCOMPARE(out.result, SalesPostResult::Posted);
        inv_->newInvoice();
        prompter().clear();
        QCOMPARE(inv_->addSerial(QStringLiteral("S1")), SalesInvoice::Result::Refused);
        QCOMPARE(infos(), QStringList{QStringLiteral("Item Not Entered in Stock")});
    }

    void serialIntoStock()
    {
        inv_->newInvoice();
        // The sale of S1 makes the phone's line current, and a number put into stock from this
        // screen is booked to the item of the current line. That is how S7 ends up under PH below.
        inv_->addSerial(QStringLiteral("S1"));
        prompter().clear();
        // S2 is in stock already, so it is refused and its row is not doubled. The same number
        // twice would let one phone be sold two times.
        QVERIFY(!inv_->addSerialToStock(QStringLiteral("S2")));
        QCOMPARE(infos(), QStringList{QStringLiteral("Allrady inserted")});
        QCOMPARE(count(QStringLiteral("StockSub"), QStringLiteral("{ProductId} = 'S2'")), 1);
        QVERIFY(inv_->addSerialToStock(QStringLiteral("S7")));
        QCOMPARE(count(QStringLiteral("StockSub"), QStringLiteral("{ProductId} = 'S7' AND {barcode} = 'PH'")), 1);
    }

    // ------------------------------------------------------------ tax-free book

    // The same logic on the tax-free book: its own header, lines and serial
    // rows, no VAT on the line, `Qty2` taken by the posting.
    void taxFreeBook()
    {
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 3 WHERE {Barcode} = 'PH'"));
        // A second logic object on the same data module and prompter, told to use the other book.
        // The one made by init creates no invoice here, which is why the taxed header table can be
        // expected to be empty.
        SalesInvoice nt(dm(), prompter(), SalesBook::TaxFree);
        nt.openFromMainMenu();
        QCOMPARE(nt.newInvoice(), SalesInvoice::NewInvoice::Created);
        const qint64 id = nt.current();
        QCOMPARE(count(QStringLiteral("Sales_MainNT"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), 1);
        QCOMPARE(count(QStringLiteral("Sales_Main")), 0);
        QCOMPARE(nt.addSerial(QStringLiteral("S1")), SalesInvoice::Result::Done);
        // Serial rows of both books lie in one table, while each book numbers its invoices by
        // itself. The TaxFree mark tells apart two invoices that happen to have the same number.
        QCOMPARE(count(QStringLiteral("StockSubSales"), QStringLiteral("{SalesMainId} = ? AND {TaxFree} = 1"), {id}), 1);
        // The phone's own tax rate is 5, so the 0 comes from the book and not from the item.
        QCOMPARE(number(QStringLiteral("SELECT {VAT} FROM {Sales_DetialNT} WHERE {Sales_Main_Id} = ?"), {id}), 0.0);
        QCOMPARE(dm().StockSubSalesNT.recordCount(), 1);

        QCOMPARE(nt.save().result, SalesPostResult::Posted);
        // The tax-free posting takes 1 from Qty2, 3 to 2, and leaves Qty at 3. The serial number
        // goes from the one list that both books share.
        QCOMPARE(number(QStringLiteral("SELECT {Qty2} FROM {Stock} WHERE {Barcode} = 'PH'")), 2.0);
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'PH'")), 3.0);
        QCOMPARE(count(QStringLiteral("StockSub"), QStringLiteral("{ProductId} = 'S1'")), 0);
    }

    // A salesman picked on the tax-free screen goes to the tax-free header,
    // never to the taxed invoice the taxed screen shows, posted or not.
    void taxFreeSalesmanStaysInItsBook()
    {
        const qint64 salesman = f_->insertRow(QStringLiteral("Salesmane"), {{QStringLiteral("name"), QStringLiteral("Omar")}});
        inv_->openFromMainMenu();
        inv_->newInvoice();
        inv_->addByBarcode(QStringLiteral("A1"));
        QCOMPARE(inv_->save().result, SalesPostResult::Posted);
        // The posted invoice's table is written down in full. Comparing it again at the end
        // catches a change to any column and not just to the salesman's name.
        const QStringList taxed = snapshot(f_->db(), {QStringLiteral("Sales_Main")});

        SalesInvoice nt(dm(), prompter(), SalesBook::TaxFree);
        nt.openFromMainMenu();
        nt.newInvoice();
        QVERIFY(nt.setSalesman(salesman));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {salesmanname} FROM {Sales_MainNT} WHERE {Sales_Main_Id} = ?"),
                            {nt.current()})
                     .toString(),
                 QStringLiteral("Omar"));
        QCOMPARE(snapshot(f_->db(), {QStringLiteral("Sales_Main")}), taxed);
    }

    // ------------------------------------------------------------ customer

    void customer()
    {
        inv_->newInvoice();
        inv_->addByBarcode(QStringLiteral("A1"));
        inv_->addByBarcode(QStringLiteral("B2"));
        Dataset& h = dm().Sales_Main;
        // A fixed date is stored before the customer is chosen, because the choice works out the
        // due date from it: 1 March plus the customer's 30 days is 31 March. With today's date the
        // expected value would change daily.
        h.edit();
        h.field("Date").setValue(QDate(2026, 3, 1));
        h.post();
        QVERIFY(inv_->openCustomerSearch());
        // Typed in small letters and from the middle of the name; it still finds Customer One. The
        // customer stands as the current row afterwards, which chooseCustomer then takes.
        inv_->filterCustomersByName(QStringLiteral("one"), false);
        QCOMPARE(dm().AccountsList.recordCount(), 1);
        QVERIFY(inv_->chooseCustomer());
        QCOMPARE(h.field("Costumer_Id").asInteger(), customerId_);
        QCOMPARE(h.field("AccNo").asInteger(), customerAcc_);
        QCOMPARE(h.field("Phone").asString(), QStringLiteral("0501234567 04 555"));
        QCOMPARE(h.field("Cash").asInt(), 1);
        QCOMPARE(h.field("DueDate").asDate(), QDate(2026, 3, 31));
        // The customer is written to the lines as well as to the header. The look-up of the last
        // price finds its earlier sales by the line's customer number, so lines left behind would
        // be missed there.
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ? AND {Costumer_Id} = ?"),
                       {inv_->current(), customerId_}),
                 2);

        prompter().queueAnswer(true);
        // Going back to cash needs a yes to its question and has to undo the customer on the
        // header and on both lines.
        QVERIFY(inv_->switchToCash());
        QCOMPARE(h.field("Costumer_Name").asString(), QStringLiteral("Cash Customer"));
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ? AND {Costumer_Id} = 0"),
                       {inv_->current()}),
                 2);

        // A customer whose ledger account is gone changes nothing.
        f_->exec(QStringLiteral("DELETE FROM {Sub_Accounts} WHERE {Lineno} = ?"), {customerAcc_});
        prompter().clear();
        QVERIFY(dm().AccountsList.locate(QStringLiteral("Id"), customerId_));
        // The refusal comes before anything is stored, so the invoice is still the cash
        // customer's. Otherwise it would later be posted to an account that no longer exists.
        QVERIFY(!inv_->chooseCustomer());
        QCOMPARE(infos(), QStringList{QStringLiteral("Account has been deleted from Chart of Accounts")});
        QCOMPARE(h.field("Costumer_Id").asInteger(), 0);
    }

    // ------------------------------------------------------------ boxes and panels

    // What is typed into a header or line box is stored when the box is left.
    void typedBoxes_data()
    {
        QTest::addColumn<bool>("line");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("refused");  // in words, nothing stored
        QTest::newRow("header text") << false << "Address" << "Main St 4" << "Main St 4" << false;
        QTest::newRow("header text emptied") << false << "TrnNumber" << "" << "" << false;
        QTest::newRow("header number") << false << "roundoff" << "2.5" << "2.5" << false;
        QTest::newRow("header number emptied") << false << "otherdiscount" << "" << "" << false;
        // A number box must be readable as a whole. Taking the 5 from 5x, or 1 or 15 from 1,5 in
        // the next case, would store an amount nobody typed, so both are refused with a message
        // that speaks of a number.
        QTest::newRow("letters in a header number") << false << "otherdiscount" << "5x" << "" << true;
        QTest::newRow("comma in a header number") << false << "roundoff" << "1,5" << "" << true;
        QTest::newRow("20 digits in a header number") << false << "roundoff" << "12345678901234567890" << "" << true;
        QTest::newRow("line box number") << true << "BoxNo" << "7" << "7" << false;
        QTest::newRow("line remarks") << true << "Remarks" << "fragile" << "fragile" << false;
    }
    void typedBoxes()
    {
        QFETCH(bool, line);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, refused);
        inv_->newInvoice();
        inv_->addByBarcode(QStringLiteral("A1"));
        // A refusal is thrown as a DbError. QFAIL after the call is reached just when nothing was
        // thrown, so a silent success is reported too.
        if (refused) {
            try {
                (line ? inv_->storeLineText(field, typed) : inv_->storeHeaderText(field, typed));
                QFAIL("stored");
            } catch (const DbError& e) {
                QVERIFY2(e.message().contains(QStringLiteral("number")), qPrintable(e.message()));
            }
            // After the refusal the header must be out of the edit state; left in it, the rejected
            // text would hang in the buffer and be in the way of the next store.
            QVERIFY(dm().Sales_Main.state() == DatasetState::Browse);
        } else {
            QVERIFY(line ? inv_->storeLineText(field, typed) : inv_->storeHeaderText(field, typed));
        }
        const QString table = line ? QStringLiteral("Sales_Detial") : QStringLiteral("Sales_Main");
        const QVariant v = f_->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {Sales_Main_Id} = ?").arg(field, table),
                                      {inv_->current()});
        // Brings each column type to the text the table of cases holds. NULL becomes an empty
        // text, which is what an emptied number box stores, and a double is written in its short
        // form, such as 2.5.
        QCOMPARE(v.isNull() ? QString() : (v.typeId() == QMetaType::Double ? QString::number(v.toDouble()) : v.toString()),
                 stored);
    }

    // A posted invoice keeps its header, dates and lines whatever is typed.
    void postedInvoiceRefusesBoxes()
    {
        inv_->newInvoice();
        inv_->addByBarcode(QStringLiteral("A1"));
        QVERIFY(inv_->setDate(QDate(2026, 3, 1)));
        // Setting the same date again returns false. The result tells whether something was
        // stored, so false here is not a refusal.
        QVERIFY(!inv_->setDate(QDate(2026, 3, 1)));  // unchanged: nothing to store
        QVERIFY(inv_->setDueDate(QDate(2026, 4, 1)));
        // The queued yes goes to the question about saving, and the default answer of no to
        // whatever is asked after it.
        prompter().setDefaultAnswer(false);  // no print after posting
        prompter().queueAnswer(true);
        inv_->save();
        QCOMPARE(saved(inv_->current()), 1);
        // These calls return false without throwing, and the table is read afterwards to make sure
        // that the posted header and line kept their values.
        QVERIFY(!inv_->storeHeaderText(QStringLiteral("Address"), QStringLiteral("changed")));
        QVERIFY(!inv_->storeLineText(QStringLiteral("Remarks"), QStringLiteral("changed")));
        QVERIFY(!inv_->setDate(QDate(2026, 5, 1)));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Date} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {inv_->current()}).toDate(),
                 QDate(2026, 3, 1));
        QCOMPARE(count(QStringLiteral("Sales_Main"), QStringLiteral("{Address} = 'changed'")), 0);
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Remarks} = 'changed'")), 0);
    }

    // The panels under the search boxes list what matches the typed text;
    // an emptied box closes the panel and the list is whole again.
    void typeAheadPanels_data()
    {
        QTest::addColumn<int>("panel");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("open");
        QTest::addColumn<int>("rows");
        QTest::newRow("item by barcode, any case") << 0 << "a1" << true << 1;
        QTest::newRow("item by name") << 0 << "item" << true << 3;
        // The quote must reach the filter as a plain character. The panel stays open with no rows;
        // a quote that broke the filter would bring an error here.
        QTest::newRow("item with a quote") << 0 << "it'em" << true << 0;
        // An emptied box does not count as a search that matches everything: the panel closes,
        // which the function reports with false.
        QTest::newRow("item box emptied") << 0 << "" << false << 0;
        QTest::newRow("serial") << 1 << "s2" << true << 1;
        QTest::newRow("serial box emptied") << 1 << "" << false << 0;
        QTest::newRow("account") << 2 << "customer" << true << 1;
        QTest::newRow("account box emptied") << 2 << "" << false << 0;
    }
    void typeAheadPanels()
    {
        QFETCH(int, panel);
        QFETCH(QString, typed);
        QFETCH(bool, open);
        QFETCH(int, rows);
        inv_->openFromMainMenu();
        inv_->openScreenLists();
        using Filter = bool (SalesInvoice::*)(const QString&);
        // The three panels work alike, so their filters, their own lists and the shared lists of
        // the same tables stand in arrays with the same order, and the case's number picks from
        // all three.
        const Filter filters[] = {&SalesInvoice::filterItems, &SalesInvoice::filterSerials, &SalesInvoice::filterAccounts};
        Dataset* lists[] = {&inv_->itemChoices, &inv_->serialChoices, &inv_->accountChoices};
        Dataset* shared[] = {&dm().Stock, &dm().StockSubAll, &dm().SubAccounts1};
        // The shared list is put on its last row first. If the panel filtered or moved this list
        // instead of its own, the row number or the filter compared at the end would show it.
        shared[panel]->open();
        shared[panel]->last();
        const int sharedRow = shared[panel]->recNo();
        (inv_.get()->*filters[panel])(QStringLiteral("x"));  // something typed before
        QCOMPARE((inv_.get()->*filters[panel])(typed), open);
        // A list that was never opened counts as no rows, so the closed cases need no branch of
        // their own.
        QCOMPARE(lists[panel]->isActive() ? lists[panel]->recordCount() : 0, rows);
        // The other screens' list of the same table stays as it stood.
        QCOMPARE(shared[panel]->filter(), QString());
        QCOMPARE(shared[panel]->recNo(), sharedRow);
    }

    // Enter in the item list before the search of a large item file is
    // done: the item added is the one the whole search puts first.
    void itemChosenBeforeItsSearchIsDone()
    {
        Connection& c = dm().VaredizovADO;
        // One statement makes 6000 items by a recursive query. The names from 5991 on contain the
        // searched words, so the ten matches lie at the very end and the search has to go through
        // all the rest before it meets one.
        c.execWrite(c.dialect().expandNames(QStringLiteral(
            "INSERT INTO {Stock} ({Barcode}, {Arabic_Name}) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 "
            "FROM n WHERE i < 6000) SELECT 'L' || i, CASE WHEN i > 5990 THEN 'Late kettle ' || i ELSE 'Filler ' || i END "
            "FROM n")));
        inv_->openFromMainMenu();
        inv_->newInvoice();
        QVERIFY(inv_->filterItems(QStringLiteral("late kettle")));
        // The search must still be under way at this point, or the test would not show what it is
        // about. Choosing an item has to bring it to its end first; the check after the choice
        // confirms that.
        QVERIFY(inv_->itemSearch.running());
        QCOMPARE(inv_->addChosenItem(), SalesInvoice::Result::Done);
        QVERIFY(!inv_->itemSearch.running());
        // L5991 is the first of the ten matches. A choice made from an unfinished list would have
        // had nothing to take or a different row.
        QCOMPARE(inv_->currentLineItem().value().at(0).toString(), QStringLiteral("L5991"));
    }

    // The panels' picks and "Change Store"'s list.
    void panelPicks()
    {
        f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Annex")}});
        inv_->openFromMainMenu();
        inv_->openScreenLists();
        const auto stores = inv_->stores();
        QCOMPARE(stores.size(), 2);
        // The stores come as pairs of number and name, and the one inserted by init stands first.
        QCOMPARE(stores.first(), std::pair(store_, QStringLiteral("Shop")));
        QCOMPARE(stores.last().second, QStringLiteral("Annex"));

        inv_->newInvoice();
        inv_->filterItems(QStringLiteral("B2"));
        QCOMPARE(inv_->addChosenItem(), SalesInvoice::Result::Done);
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ? AND {barcode} = 'B2'"),
                       {inv_->current()}),
                 1);
        QCOMPARE(inv_->currentLineItem().value().at(0).toString(), QStringLiteral("B2"));
        inv_->filterItems(QStringLiteral("no such item"));
        // With no match there is no item to add, and the call says Stopped. This differs from
        // Refused, which the tests of scanning see together with a message.
        QCOMPARE(inv_->addChosenItem(), SalesInvoice::Result::Stopped);

        inv_->filterAccounts(QStringLiteral("counter"));
        QCOMPARE(inv_->addChosenAccount(), SalesInvoice::Result::Done);
        QCOMPARE(dm().Sales_Details.field(QStringLiteral("Sub_Catagory_Name")).asString(), QStringLiteral("COUNTER CASH"));  // names are stored in capitals
        // The account's line gives an empty optional, so callers have to test it before they use
        // the value. The two item checks in this file read it straight away because an item line
        // is current there.
        QVERIFY(!inv_->currentLineItem());  // an account line has no item
    }

    // ------------------------------------------------------------ closing

    void closing_data()
    {
        QTest::addColumn<bool>("itemDelete");
        QTest::newRow("setting on") << true;
        QTest::newRow("setting off") << false;
    }

    void closing()
    {
        QFETCH(bool, itemDelete);
        setItemDelete(itemDelete);
        inv_->newInvoice();
        const qint64 id = inv_->current();
        // Two lines are made on purpose, one by barcode and one by serial number, so that closing
        // has to clear the serial rows as well as the lines.
        inv_->addByBarcode(QStringLiteral("A1"));
        setQty(2);
        inv_->addSerial(QStringLiteral("S1"));
        inv_->close();
        const double net = number(QStringLiteral("SELECT {Net_Amount} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id});
        QCOMPARE(count(QStringLiteral("Sales_Main"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), 1);
        // The header stays in both cases. With the setting on, closing takes away the lines and
        // serial rows; with it off, nothing is removed.
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), itemDelete ? 0 : 2);
        QCOMPARE(count(QStringLiteral("StockSubSales"), QStringLiteral("{SalesMainId} = ?"), {id}), itemDelete ? 0 : 1);
        if (itemDelete) {
            // Clearing the lines must also bring the header's sums to 0. COALESCE lets a total
            // that was never filled pass as 0.
            for (const char* total : {"Total_Amount", "Salestext", "Net_Amount", "Paid", "outstanding", "profit", "Total_Cost", "TotalQty"})
                QCOMPARE(number(QStringLiteral("SELECT COALESCE({%1}, 0) FROM {Sales_Main} WHERE {Sales_Main_Id} = ?")
                                    .arg(QString::fromLatin1(total)),
                                {id}),
                         0.0);
            // The emptied invoice is the next one.
            QCOMPARE(inv_->newInvoice(), SalesInvoice::NewInvoice::Reused);
            // Since the header was kept and has no lines, F1 takes it again, and no number is lost
            // by opening and leaving the screen.
            QCOMPARE(inv_->current(), id);
        } else {
            // A1 gives 2 * 200 = 400 plus 5 %, which is 420; the phone gives 500 plus 5 %, which
            // is 525. The untouched invoice keeps the sum of 945.
            QCOMPARE(net, 420.0 + 525.0);
        }
    }

    // The questions asked so far, in order. It shows whether a question was put at all, which the
    // answers by themselves would not tell.
    QStringList confirms() { return prompter().texts(ScriptedPrompter::Kind::Confirm); }

    // An invoice posted and then un-posted for editing, as "&Edit Invoice" leaves it.
    qint64 unpostedInvoice()
    {
        // Leaves an open invoice that was in the books before: 2 of A1, stock back at 10. The two
        // answers for the posting are yes to saving and no to printing, and un-posting needs the
        // sedit right and a further yes. The prompter is cleared at the end, so the caller sees
        // only what follows.
        inv_->newInvoice();
        const qint64 id = inv_->current();
        inv_->addByBarcode(QStringLiteral("A1"));
        setQty(2);
        prompter().queueAnswer(true);
        prompter().queueAnswer(false);
        // The helper returns a number, so the check macros cannot be used directly. It stops the
        // run, as a test built on a posting that did not happen would report misleading results.
        if (inv_->save().result != SalesPostResult::Posted)
            qFatal("invoice not posted");
        f_->setRight(QStringLiteral("sedit"), true);
        prompter().queueAnswer(true);
        if (unpostSalesInvoice(dm(), SalesBook::Taxed, id, QString(), prompter()) != SalesUnpostResult::Unposted)
            qFatal("invoice not un-posted");
        prompter().clear();
        return id;
    }

    void closingAnUnpostedInvoice_data()
    {
        QTest::addColumn<bool>("answer");           // to the question
        QTest::addColumn<bool>("stockGone");        // A1 sold out meanwhile
        QTest::addColumn<bool>("postedElsewhere");  // another workstation posted it meanwhile
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("canClose");
        QTest::addColumn<int>("save1");
        // On yes the invoice is posted again as the screen closes. The screen may close on no as
        // well; it has to stay open just when the posting that was asked for is refused, so the
        // user can deal with it.
        QTest::newRow("posted again when the user says yes") << true << false << false << true << true << 1;
        QTest::newRow("left out of the books when he says no") << false << false << false << true << true << 0;
        QTest::newRow("the screen stays open when the posting is refused") << true << true << false << true << false << 0;
        QTest::newRow("no question once it is posted elsewhere") << true << false << true << false << true << 1;
    }

    // Closing the screen on an invoice un-posted for editing asks whether
    // to post it again; nothing leaves the books without a word.
    void closingAnUnpostedInvoice()
    {
        QFETCH(bool, answer);
        QFETCH(bool, stockGone);
        QFETCH(bool, postedElsewhere);
        QFETCH(bool, asked);
        QFETCH(bool, canClose);
        QFETCH(int, save1);
        const qint64 id = unpostedInvoice();
        if (stockGone) {
            // The stock is cut to 1 while the line sells 2. With this right set to false the
            // posting is refused for lack of stock.
            f_->setRight(QStringLiteral("Salesnostock"), false);
            f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 1 WHERE {Barcode} = 'A1'"));
        }
        // Posted behind the back of the open screen. Closing must look at the stored flag and not
        // at the header it read earlier, or it would ask about, and post, an invoice that is
        // already in the books.
        if (postedElsewhere)
            f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Save1} = 1 WHERE {Sales_Main_Id} = ?"), {id});
        // Both answers are queued in every case, also where nothing is asked; what counts is the
        // list of questions put, which is checked below.
        prompter().queueAnswer(answer);
        prompter().queueAnswer(false);  // "Print Invoice"
        const SalesInvoice::Closing closing = inv_->close();
        QCOMPARE(closing.canClose, canClose);
        QCOMPARE(confirms().contains(SalesInvoice::PostAgainQuestion), asked);
        // The question about posting again takes the place of the usual one about saving; the user
        // is not asked twice for one posting.
        QVERIFY(!confirms().contains(QStringLiteral("Are you Sure to Save Invoice")));
        QCOMPARE(saved(id), save1);
        if (stockGone)
            QCOMPARE(infos(), QStringList{Rights::refusal(QStringLiteral("No more quntity available in stock "), "Salesnostock")});
        // Un-posting brought the stock back to 10 and the second posting takes 2, leaving 8. A
        // first posting that was not undone in full would give 6. The case posted elsewhere is
        // left out because its flag was set by SQL without moving any stock.
        if (save1 == 1 && !postedElsewhere)
            QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 8.0);
        // Kept, whatever the workstation's deletion setting: its lines are the invoice.
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), 1);
    }

    // ------------------------------------------------------------ line grid keys

    void gridEnter_data()
    {
        using S = SalesInvoice;
        QTest::addColumn<QList<QStringList>>("lines");  // barcode, qty, name, price
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("backwards");
        QTest::addColumn<QVariant>("typedQty");  // typed into the cell before Enter
        QTest::addColumn<bool>("askStores");
        QTest::addColumn<int>("toRow");
        QTest::addColumn<int>("toColumn");
        QTest::addColumn<bool>("itemSearch");
        // The lines are given in the order barcode, quantity, name, price, all as text; the test
        // turns quantity and price into numbers.
        const QStringList a1{"A1", "2", "ITEM A1", "200"};
        const QStringList b2{"B2", "1", "ITEM B2", "30"};
        const QList<QStringList> one{a1}, two{a1, b2};
        const QVariant none;
        QTest::newRow("Enter moves to the next column") << one << 0 << int(S::ColName) << false << none << false << 0 << int(S::ColQty) << false;
        QTest::newRow("Shift+Enter to the previous one") << one << 0 << int(S::ColPrice) << true << none << false << 0 << int(S::ColQty) << false;
        QTest::newRow("Enter on Qty without typing goes on to Price") << one << 0 << int(S::ColQty) << false << none << false << 0 << int(S::ColPrice) << false;
        // Total is where a line ends. Instead of stopping there the cursor goes to the item search
        // box for the next article.
        QTest::newRow("from PW VAT onto Total: the item search box") << one << 0 << int(S::ColPriceVat) << false << none << false << 0 << int(S::ColTotal) << true;
        QTest::newRow("a quantity typed and entered ends the line") << one << 0 << int(S::ColQty) << false << QVariant(3.0) << false << 0 << int(S::ColTotal) << true;
        // 0 is stored, but the line may not be left without a quantity, so the cursor stays. The
        // case after it has the same rule for a line that came in with quantity 0 and pulls the
        // cursor back from another column.
        QTest::newRow("a typed quantity of 0 keeps the Qty column") << one << 0 << int(S::ColQty) << false << QVariant(0.0) << false << 0 << int(S::ColQty) << false;
        QTest::newRow("a line without quantity keeps the Qty column")
            << QList<QStringList>{{"A1", "0", "ITEM A1", "200"}} << 0 << int(S::ColPrice) << false << none << false << 0 << int(S::ColQty) << false;
        QTest::newRow("a line without name gets the name column")
            << QList<QStringList>{{"ZZ", "1", "", "5"}} << 0 << int(S::ColQty) << false << none << false << 0 << int(S::ColName) << false;
        QTest::newRow("a line with barcode NULL gets the barcode column")
            << QList<QStringList>{{"NULL", "1", "X", "5"}} << 0 << int(S::ColPrice) << false << none << false << 0 << int(S::ColBarcode) << false;
        QTest::newRow("past the last column to the next line") << two << 0 << int(S::ColOrder) << false << none << false << 1 << int(S::ColNo) << false;
        // The row stops at the last line, while the column still goes round to the first one. No
        // empty line is added by pressing Enter.
        QTest::newRow("not beyond the last line") << two << 1 << int(S::ColOrder) << false << none << false << 1 << int(S::ColNo) << false;
        QTest::newRow("before the first column to the previous line") << two << 1 << int(S::ColNo) << true << none << false << 0 << int(S::ColOrder) << false;
        QTest::newRow("with AskStores the store is asked first") << one << 0 << int(S::ColPriceVat) << false << none << true << 0 << int(S::ColTotal) << true;
    }

    // The Enter-key rules of the line grid, run by the logic the window forwards keys to.
    void gridEnter()
    {
        QFETCH(QList<QStringList>, lines);
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(bool, backwards);
        QFETCH(QVariant, typedQty);
        QFETCH(bool, askStores);
        QFETCH(int, toRow);
        QFETCH(int, toColumn);
        QFETCH(bool, itemSearch);
        f_->setCompany({{QStringLiteral("AskStores"), askStores}});
        inv_->newInvoice();
        Dataset& d = dm().Sales_Details;
        // The lines are written straight through the dataset and not by scanning, since some cases
        // need lines that a scan would not produce, such as one with an unknown barcode.
        for (const QStringList& l : lines) {
            d.append();
            d.field(QStringLiteral("barcode")).setValue(l[0]);
            d.field(QStringLiteral("Qty")).setValue(l[1].toDouble());
            d.field(QStringLiteral("Sub_Catagory_Name")).setValue(l[2]);
            d.field(QStringLiteral("Unit_Prince")).setValue(l[3].toDouble());
            QVERIFY(d.post());
        }
        // A line whose name the rule would fill from its item keeps the one given.
        f_->exec(QStringLiteral("UPDATE {Sales_Detial} SET {Sub_Catagory_Name} = '' WHERE {barcode} = 'ZZ'"));
        // The name was emptied by SQL, so the dataset has to read the lines again. Doing so can
        // move the cursor, which is why the wanted row is set after it.
        d.refresh();
        d.moveTo(row);
        if (typedQty.isValid()) {
            d.edit();
            d.field(QStringLiteral("Qty")).setValue(typedQty);
        }
        // The last argument says whether the user typed into the cell. It makes the difference on
        // the quantity column: without typing Enter goes on to the price, with typing it ends the
        // line.
        const SalesInvoice::GridMove move = inv_->gridEnter(row, column, backwards, typedQty.isValid());
        QCOMPARE(move.row, toRow);
        QCOMPARE(move.itemSearch, itemSearch);
        // When the cursor goes to the search box the column has no meaning for the user and is not
        // compared. The column named in those cases just tells where the move would have ended.
        if (!itemSearch)
            QCOMPARE(move.column, toColumn);
        // The store is asked for at the end of a line and not on each Enter, so both the setting
        // and the move to the search box are needed.
        QCOMPARE(move.askStore, askStores && itemSearch);
        QCOMPARE(d.state(), DatasetState::Browse);  // the line is stored
        if (typedQty.isValid())
            QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Sales_Detial} WHERE {barcode} = ?"), {lines[row][0]}),
                     typedQty.toDouble());
    }

    // On its barcode column a line takes its item's name, code and prices;
    // an account line with the same number takes nothing.
    void gridEnterOnBarcodeTakesTheItem_data()
    {
        QTest::addColumn<int>("accountType");
        QTest::newRow("item line") << 0;
        QTest::newRow("account line") << 1;
    }
    void gridEnterOnBarcodeTakesTheItem()
    {
        QFETCH(int, accountType);
        inv_->newInvoice();
        Dataset& d = dm().Sales_Details;
        d.append();
        d.field(QStringLiteral("barcode")).setValue(QStringLiteral("B2"));
        d.field(QStringLiteral("Qty")).setValue(1.0);
        d.field(QStringLiteral("Sub_Catagory_Name")).setValue(QStringLiteral("TYPED NAME"));
        d.field(QStringLiteral("Unit_Prince")).setValue(99.0);
        d.field(QStringLiteral("AccountType")).setValue(accountType);
        QVERIFY(d.post());
        // The move starts on the column before and goes forward, so it arrives on the barcode
        // column; that arrival is what makes the line take its item's values.
        const SalesInvoice::GridMove move = inv_->gridEnter(0, SalesInvoice::ColNo, false, false);
        QCOMPARE(move.column, int(SalesInvoice::ColBarcode));
        const bool item = accountType == 0;
        QCOMPARE(d.field(QStringLiteral("Sub_Catagory_Name")).asString(), item ? QStringLiteral("ITEM B2") : QStringLiteral("TYPED NAME"));
        // The item line gets B2's name and its price of 30 in place of the typed 99. The account
        // line keeps both, because its number just happens to be the same as a barcode. The stored
        // price is checked next to the one on the screen.
        QCOMPARE(d.field(QStringLiteral("Unit_Prince")).asDouble(), item ? 30.0 : 99.0);
        QCOMPARE(number(QStringLiteral("SELECT {Unit_Prince} FROM {Sales_Detial} WHERE {barcode} = 'B2'")), item ? 30.0 : 99.0);
    }

    // Scan, type the quantity, Enter, scan again: no scan is lost and each
    // scanned line carries a quantity.
    void windowScanQuantityScan()
    {
        TSales& w = openScreen();
        startInvoice(w, {QStringLiteral("A1")});
        auto* search = child<QLineEdit>(w, "ItemSearch");
        auto* grid = child<QTableView>(w, "DBGrid1");
        QCOMPARE(grid->currentIndex().column(), int(SalesInvoice::ColQty));
        QCOMPARE(dm().Sales_Details.field(QStringLiteral("Qty")).asDouble(), 1.0);
        grid->setFocus();
        // The first digit sent to the grid opens the cell's editor, which takes the focus. From
        // there on the keys have to go to the editor, and the test makes sure it really is a
        // widget inside the grid.
        QTest::keyClicks(grid, QStringLiteral("3"));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Return);
        // Enter after a typed quantity ends the line and puts the cursor back in the search box.
        // The following keys are sent to whatever has the focus, as a scanner does, so a wrong
        // focus would lose the second scan.
        QCOMPARE(QApplication::focusWidget(), search);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("B2"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Sales_Detial} WHERE {barcode} = 'A1'")), 3.0);
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Sales_Detial} WHERE {barcode} = 'B2'")), 1.0);
        // 3 of A1 and 1 of B2.
        QCOMPARE(number(QStringLiteral("SELECT {TotalQty} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {inv_->current()}), 4.0);
        QCOMPARE(infos(), QStringList());
    }

    // Two scans in a row: the second comes while the cursor waits in the
    // first line's quantity cell, and is taken as a scan, not a quantity.
    void windowSecondScanInTheQuantityCell()
    {
        // The barcode is made of digits alone, so each of its characters would also be accepted as
        // part of a quantity. A barcode with letters would not show the confusion this test is
        // about.
        const QString ean = QStringLiteral("6291000000011");
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), ean},
                                               {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM EAN")},
                                               {QStringLiteral("Sub_Catagory_id"), 7},
                                               {QStringLiteral("Unit_Prince"), 20.0},
                                               {QStringLiteral("Sales_Price"), 30.0},
                                               {QStringLiteral("VAT"), 5.0},
                                               {QStringLiteral("Qty"), 10.0}});
        dm().Stock.refresh();
        TSales& w = openScreen();
        startInvoice(w, {QStringLiteral("A1")});
        auto* grid = child<QTableView>(w, "DBGrid1");
        QCOMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->currentIndex().column(), int(SalesInvoice::ColQty));
        // The code is split because its first digit opens the editor and the rest then goes to it.
        // No event loop runs between the keys, so they arrive as fast as a scanner sends them.
        QTest::keyClicks(grid, ean.left(1));
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid && grid->isAncestorOf(editor));
        QTest::keyClicks(editor, ean.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(grid->model()->rowCount(), 2);
        // The first line keeps its 1: the digits that went into its quantity cell were taken back
        // and used as a scan, which gave the second line. The cursor ends in that line's quantity
        // cell, ready for the next scan.
        QCOMPARE(lineQty(QStringLiteral("A1")), 1.0);
        QCOMPARE(lineQty(ean), 1.0);
        QCOMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(grid->currentIndex().column(), int(SalesInvoice::ColQty));
        QCOMPARE(infos(), QStringList());
    }

    // Hostile text typed through the screen's own boxes and cells: what a
    // box refuses never arrives, what it takes is stored cut to its column,
    // and no database text ever reaches the user.
    void windowHostileTyping_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");    // what a text box keeps of it
        QTest::addColumn<double>("value");   // a number cell after typing over "1" (or the line's price)
        const QString nul(QChar(0));
        // -1 stands for a cell that keeps its earlier value, as none of these characters is
        // accepted by a number cell. It cannot be mistaken for a result, since no case types a
        // minus sign.
        QTest::newRow("quote") << "O'NEIL" << "O'NEIL" << -1.0;
        QTest::newRow("double quote") << "A\"B" << "A\"B" << -1.0;
        // The digits are taken and the percent sign is refused, so a number cell gets 50, while a
        // text box keeps all three characters.
        QTest::newRow("percent") << "50%" << "50%" << 50.0;
        QTest::newRow("star") << "*" << "*" << -1.0;
        QTest::newRow("NUL") << "7" + nul + "7" << "77" << 77.0;
        // A number cell takes 15 digits and refuses the rest, so 20 digits end as 123456789012345.
        // A double holds 15 decimal digits exactly; more could come back changed. The text boxes
        // keep all 20.
        QTest::newRow("20 digits") << "12345678901234567890" << "12345678901234567890" << 123456789012345.0;
        QTest::newRow("10 kB") << QString(10240, QLatin1Char('9')) << QString(10240, QLatin1Char('9')) << 999999999999999.0;
        QTest::newRow("umlaut") << QStringLiteral("\u00dcBER") << QStringLiteral("\u00dcBER") << -1.0;
        QTest::newRow("arabic") << QStringLiteral("\u0645\u0633\u0645\u0627\u0631")
                                << QStringLiteral("\u0645\u0633\u0645\u0627\u0631") << -1.0;
    }

    void windowHostileTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(double, value);
        f_->setRight(QStringLiteral("SalesPricesChanging"), false);  // the price cell open to typing
        TSales& w = openScreen();
        startInvoice(w, {QStringLiteral("A1")});
        auto* grid = child<QTableView>(w, "DBGrid1");
        Dataset& line = dm().Sales_Details;

        // The quantity and price cells take digits only: a refused key leaves
        // the cell as it was.
        for (const int column : {int(SalesInvoice::ColQty), int(SalesInvoice::ColPrice)}) {
            const QString field = column == SalesInvoice::ColQty ? QStringLiteral("Qty") : QStringLiteral("Unit_Prince");
            // The value to return to is read anew for each column: quantity 1 and price 200 after
            // the scan of A1.
            const double before = line.field(field).asDouble();
            const QModelIndex cell = grid->model()->index(0, column);
            grid->setCurrentIndex(cell);
            grid->setFocus();
            // The first character goes to the grid, where it opens the editor even when the editor
            // then refuses it. The remaining ones are typed into the editor itself.
            TestTyping::typeInto(grid, typed.left(1));  // the first key opens the cell's editor
            auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
            QVERIFY(editor && grid->isAncestorOf(editor));
            TestTyping::typeInto(editor, typed.mid(1));
            QVERIFY(!editor->text().contains(QChar(0)));
            QTest::keyClick(editor, Qt::Key_Return);
            // A burst of keys in the quantity cell is a scanner's (of no item
            // here): the cell keeps its quantity.
            const bool scan = column == SalesInvoice::ColQty && typed.size() >= ScanTiming::MinLength;
            QCOMPARE(number(QStringLiteral("SELECT {%1} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?").arg(field),
                            {inv_->current()}),
                     value < 0 || scan ? before : value);
        }

        // The line's remarks box keeps its column's width and no NUL.
        auto* remarks = child<QLineEdit>(w, "DBRemarks");
        remarks->setFocus();
        TestTyping::typeInto(remarks, typed);
        QTest::keyClick(remarks, Qt::Key_Return);
        // The width comes from the column as the dataset knows it, so the test holds for either
        // backend. The check that it is above 0 matters: left(0) would compare against an empty
        // text.
        const int width = line.field(QStringLiteral("Remarks")).maxLength();
        QVERIFY(width > 0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Remarks} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"),
                            {inv_->current()})
                     .toString(),
                 kept.left(width));

        // The search box finds no item by any of it, and says so in words.
        auto* search = child<QLineEdit>(w, "ItemSearch");
        search->setFocus();
        TestTyping::typeInto(search, typed);
        QVERIFY(!search->text().contains(QChar(0)));
        QTest::keyClick(search, Qt::Key_Return);
        // The text names no item, so the line scanned at the start remains the only one.
        QCOMPARE(grid->model()->rowCount(), 1);

        // Goes through all messages of the test, also those from the number cells. Each must be
        // plain information with this one sentence; a question or an error text from the database
        // would fail here, and its first 200 characters are printed.
        for (const ScriptedPrompter::Message& m : prompter().messages()) {
            QVERIFY2(m.kind == ScriptedPrompter::Kind::Info, qPrintable(m.text));
            QVERIFY2(m.text == QStringLiteral("Item not found"), qPrintable(m.text.left(200)));
        }
    }

    // The same text typed into the quick item dialog opened from the
    // screen: the item is stored with its code and name cut to their
    // columns, and the invoice gets its line.
    void quickItemHostileTyping_data() { windowHostileTyping_data(); }

    // Runs the shared table of cases; the column for number cells is not fetched, as the dialog is
    // filled in its two text boxes only.
    void quickItemHostileTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        TSales& w = openScreen();
        startInvoice(w, {QStringLiteral("A1")});
        auto* grid = child<QTableView>(w, "DBGrid1");
        child<QPushButton>(w, "BitBtn4")->click();
        TFrmAddItem& dialog = frmAddItem();
        QVERIFY(dialog.isVisible());
        // The same text goes into both boxes, the code and the name, so the two columns can be
        // checked for their different widths in one run.
        for (QLineEdit* box : {dialog.Edit1, dialog.Edit2}) {
            box->setFocus();
            TestTyping::typeInto(box, typed);
            QVERIFY(!box->text().contains(QChar(0)));
        }
        QTest::keyClick(dialog.Edit2, Qt::Key_F2);
        QVERIFY(!dialog.isVisible());
        // What is stored is in capitals and cut to the column. The expected text is raised first
        // and cut afterwards, in case a letter grows when it is put in capitals.
        const QString code = kept.toUpper().left(dm().Stock.field(QStringLiteral("Barcode")).maxLength());
        const QString name = kept.toUpper().left(dm().Stock.field(QStringLiteral("Sub_Catagory_Name")).maxLength());
        QCOMPARE(count(QStringLiteral("Stock"), QStringLiteral("{Barcode} = ? AND {Sub_Catagory_Name} = ?"), {code, name}), 1);
        QCOMPARE(grid->model()->rowCount(), 2);
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ? AND {barcode} = ?"),
                       {inv_->current(), code}),
                 1);
        // No message at all: the text was cut without a complaint, and the item and its line were
        // made without a question.
        QCOMPARE(prompter().messages(), QList<ScriptedPrompter::Message>{});
    }

    // ------------------------------------------------------------ the window

    // A "SI" row of the statement or the day book brings up the invoice's
    // window on that invoice; a number without an invoice brings up nothing.
    void ledgerRowOpensTheInvoice()
    {
        const qint64 id = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 1), QTime(10, 0))}});
        TSales& w = sales();
        w.setPrompter(prompter());
        w.hide();
        // id is the highest number in the table, so id + 1 cannot exist. The opener has to say no
        // and leave the window hidden, and not show it on some other invoice.
        QVERIFY(!DocumentOpeners::open(QStringLiteral("SI"), QString::number(id + 1)));
        QVERIFY(!w.isVisible());
        QVERIFY(DocumentOpeners::open(QStringLiteral("SI"), QString::number(id)));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("DBSales_Main_Id"))->text(), QString::number(id));
        w.hide();
    }

    // One walk through the taxed window by keyboard, from the first F1 to leaving it. The parts
    // build on each other: the totals after the quantity and the stock after posting depend on the
    // line scanned before.
    void window()
    {
        TSales& w = sales();
        w.setPrompter(prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* search = w.findChild<QLineEdit*>(QStringLiteral("ItemSearch"));
        QVERIFY(search);
        // No invoice yet: the date box is empty, not a made-up date.
        auto* date = w.findChild<QDateEdit*>(QStringLiteral("DBDate"));
        // Before the first F1 there is no header, and the current number is 0.
        QCOMPARE(inv_->current(), 0);
        QCOMPARE(date->text().trimmed(), QString());

        QTest::keyClick(search, Qt::Key_F1);
        const qint64 id = inv_->current();
        QVERIFY(id != 0);
        QCOMPARE(date->date(), QDate::currentDate());
        QVERIFY(w.findChild<QFrame*>(QStringLiteral("CustomerPanel"))->isVisible());
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("DBSales_Main_Id"))->text(), QString::number(id));
        QTest::keyClick(w.findChild<QLineEdit*>(QStringLiteral("CustomerName")), Qt::Key_Escape);
        QVERIFY(!w.findChild<QFrame*>(QStringLiteral("CustomerPanel"))->isVisible());
        // F1 again: the empty invoice stays, no customer panel.
        QTest::keyClick(search, Qt::Key_F1);
        QCOMPARE(inv_->current(), id);
        QVERIFY(!w.findChild<QFrame*>(QStringLiteral("CustomerPanel"))->isVisible());

        prompter().clear();
        search->setFocus();
        // A scanner's burst: the item list is not searched per character.
        QSignalSpy itemListRead(&w.logic().itemChoices, &Dataset::reset);
        QTest::keyClicks(search, QStringLiteral("A1"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(itemListRead.count(), 0);
        QCOMPARE(search->text(), QString());
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(grid->currentIndex().column(), 3);  // the quantity
        // The value goes through the grid's model as if typed, and Enter then stores the line: 2 *
        // 200 = 400 in the total column, 420 with 5 % tax in the net box, and quantity 2 on the
        // label.
        QVERIFY(grid->model()->setData(grid->currentIndex(), 2.0));
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->model()->index(0, 6).data().toString(), QStringLiteral("400.00"));
        QCOMPARE(w.findChild<QLineEdit*>(QStringLiteral("DBNet_Amount"))->text(), QStringLiteral("420.00"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("qty"))->text(), QStringLiteral("2"));

        QTest::keyClicks(search, QStringLiteral("XX9"));
        QTest::keyClick(search, Qt::Key_Return);
        QCOMPARE(infos(), QStringList{QStringLiteral("Item not found")});

        auto* serial = w.findChild<QLineEdit*>(QStringLiteral("Edit10"));
        QTest::keyClicks(serial, QStringLiteral("S2"));
        QTest::keyClick(serial, Qt::Key_Return);
        // A serial number typed into its own box adds the phone's line, the second one, without
        // the phone's barcode being scanned.
        QCOMPARE(grid->model()->rowCount(), 2);

        // F2 posts; nothing to print, no new invoice.
        prompter().clear();
        prompter().queueAnswer(true);
        prompter().queueAnswer(false);
        // F2 is sent to the grid and not to the search box, so the key has to work wherever the
        // focus is in the window.
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Save1} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}).toInt(), 1);
        // The posting takes the quantity of 2 from the 10 in stock. The button checked below is
        // disabled, as a posted invoice cannot be posted again.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 8.0);
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("Button1"))->isEnabled());

        QTest::keyClick(search, Qt::Key_F12);
        QVERIFY(!w.isVisible());
    }

    // A posting made by other code while the screen is open costs the
    // screen no statement per line; the screen shows the result once control
    // comes back to it.
    void postingElsewhereShowsOnceOnTheOpenScreen()
    {
        // Six lines, three of each item, so that a cost per line stands out from the fixed cost of
        // a posting.
        const QStringList lines{QStringLiteral("A1"), QStringLiteral("B2"), QStringLiteral("A1"), QStringLiteral("B2"),
                                QStringLiteral("A1"), QStringLiteral("B2")};
        Connection& c = dm().VaredizovADO;
        // Measures one posting as the difference of the connection's statement counter before and
        // after. The check is wrapped in a lambda because this one returns a number.
        auto postCounted = [&] {
            prompter().queueAnswer(true);
            prompter().queueAnswer(false);
            const qint64 before = c.counts().statements;
            [&] { QCOMPARE(inv_->save().result, SalesPostResult::Posted); }();
            return c.counts().statements - before;
        };

        inv_->newInvoice();
        for (const QString& b : lines)
            QCOMPARE(inv_->addByBarcode(b), SalesInvoice::Result::Done);
        // The comparison value, taken while no window exists. The second posting has the same six
        // lines, so the difference between the two counts is what the open screen adds.
        const qint64 withoutScreen = postCounted();

        TSales& w = openScreen();
        const qint64 second = startInvoice(w, lines);
        // Work that the screen put off while the lines were scanned is done here, otherwise its
        // statements would be counted into the posting.
        QCoreApplication::processEvents();
        const qint64 withScreen = postCounted();
        QCOMPARE(saved(second), 1);
        // Gives control back to the screen, which then reads the posted invoice. Only after this
        // can its labels be compared.
        QCoreApplication::processEvents();
        QCOMPARE(child<QLabel>(w, "ItemBarcode")->text(), QStringLiteral("A1"));
        // Each of the two invoices sold three of A1, so 10 - 3 - 3 = 4 are left.
        QCOMPARE(child<QLabel>(w, "StockQty")->text(), QStringLiteral("4"));
        QCOMPARE(child<QLineEdit>(w, "DBSales_Main_Id")->text(), QString::number(second));
        QVERIFY(!child<QWidget>(w, "Button1")->isEnabled());
        // The screen may add a few statements, but fewer than one for each of the six lines. The
        // message prints both counts, so a failure shows how far off they are.
        QVERIFY2(withScreen < withoutScreen + lines.size(),
                 qPrintable(QStringLiteral("%1 statements with the screen, %2 without").arg(withScreen).arg(withoutScreen)));
    }

    // F10 prints the posted invoice in the workstation's layout, also when
    // F2's print offer is taken; the two print boxes return to the
    // workstation's defaults after each print, not after a refusal.
    void windowPrint_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<QString>("title");  // empty: nothing is printed
        // The two layouts carry different titles, so finding the title in the PDF shows which
        // layout was used and not merely that something was printed.
        QTest::newRow("A4") << 0 << QStringLiteral("Tax Invoice");
        QTest::newRow("A5") << 6 << QStringLiteral("Sales Invoice");
        QTest::newRow("thermal printer") << 3 << QString();
    }
    // The "Send to" panel opens for a posted invoice only; "PDF File" writes
    // the file into the Documents folder and closes the panel, "X" closes it.
    void windowSendPanel()
    {
        // On Unix-like systems Qt works out the Documents folder from these two variables.
        // Pointing them into the test's temporary folder keeps the file out of the real home
        // folder and lets it be removed with the rest. It has to happen before the PDF button is
        // used.
        const QString home = pdfDir_->filePath(QStringLiteral("home"));
        qputenv("HOME", home.toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (home + QStringLiteral("/config")).toLocal8Bit());
        setStation(QStringLiteral("SalesInvoiceType"), 0);
        setStation(QStringLiteral("printpreviewsales"), false);
        TSales& w = openScreen();
        auto* panel = child<QGroupBox>(w, "GBoxSend");
        auto* send = child<QPushButton>(w, "BitBtn22");
        QVERIFY(!panel->isVisible());
        QVERIFY(send->isEnabled());

        const qint64 id = startInvoice(w, {QStringLiteral("A1")});
        prompter().clear();
        // The button is enabled for an open invoice too, but answers with a message instead of the
        // panel, since what is sent must be final.
        send->click();
        QCOMPARE(infos(), QStringList{QStringLiteral("Sales Invoice Not Save")});
        QVERIFY(!panel->isVisible());

        postByF2(w, false);
        QCOMPARE(saved(id), 1);
        prompter().clear();
        send->click();
        QVERIFY(panel->isVisible());
        // STORVANE_SHOTS names a folder that receives a picture of the panel.
        if (const QString shots = qEnvironmentVariable("STORVANE_SHOTS"); !shots.isEmpty())
            w.grab().save(QDir(shots).filePath(QStringLiteral("send-panel.png")));
        child<QPushButton>(w, "SpeedButton1")->click();
        QVERIFY(!panel->isVisible());
        send->click();
        child<QPushButton>(w, "BtnPDF")->click();
        QVERIFY(!panel->isVisible());
        QCOMPARE(infos(), QStringList{QStringLiteral("PDF Files has been save to your Documents Folder")});
        const QString file = SalesInvoiceSend::pdfPath(id);
        // First makes sure that the path lies in the redirected folder, then reads the file and
        // looks for the item's name, so an empty or foreign file would not pass.
        QVERIFY(file.startsWith(home + QStringLiteral("/Documents/")));
        QVERIFY(pdfText(file).contains(QStringLiteral("ITEM A1")));
        // Showing and hiding it again: the button toggles.
        send->click();
        QVERIFY(panel->isVisible());
        send->click();
        QVERIFY(!panel->isVisible());
    }

    void windowPrint()
    {
        QFETCH(int, layout);
        QFETCH(QString, title);
        setStation(QStringLiteral("SalesInvoiceType"), layout);
        // The two defaults are opposite, one box ticked and one not. Setting each box to the other
        // value later shows whether a print really puts it back.
        setStation(QStringLiteral("itemcodeprintsales"), true);
        setStation(QStringLiteral("printpreviewsales"), false);
        TSales& w = openScreen();
        auto* itemCode = child<QCheckBox>(w, "CheckBox2");
        auto* preview = child<QCheckBox>(w, "CheckBox4");
        QVERIFY(itemCode->isChecked());
        QVERIFY(!preview->isChecked());
        QVERIFY(child<QCheckBox>(w, "ChkSales")->isChecked());

        const qint64 id = startInvoice(w, {QStringLiteral("A1"), QStringLiteral("B2")});
        // Changed before a print that will be refused. The box must still be unticked afterwards,
        // so that the user need not set it again for the next try.
        itemCode->setChecked(false);
        prompter().clear();
        QTest::keyClick(child<QLineEdit>(w, "ItemSearch"), Qt::Key_F10);
        QCOMPARE(infos(), QStringList{QStringLiteral("Invoice not save")});
        QVERIFY(!QFile::exists(pdf(QStringLiteral("print"))));
        QVERIFY(!itemCode->isChecked());

        // The delivery note shows the invoice on the screen, posted or not.
        w.setPrintOutput(InvoiceOutput::Pdf, pdf(QStringLiteral("delivery")));
        child<QPushButton>(w, "BitBtn20")->click();
        QVERIFY(pdfText(pdf(QStringLiteral("delivery"))).contains(QStringLiteral("Delivery Order")));
        w.setPrintOutput(InvoiceOutput::Pdf, pdf(QStringLiteral("issuing")));
        child<QPushButton>(w, "BitBtn5")->click();
        QVERIFY(pdfText(pdf(QStringLiteral("issuing"))).contains(QStringLiteral("Stock Issuing")));

        // Back to the file that was shown not to exist after the refused F10; the delivery note
        // and the issuing slip must not have written to it.
        w.setPrintOutput(InvoiceOutput::Pdf, pdf(QStringLiteral("print")));
        preview->setChecked(true);
        prompter().clear();
        postByF2(w, true);
        QCOMPARE(saved(id), 1);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList());
        QCOMPARE(inv_->current(), id);
        QVERIFY(itemCode->isChecked());
        QVERIFY(!preview->isChecked());
        // A layout without a title is not printed to PDF in this setup. The boxes above were still
        // put back to their defaults, so that check comes before this early end.
        if (title.isEmpty()) {
            QVERIFY(!QFile::exists(pdf(QStringLiteral("print"))));
            return;
        }
        const QString text = pdfText(pdf(QStringLiteral("print")));
        QVERIFY2(text.contains(title), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("ITEM A1")));
        QVERIFY(text.contains(QString::number(id)));

        // F10 again on the posted invoice prints it once more.
        QFile::remove(pdf(QStringLiteral("print")));
        QTest::keyClick(child<QLineEdit>(w, "ItemSearch"), Qt::Key_F10);
        QVERIFY(QFile::exists(pdf(QStringLiteral("print"))));
    }

    // "&Edit Invoice" asks for the user's own password in its box; a wrong
    // one changes nothing, the right one un-posts after the question.
    void windowEditInvoice()
    {
        TSales& w = openScreen();
        const qint64 id = startInvoice(w, {QStringLiteral("A1")});
        // A quantity of 2 makes the moves of stock readable: 10 before, 8 after posting, 10 again
        // after un-posting.
        setQty(2);
        auto* edit = child<QPushButton>(w, "Button5");
        auto* box = child<QGroupBox>(w, "PasswordBox");
        auto* password = child<QLineEdit>(w, "PasswordEdit");
        QVERIFY(!edit->isEnabled());  // open invoice
        postByF2(w, false);
        QCOMPARE(saved(id), 1);
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 8.0);
        QVERIFY(edit->isVisible());
        QVERIFY(edit->isEnabled());
        // Deleting all lines and creating an item are switched off along with the posting, because
        // a posted invoice takes no changes to its lines.
        QVERIFY(!child<QPushButton>(w, "BitBtn6")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "BitBtn4")->isEnabled());

        prompter().clear();
        edit->click();
        QVERIFY(box->isVisible());
        QVERIFY(password->hasFocus());
        QTest::keyClicks(password, QStringLiteral("guess"));
        QTest::keyClick(password, Qt::Key_Return);
        QCOMPARE(infos(), QStringList{QStringLiteral("Wrong Passwored Enterd")});
        // After a wrong password the box closes and its text is cleared, so nothing typed is left
        // for the next person who opens it.
        QVERIFY(!box->isVisible());
        QCOMPARE(password->text(), QString());
        QCOMPARE(saved(id), 1);

        // "Exit" hides the box and forgets what was typed.
        edit->click();
        QTest::keyClicks(password, QStringLiteral("x"));
        child<QPushButton>(w, "Button12")->click();
        QVERIFY(!box->isVisible());
        QCOMPARE(password->text(), QString());

        prompter().clear();
        // Queued before the password is entered: the question comes while Enter is being handled,
        // after the password was accepted.
        prompter().queueAnswer(true);  // "Are you sure to Edit this Invoice"
        edit->click();
        QTest::keyClick(password, Qt::Key_Return);  // Admin's password is empty
        QCOMPARE(saved(id), 0);
        QCOMPARE(infos(), QStringList{QStringLiteral("Invoice ready for Editing")});
        // Un-posting gives back the 2 pieces. The same invoice stays on the screen, and the two
        // buttons change places: editing is off and posting is on again.
        QCOMPARE(number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")), 10.0);
        QVERIFY(!box->isVisible());
        QCOMPARE(inv_->current(), id);
        QVERIFY(!edit->isEnabled());
        QVERIFY(child<QPushButton>(w, "Button1")->isEnabled());
    }

    // The line tools of an open invoice: a new item from the quick dialog,
    // the line's store from the picker, the item replaced from the item
    // panel, and every line deleted.
    void windowLineTools()
    {
        const qint64 back = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back")}});
        // A1 is put into both stores, because the picker lists the stores that hold the line's
        // item. The shelf name differs, so the two rows can be told apart.
        for (const qint64 store : {store_, back})
            f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store},
                                                          {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                          {QStringLiteral("Qty"), 5.0},
                                                          {QStringLiteral("location"), store == back ? QStringLiteral("R2") : QStringLiteral("R1")}});
        TSales& w = openScreen();
        const qint64 id = startInvoice(w, {QStringLiteral("A1")});
        auto* grid = child<QTableView>(w, "DBGrid1");

        // The store column's button: the picker lists the stores holding A1.
        QTimer::singleShot(0, &w, [this, back] {
            TStores& picker = stores();
            QCOMPARE(picker.Edit1->text(), QStringLiteral("Sal"));
            QVERIFY(picker.rows().locate(QStringLiteral("branchid"), back));
            picker.DBGrid1DblClick();
        });
        // Column 10 shows the store. The single click selects the cell, and the double click then
        // opens the picker. That call does not come back until the picker is closed, so the timer
        // set above acts from inside the picker's event loop.
        const QRect cell = grid->visualRect(grid->model()->index(0, 10));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {sotreid} FROM {Sales_Detial} WHERE {Sales_Main_Id} = ?"), {id}).toLongLong(), back);
        QCOMPARE(grid->model()->index(0, 10).data().toString(), QStringLiteral("Back"));
        QVERIFY(!stores().isVisible());

        // "Replace with Selected": B2 from the item panel, the quantity stays.
        setQty(3);
        auto* search = child<QLineEdit>(w, "ItemSearch");
        search->setFocus();
        QTest::keyClicks(search, QStringLiteral("B2"));
        // Here the keys are not followed by Enter, so the delayed search runs and opens the panel.
        // The check repeats until that has happened.
        QTRY_VERIFY(child<QFrame>(w, "ItemPanel")->isVisible());
        prompter().clear();
        prompter().queueAnswer(true);
        // The label's link is activated by its signal, which spares the test from finding the
        // link's place within the text.
        emit child<QLabel>(w, "Label44")->linkActivated(QStringLiteral("#"));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{QStringLiteral("Are you Sure to Rreplace item in sales")});
        QCOMPARE(lineQty(QStringLiteral("B2")), 3.0);
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), 1);
        QVERIFY(!child<QFrame>(w, "ItemPanel")->isVisible());
        // The replaced line takes the new item's price and keeps the quantity: 3 * 30 = 90, and 5
        // % tax makes 94.50. The line count of 1 above shows that no second line was added.
        QCOMPARE(child<QLineEdit>(w, "DBNet_Amount")->text(), QStringLiteral("94.50"));

        // "Create &Item": the quick dialog makes the item and the card adds its line.
        child<QPushButton>(w, "BitBtn4")->click();
        TFrmAddItem& dialog = frmAddItem();
        QVERIFY(dialog.isVisible());
        QVERIFY(additme().takesLines());
        // The quantity for the new line is set on the item card and not in the quick dialog. The
        // item is then stored under N9, in capitals, although n9 was entered.
        additme().EdQty->setText(QStringLiteral("2"));
        dialog.Edit1->setText(QStringLiteral("n9"));
        dialog.Edit2->setText(QStringLiteral("nut"));
        QTest::keyClick(dialog.Edit2, Qt::Key_F2);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(lineQty(QStringLiteral("N9")), 2.0);
        QCOMPARE(grid->model()->rowCount(), 2);

        // "Del All", after its question: no line, every total 0.
        prompter().clear();
        // The first click is answered with no and must leave both lines; the second with yes. The
        // list of questions compared below therefore holds the same text twice, once for each
        // click.
        prompter().queueAnswer(false);
        child<QPushButton>(w, "BitBtn6")->click();
        QCOMPARE(grid->model()->rowCount(), 2);
        prompter().queueAnswer(true);
        child<QPushButton>(w, "BitBtn6")->click();
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm),
                 QStringList(2, QStringLiteral("Are you sure to Delete all items ")));
        QCOMPARE(grid->model()->rowCount(), 0);
        QCOMPARE(count(QStringLiteral("Sales_Detial"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), 0);
        QCOMPARE(number(QStringLiteral("SELECT {Net_Amount} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}), 0.0);
        QCOMPARE(child<QLineEdit>(w, "DBNet_Amount")->text(), QStringLiteral("0.00"));
        // The emptied invoice stays the current one, so the user goes on with the same number.
        QCOMPARE(inv_->current(), id);
    }

    // The toolbar's "Sales " clicks the menu's "Sales Invoice", which opens
    // the screen on this workstation's last invoice; a company selling
    // through the point-of-sale screen gets nothing yet.
    void menuOpensScreen()
    {
        // The headers are made so that this workstation's invoice lies between two of the other
        // one. Neither the first nor the last row of the table is the right one to open.
        const qint64 other = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("computer_id"), 2}});
        const qint64 own = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("computer_id"), 1}});
        QVERIFY(other < own);
        f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("computer_id"), 2}});
        TForm1& main = form1();
        auto* button = child<QToolButton>(main, "BTNSales");
        QVERIFY(button->isEnabled());

        // With this value the click shows nothing; the setting is then put back to 0 and the same
        // button opens the screen. Both clicks use one main window, so the setting has to be read
        // at the click.
        f_->setCompany({{QStringLiteral("SalesScreenType"), 1}});
        button->click();
        QVERIFY(!sales().isVisible());

        f_->setCompany({{QStringLiteral("SalesScreenType"), 0}});
        button->click();
        TSales& w = sales();
        QVERIFY(w.isVisible());
        QCOMPARE(inv_->current(), own);
        QCOMPARE(child<QLineEdit>(w, "DBSales_Main_Id")->text(), QString::number(own));
    }

    // "Inv. Search" shows the sales search, and the button beside the serial
    // box the serial enquiry on the number typed there, on either book's screen.
    void searchButtons_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("sales") << false;
        QTest::newRow("tax-free") << true;
    }
    void searchButtons()
    {
        QFETCH(bool, taxFree);
        TSales& w = taxFree ? static_cast<TSales&>(salesNt()) : sales();
        w.setPrompter(prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        int searches = 0;
        // The handlers that answer this request are put aside, a counting one takes their place,
        // and the old ones are put back right after the click. The counter is a local variable
        // held by reference, so its handler must not outlive this test.
        const auto before = WindowRequests::answersTo<ShowSalesSearch>();
        WindowRequests::forget<ShowSalesSearch>();
        WindowRequests::answer<ShowSalesSearch>([&searches](const ShowSalesSearch&) { ++searches; });
        child<QPushButton>(w, "Button6")->click();
        WindowRequests::answersTo<ShowSalesSearch>() = before;
        QCOMPARE(searches, 1);

        // The number belongs to no sale. The enquiry must still open with it filled in, and leaves
        // its sales number empty.
        child<QLineEdit>(w, "Edit10")->setText(QStringLiteral("SN-404"));
        child<QToolButton>(w, "Image3")->click();
        TSerialImeiSearch& enquiry = serialImeiSearch();
        // The invoice screen stays on top of other windows, so the enquiry needs the same flag or
        // it would open behind it.
        QVERIFY(enquiry.isVisible());
        // In front of the invoice screen, which stays on top.
        QVERIFY(enquiry.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(enquiry.Edit3->text(), QStringLiteral("SN-404"));
        QVERIFY(enquiry.SalesNo->text().isEmpty());
        enquiry.close();
    }

    // The label beside "Box No." shows the total quantity of the invoice on the
    // screen however it came there, not only after a line is stored: opened
    // from the menu, moved to, found by its number, emptied, a new one.
    void totalQtyLabelFollowsTheInvoice_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("sales invoice") << false;
        QTest::newRow("tax-free") << true;
    }
    void totalQtyLabelFollowsTheInvoice()
    {
        QFETCH(bool, taxFree);
        const QString header = taxFree ? QStringLiteral("Sales_MainNT") : QStringLiteral("Sales_Main");
        const QString lines = taxFree ? QStringLiteral("Sales_DetialNT") : QStringLiteral("Sales_Detial");
        // The header and its line are written straight to the tables, so no store of a line has
        // run that could have set the label. That the label is right must come from showing the
        // invoice.
        auto invoice = [&](double qty) {
            const qint64 id = f_->insertRow(header, {{QStringLiteral("computer_id"), 1},
                                                     {QStringLiteral("Date"), QDateTime(QDate(2026, 3, 1), QTime(10, 0))},
                                                     {QStringLiteral("Save1"), 0},
                                                     {QStringLiteral("TotalQty"), qty}});
            f_->insertRow(lines, {{QStringLiteral("Sales_Main_Id"), id}, {QStringLiteral("barcode"), QStringLiteral("A1")},
                                  {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("ITEM A1")}, {QStringLiteral("Qty"), qty}});
            return id;
        };
        // A large quantity with a half shows the number format: a general format with 6 digits
        // would give 1e+06 and lose the half.
        const qint64 big = invoice(1000000.5);
        const qint64 small = invoice(3);
        TSales& w = taxFree ? static_cast<TSales&>(salesNt()) : sales();
        w.setPrompter(prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        auto* label = child<QLabel>(w, "qty");
        // The screen opens on the last invoice of the workstation, the one inserted second. The
        // label is checked with repeated tries, because it follows once events have been handled.
        QCOMPARE(w.logic().current(), small);
        QTRY_COMPARE(label->text(), QStringLiteral("3"));

        child<QToolButton>(w, "NavPrior")->click();
        QCOMPARE(w.logic().current(), big);
        QTRY_COMPARE(label->text(), QStringLiteral("1000000.5"));
        QCOMPARE(label->text(), child<QLineEdit>(w, "DBTotalQty")->text());

        // Both invoices are open, so all lines may be deleted after this answer, and the label has
        // to fall to 0 without any line being stored.
        prompter().queueAnswer(true);  // "Are you sure to Delete all items "
        child<QPushButton>(w, "BitBtn6")->click();
        QCOMPARE(count(lines, QStringLiteral("{Sales_Main_Id} = ?"), {big}), 0);
        QTRY_COMPARE(label->text(), QStringLiteral("0"));

        child<QToolButton>(w, "NavLast")->click();
        QTRY_COMPARE(label->text(), QStringLiteral("3"));
        // The current invoice has a line, so F1 makes a new one with a higher number; its label
        // starts at 0.
        QTest::keyClick(child<QLineEdit>(w, "ItemSearch"), Qt::Key_F1);
        QVERIFY(w.logic().current() > small);
        QTRY_COMPARE(label->text(), QStringLiteral("0"));

        auto* number = child<QLineEdit>(w, "InvoiceNo");
        QTest::keyClicks(number, QString::number(small));
        // Typing a number and pressing Enter leaves the new invoice for the one with quantity 3,
        // which is the last way of arriving at an invoice that this test covers.
        QTest::keyClick(number, Qt::Key_Return);
        QCOMPARE(w.logic().current(), small);
        QTRY_COMPARE(label->text(), QStringLiteral("3"));
    }

    // "Sales NT" from the menu: the twin on the tax-free book without the
    // sending, layout, VAT type and box controls, its quotation import named
    // for it; F2 posts into the tax-free tables and F10 prints its one layout.
    void taxFreeWindow()
    {
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 10 WHERE {Barcode} = 'A1'"));
        // The command is fetched as the menu would run it, and null would mean that nothing is
        // registered under the name.
        const auto* command = MainMenu::registeredCommand(QStringLiteral("SalesNt1"));
        QVERIFY(command);
        (*command)();
        TSalesNt& w = salesNt();
        w.setPrompter(prompter());
        w.setPrintOutput(InvoiceOutput::Pdf, pdf(QStringLiteral("nt")));
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Sales NT"));
        // The widget's name goes along as the failure text, so the output tells which one of the
        // list is showing.
        for (const char* hidden : {"BitBtn22", "BitBtn20", "BitBtn23", "BitBtn5", "DBNonTaxInv", "DBBoxNo"})
            QVERIFY2(child<QWidget>(w, hidden)->isHidden(), hidden);
        QCOMPARE(child<QPushButton>(w, "BitBtn18")->text(), QStringLiteral("Import from Quotation"));

        startInvoice(w, {QStringLiteral("A1")});
        // Taken from this window's logic. What startInvoice returns belongs to the taxed book and
        // is not used here.
        const qint64 id = w.logic().current();
        QVERIFY(id > 0);
        QCOMPARE(count(QStringLiteral("Sales_DetialNT"), QStringLiteral("{Sales_Main_Id} = ?"), {id}), 1);
        QCOMPARE(count(QStringLiteral("Sales_Detial")), 0);
        prompter().clear();
        QTest::keyClick(child<QLineEdit>(w, "ItemSearch"), Qt::Key_F10);
        QCOMPARE(infos(), QStringList{QStringLiteral("Invoice not save")});

        prompter().clear();
        postByF2(w, true);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Save1} FROM {Sales_MainNT} WHERE {Sales_Main_Id} = ?"), {id}).toInt(), 1);
        // One piece leaves Qty2, 10 to 9. The ledger rows carry the type SIN, which keeps them
        // apart from those of a taxed invoice with the same number.
        QCOMPARE(number(QStringLiteral("SELECT {Qty2} FROM {Stock} WHERE {Barcode} = 'A1'")), 9.0);
        QCOMPARE(count(QStringLiteral("Transection"), QStringLiteral("{Tran_Type} = 'SIN' AND {Refno} = ?"), {id}), 1);
        QVERIFY(pdfText(pdf(QStringLiteral("nt"))).contains(QStringLiteral("ITEM A1")));
    }

    // A line's "Cost Center" opens the picker as "Sal" on either screen; the
    // centre goes on the current line of the screen's own book only.
    void costCentreOnTheLine_data()
    {
        QTest::addColumn<bool>("taxFree");
        QTest::newRow("taxed") << false;
        QTest::newRow("tax-free") << true;
    }

    void costCentreOnTheLine()
    {
        QFETCH(bool, taxFree);
        const qint64 centre = f_->insertRow(QStringLiteral("CostCenter"), {{QStringLiteral("Name1"), QStringLiteral("Site B")}});
        // The tax-free book sells from Qty2, which init leaves alone; all items get 10 here, so
        // both scanned items are in stock for it.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 10"));
        TSales* w = nullptr;
        if (taxFree) {
            (*MainMenu::registeredCommand(QStringLiteral("SalesNt1")))();
            w = &salesNt();
            w->setPrompter(prompter());
            QVERIFY(QTest::qWaitForWindowExposed(w));
        } else {
            w = &openScreen();
        }
        // B2 is scanned last and so is the current line, the one that the cost centre is meant
        // for.
        startInvoice(*w, {QStringLiteral("A1"), QStringLiteral("B2")});
        w->showCostCenterPicker();
        TConstCenter& picker = constCenter();
        QVERIFY(picker.isVisible());
        QCOMPARE(picker.Edit3->text(), QStringLiteral("Sal"));
        // The first row is the centre inserted above. The row has to be current before the double
        // click's handler is called, since the handler takes the selected one.
        picker.DBGrid1->setCurrentIndex(picker.DBGrid1->model()->index(0, 1));
        picker.DBGrid1DblClick();
        QVERIFY(!picker.isVisible());
        const QString own = taxFree ? QStringLiteral("Sales_DetialNT") : QStringLiteral("Sales_Detial");
        const QString other = taxFree ? QStringLiteral("Sales_Detial") : QStringLiteral("Sales_DetialNT");
        const QString tagged = QStringLiteral("{CostCenterID} = ? AND {CostCEnterName} = 'Site B'");
        // Three counts together: the line of B2 has the centre, no other line of this book has it,
        // and the other book has none.
        QCOMPARE(count(own, tagged + QStringLiteral(" AND {barcode} = 'B2'"), {centre}), 1);
        QCOMPARE(count(own, tagged, {centre}), 1);
        QCOMPARE(count(other, tagged, {centre}), 0);
    }

    // "Add New Customer": the party saved in the dialog becomes the
    // invoice's customer; left without saving, the invoice keeps its own.
    void newCustomerFromTheInvoice_data()
    {
        QTest::addColumn<bool>("save");
        QTest::newRow("saved") << true;
        QTest::newRow("left with Exit") << false;
    }
    void newCustomerFromTheInvoice()
    {
        QFETCH(bool, save);
        const qint64 debtors = f_->insertRow(QStringLiteral("MainAccount"), {{QStringLiteral("Description"), QStringLiteral("Debtors")}});
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CustAcc} = ?"), {debtors});
        TSales& w = openScreen();
        const qint64 id = startInvoice(w, {QStringLiteral("A1")});
        TAccount_Add& dialog = accountAdd();
        dialog.setPrompter(prompter());
        // The dialog keeps showNewCustomer from returning until it is closed, so the typing is
        // planned beforehand and runs in the dialog's own event loop. A check that fails in there
        // leaves just the lambda.
        QTimer::singleShot(0, &dialog, [&] {
            QVERIFY(dialog.isVisible());
            QVERIFY(dialog.AccTypeCustomer->isChecked());
            dialog.Edit1->setText(QStringLiteral("Walk-in Trading"));
            dialog.PaymentTypeCash->setChecked(true);
            // The same name is typed in both cases, and just the button differs. A name taken over
            // without saving would therefore be noticed.
            QTest::mouseClick(save ? dialog.BitBtn1 : dialog.BitBtn2, Qt::LeftButton);
        });
        w.showNewCustomer();
        QVERIFY(!dialog.isVisible());
        const QString name = f_->scalar(QStringLiteral("SELECT {Costumer_Name} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}).toString();
        QCOMPARE(name, save ? QStringLiteral("Walk-in Trading") : QStringLiteral("Cash Customer"));
        // Not only the name but also the ledger account must be the new party's, or the invoice
        // would be posted to the cash account under the customer's name.
        if (save)
            QCOMPARE(f_->scalar(QStringLiteral("SELECT {AccNo} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}),
                     f_->scalar(QStringLiteral("SELECT {AccNo} FROM {AccountsList} WHERE {AccountName} = 'Walk-in Trading'")));
    }

    // "Stock Inquiry" opens the item search on the line's item; a double-click
    // on a sales history line there brings this screen back on that invoice.
    void itemSearchBothWays()
    {
        TSales& w = openScreen();
        const qint64 first = startInvoice(w, {QStringLiteral("B2"), QStringLiteral("A1")});
        postByF2(w, false);
        QCOMPARE(saved(first), 1);

        auto* grid = child<QTableView>(w, "DBGrid1");
        // Row 1 is the second line, A1. It is chosen because it stands behind B2, so the search
        // cannot be right by just taking the first line.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        child<QPushButton>(w, "Button3")->click();
        TStock_Search& search = stock_Search();
        QVERIFY(search.isVisible());
        QCOMPARE(search.Edit4->text(), QStringLiteral("A1"));
        QCOMPARE(search.search().Items.field(QStringLiteral("Barcode")).asString(), QStringLiteral("A1"));

        // A second invoice moves the screen away from the first one. Without it the screen would
        // already stand on the invoice that the history is to bring back.
        const qint64 second = startInvoice(w, {QStringLiteral("B2")});
        QVERIFY(second != first);
        w.hide();
        // Unticked by hand while the window is hidden; opening the invoice from the history is
        // expected to tick it again.
        child<QCheckBox>(w, "ChkSales")->setChecked(false);
        search.search().barcodeEnter(QStringLiteral("A1"));
        QVERIFY(search.search().SalesList.locate(QStringLiteral("Sales_Main_Id"), first));
        // Opens the document of the row that the sales history stands on, which was located just
        // above; the window has to come back by itself and show that invoice.
        search.openDocument(int(StockSearch::History::Sales));
        QVERIFY(w.isVisible());
        QCOMPARE(inv_->current(), first);
        QVERIFY(child<QCheckBox>(w, "ChkSales")->isChecked());
        QCOMPARE(child<QLineEdit>(w, "DBSales_Main_Id")->text(), QString::number(first));
    }
};

// Supplies the program's entry point and hands a backend name to the constructor. The moc file is
// included after it because the class with Q_OBJECT is declared in this source file and not in a
// header, so the generated code needs the class to be visible.
STORVANE_TEST_MAIN_BACKENDS(TestSalesInvoice)

#include "tst_salesinvoice.moc"
