#include "format.h"

#include <QHash>
#include <QLocale>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

namespace {

// |value| as decimal digits d1 d2 d3 ... meaning 0.d1d2d3 x 10^exponent, taken
// to 15 significant digits first, as the old number formatting did. Reports
// format tens of thousands of amounts: the digits live on the stack.
struct Decimal {
    bool negative = false;
    char digits[15] = {};  // the first `count` are significant, no trailing zeros
    int count = 0;         // 0 for zero
    int exponent = 0;
};

Decimal toDecimal(double value)
{
    Decimal d;
    d.negative = std::signbit(value);
    // d.dddddddddddddde+XX, whatever the C library's locale says of the point.
    char buf[40];
    const auto written = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific, 14);
    const char* e = std::find(buf, written.ptr, 'e');
    if (written.ec != std::errc() || e == written.ptr)
        return d;
    for (const char* p = buf; p < e; ++p)
        if (*p >= '0' && *p <= '9' && d.count < 15)
            d.digits[d.count++] = *p;
    int exponent = 0;
    std::from_chars(e + 1 + (e[1] == '+'), written.ptr, exponent);
    d.exponent = exponent + 1;
    while (d.count > 0 && d.digits[d.count - 1] == '0')
        --d.count;
    return d;
}

// |value| rounded to `decimals` places, halves away from zero: its integer
// digits (no leading zeros) and exactly `decimals` fraction digits.
struct Fixed {
    QVarLengthArray<char, 64> all;  // integer digits then fraction digits
    int intStart = 0;               // first integer digit that is not a leading zero
    int intEnd = 0;                 // where the fraction begins

    int intLength() const { return intEnd - intStart; }
    const char* intDigits() const { return all.data() + intStart; }
    const char* frac() const { return all.data() + intEnd; }
    bool isZero() const { return std::all_of(all.begin(), all.end(), [](char c) { return c == '0'; }); }
};

Fixed toFixed(const Decimal& d, int decimals)
{
    int exponent = d.exponent;
    const int kept = exponent + decimals;  // significant digits that survive
    char digits[16];
    int n = 0;
    if (kept >= 0 && d.count > 0) {
        n = std::min(kept, d.count);
        std::memcpy(digits, d.digits, size_t(n));
        if (kept < d.count && d.digits[kept] >= '5') {
            int i = n - 1;
            while (i >= 0 && digits[i] == '9')
                digits[i--] = '0';
            if (i >= 0) {
                ++digits[i];
            } else {
                std::memmove(digits + 1, digits, size_t(n));
                digits[0] = '1';
                ++n;
                ++exponent;
            }
        }
    }
    // digits x 10^(decimals) as a whole number of `length` digits, at least
    // `decimals` long, then split at the point.
    const int length = std::max(0, exponent + decimals);
    const int total = std::max(length, decimals);
    const int lead = total - length;
    Fixed f;
    f.all.resize(total);
    for (int p = 0; p < total; ++p)
        f.all[p] = p >= lead && p - lead < n ? digits[p - lead] : '0';
    f.intEnd = total - decimals;
    while (f.intStart < f.intEnd && f.all[f.intStart] == '0')
        ++f.intStart;
    return f;
}

using Text = QVarLengthArray<char, 96>;

QString assemble(const Decimal& d, int minInt, int minFrac, int maxFrac, bool thousands)
{
    const Fixed f = toFixed(d, maxFrac);
    int fracLength = maxFrac;
    while (fracLength > minFrac && f.frac()[fracLength - 1] == '0')
        --fracLength;
    Text out;
    if (d.negative && !f.isZero())
        out.append('-');
    const int n = std::max(f.intLength(), minInt);
    for (int i = 0; i < n; ++i) {
        if (thousands && i > 0 && (n - i) % 3 == 0)
            out.append(',');
        const int from = i - (n - f.intLength());
        out.append(from < 0 ? '0' : f.intDigits()[from]);
    }
    if (fracLength > 0) {
        out.append('.');
        out.append(f.frac(), fracLength);
    }
    return QString::fromLatin1(out.data(), out.size());
}

// No mask: every significant digit of the 15, no trailing zeros.
QString generalFormat(double value, const Decimal& d)
{
    if (d.exponent > 15 || d.exponent < -4)
        return QString::number(value, 'g', 15).toUpper();
    const int decimals = std::max(0, d.count - d.exponent);
    return assemble(d, 1, 0, decimals, false);
}

