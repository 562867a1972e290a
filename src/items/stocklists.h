#pragma once

#include "report.h"

#include <QDate>
#include <optional>

class Connection;
class Dataset;

// The stock lists beside the item file: the items below their reorder level
// ("LesQty") and the fast-moving items ("Top Sales ").
namespace StockLists {

// The items whose stock has fallen below their reorder level, on a cursor
// of the item table the list owns, by category; with a category, that
// category's only. Gives the cursor the calculated field "RequiredQty".
void selectReorder(Dataset& items, std::optional<qint64> category);
// The reorder report over that cursor; `category` names the category shown.
Report reorderReport(Dataset& items, const QString& company, const QString& category);

enum class Rank { Orders, Qty, Profit };

// The items sold from `from` to the end of `to`, one row each: `barcode`,
// `Orders` (sales lines), `qty1`, `profit1`, and the calculated `ItemName`
// and, as numbers on every engine, `OrdersSold`, `QtySold`, `ProfitSold`.
// Lines of invoices not yet saved count too. `barcodeLike` narrows the rows
// to barcodes containing that text.
void selectFastMoving(Dataset& sold, const QDate& from, const QDate& to, Rank rank, const QString& barcodeLike = {});
// "Fast moving Items" over that cursor.
Report fastMovingReport(Dataset& sold, const QString& company);

} // namespace StockLists
