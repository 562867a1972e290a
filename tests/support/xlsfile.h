#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

// Writes a workbook of one sheet "Sheet1" in the old Excel format (.xls)
// through Debian's python3-xlwt: the header row, then the rows (numbers as
// number cells, texts as text cells, null cells left empty; a row of nulls
// is an empty row). Returns false with the reason in *error.
bool writeXls(const QString& path, const QStringList& headers, const QList<QVariantList>& rows,
              QString* error = nullptr);
