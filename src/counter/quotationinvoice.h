#pragma once

#include "salesbook.h"

#include <QString>
#include <QtGlobal>

class Connection;
class Prompter;

// Who turns a quotation into an invoice, and where.
struct QuotationStamp {
    qint64 userId = 0;
    QString userName;
    int workstation = 0;  // `CompanyLoc.POSName`, the new invoice's `computer_id`
};

enum class QuotationInvoiceResult {
    Done,
    Refused,    // a check failed; its message was shown
    Cancelled,  // the user did not confirm
    Stopped,    // no such quotation or invoice
    Failed      // the database refused a statement: nothing written, error shown
};

// A quotation becomes a sales invoice once: a new taxed or tax-free invoice
// ("SALES INVOICE", "NT Sales Invoice"), or added to an open invoice
// ("Import  Quotation"). The lines are copied as the quotation holds them,
// with today's cost; the invoice is stored unposted. Each runs in one
// transaction that first marks the quotation sent by a conditional update,
// so that of two workstations converting it at once one makes the invoice
// and the other is told it is already invoiced.
class QuotationInvoice {
public:
    QuotationInvoice(Connection& connection, Prompter& prompter);

    QuotationInvoiceResult toInvoice(qint64 quotation, SalesBook book, const QuotationStamp& stamp);
    QuotationInvoiceResult importInto(qint64 quotation, SalesBook book, qint64 invoice, const QuotationStamp& stamp);

    // The invoice made or imported into by the last Done.
    qint64 invoice() const { return invoice_; }

private:
    Connection& c_;
    Prompter& prompter_;
    qint64 invoice_ = 0;
    qint64 quotation_ = 0;
    SalesBook book_ = SalesBook::Taxed;

    template <class Fn>
    QuotationInvoiceResult written(Fn fn);
};
