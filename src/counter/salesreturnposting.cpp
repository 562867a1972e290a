/*
 * Turns a sales return into stock, customer and ledger entries, and takes them back when it is
 * reopened. saveSalesReturn and reopenSalesReturn do the checks, questions and messages;
 * SalesReturnPosting does the writing in one transaction. Both directions first flip the posted
 * flag, then read the header and run the same stock and customer code with a sign of +1 or -1; in
 * the ledger, posting writes rows and reopening removes them. The writing works from what the
 * database holds, so saving stores the screen's pending header edit first.
 */
#include "salesreturnposting.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "ledger.h"
#include "prompter.h"
#include "ruleutil.h"
#include "salesreturn.h"
#include "session.h"

#include <QDate>
#include <QDateTime>
#include <map>
#include <utility>

namespace {

using RuleUtil::num;
using Side = Ledger::Side;

// Marks the journal rows of returns. Together with the return's number it is how reopening finds
// the rows to remove, so a changed value would leave rows already written out of reach.
const QString TranType = QStringLiteral("SR");
constexpr int CreditReturn = 1;

QVariant dbValue(Connection& c, FieldType type, const QVariant& v)
{
    return c.dialect().toDatabase(type, v);
}

bool isPosted(Connection& c, qint64 salesReturn)
{
    const auto h = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Save1} FROM {Sales_Main_Return} WHERE {Sales_Main_Return_ID} = ?"), {salesReturn}, 1);
    // A return that is not there and one whose flag is null both count as not posted.
    return h && h->at(0).toLongLong() == 1;
}

// What a posting moves, summed per item and per store row, so that each row
// is written once and in key order: two postings running at once lock their
// rows in the same order. The item rows are written first; a posting of the
// same item on another workstation then waits for this one before it looks
// for the store row, so it never makes a second one.
struct Movement {
    std::map<qint64, double> items;  // Stock.Lineno -> quantity
    struct StoreMove {
        double qty = 0;
        QVariant code, name;
    };
    // The barcode in the key is in capitals and without outer spaces, so "ab1 " and "AB1" in store
    // 2 meet in one entry.
    std::map<std::pair<qint64, QString>, StoreMove> stores;  // (store, barcode)
    struct Serial {
        QVariant barcode, number, store;
    };
    std::vector<Serial> serials;
};

// The return's stock side, in one direction or the other (+1 posting, -1
// reopening).
class StockWriter {
public:
    StockWriter(Connection& c, qint64 salesReturn) : c_(c), return_(salesReturn) {}

    // The sign turns the quantities: a return of 3 adds 3 to the item on posting and takes 3 off
    // on reopening. The movement is read again from the stored lines each time, so the lines must
    // stay unchanged while the return is posted, or reopening would take back something other than
    // what was added.
    void run(int sign)
    {
        const Movement m = read();
        for (const auto& [key, qty] : m.items)
            RuleUtil::write(c_, QStringLiteral("UPDATE {Stock} SET {Qty} = COALESCE({Qty}, 0) + ? WHERE {Lineno} = ?"),
                            {sign * qty, key});
        if (storesKept())
            writeStores(m, sign);
        if (sign > 0)
            serialsIn(m);
        else
            serialsOut(m);
    }

private:
    Connection& c_;
    qint64 return_;

    bool storesKept()
    {
        const auto company = RuleUtil::firstRow(c_, QStringLiteral("SELECT {stores} FROM {Company} ORDER BY {lineno}"), {}, 1);
        return company && toFieldValue(FieldType::Bool, company->at(0)).toBool();
    }

