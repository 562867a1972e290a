/*
 * Lays out the short sales invoice once, in build, and gives it out in two variants that differ in
 * paper, scale and a few optional parts. Build fills the bands from top to bottom, moving y down
 * as rows are added and setting each height from what was placed. Header and company values come
 * from the source through h and co, while the table columns read the line dataset. Sizes
 * multiplied by k grow with the variant, but small gaps written as plain numbers do not.
 */
#include "layouts/a5invoice.h"

#include "dataset.h"

using namespace invoicelayout;

namespace {

// What sets the two prints apart. The flags switch on the Loc column, the VAT/Tax total and the
// "Prepare By" pair; margin is used for all four sides.
struct Variant {
    PaperSize paper;
    double margin;
    double scale;  // the Letter print is the A5 design enlarged
    bool location;
    bool vatRow;
    bool preparedBy;
};

Report build(const InvoiceSource& src, const Variant& v)
{
    Report r;
    r.title = QStringLiteral("Sales Invoice ") + src.header->field(QStringLiteral("Sales_Main_Id")).asString();
    r.paper = v.paper;
    r.margins = {v.margin, v.margin, v.margin, v.margin};
    r.data = src.lines;
    // Read only after paper and margins are set on the report; right-hand positions in the bands
    // are measured back from it.
    const double W = r.pageSizeMm().width();
    const double k = v.scale;
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 7.5 * k};
    const TextStyle strong{.size = 7.5 * k, .bold = true};
    const double row = 4.2 * k;

