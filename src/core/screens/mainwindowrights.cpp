/*
 * Goes through the main-window rights table and shows or enables each control found by name,
 * according to the user's right. Two menus are set last from system switches, so an earlier table
 * row cannot overrule them.
 */
#include "screens/mainwindowrights.h"

#include "mainmenu.h"
#include "screens/mainwindow.h"

namespace Rights {

void applyToMainWindow(TForm1& window, const UserRights& rights, bool ntSystem, bool smsSystem)
{
    for (const MainWindowControl& row : mainWindowTable()) {
        QObject* c = window.control(QString::fromLatin1(row.control));
        if (!c)
            continue;
        const bool on = has(rights, row.right);
        if (row.effect != Effect::Enable)
            setShown(c, on);
        // Enabling needs both the right and MainMenu::usable for that name; a granted right alone
        // leaves the control disabled.
        if (row.effect != Effect::Show)
            setEnabled(c, on && MainMenu::usable(QString::fromLatin1(row.control)));
    }
    setShown(window.control(QStringLiteral("MenuNT")), ntSystem);
    setShown(window.control(QStringLiteral("WhatsApp1")), smsSystem);
}

} // namespace Rights
