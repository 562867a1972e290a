#pragma once

#include <QString>
#include <QVariantMap>
#include <functional>

class Connection;
class Dataset;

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

    // Points a dataset at this run's rows (its filter; table set, not opened).
    void select(Dataset& ds) const;

    bool shared() const { return shared_; }
    qint64 runId() const { return runId_; }

private:
    Connection& conn_;
    QString table_;
    bool shared_ = false;
    qint64 runId_ = 0;
};
