#pragma once

class DataModule;
class Dataset;

// The taxed book of purchase invoices and its tax-free twin.
enum class PurchaseBook { Taxed, TaxFree };

namespace PurchaseBooks {

// What differs between the taxed book and the tax-free one.
struct Book {
    PurchaseBook kind;
    bool taxFree;
};

Book bookOf(PurchaseBook book);

// The book's datasets in the data module.
struct Datasets {
    Dataset& header;  // Purchase_Main / Purchase_MainNT
    Dataset& lines;   // Purchases / PurchasesNT
};

Datasets datasetsOf(DataModule& dm, const Book& b);

} // namespace PurchaseBooks
