#pragma once

#include "dataset.h"
#include "reportmenu.h"

#include <QString>

class Connection;

// The stock lists as report menus: each list window shows the menu's rows
// in its grid and prints them through the report window base.

// "LesQty": the items below their reorder level. Kind 0 lists every
// category's, kind 1 ("By Catagory") the current category's only.
class ReorderList : public ReportMenu {
public:
    explicit ReorderList(Connection& business);

    Dataset& categories() { return categories_; }
    Dataset& items() { return items_; }

    // The category list narrowed to names containing `typed` (empty: all).
    void findCategories(const QString& typed);
    // Runs the list for the request's kind ("Refresh").
    void select(const ReportRequest& request);

    ReportDescription describe(const ReportRequest& request) override;
    // The list run again for the request, with its category named.
    Report report(const ReportRequest& request) override;
    // The rows the list shows now as a workbook, no category named.
    bool exportSheet(const ReportRequest& request, const QString& path) override;

private:
    bool byCategory(const ReportRequest& request) const;

    Dataset categories_;
    Dataset items_;
};

// "Top Sales ": the items sold in the request's period, ranked by its kind
// (orders, quantity, profit), printed as "Fast moving Items".
class FastMovingList : public ReportMenu {
public:
    explicit FastMovingList(Connection& business);

    Dataset& sold() { return sold_; }

    // The barcode box: the list narrowed to barcodes containing this text.
    void setBarcodeLike(const QString& text) { barcodeLike_ = text; }
    // Runs the list for the request ("Apply").
    void select(const ReportRequest& request);

    ReportDescription describe(const ReportRequest& request) override;
    // The rows the list shows; the request's when it was not run yet.
    Report report(const ReportRequest& request) override;

private:
    Dataset sold_;
    QString barcodeLike_;
};

// "Item Flow": one item's movement card for the request's period, grouped
// by store with the first option. Each run rebuilds the workstation's work
// table first, its progress reported to the request.
class ItemFlowCard : public ReportMenu {
public:
    ItemFlowCard(Connection& business, Connection& workstation);

    // The item the next card is for: its barcode and the name printed.
    void setItem(const QString& barcode, const QString& name);

    ReportDescription describe(const ReportRequest& request) override;
    Report report(const ReportRequest& request) override;

private:
    Connection& workstation_;
    Dataset flow_;
    QString barcode_;
    QString name_;
};
