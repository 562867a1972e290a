/*
 * Checks which rows the purchase, return and invoice menus select, how they label them, and what
 * they print, export and show on screen. One fixture is filled before the first test and shared by
 * all of them, so a test that changes a right, the locale or the installed windows puts it back
 * before its comparisons. Most tests set the current rows with pick(), build a menu on the
 * fixture's data module and pass it a request from ask(); rowsOf() then shortens the selected rows
 * to keys that can be compared in order.
 */
#include "datamodule.h"
#include "output.h"
#include "purchasereports.h"
#include "purchasereportscreens.h"
#include "reportfixture.h"
#include "vatscreens.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

// March 2026 by hand. Suppliers Acme (party 11, account 2101) and Bolt (12,
// 2102); items A1 (number 101, Cat One, Maker One) and B2 (102, Cat Two,
// Maker Two).
//   invoice 1,  1 Mar 00:00, Acme: A1 2 (+1 free) at 10 = 20, VAT 1; B2 3 at 5 = 15, VAT 0.75
//   invoice 2, 31 Mar 23:30, Bolt: A1 1 at 10 = 10, 10 % off: net 9, VAT 0.45
//   invoice 3, 28 Feb and invoice 4, 1 Apr, Acme: outside the period
//   tax-free invoice 1, 15 Mar, Acme: C3 4 at 2 = 8
//   returns: 13 Mar Acme A1 1 at 10; 5 Apr Bolt (outside)
using namespace ReportShop;

