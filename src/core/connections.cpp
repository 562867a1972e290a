/*
 * Opens the workstation's settings database, then the business database its settings row points
 * to, and on request a workbook of serial numbers. The settings must be open on their row before
 * the business database can be chosen. Opening the business database reports failures to the user
 * and returns false, while the workstation and workbook functions let errors pass to the caller.
 * The workbook is copied into a table in memory and read through an ordinary dataset.
 */
#include "connections.h"

#include "databasecreation.h"
#include "datamodule.h"
#include "memorytable.h"
#include "prompter.h"
#include "opendocuments.h"
#include "schema.h"
#include "startfiles.h"
#include "xlsreader.h"

#include <QDir>
#include <QFileInfo>

namespace Connections {

void openWorkstation(DataModule& dm, const QString& folder)
{
    // The dataset is closed before its connection changes, and opened again only once the schema
    // is in place.
    dm.CompanyLoc.close();
    dm.CompanyADO.open(ConnectionParams::sqlite(QDir(folder).filePath(QString::fromLatin1(WorkstationFile))));
    DatabaseCreation::createWorkstationDatabase(dm.CompanyADO);
    dm.CompanyLoc.open();
    // businessParams() reads the current row, so the cursor has to stand on it.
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

bool openBusiness(DataModule& dm, const QString& folder, Prompter& prompter, const DatabaseCreation::UpgradeProgress& progress)
{
    const ConnectionParams params = businessParams(dm.CompanyLoc, folder);
    const bool local = params.type == ConnectionParams::Type::Sqlite;
    // Checked before any dataset is closed, so a refusal here leaves the present connection as it
    // was.
    if (local && !StartFiles::checkLocalBusiness(params.database, prompter))
        return false;
    QList<Dataset*> datasets;
    for (const QString& name : dm.datasetNames())
        datasets.append(dm.dataset(name));
    // Has to come before closeDatasetsOf() below, while the datasets are still as the user left
    // them.
    OpenDocuments::remember(dm.VaredizovADO, datasets);
    try {
        dm.closeDatasetsOf(dm.VaredizovADO);
        dm.VaredizovADO.open(params);
        if (local) {
            // A new workstation starts on an empty database of its own.
            DatabaseCreation::createBusinessDatabase(dm.VaredizovADO, StarterContent::With, progress);
        } else {
            DatabaseCreation::upgradeBusinessDatabase(dm.VaredizovADO, progress);
        }
    } catch (const DatabaseCreation::SchemaTooNew& e) {
        dm.VaredizovADO.close();
        prompter.error(e.message());
        return false;
    } catch (const DatabaseCreation::UpgradeFailed& e) {
        // A server that answered all along refused a step of the upgrade:
        // the network is not what to check.
        dm.VaredizovADO.close();
        // A local file's own message is shown whatever the kind of failure; for a server, only a
        // lost connection gives the network text.
        prompter.error(local || e.kind() != DbFailure::ConnectionLost
                           ? e.message()
                           : QStringLiteral("Connot Connect to Server Please Check Nerwork Connections"));
        return false;
    } catch (const DbError& e) {
        // A local file has no network to check: say what is wrong with it.
        if (local)
            prompter.error(e.message());
        else
            prompter.error(QStringLiteral("Connot Connect to Server Please Check Nerwork Connections"));
        dm.VaredizovADO.close();
        return false;
    }
    return true;
}

void openSerialWorkbook(DataModule& dm, const QString& folder)
{
    // An earlier workbook is closed first, so this can be called again to read a changed file.
    closeSerialWorkbook(dm);
    XlsSheet sheet;
    QString error;
    if (!readFirstXlsSheet(QDir(folder).filePath(QString::fromLatin1(SerialWorkbookFile)), sheet, &error))
        throw DbError(error);

    // The sheet becomes a table of a private in-memory database, so the
    // dataset layer serves it like any other table.
    TableDef t;
    t.name = QStringLiteral("Sheet1$");
    for (const QString& h : sheet.headers) {
        ColumnDef c;
        // A blank header is named by its position: with two columns already taken, the third
        // becomes "F3".
        c.name = h.trimmed().isEmpty() ? QStringLiteral("F%1").arg(t.columns.size() + 1) : h.trimmed();
        // Column names must differ within the table, so a second "Serial" becomes "Serial_" and a
        // third "Serial__".
        while (t.column(c.name))
            c.name += QLatin1Char('_');
        c.type = FieldType::Text;
        t.columns << c;
    }
    QList<QVariantList> rows;
    for (const QVariantList& row : sheet.rows) {
        QVariantList values;
        // The headers set the width: a short row is filled with nulls and cells past the last
        // header are dropped. Other values become text, as the columns are.
        for (int i = 0; i < t.columns.size(); ++i)
            values << (row.value(i).isNull() ? QVariant() : QVariant(row.value(i).toString()));
        rows << values;
    }
    Connection& c = dm.DBSerial;
    openMemoryTable(c, t, rows);
    dm.SerialIMEI.setConnection(&c);
    dm.SerialIMEI.setTableName(t.name);
    // The table is a copy in memory, so an edit would not reach the workbook.
    dm.SerialIMEI.setReadOnly(true);
    dm.SerialIMEI.open();
}

void closeSerialWorkbook(DataModule& dm)
{
    // The dataset goes before the connection it reads from.
    dm.SerialIMEI.close();
    dm.DBSerial.close();
}

QStringList serialWorkbookNumbers(DataModule& dm, const QString& folder)
{
    openSerialWorkbook(dm, folder);
    // Closes the workbook on the normal return and also when reading a row throws.
    struct Closer {
        DataModule& dm;
        ~Closer() { closeSerialWorkbook(dm); }
    } closer{dm};
    Dataset& sheet = dm.SerialIMEI;
    QStringList numbers;
    for (sheet.first(); !sheet.eof(); sheet.next()) {
        // Without a "Serial" column the first number is already empty, so the result is an empty
        // list and not an error.
        Field* f = sheet.findField(QStringLiteral("Serial"));
        const QString number = f ? f->asString().trimmed() : QString();
        if (number.isEmpty())
            break;
        numbers << number;
    }
    return numbers;
}

} // namespace Connections
