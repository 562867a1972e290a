/*
 * Checks that a backup brings back the books it was taken from, and that a refused, cancelled or
 * failed operation leaves the live database as it was. init() builds a small business database
 * with two invoices and a running cash total. The tests then follow one pattern: take a snapshot()
 * of the tables as text, run a DatabaseBackup operation on the live connection, and compare with
 * sameTables(). The same tests serve SQLite and PostgreSQL, with branches where a failure has to
 * be provoked, or leftovers looked for, in a different way.
 */
#include "connection.h"
#include "databasebackup.h"
#include "databasecreation.h"
#include "maintenance.h"
#include "schema.h"
#include "prompter.h"
#include "testdb.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QFile>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <memory>

namespace {

// What is handed to the restore instead of a good backup. Truncated starts as a real backup; the
// others never were one.
enum class BadFile { Missing, Truncated, Text, OtherSqlite };
// What stands at a backup folder's path beforehand: a folder, nothing, or an ordinary file in the
// folder's place.
enum class Destination { Good, Missing, PlainFile };

} // namespace

// Needed so that QTest can carry the enums in test data columns; the macro has to stand outside
// any namespace.
Q_DECLARE_METATYPE(BadFile)
Q_DECLARE_METATYPE(Destination)

class TestDatabaseBackup : public QObject {
    Q_OBJECT
public:
    explicit TestDatabaseBackup(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<TestDatabase> db_;
    std::unique_ptr<Connection> c_;
    std::unique_ptr<QTemporaryDir> dir_;

    // finish() ends each statement at once, so none stays active on the connection when a backup
    // or restore begins.
    void exec(const QString& sql, const QVariantList& params = {}) { c_->execWrite(sql, params).finish(); }

    // The cash account a cash invoice's takings go to.
    static constexpr int Cash = 501;

    // An invoice with its ledger rows, the way a posting leaves them.
    void invoice(double net, const QString& customer, int saved = 1)
    {
        exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (?, ?, ?, ?)")
                 .arg(c_->quote("Sales_Main"), c_->quote("Date"), c_->quote("Costumer_Name"), c_->quote("Net_Amount"),
                      c_->quote("Save1")),
             {QDateTime(QDate(2026, 12, 9), QTime(10, 30)), customer, net, saved});
        // The key is read back as the highest one, which is the row just inserted as long as
        // nothing else writes invoices meanwhile.
        const qint64 id = c_->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c_->quote("Sales_Main_Id"), c_->quote("Sales_Main"))).toLongLong();
        // Two balancing rows: for a net of 150, account 501 gets DR 150 and CR 0, and account 401
        // gets DR 0 and CR 150.
        for (const auto& [account, dr, cr] : {std::tuple{Cash, net, 0.0}, std::tuple{401, 0.0, net}})
            exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5, %6, %7) VALUES (?, ?, ?, ?, ?, ?)")
                     .arg(c_->quote("Transection"), c_->quote("Date"), c_->quote("DR"), c_->quote("CR"), c_->quote("Tran_Type"),
                          c_->quote("Description"), c_->quote("Sub_Account")),
                 {QDateTime(QDate(2026, 12, 9), QTime(10, 30)), dr, cr, QStringLiteral("SI"), QStringLiteral("Invoice %1").arg(id),
                  account});
    }

    // Every row of every table, in key order, as text.
    QMap<QString, QStringList> snapshot(Connection& c)
    {
        QMap<QString, QStringList> out;
        for (const TableDef* t : c.catalog().tables()) {
            // Views hold no rows of their own, and a table in the catalog need not exist in the
            // database at hand.
            if (t->isView || !c.tableExists(t->name))
                continue;
            QSqlQuery& q = c.exec(QStringLiteral("SELECT * FROM %1").arg(c.quote(t->name)));
            QStringList rows;
            while (q.next()) {
                QStringList values;
                // toString() gives NULL and empty text the same form, so a snapshot treats them as
                // equal.
                for (int i = 0; i < q.record().count(); ++i)
                    values << q.value(i).toString();
                rows << values.join(QLatin1Char('|'));
            }
            q.finish();
            // The query has no ORDER BY, and a restored database may return rows in another order.
            // Sorting the lines as text makes snapshots comparable; the order is textual, so "10|"
            // comes before "2|".
            rows.sort();
            out.insert(t->name, rows);
        }
        return out;
    }

    // Table by table, so a failure names the table that differs.
    static void sameTables(const QMap<QString, QStringList>& actual, const QMap<QString, QStringList>& expected)
    {
        // QMap returns its keys sorted, so this compares the sets of tables; after it, each lookup
        // below finds its table. A failing check returns only from this helper: by default the
        // calling test is marked failed but runs on.
        QCOMPARE(actual.keys(), expected.keys());
        for (auto it = expected.begin(); it != expected.end(); ++it) {
            const QStringList& rows = actual[it.key()];
            // value(0) yields an empty string for a table without rows, so the message can be
            // built when one side is empty.
            if (rows != it.value())
                QFAIL(qPrintable(QStringLiteral("%1 differs: %2 rows, expected %3; first: %4 / %5")
                                     .arg(it.key()).arg(rows.size()).arg(it.value().size())
                                     .arg(rows.value(0).left(120), it.value().value(0).left(120))));
        }
    }

    // The cash account's kept movements sum to its ledger rows.
    void cashTotalsMatchTheLedger()
    {
        // Works out DR minus CR for account 501 in either table. After init() both give 150 + 75.5
        // = 225.5.
        const auto sum = [&](const char* table) {
            return c_->scalar(QStringLiteral("SELECT SUM(%1) - SUM(%2) FROM %3 WHERE %4 = ?")
                                  .arg(c_->quote("DR"), c_->quote("CR"), c_->quote(QLatin1String(table)), c_->quote("Sub_Account")),
                              {Cash})
                .toDouble();
        };
        QCOMPARE(sum("CashTotals"), sum("Transection"));
    }

    int count(const QString& table)
    {
        return c_->scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c_->quote(table))).toInt();
    }

    void setDestinations(const QString& local, const QString& flash, const QString& google)
    {
        // The setup is one row with id 1, so the old row has to go before the new one is inserted.
        exec(QStringLiteral("DELETE FROM %1").arg(c_->quote("BackupSetup")));
        exec(QStringLiteral("INSERT INTO %1 (%2, %3, %4, %5) VALUES (1, ?, ?, ?)")
                 .arg(c_->quote("BackupSetup"), c_->quote("id"), c_->quote("localdrive"), c_->quote("flashdirve"), c_->quote("googledrive")),
             {local, flash, google});
    }

    // Only the path; nothing exists there until a test writes it.
    QString backupFile() { return dir_->filePath(QStringLiteral("shop.backup")); }

    // Enough pages that the copy reports progress before it ends.
    void fillLedger(int rows)
    {
        // One transaction for the whole loop spares a commit per row. Each row carries 200
        // letters, so 2000 rows put about 400,000 characters into the table.
        Transaction tx = c_->transaction();
        for (int i = 0; i < rows; ++i)
            exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(c_->quote("Transection"), c_->quote("Description"), c_->quote("DR")),
                 {QString(200, QChar(u'a' + i % 26)), double(i)});
        tx.commit();
    }

