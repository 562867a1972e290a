/*
 * Collects the current return, its lines, the company and the net amount in words into one source,
 * has the chosen layout build a report from it and passes that on for output.
 */
#include "salesreturnprint.h"

#include "currencies.h"
#include "datamodule.h"
#include "layouts/salesreturnrecipt.h"
#include "ruleutil.h"

InvoicePrintResult printSalesReturn(DataModule& dm, InvoiceOutput output, const QString& target, QWidget* parent)
{
    Dataset& header = dm.S_Return_Main;
    // The closed and empty tests come first, so Save1 is read only when there is a row; any value
    // but 1 ends here with Nothing.
    if (!header.isActive() || header.isEmpty() || header.field(QStringLiteral("Save1")).asInt() != 1)
        return InvoicePrintResult::Nothing;
    Dataset& lines = dm.S_Return_Details;
    lines.open();
    // The grid bound to the lines is not repainted while the note reads them.
    RuleUtil::ControlsDisabled quiet(lines);
    InvoiceSource src;
    src.header = &header;
    src.company = &dm.Company;
    src.lines = &lines;
    src.amountInWords = Currencies::amountInWords(dm, header.field(QStringLiteral("Netamount")).asDouble());
    const bool a5 = RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("SalesInvoiceType")).toInt() == 6;
    const Report report = a5 ? TSales_Return_ReciptA5::QuickRep1(src) : TSales_Return_Recipt::QuickRep1(src);
    return sendReport(report, InvoicePrintAction::Preview, output, target, parent);
}
