/*
 * Collects one item's stock movements from five kinds of document in the business database, copies
 * them into the workstation table Catagory_Flow, and lays out a printed card with a running
 * balance. The table links the steps: rebuild fills it, then broughtForward sums the rows before
 * the period and selectPeriod points a dataset at the rows within it. The card takes that dataset
 * and the balance through its heading, so rebuild has to run first whenever the item changes or
 * its documents do. Barcodes are trimmed before each lookup, so surrounding spaces do not matter.
 */
#include "itemmovement.h"

#include "connection.h"
#include "dataset.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "listreport.h"
#include "ruleutil.h"

#include <QDateTime>

namespace {

// One kind of document that moves stock, read as rows of: date, quantity,
// document number, store, item code, barcode, name of the other party.
struct Source {
    // Has one %1, which rebuild replaces with the barcode condition. The seven columns must keep
    // the order given above, because rebuild picks them by position.
    const char* sql;
    // Starts the Description text and is followed by the seventh column. The opening stock query
    // has no other party and repeats its document number there, so document 12 reads "Enventory #
    // 12".
    const char* prefix;
    // True puts the quantity under In, false under Out. The other column gets 0 rather than null.
    bool in;
};

// Only saved documents count; a flag never written counts as not saved.
const Source sources[] = {
    {"SELECT h.{Date}, l.{Qty}, h.{Enverntoryid}, l.{StoreId}, l.{Sub_Catatory_id}, l.{barcode}, h.{Enverntoryid} "
     "FROM {Enventorydetails} l JOIN {Enventorymain} h ON h.{Enverntoryid} = l.{Enventorymain} "
     "WHERE COALESCE(h.{save}, 0) <> 0 AND %1 ORDER BY h.{Enverntoryid}, l.{lineno}",
     "Enventory # ", true},
    {"SELECT l.{date}, l.{Qty}, l.{Sales_Main_Id}, l.{sotreid}, l.{Sub_Catagory_id}, l.{barcode}, l.{Costumer_Name} "
     "FROM {Sales_Detial} l JOIN {Sales_Main} h ON h.{Sales_Main_Id} = l.{Sales_Main_Id} "
     "WHERE COALESCE(h.{Save1}, 0) <> 0 AND %1 ORDER BY l.{Sales_id}",
     "Sales: ", false},
    {"SELECT l.{date}, l.{Qty}, l.{Purchase_Main_ID}, l.{storeId}, l.{Sub_Catagory_id}, l.{barcode}, l.{Suplier_Name} "
     "FROM {Purchase_Detial} l JOIN {Purchase_Main} h ON h.{Purchase_Main_Id} = l.{Purchase_Main_ID} "
     "WHERE COALESCE(h.{Save1}, 0) <> 0 AND %1 ORDER BY l.{Lineno}",
     "Purchase: ", true},
    {"SELECT h.{Date}, l.{Qty}, h.{Sales_Main_Return_ID}, l.{StoreId}, l.{Sub_Catagory_id}, l.{barcode}, "
     "h.{Costumer_Name} FROM {Sales_Detial_Return} l "
     "JOIN {Sales_Main_Return} h ON h.{Sales_Main_Return_ID} = l.{Sales_Main_Return_Id} "
     "WHERE COALESCE(h.{Save1}, 0) <> 0 AND %1 ORDER BY l.{Sales_Return_id}",
     "S-Return: ", true},
    {"SELECT h.{Date}, l.{Qty}, h.{Purchase_Main_Return_Id}, l.{StoreId}, l.{Sub_Catagory_id}, l.{barcode}, "
     "h.{Suplier_Name} FROM {Purchase_Detial_Return} l "
     "JOIN {Purchase_Main_Return} h ON h.{Purchase_Main_Return_Id} = l.{Purchase_Main_Return_ID} "
     "WHERE COALESCE(h.{Save1}, 0) <> 0 AND %1 ORDER BY l.{Lineno}",
     "P-Return: ", false},
};

} // namespace

