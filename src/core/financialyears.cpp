#include "financialyears.h"

#include "catalog.h"
#include "datamodule.h"
#include "dataset.h"
#include "dialect.h"
#include "fieldtype.h"
#include "prompter.h"
#include "ruleutil.h"
#include "schema.h"
#include "serveradmin.h"
#include "sqlitecopy.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QUuid>

#include <cerrno>
#include <filesystem>
#include <system_error>
#include <unistd.h>

namespace {

using RuleUtil::num;

// What a new year's database starts without: the journal and the vouchers
// of the year it was copied from. A first year clears only the journal.
const char* const clearedTables[] = {"Daily_Trasection_Main", "Daily_Transection", "Transection", "CashIssuMain",
                                     "CashIsuuDetails",       "CashReciveMain",    "CashReciveDetails"};
constexpr int clearedInFirstYear = 4;

QString uniqueName(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

using ServerAdmin::quoted;

// A year's database of that name exists already (another year's books, or
// the year another workstation has just made): it is never replaced.
DbError alreadyThere(const QString& what)
{
    return DbError(QStringLiteral("\"%1\" already exists, so the year's accounts database was not made. Nothing was created.")
                       .arg(what),
                   DbFailure::Duplicate);
}

// Gives the whole file `temp` the name `target` unless a file of that name
// exists, in one step: of two workstations naming their copies alike, one
// does. Where the file system has no hard links, a check comes first.
void renameUnlessTaken(const QString& temp, const QString& target)
{
    const QByteArray from = QFile::encodeName(temp), to = QFile::encodeName(target);
    if (::link(from.constData(), to.constData()) == 0) {
        ::unlink(from.constData());
        return;
    }
    const int error = errno;
    if (error == EEXIST)
        throw alreadyThere(QDir::toNativeSeparators(target));
    if (error != EPERM && error != EOPNOTSUPP && error != ENOSYS)
        throw DbError(QStringLiteral("\"%1\" cannot be written: check the folder and its rights. Nothing was changed.")
                          .arg(QDir::toNativeSeparators(target)),
                      DbFailure::ReadOnly);
    if (QFileInfo::exists(target))
        throw alreadyThere(QDir::toNativeSeparators(target));
    std::error_code ec;
    std::filesystem::rename(from.toStdString(), to.toStdString(), ec);
    if (ec)
        throw DbError(QStringLiteral("\"%1\" cannot be written: check the folder and its rights. Nothing was changed.")
                          .arg(QDir::toNativeSeparators(target)),
                      DbFailure::ReadOnly);
}

// Copies an SQLite file through the online backup into `target`, which must
// not exist: whole or not at all, and never over another file.
void copyFile(const QString& source, const QString& target)
{
    if (QFileInfo::exists(target))
        throw alreadyThere(QDir::toNativeSeparators(target));
    if (!QFileInfo(source).isFile())
        throw DbError(QStringLiteral("\"%1\" is missing, so the year's accounts database cannot be made. Nothing was changed.")
                          .arg(QDir::toNativeSeparators(source)));
    const QString name = uniqueName("sv_yearcopy_");
    const QString temp = target + QLatin1Char('.') + name + QStringLiteral(".tmp");
    try {
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(source);
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
            if (!db.open())
                throw DbError(QStringLiteral("\"%1\" cannot be read. Nothing was changed.").arg(QDir::toNativeSeparators(source)));
            SqliteCopy::copyOut(db, temp);
            db.close();
        }
        QSqlDatabase::removeDatabase(name);
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        QFile::remove(temp);
        throw;
    }
    try {
        renameUnlessTaken(temp, target);
    } catch (...) {
        QFile::remove(temp);
        throw;
    }
}

bool isLocal(const ConnectionParams& business)
{
    return business.type == ConnectionParams::Type::Sqlite;
}

ConnectionParams yearParamsOf(const ConnectionParams& business, const QString& folder, const QString& database)
{
    if (isLocal(business))
        return ConnectionParams::sqlite(QDir(folder).filePath(database));
    if (business.type == ConnectionParams::Type::Postgres) {
        ConnectionParams p = business;
        p.database = database;
        return p;
    }
    return ConnectionParams::odbc(database);
}

void dropYearDatabase(const ConnectionParams& business, const QString& folder, const QString& name)
{
    if (isLocal(business)) {
        QFile::remove(QDir(folder).filePath(name));
        return;
    }
    try {
        ServerAdmin::run(business, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(quoted(name)));
    } catch (const DbError&) {
        // Left behind empty: it is never used, and the next attempt names it again.
    }
}

// A year's accounts database made empty, or as a copy of `source`, on the
// server; never one of a name that is taken.
void createOnServer(const ConnectionParams& server, const QString& name, const QString& source)
{
    if (ServerAdmin::exists(server, name))
        throw alreadyThere(name);
    try {
        ServerAdmin::run(server, source.isEmpty()
                                     ? QStringLiteral("CREATE DATABASE %1").arg(quoted(name))
                                     : QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(quoted(name), quoted(source)));
    } catch (const DbError&) {
        // Made by another workstation just now: its, never to be dropped here.
        if (ServerAdmin::exists(server, name))
            throw alreadyThere(name);
        throw;
    }
}

// The year's accounts database `name`, made from the template or from the
// previous year's database `source`; gone again when it cannot be finished.
void makeYearDatabase(const ConnectionParams& business, const QString& folder, const QString& name,
                      const QString& source, bool firstYear, const FinancialYears::Progress& progress)
{
    const auto step = [&](int percent) {
        if (progress)
            progress(percent);
    };
    const bool local = isLocal(business);
    if (local)
        copyFile(QDir(folder).filePath(source.isEmpty() ? QString::fromLatin1(FinancialYears::TemplateFile) : source),
                 QDir(folder).filePath(name));
    else
        createOnServer(business, name, source);
    step(20);
    try {
        Connection year(uniqueName("sv_newyear_"));
        year.open(yearParamsOf(business, folder, name));
        year.catalog() = FinancialYears::yearCatalog();
        year.createMissingTables();
        // A file's first year is the empty template itself.
        const int cleared = firstYear ? (local ? 0 : clearedInFirstYear) : int(std::size(clearedTables));
        Transaction tx = year.transaction();
        for (int i = 0; i < cleared; ++i) {
            year.execWrite(QStringLiteral("DELETE FROM %1").arg(year.quote(QString::fromLatin1(clearedTables[i])))).finish();
            if (i == 2)
                step(40);
            else if (i == 4)
                step(70);
        }
        tx.commit();
    } catch (...) {
        dropYearDatabase(business, folder, name);
        throw;
    }
    step(80);
}

QVariant dateOf(Connection& c, int year, int month, int day)
{
    return c.dialect().toDatabase(FieldType::DateTime, QDateTime(QDate(year, month, day), QTime(0, 0)));
}

// The first year's row: the row of that year a new business database starts
// with, when it has one, named after its accounts database; else a new row.
void writeFirstYear(Connection& c, int year, const QString& name)
{
    const QVariant from = dateOf(c, year, 1, 1);
    const QVariant to = dateOf(c, year, 12, 31);
    const QString description = QStringLiteral("Finencial Year - %1").arg(year);
    if (RuleUtil::write(c,
                        QStringLiteral("UPDATE {Finnecialyear} SET {database} = ?, {en_description} = ?, {fromdate} = ?, "
                                       "{todate} = ? WHERE {year} = ?"),
                        {name, description, from, to, year})
        == 0)
        RuleUtil::write(c,
                        QStringLiteral("INSERT INTO {Finnecialyear} ({year}, {database}, {en_description}, {fromdate}, "
                                       "{todate}) VALUES (?, ?, ?, ?, ?)"),
                        {year, name, description, from, to});
}

} // namespace

