/*
 * Opens the VAT export periods with their entries and adds new ones, storing a period still being
 * typed before a period or an entry is appended.
 */
#include "vatsalesexport.h"

#include "datamodule.h"
#include "latin1.h"

#include <QDate>

namespace {

void reopen(Dataset& ds)
{
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

void storePending(Dataset& ds)
{
    if (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert)
        ds.post();
}

} // namespace

namespace VatSalesExport {

void open(DataModule& dm)
{
    reopen(dm.VatSalExp_Main);
    dm.VatSalExp_Main.last();
    reopen(dm.Vat_Sales_Export);
}

void newSession(DataModule& dm)
{
    Dataset& periods = dm.VatSalExp_Main;
    storePending(periods);
    reopen(periods);
    periods.last();
    const bool first = periods.isEmpty();
    // Read before append(), which moves to the new row. A last period ending on 31 March starts
    // the next on 1 April; if it has no end date, DateFrom is left unset.
    const QDate lastEnd = first ? QDate() : periods.field(s("DateTo")).asDate();
    periods.append();
    if (first) {
        periods.field(s("DateFrom")).setValue(QDate::currentDate());
        periods.field(s("DateTo")).setValue(QDate::currentDate());
    } else if (lastEnd.isValid()) {
        periods.field(s("DateFrom")).setValue(lastEnd.addDays(1));
    }
    periods.post();
}

void addEntry(DataModule& dm)
{
    Dataset& entries = dm.Vat_Sales_Export;
    // Stored first, so the entry is added under a period that is itself saved.
    storePending(dm.VatSalExp_Main);
    reopen(entries);
    entries.append();
    entries.field(s("Date")).setValue(QDate::currentDate());
    entries.post();
}

void storeEntry(DataModule& dm)
{
    storePending(dm.Vat_Sales_Export);
}

} // namespace VatSalesExport
