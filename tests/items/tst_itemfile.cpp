/*
 * Drives the item file and the item search against a test database and checks what they show,
 * store and report. For each data row init() builds a new CoreFixture with four known items,
 * reopens the shared Stock dataset and creates a StockSearch on the same data module; cleanup()
 * takes these apart in reverse. A function ending in _data supplies rows of input and expected
 * result to the test function of the same name. Tests act either through ItemFile and StockSearch
 * calls or through the windows with keys and clicks. They then compare the datasets, the database
 * itself and the messages collected by the scripted prompter.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "itemfile.h"
#include "itemscreens.h"
#include "output.h"
#include "readback.h"
#include "rights.h"
#include "searchwait.h"
#include "screens/classifications.h"
#include "screens/itemcardscreens.h"
#include "screens/itemfilescreen.h"
#include "screens/stocksearchscreen.h"
#include "screens/stocktools.h"
#include "screens/stocktoolscreens.h"
#include "stocksearch.h"
#include "testdb.h"
#include "typing.h"
#include "ui/windowrequests.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <memory>
#include <tuple>

// The item file's search boxes, delete and open pack, its workbook, and the
// item search's filters, picks and history double-clicks.
class TestItemFile : public QObject {
    Q_OBJECT
public:
    // The backend name is kept for the whole run: it goes to each CoreFixture that init() builds,
    // and historiesArePlannedForEachBarcode() compares it with "postgres" to decide whether it
    // applies.
    explicit TestItemFile(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Who opened the item search.
    enum class Caller { Menu, Closing, StayingOpen, Card };
    // The fixture owns the data module that the search refers to, so it has to be created first
    // and destroyed last. The order of the two members gives the same result if the object is
    // destroyed without cleanup(), since members are destroyed in reverse order of declaration.
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<StockSearch> search_;

    DataModule& dm() { return f_->dm(); }
    QStringList infos() const { return f_->prompter().texts(ScriptedPrompter::Kind::Info); }
    QStringList confirms() const { return f_->prompter().texts(ScriptedPrompter::Kind::Confirm); }
    // Makes a dataset read its rows again. Rows written with insertRow() or exec() go to the
    // database outside the dataset, so a test that wants to locate or filter them through the
    // dataset has to reopen it first. Where a test wants a list that is out of date, it changes
    // the database after this call.
    static void reopen(Dataset& ds)
    {
        ds.close();
        ds.open();
    }
    // Inserts one Stock row and returns its key, which the tests use as Lineno. The name fills
    // both Arabic_Name and Sub_Catagory_Name, so a search by either finds it, and code becomes
    // Sub_Catagory_id. The dataset does not know of the row until reopen().
    qint64 item(const QString& barcode, const QString& name, qint64 code, const QVariantMap& more = {})
    {
        QVariantMap v{{QStringLiteral("Barcode"), barcode},
                      {QStringLiteral("Arabic_Name"), name},
                      {QStringLiteral("Sub_Catagory_Name"), name},
                      {QStringLiteral("Sub_Catagory_id"), code}};
        // Inserted last, so an entry in more replaces a default of the same column name. A column
        // left out, such as Qty, stays at the database's default, and several tests count on it
        // being empty.
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            v.insert(it.key(), it.value());
        return f_->insertRow(QStringLiteral("Stock"), v);
    }
    QVariant stock(qint64 lineno, const QString& field)
    {
        return f_->scalar(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Lineno} = ?").arg(field), {lineno});
    }
    // Lists the Barcode of each row the dataset shows under its present filter. The result is
    // sorted, so comparisons do not depend on the order of the list, but expected lists must be
    // written in code point order: AB12, AB123, Q_1, ZZ9. Duplicates are kept.
    static QStringList barcodes(Dataset& ds)
    {
        QStringList out;
        for (int row = 0; row < ds.recordCount(); ++row)
            out << ds.valueAt(row, QStringLiteral("Barcode")).toString();
        out.sort();
        return out;
    }
    // STORVANE_SHOTS names a folder that receives pictures of the windows.
    static void shot(QWidget& w, const QString& name)
    {
        // Without the variable no picture is taken. A picture that cannot be saved, for example
        // because the folder does not exist, marks the test as failed, but QVERIFY returns from
        // this helper alone and the calling test runs on.
        const QString dir = qEnvironmentVariable("STORVANE_SHOTS");
        if (!dir.isEmpty())
            QVERIFY(w.grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }
    // Counts the stock movement rows: a finished pack opening adds two, one out of the main item
    // and one into the sub item, and a refused one adds none. A Connection takes finished SQL, so
    // the names in braces go through expandNames() first, which the fixture's own scalar() does
    // not ask of its callers.
    int flowRows()
    {
        Connection& c = dm().CompanyADO;
        return c.scalar(c.dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Catagory_Flow}"))).toInt();
    }

private slots:
    // Names the backend in the log, so that results from runs on different databases can be told
    // apart.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Items whose names, codes and substitutes hold the characters that the
    // filter language gives a meaning to.
    void init()
    {
        // Each data row starts from a new fixture, so nothing a test stores reaches the next one.
        // The steps depend on each other: the fixture supplies the data module, the rows must
        // exist before Stock is reopened, and the search is built on that data module.
        f_ = std::make_unique<CoreFixture>(backend_);
        // The four items are chosen to tell near misses apart. Codes 1, 12 and 21 contain the
        // digit 1 and 30 does not. Substitute X*Y holds a real star while XAY would match only if
        // the star were a wildcard. AB12 and AB123 have no Qty, so a filter on quantity sees ZZ9
        // with 7 and Q_1 with 2, a total of 9.
        item(QStringLiteral("AB12"), QStringLiteral("O'NEIL BOLT"), 1, {{QStringLiteral("sub1"), QStringLiteral("X*Y")}});
        item(QStringLiteral("AB123"), QStringLiteral("50% OFF NUT"), 12, {{QStringLiteral("sub1"), QStringLiteral("XAY")}});
        item(QStringLiteral("ZZ9"), QStringLiteral("STAR * WASHER"), 21, {{QStringLiteral("Qty"), 7.0}});
        item(QStringLiteral("Q_1"), QStringLiteral("PLAIN \\ PIN"), 30, {{QStringLiteral("Qty"), 2.0}});
        reopen(dm().Stock);
        search_ = std::make_unique<StockSearch>(dm());
        // A handler registered for ShowDocument outlives the test that registered it. Dropping it
        // here as well as in cleanup() means each test starts without one.
        WindowRequests::forget<ShowDocument>();
    }

    void cleanup()
    {
        // Qt Test runs cleanup() after a failed test too, so windows left open by an early return
        // are dealt with here. The handler goes first because openDocument() registers one that
        // refers to its own local variables. The search and the screens go before the fixture,
        // whose data module they use.
        WindowRequests::forget<ShowDocument>();
        search_.reset();
        destroyItemScreens();
        f_.reset();
    }

    // Every search box of both screens, typed into as a user would.
    void searchBoxes_data()
    {
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        // Written in the sorted order that barcodes() returns; it is what an emptied box must
        // bring back.
        const QStringList all{QStringLiteral("AB12"), QStringLiteral("AB123"), QStringLiteral("Q_1"), QStringLiteral("ZZ9")};
        // A text longer than the names in the table, to see that a search with it ends in an empty
        // list and not in an error.
        const QString longText(300, QLatin1Char('x'));
        struct Case {
            const char* tag;
            const char* box;
            QString typed;
            QStringList shown;
        };
        // The tag names the box and the point of the row, and the shown list is what remains after
        // the last key. In the names a quote occurs in O'NEIL BOLT alone, a percent sign in 50%
        // OFF NUT and a star in STAR * WASHER, so one match means the character was taken
        // literally. The underscore finds Q_1 by its second character, so the barcode box matches
        // inside a barcode and not just at its start.
        const Case cases[] = {
            {"file name: quote", "fileName", QStringLiteral("o'neil"), {QStringLiteral("AB12")}},
            {"file name: lone quote", "fileName", QStringLiteral("'"), {QStringLiteral("AB12")}},
            {"file name: star is a star", "fileName", QStringLiteral("*"), {QStringLiteral("ZZ9")}},
            {"file name: percent is a percent", "fileName", QStringLiteral("50%"), {QStringLiteral("AB123")}},
            {"file name: backslash", "fileName", QStringLiteral("\\"), {QStringLiteral("Q_1")}},
            {"file name: double quote", "fileName", QStringLiteral("\""), {}},
            {"file name: long text", "fileName", longText, {}},
            {"file name: emptied", "fileName", QString(), all},
            {"file barcode: prefix", "fileBarcode", QStringLiteral("ab12"), {QStringLiteral("AB12"), QStringLiteral("AB123")}},
            {"file barcode: underscore is itself", "fileBarcode", QStringLiteral("_"), {QStringLiteral("Q_1")}},
            {"file barcode: percent", "fileBarcode", QStringLiteral("%"), {}},
            {"search code", "code", QStringLiteral("1"), {QStringLiteral("AB12"), QStringLiteral("AB123"), QStringLiteral("ZZ9")}},
            {"search code: quote", "code", QStringLiteral("1'"), {}},
            {"search code: blank inside", "code", QStringLiteral("a b"), {}},
            {"search code: an operator", "code", QStringLiteral("1 or 1=1"), {}},
            {"search code: star", "code", QStringLiteral("*"), {}},
            {"search name: quote", "name", QStringLiteral("O'N"), {QStringLiteral("AB12")}},
            {"search name: long text", "name", longText, {}},
            {"search barcode: partial", "barcode", QStringLiteral("AB1"), {QStringLiteral("AB12"), QStringLiteral("AB123")}},
            {"search barcode: quote", "barcode", QStringLiteral("AB'"), {}},
            {"search substitute: star is a star", "substitute", QStringLiteral("x*"), {QStringLiteral("AB12")}},
            {"search substitute: percent", "substitute", QStringLiteral("%"), {}},
        };
        for (const Case& c : cases)
            QTest::newRow(c.tag) << QString::fromLatin1(c.box) << c.typed << c.shown;
    }
    // Types a text one key at a time by calling the method behind the box with each longer prefix,
    // then compares the list left by the last one. Intermediate lists are not compared, but a
    // prefix that raised an error would end the test.
    void searchBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        // Each keystroke filters, so every prefix of the text must work too.
        for (int n = 1; n <= typed.size(); ++n) {
            // For "o'neil" the calls are o, o', o'n and so on, so the filter also has to cope with
            // a text that ends in a quote or a backslash.
            const QString sofar = typed.left(n);
            if (box == QLatin1String("fileName"))
                ItemFile::searchName(dm(), sofar);
            else if (box == QLatin1String("fileBarcode"))
                ItemFile::searchBarcode(dm(), sofar);
            else if (box == QLatin1String("code"))
                search_->itemCodeChanged(sofar);
            else if (box == QLatin1String("name"))
                search_->nameChanged(sofar);
            else if (box == QLatin1String("barcode"))
                search_->barcodeChanged(sofar, true);
            else
                search_->substituteChanged(sofar, true);
        }
        // An empty text gives the loop nothing to do, so the emptied box is passed on here. The
        // one data row with an empty text belongs to the item file's name box, which is why
        // searchName() is called without looking at box.
        if (typed.isEmpty())
            ItemFile::searchName(dm(), QString());
        // The item file's boxes filter the shared Stock dataset, while those of the search filter
        // its own Items. Looking at the wrong one would show all four barcodes whatever was typed.
        QCOMPARE(barcodes(box.startsWith(QLatin1String("file")) ? dm().Stock : search_->Items), shown);
    }

    // Less Qty takes a number or nothing.
    void lessQty_data()
    {
        // With Qty 7 on ZZ9 and 2 on Q_1, below 5 leaves Q_1 and below 8 leaves both. AB12 and
        // AB123 have no quantity and are listed by neither. A text that is not taken must leave
        // the earlier list alone, here ZZ9, instead of emptying it or showing everything.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("taken");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("number") << QStringLiteral("5") << true << QStringList{QStringLiteral("Q_1")};
        QTest::newRow("blanks around") << QStringLiteral(" 8 ") << true << QStringList{QStringLiteral("Q_1"), QStringLiteral("ZZ9")};
        QTest::newRow("operator") << QStringLiteral("1 or 1=1") << false << QStringList{QStringLiteral("ZZ9")};
        QTest::newRow("letters") << QStringLiteral("abc") << false << QStringList{QStringLiteral("ZZ9")};
        QTest::newRow("empty") << QString() << false << QStringList{QStringLiteral("ZZ9")};
    }
    void lessQty()
    {
        QFETCH(QString, typed);
        QFETCH(bool, taken);
        QFETCH(QStringList, shown);
        // Gives a refusal something to preserve: "star" lists ZZ9 alone, which differs from both
        // accepted results, so a filter that was cleared or replaced would show.
        search_->nameChanged(QStringLiteral("star"));  // what the list showed before
        QCOMPARE(search_->lessQty(typed), taken);
        QCOMPARE(barcodes(search_->Items), shown);
    }

    // "Select" hands the item to the screen that asked for it, which writes
    // it into its own document; the search closes unless told to stay open.
    // The item list shows every item afterwards.
    void select_data()
    {
        // One row for each way the search can be opened. The closing caller gets one barcode,
        // because the window is gone before a second pick. The caller that stays open gets two,
        // and the card and the plain enquiry leave the recorded list empty, the card because it
        // takes the item through chooseMainItem() instead.
        QTest::addColumn<int>("caller");  // Caller
        QTest::addColumn<QStringList>("handed");  // barcodes the caller got, at each of two "Select"s
        QTest::addColumn<bool>("mainItem");  // the card item got the chosen item's code
        QTest::addColumn<bool>("closes");
        const QStringList zz9{QStringLiteral("ZZ9")};
        QTest::newRow("point of sale") << int(Caller::Closing) << zz9 << false << true;
        QTest::newRow("item file card") << int(Caller::Card) << QStringList() << true << false;
        QTest::newRow("picker that stays open") << int(Caller::StayingOpen) << (zz9 + zz9) << false << false;
        QTest::newRow("plain enquiry") << int(Caller::Menu) << QStringList() << false << false;
    }
    void select()
    {
        QFETCH(int, caller);
        QFETCH(QStringList, handed);
        QFETCH(bool, mainItem);
        QFETCH(bool, closes);
        // The key of AB12, the item whose card asks for a main item. It is read before any
        // picking, since a pick moves the Stock dataset to another row.
        const qint64 card = f_->scalar(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = 'AB12'")).toLongLong();
        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        QWidget opener;
        QStringList got;
        // The callback writes into the local list got, so it may run only while this function
        // does; the window is closed at the end, which also makes it forget its caller.
        const ItemTaker record = [&](const PickedItem& item) { got << item.barcode; };
        using After = TStock_Search::AfterPick;
        switch (Caller(caller)) {
        case Caller::Menu: w.showFromMainMenu(); break;
        case Caller::Closing: w.pickFor(opener, record); break;
        case Caller::StayingOpen: w.pickFor(opener, record, After::StayOpen); break;
        case Caller::Card:
            // Unlike the recording caller, the card is told just its own key. Which item was
            // chosen comes from the data module's state at the time of the callback, so the search
            // has to put the shared items on the pick before it calls back.
            w.pickFor(opener, [&](const PickedItem&) { ItemFile::chooseMainItem(dm(), card); }, After::StayOpen);
            break;
        }
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // Narrows the list to ZZ9, so the pick does not depend on which row happens to be current.
        // Its code is 21, the number expected in Maib_Code of the card's item.
        w.search().nameChanged(QStringLiteral("washer"));
        w.BitBtn1Click();
        QCOMPARE(w.isVisible(), !closes);
        QVERIFY(!dm().Stock.filtered());
        QCOMPARE(dm().Stock.recordCount(), 4);
        // An empty Maib_Code reads as 0, so the other three callers also prove that they left the
        // card's item alone.
        QCOMPARE(stock(card, QStringLiteral("Maib_Code")).toLongLong(), mainItem ? 21 : 0);
        // The card's item is current after its pick, the chosen item otherwise.
        QCOMPARE(dm().Stock.field(QStringLiteral("Barcode")).asString(), mainItem ? QStringLiteral("AB12") : QStringLiteral("ZZ9"));
        // A second "Select" hands the item again only while the caller's
        // search stays open.
        if (w.isVisible()) {
            QVERIFY(w.search().Items.locate(QStringLiteral("Barcode"), QStringLiteral("ZZ9")));
            w.BitBtn1Click();
        }
        QCOMPARE(got, handed);
        w.close();
    }

    // Delete Item: only an item with nothing in stock, taxed or tax-free;
    // documents that name it do not stop it.
    void deleteItem_data()
    {
        // Half a unit would pass as zero if the quantity were cut to a whole number, and a
        // negative quantity would pass a test for "more than zero". Two empty quantities count as
        // nothing in stock. The tax-free row has a taxed quantity of 0, so looking at Qty alone
        // would delete the item.
        QTest::addColumn<QVariant>("qty");
        QTest::addColumn<QVariant>("qty2");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::addColumn<QString>("message");
        const QString refused = QStringLiteral("Only Zero Qty will be deleted");
        QTest::newRow("nothing in stock") << QVariant(0.0) << QVariant(0.0) << true << true << QString();
        QTest::newRow("never counted") << QVariant() << QVariant() << true << true << QString();
        QTest::newRow("half a unit") << QVariant(0.5) << QVariant(0.0) << true << false << refused;
        QTest::newRow("negative") << QVariant(-1.0) << QVariant(0.0) << true << false << refused;
        QTest::newRow("tax-free stock") << QVariant(0.0) << QVariant(3.0) << true << false << refused;
        QTest::newRow("not confirmed") << QVariant(0.0) << QVariant(0.0) << false << false << QString();
    }
    void deleteItem()
    {
        QFETCH(QVariant, qty);
        QFETCH(QVariant, qty2);
        QFETCH(bool, answer);
        QFETCH(bool, deleted);
        QFETCH(QString, message);
        const qint64 id = item(QStringLiteral("DEL1"), QStringLiteral("OLD ITEM"), 40,
                               {{QStringLiteral("Qty"), qty}, {QStringLiteral("Qty2"), qty2}});
        // A sales line naming DEL1. It must neither stop the delete nor go with it, which the last
        // check confirms by counting one line in both outcomes.
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QStringLiteral("DEL1")}, {QStringLiteral("Qty"), 1.0}});
        reopen(dm().Stock);
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), id));
        // The answer waits for the confirmation question. In the refused rows the question is not
        // reached and the answer stays unused.
        f_->prompter().queueAnswer(answer);

        QCOMPARE(ItemFile::deleteItem(dm(), f_->prompter()), deleted);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Stock} WHERE {Lineno} = ?"), {id}).toInt(), deleted ? 0 : 1);
        QCOMPARE(infos(), message.isEmpty() ? QStringList() : QStringList{message});
        // Shows the order of the steps: the stock check comes before the question. An item with
        // stock gives one information message and no question, while an item without stock gives
        // one question and no message, whichever way it is answered.
        QCOMPARE(confirms().size(), message.isEmpty() ? 1 : 0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial}")).toInt(), 1);
    }

    // Quantity that another workstation posted after the list was read.
    void deleteRechecksTheDatabase()
    {
        const qint64 id = item(QStringLiteral("DEL2"), QStringLiteral("OLD ITEM"), 41, {{QStringLiteral("Qty"), 0.0}});
        reopen(dm().Stock);
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), id));
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 1 WHERE {Lineno} = ?"), {id});
        QVERIFY(!ItemFile::deleteItem(dm(), f_->prompter()));
        QCOMPARE(infos(), QStringList{QStringLiteral("Only Zero Qty will be deleted")});
        QCOMPARE(stock(id, QStringLiteral("Qty2")).toDouble(), 1.0);
    }

    // Another workstation's posting moves the item after every check and
    // just before the delete: the item and its stock stay.
    void deleteRacingAPosting()
    {
        // A second connection to the same database stands in for the other workstation.
        auto other = f_->database().connect();
        const qint64 id = item(QStringLiteral("DEL3"), QStringLiteral("OLD ITEM"), 42, {{QStringLiteral("Qty"), 0.0}});
        reopen(dm().Stock);
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), id));
        // The hook runs once deleteItem() has finished its checks and got its answer, so neither
        // can notice the change. The posting turns Qty from 0 into -2 and finish() completes it
        // before the delete goes on. The quantity therefore has to be tested again as part of the
        // delete itself.
        dm().Stock.onBeforeDelete([&](Dataset&) {
            other->execWrite(other->dialect().expandNames(QStringLiteral("UPDATE {Stock} SET {Qty} = {Qty} - 2 WHERE {Lineno} = ?")),
                             {id})
                .finish();
        });
        f_->prompter().queueAnswer(true);
        QVERIFY(!ItemFile::deleteItem(dm(), f_->prompter()));
        QCOMPARE(infos(), QStringList{QStringLiteral("Only Zero Qty will be deleted")});
        // First the database, then the dataset: the refused item must still exist with the other
        // workstation's quantity, and the list must have been refreshed from it, since the dataset
        // held 0 until then.
        QCOMPARE(stock(id, QStringLiteral("Qty")).toDouble(), -2.0);
        QCOMPARE(dm().Stock.field(QStringLiteral("Qty")).asDouble(), -2.0);  // the list shows it as it now stands
    }

    // Open pack on the card's item (the sub item, 12 to the box).
    void openPack_data()
    {
        // Code 500 is the box, 600 the sub item itself and 999 belongs to no item. A message means
        // a refusal; an empty message with the answer no means the user declined. A whole box is
        // required, so 0.5 is refused like 0, and a pack size of 0 or -12 counts as not defined
        // because it could not add stock.
        QTest::addColumn<QVariant>("mainCode");  // the sub item's Maib_Code
        QTest::addColumn<QVariant>("perBox");
        QTest::addColumn<QVariant>("mainQty");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");   // empty: done
        const QString notDefined = QStringLiteral("Main item code or qty not define");
        const QString noStock = QStringLiteral("There is not qty in stock");
        QTest::newRow("one box") << QVariant(500) << QVariant(12) << QVariant(1.0) << true << QString();
        QTest::newRow("several boxes") << QVariant(500) << QVariant(12) << QVariant(4.0) << true << QString();
        QTest::newRow("no box") << QVariant(500) << QVariant(12) << QVariant(0.0) << true << noStock;
        QTest::newRow("boxes owed") << QVariant(500) << QVariant(12) << QVariant(-2.0) << true << noStock;
        QTest::newRow("half a box") << QVariant(500) << QVariant(12) << QVariant(0.5) << true << noStock;
        QTest::newRow("never counted") << QVariant(500) << QVariant(12) << QVariant() << true << noStock;
        QTest::newRow("main item missing") << QVariant(999) << QVariant(12) << QVariant(5.0) << true << notDefined;
        QTest::newRow("no main item") << QVariant(0) << QVariant(12) << QVariant(5.0) << true << notDefined;
        QTest::newRow("none to the box") << QVariant(500) << QVariant(0) << QVariant(5.0) << true << notDefined;
        QTest::newRow("a negative pack") << QVariant(500) << QVariant(-12) << QVariant(5.0) << true << notDefined;
        QTest::newRow("its own main item") << QVariant(600) << QVariant(12) << QVariant(5.0) << true
                                           << QStringLiteral("The Main item and Sub Item are same");
        QTest::newRow("not confirmed") << QVariant(500) << QVariant(12) << QVariant(5.0) << false << QString();
    }
    void openPack()
    {
        QFETCH(QVariant, mainCode);
        QFETCH(QVariant, perBox);
        QFETCH(QVariant, mainQty);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        // The box carries code 500 and the quantity under test. The sub item starts with 3 units,
        // so a successful opening at 12 to the box must give exactly 15.
        const qint64 box = item(QStringLiteral("BOX"), QStringLiteral("SCREWS BOX"), 500, {{QStringLiteral("Qty"), mainQty}});
        const qint64 sub = item(QStringLiteral("SCREW"), QStringLiteral("SCREW"), 600,
                                {{QStringLiteral("Qty"), 3.0}, {QStringLiteral("Maib_Code"), mainCode},
                                 {QStringLiteral("mainitemqty"), perBox}});
        reopen(dm().Stock);
        // Both names contain "screw", so both rows remain listed. openPack() has to work while
        // this filter is on and find its way back to the sub item afterwards.
        ItemFile::searchName(dm(), QStringLiteral("screw"));  // the card's list is filtered
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), sub));
        f_->prompter().queueAnswer(answer);

        // A refusal and a declined question share the same expectations: result false, both
        // quantities unchanged and no movement rows.
        const bool done = message.isEmpty() && answer;
        QCOMPARE(ItemFile::openPack(dm(), f_->prompter()), done);
        const double before = mainQty.isNull() ? 0 : mainQty.toDouble();
        QCOMPARE(stock(box, QStringLiteral("Qty")).toDouble(), done ? before - 1 : before);
        // Traced for one box: the main item goes from 1 to 0 and the sub item from 3 to 3 + 12 =
        // 15. With four boxes the main item goes to 3 and the sub item is again 15, since one box
        // is opened at a time.
        QCOMPARE(stock(sub, QStringLiteral("Qty")).toDouble(), done ? 15.0 : 3.0);
        QCOMPARE(flowRows(), done ? 2 : 0);
        if (done) {
            QCOMPARE(infos(), QStringList{QStringLiteral("Quantity from main itme has been transfer")});
            QCOMPARE(confirms(), QStringList{QStringLiteral("Are you sure to transfer quantity")});
            // The card is back on the sub item, showing its new quantity.
            QCOMPARE(dm().Stock.field(QStringLiteral("Lineno")).asInteger(), sub);
            QCOMPARE(dm().Stock.field(QStringLiteral("Qty")).asDouble(), 15.0);
            Connection& c = dm().CompanyADO;
            // Finds a movement row by the item's code, which is enough because one opening writes
            // a single row for each of the two items.
            auto flow = [&](const QString& column, qint64 code) {
                return c.scalar(c.dialect().expandNames(QStringLiteral("SELECT {%1} FROM {Catagory_Flow} WHERE {Catagory_id} = ?")
                                                            .arg(column)),
                                {code});
            };
            QCOMPARE(flow(QStringLiteral("Out"), 500).toDouble(), 1.0);
            QCOMPARE(flow(QStringLiteral("Description"), 500).toString(), QStringLiteral("Transfer to sub item"));
            QCOMPARE(flow(QStringLiteral("In"), 600).toDouble(), 12.0);
            QCOMPARE(flow(QStringLiteral("Description"), 600).toString(), QStringLiteral("Transfer from main item "));
            QCOMPARE(flow(QStringLiteral("Date1"), 600).toDate(), QDate::currentDate());
        } else {
            QCOMPARE(infos(), message.isEmpty() ? QStringList() : QStringList{message});
        }
    }

    // A write refused part-way leaves both quantities as they were.
    void openPackAllOrNothing()
    {
        // Two boxes in stock and a sub item without a quantity. Both must read the same
        // afterwards, the sub item as 0 because stock() returns a null for it.
        const qint64 box = item(QStringLiteral("BOX"), QStringLiteral("SCREWS BOX"), 500, {{QStringLiteral("Qty"), 2.0}});
        const qint64 sub = item(QStringLiteral("SCREW"), QStringLiteral("SCREW"), 600,
                                {{QStringLiteral("Maib_Code"), 500}, {QStringLiteral("mainitemqty"), 12}});
        reopen(dm().Stock);
        QVERIFY(dm().Stock.locate(QStringLiteral("Lineno"), sub));
        // Lets the first write through and makes the second fail, so the box has already been
        // reduced when the error comes. The DbError must reach the caller, and the first write
        // must be undone together with the rest.
        dm().VaredizovADO.failNthWrite(2);  // the sub item's increase
        QVERIFY_THROWS_EXCEPTION(DbError, ItemFile::openPack(dm(), f_->prompter()));
        // Zero switches the failing off again before the checks.
        dm().VaredizovADO.failNthWrite(0);
        QCOMPARE(stock(box, QStringLiteral("Qty")).toDouble(), 2.0);
        QCOMPARE(stock(sub, QStringLiteral("Qty")).toDouble(), 0.0);
        QCOMPARE(flowRows(), 0);
    }

    // SN-1 is in stock on AB12 before each row runs. The comparison ignores blanks around the
    // number and the case of its letters, and it covers the numbers of other items too: offering
    // SN-1 for ZZ9 is refused just like offering it for AB12.
    void cardSerial_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("onItem");  // the card's item
        QTest::addColumn<bool>("added");
        QTest::newRow("a new number") << QStringLiteral("SN-2") << QStringLiteral("AB12") << true;
        QTest::newRow("blanks around a new number") << QStringLiteral(" SN-2 ") << QStringLiteral("AB12") << true;
        QTest::newRow("in stock on this item") << QStringLiteral("SN-1") << QStringLiteral("AB12") << false;
        QTest::newRow("in stock on another item") << QStringLiteral("SN-1") << QStringLiteral("ZZ9") << false;
        QTest::newRow("in stock, other letter case") << QStringLiteral("sn-1") << QStringLiteral("AB12") << false;
        QTest::newRow("in stock, with blanks") << QStringLiteral(" SN-1") << QStringLiteral("AB12") << false;
    }

    // One unit, one number: a number already in stock is not taken twice.
    void cardSerial()
    {
        QFETCH(QString, typed);
        QFETCH(QString, onItem);
        QFETCH(bool, added);
        f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QStringLiteral("AB12")},
                                                   {QStringLiteral("ProductId"), QStringLiteral("SN-1")}});
        // addSerial() is given no item, so the new number goes to the one Stock stands on. The
        // item is made current first and the serial dataset is reopened after it, so that it
        // includes the number just inserted.
        QVERIFY(dm().Stock.locate(QStringLiteral("Barcode"), onItem));
        reopen(dm().StockSub);
        QCOMPARE(ItemFile::addSerial(dm(), f_->prompter(), typed), added);
        QCOMPARE(infos(), added ? QStringList() : QStringList{ItemFile::SerialInStock});
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {StockSub}")).toInt(), added ? 2 : 1);
        // The number has to be stored without the blanks around it: " SN-2 " is looked up as
        // "SN-2" and must belong to the card's item.
        if (added)
            QCOMPARE(f_->scalar(QStringLiteral("SELECT {barcode} FROM {StockSub} WHERE {ProductId} = ?"),
                                {typed.trimmed()}).toString(),
                     onItem);
    }

    // "Saved " only for what is stored: a card without an item says so.
    void saveReportsWhatWasStored()
    {
        // The first half has a real item: a changed location must be in the database, not just in
        // the dataset, by the time "Saved " is shown.
        QVERIFY(dm().Stock.locate(QStringLiteral("Barcode"), QStringLiteral("ZZ9")));
        dm().Stock.edit();
        dm().Stock.field(QStringLiteral("location")).setValue(QStringLiteral("SHELF 4"));
        QVERIFY(ItemFile::save(dm(), f_->prompter()));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {location} FROM {Stock} WHERE {Barcode} = 'ZZ9'")).toString(),
                 QStringLiteral("SHELF 4"));
        QCOMPARE(infos(), QStringList{QStringLiteral("Saved ")});

        // An empty item file: the name typed into the card is not an item.
        f_->exec(QStringLiteral("DELETE FROM {Stock}"));
        reopen(dm().Stock);
        // Drops the "Saved " of the first half. Otherwise the check below would find the old
        // message and take it for a new one.
        f_->prompter().clear();
        TItems& w = items();
        w.setPrompter(f_->prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.PageControl1->setCurrentIndex(0);
        QTest::keyClicks(w.DBMemo1, QStringLiteral("NEW BOLT"));
        w.BtnSave->click();
        // Accepts either behaviour, storing a new item or refusing to, as long as "Saved " appears
        // exactly when a row is in the table. Some message must come in both cases, so the user is
        // not left without an answer.
        const int stored = f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Stock}")).toInt();
        QCOMPARE(infos().contains(QStringLiteral("Saved ")), stored > 0);
        QVERIFY(!infos().isEmpty());
        // Cancel comes before Exit because the window refuses to close while the card is being
        // edited.
        w.BtnCancel->click();
        w.BtnExit->click();
    }

    // The workbook read back by another program: its header and one row per
    // item listed.
    void exportWorkbook_data()
    {
        // Of the four items two have stock, so the first row expects 2 lines and the second all 4.
        // Cost adds two columns after Qty, which moves Sales Price and Location; the checks by
        // column number in exportWorkbook() rest on this order.
        QTest::addColumn<bool>("allItems");
        QTest::addColumn<bool>("withCost");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QStringList>("header");
        const QStringList cost{QStringLiteral("Item Code"), QStringLiteral("Item Name"), QStringLiteral("Qty"),
                               QStringLiteral("Cost Price"), QStringLiteral("Total Cost"), QStringLiteral("Sales Price"),
                               QStringLiteral("Location")};
        const QStringList noCost{QStringLiteral("Item Code"), QStringLiteral("Item Name"), QStringLiteral("Qty"),
                                 QStringLiteral("Sales Price"), QStringLiteral("Location")};
        QTest::newRow("in stock, with cost") << false << true << 2 << cost;
        QTest::newRow("every item, without cost") << true << false << 4 << noCost;
    }
    void exportWorkbook()
    {
        QFETCH(bool, allItems);
        QFETCH(bool, withCost);
        QFETCH(int, rows);
        QFETCH(QStringList, header);
        // Gives each item a cost of 2.5 and replaces an empty Qty by 0. For ZZ9 the total cost is
        // then 7 x 2.5 = 17.5.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = 2.5, {Qty} = COALESCE({Qty}, 0)"));
        reopen(dm().Stock);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Stock.xlsx"));
        ItemFile::exportWorkbook(dm(), path, allItems, withCost);

        QProcess py;
        // The workbook is opened by openpyxl rather than by the program's own code, so a file that
        // just this program could read would fail. The machine needs /usr/bin/python3 with that
        // module. The script prints one JSON object with the first row as header and the others as
        // data.
        py.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import json, sys, openpyxl\n"
                                 "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
                                 "rows = [list(r) for r in ws.iter_rows(values_only=True)]\n"
                                 "print(json.dumps({'header': rows[0], 'rows': rows[1:]}))\n"),
                  path});
        // Also fails when the interpreter could not be started, because there is then nothing to
        // wait for. An error inside the script is caught by the exit code on the next line, with
        // the script's own output as the message.
        QVERIFY(py.waitForFinished(30000));
        QVERIFY2(py.exitCode() == 0, py.readAllStandardError().constData());
        const QJsonObject book = QJsonDocument::fromJson(py.readAllStandardOutput()).object();
        QStringList gotHeader;
        for (const QJsonValue& v : book[QStringLiteral("header")].toArray())
            gotHeader << v.toString();
        QCOMPARE(gotHeader, header);
        const QJsonArray data = book[QStringLiteral("rows")].toArray();
        QCOMPARE(data.size(), rows);
        if (withCost) {
            // ZZ9: 7 in stock at 2.5, kept as numbers.
            bool seen = false;
            // Looks for ZZ9 by its code instead of relying on the row order; seen makes the test
            // fail if the item is missing, as the loop alone would pass without comparing
            // anything.
            for (const QJsonValue& r : data) {
                const QJsonArray row = r.toArray();
                if (row[0].toString() != QLatin1String("ZZ9"))
                    continue;
                seen = true;
                QCOMPARE(row[2].toDouble(), 7.0);
                QCOMPARE(row[4].toDouble(), 17.5);
            }
            QVERIFY(seen);
        }
        // The item list keeps the export's filter until the screen closes.
        QCOMPARE(dm().Stock.recordCount(), rows);
    }

    // The printed lists select their rows by the screen's choices and render.
    void printedLists_data()
    {
        // Each filter comes from the same ItemFile functions that build it for the screens, so the
        // row tests the text of the filter together with the rows it selects. "Category below 5"
        // keeps Q_1 with 2 and drops ZZ9 with 7, though both are in category 3. The order column
        // also decides in printedLists() which list is printed.
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("in stock") << ItemFile::printFilter(false, QString()) << QStringLiteral("Arabic_Name")
                                  << QStringList{QStringLiteral("Q_1"), QStringLiteral("ZZ9")};
        QTest::newRow("in stock, quoted name") << ItemFile::printFilter(false, QStringLiteral("'n")) << QStringLiteral("Arabic_Name")
                                               << QStringList{QStringLiteral("AB12")};
        QTest::newRow("tax-free stock") << ItemFile::printFilter(true, QString()) << QStringLiteral("Arabic_Name")
                                        << QStringList{QStringLiteral("AB123")};
        QTest::newRow("category below 5") << ItemFile::catagoryFilter(true, 3, true, false, 5) << QStringLiteral("Main_Catagory_id")
                                          << QStringList{QStringLiteral("Q_1")};
        QTest::newRow("every category") << ItemFile::catagoryFilter(false, 3, false, false, 0) << QStringLiteral("Main_Catagory_id")
                                        << QStringList{QStringLiteral("AB12"), QStringLiteral("AB123"), QStringLiteral("Q_1"), QStringLiteral("ZZ9")};
        QTest::newRow("manufacturer, short, none chosen") << ItemFile::manufacturerFilter(false, 0, true) << QStringLiteral("menufacturer_id")
                                                          << QStringList{QStringLiteral("Q_1"), QStringLiteral("ZZ9")};
        QTest::newRow("manufacturer, details") << ItemFile::manufacturerFilter(true, 9, false) << QStringLiteral("menufacturer_id")
                                               << QStringList{QStringLiteral("ZZ9")};
    }
    void printedLists()
    {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        QFETCH(QStringList, rows);
        // Puts known values in place of empty quantities before the special cases are set: AB123
        // gets tax-free stock, Q_1 and ZZ9 category 3 and a cost, and ZZ9 alone manufacturer 9.
        // The filters name these same numbers.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0), {Qty2} = 0"));
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 4 WHERE {Barcode} = 'AB123'"));
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Main_Catagory_id} = 3, {Unit_Prince} = 2 WHERE {Barcode} IN ('Q_1', 'ZZ9')"));
        f_->exec(QStringLiteral("UPDATE {Stock} SET {menufacturer_id} = 9 WHERE {Barcode} = 'ZZ9'"));
        // AB12 has no stock of its own, so the filter for items in stock would drop it. For this
        // row it gets one unit, and the quote in the name is then what the result depends on.
        if (QTest::currentDataTag() == QLatin1String("in stock, quoted name"))
            f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = 1 WHERE {Barcode} = 'AB12'"));
        ItemLists lists(dm());
        QTemporaryDir temporary;
        const QString shots = qEnvironmentVariable("STORVANE_SHOTS");
        // The PDF files go into the temporary folder, which is removed at the end. If a picture
        // folder is named, the "every category" row writes there instead; a single row does so
        // because the file names are the same for all rows and would overwrite each other.
        QDir dir(shots.isEmpty() || QTest::currentDataTag() != QLatin1String("every category") ? temporary.path() : shots);
        const bool byCatagory = order == u"Main_Catagory_id";
        const bool byMaker = order == u"menufacturer_id";
        // The report is rendered to a file before its rows are compared, so an error while drawing
        // fails the test as well.
        savePdf(byCatagory ? lists.catagoryList(filter, true)
                : byMaker  ? lists.manufacturerList(filter, true, true)
                           : lists.stockList(filter, false, true),
                dir.filePath(QStringLiteral("list.pdf")));
        // After printing, the list's own dataset still holds the rows it selected, which is what
        // makes this comparison possible. It has to come before the next two reports, which fill
        // the dataset again.
        QCOMPARE(barcodes(lists.items), rows);
        savePdf(lists.priceList(filter, order, {}), dir.filePath(QStringLiteral("prices.pdf")));
        savePdf(lists.catagoryTotals(true), dir.filePath(QStringLiteral("totals.pdf")));
        // The category totals were printed last. They select from the whole item table, so the
        // dataset now shows four items whatever filter the row had used before.
        QCOMPARE(lists.items.recordCount(), 4);
    }

    // Names the list to print and the texts that must or must not be found in its PDF. The
    // comparison looks for text anywhere in the output, so a short entry such as "10" may match
    // inside a longer number; the distinctive sums and captions carry the check.
    void printedListPages_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<bool>("withCost");
        QTest::addColumn<QStringList>("shown");   // captions and values on the page
        QTest::addColumn<QStringList>("hidden");  // and what must not be there
        // ZZ9: 7 + 3 tax-free at cost 2, sold at 5, bought 10 days ago; Q_1: 2 at cost 2.
        QTest::newRow("stock list") << "stock" << true
            << QStringList{"Stock Report", "S/No", "Barcode", "Item Name", "Qty", "Cost Price", "Total", "P-Days", "S-Days",
                           "ZZ9", "STAR * WASHER", "20.00", "24.00", "10", "Page 1 of 1"}
            << QStringList{"Qty 2"};
        // Without the cost right neither the caption nor an amount may be left: 20.00 is the cost
        // value of ZZ9, 10 units at 2.
        QTest::newRow("stock list without cost") << "stock" << false
            << QStringList{"Stock Report", "P-Days"} << QStringList{"Cost Price", "20.00"};
        QTest::newRow("tax-free stock list") << "stockNT" << true
            << QStringList{"Qty 2", "T-Qty", "ZZ9", "10"} << QStringList{"P-Days", "Cost Price"};
        // The 24 is the cost of both items with tax-free stock included: (7 + 3) x 2 for ZZ9 and 2
        // x 2 for Q_1.
        QTest::newRow("by category") << "catagory" << true
            << QStringList{"Stock Report by Catagory", "Part No.", "Qty 2", "T-Qty", "C-Price", "Location", "TOOLS", "24"}
            << QStringList{};
        // Totals take the taxed quantity alone, 7 + 2 = 9 units: 9 x 2 = 18 at cost and 9 x 5 = 45
        // at the sale price. Counting the 3 tax-free units would give 24 and 60. Single items must
        // not appear.
        QTest::newRow("category totals") << "totals" << true
            << QStringList{"Rep All Catagories - Total", "MAIN BRANCH", "Code", "Catagory Name", "Cost", "Sale Price",
                           "W -Sale Price", "TOOLS", "18", "45"}
            << QStringList{"ZZ9", "STAR * WASHER"};
        // The value is 7 x 2 = 14.00, again without the tax-free units.
        QTest::newRow("by manufacturer") << "maker" << true
            << QStringList{"Store Report By Menufacturer", "Item Code", "S Price", "WS Price", "Catagory", "ACME", "14.00"}
            << QStringList{};
        QTest::newRow("by manufacturer, short") << "makerShort" << true
            << QStringList{"Stock Report by Menufacturer", "ACME WORKS", "14.00", "Page 1/1"} << QStringList{"WS Price"};
        QTest::newRow("report with pictures") << "pictures" << true
            << QStringList{"Item Code", "Price", "Picture", "STAR * WASHER", "5.00", "PLAIN \\ PIN"} << QStringList{"O'NEIL BOLT"};
        // In stock only, the longest unbought first: 7 x 2 and 2 x 2 at cost.
        QTest::newRow("stock aging") << "aging" << true
            << QStringList{"Stock Aging Reports", "SHOP STREET 1", "Code", "Item Name", "P-Date", "S-Date", "Days", "Value",
                           "ZZ9", "STAR * WASHER", "14.00", "4.00", "18.00", "Page 1"}
            << QStringList{"O'NEIL BOLT", "50% OFF NUT"};
        // Two serials of ZZ9 and one of Q_1: per item and whole sums.
        QTest::newRow("serial stock") << "serials" << true
            << QStringList{"Stock Report Serial/IMEI", "S/No", "Serial #", "Supplier Name", "Pur Date", "Cost Price",
                           "STAR * WASHER", "PLAIN \\ PIN", "SN-1", "SN-3", "ACME SUPPLY", "5.00", "2.00", "7.00"}
            << QStringList{"O'NEIL BOLT"};
        QTest::newRow("price list") << "prices" << true
            << QStringList{"Price List", "Part No", "Retial Price", "Wholesale Price", "Quantity", "TOOLS", "ACME"}
            << QStringList{};
    }

    // Each printed list of the item file, its columns and sums read back
    // from the PDF.
    void printedListPages()
    {
        QFETCH(QString, list);
        QFETCH(bool, withCost);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        // The manufacturer's name is ACME WORKS in its own table, while the item row below carries
        // ACME. The short list expects the full name, so it shows whether the name was taken from
        // the manufacturer. The generated key is used both for the item and in the filter.
        const qint64 maker = f_->insertRow(QStringLiteral("Menufacturer"), {{QStringLiteral("menufacturername"), QStringLiteral("ACME WORKS")}});
        f_->setCompany({{QStringLiteral("branchname"), QStringLiteral("MAIN BRANCH")}});
        // Sets the base values first, because the next statement gives ZZ9 alone 3 tax-free units.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0), {Qty2} = 0"));
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Qty2} = 3, {Unit_Prince} = 2, {Sales_Price} = 5, {wholesaleprice} = 4, "
                                "{Main_Catagory_id} = 3, {Main_Catagory_name} = 'TOOLS', {menufacturer_id} = ?, "
                                "{menufacturer_name} = 'ACME', {Lastpurchasedate} = ? WHERE {Barcode} = 'ZZ9'"),
                 {maker, QDateTime(QDate::currentDate().addDays(-10), QTime(0, 0))});
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = 2, {Sales_Price} = 5, {wholesaleprice} = 4, "
                                "{Main_Catagory_id} = 3, {Main_Catagory_name} = 'TOOLS' WHERE {Barcode} = 'Q_1'"));
        // Built once and used by whichever branch the row selects. The branches that need further
        // rows, such as pictures and serials, insert them before they ask for their report.
        ItemLists lists(dm());
        const QString inStock = ItemFile::printFilter(false, QString());
        Report r;
        if (list == u"stock")
            r = lists.stockList(inStock, false, withCost);
        else if (list == u"stockNT")
            r = lists.stockList(ItemFile::printFilter(true, QString()), true, withCost);
        else if (list == u"catagory")
            r = lists.catagoryList(ItemFile::catagoryFilter(true, 3, false, false, 0), withCost);
        else if (list == u"totals")
            r = lists.catagoryTotals(withCost);
        else if (list == u"maker")
            r = lists.manufacturerList(ItemFile::manufacturerFilter(true, maker, false), true, withCost);
        else if (list == u"pictures") {
            // The category list stands on category 3.
            const qint64 cat = f_->insertRow(QStringLiteral("Main_Catagory"), {{QStringLiteral("Name_Arabic"), QStringLiteral("TOOLS")}});
            // The category's key is given out by the database, so the two items are moved from
            // category 3 to that key. catagoryPictures() takes no filter: its rows depend on the
            // category CatagoryT stands on, which is why the category is located first and Stock2
            // is reopened after it.
            f_->exec(QStringLiteral("UPDATE {Stock} SET {Main_Catagory_id} = ? WHERE {Barcode} IN ('ZZ9', 'Q_1')"), {cat});
            reopen(dm().CatagoryT);
            QVERIFY(dm().CatagoryT.locate(QStringLiteral("Main_Catagory_Id"), cat));
            reopen(dm().Stock2);
            r = lists.catagoryPictures();
        } else if (list == u"aging") {
            f_->setCompany({{QStringLiteral("address1"), QStringLiteral("SHOP STREET 1")}});
            r = lists.stockAging();
        } else if (list == u"serials") {
            // Serials of ZZ9 cost 2 and 3, a sum of 5.00, and that of Q_1 costs 2.00, so the whole
            // list comes to 7.00. These three sums are what the data row expects.
            for (const auto& [barcode, name, serial, cost] :
                 {std::tuple{"ZZ9", "STAR * WASHER", "SN-1", 2.0}, {"ZZ9", "STAR * WASHER", "SN-2", 3.0},
                  {"Q_1", "PLAIN \\ PIN", "SN-3", 2.0}})
                f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), QString::fromLatin1(barcode)},
                                                           {QStringLiteral("ItemName"), QString::fromLatin1(name)},
                                                           {QStringLiteral("ProductId"), QString::fromLatin1(serial)},
                                                           {QStringLiteral("CostPrice"), cost},
                                                           {QStringLiteral("SupplierName"), QStringLiteral("ACME SUPPLY")}});
            r = lists.serialStock();
        } else if (list == u"makerShort")
            r = lists.manufacturerList(ItemFile::manufacturerFilter(true, maker, true), false, withCost);
        else
            r = lists.priceList(ItemFile::priceListFilter(3), QStringLiteral("Main_Catagory_id"), {});
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("list.pdf"));
        savePdf(r, pdf);
        const QString text = pdfText(pdf);
        // A failed check prints the whole extracted text, so the missing caption can be compared
        // with what the page really holds.
        for (const QString& t : std::as_const(shown))
            QVERIFY2(text.contains(t), qPrintable(t + QStringLiteral(" missing:\n") + text));
        for (const QString& t : std::as_const(hidden))
            QVERIFY2(!text.contains(t), qPrintable(t + QStringLiteral(" shown:\n") + text));
    }

    // On a table longer than a slice the search runs on after the key: the
    // shared items stay as another screen left them, the histories follow
    // the typed barcode once its search is done, and "Select" taken midway
    // hands the whole search's first item and puts the shared items on it.
    void searchReadInSlices_data()
    {
        // The wanted rows are the last ten of a table of about 6000, far beyond the first slice,
        // so a search cannot have found them when the key returns. "Picked midway" rows go
        // straight to "Select"; the waited rows let the search end first. The names are stored as
        // "Late kettle", so the typed text also differs in letter case.
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("waited");  // the search ran to its end before "Select"
        QTest::addColumn<QString>("first");
        QTest::addColumn<int>("sales");  // the sales history once done; -1: not followed
        QTest::newRow("name, picked midway") << "name" << "late kettle" << false << "L5991" << -1;
        QTest::newRow("name, waited") << "name" << "kettle 5993" << true << "L5993" << -1;
        QTest::newRow("barcode, histories follow") << "barcode" << "L5995" << true << "L5995" << 1;
        QTest::newRow("barcode, picked midway") << "barcode" << "L5995" << false << "L5995" << -1;
        QTest::newRow("code") << "code" << "5992" << false << "L5992" << -1;
    }
    void searchReadInSlices()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(bool, waited);
        QFETCH(QString, first);
        QFETCH(int, sales);
        Connection& c = dm().VaredizovADO;
        // Creates the rows in one statement, as 6000 single inserts would be slow. Row i has
        // barcode L followed by i and code i; from 5991 on its name is "Late kettle", before that
        // "Filler". The first match for "late kettle" is therefore L5991.
        c.execWrite(c.dialect().expandNames(QStringLiteral(
            "INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sub_Catagory_id}) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL "
            "SELECT i + 1 FROM n WHERE i < 6000) SELECT 'L' || i, CASE WHEN i > 5990 THEN 'Late kettle ' || i "
            "ELSE 'Filler ' || i END, i FROM n")));
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QStringLiteral("L5995")}, {QStringLiteral("Qty"), 1.0}});
        // Another screen's item list, filtered and on an item.
        reopen(dm().Stock);
        // Leaves the shared Stock dataset filtered on "nut" and standing on AB123, the state that
        // the search must not disturb until something is picked.
        ItemFile::searchName(dm(), QStringLiteral("nut"));
        QCOMPARE(dm().Stock.field(QStringLiteral("Barcode")).asString(), QStringLiteral("AB123"));

        search_->openFromMenu();
        search_->show();
        if (box == QLatin1String("name"))
            search_->nameChanged(typed);
        else if (box == QLatin1String("code"))
            search_->itemCodeChanged(typed);
        else
            search_->barcodeChanged(typed, true);
        // Confirms that the table really is longer than one slice. If the search were already
        // finished here, the checks for a pick taken midway would prove nothing. The sales history
        // has to be empty until the search has ended.
        QVERIFY(search_->itemSearch.running());
        QCOMPARE(search_->SalesList.recordCount(), 0);
        if (waited) {
            // Waits for the remaining slices. Afterwards the list stands on the first match, and
            // for the barcode box the history has followed it: L5995 has one sales line.
            QVERIFY(SearchWait::done(search_->itemSearch));
            QCOMPARE(search_->Items.field(QStringLiteral("Barcode")).asString(), first);
            if (sales >= 0)
                QCOMPARE(search_->SalesList.recordCount(), sales);
        }
        QCOMPARE(dm().Stock.filter(), FilterText::contains(QStringLiteral("Arabic_Name"), QStringLiteral("nut")));
        QCOMPARE(dm().Stock.field(QStringLiteral("Barcode")).asString(), QStringLiteral("AB123"));

        // If the search is still running, select() has to bring it to its end before answering,
        // since the first match may lie in a part not read yet. After it the shared items and the
        // search's own list are both without a filter and on the chosen item.
        const std::optional<PickedItem> picked = search_->select();
        QVERIFY(!search_->itemSearch.running());
        QVERIFY(picked);
        QCOMPARE(picked->barcode, first);
        QVERIFY(!dm().Stock.filtered());
        QCOMPARE(dm().Stock.field(QStringLiteral("Barcode")).asString(), first);
        QVERIFY(!search_->Items.filtered());
        QCOMPARE(search_->Items.field(QStringLiteral("Barcode")).asString(), first);
    }

    // Opening the enquiry reads each history list with its filter already
    // set: a list read whole first costs a shop the newest of all its lines.
    void historiesNeverReadWhole_data()
    {
        // Two ways to the same state: the menu entry followed by showing the window, and showing a
        // window that had been opened before. The second must not fall back on a read without a
        // filter either.
        QTest::addColumn<bool>("fromMenu");
        QTest::newRow("menu entry, then shown") << true;
        QTest::newRow("shown again") << false;
    }
    void historiesNeverReadWhole()
    {
        QFETCH(bool, fromMenu);
        // ZZ1 and ZZ2 belong to no item in the table. Their lines would be noticed if a list were
        // read whole, since the first item AB12 has a single sales line and no purchase.
        for (const char* b : {"AB12", "ZZ1", "ZZ2"})
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QString::fromLatin1(b)}, {QStringLiteral("Qty"), 1.0}});
        f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("barcode"), QStringLiteral("ZZ1")}, {QStringLiteral("Qty"), 5.0}});
        // For "shown again" the first opening happens before anything is watched, so just the
        // second showing is judged.
        if (!fromMenu) {
            search_->openFromMenu();
            search_->show();
        }
        QStringList wholeReads;
        std::vector<QMetaObject::Connection> watched;
        for (Dataset* ds : {&search_->SalesList, &search_->Purlist, &search_->PurRet, &search_->SalesRet,
                            &search_->PurListNT, &search_->SalesListNT, &search_->Orderslist})
            watched.push_back(connect(ds, &Dataset::reset, this, [ds, &wholeReads] {
                if (ds->isActive() && (!ds->filtered() || ds->filter().trimmed().isEmpty()))
                    wholeReads << ds->name();
            }));
        if (fromMenu)
            search_->openFromMenu();
        search_->show();
        // The watchers write into a local list and the search lives on until cleanup(). They are
        // therefore removed before the first check that could leave this function.
        for (const QMetaObject::Connection& w : watched)
            disconnect(w);
        QCOMPARE(wholeReads, QStringList());
        // The first item's lines, and nothing else.
        QCOMPARE(search_->Items.field(QStringLiteral("Barcode")).asString(), QStringLiteral("AB12"));
        QCOMPARE(search_->SalesList.recordCount(), 1);
        QCOMPARE(search_->Purlist.recordCount(), 0);
    }

    // Every history shows the lines whose barcode contains the item's, letter
    // case ignored, whatever the barcode holds; the server reads them
    // through its trigram index, or the table for a barcode too short for one.
    void historiesHoldTheLinesContainingTheBarcode_data()
    {
        // The shown column is compared with a sorted list, and the sort puts capitals before small
        // letters: R_1% comes before r_1%9, and 170 before 7. A barcode occurring on two lines is
        // expected twice. For R_1% the line RX1% would match if the underscore were a wildcard,
        // and R_1 if the percent sign were one.
        QTest::addColumn<QString>("item");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("held by some lines") << "LM770" << QStringList{"LM770", "ZZ9", "LM770"} << QStringList{"LM770", "LM770"};
        QTest::newRow("held by none") << "NONE5" << QStringList{"LM770", "ZZ9"} << QStringList{};
        QTest::newRow("a part of another") << "B12" << QStringList{"B12", "AB123", "B1", "12"} << QStringList{"AB123", "B12"};
        QTest::newRow("letters in another case") << "ab7k" << QStringList{"AB7K", "xAb7Kx", "ab7"} << QStringList{"AB7K", "xAb7Kx"};
        QTest::newRow("one character") << "7" << QStringList{"7", "170", "8"} << QStringList{"170", "7"};
        QTest::newRow("a wildcard of the pattern") << "R_1%" << QStringList{"R_1%", "RX1%", "r_1%9", "R_1"} << QStringList{"R_1%", "r_1%9"};
        QTest::newRow("a quote and a backslash") << "O'1\\" << QStringList{"O'1\\", "O1", "O'1"} << QStringList{"O'1\\"};
    }
    void historiesHoldTheLinesContainingTheBarcode()
    {
        QFETCH(QString, item);
        QFETCH(QStringList, lines);
        QFETCH(QStringList, shown);
        // The first item in key order is the one the enquiry shows.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Barcode} = ? WHERE {Barcode} = 'AB12'"), {item});
        // Pairs each history with the table it reads. All six get the same lines and must show the
        // same result. Open orders are left out, as they go by another rule that
        // openOrdersOfTheItem() tests.
        const std::vector<std::pair<Dataset*, const char*>> histories{
            {&search_->SalesList, "Sales_Detial"},          {&search_->Purlist, "Purchase_Detial"},
            {&search_->PurRet, "Purchase_Detial_Return"},   {&search_->SalesRet, "Sales_Detial_Return"},
            {&search_->PurListNT, "Purchase_DetialNT"},     {&search_->SalesListNT, "Sales_DetialNT"}};
        for (const auto& [list, table] : histories)
            for (const QString& barcode : lines)
                f_->insertRow(QString::fromLatin1(table), {{QStringLiteral("barcode"), barcode}, {QStringLiteral("Qty"), 1.0}});
        // Opening and showing puts the search on its first item, the one just renamed, and the
        // histories fill for it without a click. The next check makes sure of that item, since the
        // wrong one would make the line lists meaningless.
        search_->openFromMenu();
        search_->show();
        QCOMPARE(search_->Items.field(QStringLiteral("Barcode")).asString(), item);
        for (const auto& [list, table] : histories) {
            QStringList found;
            for (int row = 0; row < list->recordCount(); ++row)
                found << list->valueAt(row, QStringLiteral("barcode")).toString();
            found.sort();
            // Names the table in the message, because six histories run through the same loop and
            // the data tag does not tell which one failed.
            QVERIFY2(found == shown, qPrintable(QString::fromLatin1(table) + QStringLiteral(": ") + found.join(QLatin1Char(' '))));
        }
    }

    // A server plans the histories' read for each barcode: a plan kept for
    // every barcode after a few reads would read a trigram index where the
    // table costs less (a barcode of one or two characters, or one most
    // lines hold).
    void historiesArePlannedForEachBarcode()
    {
        if (backend_ != u"postgres")
            QSKIP("only a server keeps one plan for every value");
        // With AB12 current the history holds AB12 and AB123 but not ZZ9, hence the two lines
        // expected below.
        for (const char* b : {"AB12", "AB123", "ZZ9"})
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QString::fromLatin1(b)}, {QStringLiteral("Qty"), 1.0}});
        search_->openFromMenu();
        // In its default mode PostgreSQL plans a prepared statement for its values five times and
        // may then settle on one general plan. Eight rounds with two reads each go well past that
        // point: 8 x 2 = 16, the least number of custom plans accepted below.
        for (int i = 0; i < 8; ++i) {
            search_->show();
            search_->refresh();
        }
        QCOMPARE(search_->SalesList.recordCount(), 2);
        Connection& c = dm().VaredizovADO;
        // The view lists the prepared statements of the session that asks, so the question must go
        // over the same connection that the histories are read through. Its two counters say how
        // often a statement was planned for its values and how often the general plan was used;
        // the sum covers each history statement on the sales lines.
        const auto plans = [&](const char* kind) {
            return c.scalar(QStringLiteral("SELECT COALESCE(SUM(%1), 0) FROM pg_prepared_statements "
                                           "WHERE statement ILIKE '%sales_detial%' AND statement ILIKE '% like %'")
                                .arg(QLatin1String(kind)))
                .toInt();
        };
        const int custom = plans("custom_plans");
        const int generic = plans("generic_plans");
        QVERIFY2(custom >= 16 && generic == 0, qPrintable(QStringLiteral("%1 custom, %2 generic").arg(custom).arg(generic)));
        // The whole session's statements stay planned for their values.
        QCOMPARE(c.scalar(QStringLiteral("SHOW plan_cache_mode")).toString(), QStringLiteral("force_custom_plan"));
    }

    // Each history line shows whether its invoice is posted: the invoices of
    // the lines shown are read together, not one statement per line painted.
    void historyLinesShowTheirInvoicesPostedFlag()
    {
        // Holds the flag each line must show, by the key of the line, because the history may list
        // the lines in another order than they were inserted.
        QMap<qint64, QVariant> posted;  // by line
        for (int i = 0; i < 30; ++i) {
            // Goes through the three states in turn: empty for 0, 3, 6, posted for 1, 4, 7 and not
            // posted for 2, 5, 8. Empty and 0 are different and are compared separately below.
            const QVariant flag = i % 3 == 0 ? QVariant() : QVariant(i % 3 == 1 ? 1 : 0);
            const qint64 invoice = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Save1"), flag}});
            // A line of an invoice gone shows no flag.
            const qint64 link = i == 29 ? invoice + 1000 : invoice;
            const qint64 line = f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QStringLiteral("AB12")},
                                                                               {QStringLiteral("Sales_Main_Id"), link},
                                                                               {QStringLiteral("Qty"), 1.0}});
            posted.insert(line, i == 29 ? QVariant() : flag);
        }
        search_->openFromMenu();
        search_->show();
        QVERIFY(search_->Items.locate(QStringLiteral("Barcode"), QStringLiteral("AB12")));
        search_->itemClicked();
        Dataset& lines = search_->SalesList;
        QCOMPARE(lines.recordCount(), 30);
        // Counted after the list is loaded, so that just the statements caused by reading the
        // flags are measured. One read per line would make about 30, and two are allowed for all
        // of them.
        const qint64 before = dm().VaredizovADO.counts().statements;
        for (int row = 0; row < lines.recordCount(); ++row) {
            const QVariant expected = posted.value(lines.valueAt(row, QStringLiteral("Sales_id")).toLongLong());
            const QVariant shown = lines.valueAt(row, QStringLiteral("Save1"));
            QCOMPARE(shown.isNull(), expected.isNull());
            if (!expected.isNull())
                QCOMPARE(shown.toInt(), expected.toInt());
        }
        QVERIFY2(dm().VaredizovADO.counts().statements - before <= 2,
                 qPrintable(QString::number(dm().VaredizovADO.counts().statements - before)));
    }

    // The histories follow a typed barcode only once the first item listed
    // has it as its whole barcode; a click shows that item's lines alone.
    void historiesFollowTheItem()
    {
        // Two sales lines for AB12 and one for AB123, and a purchase for AB123 alone. Matching by
        // contained text gives 3 and 1, matching the whole barcode gives 2 and 0, so the counts
        // below tell the two rules apart.
        for (const char* b : {"AB12", "AB123", "AB12"})
            f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QString::fromLatin1(b)}, {QStringLiteral("Qty"), 1.0}});
        f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("barcode"), QStringLiteral("AB123")}, {QStringLiteral("Qty"), 5.0}});
        search_->openFromMenu();
        QCOMPARE(search_->SalesList.recordCount(), 0);

        search_->barcodeChanged(QStringLiteral("AB"), true);
        QCOMPARE(search_->SalesList.recordCount(), 0);  // first listed is AB12, not "AB"
        search_->barcodeChanged(QStringLiteral("AB12"), true);
        QCOMPARE(barcodes(search_->Items), (QStringList{QStringLiteral("AB12"), QStringLiteral("AB123")}));
        QCOMPARE(search_->SalesList.recordCount(), 3);  // the lines whose barcode holds the text
        QCOMPARE(search_->Purlist.recordCount(), 1);

        QVERIFY(search_->Items.locate(QStringLiteral("Barcode"), QStringLiteral("AB12")));
        // The click narrows the histories from lines that contain AB12 to lines that are exactly
        // AB12: the sales line of AB123 goes, and the purchase list becomes empty.
        search_->itemClicked();
        QCOMPARE(search_->SalesList.recordCount(), 2);
        QCOMPARE(search_->Purlist.recordCount(), 0);

        // A barcode that no item has must empty the histories as well, or the lines of the
        // previous item would stay beside an empty list. Clearing the box brings back all four
        // items.
        search_->barcodeEnter(QStringLiteral("NOPE"));
        QCOMPARE(search_->Items.recordCount(), 0);
        QCOMPARE(search_->SalesList.recordCount(), 0);
        search_->barcodeChanged(QString(), true);
        QCOMPARE(search_->Items.recordCount(), 4);
    }

    // A quotation line of the item is an open order while it is not
    // invoiced (0, or empty on older rows), whichever way the item is found.
    void openOrdersOfTheItem_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QVariant>("invoiced");
        QTest::addColumn<bool>("listed");
        // Crosses four ways of finding the item with three states of the line, twelve rows in all,
        // each tagged with both.
        for (const char* path : {"barcode typed", "barcode entered", "substitute typed", "item clicked"}) {
            const QString p = QString::fromLatin1(path);
            QTest::addRow("%s, invoiced 0", path) << p << QVariant(0) << true;
            QTest::addRow("%s, invoiced empty", path) << p << QVariant() << true;
            QTest::addRow("%s, invoiced", path) << p << QVariant(1) << false;
        }
    }
    void openOrdersOfTheItem()
    {
        QFETCH(QString, path);
        QFETCH(QVariant, invoiced);
        QFETCH(bool, listed);
        // Gives AB12 a substitute that contains its own barcode, so the same text "AB12" leads to
        // the same item through the substitute box.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {sub1} = 'AB12 ALT' WHERE {Barcode} = 'AB12'"));
        const qint64 quotation = f_->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("Ali")}});
        // The line for AB123 is there to be left out. Its barcode contains AB12, and an open order
        // must belong to the item itself, so the expected count is 1 and not 2.
        for (const char* barcode : {"AB12", "AB123"})
            f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Demand_Main_ID"), quotation},
                                                           {QStringLiteral("Barcode"), QString::fromLatin1(barcode)},
                                                           {QStringLiteral("Qty"), 3.0},
                                                           {QStringLiteral("invoiced"), invoiced}});
        search_->openFromMenu();
        const QString ab12 = QStringLiteral("AB12");
        if (path == QLatin1String("barcode typed")) {
            search_->barcodeChanged(ab12, true);
        } else if (path == QLatin1String("barcode entered")) {
            search_->barcodeEnter(ab12);
        } else if (path == QLatin1String("substitute typed")) {
            search_->substituteChanged(ab12, true);
        } else {
            search_->show();
            QVERIFY(search_->Items.locate(QStringLiteral("Barcode"), ab12));
            search_->itemClicked();
        }
        // All four ways must end on AB12 before the orders are judged. The customer's name checked
        // below is stored in the quotation and not in its line, so it also shows that the line was
        // joined to the right quotation.
        QCOMPARE(search_->Items.field(QStringLiteral("Barcode")).asString(), ab12);
        Dataset& orders = search_->Orderslist;
        QCOMPARE(orders.recordCount(), listed ? 1 : 0);
        if (listed) {
            QCOMPARE(orders.field(QStringLiteral("Barcode")).asString(), ab12);
            QCOMPARE(orders.field(QStringLiteral("Costumer_Name")).asString(), QStringLiteral("Ali"));
        }
    }

    // The quantity on order of the items the search window shows is read
    // for the rows painted together, counts open and unmarked quotation
    // lines of the item in any letter case but not invoiced ones, and leaves
    // the data module's own cursor on the quotation lines where another
    // screen put it.
    void quantityOnOrderWhileTheWindowPaints()
    {
        // More items than the window can paint at once, so some quantities are read while painting
        // and the rest later, in the loop below.
        const int items = 150;
        for (int i = 0; i < items; ++i)
            item(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("PART %1").arg(i), 100 + i,
                 {{QStringLiteral("Qty"), 10.0}});
        const qint64 quotation = f_->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("Ali")}});
        const auto line = [&](const QString& barcode, double qty, const QVariant& invoiced) {
            return f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Demand_Main_ID"), quotation},
                                                                  {QStringLiteral("Barcode"), barcode},
                                                                  {QStringLiteral("Qty"), qty},
                                                                  {QStringLiteral("invoiced"), invoiced}});
        };
        QHash<QString, double> onOrder;
        // Each seventh item, P000, P007 up to P147, gets three lines: 3 open, 2 without a mark and
        // under the barcode in small letters, and 5 already invoiced. What counts is 3 + 2 = 5.
        // The other items must show 0.
        for (int i = 0; i < items; i += 7) {
            const QString barcode = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            line(barcode, 3.0, 0);
            line(barcode.toLower(), 2.0, QVariant());
            line(barcode, 5.0, 1);
            onOrder.insert(barcode, 5.0);
        }
        // Another screen's place on the quotation lines.
        Dataset& shared = dm().Orders_details1;
        const QString theirs = QStringLiteral("Demand_Main_ID = %1").arg(quotation);
        // Sets up the shared dataset as another screen might have left it, with a filter and on
        // its second row. The filter, the position and the key are compared at the end.
        shared.setFilter(theirs);
        shared.setFiltered(true);
        reopen(shared);
        shared.moveTo(2);
        const QVariant theirRow = shared.currentKey();
        QVERIFY(!theirRow.isNull());

        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        QWidget opener;
        w.pickFor(opener, [](const PickedItem&) {}, TStock_Search::AfterPick::StayOpen);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCoreApplication::processEvents();
        // Forces a paint at once, so the values for the visible rows are asked for in the same way
        // as on screen.
        w.DBGrid1->viewport()->repaint();

        Dataset& list = w.search().Items;
        QCOMPARE(list.recordCount(), items + 4);
        // Reads a stored column of each row beforehand. Any statements needed to load the rows are
        // then over and not counted among those for the quantities on order.
        for (int row = 0; row < list.recordCount(); ++row)
            list.valueAt(row, QStringLiteral("Barcode"));
        const qint64 before = dm().VaredizovADO.counts().statements;
        for (int row = 0; row < list.recordCount(); ++row) {
            const QString barcode = list.valueAt(row, QStringLiteral("Barcode")).toString();
            const double expected = onOrder.value(barcode, 0.0);
            // For P007 the order quantity is 5 and the net 10 - 5 = 5. For AB12, which has no Qty,
            // both sides of the net comparison come to 0.
            QCOMPARE(list.valueAt(row, QStringLiteral("QtyOrd")).toDouble(), expected);
            QCOMPARE(list.valueAt(row, QStringLiteral("QtyNet")).toDouble(),
                     list.valueAt(row, QStringLiteral("Qty")).toDouble() - expected);
        }
        // The rows not painted yet: one statement for each hundred or so.
        QVERIFY2(dm().VaredizovADO.counts().statements - before <= 2,
                 qPrintable(QString::number(dm().VaredizovADO.counts().statements - before)));

        QCOMPARE(shared.filter(), theirs);
        QVERIFY(shared.filtered());
        QCOMPARE(shared.recNo(), 2);
        QCOMPARE(shared.currentKey(), theirRow);
        // 22 items have three lines each: (150 + 6) / 7 is 22 in whole numbers, so 66 lines must
        // still be listed.
        QCOMPARE(shared.recordCount(), 3 * ((items + 6) / 7));
        w.close();
    }

    // A history line's document opens only for a user with the right that
    // shows the document's menu entry; the line's invoice is made current.
    void openDocument_data()
    {
        // A granted right must open the document, a missing one must do nothing. The tax-free
        // purchase goes by the same right as the purchase and is run just without it, so the part
        // of openDocument() after the refusal has no case for its header.
        QTest::addColumn<int>("list");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("granted");
        using H = StockSearch::History;
        QTest::newRow("purchase, right") << int(H::Purchase) << QStringLiteral("Purchase") << true;
        QTest::newRow("purchase, no right") << int(H::Purchase) << QStringLiteral("Purchase") << false;
        QTest::newRow("tax-free purchase, no right") << int(H::PurchaseNT) << QStringLiteral("Purchase") << false;
        QTest::newRow("sales, right") << int(H::Sales) << QStringLiteral("Sales") << true;
        QTest::newRow("sales, no right") << int(H::Sales) << QStringLiteral("Sales") << false;
        QTest::newRow("orders, right") << int(H::Orders) << QStringLiteral("Orders") << true;
        QTest::newRow("orders, no right") << int(H::Orders) << QStringLiteral("Orders") << false;
    }
    void openDocument()
    {
        QFETCH(int, list);
        QFETCH(QString, right);
        QFETCH(bool, granted);
        using H = StockSearch::History;
        const H which = H(list);
        // Set before the window is used, so whatever the screen reads of the rights already has
        // the value under test.
        f_->setRight(right, granted);
        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        StockSearch& search = w.search();
        QStringList opened;
        // The purchase screen is not kept on top: it needs the window it is
        // opened from to come up in front of it.
        WindowRequests::answer<ShowDocument>([&](const ShowDocument& r) {
            const QString name = r.window == DocumentWindow::PurchaseInvoice   ? QStringLiteral("purchase")
                                 : r.window == DocumentWindow::TaxFreePurchase ? QStringLiteral("purchaseNT")
                                 : r.window == DocumentWindow::SalesInvoice    ? QStringLiteral("sales")
                                 : r.window == DocumentWindow::CounterSale     ? QStringLiteral("counter")
                                 : r.window == DocumentWindow::Quotation       ? QStringLiteral("orders")
                                                                               : QStringLiteral("other");
            // Notes the kind of window requested instead of opening it. A request that does not
            // name the search window as its opener gets a suffix and so fails the comparison
            // below.
            opened << name + (r.opener == &w ? QString() : QStringLiteral(" without its opener"));
        });

        // Two documents of each kind; the history line belongs to the first.
        qint64 first = 0;
        // With two documents in the table, standing on the right one means it was looked up. The
        // history line points to the first, so ending on the newest would be noticed.
        for (int i = 0; i < 2; ++i) {
            qint64 id = 0;
            switch (which) {
            case H::Purchase: id = f_->insertRow(QStringLiteral("Purchase_Main"), {{QStringLiteral("Save1"), 1}}); break;
            case H::PurchaseNT: id = f_->insertRow(QStringLiteral("Purchase_MainNT"), {{QStringLiteral("Save1"), 1}}); break;
            case H::Sales:
            case H::SalesNT: id = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Save1"), 1}}); break;
            case H::Orders: id = f_->insertRow(QStringLiteral("Demands_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("Ali")}}); break;
            }
            if (!first)
                first = id;
        }
        switch (which) {
        case H::Purchase: f_->insertRow(QStringLiteral("Purchase_Detial"), {{QStringLiteral("Purchase_Main_ID"), first}, {QStringLiteral("barcode"), QStringLiteral("AB12")}}); break;
        case H::PurchaseNT: f_->insertRow(QStringLiteral("Purchase_DetialNT"), {{QStringLiteral("Purchase_Main_ID"), first}, {QStringLiteral("barcode"), QStringLiteral("AB12")}}); break;
        case H::Sales:
        case H::SalesNT: f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), first}, {QStringLiteral("barcode"), QStringLiteral("AB12")}}); break;
        case H::Orders: f_->insertRow(QStringLiteral("Deman_Detail"), {{QStringLiteral("Demand_Main_ID"), first}, {QStringLiteral("Barcode"), QStringLiteral("AB12")}}); break;
        }
        search.show();
        QVERIFY(search.Items.locate(QStringLiteral("Barcode"), QStringLiteral("AB12")));
        search.itemClicked();
        Dataset& lines = which == H::Purchase ? search.Purlist
                         : which == H::PurchaseNT ? search.PurListNT
                         : which == H::Orders ? search.Orderslist : search.SalesList;
        // Makes sure the clicked item has its one line and that the line shows a value from its
        // document, the customer's name for an order and the posted flag for the others. Opening
        // needs this line to be current.
        QCOMPARE(lines.recordCount(), 1);
        if (which == H::Orders)
            QCOMPARE(lines.field(QStringLiteral("Costumer_Name")).asString(), QStringLiteral("Ali"));
        else
            QCOMPARE(lines.field(QStringLiteral("Save1")).asInt(), 1);

        w.openDocument(list);
        const QString expected = which == H::Purchase ? QStringLiteral("purchase")
                                 : which == H::PurchaseNT ? QStringLiteral("purchaseNT")
                                 : which == H::Orders ? QStringLiteral("orders") : QStringLiteral("sales");
        QCOMPARE(opened, granted ? QStringList{expected} : QStringList());
        QVERIFY(infos().isEmpty());  // refused silently
        if (!granted)
            return;
        // When the right is there, the dataset of the document's header must stand on the first
        // document, since that is what the requested window would show.
        Dataset& header = which == H::Purchase ? dm().Purchase_Main
                          : which == H::Orders ? dm().Orders_Main : dm().Sales_Main;
        const QString key = which == H::Purchase ? QStringLiteral("Purchase_Main_Id")
                            : which == H::Orders ? QStringLiteral("Demand_id") : QStringLiteral("Sales_Main_Id");
        QCOMPARE(header.field(key).asInteger(), first);
    }

    // With the point of sale as the sales screen, a sales line opens it.
    void salesLineOpensTheCounter()
    {
        // The company setting alone changes the target: the same kind of line that opens the sales
        // invoice in openDocument() leads to the counter sale here. The invoice must be made
        // current in either case.
        f_->setCompany({{QStringLiteral("SalesScreenType"), 1}});
        const qint64 id = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Save1"), 1}});
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("Sales_Main_Id"), id}, {QStringLiteral("barcode"), QStringLiteral("AB12")}});
        search_->show();
        QCOMPARE(search_->openDocument(StockSearch::History::Sales), DocumentWindow::CounterSale);
        QCOMPARE(dm().Sales_Main.field(QStringLiteral("Sales_Main_Id")).asInteger(), id);
    }

    // "Item Flow" opens the movement screen on the item, in front of the
    // search, which stays on top of other windows.
    void itemFlowInFrontOfTheSearch()
    {
        registerStockToolCommands();
        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.windowFlags() & Qt::WindowStaysOnTopHint);
        // The barcode typed into the search must arrive in the movement screen's own box without
        // being typed again.
        QTest::keyClicks(w.Edit4, QStringLiteral("ZZ9"));
        QTest::mouseClick(w.BitBtn3, Qt::LeftButton);
        TItems_Flow& flow = items_Flow();
        QVERIFY(flow.isVisible());
        QVERIFY(flow.windowFlags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(flow.Edit1->text(), QStringLiteral("ZZ9"));
        w.close();
    }

    // "Substitute" shows the item the list stands on and its substitutes,
    // whichever item another screen left the shared item dataset on; with
    // nothing listed there is no item to add substitutes to.
    void substitutesOfTheListedItem_data()
    {
        // The list runs in key order AB12, AB123, ZZ9, Q_1, so two Down keys from the first row
        // reach ZZ9. An empty shown list means that the window must not open.
        QTest::addColumn<QString>("name");  // typed into "Item name"
        QTest::addColumn<int>("downs");     // Down keys on the list
        QTest::addColumn<QStringList>("shown");  // name, barcode, substitutes
        QTest::newRow("third row") << QString() << 2 << QStringList{"STAR * WASHER", "ZZ9", "Q_1"};
        QTest::newRow("found by name") << QStringLiteral("PIN") << 0 << QStringList{"PLAIN \\ PIN", "Q_1", "ZZ9"};
        QTest::newRow("nothing listed") << QStringLiteral("NOWHERE") << 0 << QStringList{};
    }
    void substitutesOfTheListedItem()
    {
        QFETCH(QString, name);
        QFETCH(int, downs);
        QFETCH(QStringList, shown);
        // Stores a pair of substitutes in both directions, so each item finds the other. AB12 is
        // paired with AB123 and ZZ9 with Q_1; a window that followed the shared dataset, which
        // stands on AB12, would show AB123.
        const auto pair = [&](const QString& a, const QString& b) {
            f_->insertRow(QStringLiteral("Items_Complement"), {{QStringLiteral("Main_Barcode"), a}, {QStringLiteral("Barcode"), b}});
            f_->insertRow(QStringLiteral("Items_Complement"), {{QStringLiteral("Main_Barcode"), b}, {QStringLiteral("Barcode"), a}});
        };
        pair(QStringLiteral("AB12"), QStringLiteral("AB123"));
        pair(QStringLiteral("ZZ9"), QStringLiteral("Q_1"));
        reopen(dm().Stock);  // on the first item, AB12

        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        if (!name.isEmpty())
            QTest::keyClicks(w.Edit3, name);
        // The keys go to the list and not to the name box, so they move its current row. In the
        // rows found by name no key is sent and the list stays on its first match.
        w.DBGrid1->setFocus();
        for (int i = 0; i < downs; ++i)
            QTest::keyClick(w.DBGrid1, Qt::Key_Down);
        QTest::mouseClick(w.BitBtn4, Qt::LeftButton);

        TFrmSub& subs = frmSub();
        QCOMPARE(subs.isVisible(), !shown.isEmpty());
        if (!shown.isEmpty()) {
            QStringList listed;
            for (int row = 0; row < subs.DBGrid6->model()->rowCount(); ++row)
                listed << subs.DBGrid6->model()->index(row, 0).data().toString();
            // Puts the name and barcode from the head of the window before the first column of its
            // grid, so a single comparison covers the item and its substitutes.
            QCOMPARE((QStringList{subs.DBText1->text(), subs.DBText2->text()} + listed), shown);
        }
        QCOMPARE(f_->prompter().messages().size(), 0);
        subs.close();
        w.close();
    }

    // The search as a user drives it: keys into the boxes, Enter on the list.
    void searchWindow()
    {
        f_->insertRow(QStringLiteral("Sales_Detial"), {{QStringLiteral("barcode"), QStringLiteral("ZZ9")}, {QStringLiteral("Qty"), 2.0},
                                                       {QStringLiteral("Costumer_Name"), QStringLiteral("Cash Customer")}});
        // Without this right F7 must be answered with a message and not with the item's details,
        // which is checked further down.
        f_->setRight(QStringLiteral("stock"), false);
        QString report;
        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        QWidget opener;
        w.pickFor(opener, [&](const PickedItem& item) { report = item.barcode; }, TStock_Search::AfterPick::StayOpen);
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // A quote typed after a matching barcode must simply find nothing. The window has to stay
        // usable, so the box is then cleared and the right barcode typed.
        QTest::keyClicks(w.Edit4, QStringLiteral("zz9'"));
        QCOMPARE(w.search().Items.recordCount(), 0);
        w.Edit4->clear();
        QTest::keyClicks(w.Edit4, QStringLiteral("ZZ9"));
        QCOMPARE(barcodes(w.search().Items), QStringList{QStringLiteral("ZZ9")});
        QCOMPARE(w.DBGrid3->model()->rowCount(), 1);  // its sales follow
        shot(w, QStringLiteral("stock-search"));

        // A print button beside each history list previews that list.
        for (QTableView* grid : {w.DBGrid2, w.DBGrid3, w.DBGrid4, w.DBGrid5, w.DBGrid6, w.DBGrid7, w.DBGrid8}) {
            // The buttons are found by name: "Print" followed by the name of the grid. Sharing the
            // grid's parent means the button sits on the same page as its list.
            auto* print = w.findChild<QToolButton*>(QStringLiteral("Print") + grid->objectName());
            QVERIFY2(print, qPrintable(grid->objectName()));
            QCOMPARE(print->parentWidget(), grid->parentWidget());
        }
        // Takes the place of the preview window and notes how many rows the report would print, or
        // -1 for a report without data.
        struct Previews : ReportWindows {
            QList<int> rows;
            void preview(const Report& report, QWidget*) override { rows << (report.data ? report.data->recordCount() : -1); }
            void print(const Report&, const QString&) override {}
        } previews;
        ReportWindows::install(&previews);
        w.findChild<QToolButton*>(QStringLiteral("PrintDBGrid3"))->click();
        // The recorder is a local object and the program keeps a pointer to it, so it is taken out
        // again as soon as the button has been pressed.
        ReportWindows::install(nullptr);
        QCOMPARE(f_->prompter().messages().size(), 0);
        QCOMPARE(previews.rows, QList<int>{1});  // the one sales line of the item

        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(infos(), QStringList{QStringLiteral("You cannot enter to Item Details")});
        // Enter on the list does the same as the "Select" button. The caller gets the barcode, and
        // the window remains because it was opened to stay open.
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QCOMPARE(report, QStringLiteral("ZZ9"));
        QVERIFY(w.isVisible());
        QVERIFY(!dm().Stock.filtered());
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        // Closed, the search forgets its caller.
        report.clear();
        // Shown again without a caller, a pick must not reach the callback of the earlier one,
        // which would write into a document that is no longer waiting for it.
        w.show();
        w.BitBtn1Click();
        QVERIFY(report.isEmpty());
        w.close();
    }

    // Entering the barcode box empties it for a new search; the window
    // coming to the front again keeps what a caller wrote into it.
    void barcodeBoxEmptiedWhenEntered_data()
    {
        // The reason is that of the focus event. A tab or a click means the user enters the box;
        // an activated window gives the focus back to the same box, and its text must survive.
        QTest::addColumn<int>("reason");  // -1: a mouse click
        QTest::addColumn<bool>("emptied");
        QTest::newRow("tab") << int(Qt::TabFocusReason) << true;
        QTest::newRow("mouse click") << -1 << true;
        QTest::newRow("window to the front") << int(Qt::ActiveWindowFocusReason) << false;
    }
    void barcodeBoxEmptiedWhenEntered()
    {
        QFETCH(int, reason);
        QFETCH(bool, emptied);
        TStock_Search& w = stock_Search();
        w.setPrompter(f_->prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        w.Edit4->setText(QStringLiteral("AB12"));
        if (reason < 0) {
            QTest::mousePress(w.Edit4, Qt::LeftButton);
            QTest::mouseRelease(w.Edit4, Qt::LeftButton);
        } else {
            // Sent straight to the box, the event carries the reason under test without depending
            // on how the window system moves the focus.
            QFocusEvent in(QEvent::FocusIn, Qt::FocusReason(reason));
            QCoreApplication::sendEvent(w.Edit4, &in);
        }
        QCOMPARE(w.Edit4->text(), emptied ? QString() : QStringLiteral("AB12"));
        w.close();
    }

    // Hostile text typed through the item card's name and barcode boxes and
    // the item list's name filter: what a box refuses never arrives, what it
    // takes is stored cut to its column, a filter finds what the text holds
    // (no wildcard, no quote ends it), and no database text reaches the user.
    void hostileTyping_data()
    {
        // kept differs from typed just for the NUL character, which a box has to drop: the text
        // becomes "77". found counts the six items whose name holds the text. The umlaut is stored
        // as a capital and typed small, so letter case has to be ignored outside ASCII too. Twenty
        // digits exceed a 64-bit integer, which matters if the text is ever taken for a number.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");  // what a box keeps of it
        QTest::addColumn<int>("found");     // items whose name holds it
        const QString nul(QChar(0));
        QTest::newRow("quote") << "O'NEIL" << "O'NEIL" << 1;
        QTest::newRow("double quote") << "A\"B" << "A\"B" << 0;
        QTest::newRow("percent") << "%" << "%" << 1;
        QTest::newRow("star") << "*" << "*" << 1;
        QTest::newRow("NUL") << "7" + nul + "7" << "77" << 0;
        QTest::newRow("20 digits") << "12345678901234567890" << "12345678901234567890" << 0;
        QTest::newRow("10 kB") << QString(10240, QLatin1Char('W')) << QString(10240, QLatin1Char('W')) << 0;
        QTest::newRow("umlaut, other case") << QStringLiteral("\u00fcber") << QStringLiteral("\u00fcber") << 1;
        QTest::newRow("arabic") << QStringLiteral("\u0645\u0633\u0645\u0627\u0631")
                                << QStringLiteral("\u0645\u0633\u0645\u0627\u0631") << 1;
    }

    void hostileTyping()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(int, found);
        // Two items beside the usual four, so the umlaut and the Arabic text each have one name to
        // be found in.
        item(QStringLiteral("UB1"), QStringLiteral("\u00dcBER BOLT"), 40);
        item(QStringLiteral("AR1"), QStringLiteral("\u0645\u0633\u0645\u0627\u0631 5"), 41);
        reopen(dm().Stock);
        TItems& w = items();
        w.setPrompter(f_->prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        // The list's name filter, typed key by key; 10 kB arrive pasted, as
        // such a text would.
        w.PageControl1->setCurrentIndex(1);
        w.Edit2->setFocus();
        if (typed.size() > 100)
            w.Edit2->insert(typed);
        else
            TestTyping::typeInto(w.Edit2, typed);
        // Checked on the box itself, so a dropped character is known to have been stopped at the
        // entry and not later by the database.
        QVERIFY(!w.Edit2->text().contains(QChar(0)));
        QCOMPARE(w.DBGrid1->model()->rowCount(), found);
        // Removes the filter. ZZ9 is located in the same dataset next, and it would not be listed
        // under most of the typed texts.
        w.Edit2->clear();

        // The card of item ZZ9: its name box, and its barcode box, which is
        // changed on its own screen and takes no key here.
        w.PageControl1->setCurrentIndex(0);
        QVERIFY(dm().Stock.locate(QStringLiteral("Barcode"), QStringLiteral("ZZ9")));
        // The key identifies the row afterwards, as the name is about to be replaced.
        const qint64 key = dm().Stock.field(QStringLiteral("Lineno")).asInteger();
        for (QLineEdit* box : {w.DBMemo1, w.DBEdit3}) {
            box->setFocus();
            // Selecting the old text makes the typed one replace it. In the barcode box nothing
            // may change even so, which the comparison with ZZ9 after the loop confirms.
            box->selectAll();
            TestTyping::typeInto(box, typed);
            QVERIFY(!box->text().contains(QChar(0)));
        }
        QCOMPARE(w.DBEdit3->text(), QStringLiteral("ZZ9"));
        w.BtnSave->click();
        // The limit is taken from the column, so the test follows a change of its width. Of the
        // 10240 letters the first nameWidth must be stored; shorter texts are stored whole.
        const int nameWidth = dm().Stock.field(QStringLiteral("Sub_Catagory_Name")).maxLength();
        QVERIFY(nameWidth > 0);
        QCOMPARE(stock(key, QStringLiteral("Sub_Catagory_Name")).toString(), kept.left(nameWidth));
        QCOMPARE(stock(key, QStringLiteral("Barcode")).toString(), QStringLiteral("ZZ9"));
        QCOMPARE(infos(), QStringList{QStringLiteral("Saved ")});
        // One message in total means that no error or database text was shown beside "Saved ".
        QCOMPARE(f_->prompter().messages().size(), 1);
        w.BtnExit->click();
    }

    // The item file: totals on show, the name box, and a refused delete.
    void itemFileWindow()
    {
        // One cost for all items makes the total easy to trace: 7 + 2 = 9 units, and 9 x 4.25 =
        // 38.25. These are the two numbers expected in the boxes once the window is shown.
        f_->exec(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = 4.25, {Sales_Price} = 6.5, {location} = 'A-1'"));
        reopen(dm().Stock);
        // With this right the cost box is visible. It is withdrawn at the end of the test to see
        // the box and the cost column disappear.
        Rights::setLoginRights({{QStringLiteral("pprice"), true}});
        TItems& w = items();
        w.setPrompter(f_->prompter());
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(w.Edit4->text(), QStringLiteral("9"));
        QCOMPARE(w.Edit5->text(), QStringLiteral("38.25"));
        QVERIFY(w.DBEdit5->isVisible());
        w.PageControl1->setCurrentIndex(1);
        QTest::keyClicks(w.Edit2, QStringLiteral("o'n"));
        QCOMPARE(w.DBGrid1->model()->rowCount(), 1);
        // Clears the filter "o'n", under which ZZ9 is not listed and could not be located. Its
        // quantity of 7 then makes the delete fail with a message.
        w.Edit2->clear();
        QVERIFY(dm().Stock.locate(QStringLiteral("Barcode"), QStringLiteral("ZZ9")));
        shot(w, QStringLiteral("items-all"));
        w.BtnDeleteItem->click();
        QCOMPARE(infos(), QStringList{QStringLiteral("Only Zero Qty will be deleted")});
        w.PageControl1->setCurrentIndex(0);
        shot(w, QStringLiteral("items-card"));

        // Exit is refused while the card is being edited.
        dm().Stock.edit();
        w.BtnExit->click();
        QVERIFY(w.isVisible());
        QCOMPARE(infos().last(), QStringLiteral("You have changed to data please Save or Cancel before Exit"));
        w.BtnCancel->click();
        w.BtnExit->click();
        QVERIFY(!w.isVisible());

        // Without the cost right the cost box and column stay hidden.
        f_->setRight(QStringLiteral("pprice"), false);
        // Both the stored right and the rights of the login are withdrawn before the window is
        // shown again, since the test had granted the latter itself.
        Rights::setLoginRights({});
        w.show();
        QVERIFY(!w.DBEdit5->isVisible());
        QVERIFY(w.DBGrid1->isColumnHidden(6));
        w.BtnExit->click();
    }

    // The item file is shown modally from the menu; the windows it opens
    // (and the item file opened from the modal item search) take input
    // above it rather than being blocked behind it.
    void windowsOpenedFromModalScreen_data()
    {
        QTest::addColumn<QString>("opened");
        QTest::newRow("categories") << QStringLiteral("categories");
        QTest::newRow("manufacturers") << QStringLiteral("manufacturers");
        QTest::newRow("item file from the item search") << QStringLiteral("item file");
    }
    void windowsOpenedFromModalScreen()
    {
        // modal is the window that holds the input, window the one opened from it, and box a field
        // of the latter that must accept keys.
        QFETCH(QString, opened);
        QWidget* modal = nullptr;
        QWidget* window = nullptr;
        QLineEdit* box = nullptr;
        if (opened == QLatin1String("item file")) {
            TStock_Search& search = stock_Search();
            modal = &search;
            // Modality has to be set while the window is hidden, because Qt applies it when the
            // window is shown.
            search.setWindowModality(Qt::ApplicationModal);
            search.show();
            QVERIFY(QTest::qWaitForWindowExposed(&search));
            search.BitBtn2->click();  // "Details"
            window = &items();
            box = items().DBEdit12;  // Remarks
        } else {
            TItems& file = items();
            modal = &file;
            file.setWindowModality(Qt::ApplicationModal);
            file.show();
            QVERIFY(QTest::qWaitForWindowExposed(&file));
            if (opened == QLatin1String("categories")) {
                file.SpeedButton1->click();
                window = &catagory();
                box = catagory().Edit1;
            } else {
                file.SpeedButton2->click();
                window = &mantufacturerfile();
                box = mantufacturerfile().Edit2;
            }
        }
        QVERIFY(window->isVisible());
        QVERIFY(window->isEnabled());
        QVERIFY(QTest::qWaitForWindowExposed(window));
        box->clear();
        box->setFocus();
        // The keys are given to the window, which passes them to the widget with the focus. Sent
        // straight to the box they could arrive even if the modal window blocked its input, and
        // the test would prove nothing.
        for (const char key : {'x', 'y'})
            QTest::keyClick(window->windowHandle(), key);
        // Looks at the last two characters and ignores their case, so text the box may have put
        // before them does not matter.
        QCOMPARE(box->text().right(2).toLower(), QStringLiteral("xy"));
        window->close();
        modal->close();
        // Put back after closing, since a change of modality takes effect the next time the window
        // is shown.
        modal->setWindowModality(Qt::NonModal);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestItemFile)

#include "tst_itemfile.moc"
