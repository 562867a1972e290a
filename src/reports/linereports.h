#pragma once

#include "reportdescription.h"

#include <QStringList>

// What the item-line reports of the sales and purchase books share.

// Filters joined by "and"; empty ones left out.
QString allOf(const QStringList& filters);

// The category totals' outer grouping: the category's name over its lines,
// "Total for " and the name under them.
ReportGrouping categoryTotals();

// A grouping on `field` headed by the row's `heading` field.
ReportGrouping groupedBy(const QString& field, const QString& heading);