    Movement read()
    {
        Movement m;
        const auto lines = RuleUtil::allRows(
            c_, QStringLiteral("SELECT {barcode}, {Qty}, {StoreId}, {Sub_Catagory_id}, {Sub_Catagory_Name} FROM {Sales_Detial_Return} "
                               "WHERE {Sales_Main_Return_Id} = ? ORDER BY {Sales_Return_id}"),
            {return_}, 5);
        // Two lines of one item, 2 pieces in store 1 and 3 in store 2, give a single item entry of
        // 5 and two store entries of 2 and 3. The store entry is made even when the item is no
        // longer in the item file.
        for (const QVariantList& l : lines) {
            const QString barcode = l[0].toString();
            const double qty = num(l[1]);
            // A line whose item is gone changes no item.
            if (const auto item = RuleUtil::itemByBarcode(c_, barcode, {QStringLiteral("Lineno")}))
                m.items[item->at(0).toLongLong()] += qty;
            Movement::StoreMove& s = m.stores[{l[2].toLongLong(), barcode.toUpper().trimmed()}];
            // Item number and name come from the first line of the group that has either; they are
            // used only if a new store row has to be made.
            if (s.code.isNull() && s.name.isNull()) {
                s.code = l[3];
                s.name = l[4];
            }
            s.qty += qty;
        }
        // The store of a serial is that of its line, which is why the lines are joined in; a
        // serial whose line is gone drops out.
        const auto serials = RuleUtil::allRows(
            c_, QStringLiteral("SELECT s.{barcode}, s.{productid}, l.{StoreId} FROM {StockSubSReturn} s "
                               "JOIN {Sales_Detial_Return} l ON l.{Sales_Return_id} = s.{SRDetailID} "
                               "WHERE l.{Sales_Main_Return_Id} = ? ORDER BY l.{Sales_Return_id}, s.{Lineno}"),
            {return_}, 3);
        for (const QVariantList& s : serials)
            m.serials.push_back({s[0], s[1], s[2]});
        return m;
    }

    void writeStores(const Movement& m, int sign)
    {
        const QVariant today = dbValue(c_, FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (const auto& [key, s] : m.stores) {
            const QVariant store = dbValue(c_, FieldType::Integer, key.first);
            // When a store has several rows for the barcode, the one with the lowest Lineno takes
            // the whole movement.
            const auto row = RuleUtil::firstRow(c_,
                                                QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND %1 "
                                                               "ORDER BY {Lineno}")
                                                    .arg(RuleUtil::textEquals(c_, QStringLiteral("Barcode"))),
                                                {store, key.second}, 1);
            if (row) {
                RuleUtil::write(c_, QStringLiteral("UPDATE {Branch_stock} SET {Qty} = COALESCE({Qty}, 0) + ?, {Lastsalesdate} = ? "
                                                   "WHERE {Lineno} = ?"),
                                {sign * s.qty, today, row->at(0)});
            } else {
                // A store that has no row for the item gets one holding just the moved quantity: 3
                // on posting, -3 if the row is missing on reopening.
                RuleUtil::write(c_, QStringLiteral("INSERT INTO {Branch_stock} ({Sub_Catagory_id}, {Barcode}, {Arabic_Name}, "
                                                   "{Qty}, {branchid}, {Lastsalesdate}) VALUES (?, ?, ?, ?, ?, ?)"),
                                {dbValue(c_, FieldType::Integer, s.code), key.second, dbValue(c_, FieldType::Text, s.name),
                                 sign * s.qty, store, today});
            }
        }
    }

