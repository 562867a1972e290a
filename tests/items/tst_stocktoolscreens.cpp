/*
 * Drives the import, price, movement, fast-moving and reorder windows with mouse and keyboard
 * events and checks grids, messages and stored rows. Previews end up in Recorded, which notes
 * title and row count, and file dialogs are replaced by lambdas, so nothing waits for a user.
 * init() creates the fixture and installs the recorder; cleanup() takes the recorder out and
 * destroys the windows before the fixture they work on.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "datasetmodel.h"
#include "itemscreens.h"
#include "output.h"
#include "stocktools.h"
#include "stocktoolscreens.h"
#include "testdb.h"
#include "xlsfile.h"

#include <QFile>
#include <QFileInfo>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

namespace {

// What the preview was handed: "title|rows", and whether the window that
// asked stood visible meanwhile.
struct Recorded : ReportWindows {
    QStringList shown;
    QWidget* watched = nullptr;
    QList<bool> watchedVisible;
    // Gives -1 for a report without data, so that case differs from a report with 0 rows.
    // Visibility is sampled during the call, since the window may be back before the test can
    // look.
    void preview(const Report& r, QWidget*) override
    {
        shown << QString("%1|%2").arg(r.title).arg(r.data ? r.data->recordCount() : -1);
        if (watched)
            watchedVisible << watched->isVisible();
    }
    void print(const Report&, const QString&) override {}
};

// Keeps the dataset's current order, so the same helper checks ranking as well as content.
QStringList column(Dataset& rows, const QString& field)
{
    QStringList values;
    for (int r = 0; r < rows.recordCount(); ++r)
        values << rows.valueAt(r, field).toString();
    return values;
}

} // namespace

// The movement, price and import windows driven through their controls.
class TestStockToolScreens : public QObject {
    Q_OBJECT
public:
    explicit TestStockToolScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    QTemporaryDir dir_;
    // install() is handed a pointer to this member, so cleanup() has to withdraw it before the
    // member is reset.
    Recorded windows_;

    QVariant stored(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }

private slots:
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        ReportWindows::install(&windows_);
    }
    void cleanup()
    {
        ReportWindows::install(nullptr);
        windows_ = {};
        // The windows hold a reference to the fixture's prompter, so they are destroyed before f_
        // goes.
        destroyStockToolScreens();
        destroyItemScreens();
        f_.reset();
    }

    // ":::" stores the chosen workbook; a cancelled dialog keeps the path.
    // "Import" from the main menu creates the items and leaves the window open.
    void importWindow()
    {
        const QString path = dir_.filePath("items.xls");
        QVERIFY(writeXls(path, {"PartNo", "Name", "Qty", "CostPrice", "SalesPrice", "CategoryName", "MenuFactureName", "location"},
                         {{"AB12", "Cable", 1, 2, 3, "Cables", "Anker", "R1"}}));
        TOrderFromFile& w = orderFromFile();
        w.setPrompter(f_->prompter());
        w.showFor("Additems");
        QString offered = path;
        // Captures the variable by reference, so changing it later changes what the next dialog
        // "answers".
        w.chooseFile = [&](QWidget*) { return offered; };
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.DBEdit1->text(), path);
        // An empty path is how a cancelled dialog reports itself.
        offered.clear();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.DBEdit1->text(), path);
        // The path is a company setting and is read through the CompanyADO connection;
        // expandNames() turns the braced names into the dialect's own form first.
        Connection& ws = f_->dm().CompanyADO;
        QCOMPARE(ws.scalar(ws.dialect().expandNames("SELECT {salesoderfile} FROM {Company}")).toString(), path);

        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Item has been added to Stock List "});
        // Column SalesPrice of the workbook held 3, so this shows that columns are matched to the
        // right fields.
        QCOMPARE(stored("SELECT {Sales_Price} FROM {Stock} WHERE {Barcode} = 'AB12'").toDouble(), 3.0);
        QVERIFY(w.isVisible());
        QVERIFY(w.Edit2->text().isEmpty());
    }

    // Typed percentages, Update, and the boxes back at 0.
    void priceWindow()
    {
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "AB12"}, {"Unit_Prince", 200}, {"Sales_Price", 300}}, "Lineno");
        TPriceUpdate& w = priceUpdate();
        w.setPrompter(f_->prompter());
        w.show();
        QCOMPARE(w.Edit3->text(), QString("0"));
        // Without the selection the typed digits would join the 0 already in the box instead of
        // replacing it.
        w.Edit3->selectAll();
        QTest::keyClicks(w.Edit3, "10");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        // Edit3 is the purchase percentage: 200 + 10 % = 220, while the retail price stays at 300.
        QCOMPARE(stored("SELECT {Unit_Prince} FROM {Stock}").toDouble(), 220.0);
        QCOMPARE(stored("SELECT {Sales_Price} FROM {Stock}").toDouble(), 300.0);
        QCOMPARE(w.Edit3->text(), QString("0"));
        QCOMPARE(w.ProgressBar1->value(), 0);

        // A word in another box has to stop the update before the confirmation is asked, so the
        // count of questions stays at the 1 from the first run.
        w.Edit1->setText("ten");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f_->prompter().texts(Kind::Confirm).size(), 1);
        QCOMPARE(stored("SELECT {Unit_Prince} FROM {Stock}").toDouble(), 220.0);
    }

    // The item code box fills the description as it is typed.
    void movementWindow()
    {
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "AB12"}, {"Sub_Catagory_Name", "Cable"}}, "Lineno");
        TItems_Flow& w = items_Flow();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        QTest::keyClicks(w.Edit1, "ab12");
        QCOMPARE(w.Edit2->text(), QString("Cable"));
        // "ab1" names no item, so the description is emptied instead of keeping that of the last
        // match.
        QTest::keyClick(w.Edit1, Qt::Key_Backspace);
        QCOMPARE(w.Edit2->text(), QString());
    }

    // "Print" rebuilds the typed item's movement and previews its card for
    // the period, the window hidden meanwhile and back afterwards.
    void movementCard()
    {
        CoreFixture::store(f_->dm().Stock, {{"Barcode", "AB12"}, {"Sub_Catagory_Name", "Cable"}}, "Lineno");
        const qint64 invoice = f_->insertRow("Sales_Main", {{"Save1", 1}});
        // One sale inside the period set below and one after it.
        for (int day : {2, 20})
            f_->insertRow("Sales_Detial", {{"Sales_Main_Id", invoice}, {"barcode", "AB12"}, {"Qty", 1},
                                           {"date", QDateTime(QDate(2026, 3, day), QTime(10, 0))}});
        TItems_Flow& w = items_Flow();
        w.setPrompter(f_->prompter());
        QWidget opener;
        // The blanks and lower case check that the code handed over is tidied before the lookup.
        w.openFor(" ab12 ", "Cable", opener);
        w.DateTimePicker1->setDate(QDate(2026, 3, 1));
        w.DateTimePicker2->setDate(QDate(2026, 3, 10));
        windows_.watched = &w;
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        // Only the sale of 2 March lies between the 1st and the 10th, hence one row.
        QCOMPARE(windows_.shown, QStringList{"Item Movement|1"});
        QCOMPARE(windows_.watchedVisible, QList<bool>{false});
        QVERIFY(w.isVisible());
        // The movement table holds both sales: the period limits the card, not the rebuild.
        QCOMPARE(f_->dm().CompanyADO.scalar(f_->dm().CompanyADO.dialect().expandNames("SELECT COUNT(*) FROM {Catagory_Flow}")).toInt(), 2);
    }

    // The period and the "Sort" choice rank the list; the barcode box
    // narrows it once it has run; "Print" previews what the list shows, and
    // runs it first when it was not.
    void fastMovingWindow()
    {
        for (const char* item : {"AA1", "BB2"})
            CoreFixture::store(f_->dm().Stock, {{"Barcode", item}}, "Lineno");
        const qint64 invoice = f_->insertRow("Sales_Main", {{"Save1", 1}});
        struct Line { const char* barcode; double qty; int month; };
        // In March AA1 has two orders with 2 pieces and BB2 one order with 10, so the two sort
        // choices rank them in opposite ways. The 50 of April lie outside the period; counting
        // them would level the orders at two each.
        for (const Line& l : {Line{"AA1", 1, 3}, Line{"AA1", 1, 3}, Line{"BB2", 10, 3}, Line{"BB2", 50, 4}})
            f_->insertRow("Sales_Detial", {{"Sales_Main_Id", invoice}, {"barcode", l.barcode}, {"Qty", l.qty},
                                           {"date", QDateTime(QDate(2026, l.month, 15), QTime(10, 0))}});
        TItemsfastmoving& w = itemsfastmoving();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
        QCOMPARE(w.DateTimePicker2->date(), QDate::currentDate());
        w.DateTimePicker1->setDate(QDate(2026, 3, 1));
        w.DateTimePicker2->setDate(QDate(2026, 3, 31));
        // Print is clicked before any run, so the window has to build the list itself to reach 2
        // rows.
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(windows_.shown, QStringList{"Fast moving Items|2"});

        Dataset& sold = *qobject_cast<DatasetModel*>(w.DBGrid1->model())->dataset();
        struct Case { QRadioButton* sort; QStringList ranked; };
        for (const Case& c : {Case{w.RadioOrder, {"AA1", "BB2"}}, Case{w.RadioQty, {"BB2", "AA1"}}}) {
            c.sort->setChecked(true);
            QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
            QCOMPARE(column(sold, "barcode"), c.ranked);
        }
        QTest::keyClicks(w.Edit1, "a");
        // Polls instead of checking once, so a filter that follows the typing with a delay still
        // passes.
        QTRY_COMPARE(column(sold, "barcode"), QStringList{"AA1"});
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(windows_.shown.last(), QString("Fast moving Items|1"));
    }

    // Shown, it lists every category's items below their level; a clicked
    // category lists its own; "Export" writes the list where the user says,
    // asks before it replaces a file and opens what it wrote.
    void reorderWindow()
    {
        const qint64 cables = f_->insertRow("Main_Catagory", {{"Name_Arabic", "Cables"}});
        const qint64 chargers = f_->insertRow("Main_Catagory", {{"Name_Arabic", "Chargers"}});
        struct Item { const char* barcode; double qty, level; qint64 category; };
        // LOW1 has 2 against a level of 5, LOW2 has 2 against 10, and ENOUGH has 10 against 5, so
        // it must not be listed.
        for (const Item& i : {Item{"LOW1", 2, 5, cables}, Item{"LOW2", 2, 10, chargers}, Item{"ENOUGH", 10, 5, cables}})
            CoreFixture::store(f_->dm().Stock, {{"Barcode", i.barcode}, {"Qty", i.qty}, {"lesqty", i.level},
                                                {"Main_Catagory_id", i.category}}, "Lineno");
        TLesQty& w = lesQty();
        w.setPrompter(f_->prompter());
        QStringList opened;
        // Given without an extension; the window adds ".xlsx" itself, as the path opened later
        // shows.
        const QString answer = dir_.filePath("reorder");
        QStringList offered;
        w.setAskFile([&](QWidget*, const QString& suggested, const QString&) {
            offered << QFileInfo(suggested).fileName();
            return answer;
        });
        w.setOpenFile([&](const QString& path) { opened << path; });
        w.show();
        Dataset& items = *qobject_cast<DatasetModel*>(w.DBGrid1->model())->dataset();
        QCOMPARE(column(items, "Barcode"), (QStringList{"LOW1", "LOW2"}));

        QTest::keyClicks(w.Edit1, "charg");
        QCOMPARE(w.DBGrid2->model()->rowCount(), 1);
        // Item views receive mouse events through their viewport, so the click goes there, to the
        // middle of the category's cell.
        QTest::mouseClick(w.DBGrid2->viewport(), Qt::LeftButton, {}, w.DBGrid2->visualRect(w.DBGrid2->model()->index(0, 0)).center());
        // Clicking a category also switches the choice over; the list itself changes only with the
        // button below.
        QVERIFY(w.RadioByCatagory->isChecked());
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(column(items, "Barcode"), QStringList{"LOW2"});
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QCOMPARE(windows_.shown, QStringList{"Less Qtuantity |1"});

        QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
        const QString written = answer + ".xlsx";
        QCOMPARE(offered, QStringList{"StockLesQTY.xlsx"});
        QCOMPARE(opened, QStringList{written});
        QVERIFY(QFileInfo(written).size() > 0);
        f_->prompter().queueAnswer(false);
        // Emptied so that a replaced file would be recognised by its size.
        QFile(written).resize(0);
        QTest::mouseClick(w.BitBtn4, Qt::LeftButton);
        // One question in two exports: the first found no file to replace, and the second was
        // declined, so nothing was written or opened.
        QCOMPARE(f_->prompter().texts(Kind::Confirm).size(), 1);
        QCOMPARE(QFileInfo(written).size(), 0);
        QCOMPARE(opened.size(), 1);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestStockToolScreens)
#include "tst_stocktoolscreens.moc"
