#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class Catalog;
class Connection;

// How much data a generated database holds.
struct GeneratorSize {
    int items = 0;            // Stock rows
    int invoices = 0;         // Sales_Main rows
    int linesPerInvoice = 0;  // Sales_Detial rows per invoice
    int ledgerRows = 0;       // Transection rows

    // Every table holds about n rows: n items, n ledger rows, n invoice lines.
    static GeneratorSize uniform(int n);
    // Stable text naming this size, used for the cached file.
    QString tag() const;
};

// The tables the benchmarks read. Kept in one place so that the program's full
// schema can take their place.
void addBenchTables(Catalog& catalog);

// The barcode of the i-th generated item (0-based), so that benchmarks can
// look up items that exist.
QString benchBarcode(int item);

// Creates the tables of the connection's catalog (which must define those of
// addBenchTables) and their indexes, and fills them with deterministic
// pseudo-random data. The tables must be empty.
void generateDatabase(Connection& conn, const GeneratorSize& size);

// Path of a SQLite database of this size under $STORVANE_BENCH_DIR (default
// /tmp/storvane-bench), generated on first use and reused afterwards.
QString cachedBenchDatabase(const GeneratorSize& size);

// The databases of a benchmark that builds its shop with the tests' fixture:
// "sqlite", and "postgres" on the server scripts/bench started, when it did
// (its address is handed on to the fixture).
QStringList fixtureEngines();

// The body of every benchmark program: runs the benchmarks named on the
// command line with an application object (the SQL drivers are plugins Qt
// finds through it), then lets the program close its databases while the
// drivers are still loaded.
int runBenchmarks(int argc, char** argv, const std::function<void()>& closeDatabases);
