#pragma once

#include <QString>
#include <functional>

class DataModule;
class DbError;
class Prompter;
class QDate;

// What the set-up program Provisa does besides its window: it edits this
// workstation's connection settings (the row of "Company.db" that Storvane's
// login reads), repairs the embedded business database, and makes the
// business database on the PostgreSQL server with its first financial year.
class DatabaseSetup {
public:
    // A server backup (pg_dump) of a business database in the program's
    // folder: a new server database starts from it. Without it the new
    // database is made from the schema with a new shop's starting rows.
    static constexpr const char* BusinessBackupFile = "Velmoradatabase.bak";

    // Percent done, 0 to 100.
    using Progress = std::function<void(int percent)>;

    DatabaseSetup(DataModule& dm, Prompter& prompter, QString folder);

    // "Edit": after "Are you sure to edit the Database Setup", the
    // workstation row is loaded (a missing workstation file is made only when
    // the user agrees). Returns whether it was loaded.
    bool edit();
    bool loaded() const;

    // A button of "Database Type": 0 the embedded file, 1 the server, 2 ODBC.
    // Nothing happens before "Edit".
    void chooseType(int type);

    // "Save": after "Are you sure to Save Changes", the row is stored when it
    // was changed. Returns whether something was stored.
    bool save();

    // "Repair Database": the embedded business database "Varedizov2.db" of
    // the folder checked and rebuilt; damaged indexes are rebuilt, a file
    // SQLite cannot mend is reported and left as it is.
    bool repair();

    // "Creat Database on SQL Server": the database named on the row made on
    // its server (from the backup file when there is one), its first
    // financial year with the year's accounts database, and only then the
    // workstation switched to it. Any failure leaves the server and the
    // settings as they were. Returns whether the database was made.
    bool createServerDatabase(const QDate& today, const Progress& progress = {});

    // The message of a database that could not be made: the error's class,
    // " error raised, with message : " and its text.
    static QString creationFailure(const DbError& error);

private:
    DataModule& dm_;
    Prompter& prompter_;
    QString folder_;
};
