#pragma once

#include "reportmenu.h"
#include "salesbook.h"
#include "stocksearch.h"
#include "vouchers.h"

#include <QString>
#include <optional>

class DataModule;
class Prompter;

// "Sales Summary": the sales invoices of a period under one payment filter,
// their six totals, printed and exported as the sales invoice report, and
// each invoice opened or printed from the list. It is also the invoice
// picker of the receipt and journal vouchers. The tax-free twin works the
// same way on the tax-free book.
class SalesSummary : public ReportMenu {
public:
    SalesSummary(DataModule& dm, SalesBook book);

    // The payment filters, in the order of the radio group.
    enum Payment { All, ZeroBalances, Balances, Card, Cash };
    static QString paymentCaption(int payment);
    // The condition of a Refresh: the period, both days whole, and the
    // payment filter. Credit invoices have no filter of their own.
    static QString filterFor(int payment, const ReportPeriod& period);

    // "Refresh": the period's invoices listed by number, their totals summed.
    Dataset& refresh(const ReportRequest& request);

    // The search boxes. Each replaces the list's filter, the period
    // included; an empty customer box lists every invoice. The number box
    // takes a whole number only, other text lists none. Totals stay as the
    // last Refresh left them.
    enum class Box { Customer, Number };
    Dataset& search(Box box, const QString& typed);
    static QString searchFilter(Box box, const QString& typed);

    // The list as it stands; null before the first Refresh.
    Dataset* list() const { return list_; }

    struct Totals {
        double total = 0, discount = 0, vat = 0, grandTotal = 0, paid = 0, balance = 0;
    };
    const Totals& totals() const { return totals_; }

    // "Print" and the Excel button: the sales invoice report of the request.
    ReportDescription describe(const ReportRequest& request) override;

    // The listed invoice as the voucher takes it, read again from the
    // database: its customer's posting account and what is still owed. An
    // invoice with nothing outstanding is refused with the message.
    std::optional<Vouchers::PickedInvoice> picked(Prompter& prompter);

    // A double click without a voucher: the listed invoice made current for
    // the window that shows it (the sales invoice screen, or the point of
    // sale for a company selling at the counter). None without the right
    // `Sales`.
    DocumentWindow openListed();

    // "Print Invoice": the current invoice, or with `all` every listed one
    // in list order, through the sales invoice print (only posted invoices
    // print). The list stays on the row it was on.
    void printInvoices(bool all, bool printItemCode, Prompter& prompter);

    const SalesBooks::Book& book() const { return book_; }

private:
    Dataset& show(const QString& filter);

    DataModule& dm_;
    SalesBooks::Book book_;
    Dataset* list_ = nullptr;
    Totals totals_;
};
