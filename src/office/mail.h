#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// One e-mail: the sender, its recipients, subject, text and at most one
// attached file.
struct MailMessage {
    QString from;
    QStringList to;
    QString subject;
    QString body;
    QString attachmentName;  // the file name the recipient sees
    QByteArray attachment;   // its bytes; no part when the name is empty
};

// One plain address, user@domain.
bool isMailAddress(const QString& address);

// The recipients typed into one box, separated by commas or semicolons.
QStringList parseAddressList(const QString& text);

// The message as it goes over the wire: multipart/mixed with the text as
// its first part, so mail programs show both the text and the attachment.
// `boundary` is chosen at random when empty.
QByteArray composeMail(const MailMessage& message, const QByteArray& boundary = {});

// An SMTP account. The connection is switched to TLS before anything else
// (STARTTLS), and the server's certificate and name are checked against the
// system's trusted certificates, or those in `caFile` when it is given.
struct SmtpAccount {
    QString host;
    int port = 587;
    QString user;
    QString password;
    QString caFile;
    int connectTimeoutSeconds = 20;
    // A server that sends nothing for this long is given up.
    int stallSeconds = 60;
};

enum class MailFailure {
    None,
    HostNotFound,
    Unreachable,
    Certificate,
    SecureConnection,
    LoginRefused,
    RecipientRefused,
    Stalled,
    Other
};

struct MailResult {
    MailFailure failure = MailFailure::None;
    QString message;  // in the user's words; empty when sent
    bool sent() const { return failure == MailFailure::None; }
};

MailResult sendSmtp(const SmtpAccount& account, const MailMessage& message);

// Opens the desktop's mail program with a new message filled in
// (xdg-email); false when no mail program could be started.
bool openDesktopMail(const QString& to, const QString& subject, const QString& body, const QString& attachmentPath);
