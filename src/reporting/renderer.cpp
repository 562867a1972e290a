#include "renderer.h"

#include "barcode.h"
#include "dataset.h"
#include "format.h"

#include <QPagedPaintDevice>
#include <QPainter>
#include <QPrinter>
#include <QTextOption>
#include <limits>

struct ReportRenderer::Pass {
    QPainter* painter = nullptr;  // null while the pages are counted
    QPagedPaintDevice* device = nullptr;
    double pxPerMm = 1;
    RenderContext ctx;
    double y = 0;               // millimetres from the top edge of the paper
    double bottom = 0;          // where the body of a page must end
    bool bodyStarted = false;   // a band other than the headers is on this page
    QHash<QString, double> totals;
    std::vector<QHash<QString, double>> groupSums;
};

namespace {

QStringList summedFields(const Report& r)
{
    QStringList out;
    auto scan = [&out](const Band& b) {
        for (const ReportItem& item : b.items)
            if (!item.sumField.isEmpty() && !out.contains(item.sumField.toLower()))
                out << item.sumField.toLower();
    };
    for (const Band* b : {&r.titleBand, &r.pageHeader, &r.columnHeader, &r.detail, &r.summary, &r.pageFooter})
        scan(*b);
    for (const ReportGroup& g : r.groups) {
        scan(g.header);
        scan(g.footer);
    }
    return out;
}

} // namespace

void ReportRenderer::layout()
{
    if (laidOut_)
        return;
    Pass pass;
    run(pass);
    pages_ = pass.ctx.page_;
    contentHeight_ = pass.y - report_.margins.top();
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
    case PaperSize::Roll:
        layout();
        size = QPageSize(QSizeF(72.98, report_.margins.top() + contentHeight_ + report_.margins.bottom()),
                         QPageSize::Millimeter, QStringLiteral("Roll 72.98 mm"), QPageSize::ExactMatch);
        break;
    }
    const bool landscape = report_.landscape && report_.paper != PaperSize::Roll;
    return QPageLayout(size, landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(),
                       QPageLayout::Millimeter);
}

void ReportRenderer::render(QPagedPaintDevice* device)
{
    layout();
    if (auto* printer = dynamic_cast<QPrinter*>(device))
        printer->setFullPage(true);  // the report keeps its own margins
    if (!device->setPageLayout(pageLayout()))
        throw ReportError(QStringLiteral("The printer does not take this paper size."));
    QPainter painter;
    if (!painter.begin(device))
        throw ReportError(QStringLiteral("Cannot print the report \"%1\".").arg(report_.title));
    painter.setRenderHint(QPainter::Antialiasing);
    Pass pass;
    pass.painter = &painter;
    pass.device = device;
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
        pass.bottom = std::numeric_limits<double>::max();
    } else {
        const double paper = r.pageSizeMm().height() + r.margins.top() + r.margins.bottom();
        pass.bottom = paper - r.margins.bottom() - r.pageFooter.height;
    }
    pass.groupSums.assign(r.groups.size(), {});

    place(pass, r.titleBand, &pass.totals);
    startPage(pass);

    if (r.data) {
        Dataset& ds = *r.data;
        const QStringList sums = summedFields(r);
        const int levels = int(r.groups.size());
        auto key = [&](int level, int row) { return ds.valueAt(row, r.groups[level].field); };
        forEachRow(ds, [&](int row) {
            int starts = levels;
            for (int l = 0; l < levels; ++l)
                if (row == 0 || key(l, row) != key(l, row - 1)) {
                    starts = l;
                    break;
                }
            for (int l = starts; l < levels; ++l) {
                pass.groupSums[l].clear();
                place(pass, r.groups[l].header, &pass.groupSums[l]);
            }

            ++pass.ctx.lineNo_;
            for (const QString& f : sums) {
                const double v = ds.field(f).asDouble();
                pass.totals[f] += v;
                for (auto& g : pass.groupSums)
                    g[f] += v;
            }
            place(pass, r.detail, &pass.totals);

            const bool last = row + 1 >= ds.recordCount();
            int ends = levels;
            for (int l = 0; l < levels; ++l)
                if (last || key(l, row + 1) != key(l, row)) {
                    ends = l;
                    break;
                }
            for (int l = levels - 1; l >= ends; --l)
                place(pass, r.groups[l].footer, &pass.groupSums[l]);
        });
    }

    place(pass, r.summary, &pass.totals);
    endPage(pass);
}

