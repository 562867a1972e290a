/*
 * Turns a ReportDescription into a printable Report or a spreadsheet layout. describedReport
 * builds the title band itself, lets ListReport add the table and its summary, and then derives
 * the group footers from that summary, so the table has to exist before the groups. describedSheet
 * starts from the same report, which keeps columns and values alike in both, and adds its own
 * heading lines and totals row. A summed column is known by one name throughout, given by sumName,
 * and its item, its computed value and its group total all meet under it.
 */
#include "reportdescription.h"

#include "connection.h"
#include "dataset.h"
#include "latin1.h"
#include "listreport.h"

#include <QImage>
#include <algorithm>

namespace {

// A column's own value wins over its field; the field then serves as a name for the total.
ReportValue valueOf(const ReportColumn& c)
{
    return c.value ? c.value : rpt::value(c.field);
}

// What a summed column's total goes by: its field, which for a column
// worked out per row names that value.
QString sumName(const ReportColumn& c, int i)
{
    return c.field.isEmpty() ? s("#column%1").arg(i) : c.field;
}

std::vector<ListReport::Column> tableColumns(const ReportDescription& d)
{
    std::vector<ListReport::Column> cols;
    if (d.lineNumbers)
        cols.push_back({s("S/No"), 10, ListReport::lineNumber(), {}, {}});
    for (int i = 0; i < int(d.columns.size()); ++i) {
        const ReportColumn& c = d.columns[i];
        // An empty last entry leaves the column without a total.
        cols.push_back({c.caption, c.width, valueOf(c), c.mask, c.summed ? sumName(c, i) : QString()});
    }
    return cols;
}

// A summed column worked out per row is totalled from its values.
void addComputed(Report& r, const ReportDescription& d)
{
    for (int i = 0; i < int(d.columns.size()); ++i) {
        const ReportColumn& c = d.columns[i];
        // A summed column without a value of its own is a plain field and needs no entry here.
        if (c.summed && c.value)
            r.computed.insert(sumName(c, i), c.value);
    }
}

// Each grouping's heading and footing; the footing repeats the summary's
// sums of its fields, which then add up the group alone.
void addGroups(Report& r, const ReportDescription& d)
{
    const double W = r.pageSizeMm().width();
    const double h = 5.5;
    for (const ReportGrouping& g : d.groups) {
        ReportGroup group;
        group.field = g.field;
        // Without a heading the header keeps height 0 and is not printed; the group still gets its
        // footer.
        if (g.heading)
            group.header = {h + 1, {rpt::expr({0, 0.5, W, h}, g.heading, {.size = 9, .bold = true})}};
        double firstSum = W;
        for (const ReportItem& item : r.summary.items) {
            // Captions and rules have no sumField and are passed over. An empty list in the
            // grouping means all the sums, and names match in any case.
            if (item.sumField.isEmpty() || (!g.sums.isEmpty() && !g.sums.contains(item.sumField, Qt::CaseInsensitive)))
                continue;
            // The copy keeps its left edge and width, so the group's total stands in the same
            // column as the report's. Its value asks the context for the sum, which makes the same
            // item show the group's figure in a footer.
            ReportItem sum = item;
            sum.rect.moveTop(0.5);
            group.footer.items.push_back(sum);
            firstSum = std::min(firstSum, item.rect.left());
        }
        const ReportValue label = g.footing ? g.footing : [](const RenderContext&) { return QVariant(s("Total")); };
        // The label ends 2 mm before the leftmost sum but is at least 30 wide: a first sum at 120
        // leaves 118, and no sums at all leave W - 2.
        group.footer.items.push_back(rpt::expr({0, 0.5, std::max(30.0, firstSum - 2), h - 1}, label, ListReport::headStyle));
        group.footer.items.push_back(rpt::line({0, 0.2}, {W, 0.2}, 0.1));
        group.footer.height = h + 1;
        r.groups.push_back(std::move(group));
    }
}

QString periodLine(const ReportPeriod& p)
{
    return s("From: %1   To: %2").arg(p.fromText(), p.toText());
}

} // namespace

// The row indexes follow the order of the SELECT list. With no row to read, the heading is
// returned as it was constructed.
ReportHeading ReportHeading::read(Connection& business)
{
    ReportHeading h;
    business.readRows(
        business.dialect().expandNames(s("SELECT {Compnayname}, {address1}, {TrnNumber}, {logo} FROM {Company} ORDER BY {lineno}")),
        {}, 4,
        [&](std::vector<QVariant>& row) {
            h.company = row[0].toString();
            h.address = row[1].toString();
            h.trn = row[2].toString();
            h.logo = row[3].toByteArray();
        },
        1);
    return h;
}

