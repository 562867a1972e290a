/*
 * Runs the purchase invoice, tax-free invoice and purchase order windows against a real database,
 * mostly through simulated keys and clicks, and checks the outcome with SQL as well as on the
 * widgets. Qt Test calls init before a test function or data row and cleanup after it, so a test
 * starts from a newly built fixture with one stock item, AB12, and shares no documents with the
 * others. Windows come from accessor functions that hand back the same window on repeated calls,
 * and they work on the fixture's data module, so they must be destroyed before the fixture is.
 * Messages go to the fixture's scripted prompter, which records them for the tests to read.
 * Command registration happens once, ahead of the first fixture.
 */
#include "corefixture.h"
#include "purchaseinvoice.h"
#include "purchaseorder.h"
#include "costcentres.h"
#include "excelimport.h"
#include "costcentrescreens.h"
#include "datamodule.h"
#include "itemcommands.h"
#include "itemscreens.h"
#include "output.h"
#include "screens.h"
#include "screens/purchasingcommands.h"
#include "screens/purchaselistscreen.h"
#include "screens/purchaseorderscreen.h"
#include "screens/purchasingscreen.h"
#include "screens/stocksearchscreen.h"
#include "screens/stocktoolscreens.h"
#include "screens/storescreens.h"
#include "stocktools.h"
#include "testdb.h"
#include "ui/drilldown.h"
#include "xlsfile.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

// The purchase invoice screen as the user works it with the keyboard.
class TestPurchasingScreen : public QObject {
    Q_OBJECT
public:
    explicit TestPurchasingScreen(QString backend) : backend_(std::move(backend)) {}

private:
    // Kept for the whole run, because init builds a new fixture for this backend again and again.
    QString backend_;
    // Null until init has run and again after cleanup, so initTestCase must not touch it.
    std::unique_ptr<CoreFixture> f_;

    // Runs a query for a single value on the current fixture. It goes to the database and not to
    // the screen's datasets, so a change still pending in an edit box or grid cell does not count
    // as stored.
    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }

