#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>

class Connection;
class DataModule;
class Dataset;

// Cost centres (`CostCenter`): the file, the tag the picker puts on the
// caller's record by its caller code, and the centre's profit report.
namespace CostCentres {

struct Centre {
    qint64 id = 0;
    QString name;
};

// "Add New": a centre of that name (an empty name too); its number.
qint64 add(Connection& c, const QString& name);

// The picker's search box: names containing the typed text, matched
// literally. Empty text: no filter.
QString nameFilter(const QString& typed);

// The file as its window shows it, on the shared `CostCenter` cursor.
// Showing: the centres read again.
void openList(DataModule& dm);
// The search box: the centres whose names hold the text; empty, all.
void searchList(DataModule& dm, const QString& typed);
// "Add New": the centre added and read again, then current.
void addToList(DataModule& dm, const QString& name);
// Closing: a renamed centre stored, or its change dropped when the store
// is refused.
void storeListEdit(DataModule& dm);
// The centre the list stands on; none on an empty list.
std::optional<Centre> current(DataModule& dm);

// What a pick did for a caller code.
enum class Applied {
    None,      // the code names no record: the picker stays open
    Written,   // the caller's record carries the centre
    Report     // "CostRep": the report screen takes the centre itself
};

// Puts the centre on the record the caller code names: "Pur" the current
// purchase invoice and all its lines (one transaction, refused once the
// invoice is posted), "Paid" the current payment voucher line, "Sal" the
// current sales invoice line, "SR" the current sales return line, "JV" the
// current journal voucher line, "PurRet" the current purchase return.
// Throws DbError when the record cannot be written.
Applied apply(DataModule& dm, const QString& callerCode, const Centre& centre);

// The current row of a document's lines (a screen's own book) given the
// centre's number and name (`nameColumn`) and stored; the dataset's guard
// refuses it once the document is posted. Throws DbError.
void tagCurrent(Dataset& lines, const QString& nameColumn, const Centre& centre);

// The purchase invoice's header and lines (of the tax-free book with
// `taxFree`), in one transaction that first takes the invoice (refused with
// DocumentPosted once it is posted).
void tagPurchaseInvoice(Connection& c, qint64 invoice, const Centre& centre, bool taxFree = false);

// ------------------------------------------------------------ the report

// One row of the report; `cols` are col1..col12 and cOL13 (index 0 = col1),
// kind "H" heading, "T" total, empty for data and separator rows.
struct ReportRow {
    QStringList cols;  // 13 texts
    QString kind;
};

// "Retrive": the purchase lines of the centre with what was returned, sold
// and returned by customers of each item under the same centre, its
// expenses (payment and journal vouchers) and the totals.
QList<ReportRow> report(Connection& c, qint64 centre);

} // namespace CostCentres