Report describedReport(const ReportDescription& d, Dataset& data, const ReportHeading& heading,
                       const ReportPeriod& period)
{
    Report r;
    r.title = d.title;
    r.landscape = d.landscape;
    r.data = &data;
    // Depends on the orientation, so landscape has to be set first: 190 mm on upright A4 with the
    // default margins, 277 in landscape.
    const double W = r.pageSizeMm().width();
    const TextStyle centred{.size = 9, .align = Qt::AlignHCenter};
    Band t;
    t.height = 36;
    // Empty or unreadable bytes give a null image, and the picture is then left out.
    const QImage logo = QImage::fromData(heading.logo);
    if (!logo.isNull())
        t.items.push_back(rpt::picture({0, 0, 28, 18}, logo));
    t.items.push_back(rpt::text({0, 0, W, 7}, heading.company, {.size = 13, .bold = true, .align = Qt::AlignHCenter}));
    t.items.push_back(rpt::text({0, 7, W, 5}, heading.address, centred));
    t.items.push_back(rpt::text({0, 12, W, 5}, s("TRN # ") + heading.trn, centred));
    t.items.push_back(rpt::text({0, 19, W, 7}, d.title, {.size = 12, .bold = true, .align = Qt::AlignHCenter}));
    if (d.periodShown)
        t.items.push_back(rpt::text({0, 28, W / 2, 5}, periodLine(period), {.size = 9, .bold = true}));
    t.items.push_back(rpt::text({W / 2, 28, W / 2, 5}, d.kindLabel, {.size = 9, .bold = true, .align = Qt::AlignRight}));
    // The list reports' page foot, under our fuller title.
    ListReport::titleBand(r, heading.company, d.title);
    r.titleBand = std::move(t);
    ListReport::table(r, tableColumns(d), false);
    if (!d.totalCaption.isEmpty())
        for (ReportItem& item : r.summary.items)
            if (item.literal)
                item = rpt::text(item.rect, d.totalCaption, item.style);
    addComputed(r, d);
    addGroups(r, d);
    return r;
}

SheetLayout describedSheet(const ReportDescription& d, Dataset& data, const ReportHeading& heading,
                           const ReportPeriod& period, const QString& sheetName)
{
    Report r = describedReport(d, data, heading, period);
    SheetLayout sheet;
    sheet.sheetName = sheetName;
    sheet.heading << heading.company << d.title;
    if (d.periodShown)
        sheet.heading << periodLine(period);
    if (!d.kindLabel.isEmpty())
        sheet.heading << d.kindLabel;
    sheet.table = ReportTable::fromReport(r);

    // The line number column shifts the table by one: with it, the description's column 2 is cell
    // 3 of a row.
    const int first = d.lineNumbers ? 1 : 0;
    // Cells start as invalid variants, so columns without a sum stay blank in the totals row.
    QVariantList totals(sheet.table.captions.size());
    bool any = false;
    for (int i = 0; i < int(d.columns.size()); ++i) {
        if (!d.columns[i].summed)
            continue;
        double sum = 0;
        for (const QVariantList& row : sheet.table.rows)
            sum += row.value(first + i).toDouble();
        totals[first + i] = sum;
        any = true;
    }
    if (any) {
        totals[0] = d.totalCaption.isEmpty() ? s("Total") : d.totalCaption;
        sheet.footer << totals;
    }
    return sheet;
}

std::vector<ReportColumn> movementColumns(double opening, const QString& money)
{
    // An opening of 100 with DR summing to 50 and CR to 30 gives 120. Both columns below must stay
    // summed, because a name that is not summed reads as 0 and would silently drop out of the
    // balance. The balance itself is not summed, being a running figure already.
    const ReportValue running = [opening](const RenderContext& ctx) {
        return opening + ctx.sum(QStringLiteral("DR")) - ctx.sum(QStringLiteral("CR"));
    };
    return {{QStringLiteral("Date"), QStringLiteral("Date"), QStringLiteral("dd/mm/yyyy"), false, 24},
            {QStringLiteral("Description"), QStringLiteral("Description")},
            {QStringLiteral("Ref No"), QStringLiteral("Refno"), {}, false, 24},
            {QStringLiteral("Debit"), QStringLiteral("DR"), money, true, 28},
            {QStringLiteral("Credit"), QStringLiteral("CR"), money, true, 28},
            {QStringLiteral("Balance"), {}, money, false, 30, running}};
}
