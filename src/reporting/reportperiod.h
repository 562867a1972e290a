#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

// The From and To days of a report menu. Both days count whole, whatever
// time of day a document carries, and the days compare as dates, so the
// rows do not depend on the workstation's date format.
struct ReportPeriod {
    QDate from;
    QDate to;

    // Both days today, as the menus open.
    static ReportPeriod today();

    // A filter on a date column: from the start of the first day to the end
    // of the last. A from-day after the to-day selects nothing.
    QString filter(const QString& field) const;

    // The same bounds for statements of our own: field >= start() and field < end().
    QDateTime start() const { return from.startOfDay(); }
    QDateTime end() const { return to.addDays(1).startOfDay(); }

    // The days as the layouts print them.
    QString fromText() const;
    QString toText() const;
};
