#include "dataset.h"
#include "dberror.h"
#include "dbfailure.h"
#include "filter.h"
#include "searchnarrowing.h"
#include "sentquery.h"
#include "steppedsearch.h"
#include "searchwait.h"
#include "statementbound.h"
#include "namestable.h"
#include "ownserver.h"
#include "testdb.h"

#include <QFile>
#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTest>

namespace {

// More rows than one slice of a search reads at first, so a search for a
// text the first rows do not hold runs on after start().
constexpr int Rows = 40000;

QString typedFilter(const QString& text)
{
    return FilterText::contains(QStringLiteral("Arabic_Name"), text) + QStringLiteral(" or ")
        + FilterText::contains(QStringLiteral("Barcode"), text);
}

QList<qint64> keysOf(Dataset& ds)
{
    QList<qint64> out;
    for (int i = 0; i < ds.recordCount(); ++i)
        out << ds.valueAt(i, QStringLiteral("Lineno")).toLongLong();
    return out;
}

} // namespace

class TestSteppedSearch : public QObject {
    Q_OBJECT
public:
    explicit TestSteppedSearch(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Connection> conn_;

    void makeList(Dataset& list, const QString& table, const QString& order = QStringLiteral("Lineno"))
    {
        list.setTableName(table);
        list.setOrder(order);
        list.setReadOnly(true);
    }
    // What opening a list on the filter shows: the rows a search must find.
    QList<qint64> opened(const QString& table, const QString& filter, const QString& order = QStringLiteral("Lineno"))
    {
        Dataset fresh(conn_.get(), QStringLiteral("Fresh"));
        makeList(fresh, table, order);
        fresh.setFilter(filter);
        fresh.setFiltered(true);
        fresh.open();
        return keysOf(fresh);
    }

private slots:
    void initTestCase()
    {
        qInfo("backend: %s", qPrintable(backend_));
        db_ = std::make_unique<TestDatabase>(backend_);
        conn_ = db_->connect();
        for (const TableDef& t : {namesTable(QStringLiteral("Searched"), true), namesTable(QStringLiteral("Plain"), false)})
            conn_->catalog().add(t);
        conn_->createMissingTables();
        // "Row n" with the barcode "B<n>"; "ظرف n" every 9 000th row from
        // the 7 000th, "O'Neil n" every 997th; letters that fold alike to
        // the program but not to every index: "İstanbul n" every 4 001st
        // row, Georgian capitals every 6 007th, and a double quote.
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")})
            conn_->execWrite(
                QStringLiteral("INSERT INTO %1 (%2, %3) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                               "WHERE i < %4) SELECT CASE WHEN i % 9000 = 7000 THEN 'ظرف ' || i WHEN i % 997 = 3 THEN "
                               "'O''Neil ' || i WHEN i % 4001 = 17 THEN 'İstanbul ' || i WHEN i % 4001 = 18 THEN "
                               "'Mist ' || i WHEN i % 6007 = 5 THEN 'ᲐᲑᲒ ' || i WHEN i % 1009 = 11 THEN "
                               "'Say \"hi\" ' || i ELSE 'Row ' || i END, 'B' || i FROM n")
                    .arg(conn_->quote(table), conn_->quote("Arabic_Name"), conn_->quote("Barcode"))
                    .arg(Rows));
        conn_->createMissingTables();  // the search index filled
    }

    void cleanupTestCase()
    {
        conn_.reset();
        db_.reset();
    }

