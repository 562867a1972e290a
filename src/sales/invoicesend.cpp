/*
 * Carries the current sales invoice out of the program as a PDF, an e-mail, a WhatsApp queue entry
 * or an .xlsx workbook. The PDF routes meet in writePdf, and the steps after it build the path
 * again from the invoice number instead of passing it along, so Sales_Main must stay on the same
 * invoice from the first check to the hand-over. The workbook routes fill a SheetLayout from
 * Sales_Main and Sales_Details and give it to save. A ReportError from either writer ends here as
 * a message and a false or empty result.
 */
#include "invoicesend.h"

#include "datamodule.h"
#include "emailsender.h"
#include "format.h"
#include "output.h"
#include "prompter.h"
#include "ruleutil.h"
#include "whatsappoutbox.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

namespace {

// The refusal shared by the PDF, e-mail and workbook methods; maySend words its own.
const QString NotSaved = QStringLiteral("Invoice not Save");

QVariant v(Dataset& ds, const char* field)
{
    return ds.field(QString::fromLatin1(field)).value();
}

} // namespace

bool removeEarlierFile(const QString& path, Prompter& prompter)
{
    // A missing file counts as success, so the first send of an invoice passes straight through;
    // the message appears only when a file exists and the removal fails.
    if (QFile::exists(path) && !QFile::remove(path)) {
        prompter.error(QStringLiteral("\"%1\" is open in another program or cannot be replaced, so the PDF was not "
                                      "written. Close it and try again.")
                           .arg(path));
        return false;
    }
    return true;
}

SalesInvoiceSend::SalesInvoiceSend(DataModule& dm, Prompter& prompter) : dm_(dm), prompter_(prompter) {}

// The name depends on the invoice number alone, so a second send of invoice 125 goes to the same
// "Sales Invoice # 125.pdf" as the first.
QString SalesInvoiceSend::pdfPath(qint64 invoice)
{
    return documentsFolder() + QStringLiteral("/Sales Invoice # ") + QString::number(invoice) + QStringLiteral(".pdf");
}

QString SalesInvoiceSend::workbookPath(qint64 invoice, bool packingList)
{
    return documentsFolder() + (packingList ? QStringLiteral("/Packing List # ") : QStringLiteral("/Sales Invoice # "))
           + QString::number(invoice) + QStringLiteral(".xlsx");
}

qint64 SalesInvoiceSend::invoice()
{
    return dm_.Sales_Main.field(QStringLiteral("Sales_Main_Id")).asInteger();
}

// Turns a ReportError into a message and an empty path, so callers can return the result unchanged
// and an empty string means there is no file to show.
QString SalesInvoiceSend::save(const SheetLayout& sheet, const QString& path)
{
    try {
        saveSheet(sheet, path);
    } catch (const ReportError& e) {
        prompter_.error(e.message());
        return {};
    }
    return path;
}

bool SalesInvoiceSend::posted()
{
    Dataset& header = dm_.Sales_Main;
    // The order matters: Save1 is read only once the dataset is known to be open and to hold a
    // row. A closed or empty Sales_Main therefore counts as not posted.
    return header.isActive() && !header.isEmpty() && header.field(QStringLiteral("Save1")).asInt() != 0;
}

bool SalesInvoiceSend::postedOrSay(const QString& refusal)
{
    if (posted())
        return true;
    prompter_.info(refusal);
    return false;
}

bool SalesInvoiceSend::maySend()
{
    return postedOrSay(QStringLiteral("Sales Invoice Not Save"));
}

// Does not look at Save1 itself. The layout number is read from CompanyLoc at each call, so a
// changed setting takes effect with the next file.
bool SalesInvoiceSend::writePdf(const InvoicePrintOptions& options)
{
    const QString path = pdfPath(invoice());
    // Removal comes before the write because email and pdfToPrint find the file by name: if the
    // write then failed, an old PDF under that name could be taken for the new one.
    if (!removeEarlierFile(path, prompter_))
        return false;
    try {
        const int layout = dm_.CompanyLoc.field(QStringLiteral("SalesInvoiceType")).asInt();
        saveSalesInvoicePdf(dm_, layout, options, path);
    } catch (const ReportError& e) {
        prompter_.error(e.message());
        return false;
    }
    return true;
}

