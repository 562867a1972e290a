/*
 * Builds the filter text and the groupings that line reports put in their descriptions.
 */
#include "linereports.h"

#include "latin1.h"

QString allOf(const QStringList& filters)
{
    // QString treats null and empty as equal, so both go; with nothing left the result is empty.
    QStringList kept = filters;
    kept.removeAll(QString());
    return kept.join(s(" and "));
}

ReportGrouping categoryTotals()
{
    return {.field = s("Main_Catagory_id"),
            .heading = rpt::value(s("Main_Catagory_Name")),
            .footing = [](const RenderContext& ctx) {
                return QVariant(s("Total for ") + ctx.field(s("Main_Catagory_Name")).toString());
            }};
}

ReportGrouping groupedBy(const QString& field, const QString& heading)
{
    return {.field = field, .heading = rpt::value(heading)};
}
