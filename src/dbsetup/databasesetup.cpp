#include "databasesetup.h"

#include "connections.h"
#include "databasebackup.h"
#include "databasecreation.h"
#include "databasetools.h"
#include "datamodule.h"
#include "financialyears.h"
#include "prompter.h"
#include "ruleutil.h"
#include "serveradmin.h"
#include "setup.h"
#include "startfiles.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QUuid>

#include <cxxabi.h>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace {

// A part of the whole run's progress: `from` to `to` percent.
DatabaseSetup::Progress part(const DatabaseSetup::Progress& progress, int from, int to)
{
    if (!progress)
        return {};
    return [progress, from, to](int percent) { progress(from + (to - from) * qBound(0, percent, 100) / 100); };
}

QString text(Dataset& row, const char* column)
{
    return RuleUtil::currentValue(row, QString::fromLatin1(column)).toString();
}

QString uniqueName(const char* prefix)
{
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::Id128);
}

// The new business database, never one of a name already taken: that is
// another shop's books, or this shop's, made before.
void create(const ConnectionParams& server, const QString& name)
{
    if (ServerAdmin::exists(server, name))
        throw DbError(QStringLiteral("A database named \"%1\" already exists on the server. Choose another name, "
                                     "or set this workstation to that database.")
                          .arg(name),
                      DbFailure::Duplicate);
    // In its own letter case, as the workstations will connect to it.
    ServerAdmin::run(server, QStringLiteral("CREATE DATABASE %1").arg(ServerAdmin::quoted(name)));
}

// A database this run made, dropped again after a failure.
void drop(const ConnectionParams& server, const QString& name)
{
    try {
        ServerAdmin::run(server, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(ServerAdmin::quoted(name)));
    } catch (const DbError&) {
        // Left behind; the message shown says what failed.
    }
}

} // namespace

DatabaseSetup::DatabaseSetup(DataModule& dm, Prompter& prompter, QString folder)
    : dm_(dm), prompter_(prompter), folder_(std::move(folder))
{
}

bool DatabaseSetup::edit()
{
    if (!prompter_.confirm(QStringLiteral("Are you sure to edit the Database Setup")))
        return false;
    if (!StartFiles::checkWorkstation(folder_, prompter_))
        return false;
    Connections::openWorkstation(dm_, folder_);
    return true;
}

bool DatabaseSetup::loaded() const
{
    return dm_.CompanyLoc.isActive() && !dm_.CompanyLoc.isEmpty();
}

void DatabaseSetup::chooseType(int type)
{
    if (loaded())
        Setup::setChoice(dm_.CompanyLoc, QStringLiteral("databasetype"), type);
}

bool DatabaseSetup::save()
{
    if (!prompter_.confirm(QStringLiteral("Are you sure to Save Changes")))
        return false;
    return RuleUtil::editing(dm_.CompanyLoc) && dm_.CompanyLoc.post();
}

bool DatabaseSetup::repair()
{
    const QString path = QDir(folder_).filePath(QString::fromLatin1(Connections::BusinessFile));
    const StartFiles::FileState state = StartFiles::inspect(path);
    if (state != StartFiles::FileState::Usable) {
        prompter_.error(StartFiles::refusal(state, path));
        return false;
    }
    Connection business(uniqueName("sv_repair_"));
    try {
        business.open(ConnectionParams::sqlite(path));
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return false;
    }
    return DatabaseTools::repair(business, prompter_);
}

QString DatabaseSetup::creationFailure(const DbError& error)
{
    const char* mangled = typeid(error).name();
    int status = 0;
    const std::unique_ptr<char, void (*)(void*)> plain(abi::__cxa_demangle(mangled, nullptr, nullptr, &status), std::free);
    const QString className = QString::fromLatin1(status == 0 && plain ? plain.get() : mangled);
    return className + QStringLiteral(" error raised, with message : ") + error.message();
}

bool DatabaseSetup::createServerDatabase(const QDate& today, const Progress& progress)
{
    if (!prompter_.confirm(QStringLiteral("Are you to Creat Database on SQL Server")))
        return false;
    Dataset& row = dm_.CompanyLoc;
    const QString name = text(row, "database").trimmed();
    const ConnectionParams server =
        ConnectionParams::postgres(text(row, "server"), name, text(row, "sqlusername"), text(row, "password"));

    // The business database: made, then filled from the backup or the schema.
    try {
        if (name.isEmpty())
            throw DbError(QStringLiteral("No database name is set: press \"Edit\", type the name of the new database "
                                         "under \"Database \" and try again."),
                          DbFailure::Missing);
        create(server, name);
    } catch (const DbError& e) {
        prompter_.error(creationFailure(e));
        return false;
    }
    // From here on the database is this run's own: a failure drops it again,
    // so that the next attempt finds the name free.
    Connection business(uniqueName("sv_newbusiness_"));
    try {
        business.open(server);
        const QString backup = QDir(folder_).filePath(QString::fromLatin1(BusinessBackupFile));
        if (QFileInfo(backup).isFile())
            DatabaseBackup::restoreFrom(business, backup, part(progress, 0, 70));
        else
            DatabaseCreation::createBusinessDatabase(business);
    } catch (const DbError& e) {
        business.close();
        drop(server, name);
        prompter_.error(creationFailure(e));
        return false;
    }
    if (progress)
        progress(70);

    // The first year, and only then the workstation switched to the new
    // database: it never opens a database without its year.
    const bool wasEditing = RuleUtil::editing(row);
    const QVariant oldType = RuleUtil::currentValue(row, QStringLiteral("databasetype"));
    const QVariant oldName = RuleUtil::currentValue(row, QStringLiteral("database"));
    const QString yearName = name + QString::number(today.year());
    bool yearMade = false;
    try {
        FinancialYears::startFirstYear(business, today.year(), part(progress, 70, 95));
        yearMade = true;
        business.close();
        Setup::setChoice(row, QStringLiteral("databasetype"), 1);
        Setup::setChoice(row, QStringLiteral("database"), name);
        if (!row.post())
            throw DbError(QStringLiteral("The workstation's settings could not be stored."));
    } catch (const DbError& e) {
        business.close();
        // The row as it was: its stored values, and what was typed unsaved.
        if (!wasEditing && RuleUtil::editing(row)) {
            row.cancel();
        } else if (RuleUtil::editing(row)) {
            Setup::setChoice(row, QStringLiteral("databasetype"), oldType);
            Setup::setChoice(row, QStringLiteral("database"), oldName);
        }
        if (yearMade)
            drop(server, yearName);
        drop(server, name);
        prompter_.error(e.message());
        return false;
    }
    if (progress)
        progress(100);
    prompter_.info(QStringLiteral("Database has been created"));
    return true;
}
