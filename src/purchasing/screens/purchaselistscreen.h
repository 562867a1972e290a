#pragma once

#include "purchaselist.h"
#include "ui/screen.h"
#include "ui_purchaselist.h"

#include <functional>
#include <memory>

// "Purchase Invoice List": from the purchase screen a browser (a row shows
// its invoice there, a double click closes the list); from the payment
// voucher a picker (a double click hands the invoice to the voucher). It
// stays on top and is never modal.
class TPurchaselist : public Screen, public Ui::TPurchaselist {
    Q_OBJECT
public:
    explicit TPurchaselist(QWidget* parent = nullptr);
    ~TPurchaselist() override;

    PurchaseList& list() { return *list_; }

    // Controls, from purchaselist.ui: Edit1 supplier name, Edit2 "Ref No",
    // Edit3 "Sup Inv #", DBGrid1 the invoices, BitBtn1 "Exit".

    // The purchase screen's "Purchase List".
    void browse(QWidget* opener = nullptr);
    // The payment voucher's "Payment in Purchase Invoice": `take` gets the
    // double-clicked invoice; true closes the list, false (the voucher
    // refused the line) leaves it open.
    using Take = std::function<bool(const Vouchers::PickedInvoice&)>;
    void pickFor(Take take, QWidget* opener = nullptr);
    bool picking() const { return bool(take_); }

    void rowClicked();
    void rowDoubleClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void bringUpFrom(QWidget* opener);

    std::unique_ptr<PurchaseList> list_;
    Take take_;
};

// The list, created on first use and kept to the end.
TPurchaselist& purchaseList();
