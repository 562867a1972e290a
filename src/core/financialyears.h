#pragma once

#include "connection.h"

#include <QDate>
#include <QString>
#include <functional>
#include <memory>

class Catalog;
class DataModule;
class Prompter;

// The financial years (`Finnecialyear`) and each year's accounts database:
// an SQLite file in the working folder made from the template
// "AccountsData.db" (the first year) or from the previous year's file, or a
// database on the PostgreSQL server made empty or from the previous year's.
// A year database is never the business database: creating a year writes
// nothing into the business books but the year rows, and clears the
// journal and vouchers of the new year's database only.
class FinancialYears {
public:
    static constexpr const char* TemplateFile = "AccountsData.db";

    // The tables a year's accounts database holds.
    static const Catalog& yearCatalog();

    // Progress of the creation, 0 to 100.
    using Progress = std::function<void(int percent)>;

    // The first year of a business database the set-up program has just
    // made on the server: the year's accounts database, named by the
    // business database and the year, and the year's row (the row of that
    // year the database starts with, else a new one), written only once the
    // accounts database exists; it is dropped again when the row cannot be
    // written. Throws DbError.
    static void startFirstYear(Connection& business, int year, const Progress& progress = {});

    FinancialYears(DataModule& dm, Prompter& prompter, QString folder);
    ~FinancialYears();
    FinancialYears(const FinancialYears&) = delete;
    FinancialYears& operator=(const FinancialYears&) = delete;

    // On showing: the years read again, the latest one current.
    void open();
    // Closing: a year row being typed is stored.
    void storePending();

    // "Creat New Financila Year": the year `today` falls in when there is
    // none yet, else the year after the last. The year database is made
    // first; the new row and the closing of the last year are then written
    // in one transaction, so a failure leaves the years as they were (and
    // no year database behind). A next year ends the program through
    // `endProgram`. An existing year database is never replaced, and the year
    // after the last one the screen shows is the only one made: when another
    // workstation has made it meanwhile, nothing is. Returns true when created.
    bool create(const QDate& today, const Progress& progress, const std::function<void()>& endProgram);

    // "Select": the accounting datasets read again for the current year;
    // returns the main window's year label, "Finencial Year:" + year.
    QString select(const Progress& progress);

    // "Connect to P Year": the previous year's database of the current
    // year row (`P_Yar`) on the connection `DatabasePYear`.
    bool connectPreviousYear();
    Connection& previousYear() { return *previousYear_; }

    // "Retrive Balance": the opening debit and credit of the posting
    // accounts from the previous year's ledger, in one transaction.
    bool retrieveBalances();

private:
    DataModule& dm_;
    Prompter& prompter_;
    QString folder_;
    std::unique_ptr<Connection> previousYear_;

    bool local() const;
    bool server() const;
    // Whether the last year, `lastId`, was made after the screen read the
    // years (said so, the years read again).
    bool madeElsewhere(const QVariant& lastId);
};