// The magnitude as formatFixed writes it, without the QString.
Text fixedText(double value, int decimals)
{
    const Fixed f = toFixed(toDecimal(value), decimals);
    Text out;
    if (f.intLength() == 0)
        out.append('0');
    else
        out.append(f.intDigits(), f.intLength());
    if (decimals > 0) {
        out.append('.');
        out.append(f.frac(), decimals);
    }
    return out;
}

} // namespace

QString formatFixed(double value, int decimals)
{
    const Text out = fixedText(value, decimals);
    return QString::fromLatin1(out.data(), out.size());
}

namespace {

// What a number mask asks for, worked out once per mask: a printf-like
// "%.2n" inside text, or digits between literal texts.
struct NumberMask {
    bool printf = false;
    qsizetype specAt = 0, specLength = 0;  // the printf spec within the mask
    QString prefix, suffix;
    int minInt = 1, minFrac = 0, maxFrac = 0;
    bool thousands = false;
};

NumberMask parseNumberMask(const QString& mask)
{
    NumberMask n;
    static const QRegularExpression printfSpec(QStringLiteral("%(?:\\.(\\d+))?([nNfF])"));
    const QRegularExpressionMatch m = printfSpec.match(mask);
    if (m.hasMatch()) {
        n.printf = true;
        n.minFrac = n.maxFrac = m.captured(1).isEmpty() ? 2 : m.captured(1).toInt();
        n.thousands = m.captured(2).compare(QLatin1String("n"), Qt::CaseInsensitive) == 0;
        n.specAt = m.capturedStart();
        n.specLength = m.capturedLength();
        return n;
    }

    // Split the mask into literal text before and after the digits, and the
    // digit pattern itself; quoted text is literal.
    QString pattern;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const int end = mask.indexOf(c, i + 1);
            const QString lit = mask.mid(i + 1, end < 0 ? -1 : end - i - 1);
            (pattern.isEmpty() ? n.prefix : n.suffix) += lit;
            i = end < 0 ? mask.size() : end;
        } else if (c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char('.')
                   || (c == QLatin1Char(',') && !pattern.isEmpty())) {
            pattern += c;
        } else {
            (pattern.isEmpty() ? n.prefix : n.suffix) += c;
        }
    }
    const int point = pattern.indexOf(QLatin1Char('.'));
    const QString intPat = point < 0 ? pattern : pattern.left(point);
    const QString fracPat = point < 0 ? QString() : pattern.mid(point + 1).remove(QLatin1Char('.'));
    n.minInt = int(intPat.count(QLatin1Char('0')));
    n.thousands = intPat.contains(QLatin1Char(','));
    for (QChar c : fracPat) {
        if (c == QLatin1Char('0'))
            n.minFrac = ++n.maxFrac;
        else if (c == QLatin1Char('#'))
            ++n.maxFrac;
    }
    return n;
}

// A report or a screen formats many values with a few masks.
const NumberMask& numberMask(const QString& mask)
{
    thread_local QHash<QString, NumberMask> parsed;
    auto it = parsed.constFind(mask);
    if (it == parsed.cend()) {
        if (parsed.size() > 256)
            parsed.clear();
        it = parsed.insert(mask, parseNumberMask(mask));
    }
    return *it;
}

} // namespace

QString formatNumber(double value, const QString& mask)
{
    if (std::isnan(value))
        return QStringLiteral("NAN");
    if (std::isinf(value))
        return value > 0 ? QStringLiteral("INF") : QStringLiteral("-INF");
    const Decimal d = toDecimal(value);
    if (mask.isEmpty())
        return generalFormat(value, d);

    const NumberMask& m = numberMask(mask);
    if (m.printf) {
        QString number = assemble(d, 1, m.minFrac, m.maxFrac, m.thousands);
        if (m.specAt == 0 && m.specLength == mask.size())
            return number;
        QString out = mask;
        return out.replace(m.specAt, m.specLength, number);
    }
    QString number = assemble(d, m.minInt, m.minFrac, m.maxFrac, m.thousands);
    if (m.prefix.isEmpty() && m.suffix.isEmpty())
        return number;
    const bool minus = number.startsWith(QLatin1Char('-'));
    if (minus)
        number.remove(0, 1);
    return (minus ? QStringLiteral("-") : QString()) + m.prefix + number + m.suffix;
}

QString moneyMask(MoneySeparators separators)
{
    return separators == MoneySeparators::Thousands ? QStringLiteral("#,##0.00") : QStringLiteral("0.00");
}