private slots:
    void init()
    {
        db_ = std::make_unique<TestDatabase>(backend_);
        c_ = db_->connect();
        DatabaseCreation::createBusinessDatabase(*c_, StarterContent::Without);
        dir_ = std::make_unique<QTemporaryDir>();
        exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(c_->quote("Cash_Accounts"), c_->quote("accountname"),
                                                                         c_->quote("accno")),
             {QStringLiteral("COUNTER"), Cash});
        invoice(150, QStringLiteral("Rahim"));
        // The cash account's totals: summed so far, then kept as the ledger changes.
        Maintenance::addMissingCashTotals(*c_);
        // The first invoice was in the ledger before the totals were built and this one comes
        // after, so the backed-up totals contain both a summed and a kept part. The apostrophe
        // puts a quote character into the data that has to survive the round trip.
        invoice(75.5, QStringLiteral("O'Neil"));
    }

    void cleanup()
    {
        // The connection goes before the database it is open on.
        c_.reset();
        db_.reset();
        dir_.reset();
    }

    // The backup taken, the books changed, the backup restored: every table
    // is as it was at the backup, also for another connection to the same
    // database (the file the connection opens is the one replaced).
    void restoreGivesBackTheBackedUpState()
    {
        const auto before = snapshot(*c_);
        QList<int> seen;
        DatabaseBackup::backupTo(*c_, backupFile(), [&](int p) { seen << p; });
        QVERIFY(QFile::exists(backupFile()));
        QVERIFY(!QFile::exists(backupFile() + QStringLiteral(".tmp")));
        // last() needs a non-empty list, so this relies on at least one progress report having
        // arrived.
        QCOMPARE(seen.last(), 100);

        // One insert, one delete and one update, so a restore that merely added rows back, or left
        // newer ones in place, would show up in the comparison.
        invoice(999, QStringLiteral("After"));
        exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(c_->quote("Sales_Main"), c_->quote("Costumer_Name")), {QStringLiteral("Rahim")});
        exec(QStringLiteral("UPDATE %1 SET %2 = 1").arg(c_->quote("Transection"), c_->quote("DR")));
        // Makes sure the books really differ, or the comparison after the restore would prove
        // nothing.
        QVERIFY(snapshot(*c_) != before);

        // Cleared because the 100 reported by the backup would otherwise satisfy the check on the
        // restore.
        seen.clear();
        DatabaseBackup::restoreFrom(*c_, backupFile(), [&](int p) { seen << p; });
        QCOMPARE(seen.last(), 100);
        QVERIFY(c_->isOpen());
        // The kept cash totals among them, none counted again on the way in.
        sameTables(snapshot(*c_), before);
        cashTotalsMatchTheLedger();
        auto other = db_->connect();
        // snapshot() walks the connection's own catalog, so the second connection is given the
        // same one to look at the same tables.
        other->catalog() = c_->catalog();
        sameTables(snapshot(*other), before);

        // Numbering goes on from the backup's documents, and the ledger's
        // triggers keep the cash totals.
        invoice(10, QStringLiteral("Next"));
        cashTotalsMatchTheLedger();
        // The backup holds invoices 1 and 2. "After" was number 3 in the books that were replaced,
        // so the next invoice is 3 again, not 4.
        QCOMPARE(c_->scalar(QStringLiteral("SELECT MAX(%1) FROM %2").arg(c_->quote("Sales_Main_Id"), c_->quote("Sales_Main"))).toInt(), 3);
    }

    void refusedFileLeavesDatabaseAlone_data()
    {
        QTest::addColumn<BadFile>("kind");
        QTest::newRow("missing file") << BadFile::Missing;
        QTest::newRow("backup cut in half") << BadFile::Truncated;
        QTest::newRow("a text file") << BadFile::Text;
        QTest::newRow("a database of another program") << BadFile::OtherSqlite;
    }

    void refusedFileLeavesDatabaseAlone()
    {
        QFETCH(BadFile, kind);
        // Gives the backup enough content that cutting it in half takes away real data.
        fillLedger(2000);
        const QString file = backupFile();
        switch (kind) {
        case BadFile::Missing:
            break;
        case BadFile::Truncated: {
            DatabaseBackup::backupTo(*c_, file);
            QFile f(file);
            QVERIFY(f.open(QIODevice::ReadWrite));
            QVERIFY(f.resize(f.size() / 2));
            break;
        }
        // The block ends the life of the QFile, which flushes and closes it before the restore
        // reads the file.
        case BadFile::Text: {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("Invoice 1, 150.00\nInvoice 2, 75.50\n");
            break;
        }
        case BadFile::OtherSqlite: {
            // The inner block destroys the QSqlDatabase handle and the query before
            // removeDatabase(); Qt warns that the connection is still in use if either is alive.
            const QString name = QStringLiteral("foreign");
            {
                QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
                other.setDatabaseName(file);
                QVERIFY(other.open());
                QVERIFY(QSqlQuery(other).exec(QStringLiteral("CREATE TABLE notes (id integer, text varchar(20))")));
                other.close();
            }
            QSqlDatabase::removeDatabase(name);
            break;
        }
        }
        const auto before = snapshot(*c_);
        ScriptedPrompter prompter;
        QVERIFY(!DatabaseBackup::restoreAsked(*c_, prompter, file));
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error).size(), 1);
        // A truncated file may be recognised before or after the user is asked, so both are
        // accepted. The other kinds must be refused without a question.
        QVERIFY(prompter.texts(ScriptedPrompter::Kind::Confirm).isEmpty() || kind == BadFile::Truncated);
        QVERIFY(c_->isOpen());
        sameTables(snapshot(*c_), before);
    }

    // The restore stopped part-way (the program killed, the tool failing):
    // nothing of it reaches the live database.
    void interruptedRestoreLeavesDatabaseAsItWas()
    {
        fillLedger(3000);
        DatabaseBackup::backupTo(*c_, backupFile());
        // The live ledger is emptied and gets one new invoice after the backup, so rows loaded by
        // the unfinished restore would stand out in the final comparison.
        exec(QStringLiteral("DELETE FROM %1").arg(c_->quote("Transection")));
        invoice(42, QStringLiteral("Kept"));
        const auto before = snapshot(*c_);
        if (backend_ == u"sqlite") {
            // The callback throws on the second report above 0, that is, once work has been
            // reported and before it is finished.
            int calls = 0;
            QVERIFY_THROWS_EXCEPTION(DbError, DatabaseBackup::restoreFrom(*c_, backupFile(), [&](int p) {
                if (p > 0 && ++calls == 2)
                    throw DbError(QStringLiteral("stopped"));
            }));
            // Shows that the exception came from the callback and not from an earlier failure with
            // the same type.
            QVERIFY(calls >= 2);
        } else {
            // pg_restore runs on its own and may commit before a stop from
            // here reaches it; a dump whose last data blocks are damaged (its
            // list of tables, written first, intact) fails the tool itself
            // part-way, after the earlier tables were loaded.
            QFile f(backupFile());
            QVERIFY(f.open(QIODevice::ReadWrite));
            // Overwrites the last 200 bytes in place, so the file keeps its length and its
            // beginning.
            QVERIFY(f.seek(f.size() - 200));
            f.write(QByteArray(200, char(0xff)));
            f.close();
            // Tells a file refused at the outset from a tool that failed while loading. Only the
            // second is an interrupted restore, so the first fails the test.
            bool refusedBeforeRestore = false;
            try {
                DatabaseBackup::restoreFrom(*c_, backupFile());
                QFAIL("a damaged dump was restored");
            } catch (const DatabaseBackup::NotABackup&) {
                refusedBeforeRestore = true;
            } catch (const DbError&) {
            }
            QVERIFY(!refusedBeforeRestore);
        }
        QVERIFY(c_->isOpen());
        sameTables(snapshot(*c_), before);
    }

