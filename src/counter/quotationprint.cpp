/*
 * Turns the quotation current in `Orders_Main` into a printed form, a PDF, an e-mail, a queued
 * WhatsApp file or a workbook. The form paths build a `Prepared`, which reads the lines through a
 * dataset of their own and gathers header, company, amount in words and signature into the source
 * a form is built from. Printing hands the report to `sendReport`; e-mail and WhatsApp go through
 * `writePdf` first and then attach or queue the file at `pdfPath`. The workbook skips `Prepared`
 * but reads the same line query. A pending header edit has to be stored before `Prepared` is
 * built, because the total in words is taken at that moment.
 */
#include "quotationprint.h"

#include "amounttowords.h"
#include "datamodule.h"
#include "format.h"
#include "emailsender.h"
#include "fieldtype.h"
#include "invoicesend.h"
#include "layouts/orderrecipt.h"
#include "output.h"
#include "prompter.h"
#include "ruleutil.h"
#include "whatsappoutbox.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// The name as the file spells it, found in any letter case.
QString spelledAs(const QStringList& names, const QString& name)
{
    // The first match wins when two names differ only in letter case; no match gives an empty
    // string, which the caller takes as missing.
    for (const QString& n : names)
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            return n;
    return {};
}

// The callers below read header fields without further checks, so this test comes before any of
// them.
bool onQuotation(DataModule& dm)
{
    return dm.Orders_Main.isActive() && !dm.Orders_Main.isEmpty();
}

// A header edit not yet stored is stored before the forms that print the
// stored row.
void storePendingHeader(DataModule& dm)
{
    // Posting runs the header's before-post rule, which sets `T_AmountTax` again from `T_Amount`
    // and `salestax`. Done after the source is built, the words could still spell the earlier
    // total. In any other state there is nothing to store and the header is left alone.
    Dataset& header = dm.Orders_Main;
    if (header.state() == DatasetState::Edit || header.state() == DatasetState::Insert)
        header.post();
}

// The quotation's lines as the forms read them, with the line total with
// VAT (`TotalAmount`) and, for the delivery order, the item's HS code and
// the line's weight (`TotalWeight`, the item's weight times the quantity).
std::unique_ptr<Dataset> quotationLines(Connection& c, qint64 quotation, const QString& order)
{
    // A dataset apart from `Orders_Details`, so filtering and sorting for a form leave the
    // screen's own lines, order and current row as they are.
    auto lines = std::make_unique<Dataset>(&c, QStringLiteral("OrderLines"));
    // MIN in a subselect gives exactly one value per line even when several stock rows share a
    // barcode; a join would repeat the line and inflate the form. A barcode not in stock gives
    // null for both columns.
    lines->setQuery(c.dialect().expandNames(QStringLiteral(
        "SELECT d.*, (SELECT MIN(s.{hscode}) FROM {Stock} s WHERE s.{Barcode} = d.{Barcode}) AS {hscode}, "
        "(SELECT MIN(s.{weight}) FROM {Stock} s WHERE s.{Barcode} = d.{Barcode}) AS {itemweight} "
        "FROM {Deman_Detail} d")));
    lines->addCalculatedField(QStringLiteral("TotalAmount"), FieldType::Float);
    lines->addCalculatedField(QStringLiteral("TotalWeight"), FieldType::Float);
    // A line with `T_Prince` 200 and `SalesTax` 10 gets `TotalAmount` 210; quantity 3 of an item
    // weighing 2.5 gets `TotalWeight` 7.5. An unknown item weight leaves the total weight null, so
    // it can be told from a weight of zero.
    lines->onCalcFields([](Dataset& line) {
        auto num = [&line](const char* f) { return RuleUtil::num(line.field(QString::fromLatin1(f)).value()); };
        line.field(QStringLiteral("TotalAmount")).setValue(num("T_Prince") + num("SalesTax"));
        const QVariant weight = line.field(QStringLiteral("itemweight")).value();
        line.field(QStringLiteral("TotalWeight")).setValue(weight.isNull() ? QVariant() : QVariant(num("Qty") * num("itemweight")));
    });
    lines->setFilter(QStringLiteral("Demand_Main_ID = ") + QString::number(quotation));
    lines->setFiltered(true);
    lines->setOrder(order);
    lines->open();
    return lines;
}

