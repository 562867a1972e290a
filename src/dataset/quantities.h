#pragma once

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <vector>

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

// Quantities taken off many rows of one table in one write, each row its own
// amount (and, in `perRowColumn`, its own value), `extraSets` the same for
// every row. Every row is taken or the caller's transaction must be rolled
// back: false when a row lacks its amount or is gone. On a server the rows
// are locked in key order first, as single takes made in key order lock
// them, so that postings running at once cannot deadlock.
struct QuantityTakes {
    struct Row {
        QVariant key;
        double amount = 0;
        QVariant value;  // of perRowColumn
    };
    QString table;
    QString keyColumn;
    QString column;
    bool belowZero = false;
    QString extraSets;
    QVariantList extraParams;
    QString perRowColumn;  // empty: none
    std::vector<Row> rows;
};

bool takeQuantities(Connection& c, const QuantityTakes& t);
