/*
 * Prints, previews or saves sales invoices and their notes in numbered layouts. A taxed invoice
 * must be posted; then its layout and default action are chosen, its lines and the other figures
 * are gathered into an InvoiceSource, and the finished report goes to sendReport(), where the
 * requested output can override the layout's action. The datasets belong to the data module and
 * are shared with the screens, so PrintScope keeps the grid still and returns the header to its
 * invoice. PDF saving and the notes skip the posted check, and tax-free invoices use their own
 * header and line tables.
 */
#include "invoiceprint.h"

#include "currencies.h"

#include "datamodule.h"
#include "layouts/a5invoice.h"
#include "layouts/deliverynote.h"
#include "layouts/dotmatrix.h"
#include "layouts/salesinvoiceman.h"
#include "layouts/salesinvoicesprint.h"
#include "numword.h"
#include "output.h"
#include "prompter.h"
#include "salesbook.h"
#include "ruleutil.h"
#include "session.h"

#include <memory>
#include <optional>

namespace {

// How each layout prints on its own; PreviewBox: as the preview box says.
enum class Mode { Nothing, Preview, Print, PreviewBox };

// A row's position in the array below is the layout number, so rows must not be reordered. The
// report name is also compared as text when the line order is chosen, and an empty name means
// there is nothing to print.
struct LayoutRow {
    const char* report;
    Mode mode;
};

const LayoutRow layouts[10] = {
    {"TSales_Invoice_man", Mode::PreviewBox},      // 0 (a non-tax company: TSales_Invoice_Medical, previewed)
    {"TSales_Invoice_man", Mode::Preview},         // 1 title picture
    {"TSalesInvoiceLetterHead", Mode::Preview},    // 2
    {"", Mode::Nothing},                           // 3 thermal printer: nothing is printed
    {"TSalesInvoiceDotMat", Mode::Print},          // 4
    {"TSalesInvoiceDotMat2", Mode::Print},         // 5
    {"TPos_recipt2", Mode::PreviewBox},            // 6
    {"TSalesInvoiceA5NT", Mode::PreviewBox},       // 7
    {"TSales_Invoice_man", Mode::Preview},         // 8 the PDF invoice
    {"TSalesInvoicesPrint", Mode::Preview},        // 9
};

// The invoice's lines with the item's printed name and the unit's name,
// as the layouts' own line queries read them. An account line's number may
// equal an item's code, so it prints its own (the account's) name.
std::unique_ptr<Dataset> invoiceLines(Connection& c, qint64 invoice, const QString& order,
                                      const QString& table = QStringLiteral("Sales_Detial"))
{
    auto lines = std::make_unique<Dataset>(&c, QStringLiteral("Sales"));
    // MIN makes each subquery return a single value even if several stock or unit rows share the
    // code, so an invoice line is neither repeated nor lost; without a match the name is null. The
    // table name is put in before expandNames(), so it is expanded like the other names in braces.
    lines->setQuery(c.dialect().expandNames(QStringLiteral(
        "SELECT d.*, "
        "CASE WHEN d.{AccountType} = 1 THEN d.{Sub_Catagory_Name} ELSE "
        "(SELECT MIN(s.{Arabic_Name}) FROM {Stock} s WHERE s.{Sub_Catagory_id} = d.{Sub_Catagory_id}) END AS {itemname}, "
        "(SELECT MIN(u.{Name_Eng}) FROM {Units} u WHERE u.{Uni_Id} = d.{units_id}) AS {UniteName} "
        "FROM {%1} d").arg(table)));
    lines->setFilter(QStringLiteral("Sales_Main_Id = ") + QString::number(invoice));
    lines->setFiltered(true);
    lines->setOrder(order);
    lines->open();
    // The caller owns the dataset and must keep it while a report still reads from it.
    return lines;
}

// Every serial number sold on the invoice, each followed by a comma.
QString serialList(Connection& c, qint64 invoice)
{
    // The last serial keeps its comma too: A1 and A2 give "A1,A2,". An invoice without serials
    // gives an empty string.
    QString out;
    c.readRows(c.dialect().expandNames(QStringLiteral(
                   "SELECT {productid} FROM {StockSubSales} WHERE {SalesMainId} = ? AND %1 ORDER BY {Lineno}")
                   .arg(SalesBooks::ownSerials(SalesBooks::bookOf(SalesBook::Taxed)))),
               {invoice}, 1, [&out](std::vector<QVariant>& row) { out += row[0].toString() + QLatin1Char(','); });
    return out;
}

} // namespace

