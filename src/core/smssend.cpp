/*
 * Queues WhatsApp messages and files for customers, either for the list's current row or for each
 * row it shows. The constructor sets up a read-only, filtered cursor on AccountsList; open()
 * brings balances up to date and loads it, and the searches narrow it. The "ToAll" methods confirm
 * first and then pass a callback to forEachListed, which moves the cursor, while the "ToSelected"
 * methods read the row where the cursor stands. Both hand the result to WhatsAppOutbox, so the
 * closing messages to the user report queueing, not delivery.
 */
#include "smssend.h"

#include "connection.h"
#include "datamodule.h"
#include "format.h"
#include "maintenance.h"
#include "prompter.h"
#include "whatsappoutbox.h"

namespace {

// Every filter set in this class begins with this condition, which keeps other account types out
// of the list whatever is searched.
const QString Customers = QStringLiteral("AccTpey = 2");
const QChar CR(13);

// Makes a "contains" pattern for the filter. Quotes inside are doubled so they do not end the
// literal: O'Neil becomes '*O''Neil*'.
QString quotedPattern(const QString& text)
{
    QString inner = text;
    inner.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QStringLiteral("'*") + inner + QStringLiteral("*'");
}

} // namespace

// The cursor has a name of its own, apart from its table's, and belongs to this object, so its
// filter and position are separate from those of the data module's datasets. It stays closed until
// open() or a send to all needs it.
SmsSend::SmsSend(DataModule& dm, Prompter& prompter)
    : dm_(dm), prompter_(prompter), list_(&dm.VaredizovADO, QStringLiteral("SMSAccountsList"))
{
    list_.setTableName(QStringLiteral("AccountsList"));
    list_.setOrder(QStringLiteral("AccNo"));
    list_.setReadOnly(true);
    list_.setFilter(Customers);
    list_.setFiltered(true);
}

void SmsSend::open()
{
    // Must come before the list is read, so that the rows loaded below carry the updated balances.
    Maintenance::updatePartyBalances(dm_);
    // Drops a search left from an earlier use, so the list starts with all customers.
    list_.setFilter(Customers);
    list_.setFiltered(true);
    if (list_.isActive())
        list_.refresh();
    else
        list_.open();
}

// Each search replaces the whole filter, so a name and a phone search do not combine. Typing ali
// gives: AccTpey = 2 and AccountName like '*ali*'; an empty text shows all customers again.
void SmsSend::searchName(const QString& text)
{
    list_.setFilter(text.isEmpty() ? Customers
                                   : Customers + QStringLiteral(" and AccountName  like ") + quotedPattern(text));
}

void SmsSend::searchPhone(const QString& text)
{
    list_.setFilter(text.isEmpty() ? Customers : Customers + QStringLiteral(" and Phone  like ") + quotedPattern(text));
}

QString SmsSend::companyName()
{
    Dataset& company = dm_.Company;
    // Opens the company dataset if nobody has yet; a table without a row gives an empty name.
    if (!company.isActive())
        company.open();
    return company.isEmpty() ? QString() : company.field(QStringLiteral("Compnayname")).asString();
}

QString SmsSend::balanceText()
{
    return formatMoney(list_.field(QStringLiteral("netbalance")).asDouble());
}

// Calls `row` once for each row the current filter lets through, with the cursor on it, which is
// why the callback takes no argument and reads list_ directly. An active search therefore narrows
// a send to all. There is one commit, after the last row, and an exception from a callback ends
// the loop and is passed on to the caller.
void SmsSend::forEachListed(const std::function<void()>& row)
{
    if (!list_.isActive())
        list_.open();
    Transaction t(dm_.CompanyADO);
    // Bound controls would otherwise follow the cursor through every row. Both the catch block and
    // the normal end have to switch them on again.
    list_.disableControls();
    const QVariant at = list_.currentKey();
    try {
        for (list_.first(); !list_.eof(); list_.next())
            row();
        t.commit();
    } catch (...) {
        list_.enableControls();
        // Rows the rollback took back must not stay in the outbox's cursor.
        if (dm_.WhatsApp.isActive())
            dm_.WhatsApp.refresh();
        throw;
    }
    // The loop leaves the cursor at the end, so the row the user stood on is looked up again by
    // its key. The key is null when there was no current row, and then there is nothing to return
    // to.
    if (!at.isNull())
        list_.locate(QStringLiteral("Id"), at);
    list_.enableControls();
}

void SmsSend::announceToAll(const QString& memo)
{
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Send SMS to All Cusotmers ")))
        return;
    // Fetched once before the loop, as it is the same for every message.
    const QString company = companyName();
    forEachListed([&] {
        const QString number = list_.field(QStringLiteral("WhatsAppNo")).asString();
        // Returning from the lambda skips just this customer; the loop goes on, and no message
        // tells of the one left out.
        if (number.trimmed().isEmpty())
            return;
        // For Ali the lines are "Dear! Ali", the memo, " Thanks " and the company name after a
        // blank, separated by carriage returns.
        const QString text = QStringLiteral("Dear! ") + list_.field(QStringLiteral("AccountName")).asString() + CR
                             + memo + QStringLiteral(" ") + CR + QStringLiteral(" Thanks ") + CR + QStringLiteral(" ")
                             + company;
        WhatsAppOutbox::queueText(dm_, number, text, 1);
    });
    // Back to every customer; never to suppliers.
    list_.setFilter(Customers);
    prompter_.info(QStringLiteral("Finish SMS Sending"));
}

