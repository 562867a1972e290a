#pragma once

#include "dataset.h"
#include "vouchers.h"

#include <QString>
#include <optional>

class DataModule;

// "Purchase Invoice List": every purchase invoice with its amounts on a
// cursor of its own, narrowed by one search box at a time. A browser for the
// purchase screen (a row shows that invoice there) and the payment voucher's
// invoice picker.
class PurchaseList {
public:
    explicit PurchaseList(DataModule& dm);

    Dataset& invoices() { return list_; }

    // Shown: the invoices read again, the last search still in force.
    void open();

    // Each box replaces the whole search; an empty box lists every invoice.
    // The two number boxes take a whole number only: other text lists none.
    enum class Box { Supplier, RefNo, SupplierInvoice };
    void search(Box box, const QString& typed);
    static QString filterFor(Box box, const QString& typed);

    // The purchase screen's invoice becomes the listed one; false when there
    // is none or it is gone.
    bool showOnPurchaseScreen();

    // The listed invoice as the payment voucher takes it: its supplier's
    // posting account and what is still owed.
    std::optional<Vouchers::PickedInvoice> picked();

private:
    DataModule& dm_;
    Dataset list_;
};
