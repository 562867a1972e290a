/*
 * Turns a password into a tagged text of salt and derived key, and checks typed passwords against
 * it. hash draws a salt and calls derive; matches gets the salt back through parse, derives again
 * from the typed text and compares the keys. Stored text that parse rejects is compared as plain
 * text.
 */
#include "passwords.h"

#include <QByteArray>
#include <QStringList>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <stdexcept>

namespace {

// "$sv1$" + 16 characters of salt + "$" + 28 characters of key = 50, the
// width of the column on every database. A new scheme gets a new tag.
constexpr auto Tag = "$sv1$";
// Both sizes are multiples of three, so base64 adds no padding: 12 / 3 * 4 = 16 and 21 / 3 * 4 =
// 28 characters.
constexpr int SaltBytes = 12;
constexpr int KeyBytes = 21;
// The count is not written into the stored text, so changing it under the same tag would make
// existing hashes stop matching.
constexpr int Iterations = 600000;

QByteArray derive(const QString& password, const QByteArray& salt)
{
    const QByteArray utf8 = password.toUtf8();
    QByteArray key(KeyBytes, Qt::Uninitialized);
    if (PKCS5_PBKDF2_HMAC(utf8.constData(), static_cast<int>(utf8.size()),
                          reinterpret_cast<const unsigned char*>(salt.constData()), static_cast<int>(salt.size()),
                          Iterations, EVP_sha256(), KeyBytes, reinterpret_cast<unsigned char*>(key.data()))
        != 1)
        throw std::runtime_error("PBKDF2 failed");
    return key;
}

struct Parsed {
    QByteArray salt;
    QByteArray key;
};

bool parse(const QString& stored, Parsed& out)
{
    const QString tag = QString::fromLatin1(Tag);
    if (!stored.startsWith(tag))
        return false;
    // Base64 has no "$" in its alphabet, so a well-formed value splits into exactly salt and key.
    const QStringList parts = stored.mid(tag.size()).split(QLatin1Char('$'));
    if (parts.size() != 2)
        return false;
    const auto salt = QByteArray::fromBase64Encoding(parts[0].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    const auto key = QByteArray::fromBase64Encoding(parts[1].toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!salt || !key || salt.decoded.size() != SaltBytes || key.decoded.size() != KeyBytes)
        return false;
    out.salt = *salt;
    out.key = *key;
    return true;
}

} // namespace

namespace Passwords {

QString hash(const QString& password)
{
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (RAND_bytes(reinterpret_cast<unsigned char*>(salt.data()), SaltBytes) != 1)
        throw std::runtime_error("RAND_bytes failed");
    return QString::fromLatin1(Tag) + QString::fromLatin1(salt.toBase64()) + QLatin1Char('$')
        + QString::fromLatin1(derive(password, salt).toBase64());
}

bool isHash(const QString& stored)
{
    Parsed p;
    return parse(stored, p);
}

bool matches(const QString& typed, const QString& stored)
{
    Parsed p;
    if (!parse(stored, p))
        return typed == stored;
    const QByteArray key = derive(typed, p.salt);
    // parse has checked that the stored key is KeyBytes long, so the comparison stays in bounds;
    // its time does not depend on where the keys differ.
    return CRYPTO_memcmp(key.constData(), p.key.constData(), KeyBytes) == 0;
}

} // namespace Passwords
