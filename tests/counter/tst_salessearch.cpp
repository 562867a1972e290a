/*
 * Drives the sales search through periods, numbers and texts and checks which invoices it leaves
 * in the shared Sales_Main dataset. Qt Test runs init() before each test function and each data
 * row, so a check starts from a fresh database with the same four invoices and the dataset already
 * open. The search gets the data module and works on that dataset, and listed() reads the outcome
 * back from there. Expected lists name invoices by key, 1 to 4 in the order init() inserts them,
 * so those calls can't be reordered without changing the data tables.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "salessearch.h"
#include "testdb.h"

#include <QLocale>
#include <QTest>
#include <memory>

// The sales search: periods, numbers and texts as typed.
class TestSalesSearch : public QObject {
    Q_OBJECT
public:
    explicit TestSalesSearch(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    qint64 invoice(const QDateTime& date, const QString& customer, const QString& remark, double total, double paid)
    {
        return f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Date"), date},
                                                            {QStringLiteral("Costumer_Name"), customer},
                                                            {QStringLiteral("Descripton"), remark},
                                                            {QStringLiteral("Total_Amount"), total},
                                                            {QStringLiteral("Paid"), paid},
                                                            {QStringLiteral("outstanding"), total - paid}});
    }
    // Collects the keys row by row without moving the dataset's cursor, then sorts them, so these
    // tests check which invoices are listed and not in what order.
    QList<qint64> listed()
    {
        QList<qint64> ids;
        Dataset& h = f_->dm().Sales_Main;
        for (int row = 0; row < h.recordCount(); ++row)
            ids << h.valueAt(row, QStringLiteral("Sales_Main_Id")).toLongLong();
        std::sort(ids.begin(), ids.end());
        return ids;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        // 1: 3 March late in the day, 2: 12 March, 3: 13 March, 4: 12 April.
        invoice(QDateTime(QDate(2026, 3, 3), QTime(23, 30)), QStringLiteral("O'Brien"), QStringLiteral("50% off"), 100, 100);
        invoice(QDateTime(QDate(2026, 3, 12), QTime(0, 0)), QStringLiteral("Ali"), QStringLiteral("a*b"), 200, 50);
        invoice(QDateTime(QDate(2026, 3, 13), QTime(10, 0)), QStringLiteral("Ali"), QStringLiteral("ab 12"), 300, 0);
        invoice(QDateTime(QDate(2026, 4, 12), QTime(9, 0)), QStringLiteral("Sara"), QString(), 400, 400);
        f_->dm().Sales_Main.open();
    }
    void cleanup() { f_.reset(); }

    // The same invoices in every locale; both days count whole.
    void period_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QList<qint64>>("ids");
        // A date that passed through text could swap day and month between these locales:
        // 3/12/2026 is 12 March in en_US and 3 December in en_GB.
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"}) {
            const QString loc = QString::fromLatin1(l);
            QTest::addRow("%s: 3 to 12 March", l) << loc << QDate(2026, 3, 3) << QDate(2026, 3, 12) << QList<qint64>{1, 2};
            // From and to are the same day, so the period has to reach past 00:00 on its last day
            // to include invoice 3 at 10:00.
            QTest::addRow("%s: 13 March alone", l) << loc << QDate(2026, 3, 13) << QDate(2026, 3, 13) << QList<qint64>{3};
            QTest::addRow("%s: 12 March to 12 April", l) << loc << QDate(2026, 3, 12) << QDate(2026, 4, 12) << QList<qint64>{2, 3, 4};
            QTest::addRow("%s: from after to", l) << loc << QDate(2026, 4, 12) << QDate(2026, 3, 3) << QList<qint64>{};
        }
    }

    void period()
    {
        QFETCH(QString, locale);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QList<qint64>, ids);
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        SalesSearch search(f_->dm());
        search.period(from, to);
        // Restored before the comparison, because a failing QCOMPARE returns at once and would
        // leave the test's locale set for later rows.
        QLocale::setDefault(previous);
        QCOMPARE(listed(), ids);
    }

    void number_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("a number") << "3" << QList<qint64>{3};
        QTest::newRow("no such invoice") << "12" << QList<qint64>{};
        QTest::newRow("letters after it") << "3abc" << QList<qint64>{};
        QTest::newRow("injection") << "1 or 1=1" << QList<qint64>{};
        // A blank selects no invoice here, whereas an empty customer text lists them all.
        QTest::newRow("blank") << " " << QList<qint64>{};
    }

    void number()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        SalesSearch search(f_->dm());
        // Lists invoices 2 and 3 first, so an empty result must come from the number typed and not
        // from a list that was empty already.
        search.customer(QStringLiteral("Ali"));
        search.number(typed);
        QCOMPARE(listed(), ids);
        if (ids.isEmpty()) {
            const SalesSearch::Totals t = search.totals();
            QCOMPARE(t.total + t.paid + t.balance, 0.0);
        }
    }

    void text_data()
    {
        QTest::addColumn<bool>("customer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("ids");
        QTest::newRow("customer, quote") << true << "O'Brien" << QList<qint64>{1};
        QTest::newRow("customer, part of a name") << true << "li" << QList<qint64>{2, 3};
        QTest::newRow("customer, injection") << true << "'; drop" << QList<qint64>{};
        QTest::newRow("customer, empty lists all") << true << "" << QList<qint64>{1, 2, 3, 4};
        QTest::newRow("description, percent") << false << "50%" << QList<qint64>{1};
        // Invoice 3's remark "ab 12" would match too if the star stood for any text; only the
        // literal a*b of invoice 2 counts.
        QTest::newRow("description, star") << false << "a*b" << QList<qint64>{2};
        QTest::newRow("description, digits") << false << "12" << QList<qint64>{3};
        QTest::newRow("description, bracket") << false << "[x" << QList<qint64>{};
    }

    void text()
    {
        QFETCH(bool, customer);
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, ids);
        SalesSearch search(f_->dm());
        // Narrows the list to invoice 4 first; the text search has to replace that condition, as
        // O'Brien combined with number 4 would find nothing.
        search.number(QStringLiteral("4"));
        if (customer)
            search.customer(typed);
        else
            search.description(typed);
        QCOMPARE(listed(), ids);
    }

    void totals()
    {
        SalesSearch search(f_->dm());
        search.period(QDate(2026, 3, 1), QDate(2026, 3, 31));
        // March holds invoices 1 to 3: total 100 + 200 + 300, paid 100 + 50 + 0, balance 0 + 150 +
        // 300.
        const SalesSearch::Totals t = search.totals();
        QCOMPARE(t.total, 600.0);
        QCOMPARE(t.paid, 150.0);
        QCOMPARE(t.balance, 450.0);
        search.all();
        // With April's invoice listed again, the current row is the one with the highest key.
        QCOMPARE(f_->dm().Sales_Main.field(QStringLiteral("Sales_Main_Id")).asInteger(), 4);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSalesSearch)
#include "tst_salessearch.moc"
