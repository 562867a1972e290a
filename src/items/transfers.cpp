/*
 * Moves stock between stores when a transfer is saved and moves it back when it is reopened. Both
 * operations read the header and ask the user first, then hand their writes to finish, which runs
 * them in one transaction and commits when they return true. The writes flip Save1 before touching
 * stock, so a second workstation finds no row to flip and stops. The lines are then summed into
 * one signed Move per store and barcode, which applyMoves writes to Branch_stock. Saving stamps
 * the header's stores on the lines, and reopening relies on that stamp.
 */
#include "transfers.h"

#include "commitcheck.h"
#include "connection.h"
#include "dberror.h"
#include "prompter.h"
#include "quantities.h"
#include "ruleutil.h"

#include <QString>
#include <functional>
#include <map>
#include <optional>

namespace {

using RuleUtil::num;

// Store rows are matched the way the item look-ups match barcodes.
QString key(const QVariant& barcode)
{
    // storeRow compares this with UPPER(TRIM()) of the stored barcode, so both sides must be
    // normalised alike: " ab12 " becomes "AB12". It is also half of the Moves key, so lines that
    // differ only in case or outer blanks share one movement.
    return barcode.toString().trimmed().toUpper();
}

// The net change of one barcode in one store: below zero leaves the store, above zero arrives. A
// reversal leaves mayCreate false, which keeps reopen from inserting rows.
struct Move {
    double qty = 0;
    bool mayCreate = false;
    QVariant code, name, location;  // for a row created by the move
};
using Moves = std::map<std::pair<qint64, QString>, Move>;

// Callers address the columns by position: 0 barcode, 1 quantity, 2 source store, 3 target store,
// 4 code, 5 name, 6 remarks. A change to the SELECT needs the same change to those indexes and to
// the count of 7.
QList<QVariantList> linesOf(Connection& c, qint64 transfer)
{
    return RuleUtil::allRows(c,
                             QStringLiteral("SELECT {barcode}, {Qty}, {storeIdFrom}, {Branch_ID}, {Sub_Catagory_id}, "
                                            "{Sub_Catagory_Name}, {Remarks} FROM {Transfer_Details} "
                                            "WHERE {Transfer_Main_Id} = ? ORDER BY {Transfer_Id}"),
                             {transfer}, 7);
}

// When a store has several rows for one barcode, the one with the lowest Lineno carries the whole
// movement.
std::optional<QVariantList> storeRow(Connection& c, qint64 store, const QString& barcode)
{
    return RuleUtil::firstRow(c,
                              QStringLiteral("SELECT {Lineno}, {Qty} FROM {Branch_stock} WHERE {branchid} = ? AND "
                                             "UPPER(TRIM({Barcode})) = ? ORDER BY {Lineno}"),
                              {store, barcode}, 2);
}

const QString NotAvailable = QStringLiteral("Qty Not Available");

// Applied per store row in key order, so transfers saved at once lock rows
// in the same order. Unless `beyondStock`, a row gives only what it holds,
// checked by the write itself: another workstation may have taken the same
// units since this one read them.
void applyMoves(Connection& c, const Moves& moves, bool beyondStock)
{
    for (const auto& [where, m] : moves) {
        if (const auto row = storeRow(c, where.first, where.second)) {
            // The amount passed is the amount to take, so the sign is turned: a move of -7 takes
            // 7, and a move of +7 takes -7, which adds.
            if (!takeQuantity(c, {QStringLiteral("Branch_stock"), QStringLiteral("Lineno"), row->at(0), QStringLiteral("Qty"),
                                  -m.qty, beyondStock}))
                throw PostingRefused(NotAvailable);
        } else if (m.qty < 0 && !beyondStock) {
            // A store without a row holds nothing.
            throw PostingRefused(NotAvailable);
        } else if (m.mayCreate) {
            // Reached when stock arrives at a store without a row, or leaves one with beyondStock
            // set, so the new row starts with the whole move, possibly below zero. With mayCreate
            // false the move is passed over without a write.
            RuleUtil::write(c, QStringLiteral("INSERT INTO {Branch_stock} ({Sub_Catagory_id}, {Barcode}, {Arabic_Name}, "
                                              "{branchid}, {location}, {Qty}) VALUES (?, ?, ?, ?, ?, ?)"),
                            {m.code, where.second, m.name.toString().trimmed().toUpper(), where.first, m.location, m.qty});
        }
    }
}

// A missing header and an empty Save1 both count as not saved.
bool isSaved(Connection& c, qint64 transfer)
{
    const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Save1} FROM {Transfer_Main} WHERE {Transfer_Main_Id} = ?"),
                                      {transfer}, 1);
    return h && h->at(0).toInt() == 1;
}

// `savedAfter`: the transfer's state once the writes are committed.
Transfers::Result finish(Connection& c, Prompter& prompter, const QString& done, qint64 transfer, bool savedAfter,
                         const std::function<bool()>& writes)
{
    const QString subject = QStringLiteral("transfer %1").arg(transfer);
    const CommitCheck::Words words =
        savedAfter ? CommitCheck::Words{subject, QStringLiteral("saved"), QStringLiteral("Save it again.")}
                   : CommitCheck::Words{subject, QStringLiteral("opened for editing"), QStringLiteral("Open it for editing again.")};
    const auto write = [&] {
        Transaction tx = c.transaction();
        // A false return or an exception from the writes skips both the commit and the success
        // message.
        if (!writes())
            return false;
        tx.commit();
        prompter.info(done);
        return true;
    };
    // Save1 changes in the same transaction as the quantities, so reading it again tells whether
    // the whole movement was stored.
    const auto stored = [transfer, savedAfter](Connection& again) { return isSaved(again, transfer) == savedAfter; };
    return CommitCheck::run(c, prompter, words, stored, write).as(Transfers::Result::Done);
}

} // namespace

