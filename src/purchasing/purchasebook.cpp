/*
 * Translates the choice of book into table names, codes and datasets, so that callers can work on
 * either book with the same code. The SQL helpers pass the chosen names or the tax-free flag on to
 * DocumentBook.
 */
#include "purchasebook.h"

#include "datamodule.h"
#include "documentbook.h"

namespace PurchaseBooks {

// The members are filled by position and must follow the order of Book.
Book bookOf(PurchaseBook book)
{
    if (book == PurchaseBook::TaxFree)
        return {book, true, QStringLiteral("Purchase_MainNT"), QStringLiteral("Purchase_DetialNT"), QStringLiteral("Qty2"),
                QStringLiteral("PIN")};
    return {book, false, QStringLiteral("Purchase_Main"), QStringLiteral("Purchase_Detial"), QStringLiteral("Qty"),
            QStringLiteral("PI")};
}

QString named(const Book& b, QString sql)
{
    return DocumentBook::named(sql, b.header, b.lines, b.stockQty);
}

QString ownSerials(const Book& b, const QString& alias)
{
    return DocumentBook::ownSerials(b.taxFree, alias);
}

int serialMark(const Book& b)
{
    return DocumentBook::serialMark(b.taxFree);
}

// The result holds references into dm and must not outlive it.
Datasets datasetsOf(DataModule& dm, const Book& b)
{
    if (b.kind == PurchaseBook::TaxFree)
        return {dm.Purchase_MainNT, dm.PurchasesNT, dm.StockSubPurchaseNT};
    return {dm.Purchase_Main, dm.Purchases, dm.StockSubPurchase};
}

} // namespace PurchaseBooks
