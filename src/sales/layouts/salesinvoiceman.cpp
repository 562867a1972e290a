/*
 * Lays out the sales invoices that share one design, and a separate invoice on the custom sheet.
 * Most entry points fill a Variant with their differences and hand it to build, which works down
 * the page: title band, page header, line table, summary. Each band keeps a running y, so a part
 * that is switched off lets the following parts move up. frxReport1 has its own positions and does
 * not use Variant. Header and company values are mostly read at painting, but the report title,
 * the footer text, the serials and the check for remarks are read during the call, so the datasets
 * must be ready by then.
 */
#include "layouts/salesinvoiceman.h"

#include "dataset.h"

using namespace invoicelayout;

namespace {

// The defaults describe the taxed invoice with company block and logo; each caller names only what
// differs. Designated initializers must follow the order of declaration, so moving a field here
// can stop the callers from compiling.
struct Variant {
    QString title;
    bool companyBlock = true;
    bool logo = true;
    // Takes precedence over companyBlock: when both are set, only the picture is drawn.
    bool titlePicture = false;
    bool vat = true;
    bool time = false;
    bool shipment = false;
    // Also decides whether a long list can get its own page, because build passes an empty list on
    // when this is false.
    bool serialList = true;  // false: the footer text, whatever serials the invoice has
    double topMargin = 7.62;
    // The tax-free invoice: no title, no amount column or signatures,
    // nothing under the quantity but the amount in words.
    bool printTitle = true;
    bool amountColumn = true;
    bool footer = true;
    bool signatures = true;
    // Money shows as everywhere else; the total's column groups thousands.
    TextStyle price = plainMoneyText();
    TextStyle total = moneyText();
};

const TextStyle small{.size = 7.5};

// Logo, name, address, phone and tax number of the shop.
void companyBlock(Band& b, const InvoiceSource& src, double width, bool logo)
{
    // Without the logo the text starts at the left edge and its lines are 28 mm wider.
    double x = 0;
    if (logo) {
        b.items.push_back(rpt::picture({0, 0, 24, 24}, companyValue(src, QStringLiteral("logo"))));
        x = 28;
    }
    // Keeps 72 mm free on the right: build prints the title in the last 70 mm of the same rows,
    // which leaves a gap of 2 mm.
    const double w = width - x - 72;
    b.items.push_back(rpt::field({x, 0, w, 8}, *src.company, QStringLiteral("Compnayname"), {.size = 14, .bold = true}));
    b.items.push_back(rpt::field({x, 8, w, 5}, *src.company, QStringLiteral("address1"), plain));
    b.items.push_back(rpt::field({x, 13, w, 5}, *src.company, QStringLiteral("phone"), plain));
    addPair(b, x, 18, 12, w - 12, QStringLiteral("TRN #"), companyValue(src, QStringLiteral("TrnNumber")));
}

// Header, company and lines are dereferenced here and must not be null. The order of the blocks
// matters, since boxTop, y and the band heights are carried from one block to the next.
Report build(const InvoiceSource& src, const Variant& v)
{
    Report r;
    r.title = v.title + QLatin1Char(' ') + src.header->field(QStringLiteral("Sales_Main_Id")).asString();
    r.paper = PaperSize::Letter;
    r.margins = {7.62, v.topMargin, 7.62, 12.7};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };

