/*
 * Joins the stock lists to the report window base: each menu owns its cursors, turns a request
 * into arguments for StockLists or ItemMovement and hands back a report over those cursors. The
 * menus differ in when they read. The reorder list runs again for each report, the fast-moving
 * list runs only if its cursor is still closed, and the movement card rebuilds its work table
 * every time.
 */
#include "stockreportmenus.h"

#include "latin1.h"
#include "filter.h"
#include "itemmovement.h"
#include "stocklists.h"

namespace {

QString companyOf(Connection& business)
{
    return ReportHeading::read(business).company;
}

} // namespace

// ------------------------------------------------------------ reorder list

ReorderList::ReorderList(Connection& business)
    : ReportMenu(business), categories_(&business, s("LesQtyCategories")), items_(&business, s("LesQtyItems"))
{
    categories_.setTableName(s("Main_Catagory"));
    categories_.setOrder(s("Name_Arabic"));
}

void ReorderList::findCategories(const QString& typed)
{
    categories_.setFilter(typed.isEmpty() ? QString() : FilterText::contains(s("Name_Arabic"), typed));
    categories_.setFiltered(!typed.isEmpty());
    if (categories_.isActive())
        categories_.refresh();
    else
        categories_.open();
}

// Kind 1 with a closed or empty category list counts as no category, so the list then covers all
// of them and no field is read from a missing row.
bool ReorderList::byCategory(const ReportRequest& request) const
{
    return request.kind == 1 && categories_.isActive() && !categories_.isEmpty();
}

void ReorderList::select(const ReportRequest& request)
{
    // Opened before byCategory() is asked, since that answers false for a closed list and the
    // chosen category would be ignored.
    if (!categories_.isActive())
        categories_.open();
    StockLists::selectReorder(items_, byCategory(request)
                                          ? std::optional<qint64>(categories_.field(s("Main_Catagory_Id")).asInteger())
                                          : std::nullopt);
}

ReportDescription ReorderList::describe(const ReportRequest&)
{
    return {.title = s("Less Qtuantity "), .sheet = s("LesQty"), .fileName = s("StockLesQTY")};
}

Report ReorderList::report(const ReportRequest& request)
{
    select(request);
    // Read after select(), which may have just opened the categories; the name comes from the same
    // current row as the id used in the filter.
    const QString category = byCategory(request) ? categories_.field(s("Name_Arabic")).asString() : QString();
    return StockLists::reorderReport(items_, companyOf(connection()), category);
}

bool ReorderList::exportSheet(const ReportRequest& request, const QString& path)
{
    // Rows already on show are exported as they are, so a different request takes effect only
    // after select() has run for it.
    if (!items_.isActive())
        select(request);
    saveXlsx(StockLists::reorderReport(items_, companyOf(connection()), QString()), path);
    return true;
}

// ------------------------------------------------------------ fast-moving items

FastMovingList::FastMovingList(Connection& business) : ReportMenu(business), sold_(&business, s("FastMoving")) {}

void FastMovingList::select(const ReportRequest& request)
{
    // The request's kind is used directly as the rank: 0 orders, 1 quantity, 2 profit.
    StockLists::selectFastMoving(sold_, request.period.from, request.period.to, StockLists::Rank(request.kind),
                                 barcodeLike_);
}

ReportDescription FastMovingList::describe(const ReportRequest&)
{
    return {.title = s("Fast moving Items")};
}

Report FastMovingList::report(const ReportRequest& request)
{
    // A cursor already open is printed unchanged, even if the request's period or kind has changed
    // since it was run.
    if (!sold_.isActive())
        select(request);
    return StockLists::fastMovingReport(sold_, companyOf(connection()));
}

// ------------------------------------------------------------ item movement

ItemFlowCard::ItemFlowCard(Connection& business, Connection& workstation)
    : ReportMenu(business), workstation_(workstation), flow_(&workstation, s("ItemsFlowCard"))
{
    flow_.setTableName(s("Catagory_Flow"));
}

void ItemFlowCard::setItem(const QString& barcode, const QString& name)
{
    barcode_ = barcode.trimmed();
    name_ = name;
}

ReportDescription ItemFlowCard::describe(const ReportRequest&)
{
    return {.title = s("Item Flow")};
}

Report ItemFlowCard::report(const ReportRequest& request)
{
    const QDate from = request.period.from, to = request.period.to;
    const bool grouping = request.option(0);
    // The rebuild comes first because the period's rows and the amount brought forward are both
    // taken from the workstation's side afterwards, for the same trimmed barcode.
    ItemMovement::rebuild(connection(), workstation_, barcode_, request.progress);
    ItemMovement::selectPeriod(flow_, barcode_, from, to, grouping);
    return ItemMovement::card(flow_, connection(),
                              {companyOf(connection()), barcode_, name_, from, to,
                               ItemMovement::broughtForward(workstation_, barcode_, from), grouping});
}
