#pragma once

#include "fieldtype.h"

#include <QString>
#include <QVariant>

// What a box or a grid cell bound to a field may take. The screens refuse
// anything else as it is typed; the dataset refuses it again when a value
// arrives by another road, so a letter never becomes a silent 0 and a text
// never outgrows its column.
namespace TypedInput {

// Amounts and quantities are doubles, which keep 15 digits exactly: a larger
// number would be stored with its last digits changed.
inline constexpr double kLargestAmount = 1e15;

enum class Verdict {
    Acceptable,  // a value of the field's type (or empty: no value)
    Incomplete,  // on the way to one ("-", "12.")
    Refused,     // letters, a second point, too many digits, a NUL
};

// Text typed for a number field: digits with an optional sign, and for
// amounts one decimal point. Whole numbers must fit a 64-bit column, amounts
// stay below kLargestAmount.
Verdict checkNumber(FieldType type, const QString& typed);
// The value of acceptable typed text: null for empty text, else a qlonglong
// or a double. Throws DbError (the message says what to type) otherwise.
QVariant number(FieldType type, const QString& typed);
// Whether a value already held as a number fits the field (a double beyond
// the 64-bit range cannot become a whole number).
bool numberFits(FieldType type, const QVariant& value);

// Typed text for a text field: a NUL can be neither stored nor searched.
Verdict checkText(const QString& typed, int width);

// The text with each half of a character that lacks its other half (a lone
// UTF-16 surrogate, which no database can store) replaced by U+FFFD, as the
// databases would store it, so that what a screen holds and what is stored
// are the same.
QString wellFormed(const QString& text);

// The text cut to a column `width` characters wide (0: no limit), counting
// characters as the databases do and never splitting one in two.
QString fitWidth(const QString& text, int width);

} // namespace TypedInput
