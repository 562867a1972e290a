/*
 * Builds printable sales documents (quotations, invoices, proforma invoices and a delivery order)
 * from one invoice source. Each public builder returns a report with its page set-up, a title
 * band, an item table over the source's lines and a summary; three of the quotation variants share
 * one Letter routine. Header and company fields are reached by name through small helpers.
 * Positions are in millimetres, worked out from the page width and a running `y`, so the order of
 * the steps decides both where items land and how high the bands become.
 */
#include "layouts/orderrecipt.h"

#include "dataset.h"

using namespace invoicelayout;

namespace {

// Used as the value of the first column in the item tables. The number comes from the render
// context and not from a field of the lines, so nothing has to be stored for it.
QVariant rowNumber(const RenderContext& c)
{
    return c.lineNo();
}

// Read from the header's current record while the report is being built, so the header must
// already stand on the wanted document.
QString number(const InvoiceSource& src)
{
    return src.header->field(QStringLiteral("Demand_id")).asString();
}

// The Letter quotation, with the company block or the title picture.
enum class Head { CompanyBlock, Picture, Blank };

// `head` decides what fills the top of the page and `shipment` adds one row to the customer box.
// Everything below follows from `top` and `boxHeight`, while the table and the summary are the
// same for the variants.
Report letter(const InvoiceSource& src, Head head, bool shipment)
{
    Report r;
    r.title = QStringLiteral("Quotation ") + number(src);
    r.paper = PaperSize::Letter;
    r.margins = {7.62, 7.62, 7.62, 10};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    // Both helpers hold `src` by reference and are called only while the report is being built. A
    // field name is plain text here, so a misspelt one is not caught by the compiler.
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };

    // A reference to the report's own band: items and height set through `t` land in `r` directly.
    Band& t = r.titleBand;
    double top = 0;
    if (head == Head::CompanyBlock) {
        t.items.push_back(rpt::picture({0, 0, 24, 24}, co("logo")));
        // The text starts 4 mm to the right of the 24 mm logo. The 62 keeps the 60 mm of the word
        // "Quotation" free at the right edge, with 2 mm between: a W of 200 leaves 110 for the
        // company lines.
        const double x = 28, w = W - x - 62;
        t.items.push_back(rpt::expr({x, 0, w, 8}, co("Compnayname"), {.size = 14, .bold = true}));
        t.items.push_back(rpt::expr({x, 8, w, 4.5}, co("address1"), plain));
        addPair(t, x, 12.5, 12, w - 12, QStringLiteral("Tel:"), co("phone"));
        addPair(t, x, 17, 12, w - 12, QStringLiteral("Email:"), co("email"));
        addPair(t, x, 21.5, 12, w - 12, QStringLiteral("TRN:"), co("TrnNumber"));
        top = 28;
    } else {
        // The letter-head paper's own height is kept free when the picture is left out.
        if (head == Head::Picture)
            t.items.push_back(rpt::picture({0, 0, W, 26}, co("SalesInvoiceTitle")));
        // The same start with or without the picture, which is 26 mm high and so leaves 2 mm below
        // it.
        top = 28;
    }
    // Beside the company block the word stands at the very top. With the other heads it goes below
    // the head area, and the 10 mm added next moves the boxes clear of its 9 mm height, so they
    // start at 38.
    t.items.push_back(rpt::text({W - 60, head == Head::CompanyBlock ? 0 : top, 60, 9}, QStringLiteral("Quotation"),
                                {.size = 16, .bold = true, .align = Qt::AlignRight}));
    if (head != Head::CompanyBlock)
        top += 10;
    // The customer box has five rows, or six with the shipment address, and its height follows: 2
    // + 5 * 4.8 = 26 mm, or 30.8 mm with six. A row added below must be counted here too.
    const int rows = shipment ? 6 : 5;
    const double row = 4.8, boxHeight = 2 + rows * row, leftW = W * 0.58;
    // The left box stops 2 mm short of `leftW`, which makes the gap between the two. Both have the
    // same height, although the right one fills only four rows.
    t.items.push_back(rpt::box({0, top, leftW - 2, boxHeight}));
    t.items.push_back(rpt::box({leftW, top, W - leftW, boxHeight}));
    double y = top + 1.5;
    // Caption and value together end at 1.5 + 22 + vw = leftW - 3.5, which is 1.5 mm inside the
    // right edge of the box.
    const double cw = 22, vw = leftW - 2 - cw - 3;
    t.items.push_back(rpt::expr({1.5, y, leftW - 5, 4.7}, h("Costumer_Name"), {.size = 9.5, .bold = true}));
    // `y += row` moves down before the pair is placed, so each call lands one row below the last.
    // The order of the calls is the printed order.
    addPair(t, 1.5, y += row, cw, vw, QStringLiteral("Contact #"), h("Phone"));
    addPair(t, 1.5, y += row, cw, vw, QStringLiteral("Address"), h("Address"));
    addPair(t, 1.5, y += row, cw, vw, QStringLiteral("TRN #"), h("Trnnumber"));
    addPair(t, 1.5, y += row, cw, vw, QStringLiteral("Remarks"), h("Remarks"));
    if (shipment)
        addPair(t, 1.5, y += row, cw, vw, QStringLiteral("Shipment"), h("ShipmentAdddress"));
    // Back to the first row, so that the right box is filled level with the left one.
    y = top + 1.5;
    const double rx = leftW + 1.5, rcw = 25, rvw = W - leftW - rcw - 3;
    addPair(t, rx, y, rcw, rvw, QStringLiteral("Quotation #"), h("Demand_id"), {.size = 9.5, .bold = true});
    addPair(t, rx, y += row, rcw, rvw, QStringLiteral("Date"), h("date1"), masked(QStringLiteral("dd/mm/yyyy"), plain));
    addPair(t, rx, y += row, rcw, rvw, QStringLiteral("Customer"), h("Accno"), plain);
    addPair(t, rx, y += row, rcw, rvw, QStringLiteral("Prepare By"), h("Username"), plain);
    // Counts from the boxes and not from `y`, which stands at the last row of the shorter right
    // side. With the company block and five rows this gives 28 + 26 + 3 = 57 mm.
    t.height = top + boxHeight + 3;

