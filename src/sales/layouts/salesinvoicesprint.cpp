/*
 * Lays out a tax invoice on the custom sheet, with two boxes of particulars, a table that includes
 * the unit, and boxed totals above the signatures. The bands are filled from top to bottom, a
 * running y giving each row its place and each band its height. Most header and company fields are
 * read at painting; the invoice number and the check for remarks are taken during the call, so the
 * header must already stand on the invoice. Serial numbers are not printed here.
 */
#include "layouts/salesinvoicesprint.h"

#include "dataset.h"

using namespace invoicelayout;

namespace TSalesInvoicesPrint {

Report frxReport1(const InvoiceSource& src)
{
    Report r;
    // Read once, then used for both the report title and the number in the right-hand box, so the
    // two always agree.
    const QString number = QStringLiteral("SI-") + src.header->field(QStringLiteral("Sales_Main_Id")).asString();
    r.title = QStringLiteral("TAX INVOICE ") + number;
    r.paper = PaperSize::Custom;
    r.customPaperMm = invoiceSheetMm;
    r.margins = {10, 25, 10, 25};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };

    Band& t = r.titleBand;
    t.items.push_back(rpt::text({0, 0, W, 8}, QStringLiteral("TAX INVOICE"), {.size = 15, .bold = true, .align = Qt::AlignHCenter}));
    // The lambda runs at painting, so it holds the company pointer itself instead of a reference
    // to src.
    t.items.push_back(rpt::expr({0, 8, W, 5},
                                [company = src.company](const RenderContext&) {
                                    return QVariant(QStringLiteral("TRN: ") + company->field(QStringLiteral("TrnNumber")).asString());
                                },
                                {.size = 9, .bold = true, .align = Qt::AlignHCenter}));
    // Both boxes are sized for six rows of 5 mm plus 2 mm, 32 mm in all. The left list has only
    // five pairs, but the boxes still end level. A seventh pair on either side needs a larger
    // count here and in the band height.
    const double top = 16, half = W * 0.55, row = 5;
    t.items.push_back(rpt::box({0, top, half - 2, 6 * row + 2}));
    t.items.push_back(rpt::box({half, top, W - half, 6 * row + 2}));
    struct Pair {
        const char* caption;
        ReportValue value;
    };
    // Mobile has an empty value, as has Delivery No. on the right: the caption prints and the row
    // keeps its place with nothing beside it.
    const std::vector<Pair> left{{"Customer", h("Costumer_Name")}, {"Address", h("Address")}, {"Phone", h("Phone")},
                                 {"Mobile", fixed({})}, {"TRN", h("TrnNumber")}};
    const std::vector<Pair> rightSide{{" Invoice No.", fixed(number)},
                                      {" Invoice Date", h("Date")},
                                      {" L.O.P. No.", h("Demand_Id")},
                                      {" Delivery No.", fixed({})},
                                      {" Remarks", h("Descripton")},
                                      {" Payment Term", h("InvoiceType")}};
    double y = top + 1;
    for (const Pair& p : left) {
        addPair(t, 1.5, y, 20, half - 25, QString::fromLatin1(p.caption), p.value);
        y += row;
    }
    // Each list is printed from the first row of its own box.
    y = top + 1;
    for (const Pair& p : rightSide) {
        // The date needs a mask and is found by its caption, leading blank included. QByteArray
        // compares the characters, where two plain pointers would compare addresses.
        const bool date = QByteArray(p.caption) == " Invoice Date";
        addPair(t, half + 1, y, 26, W - half - 28, QString::fromLatin1(p.caption), p.value,
                date ? masked(QStringLiteral("dd/mm/yyyy"), plain) : plain);
        y += row;
    }
    // Counted from the box rows, not from y: 16 + 30 + 5 gives 51 mm, whichever list was printed
    // last.
    t.height = top + 6 * row + 5;