void SmsSend::announceToSelected(const QString& memo)
{
    // A closed or empty list has no current row to read a field from.
    if (!list_.isActive() || list_.isEmpty())
        return;
    const QString number = list_.field(QStringLiteral("WhatsAppNo")).asString();
    // Trimming serves the test only, so a number of blanks counts as missing; any other is queued
    // as stored.
    if (number.trimmed().isEmpty()) {
        prompter_.info(QStringLiteral("WhtatApp Number not define then customer data"));
        return;
    }
    const QString text = QStringLiteral("Dear! ") + list_.field(QStringLiteral("AccountName")).asString()
                         + QStringLiteral(" ") + CR + memo + CR + QStringLiteral(" Thanks") + CR + QStringLiteral(" ")
                         + companyName();
    WhatsAppOutbox::queueText(dm_, number, text, 1);
}

void SmsSend::balanceToAll()
{
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Send Balances SMS to All Cusotmers ")))
        return;
    const QString company = companyName();
    forEachListed([&] {
        const QString number = list_.field(QStringLiteral("WhatsAppNo")).asString();
        // Only a balance of exactly 0 is left out: a customer at -50 gets a message just like one
        // at 50.
        if (number.trimmed().isEmpty() || list_.field(QStringLiteral("netbalance")).asDouble() == 0)
            return;
        // balanceText() reads the list's current row, so it has to be called here, while the
        // cursor stands on this customer.
        const QString text = QStringLiteral("Dear! ") + list_.field(QStringLiteral("AccountName")).asString() + CR
                             + QStringLiteral(" Current Balance is ") + balanceText() + CR + QStringLiteral(" Thanks")
                             + CR + QStringLiteral(" ") + company;
        WhatsAppOutbox::queueText(dm_, number, text, 1);
    });
    prompter_.info(QStringLiteral("Finish SMS Sending"));
}

void SmsSend::balanceToSelected()
{
    if (!list_.isActive() || list_.isEmpty())
        return;
    // The question comes before the number is checked, so a customer without one is reported only
    // after the user has agreed.
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Send Balances SMS  ")))
        return;
    const QString number = list_.field(QStringLiteral("WhatsAppNo")).asString();
    if (number.trimmed().isEmpty()) {
        prompter_.info(QStringLiteral("WhtatApp Number not define then customer data"));
        return;
    }
    const QString text = QStringLiteral("Dear! ") + list_.field(QStringLiteral("AccountName")).asString() + CR
                         + QStringLiteral(" Current Balance is ") + balanceText() + CR + QStringLiteral(" Thanks") + CR
                         + QStringLiteral(" ") + companyName();
    WhatsAppOutbox::queueText(dm_, number, text, 1);
    prompter_.info(QStringLiteral("SMS has beend Send"));
}

void SmsSend::fileToAll(const QString& file)
{
    // Tested before the question and the loop, so nobody is asked to confirm sending without a
    // file.
    if (file.isEmpty()) {
        prompter_.info(QStringLiteral("Please select file to be send"));
        return;
    }
    if (!prompter_.confirm(QStringLiteral("Are you Sure to send file to all Cusotmers ")))
        return;
    forEachListed([&] {
        const QString number = list_.field(QStringLiteral("WhatsAppNo")).asString();
        if (number.trimmed().isEmpty() || list_.field(QStringLiteral("netbalance")).asDouble() == 0)
            return;
        WhatsAppOutbox::queueFile(dm_, number, file, 0);
    });
    prompter_.info(QStringLiteral("Finish File  Sending"));
}

void SmsSend::fileToSelected(const QString& file)
{
    if (file.isEmpty()) {
        prompter_.info(QStringLiteral("Please select file to be send"));
        return;
    }
    if (!list_.isActive() || list_.isEmpty())
        return;
    const QString number = list_.field(QStringLiteral("WhatsAppNo")).asString();
    if (number.trimmed().isEmpty()) {
        prompter_.info(QStringLiteral("WhatsApp Number not define in Customer Data"));
        return;
    }
    // Asked last, once the file, the row and the number are all known to be there.
    if (!prompter_.confirm(QStringLiteral("Are you Sure to send file to Selected Cusotmer ")))
        return;
    WhatsAppOutbox::queueFile(dm_, number, file, 0);
    prompter_.info(QStringLiteral("Finish File Sending"));
}

// Uses neither the list nor its cursor, so it works while the list is closed and for numbers that
// belong to no customer. A missing file or blank number ends it silently, and no confirmation is
// asked.
void SmsSend::fileToNumber(const QString& file, const QString& number)
{
    if (file.isEmpty() || number.trimmed().isEmpty())
        return;
    WhatsAppOutbox::queueFile(dm_, number, file, 0);
    prompter_.info(QStringLiteral("Finish File Sending"));
}
