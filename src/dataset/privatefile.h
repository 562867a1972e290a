#pragma once

#include <QString>

class QFileDevice;

// The databases keep passwords (the server's, the e-mail account's) and the
// shop's books, so they and their copies are readable by their owner only;
// so are the exports, which carry the same figures.
namespace PrivateFile {

// Creates an empty file readable and writable by its owner only; an
// existing file is left as it is. False when it cannot be created.
bool create(const QString& path);

// Takes away every other user's access to an existing file of ours (a file
// made before its mode was restricted).
void restrict(const QString& path);

// Makes an open file being written (a QSaveFile's) readable and writable by
// its owner only, whatever the file it replaces allowed. False on failure.
bool ownerOnly(QFileDevice& file);

} // namespace PrivateFile
