/*
 * Tests the document counters, the file repair and the creation of a server database on one
 * backend at a time. Each test starts from a new database holding invoices 1 to 3 and no payment
 * voucher, so untouched counters give invoice 4 and voucher 1. Counters are checked by their
 * effect: a test calls the tool, then inserts a document and compares the number it received.
 */
#include "connection.h"
#include "databasecreation.h"
#include "databasetools.h"
#include "prompter.h"
#include "testdb.h"

#include <QFile>
#include <QSqlQuery>
#include <QTest>
#include <QUuid>
#include <memory>

class TestDatabaseTools : public QObject {
    Q_OBJECT
public:
    explicit TestDatabaseTools(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Connection> c_;

    // Leaves the key out of the insert so that the database's own counter gives it, then reads it
    // back as the highest key. That is the new row as long as the counter stands above the
    // existing numbers.
    qint64 newInvoice()
    {
        c_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(c_->quote("Sales_Main"), c_->quote("Net_Amount")), {10.0}).finish();
        return c_->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c_->quote("Sales_Main_Id"), c_->quote("Sales_Main"))).toLongLong();
    }

    qint64 newPaymentVoucher()
    {
        c_->execWrite(QStringLiteral("INSERT INTO %1 (%2) VALUES (?)").arg(c_->quote("CashIssuMain"), c_->quote("Description")), {QStringLiteral("x")}).finish();
        return c_->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c_->quote("lineno"), c_->quote("CashIssuMain"))).toLongLong();
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDatabase>(backend_);
        c_ = db_->connect();
        DatabaseCreation::createBusinessDatabase(*c_, StarterContent::Without);
        for (int i = 0; i < 3; ++i)
            newInvoice();
    }

    void cleanup()
    {
        c_.reset();
        db_.reset();
    }

    // The typed texts are checked, all of them, before any counter moves.
    void nextNumbers_data()
    {
        QTest::addColumn<QString>("sales");
        QTest::addColumn<QString>("payment");
        QTest::addColumn<bool>("set");
        QTest::addColumn<qint64>("nextInvoice");
        QTest::addColumn<qint64>("nextVoucher");
        QTest::newRow("next invoice 1000") << "1000" << "" << true << qint64(1000) << qint64(1);
        QTest::newRow("both boxes") << " 1000 " << "50" << true << qint64(1000) << qint64(50);
        // Nothing typed changes nothing and is not an error, though the call still returns false.
        QTest::newRow("all boxes empty") << "" << "" << false << qint64(4) << qint64(1);
        QTest::newRow("letters") << "abc" << "50" << false << qint64(4) << qint64(1);
        QTest::newRow("statement typed in") << "5 , 1); DROP TABLE Sales_Main; --" << "50" << false << qint64(4) << qint64(1);
        // Invoice 3 exists, so 4 is the lowest number accepted for this box; the last row tests
        // that limit.
        QTest::newRow("number already used") << "3" << "50" << false << qint64(4) << qint64(1);
        QTest::newRow("negative") << "-10" << "" << false << qint64(4) << qint64(1);
        QTest::newRow("a later box refused") << "1000" << "x1" << false << qint64(4) << qint64(1);
        QTest::newRow("one above the highest") << "4" << "" << true << qint64(4) << qint64(1);
    }

    void nextNumbers()
    {
        QFETCH(QString, sales);
        QFETCH(QString, payment);
        QFETCH(bool, set);
        QFETCH(qint64, nextInvoice);
        QFETCH(qint64, nextVoucher);
        ScriptedPrompter prompter;
        QCOMPARE(DatabaseTools::setNextNumbers(*c_, prompter, {{QStringLiteral("Edit4"), sales}, {QStringLiteral("PV"), payment}}), set);
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Confirm),
                 QStringList{backend_ == u"sqlite" ? QStringLiteral("Are you Sure to re-set the Dod Ref #")
                                                   : QStringLiteral("Are you Sure to re-set the Doc Ref #")});
        // With "abc" and "50" this is true and one error is expected. With two empty boxes it is
        // false and none is expected, although the call returns false in both cases.
        const bool refused = !set && !(sales.isEmpty() && payment.isEmpty());
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error).size(), refused ? 1 : 0);
        QCOMPARE(newInvoice(), nextInvoice);
        QCOMPARE(newPaymentVoucher(), nextVoucher);
    }

    void nextNumbersCancelled()
    {
        // This prompter answers no, so even a valid number must leave the next invoice at 4.
        ScriptedPrompter prompter(false);
        QVERIFY(!DatabaseTools::setNextNumbers(*c_, prompter, {{QStringLiteral("Edit4"), QStringLiteral("1000")}}));
        QCOMPARE(newInvoice(), 4);
    }

    // On the server the counters continue right after the highest number;
    // SQLite's never go back to a deleted document's number.
    void continueAfterHighest()
    {
        c_->execWrite(QStringLiteral("DELETE FROM %1 WHERE %2 = 3").arg(c_->quote("Sales_Main"), c_->quote("Sales_Main_Id"))).finish();
        const auto highest = DatabaseTools::continueAfterHighest(*c_);
        // The map gives the highest number left for each box: 2 once invoice 3 is deleted, and 0
        // for a table without rows. It is the same on both backends even where the next number
        // differs.
        QCOMPARE(highest.value(QStringLiteral("Edit4")), 2);
        QCOMPARE(highest.value(QStringLiteral("PV")), 0);
        QCOMPARE(newInvoice(), backend_ == u"sqlite" ? 4 : 3);
        QCOMPARE(newPaymentVoucher(), 1);
    }

    void repairWholeFile()
    {
        ScriptedPrompter prompter;
        // On a server the call returns false without an error message, so the return value alone
        // does not mean that something failed.
        QCOMPARE(DatabaseTools::repair(*c_, prompter), backend_ == u"sqlite");
        QVERIFY(prompter.texts(ScriptedPrompter::Kind::Error).isEmpty());
        QCOMPARE(newInvoice(), 4);
    }

    void repairDamagedFileReportsAndKeepsIt()
    {
        if (backend_ != u"sqlite")
            QSKIP("a server database has no file to repair");
        // Two texts of 3000 characters do not fit in one 4096-byte page, so the three invoices
        // spread over several pages.
        c_->execWrite(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c_->quote("Sales_Main"), c_->quote("Costumer_Name")), {QString(3000, QLatin1Char('x'))}).finish();
        // Moves the write-ahead log into the database file and empties it. Otherwise a copy of the
        // page in the log could be read instead and hide the damage.
        c_->exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)")).finish();
        c_->close();
        // A page of the table's rows overwritten, as a failing disk would.
        const QString path = db_->params().database;
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadWrite));
        const qint64 pages = f.size() / 4096;
        // Pages count from 0 here, so this is the last but one: in a file of 100 pages it starts
        // at 98 * 4096 = 401408.
        QVERIFY(f.seek((pages - 2) * 4096));
        f.write(QByteArray(4096, '\x5a'));
        f.close();
        // Taken after the damage and before the file is reopened, so the comparison at the end
        // shows whether the repair changed a byte.
        const QByteArray damaged = [&] { QFile r(path); r.open(QIODevice::ReadOnly); return r.readAll(); }();
        c_->open(db_->params());
        ScriptedPrompter prompter;
        QVERIFY(!DatabaseTools::repair(*c_, prompter));
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error).size(), 1);
        QVERIFY(prompter.texts(ScriptedPrompter::Kind::Error).first().contains(QStringLiteral("Restore it from a backup")));
        // The check could not read the whole file, and says so.
        QVERIFY(prompter.texts(ScriptedPrompter::Kind::Error).first().contains(QStringLiteral("The check stopped")));
        c_->close();
        QFile r(path);
        QVERIFY(r.open(QIODevice::ReadOnly));
        QCOMPARE(r.readAll(), damaged);
    }

    // The new database is made through a connection of its own: the business
    // connection stays on its database, also when the server refuses.
    void createServerDatabase()
    {
        if (backend_ != u"postgres")
            QSKIP("only a server has databases to create");
        ConnectionParams server = db_->params();
        server.database = QStringLiteral("sv_Test_New_") + QUuid::createUuid().toString(QUuid::Id128).left(8);
        const ConnectionParams before = c_->params();
        ScriptedPrompter prompter;
        QVERIFY(DatabaseTools::createServerDatabase(server, prompter));
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Database Created restart your Applicaton")});
        {
            Connection made(QStringLiteral("made"));
            made.open(server);
            QVERIFY(made.tableExists(QStringLiteral("Sales_Main")));
            QCOMPARE(made.scalar(QStringLiteral("SELECT COUNT(*) FROM \"accountsmaincatagory\"")).toInt(), 5);
        }
        // Cleared so that the single error counted below belongs to the second attempt, which
        // finds the name already taken.
        prompter.clear();
        QVERIFY(!DatabaseTools::createServerDatabase(server, prompter));
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error).size(), 1);
        QCOMPARE(c_->params().database, before.database);
        QCOMPARE(newInvoice(), 4);
        // PostgreSQL does not drop the database a session is connected to, so this goes through
        // the postgres database. FORCE ends sessions still open on the new one, and the quotes
        // keep the capitals of its name.
        Connection admin(QStringLiteral("dropper"));
        ConnectionParams a = server;
        a.database = QStringLiteral("postgres");
        admin.open(a);
        QVERIFY(QSqlQuery(admin.database()).exec(QStringLiteral("DROP DATABASE \"%1\" WITH (FORCE)").arg(server.database)));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestDatabaseTools)
#include "tst_databasetools.moc"