    r.pageHeader = {5, {rpt::pageNumber({W - 60, 0, 60, 4.5}, QStringLiteral("Page %1 of %2"), {.size = 7.5, .align = Qt::AlignRight})}};

    // The columns with a width of their own take 141 mm in all; the description has 0 in that
    // place. Captions, widths, values and styles belong together per column, so a column can be
    // moved as one entry.
    addTable(r,
             {{QStringLiteral("S/no"), 10, rowNumber, centre},
              {QStringLiteral("Item Code"), 26, rpt::value(QStringLiteral("Barcode")), plain, true},
              {QStringLiteral("Description"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain},
              {QStringLiteral("Qty"), 14, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
              {QStringLiteral("Price"), 19, rpt::value(QStringLiteral("Unit_Prince")), plainMoneyText()},
              {QStringLiteral("Amount"), 21, rpt::value(QStringLiteral("T_Prince")), plainMoneyText()},
              {QStringLiteral("VAT %"), 12, rpt::value(QStringLiteral("VAT")), masked(QStringLiteral("0 %"))},
              {QStringLiteral("VAT"), 16, rpt::value(QStringLiteral("SalesTax")), plainMoneyText()},
              {QStringLiteral("G-Total"), 23, rpt::value(QStringLiteral("TotalAmount")), moneyText()}},
             W, {.rowHeight = 6, .size = 8}, src.printItemCode);

    Band& s = r.summary;
    // The totals stand in a block 72 mm wide against the right edge: 34 mm for the caption and 38
    // for the value.
    const double tx = W - 72, tl = 34, tv = 72 - tl;
    const TextStyle money = moneyText();
    y = 2;
    s.items.push_back(rpt::text({0, y, 18, 5}, QStringLiteral("Total Qty"), bold));
    // The quantity is added up from the printed lines, whereas the money figures below are the
    // header's stored totals and are not worked out again here.
    s.items.push_back(rpt::sum({18, y, 20, 5}, QStringLiteral("Qty"), masked(QStringLiteral("#,##0.##"), plain)));
    s.items.push_back(rpt::text({tx + 1, y, tl, 5.5}, QStringLiteral("Gross Value"), bold));
    s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 5.5}, h("T_Amount"), money));
    y += 5.5;
    s.items.push_back(rpt::text({tx + 1, y, 11, 5.5}, QStringLiteral("VAT"), bold));
    // The rate shown is the company's field, while the tax amount next to it is the document's
    // own.
    s.items.push_back(rpt::expr({tx + 12, y, 14, 5.5}, co("SalesTaxt"), masked(QStringLiteral("0 %"), plain)));
    s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 5.5}, h("salestax"), money));
    y += 5.5;
    s.items.push_back(rpt::box({tx, y, 72, 7}, 0.4));
    s.items.push_back(rpt::text({tx + 1, y, tl, 7}, QStringLiteral("Total Bill"), {.size = 10, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 7}, h("T_AmountTax"),
                                moneyText({.size = 10, .bold = true, .align = Qt::AlignRight})));
    y += 9;
    // The amount in words comes ready-made from the source, so this layout does no number spelling
    // of its own.
    s.items.push_back(rpt::stretch(rpt::text({0, y, W, 5}, src.amountInWords, {.size = 8.5, .bold = true})));
    y += 7;
    // Two signature pictures from different places: the first belongs to the source, the second is
    // a company field. The 15 mm step after them clears their height of 14 and leaves 1 mm before
    // the lines.
    s.items.push_back(rpt::picture({2, y, 40, 14}, fixed(src.userSignature)));
    s.items.push_back(rpt::picture({52, y, 40, 14}, co("SignatureFile")));
    y += 15;
    // Two lines of 50 mm with 10 mm between them. The captions below repeat the same start and
    // width, so centring them puts each in the middle of its line.
    s.items.push_back(rpt::line({W - 110, y}, {W - 60, y}));
    s.items.push_back(rpt::line({W - 50, y}, {W, y}));
    s.items.push_back(rpt::text({W - 110, y + 0.5, 50, 5}, QStringLiteral("Customer Signature"), {.size = 8, .align = Qt::AlignHCenter}));
    s.items.push_back(rpt::text({W - 50, y + 0.5, 50, 5}, QStringLiteral("Salesman Signature"), {.size = 8, .align = Qt::AlignHCenter}));
    // The captions end 5.5 mm below `y`, so 6 mm holds them.
    s.height = y + 6;
    return r;
}

} // namespace