private:
    // The schema version record of the live database, as a backup of it carries it.
    void setVersion(int version)
    {
        // Changes only the recorded number, not the tables. A backup taken at version - 1
        // therefore counts as older although its tables have the current form.
        exec(QStringLiteral("UPDATE %1 SET %2 = ?").arg(c_->quote("SchemaVersion"), c_->quote("Version")), {version});
    }

    // A trigger that refuses every change of the version record: a backup
    // taken with it cannot be upgraded.
    void refuseUpgrades(bool on)
    {
        // A PostgreSQL trigger needs a separate function, so there are two statements each way,
        // and the trigger is dropped before the function it depends on. SQLite keeps the body in
        // the trigger itself.
        const bool pg = backend_ == u"postgres";
        QStringList sql;
        if (on && pg)
            sql << QStringLiteral("CREATE FUNCTION refuse_upgrade() RETURNS trigger LANGUAGE plpgsql AS "
                                  "$$BEGIN RAISE EXCEPTION 'no upgrade'; END$$")
                << QStringLiteral("CREATE TRIGGER refuse_upgrade BEFORE UPDATE ON schemaversion FOR EACH ROW "
                                  "EXECUTE FUNCTION refuse_upgrade()");
        else if (on)
            sql << QStringLiteral("CREATE TRIGGER refuse_upgrade BEFORE UPDATE ON SchemaVersion "
                                  "BEGIN SELECT RAISE(ABORT, 'no upgrade'); END");
        else if (pg)
            sql << QStringLiteral("DROP TRIGGER refuse_upgrade ON schemaversion") << QStringLiteral("DROP FUNCTION refuse_upgrade()");
        else
            sql << QStringLiteral("DROP TRIGGER refuse_upgrade");
        for (const QString& s : sql)
            c_->execDirect(s);
    }

    // Everything a restore may leave behind: files beside the backup and the
    // database, databases on the server.
    QStringList leftovers()
    {
        // A backup file read in place keeps SQLite's side files, as it always has.
        QStringList out = QDir(dir_->path()).entryList(QDir::Files).filter(QRegularExpression(QStringLiteral("^(?!.*-(wal|shm)$)")));
        // On PostgreSQL a leftover would be a database with "restoring" in its name; string_agg
        // gives NULL when there is none, which becomes an empty entry and still compares equal. On
        // SQLite it would be a file in the database's folder.
        if (backend_ == u"postgres")
            out << c_->scalar(QStringLiteral("SELECT string_agg(datname, ',') FROM pg_database WHERE datname LIKE '%restoring%'"))
                       .toString();
        else
            out << QFileInfo(c_->params().database).dir().entryList(QDir::Files);
        return out;
    }

