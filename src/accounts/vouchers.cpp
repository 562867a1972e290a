/*
 * Keeps the voucher datasets and the stored vouchers in step for receipts, payments and journals.
 * Functions take a Kind; policy() gives its table names, checks and texts, while headerOf() and
 * linesOf() give its two datasets. Screen actions work on the header's current row, so that row
 * decides which voucher is changed. Entry goes through the datasets, newVoucher() storing a header
 * and addAccountLine() opening a line that its caller fills and posts. Posting, reopening and
 * clearing are handed to Posting by voucher number, and deleteAllLines() writes SQL, so each of
 * these rereads the datasets afterwards. Many functions turn a DbError into a prompter message and
 * a failure value; the others let it through to their caller.
 */
#include "vouchers.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "listrows.h"
#include "postedguard.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDateTime>

namespace Vouchers {

namespace {

// Receipt lines carry their amount in CR, and the cheque date sits in DateDeposit. The posted text
// stays empty, so nothing is shown after posting.
Policy receiptPolicy()
{
    Policy p{Kind::Receipt, s("CashReciveMain"), s("CashReciveDetails"), s("RV"), s("CR"), s("DateDeposit")};
    p.pdc = Ledger::Roles::PdcReceived;
    p.settlesSalesInvoices = true;
    p.copiesContact = true;
    // The order decides which refusal the user meets first: a receipt lacking both a cash account
    // and a description is stopped for the cash account.
    p.checks = {Check::ChequeOneLine, Check::NotPosted,        Check::CashAccountSet, Check::Description,
                Check::TotalsEqual,   Check::CashAccountKnown, Check::Amount,         Check::Lines};
    p.reopenQuestion = s("Are you sure to Edit");
    p.reopened = s("Ready for editting");
    p.title = s("Receipt Voucher");
    return p;
}

// Mirrors the receipt with the amount in DR and the cheque date in DateWithDraw. It neither
// settles sales invoices nor copies contact details, so both flags keep their false default.
Policy paymentPolicy()
{
    Policy p{Kind::Payment, s("CashIssuMain"), s("CashIsuuDetails"), s("PV"), s("DR"), s("DateWithDraw")};
    p.pdc = Ledger::Roles::PdcIssued;
    // LinesSilent stands ahead of the cash account and totals checks, so a payment without lines
    // that passed the first two stops there without a message. Unlike a receipt, a payment is not
    // checked for a description.
    p.checks = {Check::NotPosted,   Check::ChequeOneLine,    Check::LinesSilent, Check::CashAccountSet,
                Check::TotalsEqual, Check::CashAccountKnown, Check::Amount,      Check::Lines};
    p.reopenQuestion = s("Are you sure to Edit");
    p.reopened = s("Ready for editting");
    p.title = s("Payment Voucher");
    return p;
}

// The two empty strings are the amount and cheque date columns: a journal uses both DR and CR and
// has no cheques. For the same reason pdc keeps its empty default.
Policy journalPolicy()
{
    Policy p{Kind::Journal, s("Daily_Trasection_Main"), s("Daily_Transection"), s("JV"), QString(), QString()};
    p.settlesSalesInvoices = true;
    p.checks = {Check::NotPostedSilent, Check::Balanced};
    p.reopenQuestion = s("Are you sure to Edit JV");
    p.reopened = s("JV: Ready for editting");
    p.posted = s("Voucher has been posted");
    p.title = s("Journal Voucher");
    return p;
}

// Edit and Insert both count as unsaved work that must be posted or cancelled before the dataset
// is used for something else.
bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

QVariant value(Dataset& ds, const char* field)
{
    return ds.field(s(field)).value();
}

void set(Dataset& ds, const char* field, const QVariant& v)
{
    ds.field(s(field)).setValue(v);
}

// Returns 0 for a closed or empty header, which callers take as "no voucher". The number is taken
// before a reread, because rereading may move the current row.
qint64 currentVoucher(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    if (!h.isActive() || h.isEmpty())
        return 0;
    return value(h, "lineno").toLongLong();
}

// The voucher on screen as it is stored now, its lines with it.
void showStored(DataModule& dm, Kind kind, qint64 voucher)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    // Posting and the direct SQL change tables behind the datasets, so the header is read again
    // before its row is looked up.
    h.refresh();
    // The change may have taken the voucher out of the list's filter. The filter is dropped only
    // when the number is not found under it, so a search that still matches stays in force.
    if (voucher > 0 && !h.locate(s("lineno"), voucher) && !h.filter().isEmpty()) {
        h.setFilter(QString());
        h.locate(s("lineno"), voucher);
    }
    if (l.isActive())
        l.refresh();
}

// The header totals follow the lines: storing a line runs the data
// module's rule; with no line left they are 0.
void totalsFollow(DataModule& dm, Kind kind)
{
    Dataset& l = linesOf(dm, kind);
    if (!l.isEmpty()) {
        // Any line will do to set the rule off, so the first is edited and posted unchanged. The
        // current line therefore moves to the first one.
        l.first();
        l.edit();
        if (!l.post())
            l.cancel();
        return;
    }
    // No line is left to start the rule, so both totals are written by hand; otherwise the header
    // would keep the sums of the deleted lines.
    Dataset& h = headerOf(dm, kind);
    h.edit();
    set(h, "dr", 0.0);
    set(h, "cr", 0.0);
    h.post();
}

} // namespace