// What every form reads. The lines grid of the screen is not repainted while
// a form reads, and the header stays on the quotation.
struct Prepared {
    // The members are initialised in the order they are declared: controls disabled first, then
    // the lines opened, and only then the source filled in the body.
    Prepared(DataModule& dm, const QString& order, bool printItemCode)
        : quiet(dm.Orders_Details),
          lines(quotationLines(dm.VaredizovADO, dm.Orders_Main.field(QStringLiteral("Demand_id")).asInteger(), order))
    {
        // Opened on first need and left open. The currency is that of the row the list stands on;
        // an empty list gives words without a currency name.
        Dataset& currencies = dm.CurrencyList;
        if (!currencies.isActive())
            currencies.open();
        const QString currency = currencies.isEmpty() ? QString() : currencies.field(QStringLiteral("CurrencyName")).asString();
        src.header = &dm.Orders_Main;
        src.company = &dm.Company;
        src.lines = lines.get();
        src.amountInWords = quotationAmountInWords(currency, dm.Orders_Main.field(QStringLiteral("T_AmountTax")).asDouble());
        src.userSignature = printingUserSignature(dm.VaredizovADO);
        src.printItemCode = printItemCode;
    }
    // Declared first so that it is destroyed last: the screen's grid stays quiet until the form's
    // lines are closed.
    RuleUtil::ControlsDisabled quiet;
    // `src` keeps a plain pointer to this dataset, so a `Prepared` has to outlive every use of its
    // source.
    std::unique_ptr<Dataset> lines;
    InvoiceSource src;
};

// A null or non-numeric setting converts to 0 and so chooses the plain quotation form.
int workstationLayout(DataModule& dm)
{
    return RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("SalesInvoiceType")).toInt();
}

// The line's own key, used to list the lines in the order of their keys; the dot-matrix form sorts
// by barcode instead.
const QString byEntry = QStringLiteral("Demand_Id");

} // namespace

QString quotationPrintType(const QString& iniFile)
{
    if (!QFile::exists(iniFile))
        return QStringLiteral("0");
    QSettings ini(iniFile, QSettings::IniFormat);
    const QString group = spelledAs(ini.childGroups(), QStringLiteral("Orders"));
    if (group.isEmpty())
        return QStringLiteral("0");
    ini.beginGroup(group);
    const QString key = spelledAs(ini.childKeys(), QStringLiteral("PrintType"));
    // Blanks around the value are dropped, so " 1 " still selects the A4 form. A key present
    // without a value gives an empty string, which `printQuotation` treats like "0".
    return key.isEmpty() ? QStringLiteral("0") : ini.value(key).toString().trimmed();
}

QString quotationAmountInWords(const QString& currency, double total)
{
    // The total is a whole number by the header rule; one stored otherwise
    // is rounded as that rule rounds. A value beyond any total reads as zero
    // rather than overflowing.
    double whole = std::nearbyint(total);
    // The bound lies under the largest qint64, about 9.22e18, so the cast below stays defined; NaN
    // and infinity are caught by the first test.
    if (!std::isfinite(whole) || std::fabs(whole) >= 9.0e18)
        whole = 0;
    const QString words = AmountToWords(static_cast<qint64>(whole)).toUpper() + QStringLiteral(" ONLY");
    // Only the words are upper-cased; the currency name stays as it is stored.
    return currency.isEmpty() ? words : currency + QLatin1Char(' ') + words;
}

bool quotationItemCodeDefault(DataModule& dm)
{
    return RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("itemcodeprintorders")).toBool();
}

QuotationPrint printQuotation(DataModule& dm, bool printItemCode, InvoiceOutput output, const QString& target,
                              QWidget* parent, const QString& iniFile)
{
    // The default result says Nothing and leaves `byWorkstationLayout` false, so the item code box
    // is not reset when there was no quotation to print.
    if (!onQuotation(dm))
        return {};
    // Decided before the workstation's layout is read, so PrintType "1" overrides any layout and
    // also skips the storing of a pending header.
    if (quotationPrintType(iniFile) == u"1") {
        const Prepared p(dm, byEntry, printItemCode);
        return {sendReport(TOrder_recipt::QuickRep1(p.src), InvoicePrintAction::Preview, output, target, parent), false};
    }
    const int layout = workstationLayout(dm);
    if (layout == 4 || layout == 6)
        storePendingHeader(dm);
    // Held outside the switch so that the source lives until the report has been sent. The lambda
    // fills it only in a case that has a form, so an unknown layout opens no lines.
    std::unique_ptr<Prepared> p;
    auto prepared = [&](const QString& order) -> const InvoiceSource& {
        p = std::make_unique<Prepared>(dm, order, printItemCode);
        return p->src;
    };
    Report report;
    InvoicePrintAction action = InvoicePrintAction::Preview;
    switch (layout) {
    case 0:
        report = TOrder_recipt::QuickRep2(prepared(byEntry));
        break;
    case 1:
    case 2:
        report = TOrderLeaderHead::QuickRep2(prepared(byEntry), layout == 1);
        break;
    case 4:
        // The one form sorted by barcode, and the one whose default action is to print rather than
        // preview.
        report = TOrderReciptDotMat::QuickRep1(prepared(QStringLiteral("Barcode")));
        action = InvoicePrintAction::Print;
        break;
    case 6:
        report = TOrderReciptA5::QuickRep1(prepared(byEntry));
        break;
    default:
        // The flag is true although nothing was printed: the workstation's layout was consulted,
        // and the screen resets its box on that alone.
        return {InvoicePrintResult::Nothing, true};
    }
    return {sendReport(report, action, output, target, parent), true};
}

