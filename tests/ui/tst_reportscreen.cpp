/*
 * Exercises a report window end to end: a small sales menu and a hand-built window sit on the
 * shared report base, and the tests work the window's controls and look at what comes out. A click
 * on an output button turns the controls into a request, the menu's description turns that into
 * rows, and the result goes to a recorder standing in for the preview and printer windows, or to a
 * file in a temporary folder. The database fixture, the window and the recorder are set up before
 * each test and taken down after it, so every test starts from the same three sales.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "reportmenu.h"
#include "reportpick.h"
#include "ui/reportscreen.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

namespace {

using Kind = ScriptedPrompter::Kind;

// The sales of a period, all or the picked customer's (the option); kind 1
// is a work table refilled for each run, one row per sale of the period.
class SalesMenu : public ReportMenu {
public:
    using ReportMenu::ReportMenu;
    std::function<void(int row)> onFill;  // a test's look inside the fill

    // The filter is put together before the kinds part, so both obey the same period and customer.
    // Kind 0 reads the sales table directly; kind 1 hands over a fill that copies the matching
    // sales into the work table and lists that instead.
    ReportDescription describe(const ReportRequest& r) override
    {
        ReportDescription d;
        d.title = "Sales";
        d.sheet = "Sales";
        d.columns = {{"Customer", "Costumer_Name"}, {"Total", "Total_Amount", "#.00", true, 30}};
        d.kindLabel = r.option(0) ? pickedName(sdata(), ReportPick::Party) : "All";
        QString filter = r.period.filter("Date");
        if (r.option(0))
            filter += " and " + pickFilter(sdata(), ReportPick::Party, "Costumer_Id");
        if (r.kind == 0) {
            d.rows = {.table = "Sales_Main", .filter = filter, .order = "Date"};
            return d;
        }
        // The work table has its own field names, so the columns set above for the sales table are
        // replaced as a whole.
        d.columns = {{"Description", "Description"}, {"Debit", "Dr", "#.00", true, 30}};
        // The fill runs after this method has returned, so the filter and the request are captured
        // by value. The menu itself is captured by pointer and must still exist when the fill is
        // run.
        d.rows = {.table = "VAT_Summary", .order = "id", .fill = [this, filter, r](const WorkTable::Append& append) {
                      Dataset sales(&connection(), "sales");
                      sales.setTableName("Sales_Main");
                      sales.setFilter(filter);
                      sales.setFiltered(true);
                      sales.open();
                      for (int i = 0; i < sales.recordCount(); ++i) {
                          append({{"Description", sales.valueAt(i, "Costumer_Name")}, {"Dr", sales.valueAt(i, "Total_Amount")}});
                          // Progress is reported before the hook is called, so a hook on the first
                          // of two rows already finds 1 on the bar, and on the second finds 2.
                          r.progress(i + 1, sales.recordCount());
                          if (onFill)
                              onFill(i);
                      }
                  }};
        return d;
    }
};

// A menu window laid out in code as a .ui file would lay it out.
class SalesScreen : public ReportScreen {
public:
    // The child widgets come from the member initialisers below, which run before this body, so
    // they can be laid out and handed to the base here. Only the radio buttons are made in the
    // body, because their order decides the kind: Sales is 0 and Worked is 1.
    SalesScreen()
    {
        auto* column = new QVBoxLayout(this);
        for (QWidget* w : std::initializer_list<QWidget*>{from, to, kinds, byCustomer, customer, customerName, progress,
                                                         preview, print, pdf, excel, exit})
            column->addWidget(w);
        auto* kindColumn = new QVBoxLayout(kinds);
        auto* sales = new QRadioButton("Sales", kinds);
        worked = new QRadioButton("Worked", kinds);  // made in their order, as uic makes them
        kindColumn->addWidget(sales);
        kindColumn->addWidget(worked);
        sales->setChecked(true);
        setUpReport({.from = from, .to = to, .kinds = kinds, .options = {byCustomer}, .preview = preview,
                     .print = print, .pdf = pdf, .excel = excel, .exit = exit, .progress = progress},
                    [this] {
                        auto m = std::make_unique<SalesMenu>(sdata().VaredizovADO);
                        // The return gives ownership away, so the address is noted first. It is a
                        // bare pointer that does not keep the menu alive.
                        menuMade = m.get();
                        return m;
                    });
        // The lambda looks up onPick at the time of the click, so a test can replace it after the
        // window is built; passing onPick itself would hand over a copy of the empty default.
        addPick(customer, customerName, ReportPick::Party, [this] { onPick(); });
    }
    using ReportScreen::kindIndex;

    QDateEdit* from = new QDateEdit(this);
    QDateEdit* to = new QDateEdit(this);
    QGroupBox* kinds = new QGroupBox(this);
    QRadioButton* worked = nullptr;
    QCheckBox* byCustomer = new QCheckBox("Customer only", this);
    QPushButton* customer = new QPushButton("Customer", this);
    QLabel* customerName = new QLabel(this);
    QProgressBar* progress = new QProgressBar(this);
    // The captions do not match the member names: the button reading Print opens the preview, and
    // the one reading Printer prints.
    QPushButton* preview = new QPushButton("Print", this);
    QPushButton* print = new QPushButton("Printer", this);
    QPushButton* pdf = new QPushButton("PDF", this);
    QPushButton* excel = new QPushButton("Export", this);
    QPushButton* exit = new QPushButton("Exit", this);
    std::function<void()> onPick = [] {};
    SalesMenu* menuMade = nullptr;
};

// What the windows were handed.
struct Recorded : ReportWindows {
    QStringList shown;  // "title|kind label|rows"
    QStringList printed;
    static QString describe(const Report& r)
    {
        // Two rows under the title Sales give "Sales|2". A report with no data gives -1, which
        // keeps it apart from one whose data is empty, 0.
        return QString("%1|%2").arg(r.title).arg(r.data ? r.data->recordCount() : -1);
    }
    void preview(const Report& r, QWidget*) override { shown << describe(r); }
    void print(const Report& r, const QString&) override { printed << describe(r); }
};

} // namespace

// A report window on the base: its controls make the request, its buttons
// run the menu's logic, its saved files ask before they replace one.
class TestReportScreen : public QObject {
    Q_OBJECT
public:
    explicit TestReportScreen(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Declared after the fixture so that it is destroyed before it, the same order cleanup()
    // follows.
    std::unique_ptr<SalesScreen> w_;
    Recorded windows_;
    QStringList opened_;

    static QDateTime at(int d) { return QDateTime(QDate(2026, 3, d), QTime(10, 0)); }

private slots:
    // Ann has one sale, on 2 March, and Bob two, on the 3rd and the 9th. So 1 to 5 March holds two
    // sales, one of them Bob's, and the whole month holds three; the row counts in the tests rest
    // on this.
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        const qint64 ann = f_->insertRow("AccountsList", {{"AccountName", "Ann"}});
        const qint64 bob = f_->insertRow("AccountsList", {{"AccountName", "Bob"}});
        f_->insertRow("Sales_Main", {{"Date", at(2)}, {"Costumer_Id", ann}, {"Costumer_Name", "Ann"}, {"Total_Amount", 10}});
        f_->insertRow("Sales_Main", {{"Date", at(3)}, {"Costumer_Id", bob}, {"Costumer_Name", "Bob"}, {"Total_Amount", 20}});
        f_->insertRow("Sales_Main", {{"Date", at(9)}, {"Costumer_Id", bob}, {"Costumer_Name", "Bob"}, {"Total_Amount", 40}});
        // Reopened so that the accounts just inserted are among its rows, with Ann's as the
        // current one, which the first test expects to see as the pick.
        f_->dm().AccountsList.close();
        f_->dm().AccountsList.open();
        w_ = std::make_unique<SalesScreen>();
        w_->setPrompter(f_->prompter());
        w_->setOpenFile([this](const QString& path) { opened_ << path; });
        ReportWindows::install(&windows_);
    }
    void cleanup()
    {
        // The recorder is uninstalled before it is emptied, and the window goes before the fixture
        // whose data it works on.
        ReportWindows::install(nullptr);
        w_.reset();
        f_.reset();
        windows_ = {};
        opened_.clear();
    }

    // Opened with both days today and the pick as the list stands; the
    // controls make the request; a pick made in its list shows on return.
    void controlsMakeTheRequest()
    {
        w_->showFromMainMenu();
        QCOMPARE(w_->from->date(), QDate::currentDate());
        QCOMPARE(w_->to->date(), QDate::currentDate());
        QCOMPARE(w_->customerName->text(), QString("Ann"));

        w_->from->setDate(QDate(2026, 3, 1));
        w_->to->setDate(QDate(2026, 3, 5));
        w_->worked->setChecked(true);
        w_->byCustomer->setChecked(true);
        const ReportRequest r = w_->request(ReportRequest::Output::Workbook);
        QCOMPARE(r.period.from, QDate(2026, 3, 1));
        QCOMPARE(r.period.to, QDate(2026, 3, 5));
        QCOMPARE(r.kind, 1);
        QVERIFY(r.options == std::vector<bool>{true});
        QVERIFY(r.output == ReportRequest::Output::Workbook);

        // Stands in for the user choosing Bob in the list: it moves the current record of the
        // shared AccountsList, and the label is expected to follow. A failed QVERIFY in here
        // leaves only the lambda, not the test.
        w_->onPick = [this] { QVERIFY(f_->dm().AccountsList.locate("AccountName", "Bob")); };
        QTest::mouseClick(w_->customer, Qt::LeftButton);
        QCOMPARE(w_->customerName->text(), QString("Bob"));
    }

    // Preview and print: the kind's rows for the period and the pick, the
    // work table's rows of this run only, its progress on the bar.
    void previewAndPrint()
    {
        w_->showFromMainMenu();
        w_->from->setDate(QDate(2026, 3, 1));
        w_->to->setDate(QDate(2026, 3, 5));
        QTest::mouseClick(w_->preview, Qt::LeftButton);
        // The customer filter takes the list's current record, so moving to Bob and ticking the
        // box cuts the two sales of the period to his one of the 3rd. The preview before it ran
        // unticked and counted both.
        QVERIFY(f_->dm().AccountsList.locate("AccountName", "Bob"));
        w_->byCustomer->setChecked(true);
        QTest::mouseClick(w_->print, Qt::LeftButton);
        QCOMPARE(windows_.shown, QStringList{"Sales|2"});
        QCOMPARE(windows_.printed, QStringList{"Sales|1"});

        w_->worked->setChecked(true);
        w_->byCustomer->setChecked(false);
        QList<int> bar;
        // The menu exists by now because the earlier clicks used it, and the hook has to stay on
        // that same menu for both runs below. It refers to the local list, so it must not run
        // after this test ends.
        w_->menuMade->onFill = [&](int) {
            QVERIFY(w_->progress->isVisible());
            bar << w_->progress->value();
        };
        QTest::mouseClick(w_->preview, Qt::LeftButton);
        // Run twice on purpose: if the first run's rows were left in the work table, the second
        // preview would count four rows, not two.
        QTest::mouseClick(w_->preview, Qt::LeftButton);
        QCOMPARE(windows_.shown, (QStringList{"Sales|2", "Sales|2", "Sales|2"}));
        QCOMPARE(bar, (QList<int>{1, 2, 1, 2}));
        QVERIFY(w_->progress->isHidden());
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // A work table whose refill fails part-way: the failure is shown,
    // nothing is previewed, and the last run's rows stay whole.
    void failedRunShowsAndKeepsLastRows()
    {
        w_->showFromMainMenu();
        w_->from->setDate(QDate(2026, 3, 1));
        w_->to->setDate(QDate(2026, 3, 31));
        w_->worked->setChecked(true);
        QTest::mouseClick(w_->preview, Qt::LeftButton);
        const int before = f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt();
        // The refill has three rows to append, so failing the third write from here stops it
        // inside the run. Setting 0 afterwards ends the forced failure.
        f_->db().failNthWrite(3);
        QTest::mouseClick(w_->preview, Qt::LeftButton);
        f_->db().failNthWrite(0);
        QCOMPARE(f_->prompter().texts(Kind::Error).size(), 1);
        QCOMPARE(windows_.shown, QStringList{"Sales|3"});
        QCOMPARE(f_->scalar("SELECT COUNT(*) FROM {VAT_Summary}").toInt(), before);
        QVERIFY(w_->progress->isHidden());
    }

    // PDF and Excel through the file dialog: a cancelled dialog writes
    // nothing; a name without its suffix gets it; a file that exists is
    // replaced only when the user says so; a written workbook is opened.
    void savedFiles_data()
    {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("answer");  // what the dialog gives: "" cancelled
        QTest::addColumn<bool>("exists");
        QTest::addColumn<bool>("replace");
        QTest::addColumn<bool>("written");
        for (const char* suffix : {"pdf", "xlsx"}) {
            QTest::addRow("%s, cancelled", suffix) << suffix << "" << false << false << false;
            QTest::addRow("%s, new file", suffix) << suffix << QString("out.%1").arg(suffix) << false << false << true;
            QTest::addRow("%s, suffix added", suffix) << suffix << "out" << false << false << true;
            QTest::addRow("%s, kept", suffix) << suffix << QString("out.%1").arg(suffix) << true << false << false;
            QTest::addRow("%s, replaced", suffix) << suffix << QString("out.%1").arg(suffix) << true << true << true;
        }
    }
    void savedFiles()
    {
        QFETCH(QString, suffix);
        QFETCH(QString, answer);
        QFETCH(bool, exists);
        QFETCH(bool, replace);
        QFETCH(bool, written);
        QTemporaryDir dir;
        // Names the file with its suffix even where the dialog answers just "out", which is how
        // the added suffix is checked.
        const QString path = dir.filePath("out." + suffix);
        if (exists) {
            // The block closes the file before the report is saved over it; its content "old"
            // later tells a kept file from a replaced one.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("old");
        }
        QString suggested;
        w_->setAskFile([&](QWidget*, const QString& name, const QString&) {
            suggested = QFileInfo(name).fileName();
            // A cancelled dialog must give an empty path, and joining an empty answer to the
            // folder would not be empty.
            return answer.isEmpty() ? QString() : dir.filePath(answer);
        });
        // Queued for every row, though only the rows with an existing file are expected to ask; an
        // unused answer goes with the fixture.
        f_->prompter().queueAnswer(replace);
        w_->showFromMainMenu();
        w_->from->setDate(QDate(2026, 3, 1));
        w_->to->setDate(QDate(2026, 3, 31));
        QTest::mouseClick(suffix == "pdf" ? w_->pdf : w_->excel, Qt::LeftButton);

        QCOMPARE(suggested, "Sales." + suffix);
        QCOMPARE(f_->prompter().texts(Kind::Confirm).size(), exists ? 1 : 0);
        QFile file(path);
        QCOMPARE(file.exists(), exists || written);
        if (file.exists()) {
            QVERIFY(file.open(QIODevice::ReadOnly));
            // In the kept row the content is still "old" and written is false; in the replaced and
            // new rows it must differ.
            QCOMPARE(file.readAll() == "old", !written);
        }
        // Only a workbook is opened once written; a PDF is saved without being opened.
        QCOMPARE(opened_, suffix == "xlsx" && written ? QStringList{path} : QStringList{});
        QVERIFY(f_->prompter().texts(Kind::Error).isEmpty());
        QVERIFY(windows_.shown.isEmpty());
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestReportScreen)
#include "tst_reportscreen.moc"
