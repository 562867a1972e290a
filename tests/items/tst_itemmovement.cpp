/*
 * Checks the movement card of one item and the two stock lists against rows seeded into a fresh
 * database. The card tests fill the documents with history(), call rebuild to write the item's
 * rows into Catagory_Flow on the ws() connection, and then take the balance, the period or the
 * printed card from there, so rebuild has to come first. The list tests seed stock and sales lines
 * and compare the selected rows as short strings. init() gives each test, and each row of its
 * data, a fixture of its own, so ids start at 1 and can stand in the expected texts.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "itemmovement.h"
#include "output.h"
#include "readback.h"
#include "stocklists.h"
#include "testdb.h"

#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

// The item movement card and the two stock lists.
class TestItemMovement : public QObject {
    Q_OBJECT
public:
    explicit TestItemMovement(QString backend) : backend_(std::move(backend)) {}

private:
    // Handed to each new fixture in init(), so the same tests run on another database when the
    // class is constructed with another name.
    QString backend_;
    // Filled by init() and dropped by cleanup(), so the helpers below work only while a test slot
    // is running.
    std::unique_ptr<CoreFixture> f_;

    // A day of March 2026. Without an hour the result is midnight, the first moment of that day,
    // so a line late on the last day needs its hour spelled out.
    static QDateTime at(int day, int hour = 0, int minute = 0)
    {
        return QDateTime(QDate(2026, 3, day), QTime(hour, minute));
    }
    // The connection that holds Catagory_Flow. The documents and the stock lists go through
    // f_->db() instead, which is why rebuild is given both.
    Connection& ws() { return f_->dm().CompanyADO; }

    // AB12 through every kind of document, each also once unsaved; a
    // transfer and another item's sale that must not show.
    void history()
    {
        // In each table the saved header goes in before the unsaved one and so gets id 1. The
        // expected rows show that id as the reference number; a header inserted ahead of a saved
        // one would change them.
        const qint64 opening = f_->insertRow("Enventorymain", {{"Date", at(1)}, {"save", 1}, {"StoreId", 1}});
        // The saved rows make 10 + 5 - 3 + 1 - 2 = 11, the closing balance the tests expect. The
        // quantities that must stay out (100, 40, 50, 7, 9 and 4) are different from these, so one
        // that slips in can be told from the result.
        f_->insertRow("Enventorydetails", {{"Enventorymain", opening}, {"barcode", "AB12"}, {"Qty", 10},
                                           {"StoreId", 1}, {"Sub_Catatory_id", 7}});
        const qint64 openCount = f_->insertRow("Enventorymain", {{"Date", at(1)}, {"save", 0}});
        f_->insertRow("Enventorydetails", {{"Enventorymain", openCount}, {"barcode", "AB12"}, {"Qty", 100}});

        const qint64 bought = f_->insertRow("Purchase_Main", {{"Date", at(5)}, {"Save1", 1}});
        // The barcode is in small letters, yet the row must be found for AB12. Store 2 gives the
        // card grouped by store a second group.
        f_->insertRow("Purchase_Detial", {{"Purchase_Main_ID", bought}, {"barcode", "ab12"}, {"Qty", 5},
                                          {"date", at(5, 10, 30)}, {"storeId", 2}, {"Suplier_Name", "Nour Trading"},
                                          {"Sub_Catagory_id", 7}});
        // Save1 is not given here, while the unsaved sale below has it as 0: both must count as
        // not saved.
        const qint64 unsavedBuy = f_->insertRow("Purchase_Main", {{"Date", at(6)}});
        f_->insertRow("Purchase_Detial", {{"Purchase_Main_ID", unsavedBuy}, {"barcode", "AB12"}, {"Qty", 40},
                                          {"date", at(6)}});

        const qint64 sold = f_->insertRow("Sales_Main", {{"Date", at(10)}, {"Save1", 1}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", sold}, {"barcode", "AB12"}, {"Qty", 3}, {"date", at(10, 16)},
                                       {"sotreid", 1}, {"Costumer_Name", "Hala"}, {"Sub_Catagory_id", 7}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", sold}, {"barcode", "CD34"}, {"Qty", 9}, {"date", at(10)}});
        const qint64 unsavedSale = f_->insertRow("Sales_Main", {{"Date", at(10)}, {"Save1", 0}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", unsavedSale}, {"barcode", "AB12"}, {"Qty", 50}, {"date", at(10)}});

        // The return's line is given no date or name of its own, so the card's day and customer
        // have to come from this header. The hour, 18:00, makes it a late movement for the period
        // that ends on the 12th.
        const qint64 back = f_->insertRow("Sales_Main_Return", {{"Date", at(12, 18)}, {"Save1", 1}, {"Costumer_Name", "Hala"}});
        f_->insertRow("Sales_Detial_Return", {{"Sales_Main_Return_Id", back}, {"barcode", "AB12"}, {"Qty", 1}, {"StoreId", 1}});
        const qint64 sentBack = f_->insertRow("Purchase_Main_Return", {{"Date", at(15)}, {"Save1", 1}, {"Suplier_Name", "Nour Trading"}});
        f_->insertRow("Purchase_Detial_Return", {{"Purchase_Main_Return_ID", sentBack}, {"barcode", "AB12"}, {"Qty", 2},
                                                 {"StoreId", 2}});
        const qint64 unsavedReturn = f_->insertRow("Purchase_Main_Return", {{"Date", at(15)}});
        f_->insertRow("Purchase_Detial_Return", {{"Purchase_Main_Return_ID", unsavedReturn}, {"barcode", "AB12"}, {"Qty", 7}});

        // Saved, so only its kind keeps it off the card: no expected row shows the 4 pieces going
        // from store 1 to store 2.
        const qint64 moved = f_->insertRow("Transfer_Main", {{"Date", at(11)}, {"Save1", 1}, {"FromId", 1}, {"Branch_ID", 2}});
        f_->insertRow("Transfer_Details", {{"Transfer_Main_Id", moved}, {"barcode", "AB12"}, {"Qty", 4}});
    }

    // The selected rows as "day in out description refno store".
    QStringList rows(Dataset& flow)
    {
        // The dataset must be open, and the rows come in its own order. Quantities are formatted
        // as doubles, so 10.0 reads "10", and the time of day is dropped.
        QStringList out;
        for (int r = 0; r < flow.recordCount(); ++r)
            out << QStringLiteral("%1 %2 %3 %4 %5 %6")
                       .arg(flow.valueAt(r, "Date1").toDateTime().date().day())
                       .arg(flow.valueAt(r, "In").toDouble())
                       .arg(flow.valueAt(r, "Out").toDouble())
                       .arg(flow.valueAt(r, "Description").toString())
                       .arg(flow.valueAt(r, "refno").toLongLong())
                       .arg(flow.valueAt(r, "Branch_id").toLongLong());
        return out;
    }

    // AA1 on three lines of March (one of an unsaved invoice), BB2 on one,
    // and a line of each just outside the month.
    void soldInMarch()
    {
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "AA1"}, {"Sub_Catagory_Name", "Cable"}}, "Lineno");
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "BB2"}, {"Sub_Catagory_Name", "Charger"}}, "Lineno");
        // The invoices are given no date, so the dates of their lines decide what falls in the
        // month.
        const qint64 posted = f_->insertRow("Sales_Main", {{"Save1", 1}});
        const qint64 open = f_->insertRow("Sales_Main", {{"Save1", 0}});
        struct Line { qint64 invoice; const char* barcode; double qty, profit; QDateTime date; };
        // Within March AA1 has 3 lines, quantity 3 and profit 6, and BB2 has 1 line, quantity 10
        // and profit 4, so ranking by quantity reverses the other two rankings. The lines with 50
        // sit at the first moment of April and the last minute of February. If the April one
        // counted, AA1 would read 4 lines, 53 and 56.
        for (const Line& l : {Line{posted, "AA1", 1, 2, at(1)}, Line{posted, "AA1", 1, 2, at(31, 23, 59)},
                              Line{open, "AA1", 1, 2, at(15)}, Line{posted, "BB2", 10, 4, at(15)},
                              Line{posted, "AA1", 50, 50, QDateTime(QDate(2026, 4, 1), QTime(0, 0))},
                              Line{posted, "BB2", 50, 50, QDateTime(QDate(2026, 2, 28), QTime(23, 59))}})
            f_->insertRow("Sales_Detial", {{"Sales_Main_Id", l.invoice}, {"barcode", l.barcode}, {"Qty", l.qty},
                                           {"profit", l.profit}, {"date", l.date}});
    }

    // Every page's foot: the day printed and the page.
    static QString footer() { return QDate::currentDate().toString("dd/MM/yyyy") + " Page 1 of 1"; }

    // Saves the report as a PDF and reads its text back, with runs of spaces reduced to one and
    // blank lines dropped, so the tests compare words and their order but not the layout.
    QString pdfText(const Report& r)
    {
        QTemporaryDir dir;
        const QString pdf = dir.filePath("card.pdf");
        savePdf(r, pdf);
        QStringList lines;
        // The leading :: is needed: inside the class the plain name finds this method, which takes
        // a Report and not a path. The file must be read before dir goes out of scope, as that
        // deletes it.
        for (const QString& l : ::pdfText(pdf).split(QLatin1Char(10)))
            if (!l.simplified().isEmpty())
                lines << l.simplified();
        return lines.join('\n');
    }

private slots:
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        // periodBoundaries changes the default locale for the whole process. It is put back here
        // and not at the end of that test, because a failing QCOMPARE returns early while
        // cleanup() still runs.
        QLocale::setDefault(QLocale::c());
        f_.reset();
    }

    // Five saved documents give five rows, although the barcode is passed with spaces and in small
    // letters.
    void rebuildTakesSavedDocumentsOnly()
    {
        history();
        // A row left from an earlier card. The dataset below has no filter, so if rebuild did not
        // clear the table first this would show as a sixth row.
        ws().exec(ws().dialect().expandNames("INSERT INTO {Catagory_Flow} ({barcode}, {In}) VALUES ('OLD', 99)"));
        QCOMPARE(ItemMovement::rebuild(f_->db(), ws(), " ab12 "), 5);
        Dataset flow(&ws(), "flow");
        flow.setTableName("Catagory_Flow");
        flow.setOrder("Date1");
        flow.open();
        QCOMPARE(rows(flow), (QStringList{"1 10 0 Enventory # 1 1 1", "5 5 0 Purchase: Nour Trading 1 2",
                                          "10 0 3 Sales: Hala 1 1", "12 1 0 S-Return: Hala 1 1",
                                          "15 0 2 P-Return: Nour Trading 1 2"}));
        // Row 1 is the purchase of the 5th; its line was stored with Sub_Catagory_id 7.
        QCOMPARE(flow.valueAt(1, "Catagory_id").toInt(), 7);
    }

    // With nothing but an unsaved sale, rebuild reports 0 rows and the balance is 0, not -2, even
    // though the date asked for lies after the sale.
    void onlyOpenDocumentsGiveAnEmptyCard()
    {
        const qint64 open = f_->insertRow("Sales_Main", {{"Date", at(3)}});
        f_->insertRow("Sales_Detial", {{"Sales_Main_Id", open}, {"barcode", "AB12"}, {"Qty", 2}, {"date", at(3)}});
        QCOMPARE(ItemMovement::rebuild(f_->db(), ws(), "AB12"), 0);
        QCOMPARE(ItemMovement::broughtForward(ws(), "AB12", QDate(2026, 3, 31)), 0.0);
    }

    // The period runs from the first moment of From to the last of To,
    // whatever the locale writes dates as.
    void periodBoundaries_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<double>("broughtForward");
        QTest::addColumn<QStringList>("days");

        // The balance brought forward sums what lies before From. From the 5th that is 10, since
        // the purchase of that day belongs to the period; from the 6th it is 10 + 5 = 15; from the
        // 12th 15 - 3 = 12; from April 12 + 1 - 2 = 11. The return at 18:00 tells a To that covers
        // its whole day from one that stops at midnight.
        for (const char* locale : {"en_US", "de_DE"}) {
            QTest::addRow("%s: purchase on From counts in the period", locale)
                << locale << QDate(2026, 3, 5) << QDate(2026, 3, 12) << 10.0 << QStringList{"5", "10", "12"};
            QTest::addRow("%s: return late on To counts", locale)
                << locale << QDate(2026, 3, 12) << QDate(2026, 3, 12) << 12.0 << QStringList{"12"};
            QTest::addRow("%s: day after To left out", locale)
                << locale << QDate(2026, 3, 6) << QDate(2026, 3, 14) << 15.0 << QStringList{"10", "12"};
            QTest::addRow("%s: everything before", locale)
                << locale << QDate(2026, 4, 1) << QDate(2026, 4, 30) << 11.0 << QStringList{};
        }
    }
    void periodBoundaries()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(double, broughtForward);
        QFETCH(QStringList, days);

        // Set before anything is written or selected, so a date turned into text by the locale
        // anywhere on the way would move or lose rows under de_DE or en_US.
        QLocale::setDefault(QLocale(locale));
        history();
        ItemMovement::rebuild(f_->db(), ws(), "AB12");
        QCOMPARE(ItemMovement::broughtForward(ws(), "AB12", from), broughtForward);
        Dataset flow(&ws(), "flow");
        flow.setTableName("Catagory_Flow");
        // The test does not open the dataset itself: selectPeriod leaves it filled with the rows
        // of the period.
        ItemMovement::selectPeriod(flow, "AB12", from, to, false);
        QStringList shown;
        for (int r = 0; r < flow.recordCount(); ++r)
            shown << QString::number(flow.valueAt(r, "Date1").toDateTime().date().day());
        QCOMPARE(shown, days);
    }

    // The printed card: brought forward 10, then the running balance.
    void card_data()
    {
        QTest::addColumn<bool>("grouping");
        QTest::addColumn<QStringList>("lines");
        // The balance runs 10 + 5 = 15, 15 - 3 = 12, 12 + 1 = 13, 13 - 2 = 11. The total adds In
        // and Out of the period only, 5 + 1 = 6 and 3 + 2 = 5, without the 10 brought forward.
        QTest::newRow("by date") << false
                                 << QStringList{"05/03/2026 Purchase: Nour Trading 1 2 5 0 15",
                                                "10/03/2026 Sales: Hala 1 1 0 3 12",
                                                "12/03/2026 S-Return: Hala 1 1 1 0 13",
                                                "15/03/2026 P-Return: Nour Trading 1 2 0 2 11", "Total 6 5"};
        // Grouping reorders the rows but the balance does not restart at each store: store 1 ends
        // at 10 - 3 + 1 = 8 and store 2 goes on from there, 8 + 5 = 13, then 11.
        QTest::newRow("by store") << true
                                  << QStringList{"Store 1 Main", "10/03/2026 Sales: Hala 1 1 0 3 7",
                                                 "12/03/2026 S-Return: Hala 1 1 1 0 8", "Store 2 Annex",
                                                 "05/03/2026 Purchase: Nour Trading 1 2 5 0 13",
                                                 "15/03/2026 P-Return: Nour Trading 1 2 0 2 11", "Total 6 5"};
    }
    void card()
    {
        QFETCH(bool, grouping);
        QFETCH(QStringList, lines);

        history();
        // Inserted in this order the stores get ids 1 and 2, which ties the names to the store
        // numbers used in history().
        f_->insertRow("Branch", {{"name", "Main"}});
        f_->insertRow("Branch", {{"name", "Annex"}});
        ItemMovement::rebuild(f_->db(), ws(), "AB12");
        const QDate from(2026, 3, 2), to(2026, 3, 31);
        Dataset flow(&ws(), "flow");
        flow.setTableName("Catagory_Flow");
        // The same flag goes to the selection and to the heading: one orders the rows, the other
        // has the card print the store lines.
        ItemMovement::selectPeriod(flow, "AB12", from, to, grouping);
        const ItemMovement::CardHeading h{"Velmora Shop", "AB12", "Phone cover", from, to,
                                          ItemMovement::broughtForward(ws(), "AB12", from), grouping};
        const QString text = pdfText(ItemMovement::card(flow, f_->db(), h));
        const QString expected = QStringList{"Velmora Shop", "Item Movement", "Item Code AB12 Phone cover",
                                             "From 02/03/2026 To 31/03/2026", "Balance brought forward 10",
                                             "Date Description Ref No Store In Out Balance"}
                                     .join('\n')
            + '\n' + lines.join('\n') + '\n' + footer();
        QCOMPARE(text, expected);
    }

    // Items below their reorder level; a level of 0 never lists an item.
    void reorderList_data()
    {
        QTest::addColumn<QVariant>("category");
        QTest::addColumn<QStringList>("listed");
        // The second figure is the quantity missing up to the level: 5 - 2 = 3 for LOW1 and 10 - 2
        // = 8 for LOW2.
        QTest::newRow("All") << QVariant() << QStringList{"LOW1 3", "LOW2 8"};
        QTest::newRow("By Catagory") << QVariant(2) << QStringList{"LOW2 8"};
    }
    void reorderList()
    {
        QFETCH(QVariant, category);
        QFETCH(QStringList, listed);

        struct Item { const char* barcode; double qty, level; int category; };
        // ENOUGH has 10 against a level of 5. NOLEVEL has -4, which is below its level of 0, so
        // comparing quantity with level alone would list it.
        for (const Item& i : {Item{"LOW1", 2, 5, 1}, Item{"LOW2", 2, 10, 2}, Item{"ENOUGH", 10, 5, 1},
                              Item{"NOLEVEL", -4, 0, 1}}) {
            CoreFixture::store(f_->dm().Stock, {{"Barcode", i.barcode}, {"Qty", i.qty}, {"lesqty", i.level},
                                                {"Main_Catagory_id", i.category}}, "Lineno");
        }
        Dataset items(&f_->db(), "lesqty");
        // An empty QVariant stands for all categories and becomes nullopt, so no category number
        // has to be set aside for that meaning.
        StockLists::selectReorder(items, category.isNull() ? std::nullopt : std::optional<qint64>(category.toLongLong()));
        QStringList shown;
        for (int r = 0; r < items.recordCount(); ++r) {
            items.moveTo(r);
            shown << QStringLiteral("%1 %2").arg(items.field("Barcode").asString()).arg(items.field("RequiredQty").asDouble());
        }
        QCOMPARE(shown, listed);
    }

    // Ranked by sales lines, quantity or profit over the period; lines of
    // unsaved invoices count too.
    void fastMoving_data()
    {
        QTest::addColumn<int>("rank");
        QTest::addColumn<QString>("barcodeLike");
        QTest::addColumn<QStringList>("listed");
        // Each text is barcode, sales lines, quantity, profit and item name, best first. Lines put
        // AA1 ahead 3 to 1, quantity BB2 10 to 3, and profit AA1 6 to 4. The last row shows that
        // "b2" finds BB2 from a part of the barcode in the other case.
        QTest::newRow("Order") << int(StockLists::Rank::Orders) << QString() << QStringList{"AA1 3 3 6 Cable", "BB2 1 10 4 Charger"};
        QTest::newRow("Qty") << int(StockLists::Rank::Qty) << QString() << QStringList{"BB2 1 10 4 Charger", "AA1 3 3 6 Cable"};
        QTest::newRow("Prfit") << int(StockLists::Rank::Profit) << QString() << QStringList{"AA1 3 3 6 Cable", "BB2 1 10 4 Charger"};
        QTest::newRow("barcode box") << int(StockLists::Rank::Orders) << QString("b2") << QStringList{"BB2 1 10 4 Charger"};
    }
    void fastMoving()
    {
        QFETCH(int, rank);
        QFETCH(QString, barcodeLike);
        QFETCH(QStringList, listed);

        soldInMarch();
        Dataset sold(&f_->db(), "fast");
        // Both days are given as plain dates, yet the sale at 23:59 on the 31st has to be counted.
        StockLists::selectFastMoving(sold, QDate(2026, 3, 1), QDate(2026, 3, 31), StockLists::Rank(rank), barcodeLike);
        QStringList shown;
        for (int r = 0; r < sold.recordCount(); ++r) {
            sold.moveTo(r);
            shown << QStringLiteral("%1 %2 %3 %4 %5")
                         .arg(sold.field("barcode").asString())
                         .arg(sold.field("OrdersSold").asDouble())
                         .arg(sold.field("QtySold").asDouble())
                         .arg(sold.field("ProfitSold").asDouble())
                         .arg(sold.field("ItemName").asString());
        }
        QCOMPARE(shown, listed);
    }

    // Printing keeps the order of the selection and numbers the rows from 1. Quantity is printed
    // as 10, while orders and profit have two decimals.
    void fastMovingReport()
    {
        soldInMarch();
        Dataset sold(&f_->db(), "fast");
        StockLists::selectFastMoving(sold, QDate(2026, 3, 1), QDate(2026, 3, 31), StockLists::Rank::Qty);
        QCOMPARE(pdfText(StockLists::fastMovingReport(sold, "Velmora Shop")),
                 QStringList({"Velmora Shop", "Top Sales", "S/No Item Code Item Name Qty Orders Profit",
                              "1 BB2 Charger 10 1.00 4.00", "2 AA1 Cable 3 3.00 6.00", footer()})
                     .join('\n'));
    }
};

// A class with Q_OBJECT in a .cpp file needs its generated moc code included in that same file,
// after the class.
STORVANE_TEST_MAIN_BACKENDS(TestItemMovement)
#include "tst_itemmovement.moc"
