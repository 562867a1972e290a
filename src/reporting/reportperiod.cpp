/*
 * Turns two days into filter text and printed dates; the filter is half-open, so a to-day of 5
 * March becomes "< 6 March" and keeps that evening's documents.
 */
#include "reportperiod.h"

#include "filter.h"
#include "format.h"

ReportPeriod ReportPeriod::today()
{
    const QDate d = QDate::currentDate();
    return {d, d};
}

QString ReportPeriod::filter(const QString& field) const
{
    return QStringLiteral("[%1] >= %2 and [%1] < %3")
        .arg(field, FilterText::date(from), FilterText::date(to.addDays(1)));
}

QString ReportPeriod::fromText() const
{
    return formatDate(from, QStringLiteral("dd/mm/yyyy"));
}

QString ReportPeriod::toText() const
{
    return formatDate(to, QStringLiteral("dd/mm/yyyy"));
}