    // Title band: the shop, the title and the invoice's particulars.
    Band& t = r.titleBand;
    if (v.titlePicture)
        t.items.push_back(rpt::picture({0, 0, W, 26}, companyValue(src, QStringLiteral("SalesInvoiceTitle"))));
    else if (v.companyBlock)
        companyBlock(t, src, W, v.logo);
    // The 29 mm clear the picture, 26 mm high, or the company block, whose logo ends at 24 mm.
    // With neither, the band starts at 0.
    const double top = v.titlePicture || v.companyBlock ? 29 : 0;
    if (v.printTitle && v.titlePicture)
        t.items.push_back(rpt::text({0, top - 1, W, 8}, v.title, {.size = 15, .bold = true, .align = Qt::AlignHCenter}));
    else if (v.printTitle)
        t.items.push_back(rpt::text({W - 70, v.companyBlock ? 0 : top, 70, 10}, v.title,
                                    {.size = 16, .bold = true, .align = Qt::AlignRight}));
    // Start of the two boxes: 37 mm under a picture, whose title fills 28 to 36; 29 mm beside a
    // company block, whose title stands at the top right; 11 mm under a title alone; 0 with no
    // heading at all.
    const double boxTop = top + (v.titlePicture ? 8 : v.companyBlock || !v.printTitle ? 0 : 11);
    // The shipment address is a seventh row. Both boxes use this count and end level: 30.8 mm high
    // with six rows, 35.6 mm with seven.
    const int customerRows = v.shipment ? 7 : 6;
    const double boxHeight = 2 + customerRows * 4.8;
    const double leftW = W * 0.58;
    t.items.push_back(rpt::box({0, boxTop, leftW - 2, boxHeight}));
    t.items.push_back(rpt::box({leftW, boxTop, W - leftW, boxHeight}));
    double y = boxTop + 1.5;
    // The value width leaves 1.5 mm inside the box on either side: the pair starts at 1.5 and ends
    // at leftW - 3.5, while the box ends at leftW - 2.
    const double cw = 24, vw = leftW - 2 - cw - 3;
    addPair(t, 1.5, y, cw, vw, QStringLiteral("Customer"), h("Costumer_Name"));
    // From here each pair moves y down before using it, so y is the top of the row just printed. A
    // row can be added or left out without touching the others.
    addPair(t, 1.5, y += 4.8, cw, vw, QStringLiteral("Contact #"), h("Phone"));
    addPair(t, 1.5, y += 4.8, cw, vw, QStringLiteral("Address"), h("Address"));
    addPair(t, 1.5, y += 4.8, cw, vw, QStringLiteral("TRN #"), h("TrnNumber"));
    addPair(t, 1.5, y += 4.8, cw, vw, QStringLiteral("Remarks"), h("Descripton"));
    addPair(t, 1.5, y += 4.8, cw, vw, QStringLiteral("Salesman"), h("salesmanname"));
    if (v.shipment)
        addPair(t, 1.5, y += 4.8, cw, vw, QStringLiteral("Shipment"), h("ShipmentAdddress"));
    // Back to the first row for the right-hand box.
    y = boxTop + 1.5;
    const double rx = leftW + 1.5, rcw = 26, rvw = W - leftW - rcw - 3;
    addPair(t, rx, y, rcw, rvw, QStringLiteral("Invoice No."), h("Sales_Main_Id"), {.size = 9.5, .bold = true});
    addPair(t, rx, y += 4.8, rcw, rvw, QStringLiteral("Date"), h("Date"), masked(QStringLiteral("dd/mm/yyyy"), plain));
    // Uses y unchanged to stay on the date's row, 22 mm into the value. It reads the same Date
    // field, and the mask picks out the time.
    if (v.time)
        t.items.push_back(rpt::expr({rx + rcw + 22, y, rvw - 22, 4.7}, h("Date"), masked(QStringLiteral("hh:nn AM/PM"), plain)));
    addPair(t, rx, y += 4.8, rcw, rvw, QStringLiteral("Order Ref No."), h("Demand_Id"));
    addPair(t, rx, y += 4.8, rcw, rvw, QStringLiteral("Prepare By"), h("username"));
    y += 4.8;
    // The caption is itself a field here, the invoice type with the account number beside it, so
    // the two items are placed by hand: addPair takes fixed text for its caption.
    t.items.push_back(rpt::expr({rx, y, rcw, 4.7}, h("InvoiceType"), bold));
    t.items.push_back(rpt::expr({rx + rcw, y, rvw, 4.7}, h("AccNo"), plain));
    // Measured from the boxes rather than from y, which stopped at the fifth row on the right.
    t.height = boxTop + boxHeight + 3;

    r.pageHeader = {5, {rpt::pageNumber({W - 60, 0, 60, 4.5}, QStringLiteral("Page %1 of %2"), {.size = 7.5, .align = Qt::AlignRight})}};

