#pragma once

#include <QString>

class DataModule;
class Dataset;

// The taxed book of purchase invoices and its tax-free twin.
enum class PurchaseBook { Taxed, TaxFree };

namespace PurchaseBooks {

// What differs between the taxed book and the tax-free one.
struct Book {
    PurchaseBook kind;
    bool taxFree;
    QString header;    // Purchase_Main / Purchase_MainNT
    QString lines;     // Purchase_Detial / Purchase_DetialNT
    QString stockQty;  // the item's and the store's quantity of this book
    QString tranType;  // ledger code "PI" / "PIN"
};

Book bookOf(PurchaseBook book);

// Table and column names of the book written {Name}: {H} the header table,
// {L} the line table, {Q} the book's stock quantity.
QString named(const Book& b, QString sql);

// The two books keep their serial numbers in `StockSubPurchase` and number
// their invoices and lines apart, so every statement on it names the book:
// the condition selecting its rows (`alias` the table's alias, or empty)
// and the mark its new rows take.
QString ownSerials(const Book& b, const QString& alias = {});
int serialMark(const Book& b);

// The book's datasets in the data module.
struct Datasets {
    Dataset& header;   // Purchase_Main / Purchase_MainNT
    Dataset& lines;    // Purchases / PurchasesNT
    Dataset& serials;  // StockSubPurchase / StockSubPurchaseNT: the current line's numbers
};

Datasets datasetsOf(DataModule& dm, const Book& b);

} // namespace PurchaseBooks