// The signature is that of the user logged in now, not of whoever entered the invoice. A null
// signature comes back as an empty array.
QByteArray printingUserSignature(Connection& c)
{
    return c.scalar(c.dialect().expandNames(QStringLiteral("SELECT {SignatureFile} FROM {Users} WHERE {User_Id} = ?")),
                    {Session::userId()})
        .toByteArray();
}

namespace {

// The invoice of the header's current row when it is posted; otherwise
// "Invoice not save" and nothing. The customer list is read unfiltered.
std::optional<qint64> postedInvoice(DataModule& dm, Dataset& header, Prompter& prompter)
{
    // The field is read only when the dataset is open and has a row, which the order of these
    // tests ensures.
    if (!header.isActive() || header.isEmpty() || header.field(QStringLiteral("Save1")).asInt() != 1) {
        prompter.info(QStringLiteral("Invoice not save"));
        return std::nullopt;
    }
    // The filter is cleared only for an invoice that passed the check, and it is not put back
    // afterwards.
    if (dm.Customers.isActive())
        dm.Customers.setFilter(QString());
    return header.field(QStringLiteral("Sales_Main_Id")).asInteger();
}


} // namespace

// An explicit output wins over the layout's action: layout 4 normally prints, but with Preview it
// is only shown. With AsLayout every action other than Print previews, so a caller must deal with
// Nothing beforehand. The target goes to printReport() or is the path of the PDF, depending on the
// output, and the parent serves previews only.
InvoicePrintResult sendReport(const Report& report, InvoicePrintAction action, InvoiceOutput output, const QString& target,
                              QWidget* parent)
{
    switch (output) {
    case InvoiceOutput::AsLayout:
        if (action == InvoicePrintAction::Print) {
            printReport(report, target);
            return InvoicePrintResult::Printed;
        }
        previewReport(report, parent);
        return InvoicePrintResult::Previewed;
    case InvoiceOutput::Preview:
        previewReport(report, parent);
        return InvoicePrintResult::Previewed;
    case InvoiceOutput::Printer:
        printReport(report, target);
        return InvoicePrintResult::Printed;
    case InvoiceOutput::Pdf:
        savePdf(report, target);
        return InvoicePrintResult::Saved;
    }
    return InvoicePrintResult::Nothing;
}

InvoicePrintOptions salesInvoicePrintDefaults(DataModule& dm)
{
    Dataset& loc = dm.CompanyLoc;
    // Without a company location row the options keep their default values.
    if (!loc.isActive() || loc.isEmpty())
        return {};
    return {loc.field(QStringLiteral("itemcodeprintsales")).asBool(), loc.field(QStringLiteral("printpreviewsales")).asBool()};
}

// Layout 7 without the preview box gives TSalesInvoiceA5NT and Print, and with it Preview. Layout
// 3 gives an empty name and Nothing, and a number outside 0 to 9 an empty name as well.
SalesInvoiceLayout salesInvoiceLayout(int salesInvoiceType, bool nonTaxCompany, bool previewBox)
{
    if (salesInvoiceType < 0 || salesInvoiceType > 9)
        return {};
    // Only layout 0 changes for a non-tax company, and it is then previewed whatever the preview
    // box says. printSalesInvoice() makes the same choice again when it builds the report, so the
    // two must agree.
    if (salesInvoiceType == 0 && nonTaxCompany)
        return {QStringLiteral("TSales_Invoice_Medical"), InvoicePrintAction::Preview};
    const LayoutRow& row = layouts[salesInvoiceType];
    InvoicePrintAction action = InvoicePrintAction::Nothing;
    switch (row.mode) {
    case Mode::Nothing:
        break;
    case Mode::Preview:
        action = InvoicePrintAction::Preview;
        break;
    case Mode::Print:
        action = InvoicePrintAction::Print;
        break;
    case Mode::PreviewBox:
        action = previewBox ? InvoicePrintAction::Preview : InvoicePrintAction::Print;
        break;
    }
    return {QString::fromLatin1(row.report), action};
}