    std::vector<Column> cols{
        {QStringLiteral("S/no"), 10, [](const RenderContext& c) { return QVariant(c.lineNo()); }, centre},
        {QStringLiteral("Item Code"), 26, rpt::value(QStringLiteral("barcode")), plain, true},
        {QStringLiteral("Description"), 0, description, plain},
        {QStringLiteral("Qty"), 14, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
        {QStringLiteral("Price"), 19, rpt::value(QStringLiteral("Unit_Prince")), v.price}};
    if (v.amountColumn)
        cols.push_back({QStringLiteral("Amount"), 21, rpt::value(QStringLiteral("T_Prince")), plainMoneyText()});
    // The rate and the amount come and go together, and the same flag adds the VAT row to the
    // totals. Without them the description is 28 mm wider.
    if (v.vat) {
        cols.push_back({QStringLiteral("VAT %"), 12, rpt::value(QStringLiteral("VAT")), masked(QStringLiteral("0 %"))});
        cols.push_back({QStringLiteral("VAT"), 16, rpt::value(QStringLiteral("salstext")), plainMoneyText()});
    }
    cols.push_back({QStringLiteral("G-Total"), 23, rpt::value(QStringLiteral("Netamount")), v.total});
    // One remark anywhere makes the starting height of every row 9 mm instead of 6, so the rows of
    // an invoice stay even.
    addTable(r, cols, W, {.rowHeight = anyRemarks(*src.lines) ? 9.0 : 6.0, .size = 8}, src.printItemCode);

    // Summary: totals, the amount in words, serial numbers or the footer text, signatures.
    const QString footer = v.footer ? src.company->field(QStringLiteral("invoicefooter")).asString() : QString();
    // With serialList off the list goes in empty, which makes serialBoxes answer with the footer.
    // If the footer is off as well, the box under the quantity stays blank.
    const SerialBoxes serials = serialBoxes(v.serialList ? src.serials : QString(), footer);
    Band& s = r.summary;
    // The totals form a block of 72 mm at the right edge: 34 mm for captions and 38 mm for
    // amounts.
    const double tx = W - 72, tl = 34, tv = 72 - tl;
    const TextStyle money = moneyText();
    struct Total {
        QString caption;
        ReportValue value;
    };
    std::vector<Total> totals{{QStringLiteral("Gross Value"), h("Total_Amount")}, {QStringLiteral("Discount"), h("totaldiscount")}};
    if (v.vat)
        totals.push_back({QStringLiteral("VAT"), h("Salestext")});
    y = 2;
    for (const Total& tot : totals) {
        s.items.push_back(rpt::text({tx + 1, y, tl, 5.5}, tot.caption, bold));
        s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 5.5}, tot.value, money));
        // The rate goes between the caption and the amount, and the row is recognised by its
        // caption. Changing the caption in the list above means changing it here too.
        if (tot.caption == u"VAT")
            s.items.push_back(rpt::expr({tx + 12, y, 14, 5.5}, companyValue(src, QStringLiteral("SalesTaxt")),
                                        masked(QStringLiteral("0 %"), plain)));
        y += 5.5;
    }
    s.items.push_back(rpt::box({tx, y, 72, 7}, 0.4));
    s.items.push_back(rpt::text({tx + 1, y, tl, 7}, QStringLiteral("Total Bill"), {.size = 10, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 7}, h("Net_Amount"), moneyText({.size = 10, .bold = true, .align = Qt::AlignRight})));
    // The totals end at 25.5 mm with the VAT row and at 20 mm without it.
    const double totalsBottom = y + 7;
    s.items.push_back(rpt::text({0, 2, 18, 5}, QStringLiteral("Total Qty"), bold));
    s.items.push_back(rpt::sum({18, 2, 20, 5}, QStringLiteral("Qty"), masked(QStringLiteral("#,##0.##"), plain)));
    const double boxW = tx - 4;
    // wrapText measures with the same width and size as the item has. If either is changed in one
    // place only, the line breaks no longer fit the box.
    s.items.push_back(rpt::text({0, 8, boxW, 12}, wrapText(serials.summary, boxW, 7), {.size = 7, .align = Qt::AlignLeft | Qt::AlignTop}));
    // The serial text ends at 20 mm, so the words never start above 24 mm, even when the totals
    // are short. With VAT they start at 27.5 mm.
    y = std::max(totalsBottom, 22.0) + 2;
    s.items.push_back(rpt::text({0, y, W, 6}, src.amountInWords, {.size = 8.5, .bold = true}));
    y += 9;
    // Returning here also skips the page for serials further down. A variant without signatures
    // therefore needs serialList off, as the tax-free one has it, or a long list would leave only
    // its notice in the summary.
    if (!v.signatures) {
        s.height = y;
        return r;
    }
    s.items.push_back(rpt::picture({2, y, 40, 14}, companyValue(src, QStringLiteral("SignatureFile"))));
    // The user's signature is copied into the report now, whereas the company's picture beside it
    // is fetched at painting.
    s.items.push_back(rpt::picture({52, y, 40, 14}, fixed(src.userSignature)));
    y += 15;
    // Two lines of 50 mm; the captions below have the same left edges and widths, so centring puts
    // them under the middle of each line.
    s.items.push_back(rpt::line({W - 110, y}, {W - 60, y}));
    s.items.push_back(rpt::line({W - 50, y}, {W, y}));
    s.items.push_back(rpt::text({W - 110, y + 0.5, 50, 5}, QStringLiteral("Customer Signature"), {.size = 8, .align = Qt::AlignHCenter}));
    s.items.push_back(rpt::text({W - 50, y + 0.5, 50, 5}, QStringLiteral("Salesman Signature"), {.size = 8, .align = Qt::AlignHCenter}));
    s.height = y + 6;

    // Has to stay the last step: it moves the finished summary into a group footer, after which s
    // refers to the serial page instead. The text stretches because the list has no upper length.
    if (!serials.nextPage.isEmpty())
        addPageAfterSummary(r, {6, {rpt::stretch(rpt::text({0, 2, W, 4}, serials.nextPage, {.size = 8, .align = Qt::AlignLeft | Qt::AlignTop}))}});
    return r;
}

} // namespace