const Catalog& FinancialYears::yearCatalog()
{
    static const Catalog catalog = [] {
        Catalog c;
        for (const char* table : clearedTables)
            c.add(*Schema::business().table(QString::fromLatin1(table)));
        c.add(*Schema::business().table(QStringLiteral("Sub_Accounts")));
        return c;
    }();
    return catalog;
}

FinancialYears::FinancialYears(DataModule& dm, Prompter& prompter, QString folder)
    : dm_(dm), prompter_(prompter), folder_(std::move(folder)),
      previousYear_(std::make_unique<Connection>(uniqueName("DatabasePYear_")))
{
}

FinancialYears::~FinancialYears() = default;

bool FinancialYears::local() const
{
    return isLocal(dm_.VaredizovADO.params());
}

bool FinancialYears::server() const
{
    return dm_.VaredizovADO.params().type == ConnectionParams::Type::Postgres;
}

void FinancialYears::startFirstYear(Connection& business, int year, const Progress& progress)
{
    if (business.params().type != ConnectionParams::Type::Postgres)
        throw DbError(QStringLiteral("A year's accounts database is made here on a server only."));
    const QString name = business.params().database + QString::number(year);
    makeYearDatabase(business.params(), {}, name, {}, true, progress);
    try {
        Transaction tx = business.transaction();
        writeFirstYear(business, year, name);
        tx.commit();
    } catch (...) {
        dropYearDatabase(business.params(), {}, name);
        throw;
    }
    if (progress)
        progress(100);
}

