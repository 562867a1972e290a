/*
 * Runs DatabaseSetup in a temporary folder, once on the embedded SQLite file or on a PostgreSQL
 * server as the backend string says, and checks what it leaves behind. A test types into the
 * in-memory workstation row, has it saved or used to create or repair a database, then reads
 * "Company.db" and the databases through connections of its own. Answers to questions and the
 * messages shown pass through a scripted prompter. The setup object is bound to the shared data
 * module, so whatever destroys that module ends its use until it is built anew. Names of server
 * databases are noted before the databases exist, so that cleanup can drop them after a failed
 * test too.
 */
#include "connections.h"
#include "corefixture.h"
#include "databasebackup.h"
#include "databasecreation.h"
#include "databasesetup.h"
#include "databasetools.h"
#include "datamodule.h"
#include "login.h"
#include "ownserver.h"
#include "prompter.h"
#include "schema.h"
#include "serveradmin.h"
#include "setup.h"
#include "testdb.h"
#include "testserver.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <memory>

namespace {

// A fixed day keeps the expected values constant: the year 2026 ends the accounts database's name
// and bounds the first financial year, whatever the clock says.
const QDate Today(2026, 3, 14);

// The login's effect on a main window is not looked at here.
class NoWindow : public Login::Window {
public:
    void applyRights(const Rights::UserRights&, bool, bool) override {}
    void showFullMenu(bool) override {}
    void showUser(const QString&, qint64) override {}
    void startTimers() override {}
    void keepWatchdogRunning() override {}
    void setCaption(const QString&) override {}
};

// "host" or "host:port" as the workstation row keeps a server.
QString serverText(const ConnectionParams& p)
{
    // A host that starts with a slash is the directory of a Unix socket and is kept without a
    // port; otherwise "localhost" and 5433 give "localhost:5433".
    return p.host.startsWith(QLatin1Char('/')) ? p.host : QStringLiteral("%1:%2").arg(p.host).arg(p.port);
}

// Id128 gives 32 hex digits without dashes; the first ten after the eight-character prefix make an
// 18-character name, unlikely to meet one left by another run.
QString newName()
{
    // Letters of both cases: the name must reach the server as typed.
    return QStringLiteral("sv_Shop_") + QUuid::createUuid().toString(QUuid::Id128).left(10);
}

// CREATE DATABASE takes no bound parameter, so the name goes into the text quoted; unquoted,
// PostgreSQL would fold it to lower case. Callers may pass parameters that name the very database
// still to be made.
void makeOnServer(const ConnectionParams& server, const QString& name)
{
    ServerAdmin::run(server, QStringLiteral("CREATE DATABASE %1").arg(ServerAdmin::quoted(name)));
}

} // namespace

