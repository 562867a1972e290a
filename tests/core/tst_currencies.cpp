/*
 * Drives the currency list window and the invoice layout chooser with key presses and clicks and
 * checks what reaches the database. Each test gets a fresh fixture from init(), opens a screen on
 * the fixture's prompter, acts on it, and reads the tables back with plain SQL rather than through
 * the dataset the screen edits. That separation matters because a typed value lives first in the
 * shared dataset (CurrencyList or CompanyLoc) and is stored only when the row or the screen is
 * left. Many tests therefore check the dataset's state and the stored rows side by side.
 */
#include "corefixture.h"
#include "currencies.h"
#include "datamodule.h"
#include "screens/currencyfile.h"
#include "screens/invoicetype.h"
#include "testdb.h"
#include "typing.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

#include <memory>

namespace {

// QVariant keeps NULL apart from empty text and from 0, which anyRowIsAccepted() needs for its
// isNull() checks.
struct Currency {
    QVariant name, rate, sign;
};

using TestTyping::typeIntoCell;

} // namespace

class TestCurrencies : public QObject {
    Q_OBJECT
public:
    explicit TestCurrencies(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    // Screens are locals of the test functions, so they are destroyed before cleanup() releases
    // the fixture they were built on.
    std::unique_ptr<CoreFixture> f_;

    // The stored currencies in key order.
    QList<Currency> stored()
    {
        Connection& c = f_->db();
        QSqlQuery& q = c.exec(c.dialect().expandNames(
            QStringLiteral("SELECT {CurrencyName}, {CurrencyRate}, {CurrencySing} FROM {CurrencyList} ORDER BY {Id}")));
        QList<Currency> rows;
        while (q.next())
            rows.append({q.value(0), q.value(1), q.value(2)});
        // The query is a reference handed out by the connection, so no destructor here would end
        // the result; the rows have been copied by now.
        q.finish();
        return rows;
    }
    int storedLayout()
    {
        // Reads the table past the CompanyLoc dataset, so a choice still pending there does not
        // show. toInt() turns NULL into 0, the same number as the first layout.
        Connection& c = f_->dm().CompanyADO;
        return c.scalar(c.dialect().expandNames(QStringLiteral("SELECT {SalesInvoiceType} FROM {Company}"))).toInt();
    }
    void storeLayout(int layout)
    {
        Connection& c = f_->dm().CompanyADO;
        c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {SalesInvoiceType} = ?")), {layout})
            .finish();
        // The UPDATE went around the dataset, so CompanyLoc must read the row again or a chooser
        // opened next would start from the old layout.
        f_->dm().CompanyLoc.refresh();
    }

private slots:
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        f_->prompter().clear();
    }
    void cleanup() { f_.reset(); }

