/*
 * Carries out the settings screen's actions on two datasets of the DataModule, Company and
 * CompanyLoc. Pictures, printers and label files are set and posted in one call, while setChoice
 * only leaves its value in the edited row, to be posted later by saveEmail, storeCompany or
 * storeBoth. The database tools are passed on to DatabaseTools. The data module and prompter are
 * held by reference and must outlive the object.
 */
#include "setup.h"

#include "databasetools.h"
#include "datamodule.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QFile>

Setup::Setup(DataModule& dm, Prompter& prompter) : dm_(dm), prompter_(prompter) {}

bool Setup::sellsAtCounter(DataModule& dm)
{
    return RuleUtil::num(RuleUtil::currentValue(dm.Company, QStringLiteral("SalesScreenType"))) == 1;
}

void Setup::openFromMenu()
{
    if (!dm_.Company.isActive())
        dm_.Company.open();
}

QString Setup::column(Picture picture)
{
    switch (picture) {
    case Picture::Logo:
        return QStringLiteral("logo");
    case Picture::FrontImage:
        return QStringLiteral("frontimage");
    case Picture::InvoiceTitle:
        return QStringLiteral("SalesInvoiceTitle");
    case Picture::Stamp:
        return QStringLiteral("SignatureFile");
    }
    // Reached only by a value outside the enum; every named picture returns above.
    return {};
}

void Setup::store(Dataset& row)
{
    // Posts only a row that is being edited or inserted, so leaving the screen without a change
    // writes nothing.
    if (row.state() == DatasetState::Edit || row.state() == DatasetState::Insert)
        row.post();
}

bool Setup::loadPicture(Picture picture, const QString& file)
{
    // An empty path returns false without a message, unlike a file that cannot be opened.
    if (file.isEmpty())
        return false;
    QFile in(file);
    if (!in.open(QIODevice::ReadOnly)) {
        prompter_.error(QStringLiteral("The picture \"%1\" cannot be read: %2. Nothing was changed.")
                            .arg(file, in.errorString()));
        return false;
    }
    // The file is opened and read before edit(), so a file that cannot be opened leaves the
    // company row out of edit state.
    const QByteArray bytes = in.readAll();
    Dataset& company = dm_.Company;
    company.edit();
    company.field(column(picture)).setValue(bytes);
    company.post();
    return true;
}

void Setup::clearPicture(Picture picture)
{
    Dataset& company = dm_.Company;
    company.edit();
    company.field(column(picture)).clear();
    company.post();
}

void Setup::choosePrinter(const QString& column, const QString& printer)
{
    Dataset& loc = dm_.CompanyLoc;
    loc.edit();
    loc.field(column).setValue(printer);
    loc.post();
}

void Setup::chooseLabelFile(const QString& column, const QString& file)
{
    if (file.isEmpty())
        return;
    Dataset& loc = dm_.CompanyLoc;
    loc.edit();
    loc.field(column).setValue(file);
    loc.post();
    prompter_.info(QStringLiteral("Please restart application for take effect"));
}

void Setup::setChoice(Dataset& row, const QString& column, const QVariant& value)
{
    // A row already in Edit or Insert keeps its pending changes and simply gains this one. Nothing
    // is posted here.
    if (row.state() == DatasetState::Browse)
        row.edit();
    row.field(column).setValue(value);
}

bool Setup::resetAllRefNo(const QMap<QString, QString>& typed)
{
    return DatabaseTools::setNextNumbers(dm_.VaredizovADO, prompter_, typed);
}

void Setup::refrencessReset()
{
    DatabaseTools::continueAfterHighest(dm_.VaredizovADO);
}

bool Setup::createServerDatabase()
{
    // The server named on this tab, whichever database type is chosen: the
    // new database is made before the workstation is switched to it.
    Dataset& loc = dm_.CompanyLoc;
    const ConnectionParams server = ConnectionParams::postgres(
        loc.field(QStringLiteral("server")).asString(), loc.field(QStringLiteral("database")).asString(),
        loc.field(QStringLiteral("sqlusername")).asString(), loc.field(QStringLiteral("password")).asString());
    return DatabaseTools::createServerDatabase(server, prompter_);
}

bool Setup::repairDatabase()
{
    return DatabaseTools::repair(dm_.VaredizovADO, prompter_);
}

bool Setup::repairOffered()
{
    Dataset& loc = dm_.CompanyLoc;
    // Without an open, filled CompanyLoc row the answer is true, and the field is not read at all.
    // With one, `databasetype` 1 gives false and any other value true.
    return !(loc.isActive() && !loc.isEmpty() && loc.field(QStringLiteral("databasetype")).asInt() == 1);
}

void Setup::saveEmail()
{
    store(dm_.CompanyLoc);
}

void Setup::storeCompany()
{
    store(dm_.Company);
}

void Setup::storeBoth()
{
    // The company row goes first; if posting it throws, the workstation row is not posted in this
    // call.
    store(dm_.Company);
    store(dm_.CompanyLoc);
}

// The statement must select the key first and the name second, since exactly two columns are read
// by position. Names in braces are expanded by the connection's dialect before it runs, and the
// rows keep the order the statement gives them.
Setup::Choices Setup::choices(const QString& sql)
{
    Connection& c = dm_.VaredizovADO;
    Choices out;
    c.readRows(c.dialect().expandNames(sql), {}, 2,
               [&out](std::vector<QVariant>& row) { out.push_back({row[0].toLongLong(), row[1].toString()}); });
    return out;
}

Setup::Choices Setup::stores()
{
    return choices(QStringLiteral("SELECT {Brachid}, {name} FROM {Branch} ORDER BY {name}"));
}

Setup::Choices Setup::cashAccounts()
{
    return choices(QStringLiteral("SELECT {ID}, {accountname} FROM {Cash_Accounts} ORDER BY {accountname}"));
}
