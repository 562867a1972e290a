/*
 * Gathers the current return's header, its lines and the company row into one source and hands it
 * to the report sender, which does the output.
 */
#include "purchasereturnprint.h"

#include "datamodule.h"
#include "layouts/pureturnrecipt.h"
#include "ruleutil.h"

InvoicePrintResult printPurchaseReturn(DataModule& dm, InvoiceOutput output, const QString& target, QWidget* parent)
{
    Dataset& header = dm.P_Main_Return;
    // A header still being inserted counts as nothing to print, the same as none at all.
    if (!header.isActive() || header.isEmpty() || header.state() == DatasetState::Insert)
        return InvoicePrintResult::Nothing;
    Dataset& lines = dm.P_Return_Detials;
    if (!lines.isActive())
        lines.open();
    // The grid bound to the lines is not repainted while the note reads them.
    RuleUtil::ControlsDisabled quiet(lines);
    InvoiceSource src;
    src.header = &header;
    src.company = &dm.Company;
    src.lines = &lines;
    return sendReport(TPuReturnRecipt::QuickRep1(src), InvoicePrintAction::Preview, output, target, parent);
}
