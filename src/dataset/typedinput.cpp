/*
 * Judges typed text for number and text fields and turns it into values that can be stored.
 * checkNumber and checkText only return a verdict; number builds on checkNumber's and throws a
 * DbError with a readable message for refused text. Text widths are counted in characters, not
 * UTF-16 units, by fitWidth, on which checkText relies. Nothing but the compiled patterns is kept
 * between calls.
 */
#include "typedinput.h"

#include "dberror.h"
#include "dbfailure.h"

#include <QRegularExpression>
#include <cmath>
#include <limits>

namespace TypedInput {

Verdict checkNumber(FieldType type, const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return Verdict::Acceptable;
    if (t.contains(QChar(0)))
        return Verdict::Refused;
    const bool whole = type == FieldType::Integer;
    // Both patterns let through unfinished input such as a lone sign; the digit test below tells
    // it from a number.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]*$"));
    static const QRegularExpression amount(QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*$"));
    if (!(whole ? wholeNumber : amount).match(t).hasMatch())
        return Verdict::Refused;
    const bool hasDigit = std::any_of(t.cbegin(), t.cend(), [](QChar c) { return c.isDigit(); });
    if (!hasDigit)
        return Verdict::Incomplete;  // "-", "." or "-."
    bool ok = false;
    if (whole) {
        // The form is right by now, so this fails only on range: 9223372036854775807 passes, one
        // more is refused.
        t.toLongLong(&ok);
        return ok ? Verdict::Acceptable : Verdict::Refused;
    }
    const double d = t.toDouble(&ok);
    if (!ok || !std::isfinite(d) || std::fabs(d) >= kLargestAmount)
        return Verdict::Refused;
    // "12." still waits for its decimals, whereas ".5" is complete.
    return t.endsWith(QLatin1Char('.')) ? Verdict::Incomplete : Verdict::Acceptable;
}

// Empty input gives a null value, not zero. Of the verdicts only Refused throws at once, so an
// amount typed as "12." is still converted, to 12.
QVariant number(FieldType type, const QString& typed)
{
    const QString t = typed.trimmed();
    if (t.isEmpty())
        return {};
    const Verdict v = checkNumber(type, t);
    if (v == Verdict::Refused) {
        // Digits alone that are refused are too many digits.
        static const QRegularExpression wholeDigits(QStringLiteral("^[+-]?[0-9]+$"));
        static const QRegularExpression digits(QStringLiteral("^[+-]?[0-9]*\\.?[0-9]*$"));
        const bool whole = type == FieldType::Integer;
        if ((whole ? wholeDigits : digits).match(t).hasMatch())
            throw DbError(DbFailures::message(DbFailure::OutOfRange), DbFailure::OutOfRange);
        QString shown = t.left(30);
        shown.replace(QChar(0), QLatin1Char(' '));
        throw DbError(whole ? QStringLiteral("\"%1\" is not a whole number. Type digits only.").arg(shown)
                            : QStringLiteral("\"%1\" is not a number. Type digits only, with a point before any "
                                             "decimals.").arg(shown));
    }
    if (type == FieldType::Integer)
        return QVariant(t.toLongLong());
    bool ok = false;
    const double d = t.toDouble(&ok);
    // Reached by an amount without digits, such as "-.", which checkNumber calls incomplete, not
    // refused.
    if (!ok)
        throw DbError(QStringLiteral("\"%1\" is not a number. Type digits only, with a point before any decimals.")
                          .arg(t.left(30)));
    return QVariant(d);
}

bool numberFits(FieldType type, const QVariant& value)
{
    if (value.isNull() || !value.isValid())
        return true;
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float: {
        const double d = value.toDouble();
        // A whole-number column cannot take it (2^63 itself is out of range);
        // an amount that is no number is refused by the store.
        if (type == FieldType::Integer)
            return std::isfinite(d) && d >= -9223372036854775808.0 && d < 9223372036854775808.0;
        return true;
    }
    default: return true;
    }
}

Verdict checkText(const QString& typed, int width)
{
    if (typed.contains(QChar(0)))
        return Verdict::Refused;
    // A text has at least as many units as characters, so the count is needed only when the units
    // exceed the width. Three emoji are six units, yet they fit a width of 3.
    if (width > 0 && typed.size() > width && fitWidth(typed, width).size() < typed.size())
        return Verdict::Refused;
    return Verdict::Acceptable;
}

QString wellFormed(const QString& text)
{
    const auto lone = [&text](qsizetype i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate())
            return i + 1 >= text.size() || !text.at(i + 1).isLowSurrogate();
        return c.isLowSurrogate() && (i == 0 || !text.at(i - 1).isHighSurrogate());
    };
    // Looks for the first unpaired surrogate, so that well-formed text is returned as it came.
    qsizetype i = 0;
    while (i < text.size() && !(text.at(i).isSurrogate() && lone(i)))
        ++i;
    if (i == text.size())
        return text;
    QString out = text;
    // One unit replaces one unit, so the length and the other positions stay the same.
    for (; i < out.size(); ++i)
        if (text.at(i).isSurrogate() && lone(i))
            out[i] = QChar::ReplacementCharacter;
    return out;
}

QString fitWidth(const QString& text, int width)
{
    if (width <= 0 || text.size() <= width)
        return text;
    qsizetype units = 0;
    // A surrogate pair counts as one character and is never split: "a😀b" at width 2 takes 1 + 2
    // units and gives "a😀". An unpaired surrogate counts as one character.
    for (int chars = 0; chars < width && units < text.size(); ++chars)
        units += (text.at(units).isHighSurrogate() && units + 1 < text.size() && text.at(units + 1).isLowSurrogate())
                     ? 2 : 1;
    return text.left(units);
}

} // namespace TypedInput