    // The fixed columns take 144 mm with the item code and 120 mm without it; the description gets
    // the rest. Its remark goes on a second line, which is why the row height depends on
    // anyRemarks.
    addTable(r,
             {{QStringLiteral("S.N."), 10, [](const RenderContext& c) { return QVariant(c.lineNo()); }, centre},
              {QStringLiteral("Item Code"), 24, rpt::value(QStringLiteral("barcode")), plain, true},
              {QStringLiteral("Description"), 0, description, plain},
              {QStringLiteral("Qty"), 12, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))},
              {QStringLiteral("Unit"), 13, rpt::value(QStringLiteral("UniteName")), plain},
              {QStringLiteral("Unit Price"), 18, rpt::value(QStringLiteral("Unit_Prince")), moneyText()},
              {QStringLiteral("Total Amount"), 24, rpt::value(QStringLiteral("T_Prince")), moneyText()},
              {QStringLiteral("VAT Amount"), 22, rpt::value(QStringLiteral("salstext")), moneyText()},
              {QStringLiteral("Net Amount"), 21, rpt::value(QStringLiteral("Netamount")), moneyText()}},
             W, {.headerHeight = 8, .rowHeight = anyRemarks(*src.lines) ? 9.0 : 6.0, .size = 7.5}, src.printItemCode);

    Band& s = r.summary;
    // A block of 95 mm at the right edge, 65 for captions and 30 for amounts. The amounts stop 1
    // mm short of the frame.
    const double tx = W - 95, tl = 65, tv = 95 - tl;
    y = 2;
    // Every total has its own frame of 5.5 mm. Four rows take y from 2 to 24, where the grand
    // total begins; a further pair in this list moves everything below it down.
    for (const auto& [caption, field] : {std::pair{"Total Amount Excluding VAT", "Total_Amount"},
                                        {"Discount", "totaldiscount"},
                                        {"Net Amount", "NetAmountAfterDiscount"},
                                        {"5%  VAT Amount", "Salestext"}}) {
        s.items.push_back(rpt::box({tx, y, 95, 5.5}, 0.1));
        s.items.push_back(rpt::text({tx + 1, y, tl, 5.5}, QString::fromLatin1(caption), bold));
        s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 5.5}, h(field), moneyText()));
        y += 5.5;
    }
    s.items.push_back(rpt::box({tx, y, 95, 7}, 0.4));
    s.items.push_back(rpt::text({tx + 1, y, tl, 7}, QStringLiteral("Grand Total Including VAT"), {.size = 9.5, .bold = true}));
    s.items.push_back(rpt::expr({tx + tl, y, tv - 1, 7}, h("TotalBill"), moneyText({.size = 9.5, .bold = true, .align = Qt::AlignRight})));
    // Steps over the grand total's 7 mm and leaves 3 mm before the words.
    y += 10;
    s.items.push_back(rpt::text({0, y, W, 6}, src.amountInWords, bold));
    // Leaves room to sign between the words and the lines.
    y += 14;
    s.items.push_back(rpt::line({0, y}, {60, y}));
    s.items.push_back(rpt::line({W - 70, y}, {W, y}));
    s.items.push_back(rpt::text({0, y + 0.5, 60, 5}, QStringLiteral("Customer Signature"), {.size = 8.5, .align = Qt::AlignHCenter}));
    // Spans the same 70 mm as the line above it, so the company name is centred under that line.
    s.items.push_back(rpt::expr({W - 70, y + 0.5, 70, 5},
                                [company = src.company](const RenderContext&) {
                                    return QVariant(QStringLiteral("For: ") + company->field(QStringLiteral("Compnayname")).asString());
                                },
                                {.size = 8.5, .bold = true, .align = Qt::AlignHCenter}));
    y += 9;
    s.items.push_back(rpt::text({0, y, W, 6}, QStringLiteral("Thank You, Come Again"), {.size = 9, .italic = true, .align = Qt::AlignHCenter}));
    // Has to follow the last change of y, as the band ends just below the closing text: 57 + 7
    // gives 64 mm.
    s.height = y + 7;
    return r;
}

} // namespace TSalesInvoicesPrint
