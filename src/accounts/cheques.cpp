/*
 * Lists post-dated cheques, clears them and prints them. Register and DueCheques own private
 * read-only cursors on the data module's connection; each read fetches the bank list before the
 * cheque lists that take bank names from it, and keeps its totals in plain members. The clearance
 * itself is done by Vouchers::Posting, after which the register only rereads its lists and total.
 * The printed cheque is built from the stored voucher, not from the screen, so printCheque stores
 * pending edits before it calls chequeLayout.
 */
#include "cheques.h"

#include "amounttowords.h"
#include "cashaccounts.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "fieldtype.h"
#include "filter.h"
#include "latin1.h"
#include "maintenance.h"
#include "output.h"
#include "ruleutil.h"

#include <QDateTime>
#include <QLocale>
#include <cmath>

namespace Cheques {

namespace {

// The cursor comes back closed. Filters and lookup fields are added by the constructors, and the
// first reread opens it.
std::unique_ptr<Dataset> ownList(DataModule& dm, const char* name, const char* table, const char* order)
{
    auto ds = std::make_unique<Dataset>(&dm.VaredizovADO, QString::fromLatin1(name));
    ds->setTableName(QString::fromLatin1(table));
    ds->setOrder(QString::fromLatin1(order));
    ds->setReadOnly(true);
    return ds;
}

// Closing first forces a new query, so rows written by SQL outside the cursor show up. The cursor
// then stands on the first row, whatever row was current before.
void reread(Dataset& ds)
{
    ds.close();
    ds.open();
    ds.first();
}

} // namespace

// The exact wording matters as well as the meaning: close() recognises this filter by comparing
// the text.
QString openChequesFilter()
{
    return s("PaymentType = 1 AND PDCClear=0");
}

Register::Register(DataModule& dm)
    : dm_(dm),
      banks_(ownList(dm, "RegisterBanks", "Cash_Accounts", "ID")),
      received_(ownList(dm, "RegisterReceived", "CashReciveMain", "DateDeposit")),
      issued_(ownList(dm, "RegisterIssued", "CashIssuMain", "DateWithDraw"))
{
    // The voucher's CashAccAccno is matched to accno in the bank list, which must therefore be
    // open when issued cheques are read. The bank cursor is declared before the cheque cursors in
    // the class, so it is also destroyed after them.
    issued_->addLookupField(s("BnakName"), FieldType::Text, s("CashAccAccno"), banks_.get(), s("accno"), s("accountname"));
    for (Dataset* ds : {received_.get(), issued_.get()}) {
        ds->setFilter(openChequesFilter());
        ds->setFiltered(true);
    }
}

// Defined here because the unique_ptr members need the complete Dataset type, which the header
// only declares.
Register::~Register() = default;

void Register::read()
{
    // Runs before the bank list is read, or the screen would show the balances from before the
    // rebuild.
    Maintenance::updateCashAccountTotals(dm_);
    reread(*banks_);
    // A sort chosen earlier stays in the cursor, so both due-date orders are set again on each
    // showing.
    received_->setOrder(s("DateDeposit"));
    issued_->setOrder(s("DateWithDraw"));
    reread(*received_);
    reread(*issued_);
    readIssuedTotal();
}

void Register::readIssuedTotal()
{
    issuedTotal_ = 0;
    // SUM over no rows gives null, which the outer COALESCE turns into 0. A cheque with no
    // PDCClear value counts as open.
    const auto total = RuleUtil::firstRow(dm_.VaredizovADO, s("SELECT COALESCE(SUM({dr}), 0) FROM {CashIssuMain} "
                                                              "WHERE {PaymentType} = 1 AND COALESCE({PDCClear}, 0) = 0"),
                                          {}, 1);
    if (total)
        issuedTotal_ = RuleUtil::num(total->at(0));
}

// The stored voucher is read by its number, so the answer does not depend on where a list stands.
// Cheque 1204 due on the 10th is offered from the 10th on, not on the 9th.
bool Register::offersClearance(Vouchers::Kind kind, qint64 voucher, const QDate& today)
{
    const Vouchers::Policy& p = Vouchers::policy(kind);
    const auto row = RuleUtil::firstRow(dm_.VaredizovADO,
                                        QStringLiteral("SELECT {%1}, {DocNo} FROM {%2} WHERE {lineno} = ?").arg(p.chequeDate, p.header),
                                        {voucher}, 2);
    if (!row)
        return false;
    const QDateTime due = toFieldValue(FieldType::DateTime, row->at(0)).toDateTime();
    // A missing date is invalid and a missing or non-numeric cheque number converts to 0, so both
    // give false.
    return due.isValid() && due.date() <= today && row->at(1).toLongLong() >= 1;
}

Vouchers::Result Register::clear(Vouchers::Kind kind, qint64 voucher, const QDate& on, Prompter& prompter)
{
    const Vouchers::Result r = Vouchers::Posting(dm_.VaredizovADO, kind, prompter).clearCheque(voucher, on, Vouchers::ClearFrom::Register);
    // Any other result leaves the lists and the user's place in them as they were.
    if (r == Vouchers::Result::Done) {
        reread(kind == Vouchers::Kind::Receipt ? *received_ : *issued_);
        // The total stands under the issued list: a cleared cheque leaves both.
        if (kind == Vouchers::Kind::Payment)
            readIssuedTotal();
        reread(*banks_);
    }
    return r;
}

void Register::sortIssued(int item)
{
    static const char* const fields[] = {"DateWithDraw", "TargetAccName", "DocNo"};
    // The item is an index into the three fields above; a list box with nothing chosen usually
    // gives -1, and the order then stays.
    if (item < 0 || item > 2)
        return;
    issued_->setOrder(QString::fromLatin1(fields[item]));
    issued_->refresh();
}

void Register::sortByTitle(Dataset& list, const QString& field)
{
    if (field.isEmpty())
        return;
    // The order text itself remembers the direction: "DateDeposit" becomes "DateDeposit DESC", and
    // an order that already holds DESC turns to ASC.
    list.setOrder(field + (list.order().contains(s("DESC"), Qt::CaseInsensitive) ? s(" ASC") : s(" DESC")));
    list.refresh();
}

void Register::close(DataModule& dm)
{
    // Works on the data module's shared headers, not on the register's own cursors, and so needs
    // no Register object.
    for (Dataset* vouchers : {&dm.CashissuMain, &dm.CashReciveMain}) {
        if (vouchers->filter() != openChequesFilter())
            continue;
        vouchers->setFilter(QString());
        vouchers->setFiltered(false);
    }
}

// ------------------------------------------------------------ cheques due

DueCheques::DueCheques(DataModule& dm)
    : dm_(dm), banks_(ownList(dm, "DueChequesBanks", "Cash_Accounts", "ID")), list_(ownList(dm, "DueCheques", "CheckTranDetails", "OperationDate"))
{
    // Here the bank is found by its ID, not by its account number as in the register.
    list_->addLookupField(s("BankName"), FieldType::Text, s("FromID"), banks_.get(), s("ID"), s("accountname"));
    // Only switched on here; the filter text depends on the date and is set by each read.
    list_->setFiltered(true);
}

DueCheques::~DueCheques() = default;

void DueCheques::read(int days, const QDate& today)
{
    reread(*banks_);
    // With 3 days on the 10th, the list reaches up to and including the 13th.
    list_->setFilter(s("Save1 <> 1 and AmountPaid <> 0 and OperationDate <= ") + FilterText::date(today.addDays(days)));
    reread(*list_);
    withdraw_ = 0;
    // Added up from the filtered rows, so the total agrees with the list shown.
    for (int row = 0; row < list_->recordCount(); ++row)
        withdraw_ += RuleUtil::num(list_->valueAt(row, s("AmountPaid")));
    // Balances are taken as stored; unlike Register::read, nothing is rebuilt first.
    cash_ = 0;
    for (int row = 0; row < banks_->recordCount(); ++row)
        cash_ += RuleUtil::num(banks_->valueAt(row, s("Balance")));
}

QString dueAmountText(double value)
{
    if (!std::isfinite(value))
        return QString::number(value);
    // Eight significant digits first, as the number format keeps them.
    const double rounded = QString::number(value, 'g', 8).toDouble();
    // Tested after rounding, so 99999999.6 already counts as 1e8 and prints as "1E8"; 123456789
    // prints as "1.2345679E8".
    if (std::abs(rounded) >= 1e8) {
        QString mantissa = QString::number(rounded, 'e', 7);
        const int e = mantissa.indexOf(u'e');
        // Reading the exponent as a number drops its plus sign and leading zero: "+08" becomes 8.
        const int exponent = mantissa.mid(e + 1).toInt();
        mantissa = mantissa.left(e);
        while (mantissa.endsWith(u'0'))
            mantissa.chop(1);
        if (mantissa.endsWith(u'.'))
            mantissa.chop(1);
        return mantissa + u'E' + QString::number(exponent);
    }
    QLocale c = QLocale::c();
    // The C locale leaves out thousands separators unless its number options are reset.
    c.setNumberOptions(QLocale::DefaultNumberOptions);
    return c.toString(rounded, 'f', 2);
}

// ------------------------------------------------------------ the printed cheque

QString chequeWords(double amount)
{
    // Rounding to whole cents before splitting lets a fraction carry over: 99.999 becomes 10000
    // cents, so the words say one hundred with no cents part.
    const qint64 cents = std::llround(std::abs(amount) * 100);
    const qint64 whole = cents / 100 * (amount < 0 ? -1 : 1);
    QString words = AmountToWords(whole).toUpper();
    // Cents are padded to two digits, so 5 cents read "05/100".
    if (cents % 100 != 0)
        words += QStringLiteral(" AND %1/100").arg(cents % 100, 2, 10, QLatin1Char('0'));
    return words + s(" ONLY");
}

QString chequeFigure(double amount)
{
    // Fifteen significant digits hide binary rounding noise: a sum stored as 0.30000000000000004
    // prints as 0.3.
    return s("**") + QString::number(amount, 'g', 15) + s("**");
}

Report chequeLayout(Connection& c, qint64 paymentVoucher)
{
    const auto row = RuleUtil::firstRow(c, s("SELECT {DateWithDraw}, {TargetAccName}, {dr}, {CashAccID} FROM {CashIssuMain} "
                                             "WHERE {lineno} = ?"),
                                        {paymentVoucher}, 4);
    if (!row)
        throw ReportError(QStringLiteral("There is no payment voucher %1.").arg(paymentVoucher));
    const QDateTime due = toFieldValue(FieldType::DateTime, row->at(0)).toDateTime();
    const QString payee = row->at(1).toString();
    const double amount = RuleUtil::num(row->at(2));
    CashAccounts::ChequePositions at = CashAccounts::positionsOf(c, row->at(3).toLongLong());
    // An account never laid out (the counter cash of a new shop, an older
    // database) would print all four texts over each other in the corner.
    if (at == CashAccounts::ChequePositions{})
        at = CashAccounts::newAccountPositions();

    Report r;
    r.title = s("Cheque Printing");
    r.landscape = true;
    r.margins = {5.08, 5.08, 5.08, 5.08};
    const QSizeF page = r.pageSizeMm();
    // The positions are screen pixels of the cheque layout, 96 to the inch.
    auto mm = [](int units) { return units * 25.4 / 96.0; };
    auto label = [&](int top, int left, double size, const QString& text) {
        // Positions are held at least 10 mm inside the right and bottom edges, so the text box
        // keeps a positive width. A left position of 192 becomes 50.8 mm.
        const double x = std::min(mm(left), page.width() - 10), y = std::min(mm(top), page.height() - 10);
        r.pageHeader.items.push_back(rpt::text({x, y, page.width() - x, size * 0.5}, text, {.size = size}));
    };
    // The page header fills the whole page and carries all four texts, so the report needs no data
    // rows.
    r.pageHeader.height = page.height();
    label(at.dateTop, at.dateLeft, 10, due.isValid() ? QLocale().toString(due.date(), QLocale::ShortFormat) : QString());
    label(at.nameTop, at.nameLeft, 11, payee);
    label(at.wordsTop, at.wordsLeft, 11, chequeWords(amount));
    label(at.amountTop, at.amountLeft, 12, chequeFigure(amount));
    return r;
}

bool printCheque(DataModule& dm, const QString& pdfPath, QWidget* parent)
{
    using Vouchers::Kind;
    Dataset& h = Vouchers::headerOf(dm, Kind::Payment);
    if (!h.isActive() || h.isEmpty())
        return false;
    // The layout reads the database, so edits still on screen must be stored first; the voucher
    // number is read only after that.
    Vouchers::storePending(dm, Kind::Payment);
    const Report r = chequeLayout(dm.VaredizovADO, h.field(s("lineno")).asInteger());
    if (pdfPath.isEmpty())
        previewReport(r, parent);
    else
        savePdf(r, pdfPath);
    return true;
}

} // namespace Cheques