namespace TSales_Invoice_man {

// Exactly one of the two flags is true for either Title value, and the remaining settings keep
// their defaults, VAT and the serial list among them.
Report QuickRep1(const InvoiceSource& src, Title title)
{
    return build(src, {.title = QStringLiteral("Tax Invoice"), .companyBlock = title == Title::CompanyBlock,
                       .titlePicture = title == Title::Picture});
}

// The PDF invoice: 210 x 270 mm paper, 10 mm margins.
Report frxReport1(const InvoiceSource& src)
{
    Report r;
    r.title = QStringLiteral("Sales Tax Invoice SI-") + src.header->field(QStringLiteral("Sales_Main_Id")).asString();
    r.paper = PaperSize::Custom;
    // Paper and custom size both have to be set before the width is asked for below.
    r.customPaperMm = invoiceSheetMm;
    r.margins = {10, 10, 10, 10};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };

    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({0, 0, 26, 26}, co("logo")));
    t.items.push_back(rpt::expr({30, 0, W - 30, 8}, co("Compnayname"), {.size = 15, .bold = true}));
    t.items.push_back(rpt::expr({30, 8, W - 30, 4.5}, co("address1"), plain));
    t.items.push_back(rpt::expr({30, 12.5, W - 30, 4.5}, co("address2"), plain));
    t.items.push_back(rpt::expr({30, 17, W - 100, 4.5}, co("email"), plain));
    t.items.push_back(rpt::expr({30, 21.5, W - 100, 4.5}, co("phone"), plain));
    addPair(t, W - 70, 21.5, 12, 58, QStringLiteral("TRN"), co("TrnNumber"));
    t.items.push_back(rpt::line({0, 28}, {W, 28}, 0.5));
    t.items.push_back(rpt::text({0, 30, W, 9}, QStringLiteral("Sales Tax Invoice"), {.size = 14, .bold = true, .align = Qt::AlignHCenter}));
    double y = 41;
    const double half = W / 2;
    addPair(t, 0, y, 31, half - 33, QStringLiteral("Customer Name"), h("Costumer_Name"));
    // The prefix is joined at painting. The lambda keeps the dataset pointer rather than src, as a
    // reference to the caller's struct might no longer be valid then.
    addPair(t, half + 20, y, 27, half - 47, QStringLiteral("Invoice No."),
            [header = src.header](const RenderContext&) { return QVariant(QStringLiteral("SI-") + header->field(QStringLiteral("Sales_Main_Id")).asString()); },
            {.size = 8.5, .bold = true});
    // The left pair moves y down and the right pair reuses it, so within a row the left one must
    // come first.
    addPair(t, 0, y += 5, 31, half - 33, QStringLiteral("TRN"), h("TrnNumber"));
    addPair(t, half + 20, y, 27, half - 47, QStringLiteral("Date"), h("Date"), masked(QStringLiteral("dd/mm/yyyy"), plain));
    addPair(t, 0, y += 5, 31, half - 33, QStringLiteral("Address"), h("Address"));
    addPair(t, half + 20, y, 27, half - 47, QStringLiteral("Payment Type"), h("InvoiceType"));
    addPair(t, 0, y += 5, 31, half - 33, QStringLiteral("Phone#"), h("Phone"));
    // No partner on the right, so the remarks run across the page. This row starts at 61 mm and
    // the band ends at 69.
    addPair(t, 0, y += 5, 31, W - 33, QStringLiteral("Remarks"), h("Descripton"));
    t.height = y + 8;

    addTable(r,
             {{QStringLiteral("S/No"), 11, [](const RenderContext& c) { return QVariant(c.lineNo()); }, centre},
              {QStringLiteral("Item Code"), 27, rpt::value(QStringLiteral("barcode")), plain, true},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain},
              {QStringLiteral("Qty"), 14, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
              {QStringLiteral("Price"), 20, rpt::value(QStringLiteral("Unit_Prince")), moneyText()},
              {QStringLiteral("VAT %"), 13, rpt::value(QStringLiteral("VAT")), masked(QStringLiteral("0 %"))},
              {QStringLiteral("VAT"), 17, rpt::value(QStringLiteral("salstext")), moneyText()},
              {QStringLiteral("Total Amount"), 25, rpt::value(QStringLiteral("Netamount")), moneyText()}},
             W, {.headerHeight = 7, .rowHeight = 6, .size = 8}, src.printItemCode);

    Band& s = r.summary;
    const double tx = W - 75, tl = 35;
    const TextStyle money = moneyText();
    y = 2;
    // The first pair names its type and the braces after it take the same one. Three rows bring y
    // from 2 to 18.5, where the grand total's box starts.
    for (const auto& [caption, field] : {std::pair{"Total Amount", "Total_Amount"}, {"Disount", "totaldiscount"}, {"VAT Amount", "Salestext"}}) {
        s.items.push_back(rpt::text({tx + 1, y, tl, 5.5}, QString::fromLatin1(caption), bold));
        s.items.push_back(rpt::expr({tx + tl, y, 75 - tl - 1, 5.5}, h(field), money));
        y += 5.5;
    }
    s.items.push_back(rpt::box({tx, y, 75, 7}, 0.4));
    s.items.push_back(rpt::text({tx + 1, y, tl, 7}, QStringLiteral("Grand Total"), {.size = 10, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y, 75 - tl - 1, 7}, h("Net_Amount"), moneyText({.size = 10, .bold = true, .align = Qt::AlignRight})));
    // Here y is still the top of the grand total's box, 7 mm high, so the words follow 3 mm below
    // it.
    s.items.push_back(rpt::text({0, y + 10, W, 6}, src.amountInWords, bold));
    s.height = y + 18;
    r.pageFooter = {7, {rpt::line({0, 1}, {W, 1}, 0.1),
                        rpt::pageNumber({0, 2, W, 4.5}, QStringLiteral("%1 of %2"), {.size = 7.5, .align = Qt::AlignRight})}};
    return r;
}

} // namespace TSales_Invoice_man

