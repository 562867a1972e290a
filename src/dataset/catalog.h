#pragma once

#include "fieldtype.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

// A stored column as the schema defines it.
struct ColumnDef {
    QString name;          // canonical spelling
    FieldType type = FieldType::Text;
    int size = 0;          // text width; 0 = long text
    bool autoIncrement = false;
    QVariant defaultValue{};  // given to rows that exist when the column is added, and to new rows
};

// A table or view as the schema defines it. Views are read-only.
struct TableDef {
    QString name;              // canonical spelling
    QList<ColumnDef> columns;  // in stored order
    QString key;               // primary key column, empty when the table has none
    bool isView = false;
    QString viewSql;           // SELECT text of a view; identifiers written {Name}
    QList<QStringList> indexes;  // columns of each index for the program's look-ups
    // Columns that no two rows may share, texts compared as the look-ups
    // compare them (letter case ignored); rows whose text is empty or null
    // are left out.
    QList<QStringList> uniqueIndexes;
    QStringList searchColumns;   // text columns searched for what they contain
    // Text columns that lists filter by what they contain, without the
    // search boxes' help: only a server indexes them (trigrams of the folded
    // text); elsewhere such a filter reads the table.
    QStringList containsColumns;

    const ColumnDef* column(const QString& anyCase) const;
    int columnIndex(const QString& anyCase) const;
};

// The tables one database holds, looked up by name in any letter case.
class Catalog {
public:
    void add(const TableDef& table);
    const TableDef* table(const QString& anyCase) const;
    QList<const TableDef*> tables() const;  // in the order added
    bool isEmpty() const { return order_.isEmpty(); }
    // Changes with every table added or replaced, and differs between
    // catalogs made apart: what was made from the tables knows when to be
    // made again.
    quint64 changes() const { return changes_; }

    // The schema version these tables make; recorded in the database so an
    // older database is upgraded and a newer one refused.
    int version = 0;

private:
    QHash<QString, TableDef> tables_;  // by lower-case name
    QList<QString> order_;
    quint64 changes_ = 0;
};