namespace TOrder_recipt {

// The Letter quotation under the company block, without the shipment row, so its customer box has
// five rows.
Report QuickRep2(const InvoiceSource& src)
{
    return letter(src, Head::CompanyBlock, false);
}

// Sets up an A4 page of its own instead of going through letter(). Its table carries a remark per
// line where the Letter one has tax columns, and its summary adds a discount row.
Report QuickRep1(const InvoiceSource& src)
{
    Report r;
    r.title = QStringLiteral("Quotation ") + number(src);
    r.paper = PaperSize::A4;
    r.margins = {7.62, 7.62, 7.62, 10};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };
    const double row = 4.7;

    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({0, 0, 24, 24}, co("logo")));
    const double x = 28, w = W - x - 62, cw = 17;
    t.items.push_back(rpt::expr({x, 0, w, 7}, co("Compnayname"), {.size = 14, .bold = true}));
    double y = 7;
    addPair(t, x, y, cw, w - cw, QStringLiteral("Address"), co("address1"));
    addPair(t, x, y += row, cw, w - cw, QStringLiteral("Phone:"), co("phone"));
    addPair(t, x, y += row, cw, w - cw, QStringLiteral("Mobile:"), co("mobile"));
    addPair(t, x, y += row, cw, w - cw, QStringLiteral("Fax:"), co("fax"));
    addPair(t, x, y += row, cw, w - cw, QStringLiteral("Email:"), co("email"));
    addPair(t, x, y += row, cw, w - cw, QStringLiteral("TRN #"), co("TrnNumber"));
    t.items.push_back(rpt::text({W - 60, 0, 60, 9}, QStringLiteral("INVOICE SALES"), {.size = 15, .bold = true, .align = Qt::AlignRight}));
    // `y` still stands on the last company pair, so one more row and 2 mm lead to the boxes: 7 + 5
    // * 4.7 = 30.5, then 37.2. Leaving out a pair above moves the boxes up by itself.
    const double top = y + row + 2, leftW = W * 0.58, boxHeight = 2 + 4 * row;
    t.items.push_back(rpt::box({0, top, leftW - 2, boxHeight}));
    t.items.push_back(rpt::box({leftW, top, W - leftW, boxHeight}));
    const double lcw = 20, vw = leftW - lcw - 5, rx = leftW + 1.5, rcw = 22, rvw = W - leftW - rcw - 3;
    y = top + 1;
    // Left and right pairs are added in turn and only the left call moves `y`, so the right one
    // that follows shares its line. With the two swapped, the right value would land one row
    // higher.
    addPair(t, 1.5, y, lcw, vw, QStringLiteral("Customer"), h("Costumer_Name"));
    addPair(t, rx, y, rcw, rvw, QStringLiteral("Order No."), h("Demand_id"), {.size = 9.5, .bold = true});
    addPair(t, 1.5, y += row, lcw, vw, QStringLiteral("Contact #"), h("Phone"));
    addPair(t, rx, y, rcw, rvw, QStringLiteral("Date"), h("date1"), masked(QStringLiteral("dd/mm/yyyy"), plain));
    addPair(t, 1.5, y += row, lcw, vw, QStringLiteral("Address"), h("Address"));
    addPair(t, rx, y, rcw, rvw, QStringLiteral("TRN #"), h("Trnnumber"));
    addPair(t, 1.5, y += row, lcw, vw, QStringLiteral("Remarks"), h("Remarks"));
    addPair(t, rx, y, rcw, rvw, QStringLiteral("Salesman:"), h("Username"));
    t.height = top + boxHeight + 3;

    addTable(r,
             {{QStringLiteral("S/No"), 10, rowNumber, centre},
              {QStringLiteral("Part No"), 28, rpt::value(QStringLiteral("Barcode")), plain, true},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain},
              {QStringLiteral("Qty"), 14, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
              {QStringLiteral("Price"), 20, rpt::value(QStringLiteral("Unit_Prince")), moneyText()},
              {QStringLiteral("Amount"), 22, rpt::value(QStringLiteral("T_Prince")), moneyText()},
              {QStringLiteral("Remarks"), 30, rpt::value(QStringLiteral("Remarks")), plain}},
             W, {.rowHeight = 6, .size = 8}, src.printItemCode);

    Band& s = r.summary;
    const double tx = W - 72, tl = 34, tv = 72 - tl;
    const TextStyle money = moneyText();
    y = 2;
    // Each caption travels with its header field, so a total can be added or moved as one entry.
    // Three rows of 5.5 mm starting at 2 put the box below at 18.5.
    for (const auto& [caption, field] : {std::pair{"Sub Total", "T_Amount"}, std::pair{"Discount", "Discount"},
                                         std::pair{"VAT 5%", "salestax"}}) {
        s.items.push_back(rpt::text({tx + 1, y, tl, 5.5}, QString::fromLatin1(caption), bold));
        s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 5.5}, h(field), money));
        y += 5.5;
    }
    s.items.push_back(rpt::box({tx, y, 72, 7}, 0.4));
    s.items.push_back(rpt::text({tx + 1, y, 25, 7}, QStringLiteral("Total Amount"), {.size = 9.5, .bold = true}));
    s.items.push_back(rpt::text({tx + 27, y, 10, 7}, QStringLiteral("AED"), {.size = 9.5, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 7}, h("T_AmountTax"),
                                moneyText({.size = 9.5, .bold = true, .align = Qt::AlignRight})));
    // The box is 7 mm high, which leaves 2 mm before the amount in words.
    y += 9;
    s.items.push_back(rpt::stretch(rpt::text({0, y, W, 5}, src.amountInWords, {.size = 8.5, .bold = true})));
    s.height = y + 6;
    return r;
}

} // namespace TOrder_recipt