namespace TSales_Invoice_Medical {

// Keeps the company block but drops the logo, so the shop's name moves to the left edge. The VAT
// columns and the VAT total are left out, and the time is printed beside the date.
Report QuickRep1(const InvoiceSource& src)
{
    return build(src, {.title = QStringLiteral("Sales Invoice"), .logo = false, .vat = false, .time = true});
}

} // namespace TSales_Invoice_Medical

namespace TSalesInvoiceLetterHead {

// The stationery carries the shop's name, so the page starts below it.
Report QuickRep1(const InvoiceSource& src)
{
    // With no company block the title starts the band and the boxes follow at 11 mm, all below a
    // top margin of 30.48 mm. Since serialList is off, the summary shows the footer text even for
    // an invoice with serials.
    return build(src, {.title = QStringLiteral("Tax Invoice"), .companyBlock = false, .shipment = true,
                       .serialList = false, .topMargin = 30.48});
}

} // namespace TSalesInvoiceLetterHead

namespace TSalesInvoiceNT {

// On letter-head paper, like the taxed letter-head invoice, without VAT.
Report QuickRep1(const InvoiceSource& src)
{
    // The title still names the report although printTitle keeps it off the sheet. With no heading
    // the boxes start at 0, and with both footer and serialList off the text box of the summary is
    // empty. The price and total styles repeat the defaults of Variant.
    return build(src, {.title = QStringLiteral("Sales Invoice"), .companyBlock = false, .vat = false, .shipment = true,
                       .serialList = false, .topMargin = 30.48, .printTitle = false,
                       .amountColumn = false, .footer = false, .signatures = false, .price = plainMoneyText(),
                       .total = moneyText()});
}

} // namespace TSalesInvoiceNT
