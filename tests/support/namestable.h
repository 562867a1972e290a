#pragma once

#include "catalog.h"

// The same names in two tables, one searched through its search index.
inline TableDef namesTable(const QString& name, bool searched)
{
    TableDef t;
    t.name = name;
    t.key = QStringLiteral("Lineno");
    t.columns = {{QStringLiteral("Lineno"), FieldType::Integer, 0, true},
                 {QStringLiteral("Arabic_Name"), FieldType::Text, 200},
                 {QStringLiteral("Barcode"), FieldType::Text, 50}};
    if (searched)
        t.searchColumns = {QStringLiteral("Arabic_Name"), QStringLiteral("Barcode")};
    return t;
}
