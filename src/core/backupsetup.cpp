/*
 * Keeps the row of backup folders and starts the backup, the restore and the removal of data,
 * telling the user how each went. A folder change is posted at once and a pending edit is posted
 * before a backup or a removal, because the backup reads the folders from the database and not
 * from this dataset. A restore closes the datasets just before the database is replaced; they are
 * opened again only when it fails and the program goes on.
 */
#include "backupsetup.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>

using RuleUtil::editing;

QString BackupSetup::column(Destination d)
{
    switch (d) {
    case Destination::LocalDrive:
        return QStringLiteral("localdrive");
    case Destination::FlashDisk:
        // Must match the table's column, which the query in DatabaseBackup::destinations() spells
        // the same way.
        return QStringLiteral("flashdirve");
    case Destination::GoogleDrive:
        break;
    }
    return QStringLiteral("googledrive");
}

BackupSetup::BackupSetup(DataModule& dm, Prompter& prompter)
    : dm_(dm), prompter_(prompter), backup1_(std::make_unique<Dataset>(&dm.VaredizovADO, QStringLiteral("backup1")))
{
    backup1_->setTableName(QStringLiteral("BackupSetup"));
    backup1_->setOrder(QStringLiteral("id"));
}

BackupSetup::~BackupSetup() = default;

Dataset& BackupSetup::backup1()
{
    return *backup1_;
}

void BackupSetup::open()
{
    if (!backup1_->isActive())
        backup1_->open();
}

void BackupSetup::chooseFolder(Destination d, const QString& folder)
{
    open();
    if (backup1_->isEmpty()) {
        backup1_->insert();
        // The table's key is given, never counted: the screen uses one row.
        backup1_->field(QStringLiteral("id")).setValue(1);
    } else if (!editing(*backup1_)) {
        backup1_->edit();
    }
    // With a cancelled dialog on an empty table, the new row is still posted, holding the id
    // alone.
    if (!folder.isEmpty())
        backup1_->field(column(d)).setValue(folder);
    backup1_->post();
}

void BackupSetup::clearFolder(Destination d)
{
    open();
    if (backup1_->isEmpty())
        return;
    if (!editing(*backup1_))
        backup1_->edit();
    backup1_->field(column(d)).clear();
    backup1_->post();
}

void BackupSetup::storeIfEditing()
{
    if (backup1_->isActive() && editing(*backup1_))
        backup1_->post();
}

bool BackupSetup::backup(const DatabaseBackup::Progress& progress)
{
    open();
    storeIfEditing();
    Connection& business = dm_.VaredizovADO;
    // Taken once, so the names listed below match the files written even when the backup runs past
    // midnight.
    const QDate day = QDate::currentDate();
    if (!DatabaseBackup::backupToDestinations(business, prompter_, day, progress))
        return false;
    // An ODBC database is backed up outside the program.
    const ConnectionParams::Type type = business.params().type;
    if (type != ConnectionParams::Type::Sqlite && type != ConnectionParams::Type::Postgres)
        return true;
    QStringList written;
    // Reached only when no folder failed, so the list is rebuilt from the settings and not
    // collected during the backup.
    for (const QString& folder : DatabaseBackup::destinations(business))
        if (!folder.isEmpty() && QFileInfo(folder).isDir())
            written << QDir::toNativeSeparators(DatabaseBackup::backupFileName(business, folder, day));
    if (written.isEmpty()) {
        prompter_.info(QStringLiteral("No backup was taken: no backup folder is set. Choose a folder for the "
                                      "Local Drive, the Flash Disk or the Google Drive, then press Backup again."));
        return false;
    }
    prompter_.info(QStringLiteral("The backup was written to:\n%1").arg(written.join(QLatin1Char('\n'))));
    return true;
}

bool BackupSetup::restore(const QString& file, const DatabaseBackup::Progress& progress,
                          const std::function<void()>& endProgram)
{
    if (file.isEmpty())
        return false;
    // Stays false when the file is refused or the user says no; the datasets were then not closed
    // and need no reopening.
    bool closed = false;
    const bool restored = DatabaseBackup::restoreAsked(dm_.VaredizovADO, prompter_, file, progress, [&] {
        backup1_->close();
        dm_.closeDatasetsOf(dm_.VaredizovADO);
        closed = true;
    });
    if (restored) {
        prompter_.info(QStringLiteral("Please restart the applicaton"));
        if (endProgram)
            endProgram();
        return true;
    }
    if (closed) {
        // The database is as it was: the program goes on working on it.
        try {
            dm_.openAtLogin();
        } catch (const DbError& e) {
            prompter_.error(e.message());
        }
    }
    return false;
}

bool BackupSetup::removeData(const std::function<void()>& endProgram)
{
    // The removal first backs up into the stored folders, so a folder still being edited has to be
    // stored before it.
    storeIfEditing();
    if (!DatabaseBackup::removeAllDataAsked(dm_.VaredizovADO, prompter_))
        return false;
    prompter_.info(QStringLiteral("Application will be close, Please re-star the application"));
    if (endProgram)
        endProgram();
    return true;
}

void BackupSetup::formClose()
{
    storeIfEditing();
}
