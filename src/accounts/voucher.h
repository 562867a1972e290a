#pragma once

#include "document.h"
#include "vouchers.h"

#include <QDate>
#include <QString>
#include <QVariant>

class DataModule;
class Prompter;

// The voucher a voucher screen shows, as a document: the current row of the
// kind's header dataset and its lines. What a voucher does is the Vouchers
// engine's, told apart by the kind's Policy; this gives it the shape every
// document window works on.
class Voucher : public Document {
public:
    Voucher(DataModule& dm, Vouchers::Kind kind, Prompter& prompter);
    static DocumentShape shapeOf(DataModule& dm, Vouchers::Kind kind);
    Vouchers::Kind kind() const { return kind_; }

    // The menu's entry: the vouchers read again without the list's search.
    void openFromMainMenu() override;

    // F1 / "New": a voucher dated today, stored at once; its number, or 0.
    qint64 newVoucher();
    // Whatever was left in edit on the voucher and its lines, stored.
    void storePending();
    // The date pickers, the cash account, the payment type.
    bool setHeaderValue(const QString& field, const QVariant& value);
    // The account search's choice as a line, stored for its amount to be
    // typed in.
    bool addAccount(qint64 account);
    // The invoice picker's choice as a line for its outstanding amount.
    bool addInvoice(const Vouchers::PickedInvoice& picked);
    // "One" / "All".
    bool deleteLine();
    bool deleteAll();
    // The voucher-number box.
    bool locate(const QString& typed);

    // F2, "Edit", the cheque clearance.
    Vouchers::Result post();
    Vouchers::Result reopen();
    bool clearable();
    Vouchers::Result clearCheque(const QDate& on);

private:
    DataModule& dm_;
    Vouchers::Kind kind_;
};
