#pragma once

#include <QString>

class DataModule;
class Prompter;

// The one e-mail sender of the program. A caller fills the four fields
// (recipient, subject, text, the path of one file to attach) and calls
// BtnSendEmail; the workstation row chooses the way: `EmailServerType` 0 the
// desktop's mail program, 1 the SMTP account `emailid`, `Emailpassword`,
// `EmailServer`, `EmailServerPort`. The sender tells the user itself why a
// mail did not go out; the fields then keep their values, so nothing typed
// is lost and the user can send again.
class EmailSender {
public:
    QString Emailto;
    QString Subject;
    QString Body;
    QString Attachment;

    // True when the mail was sent or the mail program opened with it.
    bool BtnSendEmail(DataModule& dm, Prompter& prompter);

    // A server whose certificate comes from an authority of its own (tests,
    // a shop's own mail server) is trusted through this file of
    // certificates instead of the system's; empty: the system's.
    static void setTrustedCertificates(const QString& pemFile);

private:
    bool BtnOutLook(Prompter& prompter);
    bool BtnEmail1(DataModule& dm, Prompter& prompter);
};

// The session's sender (the settings screen's hidden fields).
EmailSender& emailSender();