bool SalesInvoiceSend::savePdf(const InvoicePrintOptions& options)
{
    // The posted test stands first so that a refused invoice never reaches writePdf, which would
    // delete the PDF from an earlier send.
    if (!postedOrSay(NotSaved) || !writePdf(options))
        return false;
    prompter_.info(QStringLiteral("PDF Files has been save to your Documents Folder"));
    return true;
}

// Has three outcomes: refused or not written gives an empty path with closePanel false; written
// but not found afterwards gives an empty path with closePanel true; otherwise the path comes back
// with closePanel true.
QString SalesInvoiceSend::pdfToPrint(const InvoicePrintOptions& options, bool& closePanel)
{
    // Set before the first return, so the caller gets a defined value on the refused path too.
    closePanel = false;
    if (!savePdf(options))
        return {};
    closePanel = true;
    const QString path = pdfPath(invoice());
    if (!QFile::exists(path)) {
        prompter_.info(QStringLiteral("PDF file not found!"));
        return {};
    }
    return path;
}

bool SalesInvoiceSend::email(const InvoicePrintOptions& options, EmailSender& sender)
{
    if (!postedOrSay(NotSaved) || !writePdf(options))
        return false;
    // A cash invoice has no customer row: the field is emptied, so the mail
    // never goes to whoever was mailed last.
    Connection& c = dm_.VaredizovADO;
    // Looks up the address by the header's Costumer_Id, bound as a parameter. When no row matches,
    // the variant converts to an empty string below.
    const QVariant email = c.scalar(
        c.dialect().expandNames(QStringLiteral("SELECT {emailaddress} FROM {AccountsList} WHERE {Id} = ?")),
        {dm_.Sales_Main.field(QStringLiteral("Costumer_Id")).asInteger()});
    const QString title = QStringLiteral("Sales Invoice # ") + QString::number(invoice());
    sender.Emailto = email.toString();
    // The path is computed anew, which matches the file just written only while Sales_Main is
    // still on that invoice.
    sender.Attachment = pdfPath(invoice());
    sender.Body = title;
    sender.Subject = title;
    // The sender's own result is returned, so true from this method means more than that the PDF
    // was written.
    return sender.BtnSendEmail(dm_, prompter_);
}

bool SalesInvoiceSend::queueWhatsApp(const InvoicePrintOptions& options)
{
    // The question and the number check come before writePdf, so declining, or a customer without
    // a number, leaves an existing PDF as it was. A number made only of blanks counts as missing.
    if (!prompter_.confirm(QStringLiteral("Send to Customer WhatsApp ")))
        return false;
    const QString number = dm_.Sales_Main.field(QStringLiteral("WhatsAppNo")).asString();
    if (number.trimmed().isEmpty()) {
        prompter_.info(QStringLiteral("WhtatApp Number not define in customer data"));
        return false;
    }
    // Only a file that was written now is queued.
    if (!writePdf(options))
        return false;
    WhatsAppOutbox::queueFile(dm_, number, pdfPath(invoice()), std::nullopt);
    prompter_.info(QStringLiteral("Sended to WhatsApp Getway"));
    return true;
}

namespace {

double num(const QVariant& value)
{
    return RuleUtil::num(value);
}

// Builds the five lines both workbooks start with; each caller then appends one line of its own,
// the TRN or the shipping address. An invalid date leaves nothing after "Date: ".
QStringList invoiceHeading(Dataset& header, Dataset& company, const QString& title)
{
    QStringList lines{company.field(QStringLiteral("Compnayname")).asString(), title};
    const QDateTime date = header.field(QStringLiteral("Date")).value().toDateTime();
    lines << QStringLiteral("Invoice No.: ") + header.field(QStringLiteral("Sales_Main_Id")).asString()
          << QStringLiteral("Date: ") + date.toString(QStringLiteral("dd/MM/yyyy"))
          << QStringLiteral("Customer: ") + header.field(QStringLiteral("Costumer_Name")).asString();
    return lines;
}

// Every line of the invoice on the screen, without moving its cursor.
template <class Fn>
void eachLine(Dataset& lines, Fn fn)
{
    // Hands fn a reader tied to row r, so at("Qty") gives that row's quantity. The reader refers
    // to locals of this loop and must not be kept after fn returns.
    for (int r = 0; r < lines.recordCount(); ++r)
        fn([&](const char* field) { return lines.valueAt(r, QString::fromLatin1(field)); });
}

} // namespace

