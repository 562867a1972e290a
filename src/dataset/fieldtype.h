#pragma once

#include <QString>
#include <QVariant>

// The kinds of value a column holds. Money and quantities are Float (double),
// as the business database stores them.
enum class FieldType {
    Integer,   // whole numbers, keys
    Float,     // money and quantities
    Text,      // short and long text
    Bool,      // switches and rights
    Date,      // calendar day
    DateTime,  // day and time of day
    Blob       // pictures
};

QString fieldTypeName(FieldType type);

// Converts a value read from any driver to the canonical Qt type of the field
// (SQLite hands back dates as text and booleans as integers).
QVariant toFieldValue(FieldType type, const QVariant& raw);
// The same for a value read that the caller gives up: taken over as it is
// when it already has the field's type.
QVariant takeFieldValue(FieldType type, QVariant& raw);