namespace {

// While a print reads the invoice the grid bound to its lines is not
// repainted, and the header is back on the invoice afterwards.
struct PrintScope {
    // The header must already stand on the invoice, because its number is remembered here.
    explicit PrintScope(DataModule& dm)
        : header(dm.Sales_Main), invoice(header.field(QStringLiteral("Sales_Main_Id")).asInteger()),
          quiet(dm.Sales_Details)
    {
    }
    // Runs on early returns and exceptions as well. The body of a destructor runs before the
    // members are destroyed, so the header moves back while the controls are still disabled.
    ~PrintScope() { header.locate(QStringLiteral("Sales_Main_Id"), invoice); }
    // Declared before the invoice number, which is initialised from it; members are initialised in
    // the order of their declaration.
    Dataset& header;
    qint64 invoice;
    RuleUtil::ControlsDisabled quiet;
};

// What every layout reads: the lines in the layout's order, the company row,
// the amount in words, the printing user's signature and the serials.
struct PreparedInvoice {
    // Owns the dataset that src.lines points to, so the whole struct must live until the report
    // has been sent. Moving the struct is harmless to that pointer, as the dataset itself stays
    // where it is.
    std::unique_ptr<Dataset> lines;
    InvoiceSource src;
};

// The header is not copied: the source points to the shared Sales_Main, and the amount in words
// comes from its current row. That row must therefore be the invoice whose number is passed.
PreparedInvoice prepare(DataModule& dm, qint64 invoice, const QString& order, bool withSerials,
                        const InvoicePrintOptions& options)
{
    Connection& c = dm.VaredizovADO;
    PreparedInvoice p;
    p.lines = invoiceLines(c, invoice, order);
    p.src.header = &dm.Sales_Main;
    p.src.company = &dm.Company;
    p.src.lines = p.lines.get();
    p.src.amountInWords = Currencies::amountInWords(dm, dm.Sales_Main.field(QStringLiteral("Net_Amount")).asDouble());
    p.src.userSignature = printingUserSignature(c);
    p.src.printItemCode = options.printItemCode;
    if (withSerials)
        p.src.serials = serialList(c, invoice);
    return p;
}

} // namespace

InvoicePrintResult printSalesInvoice(DataModule& dm, int layout, const InvoicePrintOptions& options, Prompter& prompter,
                                     InvoiceOutput output, const QString& target, QWidget* parent)
{
    Dataset& header = dm.Sales_Main;
    const std::optional<qint64> posted = postedInvoice(dm, header, prompter);
    if (!posted)
        return InvoicePrintResult::NotSaved;
    // Created after the posted check, because it reads the header's current row, and kept until
    // the report has been sent.
    const PrintScope scope(dm);

    Dataset& company = dm.Company;
    const bool nonTax = company.field(QStringLiteral("Nontax")).asInt() == 1;
    const SalesInvoiceLayout chosen = salesInvoiceLayout(layout, nonTax, options.preview);
    // Layout 3 and numbers outside 0 to 9 leave here, before any line is read.
    if (chosen.report.isEmpty())
        return InvoicePrintResult::Nothing;

    // Lines keep the order of Sales_id unless the layout asks otherwise: the medical and the first
    // dot matrix layout sort by barcode, the second by Demand_id. The company's sort setting
    // matters for layout 0 only, so layout 8 stays on Sales_id even when it is 1.
    QString order = QStringLiteral("Sales_id");
    if (chosen.report == u"TSales_Invoice_Medical" || chosen.report == u"TSalesInvoiceDotMat"
        || (layout == 0 && company.field(QStringLiteral("SalesInvoiceSortType")).asInt() == 1))
        order = QStringLiteral("barcode");
    else if (chosen.report == u"TSalesInvoiceDotMat2")
        order = QStringLiteral("Demand_id");
    // Serials are read for layouts 0 and 1 only, which saves the query for the others.
    const PreparedInvoice p = prepare(dm, scope.invoice, order, layout == 0 || layout == 1, options);
    const InvoiceSource& src = p.src;

    Report report;
    // The cases must match the rows of the layouts array. Layouts 0, 1 and 8 share a report name
    // there but are built differently here, so the number decides and not the name.
    switch (layout) {
    case 0:
        report = nonTax ? TSales_Invoice_Medical::QuickRep1(src)
                        : TSales_Invoice_man::QuickRep1(src, TSales_Invoice_man::Title::CompanyBlock);
        break;
    case 1:
        report = TSales_Invoice_man::QuickRep1(src, TSales_Invoice_man::Title::Picture);
        break;
    case 2:
        report = TSalesInvoiceLetterHead::QuickRep1(src);
        break;
    case 4:
        report = TSalesInvoiceDotMat::QuickRep1(src);
        break;
    case 5:
        report = TSalesInvoiceDotMat2::QuickRep1(src);
        break;
    case 6:
        report = TPos_recipt2::QuickRep1(src);
        break;
    case 7:
        report = TSalesInvoiceA5NT::QuickRep1(src);
        break;
    case 8:
        report = TSales_Invoice_man::frxReport1(src);
        break;
    case 9:
        report = TSalesInvoicesPrint::frxReport1(src);
        break;
    default:
        return InvoicePrintResult::Nothing;
    }
    return sendReport(report, chosen.action, output, target, parent);
}

