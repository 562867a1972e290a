/*
 * Describes the purchase invoice as a form and hands it to purchaseform::build, which does all the
 * placing. The particulars and columns carry functions that read the header or the current line
 * when the report is rendered. No company lines are set, so the shop appears with its logo and
 * name alone.
 */
#include "layouts/purchaserecipt.h"

#include "layouts/purchaseform.h"

using namespace invoicelayout;

namespace TPurchase_Recipt {

Report QuickRep1(const InvoiceSource& src, bool withPrices)
{
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 9};
    const TextStyle strong{.size = 9, .bold = true};
    const TextStyle date = masked(QStringLiteral("dd/mm/yyyy"), text);
    // Joins account number and name with a space. Trimming removes the space that remains when one
    // of them is empty. Both readers are captured by copy because the function runs after this
    // method has returned.
    const ReportValue supplier = [acc = h("AccNo"), name = h("Suplier_Name")](const RenderContext& ctx) {
        return QVariant(QStringList{acc(ctx).toString(), name(ctx).toString()}.join(QLatin1Char(' ')).trimmed());
    };
    const TextStyle number = masked(QStringLiteral("#,##0.##"), {.size = 9, .align = Qt::AlignRight});
    const TextStyle amount = moneyText({.size = 9, .align = Qt::AlignRight});
    using purchaseform::price;
    purchaseform::Form form;
    form.title = QStringLiteral("Purchase Invoice");
    // Entries are filled by position: caption, value, style. Their order is the printed order, and
    // the four on the left stand level with the four on the right.
    form.left = {{QStringLiteral("Date"), h("Date"), date},
                 {QStringLiteral("Supplier Name"), supplier, text},
                 {QStringLiteral("TRN #"), h("Trn"), text},
                 {QStringLiteral("Supplier Ref No"), h("invoiceno"), text}};
    form.right = {{QStringLiteral("Ref #"), h("Purchase_Main_Id"), strong},
                  {QStringLiteral("Payment Type"), h("PaymentType"), text},
                  {QStringLiteral("Entry Date"), h("EntryDate"), date},
                  {QStringLiteral("User Name"), h("username"), text}};
    // The item name has width 0 and takes the rest of the page. Another column of width 0 would be
    // given the same rest again, so the others need fixed widths.
    form.columns = {{QStringLiteral("Part No."), 17, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); },
                     {.size = 9, .align = Qt::AlignHCenter}},
                    {QStringLiteral("Part No."), 28, rpt::value(QStringLiteral("barcode")), text},
                    {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), text},
                    {QStringLiteral("Qty"), 14, rpt::value(QStringLiteral("Qty")), number},
                    {QStringLiteral("Price"), 20, price("Unit_Prince", withPrices), amount},
                    {QStringLiteral("Amount"), 22, price("T_Prince", withPrices), amount},
                    {QStringLiteral("Store"), 24, rpt::value(QStringLiteral("StoreName")), text},
                    {QStringLiteral("Location"), 20, rpt::value(QStringLiteral("Location")), text}};
    // The totals come from the header and are printed whether or not withPrices is set.
    form.totals = plainMoneyText({.size = 9, .align = Qt::AlignRight});
    form.receiverLine = true;
    return purchaseform::build(src, form);
}

} // namespace TPurchase_Recipt
