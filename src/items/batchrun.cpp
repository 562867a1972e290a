/*
 * Runs a caller's writes between the start and the commit of one transaction; a DbError from any
 * step skips the commit and the closing message and returns Failed.
 */
#include "batchrun.h"

#include "connection.h"
#include "dberror.h"
#include "prompter.h"

namespace BatchRun {

BatchResult inOneTransaction(Connection& c, Prompter& prompter, const QString& done, const std::function<void()>& writes)
{
    try {
        Transaction tx = c.transaction();
        writes();
        tx.commit();
    } catch (const DbError& e) {
        prompter.error(e.message());
        return BatchResult::Failed;
    }
    if (!done.isEmpty())
        prompter.info(done);
    return BatchResult::Done;
}

} // namespace BatchRun
