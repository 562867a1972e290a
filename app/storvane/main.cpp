#include "accountscommands.h"
#include "corecommands.h"
#include "countercommands.h"
#include "families.h"
#include "itemcommands.h"
#include "purchasingcommands.h"
#include "salescommands.h"
#include "startup.h"
#include "vatscreens.h"

int main(int argc, char* argv[])
{
    DocumentFamilies::registerRules();
    // The menu learns which screens this program has before it is built.
    registerCoreCommands();
    registerItemCommands();
    registerSalesCommands();
    registerCounterCommands();
    registerAccountsCommands();
    registerReportCommands();
    registerPurchasingCommands();
    return runStorvane(argc, argv);
}
