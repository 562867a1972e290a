#pragma once

#include "connection.h"
#include "databasecreation.h"

#include <QString>

class DataModule;
class Dataset;
class Prompter;

// The workstation's settings row decides which business database the data
// module works on.
namespace Connections {

inline constexpr const char* WorkstationFile = "Company.db";
inline constexpr const char* BusinessFile = "Varedizov2.db";

// Connects CompanyADO to "Company.db" in the folder (creating it with a new
// workstation's row when missing) and opens CompanyLoc.
void openWorkstation(DataModule& dm, const QString& folder);

// Where the business database is, from the current CompanyLoc row:
// databasetype 1 a PostgreSQL server, 2 an ODBC data source, anything else
// the SQLite file "Varedizov2.db" in the folder.
ConnectionParams businessParams(Dataset& companyLoc, const QString& folder);

// Connects VaredizovADO; a new SQLite file is created empty from the schema,
// an older one upgraded (each step reported to `progress`). On failure shows
// "Connot Connect to Server Please Check Nerwork Connections" (an upgrade
// that failed on a reachable server names its step instead) and returns
// false: the program then ends.
bool openBusiness(DataModule& dm, const QString& folder, Prompter& prompter,
                  const DatabaseCreation::UpgradeProgress& progress = {});

inline constexpr const char* SerialWorkbookFile = "SerialIMEI.xls";

// Connects DBSerial to the first sheet of "SerialIMEI.xls" in the folder and
// opens `SerialIMEI` over it (columns by their header texts, e.g. `Serial`).
// Throws DbError naming the file when it cannot be read.
void openSerialWorkbook(DataModule& dm, const QString& folder);
void closeSerialWorkbook(DataModule& dm);

// The `Serial` column of "SerialIMEI.xls" in the folder, trimmed, up to the
// first empty cell; the workbook is closed again before returning.
QStringList serialWorkbookNumbers(DataModule& dm, const QString& folder);

} // namespace Connections
