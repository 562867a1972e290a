#pragma once

#include "dberror.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

// What a store asks of a row it writes: the column still holds what it was
// read with. One row's store and rows stored together ask it alike.
inline void appendStillHolds(QString& sql, QVariantList& params, const QString& column, const QVariant& was)
{
    sql += column;
    if (was.isNull()) {
        sql += QLatin1String(" IS NULL");
    } else {
        sql += QLatin1String(" = ?");
        params << was;
    }
}

[[noreturn]] inline void throwRowNotLocated()
{
    throw DbError(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}
