/*
 * Gives files owner-only modes, by path through POSIX calls or through Qt for one already open.
 */
#include "privatefile.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace PrivateFile {

bool create(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    // With O_EXCL an existing file is never opened, and a new one has its narrow mode from the
    // start.
    const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EEXIST;
}

void restrict(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
        return;
    // Only the owner's bits stay: 0644 becomes 0600, 0755 becomes 0700.
    if ((st.st_mode & (S_IRWXG | S_IRWXO)) != 0)
        ::chmod(name.constData(), st.st_mode & (S_IRUSR | S_IWUSR | S_IXUSR));
}

bool ownerOnly(QFileDevice& file)
{
    return file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

} // namespace PrivateFile