QString formatMoney(double value, MoneySeparators separators)
{
    // The mask's own reading, without looking the mask up per amount.
    if (!std::isfinite(value))
        return formatNumber(value, moneyMask(separators));
    return assemble(toDecimal(value), 1, 2, 2, separators == MoneySeparators::Thousands);
}

double roundMoney(double value)
{
    const Text text = fixedText(value, 2);
    double magnitude = 0;
    std::from_chars(text.data(), text.data() + text.size(), magnitude);
    return value < 0 && magnitude != 0 ? -magnitude : magnitude;
}

namespace {

// A date and a time of day as the mask spells them. Taking the two apart
// keeps a date from becoming a local date-time, whose time-zone look-up
// (a file check per value) dominated reports of many dated rows.
QString formatParts(const QDate& date, const QTime& time, const QString& mask)
{
    const QString fmt = mask.isEmpty() ? QStringLiteral("dd/mm/yyyy") : mask;
    const QLocale c = QLocale::c();
    const bool twelveHour = fmt.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                            || fmt.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    auto two = [](int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };

    QString out;
    bool afterHour = false;
    for (int i = 0; i < fmt.size();) {
        const QChar ch = fmt[i];
        const QChar lower = ch.toLower();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const int end = fmt.indexOf(ch, i + 1);
            out += fmt.mid(i + 1, end < 0 ? -1 : end - i - 1);
            i = end < 0 ? fmt.size() : end + 1;
            continue;
        }
        if (lower == QLatin1Char('a')) {
            const QString ampm = fmt.mid(i, 5);
            const QString ap = fmt.mid(i, 3);
            const bool pm = time.hour() >= 12;
            if (ampm.compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
                const QString word = pm ? QStringLiteral("PM") : QStringLiteral("AM");
                out += ch.isLower() ? word.toLower() : word;
                i += 5;
                continue;
            }
            if (ap.compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
                const QString word = pm ? QStringLiteral("P") : QStringLiteral("A");
                out += ch.isLower() ? word.toLower() : word;
                i += 3;
                continue;
            }
        }
        int n = 1;
        while (i + n < fmt.size() && fmt[i + n].toLower() == lower)
            ++n;
        switch (lower.unicode()) {
        case 'd':
            out += n == 1 ? QString::number(date.day())
                   : n == 2 ? two(date.day())
                   : n == 3 ? c.dayName(date.dayOfWeek(), QLocale::ShortFormat)
                            : c.dayName(date.dayOfWeek(), QLocale::LongFormat);
            afterHour = false;
            break;
        case 'm':
            if (afterHour && n <= 2) {
                out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            } else {
                out += n == 1 ? QString::number(date.month())
                       : n == 2 ? two(date.month())
                       : n == 3 ? c.monthName(date.month(), QLocale::ShortFormat)
                                : c.monthName(date.month(), QLocale::LongFormat);
            }
            afterHour = false;
            break;
        case 'y':
            out += n <= 2 ? two(date.year() % 100) : QString::number(date.year());
            afterHour = false;
            break;
        case 'h': {
            int h = time.hour();
            if (twelveHour)
                h = h % 12 == 0 ? 12 : h % 12;
            out += n == 1 ? QString::number(h) : two(h);
            afterHour = true;
            break;
        }
        case 'n':
            out += n == 1 ? QString::number(time.minute()) : two(time.minute());
            afterHour = false;
            break;
        case 's':
            out += n == 1 ? QString::number(time.second()) : two(time.second());
            afterHour = false;
            break;
        default:
            out += fmt.mid(i, n);  // separators keep an hour's "m" as minutes
            break;
        }
        i += n;
    }
    return out;
}

} // namespace

QString formatDateTime(const QDateTime& value, const QString& mask)
{
    return value.isValid() ? formatParts(value.date(), value.time(), mask) : QString();
}

QString formatDate(const QDate& value, const QString& mask)
{
    return value.isValid() ? formatParts(value, QTime(0, 0), mask) : QString();
}

QString formatValue(const QVariant& value, const QString& mask)
{
    if (value.isNull() || !value.isValid())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return formatNumber(value.toDouble(), mask);
    case QMetaType::QDate:
        return formatDate(value.toDate(), mask);
    case QMetaType::QDateTime:
        return formatDateTime(value.toDateTime(), mask);
    case QMetaType::QTime:
        return formatDateTime(QDateTime(QDate(1899, 12, 30), value.toTime()),
                              mask.isEmpty() ? QStringLiteral("hh:nn:ss") : mask);
    default:
        return value.toString();
    }
}