void ReportRenderer::startPage(Pass& pass)
{
    for (const Band* b : {&report_.pageHeader, &report_.columnHeader}) {
        if (b->height <= 0)
            continue;
        pass.ctx.sums_ = &pass.totals;
        if (pass.painter)
            paintBand(pass, *b, pass.y);
        pass.y += b->height;
    }
    pass.bodyStarted = false;
}

void ReportRenderer::endPage(Pass& pass)
{
    const Band& footer = report_.pageFooter;
    if (footer.height <= 0)
        return;
    const double top = report_.paper == PaperSize::Roll ? pass.y : pass.bottom;
    pass.ctx.sums_ = &pass.totals;
    if (pass.painter)
        paintBand(pass, footer, top);
    if (report_.paper == PaperSize::Roll)
        pass.y += footer.height;
}

void ReportRenderer::place(Pass& pass, const Band& band, const QHash<QString, double>* sums)
{
    if (band.height <= 0)
        return;
    // A band that does not fit starts a new page, unless the page is still
    // empty: a band taller than a page is printed and runs over.
    if (pass.y + band.height > pass.bottom + 1e-9 && pass.bodyStarted) {
        endPage(pass);
        if (pass.painter)
            pass.device->newPage();
        ++pass.ctx.page_;
        pass.y = report_.margins.top();
        startPage(pass);
    }
    pass.ctx.sums_ = sums;
    if (pass.painter)
        paintBand(pass, band, pass.y);
    pass.y += band.height;
    pass.bodyStarted = true;
}

void ReportRenderer::paintBand(Pass& pass, const Band& band, double top)
{
    for (const ReportItem& item : band.items)
        paintItem(pass, item, item.rect.translated(report_.margins.left(), top));
}

void ReportRenderer::paintItem(Pass& pass, const ReportItem& item, const QRectF& mm)
{
    QPainter& p = *pass.painter;
    const double k = pass.pxPerMm;
    const QRectF r(mm.x() * k, mm.y() * k, mm.width() * k, mm.height() * k);
    switch (item.kind) {
    case ReportItem::Kind::Line:
    case ReportItem::Kind::Box:
        p.setPen(QPen(Qt::black, std::max(item.penWidth * k, 1.0)));
        p.setBrush(Qt::NoBrush);
        if (item.kind == ReportItem::Kind::Line)
            p.drawLine(r.topLeft(), r.bottomRight());
        else
            p.drawRect(r);
        return;
    case ReportItem::Kind::Picture: {
        const QVariant v = item.value ? item.value(pass.ctx) : QVariant();
        const QImage img = v.typeId() == QMetaType::QImage ? v.value<QImage>() : QImage::fromData(v.toByteArray());
        if (img.isNull())
            return;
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

    const QString text = item.value ? formatValue(item.value(pass.ctx), item.style.mask) : QString();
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
    if (!(align & Qt::AlignHorizontal_Mask))
        align |= rtl ? Qt::AlignRight : Qt::AlignLeft;
    if (!(align & Qt::AlignVertical_Mask))
        align |= Qt::AlignVCenter;
    // Alignment is where the text sits on the page, whatever its direction.
    QTextOption option(align | Qt::AlignAbsolute);
    option.setWrapMode(QTextOption::NoWrap);
    option.setTextDirection(rtl ? Qt::RightToLeft : Qt::LeftToRight);
    p.save();
    p.setClipRect(r.adjusted(0, -r.height(), 0, r.height()));  // cut off at the column's sides only
    p.drawText(r, text, option);
    p.restore();
}