private slots:
    void initTestCase()
    {
        qInfo("backend: %s", qPrintable(backend_));
        // As the program does at start-up: the main window's "Stock Enquiry",
        // and the item search opening purchase invoices.
        registerItemCommands();
        registerPurchasingCommands();
    }

    // Qt Test runs private slots that return void and take no arguments, so this helper and
    // startInvoice are not taken for tests. The count covers the taxed line table with no filter
    // on the invoice; the tax-free and order tests expect 0 from it to prove that nothing leaked
    // into the taxed book.
    int lineCount() { return value(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Detial}")).toInt(); }

    // F1 and one line of AB12 entered through the item search box.
    qint64 startInvoice(TPurchasing& w)
    {
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        // QVERIFY expands to a return without a value and does not fit a function returning a
        // number, so a window that never appears is reported as 0. Callers must therefore check
        // that the result is greater than 0.
        if (!QTest::qWaitForWindowExposed(&w))
            return 0;
        QTest::keyClick(&w, Qt::Key_F1);
        QTest::keyClicks(w.DBEdit1, "4411");
        QTest::keyClick(w.DBEdit1, Qt::Key_Return);
        // The item box is focused explicitly, so the code typed next does not depend on where
        // Enter in the number box left the focus.
        w.Edit3->setFocus();
        QTest::keyClicks(w.Edit3, "ab12");
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        // F1 has just added the newest invoice, so the highest number is the one now on the
        // screen. The quantity and price of its line are left for the caller to type.
        return value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {Purchase_Main}")).toLongLong();
    }

    void init()
    {
        // Assigning a new fixture gives this test its own data; a leftover invoice would upset the
        // queries that use MAX, or COUNT without a filter.
        f_ = std::make_unique<CoreFixture>(backend_);
        // The branch goes in first because its generated number is needed as the company's default
        // store in the next step.
        const qint64 store = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
        // The 5 percent tax rate is what the expected totals rest on: in totalsOfTensOfMillions a
        // net of 25,000,012.50 gives 1,250,000.625 of tax.
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("stores"), true}, {QStringLiteral("defualtsotre"), store}});
        // Stock starts at zero, so after posting the quantity on hand equals the quantity bought,
        // 3 in enterAndPost and in taxFreeScreen. No cost or location is set, and
        // itemPanelAndLineNumbers relies on the empty location.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("AB THING")},
                                                {QStringLiteral("Qty"), 0.0}});
        f_->insertRow(QStringLiteral("CostCenter"), {{QStringLiteral("Name1"), QStringLiteral("Site B")}});
        const qint64 cash = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Cash")}});
        const qint64 stock = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Stock")}});
        const qint64 vat = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("VAT")}});
        // There is no WHERE, so the update expects the settings row to exist already; on an empty
        // table it would change nothing.
        f_->exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {InventoryAcc} = ?, {VatPurAcc} = ?"), {cash, stock, vat});
        // The update above went straight to the database, so the data module's own copy of the
        // settings has to be read again before a screen uses the accounts.
        f_->dm().AccountsSetup.refresh();
    }

    void cleanup()
    {
        destroyScreens();  // they hold the data module's datasets
        f_.reset();
    }

    // F1, the supplier's number, a scanned barcode with Enter, the quantity
    // and price with Enter, the cost centre picked, then F2 and "Save".
    void enterAndPost()
    {
        TPurchasing& w = purchasing();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QTest::keyClick(&w, Qt::Key_F1);
        // The number is read right after F1, so the header must already be stored at that point,
        // before any field has been typed.
        const qint64 id = value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {Purchase_Main}")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(w.DBEdit20->text(), QStringLiteral("Cash Purchase"));
        QCOMPARE(QApplication::focusWidget(), w.DBEdit1);
        QTest::keyClicks(w.DBEdit1, "4411");
        QTest::keyClick(w.DBEdit1, Qt::Key_Return);
        // Enter alone has to store the supplier's number; nothing has been saved with F2 yet.
        QCOMPARE(value(QStringLiteral("SELECT {invoiceno} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toInt(), 4411);

        w.Edit3->setFocus();
        QTest::keyClicks(w.Edit3, "ab12");
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid1->currentIndex().column(), 3);  // Qty, after "No" and the item
        QTest::keyClicks(w.DBGrid1, "3");
        // Typing a digit on the grid opens an editor widget in the cell and moves the focus there.
        // Enter must go to that editor, since it is what commits the value; the check makes sure
        // that the focus really left the grid.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w.DBGrid1);
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w.DBGrid1->currentIndex().column(), 4);  // Price
        // The first key opens the cell's editor, the rest go into it.
        QTest::keyClicks(w.DBGrid1, "2");
        QTest::keyClicks(QApplication::focusWidget(), "0");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // Quantity 3 at price 20 gives a line total of 60, stored as soon as the price is entered.
        // The query has no WHERE because this is the single line in the table.
        QCOMPARE(value(QStringLiteral("SELECT {T_Prince} FROM {Purchase_Detial}")).toDouble(), 60.0);
        // After the price the focus is back in the item box, ready for the next scan without the
        // mouse.
        QCOMPARE(QApplication::focusWidget(), w.Edit3);

        w.BtnCost->click();
        TConstCenter& picker = constCenter();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        // Row 0 is the one cost centre that init added. The handler is called directly in the next
        // step and works on the current row, so the row has to be selected first.
        picker.DBGrid1->setCurrentIndex(picker.DBGrid1->model()->index(0, 1));
        picker.DBGrid1DblClick();
        QVERIFY(!picker.isVisible());
        QCOMPARE(w.BtnCost->text(), QStringLiteral("Site B"));
        QCOMPARE(value(QStringLiteral("SELECT {CostCEnterName} FROM {Purchase_Detial}")).toString(), QStringLiteral("Site B"));

        QTest::keyClick(&w, Qt::Key_F2);
        // F2 does not post by itself: it brings up a group box, and the button in it posts.
        QVERIFY(w.GroupBox1->isVisible());
        w.BitBtn8->click();
        QCOMPARE(value(QStringLiteral("SELECT {Save1} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toInt(), 1);
        // Stock began at 0 and one line of 3 was posted, so 3 also shows that the quantity was
        // added once and not twice.
        QCOMPARE(value(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'AB12'")).toDouble(), 3.0);
        QVERIFY(!w.GroupBox1->isVisible());
        QVERIFY(!w.Panel3->isEnabled());
        QCOMPARE(w.DBGrid1->editTriggers(), QAbstractItemView::NoEditTriggers);
        // The list covers everything since the test began, so an error raised at an earlier step
        // would show up here too.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error), QStringList{});

        // F10 previews the invoice with the screen out of the way, then
        // brings the screen back.
        struct Previews : ReportWindows {
            QWidget* screen = nullptr;
            QStringList titles;
            // Starts as true so that the later check fails if preview was never called.
            bool screenShown = true;
            void preview(const Report& r, QWidget*) override
            {
                titles << r.title;
                screenShown = screen->isVisible();
            }
            void print(const Report&, const QString&) override {}
        } previews;
        previews.screen = &w;
        ReportWindows::install(&previews);
        QTest::keyClick(&w, Qt::Key_F10);
        // The installed pointer refers to a local object. It is withdrawn before the next check,
        // because a failing QCOMPARE returns from the function at once and would leave the pointer
        // dangling.
        ReportWindows::install(nullptr);
        QCOMPARE(previews.titles, QStringList{QStringLiteral("Purchase Invoice %1").arg(id)});
        QVERIFY(!previews.screenShown);
        QVERIFY(w.isVisible());
        w.close();
    }

    // An invoice of tens of millions: its totals show as the sales invoice
    // shows money, separated in thousands; a box the user types into shows
    // the amount without separators until he leaves it.
    void totalsOfTensOfMillions()
    {
        TPurchasing& w = purchasing();
        QVERIFY(startInvoice(w) > 0);
        QTest::keyClicks(w.DBGrid1, "1");
        // The first digit opened the editor and the other seven go into it, making a quantity of
        // 10000005. The price is typed the same way, "2" and then ".5", for 2.5.
        QTest::keyClicks(QApplication::focusWidget(), "0000005");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::keyClicks(w.DBGrid1, "2");
        QTest::keyClicks(QApplication::focusWidget(), ".5");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // 10,000,005 times 2.5 is 25,000,012.5; 5 percent tax adds 1,250,000.625, which makes
        // 26,250,013.125. The stored amount keeps the third decimal, while the boxes checked next
        // show it rounded to two.
        QCOMPARE(value(QStringLiteral("SELECT {Net_Amount} FROM {Purchase_Main}")).toDouble(), 26250013.125);

        const QList<std::pair<QLineEdit*, QString>> shown{
            {w.DBEdit10, "25,000,012.50"}, {w.DBEdit12, "1,250,000.63"}, {w.DBEdit14, "26,250,013.13"},
            {w.DBEdit15, "26,250,013.13"}, {w.DBEdit16, "0.00"}};
        for (const auto& [box, text] : shown)
            QCOMPARE(box->text(), text);

        // "Discount": typed and Enter, the header stored and the totals shown again.
        w.DBEdit11->setFocus();
        QTest::keyClicks(w.DBEdit11, "1000012.5");
        QTest::keyClick(w.DBEdit11, Qt::Key_Return);
        QVERIFY(!w.DBEdit11->hasFocus());
        QCOMPARE(w.DBEdit11->text(), QStringLiteral("1,000,012.50"));
        // The discount comes off before tax: 25,000,012.50 less 1,000,012.50 is 24,000,000, and 5
        // percent on top makes 25,200,000.
        QCOMPARE(w.DBEdit14->text(), QStringLiteral("25,200,000.00"));
        // "Payment" entered: the amount to type over; left: money again. A
        // box that is only read keeps its separators.
        w.DBEdit15->setFocus();
        QCOMPARE(w.DBEdit15->text(), QStringLiteral("25200000.00"));
        // Moving the focus here does two jobs: it takes the focus off the payment box, which then
        // formats its amount again, and it enters a read-only box, which must keep its separators.
        w.DBEdit10->setFocus();
        QCOMPARE(w.DBEdit15->text(), QStringLiteral("25,200,000.00"));
        QCOMPARE(w.DBEdit10->text(), QStringLiteral("25,000,012.50"));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error), QStringList{});
        w.close();
    }

    // "Purchase NT" from its menu entry: the same keys on the tax-free book,
    // goods into `Qty2`; no print, no VAT, and neither the cost centre nor
    // the import, which would change the taxed invoice.
    void taxFreeScreen()
    {
        TPurchasingNt& w = purchasingNT();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Purchase NT"));
        QTest::keyClick(&w, Qt::Key_F1);
        QTest::keyClicks(w.DBEdit1, "4411");
        QTest::keyClick(w.DBEdit1, Qt::Key_Return);
        w.Edit3->setFocus();
        QTest::keyClicks(w.Edit3, "ab12");
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        // The tax-free book has tables of its own, so its number is looked up there and not in
        // Purchase_Main.
        const qint64 id = value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {Purchase_MainNT}")).toLongLong();
        QVERIFY(id > 0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Purchase_DetialNT} WHERE {Purchase_Main_ID} = ?"), {id}).toInt(), 1);
        QCOMPARE(lineCount(), 0);
        QTest::keyClicks(w.DBGrid1, "3");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // isHidden tells whether the widget itself was hidden. A check on isVisible would also
        // pass for a widget that merely sits in a container not shown at the moment.
        for (QWidget* hidden : std::initializer_list<QWidget*>{w.BitBtn1, w.BitBtn25, w.DBRadioGroup2, w.DBEdit12, w.BitBtn19, w.BitBtn20})
            QVERIFY(hidden->isHidden());
        // Both buttons remain usable on this screen; ownDocumentOnly checks that a cost centre or
        // an import under the code PurNT stays within the tax-free tables.
        QVERIFY(w.BtnCost->isEnabled());
        QVERIFY(w.BitBtn18->isEnabled());

        struct Previews : ReportWindows {
            int shown = 0;
            void preview(const Report&, QWidget*) override { ++shown; }
            void print(const Report&, const QString&) override { ++shown; }
        } previews;
        ReportWindows::install(&previews);
        QTest::keyClick(&w, Qt::Key_F10);
        // The button is hidden and cannot be clicked by a user, so its handler is called directly.
        // Neither this nor F10 may reach a preview or a print, and both are counted in the same
        // variable.
        w.BitBtn1Click();
        ReportWindows::install(nullptr);
        QCOMPARE(previews.shown, 0);

        QTest::keyClick(&w, Qt::Key_F2);
        QVERIFY(w.GroupBox1->isVisible());
        w.BitBtn8->click();
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error), QStringList{});
        // The sum reaches 2 when both flags are 1, so one query checks that posting set the saved
        // flag and the print flag.
        QCOMPARE(value(QStringLiteral("SELECT {Save1} + {print} FROM {Purchase_MainNT} WHERE {Purchase_Main_Id} = ?"), {id}).toInt(), 2);
        QCOMPARE(value(QStringLiteral("SELECT {Qty2} FROM {Stock} WHERE {Barcode} = 'AB12'")).toDouble(), 3.0);
        QCOMPARE(value(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'AB12'")).toDouble(), 0.0);
        // Exactly one ledger entry of type PIN carries this invoice's number; a second one would
        // mean it was booked twice.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'PIN' AND {Refno} = ?"), {id}).toInt(), 1);
        QVERIFY(!w.Panel3->isEnabled());
        w.close();
    }

    // The search group: "Entry #" with Enter, the navigator, the list button.
    // The order screen from the keyboard: F1, a scanned barcode, its
    // quantity and what is being received, F2; no import into an order.
    void orderScreen()
    {
        TPurchaseOrder& w = purchaseOrder();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.windowTitle(), QStringLiteral("Purchase Order"));
        QTest::keyClick(&w, Qt::Key_F1);
        const qint64 id = value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {PurchaseOrderMain}")).toLongLong();
        QVERIFY(id > 0);
        w.Edit3->setFocus();
        QTest::keyClicks(w.Edit3, "ab12");
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        QCOMPARE(value(QStringLiteral("SELECT {barcode} FROM {PurchaseOrderDetails} WHERE {Purchase_Main_ID} = ?"), {id}).toString(),
                 QStringLiteral("AB12"));
        QTest::keyClicks(w.DBGrid1, "9");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        Dataset& lines = f_->dm().PO_Details;
        // The quantity being received is set through the data module's dataset that the screen
        // shares, whose current row is the one line just scanned. It must be posted before F2, so
        // that F2 finds the value stored.
        lines.edit();
        lines.field(QStringLiteral("QtyReceiving")).setValue(4.0);
        QVERIFY(lines.post());
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(value(QStringLiteral("SELECT {QtyReceived} FROM {PurchaseOrderMain} WHERE {Purchase_Main_Id} = ?"), {id}).toDouble(), 4.0);
        // 9 ordered less 4 received leaves 5 outstanding.
        QCOMPARE(value(QStringLiteral("SELECT {QtyNet} FROM {PurchaseOrderMain} WHERE {Purchase_Main_Id} = ?"), {id}).toDouble(), 5.0);
        QCOMPARE(lineCount(), 0);
        QTest::keyClick(&w, Qt::Key_F3);
        // F3 must leave no order lines behind. The table is counted as a whole, since this test
        // made one order.
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {PurchaseOrderDetails}")).toInt(), 0);
    }

    // Both purchase windows and the tax-free one number their lines in "No",
    // and their item panel shows the current line's item as the item file
    // holds it now (the tax-free book's own quantity on its screen), the
    // cost only with the right `pprice`; it follows the current line.
    void itemPanelAndLineNumbers_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<bool>("prices");
        QTest::addColumn<QStringList>("panel");  // stock qty, cost, sales price, location, sub1, manufacturer
        // The order matches the label names listed in the test below. The first value is the stock
        // quantity: 7 from Qty for the taxed invoice and the order, 4 from Qty2 for the tax-free
        // book.
        const QStringList cd34{"7", "2.50", "4.00", "R2", "S9", "ANKER"};
        QTest::newRow("invoice") << "invoice" << true << cd34;
        QTest::newRow("tax-free invoice") << "nt" << true << QStringList{"4", "2.50", "4.00", "R2", "S9", "ANKER"};
        QTest::newRow("order") << "order" << true << cd34;
        QTest::newRow("order, no right to prices") << "order" << false << QStringList{"7", "", "4.00", "R2", "S9", "ANKER"};
    }
    // Runs one set of steps on three different windows, chosen by name from the data row. The
    // window is held as the common base DocumentScreen, so its widgets are looked up by object
    // name instead of through members.
    void itemPanelAndLineNumbers()
    {
        QFETCH(QString, window);
        QFETCH(bool, prices);
        QFETCH(QStringList, panel);
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("CD34")},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("CD THING")},
                                                {QStringLiteral("Qty"), 7.0},
                                                {QStringLiteral("Qty2"), 4.0},
                                                {QStringLiteral("Unit_Prince"), 2.5},
                                                {QStringLiteral("Sales_Price"), 4.0},
                                                {QStringLiteral("location"), QStringLiteral("R2")},
                                                {QStringLiteral("sub1"), QStringLiteral("S9")},
                                                {QStringLiteral("menufacturer_name"), QStringLiteral("ANKER")}});
        // The right is set before the window is first asked for, so the window is built and shown
        // with it already in force.
        f_->setRight(QStringLiteral("pprice"), prices);
        DocumentScreen& w = window == u"order" ? static_cast<DocumentScreen&>(purchaseOrder())
                            : window == u"nt"  ? static_cast<DocumentScreen&>(purchasingNT())
                                               : static_cast<DocumentScreen&>(purchasing());
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTest::keyClick(&w, Qt::Key_F1);
        auto* code = w.findChild<QLineEdit*>(QStringLiteral("Edit3"));
        for (const char* barcode : {"ab12", "cd34"}) {
            // After a scan the work moves on to the new line in the grid, so the item box needs
            // the focus back before the second code.
            code->setFocus();
            QTest::keyClicks(code, barcode);
            QTest::keyClick(code, Qt::Key_Return);
        }
        auto* grid = w.findChild<QTableView*>(QStringLiteral("DBGrid1"));
        QAbstractItemModel* lines = grid->model();
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(lines->headerData(0, Qt::Horizontal).toString(), QStringLiteral("No"));
        QCOMPARE(lines->index(0, 0).data().toString(), QStringLiteral("1"));
        QCOMPARE(lines->index(1, 0).data().toString(), QStringLiteral("2"));

        // Reads the labels afresh on each call, so it can be used again after the current line
        // changes. The text is read even from a label that is not visible, which is why the
        // manufacturer is compared on the invoice windows too.
        auto shown = [&w] {
            QStringList texts;
            for (const char* label : {"LblStockQty", "LblCostPrice", "LblSalesPrice", "LblLocation", "LblSub1", "LblItemManufacture"})
                texts << w.findChild<QLabel*>(QString::fromLatin1(label))->text();
            return texts;
        };
        grid->setCurrentIndex(lines->index(1, 2));
        QCOMPARE(shown(), panel);
        // The invoice's panel names no manufacturer.
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("LblItemManufacture"))->isVisible(), window == u"order");
        // Back on the first line the location must become empty; a panel that skipped empty values
        // would still show R2 from the other item.
        grid->setCurrentIndex(lines->index(0, 2));
        QCOMPARE(shown().at(3), QString());  // AB12 has no location
        w.close();
    }

    // A double click on an earlier purchase of the line's item opens the
    // store picker; the store chosen goes on the current line with the
    // item's location there. A posted invoice opens no picker.
    void earlierPurchaseChoosesTheLineStore()
    {
        const qint64 back = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back")}});
        // Gives AB12 a location in the second store, so the test can tell that B7 came from the
        // chosen store's record and not from the item itself, which has no location.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), back},
                                                       {QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                                       {QStringLiteral("location"), QStringLiteral("B7")}});
        TPurchasing& w = purchasing();
        const qint64 first = startInvoice(w);
        QVERIFY(first > 0);
        QTest::keyClick(&w, Qt::Key_F1);
        QTest::keyClicks(w.DBEdit1, "4412");
        QTest::keyClick(w.DBEdit1, Qt::Key_Return);
        w.Edit3->setFocus();
        QTest::keyClicks(w.Edit3, "ab12");
        QTest::keyClick(w.Edit3, Qt::Key_Return);
        const qint64 second = value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {Purchase_Main}")).toLongLong();
        QVERIFY(second > first);
        // AB12 is on two invoices by now, yet one row is expected in the list of purchases.
        QCOMPARE(w.DBGrid5->model()->rowCount(), 1);
        QCOMPARE(w.DBGrid5->model()->index(0, 0).data().toString(), QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));

        TFrmStoresSelection& picker = frmStoresSelection();
        picker.setPrompter(f_->prompter());
        bool opened = false;
        // Emitting the signal below does not return until the picker closes, so the keys for it
        // must be queued beforehand. The timer fires inside the picker's own event handling, picks
        // the store and presses Enter; without it the test would hang. The flag is checked
        // afterwards, outside the callback.
        QTimer::singleShot(0, &picker, [&] {
            opened = picker.isVisible();
            picker.rows().locate(QStringLiteral("Brachid"), back);
            QTest::keyClick(picker.DBGrid1, Qt::Key_Return);
        });
        emit w.DBGrid5->doubleClicked(w.DBGrid5->model()->index(0, 0));
        QVERIFY(opened);
        QVERIFY(!picker.isVisible());
        const QString line = QStringLiteral("SELECT {%1} FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ?");
        QCOMPARE(value(line.arg("storeId"), {second}).toLongLong(), back);
        QCOMPARE(value(line.arg("StoreName"), {second}).toString(), QStringLiteral("Back"));
        QCOMPARE(value(line.arg("Location"), {second}).toString(), QStringLiteral("B7"));
        // The choice must reach the line of the current invoice alone; the earlier invoice has the
        // same item and keeps its store.
        QCOMPARE(value(line.arg("storeId"), {first}).toLongLong() == back, false);

        // Sets the posted flag directly instead of going through F2, then loads the document again
        // so that the screen takes notice of it.
        f_->exec(QStringLiteral("UPDATE {Purchase_Main} SET {Save1} = 1 WHERE {Purchase_Main_Id} = ?"), {second});
        w.showDocument(second);
        QVERIFY(!w.Panel3->isEnabled());
        opened = false;
        QTimer::singleShot(0, &picker, [&] { opened = picker.isVisible(); });
        emit w.DBGrid5->doubleClicked(w.DBGrid5->model()->index(0, 0));
        // No picker runs this time, so nothing has processed the timer yet. The wait lets it fire
        // now; otherwise the check would pass without having looked, and the callback would later
        // write to a local variable that is gone.
        QTest::qWait(20);
        QVERIFY(!opened);
        w.close();
    }

    // Moves between two invoices, of which the first has one line and the second none, by typed
    // number and by navigator, then opens the list window.
    void searchGroup()
    {
        TPurchasing& w = purchasing();
        const qint64 first = startInvoice(w);
        QVERIFY(first > 0);
        QTest::keyClick(&w, Qt::Key_F1);
        const qint64 second = value(QStringLiteral("SELECT MAX({Purchase_Main_Id}) FROM {Purchase_Main}")).toLongLong();
        QVERIFY(second > first);
        // The data module's header dataset is what the screen moves, so its current row tells
        // which invoice is being shown.
        auto current = [&] { return f_->dm().Purchase_Main.field(QStringLiteral("Purchase_Main_Id")).asInteger(); };
        w.Edit6->setFocus();
        QTest::keyClicks(w.Edit6, QString::number(first));
        QTest::keyClick(w.Edit6, Qt::Key_Return);
        QCOMPARE(current(), first);
        // The second invoice has no lines, so one row proves that the grid followed the header
        // back to the first.
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        w.NavLast->click();
        QCOMPARE(current(), second);
        w.BitBtn7->click();
        QVERIFY(purchaseList().isVisible());
        purchaseList().close();
        w.close();
    }

    // "Stock Enquity" opens the item search on the line's item.
    void stockEnquiry()
    {
        TPurchasing& w = purchasing();
        QVERIFY(startInvoice(w) > 0);
        w.BtnStock->click();
        TStock_Search& search = stock_Search();
        QVERIFY(search.isVisible());
        QCOMPARE(search.Edit4->text(), QStringLiteral("AB12"));
        QCOMPARE(search.search().Items.field(QStringLiteral("Barcode")).asString(), QStringLiteral("AB12"));
        search.close();
        w.close();
    }

    // A double click on a purchase line of the item search opens its invoice
    // in front of the search, which stays on top of other windows.
    void purchaseLineOfTheItemSearch()
    {
        // The right to purchases is granted before the invoice is opened from another window;
        // ledgerRowOpensTheInvoice does the same, while tests that show the screen themselves do
        // not need it.
        f_->setRight(QStringLiteral("Purchase"), true);
        TPurchasing& w = purchasing();
        const qint64 id = startInvoice(w);
        QVERIFY(id > 0);
        w.close();
        TStock_Search& search = stock_Search();
        search.setPrompter(f_->prompter());
        search.show();
        QVERIFY(QTest::qWaitForWindowExposed(&search));
        QVERIFY(search.windowFlags() & Qt::WindowStaysOnTopHint);
        QTest::keyClicks(search.Edit4, QStringLiteral("AB12"));
        QTableView* purchases = search.DBGrid2;
        QCOMPARE(purchases->model()->rowCount(), 1);
        emit purchases->doubleClicked(purchases->model()->index(0, 0));
        QVERIFY(w.isVisible());
        // The search keeps itself above other windows, so the invoice needs the same flag or it
        // would open hidden behind it.
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(f_->dm().Purchase_Main.field(QStringLiteral("Purchase_Main_Id")).asInteger(), id);
        search.close();
        w.close();
    }

    // A "PI" row of the statement or the day book brings up the invoice's
    // window on that invoice; a number without an invoice brings up nothing.
    void ledgerRowOpensTheInvoice()
    {
        f_->setRight(QStringLiteral("Purchase"), true);
        TPurchasing& w = purchasing();
        const qint64 id = startInvoice(w);
        QVERIFY(id > 0);
        w.close();
        // The invoice number came from MAX, so the next one up cannot exist. The call must return
        // false and leave the window closed.
        QVERIFY(!DocumentOpeners::open(QStringLiteral("PI"), QString::number(id + 1)));
        QVERIFY(!w.isVisible());
        QVERIFY(DocumentOpeners::open(QStringLiteral("PI"), QString::number(id)));
        QVERIFY(w.isVisible());
        QCOMPARE(f_->dm().Purchase_Main.field(QStringLiteral("Purchase_Main_Id")).asInteger(), id);
        w.close();
    }

    // "Import" adds the sheet's lines to this invoice; the import window,
    // left open while the invoice is posted, then refuses; a posted invoice
    // does not open it.
    // The import and the cost centre of the tax-free screen ("PurNT") and the
    // order's import ("PO") reach their own document only: the taxed invoice
    // current at the same time keeps its lines and its centre.
    void ownDocumentOnly_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("lineTable");
        QTest::addColumn<bool>("centre");
        QTest::newRow("tax-free import") << "PurNT" << "Purchase_DetialNT" << false;
        QTest::newRow("order import") << "PO" << "PurchaseOrderDetails" << false;
        QTest::newRow("tax-free cost centre") << "PurNT" << "Purchase_DetialNT" << true;
    }

    // Works on the document classes without any window. A taxed invoice is made current first,
    // then a second document of the other kind, and the change under test is applied to that
    // second one.
    void ownDocumentOnly()
    {
        QFETCH(QString, code);
        QFETCH(QString, lineTable);
        QFETCH(bool, centre);
        DataModule& dm = f_->dm();
        ScriptedPrompter& prompter = f_->prompter();
        PurchaseInvoice taxed(dm, prompter);
        // No screen opens the datasets here, so the test opens the ones it needs before creating a
        // document.
        dm.Purchase_Main.open();
        QVERIFY(taxed.newInvoice());
        const qint64 taxedId = taxed.current();
        qint64 own = 0;
        std::unique_ptr<PurchaseDocument> doc;
        if (code == u"PO") {
            dm.PO_MAIN.open();
            auto order = std::make_unique<PurchaseOrder>(dm, prompter);
            // The number is taken before the pointer is handed over to the base class pointer,
            // since newOrder is called on the derived type.
            own = order->newOrder()->id;
            doc = std::move(order);
        } else {
            dm.Purchase_MainNT.open();
            auto nt = std::make_unique<PurchaseInvoice>(dm, prompter, PurchaseBooks::bookOf(PurchaseBook::TaxFree));
            own = nt->newInvoice()->id;
            doc = std::move(nt);
        }
        // Equal numbers make the test strict: a change sent to the wrong table would find a
        // matching invoice there and be noticed, where a different number might simply match
        // nothing.
        QCOMPARE(own, taxedId);  // the same number in both tables
        QCOMPARE(doc->addBarcode(QStringLiteral("AB12")), PurchaseDocument::Added::Added);
        if (centre) {
            const qint64 site = value(QStringLiteral("SELECT MIN({LineNo}) FROM {CostCenter}")).toLongLong();
            // The call is given the code but no document number, so the code has to lead it to the
            // current tax-free invoice.
            QCOMPARE(CostCentres::apply(dm, code, {site, QStringLiteral("Site B")}), CostCentres::Applied::Written);
            QCOMPARE(value(QStringLiteral("SELECT {CostCEnterName} FROM {Purchase_MainNT} WHERE {Purchase_Main_Id} = ?"), {own}).toString(),
                     QStringLiteral("Site B"));
            QCOMPARE(value(QStringLiteral("SELECT {CostCEnterName} FROM {Purchase_DetialNT} WHERE {Purchase_Main_ID} = ?"), {own}).toString(),
                     QStringLiteral("Site B"));
            // "Non" is what a header holds when no cost centre has been chosen, so the taxed
            // invoice was left as it was created.
            QCOMPARE(value(QStringLiteral("SELECT {CostCEnterName} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {taxedId}).toString(),
                     QStringLiteral("Non"));
        } else {
            QTemporaryDir dir;
            const QString sheet = dir.filePath(QStringLiteral("lines.xls"));
            QString error;
            QVERIFY2(writeXls(sheet, {"PartNo", "Name", "Qty", "CostPrice", "SalesPrice", "CategoryName", "MenuFactureName", "location"},
                              {{"AB12", "AB THING", 2, 7, 11, "", "", ""}, {"NEW1", "New thing", 1, 3, 5, "", "", ""}}, &error),
                     qPrintable(error));
            QCOMPARE(ExcelImport::run(dm, sheet, code, false, prompter, {}, own), BatchResult::Done);
            // One line from the barcode and two from the sheet. NEW1 is not in stock beforehand
            // and still gets its line.
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE {Purchase_Main_ID} = ?").arg(lineTable), {own}).toInt(), 3);
            // The sheet adds 2 times 7 and 1 times 3, which is 17; the line added by barcode has
            // no price and contributes nothing.
            QCOMPARE(value(QStringLiteral("SELECT SUM({T_Prince}) FROM {%1} WHERE {Purchase_Main_ID} = ?").arg(lineTable), {own}).toDouble(),
                     17.0);
        }
        QCOMPARE(lineCount(), 0);
    }

    // Goes through the import window twice: once while the invoice is open, which adds lines, and
    // once after it was posted behind the open window, which must be refused.
    void importIntoTheInvoice()
    {
        // The directory is deleted with its contents when this object goes, so it has to live as
        // long as the sheet is in use.
        QTemporaryDir dir;
        const QString sheet = dir.filePath(QStringLiteral("lines.xls"));
        QString error;
        QVERIFY2(writeXls(sheet, {"PartNo", "Name", "Qty", "CostPrice", "SalesPrice", "CategoryName", "MenuFactureName", "location"},
                          {{"AB12", "AB THING", 2, 7, 11, "", "", ""}, {"NEW1", "New thing", 1, 3, 5, "", "", ""}}, &error),
                 qPrintable(error));
        TPurchasing& w = purchasing();
        const qint64 id = startInvoice(w);
        QVERIFY(id > 0);
        QCOMPARE(lineCount(), 1);

        TOrderFromFile& imp = orderFromFile();
        imp.setPrompter(f_->prompter());
        // Replaces the file dialog, which would otherwise wait for a user.
        imp.chooseFile = [&](QWidget*) { return sheet; };
        w.BitBtn18->click();
        QVERIFY(imp.isVisible());
        // The code tells the import window which kind of document it serves: Pur here, against
        // PurNT and PO in ownDocumentOnly.
        QCOMPARE(imp.Edit2->text(), QStringLiteral("Pur"));
        imp.SpeedButton1Click();
        QCOMPARE(imp.DBEdit1->text(), sheet);
        imp.BitBtn1Click();
        QVERIFY(!imp.isVisible());
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ?"), {id}).toInt(), 3);
        // The grid must show the two new lines beside the scanned one without the invoice being
        // opened again.
        QCOMPARE(w.DBGrid1->model()->rowCount(), 3);

        w.BitBtn18->click();
        QVERIFY(imp.isVisible());
        // The import window does not block the invoice, so it can be posted while the import is
        // still waiting with its file chosen.
        QTest::keyClick(&w, Qt::Key_F2);
        w.BitBtn8->click();
        QCOMPARE(value(QStringLiteral("SELECT {Save1} FROM {Purchase_Main} WHERE {Purchase_Main_Id} = ?"), {id}).toInt(), 1);
        // Earlier messages are dropped so that the comparison below sees the refusal alone.
        f_->prompter().clear();
        imp.BitBtn1Click();
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error),
                 QStringList{QStringLiteral("This purchase invoice has already been saved and cannot be changed; your change was not stored.")});
        // Still three lines: the refused import stored none of its rows, not even the first.
        QCOMPARE(lineCount(), 3);
        imp.close();

        w.BitBtn18->click();
        QVERIFY(!imp.isVisible());
        w.close();
    }
};

// The test class needs a backend name to be constructed, which the usual QTEST_MAIN cannot supply.
// The moc include that follows is required because the class with Q_OBJECT is declared in a source
// file and not in a header.
STORVANE_TEST_MAIN_BACKENDS(TestPurchasingScreen)
#include "tst_purchasingscreen.moc"
