#pragma once

#include "catalog.h"

#include <QList>
#include <QVariantList>

class Connection;

// Rows a screen holds (a read workbook, a report built in memory) as the one
// table of a private in-memory database, so that the dataset layer and the
// reports serve them like any stored table. Opens `c` afresh, creates the
// table and inserts the rows in one transaction, each row's values in the
// table's column order (missing values are null). Throws DbError.
void openMemoryTable(Connection& c, const TableDef& table, const QList<QVariantList>& rows);
