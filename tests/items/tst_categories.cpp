/*
 * Runs the list functions behind the category, manufacturer and unit windows without the windows,
 * directly on the data module's datasets. The functions work on the current row and filter of
 * these shared datasets, so each test first places the cursor or sets a filter and then checks
 * both the dataset and the stored table. A pick gets a caller code that decides whether the
 * current Stock row is changed, a text is handed back for a dialog, or nothing happens. Categories
 * and manufacturers differ in several of these rules, and the tests hold them to the difference.
 */
#include "categories.h"
#include "corefixture.h"
#include "datamodule.h"
#include "testdb.h"

#include <QTest>
#include <memory>

// Category, unit and manufacturer lists and their picks by caller code, on
// the shared datasets as the login leaves them.
class TestCategories : public QObject {
    Q_OBJECT
public:
    explicit TestCategories(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Row keys of the fixture's records. The item starts with tools_ and acme_, so a pick of
    // paint_ or bolt_ is visible as a change.
    qint64 tools_ = 0, paint_ = 0, acme_ = 0, bolt_ = 0, item_ = 0;

    DataModule& dm() { return f_->dm(); }
    QStringList infos() const { return f_->prompter().texts(ScriptedPrompter::Kind::Info); }
    // Reads the stored row through SQL, so a value that is only set in the dataset and not yet
    // posted does not show here.
    QVariant itemValue(const QString& field)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Lineno} = ?").arg(field), {item_});
    }
    // Rows added with insertRow go past the datasets, which show them only after being opened
    // again.
    static void reopen(Dataset& ds)
    {
        ds.close();
        ds.open();
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Two categories, two manufacturers, one item in "Tools" made by "Acme".
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        tools_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Tools")}});
        paint_ = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("Paint")}});
        acme_ = f_->insertRow(QStringLiteral("Menufacturer"), {{QStringLiteral("menufacturername"), QStringLiteral("Acme")}});
        bolt_ = f_->insertRow(QStringLiteral("Menufacturer"), {{QStringLiteral("menufacturername"), QStringLiteral("Bolt & Co")}});
        // The item holds the name of its category and manufacturer next to the id, so a pick has
        // to write both.
        item_ = f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("H1")},
                                                        {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("HAMMER")},
                                                        {QStringLiteral("Main_Catagory_id"), tools_},
                                                        {QStringLiteral("Main_Catagory_name"), QStringLiteral("Tools")},
                                                        {QStringLiteral("menufacturer_id"), acme_},
                                                        {QStringLiteral("menufacturer_name"), QStringLiteral("Acme")}});
        for (Dataset* ds : {&dm().Stock, &dm().CatagoryT, &dm().Mantufacturer, &dm().Units})
            reopen(*ds);
        // Must follow the reopening, which does not keep the cursor. The picks write to whichever
        // Stock row is current.
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), item_));
    }

    void cleanup() { f_.reset(); }

    void addCategory_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("added");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("empty box") << QString() << false << QStringList();
        QTest::newRow("existing name") << QStringLiteral("Tools") << false
                                       << QStringList{QStringLiteral("Catagory Allrady Exist")};
        // Names are compared without case, so "tools" counts as the existing "Tools".
        QTest::newRow("same name, other case") << QStringLiteral("tools") << false
                                               << QStringList{QStringLiteral("Catagory Allrady Exist")};
        QTest::newRow("new name") << QStringLiteral("Glue") << true << QStringList();
    }
    void addCategory()
    {
        QFETCH(QString, typed);
        QFETCH(bool, added);
        QFETCH(QStringList, messages);
        Dataset& cat = dm().CatagoryT;
        // Only "Paint" contains "ai", which leaves one of the two rows in view.
        Catagories::search(cat, QStringLiteral("ai"));  // a filter the add removes
        QCOMPARE(cat.recordCount(), 1);
        QCOMPARE(Catagories::addNew(cat, f_->prompter(), typed), added);
        QCOMPARE(infos(), messages);
        // The filter goes even when the name is refused or the box is empty, so the full list is
        // back in all four cases.
        QVERIFY(!cat.filtered());
        QCOMPARE(cat.recordCount(), added ? 3 : 2);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Main_Catagory}")).toInt(), added ? 3 : 2);
        // The cursor is left on the new row.
        if (added)
            QCOMPARE(cat.field(QStringLiteral("Name_Arabic")).asString(), typed);
    }

    void searchFilters_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("catagories");
        QTest::addColumn<int>("manufacturers");
        // "O" is found in "Tools" and in "Bolt & Co", but not in "Paint" or "Acme": one hit in
        // each list.
        QTest::newRow("part of a name, any case") << QStringLiteral("O") << 1 << 1;
        // A quote must not end the filter's text, nor a star match everything; no name contains
        // these two characters, so both lists are empty.
        QTest::newRow("typed quote and wildcard match literally") << QStringLiteral("'*") << 0 << 0;
        QTest::newRow("ampersand") << QStringLiteral("& C") << 0 << 1;
        QTest::newRow("empty box shows all") << QString() << 2 << 2;
    }
    void searchFilters()
    {
        QFETCH(QString, typed);
        QFETCH(int, catagories);
        QFETCH(int, manufacturers);
        Catagories::search(dm().CatagoryT, typed);
        Manufacturers::search(dm().Mantufacturer, typed);
        QCOMPARE(dm().CatagoryT.recordCount(), catagories);
        QCOMPARE(dm().Mantufacturer.recordCount(), manufacturers);
    }

    // A name emptied through "Edit" keeps the window open until it is filled.
    void blankCategoryKeepsWindowOpen()
    {
        Dataset& cat = dm().CatagoryT;
        // Only this row is blanked. The second edit below does not search for it again, so the
        // cursor must still be on it after the refused close.
        QVERIFY(cat.locate(QStringLiteral("Main_Catagory_Id"), paint_));
        cat.edit();
        cat.field(QStringLiteral("Name_Arabic")).setValue(QString());
        QVERIFY(!Catagories::canClose(cat, f_->prompter()));
        QCOMPARE(infos(), QStringList{QStringLiteral("There is Blank Catagory please remove or fill it")});
        // The close attempt posts the pending edit before it looks for blanks, so refusing does
        // not undo the empty name.
        QCOMPARE(cat.state(), DatasetState::Browse);  // the blank was stored

        cat.edit();
        cat.field(QStringLiteral("Name_Arabic")).setValue(QStringLiteral("Paints"));
        // The new name is still an open edit at this point; after leaving, it must be in the
        // table.
        Catagories::exit(cat);
        QVERIFY(Catagories::canClose(cat, f_->prompter()));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Name_Arabic} FROM {Main_Catagory} WHERE {Main_Catagory_Id} = ?"),
                            {paint_}).toString(),
                 QStringLiteral("Paints"));
    }

    void pickCategory_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("itemMoves");
        QTest::addColumn<QString>("quickBox");
        // Only this exact code moves the item from "Tools" to "Paint".
        QTest::newRow("item file card") << QStringLiteral("cat") << true << QString();
        // Differs from "cat" by one capital and leaves the item alone, but the window closes all
        // the same.
        QTest::newRow("code compared exactly") << QStringLiteral("Cat") << false << QString();
        // The item stays as it is; the name is handed back as text for the dialog's box.
        QTest::newRow("quick item dialog") << QStringLiteral("additem2") << false << QStringLiteral("Paint");
        QTest::newRow("item card") << QStringLiteral("additem") << false << QString();
        QTest::newRow("main menu") << QString() << false << QString();
    }
    void pickCategory()
    {
        QFETCH(QString, code);
        QFETCH(bool, itemMoves);
        QFETCH(QString, quickBox);
        QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), paint_));
        const PickOutcome out = Catagories::pick(dm(), code);
        QVERIFY(out.close);
        // An outcome without a text and one with an empty text count as the same here.
        QCOMPARE(out.quickDialogText.value_or(QString()), quickBox);
        QCOMPARE(itemValue(QStringLiteral("Main_Catagory_id")).toLongLong(), itemMoves ? paint_ : tools_);
        QCOMPARE(itemValue(QStringLiteral("Main_Catagory_name")).toString(),
                 itemMoves ? QStringLiteral("Paint") : QStringLiteral("Tools"));
        // The category pick posts the item itself, so no edit is left open and the values above
        // could be read from the table.
        QCOMPARE(dm().Stock.state(), DatasetState::Browse);
        // The chosen row stays current for whoever reads it next.
        QCOMPARE(dm().CatagoryT.field(QStringLiteral("Main_Catagory_Id")).asInteger(), paint_);
    }

    void pickManufacturer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("itemMoves");
        QTest::addColumn<QString>("quickBox");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<bool>("focusModel");
        // Both "stock" and "item" write the manufacturer into the item, but only "item" also asks
        // for the focus to move to the model.
        QTest::newRow("item file card") << QStringLiteral("stock") << true << QString() << true << false;
        QTest::newRow("item card") << QStringLiteral("item") << true << QString() << true << true;
        QTest::newRow("quick item dialog") << QStringLiteral("item2") << false << QStringLiteral("Bolt & Co") << true << false;
        // Unlike the category list, an unknown or empty code does not close the window here.
        QTest::newRow("code compared exactly") << QStringLiteral("Item") << false << QString() << false << false;
        QTest::newRow("main menu") << QString() << false << QString() << false << false;
    }
    void pickManufacturer()
    {
        QFETCH(QString, code);
        QFETCH(bool, itemMoves);
        QFETCH(QString, quickBox);
        QFETCH(bool, closes);
        QFETCH(bool, focusModel);
        QVERIFY(dm().Mantufacturer.locate(QStringLiteral("id"), bolt_));
        const PickOutcome out = Manufacturers::pick(dm(), code);
        QCOMPARE(out.close, closes);
        // The caller code is cleared exactly when the window closes, so a pick that does nothing
        // keeps it.
        QCOMPARE(out.clearCode, closes);
        QCOMPARE(out.focusModel, focusModel);
        QCOMPARE(out.quickDialogText.value_or(QString()), quickBox);
        // The item screen stores the item itself: it is left in edit.
        Dataset& item = dm().Stock;
        // The fields are read from the dataset and not with itemValue, because a picked
        // manufacturer is not posted yet and the table still holds "Acme".
        QCOMPARE(item.state(), itemMoves ? DatasetState::Edit : DatasetState::Browse);
        QCOMPARE(item.field(QStringLiteral("menufacturer_id")).asInteger(), itemMoves ? bolt_ : acme_);
        QCOMPARE(item.field(QStringLiteral("menufacturer_name")).asString(),
                 itemMoves ? QStringLiteral("Bolt & Co") : QStringLiteral("Acme"));
    }

    // Enter in the box stores the name and picks it at once, filter or not.
    void addManufacturerPicksIt()
    {
        Dataset& maker = dm().Mantufacturer;
        // Neither "Acme" nor "Bolt & Co" contains "Zen", so the add starts from an empty view.
        Manufacturers::search(maker, QStringLiteral("Zen"));
        QCOMPARE(maker.recordCount(), 0);
        // An empty name gives no outcome at all, even with a valid caller code.
        QVERIFY(!Manufacturers::add(dm(), QString(), QStringLiteral("item2")));
        const auto out = Manufacturers::add(dm(), QStringLiteral("Zenith"), QStringLiteral("item2"));
        QVERIFY(out);
        QCOMPARE(out->quickDialogText.value_or(QString()), QStringLiteral("Zenith"));
        QVERIFY(!maker.filtered());
        // "Acme", "Bolt & Co" and the new "Zenith": the filter is gone and the cursor stands on
        // the new row.
        QCOMPARE(maker.recordCount(), 3);
        QCOMPARE(maker.field(QStringLiteral("menufacturername")).asString(), QStringLiteral("Zenith"));
        // No duplicate check.
        QVERIFY(Manufacturers::add(dm(), QStringLiteral("Zenith"), QString()));
        // Three rows plus the second "Zenith". The empty caller code does not keep the row from
        // being stored either.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Menufacturer}")).toInt(), 4);
    }

    void deleteManufacturer()
    {
        Dataset& maker = dm().Mantufacturer;
        QVERIFY(maker.locate(QStringLiteral("id"), acme_));
        // Answers only the first question; the second removal falls back on the prompter's
        // default, which is yes.
        f_->prompter().queueAnswer(false);
        QVERIFY(!Manufacturers::remove(maker, f_->prompter()));
        // After the refusal both rows are still there.
        QCOMPARE(maker.recordCount(), 2);
        QVERIFY(Manufacturers::remove(maker, f_->prompter()));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm),
                 (QStringList{QStringLiteral("Are you sure to delete "), QStringLiteral("Are you sure to delete ")}));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Menufacturer}")).toInt(), 1);
        // Items keep the copy of the name and the id.
        QCOMPARE(itemValue(QStringLiteral("menufacturer_name")).toString(), QStringLiteral("Acme"));
        // Removing a manufacturer does not reach into Stock, so the item goes on naming an id that
        // is no longer in the list.
        QCOMPARE(itemValue(QStringLiteral("menufacturer_id")).toLongLong(), acme_);
    }

    // Units are keyed on their name; a new row gets the next number.
    void unitRows()
    {
        // The numbers 1 and 4 leave a gap, so that counting rows and taking the highest number
        // give different results.
        f_->insertRow(QStringLiteral("Units"), {{QStringLiteral("Name_Eng"), QStringLiteral("No")}, {QStringLiteral("Uni_Id"), 1}});
        f_->insertRow(QStringLiteral("Units"), {{QStringLiteral("Name_Eng"), QStringLiteral("Box")}, {QStringLiteral("Uni_Id"), 4}});
        Dataset& units = dm().Units;
        // The two rows were written past the dataset, which was opened in init before they
        // existed.
        reopen(units);

        UnitList::append(units);
        UnitList::store(units);  // left unnamed: dropped
        QCOMPARE(units.recordCount(), 2);

        UnitList::append(units);
        units.field(QStringLiteral("Name_Eng")).setValue(QStringLiteral("Kg"));
        UnitList::store(units);
        // The highest number, 4, plus one. Counting rows would have given 3, and the unnamed row
        // dropped before has not used up a number.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {Uni_Id} FROM {Units} WHERE {Name_Eng} = 'Kg'")).toInt(), 5);

        // Storing "Kg" moved the cursor, so the row to delete is looked up first.
        QVERIFY(units.locate(QStringLiteral("Name_Eng"), QStringLiteral("Box")));
        f_->prompter().queueAnswer(false);
        QVERIFY(!UnitList::remove(units, f_->prompter()));
        QVERIFY(UnitList::remove(units, f_->prompter()));
        // "No" and "Kg" remain of the three. Only the confirmed call removed a row.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Units}")).toInt(), 2);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestCategories)

#include "tst_categories.moc"
