#pragma once

#include "databasebackup.h"

#include <QString>
#include <functional>

class DataModule;
class Dataset;
class Prompter;

// The backup screen: its three destination folders (`BackupSetup`'s first
// row, through the screen's own dataset `backup1`), the backup into them,
// the restore and "Remove All Data".
class BackupSetup {
public:
    // The destinations in the order backed up, as the columns name them.
    enum class Destination { LocalDrive, FlashDisk, GoogleDrive };
    static QString column(Destination d);

    BackupSetup(DataModule& dm, Prompter& prompter);
    ~BackupSetup();
    BackupSetup(const BackupSetup&) = delete;
    BackupSetup& operator=(const BackupSetup&) = delete;

    Dataset& backup1();
    void open();

    // A folder picked for the destination (empty: the dialog was cancelled,
    // the column stays); the row is stored either way, created when missing.
    void chooseFolder(Destination d, const QString& folder);
    // The "." beside a destination.
    void clearFolder(Destination d);

    // "Backup": into every destination set; each failure shown by folder,
    // and once done, the files written (or that no folder is set).
    bool backup(const DatabaseBackup::Progress& progress = {});

    // "Restore" once a file is chosen: asks, closes the program's cursors on
    // the database, restores; on success says so and ends the program
    // through `endProgram`, on failure shows why, reads the database again
    // and keeps running. Returns true when restored.
    bool restore(const QString& file, const DatabaseBackup::Progress& progress, const std::function<void()>& endProgram);

    // "Remove All Data": asked twice, after a backup into every destination;
    // on success says so and ends the program. Returns true when removed.
    bool removeData(const std::function<void()>& endProgram);

    // Closing the screen stores a row being edited.
    void formClose();

private:
    DataModule& dm_;
    Prompter& prompter_;
    std::unique_ptr<Dataset> backup1_;

    void storeIfEditing();
};
