/*
 * Lays a Report out on pages and paints it. The same run() is made twice: without a painter, to
 * count pages and measure the content, and then with one, when the page total is known. It walks
 * the rows, opens and closes groups, and hands bands to place(), which measures growing text,
 * breaks pages and paints slices. Both runs must decide alike, so whatever moves Pass::y or the
 * page number stays outside the checks for a painter.
 */
#include "renderer.h"

#include "barcode.h"
#include "dataset.h"
#include "format.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextOption>
#include <algorithm>
#include <limits>

// The state of one run, made afresh for each so that sums, line numbers and positions start from
// zero both times. ctx points into totals or groupSums, so a Pass has to stay where it is while
// running.
struct ReportRenderer::Pass {
    QPainter* painter = nullptr;  // null while the pages are counted
    QPagedPaintDevice* device = nullptr;
    double pxPerMm = 1;
    RenderContext ctx;
    double y = 0;               // millimetres from the top edge of the paper
    double bottom = 0;          // where the body of a page must end
    bool bodyStarted = false;   // a band other than the headers is on this page
    QHash<QString, double> totals;
    // One map per group level, outermost first, in the order of Report::groups.
    std::vector<QHash<QString, double>> groupSums;
    int detailColumn = 0;     // where the next detail row goes across the page
    double detailTop = 0;     // top of the detail row being filled across
};

// A band's stretching items as they print this time: their lines and how far
// the band grows to hold them.
struct ReportRenderer::Grown {
    // The lines are kept from measuring to painting, so what is painted is what the height was
    // worked out from.
    struct Text {
        const ReportItem* item = nullptr;
        QStringList lines;
        double lineHeight = 0;
        bool grows = false;  // more lines than the item's height holds
    };
    std::vector<Text> texts;
    double height = 0;  // the band's height with them
};

std::vector<SummedField> summedFields(const Report& r)
{
    std::vector<SummedField> out;
    auto scan = [&](const Band& b) {
        for (const ReportItem& item : b.items) {
            const QString name = item.sumField.toLower();
            // Names are compared in lower case and listed once: two sums of "Amount" and "amount"
            // would otherwise add each row twice to the same total.
            if (name.isEmpty() || std::any_of(out.begin(), out.end(), [&](const SummedField& f) { return f.name == name; }))
                continue;
            ReportValue computed;
            // A computed value of that name goes before a dataset field; without one, of() reads
            // the field.
            for (auto it = r.computed.begin(); it != r.computed.end() && !computed; ++it)
                if (it.key().compare(name, Qt::CaseInsensitive) == 0)
                    computed = it.value();
            out.push_back({name, std::move(computed)});
        }
    };
    for (const Band* b : {&r.titleBand, &r.pageHeader, &r.columnHeader, &r.detail, &r.summary, &r.pageFooter})
        scan(*b);
    for (const ReportGroup& g : r.groups) {
        scan(g.header);
        scan(g.footer);
    }
    return out;
}

double SummedField::of(const RenderContext& ctx) const
{
    if (computed) {
        const QVariant v = computed(ctx);
        // A null counts as 0, so one row without a value does not spoil the total.
        return v.isNull() ? 0.0 : v.toDouble();
    }
    return ctx.dataset() ? ctx.dataset()->field(name).asDouble() : 0.0;
}

void ReportRenderer::layout()
{
    // The result is kept, so pageCount(), pageLayout() and render() can each ask for it at little
    // cost.
    if (laidOut_)
        return;
    Pass pass;
    run(pass);
    pages_ = pass.ctx.page_;
    contentHeight_ = pass.y - report_.margins.top();
    // Set last, so a run that throws is tried again at the next call.
    laidOut_ = true;
}

int ReportRenderer::pageCount()
{
    layout();
    return pages_;
}

