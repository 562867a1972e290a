/*
 * Takes items through their life on the card: quick creation, saving, the line handed to the
 * document that asked for the item, the counter's item and substitutes, and finally the screens
 * that show them. The code under test acts on whatever is current in the data module's shared
 * Stock and CatagoryT cursors, so the tests first locate the item or category they mean. init()
 * seeds the same small shop each time and keeps its keys. Results are mostly read back by SQL,
 * since the shared cursors may be filtered or in the middle of an edit. The failure tests arm a
 * write that throws and then check that no part of the work is left.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dberror.h"
#include "itemcard.h"
#include "openingstock.h"
#include "itemscreens.h"
#include "screens/classifications.h"
#include "screens/itemcardscreens.h"
#include "testdb.h"

#include <QLineEdit>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QToolButton>
#include <QTest>
#include <memory>

using Result = ItemCard::Creation::Result;

// Quick item creation, the item card's save and its line for the calling
// document, the point-of-sale item and substitutes.
class TestItemCard : public QObject {
    Q_OBJECT
public:
    explicit TestItemCard(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Keys of the rows seeded by init(), as insertRow returned them; the tests use them instead of
    // fixed numbers.
    qint64 tools_ = 0, paint_ = 0, acme_ = 0, existing_ = 0;

    // Fetched through the fixture at each use, because the data module is replaced together with
    // the fixture between tests.
    DataModule& dm() { return f_->dm(); }
    // Tests compare the whole list, so a message too many fails them just like a wrong one.
    QStringList infos() const { return f_->prompter().texts(ScriptedPrompter::Kind::Info); }
    int count(const QString& table) { return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {%1}").arg(table)).toInt(); }
    QVariant itemValue(qint64 lineno, const QString& field)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Lineno} = ?").arg(field), {lineno});
    }
    // For rows written past an open dataset, which keeps what it has read. The tests locate their
    // item again afterwards and do not count on the old position.
    static void reopen(Dataset& ds)
    {
        ds.close();
        ds.open();
    }
    // Makes a new header of a document current, as the document screen does.
    void openDocument(Dataset& header, const QVariantMap& values = {})
    {
        // insert() needs an open dataset; one that is open already is left as it is.
        if (!header.isActive())
            header.open();
        header.insert();
        // A QVariantMap is sorted by key, so fields are set in the order of their names and not as
        // the caller listed them. Don't use it for fields that depend on the order of entry.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            header.field(it.key()).setValue(it.value());
        QVERIFY(header.post());
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Categories "Tools" and "Paint", manufacturer "Acme", units "No" (1) and
    // "Box" (4), company VAT 5, default store 3 (workstation: store 2
    // "Back Room"), and the item "AB12" named "WIDGET" in "Tools".
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // The two default stores differ, 3 here and 2 for the workstation further down, so a
        // mix-up of the two settings would be noticeable.
        f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("defualtsotre"), 3}});
        tools_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Tools")}});
        paint_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Paint")}});
        acme_ = f_->insertRow(QStringLiteral("Menufacturer"), {{QStringLiteral("menufacturername"), QStringLiteral("Acme")}});
        // The units get explicit keys, because tests expect Unit_Id 1 for "No". "Box" goes in
        // first, so the order of insertion does not favour "No".
        f_->insertRow(QStringLiteral("Units"), {{QStringLiteral("Name_Eng"), QStringLiteral("Box")}, {QStringLiteral("Uni_Id"), 4}});
        f_->insertRow(QStringLiteral("Units"), {{QStringLiteral("Name_Eng"), QStringLiteral("No")}, {QStringLiteral("Uni_Id"), 1}});
        f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("Brachid"), 2}, {QStringLiteral("name"), QStringLiteral("Back Room")}});
        // The statement goes directly to this connection, so the names in braces are expanded with
        // its own dialect first. CompanyLoc is reopened afterwards to pick up the new store.
        dm().CompanyADO.execWrite(dm().CompanyADO.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {defualtsotre} = 2")));
        reopen(dm().CompanyLoc);
        // Written in the form items are kept in, trimmed and in upper case, because the duplicate
        // check compares typed codes in that form.
        existing_ = f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("AB12")},
                                                            {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("WIDGET")},
                                                            {QStringLiteral("Arabic_Name"), QStringLiteral("WIDGET")},
                                                            {QStringLiteral("Sub_Catagory_id"), 1},
                                                            {QStringLiteral("Main_Catagory_id"), tools_},
                                                            {QStringLiteral("Main_Catagory_name"), QStringLiteral("Tools")}});
        reopen(dm().Stock);
        // Comes after the seeding, so the rows are there when the quick dialog's data is prepared.
        // The tests call createItem without further set-up.
        ItemCard::prepareQuickDialog(dm());
    }

    void cleanup()
    {
        destroyItemScreens();  // they hold the data module's datasets
        f_.reset();
    }

    void quickCreation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("barcode");  // "#" = the new Lineno
        // The number is not known until the item has been stored, so the row holds a marker and
        // the test puts in the key it got back.
        QTest::newRow("no barcode: numbered by its key") << QString() << QStringLiteral("#");
        QTest::newRow("blanks only: numbered by its key") << QStringLiteral("  ") << QStringLiteral("#");
        QTest::newRow("typed barcode, trimmed, upper case") << QStringLiteral(" x9 ") << QStringLiteral("X9");
    }
    void quickCreation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, barcode);
        // The pickers moved the lists: Paint, Acme, "No".
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), paint_));
        // The manufacturer list needs no move: Acme is its only row.
        QVERIFY(dm().Units.locate(QStringLiteral("Name_Eng"), QStringLiteral("No")));
        // Under this filter the new item would be invisible. Creation has to lift it before it can
        // make the item current, as the last two checks confirm.
        dm().Stock.setFilter(QStringLiteral("Barcode = 'AB12'"));
        dm().Stock.setFiltered(true);

        const ItemCard::Creation made = ItemCard::createItem(dm(), f_->prompter(), typed, QStringLiteral("blue paint"));
        QCOMPARE(made.result, Result::Created);
        QVERIFY(infos().isEmpty());
        const qint64 id = made.lineno;
        // With nothing typed, an item stored under Lineno 2 has the barcode "2"; a typed " x9 "
        // gives "X9".
        QCOMPARE(itemValue(id, QStringLiteral("Barcode")).toString(),
                 barcode == QLatin1String("#") ? QString::number(id) : barcode);
        // A quickly created item uses its own key as its code as well.
        QCOMPARE(itemValue(id, QStringLiteral("Sub_Catagory_id")).toLongLong(), id);
        QCOMPARE(itemValue(id, QStringLiteral("Sub_Catagory_Name")).toString(), QStringLiteral("BLUE PAINT"));
        QCOMPARE(itemValue(id, QStringLiteral("Arabic_Name")).toString(), QStringLiteral("BLUE PAINT"));
        // Taken from the company's SalesTaxt; createItem is given no rate.
        QCOMPARE(itemValue(id, QStringLiteral("VAT")).toDouble(), 5.0);
        // Category, manufacturer and unit are each stored as key and name. Both halves are
        // checked, since a name that did not belong to its key would go unnoticed otherwise.
        QCOMPARE(itemValue(id, QStringLiteral("Main_Catagory_id")).toLongLong(), paint_);
        QCOMPARE(itemValue(id, QStringLiteral("Main_Catagory_name")).toString(), QStringLiteral("Paint"));
        QCOMPARE(itemValue(id, QStringLiteral("menufacturer_id")).toLongLong(), acme_);
        QCOMPARE(itemValue(id, QStringLiteral("menufacturer_name")).toString(), QStringLiteral("Acme"));
        QCOMPARE(itemValue(id, QStringLiteral("Unit_Id")).toInt(), 1);
        QCOMPARE(itemValue(id, QStringLiteral("Units")).toString(), QStringLiteral("No"));
        // The new item is current on the shared cursor, which shows every item.
        QVERIFY(!dm().Stock.filtered());
        QCOMPARE(dm().Stock.field(QStringLiteral("Lineno")).asInteger(), id);
    }

    // A typed barcode is compared as items store it.
    void refusedCreation_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("name");
        QTest::addColumn<Result>("result");
        QTest::addColumn<QString>("message");
        // Q1 is not in use, so the missing name is the sole reason for the refusal.
        QTest::newRow("no name") << QStringLiteral("Q1") << QString() << Result::NoName
                                 << QStringLiteral("Please Enter Item Name");
        QTest::newRow("same barcode") << QStringLiteral("AB12") << QStringLiteral("other") << Result::Exists
                                      << QStringLiteral("Item by this code Already exist");
        QTest::newRow("lower case") << QStringLiteral("ab12") << QStringLiteral("other") << Result::Exists
                                    << QStringLiteral("Item by this code Already exist");
        QTest::newRow("blanks around") << QStringLiteral(" AB12 ") << QStringLiteral("other") << Result::Exists
                                       << QStringLiteral("Item by this code Already exist");
    }
    void refusedCreation()
    {
        QFETCH(QString, typed);
        QFETCH(QString, name);
        QFETCH(Result, result);
        QFETCH(QString, message);
        const ItemCard::Creation made = ItemCard::createItem(dm(), f_->prompter(), typed, name);
        QCOMPARE(made.result, result);
        // The name found is reported only for a duplicate; with NoName it stays empty.
        QCOMPARE(made.existingName, result == Result::Exists ? QStringLiteral("WIDGET") : QString());
        QCOMPARE(infos(), QStringList{message});
        // Just the seeded item is left, so a refusal has written nothing.
        QCOMPARE(count(QStringLiteral("Stock")), 1);
    }

    // A code wider than the item's column is checked as it is stored: cut.
    void wideCodeCheckedAsStored()
    {
        // 50 characters fill the column exactly, so this code is stored uncut.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QString(50, QLatin1Char('W'))},
                                               {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("WIDE")}});
        // 51 characters typed. Upper-cased and cut to 50 they equal the code above. Comparing all
        // 51 would find no match and let a second item with the same stored code through.
        const auto same = ItemCard::createItem(dm(), f_->prompter(), QString(50, QLatin1Char('w')) + QStringLiteral("X"),
                                               QStringLiteral("other"));
        QCOMPARE(same.result, Result::Exists);
        QCOMPARE(same.existingName, QStringLiteral("WIDE"));
        QCOMPARE(infos(), QStringList{QStringLiteral("Item by this code Already exist")});

        // 60 characters become 50 times V, which no item has, so the item is created with the
        // shortened code and without a refusal.
        const auto made = ItemCard::createItem(dm(), f_->prompter(), QString(60, QLatin1Char('v')), QStringLiteral("new"));
        QCOMPARE(made.result, Result::Created);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Barcode} FROM {Stock} WHERE {Lineno} = ?"), {made.lineno}).toString(),
                 QString(50, QLatin1Char('V')));
    }

    // "F2: Save" for a document that asked for the item: it gets the new
    // item as a line, and the opening stock document writes it; without a
    // taker (the point of sale, the item file) the item is saved alone.
    void lineForCaller_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("takes");  // the caller is handed a line
        // This taker accepts the line without writing it, so the line tables must stay empty:
        // save() leaves the writing to the taker.
        QTest::newRow("a document's line") << QStringLiteral("Sal") << true;
        // Here the taker passes the line on to OpeningStock::addNewItem, which must write exactly
        // one row.
        QTest::newRow("opening stock") << QStringLiteral("Env") << true;
        // save() gets an empty LineTaker, stores the item and returns false.
        QTest::newRow("item only") << QString() << false;
    }
    void lineForCaller()
    {
        QFETCH(QString, code);
        QFETCH(bool, takes);
        // All of these are counted after the save, so a line that ends up in the wrong document is
        // caught too.
        const QStringList lineTables{QStringLiteral("Sales_Detial"), QStringLiteral("Sales_DetialNT"),
                                     QStringLiteral("Purchase_Detial"), QStringLiteral("Purchase_DetialNT"),
                                     QStringLiteral("Deman_Detail"), QStringLiteral("Enventorydetails")};
        // Every caller's document is open, so only the code decides.
        openDocument(dm().Sales_Main);
        openDocument(dm().Sales_MainNT);
        openDocument(dm().Purchase_Main, {{QStringLiteral("Suplier_Name"), QStringLiteral("Supplier A")}});
        openDocument(dm().Purchase_MainNT, {{QStringLiteral("Suplier_Name"), QStringLiteral("Supplier A")}});
        openDocument(dm().Orders_Main);
        openDocument(dm().Enventory_Main);

        const auto made = ItemCard::createItem(dm(), f_->prompter(), QStringLiteral("n1"), QStringLiteral("nut"));
        QCOMPARE(made.result, Result::Created);
        Dataset& item = dm().Stock;
        // The prices are entered but not posted when the category moves. save() has to store these
        // pending entries and the new category together.
        item.edit();
        item.field(QStringLiteral("Unit_Prince")).setValue(4.0);
        item.field(QStringLiteral("Sales_Price")).setValue(10.0);
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), paint_));

        // Stays empty if the taker is not called, which tells that case apart from a line with
        // default values.
        std::optional<NewItemLine> handed;
        // Assigning to handed copies the line, because the reference need not be valid once the
        // call is over.
        const LineTaker take = [&](const NewItemLine& line) {
            handed = line;
            return code == QLatin1String("Env") ? OpeningStock::addNewItem(dm(), line) : true;
        };
        // The result says whether a line was taken, not whether the item was stored. The 3 is the
        // quantity that must arrive in the line, and the last argument names the dataset the
        // opening stock taker writes to.
        QCOMPARE(ItemCard::save(dm(), 3, takes ? take : LineTaker(), {&dm().Enventory_Detaisl}), takes);
        // Saving sets the current category and keeps the item's entries.
        QCOMPARE(itemValue(made.lineno, QStringLiteral("Main_Catagory_id")).toLongLong(), paint_);
        QCOMPARE(itemValue(made.lineno, QStringLiteral("Unit_Prince")).toDouble(), 4.0);
        QCOMPARE(handed.has_value(), takes);
        const bool opening = code == QLatin1String("Env");
        for (const QString& t : lineTables)
            QCOMPARE(count(t), opening && t == QLatin1String("Enventorydetails") ? 1 : 0);
        if (!handed)
            return;
        // The barcode and name arrive as stored, "n1" as "N1" and "nut" as "NUT", so the line is
        // built from the saved item and not from what was typed.
        QCOMPARE(handed->lineno, made.lineno);
        QCOMPARE(handed->barcode, QStringLiteral("N1"));
        QCOMPARE(handed->qty, 3.0);
        QCOMPARE(handed->name, QStringLiteral("NUT"));
        QCOMPARE(handed->vat, 5.0);
        QCOMPARE(handed->categoryId.toLongLong(), paint_);
        // Quick creation made the code equal to the key, hence the same number as lineno.
        QCOMPARE(handed->code.toLongLong(), made.lineno);
        QCOMPARE(handed->costPrice, 4.0);
        QCOMPARE(handed->salesPrice, 10.0);
        if (!opening)
            return;
        // Needs no WHERE: the count above has shown that this table holds a single line.
        auto line = [&](const QString& field) {
            return f_->scalar(QStringLiteral("SELECT {%1} FROM {Enventorydetails}").arg(field));
        };
        // The same values again, now as the opening stock document wrote them: the name goes to
        // Description and the code to Sub_Catatory_id.
        QCOMPARE(line(QStringLiteral("barcode")).toString(), QStringLiteral("N1"));
        QCOMPARE(line(QStringLiteral("Qty")).toDouble(), 3.0);
        QCOMPARE(line(QStringLiteral("Description")).toString(), QStringLiteral("NUT"));
        QCOMPARE(line(QStringLiteral("VAT")).toDouble(), 5.0);
        QCOMPARE(line(QStringLiteral("Main_catagory_id")).toLongLong(), paint_);
        QCOMPARE(line(QStringLiteral("Sub_Catatory_id")).toLongLong(), made.lineno);
        QCOMPARE(line(QStringLiteral("Cost_Price")).toDouble(), 4.0);
    }

    // A caller whose line fails to store takes the item's save back with it.
    void lineFailureUndoesSave()
    {
        openDocument(dm().Enventory_Main);
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), existing_));
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), paint_));
        // Uses the real opening stock taker, so the failing write is one the document itself
        // makes.
        const LineTaker take = [this](const NewItemLine& line) { return OpeningStock::addNewItem(dm(), line); };
        // Armed after the header has been posted, so the writes of the set-up are not counted.
        dm().VaredizovADO.failNthWrite(2);  // the line, after the item
        // The error must reach the caller of save() as a DbError; returning false would look like
        // a save without a taker.
        QVERIFY_THROWS_EXCEPTION(DbError, ItemCard::save(dm(), 1, take, {&dm().Enventory_Detaisl}));
        // 0 turns the failure off again before the checks.
        dm().VaredizovADO.failNthWrite(0);
        // The item had been written before the line failed, so still finding its old category
        // shows that this write was undone.
        QVERIFY(itemValue(existing_, QStringLiteral("Main_Catagory_id")).toLongLong() != paint_);
        QCOMPARE(count(QStringLiteral("Enventorydetails")), 0);
        // The line's dataset must not be left in Insert with the failed line, or that line would
        // still be pending when the document is next used.
        QCOMPARE(dm().Enventory_Detaisl.state(), DatasetState::Browse);
    }

    // The card shows the current category, and saving gives it to the item
    // even when the item had another one.
    void saveSetsCurrentCategory()
    {
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), existing_));
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), paint_));
        // False here means that no line was handed over. Whether the item was stored is shown by
        // the two checks below.
        QVERIFY(!ItemCard::save(dm(), 0));
        QCOMPARE(itemValue(existing_, QStringLiteral("Main_Catagory_id")).toLongLong(), paint_);
        QCOMPARE(itemValue(existing_, QStringLiteral("Main_Catagory_name")).toString(), QStringLiteral("Paint"));
    }

    // The point of sale's new item on an empty category table.
    void counterItem()
    {
        // Removes the two seeded categories, so createForCounter has to make one by itself.
        f_->exec(QStringLiteral("DELETE FROM {Main_Catagory}"));
        ItemCard::createForCounter(dm());
        Dataset& item = dm().Stock;
        // The item already has its key and is open for further entries, so the caller can fill in
        // the rest before save() posts it.
        QCOMPARE(item.state(), DatasetState::Edit);
        const qint64 id = item.field(QStringLiteral("Lineno")).asInteger();
        // Unlike in quick creation, the number is the key plus 100000: an item with Lineno 2 gets
        // "100002".
        QCOMPARE(item.field(QStringLiteral("Barcode")).asString(), QString::number(id + 100000));
        QCOMPARE(item.field(QStringLiteral("Sub_Catagory_id")).asInteger(), id);
        QCOMPARE(item.field(QStringLiteral("Main_Catagory_name")).asString(), QStringLiteral("Catagory 1"));
        QCOMPARE(item.field(QStringLiteral("VAT")).asDouble(), 5.0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Name_Arabic} FROM {Main_Catagory}")).toString(), QStringLiteral("Catagory 1"));
        QVERIFY(!ItemCard::save(dm(), 0));
        QCOMPARE(itemValue(id, QStringLiteral("Barcode")).toString(), QString::number(id + 100000));
        // The category's key was assigned on creation, so it is read from the table's only row.
        QCOMPARE(itemValue(id, QStringLiteral("Main_Catagory_id")), f_->scalar(QStringLiteral("SELECT {Main_Catagory_Id} FROM {Main_Catagory}")));
        QCOMPARE(count(QStringLiteral("Sales_Detial")), 0);
    }

    // A part number is kept as items keep barcodes, in both rows and in the
    // new item, so the pair finds its items.
    void substitutes_data()
    {
        // typed is what goes into the box, stored is how both pair rows and the item must hold it,
        // and newItem tells whether an item has to be created for it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<bool>("newItem");
        QTest::newRow("new part number") << QStringLiteral(" b7") << QStringLiteral("B7") << true;
        QTest::newRow("existing item") << QStringLiteral("ab12") << QStringLiteral("AB12") << false;
    }
    void substitutes()
    {
        QFETCH(QString, typed);
        QFETCH(QString, stored);
        QFETCH(bool, newItem);
        // The code 50 differs from the item's key, so finding 50 in the pair rows proves that they
        // carry the main item's code.
        const qint64 main = f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("M1")},
                                                                   {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("MAIN PART")},
                                                                   {QStringLiteral("Sub_Catagory_id"), 50}});
        reopen(dm().Stock);
        // Substitutes works on the item current in Stock, so M1 has to be current before add() is
        // called.
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), main));
        Substitutes subs(dm());
        subs.reopen();
        subs.add(QString());  // an empty box does nothing
        QCOMPARE(count(QStringLiteral("Items_Complement")), 0);

        subs.add(typed);
        // Counts one direction of a pair. Both directions carry the main item's code 50, including
        // the row that leads from the substitute back to M1.
        auto pairs = [&](const QString& from, const QString& to) {
            return f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Items_Complement} WHERE {Main_Barcode} = ? "
                                             "AND {Barcode} = ? AND {Sub_Catagory_id} = 50"),
                              {from, to}).toInt();
        };
        QCOMPARE(pairs(QStringLiteral("M1"), stored), 1);
        QCOMPARE(pairs(stored, QStringLiteral("M1")), 1);
        // AB12 and M1 make 2; an unknown part number adds a third item.
        QCOMPARE(count(QStringLiteral("Stock")), newItem ? 3 : 2);

        // The substitute is now the current item, and the list shows its own
        // substitutes: the way back to M1.
        Dataset& item = dm().Stock;
        QCOMPARE(item.field(QStringLiteral("Barcode")).asString(), stored);
        QCOMPARE(subs.list.recordCount(), 1);
        QCOMPARE(subs.list.field(QStringLiteral("Barcode")).asString(), QStringLiteral("M1"));
        // A new item borrows the main item's name, but its code is its own key and not 50. Its
        // unit is the default "No".
        if (newItem) {
            QCOMPARE(item.field(QStringLiteral("Sub_Catagory_Name")).asString(), QStringLiteral("MAIN PART"));
            QCOMPARE(item.field(QStringLiteral("Units")).asString(), QStringLiteral("No"));
            QCOMPARE(item.field(QStringLiteral("Unit_Id")).asInt(), 1);
            QCOMPARE(item.field(QStringLiteral("Sub_Catagory_id")).asInteger(), item.field(QStringLiteral("Lineno")).asInteger());
        }

        // The same pair again: two more rows, no check.
        QVERIFY(item.locate(QStringLiteral("Lineno"), main));
        subs.add(typed);
        // Two rows for each add() make 4. The part number exists by now, so the number of items
        // does not change.
        QCOMPARE(count(QStringLiteral("Items_Complement")), 4);
        QCOMPARE(count(QStringLiteral("Stock")), newItem ? 3 : 2);
    }

    // A failing store leaves neither the pair nor a half-made item.
    void substituteFailureLeavesNothing()
    {
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), existing_));
        Substitutes subs(dm());
        subs.reopen();
        // The two rows of the pair are written first. Failing the third write therefore leaves
        // both of them to be undone.
        dm().VaredizovADO.failNthWrite(3);  // the new item's first store
        QVERIFY_THROWS_EXCEPTION(DbError, subs.add(QStringLiteral("Z9")));
        // Turned off before the tables are counted.
        dm().VaredizovADO.failNthWrite(0);
        QCOMPARE(count(QStringLiteral("Items_Complement")), 0);
        QCOMPARE(count(QStringLiteral("Stock")), 1);
    }

    // The pickers of the quick dialog write the chosen names into its boxes.
    // The substitutes' prices show as money, to the cent; the quantity
    // written out whole, in a column wide enough for it.
    void substituteListShown_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<double>("cost");
        QTest::addColumn<double>("price");
        QTest::addColumn<QStringList>("shown");
        // The money columns have thousands separators and two decimals, the quantity has neither.
        // A number format limited to six significant digits would show it as 1e+06.
        QTest::newRow("a million") << 1000000.0 << 1234.5 << 1500000.0
                                   << QStringList{"M1", "1000000", "1,234.50", "1,500,000.00"};
        // 0.1 + 0.2 is slightly more than 0.3 in binary floating point and must still show as
        // 0.30, and 19.999 rounds up to 20.00. The quantity keeps its sign and its fraction.
        QTest::newRow("fractions of a cent") << -2500000.25 << 0.1 + 0.2 << 19.999
                                             << QStringList{"M1", "-2500000.25", "0.30", "20.00"};
        // NaN stands for a null here, because a column of doubles cannot hold one. A missing price
        // shows as blank and not as 0.00, while a quantity of 0 is shown.
        QTest::newRow("nothing stored") << 0.0 << qQNaN() << qQNaN() << QStringList{"M1", "0", "", ""};
    }
    void substituteListShown()
    {
        QFETCH(double, qty);
        QFETCH(double, cost);
        QFETCH(double, price);
        QFETCH(QStringList, shown);
        // Turns the marker from the data rows into an empty QVariant, so that the price columns
        // are stored as null.
        const auto orNull = [](double v) { return qIsNaN(v) ? QVariant() : QVariant(v); };
        // The list's quantity comes from the substitute's own item, while its prices come from the
        // pair row below.
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("M1")}, {QStringLiteral("Qty"), qty}});
        f_->insertRow(QStringLiteral("Items_Complement"), {{QStringLiteral("Main_Barcode"), QStringLiteral("AB12")},
                                                           {QStringLiteral("Barcode"), QStringLiteral("M1")},
                                                           {QStringLiteral("Purchase_Price"), orNull(cost)},
                                                           {QStringLiteral("Sales_Price"), orNull(price)}});
        reopen(dm().Stock);
        // The list shows the substitutes of the current item, so AB12, the Main_Barcode of the
        // pair, has to be current before the screen is shown.
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), existing_));
        TFrmSub& subs = frmSub();
        subs.show();
        QTableView* grid = subs.DBGrid6;
        QCOMPARE(grid->model()->rowCount(), 1);
        QStringList painted;
        for (int c = 0; c < grid->model()->columnCount(); ++c) {
            // The model's data is the raw value. The formatting under test happens in the
            // delegate, so it is asked for the text it would paint.
            auto* delegate = qobject_cast<QStyledItemDelegate*>(grid->itemDelegate());
            QVERIFY(delegate);
            painted << delegate->displayText(grid->model()->index(0, c).data(), grid->locale());
        }
        QCOMPARE(painted, shown);
        // sizeHintForColumn is protected in QTableView but public in QAbstractItemView, hence the
        // call through a pointer to the base class.
        const QAbstractItemView* view = grid;
        QVERIFY(grid->columnWidth(1) >= view->sizeHintForColumn(1));
        subs.close();
    }

    void quickDialogPickers()
    {
        TFrmAddItem& dialog = frmAddItem();
        dialog.show();
        // Opens the shared category picker. The mark in its Edit3 tells the picker who called it,
        // and so where the chosen name goes.
        dialog.SpeedButton1->click();
        TCatagory& cats = catagory();
        QCOMPARE(cats.Edit3->text(), QStringLiteral("additem2"));
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), paint_));
        // Picks the current category, as a double click on its row would.
        cats.DBGrid1DblClick();
        QCOMPARE(dialog.Edit3->text(), QStringLiteral("Paint"));
        QVERIFY(!cats.isVisible());
        // The mark must be gone after the choice, or the next use of the same picker would still
        // be taken for a call from this dialog.
        QCOMPARE(cats.Edit3->text(), QString());

        dialog.SpeedButton2->click();
        TMantufacturerfile& makers = mantufacturerfile();
        // Zenith is not among the seeded manufacturers, so the name in the dialog must come from
        // the typed text and not from a row that was there already.
        QTest::keyClicks(makers.Edit2, QStringLiteral("Zenith"));
        QTest::keyClick(makers.Edit2, Qt::Key_Return);
        QCOMPARE(dialog.Edit4->text(), QStringLiteral("Zenith"));
        QVERIFY(!makers.isVisible());
        // Both boxes are emptied on closing, so the picker opens without the previous entry.
        QCOMPARE(makers.Edit1->text(), QString());
        QCOMPARE(makers.Edit2->text(), QString());
    }
};

// The .moc that follows holds the generated code for the Q_OBJECT class in this .cpp, so it must
// stay below the class definition.
STORVANE_TEST_MAIN_BACKENDS(TestItemCard)

#include "tst_itemcard.moc"
