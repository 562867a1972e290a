#include "purchasebook.h"

#include "datamodule.h"

namespace PurchaseBooks {

Book bookOf(PurchaseBook book)
{
    return {book, book == PurchaseBook::TaxFree};
}

Datasets datasetsOf(DataModule& dm, const Book& b)
{
    if (b.kind == PurchaseBook::TaxFree)
        return {dm.Purchase_MainNT, dm.PurchasesNT};
    return {dm.Purchase_Main, dm.Purchases};
}

} // namespace PurchaseBooks
