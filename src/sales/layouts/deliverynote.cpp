/*
 * Builds the two goods papers of an invoice, the delivery order and the stock issuing slip, from
 * one A4 design. A single flag in build picks the title, the columns after Qty, the weight total
 * and the wording of the sign-off line; the company and customer blocks are common to both. The
 * totals are placed by hand under the table, so their positions depend on the column widths given
 * above them.
 */
#include "layouts/deliverynote.h"

#include "dataset.h"

using namespace invoicelayout;

namespace {

enum class Note { Delivery, StockIssuing };

// The line dataset must carry hscode, TotalWeight and BoxNo for the delivery note, or location and
// storename for stock issuing, besides barcode, Sub_Catagory_Name and Qty. No prices are printed
// on either.
Report build(const InvoiceSource& src, Note note)
{
    const bool delivery = note == Note::Delivery;
    Report r;
    r.title = (delivery ? QStringLiteral("Delivery Order ") : QStringLiteral("Stock Issuing "))
              + src.header->field(QStringLiteral("Sales_Main_Id")).asString();
    r.paper = PaperSize::A4;
    r.margins = {5, 5, 5, 5};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };

    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({0, 0, 24, 24}, co("logo")));
    // Company text runs from 28, clear of the 24 wide logo, and stops 70 before the right edge,
    // where the title begins.
    const double x = 28, cw = W - x - 70;
    t.items.push_back(rpt::expr({x, 0, cw, 8}, co("Compnayname"), {.size = 14, .bold = true}));
    t.items.push_back(rpt::expr({x, 8, cw, 4.5}, co("address1"), plain));
    t.items.push_back(rpt::expr({x, 12.5, cw, 4.5}, co("phone"), plain));
    t.items.push_back(rpt::expr({x, 17, cw, 4.5}, co("email"), plain));
    // This is the company's tax number; the one in the box below comes from the invoice header.
    addPair(t, x, 21.5, 12, cw - 12, QStringLiteral("TRN #"), co("TrnNumber"));
    t.items.push_back(rpt::text({W - 70, 0, 70, 10}, delivery ? QStringLiteral("Delivery Order") : QStringLiteral("Stock Issuing"),
                                {.size = 16, .bold = true, .align = Qt::AlignRight}));
    const double top = 29, row = 5, half = W * 0.55;
    // Four rows of 5 plus 1 of space above and below: the box runs from 29 to 51 and the rows from
    // 30 to 50. The band height of 55 leaves 4 before the table.
    t.items.push_back(rpt::box({0, top, W, 4 * row + 2}));
    double y = top + 1;
    addPair(t, 1.5, y, 22, half - 25, QStringLiteral("Customer"), h("Costumer_Name"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Salesman:"), h("username"));
    // The left call moves y down and the right call on the next line relies on it, so each pair of
    // calls must keep its order.
    addPair(t, 1.5, y += row, 22, half - 25, QStringLiteral("Contact #"), h("Phone"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Quotation Ref No."), h("Demand_Id"));
    addPair(t, 1.5, y += row, 22, half - 25, QStringLiteral("Address"), h("Address"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Mark"), h("Descripton"));
    addPair(t, 1.5, y += row, 22, half - 25, QStringLiteral("TRN #"), h("TrnNumber"));
    addPair(t, half, y, 32, W - half - 33, QStringLiteral("Shiping Address"), h("ShipmentAdddress"));
    t.height = top + 4 * row + 6;

    // The widths from Qty onwards are repeated in the totals below; change both together.
    std::vector<Column> cols{{QStringLiteral("S/No"), 11, [](const RenderContext& c) { return QVariant(c.lineNo()); }, centre},
                             {QStringLiteral("Item Code"), 30, rpt::value(QStringLiteral("barcode")), plain},
                             {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), plain},
                             {QStringLiteral("Qty"), 16, rpt::value(QStringLiteral("Qty")), masked(QStringLiteral("#,##0.##"))}};
    if (delivery) {
        cols.push_back({QStringLiteral("HS Code"), 24, rpt::value(QStringLiteral("hscode")), plain});
        cols.push_back({QStringLiteral("Total Weight"), 24, rpt::value(QStringLiteral("TotalWeight")), masked(QStringLiteral("#,##0.###"))});
        cols.push_back({QStringLiteral("Box No"), 18, rpt::value(QStringLiteral("BoxNo")), plain});
    } else {
        cols.push_back({QStringLiteral("Location"), 28, rpt::value(QStringLiteral("location")), plain});
        cols.push_back({QStringLiteral("Store Name"), 36, rpt::value(QStringLiteral("storename")), plain});
    }
    // Passes true where the A5 invoice passes printItemCode, so the user's item code box has no
    // effect on these papers.
    addTable(r, cols, W, {.rowHeight = 6, .size = 8.5}, true);

    // Totals under their columns: the quantity, and the weight on the delivery note.
    Band& s = r.summary;
    // Adds up the columns right of Qty, then Qty's own 16: W - 66 - 16 = W - 82 for delivery, W -
    // 64 - 16 = W - 80 for stock issuing. This holds because the table ends at W.
    const double qtyX = W - (delivery ? 24 + 24 + 18 : 28 + 36) - 16;
    s.items.push_back(rpt::sum({qtyX, 1, 15, 6}, QStringLiteral("Qty"), masked(QStringLiteral("#,##0.##"), boldRight)));
    // Total Weight starts 24 + 18 = 42 from the right edge, with Box No after it; the sum is 1
    // narrower than its column.
    if (delivery)
        s.items.push_back(rpt::sum({W - 42, 1, 23, 6}, QStringLiteral("TotalWeight"), masked(QStringLiteral("#,##0.###"), boldRight)));
    s.items.push_back(rpt::line({qtyX, 7.5}, {W, 7.5}, 0.4));
    s.items.push_back(rpt::text({0, 22, 130, 6},
                                delivery ? QStringLiteral("Recvied by : _________________________________________")
                                         : QStringLiteral("Stock out by : _________________________________________"),
                                {.size = 9.5}));
    // The line sits at 27 with its caption from 27.5 to 32.5, inside the band height of 34.
    s.items.push_back(rpt::line({W - 55, 27}, {W, 27}));
    s.items.push_back(rpt::text({W - 55, 27.5, 55, 5}, QStringLiteral("Signature"), {.size = 9, .align = Qt::AlignHCenter}));
    s.height = 34;
    return r;
}

} // namespace

namespace TDevlierynote {
Report QuickRep1(const InvoiceSource& src) { return build(src, Note::Delivery); }
}

namespace TStockIssingPrint {
Report QuickRep1(const InvoiceSource& src) { return build(src, Note::StockIssuing); }
}
