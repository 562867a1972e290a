/*
 * Builds an e-mail as MIME text and sends it over SMTP with libcurl, or hands a draft to the
 * desktop's mail program. sendSmtp checks the addresses, has composeMail produce the complete
 * message in memory, and lets libcurl pull it through readUpload. A failed transfer goes to
 * explain, which turns the libcurl code and the server's reply number into a failure kind and a
 * message for the user. The helpers before them keep header values on one line, encode text that
 * is not ASCII and wrap base64.
 */
#include "mail.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <curl/curl.h>
#include <mutex>

namespace {

// A header may not hold a line break: one would start a header of its own.
QString oneLine(const QString& text)
{
    // Each such character becomes one space, so "Hi\r\nBcc: x" turns into "Hi", two spaces and
    // "Bcc: x" and stays a single header. Tabs are control characters and are replaced too.
    QString out = text;
    for (QChar& c : out)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char(' ');
    return out;
}

// 126 is the last printable ASCII character, so 127, a control character, is not accepted.
// Controls below 32 do pass, which is why the callers' texts go through oneLine first.
bool isAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() > 126)
            return false;
    return true;
}

// RFC 2047 words of at most 75 characters, a whole character in each.
QByteArray encodedWords(const QString& text)
{
    // Plain text goes out readable as it is, and an empty text gives an empty value, not an empty
    // encoded word.
    if (isAscii(text))
        return text.toLatin1();
    QByteArrayList words;
    QByteArray chunk;
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch(text[i]);
        // A character outside the basic plane takes two QChars. Converted separately, neither half
        // would be valid text, so the pair is encoded together.
        if (text[i].isHighSurrogate() && i + 1 < text.size())
            ch += text[++i];
        const QByteArray bytes = ch.toUtf8();
        // 45 bytes make 60 base64 characters, and with the 12 of "=?UTF-8?B?" and "?=" a word is
        // 72 long, within the limit of 75. With letters of two bytes, 22 fill 44 bytes and the
        // 23rd starts a new word.
        if (chunk.size() + bytes.size() > 45) {
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
            chunk.clear();
        }
        chunk += bytes;
    }
    if (!chunk.isEmpty())
        words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
    // A line break followed by a blank continues the header. Mail readers drop the blank between
    // two encoded words, so the text joins up without a gap.
    return words.join("\r\n ");
}

// MIME allows at most 76 base64 characters in a line. 100 bytes become 136 characters, so one line
// of 76 and one of 60; empty data gives no line at all.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76)
        out += b64.mid(i, 76) + "\r\n";
    return out;
}

// Goes by the suffix alone, in any letter case, and does not look at the bytes. An unlisted suffix
// is sent as general binary data.
QByteArray contentTypeOf(const QString& fileName)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"pdf")
        return "application/pdf";
    if (suffix == u"xlsx")
        return "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
    if (suffix == u"xls")
        return "application/vnd.ms-excel";
    if (suffix == u"txt" || suffix == u"csv")
        return "text/plain";
    return "application/octet-stream";
}

QByteArray fileNameParameter(const QString& name)
{
    const QString clean = oneLine(name);
    if (isAscii(clean)) {
        QString quoted = clean;
        // Backslashes are doubled before quotes are escaped; the other way round, the backslash
        // added for a quote would itself be doubled and the quote would end the value early.
        quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return "filename=\"" + quoted.toLatin1() + '"';
    }
    // The extended parameter form: charset, two apostrophes around an empty language, then the
    // UTF-8 bytes percent-encoded. That leaves only plain characters, so no quotes are needed.
    return "filename*=UTF-8''" + clean.toUtf8().toPercentEncoding();
}

QByteArray randomToken()
{
    QByteArray bytes(18, Qt::Uninitialized);
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), bytes.size() / 4);
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// Refers to the message without copying it, so the bytes must outlive the transfer. `at` counts
// those already handed to libcurl.
struct Upload {
    const QByteArray& data;
    qsizetype at = 0;
};

// libcurl calls this repeatedly with room for size * count bytes. The smaller of that room and the
// remainder is copied, so once everything is sent the result is 0, which libcurl takes as the end
// of the data.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, size_t(up->data.size() - up->at));
    memcpy(buffer, up->data.constData() + up->at, n);
    up->at += qsizetype(n);
    return n;
}

MailResult failed(MailFailure failure, const QString& message)
{
    return {failure, message};
}

