/*
 * Adds rows to the shared WhatsApp dataset for a gateway to pick up: the public calls differ in
 * which content column they fill, and both go through one insert-and-post routine that cancels the
 * row on an exception.
 */
#include "whatsappoutbox.h"

#include "datamodule.h"

namespace WhatsAppOutbox {

namespace {

void queue(DataModule& dm, const QString& number, const QString& text, const QString& path, std::optional<int> sendtype)
{
    Dataset& out = dm.WhatsApp;
    if (!out.isActive())
        out.open();
    out.insert();
    try {
        out.field(QStringLiteral("WhatsAppNo")).setValue(recipient(number));
        // Null leaves the column untouched, while an empty string is still written. The public
        // calls turn a null argument into an empty one, so the row shows which kind it is.
        if (!text.isNull())
            out.field(QStringLiteral("Test")).setValue(text);
        if (!path.isNull())
            out.field(QStringLiteral("fliename")).setValue(path);
        if (sendtype)
            out.field(QStringLiteral("sendtype")).setValue(*sendtype);
        out.post();
    } catch (...) {
        // A refused row is not left half-made for the next one to store.
        out.cancel();
        throw;
    }
}

} // namespace

QString recipient(const QString& number)
{
    return number + QStringLiteral("@c.us");
}

void queueText(DataModule& dm, const QString& number, const QString& text, std::optional<int> sendtype)
{
    queue(dm, number, text.isNull() ? QStringLiteral("") : text, QString(), sendtype);
}

void queueFile(DataModule& dm, const QString& number, const QString& path, std::optional<int> sendtype)
{
    queue(dm, number, QString(), path.isNull() ? QStringLiteral("") : path, sendtype);
}

} // namespace WhatsAppOutbox