void printQuotationDeliveryNote(DataModule& dm, bool printItemCode, InvoiceOutput output, const QString& target,
                                QWidget* parent)
{
    if (!onQuotation(dm))
        return;
    const Prepared p(dm, byEntry, printItemCode);
    // A delivery note does not depend on the workstation's layout, so `AsLayout` is turned into a
    // preview here.
    sendReport(TDelivery_Order::QuickRep1(p.src), InvoicePrintAction::Preview,
               output == InvoiceOutput::AsLayout ? InvoiceOutput::Preview : output, target, parent);
}

// ------------------------------------------------------------ "Send to"

QuotationSend::QuotationSend(DataModule& dm, Prompter& prompter) : dm_(dm), prompter_(prompter) {}

// The name depends on the number alone, so `email` and `queueWhatsApp` can work out again where
// `writePdf` put the file. Quotation 12 gives "Quotation # 12.pdf", and a later send of it uses
// the same path.
QString QuotationSend::pdfPath(qint64 quotation)
{
    return documentsFolder() + QStringLiteral("/Quotation # ") + QString::number(quotation) + QStringLiteral(".pdf");
}

QString QuotationSend::workbookPath(qint64 quotation)
{
    return documentsFolder() + QStringLiteral("/Quotation # ") + QString::number(quotation) + QStringLiteral(".xlsx");
}

bool QuotationSend::current()
{
    return onQuotation(dm_);
}

// Needs a current row; callers check `current()` or have had `writePdf` succeed first.
qint64 QuotationSend::quotation()
{
    return dm_.Orders_Main.field(QStringLiteral("Demand_id")).asInteger();
}

// The order matters. The layout is checked before the earlier file is removed, so a workstation
// without a PDF form keeps what it had. The removal comes before the form is built, so a failure
// later cannot leave an old PDF under this quotation's name.
bool QuotationSend::writePdf(bool printItemCode)
{
    if (!current())
        return false;
    const int layout = workstationLayout(dm_);
    if (layout != 0 && layout != 1 && layout != 2 && layout != 6) {
        prompter_.info(QStringLiteral("The invoice layout of this workstation has no PDF form, so no PDF file was "
                                      "written and nothing was sent. Choose another invoice layout in Setup."));
        return false;
    }
    const QString path = pdfPath(quotation());
    if (!removeEarlierFile(path, prompter_))
        return false;
    // Outside the try block, which catches only `ReportError`: a database refusal of the header
    // goes on to the caller.
    if (layout == 6)
        storePendingHeader(dm_);
    try {
        const Prepared p(dm_, byEntry, printItemCode);
        Report report;
        // Layout 2 takes the plain quotation form here, while `printQuotation` gives it the letter
        // head without the picture.
        if (layout == 6)
            report = TOrderReciptA5::QuickRep1(p.src);
        else if (layout == 1)
            report = TOrderLeaderHead::QuickRep2(p.src, true);
        else
            report = TOrder_recipt::QuickRep2(p.src);
        ::savePdf(report, path);
    } catch (const ReportError& e) {
        prompter_.error(e.message());
        return false;
    }
    return true;
}

bool QuotationSend::savePdf(bool printItemCode)
{
    if (!writePdf(printItemCode))
        return false;
    prompter_.info(QStringLiteral("PDF File has been save to your Documents Folder"));
    return true;
}