    // Whatever the text and however the search is cut, the list shows what
    // opening it on the same filter shows, in the same order.
    void findsWhatOpeningTheListFinds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("typed");
        const QStringList texts = {
            QStringLiteral("Row"),        // nearly every row
            QStringLiteral("ظ"),          // a rare first letter, far into the table
            QStringLiteral("ظرف 2"),      // rare, served by the index
            QStringLiteral("xqz"),        // found nowhere
            QStringLiteral("O'Ne"),       // a quote
            QStringLiteral("B3999"),      // a barcode prefix, medium density, late
            QStringLiteral("9*1"),        // a typed wildcard is a plain character
            QStringLiteral("ist"),        // "İ" folds to "i" here, not in every index
            QStringLiteral("İST"),
            QStringLiteral("აბგ"),        // Georgian capitals stored, small letters typed
            QStringLiteral("\"hi\""),     // a double quote
            QStringLiteral("O'"),         // two characters
            QStringLiteral("Row 3999"),   // words every row holds before a rare number
            QStringLiteral("39991"),      // rare throughout
            QStringLiteral("39999"),      // a trigram twice
        };
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")})
            for (const QString& order : {QStringLiteral("Lineno"), QStringLiteral("Lineno DESC")})
                for (const QString& text : texts)
                    QTest::addRow("%s %s %s", qPrintable(table), qPrintable(order), qPrintable(text))
                        << table << order << text;
        QTest::newRow("ordered by name: read at once") << QStringLiteral("Plain") << QStringLiteral("Arabic_Name")
                                                       << QStringLiteral("ظ");
    }

    void findsWhatOpeningTheListFinds()
    {
        QFETCH(QString, table);
        QFETCH(QString, order);
        QFETCH(QString, typed);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, table, order);
        SteppedSearch search(list);
        QSignalSpy done(&search, &SteppedSearch::done);
        search.start(typedFilter(typed));
        QVERIFY(SearchWait::done(search));
        QCOMPARE(done.count(), 1);
        QCOMPARE(list.filter(), typedFilter(typed));
        QCOMPARE(keysOf(list), opened(table, typedFilter(typed), order));
        QCOMPARE(list.recNo(), list.isEmpty() ? -1 : 0);
    }

    // Keys typed one after another: each text is read from where the
    // text before it, which its rows all hold, found its first row; the
    // list still shows what opening it on the text shows.
    void keysTypedOnFindWhatOpeningTheListFinds_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("order");
        QTest::addColumn<QStringList>("typed");
        const QList<QStringList> sequences = {
            {QStringLiteral("B39"), QStringLiteral("B399"), QStringLiteral("B3999"), QStringLiteral("B39991")},
            {QStringLiteral("399"), QStringLiteral("3999"), QStringLiteral("39995")},  // the first rows not the text's first
            {QStringLiteral("ظ"), QStringLiteral("ظر"), QStringLiteral("ظرف 3")},
            {QStringLiteral("Row"), QStringLiteral("Row 3999")},
            {QStringLiteral("B3999"), QStringLiteral("B399"), QStringLiteral("B3999")},  // a key taken back
            {QStringLiteral("xq"), QStringLiteral("xqz")},                               // found nowhere
        };
        for (const QString& table : {QStringLiteral("Searched"), QStringLiteral("Plain")})
            for (const QString& order : {QStringLiteral("Lineno"), QStringLiteral("Lineno DESC")})
                for (const QStringList& typed : sequences)
                    QTest::addRow("%s %s %s", qPrintable(table), qPrintable(order), qPrintable(typed.join(u'>')))
                        << table << order << typed;
    }

    void keysTypedOnFindWhatOpeningTheListFinds()
    {
        QFETCH(QString, table);
        QFETCH(QString, order);
        QFETCH(QStringList, typed);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, table, order);
        SteppedSearch search(list);
        for (const QString& text : typed) {
            search.start(typedFilter(text));
            QVERIFY(SearchWait::done(search));
            QCOMPARE(keysOf(list), opened(table, typedFilter(text), order));
        }
    }

    // The index is asked for the run of a text's trigrams that costs least:
    // not the ones most rows hold, nor a rare one alone that hands over many.
    void asksTheIndexForTheCheapestRun_data()
    {
        QTest::addColumn<std::vector<double>>("rows");
        QTest::addColumn<qsizetype>("first");
        QTest::addColumn<qsizetype>("count");
        // "6280001" at a million items: "628" in every barcode, "001" in 1 %.
        QTest::newRow("a prefix every barcode starts with")
            << std::vector<double>{1e6, 111050, 30717, 17975, 9865} << qsizetype(2) << qsizetype(3);
        QTest::newRow("every trigram rare: the whole text") << std::vector<double>{40, 12, 30} << qsizetype(0) << qsizetype(3);
        QTest::newRow("every trigram common: the whole text") << std::vector<double>{1e6, 9e5, 1e6} << qsizetype(0) << qsizetype(3);
        QTest::newRow("a rare trigram amid common ones") << std::vector<double>{1e6, 1e6, 50, 1e6} << qsizetype(2) << qsizetype(1);
        QTest::newRow("a trigram found nowhere") << std::vector<double>{1e6, 0, 1e6} << qsizetype(1) << qsizetype(1);
        QTest::newRow("one trigram") << std::vector<double>{500} << qsizetype(0) << qsizetype(1);
    }
    void asksTheIndexForTheCheapestRun()
    {
        QFETCH(std::vector<double>, rows);
        QFETCH(qsizetype, first);
        QFETCH(qsizetype, count);
        const SearchNarrowing::Run run = SearchNarrowing::cheapestRun(rows);
        QCOMPARE(run.first, first);
        QCOMPARE(run.count, count);
    }

    // The search index cut short as soon as it is asked (as a slow index
    // read is on a large table): the slices go on and the list shows what a
    // plain search shows; nothing is logged as a failure, and the next
    // statement runs.
    void anIndexReadCutShortGivesThePlainSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("order");
        QTest::newRow("rare") << QStringLiteral("ظرف 2") << QStringLiteral("Lineno");
        QTest::newRow("medium density, late") << QStringLiteral("B3999") << QStringLiteral("Lineno");
        QTest::newRow("nowhere") << QStringLiteral("xqz") << QStringLiteral("Lineno");
        QTest::newRow("rare, descending") << QStringLiteral("ظرف 2") << QStringLiteral("Lineno DESC");
        QTest::newRow("narrower than a sparse text") << QStringLiteral("B39991") << QStringLiteral("Lineno");
    }
    void anIndexReadCutShortGivesThePlainSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QString, order);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Searched"), order);
        SteppedSearch search(list);
        QFile log(ErrorLog::path());
        const qint64 logged = log.exists() ? log.size() : 0;
        StatementBound::setTestLimitMs(0);
        const auto off = qScopeGuard([] { StatementBound::setTestLimitMs(-1); });
        // A text before it, which sends a narrower one to the index at once.
        search.start(typedFilter(typed.left(5)));
        QVERIFY(SearchWait::done(search));
        search.start(typedFilter(typed));
        QVERIFY(SearchWait::done(search));
        QCOMPARE(keysOf(list), opened(QStringLiteral("Searched"), typedFilter(typed), order));
        QCOMPARE(log.exists() ? log.size() : 0, logged);
        QCOMPARE(conn_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(conn_->quote(QStringLiteral("Searched")))).toInt(), Rows);
    }

    // A busy server stops the statement that puts a session's limit back
    // after a bound (it runs under the bound's own few milliseconds): tried
    // again, the session keeps no short limit for the statements after it.
    void aStoppedResetOfTheLimitIsTriedAgain()
    {
        if (backend_ != u"postgres")
            QSKIP("a limit of the session is a server's");
        const auto off = qScopeGuard([] { StatementBound::setTestStoppedResets(0); });
        StatementBound::setTestStoppedResets(2);
        {
            const StatementBound bound(*conn_, 15);
        }
        QCOMPARE(conn_->scalar(QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("10min"));
        conn_->scalar(QStringLiteral("SELECT pg_sleep(0.05)"));
    }

    // A key typed while a search runs starts the next: the older one's rows
    // never reach the list, even when its steps were already queued.
    void aNewerSearchDropsTheOlder_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("slices of the table") << QStringLiteral("Plain");
        QTest::newRow("ranges of the index") << QStringLiteral("Searched");
    }
    void aNewerSearchDropsTheOlder()
    {
        QFETCH(QString, table);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, table);
        SteppedSearch search(list);
        QSignalSpy done(&search, &SteppedSearch::done);
        search.start(typedFilter(QStringLiteral("ظ")));
        QVERIFY(search.running());
        const quint64 older = search.generation();
        search.start(typedFilter(QStringLiteral("ظرف 34")));
        QVERIFY(search.generation() > older);
        QVERIFY(SearchWait::done(search));
        QCoreApplication::processEvents();
        QCOMPARE(done.count(), 1);
        QCOMPARE(list.filter(), typedFilter(QStringLiteral("ظرف 34")));
        QCOMPARE(keysOf(list), QList<qint64>{34000});
    }

    // Filters whose rows the search index cannot tell alone: a search
    // beside a comparison, a search beside one no index serves, different
    // texts in each column, a negation, a search beside a comparison that
    // most of the index's rows fail (ranges cut at their candidates).
    void filtersTheIndexDoesNotDecide_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("order");
        const QStringList filters = {
            QStringLiteral("[Arabic_Name] like '*Row*' and Lineno > 38000"),
            QStringLiteral("[Arabic_Name] like '*Row*' and Lineno >= 3000 and Lineno <= 3100"),
            QStringLiteral("[Arabic_Name] like '*ظرف*' or Lineno = 5"),
            QStringLiteral("[Arabic_Name] like '*ظرف 3*' or [Barcode] like '*B1234*'"),
            QStringLiteral("[Arabic_Name] like '*O''Neil*' and [Barcode] like '*9*1*'"),
            QStringLiteral("not [Arabic_Name] like '*Row*'"),
            QStringLiteral("[Arabic_Name] like '*ist*' and ([Barcode] like '*B3*' or [Barcode] like '*B2*')"),
        };
        for (const QString& order : {QStringLiteral("Lineno"), QStringLiteral("Lineno DESC")})
            for (const QString& filter : filters)
                QTest::addRow("%s, %s", qPrintable(filter), qPrintable(order)) << filter << order;
    }
    void filtersTheIndexDoesNotDecide()
    {
        QFETCH(QString, filter);
        QFETCH(QString, order);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Searched"), order);
        SteppedSearch search(list);
        search.start(filter);
        QVERIFY(SearchWait::done(search));
        QCOMPARE(keysOf(list), opened(QStringLiteral("Searched"), filter, order));
    }

    // Another workstation changes rows the search has not reached yet: the
    // search shows them as they are when it reaches them.
    void rowsChangedByAnotherWriterWhileSearching()
    {
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Searched"));
        SteppedSearch search(list);
        const QString typed = typedFilter(QStringLiteral("B3999"));
        search.start(typed);
        QVERIFY(search.running());
        const std::unique_ptr<Connection> other = db_->connect(QStringLiteral("other workstation"));
        const QString set = QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?")
                                .arg(other->quote(QStringLiteral("Searched")), other->quote(QStringLiteral("Barcode")),
                                     other->quote(QStringLiteral("Lineno")));
        const auto restore = qScopeGuard([&] {
            other->execWrite(set, {QStringLiteral("B20000"), 20000});
            other->execWrite(set, {QStringLiteral("B39993"), 39993});
        });
        other->execWrite(set, {QStringLiteral("X-B39995"), 20000});
        other->execWrite(set, {QStringLiteral("gone"), 39993});
        QVERIFY(SearchWait::done(search));
        const QList<qint64> found = keysOf(list);
        QVERIFY(found.contains(20000));
        QVERIFY(!found.contains(39993));
        QCOMPARE(found, opened(QStringLiteral("Searched"), typed));
    }

    // Stopped midway (the box emptied), the list shows what it showed and
    // works on; the next search runs as any.
    void aSearchStoppedMidwayLeavesTheListUsable()
    {
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Searched"));
        list.setFilter(typedFilter(QStringLiteral("O'Neil")));
        list.setFiltered(true);
        list.open();
        const QList<qint64> before = keysOf(list);
        SteppedSearch search(list);
        search.start(typedFilter(QStringLiteral("ظ")));
        QVERIFY(search.running());
        search.stop();
        QVERIFY(!search.running());
        QTest::qWait(50);
        QCOMPARE(list.filter(), typedFilter(QStringLiteral("O'Neil")));
        QCOMPARE(keysOf(list), before);
        list.last();
        QCOMPARE(list.field(QStringLiteral("Lineno")).asInteger(), before.last());
        list.refresh();
        QCOMPARE(keysOf(list), before);
        search.start(typedFilter(QStringLiteral("ظ")));
        QVERIFY(SearchWait::done(search));
        QCOMPARE(keysOf(list), opened(QStringLiteral("Searched"), typedFilter(QStringLiteral("ظ"))));
    }

    // Enter pressed before the list is full: the rest is read at once and
    // the row chosen is the one the whole search puts first.
    void finishGivesTheRowsOfTheWholeSearch_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("typed");
        QTest::newRow("rare, index") << QStringLiteral("Searched") << QStringLiteral("ظرف");
        QTest::newRow("rare, no index") << QStringLiteral("Plain") << QStringLiteral("ظ");
        QTest::newRow("nowhere") << QStringLiteral("Plain") << QStringLiteral("xqz");
        QTest::newRow("many, late") << QStringLiteral("Searched") << QStringLiteral("B399");
    }

    void finishGivesTheRowsOfTheWholeSearch()
    {
        QFETCH(QString, table);
        QFETCH(QString, typed);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, table);
        SteppedSearch search(list);
        QSignalSpy done(&search, &SteppedSearch::done);
        search.start(typedFilter(typed));
        QVERIFY(search.running());
        search.finish();
        QVERIFY(!search.running());
        QCOMPARE(done.count(), 1);
        const QList<qint64> whole = opened(table, typedFilter(typed));
        QCOMPARE(keysOf(list), whole);
        QCOMPARE(list.isEmpty() ? QVariant() : list.currentKey(), whole.isEmpty() ? QVariant() : QVariant(whole.first()));
        QCoreApplication::processEvents();
        QCOMPARE(done.count(), 1);
    }

    // On a server the rest of a rare text goes to the server in one query
    // sent without waiting: keys typed and Enter pressed while the server
    // works on it (in both orders) give what opening the list gives, the
    // dropped search's rows never show, and a key does not wait for the
    // server's answer.
    void aKeyOrEnterWhileTheServerWorks_data()
    {
        QTest::addColumn<QStringList>("actions");  // "enter", or a text typed
        QTest::addColumn<int>("searchesDone");
        QTest::newRow("a key") << QStringList{QStringLiteral("ظرف 34")} << 1;
        QTest::newRow("a key to a text the first rows hold") << QStringList{QStringLiteral("Row 1")} << 1;
        QTest::newRow("enter") << QStringList{QStringLiteral("enter")} << 1;
        QTest::newRow("a key, then enter") << QStringList{QStringLiteral("ظرف 2"), QStringLiteral("enter")} << 1;
        QTest::newRow("enter, then a key") << QStringList{QStringLiteral("enter"), QStringLiteral("ظرف 2")} << 2;
        QTest::newRow("two keys") << QStringList{QStringLiteral("ظرف 3"), QStringLiteral("ظرف 34")} << 1;
        // The box emptied, then typed into again.
        QTest::newRow("stopped, then a key") << QStringList{QStringLiteral("stop"), QStringLiteral("ظرف 2")} << 1;
    }
    void aKeyOrEnterWhileTheServerWorks()
    {
        if (backend_ != QLatin1String("postgres"))
            QSKIP("the rest is handed to a server only");
        QFETCH(QStringList, actions);
        QFETCH(int, searchesDone);
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Searched"));
        SteppedSearch search(list);
        QSignalSpy done(&search, &SteppedSearch::done);
        // Long enough that only a cancel ends it in a key's time; Enter waits it out.
        const bool entered = actions.first() == u"enter";
        SentQuery::setTestPauseMs(entered ? 300 : 30000);
        const auto off = qScopeGuard([] { SentQuery::setTestPauseMs(0); });
        QString last = QStringLiteral("ظرف");
        search.start(typedFilter(last));
        QTRY_VERIFY_WITH_TIMEOUT(search.awaitingServer(), 30000);
        SentQuery::setTestPauseMs(0);
        for (const QString& action : actions) {
            if (action == u"stop") {
                search.stop();
                QVERIFY(!search.running());
                QVERIFY(!search.awaitingServer());
                continue;
            }
            if (action == u"enter") {
                search.finish();
                QVERIFY(!search.running());
                QCOMPARE(keysOf(list), opened(QStringLiteral("Searched"), typedFilter(last)));
                continue;
            }
            QElapsedTimer clock;
            clock.start();
            last = action;
            search.start(typedFilter(last));
            QVERIFY2(clock.elapsed() < 15000, "the key waited for the server's answer");
        }
        QVERIFY(SearchWait::done(search));
        QTest::qWait(100);  // an answer dropped must not come late
        QCOMPARE(keysOf(list), opened(QStringLiteral("Searched"), typedFilter(last)));
        QCOMPARE(list.filter(), typedFilter(last));
        QCOMPARE(done.count(), searchesDone);
        QCOMPARE(conn_->statementsCut(), 0);
    }

    // The connection lost while the server works on the rest: reported
    // once as the lost connection, never a hang.
    void aConnectionLostWhileTheServerWorks()
    {
        if (backend_ != QLatin1String("postgres"))
            QSKIP("the rest is handed to a server only");
        const auto reopen = qScopeGuard([this] { conn_->open(db_->params()); });
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Searched"));
        SteppedSearch search(list);
        QSignalSpy failed(&search, &SteppedSearch::failed);
        const qint64 backend = OwnServer::backendOf(*conn_);
        SentQuery::setTestPauseMs(30000);
        const auto off = qScopeGuard([] { SentQuery::setTestPauseMs(0); });
        search.start(typedFilter(QStringLiteral("ظرف")));
        QTRY_VERIFY_WITH_TIMEOUT(search.awaitingServer(), 30000);
        const std::unique_ptr<Connection> other = db_->connect();
        other->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend});
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        QCOMPARE(failed.first().first().toString(), DbFailures::message(DbFailure::ConnectionLost));
        QVERIFY(!search.running());
        try {
            search.finish();
            QFAIL("the failure was not reported to Enter");
        } catch (const DbError& e) {
            QCOMPARE(e.kind(), DbFailure::ConnectionLost);
        }
        search.finish();  // reported once
    }

    // A step that fails on the event loop stops the search, says so, and
    // the next finish() (Enter) throws what failed.
    void aFailedStepStopsTheSearchAndIsReported()
    {
        Dataset list(conn_.get(), QStringLiteral("Typed"));
        makeList(list, QStringLiteral("Plain"));
        SteppedSearch search(list);
        QSignalSpy failed(&search, &SteppedSearch::failed);
        search.start(typedFilter(QStringLiteral("ظ")));
        QVERIFY(search.running());
        conn_->execDirect(QStringLiteral("DROP TABLE %1").arg(conn_->quote("Plain")));
        QTRY_COMPARE(failed.count(), 1);
        QVERIFY(!search.running());
        QVERIFY_THROWS_EXCEPTION(DbError, search.finish());
        search.finish();  // reported once
        conn_->createMissingTables();
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestSteppedSearch)
#include "tst_steppedsearch.moc"