namespace Transfers {

bool saved(Connection& c, qint64 transfer)
{
    return isSaved(c, transfer);
}

Result save(Connection& c, qint64 transfer, bool mayExceedStock, Prompter& prompter)
{
    const auto count = RuleUtil::firstRow(c, QStringLiteral("SELECT COUNT(*) FROM {Transfer_Details} WHERE {Transfer_Main_Id} = ?"),
                                          {transfer}, 1);
    if (!count || count->at(0).toLongLong() == 0) {
        prompter.info(QStringLiteral("You are not Enter any Item to be transfer"));
        return Result::Refused;
    }
    const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Save1}, {FromId}, {Branch_ID} FROM {Transfer_Main} "
                                                        "WHERE {Transfer_Main_Id} = ?"),
                                      {transfer}, 3);
    if (!h || h->at(0).toInt() == 1)
        return Result::Stopped;
    if (!prompter.confirm(QStringLiteral("Are you sure to save")))
        return Result::Cancelled;
    // Early answers for the user only. The same two checks are repeated inside the transaction,
    // because the header can change while the confirmation is open.
    if (h->at(1).toLongLong() < 1) {
        prompter.info(QStringLiteral("Please Select the Source Store"));
        return Result::Refused;
    }
    if (h->at(2).toLongLong() < 1) {
        prompter.info(QStringLiteral("Please Select the Traget Store"));
        return Result::Refused;
    }

    return finish(c, prompter, QStringLiteral("Items has been Transfered"), transfer, true, [&] {
        // COALESCE lets a header whose Save1 is still empty be saved. If no row is updated, the
        // transfer was saved or removed in the meantime, and the stock is left alone.
        if (RuleUtil::write(c, QStringLiteral("UPDATE {Transfer_Main} SET {Save1} = 1 "
                                              "WHERE {Transfer_Main_Id} = ? AND COALESCE({Save1}, 0) = 0"),
                            {transfer})
            != 1)
            return false;
        // The header's stores and date, as stored now, hold for every line.
        const auto head = RuleUtil::firstRow(c, QStringLiteral("SELECT {FromId}, {Branch_ID}, {Date} FROM {Transfer_Main} "
                                                               "WHERE {Transfer_Main_Id} = ?"),
                                             {transfer}, 3);
        const qint64 from = head->at(0).toLongLong(), to = head->at(1).toLongLong();
        if (from < 1)
            throw PostingRefused(QStringLiteral("Please Select the Source Store"));
        if (to < 1)
            throw PostingRefused(QStringLiteral("Please Select the Traget Store"));
        // reopen takes the stores from the lines, not from the header, so each line must carry the
        // stores used for this movement.
        RuleUtil::write(c, QStringLiteral("UPDATE {Transfer_Details} SET {storeIdFrom} = ?, {Branch_ID} = ?, {date} = ? "
                                          "WHERE {Transfer_Main_Id} = ?"),
                        {from, to, head->at(2), transfer});

        Moves moves;
        for (const QVariantList& l : linesOf(c, transfer)) {
            const QString barcode = key(l[0]);
            const double qty = num(l[1]);
            // std::map keeps references valid across inserts, so `out` survives the lookup of
            // `in`. Two lines of 3 and 4 pieces of one barcode from store 1 to store 2 give -7 and
            // +7, and the stock check sees 7. If both stores are the same, the two names refer to
            // one entry that nets to zero.
            Move& out = moves[{from, barcode}];
            out.qty -= qty;
            out.mayCreate = true;
            Move& in = moves[{to, barcode}];
            in.qty += qty;
            in.mayCreate = true;
            for (Move* m : {&out, &in})
                if (m->code.isNull() && m->name.isNull()) {
                    // Code and name come from the first line of the barcode that has either; later
                    // lines do not overwrite them.
                    m->code = l[4];
                    m->name = l[5];
                }
            // The first remark that is not empty becomes the location of a row created at the
            // target store.
            if (in.location.isNull() && !l[6].toString().isEmpty())
                in.location = l[6];
        }
        applyMoves(c, moves, mayExceedStock);
        return true;
    });
}

Result reopen(Connection& c, qint64 transfer, Prompter& prompter)
{
    const auto h = RuleUtil::firstRow(c, QStringLiteral("SELECT {Save1} FROM {Transfer_Main} WHERE {Transfer_Main_Id} = ?"),
                                      {transfer}, 1);
    if (!h || h->at(0).toInt() != 1)
        return Result::Stopped;
    if (!prompter.confirm(QStringLiteral("Are you sure to Edit")))
        return Result::Cancelled;
    return finish(c, prompter, QStringLiteral("Ready for Editing"), transfer, false, [&] {
        // The condition on Save1 lets just one of two workstations reverse the movement; the other
        // updates no row and stops.
        if (RuleUtil::write(c, QStringLiteral("UPDATE {Transfer_Main} SET {Save1} = 0 "
                                              "WHERE {Transfer_Main_Id} = ? AND {Save1} = 1"),
                            {transfer})
            != 1)
            return false;
        // Each line as it was moved: its own stores.
        Moves moves;
        for (const QVariantList& l : linesOf(c, transfer)) {
            const QString barcode = key(l[0]);
            const double qty = num(l[1]);
            // The signs of save turned round: the quantity leaves the line's target store and
            // returns to its source store.
            moves[{l[3].toLongLong(), barcode}].qty -= qty;
            moves[{l[2].toLongLong(), barcode}].qty += qty;
        }
        // Stock may go below zero here, since the target store may have parted with some of the
        // goods: 10 moved in and 4 gone leave 6, and taking back 10 gives -4.
        applyMoves(c, moves, true);
        return true;
    });
}

} // namespace Transfers
