/*
 * Lays out the tax credit note of a sales return once and prints it at two sizes. Both public
 * forms hand their paper, margins and scale to one shared builder, which fills the bands from the
 * return header, the company row and the lines of the InvoiceSource. Positions hang on a running y
 * that moves down row by row, so the order of the statements is the order on the paper, and the
 * header's and summary's heights are taken from y once their last row is placed.
 */
#include "layouts/salesreturnrecipt.h"

#include "dataset.h"

using namespace invoicelayout;

namespace {

// What differs between the two sizes. The builder knows nothing else about the form, so a change
// to a caption, field or column reaches A4 and A5 together.
struct Variant {
    PaperSize paper;
    QMarginsF margins;
    double k;  // the A5 form is the A4 one made smaller
};

// Multiplies font sizes and most lengths by k: at 0.72 the 8.5 text becomes 6.12 and the 4.6 row
// 3.312. A few small gaps and the line widths stay unscaled. src.header must be set, because the
// return number is read here for the title.
Report build(const InvoiceSource& src, const Variant& v)
{
    Report r;
    r.title = QStringLiteral("Tax Credit Note ") + src.header->field(QStringLiteral("Sales_Main_Return_ID")).asString();
    r.paper = v.paper;
    r.margins = v.margins;
    r.data = src.lines;
    // Read after paper and margins are set, because the right-hand positions below are measured
    // from this width.
    const double W = r.pageSizeMm().width();
    const double k = v.k;
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 8.5 * k};
    const TextStyle strong{.size = 8.5 * k, .bold = true};
    const double row = 4.6 * k;

