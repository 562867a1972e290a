#pragma once

#include <QString>
#include <memory>

class Connection;
class Dataset;

// The chart's main accounts as the report screens list them to pick one:
// on a cursor of their own, by title, searched by what the title contains.
class MainAccountList {
public:
    explicit MainAccountList(Connection& business);
    ~MainAccountList();

    // Open on first use.
    Dataset& rows();
    // Titles containing the typed text as it stands (quotes, "*", "%" too);
    // every main account when empty.
    void search(const QString& typed);
    // The main account the cursor is on; 0 when the list is empty.
    qint64 current();
    QString currentTitle();

private:
    Connection& conn_;
    std::unique_ptr<Dataset> rows_;
};
