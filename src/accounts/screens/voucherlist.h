#pragma once

#include "ui/screen.h"
#include "ui_voucherlist.h"
#include "vouchers.h"

// "Payment Received List" (TListRecived) and "Payment Voucher List"
// (TListPayments): the vouchers of the header dataset, unposted ones in red,
// narrowed by period or by one of the search boxes; a double click shows the
// voucher.
class VoucherList : public Screen, public Ui::TVoucherList {
    Q_OBJECT
public:
    VoucherList(Vouchers::Kind kind, QWidget* parent = nullptr);

    // From the voucher's "List": the vouchers read again, at the last one,
    // both dates today and no filter until a date changes.
    void showList();

    void periodChanged();
    void search(Vouchers::ListSearch box, const QString& typed);
    void locate();
    void openVoucher();

protected:
    // The main menu's entry: as "List" does, without a voucher screen.
    MenuOpening fromMainMenu() override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    void readAgain();

    Vouchers::Kind kind_;
};

class TListRecived : public VoucherList {
    Q_OBJECT
public:
    explicit TListRecived(QWidget* parent = nullptr) : VoucherList(Vouchers::Kind::Receipt, parent) {}
};

class TListPayments : public VoucherList {
    Q_OBJECT
public:
    explicit TListPayments(QWidget* parent = nullptr) : VoucherList(Vouchers::Kind::Payment, parent) {}
};

VoucherList& voucherList(Vouchers::Kind kind);
void destroyVoucherLists();