class TestDatabaseSetup : public QObject {
    Q_OBJECT
public:
    explicit TestDatabaseSetup(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    // Built on the data module and *prompter_, so it is replaced whenever a test goes on after the
    // module was destroyed.
    std::unique_ptr<DatabaseSetup> setup_;
    // Holds pairs: a business database's name, then the same name with the year added. A name may
    // stand here though its database was not made.
    QStringList madeOnServer_;

    bool server() const { return backend_ == u"postgres"; }
    QString folder() const { return folder_->path(); }
    Dataset& row() { return sdata().CompanyLoc; }

    // The workstation row loaded as "Edit" does, then typed into.
    void type(const QVariantMap& values)
    {
        // edit() asks for confirmation and no answer is queued here, so this counts on the
        // prompter agreeing when its queue is empty. A failed QVERIFY leaves this helper but not
        // the test that called it.
        if (!setup_->loaded())
            QVERIFY(setup_->edit());
        // The map runs in key order, not in the order written by the caller: "database" is set
        // before "server".
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            Setup::setChoice(row(), it.key(), it.value());
    }

    // The row as "Company.db" holds it, read apart from the program.
    QVariantList stored()
    {
        // A new connection name on each call keeps this reader apart from the program's own
        // connections and from earlier calls.
        Connection c(QUuid::createUuid().toString(QUuid::Id128));
        c.open(ConnectionParams::sqlite(QDir(folder()).filePath(QStringLiteral("Company.db"))));
        QSqlQuery& q = c.exec(QStringLiteral("SELECT databasetype, database, server FROM Company"));
        QVariantList out;
        // With no row the list stays empty, and value(2) on it then reads as an empty string.
        if (q.next())
            out = {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString()};
        // Ends the statement before its connection goes out of scope.
        q.finish();
        return out;
    }

    // Storvane on this workstation: the login dialog's opening, then "Admin"
    // with the empty password of a new database.
    bool storvaneLogsIn(ConnectionParams* reached = nullptr)
    {
        // The login has to start from what is on disk, not from values still in memory. setup_
        // remains bound to the module destroyed here, so tests call this as their last step.
        destroyDataModule();
        DataModule& dm = sdata();
        ScriptedPrompter prompter;
        if (!Login::open(dm, folder(), prompter))
            return false;
        // login() is given no user name; the Users row located here makes the choice.
        if (!dm.Users.locate(QStringLiteral("User_Name"), QStringLiteral("Admin")))
            return false;
        NoWindow window;
        const bool in = Login::login(dm, window, folder(), QString(), prompter) == Login::Result::LoggedIn;
        // Filled in even if the login was refused, but left untouched by the two early returns
        // above.
        if (reached)
            *reached = dm.VaredizovADO.params();
        return in;
    }

    // A server database the test drops again at its end.
    QString serverName()
    {
        // Both names are noted before anything is created. After one call the list has two entries
        // and at(0) is returned; after two calls it has four and at(2) is returned, the business
        // name each time.
        madeOnServer_ << newName();
        madeOnServer_ << madeOnServer_.last() + QString::number(Today.year());
        return madeOnServer_.at(madeOnServer_.size() - 2);
    }

    // Changes the row in memory and leaves saving to the caller. An empty name is allowed and
    // stands for a user who typed none.
    void pointAtServer(const QString& name)
    {
        const ConnectionParams p = testServerParams(name);
        type({{QStringLiteral("server"), serverText(p)},
              {QStringLiteral("database"), name},
              {QStringLiteral("sqlusername"), p.user},
              {QStringLiteral("password"), QString()}});
    }

    // The data module has gone (a fixture of its own, a login): Provisa
    // starts again on a new one, in the same folder.
    void restartProvisa()
    {
        // The setup object goes before the module it uses. The prompter and the folder stay, so
        // recorded messages, "Company.db" and a backup file carry over to the new start.
        setup_.reset();
        destroyDataModule();
        setup_ = std::make_unique<DatabaseSetup>(sdata(), *prompter_, folder());
    }

private slots:
    // Qt Test calls this before each test function and again for each data row, so no row sees the
    // files or messages of another.
    void init()
    {
        // Comes first so that sdata() below starts a fresh module; the folder must exist before
        // setup_, which is given its path.
        destroyDataModule();
        folder_ = std::make_unique<QTemporaryDir>();
        prompter_ = std::make_unique<ScriptedPrompter>();
        setup_ = std::make_unique<DatabaseSetup>(sdata(), *prompter_, folder());
    }

    // Runs after failed and skipped tests as well. The order matters: the program lets go of its
    // databases, the server ones are dropped, and the folder with the SQLite files is deleted
    // last.
    void cleanup()
    {
        setup_.reset();
        destroyDataModule();
        // std::exchange empties the list while handing it over, so the next test starts with none.
        // IF EXISTS covers names whose database was not made, and FORCE ends sessions that would
        // otherwise block the drop.
        if (server())
            for (const QString& name : std::exchange(madeOnServer_, {}))
                ServerAdmin::run(testServerParams(name), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(ServerAdmin::quoted(name)));
        folder_.reset();
    }

    // "Edit" and "Save" ask first; "Save" stores only a changed row.
    void editAndSave_data()
    {
        QTest::addColumn<bool>("editAnswer");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("saveAnswer");
        QTest::addColumn<QString>("storedServer");
        QTest::newRow("edit refused") << false << QString() << true << QString();
        // Nothing was typed, so save() is expected to return false although its question is
        // answered with yes.
        QTest::newRow("saved right after edit") << true << QString() << true << QString();
        QTest::newRow("typed and saved") << true << "shop-server:5433" << true << "shop-server:5433";
        QTest::newRow("typed, save refused") << true << "shop-server:5433" << false << QString();
    }

    void editAndSave()
    {
        QFETCH(bool, editAnswer);
        QFETCH(QString, typed);
        QFETCH(bool, saveAnswer);
        QFETCH(QString, storedServer);
        // Only the first answer is queued here. If the one for saving were queued too, the
        // question about making the workstation file would use it up.
        prompter_->queueAnswer(editAnswer);
        QCOMPARE(setup_->edit(), editAnswer);
        QCOMPARE(setup_->loaded(), editAnswer);
        if (!editAnswer) {
            // Refused: no workstation file is made either.
            QVERIFY(!QFile::exists(QDir(folder()).filePath(QStringLiteral("Company.db"))));
            return;
        }
        if (!typed.isEmpty())
            Setup::setChoice(row(), QStringLiteral("server"), typed);
        prompter_->queueAnswer(saveAnswer);
        // True needs both a yes and a change: "typed, save refused" gives false && true, "saved
        // right after edit" gives true && false.
        QCOMPARE(setup_->save(), saveAnswer && !typed.isEmpty());
        // Between the two, the question before a new workstation's file is made.
        const QStringList asked = prompter_->texts(ScriptedPrompter::Kind::Confirm);
        QCOMPARE(asked.first(), QStringLiteral("Are you sure to edit the Database Setup"));
        // Holds for the unchanged row as well, so the question is asked whether or not there is
        // something to store.
        QCOMPARE(asked.last(), QStringLiteral("Are you sure to Save Changes"));
        // A row that was not stored reads as an empty server, the same as the null string expected
        // by the refused and unchanged cases.
        QCOMPARE(stored().value(2).toString(), storedServer);
    }

    // The row Provisa writes is the one Storvane's login connects by.
    void workstationRowStorvaneLogsInWith()
    {
        QString name;
        if (server()) {
            name = serverName();
            const ConnectionParams p = testServerParams(name);
            // The database must exist and have its tables before Storvane can log in. The
            // connection "made" ends with this block, ahead of the login.
            makeOnServer(p, name);
            Connection made(QStringLiteral("made"));
            made.open(p);
            DatabaseCreation::createBusinessDatabase(made, StarterContent::Without);
            pointAtServer(name);
        }
        // Loads the row for the embedded backend, where nothing has been typed yet; on a server it
        // is loaded already and this changes nothing.
        type({});
        // Type 1 is the server and 0 the embedded file, the same numbers that stored() returns
        // first.
        setup_->chooseType(server() ? 1 : 0);
        QVERIFY(setup_->save());
        ConnectionParams reached;
        QVERIFY(storvaneLogsIn(&reached));
        if (server()) {
            QCOMPARE(reached.type, ConnectionParams::Type::Postgres);
            QCOMPARE(reached.database, name);
        } else {
            // The test puts no embedded database into the folder itself, so the login is checked
            // from a workstation that has just been set up.
            QCOMPARE(reached.type, ConnectionParams::Type::Sqlite);
            QCOMPARE(reached.database, QDir(folder()).filePath(QStringLiteral("Varedizov2.db")));
        }
    }

    // A new server database from a backup of a shop at work: every table
    // comes over as it was, the year gets its accounts database, and the
    // workstation logs in to it.
    void createFromBackupOfPopulatedDatabase()
    {
        if (!server())
            QSKIP("databases are created on a server only");
        // The comparison covers base tables that have a key; views and tables without one are left
        // out.
        const QStringList tables = [] {
            QStringList names;
            for (const TableDef* t : Schema::business().tables())
                if (!t->isView && !t->key.isEmpty())
                    names << t->name;
            return names;
        }();
        QStringList before;
        {
            CoreFixture shop(backend_);
            // The apostrophe and the non-ASCII letters would show a quoting or encoding slip on
            // the way through the backup. 12.5 and 3.75 are exact in binary, so they can be
            // compared without rounding.
            shop.insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("6291041500213")},
                                                      {QStringLiteral("Sub_Catagory_Name"), QStringLiteral("O'Brien's café ☕")},
                                                      {QStringLiteral("Qty"), 12.5},
                                                      {QStringLiteral("Sales_Price"), 3.75}});
            shop.insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Costumer_Name"), QStringLiteral("Walk-in")},
                                                           {QStringLiteral("Net_Amount"), 105.0},
                                                           {QStringLiteral("Date"), QDateTime(QDate(2026, 2, 1), QTime(0, 0))}});
            shop.insertRow(QStringLiteral("Transection"), {{QStringLiteral("DR"), 105.0},
                                                            {QStringLiteral("Tran_Type"), QStringLiteral("SI")},
                                                            {QStringLiteral("Refno"), 1}});
            // The file gets the name that DatabaseSetup looks for in its folder; its presence is
            // what separates this test from the one without a backup.
            DatabaseBackup::backupTo(shop.db(), QDir(folder()).filePath(QString::fromLatin1(DatabaseSetup::BusinessBackupFile)));
            // The year's database name is excluded because creation points it at the new accounts
            // database, so that column has to differ.
            before = snapshot(shop.db(), tables, {{QStringLiteral("Finnecialyear"), {QStringLiteral("database")}}});
        }
        // The fixture was torn down with the block above and setup_ belongs to the old module, so
        // it is rebuilt before being used again.
        restartProvisa();
        const QString name = serverName();
        pointAtServer(name);
        QVERIFY(setup_->save());
        // Starting at -1 lets a first report of 0 pass. Equal steps are accepted, as in 0, 40, 40,
        // 100; a drop such as 50 to 40 turns "forward" false for good.
        int last = -1;
        bool forward = true;
        QVERIFY(setup_->createServerDatabase(Today, [&](int percent) {
            forward = forward && percent >= last;
            last = percent;
        }));
        QVERIFY(forward);
        QCOMPARE(last, 100);
        QCOMPARE(prompter_->texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Database has been created")});
        QCOMPARE(stored().mid(0, 2), (QVariantList{1, name}));
        {
            Connection made(QStringLiteral("made"));
            made.open(testServerParams(name));
            made.catalog() = Schema::business();
            QCOMPARE(snapshot(made, tables, {{QStringLiteral("Finnecialyear"), {QStringLiteral("database")}}}), before);
            const QString yearName = name + QStringLiteral("2026");
            // Together with the equal snapshots this shows that the restored year was pointed at
            // its new database, not that a second row for 2026 was added.
            QCOMPARE(made.scalar(QStringLiteral("SELECT COUNT(*) FROM finnecialyear WHERE year = 2026 AND database = ?"),
                                 {yearName}).toInt(),
                     1);
            Connection year(QStringLiteral("year"));
            year.open(testServerParams(yearName));
            // A table inside the year's database proves that it was filled with its structure and
            // not just created empty.
            QVERIFY(year.tableExists(QStringLiteral("Transection")));
        }
        QVERIFY(storvaneLogsIn());
    }

    // Without a backup beside the program the new database starts as a new
    // shop's does, with its first year running through the calendar year.
    void createWithoutBackup()
    {
        if (!server())
            QSKIP("databases are created on a server only");
        const QString name = serverName();
        pointAtServer(name);
        // There is no save() before this: the stored row checked next was written by the creation
        // itself. The progress callback may be left out.
        QVERIFY(setup_->createServerDatabase(Today));
        QCOMPARE(stored().mid(0, 2), (QVariantList{1, name}));
        Connection made(QStringLiteral("made"));
        made.open(testServerParams(name));
        QSqlQuery& q = made.exec(QStringLiteral("SELECT year, database, en_description, fromdate, todate FROM finnecialyear"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 2026);
        QCOMPARE(q.value(1).toString(), name + QStringLiteral("2026"));
        QCOMPARE(q.value(2).toString(), QStringLiteral("Finencial Year - 2026"));
        // The year runs from 1 January to 31 December although Today is 14 March, so the start
        // does not follow the day of creation.
        QCOMPARE(q.value(3).toDate(), QDate(2026, 1, 1));
        QCOMPARE(q.value(4).toDate(), QDate(2026, 12, 31));
        // Exactly one financial year may exist in a new shop.
        QVERIFY(!q.next());
        q.finish();
        QVERIFY(storvaneLogsIn());
    }

    // Whatever stops the creation, the server keeps no half-made database
    // and the workstation stays on the database it had.
    void createRefused_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");  // how the one message starts; %1 the database taken
        QTest::newRow("database exists") << "exists"
                                         << "DbError error raised, with message : A database named \"%1\" already exists";
        QTest::newRow("server unreachable") << "unreachable"
                                            << "DbError error raised, with message : The database cannot be opened. "
                                               "Check that the server is running";
        QTest::newRow("no name typed") << "no name" << "DbError error raised, with message : No database name is set";
        QTest::newRow("not a backup") << "bad backup"
                                      << "DatabaseBackup::NotABackup error raised, with message : ";
        // The year's step fails: its message alone, and no switch (8.101-A1).
        QTest::newRow("year database taken") << "year taken" << "\"%1\" already exists";
    }

    // Each row sets up one obstacle, then expects a single error, no success message, an unchanged
    // stored row and no database beyond those the test made itself.
    void createRefused()
    {
        if (!server())
            QSKIP("databases are created on a server only");
        QFETCH(QString, fault);
        QFETCH(QString, message);
        // Without a name nothing is noted for cleanup, as no database can come of it.
        const QString name = fault == u"no name" ? QString() : serverName();
        pointAtServer(name);
        // save() stands first so that it runs in every case; its result counts only when a name
        // was typed.
        QVERIFY(setup_->save() || name.isEmpty());
        // Read after the save but before the obstacle is set up. The unreachable server is typed
        // later and stays unsaved, so it must not turn up in the stored row.
        const QVariantList before = stored();
        if (fault == u"exists")
            makeOnServer(testServerParams(name), name);
        // The business name itself is free here, so creation can get as far as the year's step and
        // must then take the business database away again.
        if (fault == u"year taken")
            makeOnServer(testServerParams(name), name + QStringLiteral("2026"));
        // An absolute path is taken as a socket directory, and no server listens in this one.
        if (fault == u"unreachable")
            Setup::setChoice(row(), QStringLiteral("server"), folder() + QStringLiteral("/no-server-here"));
        if (fault == u"bad backup") {
            // The file closes at the end of this block, which puts its text on disk before the
            // creation reads it.
            QFile bad(QDir(folder()).filePath(QString::fromLatin1(DatabaseSetup::BusinessBackupFile)));
            QVERIFY(bad.open(QIODevice::WriteOnly));
            bad.write("not a backup");
        }

        QVERIFY(!setup_->createServerDatabase(Today));
        const QStringList errors = prompter_->texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        const QString taken = fault == u"year taken" ? name + QStringLiteral("2026") : name;
        // Compared by its start, since the server's own words may follow. arg() is applied where a
        // %1 exists, because Qt warns about a text without one; for "year taken" it becomes the
        // business name followed by 2026.
        QVERIFY2(errors.first().startsWith(message.contains(u"%1") ? message.arg(taken) : message), qPrintable(errors.first()));
        QVERIFY(prompter_->texts(ScriptedPrompter::Kind::Info).isEmpty());
        QCOMPARE(stored(), before);
        if (!name.isEmpty() && fault != u"unreachable") {
            // A database that stood there beforehand must survive the refusal, while one begun by
            // the creation must be gone. The next check does the same for the year's database.
            QCOMPARE(ServerAdmin::exists(testServerParams(name), name), fault == u"exists");
            QCOMPARE(ServerAdmin::exists(testServerParams(name), name + QStringLiteral("2026")), fault == u"year taken");
        }
    }

    // A server that wants passwords: a wrong one is named as such, the right
    // one reaches every step (the restore tools and the year's database too).
    void serverPassword()
    {
        if (!server())
            QSKIP("only a server has passwords");
        // A server private to this test allows the fixed name "Shop"; its databases are not in
        // madeOnServer_.
        OwnServer own;
        if (!own.isRunning())
            QSKIP(qPrintable(own.failure()));
        QVERIFY(own.requirePasswords());
        // CREATEDB is needed because this role itself creates both the business and the year's
        // database.
        own.psql(QStringLiteral("CREATE ROLE clerk LOGIN CREATEDB PASSWORD 'right one'"));
        type({{QStringLiteral("server"), own.server()},
              {QStringLiteral("database"), QStringLiteral("Shop")},
              {QStringLiteral("sqlusername"), QStringLiteral("clerk")},
              {QStringLiteral("password"), QStringLiteral("wrong")}});
        QVERIFY(!setup_->createServerDatabase(Today));
        QCOMPARE(prompter_->texts(ScriptedPrompter::Kind::Error),
                 QStringList{QStringLiteral("DbError error raised, with message : The server refused the user name or the "
                                            "password. Check them and try again.")});
        // LIKE is case-sensitive in PostgreSQL, and the pattern covers "Shop" and "Shop2026"
        // alike, so 0 means that neither was begun.
        QCOMPARE(own.psql(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname LIKE 'Shop%'")), QStringLiteral("0"));

        prompter_->clear();
        // Only the password is typed again; server, name and user still stand in the row from the
        // first attempt.
        Setup::setChoice(row(), QStringLiteral("password"), QStringLiteral("right one"));
        QVERIFY(setup_->createServerDatabase(Today));
        QCOMPARE(own.psql(QStringLiteral("SELECT string_agg(datname, ',' ORDER BY datname) FROM pg_database WHERE datname LIKE 'Shop%'")),
                 QStringLiteral("Shop,Shop2026"));
        QCOMPARE(stored().mid(0, 2), (QVariantList{1, QStringLiteral("Shop")}));
    }

    // "Repair Database" works on the embedded file of the folder: what SQLite
    // can rebuild is rebuilt, anything else is reported and left alone.
    void repair_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("repaired");
        QTest::addColumn<QString>("message");
        QTest::newRow("whole") << "whole" << true << "The database was checked and rebuilt; no fault was found.";
        QTest::newRow("index damaged") << "index" << true
                                       << "The database's damaged indexes were rebuilt from its tables; no data was lost.";
        QTest::newRow("missing") << "missing" << false << "The database file \"Varedizov2.db\" in %1 is missing.";
        QTest::newRow("not a database") << "foreign" << false
                                        << "The database file \"Varedizov2.db\" in %1 is damaged: it cannot be read as a database.";
    }

    void repair()
    {
        if (server())
            QSKIP("the embedded file is the same whatever the server");
        QFETCH(QString, file);
        QFETCH(bool, repaired);
        QFETCH(QString, message);
        const QString path = QDir(folder()).filePath(QStringLiteral("Varedizov2.db"));
        if (file == u"foreign") {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            // SQLite expects its own signature at the start of a file, so a block of one repeated
            // letter cannot be read as a database.
            f.write(QByteArray(8192, 'x'));
        } else if (file != u"missing") {
            Connection c(QStringLiteral("shop"));
            c.open(ConnectionParams::sqlite(path));
            DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
            c.execWrite(QStringLiteral("CREATE TABLE Notes (a TEXT, b TEXT)")).finish();
            c.execWrite(QStringLiteral("CREATE INDEX ix_Notes ON Notes (a)")).finish();
            // Column a runs from 0 to 49 and b from 1000 down to 951. No row has the same value in
            // both, so an index built on a is wrong for b in each entry.
            for (int i = 0; i < 50; ++i)
                c.execWrite(QStringLiteral("INSERT INTO Notes VALUES (?, ?)"), {QString::number(i), QString::number(1000 - i)}).finish();
            if (file == u"index") {
                // The index's definition no longer matches what it holds, as
                // when a crash left an index behind its table.
                c.exec(QStringLiteral("PRAGMA writable_schema = ON")).finish();
                // This rewrites the definition's text and leaves the index entries keyed by a.
                // SQLite refuses such an update unless writable_schema is on.
                c.execWrite(QStringLiteral("UPDATE sqlite_master SET sql = 'CREATE INDEX ix_Notes ON Notes (b)' "
                                           "WHERE name = 'ix_Notes'")).finish();
                c.exec(QStringLiteral("PRAGMA writable_schema = OFF")).finish();
            }
            // Closed before the bytes are read and the repair begins; the next connection then
            // reads the altered definition from the file.
            c.close();
        }
        // The content before the repair, or an empty array if there is no file.
        const QByteArray bytes = [&] {
            QFile f(path);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();

        QCOMPARE(setup_->repair(), repaired);
        const QString expected = message.contains(u"%1") ? message.arg(QDir::toNativeSeparators(folder())) : message;
        // value(0) yields an empty string if no message came, so the comparison fails instead of
        // reading past the list's end.
        QCOMPARE(prompter_->texts(repaired ? ScriptedPrompter::Kind::Info : ScriptedPrompter::Kind::Error).value(0).left(expected.size()),
                 expected);
        if (!repaired) {
            // Opening a path with SQLite can create an empty file, so a database that was not
            // there must still be absent afterwards.
            QCOMPARE(QFile::exists(path), file != u"missing");
            QFile f(path);
            QCOMPARE(f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray(), bytes);
            return;
        }
        Connection c(QStringLiteral("check"));
        c.open(ConnectionParams::sqlite(path));
        // integrity_check also compares indexes with their tables and answers "ok" when it finds
        // nothing wrong.
        QCOMPARE(c.scalar(QStringLiteral("PRAGMA integrity_check")).toString(), QStringLiteral("ok"));
        // The condition on b can be answered from the index, now defined on b. As text, both "951"
        // and "1000" sort after "0", so all 50 rows must be found.
        QCOMPARE(c.scalar(QStringLiteral("SELECT COUNT(*) FROM Notes WHERE b > '0'")).toInt(), 50);
    }
};

// The .moc include that follows is needed because a Q_OBJECT class defined in a .cpp file has its
// meta-object code compiled in with it.
STORVANE_TEST_MAIN_BACKENDS(TestDatabaseSetup)
#include "tst_databasesetup.moc"
