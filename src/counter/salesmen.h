#pragma once

#include <QString>
#include <functional>
#include <optional>

class DataModule;
class Dataset;
class Prompter;

// A salesman chosen in the salesman file.
struct SalesmanChoice {
    qint64 id = 0;
    QString name;
};

// Writes a picked salesman into the caller's own document (the invoice or
// return its screen shows); false when it has nothing to write into.
using SalesmanTaker = std::function<bool(const SalesmanChoice&)>;

// The salesman file `Salesmane` on the shared `Salesmanefile` cursor, whose
// current row the report menus read as their choice.
class SalesmanFile {
public:
    SalesmanFile(DataModule& dm, Prompter& prompter);

    Dataset& list();

    // Read again with its filter on and empty.
    void open();
    // The name box: names containing the text; an empty box lists all.
    void search(const QString& typed);
    // "&New": every salesman listed again and a new row begun.
    void newSalesman();
    // "Save" and closing: a pending edit of the salesman and of his
    // commission rows is stored.
    void storePending();
    // "&Delete" after its question; documents keep the name they carry.
    bool remove();
    // The current salesman; nothing on an empty list or an unstored row.
    std::optional<SalesmanChoice> current();

private:
    DataModule& dm_;
    Prompter& prompter_;
};