    // Each returned number enters the serial stock and its line's store,
    // whether or not store stock is kept.
    void serialsIn(const Movement& m)
    {
        for (const Movement::Serial& s : m.serials) {
            RuleUtil::write(c_, QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}) VALUES (?, ?)"),
                            {dbValue(c_, FieldType::Text, s.barcode), dbValue(c_, FieldType::Text, s.number)});
            RuleUtil::write(c_, QStringLiteral("INSERT INTO {BranchStockSub} ({barcode}, {productid}, {BranchID}) VALUES (?, ?, ?)"),
                            {dbValue(c_, FieldType::Text, s.barcode), dbValue(c_, FieldType::Text, s.number),
                             dbValue(c_, FieldType::Integer, s.store)});
        }
    }

    // The rows the posting added go again: of the item's rows with the
    // number, the newest. One sold again since is no longer there to take.
    void serialsOut(const Movement& m)
    {
        for (const Movement::Serial& s : m.serials) {
            takeNewest(QStringLiteral("StockSub"), QStringLiteral("ProductId"), s);
            takeNewest(QStringLiteral("BranchStockSub"), QStringLiteral("productid"), s);
        }
    }

    void takeNewest(const QString& table, const QString& numberColumn, const Movement::Serial& s)
    {
        // Sorting downwards puts the newest row first. Both number and barcode must match, so an
        // equal number of another item is left alone; with no match nothing is deleted and the
        // reopening goes on.
        const auto row = RuleUtil::firstRow(c_,
                                            QStringLiteral("SELECT {Lineno} FROM {%1} WHERE %2 AND %3 ORDER BY {Lineno} DESC")
                                                .arg(table, RuleUtil::textEquals(c_, numberColumn),
                                                     RuleUtil::textEquals(c_, QStringLiteral("barcode"))),
                                            {s.number.toString(), s.barcode.toString()}, 1);
        if (row)
            RuleUtil::write(c_, QStringLiteral("DELETE FROM {%1} WHERE {Lineno} = ?").arg(table), {row->at(0)});
    }
};

struct Header {
    QVariant date, accNo, trn;
    QString customerName;
    int cash = 0;
    double net = 0, paid = 0, vat = 0, cost = 0;
};

Header readHeader(Connection& c, qint64 salesReturn)
{
    const auto h = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Date}, {AccNo}, {trn}, {Costumer_Name}, {cash}, {Netamount}, {paid}, {taxt}, {Total_Cost} "
                          "FROM {Sales_Main_Return} WHERE {Sales_Main_Return_ID} = ?"),
        {salesReturn}, 9);
    // A missing return is an error here, since an empty header would go on to post zero amounts.
    if (!h)
        throw DbError(QStringLiteral("Sales return %1 does not exist.").arg(salesReturn));
    Header out;
    out.date = toFieldValue(FieldType::DateTime, h->at(0));
    out.accNo = h->at(1);
    out.trn = h->at(2);
    out.customerName = h->at(3).toString();
    out.cash = h->at(4).toInt();
    out.net = num(h->at(5));
    out.paid = num(h->at(6));
    out.vat = num(h->at(7));
    out.cost = num(h->at(8));
    return out;
}

// The customer's running totals: a return adds its net amount to `dr` and
// what was paid out to `cr`. The counter cash account belongs to no party.
void addToCustomer(Connection& c, const Header& h, int sign)
{
    // The party is found by ledger account, not by customer number; when several share an account,
    // the lowest Id gets the totals.
    const auto party = RuleUtil::firstRow(c, QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
                                          {dbValue(c, FieldType::Integer, h.accNo)}, 1);
    if (!party)
        return;
    // A credit return of 115 with nothing paid adds 115 to dr and 0 to cr; reopening it adds -115
    // and 0, which brings both back.
    RuleUtil::write(c, QStringLiteral("UPDATE {AccountsList} SET {dr} = COALESCE({dr}, 0) + ?, {cr} = COALESCE({cr}, 0) + ? "
                                      "WHERE {Id} = ?"),
                    {sign * h.net, sign * h.paid, party->at(0)});
}

