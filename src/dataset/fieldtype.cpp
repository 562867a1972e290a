/*
 * Brings values read from a database to the one Qt type that stands for their field's type. The
 * conversion goes by field type first and by the type of the incoming value second, so a value
 * that already fits is handed on without work. A caller that gives its value up has it moved when
 * it fits, and converted like the rest when it does not. Date and time text goes through a quick
 * fixed-layout reader, then through Qt's own parsers in turn. No state is kept between calls.
 */
#include "fieldtype.h"

#include <QDate>
#include <QDateTime>

#include <optional>
#include <utility>

QString fieldTypeName(FieldType type)
{
    switch (type) {
    case FieldType::Integer: return QStringLiteral("Integer");
    case FieldType::Float: return QStringLiteral("Float");
    case FieldType::Text: return QStringLiteral("Text");
    case FieldType::Bool: return QStringLiteral("Bool");
    case FieldType::Date: return QStringLiteral("Date");
    case FieldType::DateTime: return QStringLiteral("DateTime");
    case FieldType::Blob: return QStringLiteral("Blob");
    }
    // Reached only by a value outside the enum; the name is then an empty string.
    return {};
}

// "yyyy-MM-dd HH:mm:ss", as SQLite holds every stored date-time, read
// without the general parser (a wide row holds several). Anything else,
// an invalid day or hour included, is left to it.
static std::optional<std::pair<QDate, QTime>> storedParts(const QString& text)
{
    // The length is tested first, so the fixed positions read here and below are inside the text.
    if (text.size() != 19 || text[4] != u'-' || text[7] != u'-' || text[10] != u' ' || text[13] != u':'
        || text[16] != u':')
        return std::nullopt;
    const auto number = [&text](int at, int digits) {
        int n = 0;
        for (int i = at; i < at + digits; ++i) {
            const char16_t c = text[i].unicode();
            if (c < u'0' || c > u'9')
                return -1;
            n = n * 10 + (c - u'0');
        }
        return n;
    };
    const QDate date(number(0, 4), number(5, 2), number(8, 2));
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // Text of the right shape can still name no real day: "2024-02-30 10:00:00" passes the layout
    // test and is turned down here.
    if (!date.isValid() || !QTime::isValid(hour, minute, second))
        return std::nullopt;
    return std::pair{date, QTime(hour, minute, second)};
}

static std::optional<QDateTime> storedDateTime(const QString& text)
{
    if (const auto parts = storedParts(text))
        return QDateTime(parts->first, parts->second);
    return std::nullopt;
}

static QDateTime parseDateTime(const QString& text)
{
    if (auto stored = storedDateTime(text))
        return *stored;
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // Last resort: the first ten characters as a day, with midnight as the time. "2024-03-05 late"
    // becomes 2024-03-05 00:00.
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    // Still invalid when no attempt could read the text; no error is raised.
    return dt;
}

// Whether a read value already is what toFieldValue would make of it.
static bool storedAs(FieldType type, const QVariant& raw)
{
    // Null values are kept out so that toFieldValue can turn them into an empty QVariant. Bool and
    // Blob have no case here, so their values are converted each time.
    switch (raw.typeId()) {
    case QMetaType::LongLong: return type == FieldType::Integer && !raw.isNull();
    case QMetaType::Double: return type == FieldType::Float && !raw.isNull();
    case QMetaType::QString: return type == FieldType::Text && !raw.isNull();
    case QMetaType::QDate: return type == FieldType::Date && !raw.isNull();
    case QMetaType::QDateTime: return type == FieldType::DateTime && !raw.isNull();
    default: return false;
    }
}

QVariant toFieldValue(FieldType type, const QVariant& raw)
{
    // A null loses its driver's type here: whatever it was, the result is a QVariant without type.
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    // Values read from the database mostly come as their field's type already.
    const int id = raw.typeId();
    switch (type) {
    case FieldType::Integer:
        // Conversion reports no failure: text that is not a number gives 0.
        return id == QMetaType::LongLong ? raw : QVariant(raw.toLongLong());
    case FieldType::Float:
        return id == QMetaType::Double ? raw : QVariant(raw.toDouble());
    case FieldType::Text:
        return id == QMetaType::QString ? raw : QVariant(raw.toString());
    case FieldType::Bool:
        // Text has its own list of true words, and other text is false: " Yes " gives true and "2"
        // gives false, though the integer 2 is true through toBool.
        if (id == QMetaType::QString) {
            const QString s = raw.toString().trimmed().toLower();
            return QVariant(s == u"1" || s == u"true" || s == u"t" || s == u"-1" || s == u"yes");
        }
        return QVariant(raw.toBool());
    case FieldType::Date:
        if (id == QMetaType::QDate)
            return raw;
        if (id == QMetaType::QDateTime)
            return QVariant(raw.toDateTime().date());
        // The day alone: a local date-time costs a time-zone look-up per value.
        if (const auto parts = storedParts(raw.toString()))
            return QVariant(parts->first);
        return QVariant(parseDateTime(raw.toString()).date());
    case FieldType::DateTime:
        if (id == QMetaType::QDateTime)
            return raw;
        if (id == QMetaType::QDate)
            return QVariant(QDateTime(raw.toDate(), QTime(0, 0)));
        return QVariant(parseDateTime(raw.toString()));
    case FieldType::Blob:
        return QVariant(raw.toByteArray());
    }
    return raw;
}

QVariant takeFieldValue(FieldType type, QVariant& raw)
{
    // When the type fits, raw is moved from and its content must not be used afterwards; otherwise
    // it is only read.
    return storedAs(type, raw) ? std::move(raw) : toFieldValue(type, raw);
}