QString SalesInvoiceSend::invoiceWorkbook()
{
    if (!postedOrSay(NotSaved))
        return {};
    Dataset& header = dm_.Sales_Main;
    Dataset& lines = dm_.Sales_Details;
    SheetLayout sheet;
    sheet.heading = invoiceHeading(header, dm_.Company, QStringLiteral("Tax Invoice"));
    sheet.heading << QStringLiteral("TRN #: ") + header.field(QStringLiteral("TrnNumber")).asString();
    ReportTable& t = sheet.table;
    // Captions, masks, row values and footer rows are matched by position: nine entries each, so a
    // new column has to be added at the same place in all four.
    t.captions = {QStringLiteral("S/no"), QStringLiteral("Item Code"), QStringLiteral("Description"),
                  QStringLiteral("Qty"), QStringLiteral("Price"), QStringLiteral("Amount"), QStringLiteral("VAT %"),
                  QStringLiteral("VAT"), QStringLiteral("G-Total")};
    const QString money = moneyMask(MoneySeparators::None);
    t.masks = {QString(), QString(), QString(), QStringLiteral("#,##0.###"), money, money, QStringLiteral("0"), money,
               moneyMask(MoneySeparators::Thousands)};
    int n = 0;
    eachLine(lines, [&](auto at) {
        // Remarks go into the description cell on a line of their own; without remarks no line
        // break is added.
        QString description = at("Sub_Catagory_Name").toString();
        const QString remarks = at("Remarks").toString();
        if (!remarks.isEmpty())
            description += QLatin1Char('\n') + remarks;
        t.rows << QVariantList{++n, at("barcode").toString(), description, num(at("Qty")), num(at("Unit_Prince")),
                               num(at("T_Prince")), num(at("VAT")), num(at("salstext")), num(at("Netamount"))};
    });
    // Makes a nine-cell row with seven empty cells, the caption at index 7 (under VAT) and the
    // amount at index 8 (under G-Total). The amounts come from the invoice header and are not
    // summed from the lines.
    auto total = [&](const QString& caption, const char* field) {
        QVariantList row(9);
        row[7] = caption;
        row[8] = num(v(header, field));
        return row;
    };
    sheet.footer << total(QStringLiteral("Gross Value"), "Total_Amount")
                 << total(QStringLiteral("Discount"), "totaldiscount") << total(QStringLiteral("VAT"), "Salestext")
                 << total(QStringLiteral("Total Bill"), "Net_Amount");
    const QString path = workbookPath(invoice(), false);
    return save(sheet, path);
}

QString SalesInvoiceSend::packingListWorkbook()
{
    if (!postedOrSay(NotSaved))
        return {};
    Dataset& header = dm_.Sales_Main;
    Dataset& lines = dm_.Sales_Details;
    // Held until the function returns, so it covers the whole pass over the lines.
    const RuleUtil::ControlsDisabled quiet(lines);
    SheetLayout sheet;
    sheet.heading = invoiceHeading(header, dm_.Company, QStringLiteral("Packing List"));
    sheet.heading << QStringLiteral("Shiping Address: ") + header.field(QStringLiteral("ShipmentAdddress")).asString();
    ReportTable& t = sheet.table;
    t.captions = {QStringLiteral("S/No"), QStringLiteral("Item Code"), QStringLiteral("Item Name"), QStringLiteral("Qty"),
                  QStringLiteral("HS Code"), QStringLiteral("Total Weight"), QStringLiteral("Box No")};
    t.masks = {QString(), QString(), QString(), QStringLiteral("#,##0.###"), QString(), QStringLiteral("#,##0.###"),
               QString()};
    // Number and totals build up during the single pass. With weight 0.5 and Qty 12, then weight 2
    // and Qty 3, the lines show weights of 6 and 6, and the footer shows Qty 15 and weight 12.
    int n = 0;
    double qty = 0;
    double weight = 0;
    eachLine(lines, [&](auto at) {
        const double q = num(at("Qty"));
        const double w = num(at("weight")) * q;
        qty += q;
        weight += w;
        t.rows << QVariantList{++n, at("barcode").toString(), at("Sub_Catagory_Name").toString(), q,
                               at("hscode").toString(), w, at("BoxNo").toString()};
    });
    // Seven cells to match the seven captions; the empty variants keep the sums under Qty and
    // Total Weight.
    sheet.footer << QVariantList{QVariant(), QVariant(), QStringLiteral("Total"), qty, QVariant(), weight, QVariant()};
    const QString path = workbookPath(invoice(), true);
    return save(sheet, path);
}