// The journal of a return. It balances: the debits are the sales return
// (net less VAT), the inventory (cost) and the VAT; the credits the
// customer or the counter cash (net) and the cost of goods sold (cost).
// The VAT goes to the VAT of purchases: a return takes back VAT paid out.
void journal(Connection& c, qint64 salesReturn, const Header& h)
{
    // The accounts are fetched before the first ledger row is written. Counter cash and VAT are
    // asked for only when the return uses them, so a credit return without VAT does not depend on
    // either being set up.
    const qint64 salesReturns = Ledger::requireDefault(c, Ledger::Roles::SalesReturn);
    const qint64 cost = Ledger::requireDefault(c, Ledger::Roles::CostOfGoodsSold);
    const qint64 inventory = Ledger::requireDefault(c, Ledger::Roles::Inventory);
    const qint64 counterCash = h.cash != CreditReturn ? Ledger::requireDefault(c, Ledger::Roles::CounterCash) : 0;
    const qint64 vat = h.vat != 0 ? Ledger::requireDefault(c, Ledger::Roles::VatInput) : 0;

    Ledger::Writer ledger(c);
    auto row = [&](const QVariant& account, Side side, double amount, const QString& description) {
        ledger.write({h.date, account, side, amount, description, TranType, salesReturn, h.trn});
    };
    if (h.cash == CreditReturn)
        row(h.accNo, Side::Credit, h.net, QStringLiteral("Sales Return "));
    // With net 115, VAT 15 and cost 60 the debits are 100, 60 and 15 and the credits 60 and 115:
    // 175 on each side. The net amount includes the VAT, so it is subtracted here and gets its own
    // row below.
    row(salesReturns, Side::Debit, h.net - h.vat, h.customerName);
    row(cost, Side::Credit, h.cost, h.customerName);
    row(inventory, Side::Debit, h.cost, h.customerName);
    if (h.cash != CreditReturn)
        row(counterCash, Side::Credit, h.net, h.customerName);
    if (h.vat != 0)
        row(vat, Side::Debit, h.vat, h.customerName);
}

CommitCheck::Words uncertain(qint64 salesReturn, bool posting)
{
    return {QStringLiteral("sales return %1").arg(salesReturn),
            posting ? QStringLiteral("posted") : QStringLiteral("opened for editing"),
            posting ? QStringLiteral("Save it again.") : QStringLiteral("Open it for editing again.")};
}

} // namespace

SalesReturnPosting::SalesReturnPosting(Connection& connection, Prompter& prompter) : c_(connection), prompter_(prompter) {}

ReturnPostResult SalesReturnPosting::post(qint64 salesReturn)
{
    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Taking the return is the first write: of two workstations posting
        // it at once, the second finds it posted and writes nothing.
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {Sales_Main_Return} SET {Save1} = 1, {print} = 1 "
                                               "WHERE {Sales_Main_Return_ID} = ? AND COALESCE({Save1}, 0) <> 1"),
                            {salesReturn})
            == 0)
            return false;
        // Only a return with no user on it yet is given the current one, so posting does not
        // replace the user who began it.
        RuleUtil::write(c_, QStringLiteral("UPDATE {Sales_Main_Return} SET {userid} = ?, {username} = ? "
                                           "WHERE {Sales_Main_Return_ID} = ? AND COALESCE({userid}, 0) < 1"),
                        {Session::userId(), Session::userName(), salesReturn});
        const Header h = readHeader(c_, salesReturn);
        StockWriter(c_, salesReturn).run(+1);
        addToCustomer(c_, h, +1);
        journal(c_, salesReturn, h);
        // Flag, stock, customer totals and journal are committed together; an exception in a step
        // above leaves before this line, so no part of the posting is committed alone.
        tx.commit();
        return true;
    };
    const auto posted = [salesReturn](Connection& c) { return isPosted(c, salesReturn); };
    return CommitCheck::run(c_, prompter_, uncertain(salesReturn, true), posted, write).as(ReturnPostResult::Done);
}