namespace TOrderLeaderHead {
// Both choices print the shipment row and keep the same head height, so the title band is 38 +
// 30.8 + 3 = 71.8 mm either way and switching the picture moves nothing.
Report QuickRep2(const InvoiceSource& src, bool titlePicture)
{
    return letter(src, titlePicture ? Head::Picture : Head::Blank, true);
}
} // namespace TOrderLeaderHead

namespace TOrderReciptDotMat {

// A plain page in a fixed-width font, without boxes. The item columns have empty captions, a
// heading height of 0 and no grid, so a reader tells them apart by position alone; changing their
// order changes what the page seems to say.
Report QuickRep1(const InvoiceSource& src)
{
    Report r;
    r.title = QStringLiteral("Proforma Invoice ") + number(src);
    r.paper = PaperSize::Letter;
    r.margins = {7.62, 7.62, 7.62, 30};
    r.fontFamily = QStringLiteral("DejaVu Sans Mono");
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 9};
    const TextStyle rightText{.size = 9, .align = Qt::AlignRight};

    Band& t = r.titleBand;
    t.items.push_back(rpt::text({0, 0, W, 8}, QStringLiteral("PROFORMA INVOICE"), {.size = 13, .bold = true, .align = Qt::AlignHCenter}));
    double y = 12;
    // Four rows of 5 mm from 12 to 32, within the band's 36. The items at the right edge use 12,
    // 17, 22 and 27 as fixed positions, so changing the step here would put the two sides out of
    // line.
    for (const char* f : {"Costumer_Name", "Phone", "Address", "Trnnumber"}) {
        t.items.push_back(rpt::expr({0, y, 120, 5}, h(f), text));
        y += 5;
    }
    t.items.push_back(rpt::expr({W - 60, 12, 60, 5}, h("Demand_id"), {.size = 9, .bold = true, .align = Qt::AlignRight}));
    t.items.push_back(rpt::expr({W - 60, 17, 60, 5}, h("date1"), masked(QStringLiteral("dd/mm/yyyy"), rightText)));
    t.items.push_back(rpt::expr({W - 60, 22, 60, 5}, h("Username"), rightText));
    // This is the company's tax number; the customer's own is the last of the four rows on the
    // left.
    t.items.push_back(rpt::text({W - 60, 27, 14, 5}, QStringLiteral("TRN #"), text));
    t.items.push_back(rpt::expr({W - 46, 27, 46, 5}, companyValue(src, QStringLiteral("TrnNumber")), rightText));
    t.height = 36;
    r.pageHeader = {5, {rpt::pageNumber({W - 60, 0, 60, 4.5}, QStringLiteral("Page %1 of %2"), {.size = 8, .align = Qt::AlignRight})}};

