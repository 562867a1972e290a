/*
 * Lays out the debit note directly, without the form shared by invoice and order. One running y
 * goes down through the page header and is started again for the summary; it supplies the band
 * heights, so the order of the calls is the order on paper. Values are given as functions
 * evaluated at printing. The totals are read from the return's header and not summed from the
 * lines, which is why they do not depend on there being lines.
 */
#include "layouts/pureturnrecipt.h"

#include "dataset.h"

using namespace invoicelayout;

namespace TPuReturnRecipt {

Report QuickRep1(const InvoiceSource& src)
{
    Report r;
    // The number is read here, while the report is built, so the header dataset must already stand
    // on the return to be printed.
    r.title = QStringLiteral("Tax Debit Note ") + src.header->field(QStringLiteral("Purchase_Main_Return_Id")).asString();
    r.paper = PaperSize::A4;
    r.margins = {5, 10, 10, 10};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 8.5};
    const TextStyle strong{.size = 8.5, .bold = true};
    const double row = 4.6;

    // Page header: the shop, the title and the note's particulars, on every page.
    Band& p = r.pageHeader;
    p.items.push_back(rpt::picture({0, 0, 24, 24}, co("logo")));
    // The company block starts right of the 24 mm logo and ends at 55 % of the width, where the
    // title begins. Each pair shares w between a 16 mm caption and its value.
    const double x = 28, cw = 16, w = W * 0.55 - x;
    p.items.push_back(rpt::expr({x, 0, w, 7}, co("Compnayname"), {.size = 13, .bold = true}));
    double y = 7;
    addPair(p, x, y, cw, w - cw, QStringLiteral("Address"), co("address1"), text);
    // The argument y += row moves down before the pair is placed, so removing or reordering a pair
    // shifts those after it. The first pair stands at 7 mm and the sixth at 7 + 5 * 4.6 = 30.
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Phone:"), co("phone"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Mobile:"), co("mobile"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Fax:"), co("fax"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("Email:"), co("email"), text);
    addPair(p, x, y += row, cw, w - cw, QStringLiteral("TRN #"), co("TrnNumber"), strong);
    p.items.push_back(rpt::text({W * 0.55, 2, W * 0.45, 9}, QStringLiteral("Tax Debit Note"),
                                {.size = 15, .bold = true, .align = Qt::AlignRight}));
    // Steps past the last pair: 30 + 4.6 + 1.5 puts the rule at 36.1 mm, and the particulars start
    // at 37.6.
    y += row + 1.5;
    p.items.push_back(rpt::line({0, y}, {W, y}, 0.4));
    y += 1.5;

    const double half = W * 0.55, lw = 20, rw = 24, idw = 12;
    // The supplier row needs three items instead of a pair: caption, number in 12 mm, and the name
    // in what remains before the 2 mm gap.
    p.items.push_back(rpt::text({0, y, lw, row}, QStringLiteral("Supplier"), strong));
    p.items.push_back(rpt::expr({lw, y, idw, row}, h("Supler_id"), strong));
    p.items.push_back(rpt::expr({lw + idw, y, half - lw - idw - 2, row}, h("Suplier_Name"), strong));
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Debit Note #"), h("Purchase_Main_Return_Id"), strong);
    // The return keeps no telephone number of its supplier.
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("Contact #"), fixed(QString()), text);
    // The right-hand pair uses the y that the left-hand one has just advanced. The left call of a
    // row has to come first, or the two would stand on different rows.
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Date"), h("Date"), masked(QStringLiteral("dd/mm/yyyy"), text));
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("TRN #"), h("trn"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Cridet Not #"), h("SupRef"), text);
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("Remarks"), h("Descripton"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Tax  Inv #"), h("SupInvRef"), text);
    // Here y is still the top of the last row, 37.6 + 3 * 4.6 = 51.4, so that row's height is
    // added and the band becomes 58 mm high.
    p.height = y + row + 2;

    const TextStyle amount = plainMoneyText({.size = 8.5, .align = Qt::AlignRight});
    // The fixed widths add up to 135 and the item name takes the rest of W. The captions stay in
    // the report's column header and are not moved into a group.
    addTable(r,
             {{QStringLiteral("S/No"), 10, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); },
               {.size = 8.5, .align = Qt::AlignHCenter}},
              {QStringLiteral("Item Code"), 28, rpt::value(QStringLiteral("barcode")), text},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), text},
              {QStringLiteral("Qty"), 12, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"), {.size = 8.5, .align = Qt::AlignRight})},
              {QStringLiteral("Price"), 17, rpt::value(QStringLiteral("Unit_Prince")), amount},
              {QStringLiteral("Amount"), 19, rpt::value(QStringLiteral("T_Prince")), amount},
              {QStringLiteral("VAT %"), 12, rpt::value(QStringLiteral("VAT")), masked(QStringLiteral("0.##"), {.size = 8.5, .align = Qt::AlignRight})},
              {QStringLiteral("Vat Amt"), 17, rpt::value(QStringLiteral("TAX")), amount},
              {QStringLiteral("G-Amount"), 20, rpt::value(QStringLiteral("T_Prince")), amount}},
             W, {.headerHeight = 6.5, .rowHeight = 5.5, .size = 8.5}, true);

    // Summary: the totals.
    Band& s = r.summary;
    const double tx = W - 70, tl = 30, tv = 40;
    y = 2;
    // Places one caption and value, then advances y. Whatever has to share a row with a total must
    // be placed before the call for that total.
    auto total = [&](const QString& caption, ReportValue value, const TextStyle& style) {
        s.items.push_back(rpt::text({tx, y, tl, row}, caption, strong));
        s.items.push_back(rpt::expr({tx + tl, y, tv, row}, std::move(value), style));
        y += row;
    };
    total(QStringLiteral("Gross Value"), h("Total_Amount"), amount);
    total(QStringLiteral("Deduction"), h("deduction"), amount);
    // The company's rate is placed first, while y is still this row's. It falls into the gap that
    // the spaces in the caption leave before the percent sign.
    s.items.push_back(rpt::expr({tx + 16, y, 10, row}, co("SalesTaxt"), masked(QStringLiteral("0.##"), {.size = 8.5, .align = Qt::AlignRight})));
    total(QStringLiteral("VAT        %"), h("Tax"), amount);
    // The frame also comes before its total. It begins 1 mm left of the caption and its 71 mm
    // reach exactly to W, as 30 for the caption and 40 for the value follow.
    s.items.push_back(rpt::box({tx - 1, y + 0.5, 71, row + 1.5}, 0.4));
    y += 0.5;
    total(QStringLiteral("Total Bill"), h("netamount"), plainMoneyText({.size = 9, .bold = true, .align = Qt::AlignRight}));
    // With y at 2 + 4 * 4.6 + 0.5 = 20.9 the band is 22.9 mm high, just enough for the frame,
    // which ends at 22.4.
    s.height = y + 2;

    r.pageFooter = {6, {rpt::expr({0, 1, W, 4.5}, [](const RenderContext& ctx) { return QVariant(QStringLiteral("Page %1").arg(ctx.page())); },
                                  {.size = 8, .align = Qt::AlignHCenter})}};
    return r;
}

} // namespace TPuReturnRecipt
