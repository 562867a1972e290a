// Several workstations on one database file: each waits its turn for the
// write lock instead of being refused the moment another one writes. The
// same runs on the server, where it always held.
#include "databasecreation.h"
#include "ruleutil.h"
#include "testdb.h"
#include "workers.h"
#include "writtentogether.h"

#include <QTest>
#include <cstdio>

namespace {

constexpr int Workstations = 4;
constexpr int Rounds = 50;

} // namespace

class TestSharedFile : public QObject {
    Q_OBJECT
public:
    explicit TestSharedFile(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Four workstations start at once, then each stores fifty times what it
    // read first (as every save reads before it writes): nobody is refused
    // and no store is lost.
    void fourWorkstationsTakeTurns()
    {
        TestDatabase db(backend_);
        {
            auto c = db.connect();
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::Without);
            RuleUtil::write(*c, QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Qty}) VALUES ('CTR', 0)"));
        }
        Workers workers;
        for (int i = 0; i < Workstations; ++i)
            workers.start(db.params(), {});
        QString why;
        QVERIFY2(workers.releaseTogether(&why), qPrintable(why));
        for (const Workers::Ending& e : workers.finish())
            QVERIFY2(e.code == 0, qPrintable(e.messages));
        auto c = db.connect();
        QCOMPARE(c->scalar(c->dialect().expandNames(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'CTR'"))).toInt(),
                 Workstations * Rounds);
    }
};

// A workstation: starts up as the program does on its database, then stores
// its rounds. Exits with the number of refusals, each on its error channel.
static int workstation(const QStringList& arguments)
{
    Connection c(QStringLiteral("workstation"));
    Workers::awaitGo();
    int refused = 0;
    try {
        c.open(Workers::params(arguments));
        DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
    } catch (const DbError& e) {
        std::fprintf(stderr, "start-up: %s\n", qPrintable(e.message()));
        return Rounds + 1;
    }
    for (int round = 0; round < Rounds; ++round) {
        try {
            writtenTogether(c, {}, [&] {
                const auto held = RuleUtil::firstRow(c, QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'CTR'"), {}, 1);
                return RuleUtil::write(c, QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0) + 1 WHERE {Barcode} = 'CTR'"))
                    + (held ? 0 : 1);
            }, [] {});
        } catch (const DbError& e) {
            ++refused;
            std::fprintf(stderr, "round %d: %s\n", round, qPrintable(e.message()));
        }
    }
    return refused;
}

STORVANE_TEST_MAIN_BACKENDS_WITH_WORKER(TestSharedFile, workstation)
#include "tst_sharedfile.moc"