// libcurl's own code is judged first. The server's reply number counts only for codes the switch
// leaves over, so a refused login is not reported as a refused recipient.
MailResult explain(CURLcode rc, long response, const SmtpAccount& a, const MailMessage& m)
{
    const QString server = a.host;
    const QString port = QString::number(a.port);
    switch (rc) {
    case CURLE_COULDNT_RESOLVE_HOST:
        return failed(MailFailure::HostNotFound,
                      QStringLiteral("The mail server \"%1\" was not found, so the e-mail was not sent. Check the "
                                     "\"Email Server\" on the Email tab of Setup and this computer's network "
                                     "connection.")
                          .arg(server));
    case CURLE_COULDNT_CONNECT:
        return failed(MailFailure::Unreachable,
                      QStringLiteral("The mail server %1 did not answer on port %2, so the e-mail was not sent. Check "
                                     "the \"Email Server\" and \"Port\" on the Email tab of Setup and this "
                                     "computer's network connection.")
                          .arg(server, port));
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return failed(MailFailure::Certificate,
                      QStringLiteral("The mail server %1 could not prove that it is that server (its certificate is "
                                     "not trusted or is made out to another name), so neither the password nor the "
                                     "e-mail was sent. Check the \"Email Server\" on the Email tab of Setup; a "
                                     "server with a certificate of its own needs that certificate trusted on this "
                                     "computer.")
                          .arg(server));
    case CURLE_USE_SSL_FAILED:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CERTPROBLEM:
        return failed(MailFailure::SecureConnection,
                      QStringLiteral("No secure connection could be made with the mail server %1 on port %2, so the "
                                     "e-mail was not sent. Check the \"Port\" on the Email tab of Setup: it must be "
                                     "the server's port for STARTTLS (usually 587).")
                          .arg(server, port));
    case CURLE_LOGIN_DENIED:
        return failed(MailFailure::LoginRefused,
                      QStringLiteral("The mail server refused the login of %1, so the e-mail was not sent. Check the "
                                     "\"Email Id\" and \"Password\" on the Email tab of Setup (Google accounts need "
                                     "an app password).")
                          .arg(a.user));
    // The connection timeout and the low-speed limit set in sendSmtp both end with this code, so a
    // server that never answered can land here instead of under Unreachable.
    case CURLE_OPERATION_TIMEDOUT:
        return failed(MailFailure::Stalled,
                      QStringLiteral("The mail server %1 stopped answering, so the e-mail was not sent. Try again "
                                     "later; if it keeps happening, check the \"Port\" on the Email tab of Setup.")
                          .arg(server));
    default:
        break;
    }
    // The reply number does not tell which recipient was meant, so the message lists them all.
    if (response >= 550 && response <= 553)
        return failed(MailFailure::RecipientRefused,
                      QStringLiteral("The mail server refused to deliver to %1, so the e-mail was not sent. Check the "
                                     "e-mail address.")
                          .arg(m.to.join(QStringLiteral(", "))));
    return failed(MailFailure::Other, QStringLiteral("The e-mail could not be sent through the mail server %1 (%2). "
                                                     "Nothing was sent; try again.")
                                          .arg(server, QString::fromUtf8(curl_easy_strerror(rc))));
}

} // namespace

bool isMailAddress(const QString& address)
{
    // Nothing that could end a command or an argument: no blanks, angle
    // brackets, separators or a leading dash.
    static const QRegularExpression shape(QStringLiteral("^[^\\s@<>,;\"\\-][^\\s@<>,;\"]*@[^\\s@<>,;\"]+$"));
    // Exactly one @ with something on each side is required. A dash is barred only as the first
    // character, and a domain without a dot is accepted.
    return shape.match(address).hasMatch();
}

QStringList parseAddressList(const QString& text)
{
    QStringList out;
    for (const QString& part : text.split(QRegularExpression(QStringLiteral("[,;]")))) {
        const QString address = part.trimmed();
        // Doubled or trailing separators leave empty pieces, which are dropped: "a; ,b" gives a
        // and b. The pieces are not checked here; sendSmtp does that.
        if (!address.isEmpty())
            out << address;
    }
    return out;
}

QByteArray composeMail(const MailMessage& m, const QByteArray& givenBoundary)
{
    // Delimiter lines begin with two dashes, and standard base64 has no dash, so no line of an
    // encoded part can be taken for a delimiter.
    const QByteArray boundary = givenBoundary.isEmpty() ? "=_sv_" + randomToken() : givenBoundary;
    QByteArray out;
    out += "From: " + oneLine(m.from).toUtf8() + "\r\n";
    out += "To: " + oneLine(m.to.join(QStringLiteral(", "))).toUtf8() + "\r\n";
    out += "Subject: " + encodedWords(oneLine(m.subject)) + "\r\n";
    out += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + "\r\n";
    // Everything after the first @. A sender without one gets a fixed name instead, so that the
    // Message-ID keeps its two-sided form.
    const QString domain = m.from.section(QLatin1Char('@'), 1);
    out += "Message-ID: <" + randomToken() + '@' + (domain.isEmpty() ? QByteArray("storvane") : oneLine(domain).toUtf8())
           + ">\r\n";
    out += "MIME-Version: 1.0\r\n";
    out += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";

    QString body = m.body;
    // Line ends are reduced to \n before they are widened to \r\n; otherwise an existing \r\n
    // would gain a second \r. "a\r\nb\rc" first becomes "a\nb\nc", then has \r\n in both places.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    out += "--" + boundary + "\r\n";
    out += "Content-Type: text/plain; charset=utf-8\r\n";
    out += "Content-Transfer-Encoding: base64\r\n\r\n";
    out += base64Lines(body.toUtf8());

    // A named attachment without bytes still gets its part and arrives as an empty file.
    if (!m.attachmentName.isEmpty()) {
        out += "--" + boundary + "\r\n";
        out += "Content-Type: " + contentTypeOf(m.attachmentName) + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; " + fileNameParameter(m.attachmentName) + "\r\n\r\n";
        out += base64Lines(m.attachment);
    }
    // The two dashes after the boundary mark the end of the last part.
    out += "--" + boundary + "--\r\n";
    return out;
}