// Makes no posted check and asks nothing, so the caller must have the header on the right invoice.
void saveSalesInvoicePdf(DataModule& dm, int layout, const InvoicePrintOptions& options, const QString& path)
{
    const PrintScope scope(dm);
    // Unlike in printing, the company's sort setting applies here to every layout but 6.
    const bool sortByCode = layout != 6 && dm.Company.field(QStringLiteral("SalesInvoiceSortType")).asInt() == 1;
    const PreparedInvoice p = prepare(dm, scope.invoice, sortByCode ? QStringLiteral("barcode") : QStringLiteral("Sales_id"),
                                      layout != 6, options);
    Report report;
    // Only three forms are saved: the receipt for 6, the invoice with the title picture for 1 and
    // 2, and the invoice with the company block for all others. Layout 9, for example, is saved
    // with the company block although it prints as TSalesInvoicesPrint.
    if (layout == 6)
        report = TPos_recipt2::QuickRep1(p.src);
    else if (layout == 1 || layout == 2)
        report = TSales_Invoice_man::QuickRep1(p.src, TSales_Invoice_man::Title::Picture);
    else
        report = TSales_Invoice_man::QuickRep1(p.src, TSales_Invoice_man::Title::CompanyBlock);
    savePdf(report, path);
}

void printSalesNote(DataModule& dm, SalesNote note, InvoiceOutput output, const QString& target, QWidget* parent)
{
    InvoiceSource src;
    src.header = &dm.Sales_Main;
    src.company = &dm.Company;
    // Reads the shared detail dataset as it stands instead of running a query of its own, so the
    // lines come with its current filter and order. Amount in words, signature and serials are not
    // filled in.
    src.lines = &dm.Sales_Details;
    const Report report = note == SalesNote::Delivery ? TDevlierynote::QuickRep1(src) : TStockIssingPrint::QuickRep1(src);
    sendReport(report, InvoicePrintAction::Preview, output, target, parent);
}

InvoicePrintResult printTaxFreeSalesInvoice(DataModule& dm, const InvoicePrintOptions& options, Prompter& prompter,
                                            InvoiceOutput output, const QString& target, QWidget* parent)
{
    Dataset& header = dm.Sales_MainNT;
    const std::optional<qint64> posted = postedInvoice(dm, header, prompter);
    if (!posted)
        return InvoicePrintResult::NotSaved;
    const qint64 invoice = *posted;
    // Only the grid is kept still; no PrintScope is used, so the header is not located again
    // afterwards.
    RuleUtil::ControlsDisabled quiet(dm.Sales_DetailsNT);
    const std::unique_ptr<Dataset> lines = invoiceLines(dm.VaredizovADO, invoice, QStringLiteral("Sales_id"),
                                                        QStringLiteral("Sales_DetialNT"));
    InvoiceSource src;
    src.header = &header;
    src.company = &dm.Company;
    src.lines = lines.get();
    // The currency the currency list stands on, not the first one.
    const QString currency = dm.CurrencyList.isActive() && !dm.CurrencyList.isEmpty()
        ? dm.CurrencyList.field(QStringLiteral("CurrencyName")).asString()
        : QString();
    // The amount is spelled out in English whichever currency is current, whereas prepare() leaves
    // the wording to Currencies.
    src.amountInWords = currency + QLatin1Char(' ')
        + TNumWord(TLanguage::English).Word(2, QString(), header.field(QStringLiteral("Net_Amount")).asDouble());
    src.printItemCode = options.printItemCode;
    // The default is a preview, and the invoice goes straight to paper only when the caller asks
    // for Printer.
    return sendReport(TSalesInvoiceNT::QuickRep1(src), InvoicePrintAction::Preview,
                output == InvoiceOutput::AsLayout ? InvoiceOutput::Preview : output, target, parent);
}
