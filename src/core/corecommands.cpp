/*
 * Ties menu entry names to what they do: three click a button of the main window and one shows the
 * currency screen. The button is looked up by name when the entry is chosen, not when it is
 * registered.
 */
#include "corecommands.h"

#include "mainmenu.h"
#include "prompter.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "session.h"

#include <QAbstractButton>
#include "screens/currencyfile.h"
#include "screens/settingsscreens.h"

namespace {

// Menu entries that press one of the main window's hidden buttons.
void press(const char* button)
{
    // The cast gives null when the name matches no button, and the entry then does nothing.
    if (auto* b = qobject_cast<QAbstractButton*>(form1().control(QString::fromLatin1(button))))
        b->click();
}

} // namespace

void registerCoreCommands()
{
    MainMenu::registerCommand(QStringLiteral("UpdateSupCustTotal1"), [] {
        if (Session::prompter().confirm(QStringLiteral("Are you sure to Update Total")))
            press("AccUpdate");
    });
    MainMenu::registerCommand(QStringLiteral("UpdateSalesInvoicesBalances1"), [] { press("BtnUpdateSalesBalances"); });
    MainMenu::registerCommand(QStringLiteral("UpdateStockandStoresw1"), [] { press("BtnStockStoresUpdate"); });
    MainMenu::registerCommand(QStringLiteral("CurrencyFile1"), [] { currencyFile().show(); });
}
