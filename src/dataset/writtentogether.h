#pragma once

#include "connection.h"
#include "dataset.h"
#include "dberror.h"

#include <QList>
#include <type_traits>

// Runs a write of several rows in one transaction. When the database refuses
// one, everything is undone: the datasets' pending edits are dropped and
// `restore` reads again what the database holds; then the error goes on.
// A null dataset (a family without one) is passed over.
template <class Fn, class Restore>
auto writtenTogether(Connection& db, const QList<Dataset*>& datasets, Fn fn, Restore restore)
{
    try {
        // The rows' stores join this transaction instead of each taking a
        // savepoint: a failure undoes them all anyway.
        Transaction tx = db.transaction(Connection::CommitSync::Now, Connection::Nesting::Whole);
        if constexpr (std::is_void_v<decltype(fn())>) {
            fn();
            tx.commit();
        } else {
            auto result = fn();
            tx.commit();
            return result;
        }
    } catch (const DbError&) {
        for (Dataset* ds : datasets)
            if (ds && ds->isActive())
                ds->cancel();
        restore();
        throw;
    }
}
