/*
 * Supplies the parts the invoice layouts are put together from: the line table, caption and value
 * pairs, the choice of serial-number text, an extra last page, and ready-made styles and values.
 * The builders add items to the bands of a Report the caller owns, while the value helpers return
 * functions that run later, when the report is painted. A layout fills its summary first and calls
 * addPageAfterSummary last, because that call moves the summary elsewhere.
 */
#include "layouts/invoicelayout.h"

#include "dataset.h"
#include "format.h"

namespace invoicelayout {

// The length counts the whole string, commas included: 199 characters stay in the summary, 200
// move to the next page. The footer is returned only for an empty list, so serials displace it.
SerialBoxes serialBoxes(const QString& serials, const QString& footer)
{
    if (serials.isEmpty())
        return {footer, {}};
    if (serials.size() < 200)
        return {serials, {}};
    return {QStringLiteral("Serials/IMEI on Next Page"), serials};
}

QVariant description(const RenderContext& ctx)
{
    const QString name = ctx.field(QStringLiteral("Sub_Catagory_Name")).toString();
    const QString remark = ctx.field(QStringLiteral("Remarks")).toString();
    // The painter breaks lines at '\n' only; a carriage return would print as a blank.
    return remark.isEmpty() ? name : name + QLatin1Char('\n') + remark;
}

bool anyRemarks(Dataset& lines)
{
    for (int row = 0; row < lines.recordCount(); ++row)
        if (!lines.valueAt(row, QStringLiteral("Remarks")).toString().isEmpty())
            return true;
    return false;
}

void addTable(Report& r, std::vector<Column> columns, double width, const TableStyle& style, bool printItemCode)
{
    // The left-over column takes the item code's width.
    if (!printItemCode)
        std::erase_if(columns, [](const Column& c) { return c.itemCode; });
    // Summed after the item code is dropped, which is how its width reaches the column of width 0.
    // With widths 10, 26, 0 and 23 in 190 mm that column gets 131 mm, or 157 mm without the code.
    // Only one column may have width 0, since each such column would take the whole remainder.
    double fixedWidth = 0;
    for (const Column& c : columns)
        fixedWidth += c.width;
    // Taken before the band grows, so that the new captions start where its earlier content ends.
    const double top = r.columnHeader.height;
    r.columnHeader.height += style.headerHeight;
    r.detail.height = style.rowHeight;
    double x = 0;
    for (Column& c : columns) {
        const double w = c.width > 0 ? c.width : width - fixedWidth;
        const double pad = 1;
        // Only the horizontal part of the column's alignment is kept, so a caption stands over its
        // values whatever their vertical alignment.
        TextStyle caption{.size = style.size, .bold = true, .align = c.style.align & Qt::AlignHorizontal_Mask};
        if (!(caption.align & Qt::AlignHorizontal_Mask))
            caption.align = Qt::AlignLeft;
        if (style.grid)
            r.columnHeader.items.push_back(rpt::box({x, top, w, style.headerHeight}));
        r.columnHeader.items.push_back(rpt::text({x + pad, top, w - 2 * pad, style.headerHeight}, c.caption, caption));
        TextStyle value = c.style;
        // The table's size replaces the column's own; mask, weight and alignment stay. Shared
        // styles of 8.5 points can therefore serve a table of 7.5 or 9.
        value.size = style.size;
        // A long name wraps within its column and the row grows to hold it.
        r.detail.items.push_back(rpt::stretch(rpt::expr({x + pad, 0, w - 2 * pad, style.rowHeight}, c.value, value)));
        x += w;
    }
    if (style.grid) {
        ReportItem rule = rpt::line({0, style.rowHeight}, {width, style.rowHeight}, 0.1);
        rule.atBottom = true;
        r.detail.items.push_back(rule);
    }
}

void addPair(Band& band, double x, double y, double captionWidth, double valueWidth, const QString& caption,
             ReportValue value, const TextStyle& style)
{
    TextStyle captionStyle = style;
    captionStyle.bold = true;
    captionStyle.align = Qt::AlignLeft;
    // Millimetres from points: 8.5 points give 4.675 mm, which fits row steps of 4.8 mm.
    const double h = style.size * 0.55;
    band.items.push_back(rpt::text({x, y, captionWidth, h}, caption, captionStyle));
    band.items.push_back(rpt::expr({x + captionWidth, y, valueWidth, h}, std::move(value), style));
}

void addPageAfterSummary(Report& r, Band page)
{
    ReportGroup all;
    all.field = QStringLiteral("Sales_Main_Id");  // one invoice: one group over every line
    // The old summary must be moved out before the new page is put in its place. Afterwards
    // r.summary is the extra page, so anything meant for the totals has to be added before this
    // call.
    all.footer = std::move(r.summary);
    r.groups.push_back(std::move(all));
    page.newPage = true;
    r.summary = std::move(page);
}

QString wrapText(const QString& text, double widthMm, double pointSize, const QString& family)
{
    return wrapLines(text, widthMm, TextStyle{.size = pointSize}, family).join(QLatin1Char('\n'));
}

ReportValue headerValue(const InvoiceSource& src, const QString& field)
{
    return rpt::value(*src.header, field);
}

ReportValue companyValue(const InvoiceSource& src, const QString& field)
{
    return rpt::value(*src.company, field);
}

ReportValue fixed(const QVariant& value)
{
    // The value is captured by copy, so the caller's variable may go away before painting.
    return [value](const RenderContext&) { return value; };
}

TextStyle masked(const QString& mask, const TextStyle& base)
{
    TextStyle s = base;
    s.mask = mask;
    return s;
}

TextStyle moneyText(const TextStyle& base)
{
    return masked(moneyMask(MoneySeparators::Thousands), base);
}

TextStyle plainMoneyText(const TextStyle& base)
{
    return masked(moneyMask(MoneySeparators::None), base);
}

} // namespace invoicelayout
