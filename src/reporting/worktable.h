#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <functional>

class Connection;
class Dataset;
enum class FieldType;

// A work table that a report empties and refills before it prints, in one
// transaction per run, so a failure part-way leaves the last run's rows.
//
// The workstation's own tables ("Company.db") are emptied whole. The ones in
// the business database are shared by every workstation; there each run
// writes its rows under a run key of its own (`RunId`), removes only its own
// earlier rows (and rows that runs which never finished left a day ago), and
// reads back only its own rows, so two workstations running one report at
// once never see each other's rows.
class WorkTable {
public:
    WorkTable(Connection& connection, QString table);

    using Append = std::function<void(const QVariantMap& row)>;
    using Fill = std::function<void(const Append& append)>;
    // Empties this run's rows and has `fill` append the new ones. A DbError
    // from the database rolls the whole run back.
    void refill(const Fill& fill);

    // The same with every row's values in the order of `columns` (a null
    // value leaves its column empty): one statement text for all the rows,
    // so a long report does not build and look up its insert per row.
    using AppendValues = std::function<void(const QVariantList& values)>;
    using FillValues = std::function<void(const AppendValues& append)>;
    void refill(const QStringList& columns, const FillValues& fill);

    // The same with the rows of one SELECT, written by one statement: the
    // SELECT gives the values of `columns` in their order, `params` its "?".
    void refillSelect(const QStringList& columns, const QString& select, const QVariantList& params = {});

    // Points a dataset at this run's rows (its filter; table set, not opened).
    void select(Dataset& ds) const;

    bool shared() const { return shared_; }
    qint64 runId() const { return runId_; }

private:
    Connection& conn_;
    QString table_;
    bool shared_ = false;
    qint64 runId_ = 0;

    // Empties this run's rows, has `fill` write the new ones under the run
    // key it is given, and commits.
    void run(const std::function<void(qint64 run)>& fill);
    // The insert of `rows` rows with these columns, and the columns' types.
    QString insertText(const QStringList& columns, QList<FieldType>& types, int rows) const;
};
