/*
 * Builds the printed forms of a voucher and sends them to the preview or a PDF file. There are two
 * layouts: a landscape A5 slip for one line, with its amount in words and room for signatures, and
 * an A4 sheet listing all lines as a table. printVoucher checks that there is something to print,
 * voucherLayout picks the layout, and the helpers place the shop's block, captioned values and
 * columns on the bands. Positions are in millimetres, with y running down the band from one block
 * to the next.
 */
#include "voucherprint.h"

#include "currencies.h"
#include "datamodule.h"
#include "dataset.h"
#include "format.h"
#include "latin1.h"
#include "output.h"
#include "ruleutil.h"

namespace Vouchers {

namespace {

const TextStyle plain{.size = 9};
const TextStyle bold{.size = 9, .bold = true};
const TextStyle right{.size = 9, .align = Qt::AlignRight};
const TextStyle money{.size = 9, .align = Qt::AlignRight, .mask = s("###,##0.00")};

ReportValue fixed(const QVariant& v)
{
    // The value is captured when the report is built, so it prints the same wherever the datasets
    // stand later. Table columns use rpt::value instead, which follows the row being printed.
    return [v](const RenderContext&) { return v; };
}

// "Caption" and its value beside it.
void pair(Band& b, double x, double y, double captionWidth, double valueWidth, const QString& caption, ReportValue v,
          const TextStyle& style = plain)
{
    b.items.push_back(rpt::text({x, y, captionWidth, 5}, caption, bold));
    // The value starts where the caption's width ends, so the two widths together must fit the
    // space left beside x.
    b.items.push_back(rpt::expr({x + captionWidth, y, valueWidth, 5}, std::move(v), style));
}

// Logo, name and address of the shop at the top left; `height` of the block.
double companyBlock(Band& b, DataModule& dm, double width, bool withEmail)
{
    // Binds a field of the company dataset by name, so that the items below need only the field.
    auto co = [&dm](const char* f) { return rpt::value(dm.Company, s(f)); };
    b.items.push_back(rpt::picture({0, 0, 22, 22}, co("logo")));
    b.items.push_back(rpt::expr({26, 0, width - 26, 8}, co("Compnayname"), {.size = 14, .bold = true}));
    b.items.push_back(rpt::expr({26, 8, width - 26, 4.5}, co("address1"), plain));
    b.items.push_back(rpt::expr({26, 12.5, width - 26, 4.5}, co("phone"), plain));
    if (withEmail)
        b.items.push_back(rpt::expr({26, 17, width - 26, 4.5}, co("email"), plain));
    // Leaves a small gap under the tallest part: the logo ends at 22 and the email line at 21.5.
    // The height is the same without the email.
    return 24;
}

struct Column {
    QString caption;
    double width;  // 0: what is left
    ReportValue value;
    TextStyle style = plain;
};

// Captions in the column header, values in the detail band, a rule under each.
void table(Report& r, std::vector<Column> cols, double width)
{
    // Columns with a set width add up first, and the one with width 0 takes the rest. The
    // journal's set widths come to 150, so a width of 200 would leave 50 for its description. Only
    // one column may have width 0, as each would get the whole rest.
    double fixedWidth = 0;
    for (const Column& c : cols)
        fixedWidth += c.width;
    double x = 0;
    r.columnHeader.height = 7;
    r.detail.height = 6;
    r.columnHeader.items.push_back(rpt::box({0, 0, width, 7}));
    for (Column& c : cols) {
        const double w = c.width > 0 ? c.width : width - fixedWidth;
        TextStyle head = bold;
        // The caption follows its column's alignment, so it stands over right-aligned amounts.
        head.align = c.style.align;
        r.columnHeader.items.push_back(rpt::text({x + 1, 1, w - 2, 5}, c.caption, head));
        // One millimetre is kept free on either side of the text. The value is moved out of the
        // column, which is why the loop takes it by non-const reference.
        r.detail.items.push_back(rpt::expr({x + 1, 0.5, w - 2, 5}, std::move(c.value), c.style));
        x += w;
    }
    r.detail.items.push_back(rpt::line({0, 6}, {width, 6}, 0.1));
}

QString cashAccountName(DataModule& dm, Dataset& header)
{
    const auto row = RuleUtil::firstRow(dm.VaredizovADO, s("SELECT {accountname} FROM {Cash_Accounts} WHERE {ID} = ?"),
                                        {header.field(s("CashAccID")).asInteger()}, 1);
    // An unknown cash account prints as an empty name instead of stopping the report.
    return row ? row->at(0).toString() : QString();
}

Report single(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    // Taken from the line that is current now, as are the account and description below, so the
    // user's place in the lines decides what is printed. There must be such a line, which
    // printVoucher checks.
    const double amount = l.field(policy(kind).amount).asDouble();
    Report r;
    r.title = policy(kind).title + QLatin1Char(' ') + h.field(s("lineno")).asString();
    r.paper = PaperSize::A5;
    r.landscape = true;
    // Read after the paper and orientation are set, since the blocks on the right are placed back
    // from this width.
    const double W = r.pageSizeMm().width();
    Band& b = r.titleBand;
    double y = companyBlock(b, dm, W - 60, false);
    b.items.push_back(rpt::text({W - 60, 0, 60, 10}, policy(kind).title, {.size = 16, .bold = true, .align = Qt::AlignRight}));
    y += 4;
    pair(b, 0, y, 22, 60, s("Date"), fixed(formatDateTime(h.field(s("Date")).value().toDateTime(), s("dd/mm/yyyy"))));
    pair(b, W - 60, y, 25, 35, s("Voucher No."), fixed(h.field(s("lineno")).asString()));
    pair(b, 0, y += 7, 22, W - 22, s("Account"),
         fixed(l.field(s("Accounts_id")).asString() + QLatin1Char(':') + l.field(s("AccName")).asString()));
    pair(b, 0, y += 7, 22, W - 22, s("Description"), fixed(l.field(s("description")).asString()));
    pair(b, 0, y += 7, 22, 60, s("Amount"), fixed(formatNumber(amount, s("%f"))), bold);
    // The words may need more than one row, so the item can stretch; the 22 added below keeps the
    // signature blocks clear of it.
    b.items.push_back(rpt::stretch(rpt::expr({0, y += 7, W, 5}, fixed(Currencies::amountInWords(dm, amount)), bold)));
    y += 22;
    b.items.push_back(rpt::text({0, y, 70, 5}, s("Amount Receiv By"), bold));
    b.items.push_back(rpt::text({W - 70, y, 70, 5}, s("Amount Paid By"), bold));
    // The same name and signature lines are drawn twice, under the caption at the left and under
    // the one at the right.
    for (const double x : {0.0, W - 70}) {
        b.items.push_back(rpt::text({x, y + 8, 16, 5}, s("Name"), plain));
        b.items.push_back(rpt::line({x + 16, y + 12}, {x + 70, y + 12}));
        b.items.push_back(rpt::text({x, y + 16, 16, 5}, s("Signature"), plain));
        b.items.push_back(rpt::line({x + 16, y + 20}, {x + 70, y + 20}));
    }
    // The lowest signature line is at y + 20, so the band ends 4 below it.
    b.height = y + 24;
    return r;
}

Report full(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    Report r;
    r.title = policy(kind).title + QLatin1Char(' ') + h.field(s("lineno")).asString();
    r.paper = PaperSize::A4;
    // The lines are the report's data, so the detail band repeats for each of them; the slip sets
    // no data and prints from its title band alone.
    r.data = &linesOf(dm, kind);
    const double W = r.pageSizeMm().width();
    Band& b = r.titleBand;
    double y = companyBlock(b, dm, W - 70, kind != Kind::Journal);
    b.items.push_back(rpt::text({W - 70, 0, 70, 10}, policy(kind).title, {.size = 16, .bold = true, .align = Qt::AlignRight}));
    y += 4;
    pair(b, 0, y, 28, 50, s("Voucher No."), fixed(h.field(s("lineno")).asString()));
    pair(b, W - 60, y, 20, 40, s("Date"), fixed(formatDateTime(h.field(s("Date")).value().toDateTime(), s("dd/mm/yyyy"))));
    // A journal has no single cash account or header text to show here; its descriptions stand in
    // the table.
    if (kind != Kind::Journal) {
        pair(b, 0, y += 6, 28, W - 28, s("Description"), fixed(h.field(s("Description")).asString()));
        pair(b, 0, y += 6, 28, W - 28, s("Cash Account:"), fixed(cashAccountName(dm, h)));
    }
    b.height = y + 9;

    if (kind == Kind::Journal) {
        table(r,
              {{s("S/No"), 12, [](const RenderContext& c) { return QVariant(c.lineNo()); }},
               {s("Description"), 0, rpt::value(s("description"))},
               {s("Acc No"), 18, rpt::value(s("Accounts_id"))},
               {s("Account Title"), 50, rpt::value(s("AccName"))},
               {s("Doc #"), 20, rpt::value(s("Refno"))},
               {s("Debit"), 25, rpt::value(s("DR")), money},
               {s("Credit"), 25, rpt::value(s("CR")), money}},
              W);
    } else {
        // The policy names the column that holds this kind's amounts, the same one Reader adds up
        // for the total.
        const QString amount = policy(kind).amount;
        table(r,
              {{s("Acc No"), 20, rpt::value(s("Accounts_id"))},
               {s("Account Name"), 60, rpt::value(s("AccName"))},
               {s("Doc #"), 22, rpt::value(s("Refno"))},
               {s("Amount"), 28, rpt::value(amount), money},
               {s("Remarks"), 0, rpt::value(s("description"))}},
              W);
        Band& sum = r.summary;
        sum.items.push_back(rpt::text({0, 2, 30, 5}, s("No. of Lines"), bold));
        // In the summary, after the last detail row, the running line number serves as the count.
        sum.items.push_back(rpt::expr({30, 2, 20, 5}, [](const RenderContext& c) { return QVariant(c.lineNo()); }, plain));
        sum.height = 9;
    }
    r.pageFooter.items.push_back(rpt::pageNumber({W - 40, 1, 40, 5}, s("Page %1 of %2"), right));
    r.pageFooter.height = 7;
    return r;
}

} // namespace

Report voucherLayout(DataModule& dm, Kind kind, PrintKind what)
{
    // A journal gets the full sheet even when the single slip is asked for, since one line would
    // show only one side of it.
    return what == PrintKind::Single && kind != Kind::Journal ? single(dm, kind) : full(dm, kind);
}

bool printable(DataModule& dm, Kind kind)
{
    // Only a receipt has to be posted before it can be printed; payments and journals print while
    // still open.
    return kind != Kind::Receipt || isPosted(dm, kind);
}

bool printVoucher(DataModule& dm, Kind kind, PrintKind what, const QString& pdfPath, QWidget* parent)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    // The dataset must be active before it is asked whether it is empty, and the posted test comes
    // last because it needs a current voucher.
    if (!h.isActive() || h.isEmpty() || !printable(dm, kind))
        return false;
    // The slip prints the current line, so it needs one; the full sheet may be printed without
    // lines.
    if (what == PrintKind::Single && (!l.isActive() || l.isEmpty()))
        return false;
    const Report r = voucherLayout(dm, kind, what);
    // An empty path selects the preview, and the parent window is used only there.
    if (pdfPath.isEmpty())
        previewReport(r, parent);
    else
        savePdf(r, pdfPath);
    return true;
}

} // namespace Vouchers
