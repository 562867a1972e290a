/*
 * Turns a document and a form description into one finished report: page header, captions with
 * lines, summary and page footer, in that order. Everything is placed in millimetres by running
 * positions, and the heights of the page header and the summary follow from where those positions
 * end. Most items hold functions that are evaluated with a RenderContext at printing, while the
 * title is read from the header dataset at once. The quantity sum depends on the form's columns
 * twice, for its place and for its width, so changes to the column list reach the summary too.
 */
#include "layouts/purchaseform.h"

#include "dataset.h"

using namespace invoicelayout;

namespace purchaseform {

// The right is decided while the report is built. Without it the column gets a constant empty
// value, so its caption and width stay and the other columns do not move.
ReportValue price(const char* field, bool withPrices)
{
    if (!withPrices)
        return fixed({});
    return rpt::value(QString::fromLatin1(field));
}

Report build(const InvoiceSource& src, const Form& form)
{
    Report r;
    r.title = form.title + QLatin1Char(' ') + src.header->field(QStringLiteral("Purchase_Main_Id")).asString();
    r.paper = PaperSize::A4;
    r.margins = {10, 10, 10, 10};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto co = [&src](const QString& f) { return companyValue(src, f); };
    const TextStyle text{.size = 9};
    const TextStyle strong{.size = 9, .bold = true};
    const double row = 5;

    // Page header: the shop, the title and the document's particulars.
    Band& p = r.pageHeader;
    p.items.push_back(rpt::picture({0, 0, 24, 24}, co(QStringLiteral("logo"))));
    p.items.push_back(rpt::expr({28, 2, W * 0.6 - 28, 8}, co(QStringLiteral("Compnayname")), {.size = 14, .bold = true}));
    double cy = 10;
    for (const QString& line : form.companyLines) {
        // The first colon parts caption from column name: "Tel:phone" gives the caption "Tel:" and
        // the column "phone". An entry without a colon is a column name as a whole and prints its
        // bare value.
        const int colon = line.indexOf(QLatin1Char(':'));
        const QString caption = colon < 0 ? QString() : line.left(colon + 1);
        const ReportValue value = co(colon < 0 ? line : line.mid(colon + 1));
        p.items.push_back(rpt::expr({28, cy, W * 0.6 - 28, 3.5},
                                    [caption, value](const RenderContext& ctx) {
                                        const QString v = value(ctx).toString();
                                        return QVariant(caption.isEmpty() ? v : caption + QLatin1Char(' ') + v);
                                    },
                                    {.size = 8}));
        // Four company lines run from 10 to 24 mm and end above the rule at 26. A fifth would end
        // at 27.5 and cross it.
        cy += 3.5;
    }
    p.items.push_back(rpt::text({W * 0.6, 2, W * 0.4, 9}, form.title, {.size = 15, .bold = true, .align = Qt::AlignRight}));
    double y = 26;
    p.items.push_back(rpt::line({0, y}, {W, y}, 0.4));
    y += 2;
    const double half = W * 0.58, lw = 30, rw = form.rightCaptionWidth;
    // Both columns start from the same y, which is not advanced here. The returned position is the
    // bottom of the column just placed.
    auto particulars = [&](const std::vector<Particular>& list, double x, double captionWidth, double valueWidth) {
        double at = y;
        for (const Particular& one : list) {
            if (one.caption.isEmpty())
                p.items.push_back(rpt::expr({x, at, captionWidth + valueWidth, row}, one.value, one.style));
            else
                addPair(p, x, at, captionWidth, valueWidth, one.caption, one.value, one.style);
            at += row;
        }
        return at;
    };
    // The left values stop 2 mm short of the right column, so long texts do not touch its
    // captions.
    const double leftEnd = particulars(form.left, 0, lw, half - lw - 2);
    const double rightEnd = particulars(form.right, half, rw, W - half - rw);
    // The longer column decides the height: with four rows left and five right it is 28 + 5 * 5 +
    // 3 = 56 mm.
    p.height = std::max(leftEnd, rightEnd) + 3;

    // The lines. The captions stand once, over the first line, not on every
    // page: one document is one group over all its lines.
    addTable(r, form.columns, W, {.headerHeight = 7, .rowHeight = 6, .size = 9}, true);
    ReportGroup all;
    all.field = QStringLiteral("Purchase_Main_ID");
    all.header = std::move(r.columnHeader);
    // A moved-from band has no guaranteed content, so it is emptied explicitly. Captions left here
    // would print besides those of the group.
    r.columnHeader = {};
    r.groups.push_back(std::move(all));

    // Summary: the quantity under its column, then the totals.
    Band& s = r.summary;
    // The column of width 0 takes what the others leave, so the place of "Qty" has to be worked
    // out again as the table is laid out. On the purchase invoice the fixed widths add up to 145,
    // the item name gets W - 145 and "Qty" starts at 17 + 28 + W - 145 = W - 100.
    double qtyX = 0, qtyW = 0, fixedWidth = 0;
    for (const Column& c : form.columns)
        fixedWidth += c.width;
    double x = 0;
    for (const Column& c : form.columns) {
        const double width = c.width > 0 ? c.width : W - fixedWidth;
        // The column is found by its caption, not by its field. A form must keep a column
        // captioned exactly "Qty", or the sum has no place or width.
        if (c.caption == u"Qty") {
            qtyX = x;
            qtyW = width;
        }
        x += width;
    }
    s.items.push_back(rpt::sum({qtyX + 1, 1, qtyW - 2, row}, QStringLiteral("Qty"),
                               masked(QStringLiteral("#,##0.##"), {.size = 9, .bold = true, .align = Qt::AlignRight})));
    const double tx = W - 75, tl = 35, tv = 40;
    // The totals start below the quantity row, at 8 mm. Four rows of 5 bring y to 28 and the
    // band's height to 30, which also covers the signatures, placed from 8 to 22 mm.
    y = 1 + row + 2;
    for (const auto& [caption, field] : {std::pair{"Total", "Total_Amount"}, std::pair{"Discount", "discount"},
                                         std::pair{"VAT", "salestax"}, std::pair{"Grand Total", "Net_Amount"}}) {
        s.items.push_back(rpt::text({tx, y, tl, row}, QString::fromLatin1(caption), strong));
        s.items.push_back(rpt::expr({tx + tl, y, tv, row}, headerValue(src, QString::fromLatin1(field)), form.totals));
        y += row;
    }
    if (form.signatures) {
        s.items.push_back(rpt::picture({2, 1 + row + 2, 40, 14}, fixed(src.userSignature)));
        s.items.push_back(rpt::picture({52, 1 + row + 2, 40, 14}, co(QStringLiteral("SignatureFile"))));
    }
    s.height = y + 2;

    // Page footer: the page, after the receiver's lines where the form has them.
    Band& f = r.pageFooter;
    if (form.receiverLine) {
        const QString rule(18, QLatin1Char('_'));
        f.items.push_back(rpt::text({0, 2, W * 0.4, row}, QStringLiteral("Receiver By ") + rule, text));
        f.items.push_back(rpt::text({W * 0.4, 2, W * 0.4, row}, QStringLiteral("Signature ") + rule, text));
    }
    f.items.push_back(rpt::expr({W * 0.8, 2, W * 0.2, row},
                                [](const RenderContext& ctx) { return QVariant(QStringLiteral("Page %1").arg(ctx.page())); },
                                {.size = 9, .align = Qt::AlignRight}));
    f.height = row + 3;
    return r;
}

} // namespace purchaseform
