#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>

class Connection;

// A quantity taken off one row (an item's stock, a store's stock) by a
// single conditional write inside the caller's transaction: unless the
// caller may go below zero, the row is written only while at least the
// amount is left, so two workstations taking the last units cannot both
// succeed. `extraSets` ("{Column} = ?, ...") are written in the same
// statement, their values in extraParams. False when nothing was taken.
struct QuantityTake {
    QString table;
    QString keyColumn;
    QVariant key;
    QString column;
    double amount = 0;
    bool belowZero = false;
    QString extraSets;
    QVariantList extraParams;
};

bool takeQuantity(Connection& c, const QuantityTake& t);