    // Quantity and rate keep the layout's two decimals; money shows as everywhere.
    const QString twoDecimals = QStringLiteral("0.00");
    addTable(r,
             {{{}, 9, rowNumber, right},
              {{}, 28, rpt::value(QStringLiteral("Barcode")), plain, true},
              {{}, 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain},
              {{}, 14, rpt::value(QStringLiteral("Qty")), masked(twoDecimals)},
              {{}, 19, rpt::value(QStringLiteral("Unit_Prince")), plainMoneyText()},
              {{}, 21, rpt::value(QStringLiteral("T_Prince")), plainMoneyText()},
              {{}, 12, rpt::value(QStringLiteral("VAT")), masked(twoDecimals)},
              {{}, 17, rpt::value(QStringLiteral("SalesTax")), plainMoneyText()},
              {{}, 22, rpt::value(QStringLiteral("TotalAmount")), plainMoneyText()}},
             W, {.headerHeight = 0, .rowHeight = 5.5, .size = 9, .grid = false}, src.printItemCode);

    Band& s = r.summary;
    const TextStyle amount = moneyText(rightText);
    y = 4;
    s.items.push_back(rpt::expr({W - 45, y, 45, 5}, h("T_Amount"), amount));
    // The step to the next row sits in the caption's rectangle, and the amount after it reads the
    // new `y`. The caption must therefore be added first.
    s.items.push_back(rpt::text({W - 75, y += 5, 28, 5}, QStringLiteral("VAT"), text));
    s.items.push_back(rpt::expr({W - 45, y, 45, 5}, h("salestax"), amount));
    // The words share their row with the final total: they end at W - 50 and the total starts at W
    // - 45. Here `y` reaches 4 + 5 + 6 = 15, so the band becomes 22 mm high.
    s.items.push_back(rpt::stretch(rpt::text({0, y += 6, W - 50, 5}, src.amountInWords, text)));
    s.items.push_back(rpt::expr({W - 45, y, 45, 5}, h("T_AmountTax"), moneyText({.size = 9, .bold = true, .align = Qt::AlignRight})));
    s.height = y + 7;
    return r;
}

} // namespace TOrderReciptDotMat

