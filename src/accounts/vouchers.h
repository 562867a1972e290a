#pragma once

#include "ledger.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <memory>

class Connection;
class DataModule;
class Dataset;
class Prompter;
struct PostedDocument;

// Receipt, payment and journal vouchers: one engine, the kinds told apart by
// their Policy. A receipt credits its lines and debits one cash or bank
// account (or the cheques received), a payment the reverse; a journal posts
// free debit and credit lines.
namespace Vouchers {

enum class Kind { Receipt, Payment, Journal };

// What the posting checks, in the order a kind lists them.
enum class Check {
    ChequeOneLine,     // a cheque voucher has one line
    NotPosted,         // "Allrady saved"
    NotPostedSilent,   // stops without a message
    LinesSilent,       // no lines: stops without a message
    CashAccountSet,    // "Please spacify Cash Account"
    Description,       // "Please Enter Description"
    TotalsEqual,       // header dr = cr
    CashAccountKnown,  // the cash account is one of Cash_Accounts
    Amount,            // the total is not 0
    Lines,             // "You not entred any accounts"
    Balanced           // journal: debits = credits as shown
};

struct Policy {
    Kind kind;
    QString header;      // table and dataset names
    QString lines;
    QString tranType;    // ledger code
    QString amount;      // the line column holding the amount; empty: both sides (journal)
    QString chequeDate;  // header column of the cheque's date; empty: no cheques
    Ledger::Role pdc{"", ""};
    bool settlesSalesInvoices = false;  // line InvoiceNo raises the sales invoice's OrdAmount
    bool copiesContact = false;         // new lines take the party's WhatsApp number and e-mail
    QList<Check> checks{};
    QString reopenQuestion{};
    QString reopened{};
    QString posted{};  // shown after posting; empty: nothing
    QString title{};   // the voucher's name on its screen, its print and its messages
};

const Policy& policy(Kind kind);
// The voucher's header as a posted document: its posted flag `Save`, keyed
// by `lineno`.
PostedDocument postedDocument(Kind kind);
Dataset& headerOf(DataModule& dm, Kind kind);
Dataset& linesOf(DataModule& dm, Kind kind);

// How a voucher action ended.
enum class Result {
    Stopped,    // nothing to do; no message, or a refusal that stops silently
    Refused,    // a check failed and said so; nothing written
    Cancelled,  // the user did not confirm
    Done,
    Failed      // the database refused a statement: every write undone, error shown
};

// Where a cheque is cleared from: the voucher screens' clearance box, or the
// post-dated cheques register, which says why it refuses an unposted voucher
// and asks in words of its own.
enum class ClearFrom { VoucherScreen, Register };

// Posting, un-posting and cheque clearance of stored vouchers. Each runs in
// one transaction on the given connection; the flag is flipped first by a
// conditional update and the checks are made again on what is stored then,
// so two workstations acting at once act once, and an error part-way leaves
// every table as it was.
class Posting {
public:
    Posting(Connection& c, Kind kind, Prompter& prompter);

    // F2 / "S&ave": the kind's checks, the confirmation, the rows.
    Result post(qint64 voucher);
    // "Edit": an open voucher has nothing to undo and stops silently.
    Result reopen(qint64 voucher);
    // "Clear Cheque" / "Clear" in the clearance box.
    Result clearCheque(qint64 voucher, const QDate& on, ClearFrom from = ClearFrom::VoucherScreen);
    // Posts a voucher the caller has just written inside its own open
    // transaction (the cash deposit): the flag taken, the kind's checks made
    // on what is stored, the rows written. Throws PostingRefused when a check
    // fails; asks nothing and commits nothing.
    void postWithin(qint64 voucher);
    // "Clear PDC" acts only on a posted cheque voucher not yet cleared.
    bool clearable(qint64 voucher);

private:
    bool takeAndWrite(qint64 voucher);

