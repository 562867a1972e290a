#include "login.h"

#include "connections.h"
#include "datamodule.h"
#include "loginbackup.h"
#include "maintenance.h"
#include "opendocuments.h"
#include "passwords.h"
#include "postingaccounts.h"
#include "prompter.h"
#include "ruleutil.h"
#include "rights.h"
#include "session.h"
#include "startfiles.h"

#include <QSqlQuery>

namespace Login {

namespace {

// The user list shows every user.
void reopenUsers(Dataset& users)
{
    users.close();
    users.setFilter(QString());
    users.setFiltered(true);
    users.open();
}

void createAdmin(Dataset& users)
{
    const QStringList granted = Rights::adminRights();
    users.insert();
    users.field(QStringLiteral("User_Name")).setValue(QStringLiteral("Admin"));
    for (const auto& f : users.fields())
        if (f->kind() == FieldKind::Data && f->type() == FieldType::Bool)
            f->setValue(granted.contains(f->name(), Qt::CaseInsensitive));
    users.post();
}

// Plain text from an older database is replaced by its hash once it has
// been typed correctly.
void storeHashed(Dataset& users, const QString& password)
{
    users.edit();
    users.field(QStringLiteral("Password")).setValue(Passwords::hash(password));
    users.post();
}

} // namespace

void applyRights(DataModule& dm, Window& window, const Rights::UserRights& rights)
{
    window.applyRights(rights, RuleUtil::currentValue(dm.Company, QStringLiteral("NTSystem")).toBool(),
                       RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("smssystem")).toBool());
}

QString noPasswordQuestion(const QString& userName)
{
    return QStringLiteral("%1 has no password: anyone at this workstation can log in as %1.\n\n"
                          "Choose a password now? It can also be set later under File \u203A Password.")
        .arg(userName);
}

QString userNameLabel(const QString& userName, int workstation)
{
    return userName + QLatin1Char(' ') + QString::number(workstation);
}

bool open(DataModule& dm, const QString& folder, Prompter& prompter, const DatabaseCreation::UpgradeProgress& progress)
{
    if (!StartFiles::checkWorkstation(folder, prompter))
        return false;
    Connections::openWorkstation(dm, folder);
    if (!Connections::openBusiness(dm, folder, prompter, progress))
        return false;
    reopenUsers(dm.Users);
    dm.Company.open();
    if (dm.Users.isEmpty()) {
        createAdmin(dm.Users);
        reopenUsers(dm.Users);
    }
    return true;
}

bool reconnect(DataModule& dm, const QString& folder, Prompter& prompter)
{
    if (dm.VaredizovADO.isOpen())
        return true;
    try {
        dm.VaredizovADO.open(Connections::businessParams(dm.CompanyLoc, folder));
    } catch (const DbError&) {
        prompter.info(QStringLiteral("Server is not reachable"));
        return false;
    }
    return true;
}