class TestPurchaseReports : public QObject {
    Q_OBJECT
public:
    explicit TestPurchaseReports(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<ReportFixture> f_;

    // Writes an invoice's head; `book` is the table's suffix, empty for the taxed book and "NT"
    // for the tax-free one. The total is taken before VAT: 35 with 1.75 gives 36.75 net, 35 paid
    // and 1.75 outstanding. The discount is 0 here whatever the lines say, and any party other
    // than 11 is written as Bolt.
    void invoice(const QString& book, int id, const QDateTime& when, int party, double total, double vat)
    {
        f_->insertRow("Purchase_Main" + book,
                      {{"Purchase_Main_Id", id}, {"Date", when}, {"Suplier_Name", party == 11 ? "Acme" : "Bolt"},
                       {"AccNo", party == 11 ? 2101 : 2102}, {"invoiceno", 500 + id}, {"Total_Amount", total},
                       {"discount", 0}, {"salestax", vat}, {"Net_Amount", total + vat}, {"paid", total},
                       {"outstanding", vat}, {"Save1", 1}});
    }
    void line(const QString& book, int invoice, const QDateTime& when, int party, const Item& item, double qty,
              double freeQty, double price, double discPercent, double vat)
    {
        // The discount is taken from quantity times price, and free pieces cost nothing: 1 at 10
        // with 10 % off gives 10, 1 off and 9 net. VAT is stored as given, not worked out.
        const double amount = qty * price, disc = amount * discPercent / 100;
        QVariantMap row = lineColumns(item);
        row.insert({{"Purchase_Main_ID", invoice}, {"date", when}, {"Suplier_ID", party},
                    {"Suplier_Name", party == 11 ? "Acme" : "Bolt"}, {"Qty", qty}, {"freeqty", freeQty},
                    {"Unit_Prince", price}, {"T_Prince", amount}, {"disc%", discPercent}, {"discountamount", disc},
                    {"Net_Amount", amount - disc}, {"SalesTax", vat}});
        f_->insertRow("Purchase_Detial" + book, row);
    }

    // The rows a description selects, each as "invoice:code" (or the key given).
    QStringList rowsOf(ReportMenu& menu, const ReportRequest& r, const char* key = "Purchase_Main_ID",
                       const char* code = "barcode")
    {
        // The order of the rows is kept, so comparisons check sorting as well as selection. With a
        // null `code` an entry is the key alone, as for invoice heads, which have no barcode.
        Dataset& ds = menu.rows(menu.describe(r));
        QStringList out;
        for (int i = 0; i < ds.recordCount(); ++i)
            out << ds.valueAt(i, key).toString() + (code ? ":" + ds.valueAt(i, code).toString() : QString());
        return out;
    }

private slots:
    void initTestCase()
    {
        f_ = std::make_unique<ReportFixture>(backend_);
        f_->addParty(11, 2101, "Acme");
        f_->addParty(12, 2102, "Bolt");
        f_->addItems();

        // The times stand at the period's edges: the first minute of 1 March and late on 31 March
        // belong to it, while 23:59 the day before and 00:00 the day after do not. A period that
        // ended at the start of its last day would lose invoice 2.
        invoice("", 1, at(3, 1, 0, 0), 11, 35, 1.75);
        line("", 1, at(3, 1, 0, 0), 11, A1, 2, 1, 10, 0, 1);
        line("", 1, at(3, 1, 0, 0), 11, B2, 3, 0, 5, 0, 0.75);
        invoice("", 2, at(3, 31, 23, 30), 12, 10, 0.45);
        line("", 2, at(3, 31, 23, 30), 12, A1, 1, 0, 10, 10, 0.45);
        // A hundred pieces for 1000 would swamp the totals of March if this invoice slipped in.
        invoice("", 3, at(2, 28, 23, 59), 11, 1000, 0);
        line("", 3, at(2, 28, 23, 59), 11, A1, 100, 0, 10, 0, 0);
        invoice("", 4, at(4, 1, 0, 0), 11, 10, 0);
        line("", 4, at(4, 1, 0, 0), 11, A1, 1, 0, 10, 0, 0);
        // Shares number 1 with a taxed invoice, so only the item code, or the other rows found,
        // tells the two books apart.
        invoice("NT", 1, at(3, 15), 11, 8, 0);
        line("NT", 1, at(3, 15), 11, C3, 4, 0, 2, 0, 0);
        // Returns get detail rows only, and the report tests know them by the return's number, 7
        // or 8.
        f_->insertRow("Purchase_Detial_Return", {{"Purchase_Main_Return_ID", 7}, {"date", at(3, 13)},
                                                 {"Suplier_ID", 11}, {"barcode", "A1"}, {"Sub_Catagory_Name", "A1 item"},
                                                 {"Qty", 1}, {"Unit_Prince", 10}, {"T_Prince", 10}});
        f_->insertRow("Purchase_Detial_Return", {{"Purchase_Main_Return_ID", 8}, {"date", at(4, 5)},
                                                 {"Suplier_ID", 12}, {"barcode", "B2"}, {"Qty", 1}, {"T_Prince", 5}});
        // The price column depends on this right, so the printed report needs it granted.
        f_->setRight("pprice", true);
    }
    void cleanupTestCase()
    {
        // The menu screens were given the fixture's prompter, so they go before the fixture does.
        destroyReportScreens();
        f_.reset();
    }

    void kinds_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<bool>("itemOnly");
        // Also decides the maker: kinds() picks Maker One when this is empty, otherwise Maker Two
        // and the named item.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("label");
        using K = PurchaseReports;
        // Picked: supplier Bolt, Cat One, Maker One (Maker Two for the item cases).
        QTest::newRow("by date") << int(K::ByDate) << false << false << "" << QStringList{"1:A1", "1:B2", "2:A1"}
                                 << "All Supliers";
        QTest::newRow("by date, tax-free") << int(K::ByDate) << true << false << "" << QStringList{"1:C3"}
                                           << "All Supliers";
        QTest::newRow("by supplier") << int(K::BySupplier) << false << false << "" << QStringList{"2:A1"} << "Bolt";
        QTest::newRow("by category") << int(K::ByCategory) << false << false << "" << QStringList{"1:A1", "2:A1"}
                                     << "By Catagory";
        // The tax-free box is ticked, yet the taxed rows are expected; the tax-free book would
        // give "1:C3". Cat One's lines come first, from both invoices, then Cat Two's, so invoice
        // 1 appears on either side of invoice 2.
        QTest::newRow("category total reads the taxed book")
            << int(K::CategoryTotal) << true << false << "" << QStringList{"1:A1", "2:A1", "1:B2"} << "";
        QTest::newRow("by manufacturer") << int(K::ByManufacturer) << true << false << ""
                                         << QStringList{"1:A1", "2:A1", "1:B2"} << "All";
        QTest::newRow("of a manufacturer") << int(K::OfManufacturer) << false << false << ""
                                           << QStringList{"1:A1", "2:A1"} << "Maker One";
        QTest::newRow("of a manufacturer, its item") << int(K::OfManufacturer) << false << true << "B2"
                                                     << QStringList{"1:B2"} << "Maker Two";
        // A1 is made by Maker One while Maker Two is picked. Both conditions have to hold, so
        // nothing is left.
        QTest::newRow("of a manufacturer, another's item") << int(K::OfManufacturer) << false << true << "A1"
                                                           << QStringList{} << "Maker Two";
    }
    void kinds()
    {
        QFETCH(int, kind);
        QFETCH(bool, taxFree);
        QFETCH(bool, itemOnly);
        QFETCH(QString, item);
        QFETCH(QStringList, rows);
        QFETCH(QString, label);
        // Party, category and maker are picked for every kind, so a kind that should ignore one of
        // them is tested against it: by date still lists Acme's lines although Bolt is current.
        f_->pick(ReportPick::Party, 12);
        f_->pick(ReportPick::Category, 1);
        f_->pick(ReportPick::Manufacturer, item.isEmpty() ? 1 : 2);
        if (!item.isEmpty())
            f_->pick(ReportPick::Item, item);
        PurchaseReports menu(f_->dm());
        // The order of the tick boxes matters: tax-free first, then the restriction to one item.
        const ReportRequest r = ask(kind, {taxFree, itemOnly});
        QCOMPARE(rowsOf(menu, r), rows);
        QCOMPARE(menu.describe(r).kindLabel, label);
    }

