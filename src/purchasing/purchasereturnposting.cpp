/*
 * Posts a purchase return and takes the posting back, moving goods, serial numbers, supplier
 * totals and journal rows together. The two functions at the end serve the screen: they check the
 * state, ask the user, call PurchaseReturnPosting and stand on the return again. Its post and
 * reopen each open a transaction, flip Save1 by a conditional update and only then call postWrites
 * or reopenWrites, which read the return from the database and not from the screen's datasets.
 * Reopening works out its amounts from the stored return, so it cancels a posting exactly only
 * while the return is unchanged since then.
 */
#include "purchasereturnposting.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "ledger.h"
#include "prompter.h"
#include "purchasereturn.h"
#include "ruleutil.h"
#include "session.h"

#include <algorithm>
#include <vector>

namespace {

using RuleUtil::num;
using Side = Ledger::Side;

// Journal rows are written and later removed by this type and the return's number, so both paths
// must use the same value; rows already stored carry it.
const QString TranType = QStringLiteral("PR");
// The value of the header's cash column for a return on credit; every other value, null included,
// is posted as a cash return.
constexpr int CreditReturn = 1;

// A null flag and a return that does not exist both count as not posted.
bool isPosted(Connection& c, qint64 purchaseReturn)
{
    const auto h = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Save1} FROM {Purchase_Main_Return} WHERE {Purchase_Main_Return_Id} = ?"), {purchaseReturn}, 1);
    return h && h->at(0).toLongLong() == 1;
}

// The header as stored when the posting reads it. Account, tax number and cost centre stay
// QVariant so that a null is passed on as null and not as 0 or empty text.
struct Header {
    QVariant date, accNo, trn, costCentreId, costCentreName, supplierId;
    QString supplierName;
    int cash = 0;
    double total = 0, tax = 0, net = 0, received = 0;
};

Header readHeader(Connection& c, qint64 purchaseReturn)
{
    // Columns are read by position, and CostCenterName comes last, at index 11, apart from its id
    // at index 3.
    const auto h = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Date}, {Accno}, {trn}, {CostCenterID}, {Supler_id}, {Suplier_Name}, {cash}, {Total_Amount}, "
                          "{Tax}, {netamount}, {recive}, {CostCenterName} FROM {Purchase_Main_Return} WHERE {Purchase_Main_Return_Id} = ?"),
        {purchaseReturn}, 12);
    // Stops the posting here, because a default Header would go on as a return with no account and
    // zero amounts.
    if (!h)
        throw DbError(QStringLiteral("Purchase return %1 does not exist.").arg(purchaseReturn));
    Header out;
    out.date = toFieldValue(FieldType::DateTime, h->at(0));
    out.accNo = h->at(1);
    out.trn = h->at(2);
    out.costCentreId = h->at(3);
    out.supplierId = h->at(4);
    out.supplierName = h->at(5).toString();
    out.cash = h->at(6).toInt();
    out.total = num(h->at(7));
    out.tax = num(h->at(8));
    out.net = num(h->at(9));
    out.received = num(h->at(10));
    out.costCentreName = h->at(11);
    return out;
}

struct Line {
    qint64 id = 0, item = -1, store = 0;  // item: Stock.Lineno, -1 when the file lacks it (only orders the lines)
    QString barcode, name;
    double qty = 0, price = 0;
};

// The return's lines, in item key order (each item's lines in line order),
// so that postings running at once lock the item rows in the same order.
std::vector<Line> readLines(Connection& c, qint64 purchaseReturn)
{
    // The order by Lineno matters: the stable sort below keeps it among lines of the same item.
    const auto rows = RuleUtil::allRows(
        c, QStringLiteral("SELECT {Lineno}, {barcode}, {Qty}, {StoreId}, {Unit_Prince}, {Sub_Catagory_Name} "
                          "FROM {Purchase_Detial_Return} WHERE {Purchase_Main_Return_ID} = ? ORDER BY {Lineno}"),
        {purchaseReturn}, 6);
    std::vector<Line> out;
    for (const QVariantList& r : rows) {
        Line l;
        l.id = r[0].toLongLong();
        l.barcode = r[1].toString();
        l.qty = num(r[2]);
        l.store = r[3].toLongLong();
        l.price = num(r[4]);
        l.name = r[5].toString();
        if (const auto item = RuleUtil::itemByBarcode(c, l.barcode, {QStringLiteral("Lineno")}))
            l.item = item->at(0).toLongLong();
        out.push_back(std::move(l));
    }
    // Items 7, 3, 7 and one not on file come out as -1, 3, 7, 7, the two lines of item 7 still in
    // line order. Two postings that share items 3 and 7 then both touch 3 first, so neither holds
    // one row while waiting for the other.
    std::stable_sort(out.begin(), out.end(), [](const Line& a, const Line& b) { return a.item < b.item; });
    return out;
}