ReturnPostResult SalesReturnPosting::reopen(qint64 salesReturn)
{
    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Requiring Save1 = 1 lets only one reopening through: a second one changes no row and
        // stops before the stock is taken back twice. The user who reopens goes into fields of his
        // own, apart from the one who made the return.
        if (RuleUtil::write(c_, QStringLiteral("UPDATE {Sales_Main_Return} SET {Save1} = 0, {print} = 0, {useridedit} = ?, "
                                               "{usernamedit} = ? WHERE {Sales_Main_Return_ID} = ? AND {Save1} = 1"),
                            {Session::userId(), Session::userName(), salesReturn})
            == 0)
            return false;
        const Header h = readHeader(c_, salesReturn);
        StockWriter(c_, salesReturn).run(-1);
        addToCustomer(c_, h, -1);
        // The journal rows are removed, not offset by counter entries, so a later posting writes a
        // single fresh set.
        Ledger::removeDocument(c_, TranType, salesReturn);
        tx.commit();
        return true;
    };
    const auto open = [salesReturn](Connection& c) { return !isPosted(c, salesReturn); };
    return CommitCheck::run(c_, prompter_, uncertain(salesReturn, false), open, write).as(ReturnPostResult::Done);
}

// ------------------------------------------------------------ the screen's actions

ReturnPostResult saveSalesReturn(DataModule& dm, qint64 salesReturn, Prompter& prompter)
{
    Connection& c = dm.VaredizovADO;
    Dataset& header = dm.S_Return_Main;
    ReturnPostResult result = ReturnPostResult::Stopped;
    try {
        // An edit still open in the header has to be in the table before the posting reads it, or
        // its values would be left out.
        if (Document::editing(header))
            header.post();
        // The flag is asked from the database, not from the screen's row, since another
        // workstation may have posted the return meanwhile. Standing on the return also puts the
        // right lines under the check that follows.
        if (isPosted(c, salesReturn) || !Document::standOn(SalesReturn::shapeOf(dm), salesReturn))
            return ReturnPostResult::Stopped;
        if (dm.S_Return_Details.isEmpty()) {
            prompter.info(QStringLiteral("You not enter any item "));
            return ReturnPostResult::Refused;
        }
        if (!Session::hasRight(QStringLiteral("PostSReturn"))) {
            prompter.info(QStringLiteral("Sorry you cannot  Save Sales Return"));
            return ReturnPostResult::Refused;
        }
        // A cash return pays the net amount out at the counter.
        header.edit();
        // With net 115, cash 0 gives paid 115 and another value gives 0. It is stored before the
        // posting, because readHeader takes paid from the table and addToCustomer adds it to cr.
        header.field(QStringLiteral("paid"))
            .setValue(header.field(QStringLiteral("cash")).asInteger() != 0 ? 0.0
                                                                             : header.field(QStringLiteral("Netamount")).asDouble());
        header.post();
        if (!prompter.confirm(QStringLiteral("Are you sure To Save")))
            return ReturnPostResult::Cancelled;
        result = SalesReturnPosting(c, prompter).post(salesReturn);
    } catch (const DbError& e) {
        if (header.isActive())
            header.cancel();
        prompter.error(e.message());
        result = ReturnPostResult::Failed;
    }
    // The cursor is put back in a block of its own: a failure here is reported but does not change
    // the result, because by then the posting has been decided.
    try {
        Document::standOn(SalesReturn::shapeOf(dm), salesReturn);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}

ReturnPostResult reopenSalesReturn(DataModule& dm, qint64 salesReturn, Prompter& prompter)
{
    Connection& c = dm.VaredizovADO;
    try {
        // The check comes before the question so that the user is not asked in vain; the update in
        // reopen repeats it, as the flag may change while the question stands open.
        if (!isPosted(c, salesReturn))
            return ReturnPostResult::Stopped;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return ReturnPostResult::Failed;
    }
    if (!prompter.confirm(QStringLiteral("Are you Sure to Edit Sales Return")))
        return ReturnPostResult::Cancelled;
    const ReturnPostResult result = SalesReturnPosting(c, prompter).reopen(salesReturn);
    try {
        Document::standOn(SalesReturn::shapeOf(dm), salesReturn);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    if (result == ReturnPostResult::Done)
        prompter.info(QStringLiteral("Sales Return Invoice Rady for Editing"));
    return result;
}
