/*
 * Delegates to one registration function per subsystem, the document rules ahead of the commands;
 * a new subsystem joins the menu by adding its call here.
 */
#include "storvanescreens.h"

#include "accountscommands.h"
#include "corecommands.h"
#include "countercommands.h"
#include "families.h"
#include "itemcommands.h"
#include "purchasingcommands.h"
#include "salescommands.h"
#include "vatscreens.h"

void registerStorvaneScreens()
{
    DocumentFamilies::registerRules();
    registerCoreCommands();
    registerItemCommands();
    registerSalesCommands();
    registerCounterCommands();
    registerAccountsCommands();
    registerReportCommands();
    registerPurchasingCommands();
}
