#pragma once

#include <QString>
#include <QVariantList>
#include <functional>
#include <optional>

class QSqlDriver;

// A statement's "?" marks replaced by its values as quoted literals, for a
// server statement sent once in one round trip instead of being prepared
// first. Each value is quoted by the driver's own formatting, the one it
// uses for every prepared statement's values, and every value is given as a
// quoted literal of no type, so that the server takes its type from where it
// stands, as it does for a prepared statement's parameter. Empty when the text is not one this
// can read for certain (its marks do not match the values, or it holds a
// dollar or a backslash): such a statement is prepared as before.
std::optional<QString> inlinedStatement(const QString& sql, const QVariantList& values, const QSqlDriver& driver);

// The statement's "?" marks outside quoted texts, each replaced by what
// `mark` gives for it (told the mark's number from 0 and whether a letter,
// digit or underscore stands right before it). Empty when the text is not
// one this can read for certain: a comment (it could hide a mark or a
// quote), a quoted text left open, marks that do not match the values, or a
// mark `mark` refuses.
std::optional<QString> replacedMarks(const QString& sql, qsizetype values,
                                     const std::function<std::optional<QString>(qsizetype mark, bool afterWord)>& mark);
