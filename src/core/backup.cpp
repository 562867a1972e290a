/*
 * Backs up the session's business database into its configured folders if it is open, and shows a
 * database error instead of passing it on.
 */
#include "backup.h"

#include "databasebackup.h"
#include "datamodule.h"
#include "prompter.h"
#include "session.h"

namespace Backup {

void runWorkstationBackup()
{
    Connection& business = sdata().VaredizovADO;
    if (!business.isOpen())
        return;
    try {
        DatabaseBackup::backupToDestinations(business, Session::prompter());
    } catch (const DbError& e) {
        Session::prompter().error(e.message());
    }
}

} // namespace Backup
