/*
 * Checks the salesman list and the picker screen against a test database, on the backend named in
 * the constructor. init() builds a new fixture for each test; the tests insert salesmen, act
 * through SalesmanFile or the shared picker screen, and read the outcome by SQL or from the data
 * module's Salesmanefile dataset. That dataset links the parts: a search changes the rows it
 * shows, and its current row is the salesman that a removal or a double click works on.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "salesmen.h"
#include "counterscreens.h"
#include "screens/salesmanscreen.h"
#include "testdb.h"

#include <QTableView>
#include <QTest>
#include <memory>

// The salesman file and its picker.
class TestSalesmen : public QObject {
    Q_OBJECT
public:
    explicit TestSalesmen(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    qint64 addSalesman(const QString& name)
    {
        return f_->insertRow(QStringLiteral("Salesmane"), {{QStringLiteral("name"), name}});
    }
    // Reads the rows in the order the dataset shows them, so a comparison with the result checks
    // the order as well.
    QStringList listed()
    {
        QStringList names;
        Dataset& l = f_->dm().Salesmanefile;
        for (int row = 0; row < l.recordCount(); ++row)
            names << l.valueAt(row, QStringLiteral("name")).toString();
        return names;
    }
    bool locate(const QString& name) { return f_->dm().Salesmanefile.locate(QStringLiteral("name"), name); }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        // The screens go first, because the picker was given the fixture's prompter and works with
        // its data module.
        destroyCounterScreens();
        f_.reset();
    }

    void newSalesmanKeepsHisBalance()
    {
        SalesmanFile file(f_->dm(), f_->prompter());
        file.open();
        file.newSalesman();
        Dataset& l = file.list();
        l.field(QStringLiteral("name")).setValue(QStringLiteral("Omar"));
        l.field(QStringLiteral("Start_balance_dr")).setValue(100.0);
        l.field(QStringLiteral("Start_balance_cr")).setValue(40.0);
        file.storePending();
        // The balance is credit minus debit: 40 - 100 = -60.
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {balance} FROM {Salesmane} WHERE {name} = 'Omar'")).toDouble(), -60.0);
        const auto chosen = file.current();
        QVERIFY(chosen);
        QCOMPARE(chosen->name, QStringLiteral("Omar"));
    }

    // Typed text is matched as text, whatever it holds.
    void search_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("part of a name") << "bri" << QStringList{"O'Brien"};
        QTest::newRow("quote") << "O'B" << QStringList{"O'Brien"};
        QTest::newRow("percent") << "50%" << QStringList{"50% Man"};
        // Read as a wildcard, the star would find "ab" too, which is why that name is in the list.
        QTest::newRow("star") << "a*b" << QStringList{"a*b"};
        QTest::newRow("bracket") << "[x" << QStringList{};
        QTest::newRow("injection") << "'; drop" << QStringList{};
        // The names are expected in the order they were inserted, not by alphabet.
        QTest::newRow("empty lists all") << "" << QStringList{"O'Brien", "50% Man", "a*b", "ab"};
    }

    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, names);
        for (const char* name : {"O'Brien", "50% Man", "a*b", "ab"})
            addSalesman(QString::fromUtf8(name));
        SalesmanFile file(f_->dm(), f_->prompter());
        file.open();
        // A search that finds nothing comes first, so the next one has to bring rows back. Without
        // it the empty text could pass on the list that open() had already filled.
        file.search(QStringLiteral("zz"));
        file.search(typed);
        QCOMPARE(listed(), names);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // Documents keep the salesman they name; the question's Cancel keeps him.
    void deleteKeepsDocuments()
    {
        const qint64 omar = addSalesman(QStringLiteral("Omar"));
        const qint64 invoice = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("salesman_id"), omar},
                                                                             {QStringLiteral("salesmanname"), QStringLiteral("Omar")}});
        SalesmanFile file(f_->dm(), f_->prompter());
        file.open();
        QVERIFY(locate(QStringLiteral("Omar")));
        // Only the first question gets a queued answer; the second remove() finds the queue empty,
        // and the prompter then says yes.
        f_->prompter().queueAnswer(false);
        QVERIFY(!file.remove());
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Salesmane}")).toInt(), 1);
        QVERIFY(file.remove());
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm),
                 (QStringList{"Are you sure to Delete", "Are you sure to Delete"}));
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Salesmane}")).toInt(), 0);
        QCOMPARE(f_->scalar(QStringLiteral("SELECT {salesmanname} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {invoice}).toString(),
                 QStringLiteral("Omar"));
    }

    // A double click hands the salesman to the caller and closes; opened
    // from the menu it only closes, the salesman current.
    void picker_data()
    {
        QTest::addColumn<bool>("caller");
        QTest::addColumn<bool>("callerTakes");
        // Says that the callback ran, not that the caller accepted: in the second row it runs and
        // returns false.
        QTest::addColumn<bool>("taken");
        QTest::addColumn<bool>("closed");
        QTest::newRow("a document's salesman") << true << true << true << true;
        QTest::newRow("caller has no document: stays open") << true << false << true << false;
        QTest::newRow("from the menu: nothing written") << false << true << false << true;
    }

    void picker()
    {
        QFETCH(bool, caller);
        QFETCH(bool, callerTakes);
        QFETCH(bool, taken);
        QFETCH(bool, closed);
        addSalesman(QStringLiteral("Ali"));
        const qint64 omar = addSalesman(QStringLiteral("Omar"));
        TSalesman& screen = salesman();
        screen.setPrompter(f_->prompter());
        std::optional<SalesmanChoice> got;
        QWidget opener;
        if (caller)
            screen.pickFor(opener, [&](const SalesmanChoice& c) {
                got = c;
                return callerTakes;
            });
        else
            screen.showFromMainMenu();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Two salesmen are on file, so the id compared below shows that the double click took the
        // current row.
        QVERIFY(locate(QStringLiteral("Omar")));
        screen.DBGrid1DblClick();
        QCOMPARE(got.has_value(), taken);
        if (taken) {
            QCOMPARE(got->id, omar);
            QCOMPARE(got->name, QStringLiteral("Omar"));
        }
        QCOMPARE(screen.isVisible(), !closed);
        QCOMPARE(f_->dm().Salesmanefile.field(QStringLiteral("name")).asString(), QStringLiteral("Omar"));
        // One case leaves the screen open, so it is hidden here before opener and the variables
        // the callback refers to go out of scope.
        screen.hide();
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesmen)
#include "tst_salesmen.moc"
