/*
 * Builds a letter-size sales invoice as a Report of bare values at fixed places, for paper that
 * already has its captions. Both public functions go through build, and their flag swaps one
 * column: the quotation number in, the VAT rate out. Header fields become ReportValues that are
 * read when the report is painted, while the report title takes the invoice number at once, so
 * src.header must already stand on the invoice when a function is called.
 */
#include "layouts/dotmatrix.h"

#include "dataset.h"

using namespace invoicelayout;

namespace {

const QString mono = QStringLiteral("DejaVu Sans Mono");

Report build(const InvoiceSource& src, bool demandColumn)
{
    Report r;
    r.title = QStringLiteral("Sales Tax Invoice ") + src.header->field(QStringLiteral("Sales_Main_Id")).asString();
    r.paper = PaperSize::Letter;
    r.margins = {7.62, 7.62, 7.62, 38.1};
    r.fontFamily = mono;
    r.data = src.lines;
    // The paper and margins are set first because the width is asked from the report, and every
    // right-hand position below is counted back from it.
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 9};

    Band& t = r.titleBand;
    t.items.push_back(rpt::text({0, 0, W, 8}, QStringLiteral("Sales Tax Invoice"), {.size = 13, .bold = true, .align = Qt::AlignHCenter}));
    t.items.push_back(rpt::expr({0, 12, 120, 5}, h("Costumer_Name"), text));
    t.items.push_back(rpt::expr({0, 17, 120, 5}, h("Address"), text));
    t.items.push_back(rpt::expr({0, 22, 120, 5}, h("Phone"), text));
    t.items.push_back(rpt::expr({0, 27, 120, 5}, h("TrnNumber"), text));
    t.items.push_back(rpt::expr({W - 60, 12, 60, 5}, h("Sales_Main_Id"), {.size = 9, .bold = true, .align = Qt::AlignRight}));
    t.items.push_back(rpt::expr({W - 60, 17, 60, 5}, h("Date"), masked(QStringLiteral("dd/mm/yyyy"), {.size = 9, .align = Qt::AlignRight})));
    t.items.push_back(rpt::expr({W - 60, 22, 60, 5}, h("InvoiceType"), {.size = 9, .align = Qt::AlignRight}));
    t.items.push_back(rpt::expr({W - 60, 27, 60, 5}, h("Demand_Id"), {.size = 9, .align = Qt::AlignRight}));
    t.height = 40;

    // Order in this vector is order on the paper. With the quotation number the fixed columns add
    // up to 149 mm, with the VAT rate to 146 mm, and the name column of width 0 takes the rest.
    std::vector<Column> cols{{{}, 9, [](const RenderContext& c) { return QVariant(c.lineNo()); }, right},
                             {{}, 30, rpt::value(QStringLiteral("barcode")), plain, true},
                             {{}, 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain}};
    if (demandColumn)
        cols.push_back({{}, 14, rpt::value(QStringLiteral("Demand_id")), right});
    cols.push_back({{}, 14, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))});
    cols.push_back({{}, 20, rpt::value(QStringLiteral("Unit_Prince")), moneyText()});
    cols.push_back({{}, 22, rpt::value(QStringLiteral("T_Prince")), moneyText()});
    if (!demandColumn)
        cols.push_back({{}, 11, rpt::value(QStringLiteral("VAT")), masked(QStringLiteral("0 %"))});
    cols.push_back({{}, 17, rpt::value(QStringLiteral("salstext")), moneyText()});
    cols.push_back({{}, 23, rpt::value(QStringLiteral("Netamount")), moneyText()});
    // The captions are empty and headerHeight is 0, so the column header band does not grow and
    // the rows start directly under the title band.
    addTable(r, cols, W, {.headerHeight = 0, .rowHeight = 5.5, .size = 9, .grid = false}, src.printItemCode);

    Band& s = r.summary;
    const TextStyle money = moneyText({.size = 9, .align = Qt::AlignRight});
    // Four rows of 5 mm take y from 4 to 24, the words go at 26 and the band ends at 32. Another
    // total moves the words and the height with it.
    double y = 4;
    for (const char* f : {"Total_Amount", "totaldiscount", "Salestext", "TotalBill"}) {
        s.items.push_back(rpt::expr({W - 45, y, 45, 5}, h(f), money));
        y += 5;
    }
    s.items.push_back(rpt::text({0, y + 2, W, 5}, src.amountInWords, text));
    s.height = y + 8;
    return r;
}

} // namespace

namespace TSalesInvoiceDotMat {
Report QuickRep1(const InvoiceSource& src) { return build(src, false); }
}

namespace TSalesInvoiceDotMat2 {
Report QuickRep1(const InvoiceSource& src) { return build(src, true); }
}
