#pragma once

#include <QString>
#include <stdexcept>

// Raised by the dataset layer for every database or dataset failure; the text
// is meant for the user and is shown as it is.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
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
