#pragma once

#include "output.h"
#include "reportdescription.h"
#include "reportperiod.h"

#include <QString>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

class Connection;
class Dataset;
class WorkTable;

// What a report menu's controls say when one of its buttons is pressed.
struct ReportRequest {
    // Paper: the preview, the printer and PDF. Workbook: "Excel" ("Export").
    enum class Output { Paper, Workbook };

    ReportPeriod period = ReportPeriod::today();
    int kind = 0;               // the chosen kind's place in the menu's list
    std::vector<bool> options;  // the menu's tick boxes, in the order the menu lists them
    Output output = Output::Paper;
    // Long work (a work table's fill) reports here: rows done and their
    // number. A window shows it; by default it goes nowhere.
    std::function<void(int done, int total)> progress = [](int, int) {};

    bool option(int i) const { return i >= 0 && i < int(options.size()) && options[i]; }
};

// The logic behind a report menu window. A menu says what each request
// prints (describe()); reading its rows, refilling its work table, laying
// it out and writing it are done here alike for every menu. The rows stay
// open after a run, as long as the menu lives or until it reads that table
// again, because the preview pages through them.
class ReportMenu {
public:
    explicit ReportMenu(Connection& connection);
    virtual ~ReportMenu();
    ReportMenu(const ReportMenu&) = delete;
    ReportMenu& operator=(const ReportMenu&) = delete;

    // The layout of the request's kind and where its rows come from. Reads
    // and writes nothing: the rows are read when the report is made.
    virtual ReportDescription describe(const ReportRequest& request) = 0;

    // The report over the request's rows, for the preview, the printer and PDF.
    virtual Report report(const ReportRequest& request);

    // The request's rows as its workbook's sheet, written to `path`. False,
    // and nothing written, when its kind has no workbook.
    virtual bool exportSheet(const ReportRequest& request, const QString& path);

    // A description's rows, open: a work table is first refilled with this
    // menu's rows of this run (in one transaction: a failure keeps the last
    // run's rows), a table is filtered and ordered.
    Dataset& rows(const ReportDescription& d);

    Connection& connection() const { return conn_; }

private:
    Connection& conn_;
    // One dataset and one work table per table read, as a layout keeps its query.
    std::map<std::pair<Connection*, QString>, std::unique_ptr<Dataset>> datasets_;
    std::map<std::pair<Connection*, QString>, std::unique_ptr<WorkTable>> workTables_;
};
