/*
 * Works one purchase invoice held in one of two books: the header, its lines and the serial
 * numbers of the current line. The book given at construction picks the tables, so the same
 * methods serve both, and raw SQL takes its table names from it. Methods store pending edits
 * before they query the database, then wrap their changes in written(). The path to a finished
 * invoice is save(), which checks and works out cost prices, then post(), which hands over to
 * PurchasePosting; reopen() goes back the other way.
 */
#include "purchaseinvoice.h"

#include "connection.h"
#include "connections.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "itemfile.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "rights.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;

// A number typed into a box; nothing when it is not one.
std::optional<double> typedNumber(const QString& typed)
{
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

// Static because the constructor calls it to build the base class, when no member of this class
// exists yet; it may depend on its arguments alone.
DocumentShape PurchaseInvoice::shapeOf(DataModule& dm, const PurchaseBooks::Book& book)
{
    const PurchaseBooks::Datasets sets = PurchaseBooks::datasetsOf(dm, book);
    return {.header = sets.header,
            .lines = sets.lines,
            .serials = &sets.serials,
            .key = QStringLiteral("Purchase_Main_Id"),
            .lineKey = QStringLiteral("Lineno"),
            .lineLink = QStringLiteral("Purchase_Main_ID"),
            .serialLink = QStringLiteral("PurchaseDetailID"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = book.taxFree ? QStringLiteral("Purchase NT") : QStringLiteral("Purchase Invoice"),
            .serialOwner = QStringLiteral("PurchaseMainId"),
            .serialRows = PurchaseBooks::ownSerials(book)};
}

// The base takes its table names from the parameter, not from book_, which is initialised last and
// must not be read before then.
PurchaseInvoice::PurchaseInvoice(DataModule& dm, Prompter& prompter, const PurchaseBooks::Book& book)
    : PurchaseDocument(dm, prompter, shapeOf(dm, book), book.header, book.lines),
      accountChoices(&dm.VaredizovADO, QStringLiteral("PurchaseAccountChoices")), book_(book)
{
    accountChoices.setTableName(QStringLiteral("Sub_Accounts"));
    accountChoices.setOrder(QStringLiteral("Lineno"));
    accountChoices.setReadOnly(true);
}

bool PurchaseInvoice::filterItems(const QString& typed)
{
    // Either column may match: typing 12 finds an item with 12 in its barcode as well as one with
    // 12 in its name.
    return itemSearch.typed(typed, FilterText::contains(QStringLiteral("Arabic_Name"), typed) + QStringLiteral(" or ")
                                       + FilterText::contains(QStringLiteral("barcode"), typed));
}

bool PurchaseInvoice::filterAccounts(const QString& typed)
{
    // The column is spelled this way in addExpense's query too; both must name the column as the
    // table has it.
    return ItemFilter::showMatches(accountChoices, typed, FilterText::contains(QStringLiteral("Descriptoin"), typed));
}

void PurchaseInvoice::openOnCurrentInvoice()
{
    // Datasets already open are left alone. The lines come first because the serials hang on the
    // current line.
    if (!lines().isActive())
        lines().open();
    if (!serials().isActive())
        serials().open();
}

void PurchaseInvoice::close()
{
    // A line still being edited is stored before the screen goes.
    storeLine();
    if (dm_.Branch_Stock.isActive())
        dm_.Branch_Stock.setFilter(QString());
}

// ------------------------------------------------------------ header

bool PurchaseInvoice::duplicateFound()
{
    if (current() == 0)
        return false;
    // The count below is made in the database, so a number just typed has to be stored before it
    // can be counted.
    storeHeader();
    const qint64 number = f(header(), "invoiceno").asInteger();
    // 0 stands for no number entered; without this exit, invoices still lacking a number would
    // count as duplicates of each other.
    if (number == 0)
        return false;
    Connection& c = db();
    const qint64 supplier = f(header(), "Supler_id").asInteger();
    // The count includes the current invoice itself, so 1 means the number is unique and 2 or more
    // means another invoice has it. COALESCE puts invoices with no supplier under supplier 0,
    // where a plain comparison with NULL would miss them.
    const auto count = RuleUtil::firstRow(
        c, PurchaseBooks::named(book_, QStringLiteral("SELECT COUNT(*) FROM {H} WHERE COALESCE({Supler_id}, 0) = ? AND {invoiceno} = ?")),
        {supplier, number}, 1);
    // Any other invoice with the number is reported, however many there are.
    if (!count || count->at(0).toLongLong() < 2)
        return false;
    prompter_.info(QStringLiteral("Invoice Allrady found"));
    const auto first = RuleUtil::firstRow(
        c, PurchaseBooks::named(book_, QStringLiteral("SELECT MIN({Purchase_Main_Id}) FROM {H} WHERE {invoiceno} = ?")), {number}, 1);
    if (first && !first->at(0).isNull())
        standOn(first->at(0).toLongLong());
    return true;
}

// ------------------------------------------------------------ lines

PurchaseInvoice::Result PurchaseInvoice::addNewItem(qint64 item, double itemVat)
{
    // The rate arrives in the base as a filled optional, so a rate of 0 is still the item's own
    // rate and differs from passing none.
    return addItemLine(item, itemVat);
}

// Adds a line that has no stock item behind it: the account number serves as category id and, as
// text, as barcode, and AccountType 1 marks the line. Because the barcode is filled, save() does
// not take the line for an empty one and delete it. Quantity and price are not set here.
PurchaseInvoice::Result PurchaseInvoice::addExpense(qint64 account)
{
    storeHeader();
    if (!editable())
        return Result::Stopped;
    const auto row = RuleUtil::firstRow(db(), QStringLiteral("SELECT {Descriptoin} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account}, 1);
    if (!row)
        return Result::Stopped;
    return written([&] {
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.last();
        l.append();
        set(l, "Sub_Catagory_id", account);
        set(l, "barcode", QString::number(account));
        set(l, "Sub_Catagory_Name", row->at(0));
        set(l, "VAT", num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        set(l, "AccountType", 1);
        // A refused line is cancelled so that the dataset is not left in the middle of an insert.
        if (!l.post()) {
            l.cancel();
            return Result::Refused;
        }
        l.last();
        return Result::Done;
    });
}

PurchaseInvoice::Result PurchaseInvoice::addChosenAccount()
{
    // With no current account the value is null; converting it straight to a number would ask
    // addExpense for account 0.
    const QVariant account = currentValue(accountChoices, QStringLiteral("Lineno"));
    if (account.isNull())
        return Result::Stopped;
    return addExpense(account.toLongLong());
}

bool PurchaseInvoice::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || !editable())
        return false;
    Dataset& l = lines();
    Dataset& numbers = serials();
    // Reopened so that the serials read are those of the line that is current now.
    numbers.close();
    numbers.open();
    if (!l.isActive() || l.isEmpty()) {
        prompter_.info(QStringLiteral("There is no Item Inserted"));
        return false;
    }
    Connection& c = db();
    const qint64 invoice = current();
    // A number may come back on another invoice, never twice on this one.
    const auto already = RuleUtil::firstRow(
        c, PurchaseBooks::named(book_, QStringLiteral("SELECT s.{Lineno} FROM {StockSubPurchase} s JOIN {L} l ON l.{Lineno} = s.{PurchaseDetailID} "
                                                      "WHERE l.{Purchase_Main_ID} = ? AND %1 AND %2"))
               .arg(c.dialect().compareTextCaseInsensitive(QStringLiteral("s.{productid}"), QStringLiteral("="), QStringLiteral("?")),
                    PurchaseBooks::ownSerials(book_, QStringLiteral("s"))),
        {invoice, number}, 1);
    // The comparison ignores case, so "ab12" is refused when "AB12" is on any line of this invoice
    // in this book.
    if (already) {
        prompter_.info(QStringLiteral("Allrady inserted"));
        return false;
    }
    return written([&] {
        numbers.append();
        set(numbers, "barcode", f(l, "barcode").value());
        set(numbers, "productid", number);
        set(numbers, "PurchaseMainId", invoice);
        set(numbers, "PurchaseDetailID", f(l, "Lineno").value());
        set(numbers, "CostCenterID", f(header(), "CostCenterID").value());
        set(numbers, "CostCEnterName", f(header(), "CostCEnterName").value());
        set(numbers, "TaxFree", PurchaseBooks::serialMark(book_));
        // When the number is refused the line is not touched, so its quantity stays as it was.
        if (!numbers.post()) {
            numbers.cancel();
            return false;
        }
        // The line's rule counts its numbers.
        l.edit();
        if (!l.post())
            l.cancel();
        return true;
    });
}

// Each number is added by its own addSerial call, so a stop undoes nothing: if the third of five
// is refused, two stay and 2 is returned. A number that is blank after trimming stops the import
// as well.
int PurchaseInvoice::importSerials(const QString& folder)
{
    if (!editable())
        return 0;
    int added = 0;
    for (const QString& number : Connections::serialWorkbookNumbers(dm_, folder)) {
        if (!addSerial(number))
            break;
        ++added;
    }
    return added;
}

bool PurchaseInvoice::deleteSerial()
{
    Dataset& numbers = serials();
    if (!editable() || !numbers.isActive() || numbers.isEmpty())
        return false;
    // The line's key is kept before the write, so that the cursor can be put back on the same line
    // afterwards.
    const QVariant line = f(lines(), "Lineno").value();
    written([&] {
        // The number goes before the count is taken: of three numbers two are left and the
        // quantity becomes 2. Deleting the last one leaves quantity 0, and save() then gives the
        // line no landed cost.
        numbers.remove();
        lines().edit();
        // The count of the numbers left.
        set(lines(), "Qty", double(numbers.recordCount()));
        if (!lines().post())
            lines().cancel();
    });
    lines().locate(QStringLiteral("Lineno"), line);
    return true;
}

std::optional<PurchaseInvoice::NewInvoice> PurchaseInvoice::newInvoice()
{
    return newPurchaseDocument();
}

// The positions follow the order in which addItemLine lists the item's values: 8 sales price, 9
// wholesale price, 10 location. A change to that order has to be made here too.
void PurchaseInvoice::fillItemLine(Dataset& l, const QVariantList& item)
{
    set(l, "sale_price", item.at(8));
    set(l, "wholesaleprice", item.at(9));
    set(l, "Location", item.at(10));
}

// The earlier purchases are the taxed book's lines: the invoice being
// entered is one of them only in that book.
qint64 PurchaseInvoice::historyLeavesOut() const
{
    return book_.taxFree ? 0 : current();
}

QStringList PurchaseInvoice::emptiedTotals() const
{
    // The paid amount is emptied here as well, whereas totalsAfterDeleting() keeps it and works
    // out what is outstanding from it.
    return {QStringLiteral("Total_Amount"), QStringLiteral("discount"), QStringLiteral("Net_Amount"), QStringLiteral("paid"),
            QStringLiteral("outstanding")};
}

// After lines go: the header's gross and discount are what the remaining
// lines carry.
void PurchaseInvoice::totalsAfterDeleting()
{
    const qint64 invoice = current();
    // The sums come from the table, not from the open dataset, so the deletions must already be
    // written when this runs.
    const auto sums = RuleUtil::firstRow(db(),
                                         named(QStringLiteral("SELECT SUM({T_Prince}), SUM({discountamount}) FROM {L} "
                                                                                    "WHERE {Purchase_Main_ID} = ?")),
                                         {invoice}, 2);
    const double gross = sums ? num(sums->at(0)) : 0.0;
    const double discount = sums ? num(sums->at(1)) : 0.0;
    // With lines worth 900, a discount of 50 and 200 already paid, the net becomes 850 and the
    // outstanding amount 650.
    Dataset& h = header();
    h.edit();
    set(h, "Total_Amount", gross);
    set(h, "discount", discount);
    set(h, "Net_Amount", gross - discount);
    set(h, "outstanding", gross - discount - f(h, "paid").asDouble());
    if (!h.post())
        h.cancel();
}

bool PurchaseInvoice::discountPercent(const QString& typed)
{
    if (!editable() || typed == QLatin1String("0"))
        return false;
    const auto percent = typedNumber(typed);
    if (!percent || !prompter_.confirm(QStringLiteral("Are you sure to Calculate Discount % for all items ")))
        return false;
    // At 10 percent a unit price of 200 becomes 200 - 200 / 100 * 10 = 180. The prices themselves
    // are overwritten, so a second run lowers the already lowered price: 180 becomes 162.
    written([&] { storeEveryLine([p = *percent](Field& price) { price.setValue(price.asDouble() - price.asDouble() / 100 * p); }); });
    return true;
}

bool PurchaseInvoice::discountAmount(const QString& typed)
{
    if (!editable() || typed.trimmed().isEmpty())
        return false;
    const auto amount = typedNumber(typed);
    const double gross = f(header(), "Total_Amount").asDouble();
    // Nothing to share the amount over.
    if (!amount || gross == 0)
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Calculate Discount for all items ")))
        return false;
    // Each price falls by its share of the amount: 50 off a gross of 1000 takes 5 percent, so a
    // price of 200 becomes 190. The gross is captured beforehand so that every line is measured
    // against the same total, even if the header changes while lines are stored.
    written([&] { storeEveryLine([a = *amount, gross](Field& price) { price.setValue(price.asDouble() - price.asDouble() * a / gross); }); });
    return true;
}

// ------------------------------------------------------------ F2

PurchaseInvoice::Saved PurchaseInvoice::save()
{
    // Checks the invoice and prepares it for posting without posting it. Stopped comes back
    // without a message, while Refused and NoInvoiceNumber follow one. The checks run before the
    // write, so a refusal leaves the cost prices untouched.
    const qint64 invoice = current();
    if (invoice == 0)
        return Saved::Stopped;
    auto refuse = [this](const QString& message) {
        prompter_.info(message);
        return Saved::Refused;
    };
    // The pending line and header are stored first, so that the checks and the queries below see
    // what was typed.
    storeLine();
    storeHeader();
    standOn(invoice);
    // If the invoice can no longer be made current, or is posted by now, there is nothing to save.
    if (current() != invoice || posted())
        return Saved::Stopped;
    Dataset& h = header();
    const bool empty = !hasLines();
    const QDateTime date = f(h, "Date").value().toDateTime();
    const QDateTime from = currentValue(dm_.Finencialyear, QStringLiteral("fromdate")).toDateTime();
    const QDateTime to = currentValue(dm_.Finencialyear, QStringLiteral("todate")).toDateTime();
    // An empty invoice is refused further down in any case; one dated outside the financial year
    // is refused already here, ahead of the check of rights. A year limit that is missing is not
    // applied.
    if (empty && ((from.isValid() && date < from) || (to.isValid() && date > to)))
        return refuse("Cannot save empty invoice ");
    if (!Session::hasRight(QStringLiteral("PostPurchase")))
        return refuse(Rights::refusal(QStringLiteral("Sorry you cannot  Save Purchase Invoice"), "PostPurchase"));
    if (empty)
        return refuse("You not enter any item");
    // Has a result of its own so that the caller can tell a missing number from the other
    // refusals.
    if (f(h, "invoiceno").asInteger() == 0) {
        prompter_.info(QStringLiteral("Please Enter Supplier Invoice Ref #"));
        return Saved::NoInvoiceNumber;
    }
    // Applies when the company works with stores: a single line with store 0 holds up the whole
    // invoice.
    if (RuleUtil::currentValue(dm_.Company, QStringLiteral("stores")).toBool())
        for (int row = 0; row < lines().recordCount(); ++row)
            if (num(lines().valueAt(row, QStringLiteral("storeId"))) == 0)
                return refuse("Please Select Store");

    written([&] {
        Connection& c = db();
        // A cash purchase is paid in full; the header rule settles the rest.
        // Storing the header first takes the invoice: a posting elsewhere
        // refuses the whole save.
        h.edit();
        // Without a supplier nobody can owe the amount, so the invoice is turned into a cash one
        // before the test below.
        if (f(h, "Supler_id").asInteger() == 0)
            set(h, "cash", 0);
        // For a net of 500, cash stores 500 paid and 0 outstanding; on credit with 200 paid, 300
        // stays outstanding.
        if (f(h, "cash").asInteger() == 0) {
            set(h, "paid", f(h, "Net_Amount").asDouble());
            set(h, "outstanding", 0.0);
        } else {
            set(h, "outstanding", f(h, "Net_Amount").asDouble() - f(h, "paid").asDouble());
        }
        if (!h.post())
            h.cancel();

        // The landed cost: each line's share in proportion to its net over the
        // gross, per unit, on top of its price. The lines are written as they
        // stand (their rules do not run again); a line without quantity takes
        // no share, and an empty line goes.
        const double landed = f(h, "cost").asDouble();
        const double gross = f(h, "Total_Amount").asDouble();
        const auto rows = RuleUtil::allRows(
            c, PurchaseBooks::named(book_, QStringLiteral("SELECT {Lineno}, {barcode}, {Sub_Catagory_Name}, {Net_Amount}, {Qty}, {Unit_Prince} "
                                                          "FROM {L} WHERE {Purchase_Main_ID} = ? ORDER BY {Lineno}")),
            {invoice}, 6);
        // Both books keep their serials in StockSubPurchase, so the statements on it are narrowed
        // to this book's rows.
        const QString own = QStringLiteral(" AND ") + PurchaseBooks::ownSerials(book_);
        for (const QVariantList& r : rows) {
            // A line counts as empty when barcode and name are both blank; either one is enough to
            // keep it.
            if (r[1].toString().trimmed().isEmpty() && r[2].toString().trimmed().isEmpty()) {
                // The serials go along with their line, or they would be left pointing at a line
                // that no longer exists.
                RuleUtil::write(c, QStringLiteral("DELETE FROM {StockSubPurchase} WHERE {PurchaseDetailID} = ? AND {PurchaseMainId} = ?") + own,
                                {r[0], invoice});
                RuleUtil::write(c, PurchaseBooks::named(book_, QStringLiteral("DELETE FROM {L} WHERE {Lineno} = ?")), {r[0]});
                continue;
            }
            const double net = num(r[3]), qty = num(r[4]);
            double cost = 0;
            // With a landed cost of 100 on a gross of 1000, a line of net 200 and quantity 4 takes
            // 200 * 100 / 1000 = 20, which is 5 a unit; at a unit price of 50 its cost price is
            // 55. The tests on quantity and gross also keep the division from meeting a zero.
            if (landed != 0 && net != 0 && qty != 0 && gross != 0)
                cost = (net * landed / gross) / qty;
            // Built on the unit price and not on the stored cost price, so saving again gives the
            // same result and does not add the landed cost twice.
            cost += num(r[5]);
            RuleUtil::write(c, PurchaseBooks::named(book_, QStringLiteral("UPDATE {L} SET {costprice} = ? WHERE {Lineno} = ?")), {cost, r[0]});
            // The line's serials carry the same cost price as the line and have to change with it.
            RuleUtil::write(c, QStringLiteral("UPDATE {StockSubPurchase} SET {CostPrice} = ? WHERE {PurchaseDetailID} = ? "
                                              "AND {PurchaseMainId} = ?") + own,
                            {cost, r[0], invoice});
        }
    });
    // The lines were changed by SQL behind the datasets, so the invoice is made current again to
    // show the new figures.
    standOn(invoice);
    return Saved::Ready;
}

PurchasePostResult PurchaseInvoice::post()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return PurchasePostResult::Stopped;
    // Puts pending header edits, such as a payment, into the table before the posting works on the
    // stored invoice.
    storeHeader();
    const PurchasePostResult result = PurchasePosting(db(), prompter_, book_).post(invoice);
    showPosted(invoice);
    return result;
}

PurchasePostResult PurchaseInvoice::reopen()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return PurchasePostResult::Stopped;
    const PurchasePostResult result = PurchasePosting(db(), prompter_, book_).reopen(invoice);
    // Runs whatever the result, so the screen also shows the stored state after a refusal.
    showPosted(invoice);
    return result;
}

// After a posting or reopening the stock lists show the new quantities and
// the invoice is shown again as stored.
void PurchaseInvoice::showPosted(qint64 invoice)
{
    // Lists that are not open are left closed.
    if (dm_.Stock.isActive())
        dm_.Stock.refresh();
    if (dm_.Branch_Stock.isActive())
        dm_.Branch_Stock.refresh();
    standOn(invoice);
}
