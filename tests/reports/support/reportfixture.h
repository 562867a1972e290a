#pragma once

#include "corefixture.h"
#include "reportmenu.h"
#include "reportpick.h"

#include <QDateTime>
#include <QStringList>
#include <vector>

class Report;

// What the report tests work out by hand: March 2026 as the period, three
// items with their categories and makers, and how a report is read back.
namespace ReportShop {

inline const ReportPeriod march{QDate(2026, 3, 1), QDate(2026, 3, 31)};
QDateTime at(int month, int day, int hour = 10, int minute = 0);
// What a menu's controls say: a kind, its tick boxes, March unless told.
ReportRequest ask(int kind, std::vector<bool> options = {}, const ReportPeriod& period = march);

struct Item {
    const char* code;
    int number, category, maker;
};
// A1 and C3 are of "Cat One", B2 of "Cat Two"; A1 is made by "Maker One",
// B2 and C3 by "Maker Two".
inline constexpr Item A1{"A1", 101, 1, 1}, B2{"B2", 102, 2, 2}, C3{"C3", 103, 1, 2};
// The item's columns on a document line, where it is named "<code> item".
QVariantMap lineColumns(const Item& item);

// The printed report's lines, without the foot that carries today's date.
QStringList printedLines(const Report& report);
// The same compared whole with the golden file of that name.
void comparePrinted(const Report& report, const QString& golden);
// The report's detail rows, each cell as it prints.
QList<QStringList> printedRows(const Report& report);
// A workbook's cells as read, without the empty cells a row ends in.
QList<QStringList> sheetCells(const QString& path);

} // namespace ReportShop

// A fresh database with the company that heads every report, and on demand
// the items and the party accounts the documents name.
class ReportFixture : public CoreFixture {
public:
    explicit ReportFixture(const QString& backend);

    // The makers, the categories and the three items, in Stock as "<code> name".
    void addItems();
    // A customer's or supplier's account in the party list.
    void addParty(int id, int accountNo, const QString& name);
    // The current row of a pick's list, as the menu's pickers leave it.
    void pick(ReportPick which, const QVariant& key);
};
