#include "connections.h"

#include "databasecreation.h"
#include "datamodule.h"
#include "prompter.h"
#include "schema.h"

#include <QDir>
#include <QFileInfo>

namespace Connections {

void openWorkstation(DataModule& dm, const QString& folder)
{
    dm.CompanyLoc.close();
    dm.CompanyADO.open(ConnectionParams::sqlite(QDir(folder).filePath(QString::fromLatin1(WorkstationFile))));
    DatabaseCreation::createWorkstationDatabase(dm.CompanyADO);
    dm.CompanyLoc.open();
    dm.CompanyLoc.first();
}

ConnectionParams businessParams(Dataset& companyLoc, const QString& folder)
{
    switch (companyLoc.field(QStringLiteral("databasetype")).asInt()) {
    case 1:
        return ConnectionParams::postgres(companyLoc.field(QStringLiteral("server")).asString(),
                                          companyLoc.field(QStringLiteral("database")).asString(),
                                          companyLoc.field(QStringLiteral("sqlusername")).asString(),
                                          companyLoc.field(QStringLiteral("password")).asString());
    case 2:
        return ConnectionParams::odbc(companyLoc.field(QStringLiteral("database")).asString());
    default:
        return ConnectionParams::sqlite(QDir(folder).filePath(QString::fromLatin1(BusinessFile)));
    }
}

bool openBusiness(DataModule& dm, const QString& folder, Prompter& prompter)
{
    const ConnectionParams params = businessParams(dm.CompanyLoc, folder);
    try {
        dm.closeDatasetsOf(dm.VaredizovADO);
        dm.VaredizovADO.open(params);
        if (params.type == ConnectionParams::Type::Sqlite) {
            // A new workstation starts on an empty database of its own.
            DatabaseCreation::createBusinessDatabase(dm.VaredizovADO);
        } else {
            dm.VaredizovADO.catalog() = Schema::business();
        }
    } catch (const DbError&) {
        prompter.error(QStringLiteral("Connot Connect to Server Please Check Nerwork Connections"));
        return false;
    }
    return true;
}

} // namespace Connections
