/*
 * Prints the purchase invoice that is current in the data module by passing its header, company
 * and lines datasets to the report layout and sending the report to the chosen output.
 */
#include "purchaseprint.h"

#include "datamodule.h"
#include "layouts/purchaserecipt.h"
#include "ruleutil.h"

InvoicePrintResult printPurchaseInvoice(DataModule& dm, bool withPrices, InvoiceOutput output, const QString& target,
                                        QWidget* parent)
{
    Dataset& header = dm.Purchase_Main;
    if (!header.isActive() || header.isEmpty())
        return InvoicePrintResult::Nothing;
    Dataset& lines = dm.Purchases;
    if (!lines.isActive())
        lines.open();
    // The grid bound to the lines is not repainted while the print reads them.
    RuleUtil::ControlsDisabled quiet(lines);
    // The source holds pointers to the module's own datasets, not copies, so they must stay open
    // while the report is built.
    InvoiceSource src;
    src.header = &header;
    src.company = &dm.Company;
    src.lines = &lines;
    return sendReport(TPurchase_Recipt::QuickRep1(src, withPrices), InvoicePrintAction::Preview, output, target, parent);
}
