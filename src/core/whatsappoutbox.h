#pragma once

#include <QString>
#include <optional>

class DataModule;

// The WhatsApp outbox `WhatsAppSend` of this workstation: rows that a gateway
// outside the program reads and sends. Rows are only ever added.
namespace WhatsAppOutbox {

// The gateway's address of a stored number.
QString recipient(const QString& number);

// One text row (`Test`) or one file row (`fliename`, the file's full path),
// stored at once. `sendtype` 1 marks a text row and 0 a file row where the
// queuing screen says so; the other screens leave it empty.
void queueText(DataModule& dm, const QString& number, const QString& text, std::optional<int> sendtype);
void queueFile(DataModule& dm, const QString& number, const QString& path, std::optional<int> sendtype);

} // namespace WhatsAppOutbox
