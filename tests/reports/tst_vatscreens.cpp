#include "corefixture.h"
#include "datamodule.h"
#include "vatscreens.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using Kind = ScriptedPrompter::Kind;

// The VAT menu and the export periods driven through their controls.
class TestVatScreens : public QObject {
    Q_OBJECT
public:
    explicit TestVatScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

private slots:
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        destroyReportScreens();
        f_.reset();
    }

    // Opened with both days today; "Export All" writes the workbooks into
    // the `vat` folder beside the program, says so, and hides its bar again;
    // without the folder it says what to do.
    void menuExportsAll()
    {
        QTemporaryDir work;
        const QString before = QDir::currentPath();
        QDir::setCurrent(work.path());
        TVAT_Rep_Menu& w = vatRepMenu();
        w.setPrompter(f_->prompter());
        w.openFromMenu();
        QCOMPARE(w.DateTimePicker1->date(), QDate::currentDate());
        QCOMPARE(w.DateTimePicker2->date(), QDate::currentDate());
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(f_->prompter().texts(Kind::Error).size(), 1);
        QVERIFY(f_->prompter().texts(Kind::Info).isEmpty());

        QVERIFY(QDir().mkdir("vat"));
        QTest::mouseClick(w.Button2, Qt::LeftButton);
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"VAT Files in Excel has been created"});
        QCOMPARE(QDir("vat").entryList(QDir::Files).size(), 7);
        QVERIFY(w.ProgressBar1->isHidden());
        QDir::setCurrent(before);
    }

    // The summary has no workbook: "Export" does nothing for it.
    void summaryExportsNothing()
    {
        TVAT_Rep_Menu& w = vatRepMenu();
        w.setPrompter(f_->prompter());
        w.openFromMenu();
        w.Kind8->setChecked(true);
        QCOMPARE(w.kindIndex(), 8);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // A new period, an entry typed into the grid and stored with Enter: the
    // period's total follows.
    void exportPeriodsWindow()
    {
        TVA_Sales_Export& w = vaSalesExport();
        w.setPrompter(f_->prompter());
        w.openFromMenu();
        QTest::mouseClick(w.BtnNew, Qt::LeftButton);
        QCOMPARE(w.EditId->text(), QString("1"));
        QTest::mouseClick(w.BtnAdd, Qt::LeftButton);
        Dataset& entries = f_->dm().Vat_Sales_Export;
        QCOMPARE(entries.recordCount(), 1);
        entries.edit();
        entries.field("Amount").setValue(40.5);
        QTest::keyClick(w.DBGrid1, Qt::Key_Return);
        QCOMPARE(entries.state(), DatasetState::Browse);
        QCOMPARE(f_->dm().VatSalExp_Main.field("VatAmout").asDouble(), 40.5);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestVatScreens)
#include "tst_vatscreens.moc"
