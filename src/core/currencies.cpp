/*
 * Puts an amount into words behind the first currency's name, and reads and changes the
 * workstation's invoice layout. The layout lives in the workstation row that other screens share,
 * so a chooser visit remembers whether it began the edit itself. Choosing only edits the row;
 * confirming posts it, and discarding cancels just an edit this visit began.
 */
#include "currencies.h"

#include "datamodule.h"
#include "listrows.h"
#include "numword.h"
#include "prompter.h"

namespace {

bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

} // namespace

namespace Currencies {

QString amountInWords(DataModule& dm, double amount)
{
    QString currency;
    if (dm.CurrencyList.isActive()) {
        // Moves the shared list's cursor to its first row and leaves it there. With the list
        // closed or empty, the text starts with the blank.
        dm.CurrencyList.first();
        if (!dm.CurrencyList.isEmpty())
            currency = dm.CurrencyList.field(QStringLiteral("CurrencyName")).asString();
    }
    return currency + QLatin1Char(' ') + TNumWord(TLanguage::English).Word(2, QString(), amount);
}

void reopen(DataModule& dm)
{
    ListRows::reopen(dm.CurrencyList);
}

} // namespace Currencies

namespace InvoiceLayout {

const QStringList& captions()
{
    // A caption's position is the value stored in the row, so reordering would change what saved
    // choices mean.
    static const QStringList texts{
        QStringLiteral("Print on Normal A4 Blank Paper"),
        QStringLiteral("Print on Nornal A4 Image type Title"),
        QStringLiteral("Print on A4 Latter Head"),
        QStringLiteral("Print on POS Termel Printer"),
        QStringLiteral("Print on DotMetrix Printer"),
        QStringLiteral("Print on DotMetrix Printer-2"),
        QStringLiteral("Print on A5 Size Paper"),
        QStringLiteral("Print on A4 Non Tax"),
        QStringLiteral("Print PDF Invoice"),
        QStringLiteral("Print on A4 Latter Head-2"),
    };
    return texts;
}

int current(DataModule& dm)
{
    Dataset& row = dm.CompanyLoc;
    // A first row still being inserted counts as well, although the table is empty until it is
    // posted.
    if (!row.isActive() || (row.isEmpty() && row.state() != DatasetState::Insert))
        return -1;
    return row.field(QStringLiteral("SalesInvoiceType")).asInt();
}

bool Choice::choose(int layout, Prompter& prompter)
{
    Dataset& row = dm_.CompanyLoc;
    if (!row.isActive() || row.isEmpty())
        return false;
    return guarded(prompter, [&] {
        // A second choice in the same visit finds the row already in edit and leaves the flag as
        // the first one set it.
        if (!editing(row)) {
            row.edit();
            ownEdit_ = true;
        }
        row.field(QStringLiteral("SalesInvoiceType")).setValue(layout);
    });
}

bool Choice::confirm(Prompter& prompter)
{
    Dataset& row = dm_.CompanyLoc;
    // Leaving without an edit has nothing to store and counts as success.
    if (!row.isActive() || !editing(row)) {
        ownEdit_ = false;
        return true;
    }
    const bool stored = guarded(prompter, [&] { row.post(); });
    // After a failed store the flag is kept, so discard() can still cancel the edit.
    if (stored)
        ownEdit_ = false;
    return stored;
}

void Choice::discard()
{
    Dataset& row = dm_.CompanyLoc;
    if (ownEdit_ && row.isActive())
        row.cancel();
    ownEdit_ = false;
}

} // namespace InvoiceLayout
