/*
 * Ties a voucher window to the Vouchers functions by passing on its data module, kind and
 * prompter. It holds no voucher data of its own: the current header row and its lines are the
 * shared state, so each call acts on whichever voucher is current.
 */
#include "voucher.h"

#include "datamodule.h"
#include "postedguard.h"
#include "prompter.h"

using namespace Vouchers;

DocumentShape Voucher::shapeOf(DataModule& dm, Kind kind)
{
    const PostedDocument posted = postedDocument(kind);
    return {.header = headerOf(dm, kind),
            .lines = linesOf(dm, kind),
            .key = posted.headerKey,
            .lineKey = QStringLiteral("lineid"),
            .lineLink = QStringLiteral("Trasection_Main_Id"),
            .postedFlag = posted.postedFlag,
            .noun = policy(kind).title};
}

// The base is built before dm_ and kind_ exist, so shapeOf is static and works from the
// constructor's arguments.
Voucher::Voucher(DataModule& dm, Kind kind, Prompter& prompter) : Document(prompter, shapeOf(dm, kind)), dm_(dm), kind_(kind) {}

void Voucher::openFromMainMenu()
{
    Vouchers::openFromMainMenu(dm_, kind_);
}

qint64 Voucher::newVoucher()
{
    return Vouchers::newVoucher(dm_, kind_, prompter_);
}

void Voucher::storePending()
{
    Vouchers::storePending(dm_, kind_);
}

bool Voucher::setHeaderValue(const QString& field, const QVariant& value)
{
    return Vouchers::setHeaderValue(dm_, kind_, field, value);
}

bool Voucher::addAccount(qint64 account)
{
    if (!addAccountLine(dm_, kind_, account))
        return false;
    // The new line is stored only once it was added; a refused account leaves the lines as they
    // were.
    storeLine();
    return true;
}

bool Voucher::addInvoice(const PickedInvoice& picked)
{
    return addInvoiceLine(dm_, kind_, picked, prompter_);
}

bool Voucher::deleteLine()
{
    return Vouchers::deleteLine(dm_, kind_, prompter_);
}

bool Voucher::deleteAll()
{
    return deleteAllLines(dm_, kind_, prompter_);
}

bool Voucher::locate(const QString& typed)
{
    return locateVoucher(dm_, kind_, typed, prompter_);
}

Result Voucher::post()
{
    return postCurrent(dm_, kind_, prompter_);
}

Result Voucher::reopen()
{
    return reopenCurrent(dm_, kind_, prompter_);
}

bool Voucher::clearable()
{
    // With no current voucher the number is 0, and the database is not asked.
    return current() != 0 && Posting(db(), kind_, prompter_).clearable(current());
}

Result Voucher::clearCheque(const QDate& on)
{
    return clearCurrent(dm_, kind_, on, prompter_);
}
