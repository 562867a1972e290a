/*
 * Fills the main menu's command table, pairing each command name with a lambda. Three commands run
 * a maintenance routine through the main window's runRoutine; the others open a screen through
 * showFromMainMenu. Registering runs none of them, since the screen accessors are called inside
 * the lambdas.
 */
#include "corecommands.h"

#include "maintenance.h"
#include "mainmenu.h"
#include "prompter.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "session.h"

#include "screens/backupsetupscreen.h"
#include "screens/currencyfile.h"
#include "screens/finencialyearscreen.h"
#include "screens/settingsscreens.h"
#include "screens/setupscreen.h"
#include "screens/smssendscreen.h"
#include "datamodule.h"
#include "screens/usersscreens.h"

void registerCoreCommands()
{
    MainMenu::registerCommand(QStringLiteral("UpdateSupCustTotal1"), [] {
        // Answering no leaves the balances untouched; the two routines registered next start
        // without a question here.
        if (Session::prompter().confirm(QStringLiteral("Are you sure to Update Total")))
            form1().runRoutine(Maintenance::updatePartyBalances, true);
    });
    MainMenu::registerCommand(QStringLiteral("UpdateSalesInvoicesBalances1"),
                              [] { form1().runRoutine(Maintenance::reallocateCreditInvoicePayments); });
    MainMenu::registerCommand(QStringLiteral("UpdateStockandStoresw1"),
                              [] { form1().runRoutine(Maintenance::rebuildStockAndStores); });
    MainMenu::registerCommand(QStringLiteral("CurrencyFile1"), [] { currencyFile().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("setup11"), [] { setupScreen().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("SendWhatsApp1"), [] { smsSend().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("Users1"), [] { users().showFromMainMenu(); });
    // The login dialog looks this command up by the same spelling to open the password change
    // after login; if the names differed, it would find nothing and skip that silently.
    MainMenu::registerCommand(QStringLiteral("Passwrod1"), [] { passchange().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("About1"), [] { about().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("backup"), [] { backupsetup().showFromMainMenu(); });
    MainMenu::registerCommand(QStringLiteral("FinencialYear1"), [] { finencialyear().showFromMainMenu(); });
}