    // Title band: the shop and the title.
    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({0, 0, 20 * k, 20 * k}, co("logo")));
    const double x = 23 * k;
    t.items.push_back(rpt::expr({x, 0, W - x, 7 * k}, co("Compnayname"), {.size = 12 * k, .bold = true}));
    // Three text rows follow the 7 * k name line. At scale 1 they start at 7, 11.2 and 15.4 and
    // end at 19.6, above the rule at 21.5.
    t.items.push_back(rpt::expr({x, 7 * k, W - x, row}, co("address1"), text));
    t.items.push_back(rpt::expr({x, 7 * k + row, W - x, row}, co("phone"), text));
    t.items.push_back(rpt::expr({x, 7 * k + 2 * row, W - x, row}, co("email"), text));
    t.items.push_back(rpt::line({0, 21.5 * k}, {W, 21.5 * k}, 0.4));
    t.items.push_back(rpt::text({0, 22.5 * k, W, 7 * k}, QStringLiteral("Sales Invoice"), {.size = 11 * k, .bold = true, .align = Qt::AlignHCenter}));
    t.height = 30 * k;

    // Column header: the customer and the invoice, then the captions, on every page.
    Band& c = r.columnHeader;
    // The left block takes 58% of the width and its values stop 2 short of the right block, which
    // keeps the two from touching.
    const double half = W * 0.58, cw = 18 * k, rcw = 20 * k;
    double y = 0;
    addPair(c, 0, y, cw, half - cw - 2, QStringLiteral("Customer"), h("Costumer_Name"), text);
    addPair(c, half, y, rcw, W - half - rcw, QStringLiteral("Invoice No."), h("Sales_Main_Id"), strong);
    // The left pair moves y to the next row inside its own call and the right pair reuses it, so
    // the left call must stay first.
    addPair(c, 0, y += row, cw, half - cw - 2, QStringLiteral("Contact #"), h("Phone"), text);
    addPair(c, half, y, rcw, W - half - rcw, QStringLiteral("Date"), h("Date"), masked(QStringLiteral("dd/mm/yyyy"), text));
    // Uses the same cell as the date above: the date stands at the left and the time is aligned
    // right.
    c.items.push_back(rpt::expr({half + rcw, y, W - half - rcw, row}, h("Date"), masked(QStringLiteral("hh:nn AM/PM"), {.size = 7.5 * k, .align = Qt::AlignRight})));
    addPair(c, 0, y += row, cw, half - cw - 2, QStringLiteral("Address"), h("Address"), text);
    // The caption here is itself data, the invoice type, with AccNo as its value, so the two cells
    // are placed by hand instead of through addPair.
    c.items.push_back(rpt::expr({half, y, rcw, row}, h("InvoiceType"), strong));
    c.items.push_back(rpt::expr({half + rcw, y, W - half - rcw, row}, h("AccNo"), text));
    addPair(c, 0, y += row, cw, half - cw - 2, QStringLiteral("Remarks"), h("Descripton"), text);
    // Shares the Remarks row, so leaving it out changes no height.
    if (v.preparedBy)
        addPair(c, half, y, rcw, W - half - rcw, QStringLiteral("Prepare By"), h("username"), text);
    addPair(c, 0, y += row, cw, half - cw - 2, QStringLiteral("Salesman:"), h("salesmanname"), text);
    // By now y is four rows down; one more row and 2 of space close the band. At scale 1 that is 5
    // * 4.2 + 2 = 23.
    c.height = y + row + 2;

    std::vector<Column> cols{{QStringLiteral("S/No."), 9 * k, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); }, centre},
                             {QStringLiteral("Item Code"), 25 * k, rpt::value(QStringLiteral("barcode")), {}, true},
                             {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("itemname")), {}},
                             {QStringLiteral("Qty"), 11 * k, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
                             {QStringLiteral("Price"), 16 * k, rpt::value(QStringLiteral("Unit_Prince")), plainMoneyText()},
                             {QStringLiteral("Total"), 18 * k, rpt::value(QStringLiteral("Netamount")), plainMoneyText()}};
    // Appended last, so the location stands to the right of Total and the other columns keep their
    // order.
    if (v.location)
        cols.push_back({QStringLiteral("Loc"), 14 * k, rpt::value(QStringLiteral("location")), {}});
    addTable(r, cols, W, {.headerHeight = 5.5 * k, .rowHeight = 4.8 * k, .size = 7.5 * k}, src.printItemCode);

    Band& s = r.summary;
    // The totals block is 58 * k wide against the right edge: 26 * k for captions and the
    // remaining 32 * k for amounts.
    const double tx = W - 58 * k, tl = 26 * k, tv = 58 * k - tl;
    struct Total {
        const char* caption;
        const char* field;
    };
    // Amounts come from the invoice header. Without the VAT row the net amount is still printed as
    // stored; nothing is recalculated here.
    std::vector<Total> totals{{"Sub Total", "Total_Amount"}, {"Discount", "totaldiscount"}};
    if (v.vatRow)
        totals.push_back({"VAT/Tax", "Salestext"});
    y = 1.5 * k;
    for (const Total& tot : totals) {
        s.items.push_back(rpt::text({tx, y, tl, row}, QString::fromLatin1(tot.caption), strong));
        s.items.push_back(rpt::expr({tx + tl, y, tv, row}, h(tot.field), moneyText({.size = 7.5 * k, .align = Qt::AlignRight})));
        y += row;
    }
    // Starts 1 left of the block and is 1 wider, so its right side still falls on W.
    s.items.push_back(rpt::box({tx - 1, y + 0.5, 58 * k + 1, row + 1.5}, 0.4));
    s.items.push_back(rpt::text({tx, y + 0.5, tl, row + 1.5}, QStringLiteral("Net Amount"), {.size = 8.5 * k, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y + 0.5, tv - 0.5, row + 1.5}, h("Net_Amount"),
                                moneyText({.size = 8.5 * k, .bold = true, .align = Qt::AlignRight})));
    y += row + 3;
    s.items.push_back(rpt::text({0, y, W, row}, wrapText(src.amountInWords, W, 7 * k), {.size = 7 * k, .bold = true, .align = Qt::AlignLeft | Qt::AlignTop}));
    // Reserves a second row for long wording. The limit shrinks with the scale: over 80 characters
    // at scale 1, but from 58 at scale 1.4, since 80 / 1.4 is about 57.1.
    y += row * (src.amountInWords.size() > 80 / k ? 2 : 1) + 1.5;
    const QString footer = wrapText(src.company->field(QStringLiteral("invoicefooter")).asString(), W - 12 * k, 7 * k);
    // Counted after wrapping, so the note and the band height grow with the text; a footer without
    // line breaks counts as one line.
    const int footerLines = int(footer.count(QLatin1Char('\n'))) + 1;
    s.items.push_back(rpt::text({0, y, 12 * k, row}, QStringLiteral("Note:"), strong));
    s.items.push_back(rpt::text({12 * k, y, W - 12 * k, row * footerLines}, footer, {.size = 7 * k, .align = Qt::AlignLeft | Qt::AlignTop}));
    s.height = y + row * footerLines + 1;

    r.pageFooter = {5 * k, {rpt::pageNumber({0, 1, W, 4 * k}, QStringLiteral("Page %1 of %2"), {.size = 7 * k, .align = Qt::AlignHCenter})}};
    return r;
}

} // namespace

namespace TPos_recipt2 {
Report QuickRep1(const InvoiceSource& src)
{
    return build(src, {.paper = PaperSize::A5, .margin = 5, .scale = 1, .location = true, .vatRow = true, .preparedBy = false});
}
} // namespace TPos_recipt2

namespace TSalesInvoiceA5NT {
Report QuickRep1(const InvoiceSource& src)
{
    // The Letter variant has no Loc column and no VAT row, but names who prepared the invoice.
    return build(src, {.paper = PaperSize::Letter, .margin = 10, .scale = 1.4, .location = false, .vatRow = false, .preparedBy = true});
}
} // namespace TSalesInvoiceA5NT
