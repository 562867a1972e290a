#include "inlinedstatement.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QSqlField>
#include <QTime>

#include <algorithm>
#include <cmath>

namespace {

// Null as the driver sends it for a prepared statement's value.
bool nullValue(const QVariant& v)
{
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString: return v.toString().isNull();
    case QMetaType::QByteArray: return v.toByteArray().isNull();
    case QMetaType::QDate: return !v.toDate().isValid();
    case QMetaType::QTime: return !v.toTime().isValid();
    case QMetaType::QDateTime: return !v.toDateTime().isValid();
    default: return false;
    }
}

QString literal(const QVariant& v, const QSqlDriver& driver)
{
    if (nullValue(v))
        return QStringLiteral("NULL");
    if (v.typeId() == QMetaType::QByteArray) {
        QSqlField f(QString(), QMetaType(QMetaType::QByteArray));
        f.setValue(v);
        return driver.formatValue(f);
    }
    QString text;
    switch (v.typeId()) {
    case QMetaType::Bool: text = v.toBool() ? QStringLiteral("true") : QStringLiteral("false"); break;
    case QMetaType::QDate: text = v.toDate().toString(Qt::ISODate); break;
    case QMetaType::Double:
    case QMetaType::Float:
        // Whole amounts only (see preparedOnly), written out in full: a
        // whole-number column reads "1e+20" as no number at all, but
        // 100000000000000000000 as one too large.
        text = QString::number(v.toDouble(), 'f', 0);
        break;
    default: text = v.toString(); break;
    }
    QSqlField f(QString(), QMetaType(QMetaType::QString));
    f.setValue(text);
    return driver.formatValue(f);
}

// An amount with a fraction, or none at all, goes to a prepared statement:
// there the server rounds it into a whole-number column, where a quoted
// literal would be refused, so the same statement never does both.
bool preparedOnly(const QVariant& v)
{
    if (v.isNull() || (v.typeId() != QMetaType::Double && v.typeId() != QMetaType::Float))
        return false;
    const double d = v.toDouble();
    return !std::isfinite(d) || d != std::trunc(d);
}

} // namespace

std::optional<QString> replacedMarks(const QString& sql, qsizetype values,
                                     const std::function<std::optional<QString>(qsizetype mark, bool afterWord)>& mark)
{
    QString out;
    out.reserve(sql.size() + values * 8);
    qsizetype next = 0;
    QChar quote;
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar ch = sql.at(i);
        if (!quote.isNull()) {
            // A doubled quote inside a quoted text stays inside it.
            if (ch == quote)
                quote = QChar();
            out += ch;
            continue;
        }
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"')) {
            quote = ch;
            out += ch;
        } else if ((ch == QLatin1Char('-') || ch == QLatin1Char('/')) && i + 1 < sql.size()
                   && sql.at(i + 1) == (ch == QLatin1Char('-') ? QLatin1Char('-') : QLatin1Char('*'))) {
            return std::nullopt;
        } else if (ch == QLatin1Char('?')) {
            if (next >= values)
                return std::nullopt;
            const bool afterWord = i > 0 && (sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char('_'));
            const std::optional<QString> replaced = mark(next++, afterWord);
            if (!replaced)
                return std::nullopt;
            out += *replaced;
        } else {
            out += ch;
        }
    }
    if (!quote.isNull() || next != values)
        return std::nullopt;
    return out;
}

std::optional<QString> inlinedStatement(const QString& sql, const QVariantList& values, const QSqlDriver& driver)
{
    if (sql.contains(QLatin1Char('$')) || sql.contains(QLatin1Char('\\'))
        || std::any_of(values.cbegin(), values.cend(), preparedOnly))
        return std::nullopt;
    // A letter before a mark would change how the literal reads (E'...').
    return replacedMarks(sql, values.size(), [&](qsizetype i, bool afterWord) -> std::optional<QString> {
        if (afterWord)
            return std::nullopt;
        return literal(values.at(i), driver);
    });
}
