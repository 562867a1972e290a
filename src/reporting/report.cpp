/*
 * Builds the items a report is laid out with and does the text measuring that layout depends on.
 * The rpt functions return plain ReportItems; most carry a closure as their value, so no dataset
 * is read until that closure is called with a RenderContext. wrapLines and lineHeightMm use the
 * same font metrics, so a line count and the height worked out from it agree. forEachRow moves the
 * dataset's own cursor, and field values follow it because they read whatever row is current.
 */
#include "report.h"

#include "dataset.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPageSize>
#include <QRegularExpression>

// A context without a dataset gives an invalid QVariant.
QVariant RenderContext::field(const QString& name) const
{
    return dataset_ ? dataset_->field(name).value() : QVariant();
}

QSizeF Report::pageSizeMm() const
{
    QSizeF paperMm;
    switch (paper) {
    case PaperSize::A4:
        paperMm = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
        break;
    case PaperSize::A5:
        paperMm = QPageSize(QPageSize::A5).size(QPageSize::Millimeter);
        break;
    case PaperSize::Letter:
        paperMm = QPageSize(QPageSize::Letter).size(QPageSize::Millimeter);
        break;
    case PaperSize::Custom:
        paperMm = customPaperMm;
        break;
    // Returns before the transpose below, so landscape has no effect on roll paper. With 10 mm
    // margins the width is 72.98 - 10 - 10 = 52.98.
    case PaperSize::Roll:
        return {72.98 - margins.left() - margins.right(), 0};
    }
    // Only the paper turns; the margins keep their sides. A4 with 10 mm margins is 210 - 20 = 190
    // wide upright and 297 - 20 = 277 in landscape.
    if (landscape)
        paperMm.transpose();
    return {paperMm.width() - margins.left() - margins.right(),
            paperMm.height() - margins.top() - margins.bottom()};
}

namespace rpt {

ReportValue value(const QString& field)
{
    return [field](const RenderContext& ctx) { return ctx.field(field); };
}

ReportValue value(Dataset& dataset, const QString& field)
{
    // The closure keeps a pointer, so the dataset must outlive the item. The row read is the one
    // current when the value is called, not the one current here.
    Dataset* ds = &dataset;
    return [ds, field](const RenderContext&) { return ds->field(field).value(); };
}

ReportItem expr(const QRectF& r, ReportValue v, const TextStyle& s)
{
    ReportItem item;
    item.rect = r;
    item.value = std::move(v);
    item.style = s;
    return item;
}

ReportItem text(const QRectF& r, const QString& caption, const TextStyle& s)
{
    ReportItem item = expr(r, [caption](const RenderContext&) { return QVariant(caption); }, s);
    // Tells captions from worked-out values later on: describedReport replaces the summary's
    // captions by this flag.
    item.literal = true;
    return item;
}

ReportItem field(const QRectF& r, const QString& field, const TextStyle& s)
{
    return expr(r, value(field), s);
}

ReportItem field(const QRectF& r, Dataset& dataset, const QString& field, const TextStyle& s)
{
    return expr(r, value(dataset, field), s);
}

ReportItem pageNumber(const QRectF& r, const QString& pattern, const TextStyle& s)
{
    return expr(
        r, [pattern](const RenderContext& ctx) { return QVariant(pattern.arg(ctx.page()).arg(ctx.pageCount())); },
        s);
}

ReportItem sum(const QRectF& r, const QString& field, const TextStyle& s)
{
    ReportItem item = expr(r, [field](const RenderContext& ctx) { return QVariant(ctx.sum(field)); }, s);
    // The closure merely looks the sum up; this name tells others which field to add up. A name
    // missing from the sums reads as 0.
    item.sumField = field;
    return item;
}

ReportItem lineNo(const QRectF& r, const TextStyle& s)
{
    return expr(r, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); }, s);
}

ReportItem picture(const QRectF& r, ReportValue v)
{
    ReportItem item = expr(r, std::move(v));
    item.kind = ReportItem::Kind::Picture;
    return item;
}

ReportItem picture(const QRectF& r, const QImage& image)
{
    return picture(r, [image](const RenderContext&) { return QVariant(image); });
}

ReportItem line(const QPointF& from, const QPointF& to, double width)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Line;
    // The corners are not normalised, so a line drawn leftwards or upwards keeps its direction as
    // a negative width or height.
    item.rect = QRectF(from, to);
    item.penWidth = width;
    return item;
}

