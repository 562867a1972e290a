#pragma once

#include <QDate>
#include <QString>

class DataModule;
class Dataset;

// "Sales Search": finds sales invoices on the shared invoice cursor
// `Sales_Main`, so that the invoice current when the search closes is the
// one the invoice screens and the point of sale show. Each search replaces
// the previous filter; none changes data.
class SalesSearch {
public:
    explicit SalesSearch(DataModule& dm);

    Dataset& invoices();

    // ":::": the invoices dated From to To, both days whole.
    void period(const QDate& from, const QDate& to);
    // "All Invoices": every invoice, at the last.
    void all();
    // The number box: that invoice alone; text that is no whole number
    // lists nothing.
    void number(const QString& typed);
    // The description and customer boxes: invoices whose text contains the
    // typed text; an empty box lists all.
    void description(const QString& typed);
    void customer(const QString& typed);

    struct Totals {
        double total = 0, paid = 0, balance = 0;
    };
    // "Calculate Total": the listed invoices summed.
    Totals totals();

private:
    void show(const QString& filter);
    DataModule& dm_;
};