bool QuotationSend::email(bool printItemCode, EmailSender& sender)
{
    // Emptied first, so the mail never goes to whoever was mailed last.
    sender.Emailto.clear();
    // Written before the address is looked up, so a customer without an address still leaves a
    // fresh PDF in the documents folder.
    if (!writePdf(printItemCode))
        return false;
    Connection& c = dm_.VaredizovADO;
    // Read from the customer's account at the time of sending, not from the quotation. A null or
    // blank address ends up empty and stops the mail below.
    const QString address =
        c.scalar(c.dialect().expandNames(QStringLiteral("SELECT {emailaddress} FROM {AccountsList} WHERE {Id} = ?")),
                 {dm_.Orders_Main.field(QStringLiteral("Costumer_Id")).asInteger()})
            .toString()
            .trimmed();
    if (address.isEmpty()) {
        prompter_.info(QStringLiteral("No e-mail address"));
        return false;
    }
    const QString title = QStringLiteral("Quotation # ") + QString::number(quotation());
    sender.Emailto = address;
    sender.Attachment = pdfPath(quotation());
    sender.Body = title;
    sender.Subject = title;
    return sender.BtnSendEmail(dm_, prompter_);
}

bool QuotationSend::queueWhatsApp(bool printItemCode)
{
    // The question is asked only when a quotation is current, and before the number is checked.
    // Declining returns false without a further message and writes no file.
    if (!current() || !prompter_.confirm(QStringLiteral("Send to Customer WhatsApp ")))
        return false;
    const QString number = dm_.Orders_Main.field(QStringLiteral("WhatsAppNo")).asString().trimmed();
    if (number.isEmpty()) {
        prompter_.info(QStringLiteral("WhtatApp Number not define then customer data"));
        return false;
    }
    // Only a file written now is queued.
    if (!writePdf(printItemCode))
        return false;
    WhatsAppOutbox::queueFile(dm_, number, pdfPath(quotation()), std::nullopt);
    return true;
}

// Works for any workstation layout and does not store a pending header edit, unlike the A5 forms.
QString QuotationSend::workbook()
{
    if (!current())
        return {};
    Dataset& header = dm_.Orders_Main;
    const RuleUtil::ControlsDisabled quiet(dm_.Orders_Details);
    const std::unique_ptr<Dataset> lines = quotationLines(dm_.VaredizovADO, quotation(), byEntry);
    SheetLayout sheet;
    sheet.heading = {dm_.Company.field(QStringLiteral("Compnayname")).asString(), QStringLiteral("Quotation"),
                     QStringLiteral("Quotation #: ") + QString::number(quotation()),
                     QStringLiteral("Date: ") + header.field(QStringLiteral("date1")).value().toDateTime().toString(QStringLiteral("dd/MM/yyyy")),
                     QStringLiteral("Customer: ") + header.field(QStringLiteral("Costumer_Name")).asString()};
    ReportTable& t = sheet.table;
    t.captions = {QStringLiteral("S/no"), QStringLiteral("Item Code"), QStringLiteral("Description"), QStringLiteral("Qty"),
                  QStringLiteral("Price"), QStringLiteral("Amount"), QStringLiteral("VAT %"), QStringLiteral("VAT"),
                  QStringLiteral("G-Total")};
    const QString money = moneyMask(MoneySeparators::None);
    // One mask for each of the nine captions, in the same order; a column added to one list has to
    // be added to the other, to the rows and to the footer.
    t.masks = {QString(), QString(), QString(), QStringLiteral("#,##0.###"), money, money, QStringLiteral("0"), money,
               moneyMask(MoneySeparators::Thousands)};
    auto num = [](const QVariant& v) { return RuleUtil::num(v); };
    for (int r = 0; r < lines->recordCount(); ++r) {
        auto at = [&](const char* f) { return lines->valueAt(r, QString::fromLatin1(f)); };
        t.rows << QVariantList{r + 1, at("Barcode").toString(), at("Sub_Catagory_Name").toString(), num(at("Qty")),
                               num(at("Unit_Prince")), num(at("T_Prince")), num(at("VAT")), num(at("SalesTax")),
                               num(at("TotalAmount"))};
    }
    // Nine cells to match the columns: the caption stands under "VAT" and the figure under
    // "G-Total", with the other seven left empty.
    auto total = [&](const QString& caption, const char* field) {
        QVariantList row(9);
        row[7] = caption;
        row[8] = num(header.field(QString::fromLatin1(field)).value());
        return row;
    };
    // The totals come from the header, not from adding up the rows, so "Total Bill" carries the
    // header's rounding to whole money.
    sheet.footer << total(QStringLiteral("Gross Value"), "T_Amount") << total(QStringLiteral("VAT"), "salestax")
                 << total(QStringLiteral("Total Bill"), "T_AmountTax");
    const QString path = workbookPath(quotation());
    try {
        saveSheet(sheet, path);
    } catch (const ReportError& e) {
        prompter_.error(e.message());
        return {};
    }
    return path;
}