    // The same days give the same rows whatever the workstation's locale.
    void periodsUnderLocales_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("invoices");
        for (const char* locale : {"en_US", "en_GB", "de_DE", "C"}) {
            QTest::newRow(QByteArray(locale) + " March") << locale << march.from << march.to
                                                         << QStringList{"1:A1", "1:B2", "2:A1"} << QStringList{"1", "2"};
            // With day and month swapped, 2 March would become 3 February and let in invoices 1
            // and 3.
            QTest::newRow(QByteArray(locale) + " 2nd-31st") << locale << QDate(2026, 3, 2) << march.to
                                                            << QStringList{"2:A1"} << QStringList{"2"};
            // A period that ends before it starts selects nothing; its dates are not exchanged.
            QTest::newRow(QByteArray(locale) + " backwards") << locale << march.to << march.from << QStringList{}
                                                             << QStringList{};
        }
    }
    void periodsUnderLocales()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, invoices);
        // A default-made QLocale is the current default, kept here to be put back.
        const QLocale before;
        QLocale::setDefault(QLocale(locale));
        PurchaseReports purchases(f_->dm());
        PurchaseInvoiceReports headers(f_->dm());
        const QStringList gotLines = rowsOf(purchases, ask(PurchaseReports::ByDate, {}, {from, to}));
        const QStringList gotInvoices =
            rowsOf(headers, ask(PurchaseInvoiceReports::All, {}, {from, to}), "Purchase_Main_Id", nullptr);
        // Restored before the comparisons, because a failing QCOMPARE returns at once and would
        // leave the locale to the tests that follow.
        QLocale::setDefault(before);
        QCOMPARE(gotLines, lines);
        QCOMPARE(gotInvoices, invoices);
    }

    void returnsAndInvoices_data()
    {
        QTest::addColumn<int>("menu");  // 0 returns, 1 invoices
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("taxFree");
        QTest::addColumn<int>("party");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("label");
        // Bolt is picked but the kind asks for all suppliers, so Acme's return 7 is found. Return
        // 8 is Bolt's but dated April, which is why Bolt's own list below is empty.
        QTest::newRow("returns") << 0 << 0 << false << 12 << QStringList{"7"} << "All";
        QTest::newRow("returns of Acme") << 0 << 1 << false << 11 << QStringList{"7"} << "Acme";
        QTest::newRow("returns of Bolt") << 0 << 1 << false << 12 << QStringList{} << "Bolt";
        QTest::newRow("invoices") << 1 << 0 << false << 11 << QStringList{"1", "2"} << "All";
        // This 1 is the tax-free invoice; the taxed book would give 2 as well.
        QTest::newRow("invoices, tax-free") << 1 << 0 << true << 11 << QStringList{"1"} << "All";
        // By the supplier's ledger account, not his party number.
        QTest::newRow("invoices of Bolt") << 1 << 1 << false << 12 << QStringList{"2"} << "Bolt";
    }
    void returnsAndInvoices()
    {
        QFETCH(int, menu);
        QFETCH(int, kind);
        QFETCH(bool, taxFree);
        QFETCH(int, party);
        QFETCH(QStringList, rows);
        QFETCH(QString, label);
        f_->pick(ReportPick::Party, party);
        PurchaseReturnReports returns(f_->dm());
        PurchaseInvoiceReports invoices(f_->dm());
        // The cast gives both branches the common base type; the two menu classes alone have none
        // the operator could settle on.
        ReportMenu& m = menu == 0 ? static_cast<ReportMenu&>(returns) : invoices;
        const ReportRequest r = ask(kind, {taxFree});
        QCOMPARE(rowsOf(m, r, menu == 0 ? "Purchase_Main_Return_ID" : "Purchase_Main_Id", nullptr), rows);
        QCOMPARE(m.describe(r).kindLabel, label);
    }

    // Purchase prices print only for a user with the right to see them.
    void pricesNeedTheRight()
    {
        PurchaseReports menu(f_->dm());
        // Describes the report afresh at each call, so a right changed in between takes effect.
        const auto captions = [&] {
            QStringList out;
            for (const ReportColumn& c : menu.describe(ask(PurchaseReports::ByDate)).columns)
                out << c.caption;
            return out;
        };
        QVERIFY(captions().contains("Price"));
        f_->setRight("pprice", false);
        const QStringList without = captions();
        // Granted again before the comparison, since a failure there would leave later tests, such
        // as the printed report, without prices.
        f_->setRight("pprice", true);
        QCOMPARE(without, (QStringList{"Code", "Item Name", "Qty", "F-Qty", "Disc %", "Disc Amount", "VAT", "With VAT"}));
    }

    // By supplier and invoice, each with its totals.
    void printedReport()
    {
        PurchaseReports menu(f_->dm());
        // The golden text holds the company heading and March's taxed lines, so a change to the
        // fixture's company or to these invoices changes it too.
        comparePrinted(menu.report(ask(PurchaseReports::ByDate)), "purchasereport.txt");
    }

    void exportedInvoices()
    {
        PurchaseInvoiceReports menu(f_->dm());
        QTemporaryDir dir;
        const QString path = dir.filePath("invoices.xlsx");
        QVERIFY(menu.exportSheet(ask(PurchaseInvoiceReports::All), path));
        const QList<QStringList> cells = sheetCells(path);
        // The letter before a colon is the cell's type: s for text, n for a number, d for a date
        // with time. Numbers and dates must arrive as such, not as text. The empty list is a blank
        // row, and the blanks after "Total" stay because filled cells follow them.
        const QList<QStringList> expected{
            {"Purchase Invoices"},
            {"s:Harbour Trading"},
            {"s:Purchase Invoice Report"},
            {"s:From: 01/03/2026   To: 31/03/2026"},
            {"s:All"},
            {},
            {"s:Ref #", "s:Date", "s:Inv #", "s:Supplier", "s:Acc #", "s:Total", "s:Disc", "s:VAT", "s:Net Am.",
             "s:Paid", "s:Outstanding"},
            {"n:1", "d:2026-03-01 00:00:00", "n:501", "s:Acme", "n:2101", "n:35", "n:0", "n:1.75", "n:36.75", "n:35",
             "n:1.75"},
            {"n:2", "d:2026-03-31 23:30:00", "n:502", "s:Bolt", "n:2102", "n:10", "n:0", "n:0.45", "n:10.45", "n:10",
             "n:0.45"},
            {"s:Total", "", "", "", "", "n:45", "n:0", "n:2.2", "n:47.2", "n:45", "n:2.2"}};
        QCOMPARE(cells, expected);
    }

    // The return menu steps aside for its report and stays closed after it;
    // the purchase menu forgets "NT Reports" when it is closed.
    void menuWindows()
    {
        // Stands in for the real preview and print windows, so a click opens none and leaves the
        // report's title to check.
        struct Recorder : ReportWindows {
            QStringList titles;
            void preview(const Report& r, QWidget*) override { titles << r.title; }
            void print(const Report&, const QString&) override {}
        } windows;
        ReportWindows::install(&windows);
        TPur_Rep_Return_Menu& returns = purRepReturnMenu();
        returns.setPrompter(f_->prompter());
        returns.showFromMainMenu();
        QTest::mouseClick(returns.BitBtn1, Qt::LeftButton);
        // Taken out before the first check: the recorder lives on this function's stack, and a
        // failing check would return with it still installed.
        ReportWindows::install(nullptr);
        QCOMPARE(windows.titles, QStringList{"Purchase Return Report"});
        QVERIFY(returns.isHidden());

        TPur_Rep_Menu& purchases = purRepMenu();
        purchases.setPrompter(f_->prompter());
        purchases.showFromMainMenu();
        // Ticked before each way of closing, by button and by Escape, since both have to clear it.
        // After the button the box is looked at once the menu is shown again, after Escape while
        // it is still hidden.
        purchases.ChkNT->setChecked(true);
        QTest::mouseClick(purchases.BitBtn2, Qt::LeftButton);
        QVERIFY(purchases.isHidden());
        purchases.showFromMainMenu();
        QVERIFY(!purchases.ChkNT->isChecked());
        purchases.ChkNT->setChecked(true);
        QTest::keyClick(&purchases, Qt::Key_Escape);
        QVERIFY(purchases.isHidden());
        QVERIFY(!purchases.ChkNT->isChecked());
        // Neither menu may have put a message to the user along the way.
        QVERIFY(f_->prompter().messages().isEmpty());
    }
};

// The test class takes a backend name in its constructor, so Qt's own main macros, which build the
// object without arguments, would not do.
STORVANE_TEST_MAIN_BACKENDS(TestPurchaseReports)
#include "tst_purchasereports.moc"
