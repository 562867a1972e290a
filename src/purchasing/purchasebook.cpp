#include "purchasebook.h"

#include "datamodule.h"

namespace PurchaseBooks {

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
    sql.replace(QStringLiteral("{H}"), QStringLiteral("{%1}").arg(b.header));
    sql.replace(QStringLiteral("{L}"), QStringLiteral("{%1}").arg(b.lines));
    sql.replace(QStringLiteral("{Q}"), QStringLiteral("{%1}").arg(b.stockQty));
    return sql;
}

QString ownSerials(const Book& b, const QString& alias)
{
    const QString column = alias.isEmpty() ? QStringLiteral("{TaxFree}") : alias + QStringLiteral(".{TaxFree}");
    // Rows older than the mark are the taxed book's.
    return b.taxFree ? column + QStringLiteral(" = 1") : QStringLiteral("COALESCE(%1, 0) <> 1").arg(column);
}

int serialMark(const Book& b)
{
    return b.taxFree ? 1 : 0;
}

Datasets datasetsOf(DataModule& dm, const Book& b)
{
    if (b.kind == PurchaseBook::TaxFree)
        return {dm.Purchase_MainNT, dm.PurchasesNT, dm.StockSubPurchaseNT};
    return {dm.Purchase_Main, dm.Purchases, dm.StockSubPurchase};
}

} // namespace PurchaseBooks
