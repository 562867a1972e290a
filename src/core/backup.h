#pragma once

// The backup screen's backup into its configured folders, which the login
// runs when the workstation backs up and the close box runs before the
// program ends. Failures are shown through the session's prompter.
namespace Backup {
void runWorkstationBackup();
}