// A returned number with its line. The pointer leads into the vector given to readSerials, which
// must outlive the result and must not be changed meanwhile.
struct Serial {
    QString number;
    const Line* line = nullptr;
};

// The join leaves out serials whose line no longer exists, and the return is matched through the
// line, not through the serial's own PRMainId.
std::vector<Serial> readSerials(Connection& c, qint64 purchaseReturn, const std::vector<Line>& lines)
{
    const auto rows = RuleUtil::allRows(
        c, QStringLiteral("SELECT s.{productid}, s.{PRDetailID} FROM {StockSubPReturn} s JOIN {Purchase_Detial_Return} l "
                          "ON l.{Lineno} = s.{PRDetailID} WHERE l.{Purchase_Main_Return_ID} = ? ORDER BY s.{Lineno}"),
        {purchaseReturn}, 2);
    std::vector<Serial> out;
    for (const QVariantList& r : rows) {
        const auto line = std::find_if(lines.begin(), lines.end(), [id = r[1].toLongLong()](const Line& l) { return l.id == id; });
        if (line != lines.end())
            out.push_back({r[0].toString(), &*line});
    }
    return out;
}

bool storesKept(Connection& c)
{
    // The first company row by lineno decides; without a company row no store quantities are kept.
    const auto company = RuleUtil::firstRow(c, QStringLiteral("SELECT {stores} FROM {Company} ORDER BY {lineno}"), {}, 1);
    return company && toFieldValue(FieldType::Bool, company->at(0)).toBool();
}

// The supplier's running totals: a return adds its gross amount to `dr` and
// what the supplier refunded to `cr`. The counter cash account belongs to
// no party.
void addToSupplier(Connection& c, const Header& h, int sign)
{
    // The party is found by the account on the return, the lowest Id if several share it. With a
    // total of 100 and 40 received, posting adds 100 to dr and 40 to cr, and reopening with sign
    // -1 takes the same amounts off.
    const auto party = RuleUtil::firstRow(c, QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
                                          {c.dialect().toDatabase(FieldType::Integer, h.accNo)}, 1);
    if (party)
        PurchaseStock::addToSupplier(c, party->at(0).toLongLong(), sign * h.total, sign * h.received);
}

// The journal of a return. It balances: the supplier (credit) or the counter
// cash (cash) is debited the net amount; the inventory is credited the net
// less VAT and the VAT of sales the VAT, which a return to a supplier gives
// back. Every default account is read before the first row is written.
void journal(Connection& c, qint64 purchaseReturn, const Header& h)
{
    const bool credit = h.cash == CreditReturn;
    // An account is asked for only when a row will use it: the counter cash for a cash return, the
    // VAT account when there is tax. The 0 in the other cases never reaches the ledger.
    const qint64 inventory = Ledger::requireDefault(c, Ledger::Roles::Inventory);
    const qint64 counterCash = credit ? 0 : Ledger::requireDefault(c, Ledger::Roles::CounterCash);
    const qint64 vat = h.tax != 0 ? Ledger::requireDefault(c, Ledger::Roles::VatOutput) : 0;

    Ledger::Writer ledger(c);
    // Gives each row the same date, type, return number, tax number and cost centre, so that the
    // rows differ only in account, side, amount and description.
    auto row = [&](const QVariant& account, Side side, double amount, const QString& description) {
        Ledger::Entry e{h.date, account, side, amount, description, TranType, purchaseReturn, h.trn};
        e.costCentreId = h.costCentreId;
        ledger.write(e);
    };
    if (credit)
        row(h.accNo, Side::Debit, h.net, QStringLiteral("Purchase Return"));
    // For a net of 105 with 5 tax, the inventory is credited 100 and the VAT 5 against a debit of
    // 105. Without tax there are two rows of equal amount.
    row(inventory, Side::Credit, h.net - h.tax, h.supplierName);
    if (!credit)
        row(counterCash, Side::Debit, h.net, h.supplierName);
    if (h.tax != 0)
        row(vat, Side::Credit, h.tax, h.supplierName + QLatin1Char('-') + h.trn.toString());
}

