#pragma once

#include "connection.h"

#include <QList>
#include <QMap>
#include <QString>

class Prompter;

// The maintenance tools of the business database on the settings screen.
namespace DatabaseTools {

// A document kind whose numbers are its table's automatic key.
struct DocumentCounter {
    QString caption;  // the box's label
    QString box;      // the box's name
    QString table;
    QString key;
};

// The six counters in the order of the settings screen's boxes.
const QList<DocumentCounter>& documentCounters();

// "Reset All Ref No.": `typed` holds each box's text by box name; an empty
// box leaves its counter. Every text must be a whole number above the
// highest number its table holds, or nothing is changed. The next new
// document of each kind takes the number typed, on every database.
// Returns true when numbers were set.
bool setNextNumbers(Connection& business, Prompter& prompter, const QMap<QString, QString>& typed);

// "Refrencess Reset": the highest number of each table by box name; on a
// server each counter is also set to continue after it.
QMap<QString, qint64> continueAfterHighest(Connection& business);

// "Repair Database": checks the SQLite file's integrity and, when it is
// whole, rebuilds it compactly. Damaged indexes are rebuilt from their
// tables; a file whose tables are damaged is reported and left as it was.
bool repair(Connection& business, Prompter& prompter);

// ":::": makes a new, empty business database named `server.database` on
// the PostgreSQL server, through a connection of its own, so the business
// connection stays where it is whatever happens. Returns true when made.
bool createServerDatabase(const ConnectionParams& server, Prompter& prompter);

} // namespace DatabaseTools