PostedDocument postedDocument(Kind kind)
{
    return {policy(kind).header, s("lineno"), s("Save"), s("voucher")};
}

// Each policy is built once, on the first call, and lives until the program ends. Callers may
// therefore keep the reference, as Posting does in its p_ member.
const Policy& policy(Kind kind)
{
    static const Policy receipt = receiptPolicy();
    static const Policy payment = paymentPolicy();
    static const Policy journal = journalPolicy();
    switch (kind) {
    case Kind::Receipt:
        return receipt;
    case Kind::Payment:
        return payment;
    // The journal leaves the switch for the final return, so every path gives back a policy.
    // headerOf() and linesOf() are built the same way.
    case Kind::Journal:
        break;
    }
    return journal;
}

Dataset& headerOf(DataModule& dm, Kind kind)
{
    switch (kind) {
    case Kind::Receipt:
        return dm.CashReciveMain;
    case Kind::Payment:
        return dm.CashissuMain;
    case Kind::Journal:
        break;
    }
    return dm.Daily_Trasection_Main;
}

Dataset& linesOf(DataModule& dm, Kind kind)
{
    switch (kind) {
    case Kind::Receipt:
        return dm.CashReciveDetails;
    case Kind::Payment:
        return dm.CashIssuDetails;
    case Kind::Journal:
        break;
    }
    return dm.Daily_Transection;
}

// The header is stored before the line that belongs to it. A line that post() refuses by returning
// false is dropped, while a DbError goes on to the caller.
void storePending(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    if (editing(h))
        h.post();
    if (editing(l) && !l.post())
        l.cancel();
}

// A closed or empty header counts as not posted. False therefore doesn't prove that there is a
// voucher, and callers that need one test for it themselves.
bool isPosted(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    return h.isActive() && !h.isEmpty() && value(h, "Save").toInt() == 1;
}

