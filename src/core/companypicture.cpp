/*
 * Loads the shop's picture from a folder, reporting an unopenable or undecodable file in the same
 * wording.
 */
#include "companypicture.h"

#include "prompter.h"

#include <QDir>
#include <QFile>
#include <QImageReader>

namespace {

QString cannotOpen(const QString& path, const QString& reason)
{
    return QStringLiteral("Cannot open file \"%1\". %2").arg(QDir::toNativeSeparators(path), reason);
}

} // namespace

QImage loadCompanyPicture(const QString& folder, Prompter& prompter)
{
    const QString path = QDir(folder).absoluteFilePath(QString::fromLatin1(CompanyPictureFile));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        prompter.error(cannotOpen(path, file.errorString()));
        return {};
    }
    // Reads from the file already opened above, so a missing file is reported with the file's own
    // reason and bad content with the reader's.
    QImageReader reader(&file);
    QImage picture = reader.read();
    if (picture.isNull())
        prompter.error(cannotOpen(path, reader.errorString()));
    return picture;
}
