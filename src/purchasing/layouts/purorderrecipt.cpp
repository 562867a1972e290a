/*
 * Describes the purchase order as a form and leaves the layout to purchaseform::build. Compared
 * with the invoice it adds company lines and signatures, has no receiver's line and shows the
 * payment kind as a word. The values are functions evaluated at printing, so nothing of the order
 * is read here.
 */
#include "layouts/purorderrecipt.h"

#include "layouts/purchaseform.h"

using namespace invoicelayout;

namespace TPur_Order_Recipt {

Report QuickRep1(const InvoiceSource& src, bool withPrices)
{
    auto h = [&src](const char* f) { return headerValue(src, QString::fromLatin1(f)); };
    const TextStyle text{.size = 9};
    const TextStyle strong{.size = 9, .bold = true};
    const TextStyle date = masked(QStringLiteral("dd/mm/yyyy"), text);
    const TextStyle number = masked(QStringLiteral("#,##0.##"), {.size = 9, .align = Qt::AlignRight});
    const TextStyle amount = moneyText({.size = 9, .align = Qt::AlignRight});
    // The order's payment kind by name.
    const ReportValue payment = [cash = h("cash")](const RenderContext& ctx) {
        return QVariant(cash(ctx).toInt() == 0 ? QStringLiteral("Cash") : QStringLiteral("Credit"));
    };
    using purchaseform::price;
    purchaseform::Form form;
    form.title = QStringLiteral("Purchase Order");
    // The part before the colon is printed, the part after it names the company column. The
    // address has no colon and prints without a caption.
    form.companyLines = {QStringLiteral("address1"), QStringLiteral("Tel:phone"), QStringLiteral("Email:email"),
                         QStringLiteral("TRN:TrnNumber")};
    // The account number has an empty caption, so it takes the caption's width as well as the
    // value's.
    form.left = {{QStringLiteral("Supplier Ref No"), h("invoiceno"), text},
                 {QString(), h("AccNo"), text},
                 {QStringLiteral("Supplier Name"), h("Suplier_Name"), text},
                 {QStringLiteral("TRN #"), h("trn"), text}};
    // The required date is read from EntryDate, the column the invoice prints as its entry date.
    // These five rows outnumber the left four and so set the height of the page header.
    form.right = {{QStringLiteral("Ref #"), h("Purchase_Main_Id"), strong},
                  {QStringLiteral("Date"), h("Date"), date},
                  {QStringLiteral("Required Date"), h("EntryDate"), date},
                  {QStringLiteral("User Name"), h("username"), text},
                  {QStringLiteral("Payment Type"), payment, text}};
    form.rightCaptionWidth = 30;
    // The fixed widths add up to 135, and the item name fills the rest. The caption "Qty" must
    // stay as it is, since build looks for it to place the sum.
    form.columns = {{QStringLiteral("Part No."), 17, [](const RenderContext& ctx) { return QVariant(ctx.lineNo()); },
                     {.size = 9, .align = Qt::AlignHCenter}},
                    {QStringLiteral("Item Code"), 28, rpt::value(QStringLiteral("barcode")), text},
                    {QStringLiteral("Item Name"), 0, rpt::value(QStringLiteral("Sub_Catagory_Name")), text},
                    {QStringLiteral("Qty"), 14, rpt::value(QStringLiteral("Qty")), number},
                    {QStringLiteral("Price"), 22, price("Unit_Prince", withPrices), amount},
                    {QStringLiteral("Amount"), 24, price("T_Prince", withPrices), amount},
                    {QStringLiteral("Location"), 30, rpt::value(QStringLiteral("StoreName")), text}};
    form.totals = masked(QStringLiteral("#.##"), {.size = 9, .align = Qt::AlignRight});
    // The signatures stand left of the totals, in the same rows.
    form.signatures = true;
    return purchaseform::build(src, form);
}

} // namespace TPur_Order_Recipt