qint64 newVoucher(DataModule& dm, Kind kind, Prompter& prompter)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    // Unsaved edits are thrown away here, not stored: a caller that wants to keep them must run
    // storePending() first.
    try {
        if (editing(l))
            l.cancel();
        if (editing(h))
            h.cancel();
        // The header is reopened without the list's filter, so that a search left over from the
        // list does not apply to the new voucher.
        h.close();
        h.setFilter(QString());
        h.open();
        if (!l.isActive())
            l.open();
        h.last();
        h.insert();
        set(h, "Date", QDateTime(QDate::currentDate(), QTime(0, 0)));
        set(h, "Save", 0);
        // The payment type, the cheque flag and the cash account belong to receipts and payments;
        // a journal gets none of them.
        if (kind != Kind::Journal) {
            Connection& c = *h.connection();
            set(h, "PaymentType", 0);
            set(h, "PDCClear", 0);
            const qint64 counter = Ledger::defaultAccount(c, Ledger::Roles::CounterCash);
            set(h, "CashAccAccno", counter);
            // Several Cash_Accounts rows may share the counter's account number; the one with the
            // lowest ID is taken. With no such row CashAccID is left unset, though CashAccAccno is
            // filled.
            if (const auto cash = RuleUtil::firstRow(c, s("SELECT {ID} FROM {Cash_Accounts} WHERE {accno} = ? ORDER BY {ID}"),
                                                     {counter}, 1))
                set(h, "CashAccID", cash->at(0));
        }
        h.post();
        return value(h, "lineno").toLongLong();
    } catch (const DbError& e) {
        // An insert that failed is cancelled, so the screen is not left on a half-made voucher.
        if (editing(h))
            h.cancel();
        prompter.error(e.message());
        return 0;
    }
}