    Connection& c_;
    const Policy& p_;
    Prompter& prompter_;
};

// --------------------------------------------------------------- the screen's datasets

// F1 / "New": a voucher dated today (cash, on the counter cash account),
// stored at once so that it has its number. The number, or 0 when the
// database refused it (said through the prompter).
qint64 newVoucher(DataModule& dm, Kind kind, Prompter& prompter);

// Stores whatever the screen left in edit on the voucher and its lines.
void storePending(DataModule& dm, Kind kind);

// Whether the voucher on screen is posted.
bool isPosted(DataModule& dm, Kind kind);

// A line for a posting account, left open for its amount: false (silently)
// when the voucher is posted or there is none, or the account is unknown.
bool addAccountLine(DataModule& dm, Kind kind, qint64 account);

// The hand-over from the invoice pickers (the sales summary for receipts
// and journals, the purchase invoice list for payments): the picked
// invoice becomes a line for its outstanding amount.
struct PickedInvoice {
    qint64 invoice = 0;        // Sales_Main_Id / Purchase_Main_Id
    qint64 account = 0;        // the party's posting account
    double outstanding = 0;
    QString supplierInvoice;   // purchase: the supplier's own number (`invoiceno`)
};
bool addInvoiceLine(DataModule& dm, Kind kind, const PickedInvoice& picked, Prompter& prompter);

// The advance a quotation receives ("ORD"): a posted-ready receipt dated
// today on the counter cash account with one line on the customers' advance
// account for the quotation's outstanding amount. The voucher's number, or 0
// (said through the prompter).
qint64 newQuotationReceipt(DataModule& dm, qint64 quotation, const QString& customerName, double outstanding,
                           Prompter& prompter);

// "One" / "All": deletes lines of an open voucher (asking first where the
// kind asks), the header totals following.
bool deleteLine(DataModule& dm, Kind kind, Prompter& prompter);
bool deleteAllLines(DataModule& dm, Kind kind, Prompter& prompter);

// The voucher-number box: moves to the voucher typed, or says it does not
// exist (in `notFound`, else in the screen's words). Only a whole number finds one.
bool locateVoucher(DataModule& dm, Kind kind, const QString& typed, Prompter& prompter, const QString& notFound = {});
// A report's row opening its voucher: the vouchers read again without the
// list's search, on that voucher; false when it is gone.
bool standOn(DataModule& dm, Kind kind, qint64 voucher);
// Opened from the menu: the vouchers read again without the list's search,
// on the last one.
void openFromMainMenu(DataModule& dm, Kind kind);

// Header edits that store the header at once (the date pickers, the cash
// account, the payment type); nothing changes on a posted voucher.
bool setHeaderValue(DataModule& dm, Kind kind, const QString& field, const QVariant& value);

// The cash and bank accounts a voucher is paid into or out of, by `ID`.
struct CashAccount {
    qint64 id = 0;
    QString name;
};
QList<CashAccount> cashAccounts(Connection& c);

// The posting accounts the account search box offers, on a cursor of its
// own so that no other screen's list moves.
class AccountChoices {
public:
    explicit AccountChoices(DataModule& dm);
    ~AccountChoices();
    Dataset& list() { return *list_; }
    // The accounts whose title holds the typed text (true); an emptied box
    // closes the list (false).
    bool filter(const QString& typed);
    // The account the list stands on; 0 when none.
    qint64 current();

private:
    std::unique_ptr<Dataset> list_;
};

// F2 from the screen: stores what is pending and posts the voucher on screen,
// then shows it as it is stored.
Result postCurrent(DataModule& dm, Kind kind, Prompter& prompter);
Result reopenCurrent(DataModule& dm, Kind kind, Prompter& prompter);
Result clearCurrent(DataModule& dm, Kind kind, const QDate& on, Prompter& prompter);

// --------------------------------------------------------------- the lists

// The period of the list's two date pickers, both days whole.
QString periodFilter(const QDate& from, const QDate& to);

// The list's three search boxes: the typed text anywhere in the column,
// matched literally; empty text, no filter.
enum class ListSearch { Description, DocNo, PaidTo };
QString searchFilter(ListSearch box, const QString& typed);

// The list opened: what the voucher screen holds is stored, then the
// vouchers read again without a search, on the last one.
void openList(DataModule& dm, Kind kind);
// The list narrowed to the period, or to one search box's text (an empty
// box shows every voucher); each replaces the one before it.
void showPeriod(DataModule& dm, Kind kind, const QDate& from, const QDate& to);
void showSearch(DataModule& dm, Kind kind, ListSearch box, const QString& typed);

// --------------------------------------------------------------- receiving over open invoices

struct OpenInvoice {
    qint64 invoice = 0;
    double outstanding = 0;
};

struct Share {
    qint64 invoice = 0;  // 0: the advance
    double amount = 0;
};

// A customer's credit invoices with something outstanding, lowest number first.
QList<OpenInvoice> openInvoices(Connection& c, qint64 account);

// Spreads a received amount over open invoices, oldest first; what the
// invoices cannot take is one advance of exactly that remainder.
QList<Share> spread(double amount, const QList<OpenInvoice>& invoices);

// "Post" in "Cash Recive on Sales Invoices": the lines of the spread on the
// receipt on screen. False when a check refused (said through the prompter).
bool receiveSequentially(DataModule& dm, qint64 account, const QString& amountText, Prompter& prompter);

} // namespace Vouchers
