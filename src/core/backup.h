#pragma once

// The backup screen's full backup to the configured folders, which the login
// runs when the workstation backs up and the close box runs before the
// program ends. The backup screen is not built yet; until it is, this backs
// nothing up.
namespace Backup {
void runWorkstationBackup();
}
