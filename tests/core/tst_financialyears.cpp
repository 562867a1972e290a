/*
 * Tests the creation of financial years and the carrying over of opening balances between them.
 * Each test gets a business database with one row in each ledger table and a temporary folder with
 * the year template. A year is a row in Finnecialyear plus a database of its own: a file in that
 * folder on SQLite, a separate database on a server. The tests call create with a date and a
 * callback that counts requests to end the program, then compare the year rows, the year databases
 * and the messages shown.
 */
#include "corefixture.h"
#include "financialyears.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

namespace {

// Serves twice: init puts one row into each of these tables of the business database, and
// firstAndNextYear checks that the row is still the one row there.
const QStringList yearTables{QStringLiteral("Daily_Trasection_Main"), QStringLiteral("Daily_Transection"),
                             QStringLiteral("Transection"),           QStringLiteral("CashIssuMain"),
                             QStringLiteral("CashIsuuDetails"),       QStringLiteral("CashReciveMain"),
                             QStringLiteral("CashReciveDetails")};

} // namespace

// Years created and selected on a business database in use: the year
// databases made beside it, never its own books changed, every failure
// leaving the years as they were.
class TestFinancialYears : public QObject {
    Q_OBJECT
public:
    explicit TestFinancialYears(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<QTemporaryDir> dir_;
    int ended_ = 0;

    Connection& db() { return f_->db(); }
    bool local() const { return backend_ == QStringLiteral("sqlite"); }
    QString folder() const { return dir_->path(); }
    // Stands in for closing the program by counting. The tests expect 1 after a following year is
    // made, and 0 after a first year or a failure.
    std::function<void()> endProgram()
    {
        return [this] { ++ended_; };
    }
    QVariant value(const QString& sql, const QVariantList& params = {}) { return f_->scalar(sql, params); }
    int count(const QString& table) { return value(QStringLiteral("SELECT COUNT(*) FROM {%1}").arg(table)).toInt(); }

    // The year database by its name, as the years name it.
    std::unique_ptr<Connection> openYear(const QString& name)
    {
        // Qt registers connections by name, so a new UUID lets several be open together without
        // one replacing another.
        auto c = std::make_unique<Connection>(QStringLiteral("year_") + QUuid::createUuid().toString(QUuid::Id128));
        // On a server the year lies beside the business database, so the same settings serve with
        // just the database name changed.
        ConnectionParams p = local() ? ConnectionParams::sqlite(QDir(folder()).filePath(name)) : db().params();
        p.database = local() ? p.database : name;
        c->open(p);
        c->catalog() = FinancialYears::yearCatalog();
        return c;
    }
    // On SQLite a folder of that name counts as existing too, which matters for the "taken" case
    // below.
    bool yearExists(const QString& name)
    {
        if (local())
            return QFile::exists(QDir(folder()).filePath(name));
        return db().scalar(QStringLiteral("SELECT COUNT(*) FROM pg_database WHERE datname = ?"), {name}).toInt() == 1;
    }
    // For 2027 this is "2027" on SQLite; on a server with a business database named shop it would
    // be "shop2027".
    QString yearName(int year) const
    {
        return local() ? QString::number(year) : f_->db().params().database + QString::number(year);
    }
    // The template the program ships, beside the program.
    void writeTemplate()
    {
        // QFile::copy refuses to overwrite, so this needs the fresh folder that init makes just
        // before.
        QVERIFY(QFile::copy(QStringLiteral(STORVANE_RESOURCES "/") + QString::fromLatin1(FinancialYears::TemplateFile),
                            QDir(folder()).filePath(QString::fromLatin1(FinancialYears::TemplateFile))));
    }
    // The years table as the program first made it: emptied, so the next
    // creation is a first year.
    void noYears() { f_->exec(QStringLiteral("DELETE FROM {Finnecialyear}")); }

    // The first row by falling id is the year added last, whatever its number.
    QVariant lastYear(const QString& column)
    {
        return value(QStringLiteral("SELECT {%1} FROM {Finnecialyear} ORDER BY {id} DESC").arg(column));
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }
    void init()
    {
        f_ = std::make_unique<CoreFixture>(backend_);
        dir_ = std::make_unique<QTemporaryDir>();
        // One test object runs all the tests, so the count would otherwise carry over from the one
        // before.
        ended_ = 0;
        writeTemplate();
        // The live books hold a journal and vouchers.
        for (const QString& t : yearTables)
            f_->insertRow(t, t.contains(QStringLiteral("Details")) || t == QStringLiteral("Daily_Transection")
                                 ? QVariantMap{{QStringLiteral("Trasection_Main_Id"), 1}}
                                 : QVariantMap{{QStringLiteral("Date"), QDateTime(QDate(2026, 3, 1), QTime(9, 0))}});
    }
    void cleanup()
    {
        f_.reset();
        dir_.reset();
    }

    // The shipped template holds every table of a year, empty.
    void shippedTemplate()
    {
        if (!local())
            QSKIP("the template is a file");
        Connection t(QStringLiteral("template_") + QUuid::createUuid().toString(QUuid::Id128));
        t.open(ConnectionParams::sqlite(QDir(folder()).filePath(QString::fromLatin1(FinancialYears::TemplateFile))));
        t.catalog() = FinancialYears::yearCatalog();
        for (const TableDef* table : FinancialYears::yearCatalog().tables()) {
            QVERIFY2(t.tableExists(table->name), qPrintable(table->name));
            for (const ColumnDef& column : table->columns)
                QVERIFY2(t.scalar(QStringLiteral("SELECT COUNT(%1) FROM %2").arg(t.quote(column.name), t.quote(table->name))).toInt() == 0,
                         qPrintable(table->name + QLatin1Char('.') + column.name));
        }
    }

    // A first year on 9 December 2026 runs through 2026; the next one is
    // 2027 even in 2028, closes 2026 and starts from a copy of its
    // database without its journal; the business books keep every row.
    void firstAndNextYear()
    {
        noYears();
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        f_->prompter().setDefaultAnswer(true);
        // The year 2026 is taken from the date given, and it covers the whole calendar year from 1
        // January even though it is made in December.
        QVERIFY(years.create(QDate(2026, 12, 9), {}, endProgram()));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{QStringLiteral("The First Financial Year has been Created")});
        QCOMPARE(lastYear(QStringLiteral("year")).toInt(), 2026);
        QCOMPARE(lastYear(QStringLiteral("fromdate")).toDateTime().date(), QDate(2026, 1, 1));
        QCOMPARE(lastYear(QStringLiteral("todate")).toDateTime().date(), QDate(2026, 12, 31));
        QCOMPARE(lastYear(QStringLiteral("en_description")).toString(), QStringLiteral("Finencial Year - 2026"));
        QCOMPARE(lastYear(QStringLiteral("database")).toString(), yearName(2026));
        QVERIFY(yearExists(yearName(2026)));
        QCOMPARE(ended_, 0);

        // What the year's own ledger holds stays with that year.
        openYear(yearName(2026))->execWrite(db().dialect().expandNames(
            QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (5, 10)"))).finish();

        f_->prompter().clear();
        QVERIFY(years.create(QDate(2028, 2, 1), {}, endProgram()));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 (QStringList{QStringLiteral(" Financial year has been created "), QStringLiteral("Software will close, please re-start ")}));
        // The first year left the count at 0; the second asks the program to end, once, as the
        // message about restarting announces.
        QCOMPARE(ended_, 1);
        QCOMPARE(lastYear(QStringLiteral("year")).toInt(), 2027);
        QCOMPARE(lastYear(QStringLiteral("en_description")).toString(), QStringLiteral("Finnecial Year - 2027"));
        // The new row names the database of the year before it, and this is the link back to the
        // previous books.
        QCOMPARE(lastYear(QStringLiteral("P_Yar")).toString(), yearName(2026));
        QCOMPARE(lastYear(QStringLiteral("database")).toString(), yearName(2027));
        // The year left behind is marked "1" as closed, while the mark of the new year is still
        // empty.
        QCOMPARE(value(QStringLiteral("SELECT {close} FROM {Finnecialyear} WHERE {year} = 2026")).toString(), QStringLiteral("1"));
        QVERIFY(lastYear(QStringLiteral("close")).toString().isEmpty());
        QCOMPARE(openYear(yearName(2027))->scalar(db().dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Transection}"))).toInt(), 0);
        QCOMPARE(openYear(yearName(2026))->scalar(db().dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Transection}"))).toInt(), 1);

        // Making two years must leave the business books alone, so each table still has the row
        // from init.
        for (const QString& t : yearTables)
            QCOMPARE(count(t), 1);
        // The new year is the current one once the years are read again.
        f_->dm().Finencialyear.close();
        f_->dm().Finencialyear.open();
        f_->dm().Finencialyear.last();
        QCOMPARE(f_->dm().Finencialyear.field(QStringLiteral("year")).asInt(), 2027);
    }

    // A database that starts with its first year (no year database of its
    // own) gets its next year from the template.
    void nextYearAfterAYearWithoutDatabase()
    {
        // Read from the table and not fixed, as the year a new database starts with is not set by
        // this test.
        const int first = lastYear(QStringLiteral("year")).toInt();
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        f_->prompter().setDefaultAnswer(true);
        QVERIFY(years.create(QDate::currentDate(), {}, endProgram()));
        QCOMPARE(lastYear(QStringLiteral("year")).toInt(), first + 1);
        QVERIFY(yearExists(yearName(first + 1)));
    }

    // A year database that cannot be made, or year rows the database
    // refuses, leave the last year open and add no row; Cancel does nothing.
    void failuresLeaveTheYearsAsTheyWere_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("cancelled") << "cancel";
        QTest::newRow("year database already there") << "taken";
        QTest::newRow("rows refused") << "rows";
        QTest::newRow("template missing") << "template";
    }

    void failuresLeaveTheYearsAsTheyWere()
    {
        QFETCH(QString, fault);
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        // The missing template is tested on a first year, so the year rows are removed before the
        // file is.
        const bool first = fault == QStringLiteral("template");
        if (first) {
            if (!local())
                QSKIP("a server's first year needs no template");
            noYears();
            QFile::remove(QDir(folder()).filePath(QString::fromLatin1(FinancialYears::TemplateFile)));
        }
        // Without years, the next one follows from the date passed below, 2026; otherwise it is
        // the last year plus 1.
        const int next = first ? 2026 : lastYear(QStringLiteral("year")).toInt() + 1;
        if (fault == QStringLiteral("taken")) {
            // The name is occupied beforehand by a folder on SQLite, where no file can then take
            // it, and by an empty database on a server.
            if (local())
                QDir(folder()).mkdir(yearName(next));
            else
                db().execDirect(QStringLiteral("CREATE DATABASE \"%1\"").arg(yearName(next)));
        }
        // Taken after the preparations, which may have emptied the table themselves, and before
        // the fault is set.
        const QStringList before = snapshot(db(), {QStringLiteral("Finnecialyear")});
        f_->prompter().setDefaultAnswer(fault != QStringLiteral("cancel"));
        // Makes the next write on the business connection fail. The call with 0 after the attempt
        // switches this off again.
        if (fault == QStringLiteral("rows"))
            db().failNthWrite(1);

        QVERIFY(!years.create(QDate(2026, 12, 9), {}, endProgram()));
        db().failNthWrite(0);
        QCOMPARE(snapshot(db(), {QStringLiteral("Finnecialyear")}), before);
        QCOMPARE(ended_, 0);
        // Cancelling is the user's own choice and shows no error; each other fault shows exactly
        // one.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error).size(), fault == QStringLiteral("cancel") ? 0 : 1);
        // No year database may be left behind by these failures. The "taken" case is not checked
        // here, because the test itself made that name exist.
        if (fault == QStringLiteral("rows") || fault == QStringLiteral("cancel") || first)
            QVERIFY(!yearExists(yearName(next)));
    }

    // A year database of the next year's name, holding books of its own, is
    // never replaced: the user is told its name and nothing is made.
    void existingYearDatabaseIsKept()
    {
        const int next = lastYear(QStringLiteral("year")).toInt() + 1;
        const QString name = yearName(next);
        if (local()) {
            QVERIFY(QFile::copy(QDir(folder()).filePath(QString::fromLatin1(FinancialYears::TemplateFile)), QDir(folder()).filePath(name)));
            // A copy also takes over the permissions of its source, which may be read-only, and
            // rows are about to be written.
            QFile::setPermissions(QDir(folder()).filePath(name), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        } else {
            db().execDirect(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
        }
        {
            // The inner block closes this connection before create runs, so the year database is
            // not in use by the test itself.
            auto year = openYear(name);
            // The database just made on a server has no tables yet, and the inserts need them.
            year->createMissingTables();
            for (int i = 0; i < 50; ++i)
                year->execWrite(year->dialect().expandNames(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (5, ?)")),
                                {double(i)})
                    .finish();
        }
        const QStringList before = snapshot(db(), {QStringLiteral("Finnecialyear")});
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        f_->prompter().setDefaultAnswer(true);

        QVERIFY(!years.create(QDate::currentDate(), {}, endProgram()));
        const QStringList errors = f_->prompter().texts(ScriptedPrompter::Kind::Error);
        QCOMPARE(errors.size(), 1);
        // The user is told the full path, in the style of the system, for a file, and the plain
        // name for a server database.
        QVERIFY2(errors.first().contains(local() ? QDir::toNativeSeparators(QDir(folder()).filePath(name)) : name), qPrintable(errors.first()));
        QCOMPARE(snapshot(db(), {QStringLiteral("Finnecialyear")}), before);
        // The 50 rows are still there, so the database was neither replaced nor emptied.
        QCOMPARE(openYear(name)->scalar(db().dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Transection}"))).toInt(), 50);
        QCOMPARE(ended_, 0);
    }

    // Another workstation made the next year after this one showed the
    // years: pressing the button here makes no year after that one.
    void nextYearMadeMeanwhileElsewhere()
    {
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        f_->prompter().setDefaultAnswer(true);
        Dataset& shown = f_->dm().Finencialyear;
        // Reads the years now, so that this dataset still shows the old last year when the other
        // connection adds one.
        shown.close();
        shown.open();
        shown.last();
        const int current = lastYear(QStringLiteral("year")).toInt();
        {
            // The other workstation, on a connection of its own.
            auto other = f_->database().connect();
            const Dialect& d = other->dialect();
            // Does by hand what making a year does to the table: the years so far are closed and a
            // row for the next is added. No database is made for it.
            other->execWrite(d.expandNames(QStringLiteral("UPDATE {Finnecialyear} SET {close} = '1'"))).finish();
            other->execWrite(d.expandNames(QStringLiteral("INSERT INTO {Finnecialyear} ({year}, {database}, {branchid}) "
                                                           "VALUES (?, ?, (SELECT MAX({branchid}) FROM {Finnecialyear}))")),
                             {current + 1, yearName(current + 1)})
                .finish();
        }
        // Taken after the other workstation's change, since that is the state create has to leave
        // alone.
        const QStringList before = snapshot(db(), {QStringLiteral("Finnecialyear")});

        QVERIFY(!years.create(QDate::currentDate(), {}, endProgram()));
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{QStringLiteral("Financial year %1 has just been created on another workstation. Nothing was created.")
                                 .arg(current + 1)});
        QCOMPARE(snapshot(db(), {QStringLiteral("Finnecialyear")}), before);
        // If the year shown here is 2026 and the other workstation made 2027, simply adding 1 to
        // the last row would make 2028; that must not exist.
        QVERIFY(!yearExists(yearName(current + 2)));
        QCOMPARE(ended_, 0);
        // The screen shows the year made there.
        QVERIFY(shown.locate(QStringLiteral("year"), current + 1));
    }

    // "Retrive Balance" by hand: the previous year's ledger gives the
    // opening balances of the accounts of types 1, 2 and 5; types 3 and 4
    // close into account 1; every other account starts at 0.
    void openingBalancesFromThePreviousYear()
    {
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        f_->prompter().setDefaultAnswer(true);
        // Two years are made because the one a database starts with has no year database. The
        // first call gives a year that has one, whose name is kept in previous; the second makes
        // the year that looks back to it.
        QVERIFY(years.create(QDate::currentDate(), {}, endProgram()));
        const QString previous = lastYear(QStringLiteral("database")).toString();
        QVERIFY(years.create(QDate::currentDate(), {}, endProgram()));
        // Reads the years again and moves to the newest one, whose previous year is the database
        // filled below.
        f_->dm().Finencialyear.close();
        f_->dm().Finencialyear.open();
        f_->dm().Finencialyear.last();

        // Types 3 and 4 close into account 1, so it has to exist. If the insert is needed, it must
        // receive exactly that number.
        if (value(QStringLiteral("SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Lineno} = 1")).toInt() == 0)
            QCOMPARE(f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("Descriptoin"), QStringLiteral("Closing")}}), qint64(1));
        // The 7 here and the 99 below are left-over balances. They differ from the expected
        // results, so a value that was added to or not replaced would show.
        f_->exec(QStringLiteral("UPDATE {Sub_Accounts} SET {mainaccountytpe} = 2, {DR} = 7, {CR} = 7 WHERE {Lineno} = 1"));
        QHash<int, qint64> account;  // type -> account
        for (int type : {1, 2, 3, 4, 5, 6})
            account[type] = f_->insertRow(QStringLiteral("Sub_Accounts"), {{QStringLiteral("mainaccountytpe"), type},
                                                                            {QStringLiteral("DR"), 99},
                                                                            {QStringLiteral("CR"), 99}});
        // Rows of account, debit and credit. Account 999999 is not among the accounts made here,
        // and its amounts must not turn up in the result.
        const std::tuple<qint64, double, double> ledger[] = {
            {account[1], 100, 0}, {account[1], 0, 30}, {account[2], 0, 50}, {account[3], 0, 200},
            {account[4], 80, 0},  {account[5], 10, 0}, {account[4], 5, 0},  {999999, 1, 1}};
        auto year = openYear(previous);
        for (const auto& [acc, dr, cr] : ledger)
            year->execWrite(year->dialect().expandNames(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {CR}) VALUES (?, ?, ?)")),
                            {acc, dr, cr})
                .finish();
        // Closes the previous year's database before the program opens it itself.
        year.reset();

        // The two creations left messages of their own, which would spoil the comparison below.
        f_->prompter().clear();
        QVERIFY(years.retrieveBalances());
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{QStringLiteral("Finished opening balances ")});
        auto balance = [&](qint64 acc) {
            return std::pair{value(QStringLiteral("SELECT {DR} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toDouble(),
                             value(QStringLiteral("SELECT {CR} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {acc}).toDouble()};
        };
        // Debit and credit are summed apart and not set against each other: 100 and 30 stay as
        // they are and do not become 70.
        QCOMPARE(balance(account[1]), (std::pair{100.0, 30.0}));
        QCOMPARE(balance(account[2]), (std::pair{0.0, 50.0}));
        QCOMPARE(balance(account[5]), (std::pair{10.0, 0.0}));
        for (int type : {3, 4, 6})
            QCOMPARE(balance(account[type]), (std::pair{0.0, 0.0}));
        // Type 3 brings 200 in credit and type 4 brings 80 + 5 = 85 in debit. The old 7 and 7 are
        // gone, and the 1 and 1 of the unknown account are not included.
        QCOMPARE(balance(1), (std::pair{85.0, 200.0}));
    }

    // A year without a previous one, or whose previous database is gone,
    // is refused in words.
    void previousYearMissing()
    {
        FinancialYears years(f_->dm(), f_->prompter(), folder());
        f_->dm().Finencialyear.open();
        // Stands on the year the database started with, which has no year before it.
        f_->dm().Finencialyear.last();
        QVERIFY(!years.connectPreviousYear());
        f_->prompter().setDefaultAnswer(true);
        QVERIFY(!years.retrieveBalances());
        // One error from each of the two calls: both report the missing year in words as well as
        // returning false.
        QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Error).size(), 2);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestFinancialYears)
#include "tst_financialyears.moc"
