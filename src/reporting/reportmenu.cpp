/*
 * Makes a menu's reports from the descriptions that describe() returns. report() and exportSheet()
 * both go through rows(), which finds or creates the dataset for a connection and table, closes
 * it, refills or filters it and opens it again. The layout then reads that open dataset, which
 * stays in the menu's map after the call.
 */
#include "reportmenu.h"

#include "connection.h"
#include "dataset.h"
#include "worktable.h"

ReportMenu::ReportMenu(Connection& connection) : conn_(connection) {}

ReportMenu::~ReportMenu() = default;

Dataset& ReportMenu::rows(const ReportDescription& d)
{
    // The key takes the resolved connection, so a description with a null connection and one
    // naming conn_ share a dataset.
    Connection& on = d.rows.connection ? *d.rows.connection : conn_;
    const auto key = std::make_pair(&on, d.rows.table);
    std::unique_ptr<Dataset>& ds = datasets_[key];
    if (!ds) {
        ds = std::make_unique<Dataset>(&on, d.rows.table);
        ds->setTableName(d.rows.table);
        ds->setReadOnly(true);
    }
    // Closed first: the refill must not be read half-way, and a dataset
    // over the last run's rows would show them after a failed one.
    ds->close();
    // With a fill, the description's own filter is not applied: select() sets the filter instead.
    if (d.rows.fill) {
        std::unique_ptr<WorkTable>& table = workTables_[key];
        if (!table)
            table = std::make_unique<WorkTable>(on, d.rows.table);
        table->refill(d.rows.fill);
        table->select(*ds);
    } else {
        ds->setFilter(d.rows.filter);
        ds->setFiltered(!d.rows.filter.isEmpty());
    }
    ds->setOrder(d.rows.order);
    ds->open();
    return *ds;
}

Report ReportMenu::report(const ReportRequest& request)
{
    const ReportDescription d = describe(request);
    return describedReport(d, rows(d), ReportHeading::read(conn_), request.period);
}

bool ReportMenu::exportSheet(const ReportRequest& request, const QString& path)
{
    const ReportDescription d = describe(request);
    // Tested before rows(), so a kind without a sheet does not refill its work table.
    if (d.sheet.isEmpty())
        return false;
    saveSheet(describedSheet(d, rows(d), ReportHeading::read(conn_), request.period, d.sheet), path);
    return true;
}