bool FinancialYears::madeElsewhere(const QVariant& lastId)
{
    // The year after the last one the screen shows is meant; a last year it
    // does not show was made meanwhile, by another workstation pressing the
    // same button, and another one after it is not wanted.
    Dataset& years = dm_.Finencialyear;
    if (!years.isActive() || lastId.isNull())
        return false;
    const int column = years.field(QStringLiteral("id")).index();
    for (int row = 0; row < years.recordCount(); ++row)
        if (years.valueAt(row, column).toLongLong() == lastId.toLongLong())
            return false;
    const auto year = RuleUtil::firstRow(dm_.VaredizovADO, QStringLiteral("SELECT {year} FROM {Finnecialyear} WHERE {id} = ?"),
                                         {lastId}, 1);
    prompter_.info(QStringLiteral("Financial year %1 has just been created on another workstation. Nothing was created.")
                       .arg(year ? year->at(0).toLongLong() : 0));
    open();
    return true;
}

void FinancialYears::open()
{
    Dataset& years = dm_.Finencialyear;
    years.close();
    years.openAtEnd();
}

void FinancialYears::storePending()
{
    Dataset& years = dm_.Finencialyear;
    if (RuleUtil::editing(years))
        years.post();
}

bool FinancialYears::create(const QDate& today, const Progress& progress, const std::function<void()>& endProgram)
{
    Connection& c = dm_.VaredizovADO;
    const auto last = RuleUtil::firstRow(c,
                                         QStringLiteral("SELECT {id}, {year}, {database}, {profetlossaccount_id}, "
                                                        "{profetlossacc_id_last_year}, {branchid} FROM {Finnecialyear} "
                                                        "ORDER BY COALESCE({branchid}, 0) DESC, {id} DESC"),
                                         {}, 6);
    const bool first = !last.has_value();
    if (first ? !prompter_.confirm(QStringLiteral("Are you Sure to Create Financial Year"))
              : !prompter_.confirm(QStringLiteral("Create next Financial Year ")))
        return false;
    if (madeElsewhere(last ? last->at(0) : QVariant()))
        return false;

    const int year = first ? today.year() : int(last->at(1).toLongLong()) + 1;
    const QString previous = first ? QString() : last->at(2).toString().trimmed();
    QString name;
    if (local())
        name = first ? RuleUtil::currentValue(dm_.CompanyLoc, QStringLiteral("database")).toString().trimmed()
                           + QString::number(year)
                     : QString::number(year);
    else if (server())
        name = c.params().database + QString::number(year);

    try {
        // A year whose predecessor has no database of its own (the first
        // year a new database starts with) starts from the template.
        if (!name.isEmpty()) {
            // Nothing may hold the database a new one is copied from.
            previousYear_->close();
            makeYearDatabase(c.params(), folder_, name, previous, first, progress);
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return false;
    }

    const Dialect& d = c.dialect();
    const QVariant from = dateOf(c, year, 1, 1);
    const QVariant to = dateOf(c, year, 12, 31);
    try {
        Transaction tx = c.transaction();
        if (first) {
            writeFirstYear(c, year, name);
        } else {
            // Closed here, in the transaction that adds its successor: of two
            // workstations creating the next year at once, one does.
            if (RuleUtil::write(c,
                                QStringLiteral("UPDATE {Finnecialyear} SET {close} = '1' WHERE {id} = ? "
                                               "AND ({close} IS NULL OR {close} <> '1')"),
                                {last->at(0)})
                == 0)
                throw DbError(QStringLiteral("Financial year %1 is already closed: its next year exists. Nothing was created.")
                                  .arg(last->at(1).toLongLong()));
            // The years are read in `branchid` order: the new one takes the
            // last one's, so that it comes after it and is the current year.
            RuleUtil::write(c,
                            QStringLiteral("INSERT INTO {Finnecialyear} ({year}, {database}, {P_Yar}, {en_description}, "
                                           "{fromdate}, {todate}, {profetlossaccount_id}, {profetlossacc_id_last_year}, "
                                           "{branchid}) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {year, name, previous, QStringLiteral("Finnecial Year - %1").arg(year), from, to,
                             d.toDatabase(FieldType::Integer, last->at(3)), d.toDatabase(FieldType::Integer, last->at(4)),
                             d.toDatabase(FieldType::Integer, last->at(5))});
        }
        tx.commit();
    } catch (const DbError& e) {
        if (!name.isEmpty())
            dropYearDatabase(c.params(), folder_, name);
        prompter_.error(e.message());
        return false;
    }
    if (progress)
        progress(100);

    Dataset& years = dm_.Finencialyear;
    if (years.isActive()) {
        years.close();
        years.open();
        years.last();
    }
    if (first) {
        prompter_.info(QStringLiteral("The First Financial Year has been Created"));
        return true;
    }
    prompter_.info(QStringLiteral(" Financial year has been created "));
    prompter_.info(QStringLiteral("Software will close, please re-start "));
    if (endProgram)
        endProgram();
    return true;
}

QString FinancialYears::select(const Progress& progress)
{
    const auto step = [&](int percent) {
        if (progress)
            progress(percent);
    };
    step(5);
    static const char* const accounting[] = {"Main_Account",  "Sub_Accounts",          "AccountsSetup", "Account_Type",
                                             "Main_Account1", "AccountsList",          "Daily_Trasection_Main",
                                             "Trasection2",   "Transaction",           "SubAccounts1"};
    for (auto it = std::rbegin(accounting); it != std::rend(accounting); ++it)
        dm_.dataset(QString::fromLatin1(*it))->close();
    step(20);
    int opened = 0;
    for (const char* name : accounting) {
        dm_.dataset(QString::fromLatin1(name))->open();
        ++opened;
        step(opened < 4 ? 40 : opened < 8 ? 80 : 100);
    }
    const QString label =
        QStringLiteral("Finencial Year:") + RuleUtil::currentValue(dm_.Finencialyear, QStringLiteral("year")).toString();
    prompter_.info(QStringLiteral(" Finencial Year hase been selected   "));
    return label;
}

bool FinancialYears::connectPreviousYear()
{
    previousYear_->close();
    const QString previous = RuleUtil::currentValue(dm_.Finencialyear, QStringLiteral("P_Yar")).toString().trimmed();
    if (previous.isEmpty()) {
        prompter_.error(QStringLiteral("This financial year has no previous year's database."));
        return false;
    }
    const ConnectionParams params = yearParamsOf(dm_.VaredizovADO.params(), folder_, previous);
    // SQLite would make an empty file of a name that is missing.
    if (local() && !QFileInfo(params.database).isFile()) {
        prompter_.error(QStringLiteral("The previous year's database \"%1\" does not exist.")
                            .arg(QDir::toNativeSeparators(params.database)));
        return false;
    }
    try {
        previousYear_->open(params);
        previousYear_->catalog() = yearCatalog();
    } catch (const DbError& e) {
        previousYear_->close();
        prompter_.error(e.message());
        return false;
    }
    return true;
}

bool FinancialYears::retrieveBalances()
{
    if (!prompter_.confirm(QStringLiteral("Are you sure to Update opening balances")))
        return false;
    if (!previousYear_->isOpen() && !connectPreviousYear())
        return false;
    Connection& c = dm_.VaredizovADO;
    try {
        // The previous year's ledger by account.
        QHash<qint64, std::pair<double, double>> sums;
        for (const QVariantList& row : RuleUtil::allRows(*previousYear_,
                                                          QStringLiteral("SELECT {Sub_Account}, SUM({DR}), SUM({CR}) "
                                                                         "FROM {Transection} GROUP BY {Sub_Account}"),
                                                          {}, 3))
            sums.insert(row[0].toLongLong(), {num(row[1]), num(row[2])});

        Transaction tx = c.transaction();
        RuleUtil::write(c, QStringLiteral("UPDATE {Sub_Accounts} SET {DR} = 0, {CR} = 0"));
        double closingDr = 0, closingCr = 0;
        for (const QVariantList& account :
             RuleUtil::allRows(c, QStringLiteral("SELECT {Lineno}, {mainaccountytpe} FROM {Sub_Accounts} ORDER BY {Lineno}"), {}, 2)) {
            const auto it = sums.constFind(account[0].toLongLong());
            if (it == sums.constEnd())
                continue;
            switch (account[1].toInt()) {
            case 1:
            case 2:
            case 5:
                RuleUtil::write(c, QStringLiteral("UPDATE {Sub_Accounts} SET {DR} = ?, {CR} = ? WHERE {Lineno} = ?"),
                                {it->first, it->second, account[0]});
                break;
            case 3:
            case 4:
                // Income and expenses close into last year's result.
                closingDr += it->first;
                closingCr += it->second;
                break;
            default:
                break;
            }
        }
        RuleUtil::write(c,
                        QStringLiteral("UPDATE {Sub_Accounts} SET {DR} = COALESCE({DR}, 0) + ?, {CR} = COALESCE({CR}, 0) + ? "
                                       "WHERE {Lineno} = 1"),
                        {closingDr, closingCr});
        tx.commit();
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return false;
    }
    prompter_.info(QStringLiteral("Finished opening balances "));
    return true;
}
