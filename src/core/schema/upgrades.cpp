#include "databasecreation.h"

#include "connection.h"

// Data changes that a new schema version needs beyond its new tables,
// columns and indexes (which the upgrade adds by itself from the schema
// files). Each runs once, inside the upgrade's transaction, when a database
// passes from version - 1 to version. Version 1 is the first recorded one.
namespace DatabaseCreation {

void runUpgradeStep(Connection& connection, int version)
{
    Q_UNUSED(connection);
    switch (version) {
    default: break;
    }
}

} // namespace DatabaseCreation