namespace TOrderReciptA5 {

// The small page splits its head in two: the title band has the company and the heading, while the
// customer's details go into the column header band.
Report QuickRep1(const InvoiceSource& src)
{
    Report r;
    r.title = QStringLiteral("Proforma Invoice ") + number(src);
    r.paper = PaperSize::A5;
    r.margins = {5, 5, 5, 5};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 7.5};
    const TextStyle strong{.size = 7.5, .bold = true};
    const double row = 4.2;

    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({0, 0, 20, 20}, co("logo")));
    const double x = 23;
    t.items.push_back(rpt::expr({x, 0, W - x, 7}, co("Compnayname"), {.size = 12, .bold = true}));
    t.items.push_back(rpt::expr({x, 7, W - x, row}, co("address1"), text));
    t.items.push_back(rpt::expr({x, 7 + row, W - x, row}, co("phone"), text));
    t.items.push_back(rpt::expr({x, 7 + 2 * row, W - x, row}, co("email"), text));
    // The line runs 1.5 mm below the 20 mm logo, and the heading from 22.5 to 29.5 fits inside the
    // band's 30 mm.
    t.items.push_back(rpt::line({0, 21.5}, {W, 21.5}, 0.4));
    t.items.push_back(rpt::text({0, 22.5, W, 7}, QStringLiteral("PROFORMA INVOICE"), {.size = 11, .bold = true, .align = Qt::AlignHCenter}));
    t.height = 30;

    // This band is filled and given its height before addTable receives the report. Its two halves
    // are drawn without boxes, so only `half` separates them.
    Band& c = r.columnHeader;
    const double half = W * 0.58, cw = 18, rcw = 20;
    double y = 0;
    addPair(c, 0, y, cw, half - cw - 2, QStringLiteral("Customer"), h("Accno"), text);
    addPair(c, half, y, rcw, W - half - rcw, QStringLiteral("Invoice No."), h("Demand_id"), strong);
    // The name shares the row of the account number and starts 14 mm into its value, which leaves
    // that much room for the number. Both end at half - 2.
    c.items.push_back(rpt::expr({cw + 14, y, half - cw - 16, row}, h("Costumer_Name"), text));
    addPair(c, 0, y += row, cw, half - cw - 2, QStringLiteral("Contact #"), h("Phone"), text);
    addPair(c, half, y, rcw, W - half - rcw, QStringLiteral("Date"), h("date1"), masked(QStringLiteral("dd/mm/yyyy"), text));
    // The time of printing, as the form always showed it.
    const QDateTime printed = QDateTime::currentDateTime();
    // Uses the same rectangle as the value of the date pair just before, with the time aligned to
    // the right. The clock is read once while the report is being built, so the pages of one
    // report agree.
    c.items.push_back(rpt::expr({half + rcw, y, W - half - rcw, row}, fixed(printed),
                                masked(QStringLiteral("hh:nn AM/PM"), {.size = 7.5, .align = Qt::AlignRight})));
    addPair(c, 0, y += row, cw, half - cw - 2, QStringLiteral("Address"), h("Address"), text);
    addPair(c, half, y, rcw, W - half - rcw, QStringLiteral("Salesman:"), h("Username"), text);
    // `y` is on the third row, so the band becomes 8.4 + 4.2 + 2 = 14.6 mm high.
    c.height = y + row + 2;

    addTable(r,
             {{QStringLiteral("S/No."), 9, rowNumber, centre},
              {QStringLiteral("Item Code"), 24, rpt::value(QStringLiteral("Barcode")), {}, true},
              {QStringLiteral("Loc"), 13, rpt::value(QStringLiteral("Location")), {}},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), {}},
              {QStringLiteral("Qty"), 11, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
              {QStringLiteral("Price"), 16, rpt::value(QStringLiteral("Unit_Prince")), plainMoneyText()},
              {QStringLiteral("Total"), 18, rpt::value(QStringLiteral("T_Prince")), plainMoneyText()}},
             W, {.headerHeight = 5.5, .rowHeight = 4.8, .size = 7.5}, src.printItemCode);

    Band& s = r.summary;
    // A narrower totals block than on the larger pages: 58 mm, of which 26 are for the caption and
    // 32 for the value.
    const double tx = W - 58, tl = 26, tv = 58 - tl;
    const TextStyle money = moneyText({.size = 7.5, .align = Qt::AlignRight});
    y = 1.5;
    for (const auto& [caption, field] : {std::pair{"Sub Total", "T_Amount"}, std::pair{"Discount", "Discount"},
                                         std::pair{"VAT/Tax", "salestax"}}) {
        s.items.push_back(rpt::text({tx, y, tl, row}, QString::fromLatin1(caption), strong));
        s.items.push_back(rpt::expr({tx + tl, y, tv, row}, h(field), money));
        y += row;
    }
    // The box starts 1 mm left of the captions and is 1 mm wider than the block, so it ends
    // exactly at W. It reaches 6.2 mm below `y`, and the step of 7.2 after it leaves 1 mm free.
    s.items.push_back(rpt::box({tx - 1, y + 0.5, 59, row + 1.5}, 0.4));
    s.items.push_back(rpt::text({tx, y + 0.5, tl, row + 1.5}, QStringLiteral("Net Amount"), {.size = 8.5, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y + 0.5, tv - 0.5, row + 1.5}, h("T_AmountTax"),
                                moneyText({.size = 8.5, .bold = true, .align = Qt::AlignRight})));
    y += row + 3;
    s.items.push_back(rpt::stretch(rpt::text({0, y, W, row}, src.amountInWords, {.size = 7, .bold = true})));
    y += row + 1.5;
    // The footer is kept as rich text; its words are what prints.
    const QString footer = wrapText(src.company->field(QStringLiteral("invoicefooter")).asString(), W - 12, 7);
    // Line breaks plus one: two breaks make three lines, or 12.6 mm. An empty footer still counts
    // as one line, which keeps the row for "Note:".
    const int footerLines = int(footer.count(QLatin1Char('\n'))) + 1;
    s.items.push_back(rpt::text({0, y, 12, row}, QStringLiteral("Note:"), strong));
    s.items.push_back(rpt::text({12, y, W - 12, row * footerLines}, footer, {.size = 7, .align = Qt::AlignLeft | Qt::AlignTop}));
    s.height = y + row * footerLines + 1;

    r.pageFooter = {5, {rpt::pageNumber({0, 1, W, 4}, QStringLiteral("Page %1 of %2"), {.size = 7, .align = Qt::AlignHCenter})}};
    return r;
}

} // namespace TOrderReciptA5

