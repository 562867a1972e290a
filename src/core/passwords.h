#pragma once

#include <QString>

// Users' passwords are kept as salted PBKDF2-HMAC-SHA256 hashes. Databases
// written by older versions still hold plain text; the login accepts such a
// password once and stores it hashed.
namespace Passwords {

// A new hash of the password with a fresh random salt. It fits the 50
// characters of `Users.Password`.
QString hash(const QString& password);

// Whether a stored value is one of our hashes rather than plain text.
bool isHash(const QString& stored);

// Checks a typed password against a stored hash or, for rows not yet
// rewritten, against the stored plain text (exactly, letter case included).
// A null stored value counts as empty text.
bool matches(const QString& typed, const QString& stored);

} // namespace Passwords
