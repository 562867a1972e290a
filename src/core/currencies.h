#pragma once

#include <QStringList>

class DataModule;
class Prompter;

// The currency list: rows of `CurrencyList` kept through its grid
// (ListRows), with no checks on name, rate or sign.
namespace Currencies {

// Reads the stored rows again, so the list shows what is in the table now.
void reopen(DataModule& dm);
// The first currency's name, a blank and the amount in words as the
// printed documents show it, whatever currency the document is in.
QString amountInWords(DataModule& dm, double amount);

} // namespace Currencies

// The workstation's sales invoice layout: `SalesInvoiceType` of its own
// `CompanyLoc` row, so a choice holds for this workstation only.
namespace InvoiceLayout {

// The layouts' captions, by value 0 to 9; the settings screen shows the same.
const QStringList& captions();
// The chosen layout, as the printing reads it; -1 without a workstation row.
int current(DataModule& dm);

// One visit of the chooser.
class Choice {
public:
    explicit Choice(DataModule& dm) : dm_(dm) {}
    // Puts the workstation row into edit with the layout chosen.
    bool choose(int layout, Prompter& prompter);
    // "Exit": stores the workstation row when it is being edited.
    bool confirm(Prompter& prompter);
    // Esc: drops a choice not stored, so neither this workstation's next
    // print nor a later store of the shared row picks it up. An edit that
    // another screen began on the row is left to that screen.
    void discard();

private:
    DataModule& dm_;
    bool ownEdit_ = false;
};

} // namespace InvoiceLayout
