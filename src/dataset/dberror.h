#pragma once

#include <QString>
#include <stdexcept>

// What kind of database failure a DbError reports, so that callers can react
// (retry a conflict, reconnect after a lost connection) without reading text.
enum class DbFailure {
    General,         // the program's own checks, or a fault nobody can mend by retrying
    ConnectionLost,  // the server or the file cannot be reached
    Conflict,        // deadlock or serialisation failure with another workstation
    Busy,            // locked or timed out while others work
    Duplicate,       // a value that must be unique is already used
    Missing,         // a required value is empty
    TooLong,         // a text wider than its column
    OutOfRange,      // a number the column cannot hold
    BadText,         // a character that cannot be stored (NUL, broken encoding)
    DiskFull,
    ReadOnly,        // no right to write the file or the tables
    Damaged,         // the database file is corrupt or not a database
    FileError,       // a database file could not be read or written (an I/O error)
    FileMoved,       // a database file was removed or moved while open
};

// Raised by the dataset layer for every database or dataset failure; the text
// is meant for the user and is shown as it is. Failures reported by the
// database itself are translated into words first (dbfailure.h); the
// driver's own text goes to the error log, never into the message.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message, DbFailure kind = DbFailure::General)
        : std::runtime_error(message.toStdString()), message_(message), kind_(kind) {}
    const QString& message() const { return message_; }
    DbFailure kind() const { return kind_; }

private:
    QString message_;
    DbFailure kind_;
};

// A filter text that cannot be understood.
class FilterError : public DbError {
public:
    using DbError::DbError;
};

// Thrown by an event handler to abandon the current operation silently
// (a store that a rule discards, for instance). The dataset catches it.
class AbortOperation : public std::exception {
public:
    const char* what() const noexcept override { return "operation abandoned"; }
};