void postWrites(Connection& c, qint64 purchaseReturn)
{
    // Expects the caller's transaction to be open with the flag already set. The header is read
    // after that update, so it is the return as this posting took it.
    const Header h = readHeader(c, purchaseReturn);
    const bool stores = storesKept(c);
    // The lines must stay in this vector until the serials are done, since each serial points at
    // its line. Free quantity is passed as 0 because the lines read here have none.
    const std::vector<Line> lines = readLines(c, purchaseReturn);
    // Out of the file and the line's store; an item the file lacks and a
    // store row that does not exist are left alone.
    for (const Line& l : lines)
        PurchaseStock::giveBack(c, l.barcode, l.qty, 0, l.store, stores);
    // A number that has left the stock since it was entered (sold, or sent
    // back on another return) cannot go back to the supplier: reopening
    // would put it in stock again.
    for (const Serial& s : readSerials(c, purchaseReturn, lines))
        if (!PurchaseStock::serialOut(c, s.line->barcode, s.number))
            throw PostingRefused(QStringLiteral("Serial/IMEI # %1 of %2 is not in stock: it cannot be returned.")
                                     .arg(s.number, s.line->barcode));
    // The header's cost centre is copied to all lines of the return; the values are converted to
    // the column types first because they come straight from a query.
    RuleUtil::write(c, QStringLiteral("UPDATE {Purchase_Detial_Return} SET {CostCenterId} = ?, {CostCenterName} = ? "
                                      "WHERE {Purchase_Main_Return_ID} = ?"),
                    {c.dialect().toDatabase(FieldType::Integer, h.costCentreId),
                     c.dialect().toDatabase(FieldType::Text, h.costCentreName), purchaseReturn});
    // The supplier totals and the journal come last, so a serial refused above ends the posting
    // before either is touched.
    addToSupplier(c, h, +1);
    journal(c, purchaseReturn, h);
}

void reopenWrites(Connection& c, qint64 purchaseReturn)
{
    // Mirrors postWrites step by step; a step added to one needs its opposite in the other, or a
    // return posted, reopened and posted again would count twice.
    const Header h = readHeader(c, purchaseReturn);
    const bool stores = storesKept(c);
    // For a line of 3, giveBack is called with -3, so an item at 7 goes back to 10.
    const std::vector<Line> lines = readLines(c, purchaseReturn);
    // Giving back a negative quantity puts the goods in again, by the same
    // rows the posting took them from.
    for (const Line& l : lines)
        PurchaseStock::giveBack(c, l.barcode, -l.qty, 0, l.store, stores);
    // Posting took each number out of stock, so the stock row is built anew from the return: name
    // and price from the line, supplier from the header, and no purchase date. The values follow
    // the member order of StockSerial.
    for (const Serial& s : readSerials(c, purchaseReturn, lines)) {
        PurchaseStock::serialIntoStock(c, {s.line->barcode, s.number, s.line->name, h.supplierName, QVariant(), h.supplierId,
                                           s.line->price});
        PurchaseStock::serialIntoStore(c, s.line->barcode, s.number, s.line->store);
    }
    addToSupplier(c, h, -1);
    // Removes the journal rows by type and number, so it does not depend on the accounts set up as
    // defaults today.
    Ledger::removeDocument(c, TranType, purchaseReturn);
}

// The words for a commit whose outcome is in doubt: the document, the state it should have reached
// and what the user can do. For return 12 being posted they are "purchase return 12", "posted" and
// "Save it again."
CommitCheck::Words uncertain(qint64 purchaseReturn, bool posting)
{
    return {QStringLiteral("purchase return %1").arg(purchaseReturn),
            posting ? QStringLiteral("posted") : QStringLiteral("opened for editing"),
            posting ? QStringLiteral("Save it again.") : QStringLiteral("Open it for editing again.")};
}

} // namespace

// Both references are kept, so the connection and the prompter must outlive this object.
PurchaseReturnPosting::PurchaseReturnPosting(Connection& connection, Prompter& prompter) : c_(connection), prompter_(prompter) {}

PurchasePostResult PurchaseReturnPosting::post(qint64 purchaseReturn)
{
    // Gives true only after the commit and false when no row was taken, which covers a return
    // already posted and one that does not exist.
    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Taking the return is the first write: of two workstations posting
        // it at once, the second finds it posted and writes nothing.
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {Purchase_Main_Return} SET {Save1} = 1 "
                                               "WHERE {Purchase_Main_Return_Id} = ? AND COALESCE({Save1}, 0) <> 1"),
                            {purchaseReturn})
            == 0)
            return false;
        // The creator is the first who posts it.
        RuleUtil::write(c_, QStringLiteral("UPDATE {Purchase_Main_Return} SET {userid} = ?, {username} = ? "
                                           "WHERE {Purchase_Main_Return_Id} = ? AND COALESCE({userid}, 0) < 1"),
                        {Session::userId(), Session::userName(), purchaseReturn});
        // Runs after the flag update in the same transaction, so an exception in here leaves
        // before the commit and the flag is not kept either.
        postWrites(c_, purchaseReturn);
        tx.commit();
        return true;
    };
    // Tells from the database whether the posting took effect. It uses the connection it is
    // handed, not c_, so the check is not bound to the connection that did the writing.
    const auto posted = [purchaseReturn](Connection& c) { return isPosted(c, purchaseReturn); };
    return CommitCheck::run(c_, prompter_, uncertain(purchaseReturn, true), posted, write).as(PurchasePostResult::Done);
}

