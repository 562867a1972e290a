#include "backup.h"

namespace Backup {

void runWorkstationBackup() {}

} // namespace Backup
