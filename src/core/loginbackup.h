#pragma once

#include <QDate>
#include <QString>

class Connection;

// The copy of the embedded business database taken at each login on a
// workstation set to back up: "Backup/Varedizov2.db" (the latest) and
// "Backup/Backup-<day>.db" (one per day of the month, replaced a month
// later), in the folder. A server database is backed up by its own tools.
namespace LoginBackup {

// Returns false when nothing was copied; the login goes on regardless.
bool copyAtLogin(Connection& business, const QString& folder, const QDate& today = QDate::currentDate());

} // namespace LoginBackup