    // Showing the list reads the table again, so rows another workstation
    // stored since the login are there.
    void showingReadsTheStoredRows()
    {
        TCurrencyFile screen(f_->prompter());
        // Inserted after the screen is built and behind the dataset's back. The count of 0 below
        // proves that building the screen did not read the row, so the later count of 1 is the
        // work of show().
        f_->insertRow(QStringLiteral("CurrencyList"),
                      {{QStringLiteral("CurrencyName"), QStringLiteral("Euro")},
                       {QStringLiteral("CurrencyRate"), 4.02},
                       {QStringLiteral("CurrencySing"), QStringLiteral("€")}});
        QCOMPARE(f_->dm().CurrencyList.recordCount(), 0);
        screen.show();
        QCOMPARE(f_->dm().CurrencyList.recordCount(), 1);
        QCOMPARE(screen.DBGrid1->model()->rowCount(), 1);
        QCOMPARE(screen.DBGrid1->model()->index(0, 0).data().toString(), QStringLiteral("Euro"));
        QCOMPARE(screen.DBGrid1->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Rate"));
    }

    // A row typed in the grid is stored when the user leaves it, with the
    // rate as typed; a row added and left empty is dropped.
    void typedRowsAreStoredOnLeavingThem()
    {
        TCurrencyFile screen(f_->prompter());
        screen.show();
        CurrencyGrid& grid = *screen.DBGrid1;

        QTest::keyClick(&grid, Qt::Key_Insert);
        QCOMPARE(f_->dm().CurrencyList.state(), DatasetState::Insert);
        typeIntoCell(grid, 0, 0, QStringLiteral("UAE Dirham"));
        typeIntoCell(grid, 0, 1, QStringLiteral("3.6725"));
        typeIntoCell(grid, 0, 2, QStringLiteral("AED"));
        QVERIFY(stored().isEmpty());  // not before the row is left

        // Down stores the typed row and opens another, so one row is in the table while the
        // dataset is in Insert again.
        QTest::keyClick(&grid, Qt::Key_Down);  // past the last row: a new one
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored()[0].name.toString(), QStringLiteral("UAE Dirham"));
        QCOMPARE(stored()[0].rate.toDouble(), 3.6725);
        QCOMPARE(stored()[0].sign.toString(), QStringLiteral("AED"));
        QCOMPARE(f_->dm().CurrencyList.state(), DatasetState::Insert);

        QTest::keyClick(&grid, Qt::Key_Up);  // leaves the new row untouched
        QCOMPARE(stored().size(), 1);
        QCOMPARE(f_->dm().CurrencyList.state(), DatasetState::Browse);

        // Editing a stored row; Exit leaves the row too.
        typeIntoCell(grid, 0, 1, QStringLiteral("3.67"));
        // The new rate is only in the dataset so far: the table holds 3.6725 until Exit stores
        // 3.67.
        QCOMPARE(stored()[0].rate.toDouble(), 3.6725);
        QTest::mouseClick(screen.BitBtn1, Qt::LeftButton);
        QVERIFY(!screen.isVisible());
        QCOMPARE(stored()[0].rate.toDouble(), 3.67);
        QVERIFY(f_->prompter().messages().isEmpty());
    }

    // No checks: a row with only a sign, name and rate left empty, is kept.
    void anyRowIsAccepted()
    {
        TCurrencyFile screen(f_->prompter());
        screen.show();
        CurrencyGrid& grid = *screen.DBGrid1;
        QTest::keyClick(&grid, Qt::Key_Insert);
        typeIntoCell(grid, 0, 2, QStringLiteral("?"));
        screen.BitBtn1Click();
        const QList<Currency> rows = stored();
        QCOMPARE(rows.size(), 1);
        // Cells never typed into must arrive as NULL, not as empty text or a rate of 0.
        QVERIFY(rows[0].name.isNull());
        QVERIFY(rows[0].rate.isNull());
        QCOMPARE(rows[0].sign.toString(), QStringLiteral("?"));
    }

