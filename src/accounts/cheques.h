#pragma once

#include "report.h"
#include "vouchers.h"

#include <QDate>
#include <QString>
#include <memory>

class Connection;
class DataModule;
class QWidget;
class Dataset;
class Prompter;

// Post-dated cheques: the register of received and issued cheques not yet
// cleared, their clearance, and the printed cheque of a payment voucher.
namespace Cheques {

// The filter both lists and the login's voucher headers carry.
QString openChequesFilter();

// The register's lists, on cursors of its own so that no other screen's
// list moves: received cheques (receipt vouchers) by due date, issued
// cheques (payment vouchers) by due date with the bank's name (`BnakName`),
// and the cash and bank accounts with their balances.
class Register {
public:
    explicit Register(DataModule& dm);
    ~Register();

    Dataset& received() { return *received_; }
    Dataset& issued() { return *issued_; }
    Dataset& banks() { return *banks_; }

    // Showing the register: the accounts' totals rebuilt from the ledger,
    // the three lists read again, each cheque list by its due date.
    void read();
    // `PDCTotal`: the open issued cheques' amounts, read with the issued
    // list (on showing, and again when an issued cheque is cleared).
    double issuedTotal() const { return issuedTotal_; }

    // Whether the clearance box is offered for the voucher: a cheque number
    // of 1 or more whose due date has come (`today` or earlier).
    bool offersClearance(Vouchers::Kind kind, qint64 voucher, const QDate& today);

    // "Clear" in a clearance box: the engine's clearance with the register's
    // refusals and questions; the list read again once done.
    Vouchers::Result clear(Vouchers::Kind kind, qint64 voucher, const QDate& on, Prompter& prompter);

    // "Sort": the issued cheques by "Date", "Account Name" or "Cheque".
    void sortIssued(int item);
    // A column title: by that field, descending first, then ascending.
    static void sortByTitle(Dataset& list, const QString& field);

    // The register's closing: the filter the login put on the shared
    // voucher headers is taken off again (a filter of another screen stays).
    static void close(DataModule& dm);

private:
    void readIssuedTotal();

    DataModule& dm_;
    std::unique_ptr<Dataset> banks_, received_, issued_;
    double issuedTotal_ = 0;
};

// "Checks to be WithDraw": the open issued cheques of the cheque table
// (`CheckTranDetails`) due within a few days, against the money in all cash
// and bank accounts. Reads only.
class DueCheques {
public:
    explicit DueCheques(DataModule& dm);
    ~DueCheques();

    // The list, with the bank's name (`BankName`), by operation date.
    Dataset& list() { return *list_; }

    // The horizons of the screen's choice: 3, 6 or 9 days.
    static int horizonDays(int item) { return 3 * (item + 1); }
    // The cheques not finished, paid out (not received), due on or before
    // `today` + `days` (overdue ones included); the totals worked out again.
    void read(int days, const QDate& today = QDate::currentDate());

    double toWithdraw() const { return withdraw_; }
    double cashInBank() const { return cash_; }
    double difference() const { return cash_ - withdraw_; }

private:
    DataModule& dm_;
    std::unique_ptr<Dataset> banks_, list_;
    double withdraw_ = 0, cash_ = 0;
};

// The screen's amounts: rounded to 8 significant digits, then thousands
// separators and two decimals (1234567.891: "1,234,567.90"); more than 8
// digits before the point are written in scientific notation.
QString dueAmountText(double value);

// The amount in words on a cheque: the whole part in words, " AND nn/100"
// for a fraction of cents, then " ONLY" (99.5: NINETY NINE AND 50/100 ONLY).
QString chequeWords(double amount);
// The amount in figures: "**1250.5**".
QString chequeFigure(double amount);

// "Print Cheque": the cheque of a payment voucher, each text where the
// voucher's cash or bank account places it. Throws ReportError when there
// is no such voucher.
Report chequeLayout(Connection& c, qint64 paymentVoucher);

// The payment voucher's "Print Cheque", in any state: the voucher on screen
// stored, its cheque previewed, or written to a PDF file when a path is
// given. False when there is no voucher on screen.
bool printCheque(DataModule& dm, const QString& pdfPath = {}, QWidget* parent = nullptr);

} // namespace Cheques