ReportItem box(const QRectF& r, double width)
{
    ReportItem item;
    item.kind = ReportItem::Kind::Box;
    item.rect = r;
    item.penWidth = width;
    return item;
}

ReportItem barcode(const QRectF& r, ReportValue data, int symbology)
{
    ReportItem item = expr(r, std::move(data));
    item.kind = ReportItem::Kind::Barcode;
    item.symbology = symbology;
    return item;
}

ReportItem stretch(ReportItem item)
{
    item.stretch = true;
    return item;
}

} // namespace rpt

namespace {

constexpr int MeasureDpi = 1200;

QFont fontOf(const TextStyle& style, const QString& reportFont)
{
    QFont font(style.family.isEmpty() ? reportFont : style.family);
    font.setPointSizeF(style.size);
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QFontMetricsF metricsOf(const TextStyle& style, const QString& reportFont)
{
    // One image serves all calls and is never painted on; it only lends the metrics its
    // resolution. At 1200 dpi, 9 points are 9 / 72 * 1200 = 150 units.
    static QImage device = [] {
        QImage img(1, 1, QImage::Format_Mono);
        img.setDotsPerMeterX(int(MeasureDpi / 0.0254));
        img.setDotsPerMeterY(int(MeasureDpi / 0.0254));
        return img;
    }();
    return QFontMetricsF(fontOf(style, reportFont), &device);
}

} // namespace

// Collects pieces in a line and puts it out when the next one no longer fits: "a,b c" is tried as
// "a,", "b " and "c". Each paragraph ends with a line of its own, so empty text gives one empty
// line and blank lines survive.
QStringList wrapLines(const QString& text, double widthMm, const TextStyle& style, const QString& reportFont)
{
    const QFontMetricsF fm = metricsOf(style, reportFont);
    const double limit = widthMm / 25.4 * MeasureDpi;
    auto fits = [&](const QString& s) { return fm.horizontalAdvance(s) <= limit; };

    QStringList out;
    static const QRegularExpression breaks(QStringLiteral("\\r\\n|\\r|\\n"));
    for (const QString& para : text.split(breaks)) {
        QString line;
        int i = 0;
        while (i < para.size()) {
            // The next piece runs to a comma or blank, that character included.
            int end = i;
            while (end < para.size() && para[end] != QLatin1Char(',') && para[end] != QLatin1Char(' '))
                ++end;
            if (end < para.size())
                ++end;
            QString piece = para.mid(i, end - i);
            i = end;
            // Measured without the trailing blank, so a blank over the edge forces no break. The
            // full line must go out first, as the cutting below works only on an empty line.
            if (!line.isEmpty() && !fits(line + piece.trimmed())) {
                out << line.trimmed();
                line.clear();
            }
            // A word wider than the whole width is cut where the width ends.
            while (line.isEmpty() && !fits(piece.trimmed()) && piece.trimmed().size() > 1) {
                // At least one character goes out per turn, so the loop ends even when the width
                // holds none. The rest of the word shares its line with what follows.
                int n = 1;
                while (n < piece.size() && fits(piece.left(n + 1)))
                    ++n;
                out << piece.left(n);
                piece = piece.mid(n);
            }
            line += piece;
        }
        out << line.trimmed();
    }
    return out;
}

double lineHeightMm(const TextStyle& style, const QString& reportFont)
{
    return metricsOf(style, reportFont).lineSpacing() / MeasureDpi * 25.4;
}

void forEachRow(Dataset& ds, const std::function<void(int row)>& fn)
{
    if (!ds.isActive())
        return;
    // Takes the row number before the cursor moves; the destructor then runs on a normal return
    // and on an exception alike.
    struct Restore {
        Dataset& ds;
        int row;
        ~Restore()
        {
            // Without a valid row to return to, as when fn has removed rows, the cursor stays
            // where it is. The move comes first, while the controls are still disabled.
            if (row >= 0 && row < ds.recordCount())
                ds.moveTo(row);
            ds.enableControls();
        }
    } restore{ds, ds.recNo()};
    ds.disableControls();
    for (int row = 0; row < ds.recordCount(); ++row) {
        ds.moveTo(row);
        fn(row);
    }
}
