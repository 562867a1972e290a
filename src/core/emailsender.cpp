/*
 * Sends one mail from the sender's fields, through the desktop mail program or over SMTP. The
 * recipients are checked first, then the workstation row picks the way, and each way reports its
 * own failures to the user. SMTP settings are read from that row for every mail, so a change in
 * the dataset applies to the next one.
 */
#include "emailsender.h"

#include "datamodule.h"
#include "mail.h"
#include "prompter.h"

#include <QFile>
#include <QFileInfo>

namespace {

// Shared by the whole program and read when an account is built, so it must be set before the mail
// it should apply to.
QString trustedCertificates;

QString setting(Dataset& loc, const char* column)
{
    return loc.field(QString::fromLatin1(column)).asString().trimmed();
}

} // namespace

void EmailSender::setTrustedCertificates(const QString& pemFile)
{
    trustedCertificates = pemFile;
}

EmailSender& emailSender()
{
    // Made on the first call and the same object afterwards, so the fields one caller sets are
    // what the next caller finds.
    static EmailSender sender;
    return sender;
}

bool EmailSender::BtnSendEmail(DataModule& dm, Prompter& prompter)
{
    // Without a recipient the mail would go nowhere, or to whoever the last
    // caller left in the field.
    const QStringList to = parseAddressList(Emailto);
    if (to.isEmpty()) {
        prompter.info(QStringLiteral("There is no e-mail address to send to, so nothing was sent. Enter the "
                                     "customer's e-mail address in the customer's data and send again."));
        return false;
    }
    for (const QString& address : to)
        if (!isMailAddress(address)) {
            prompter.info(QStringLiteral("\"%1\" is not an e-mail address, so nothing was sent. Correct the e-mail "
                                         "address and send again.")
                              .arg(address));
            return false;
        }

    Dataset& loc = dm.CompanyLoc;
    // A closed or empty dataset gives -1, which matches no case and ends in the same message as an
    // unknown type.
    const int type = loc.isActive() && !loc.isEmpty() ? loc.field(QStringLiteral("EmailServerType")).asInt() : -1;
    switch (type) {
    case 0:
        return BtnOutLook(prompter);
    case 1:
        return BtnEmail1(dm, prompter);
    default:
        prompter.info(QStringLiteral("No way of sending e-mail is chosen for this workstation, so nothing was sent. "
                                     "Choose one on the Email tab of Setup."));
        return false;
    }
}

bool EmailSender::BtnOutLook(Prompter& prompter)
{
    if (!openDesktopMail(Emailto.trimmed(), Subject, Body, Attachment)) {
        prompter.info(QStringLiteral("The mail program of this computer could not be opened, so nothing was sent. "
                                     "Install one, or choose \"Other (gmail, yahoo, hotmail, live and own website "
                                     "email)\" on the Email tab of Setup to send through a mail server."));
        return false;
    }
    // Reached only once the mail program has opened; the early return above keeps the fields for
    // another try.
    Emailto.clear();
    Subject.clear();
    Body.clear();
    Attachment.clear();
    return true;
}

bool EmailSender::BtnEmail1(DataModule& dm, Prompter& prompter)
{
    Dataset& loc = dm.CompanyLoc;
    SmtpAccount account;
    account.host = setting(loc, "EmailServer");
    account.user = setting(loc, "emailid");
    // Read without setting(), which would trim it: a space at either end can be part of a
    // password.
    account.password = loc.field(QStringLiteral("Emailpassword")).asString();
    account.caFile = trustedCertificates;
    bool portOk = false;
    const QString portText = setting(loc, "EmailServerPort");
    account.port = portText.toInt(&portOk);
    if (account.host.isEmpty()) {
        prompter.info(QStringLiteral("No mail server is set for this workstation, so nothing was sent. Enter the "
                                     "\"Email Server\" on the Email tab of Setup."));
        return false;
    }
    // The conversion flag catches text such as "" or "58x", the range catches numbers such as 0 or
    // 70000. The message quotes the text as entered, since the converted number would be 0 for
    // unreadable text.
    if (!portOk || account.port <= 0 || account.port > 65535) {
        prompter.info(QStringLiteral("The \"Port\" on the Email tab of Setup, \"%1\", is not a port number, so "
                                     "nothing was sent. Enter the mail server's port (usually 587).")
                          .arg(portText));
        return false;
    }

    MailMessage message;
    message.from = account.user;
    // Only split here; the addresses were checked in BtnSendEmail, so this method relies on being
    // reached through it.
    message.to = parseAddressList(Emailto);
    message.subject = Subject;
    message.body = Body;
    if (!Attachment.isEmpty()) {
        QFile file(Attachment);
        // Opened before the server is contacted, so an unreadable file stops the mail instead of
        // letting it go out without its attachment.
        if (!file.open(QIODevice::ReadOnly)) {
            prompter.info(QStringLiteral("The file to attach, \"%1\", cannot be read, so nothing was sent.")
                              .arg(Attachment));
            return false;
        }
        // The whole file is held in memory, and the recipient sees only its name: "/tmp/bill
        // 12.pdf" goes out as "bill 12.pdf".
        message.attachment = file.readAll();
        message.attachmentName = QFileInfo(Attachment).fileName();
    }
    const MailResult result = sendSmtp(account, message);
    if (!result.sent()) {
        prompter.error(result.message);
        return false;
    }
    return true;
}
