/*
 * Prints a counter sale on the receipt roll, or as the A5 sales invoice when the company row asks
 * for that. The sale is taken from the data module's current rows and gathered with the station,
 * the user and the time into one source, from which the report is built and sent to the chosen
 * output. Dataset values are read when the report asks for them, so the sale has to stay current
 * until then, while the labels are copied when the report is built.
 */
#include "posreceipt.h"

#include "datamodule.h"
#include "dataset.h"
#include "format.h"
#include "invoiceprint.h"
#include "ruleutil.h"
#include "session.h"

namespace {

// Keeps the dataset pointer and the field name, not the value: each call reads the row that is
// current at that moment. The dataset must therefore outlive the report.
ReportValue of(Dataset* ds, const QString& field)
{
    return [ds, field](const RenderContext&) { return ds->field(field).value(); };
}

// The counterpart of of() for text that belongs to no dataset. The string is captured by copy, so
// the report does not depend on the source it was built from.
ReportValue fixed(const QString& text)
{
    return [text](const RenderContext&) { return QVariant(text); };
}

// Points at the data module's own datasets without moving them. Cash and change keep their default
// "0" until the caller fills them in.
PosReceiptSource sourceOf(DataModule& dm)
{
    PosReceiptSource src;
    src.header = &dm.Sales_Main;
    src.company = &dm.Company;
    src.lines = &dm.Sales_Details;
    src.station = RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("POSName")).toString();
    src.userName = Session::userName();
    src.printedAt = QDateTime::currentDateTime();
    return src;
}

} // namespace

namespace Tpos_recipt {

Report QuickRep1(const PosReceiptSource& src)
{
    Report r;
    r.title = QStringLiteral("POS Recipt");
    r.paper = PaperSize::Roll;
    r.margins = {1, 1, 1, 1};
    r.fontFamily = QStringLiteral("Arial");
    r.data = src.lines;
    const double W = r.pageSizeMm().width();
    const TextStyle text{.size = 8};
    const TextStyle strong{.size = 8, .bold = true};
    const TextStyle right{.size = 8, .align = Qt::AlignRight};
    const TextStyle amount{.size = 8, .align = Qt::AlignRight, .mask = moneyMask(MoneySeparators::Thousands)};
    const double row = 4;
    auto h = [&src](const char* f) { return of(src.header, QString::fromLatin1(f)); };
    auto co = [&src](const char* f) { return of(src.company, QString::fromLatin1(f)); };

    Band& t = r.titleBand;
    t.items.push_back(rpt::picture({(W - 18) / 2, 0, 18, 18}, co("logo")));
    double y = 19;
    t.items.push_back(rpt::expr({0, y, W, 5}, co("Compnayname"), {.size = 10, .bold = true, .align = Qt::AlignHCenter}));
    y += 5;
    t.items.push_back(rpt::expr({0, y, W, row}, co("phone"), {.size = 8, .align = Qt::AlignHCenter}));
    y += row;
    t.items.push_back(rpt::expr({0, y, W, row}, co("TrnNumber"), {.size = 8, .align = Qt::AlignHCenter}));
    y += row + 1;
    t.items.push_back(rpt::text({0, y, 18, row}, QStringLiteral("Invoice No."), strong));
    t.items.push_back(rpt::expr({18, y, 17, row}, h("Sales_Main_Id"), text));
    t.items.push_back(rpt::expr({35, y, W - 35, row}, h("Date"), {.size = 8, .align = Qt::AlignRight, .mask = QStringLiteral("dd/mm/yyyy")}));
    y += row;
    // This is the time of printing, while the date above it is the sale's own; a reprint therefore
    // shows the old date with a new time.
    t.items.push_back(rpt::expr({0, y, 35, row}, fixed(src.printedAt.toString(QStringLiteral("hh:mm:ss"))), text));
    t.items.push_back(rpt::text({35, y, 9, row}, QStringLiteral("POS:"), strong));
    t.items.push_back(rpt::expr({44, y, W - 44, row}, fixed(src.station), text));
    y += row;
    t.items.push_back(rpt::text({0, y, 9, row}, QStringLiteral("By:"), strong));
    t.items.push_back(rpt::expr({9, y, W - 9, row}, fixed(src.userName), text));
    y += row + 1;
    t.items.push_back(rpt::line({0, y}, {W, y}));
    y += 0.5;
    // The columns are measured from the right edge, so the item name takes whatever the roll
    // leaves. With W at 70, quantity starts at 30, price at 42 and total at 56, and the 14 wide
    // total ends exactly at 70. The detail band uses the same three positions to stay under these
    // captions.
    const double qx = W - 40, px = W - 28, tx = W - 14;
    t.items.push_back(rpt::text({0, y, qx, row}, QStringLiteral("Item Name"), strong));
    t.items.push_back(rpt::text({qx, y, 10, row}, QStringLiteral("Qty"), {.size = 8, .bold = true, .align = Qt::AlignRight}));
    t.items.push_back(rpt::text({px, y, 13, row}, QStringLiteral("Price"), {.size = 8, .bold = true, .align = Qt::AlignRight}));
    t.items.push_back(rpt::text({tx, y, 14, row}, QStringLiteral("Total"), {.size = 8, .bold = true, .align = Qt::AlignRight}));
    y += row;
    t.items.push_back(rpt::line({0, y}, {W, y}));
    t.height = y + 0.5;

    Band& d = r.detail;
    // The name may stretch over further lines; it stops 1 short of the quantity column.
    d.items.push_back(rpt::stretch(rpt::field({0, 0, qx - 1, row}, QStringLiteral("Sub_Catagory_Name"), text)));
    d.items.push_back(rpt::field({qx, 0, 10, row}, QStringLiteral("Qty"), {.size = 8, .align = Qt::AlignRight, .mask = QStringLiteral("#,##0.##")}));
    d.items.push_back(rpt::field({px, 0, 13, row}, QStringLiteral("Unit_Prince"), amount));
    d.items.push_back(rpt::field({tx, 0, 14, row}, QStringLiteral("T_Prince"), amount));
    d.height = row;

    Band& s = r.summary;
    y = 0.5;
    s.items.push_back(rpt::line({0, y}, {W, y}));
    y += 0.5;
    // Caption and value, 20 and 24, fill the 44 up to the right edge.
    const double cx = W - 44, cw = 20, vw = 24;
    struct Total {
        const char* caption;
        ReportValue value;
        TextStyle style;
    };
    // Cash and Return are finished text from the payment box, so they take the style without a
    // money mask; the others are numbers from the header. The array order is the order printed.
    const std::vector<Total> totals{{"G-Total", h("Total_Amount"), amount},
                                    {"Discount", h("totaldiscount"), amount},
                                    {"VAT", h("Salestext"), amount},
                                    {"Net Amount", h("Net_Amount"), {.size = 9, .bold = true, .align = Qt::AlignRight, .mask = moneyMask(MoneySeparators::Thousands)}},
                                    {"Cash", fixed(src.cash), right},
                                    {"Return", fixed(src.change), right}};
    for (const Total& tot : totals) {
        s.items.push_back(rpt::text({cx, y, cw, row}, QString::fromLatin1(tot.caption), strong));
        s.items.push_back(rpt::expr({cx + cw, y, vw, row}, tot.value, tot.style));
        y += row;
    }
    y += 1;
    s.items.push_back(rpt::stretch(rpt::expr({0, y, W, row}, co("invoicefooter"), {.size = 8, .align = Qt::AlignHCenter})));
    y += row;
    s.items.push_back(rpt::text({0, y, W, row}, QStringLiteral("Thank You For Shoping Here"), {.size = 8, .bold = true, .align = Qt::AlignHCenter}));
    // y is the top of the closing line, so its own row is added.
    s.height = y + row;
    return r;
}

} // namespace Tpos_recipt