    // Esc drops the changes of the row; Ctrl+Delete deletes only when confirmed.
    void escapeAndDelete()
    {
        for (const char* name : {"Euro", "Pound"})
            f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QString::fromLatin1(name)}});
        TCurrencyFile screen(f_->prompter());
        screen.show();
        CurrencyGrid& grid = *screen.DBGrid1;

        typeIntoCell(grid, 1, 0, QStringLiteral("Sterling"));
        QTest::keyClick(&grid, Qt::Key_Escape);
        QCOMPARE(f_->dm().CurrencyList.state(), DatasetState::Browse);
        // Leaving a row stores its pending changes, so moving up would write "Sterling" if Esc had
        // not dropped it.
        QTest::keyClick(&grid, Qt::Key_Up);
        QCOMPARE(stored()[1].name.toString(), QStringLiteral("Pound"));

        grid.setCurrentIndex(grid.model()->index(1, 0));
        // The answer must be queued before the key press, because the question is asked while the
        // key is handled. The refused and the confirmed delete both act on row 1, which leaves
        // Euro.
        f_->prompter().queueAnswer(false);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(stored().size(), 2);
        f_->prompter().queueAnswer(true);
        QTest::keyClick(&grid, Qt::Key_Delete, Qt::ControlModifier);
        QCOMPARE(stored().size(), 1);
        QCOMPARE(stored()[0].name.toString(), QStringLiteral("Euro"));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm),
                 QStringList({QStringLiteral("Delete record?"), QStringLiteral("Delete record?")}));
    }

    // The chooser shows the workstation's layout; a layout outside the list
    // checks nothing.
    void chooserShowsTheStoredLayout_data()
    {
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("checked");
        QTest::newRow("first") << 0 << 0;
        QTest::newRow("PDF") << 8 << 8;
        QTest::newRow("last") << 9 << 9;
        // QButtonGroup::checkedId() returns -1 when no button is checked; the valid ids run from 0
        // to 9, so 12 matches none.
        QTest::newRow("outside the list") << 12 << -1;
    }
    void chooserShowsTheStoredLayout()
    {
        QFETCH(int, layout);
        QFETCH(int, checked);
        // Stored before the chooser is built, so that what it shows comes from the table.
        storeLayout(layout);
        TInvoiceType chooser(f_->prompter());
        chooser.show();
        QCOMPARE(chooser.layouts->checkedId(), checked);
        QCOMPARE(chooser.layouts->buttons().size(), 10);
        QCOMPARE(chooser.layouts->button(1)->text(), QStringLiteral("Print on Nornal A4 Image type Title"));
        QCOMPARE(chooser.layouts->button(9)->text(), QStringLiteral("Print on A4 Latter Head-2"));
        QVERIFY(chooser.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(chooser.windowFlags() & Qt::WindowCloseButtonHint));
    }

    // "Exit" stores the choice in this workstation's row; Esc stores nothing
    // and drops the choice, so the next print keeps the stored layout.
    void exitStoresEscapeDrops_data()
    {
        QTest::addColumn<bool>("exit");
        QTest::addColumn<int>("afterwards");
        // Layout 2 is stored and button 3 is clicked in both cases: Exit leaves 3 in the table,
        // Esc leaves 2.
        QTest::newRow("Exit") << true << 3;
        QTest::newRow("Esc") << false << 2;
    }
    void exitStoresEscapeDrops()
    {
        QFETCH(bool, exit);
        QFETCH(int, afterwards);
        storeLayout(2);
        TInvoiceType chooser(f_->prompter());
        chooser.show();
        chooser.layouts->button(3)->click();
        // While the chooser is open, the choice already counts as the current layout (3), but the
        // table still holds 2.
        QCOMPARE(InvoiceLayout::current(f_->dm()), 3);
        QCOMPARE(storedLayout(), 2);
        if (exit)
            QTest::mouseClick(chooser.BitBtn1, Qt::LeftButton);
        else
            QTest::keyClick(&chooser, Qt::Key_Escape);
        QVERIFY(!chooser.isVisible());
        QCOMPARE(storedLayout(), afterwards);
        QCOMPARE(InvoiceLayout::current(f_->dm()), afterwards);
        // Either way out must end the edit on the shared row.
        QCOMPARE(f_->dm().CompanyLoc.state(), DatasetState::Browse);
    }

    // Esc leaves alone an edit that another screen began on the shared row.
    void escapeKeepsAnotherScreensEdit()
    {
        Dataset& row = f_->dm().CompanyLoc;
        // The edit is open before the chooser exists, with an unsaved 7 in POSName. If Esc
        // cancelled the whole row, as it may when the chooser began the edit itself, that 7 would
        // be lost.
        row.edit();
        row.field(QStringLiteral("POSName")).setValue(7);
        TInvoiceType chooser(f_->prompter());
        chooser.show();
        chooser.layouts->button(5)->click();
        QTest::keyClick(&chooser, Qt::Key_Escape);
        QCOMPARE(row.state(), DatasetState::Edit);
        QCOMPARE(row.field(QStringLiteral("POSName")).asInt(), 7);
        row.cancel();
    }
};

// Q_OBJECT is used in a .cpp file, so the generated .moc has to be included after the class.
STORVANE_TEST_MAIN_BACKENDS(TestCurrencies)

#include "tst_currencies.moc"
