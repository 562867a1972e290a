/*
 * Tests how an e-mail is composed, sent through an SMTP server, handed to the desktop mail
 * program, or refused with a message. For the server tests, openssl makes the certificates, a
 * Python process plays the mail server, and what it received is read back from files in its
 * folder. The sending tests store an account in the company record, fill the shared sender, call
 * its send method and then look at the scripted prompter. The sender and its trusted certificates
 * outlive a single test, so both are set back before each one.
 */
#include "corefixture.h"
#include "emailsender.h"
#include "mail.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

// An absolute path, so the PATH variable does not decide which interpreter runs.
QString systemPython()
{
    return QStringLiteral("/usr/bin/python3");
}

// Runs a program to its end in the given folder. A program that cannot start, runs longer than 60
// seconds or exits with another code than 0 gives false, and its error output goes to the test
// log, since the caller sees no more than the false.
bool run(const QString& program, const QStringList& args, const QString& dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(60000) || p.exitCode() != 0) {
        qWarning() << program << args << p.readAllStandardError();
        return false;
    }
    return true;
}

// Certificates made afresh in a temporary folder: a test authority, a
// server certificate it signed for 127.0.0.1, one it signed for another
// name, and a self-signed one.
struct Certificates {
    // The files vanish with this object, so it must outlive the server and the sends that read
    // them. The tests declare it before the MailServer, which is therefore destroyed first.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    // Creates the files in order of need: the authority comes first, because signing the two
    // server certificates reads ca.pem and ca.key. The chain stops at the first step that fails.
    bool make()
    {
        const QString ec = QStringLiteral("ec");
        // The -nodes option leaves the private keys unencrypted, so neither openssl nor the mail
        // server has to ask for a passphrase.
        const QStringList key{QStringLiteral("-newkey"), ec, QStringLiteral("-pkeyopt"),
                              QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes")};
        const QString d = dir.path();
        auto req = [&](const QStringList& more) {
            return run(QStringLiteral("openssl"), QStringList{QStringLiteral("req")} + key + more, d);
        };
        // Makes a key and a signing request, then has the authority sign it. For "server" this
        // leaves server.ext, server.key, server.csr and server.pem. The openssl arguments are bare
        // names because the command runs inside the folder; QFile needs the full path.
        auto signedFor = [&](const QString& name, const QString& altNames) {
            QFile ext(path(name + QStringLiteral(".ext")));
            if (!ext.open(QIODevice::WriteOnly))
                return false;
            // The alternative name is what a client compares with the host it called. It goes in
            // an extension file because openssl x509 -req does not by default take extensions over
            // from the request.
            ext.write("subjectAltName=" + altNames.toLatin1() + "\n");
            // Closed here so that the text is on disk before openssl reads it.
            ext.close();
            return req({QStringLiteral("-keyout"), name + QStringLiteral(".key"), QStringLiteral("-out"),
                        name + QStringLiteral(".csr"), QStringLiteral("-subj"), QStringLiteral("/CN=") + name})
                   && run(QStringLiteral("openssl"),
                          {QStringLiteral("x509"), QStringLiteral("-req"), QStringLiteral("-in"),
                           name + QStringLiteral(".csr"), QStringLiteral("-CA"), QStringLiteral("ca.pem"),
                           QStringLiteral("-CAkey"), QStringLiteral("ca.key"), QStringLiteral("-CAcreateserial"),
                           QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-extfile"),
                           name + QStringLiteral(".ext"), QStringLiteral("-out"), name + QStringLiteral(".pem")},
                          d);
        };
        return dir.isValid()
               && req({QStringLiteral("-x509"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"),
                       QStringLiteral("ca.key"), QStringLiteral("-out"), QStringLiteral("ca.pem"), QStringLiteral("-subj"),
                       QStringLiteral("/CN=Storvane Test Authority")})
               && signedFor(QStringLiteral("server"), QStringLiteral("IP:127.0.0.1"))
               && signedFor(QStringLiteral("othername"), QStringLiteral("DNS:mail.example.test"))
               && req({QStringLiteral("-x509"), QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-keyout"),
                       QStringLiteral("self.key"), QStringLiteral("-out"), QStringLiteral("self.pem"),
                       QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-addext"),
                       QStringLiteral("subjectAltName=IP:127.0.0.1")});
    }
};

// The test mail server (smtpserver.py) with one certificate, on a loopback
// port of its own.
class MailServer {
public:
    // The same two constants go to the server process and into the sender's account, so a login
    // matches unless a test puts in another password.
    static constexpr const char* User = "shop@example.test";
    static constexpr const char* Password = "s3cret pass";

    // Starts the server and blocks until it writes its port as the first line of output. A process
    // that cannot start, stays silent for 30 seconds or writes something that is not a positive
    // number gives false.
    bool start(const Certificates& certs, const QString& name)
    {
        process_.setProgram(systemPython());
        process_.setArguments({QStringLiteral(STORVANE_SMTP_SERVER), certs.path(name + QStringLiteral(".pem")),
                               certs.path(name + QStringLiteral(".key")), out_.path(), QString::fromLatin1(User),
                               QString::fromLatin1(Password)});
        process_.start();
        if (!process_.waitForReadyRead(30000)) {
            qWarning() << process_.readAllStandardError();
            return false;
        }
        port_ = process_.readLine().trimmed().toInt();
        return port_ > 0;
    }
    // Closing its input is the signal to stop; a process still running after 10 seconds is killed
    // and waited for. This happens before the members are destroyed, so the output folder still
    // exists while the server ends. For a server that was not started, as in the closed port case,
    // the waits return at once.
    ~MailServer()
    {
        process_.closeWriteChannel();
        if (!process_.waitForFinished(10000)) {
            process_.kill();
            process_.waitForFinished();
        }
    }
    int port() const { return port_; }
    // One line of the file stands for one login attempt, refused ones included. No file means that
    // no login was tried.
    int logins() const
    {
        QFile f(out_.filePath(QStringLiteral("logins")));
        return f.open(QIODevice::ReadOnly) ? int(f.readAll().count('\n')) : 0;
    }
    // Reads mail1.json, mail2.json and so on, and stops at the first number without a file, so the
    // list is in the order of the numbers.
    QList<QJsonObject> mails() const
    {
        QList<QJsonObject> out;
        for (int n = 1;; ++n) {
            QFile f(out_.filePath(QStringLiteral("mail%1.json").arg(n)));
            if (!f.open(QIODevice::ReadOnly))
                return out;
            out << QJsonDocument::fromJson(f.readAll()).object();
        }
    }

private:
    QProcess process_;
    QTemporaryDir out_;
    int port_ = 0;
};

// A closed loopback port: one that was free a moment ago.
int closedPort()
{
    QProcess p;
    // Binding to port 0 lets the system choose a free port. The socket never listens and is
    // released when the interpreter exits, so waiting for the end below is what makes the port
    // closed.
    p.start(systemPython(), {QStringLiteral("-c"),
                             QStringLiteral("import socket; s=socket.socket(); s.bind(('127.0.0.1',0)); "
                                            "print(s.getsockname()[1])")});
    p.waitForFinished();
    return p.readAllStandardOutput().trimmed().toInt();
}

// A missing file gives the same empty result as an empty one. Compared with the test attachment,
// which has content, it shows up as a difference.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

class TestEmailSender : public QObject {
    Q_OBJECT
public:
    explicit TestEmailSender(QString backend) : backend_(std::move(backend)) {}

private slots:
    void init();
    void cleanup();
    void messageCarriesTextAndOneAttachment();
    void headersStayOnOneLine();
    void smtpRoundTrip();
    void smtpFailures_data();
    void smtpFailures();
    void refusedBeforeConnecting_data();
    void refusedBeforeConnecting();
    void desktopMailProgram();
    void noWayOfSending();

private:
    void setAccount(const QVariantMap& values);
    void fillFields(EmailSender& s, const QString& to);

    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    // Lives as long as the test object, so init writes the same attachment file again for each
    // test.
    QTemporaryDir files_;
    QString pdf_;
};

void TestEmailSender::init()
{
    f_ = std::make_unique<CoreFixture>(backend_);
    pdf_ = files_.filePath(QStringLiteral("Sales Invoice # 7.pdf"));
    QFile out(pdf_);
    QVERIFY(out.open(QIODevice::WriteOnly));
    QByteArray bytes("%PDF-1.4\n");
    // As 7 and 256 have no common factor, 256 steps in a row give each byte value once: 0, 7, 14
    // and so on, with i = 37 giving 259 % 256 = 3. The attachment therefore holds zero bytes,
    // carriage returns and line feeds, which a careless transfer would alter.
    for (int i = 0; i < 5000; ++i)
        bytes.append(char(i * 7 % 256));
    bytes.append("\r\n.\r\n..\n.end");  // a lone dot must not end the upload
    out.write(bytes);
    emailSender() = EmailSender();
    EmailSender::setTrustedCertificates(QString());
}

void TestEmailSender::cleanup()
{
    f_.reset();
}

// Changes just the given columns of the company record, keyed by column name, and saves them. The
// others keep what the fixture put there.
void TestEmailSender::setAccount(const QVariantMap& values)
{
    Dataset& loc = f_->dm().CompanyLoc;
    loc.edit();
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        loc.field(it.key()).setValue(it.value());
    QVERIFY(loc.post());
}

// Needed before a repeated send through the desktop program, which empties these fields on
// success. The body has plain line feeds; the sender turns them into the form the mail needs.
void TestEmailSender::fillFields(EmailSender& s, const QString& to)
{
    s.Emailto = to;
    s.Subject = QStringLiteral("Sales Invoice # 7");
    s.Body = QStringLiteral("Statment of Account\nFrom 01/01/2026\nTo 31/01/2026");
    s.Attachment = pdf_;
}

void TestEmailSender::messageCarriesTextAndOneAttachment()
{
    MailMessage m;
    m.from = QStringLiteral("shop@example.test");
    m.to = {QStringLiteral("a@example.test")};
    m.subject = QStringLiteral("Sales Invoice # 7");
    m.body = QStringLiteral("line one\nline two");
    m.attachmentName = QStringLiteral("Sales Invoice # 7.pdf");
    // The length is given because the data holds a zero byte, where a plain C string would end: 4
    // + 1 + 6 = 11 bytes.
    m.attachment = QByteArray("%PDF\0binary", 11);
    const QByteArray wire = composeMail(m, "BOUNDARY");
    QVERIFY(wire.contains("Content-Type: multipart/mixed; boundary=\"BOUNDARY\"\r\n"));
    QVERIFY(!wire.contains("multipart/alternative"));

    QList<QByteArray> parts;
    // Cuts the message at its separators. "--BOUNDARY" and its line end are 12 characters, hence
    // at + 12; end + 2 steps over the line break to the next separator. The closing one ends in
    // two more dashes, does not match, and so ends the loop.
    for (qsizetype at = wire.indexOf("--BOUNDARY\r\n"); at >= 0;) {
        const qsizetype start = at + 12;
        const qsizetype end = wire.indexOf("\r\n--BOUNDARY", start);
        parts << wire.mid(start, end - start);
        at = wire.indexOf("--BOUNDARY\r\n", end + 2);
    }
    QCOMPARE(parts.size(), 2);
    // The first empty line ends a part's headers, and the 4 skips its two line ends. The base64
    // decoding passes over the line breaks within the data.
    auto bodyOf = [](const QByteArray& part) { return QByteArray::fromBase64(part.mid(part.indexOf("\r\n\r\n") + 4)); };
    QVERIFY(parts[0].startsWith("Content-Type: text/plain; charset=utf-8\r\n"));
    QCOMPARE(bodyOf(parts[0]), QByteArray("line one\r\nline two"));
    QVERIFY(parts[1].contains("Content-Disposition: attachment; filename=\"Sales Invoice # 7.pdf\"\r\n"));
    QVERIFY(parts[1].startsWith("Content-Type: application/pdf\r\n"));
    QCOMPARE(bodyOf(parts[1]), m.attachment);
}

void TestEmailSender::headersStayOnOneLine()
{
    MailMessage m;
    m.from = QStringLiteral("shop@example.test");
    m.to = {QStringLiteral("a@example.test")};
    m.subject = QStringLiteral("Invoice\r\nBcc: everyone@example.test");
    m.body = QStringLiteral("x");
    const QByteArray wire = composeMail(m, "B");
    QVERIFY(!wire.contains("\r\nBcc:"));
    // The carriage return and the line feed each become a space, hence the two spaces. The rest of
    // the text stays part of the subject and does not start a Bcc header.
    QVERIFY(wire.contains("Subject: Invoice  Bcc: everyone@example.test\r\n"));

    m.subject = QStringLiteral("فاتورة مبيعات رقم 7 — Invoice");
    const QByteArray encoded = composeMail(m, "B");
    // Characters outside ASCII are sent as an encoded word: the character set, then B for base64,
    // then the data.
    QVERIFY(encoded.contains("Subject: =?UTF-8?B?"));
}

void TestEmailSender::smtpRoundTrip()
{
    Certificates certs;
    QVERIFY(certs.make());
    MailServer server;
    QVERIFY(server.start(certs, QStringLiteral("server")));
    EmailSender::setTrustedCertificates(certs.path(QStringLiteral("ca.pem")));
    setAccount({{QStringLiteral("EmailServerType"), 1},
                {QStringLiteral("emailid"), QString::fromLatin1(MailServer::User)},
                {QStringLiteral("Emailpassword"), QString::fromLatin1(MailServer::Password)},
                {QStringLiteral("EmailServer"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("EmailServerPort"), QString::number(server.port())}});

    // Two invoices one after the other: one attachment each.
    EmailSender& s = emailSender();
    for (int n = 0; n < 2; ++n) {
        fillFields(s, QStringLiteral("customer@example.test"));
        QVERIFY(s.BtnSendEmail(f_->dm(), f_->prompter()));
        QVERIFY2(f_->prompter().messages().isEmpty(), qPrintable(f_->prompter().texts(ScriptedPrompter::Kind::Error).join('\n')));
    }
    const QList<QJsonObject> mails = server.mails();
    QCOMPARE(mails.size(), 2);
    for (const QJsonObject& mail : mails) {
        QCOMPARE(mail[u"type"].toString(), QStringLiteral("multipart/mixed"));
        QCOMPARE(mail[u"subject"].toString(), QStringLiteral("Sales Invoice # 7"));
        QCOMPARE(mail[u"from"].toString(), QString::fromLatin1(MailServer::User));
        QCOMPARE(mail[u"rcpt"].toArray().first().toString(), QStringLiteral("customer@example.test"));
        const QJsonArray parts = mail[u"parts"].toArray();
        // One text and one file. An attachment left over from the first send would give the second
        // mail three parts.
        QCOMPARE(parts.size(), 2);
        // Mail travels with two-character line ends, so they are brought back to line feeds before
        // comparing.
        QCOMPARE(parts[0][u"text"].toString().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
                 QStringLiteral("Statment of Account\nFrom 01/01/2026\nTo 31/01/2026"));
        QCOMPARE(parts[1][u"filename"].toString(), QStringLiteral("Sales Invoice # 7.pdf"));
        QCOMPARE(parts[1][u"type"].toString(), QStringLiteral("application/pdf"));
        // Compares the received file byte by byte with the one sent, which covers the encoding and
        // the lone dots at its end.
        QCOMPARE(readFile(parts[1][u"path"].toString()), readFile(pdf_));
    }
    // After a send through the server the fields keep their values.
    QCOMPARE(s.Attachment, pdf_);
}

void TestEmailSender::smtpFailures_data()
{
    QTest::addColumn<QString>("certificate");  // empty: nothing listens
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("loginSent");

    // This certificate names the right address but lacks the trusted signer; the next one has the
    // signer but the wrong name. Either fault must stop the sender before the login, so that the
    // password does not leave the computer.
    QTest::newRow("untrusted self-signed certificate")
        << "self" << MailServer::Password << "could not prove that it is that server" << false;
    QTest::newRow("certificate made out to another name")
        << "othername" << MailServer::Password << "could not prove that it is that server" << false;
    // Here the certificate is good, so the login is sent and it is the server that refuses it.
    QTest::newRow("refused login") << "server" << "wrong" << "The mail server refused the login of shop@example.test"
                                   << true;
    QTest::newRow("closed port") << "" << MailServer::Password << "did not answer on port" << false;
}

void TestEmailSender::smtpFailures()
{
    QFETCH(QString, certificate);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFETCH(bool, loginSent);

    Certificates certs;
    QVERIFY(certs.make());
    MailServer server;
    int port = 0;
    if (certificate.isEmpty()) {
        port = closedPort();
    } else {
        QVERIFY(server.start(certs, certificate));
        port = server.port();
    }
    EmailSender::setTrustedCertificates(certs.path(QStringLiteral("ca.pem")));
    setAccount({{QStringLiteral("EmailServerType"), 1},
                {QStringLiteral("emailid"), QString::fromLatin1(MailServer::User)},
                {QStringLiteral("Emailpassword"), password},
                {QStringLiteral("EmailServer"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("EmailServerPort"), QString::number(port)}});

    EmailSender& s = emailSender();
    fillFields(s, QStringLiteral("customer@example.test"));
    QVERIFY(!s.BtnSendEmail(f_->dm(), f_->prompter()));
    const QStringList errors = f_->prompter().texts(ScriptedPrompter::Kind::Error);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(message), qPrintable(errors.first()));
    // The message shown must not contain the password, not even a mistyped one such as "wrong".
    QVERIFY(!errors.first().contains(password));
    // With a closed port no server was started, so there is nothing to count.
    if (!certificate.isEmpty()) {
        QCOMPARE(server.logins() > 0, loginSent);
        QCOMPARE(server.mails().size(), 0);
    }
    // Nothing the caller gave is lost: the user can send again.
    QCOMPARE(s.Emailto, QStringLiteral("customer@example.test"));
    QCOMPARE(s.Attachment, pdf_);
    QCOMPARE(s.Subject, QStringLiteral("Sales Invoice # 7"));
}

void TestEmailSender::refusedBeforeConnecting_data()
{
    QTest::addColumn<QString>("to");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("attachment");
    QTest::addColumn<QString>("message");

    QTest::newRow("no recipient") << "" << "587" << "" << "There is no e-mail address to send to";
    // The semicolon separates addresses; blank pieces do not count, so this is the same as no
    // recipient.
    QTest::newRow("blank recipient") << " ; " << "587" << "" << "There is no e-mail address to send to";
    QTest::newRow("not an address") << "customer at example" << "587" << ""
                                    << "\"customer at example\" is not an e-mail address";
    // The desktop program gets the address as a command argument, where a leading dash would make
    // it look like an option.
    QTest::newRow("option-like address") << "-oProxyCommand=x@example.test" << "587" << "" << "is not an e-mail address";
    QTest::newRow("port not a number") << "c@example.test" << "58x" << "" << "\"58x\", is not a port number";
    QTest::newRow("attachment missing") << "c@example.test" << "587" << "/nonexistent/Sales Invoice # 1.pdf"
                                        << "cannot be read";
}

void TestEmailSender::refusedBeforeConnecting()
{
    QFETCH(QString, to);
    QFETCH(QString, port);
    QFETCH(QString, attachment);
    QFETCH(QString, message);

    // Port 9 on loopback: were anything sent, it would fail differently.
    setAccount({{QStringLiteral("EmailServerType"), 1},
                {QStringLiteral("emailid"), QStringLiteral("shop@example.test")},
                {QStringLiteral("EmailServer"), QStringLiteral("127.0.0.1")},
                {QStringLiteral("EmailServerPort"), port}});
    EmailSender& s = emailSender();
    fillFields(s, to);
    // An empty column keeps the readable file set by fillFields, so those rows can fail for the
    // reason they name and not for the attachment.
    if (!attachment.isEmpty())
        s.Attachment = attachment;
    QVERIFY(!s.BtnSendEmail(f_->dm(), f_->prompter()));
    // Counts messages of every kind, so a second notice beside the refusal would fail the test
    // too.
    const auto& shown = f_->prompter().messages();
    QCOMPARE(shown.size(), 1);
    QVERIFY2(shown.first().text.contains(message), qPrintable(shown.first().text));
}

void TestEmailSender::desktopMailProgram()
{
    setAccount({{QStringLiteral("EmailServerType"), 0}});
    const QByteArray path = qgetenv("PATH");
    EmailSender& s = emailSender();

    // No mail program on this computer: said so, fields kept.
    QTemporaryDir empty;
    // With an empty folder as the whole search path, no mail program can be found.
    qputenv("PATH", empty.path().toLocal8Bit());
    fillFields(s, QStringLiteral("customer@example.test"));
    const bool sentWithout = s.BtnSendEmail(f_->dm(), f_->prompter());
    QVERIFY(!sentWithout);
    QCOMPARE(f_->prompter().messages().size(), 1);
    QVERIFY(f_->prompter().messages().first().text.startsWith(
        QStringLiteral("The mail program of this computer could not be opened")));
    QCOMPARE(s.Subject, QStringLiteral("Sales Invoice # 7"));

    // A stand-in mail program that writes down what it was given.
    QTemporaryDir bin;
    const QString log = bin.filePath(QStringLiteral("args"));
    QFile script(bin.filePath(QStringLiteral("xdg-email")));
    QVERIFY(script.open(QIODevice::WriteOnly));
    // The script writes each argument on its own line, so a body of three lines takes three lines
    // in the log.
    script.write(("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + log + "'\n").toUtf8());
    script.close();
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The folder of the script comes first, so it is found before a mail program installed on the
    // computer.
    qputenv("PATH", bin.path().toLocal8Bit() + ':' + path);
    f_->prompter().clear();
    fillFields(s, QStringLiteral("customer@example.test"));
    // The result is kept and PATH put back before it is checked, because a failed QVERIFY leaves
    // the function at once.
    const bool opened = s.BtnSendEmail(f_->dm(), f_->prompter());
    qputenv("PATH", path);
    QVERIFY(opened);
    QVERIFY(f_->prompter().messages().isEmpty());
    QTRY_VERIFY(QFile::exists(log));
    // The program runs on after the call returns, and the shell creates the log before filling it.
    // So the test waits for the full count: two option names with subject and body make 1 + 1 + 1
    // + 3 = 6 lines, and --attach, the path and the address make 9.
    QTRY_COMPARE(QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size(), 9);
    const QStringList args = QString::fromUtf8(readFile(log)).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(args, (QStringList{"--subject", "Sales Invoice # 7", "--body", "Statment of Account", "From 01/01/2026",
                                "To 31/01/2026", "--attach", pdf_, "customer@example.test"}));
    // Handed over: the fields are emptied for the next caller.
    QVERIFY(s.Emailto.isEmpty() && s.Subject.isEmpty() && s.Body.isEmpty() && s.Attachment.isEmpty());
}

void TestEmailSender::noWayOfSending()
{
    // Neither the desktop program (0) nor the mail server (1), so the sender has to refuse with
    // one message.
    setAccount({{QStringLiteral("EmailServerType"), 2}});
    EmailSender& s = emailSender();
    fillFields(s, QStringLiteral("customer@example.test"));
    QVERIFY(!s.BtnSendEmail(f_->dm(), f_->prompter()));
    QCOMPARE(f_->prompter().messages().size(), 1);
    QVERIFY(f_->prompter().messages().first().text.startsWith(QStringLiteral("No way of sending e-mail is chosen")));
}

STORVANE_TEST_MAIN_BACKENDS(TestEmailSender)

#include "tst_emailsender.moc"