QPageLayout ReportRenderer::pageLayout()
{
    QPageSize size;
    switch (report_.paper) {
    case PaperSize::A4:
        size = QPageSize(QPageSize::A4);
        break;
    case PaperSize::A5:
        size = QPageSize(QPageSize::A5);
        break;
    case PaperSize::Letter:
        size = QPageSize(QPageSize::Letter);
        break;
    case PaperSize::Custom:
        // An exact match keeps Qt from replacing the custom size by a standard size close to it.
        size = QPageSize(report_.customPaperMm, QPageSize::Millimeter, QString(), QPageSize::ExactMatch);
        break;
    case PaperSize::Roll:
        // A roll is cut to its content, so its length is known only after the counting run:
        // margins of 3 and 5 mm around 120 mm of content give 128 mm.
        layout();
        size = QPageSize(QSizeF(72.98, report_.margins.top() + contentHeight_ + report_.margins.bottom()),
                         QPageSize::Millimeter, QStringLiteral("Roll 72.98 mm"), QPageSize::ExactMatch);
        break;
    }
    // The device gets no margins, because run() and the painting methods add the report's own;
    // margins in both places would shift everything twice. A roll stays upright, as turning it
    // would swap width and length.
    const bool landscape = report_.landscape && report_.paper != PaperSize::Roll;
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void ReportRenderer::render(QPagedPaintDevice* device)
{
    layout();
    // The paper has to be set before the painter begins, since the first page is opened with it.
    if (!device->setPageLayout(pageLayout()))
        throw ReportError(QStringLiteral("The printer does not take this paper size."));
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(QStringLiteral("Cannot print the report \"%1\".").arg(report_.title));
    painter.setRenderHint(QPainter::Antialiasing);
    Pass pass;
    pass.painter = &painter;
    pass.device = device;
    // Dots per inch over 25.4 mm: 300 dpi gives about 11.8 pixels per mm. The horizontal figure
    // serves both directions.
    pass.pxPerMm = device->logicalDpiX() / 25.4;
    run(pass);
    painter.end();
}

void ReportRenderer::run(Pass& pass)
{
    const Report& r = report_;
    pass.ctx.dataset_ = r.data;
    pass.ctx.page_ = 1;
    pass.ctx.pageCount_ = pages_;
    pass.ctx.sums_ = &pass.totals;
    pass.y = r.margins.top();
    if (r.paper == PaperSize::Roll) {
        // A roll has no end of page, so no band is ever too low to fit.
        pass.bottom = std::numeric_limits<double>::max();
    } else {
        // pageSizeMm() leaves the margins out, so they are added back for the full paper height.
        // On A4 with 10 mm margins and a 6 mm footer, bodies end at 297 - 10 - 6 = 281 mm.
        const double paper = r.pageSizeMm().height() + r.margins.top() + r.margins.bottom();
        pass.bottom = paper - r.margins.bottom() - r.pageFooter.height;
    }
    pass.groupSums.assign(r.groups.size(), {});

    // The title goes above the first page's headers. startPage() then clears bodyStarted, so the
    // title does not count as body and cannot cause a break by itself.
    place(pass, r.titleBand, &pass.totals);
    startPage(pass);

    if (r.data) {
        Dataset& ds = *r.data;
        const std::vector<SummedField> sums = summedFields(r);
        const int levels = int(r.groups.size());
        auto key = [&](int level, int row) { return ds.valueAt(row, r.groups[level].field); };
        forEachRow(ds, [&](int row) {
            // The outermost level whose key changed; the levels inside it start anew too, even
            // with an unchanged key. With groups city and street, a new city gives 0 and both
            // headers print. The first row opens all levels.
            int starts = levels;
            for (int l = 0; l < levels; ++l)
                if (row == 0 || key(l, row) != key(l, row - 1)) {
                    starts = l;
                    break;
                }
            for (int l = starts; l < levels; ++l) {
                // Cleared before the header prints, so a sum in a group header does not show the
                // previous group's figures.
                pass.groupSums[l].clear();
                // A header ends a partly filled line of detail columns, so the next row begins at
                // the left.
                pass.detailColumn = 0;
                place(pass, r.groups[l].header, &pass.groupSums[l]);
            }

            ++pass.ctx.lineNo_;
            // Each row counts in the report's totals and in every open group before its detail
            // prints, so running values include it.
            for (const SummedField& f : sums) {
                const double v = f.of(pass.ctx);
                pass.totals[f.name] += v;
                for (auto& g : pass.groupSums)
                    g[f.name] += v;
            }
            placeDetail(pass);

            const bool last = row + 1 >= ds.recordCount();
            // The same search looking ahead: a group closes when the next row differs or there is
            // none. Footers print from the innermost level outwards, and their sums are still
            // whole because clearing waits for the next header.
            int ends = levels;
            for (int l = 0; l < levels; ++l)
                if (last || key(l, row + 1) != key(l, row)) {
                    ends = l;
                    break;
                }
            for (int l = levels - 1; l >= ends; --l) {
                pass.detailColumn = 0;
                place(pass, r.groups[l].footer, &pass.groupSums[l]);
            }
        });
    }

    pass.detailColumn = 0;
    place(pass, r.summary, &pass.totals);
    endPage(pass);
}

void ReportRenderer::startPage(Pass& pass)
{
    // Headers are painted directly: through place() they could break the page they are just
    // opening. They keep their fixed height.
    for (const Band* b : {&report_.pageHeader, &report_.columnHeader}) {
        if (b->height <= 0)
            continue;
        pass.ctx.sums_ = &pass.totals;
        if (pass.painter)
            paintBand(pass, *b, pass.y);
        pass.y += b->height;
    }
    // The page counts as empty again, which keeps place() from breaking twice in a row for one
    // band.
    pass.bodyStarted = false;
}

void ReportRenderer::endPage(Pass& pass)
{
    const Band& footer = report_.pageFooter;
    if (footer.height <= 0)
        return;
    // On sheets the footer has its fixed place, which the body's end leaves free. On a roll it
    // follows the content and adds to the length.
    const double top = report_.paper == PaperSize::Roll ? pass.y : pass.bottom;
    pass.ctx.sums_ = &pass.totals;
    if (pass.painter)
        paintBand(pass, footer, top);
    if (report_.paper == PaperSize::Roll)
        pass.y += footer.height;
}

// Values are read through pass.ctx, so its sums_ must already be the ones meant for this band.
ReportRenderer::Grown ReportRenderer::measure(const Pass& pass, const Band& band) const
{
    Grown g;
    g.height = band.height;
    for (const ReportItem& item : band.items) {
        if (!item.stretch || item.kind != ReportItem::Kind::Text || !item.value)
            continue;
        Grown::Text t;
        t.item = &item;
        t.lines = wrapLines(formatValue(item.value(pass.ctx), item.style.mask), item.rect.width(), item.style,
                            report_.fontFamily);
        t.lineHeight = lineHeightMm(item.style, report_.fontFamily);
        const double needed = t.lines.size() * t.lineHeight;
        // The small allowance keeps rounding from making a text that just fits count as growing.
        t.grows = needed > item.rect.height() + 1e-9;
        if (t.grows)
            g.height = std::max(g.height, band.height + needed - item.rect.height());
        g.texts.push_back(std::move(t));
    }
    return g;
}

// A detail row in the first column goes down the page as any band; the
// following columns print beside it on the same line.
void ReportRenderer::placeDetail(Pass& pass)
{
    const Band& detail = report_.detail;
    const int columns = std::max(1, report_.detailColumns);
    if (columns == 1 || pass.detailColumn == 0) {
        place(pass, detail, &pass.totals);
        // Taken after place(), which may have moved the row to a new page.
        pass.detailTop = pass.y - detail.height;
        pass.detailColumn = columns == 1 ? 0 : 1;
        return;
    }
    if (pass.painter && detail.height > 0) {
        pass.ctx.sums_ = &pass.totals;
        // On a 190 mm wide page with 2 columns, the second column is shifted by 95 mm. y stays
        // put, as the first column already used up the height.
        const double dx = pass.detailColumn * report_.pageSizeMm().width() / columns;
        for (const ReportItem& item : detail.items)
            paintItem(pass, item, item.rect.translated(report_.margins.left() + dx, pass.detailTop));
    }
    // Back at 0 after the last column, which sends the next row through place() and down the page.
    pass.detailColumn = (pass.detailColumn + 1) % columns;
}

void ReportRenderer::breakPage(Pass& pass)
{
    // The footer goes out before newPage() and before the page number rises, so it prints on the
    // old page with the old number; the headers in startPage() then get the new one.
    endPage(pass);
    if (pass.painter)
        pass.device->newPage();
    ++pass.ctx.page_;
    pass.y = report_.margins.top();
    startPage(pass);
}

void ReportRenderer::place(Pass& pass, const Band& band, const QHash<QString, double>* sums)
{
    if (band.height <= 0)
        return;
    // Set before measuring, because a stretching sum is formatted there already.
    pass.ctx.sums_ = sums;
    const Grown grown = measure(pass, band);
    const double height = grown.height;
    constexpr double eps = 1e-9;
    // On a page still without body the band is at the top anyway, and a break would leave an empty
    // page.
    if (band.newPage && pass.bodyStarted)
        breakPage(pass);
    // A band that does not fit starts a new page, unless the page is still
    // empty: a band taller than a page runs over, or, when it grew for its
    // text, continues that text on the next pages.
    if (pass.y + height > pass.bottom + eps && pass.bodyStarted)
        breakPage(pass);
    // breakPage() points sums_ at the report's totals for footer and headers, so a group band
    // needs its own sums put back.
    pass.ctx.sums_ = sums;
    const bool grows = std::any_of(grown.texts.begin(), grown.texts.end(), [](const Grown::Text& t) { return t.grows; });
    if (pass.y + height <= pass.bottom + eps || !grows) {
        if (pass.painter)
            paintSlice(pass, band, grown, 0, height, pass.y);
        pass.y += height;
        pass.bodyStarted = true;
        return;
    }

    double from = 0;  // the band's own coordinate at the top of this page's part
    for (;;) {
        const double room = pass.bottom - pass.y;
        // The part ends above the first line that would not fit whole.
        double to = height;
        if (from + room < height - eps) {
            // Cuts between lines: with 10 mm of room and lines of 4 mm starting at 1, 5 and 9, the
            // third would end at 13, so this part ends at 9. With several growing texts the
            // highest such cut wins.
            to = from + room;
            for (const Grown::Text& t : grown.texts) {
                if (!t.grows)
                    continue;
                for (int k = 0; k < t.lines.size(); ++k) {
                    const double top = t.item->rect.top() + k * t.lineHeight;
                    if (top + t.lineHeight > to + eps) {
                        // A line that starts this part cannot be moved further on; cutting there
                        // would give an empty part and no progress.
                        if (top > from + eps)
                            to = std::min(to, top);
                        break;
                    }
                }
            }
            // A page lower than one line still prints one line on it.
            if (to <= from + eps)
                to = from + room;
        }
        if (pass.painter)
            paintSlice(pass, band, grown, from, to, pass.y);
        pass.y += to - from;
        pass.bodyStarted = true;
        if (to >= height - eps)
            return;
        // The rest continues under fresh headers, and as these used the report's totals, sums_ is
        // set back once more.
        breakPage(pass);
        pass.ctx.sums_ = sums;
        from = to;
    }
}

// The part of the band from `from` to `to` (its own coordinates), painted
// with `from` at `top` on the page. Fixed items print with the band's first
// part, items at the bottom with its last, grown text line by line.
void ReportRenderer::paintSlice(Pass& pass, const Band& band, const Grown& grown, double from, double to, double top)
{
    constexpr double eps = 1e-9;
    const bool first = from <= eps;
    const bool last = to >= grown.height - eps;
    const double left = report_.margins.left();
    // How far the band grew. Items at the bottom move down by it, so a rule under the text stays
    // under its last line.
    const double extra = grown.height - band.height;
    for (const ReportItem& item : band.items) {
        const auto text = std::find_if(grown.texts.begin(), grown.texts.end(),
                                       [&item](const Grown::Text& t) { return t.item == &item; });
        if (text == grown.texts.end()) {
            if (item.atBottom) {
                if (last)
                    paintItem(pass, item, item.rect.translated(left, top - from + extra));
            } else if (first) {
                paintItem(pass, item, item.rect.translated(left, top - from));
            }
            continue;
        }
        if (!text->grows) {
            // It fits its own height: printed as any text, its lines joined.
            if (first) {
                // The measured lines are handed over, so the value is neither read nor wrapped
                // again.
                const QString joined = text->lines.join(QLatin1Char('\n'));
                paintItem(pass, item, item.rect.translated(left, top), &joined);
            }
            continue;
        }
        for (int k = 0; k < text->lines.size(); ++k) {
            const double y = item.rect.top() + k * text->lineHeight;
            // The start belongs to the part and the end does not, so a line right at a cut prints
            // on the next page only, once.
            if (y < from - eps || y >= to - eps)
                continue;
            paintLine(pass, item, text->lines[k],
                      QRectF(item.rect.left() + left, top + y - from, item.rect.width(), text->lineHeight));
        }
    }
}

void ReportRenderer::paintBand(Pass& pass, const Band& band, double top)
{
    // For headers and footers, which are not measured: their items print at their own height.
    for (const ReportItem& item : band.items)
        paintItem(pass, item, item.rect.translated(report_.margins.left(), top));
}

void ReportRenderer::paintLine(Pass& pass, const ReportItem& item, const QString& line, const QRectF& mm)
{
    ReportItem one = item;
    // The rectangle is one line high, so a top or bottom alignment meant for the whole item would
    // misplace the line. A missing horizontal side is left open and chosen from this line's
    // direction.
    one.style.align = (item.style.align & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter;
    paintItem(pass, one, mm, &line);
}

// Needs a painter, so callers check for one. With given set, that text prints in place of the
// item's value.
void ReportRenderer::paintItem(Pass& pass, const ReportItem& item, const QRectF& mm, const QString* given)
{
    QPainter& p = *pass.painter;
    const double k = pass.pxPerMm;
    const QRectF r(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
    switch (item.kind) {
    case ReportItem::Kind::Line:
    case ReportItem::Kind::Box:
        // At least one pixel wide: 0.05 mm at 300 dpi would be 0.6 pixels and could look faint or
        // vanish.
        p.setPen(QPen(Qt::black, std::max(item.penWidth * k, 1.0)));
        p.setBrush(Qt::NoBrush);
        if (item.kind == ReportItem::Kind::Line)
            p.drawLine(r.topLeft(), r.bottomRight());
        else
            p.drawRect(r);
        return;
    case ReportItem::Kind::Picture: {
        const QVariant v = item.value ? item.value(pass.ctx) : QVariant();
        // The value may be a ready image or the bytes of an image file; anything that does not
        // decode leaves the place blank.
        const QImage img = v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage::fromData(v.toByteArray());
        if (img.isNull())
            return;
        // Fitted whole and centred: an image twice as wide as high prints 30 by 15 mm in a 30 mm
        // square.
        QSizeF s = QSizeF(img.size()).scaled(r.size(), Qt::KeepAspectRatio);
        p.drawImage(QRectF(r.center() - QPointF(s.width() / 2, s.height() / 2), s), img);
        return;
    }
    case ReportItem::Kind::Barcode: {
        const QString data = item.value ? item.value(pass.ctx).toString() : QString();
        if (!data.isEmpty())
            Barcode::encode(data, item.symbology).paint(p, r);
        return;
    }
    case ReportItem::Kind::Text:
        break;
    }

    const QString text = given ? *given : item.value ? formatValue(item.value(pass.ctx), item.style.mask) : QString();
    if (text.isEmpty())
        return;
    const TextStyle& s = item.style;
    QFont font(s.family.isEmpty() ? report_.fontFamily : s.family);
    font.setPointSizeF(s.size);
    font.setBold(s.bold);
    font.setItalic(s.italic);
    p.setFont(font);
    p.setPen(Qt::black);
    const bool rtl = text.isRightToLeft();
    Qt::Alignment align = s.align;
    // Without a side of its own, text begins where its script begins, so Arabic names stand at the
    // right.
    if (!(align & Qt::AlignHorizontal_Mask))
        align |= rtl ? Qt::AlignRight : Qt::AlignLeft;
    if (!(align & Qt::AlignVertical_Mask))
        align |= Qt::AlignVCenter;
    // Alignment is where the text sits on the page, whatever its direction.
    QTextOption option(align | Qt::AlignAbsolute);
    // Stretching text was broken into lines by measure(), and its line breaks still count here.
    // Other text stays on one line and is cut at the sides.
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    // Saved and restored so the clip does not carry over to the next item.
    p.save();
    p.setClipRect(r.adjusted(0, -r.height(), 0, r.height()));  // cut off at the column's sides only
    p.drawText(r, text, option);
    p.restore();
}
