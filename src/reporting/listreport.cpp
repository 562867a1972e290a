/*
 * Fills the bands of a Report for a plain listing, with positions in millimetres measured from the
 * margins. titleBand() and table() both take their width from r.pageSizeMm(), so paper and margins
 * have to be set before either is called. table() adds to the items of its bands and writes group
 * totals into the groups present at that moment, so groups must be in the report first.
 */
#include "listreport.h"

#include "latin1.h"

#include <QDate>
#include <algorithm>

namespace ListReport {

ReportValue lineNumber()
{
    return [](const RenderContext& c) { return QVariant(c.lineNo()); };
}

void titleBand(Report& r, const QString& company, const QString& title, const QString& pages)
{
    const double W = r.pageSizeMm().width();
    r.titleBand = {16,
                   {rpt::text({0, 0, W, 7}, company, {.size = 13, .bold = true, .align = Qt::AlignHCenter}),
                    rpt::text({0, 8, W, 6}, title, {.size = 11, .bold = true, .align = Qt::AlignHCenter})}};
    r.pageFooter = {6,
                    {rpt::pageNumber({W - 50, 1, 50, 4.5}, pages, {.size = 7.5, .align = Qt::AlignRight}),
                     rpt::expr({0, 1, 60, 4.5},
                               [](const RenderContext&) { return QVariant(QDate::currentDate()); },
                               {.size = 7.5, .mask = s("dd/mm/yyyy")})}};
}

void table(Report& r, std::vector<Column> cols, bool groupSums)
{
    const double W = r.pageSizeMm().width();
    double fixed = 0;
    for (const Column& c : cols)
        fixed += c.width;
    // A width of 0 takes the remainder, at least 20 mm: with W 190 and fixed columns of 25 and 40,
    // it gets 125. The remainder is not divided, so it suits one such column.
    double x = 0;
    const double h = 5.5;
    for (Column& c : cols) {
        const double w = c.width > 0 ? c.width : std::max(20.0, W - fixed);
        // Masks of days ("dd/mm/yyyy") read as text; the others are numbers.
        const bool number = !c.mask.isEmpty() && !c.mask.contains(QLatin1Char('d')) && !c.mask.contains(QLatin1Char('y'));
        // With no alignment set, the renderer picks the side from the text's direction, so
        // right-to-left names start at the right.
        const Qt::Alignment align = number ? Qt::AlignRight : Qt::Alignment{};
        // Numbers end a little short of their column, so a text column after
        // one does not run into it.
        r.columnHeader.items.push_back(
            rpt::text({x, 0, number ? w - 1.5 : w, h}, c.caption, {.size = 8.5, .bold = true, .align = align}));
        r.detail.items.push_back(
            rpt::stretch(rpt::expr({x, 0.5, number ? w - 1.5 : w - 1, h - 1}, c.value, {.size = 8.5, .align = align, .mask = c.mask})));
        if (!c.sumField.isEmpty()) {
            // The total sits at the same x as its column and shares its mask, so the digits line
            // up.
            r.summary.items.push_back(rpt::sum({x, 1, w - 1.5, h}, c.sumField, {.size = 8.5, .bold = true, .align = align, .mask = c.mask}));
            if (groupSums)
                for (ReportGroup& g : r.groups)
                    g.footer.items.push_back(
                        rpt::sum({x, 0.5, w - 1.5, h - 1}, c.sumField, {.size = 8.5, .bold = true, .align = align, .mask = c.mask}));
        }
        x += w;
    }
    r.columnHeader.items.push_back(rpt::line({0, h}, {W, h}));
    r.columnHeader.height = h + 1;
    r.detail.height = h;
    r.summary.items.push_back(rpt::line({0, 0.5}, {W, 0.5}));
    r.summary.items.push_back(rpt::text({0, 1, 30, h}, s("Total"), headStyle));
    r.summary.height = h + 2;
    if (groupSums)
        for (ReportGroup& g : r.groups) {
            g.footer.items.push_back(rpt::text({0, 0.5, 30, h - 1}, s("Total"), headStyle));
            g.footer.height = h;
        }
}

} // namespace ListReport