void printPosReceipt(DataModule& dm, const QString& cash, const QString& change, InvoiceOutput output, const QString& target,
                     QWidget* parent)
{
    // The two amounts are set before the report is built, because fixed() copies them at that
    // point.
    PosReceiptSource src = sourceOf(dm);
    src.cash = cash;
    src.change = change;
    sendReport(Tpos_recipt::QuickRep1(src), InvoicePrintAction::Print, output, target, parent);
}

void printSavedSale(DataModule& dm, Prompter& prompter, const QString& cash, const QString& change, InvoiceOutput output,
                    const QString& target, QWidget* parent)
{
    // The flag is read from the company row on each call. The A5 branch does not use cash and
    // change; those two appear on the roll receipt alone.
    if (!RuleUtil::currentValue(dm.Company, QStringLiteral("pos_invoice")).toBool()) {
        printPosReceipt(dm, cash, change, output, target, parent);
        return;
    }
    // The A5 invoice is the sales invoice's layout 6, printed unless the
    // caller asks for the preview or a file.
    const InvoicePrintOptions options{.printItemCode = true, .preview = false};
    // AsLayout is replaced by Printer here, and the other outputs pass through unchanged.
    printSalesInvoice(dm, 6, options, prompter, output == InvoiceOutput::AsLayout ? InvoiceOutput::Printer : output, target,
                      parent);
}

bool reprintPosReceipt(DataModule& dm, InvoiceOutput output, const QString& target, QWidget* parent)
{
    Dataset& h = dm.Sales_Main;
    // The dataset is checked for being open and having a row before Save1 is read. An unsaved sale
    // gives false without a message, so telling the user is left to the caller.
    if (!h.isActive() || h.isEmpty() || h.field(QStringLiteral("Save1")).asInteger() != 1)
        return false;
    printPosReceipt(dm, QStringLiteral("0"), QStringLiteral("0"), output, target, parent);
    return true;
}
