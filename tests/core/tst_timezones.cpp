/*
 * Checks that an invoice date typed on the workstation survives storage, rereading and filtering
 * although the process and a postgres session are in different time zones. main sets the process
 * zone, then runs the test object once per backend, and init opens the sales table on a fresh
 * fixture. The test stores a date, compares the raw text in the database, then reads and searches
 * it through the dataset.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "testdb.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <ctime>
#include <memory>

// The workstation runs four hours east of UTC (set in main), the server's
// session five hours west of it: a date and time typed on the workstation is
// stored and read back as the same wall-clock value.
class TestTimeZones : public QObject {
    Q_OBJECT
public:
    explicit TestTimeZones(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

private slots:
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        if (backend_ == u"postgres") {
            QSqlQuery q(f_->db().database());
            QVERIFY2(q.exec(QStringLiteral("SET TIME ZONE 'America/New_York'")), qPrintable(q.lastError().text()));
        }
        f_->dm().Sales_Main.open();
    }

    void cleanup() { f_.reset(); }

    void invoiceDateKeepsItsWallClock_data()
    {
        QTest::addColumn<QDateTime>("typed");
        // Midnight in Dubai is 15:00 on 14 January in New York, so a conversion on the way would
        // show as a changed day.
        QTest::newRow("midnight") << QDateTime(QDate(2026, 1, 15), QTime(0, 0));
        QTest::newRow("late evening") << QDateTime(QDate(2026, 1, 15), QTime(22, 30, 15));
        QTest::newRow("server's summer time") << QDateTime(QDate(2026, 7, 1), QTime(3, 0));
    }

    void invoiceDateKeepsItsWallClock()
    {
        QFETCH(QDateTime, typed);
        QCOMPARE(qgetenv("TZ"), QByteArray("Asia/Dubai"));
        Dataset& h = f_->dm().Sales_Main;
        const QVariant id = CoreFixture::store(h, {{QStringLiteral("Date"), typed}, {QStringLiteral("Save1"), 0}},
                                               QStringLiteral("Sales_Main_Id"));
        QVERIFY(!id.isNull());

        const QString stored =
            f_->scalar(QStringLiteral("SELECT CAST({Date} AS TEXT) FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"), {id}).toString();
        // The first 19 characters are the date and time to the second, as in 2026-01-15 22:30:15;
        // a fraction or zone after them is not compared.
        QCOMPARE(stored.left(19), typed.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

        h.close();
        h.open();
        QVERIFY(h.locate(QStringLiteral("Sales_Main_Id"), id));
        QCOMPARE(h.field(QStringLiteral("Date")).asDateTime(), typed);

        // Found again by the value as typed, and by its day.
        Connection& c = f_->db();
        QCOMPARE(f_->scalar(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main} WHERE {Date} = ?"),
                            {c.dialect().toDatabase(FieldType::DateTime, typed)})
                     .toInt(),
                 1);
        // A half-open range from the typed day to the next, so 22:30:15 on the 15th lies inside >=
        // 2026-01-15 and < 2026-01-16.
        h.setFilter(QStringLiteral("Date >= #%1# and Date < #%2#")
                        .arg(typed.date().toString(Qt::ISODate), typed.date().addDays(1).toString(Qt::ISODate)));
        h.setFiltered(true);
        QCOMPARE(h.recordCount(), 1);
    }
};

int main(int argc, char** argv)
{
    qputenv("TZ", "Asia/Dubai");
    // The C library takes up the new TZ here, before the application object and the first date
    // exist.
    tzset();
    STORVANE_TEST_APP app(argc, argv);
    int status = 0;
    for (const QString& backend : testBackends()) {
        TestTimeZones test(backend);
        // A failed backend keeps the exit status non-zero while the remaining backends still run.
        status |= execTest(test, argc, argv);
    }
    return status;
}

#include "tst_timezones.moc"