bool addAccountLine(DataModule& dm, Kind kind, qint64 account)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    // An empty header dataset is accepted while its first row is still being inserted, because
    // that row is stored just below.
    if (!h.isActive() || (h.isEmpty() && !editing(h)) || isPosted(dm, kind))
        return false;
    // The line needs the header's lineno as its Trasection_Main_Id, so the header must be stored
    // before the line is begun.
    if (editing(h))
        h.post();
    Connection& c = *h.connection();
    // The account is looked up before the insert, so an unknown number returns false without
    // leaving an open line behind.
    const auto chart = RuleUtil::firstRow(
        c, s("SELECT {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account}, 3);
    if (!chart)
        return false;
    // A line still being entered is finished first. If post() refuses it, it is discarded to make
    // room for the new one.
    if (editing(l) && !l.post())
        l.cancel();
    // The new line starts with the header's date and description. It is still in insert state on
    // return: the caller sets DR or CR and must then post or cancel it.
    l.insert();
    set(l, "Trasection_Main_Id", value(h, "lineno"));
    set(l, "date", value(h, "Date"));
    set(l, "Accounts_id", account);
    set(l, "Accounts_Main_id", chart->at(0));
    set(l, "Acc_Type", chart->at(1));
    set(l, "DrCr", chart->at(2));
    set(l, "description", value(h, "Description"));
    if (policy(kind).copiesContact) {
        // A party without an AccountsList row is no error; the contact columns are just not
        // filled.
        if (const auto party = RuleUtil::firstRow(c, s("SELECT {WhatsAppNo}, {emailaddress} FROM {AccountsList} "
                                                       "WHERE {AccNo} = ? ORDER BY {Id}"),
                                                  {account}, 2)) {
            set(l, "WhatsAppNo", party->at(0));
            set(l, "Email", party->at(1));
        }
    }
    return true;
}

bool addInvoiceLine(DataModule& dm, Kind kind, const PickedInvoice& picked, Prompter& prompter)
{
    // Only the journal turns away an invoice with nothing outstanding; a receipt or payment takes
    // it as a line of 0.
    if (kind == Kind::Journal && picked.outstanding == 0) {
        prompter.info(s("This is invoice has no outstanding"));
        return false;
    }
    try {
        if (!addAccountLine(dm, kind, picked.account))
            return false;
        Dataset& l = linesOf(dm, kind);
        set(l, "InvoiceNo", picked.invoice);
        // A payment debits the party and quotes the supplier's number, keeping our own in Refno.
        // The other kinds credit it: invoice 812 with 250 outstanding becomes "Sales Invoice #
        // 812" with CR 250.
        if (kind == Kind::Payment) {
            set(l, "description", s("Purchase Invoice # ") + picked.supplierInvoice);
            set(l, "DR", picked.outstanding);
            set(l, "Refno", QString::number(picked.invoice));
        } else {
            set(l, "description", s("Sales Invoice # ") + QString::number(picked.invoice));
            set(l, "CR", picked.outstanding);
        }
        if (!l.post()) {
            l.cancel();
            return false;
        }
        return true;
    } catch (const DbError& e) {
        // The error may have come while the line was open, so it is cancelled before the message
        // is shown.
        Dataset& l = linesOf(dm, kind);
        if (editing(l))
            l.cancel();
        prompter.error(e.message());
        return false;
    }
}

qint64 newQuotationReceipt(DataModule& dm, qint64 quotation, const QString& customerName, double outstanding,
                           Prompter& prompter)
{
    Dataset& h = headerOf(dm, Kind::Receipt);
    Dataset& l = linesOf(dm, Kind::Receipt);
    Connection& c = *h.connection();
    try {
        // Asked for before anything is written: with no advance account set up, MissingDefault
        // leaves this block and no empty receipt is created.
        const qint64 advance = Ledger::requireDefault(c, Ledger::Roles::CustomerAdvance);
        const qint64 voucher = newVoucher(dm, Kind::Receipt, prompter);
        // newVoucher() has already told the user why it failed, so nothing more is said here.
        if (voucher == 0)
            return 0;
        // The description must be stored before the line is added, because addAccountLine() copies
        // it into the line.
        h.edit();
        set(h, "Description", customerName + s(" Order # ") + QString::number(quotation));
        h.post();
        if (!addAccountLine(dm, Kind::Receipt, advance))
            return voucher;
        set(l, "Refno", QString::number(quotation));
        set(l, "CR", outstanding);
        set(l, "TranFrom", s("ORD"));
        if (!l.post())
            l.cancel();
        return voucher;
    } catch (const Ledger::MissingDefault& e) {
        prompter.info(e.message());
    } catch (const DbError& e) {
        if (editing(l))
            l.cancel();
        prompter.error(e.message());
    }
    return 0;
}

bool deleteLine(DataModule& dm, Kind kind, Prompter& prompter)
{
    Dataset& l = linesOf(dm, kind);
    if (isPosted(dm, kind) || !l.isActive() || l.isEmpty())
        return false;
    // A journal's "One" edits a draft and asks nothing.
    if (kind != Kind::Journal && !prompter.confirm(s("Are you sure to Delete One Transaction")))
        return false;
    try {
        // Unsaved changes to the line are dropped first, so the delete does not start from an open
        // edit.
        if (editing(l))
            l.cancel();
        l.remove();
        totalsFollow(dm, kind);
        return true;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
}

bool deleteAllLines(DataModule& dm, Kind kind, Prompter& prompter)
{
    Dataset& l = linesOf(dm, kind);
    if (isPosted(dm, kind) || !l.isActive() || l.isEmpty())
        return false;
    if (!prompter.confirm(kind == Kind::Journal ? s("Are you Sure to Delete all Recoreds")
                                                : s("Are you sure to Delete All Transaction")))
        return false;
    // The number is fixed before the transaction, and the guard, both statements and the reread
    // all use it, whatever row the dataset stands on later.
    const qint64 voucher = currentVoucher(dm, kind);
    Connection& c = *l.connection();
    try {
        if (editing(l))
            l.cancel();
        {
            // The inner block ends the transaction before showStored() reads the tables again.
            // When the guard refuses, the function leaves without a commit.
            Transaction tx = c.transaction();
            // Another workstation may have posted it since it was shown.
            if (!PostedGuard::take(c, postedDocument(kind), voucher))
                return false;
            // The names put in for %1 come from the policy, not from typed text; the voucher
            // number is passed as a parameter.
            RuleUtil::write(c, QStringLiteral("DELETE FROM {%1} WHERE {Trasection_Main_Id} = ?").arg(policy(kind).lines),
                            {voucher});
            // Deleting by SQL does not store a line through the dataset, so the totals rule does
            // not run. They are zeroed in the same transaction, keeping header and lines in
            // agreement.
            RuleUtil::write(c, QStringLiteral("UPDATE {%1} SET {dr} = 0, {cr} = 0 WHERE {lineno} = ?").arg(policy(kind).header),
                            {voucher});
            tx.commit();
        }
        showStored(dm, kind, voucher);
        return true;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
}

bool locateVoucher(DataModule& dm, Kind kind, const QString& typed, Prompter& prompter, const QString& notFoundText)
{
    // The caller's own text wins; without one, the journal and the other two kinds each have their
    // wording.
    const QString notFound = !notFoundText.isEmpty() ? notFoundText : kind == Kind::Journal ? s("Wrong JV # ") : s("Wrong ID Enterd");
    bool number = false;
    // Spaces around the number are ignored, but text such as "12a" fails to convert and ends in
    // the not-found message without a search.
    const qint64 voucher = typed.trimmed().toLongLong(&number);
    Dataset& h = headerOf(dm, kind);
    try {
        // Moving to another voucher would leave the current row, so its open edits are stored
        // first, even if the number then turns out not to exist.
        storePending(dm, kind);
        if (number && h.locate(s("lineno"), voucher))
            return true;
        // The list's search may hide it.
        if (number && !h.filter().isEmpty()) {
            // The filter stays off from here on, also when the voucher is not found without it.
            h.setFilter(QString());
            if (h.locate(s("lineno"), voucher))
                return true;
        }
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
    prompter.info(notFound);
    return false;
}

// The vouchers and their lines read again without the list's search.
static Dataset& readAllAgain(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    Dataset& l = linesOf(dm, kind);
    // The lines are closed before their header and opened after it, so they are not open while the
    // header is shut.
    l.close();
    h.close();
    h.setFilter(QString());
    h.setFiltered(false);
    h.open();
    l.open();
    return h;
}

void openFromMainMenu(DataModule& dm, Kind kind)
{
    readAllAgain(dm, kind).last();
}

// If the voucher is gone the datasets have still been reopened and any search dropped, so a false
// result does not mean that the screen is unchanged.
bool standOn(DataModule& dm, Kind kind, qint64 voucher)
{
    return readAllAgain(dm, kind).locate(s("lineno"), voucher);
}

Result postCurrent(DataModule& dm, Kind kind, Prompter& prompter)
{
    qint64 voucher = 0;
    try {
        // Posting works on stored rows, so what is still being typed has to be stored before it
        // starts. If that fails, nothing is posted.
        storePending(dm, kind);
        voucher = currentVoucher(dm, kind);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return Result::Failed;
    }
    if (voucher == 0)
        return Result::Stopped;
    const Result result = Posting(*headerOf(dm, kind).connection(), kind, prompter).post(voucher);
    try {
        // The reread has its own try block: if it fails the user sees the error, but the result
        // still tells how the posting itself ended.
        showStored(dm, kind, voucher);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}

// Unlike postCurrent(), this does not store pending edits first. The stored voucher is reopened by
// number and then reread, so that the screen shows its new state.
Result reopenCurrent(DataModule& dm, Kind kind, Prompter& prompter)
{
    const qint64 voucher = currentVoucher(dm, kind);
    if (voucher == 0)
        return Result::Stopped;
    const Result result = Posting(*headerOf(dm, kind).connection(), kind, prompter).reopen(voucher);
    try {
        showStored(dm, kind, voucher);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}

// Works like reopenCurrent(), with the clearing date passed on. ClearFrom keeps its default, the
// voucher screen.
Result clearCurrent(DataModule& dm, Kind kind, const QDate& on, Prompter& prompter)
{
    const qint64 voucher = currentVoucher(dm, kind);
    if (voucher == 0)
        return Result::Stopped;
    const Result result = Posting(*headerOf(dm, kind).connection(), kind, prompter).clearCheque(voucher, on);
    try {
        showStored(dm, kind, voucher);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}

bool setHeaderValue(DataModule& dm, Kind kind, const QString& field, const QVariant& value)
{
    Dataset& h = headerOf(dm, kind);
    if (!h.isActive() || h.isEmpty() || isPosted(dm, kind))
        return false;
    // A header already in edit is not restarted, so other changes pending on it are stored along
    // with this one.
    if (!editing(h))
        h.edit();
    // Here value is the parameter, which hides the helper function of the same name.
    h.field(field).setValue(value);
    h.post();
    return true;
}

QList<CashAccount> cashAccounts(Connection& c)
{
    QList<CashAccount> out;
    for (const QVariantList& r : RuleUtil::allRows(c, s("SELECT {ID}, {accountname} FROM {Cash_Accounts} ORDER BY {ID}"), {}, 2))
        out << CashAccount{r[0].toLongLong(), r[1].toString()};
    return out;
}

// The dataset uses the data module's connection but is separate from its datasets, so filtering it
// moves no other cursor. MainAccName is looked up by matching mainaccountid with Lineno in
// Main_Account, which must therefore outlive this object.
AccountChoices::AccountChoices(DataModule& dm)
    : list_(std::make_unique<Dataset>(&dm.VaredizovADO, s("VoucherAccountChoices")))
{
    list_->setTableName(s("Sub_Accounts"));
    list_->setOrder(s("Lineno"));
    list_->addLookupField(s("MainAccName"), FieldType::Text, s("mainaccountid"), &dm.Main_Account, s("Lineno"),
                          s("Description"));
    list_->setReadOnly(true);
}

// Defined here, where Dataset is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
AccountChoices::~AccountChoices() = default;

bool AccountChoices::filter(const QString& typed)
{
    // An empty box closes the list instead of offering the whole chart of accounts; current() then
    // gives 0.
    if (typed.isEmpty()) {
        list_->close();
        return false;
    }
    list_->setFilter(FilterText::contains(s("Descriptoin"), typed));
    list_->setFiltered(true);
    // An open list is read again under the new filter; a closed one is opened with the filter
    // already set.
    if (list_->isActive())
        list_->refresh();
    else
        list_->open();
    return true;
}

qint64 AccountChoices::current()
{
    if (!list_->isActive() || list_->isEmpty())
        return 0;
    return list_->field(s("Lineno")).asInteger();
}

// ------------------------------------------------------------ the lists

QString periodFilter(const QDate& from, const QDate& to)
{
    // Vouchers carry a time of day when another program wrote them: the
    // last day counts whole.
    return QStringLiteral("Date >= %1 and Date < %2").arg(FilterText::date(from), FilterText::date(to.addDays(1)));
}

QString searchFilter(ListSearch box, const QString& typed)
{
    if (typed.isEmpty())
        return QString();
    switch (box) {
    case ListSearch::Description:
        return FilterText::contains(s("Description"), typed);
    case ListSearch::DocNo:
        return FilterText::contains(s("DocNo"), typed);
    // PaidTo is handled by the last return, which searches TargetAccName.
    case ListSearch::PaidTo:
        break;
    }
    return FilterText::contains(s("TargetAccName"), typed);
}

void openList(DataModule& dm, Kind kind)
{
    Dataset& h = headerOf(dm, kind);
    // Must come before the close, while the voucher's open edits can still be stored.
    storePending(dm, kind);
    h.close();
    h.setFilter(QString());
    h.setFiltered(false);
    h.openAtEnd();
}

void showPeriod(DataModule& dm, Kind kind, const QDate& from, const QDate& to)
{
    ListRows::showOnly(headerOf(dm, kind), periodFilter(from, to));
}

void showSearch(DataModule& dm, Kind kind, ListSearch box, const QString& typed)
{
    ListRows::showOnly(headerOf(dm, kind), searchFilter(box, typed));
}

// ------------------------------------------------------------ receiving over open invoices

QList<OpenInvoice> openInvoices(Connection& c, qint64 account)
{
    // The test is "not 0", so an invoice with a negative outstanding amount is returned too. The
    // order by number is the order in which spread() fills them.
    QList<OpenInvoice> out;
    const auto rows = RuleUtil::allRows(c, s("SELECT {Sales_Main_Id}, {outstanding} FROM {Sales_Main} WHERE {AccNo} = ? AND "
                                             "{outstanding} <> 0 ORDER BY {Sales_Main_Id}"),
                                        {account}, 2);
    for (const QVariantList& r : rows)
        out << OpenInvoice{r[0].toLongLong(), RuleUtil::num(r[1])};
    return out;
}

QList<Share> spread(double amount, const QList<OpenInvoice>& invoices)
{
    QList<Share> out;
    // Receiving 100 over invoices of 60, 70 and 30 gives shares of 60 and 40. By then allocated is
    // 130, so the third invoice gets no line. With the 60 invoice alone, the other 40 becomes the
    // advance.
    double remaining = amount;
    double allocated = 0;
    for (const OpenInvoice& inv : invoices) {
        if (amount <= allocated)
            return out;
        // The smaller of the two is taken, so an invoice never gets more than it has outstanding.
        // A negative one raises what is left: 100 over -20 and 130 gives -20 and 120, still 100 in
        // all.
        const double share = inv.outstanding < remaining ? inv.outstanding : remaining;
        out << Share{inv.invoice, share};
        // Counts the whole outstanding amount, not the share, so the loop stops once the invoices
        // seen so far cover the money.
        allocated += inv.outstanding;
        remaining -= share;
    }
    // The advance is what the invoices could not take, so that the lines add
    // up to the money received whatever the party's balance says.
    if (remaining > 0)
        out << Share{0, remaining};
    return out;
}

bool receiveSequentially(DataModule& dm, qint64 account, const QString& amountText, Prompter& prompter)
{
    bool number = false;
    // The conversion follows the C locale: "1250.50" is accepted, while "1,250" is not and brings
    // the request for an amount.
    const double amount = amountText.trimmed().toDouble(&number);
    if (!number || amount == 0) {
        prompter.info(s("Please enter Amount"));
        return false;
    }
    if (account <= 0) {
        prompter.info(s("Pelase Select Account"));
        return false;
    }
    if (isPosted(dm, Kind::Receipt))
        return false;
    Dataset& l = linesOf(dm, Kind::Receipt);
    Connection& c = *l.connection();
    const qint64 voucher = currentVoucher(dm, Kind::Receipt);
    try {
        // Stored before the transaction begins, so earlier edits on the receipt are kept even if
        // the new lines fail.
        storePending(dm, Kind::Receipt);
        // All the lines or none.
        Transaction tx = c.transaction();
        for (const Share& share : spread(amount, openInvoices(c, account))) {
            if (!addAccountLine(dm, Kind::Receipt, account))
                return false;
            // Invoice number 0 marks the advance, which gets no InvoiceNo and so is tied to no
            // invoice.
            if (share.invoice > 0) {
                set(l, "description", s("Sales Invoice # ") + QString::number(share.invoice));
                set(l, "InvoiceNo", share.invoice);
            } else {
                set(l, "description", s("Advance  "));
            }
            set(l, "CR", share.amount);
            // A refused line is turned into an exception, so it takes the same path as a database
            // error and the loop cannot go on to commit part of the spread.
            if (!l.post())
                throw DbError(s("The line could not be stored."));
        }
        tx.commit();
        return true;
    } catch (const DbError& e) {
        // The transaction object is already gone when this handler runs, so the reread below shows
        // what is stored after it ended.
        if (editing(l))
            l.cancel();
        prompter.error(e.message());
        // The first error has been reported, so a second one from the reread is passed over in
        // silence.
        try {
            showStored(dm, Kind::Receipt, voucher);
        } catch (const DbError&) {
        }
        return false;
    }
}

} // namespace Vouchers
