#include "corefixture.h"
#include "datamodule.h"
#include "mainmenu.h"
#include "typing.h"
#include "vatscreens.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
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

    // The stored VAT areas in key order.
    QStringList storedAreas()
    {
        Connection& c = f_->db();
        QSqlQuery& q = c.exec(c.dialect().expandNames(QStringLiteral("SELECT {areaname} FROM {AreaTax} ORDER BY {id}")));
        QStringList names;
        while (q.next())
            names << q.value(0).toString();
        q.finish();
        return names;
    }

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
        w.showFromMainMenu();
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
        w.showFromMainMenu();
        w.Kind8->setChecked(true);
        QCOMPARE(w.kindIndex(), 8);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // "Export" offers "VAT " and the sheet's name in the file dialog, writes
    // the workbook and opens it; the VAT payments are previewed instead, as
    // "Print" previews every kind.
    void exportAsksWhereAndOpens()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("mine.xlsx");
        TVAT_Rep_Menu& w = vatRepMenu();
        w.setPrompter(f_->prompter());
        QStringList suggested, opened;
        w.setAskFile([&](QWidget*, const QString& name, const QString&) {
            suggested << QFileInfo(name).fileName();
            return path;
        });
        w.setOpenFile([&](const QString& file) { opened << file; });
        struct Previews : ReportWindows {
            QStringList titles;
            void preview(const Report& r, QWidget*) override { titles << r.title; }
            void print(const Report&, const QString&) override {}
        } previews;
        ReportWindows::install(&previews);
        w.showFromMainMenu();
        w.Kind2->setChecked(true);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        w.Kind6->setChecked(true);
        QTest::mouseClick(w.Button1, Qt::LeftButton);
        w.Kind8->setChecked(true);
        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        ReportWindows::install(nullptr);
        QCOMPARE(suggested, QStringList{"VAT Purchase.xlsx"});
        QCOMPARE(opened, QStringList{path});
        QVERIFY(QFile::exists(path));
        QCOMPARE(previews.titles, (QStringList{"VAT Report (VAT Payments)", "VAT Summary"}));
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // A new period, an entry typed into the grid and stored with Enter: the
    // period's total follows.
    void exportPeriodsWindow()
    {
        TVA_Sales_Export& w = vaSalesExport();
        w.setPrompter(f_->prompter());
        w.showFromMainMenu();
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

    // "Vat Areas" reads the table again and shows the areas editable; rows
    // typed in the grid are stored, the last one when the window closes.
    // Closed, the list is read-only until "Edit" is pressed.
    void vatAreasWindow()
    {
        registerReportCommands();
        const MainMenu::Entry* entry = MainMenu::entry("VatAreas1");
        QVERIFY(entry);
        QCOMPARE(entry->caption, QString("Vat Areas"));
        QVERIFY(MainMenu::entryAvailable(*entry));
        f_->insertRow("AreaTax", {{"areaname", "Dubai"}});

        const auto open = [] { (*MainMenu::registeredCommand("VatAreas1"))(); };
        open();
        TVatArea& w = vatArea();
        w.setPrompter(f_->prompter());
        QVERIFY(w.isVisible());
        QCOMPARE(w.windowTitle(), QString("Area File"));
        ListGrid& grid = *w.DBGrid1;
        QCOMPARE(grid.model()->rowCount(), 1);
        QCOMPARE(grid.model()->index(0, 0).data().toString(), QString("Dubai"));

        grid.setCurrentIndex(grid.model()->index(0, 0));
        QTest::keyClick(&grid, Qt::Key_Down);  // past the last row: a new one
        TestTyping::typeIntoCell(grid, 1, 0, "Sharjah");
        QCOMPARE(storedAreas(), QStringList{"Dubai"});
        open();  // chosen again meanwhile: the typed row is kept
        QCOMPARE(storedAreas(), QStringList({"Dubai", "Sharjah"}));
        grid.setCurrentIndex(grid.model()->index(1, 0));
        QTest::keyClick(&grid, Qt::Key_Down);
        TestTyping::typeIntoCell(grid, 2, 0, "Ajman");
        QTest::mouseClick(w.BitBtn2, Qt::LeftButton);
        QVERIFY(!w.isVisible());
        QCOMPARE(storedAreas(), QStringList({"Dubai", "Sharjah", "Ajman"}));

        f_->insertRow("AreaTax", {{"areaname", "Fujairah"}});
        open();
        QCOMPARE(grid.model()->rowCount(), 4);
        QVERIFY(!grid.editable());
        QCOMPARE(grid.editTriggers(), QAbstractItemView::NoEditTriggers);
        grid.setCurrentIndex(grid.model()->index(3, 0));
        QTest::keyClick(&grid, Qt::Key_Insert);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(f_->dm().AreaVat.state(), DatasetState::Browse);
        QCOMPARE(storedAreas(), QStringList({"Dubai", "Sharjah", "Ajman", "Fujairah"}));

        QTest::mouseClick(w.BitBtn1, Qt::LeftButton);
        QVERIFY(grid.editable());
        TestTyping::typeIntoCell(grid, 0, 0, "Abu Dhabi");
        grid.setCurrentIndex(grid.model()->index(1, 0));
        f_->prompter().queueAnswer(true);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(storedAreas(), QStringList({"Abu Dhabi", "Ajman", "Fujairah"}));
        QVERIFY(f_->prompter().texts(Kind::Error).isEmpty());

        // A row the database refuses keeps the window open with the typing.
        TestTyping::typeIntoCell(grid, 1, 0, "Umm Al Quwain");
        f_->db().failNthWrite(1);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCOMPARE(f_->prompter().texts(Kind::Error).size(), 1);
        QCOMPARE(f_->dm().AreaVat.field("areaname").asString(), QString("Umm Al Quwain"));
        QVERIFY(w.close());
        QVERIFY(!grid.editable());
        QCOMPARE(storedAreas(), QStringList({"Abu Dhabi", "Umm Al Quwain", "Fujairah"}));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestVatScreens)
#include "tst_vatscreens.moc"
