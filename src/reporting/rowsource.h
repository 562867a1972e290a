#pragma once

#include <QVariant>
#include <memory>

class Connection;
struct TableDef;

// Rows a report holds in memory as what it built (lines, amounts, dates)
// and lays out only when a row is read: a grid reads the rows it shows, a
// search the column it searches, a print every row once. A long report is
// then not written as text into a table and read back.
class RowSource {
public:
    virtual ~RowSource();
    virtual int rowCount() const = 0;
    // The value of row `row` (0-based) in the `column`-th column after the
    // key (0-based); null: the cell is empty.
    virtual QVariant value(int row, int column) const = 0;
};

// A report's table whose rows are a RowSource's: `table` becomes the one
// table of `c`, opened afresh as a private in-memory SQLite database, and
// reads the rows of the source given last. Datasets, filters and the report
// layouts serve it as any stored table; it cannot be written. The table's
// first column is its key, an integer: a row's number from 1.
class RowSourceTable {
public:
    RowSourceTable(Connection& c, const TableDef& table);
    ~RowSourceTable();
    RowSourceTable(const RowSourceTable&) = delete;
    RowSourceTable& operator=(const RowSourceTable&) = delete;

    // The rows read from now on; null: none. A read running meanwhile keeps
    // the rows it started on.
    void show(std::shared_ptr<const RowSource> rows);

    struct Slot;

private:
    std::shared_ptr<Slot> slot_;
};
