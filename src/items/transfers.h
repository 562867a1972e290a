#pragma once

#include <QtGlobal>

class Connection;
class Prompter;

// Transfers of item quantities between stores: header `Transfer_Main`,
// lines `Transfer_Details`. Only the per-store rows `Branch_stock` move; the
// item master is not touched. Save and reversal each run in one transaction
// with their checks inside it, and flip `Save1` by a conditional update, so
// a transfer saved from two workstations at once moves once.
namespace Transfers {

enum class Result {
    Stopped,    // nothing to do (saved already, open already): no message
    Refused,    // a check failed and its message was shown; nothing moved
    Cancelled,  // the user did not confirm
    Done,
    Failed      // the database refused a statement: every write undone, error shown
};

// Whether the transfer is saved, as stored now.
bool saved(Connection& c, qint64 transfer);

// "Save": the source store's rows lose each line's quantity and the target
// store's rows gain it (created when missing). The sum of an item's lines
// must be held by the source store, a store without a row holding nothing,
// unless the user may sell beyond stock (`mayExceedStock`); then a missing
// source row is created below zero.
Result save(Connection& c, qint64 transfer, bool mayExceedStock, Prompter& prompter);

// "Edit": the movement of a saved transfer reversed and the transfer opened
// again. Rows are neither created nor deleted.
Result reopen(Connection& c, qint64 transfer, Prompter& prompter);

} // namespace Transfers
