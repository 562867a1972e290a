#pragma once

#include "commitcheck.h"
#include "fieldtype.h"

#include <QString>
#include <QVariant>
#include <QVariantList>
#include <optional>
#include <vector>

class Connection;
class DataModule;
class Dataset;
class Dialect;

// The taxed book of sales invoices and its tax-free twin.
enum class SalesBook { Taxed, TaxFree };

// What the actions on the two books share: their table and dataset names,
// statements written in them, and reading an invoice's datasets again.
namespace SalesBooks {

// Values of a header's `Cash`; any other value is a card invoice.
constexpr int CashInvoice = 0;
constexpr int CreditInvoice = 1;

// What differs between the taxed book and the tax-free one.
struct Book {
    SalesBook kind;
    QString header;     // Sales_Main / Sales_MainNT
    QString lines;      // Sales_Detial / Sales_DetialNT
    QString stockQty;   // the item's and the store's quantity of this book
    QString tranType;   // ledger code
    QString userField;  // the header field stamped with the posting user
    bool taxFree;
};

Book bookOf(SalesBook book);

// Table and column names of the two books written {Name}: {H} the header
// table, {L} the line table, {Q} the book's stock quantity.
QString named(const Book& b, QString sql);

// The two books keep their sold serial numbers in one table and number
// their invoices and lines apart, so every statement on `StockSubSales`
// names the book: the condition selecting its rows (`alias` the table's
// alias in the statement, or empty) and the mark its new rows take.
QString ownSerials(const Book& b, const QString& alias = {});
int serialMark(const Book& b);

// Columns of the invoice's header row; nothing when there is no such invoice.
std::optional<QVariantList> headerRow(Connection& c, const Book& b, qint64 invoice, const QString& columns, int count);

// Whether the invoice is posted, as the database has it now.
bool isPosted(Connection& c, const Book& b, qint64 invoice);

// How a posting and an un-posting whose commit got no answer are named to
// the user.
CommitCheck::Words uncertainPosting(qint64 invoice);
CommitCheck::Words uncertainUnposting(qint64 invoice);

// Statements of one action on a connection, in the book's names.
class Sql {
public:
    Sql(Connection& c, const Book& b);

    std::optional<QVariantList> row(const QString& sql, const QVariantList& params, int columns);
    std::vector<QVariantList> rows(const QString& sql, const QVariantList& params, int columns);
    // The number of rows written.
    int write(const QString& sql, const QVariantList& params);
    QVariant db(FieldType type, const QVariant& v) const;
    // "column = ?" whatever the case of the stored text.
    QString textEquals(const QString& column) const;

private:
    Connection& c_;
    const Dialect& d_;
    Book b_;
};

// The book's datasets in the data module.
struct Datasets {
    Dataset& header;
    Dataset& lines;
    Dataset& lastLines;  // the second line cursor
    Dataset& serials;    // the sold serial numbers of the current line
};

Datasets datasetsOf(DataModule& dm, SalesBook book);
inline Datasets datasetsOf(DataModule& dm, const Book& b) { return datasetsOf(dm, b.kind); }

bool editing(const Dataset& ds);
void reopen(Dataset& ds);
// Reads a list again: where its rows stand when it is open and not being
// edited (a grid showing it keeps its place), else closed and opened.
void reread(Dataset& ds);
void reopenIfOpen(Dataset& ds);

// Whether relocate() opens the lines when they were closed and the invoice
// is not found.
enum class LinesAfter { Open, OpenIfOpenOrFound };

// Reads the invoice's rows again from the database and stands on it.
bool relocate(DataModule& dm, const Datasets& ds, qint64 invoice, LinesAfter lines);
// The same for a list that stands on the invoice already: only its header
// row and its lines are read again, the rest of the list stays as read.
bool rereadInvoice(DataModule& dm, const Datasets& ds, qint64 invoice);
// After a posting, which writes the header but only reads the lines: the
// header row is read again and the lines' looked-up stock and amounts in the
// header's currency are worked out again; the lines are not read again.
bool rereadPostedInvoice(DataModule& dm, const Datasets& ds, qint64 invoice);

} // namespace SalesBooks
