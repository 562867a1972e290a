/*
 * Drives the store picker, the item card and the quick item dialog with a SalesPickedLines
 * function as their callback, then reads the line tables back with SQL to see what was written.
 * The tests run against both sales books, and the two data-driven ones name only a line table,
 * from which bookOf and headerOf derive the rest. They all share the fixture in f_, which init
 * builds and fills before each test row and cleanup drops after it. Because init inserts rows with
 * plain SQL, the datasets have to be reopened before a screen or callback relies on them.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "itemcard.h"
#include "itemscreens.h"
#include "pickedlines.h"
#include "ruleutil.h"
#include "screens/itemcardscreens.h"
#include "screens/storescreens.h"
#include "testdb.h"

#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <memory>

// What the item pickers hand to a sales invoice, written into the lines of
// the taxed book or of its tax-free twin.
class TestPickedLines : public QObject {
    Q_OBJECT
public:
    explicit TestPickedLines(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Row ids that init fills in anew for each test row; the expectations compare against these
    // instead of fixed numbers.
    qint64 main_ = 0, back_ = 0, tools_ = 0;

    // The reference is good only between init and cleanup, since f_ owns the data module.
    DataModule& dm() { return f_->dm(); }
    int count(const QString& table) { return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {%1}").arg(table)).toInt(); }
    // Rows written by SQL do not show in a dataset that is already open, so it is closed and
    // opened to read them.
    static void reopen(Dataset& ds)
    {
        ds.close();
        ds.open();
    }
    // The case-sensitive ending decides: "Sales_DetialNT" gives TaxFree, "Sales_Detial" gives
    // Taxed, and so does any other name without NT at the end.
    static SalesBook bookOf(const QString& table)
    {
        return table.endsWith(QLatin1String("NT")) ? SalesBook::TaxFree : SalesBook::Taxed;
    }
    static QString headerOf(const QString& table)
    {
        return bookOf(table) == SalesBook::TaxFree ? QStringLiteral("Sales_MainNT") : QStringLiteral("Sales_Main");
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Stores "Main Store" (AB12 at A1) and "Back Room" (AB12 at B7, this
    // workstation's default store), company VAT 5 and default store 3, the
    // category "Tools" and an open invoice with one AB12 line in each book.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("defualtsotre"), 3}});
        main_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Main Store")}});
        back_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Back Room")}});
        // The first element is spelled std::pair so that the list's type can be deduced; the
        // second may then be plain braces.
        for (const auto& [store, location] : {std::pair{main_, "A1"}, {back_, "B7"}})
            f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store},
                                                          {QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                                          {QStringLiteral("Qty"), 5.0},
                                                          {QStringLiteral("location"), QString::fromLatin1(location)}});
        // The id of "Back Room" exists only after its insert, so the workstation's default store
        // is set here and not along with the company's 3. The two stay different on purpose: the
        // picker test expects back_, the new item test expects 3.
        dm().CompanyADO.execWrite(dm().CompanyADO.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {defualtsotre} = ?")),
                                  {back_});
        reopen(dm().CompanyLoc);
        tools_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Tools")}});
        for (const QString& table : {QStringLiteral("Sales_Detial"), QStringLiteral("Sales_DetialNT")}) {
            const qint64 header = f_->insertRow(headerOf(table), {{QStringLiteral("Save1"), 0}});
            // The storename is left unset and store and location are those of "Main Store", so a
            // picked "Back Room" has to change all three columns.
            f_->insertRow(table, {{QStringLiteral("Sales_Main_Id"), header},
                                  {QStringLiteral("barcode"), QStringLiteral("AB12")},
                                  {QStringLiteral("Qty"), 1.0},
                                  {QStringLiteral("sotreid"), main_},
                                  {QStringLiteral("location"), QStringLiteral("A1")}});
        }
        // Pointers keep the list from copying datasets. Each header comes before its lines, and
        // this runs after the last insert so that the open invoices are seen.
        for (Dataset* ds : {&dm().Sales_Main, &dm().Sales_Details, &dm().Sales_MainNT, &dm().Sales_DetailsNT, &dm().Stock,
                            &dm().CatagoryT})
            reopen(*ds);
        ItemCard::prepareQuickDialog(dm());
    }

    void cleanup()
    {
        destroyItemScreens();  // they hold the data module's datasets
        f_.reset();
    }

    // The store picked for a line goes into that book's current line only.
    void storeOntoLine_data()
    {
        // The code goes to the picker and the table tells where the store must land; both have to
        // mean the same book in each row.
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("table");
        QTest::newRow("sales invoice") << QStringLiteral("Sal") << QStringLiteral("Sales_Detial");
        QTest::newRow("tax-free sales invoice") << QStringLiteral("SalNT") << QStringLiteral("Sales_DetialNT");
    }
    void storeOntoLine()
    {
        QFETCH(QString, code);
        QFETCH(QString, table);
        TStores& picker = stores();
        picker.setPrompter(f_->prompter());
        // The callback runs when Return is pressed, not here. Capturing table by reference works
        // because that happens before this function ends.
        picker.pickFor(code, QStringLiteral("AB12"), [this, &table](const StoreChoice& store) {
            return SalesPickedLines::takeStore(dm(), bookOf(table), store);
        });
        picker.show();
        QVERIFY(QTest::qWaitForWindowExposed(&picker));
        QTest::keyClick(picker.DBGrid1, Qt::Key_Return);  // the default store is current
        QVERIFY(!picker.isVisible());

        // Both books are read, so a store written into the wrong one fails too. For "Sal",
        // Sales_Detial must show back_, "Back Room" and B7, while Sales_DetialNT keeps main_, no
        // name and A1.
        for (const QString& t : {QStringLiteral("Sales_Detial"), QStringLiteral("Sales_DetialNT")}) {
            const bool took = t == table;
            const auto row = RuleUtil::firstRow(f_->db(), QStringLiteral("SELECT {sotreid}, {storename}, {location} FROM {%1}").arg(t),
                                                {}, 3);
            QVERIFY(row);
            QCOMPARE(row->at(0).toLongLong(), took ? back_ : main_);
            QCOMPARE(row->at(1).toString(), took ? QStringLiteral("Back Room") : QString());
            QCOMPARE(row->at(2).toString(), took ? QStringLiteral("B7") : QStringLiteral("A1"));
        }
    }

    // The new item's line in the book, with what the card held; the
    // tax-free book's rules clear the rate the line was given.
    void newItemLine_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<double>("vat");
        QTest::newRow("sales invoice") << QStringLiteral("Sales_Detial") << 5.0;
        QTest::newRow("tax-free sales") << QStringLiteral("Sales_DetialNT") << 0.0;
    }
    void newItemLine()
    {
        QFETCH(QString, table);
        QFETCH(double, vat);
        // Code and name are typed in lower case but stored in upper case, so the checks below look
        // for 'N1' and "NUT".
        const auto made = ItemCard::createItem(dm(), f_->prompter(), QStringLiteral("n1"), QStringLiteral("nut"));
        QCOMPARE(made.result, ItemCard::Creation::Result::Created);
        // No category is passed to save; CatagoryT is moved to "Tools" first, and the line is
        // expected to carry tools_.
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), tools_));
        const LineTaker take = [&](const NewItemLine& item) { return SalesPickedLines::addNewItem(dm(), bookOf(table), item); };
        QVERIFY(ItemCard::save(dm(), 3, take));

        // init left one line in each book, so the chosen one must now hold 2 and the other still
        // 1.
        for (const QString& t : {QStringLiteral("Sales_Detial"), QStringLiteral("Sales_DetialNT")})
            QCOMPARE(count(t), t == table ? 2 : 1);
        auto line = [&](const QString& field) {
            return f_->scalar(QStringLiteral("SELECT {%1} FROM {%2} WHERE {barcode} = 'N1'").arg(field, table));
        };
        QCOMPARE(line(QStringLiteral("Qty")).toDouble(), 3.0);
        QCOMPARE(line(QStringLiteral("Sub_Catagory_Name")).toString(), QStringLiteral("NUT"));
        QCOMPARE(line(QStringLiteral("VAT")).toDouble(), vat);
        QCOMPARE(line(QStringLiteral("Main_Catagory_id")).toLongLong(), tools_);
        QCOMPARE(line(QStringLiteral("Sub_Catagory_id")).toLongLong(), made.lineno);
        // This is the company's default store set through setCompany, not the workstation's back_;
        // that it equals the quantity saved is chance.
        QCOMPARE(line(QStringLiteral("sotreid")).toLongLong(), 3);
    }

    // Without an open invoice the line is refused and the card stays open.
    void newItemLineWithoutInvoice()
    {
        f_->exec(QStringLiteral("DELETE FROM {Sales_Detial}"));
        f_->exec(QStringLiteral("DELETE FROM {Sales_Main}"));
        // Without this the dataset would go on showing the deleted invoice as its current row.
        reopen(dm().Sales_Main);
        const auto made = ItemCard::createItem(dm(), f_->prompter(), QStringLiteral("n2"), QStringLiteral("bolt"));
        QCOMPARE(made.result, ItemCard::Creation::Result::Created);
        const LineTaker take = [this](const NewItemLine& item) { return SalesPickedLines::addNewItem(dm(), SalesBook::Taxed, item); };
        // The taker's refusal comes back as false from save. The item itself was already created
        // by then; only the invoice line is missing.
        QVERIFY(!ItemCard::save(dm(), 1, take));
        QCOMPARE(count(QStringLiteral("Sales_Detial")), 0);
    }

    // As a user does it from a sales invoice: the card takes the invoice's
    // lines and the quantity, the quick dialog makes the item and F2 adds
    // the line.
    void quickDialogAddsSalesLine()
    {
        // Puts AB12 into Stock under the name WIDGET, so that typing "ab12" later meets an
        // existing item.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                               {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("WIDGET")}});
        reopen(dm().Stock);
        TAdditme& card = additme();
        // The callback is kept for a later save, so it captures only this and no local of the
        // test.
        card.takeLinesFor([this](const NewItemLine& item) { return SalesPickedLines::addNewItem(dm(), SalesBook::Taxed, item); },
                          {&dm().Sales_Details});
        TFrmAddItem& dialog = frmAddItem();
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        card.EdQty->setText(QStringLiteral("2"));  // the card used since its last save
        // The 5 is the company VAT that init stored.
        QCOMPARE(dialog.Edit5->text(), QStringLiteral("5"));

        // A refused barcode stops F2: no line, the dialog stays.
        QTest::keyClicks(dialog.Edit1, QStringLiteral("ab12"));
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        QTest::keyClicks(dialog.Edit2, QStringLiteral("washer"));
        QTest::keyClick(dialog.Edit2, Qt::Key_F2);
        // The list holds exactly one text, so Return and F2 together raised the message once. The
        // name field shows the existing item's WIDGET in place of the typed "washer".
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Item by this code Already exist")});
        QCOMPARE(dialog.Edit2->text(), QStringLiteral("WIDGET"));
        QVERIFY(dialog.isVisible());
        QCOMPARE(count(QStringLiteral("Sales_Detial")), 1);

        // setText replaces what the refused attempt left in the fields, where keyClicks would type
        // into the existing text.
        dialog.Edit1->setText(QStringLiteral("w5"));
        dialog.Edit2->setText(QStringLiteral("washer"));
        QTest::keyClick(dialog.Edit2, Qt::Key_Return);
        QVERIFY(!dialog.isVisible());
        QCOMPARE(count(QStringLiteral("Sales_Detial")), 2);
        // The 2 comes from the card's EdQty, as the dialog was given no quantity.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Qty} FROM {Sales_Detial} WHERE {barcode} = 'W5'")).toDouble(), 2.0);
        // After one stored line the card is back at quantity 0 and has let go of its callback, so
        // another item needs takeLinesFor again.
        QCOMPARE(card.EdQty->text(), QStringLiteral("0"));
        QVERIFY(!card.takesLines());
    }

};

// Q_OBJECT sits in a .cpp here, so the moc output has to be included below for the class to link.
STORVANE_TEST_MAIN_BACKENDS(TestPickedLines)

#include "tst_pickedlines.moc"