Result login(DataModule& dm, Window& window, const QString& folder, const QString& password,
             Prompter& prompter, const Steps& steps)
{
    Dataset& users = dm.Users;
    if (!users.isActive() || users.isEmpty())
        return Result::NoUser;
    if (!Passwords::matches(password, users.field(QStringLiteral("Password")).asString())) {
        prompter.info(QStringLiteral("Invalid password"));
        return Result::InvalidPassword;
    }
    if (!Passwords::isHash(users.field(QStringLiteral("Password")).asString()))
        storeHashed(users, password);

    auto progress = [&steps](int p) {
        if (steps.progress)
            steps.progress(p);
    };
    const qint64 userId = users.field(QStringLiteral("User_Id")).asInteger();
    const QString userName = users.field(QStringLiteral("User_Name")).asString();
    const Rights::UserRights rights = Rights::fromCurrentRow(users);
    Dataset& workstation = dm.CompanyLoc;

    progress(5);
    if (workstation.field(QStringLiteral("Backupdatabase")).asBool())
        LoginBackup::copyAtLogin(dm.VaredizovADO, folder);

    dm.Company.open();
    Rights::setLoginRights(rights);
    applyRights(dm, window, rights);
    window.showFullMenu(true);

    // The cash and bank accounts' totals rebuilt from the ledger, before the
    // lists open, so that the cash accounts are read once, with them. A
    // failure has rolled its work back and does not stop the login.
    try {
        Maintenance::updateCashAccountTotals(dm);
    } catch (const DbError& e) {
        Session::prompter().error(e.message());
    }

    dm.openAtLogin(progress);

    const QString label = userNameLabel(userName, workstation.field(QStringLiteral("POSName")).asInt());
    window.showUser(label, userId);
    Session::setUser(userId, label);
    window.startTimers();
    progress(90);
    if (steps.progressDone)
        steps.progressDone();

    ensureCounterCash(dm);

    if (workstation.field(QStringLiteral("Backupdatabase")).asBool() && steps.fullBackup)
        steps.fullBackup();

    // The user list stands on its first user, as it does after a reopen;
    // read at the dialog, with every user, it is not read again.
    if (users.isActive() && users.state() == DatasetState::Browse && users.filtered() && users.filter().isEmpty())
        users.first();
    else
        reopenUsers(users);

    window.setCaption(dm.Company.field(QStringLiteral("Compnayname")).asString());
    window.keepWatchdogRunning();

    if (workstation.field(QStringLiteral("PDC")).asBool()) {
        const QString open = QStringLiteral("PaymentType = 1 AND PDCClear=0");
        for (Dataset* vouchers : {&dm.CashissuMain, &dm.CashReciveMain}) {
            vouchers->open();
            vouchers->setFilter(open);
            vouchers->setFiltered(true);
        }
        if (steps.showPostDatedCheques)
            steps.showPostDatedCheques();
    }
    // After a re-login the open screens stand on the documents they showed.
    OpenDocuments::restore(prompter);
    if (password.isEmpty() && prompter.confirm(noPasswordQuestion(userName)) && steps.choosePassword)
        steps.choosePassword();
    return Result::LoggedIn;
}

bool ensureCounterCash(DataModule& dm)
{
    Connection& c = dm.VaredizovADO;
    dm.AccountsList.open();
    dm.Cashaccounts.open();
    const bool hasCash = c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(c.quote(QStringLiteral("Cash_Accounts"))))
                             .toLongLong()
        > 0;
    if (hasCash)
        return false;

    Dataset& cash = dm.Cashaccounts;
    Dataset& setup = dm.AccountsSetup;
    setup.open();
    setup.first();
    const qint64 cashMain = setup.isEmpty() ? 0 : setup.field(QStringLiteral("CashMainACc")).asInteger();

    // The three rows stand or fall together: a half-made account would stop
    // the next login from making it again.
    try {
        Transaction tx = c.transaction();
        // Filed under the cash main account the set-up names, even one that
        // does not exist (yet): side and type then stay empty.
        const qint64 accountNo = PostingAccounts::open(c, cashMain, QStringLiteral("Cash"), 3);

        cash.insert();
        cash.field(QStringLiteral("accountname")).setValue(QStringLiteral("Cash"));
        cash.field(QStringLiteral("accno")).setValue(accountNo);
        cash.post();

        if (setup.isEmpty())
            setup.insert();
        else
            setup.edit();
        setup.field(QStringLiteral("CounterCash")).setValue(accountNo);
        setup.post();
        tx.commit();
    } catch (...) {
        for (Dataset* ds : {&cash, &setup}) {
            if (ds->state() == DatasetState::Edit || ds->state() == DatasetState::Insert)
                ds->cancel();
            ds->refresh();
        }
        throw;
    }
    // The posting-account cursors show the new account.
    for (Dataset* ds : {&dm.SubAccounts1, &dm.Main_Account1}) {
        ds->close();
        ds->open();
    }
    return true;
}

} // namespace Login
