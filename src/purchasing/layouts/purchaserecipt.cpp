#include "layouts/purchaserecipt.h"

#include "dataset.h"

using namespace invoicelayout;

namespace TPurchase_Recipt {

Report QuickRep1(const InvoiceSource& src, bool withPrices)
{
    Report r;
    r.title = QStringLiteral("Purchase Invoice ") + src.header->field(QStringLiteral("Purchase_Main_Id")).asString();
    r.paper = PaperSize::A4;
    r.margins = {10, 10, 10, 10};
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return companyValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 9};
    const TextStyle strong{.size = 9, .bold = true};
    const TextStyle date = masked(QStringLiteral("dd/mm/yyyy"), text);
    const double row = 5;

    // Page header: the shop, the title and the invoice's particulars.
    Band& p = r.pageHeader;
    p.items.push_back(rpt::picture({0, 0, 24, 24}, co("logo")));
    p.items.push_back(rpt::expr({28, 2, W * 0.6 - 28, 8}, co("Compnayname"), {.size = 14, .bold = true}));
    p.items.push_back(rpt::text({W * 0.6, 2, W * 0.4, 9}, QStringLiteral("Purchase Invoice"),
                                {.size = 15, .bold = true, .align = Qt::AlignRight}));
    double y = 26;
    p.items.push_back(rpt::line({0, y}, {W, y}, 0.4));
    y += 2;
    const double half = W * 0.58, lw = 30, rw = 26;
    const ReportValue supplier = [acc = h("AccNo"), name = h("Suplier_Name")](const RenderContext& ctx) {
        return QVariant(QStringList{acc(ctx).toString(), name(ctx).toString()}.join(QLatin1Char(' ')).trimmed());
    };
    addPair(p, 0, y, lw, half - lw - 2, QStringLiteral("Date"), h("Date"), date);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Ref #"), h("Purchase_Main_Id"), strong);
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("Supplier Name"), supplier, text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Payment Type"), h("PaymentType"), text);
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("TRN #"), h("Trn"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("Entry Date"), h("EntryDate"), date);
    addPair(p, 0, y += row, lw, half - lw - 2, QStringLiteral("Supplier Ref No"), h("invoiceno"), text);
    addPair(p, half, y, rw, W - half - rw, QStringLiteral("User Name"), h("username"), text);
    p.height = y + row + 3;

    // The lines; a user without the price right sees the price and amount
    // columns empty.
    const TextStyle number = masked(QStringLiteral("#,##0.##"), {.size = 9, .align = Qt::AlignRight});
    const TextStyle amount = moneyText({.size = 9, .align = Qt::AlignRight});
    auto price = [withPrices](const char* field) -> ReportValue {
        if (!withPrices)
            return fixed({});
        return rpt::value(QString::fromLatin1(field));
    };
    const double wNo = 17, wCode = 28, wQty = 14, wPrice = 20, wAmount = 22, wStore = 24, wLocation = 20;
    addTable(r,
             {{QStringLiteral("Part No."), wNo, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); },
               {.size = 9, .align = Qt::AlignHCenter}},
              {QStringLiteral("Part No."), wCode, rpt::value(QStringLiteral("barcode")), text},
              {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), text},
              {QStringLiteral("Qty"), wQty, rpt::value(QStringLiteral("Qty")), number},
              {QStringLiteral("Price"), wPrice, price("Unit_Prince"), amount},
              {QStringLiteral("Amount"), wAmount, price("T_Prince"), amount},
              {QStringLiteral("Store"), wStore, rpt::value(QStringLiteral("StoreName")), text},
              {QStringLiteral("Location"), wLocation, rpt::value(QStringLiteral("Location")), text}},
             W, {.headerHeight = 7, .rowHeight = 6, .size = 9}, true);
    // The captions stand once, over the first line, not on every page: one
    // invoice is one group over all its lines.
    ReportGroup all;
    all.field = QStringLiteral("Purchase_Main_ID");
    all.header = std::move(r.columnHeader);
    r.columnHeader = {};
    r.groups.push_back(std::move(all));

    // Summary: the quantity under its column, then the totals.
    Band& s = r.summary;
    const double qtyX = W - (wQty + wPrice + wAmount + wStore + wLocation);
    const TextStyle total = plainMoneyText({.size = 9, .align = Qt::AlignRight});
    s.items.push_back(rpt::sum({qtyX + 1, 1, wQty - 2, row}, QStringLiteral("Qty"), masked(QStringLiteral("#,##0.##"), {.size = 9, .bold = true, .align = Qt::AlignRight})));
    const double tx = W - 75, tl = 35, tv = 40;
    y = 1 + row + 2;
    for (const auto& [caption, field] : {std::pair{"Total", "Total_Amount"}, std::pair{"Discount", "discount"},
                                         std::pair{"VAT", "salestax"}, std::pair{"Grand Total", "Net_Amount"}}) {
        s.items.push_back(rpt::text({tx, y, tl, row}, QString::fromLatin1(caption), strong));
        s.items.push_back(rpt::expr({tx + tl, y, tv, row}, h(field), total));
        y += row;
    }
    s.height = y + 2;

    // Page footer: the receiver's name and signature, the page.
    Band& f = r.pageFooter;
    const QString rule(18, QLatin1Char('_'));
    f.items.push_back(rpt::text({0, 2, W * 0.4, row}, QStringLiteral("Receiver By ") + rule, text));
    f.items.push_back(rpt::text({W * 0.4, 2, W * 0.4, row}, QStringLiteral("Signature ") + rule, text));
    f.items.push_back(rpt::expr({W * 0.8, 2, W * 0.2, row},
                                [](const RenderContext& ctx) { return QVariant(QStringLiteral("Page %1").arg(ctx.page())); },
                                {.size = 9, .align = Qt::AlignRight}));
    f.height = row + 3;
    return r;
}

} // namespace TPurchase_Recipt