PurchasePostResult PurchaseReturnPosting::reopen(qint64 purchaseReturn)
{
    // The flag and the editing user are set in one conditional update, so the user is recorded
    // only when the return really was reopened. A null flag does not equal 1 and is not matched.
    const auto write = [&] {
        Transaction tx = c_.transaction();
        // A return marked printed stays closed.
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {Purchase_Main_Return} SET {Save1} = 0, {useridedit} = ?, {usernamedit} = ? "
                                               "WHERE {Purchase_Main_Return_Id} = ? AND {Save1} = 1 AND COALESCE({print}, 0) <> 1"),
                            {Session::userId(), Session::userName(), purchaseReturn})
            == 0)
            return false;
        reopenWrites(c_, purchaseReturn);
        tx.commit();
        return true;
    };
    // The opposite test to the one in post: reopening took effect when the flag is no longer 1.
    const auto open = [purchaseReturn](Connection& c) { return !isPosted(c, purchaseReturn); };
    return CommitCheck::run(c_, prompter_, uncertain(purchaseReturn, false), open, write).as(PurchasePostResult::Done);
}

// ------------------------------------------------------------ the screen's actions

PurchasePostResult savePurchaseReturn(DataModule& dm, qint64 purchaseReturn, Prompter& prompter)
{
    Connection& c = dm.VaredizovADO;
    // The early returns below skip the reload at the end, because nothing has been posted in those
    // cases.
    PurchasePostResult result = PurchasePostResult::Stopped;
    try {
        // Edits still pending on the screen are stored first, because the posting reads the
        // tables; a row that cannot be stored is dropped.
        for (Dataset* ds : {&dm.P_Return_Detials, &dm.P_Main_Return})
            if (RuleUtil::editing(*ds) && !ds->post())
                ds->cancel();
        // The flag is read from the table, so a posting made at another workstation is noticed
        // even if the screen still shows the return open. Standing on the return comes before the
        // test for lines, which must see this return's own.
        if (isPosted(c, purchaseReturn) || !Document::standOn(PurchaseReturn::shapeOf(dm), purchaseReturn))
            return PurchasePostResult::Stopped;
        if (dm.P_Return_Detials.isEmpty())
            return PurchasePostResult::Stopped;
        // The right is checked before the question, so a user without it is not asked to confirm
        // something that would be refused.
        if (!Session::hasRight(QStringLiteral("PostPReturn"))) {
            prompter.info(QStringLiteral("Sorry you cannot  Save Purchase Return"));
            return PurchasePostResult::Refused;
        }
        if (!prompter.confirm(QStringLiteral("Are you sure to Save ")))
            return PurchasePostResult::Cancelled;
        result = PurchaseReturnPosting(c, prompter).post(purchaseReturn);
    } catch (const DbError& e) {
        // Pending edits are dropped so that the reload below does not meet them again. A dataset
        // that is not open is passed over.
        for (Dataset* ds : {&dm.P_Return_Detials, &dm.P_Main_Return})
            if (ds->isActive())
                ds->cancel();
        prompter.error(e.message());
        result = PurchasePostResult::Failed;
    }
    // Stands on the return again after success and failure alike. An error here is shown but does
    // not change the result, since the posting has already ended.
    try {
        Document::standOn(PurchaseReturn::shapeOf(dm), purchaseReturn);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}

PurchasePostResult reopenPurchaseReturn(DataModule& dm, qint64 purchaseReturn, Prompter& prompter)
{
    Connection& c = dm.VaredizovADO;
    try {
        // Checked before the question so that the user is not asked about a return that is open
        // already. The conditional update in reopen decides again, as the state can change while
        // the question is on the screen.
        if (!isPosted(c, purchaseReturn))
            return PurchasePostResult::Stopped;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return PurchasePostResult::Failed;
    }
    if (!prompter.confirm(QStringLiteral("Are you sure to Edit Purchase Return")))
        return PurchasePostResult::Cancelled;
    const PurchasePostResult result = PurchaseReturnPosting(c, prompter).reopen(purchaseReturn);
    // As after saving, an error in this step is only shown; the result of the reopening stands.
    try {
        Document::standOn(PurchaseReturn::shapeOf(dm), purchaseReturn);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}