    // Page header: the shop, the title and the note's particulars, on every page.
    Band& p = r.pageHeader;
    p.items.push_back(rpt::picture({0, 0, 24 * k, 24 * k}, co("logo")));
    // The company text starts 4 * k right of the 24 * k logo and ends at 55 % of the width, where
    // the title begins. Within a pair, cw goes to the caption and the rest of w to the value.
    const double x = 28 * k, cw = 14 * k, w = W * 0.55 - x;
    p.items.push_back(rpt::expr({x, 0, w, 7 * k}, co("Compnayname"), {.size = 13 * k, .bold = true}));
    p.items.push_back(rpt::expr({x, 7 * k, w, row}, co("address1"), text));
    double y = 7 * k + row;
    addPair(p, x, y, cw, w - cw, QStringLiteral("Phone:"), co("phone"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Mobile:"), co("mobile"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Fax:"), co("fax"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Email:"), co("email"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("TRN #"), co("TrnNumber"), strong);
    p.items.push_back(rpt::text({W * 0.55, 2 * k, W * 0.45, 9 * k}, QStringLiteral("Tax Credit Note"),
                                {.size = 15 * k, .bold = true, .align = Qt::AlignRight}));
    y += row + 1.5 * k;
    p.items.push_back(rpt::line({0, y}, {W, y}, 0.4));
    y += 1.5 * k;

    const double half = W * 0.55, lw = 20 * k, rw = 24 * k;
    addPair(p, 0, y, lw, half - lw - 2, QStringLiteral("Customer"), h("Costumer_Name"), strong);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Credit Note #"), h("Sales_Main_Return_ID"), strong);
    // The left pair moves y down and the right pair reuses it, so the left call has to come first
    // on each line.
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("Contact #"), h("phone"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Date"), h("Date"), masked(QStringLiteral("dd/mm/yyyy"), text));
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("Address"), h("address"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Tax  Inv #"), h("SalesInvNo"), text);
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("TRN #"), h("trn"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Salesman:"), h("username"), text);
    p.items.push_back(rpt::expr({0, y += row, lw, row}, h("AccNo"), text));
    p.items.push_back(rpt::expr({half + rw, y, W - half - rw, row}, h("Netamount"), plainMoneyText(strong)));
    // y is the top of the last row here, so the band needs that row and a gap more. On A4 y passes
    // 11.6, 30, 36.1, 37.6 and 56, which gives a height of 62.6.
    p.height = y + row + 2 * k;

    const TextStyle amount = plainMoneyText({.size = 8.5 * k, .align = Qt::AlignRight});
    // The fixed columns add up to 135 * k, which is 135 on A4 and 97.2 on A5; Item Name is the one
    // column given width 0.
    addTable(r,
             {{QStringLiteral("S/No"), 10 * k, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); },
               {.size = 8.5 * k, .align = Qt::AlignHCenter}},
              {QStringLiteral("Barcode"), 28 * k, rpt::value(QStringLiteral("barcode")), text},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), text},
              {QStringLiteral("Qty"), 12 * k, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"), {.size = 8.5 * k, .align = Qt::AlignRight})},
              {QStringLiteral("Price"), 17 * k, rpt::value(QStringLiteral("Unit_Prince")), amount},
              {QStringLiteral("Amount"), 19 * k, rpt::value(QStringLiteral("T_Prince")), amount},
              {QStringLiteral("VAT %"), 12 * k, rpt::value(QStringLiteral("VAT")), masked(QStringLiteral("0.##"), {.size = 8.5 * k, .align = Qt::AlignRight})},
              {QStringLiteral("Vat Amt"), 17 * k, rpt::value(QStringLiteral("VAT_Amount")), amount},
              {QStringLiteral("G-Amount"), 20 * k, rpt::value(QStringLiteral("Total_VAT_Amount")), amount}},
             W, {.headerHeight = 6.5 * k, .rowHeight = 5.5 * k, .size = 8.5 * k}, true);

    // Summary: the totals, the amount in words and the signature.
    Band& s = r.summary;
    // Caption and value, 30 * k and 40 * k, fill the 70 * k block, so the values end at the right
    // edge.
    const double tx = W - 70 * k, tl = 30 * k, tv = 40 * k;
    y = 2 * k;
    auto total = [&](const QString& caption, ReportValue value, const TextStyle& style) {
        s.items.push_back(rpt::text({tx, y, tl, row}, caption, strong));
        s.items.push_back(rpt::expr({tx + tl, y, tv, row}, std::move(value), style));
        y += row;
    };
    const TextStyle money = plainMoneyText({.size = 8.5 * k, .align = Qt::AlignRight});
    total(QStringLiteral("Gross Value"), h("Total_Amount"), money);
    total(QStringLiteral("Deduction"), h("deduction"), money);
    // The rate goes into the gap left in the VAT caption, from 16 * k to 26 * k of its 30 * k. It
    // must be placed before total(), which moves y to the next row.
    s.items.push_back(rpt::expr({tx + 16 * k, y, 10 * k, row}, co("SalesTaxt"), masked(QStringLiteral("0.##"), {.size = 8.5 * k, .align = Qt::AlignRight})));
    total(QStringLiteral("VAT        %"), h("taxt"), money);
    s.items.push_back(rpt::box({tx - 1, y + 0.5, 70 * k + 1, row + 1.5}, 0.4));
    y += 0.5;
    total(QStringLiteral("Total Bill"), h("TotalWTax"), plainMoneyText({.size = 9 * k, .bold = true, .align = Qt::AlignRight}));
    y += 3 * k;
    s.items.push_back(rpt::stretch(rpt::text({0, y, W, row}, src.amountInWords, {.size = 8 * k, .bold = true})));
    y += row + 6 * k;
    s.items.push_back(rpt::text({0, y, W * 0.5, row}, QStringLiteral("Goods Recive in good Condition"), text));
    s.items.push_back(rpt::line({W - 60 * k, y + row}, {W, y + row}, 0.2));
    s.items.push_back(rpt::text({W - 60 * k, y + row + 0.5, 60 * k, row}, QStringLiteral("Reciver's Signature"),
                                {.size = 8.5 * k, .align = Qt::AlignHCenter}));
    // The signature caption ends at y + 2 * row + 0.5, so this height leaves half a unit below it.
    s.height = y + 2 * row + 1;

    r.pageFooter = {6 * k, {rpt::pageNumber({0, 1, W, 4.5 * k}, QStringLiteral("Page %1 of %2"),
                                            {.size = 8 * k, .align = Qt::AlignHCenter})}};
    return r;
}

} // namespace

namespace TSales_Return_Recipt {
Report QuickRep1(const InvoiceSource& src)
{
    return build(src, {PaperSize::A4, {5, 10, 10, 10}, 1});
}
} // namespace TSales_Return_Recipt

namespace TSales_Return_ReciptA5 {
Report QuickRep1(const InvoiceSource& src)
{
    return build(src, {PaperSize::A5, {5, 7, 5, 7}, 0.72});
}
} // namespace TSales_Return_ReciptA5