private slots:
    // Backups this program must not take, each refused before the live
    // database is touched: a database of another program with tables named
    // like ours, one made by a newer program, one whose upgrade fails. The
    // books entered since the backup and the logins stay.
    void unrestorableBackupLeavesDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("why");
        // Whether the user gets as far as the confirmation: the foreign and the newer backup are
        // recognised before it, a failing upgrade only after it.
        QTest::addColumn<bool>("asked");
        QTest::newRow("foreign database with our table names") << "foreign" << "is not a backup of this program's database" << false;
        QTest::newRow("made by a newer program") << "newer" << "was made by a newer version of Storvane" << false;
        QTest::newRow("cannot be upgraded") << "unupgradable" << "cannot be brought up to this version of Storvane" << true;
    }

    void unrestorableBackupLeavesDatabaseAsItWas()
    {
        QFETCH(QString, kind);
        QFETCH(QString, why);
        QFETCH(bool, asked);
        const QString file = backupFile();
        const int version = Schema::business().version;
        if (kind == u"foreign") {
            TestDatabase other(backend_);
            auto foreign = other.connect();
            // The table names match but the columns do not, so recognising a backup by its table
            // names alone would let this one through.
            for (const char* table : {"Company", "Users", "Sales_Main", "Transection"})
                foreign->execDirect(QStringLiteral("CREATE TABLE %1 (id integer, name varchar(20))").arg(foreign->quote(QLatin1String(table))));
            foreign->execWrite(QStringLiteral("INSERT INTO %1 VALUES (1, 'Admin')").arg(foreign->quote("Users"))).finish();
            DatabaseBackup::backupTo(*foreign, file);
        } else {
            // The order here matters: the version is set before the trigger exists and put back
            // after it is dropped, because the trigger refuses every update of that record. Only
            // the backup carries the odd version and the trigger.
            setVersion(kind == u"newer" ? version + 1 : version - 1);
            if (kind == u"unupgradable")
                refuseUpgrades(true);
            DatabaseBackup::backupTo(*c_, file);
            if (kind == u"unupgradable")
                refuseUpgrades(false);
            setVersion(version);
        }
        invoice(33, QStringLiteral("Entered since"));
        // Listed after the backup is written, so the backup file itself does not count as a
        // leftover.
        const QStringList filesBefore = leftovers();
        const auto before = snapshot(*c_);

        ScriptedPrompter prompter;
        QVERIFY(!DatabaseBackup::restoreAsked(*c_, prompter, file));
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Confirm).size(), asked ? 1 : 0);
        const QStringList errors = prompter.texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(why), qPrintable(errors.first()));
        QVERIFY(c_->isOpen());
        sameTables(snapshot(*c_), before);
        QCOMPARE(leftovers(), filesBefore);
        // Another workstation still opens the database as this program's.
        auto other = db_->connect();
        // Run from a second connection, the ordinary upgrade must accept the database and leave
        // its version unchanged, so no trace of the refused backup's version may remain.
        DatabaseCreation::upgradeBusinessDatabase(*other);
        QCOMPARE(other->scalar(QStringLiteral("SELECT %1 FROM %2").arg(other->quote("Version"), other->quote("SchemaVersion"))).toInt(),
                 version);
    }

    // A backup of the previous schema is upgraded on a copy of its own on the
    // way in: the books come back as backed up, under the current schema,
    // and nothing is left behind.
    void olderBackupComesBackUpgraded()
    {
        const int version = Schema::business().version;
        setVersion(version - 1);
        DatabaseBackup::backupTo(*c_, backupFile());
        setVersion(version);
        // Taken after the version is put back, so the expected state is the backed-up books with
        // the current version number. The invoice below comes later and must be gone after the
        // restore.
        const auto before = snapshot(*c_);
        const QStringList filesBefore = leftovers();
        invoice(44, QStringLiteral("Entered since"));

        QList<int> seen;
        DatabaseBackup::restoreFrom(*c_, backupFile(), [&](int p) { seen << p; });
        QCOMPARE(seen.last(), 100);
        // Progress may repeat a value but must not fall back, even with an upgrade between reading
        // the file and replacing the database.
        QVERIFY(std::is_sorted(seen.begin(), seen.end()));
        sameTables(snapshot(*c_), before);
        QCOMPARE(c_->scalar(QStringLiteral("SELECT %1 FROM %2").arg(c_->quote("Version"), c_->quote("SchemaVersion"))).toInt(), version);
        QCOMPARE(leftovers(), filesBefore);
    }

    void restoreCancelledChangesNothing()
    {
        DatabaseBackup::backupTo(*c_, backupFile());
        invoice(5, QStringLiteral("After"));
        const auto before = snapshot(*c_);
        // Built with false, the prompter declines the question.
        ScriptedPrompter prompter(false);
        QVERIFY(!DatabaseBackup::restoreAsked(*c_, prompter, backupFile()));
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Confirm).size(), 1);
        QVERIFY(prompter.texts(ScriptedPrompter::Kind::Confirm).first().contains(QDir::toNativeSeparators(backupFile())));
        QVERIFY(c_->isOpen());
        sameTables(snapshot(*c_), before);
    }

    void failedDestinationsAreNamed_data()
    {
        QTest::addColumn<Destination>("local");
        QTest::addColumn<Destination>("flash");
        QTest::addColumn<Destination>("google");
        QTest::addColumn<bool>("ok");
        QTest::newRow("all written") << Destination::Good << Destination::Good << Destination::Good << true;
        // One bad destination per row, each time in another position, so a failure cannot hide
        // behind its place in the order.
        QTest::newRow("local folder missing") << Destination::Missing << Destination::Good << Destination::Good << false;
        QTest::newRow("flash path is a file") << Destination::Good << Destination::PlainFile << Destination::Good << false;
        QTest::newRow("google folder missing") << Destination::Good << Destination::Good << Destination::Missing << false;
    }

    void failedDestinationsAreNamed()
    {
        QFETCH(Destination, local);
        QFETCH(Destination, flash);
        QFETCH(Destination, google);
        QFETCH(bool, ok);
        // Returns the path in all cases and creates something only for Good (a folder) and
        // PlainFile (an empty file).
        auto folder = [&](const QString& name, Destination d) {
            const QString path = dir_->filePath(name);
            if (d == Destination::Good)
                QDir().mkpath(path);
            if (d == Destination::PlainFile) {
                QFile f(path);
                f.open(QIODevice::WriteOnly);
            }
            return path;
        };
        // The order local, flash, google is shared with setDestinations() and with kinds below,
        // which lets the loop match them by index.
        const QStringList paths{folder("local", local), folder("flash", flash), folder("google", google)};
        setDestinations(paths[0], paths[1], paths[2]);
        const QDate day(2026, 12, 9);
        ScriptedPrompter prompter;
        QCOMPARE(DatabaseBackup::backupToDestinations(*c_, prompter, day), ok);
        const QList<Destination> kinds{local, flash, google};
        const QStringList errors = prompter.texts(ScriptedPrompter::Kind::Error);
        for (int i = 0; i < 3; ++i) {
            const QString file = DatabaseBackup::backupFileName(*c_, paths[i], day);
            // A failed destination must not stop the others: with the local folder missing, the
            // flash and google files are still written although the overall result is false.
            QCOMPARE(QFile::exists(file), kinds[i] == Destination::Good);
            // A written backup may be readable by neither the group nor others. For a failed one,
            // the google destination has a fixed message, while local and flash are reported with
            // their path.
            if (kinds[i] == Destination::Good)
                QCOMPARE(QFileInfo(file).permissions() & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
            else if (i == 2)
                QVERIFY(errors.contains(QStringLiteral("Google Drive Paht not found")));
            else
                QVERIFY(errors.join('\n').contains(QDir::toNativeSeparators(paths[i])));
        }
        QCOMPARE(errors.isEmpty(), ok);
    }

    void backupFileNames()
    {
        const QString name = QFileInfo(DatabaseBackup::backupFileName(*c_, dir_->path(), QDate(2026, 12, 9))).fileName();
        // For 9 December 2026, SQLite's name holds day and month but no year; the other backend's
        // name includes the year.
        QCOMPARE(name, backend_ == u"sqlite" ? QStringLiteral("Backup-9-12.db") : QStringLiteral("9-12-2026.bak"));
    }

    void removeAllData_data()
    {
        QTest::addColumn<QList<bool>>("answers");
        QTest::addColumn<bool>("backupFolderExists");
        QTest::addColumn<bool>("removed");
        QTest::newRow("both questions answered, backup written") << QList<bool>{true, true} << true << true;
        // Both questions are answered yes here, yet nothing may be removed, because the backup
        // that has to come first cannot be written.
        QTest::newRow("backup fails") << QList<bool>{true, true} << false << false;
        QTest::newRow("first question cancelled") << QList<bool>{false} << true << false;
        QTest::newRow("second question cancelled") << QList<bool>{true, false} << true << false;
    }

    void removeAllData()
    {
        QFETCH(QList<bool>, answers);
        QFETCH(bool, backupFolderExists);
        QFETCH(bool, removed);
        const QString folder = dir_->filePath(QStringLiteral("backups"));
        if (backupFolderExists)
            QDir().mkpath(folder);
        // Only the local destination has a path. The row that expects success relies on empty
        // destinations not counting as failures.
        setDestinations(folder, QString(), QString());
        const auto before = snapshot(*c_);
        // The queued answers are used first and anything beyond them is declined, so an unexpected
        // further question would stop the removal.
        ScriptedPrompter prompter(false);
        for (bool a : answers)
            prompter.queueAnswer(a);
        QCOMPARE(DatabaseBackup::removeAllDataAsked(*c_, prompter, QDate(2026, 12, 9)), removed);
        if (!removed) {
            sameTables(snapshot(*c_), before);
            return;
        }
        QCOMPARE(count(QStringLiteral("Sales_Main")), 0);
        QCOMPARE(count(QStringLiteral("Transection")), 0);
        // The stored destinations are removed too, which is why the backup is found below through
        // the test's own folder variable.
        QCOMPARE(count(QStringLiteral("BackupSetup")), 0);
        // What a new database starts with, so the program still opens.
        QCOMPARE(count(QStringLiteral("Company")), 1);
        QCOMPARE(count(QStringLiteral("AccountsMainCatagory")), 5);
        // The backup taken first holds the removed books.
        const QString backup = DatabaseBackup::backupFileName(*c_, folder, QDate(2026, 12, 9));
        DatabaseBackup::restoreFrom(*c_, backup);
        // The snapshot was taken after setDestinations(), so the restore has to bring the backup
        // setup back as well.
        sameTables(snapshot(*c_), before);
    }

    void removalFailingPartWayRemovesNothing()
    {
        const auto before = snapshot(*c_);
        // The fifth write fails, so the four before it have already changed something and must be
        // undone for the comparison to hold.
        c_->failNthWrite(5);
        QVERIFY_THROWS_EXCEPTION(DbError, DatabaseBackup::removeAllData(*c_));
        // Switches the planned failure off again before the connection is used further.
        c_->failNthWrite(0);
        sameTables(snapshot(*c_), before);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestDatabaseBackup)
#include "tst_databasebackup.moc"