namespace ItemMovement {

QString itemName(Connection& business, const QString& barcode)
{
    // A blank barcode ends here without a query. The caller gets the same empty result for a blank
    // barcode, an unknown one and an item whose name is empty.
    if (barcode.trimmed().isEmpty())
        return {};
    const auto item = RuleUtil::itemByBarcode(business, barcode.trimmed(), {s("Arabic_Name")});
    return item ? item->at(0).toString() : QString();
}

// Works in two phases: all five sources are read into memory first, and only then is the work
// table emptied and refilled. A failed read therefore leaves the earlier contents in place.
int rebuild(Connection& business, Connection& workstation, const QString& barcode, const BatchProgress& progress)
{
    // Built once with the business database's dialect and shared by the five queries, each of
    // which names its detail table l. The barcode itself is bound to the ? and never becomes part
    // of the SQL.
    const QString sameItem = business.dialect().compareTextCaseInsensitive(s("l.") + business.quote(s("barcode")),
                                                                           s("="), s("?"));
    QList<QVariantList> rows;
    for (const Source& src : sources) {
        const auto lines = RuleUtil::allRows(business, QString::fromLatin1(src.sql).arg(sameItem), {barcode.trimmed()}, 7);
        for (const QVariantList& l : lines) {
            const double qty = RuleUtil::num(l[1]);
            // The values follow the column order of the INSERT below. A sale of 3 to Ali gives In
            // 0, Out 3 and the description "Sales: Ali". The date is converted for the
            // workstation's dialect, as in broughtForward, so that the two compare correctly.
            rows.push_back({workstation.dialect().toDatabase(FieldType::DateTime, l[0]),
                            src.in ? QVariant(qty) : QVariant(0.0), src.in ? QVariant(0.0) : QVariant(qty),
                            QString::fromLatin1(src.prefix) + l[6].toString(), l[2], l[3], l[4], l[5]});
        }
    }
    Transaction tx = workstation.transaction();
    RuleUtil::write(workstation, s("DELETE FROM {Catagory_Flow}"));
    int done = 0;
    for (const QVariantList& r : rows) {
        RuleUtil::write(workstation,
                        s("INSERT INTO {Catagory_Flow} ({Date1}, {In}, {Out}, {Description}, {refno}, {Branch_id}, "
                          "{Catagory_id}, {barcode}) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                        r);
        // Runs inside the open transaction, once per inserted row, counting from 1 to the total.
        // An item without movements never calls it.
        if (progress)
            progress(++done, int(rows.size()));
    }
    tx.commit();
    return int(rows.size());
}

// Reads only what the last rebuild stored, so a different barcode finds no rows and gives 0. With
// 10 in and 4 out before the period, the result is 6.
double broughtForward(Connection& workstation, const QString& barcode, const QDate& from)
{
    const Dialect& d = workstation.dialect();
    // SUM over no rows is null, hence the COALESCE. The strict < at the start of the day leaves a
    // row dated exactly then to selectPeriod, which begins with >=, so no row counts twice.
    const auto row = RuleUtil::firstRow(
        workstation,
        s("SELECT COALESCE(SUM({In}), 0) - COALESCE(SUM({Out}), 0) FROM {Catagory_Flow} WHERE %1 AND {Date1} < ?")
            .arg(d.compareTextCaseInsensitive(workstation.quote(s("barcode")), s("="), s("?"))),
        {barcode.trimmed(), d.toDatabase(FieldType::DateTime, from.startOfDay())}, 1);
    return row ? RuleUtil::num(row->at(0)) : 0.0;
}

void selectPeriod(Dataset& flow, const QString& barcode, const QDate& from, const QDate& to, bool grouping)
{
    // Store must come first when grouping, so that each store's rows stand together under one
    // heading. The card's heading needs the same grouping choice. ID settles the order of rows
    // with equal dates.
    flow.setOrder(grouping ? s("Branch_id;Date1;ID") : s("Date1;ID"));
    // The upper bound is the day after the last one, exclusive: a period ending 31 March tests for
    // dates before 1 April, which keeps a sale made at 18:00 on the 31st. Filling all three places
    // in one arg call keeps a barcode containing "%2" from being taken for a place marker.
    flow.setFilter(s("barcode = %1 and Date1 >= %2 and Date1 < %3")
                       .arg(FilterText::quoted(barcode.trimmed()), FilterText::date(from),
                            FilterText::date(to.addDays(1))));
    flow.setFiltered(true);
    if (flow.isActive())
        flow.refresh();
    else
        flow.open();
}

// The report keeps a pointer to the dataset and, when grouped, a reference to the business
// connection, so both must outlive it. Heading values are copied and the heading itself may go
// away.
Report card(Dataset& flow, Connection& business, const CardHeading& h)
{
    Report r;
    r.title = s("Item Movement");
    r.data = &flow;
    const double W = r.pageSizeMm().width();
    const TextStyle plain{.size = 8.5};
    const QString day = s("dd/mm/yyyy");
    const QString qty = s("#,##0.###");
    ListReport::titleBand(r, h.company, r.title);
    // Wraps a constant as an expression, which lets the dates and the balance be printed through a
    // mask like field values.
    const auto fixed = [](const QVariant& v) { return [v](const RenderContext&) { return v; }; };
    for (ReportItem item : {rpt::text({0, 15, 22, 5}, s("Item Code"), ListReport::headStyle),
                            rpt::text({22, 15, 50, 5}, h.barcode, plain),
                            rpt::text({72, 15, W - 72, 5}, h.name, plain),
                            rpt::text({0, 20, 22, 5}, s("From"), ListReport::headStyle),
                            rpt::expr({22, 20, 30, 5}, fixed(h.from), {.size = 8.5, .mask = day}),
                            rpt::text({55, 20, 12, 5}, s("To"), ListReport::headStyle),
                            rpt::expr({67, 20, 30, 5}, fixed(h.to), {.size = 8.5, .mask = day}),
                            rpt::text({W - 80, 25, 50, 5}, s("Balance brought forward"), ListReport::headStyle),
                            rpt::expr({W - 30, 25, 28.5, 5}, fixed(h.broughtForward),
                                      {.size = 8.5, .bold = true, .align = Qt::AlignRight, .mask = qty})})
        r.titleBand.items.push_back(item);
    // The lowest heading line starts at 25 and is 5 high, so 31 leaves a gap of 1 before the
    // table.
    r.titleBand.height = 31;
    if (h.grouping) {
        ReportGroup g;
        g.field = s("Branch_id");
        g.header = {6.0,
                    {rpt::expr({0, 0.5, W, 5},
                               [&business](const RenderContext& c) {
                                   const QVariant store = c.field(s("Branch_id"));
                                   // Looked up while printing, through the business connection,
                                   // since the work table stores only the store's number. A store
                                   // that is not found still prints with its number.
                                   const auto name = RuleUtil::firstRow(
                                       business, s("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {store}, 1);
                                   return QVariant(s("Store %1 %2").arg(store.toString(),
                                                                        name ? name->at(0).toString() : QString()));
                               },
                               ListReport::headStyle)}};
        r.groups.push_back(g);
    }
    // The running balance: what was brought forward, plus In less Out so far.
    const double bp = h.broughtForward;
    // With 6 brought forward, 5 in and 2 out so far, the Balance column shows 5 - 2 + 6 = 9.
    ListReport::table(r,
                      {{s("Date"), 22, rpt::value(s("Date1")), {}, {}},
                       {s("Description"), 0, rpt::value(s("Description")), {}, {}},
                       {s("Ref No"), 16, rpt::value(s("refno")), {}, {}},
                       {s("Store"), 12, rpt::value(s("Branch_id")), {}, {}},
                       {s("In"), 20, rpt::value(s("In")), qty, s("In")},
                       {s("Out"), 20, rpt::value(s("Out")), qty, s("Out")},
                       {s("Balance"), 24,
                        [bp](const RenderContext& c) { return QVariant(c.sum(s("In")) - c.sum(s("Out")) + bp); }, qty,
                        {}}},
                      false);
    return r;
}

} // namespace ItemMovement
