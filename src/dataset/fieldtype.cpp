#include "fieldtype.h"

#include <QDate>
#include <QDateTime>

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
    return {};
}

static QDateTime parseDateTime(const QString& text)
{
    QDateTime dt = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    if (!dt.isValid())
        dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!dt.isValid()) {
        const QDate d = QDate::fromString(text.left(10), Qt::ISODate);
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

QVariant toFieldValue(FieldType type, const QVariant& raw)
{
    if (raw.isNull() || !raw.isValid())
        return QVariant();
    // Values read from the database mostly come as their field's type already.
    const int id = raw.typeId();
    switch (type) {
    case FieldType::Integer:
        return id == QMetaType::LongLong ? raw : QVariant(raw.toLongLong());
    case FieldType::Float:
        return id == QMetaType::Double ? raw : QVariant(raw.toDouble());
    case FieldType::Text:
        return id == QMetaType::QString ? raw : QVariant(raw.toString());
    case FieldType::Bool:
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