MailResult sendSmtp(const SmtpAccount& a, const MailMessage& m)
{
    // Checked before any connection is made, since each address is placed between angle brackets
    // in an SMTP command. One bad address stops the message for all recipients.
    for (const QString& address : m.to)
        if (!isMailAddress(address))
            return failed(MailFailure::RecipientRefused,
                          QStringLiteral("\"%1\" is not an e-mail address, so the e-mail was not sent. Correct the "
                                         "e-mail address and send again.")
                              .arg(address));
    if (!isMailAddress(a.user))
        return failed(MailFailure::LoginRefused,
                      QStringLiteral("The \"Email Id\" on the Email tab of Setup, \"%1\", is not an e-mail address, "
                                     "so the e-mail was not sent.")
                          .arg(a.user));

    static std::once_flag once;
    // libcurl's global setup must come before its other calls and should not be run by two threads
    // at once; call_once ensures both.
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

    CURL* curl = curl_easy_init();
    if (!curl)
        return failed(MailFailure::Other, QStringLiteral("The e-mail could not be sent: out of memory."));
    const QByteArray wire = composeMail(m);
    // `upload` refers to `wire`, and libcurl gets a pointer to `upload`, so both must live until
    // curl_easy_perform returns.
    Upload upload{wire};
    // A colon in the host means an IPv6 address, which a URL needs in brackets so that its colons
    // are not read as the start of the port: ::1 becomes [::1].
    const bool literal6 = a.host.contains(QLatin1Char(':'));
    const QByteArray url = "smtp://" + (literal6 ? '[' + a.host.toUtf8() + ']' : a.host.toUtf8()) + ':'
                           + QByteArray::number(a.port);
    const QByteArray user = a.user.toUtf8();
    const QByteArray password = a.password.toUtf8();
    // The login name is also the envelope sender; m.from appears only in the message's header.
    const QByteArray from = '<' + a.user.toUtf8() + '>';
    const QByteArray caFile = a.caFile.toLocal8Bit();
    curl_slist* rcpt = nullptr;
    // curl_slist_append copies the string, so the temporary may go. The handle does not copy the
    // list itself, which is therefore freed only after the transfer.
    for (const QString& to : m.to)
        rcpt = curl_slist_append(rcpt, ('<' + to.toUtf8() + '>').constData());

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // With CURLUSESSL_ALL the transfer fails if TLS cannot be had, instead of going on and sending
    // the password in clear text.
    curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    // The value 2 demands that the certificate is made out to this host; VERIFYPEER alone would
    // accept a trusted certificate of another name.
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!caFile.isEmpty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.constData());
    curl_easy_setopt(curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.constData());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
    curl_easy_setopt(curl, CURLOPT_READDATA, &upload);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(wire.size()));
    // Keeps libcurl from using signals for its timeouts, which would disturb a program with
    // several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, long(a.connectTimeoutSeconds));
    // Less than 1 byte a second for stallSeconds ends the transfer. No limit is set on the total
    // time, so a large attachment may take long on a slow line.
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, long(a.stallSeconds));

    const CURLcode rc = curl_easy_perform(curl);
    // Must be read before the cleanup destroys the handle. Without a reply from the server it is
    // 0, outside the range explain tests.
    long response = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &response);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);
    if (rc == CURLE_OK)
        return {};
    return explain(rc, response, a, m);
}

bool openDesktopMail(const QString& to, const QString& subject, const QString& body, const QString& attachmentPath)
{
    // The arguments go as a list without a shell, so blanks and quotes in the subject or text need
    // no escaping. A true result means that xdg-email was started, not that a message was sent.
    QStringList args{QStringLiteral("--subject"), subject, QStringLiteral("--body"), body};
    if (!attachmentPath.isEmpty())
        args << QStringLiteral("--attach") << attachmentPath;
    args << to;
    return QProcess::startDetached(QStringLiteral("xdg-email"), args);
}
