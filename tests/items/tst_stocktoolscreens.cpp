#include "corefixture.h"
#include "datamodule.h"
#include "itemscreens.h"
#include "stocktools.h"
#include "stocktoolscreens.h"
#include "testdb.h"
#include "xlsfile.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// The movement, price and import windows driven through their controls.
class TestStockToolScreens : public QObject {
    Q_OBJECT
public:
    explicit TestStockToolScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    QTemporaryDir dir_;

    QVariant stored(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }

private slots:
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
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
        w.chooseFile = [&](QWidget*) { return offered; };
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.DBEdit1->text(), path);
        offered.clear();
        QTest::mouseClick(w.SpeedButton1, Qt::LeftButton);
        QCOMPARE(w.DBEdit1->text(), path);
        Connection& ws = f_->dm().CompanyADO;
        QCOMPARE(ws.scalar(ws.dialect().expandNames("SELECT {salesoderfile} FROM {Company}")).toString(), path);

        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All Item has been added to Stock List "});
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
        w.Edit3->selectAll();
        QTest::keyClicks(w.Edit3, "10");
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QCOMPARE(stored("SELECT {Unit_Prince} FROM {Stock}").toDouble(), 220.0);
        QCOMPARE(stored("SELECT {Sales_Price} FROM {Stock}").toDouble(), 300.0);
        QCOMPARE(w.Edit3->text(), QString("0"));
        QCOMPARE(w.ProgressBar1->value(), 0);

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
        w.openFor();
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        QTest::keyClicks(w.Edit1, "ab12");
        QCOMPARE(w.Edit2->text(), QString("Cable"));
        QTest::keyClick(w.Edit1, Qt::Key_Backspace);
        QCOMPARE(w.Edit2->text(), QString());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestStockToolScreens)
#include "tst_stocktoolscreens.moc"