namespace TDelivery_Order {

// Goes with the goods, so it shows quantities, box numbers and weights and no prices or totals of
// money. It is also the layout here that prints the shipping address opposite the customer's
// contact.
Report QuickRep1(const InvoiceSource& src)
{
    Report r;
    r.title = QStringLiteral("Delivery Order ") + number(src);
    r.paper = PaperSize::A4;
    r.margins = {5, 5, 5, 5};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };

    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({0, 0, 24, 24}, co("logo")));
    // The 70 mm taken off at the right hold the heading, the document number and the date, which
    // use the same width below one another.
    const double x = 28, cw = W - x - 70;
    t.items.push_back(rpt::expr({x, 0, cw, 8}, co("Compnayname"), {.size = 14, .bold = true}));
    addPair(t, x, 8, 17, cw - 17, QStringLiteral("Address"), co("address1"));
    addPair(t, x, 12.5, 17, cw - 17, QStringLiteral("Phone"), co("phone"));
    addPair(t, x, 17, 17, cw - 17, QStringLiteral("Email"), co("email"));
    addPair(t, x, 21.5, 17, cw - 17, QStringLiteral("TRN #"), co("TrnNumber"));
    t.items.push_back(rpt::text({W - 70, 0, 70, 10}, QStringLiteral("Delivery Order"), {.size = 16, .bold = true, .align = Qt::AlignRight}));
    t.items.push_back(rpt::expr({W - 70, 10, 70, 5}, h("Demand_id"), {.size = 10, .bold = true, .align = Qt::AlignRight}));
    t.items.push_back(rpt::expr({W - 70, 15, 70, 5}, h("date1"), masked(QStringLiteral("dd/mm/yyyy"), right)));
    // Four rows of 5 mm plus 2 make a box of 22 mm, from 29 to 51. The band's height of top + 26
    // then leaves 4 mm before the table.
    const double top = 29, row = 5, half = W * 0.55;
    t.items.push_back(rpt::box({0, top, W, 4 * row + 2}));
    double y = top + 1;
    addPair(t, 1.5, y, 22, half - 25, QStringLiteral("Customer"), h("Costumer_Name"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Salesman:"), h("Username"));
    // As before, the left call moves down and the right one stays on its line. The fourth row has
    // a left pair only.
    addPair(t, 1.5, y += row, 22, half - 25, QStringLiteral("Contact #"), h("Phone"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Shiping Address"), h("ShipmentAdddress"));
    addPair(t, 1.5, y += row, 22, half - 25, QStringLiteral("Address"), h("Address"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Remarks"), h("Remarks"));
    addPair(t, 1.5, y += row, 22, half - 25, QStringLiteral("TRN #"), h("Trnnumber"));
    t.height = top + 4 * row + 6;

    addTable(r,
             {{QStringLiteral("S/No"), 11, rowNumber, centre},
              {QStringLiteral("Item Code"), 30, rpt::value(QStringLiteral("Barcode")), plain, true},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain},
              {QStringLiteral("Box No"), 18, rpt::value(QStringLiteral("BoxNo")), plain},
              {QStringLiteral("HS Code"), 24, rpt::value(QStringLiteral("hscode")), plain},
              {QStringLiteral("Qty"), 16, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
              {QStringLiteral("Total Weight"), 24, rpt::value(QStringLiteral("TotalWeight")), masked(QStringLiteral("#,##0.###"))}},
             W, {.rowHeight = 6, .size = 8.5}, src.printItemCode);

    Band& s = r.summary;
    // The 24 and 16 repeat the widths of the last two table columns, so that the totals line up
    // with Qty and Total Weight. If either column width changes, these three items must change
    // with it.
    s.items.push_back(rpt::text({W - 24 - 16 - 20, 1, 18, 6}, QStringLiteral("Total"), bold));
    s.items.push_back(rpt::sum({W - 24 - 16, 1, 15, 6}, QStringLiteral("Qty"), masked(QStringLiteral("#,##0.##"), boldRight)));
    s.items.push_back(rpt::sum({W - 24, 1, 23, 6}, QStringLiteral("TotalWeight"), masked(QStringLiteral("#,##0.###"), boldRight)));
    // Starts at W - 60, where the "Total" caption starts, since 24 + 16 + 20 = 60, and runs just
    // below the cells, which end at 7.
    s.items.push_back(rpt::line({W - 60, 7.5}, {W, 7.5}, 0.4));
    // The gap from 7.5 to 22 leaves room to sign by hand. The signature caption ends at 32.5,
    // inside the fixed height of 34.
    s.items.push_back(rpt::text({0, 22, 130, 6}, QStringLiteral("Recvied by : _________________________________________"), {.size = 9.5}));
    s.items.push_back(rpt::line({W - 55, 27}, {W, 27}));
    s.items.push_back(rpt::text({W - 55, 27.5, 55, 5}, QStringLiteral("Signature"), {.size = 9, .align = Qt::AlignHCenter}));
    s.height = 34;
    return r;
}

} // namespace TDelivery_Order
