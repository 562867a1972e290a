/*
 * Previews, prints or saves the current purchase order as a report and queues its PDF for
 * WhatsApp. Both entry points first check that there is a current order, then build a Prepared,
 * which gathers the report's sources and must outlive the report call that reads them. Sending
 * goes in a fixed order: confirm, remove the old file, write the new one, find the number, confirm
 * again, queue.
 */
#include "purchaseorderprint.h"

#include "connection.h"
#include "datamodule.h"
#include "invoicesend.h"
#include "layouts/purorderrecipt.h"
#include "output.h"
#include "prompter.h"
#include "ruleutil.h"
#include "whatsappoutbox.h"

#include <memory>

namespace {

bool onOrder(DataModule& dm)
{
    return dm.PO_MAIN.isActive() && !dm.PO_MAIN.isEmpty();
}

// What the form reads; the lines grid is not repainted while it reads them.
struct Prepared {
    // quiet is declared before src, so the controls are already disabled when the lines are
    // opened, and they are enabled again only when the Prepared goes away.
    explicit Prepared(DataModule& dm) : quiet(dm.PO_Details)
    {
        if (!dm.PO_Details.isActive())
            dm.PO_Details.open();
        // Pointers to the data module's own datasets, not copies: the report sees their current
        // state.
        src.header = &dm.PO_MAIN;
        src.company = &dm.Company;
        src.lines = &dm.PO_Details;
        src.userSignature = printingUserSignature(dm.VaredizovADO);
    }
    RuleUtil::ControlsDisabled quiet;
    InvoiceSource src;
};

qint64 orderOf(DataModule& dm)
{
    return dm.PO_MAIN.field(QStringLiteral("Purchase_Main_Id")).asInteger();
}

} // namespace

InvoicePrintResult printPurchaseOrder(DataModule& dm, bool withPrices, InvoiceOutput output, const QString& target,
                                      QWidget* parent)
{
    if (!onOrder(dm))
        return InvoicePrintResult::Nothing;
    const Prepared p(dm);
    return sendReport(TPur_Order_Recipt::QuickRep1(p.src, withPrices), InvoicePrintAction::Preview, output, target, parent);
}

PurchaseOrderSend::PurchaseOrderSend(DataModule& dm, Prompter& prompter) : dm_(dm), prompter_(prompter) {}

QString PurchaseOrderSend::pdfPath(qint64 order)
{
    return documentsFolder() + QStringLiteral("/Purchase Oreder # ") + QString::number(order) + QStringLiteral(".pdf");
}

bool PurchaseOrderSend::send(bool withPrices)
{
    if (!onOrder(dm_) || !prompter_.confirm(QStringLiteral("Are you sure to Send to WhatsApp")))
        return false;
    const qint64 order = orderOf(dm_);
    const QString path = pdfPath(order);
    // The path depends on the order number alone, so a second send meets the first one's file.
    // Stopping here if it stays keeps an old version from being queued.
    if (!removeEarlierFile(path, prompter_))
        return false;
    try {
        const Prepared p(dm_);
        ::savePdf(TPur_Order_Recipt::QuickRep1(p.src, withPrices), path);
    } catch (const ReportError& e) {
        prompter_.error(e.message());
        return false;
    }
    Connection& c = dm_.VaredizovADO;
    // A cash order names no supplier: it has no number, whoever holds the
    // counter cash account.
    std::optional<QVariantList> party;
    if (dm_.PO_MAIN.field(QStringLiteral("Supler_id")).asInteger() != 0)
        party = RuleUtil::firstRow(c, QStringLiteral("SELECT {WhatsAppNo} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
                                   {dm_.PO_MAIN.field(QStringLiteral("AccNo")).asInteger()}, 1);
    if (!prompter_.confirm(QStringLiteral("Send to Customer WhatsApp ")))
        return false;
    // No party row, a null number and blanks all end as an empty text and are handled alike.
    const QString number = party ? party->at(0).toString().trimmed() : QString();
    if (number.isEmpty()) {
        prompter_.info(QStringLiteral("WhtatApp Number not define then customer data"));
        return false;
    }
    WhatsAppOutbox::queueFile(dm_, number, path, std::nullopt);
    return true;
}
