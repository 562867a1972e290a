/*
 * Exercises the way from a workstation's settings to an open business database, on real files.
 * Each test works in a temporary directory of its own and on the shared data module, which is
 * destroyed after every run. The workstation file has to be opened first, because its CompanyLoc
 * row decides which business database is meant. Login::open is tested over the same two files in
 * good, missing and broken states. The last test reads a serial number workbook as a read-only
 * table.
 */
#include "connections.h"
#include "login.h"
#include "startfiles.h"
#include "dberror.h"
#include "datamodule.h"
#include "loginbackup.h"
#include "prompter.h"
#include "schema.h"
#include "testdb.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Returns the permission bits of a file, or -1 when it cannot be examined, which equals no
// expected mode. The mask drops the file type, so a regular file's 0100600 becomes 0600.
static int fileMode(const QString& path)
{
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

class TestConnections : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { useRunFolder(); }
    // Runs after each data row as well as each plain test, so the next sdata() starts without open
    // connections or settings from the run before.
    void cleanup() { destroyDataModule(); }

    void workstationRowChoosesTheBusinessDatabase_data()
    {
        QTest::addColumn<QVariant>("databasetype");
        QTest::addColumn<int>("type");
        // The form of this text depends on the type: a file name for SQLite, database@host:port
        // for the server, and the data source name for ODBC.
        QTest::addColumn<QString>("where");
        const int sqlite = int(ConnectionParams::Type::Sqlite);
        QTest::newRow("0-sqlite-file") << QVariant(0) << sqlite << "Varedizov2.db";
        QTest::newRow("3-sqlite-file") << QVariant(3) << sqlite << "Varedizov2.db";
        // An unset database type must lead to the same local file as 0 and 3.
        QTest::newRow("empty-sqlite-file") << QVariant() << sqlite << "Varedizov2.db";
        QTest::newRow("1-server-with-port") << QVariant(1) << int(ConnectionParams::Type::Postgres) << "db1@shop-server:5433";
        QTest::newRow("2-odbc-data-source") << QVariant(2) << int(ConnectionParams::Type::Odbc) << "db1";
    }

    void workstationRowChoosesTheBusinessDatabase()
    {
        QFETCH(QVariant, databasetype);
        QFETCH(int, type);
        QFETCH(QString, where);
        QTemporaryDir dir;
        DataModule& dm = sdata();
        Connections::openWorkstation(dm, dir.path());
        // Every row stores the same server, database and user, so only the database type can
        // account for a different result.
        dm.CompanyLoc.edit();
        dm.CompanyLoc.field("databasetype").setValue(databasetype);
        dm.CompanyLoc.field("server").setValue("shop-server:5433");
        dm.CompanyLoc.field("database").setValue("db1");
        dm.CompanyLoc.field("sqlusername").setValue("clerk");
        dm.CompanyLoc.field("password").setValue("");
        QVERIFY(dm.CompanyLoc.post());

        // Only the parameters are worked out here and no connection is opened, so the test needs
        // neither a server nor a data source.
        const ConnectionParams p = Connections::businessParams(dm.CompanyLoc, dir.path());
        QCOMPARE(int(p.type), type);
        // The stored "shop-server:5433" has to arrive split into host and port. Joined again with
        // the database, it gives "db1@shop-server:5433".
        if (p.type == ConnectionParams::Type::Postgres) {
            QCOMPARE(QStringLiteral("%1@%2:%3").arg(p.database, p.host).arg(p.port), where);
            QCOMPARE(p.user, QStringLiteral("clerk"));
            QCOMPARE(p.connectTimeoutSeconds, 10);
            QCOMPARE(p.statementTimeoutSeconds, 600);
        } else if (p.type == ConnectionParams::Type::Sqlite) {
            // The local file lies in the workstation's folder under its fixed name; the stored
            // "db1" plays no part.
            QCOMPARE(p.database, dir.filePath(where));
        } else {
            QCOMPARE(p.database, where);
        }
    }

    void newWorkstationGetsBothDatabases()
    {
        QTemporaryDir dir;
        DataModule& dm = sdata();
        ScriptedPrompter prompter;
        // In an empty directory this has to create the settings file with one row. Its type 0 then
        // sends openBusiness() to a local file.
        Connections::openWorkstation(dm, dir.path());
        QCOMPARE(dm.CompanyLoc.recordCount(), 1);
        QCOMPARE(dm.CompanyLoc.field("databasetype").asInt(), 0);
        QCOMPARE(dm.CompanyLoc.field("POSName").asInt(), 1);
        QVERIFY(Connections::openBusiness(dm, dir.path(), prompter));
        QVERIFY(QFile::exists(dir.filePath("Company.db")));
        QVERIFY(QFile::exists(dir.filePath("Varedizov2.db")));
        // AllTables lists views as well as tables, which matters because the schema's definitions
        // can be views.
        const QStringList tables = dm.VaredizovADO.database().tables(QSql::AllTables);
        for (const TableDef* t : Schema::business().tables())
            QVERIFY2(tables.contains(t->name), qPrintable(t->name));
        dm.openAtLogin();
        QVERIFY(dm.Finencialyear.isActive());
    }

    // The databases keep passwords: they and their copies are their owner's
    // only, also a workstation file an earlier version left readable by all.
    void filesAreTheOwnersOnly_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("leftReadableBefore");
        QTest::newRow("workstation file") << "Company.db" << false;
        QTest::newRow("workstation file left readable") << "Company.db" << true;
        QTest::newRow("business database") << "Varedizov2.db" << false;
        QTest::newRow("business database left readable") << "Varedizov2.db" << true;
        QTest::newRow("latest copy") << "Backup/Varedizov2.db" << false;
        // The 7 goes with the day in the date passed to copyAtLogin() below, 7 March 2024. Change
        // both together.
        QTest::newRow("daily copy") << "Backup/Backup-7.db" << false;
    }

    void filesAreTheOwnersOnly()
    {
        QFETCH(QString, file);
        QFETCH(bool, leftReadableBefore);
        QTemporaryDir dir;
        if (leftReadableBefore) {
            // The umask can take bits away from the mode given here, so chmod sets 0644 again
            // before the check.
            const int fd = ::open(QFile::encodeName(dir.filePath(file)).constData(), O_WRONLY | O_CREAT, 0644);
            QVERIFY(fd >= 0);
            ::close(fd);
            // An earlier version's file holds a database: an empty file is
            // refused, never built over.
            {
                // The inner block destroys this connection before the program opens the same file.
                Connection earlier(QStringLiteral("earlier"));
                earlier.open(ConnectionParams::sqlite(dir.filePath(file)));
                earlier.execWrite(QStringLiteral("CREATE TABLE earlier (x integer)")).finish();
            }
            ::chmod(QFile::encodeName(dir.filePath(file)).constData(), 0644);
            // Confirms that the file really starts out readable by others; otherwise the final
            // check would prove nothing about tightening it.
            QCOMPARE(fileMode(dir.filePath(file)), 0644);
        }
        DataModule& dm = sdata();
        ScriptedPrompter prompter;
        // All rows run the whole sequence, because the copies under Backup exist only after
        // copyAtLogin(). A file that was not made fails the last comparison with -1.
        Connections::openWorkstation(dm, dir.path());
        QVERIFY(Connections::openBusiness(dm, dir.path(), prompter));
        QVERIFY(LoginBackup::copyAtLogin(dm.VaredizovADO, dir.path(), QDate(2024, 3, 7)));
        QCOMPARE(fileMode(dir.filePath(file)), 0600);
    }

    void unreachableServerEndsTheLogin()
    {
        QTemporaryDir dir;
        DataModule& dm = sdata();
        ScriptedPrompter prompter;
        Connections::openWorkstation(dm, dir.path());
        dm.CompanyLoc.edit();
        dm.CompanyLoc.field("databasetype").setValue(1);
        // PostgreSQL's client library takes a host that begins with a slash as a socket directory,
        // so the attempt fails locally, without any network.
        dm.CompanyLoc.field("server").setValue(dir.filePath("no-server-here"));  // a socket folder with no server
        dm.CompanyLoc.field("database").setValue("shop");
        QVERIFY(dm.CompanyLoc.post());
        QVERIFY(!Connections::openBusiness(dm, dir.path(), prompter));
        QCOMPARE(prompter.messages().size(), 1);
        // The text is compared exactly, its spelling included.
        QCOMPARE(prompter.messages().first().text,
                 QStringLiteral("Connot Connect to Server Please Check Nerwork Connections"));
    }

    // What start-up finds in the working directory. "settings" is a proper
    // workstation file, "norow" one whose settings row is gone, "garbage" a
    // file of another program, "folder" a directory where the file belongs.
    void startupFiles_data()
    {
        QTest::addColumn<QString>("workstation");
        QTest::addColumn<QString>("business");
        // The answer the prompter gives when asked to confirm. The rows with a broken file answer
        // true, so a refusal there cannot come from the user declining.
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("opens");
        QTest::addColumn<QString>("message");  // the start of the one message shown, naming the file
        QTest::addColumn<QString>("named");

        const QString none;
        QTest::newRow("first-start-confirmed") << "missing" << "missing" << true << true
                                               << "No workstation settings in" << none;
        QTest::newRow("first-start-declined") << "missing" << "missing" << false << false
                                              << "No workstation settings in" << none;
        // Only the settings file is missing here. Once the user agrees, a new one is made beside
        // the existing business database.
        QTest::newRow("workstation-missing-business-kept") << "missing" << "settings" << true << true
                                                           << "No workstation settings in" << none;
        QTest::newRow("workstation-empty") << "empty" << "missing" << true << false
                                           << "The database file \"Company.db\" in" << "is empty.";
        QTest::newRow("workstation-damaged") << "garbage" << "missing" << true << false
                                             << "The database file \"Company.db\" in" << "is damaged";
        QTest::newRow("workstation-without-row") << "norow" << "missing" << true << false
                                                 << "The database file \"Company.db\" in" << "holds no workstation settings";
        QTest::newRow("workstation-not-a-file") << "folder" << "missing" << true << false
                                                << "The database file \"Company.db\" in" << "cannot be read or written";
        QTest::newRow("business-empty") << "settings" << "empty" << true << false
                                        << "The database file \"Varedizov2.db\" in" << "is empty.";
        QTest::newRow("business-damaged") << "settings" << "garbage" << true << false
                                          << "The database file \"Varedizov2.db\" in" << "is damaged";
        QTest::newRow("business-not-a-file") << "settings" << "folder" << true << false
                                             << "The database file \"Varedizov2.db\" in" << "cannot be read or written";
        // No message is expected: with settings present, a missing business database is created
        // without asking.
        QTest::newRow("business-missing-is-created") << "settings" << "missing" << true << true << QString() << none;
    }

    void startupFiles()
    {
        QFETCH(QString, workstation);
        QFETCH(QString, business);
        QFETCH(bool, answer);
        QFETCH(bool, opens);
        QFETCH(QString, message);
        QFETCH(QString, named);

        QTemporaryDir dir;
        const QString ws = dir.filePath("Company.db");
        const QString biz = dir.filePath("Varedizov2.db");
        // Proper files are made by the program itself, then let go.
        if (workstation == u"settings" || workstation == u"norow" || business == u"settings") {
            // openBusiness() needs the workstation file, so a row that wants only a proper
            // business database gets a Company.db too, which is removed again below.
            DataModule& dm = sdata();
            Connections::openWorkstation(dm, dir.path());
            if (business == u"settings") {
                ScriptedPrompter quiet;
                QVERIFY(Connections::openBusiness(dm, dir.path(), quiet));
            }
            if (workstation == u"norow")
                dm.CompanyADO.execWrite(QStringLiteral("DELETE FROM \"Company\"")).finish();
            // Closes both databases before files are removed or read, so that Login::open starts
            // from what is on disk.
            destroyDataModule();
            if (workstation == u"missing")
                QVERIFY(QFile::remove(ws));
        }
        // Makes only the broken kinds. For "missing", "settings" and "norow" it does nothing, as
        // those states are already in place.
        auto make = [](const QString& path, const QString& kind) {
            if (kind == u"empty" || kind == u"garbage") {
                QFile f(path);
                QVERIFY(f.open(QIODevice::WriteOnly));
                // 19 bytes repeated 300 times give 5700 bytes without a database header, so the
                // file counts as damaged rather than empty. For "empty", opening it for writing is
                // enough.
                if (kind == u"garbage")
                    f.write(QByteArray("Quarterly figures\r\n").repeated(300));
            } else if (kind == u"folder") {
                QVERIFY(QDir().mkpath(path));
            }
        };
        make(ws, workstation);
        make(biz, business);
        auto bytes = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<none>");
        };
        // Taken after the setup and before the login, so any difference later is the login's
        // doing.
        const QByteArray wsBefore = bytes(ws);
        const QByteArray bizBefore = bytes(biz);

        ScriptedPrompter prompter(answer);
        const bool opened = Login::open(sdata(), dir.path(), prompter);
        QCOMPARE(opened, opens);

        const auto& shown = prompter.messages();
        if (message.isEmpty()) {
            QVERIFY(shown.isEmpty());
        } else {
            // Exactly one message, which must begin with the expected words, name the folder and
            // contain the phrase that tells the cause.
            QCOMPARE(shown.size(), 1);
            QVERIFY2(shown.first().text.startsWith(message), qPrintable(shown.first().text));
            QVERIFY2(shown.first().text.contains(QDir::toNativeSeparators(dir.path())), qPrintable(shown.first().text));
            QVERIFY2(shown.first().text.contains(named), qPrintable(shown.first().text));
            // Only a missing workstation file is put as a question. The other problems are
            // reported as errors, with nothing to agree to.
            QCOMPARE(shown.first().kind, workstation == u"missing" ? ScriptedPrompter::Kind::Confirm
                                                                   : ScriptedPrompter::Kind::Error);
        }

        if (opens) {
            // Finding Admin shows that the login left a usable business database with its Users
            // dataset open.
            QVERIFY(sdata().Users.locate(QStringLiteral("User_Name"), QStringLiteral("Admin")));
            QVERIFY(QFileInfo(ws).size() > 0);
            QVERIFY(QFileInfo(biz).size() > 0);
        } else {
            // Nothing made or replaced without the user's word.
            QCOMPARE(bytes(ws), wsBefore);
            // Equal markers also prove that a file which did not exist was not created.
            QCOMPARE(bytes(biz), bizBefore);
            QVERIFY(!sdata().VaredizovADO.isOpen());
        }
        // An SQLite file begins with these 15 characters and a zero byte. The length 16 is given
        // so that the zero byte is part of the comparison.
        if (business == u"settings")
            QCOMPARE(bytes(biz).left(16), QByteArray("SQLite format 3\0", 16));
    }

    void serialWorkbookIsReadAsATable()
    {
        QTemporaryDir dir;
        DataModule& dm = sdata();
        QVERIFY_THROWS_EXCEPTION(DbError, Connections::openSerialWorkbook(dm, dir.path()));
        // Called a second time because the macro above checks only the type of the exception,
        // while the message has to name the workbook.
        try {
            Connections::openSerialWorkbook(dm, dir.path());
        } catch (const DbError& e) {
            QVERIFY2(e.message().contains(QStringLiteral("SerialIMEI.xls")), qPrintable(e.message()));
        }

        QVERIFY(QFile::copy(QStringLiteral(STORVANE_OFFICE_DATA "/serials.xls"), dir.filePath("SerialIMEI.xls")));
        Connections::openSerialWorkbook(dm, dir.path());
        QVERIFY(dm.SerialIMEI.isActive());
        QCOMPARE(dm.SerialIMEI.recordCount(), 4);  // the second sheet is not read
        // The workbook is a source to read from, so an attempt to edit it must throw.
        QVERIFY_THROWS_EXCEPTION(DbError, dm.SerialIMEI.edit());
        // Written "serial" here and "Serial" below: the field has to be found whatever its case.
        QVERIFY(dm.SerialIMEI.locate("serial", "IMEI-0001"));
        QCOMPARE(dm.SerialIMEI.field("Remarks").asString(), QStringLiteral("first"));
        // A serial typed as a number keeps all its digits.
        QVERIFY(dm.SerialIMEI.locate("Serial", "356938035643809"));
        QCOMPARE(dm.SerialIMEI.field("Qty").asString(), QStringLiteral("3"));
        QVERIFY(dm.SerialIMEI.locate("Serial", "SN 4"));
        // An empty cell has to read as null, not as 0 or empty text.
        QVERIFY(dm.SerialIMEI.field("Qty").isNull());
        // Closing has to release both the dataset and the connection beneath it.
        Connections::closeSerialWorkbook(dm);
        QVERIFY(!dm.SerialIMEI.isActive());
        QVERIFY(!dm.DBSerial.isOpen());
    }
};

// Creates an application object before the tests run, which Qt needs to load its SQL driver
// plugins.
QTEST_MAIN(TestConnections)
#include "tst_connections.moc"
