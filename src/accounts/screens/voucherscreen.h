#pragma once

#include "ui/documentscreen.h"
#include "ui_voucher.h"
#include "voucher.h"

#include <functional>
#include <memory>

class DatasetModel;
class DropPanel;
class QTimer;

// The invoice pickers of the vouchers, asked for through WindowRequests:
// the sales summary for a receipt or journal voucher, the purchase invoice
// list for a payment. A picked invoice goes to `take` (false keeps the picker
// open). Until those screens exist nothing answers, and the voucher's button
// that opens one stays disabled.
struct PickSalesInvoices {
    QWidget* opener = nullptr;
    Vouchers::Kind kind = Vouchers::Kind::Receipt;
    std::function<bool(const Vouchers::PickedInvoice& picked)> take;
};
struct PickPurchaseInvoices {
    QWidget* opener = nullptr;
    std::function<bool(const Vouchers::PickedInvoice& picked)> take;
};

// The receipt, payment and journal voucher screen: one window for the three,
// told apart by its kind (captions, columns and buttons the kind has).
class VoucherScreen : public DocumentScreen, public Ui::TVoucher {
    Q_OBJECT
public:
    VoucherScreen(Vouchers::Kind kind, QWidget* parent = nullptr);
    ~VoucherScreen() override;

    Vouchers::Kind kind() const { return kind_; }
    Voucher& logic() { return *voucher_; }
    // The voucher the header dataset stands on (the list's double click).
    void showVoucher();
    // A report's row: that voucher shown; nothing when it is gone.
    void showVoucher(qint64 voucher);
    // Where the prints go: empty, the preview; else this PDF file (tests).
    void setPrintFile(const QString& path) { printFile_ = path; }

    // Buttons and keys.
    void newVoucher();      // F1 / "New"
    void save();            // F2 / "S&ave"
    void printFull();       // F3 / "Print"
    void printSingle();     // F4
    void printCheque();     // "Print Cheque" (payments)
    void reopen();          // "Edit"
    void openClearance();   // "Clear PDC"
    void clearCheque();     // "Clear Cheque" in the clearance box
    void showList();        // "List"
    void deleteOne();       // "One"
    void deleteAll();       // "All"
    void pickInvoices();    // "Recive in Sale Invoice" and its twins
    void pickCostCentre();  // the line's "Cost Center" cell
    void receiveSequentially();
    void locate();          // the voucher-number box
    void searchAccounts();    // the account search box, a moment after typing
    void addChosenAccount();  // the account grid's double click or Enter

    // The state the screen shows for the voucher on screen.
    void followState();

protected:
    void showEvent(QShowEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
    void refresh() override { followState(); }

private:
    void setCaptions();
    void fillCashAccounts();
    void headerValue(const char* field, const QVariant& value);
    void gridEnter(bool backwards);
    int amountColumn() const;

    Vouchers::Kind kind_;
    std::unique_ptr<Voucher> voucher_;
    std::unique_ptr<Vouchers::AccountChoices> accounts_;
    DatasetModel* linesModel_ = nullptr;
    DropPanel* accountPanel_ = nullptr;
    QTimer* searchPause_ = nullptr;
    QString printFile_;
    bool following_ = false;
};

// The system's names for the three.
class TCashRecive : public VoucherScreen {
    Q_OBJECT
public:
    explicit TCashRecive(QWidget* parent = nullptr) : VoucherScreen(Vouchers::Kind::Receipt, parent) {}
};

class TCashPaid : public VoucherScreen {
    Q_OBJECT
public:
    explicit TCashPaid(QWidget* parent = nullptr) : VoucherScreen(Vouchers::Kind::Payment, parent) {}
};

class TJvEntry : public VoucherScreen {
    Q_OBJECT
public:
    explicit TJvEntry(QWidget* parent = nullptr) : VoucherScreen(Vouchers::Kind::Journal, parent) {}
};

// The screens, created on first use and kept to the end.
VoucherScreen& voucherScreen(Vouchers::Kind kind);
void destroyVoucherScreens();
