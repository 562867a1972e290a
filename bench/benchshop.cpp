#include "benchshop.h"

#include "databasecreation.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

void execRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params)
{
    c.execWrite(c.dialect().expandNames(sqlWithBraces), params).finish();
}

QVariantList readRaw(Connection& c, const QString& sqlWithBraces, const QVariantList& params, long long* rows)
{
    // The connection's quickest way to read rows, the one the program's
    // row reads take.
    QVariantList first;
    long long count = 0;
    c.readRows(c.dialect().expandNames(sqlWithBraces), params, -1, [&](std::vector<QVariant>& values) {
        if (count == 0)
            first = QVariantList(values.begin(), values.end());
        else
            benchmark::DoNotOptimize(values);
        ++count;
    });
    if (rows)
        *rows = count;
    return first;
}

QString shopBarcode(int item)
{
    return QStringLiteral("B%1").arg(item, 6, 10, QLatin1Char('0'));
}

void addItemsWithStoreRows(Connection& c, int items, qint64 store, double qty)
{
    for (int i = 0; i < items; ++i) {
        execRaw(c, QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Arabic_Name}, {Sub_Catagory_id}, {Unit_Prince}, {VAT}, "
                                  "{Sales_Price}, {Qty}) VALUES (?, ?, ?, 60, 5, 100, ?)"),
                {shopBarcode(i), QStringLiteral("ITEM %1").arg(i), i, qty});
        execRaw(c, QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Arabic_Name}, {Qty}) VALUES (?, ?, ?, ?)"),
                {store, shopBarcode(i), QStringLiteral("ITEM %1").arg(i), qty});
    }
}

BenchShop::BenchShop(const Options& options) : conn(options.connectionName)
{
    conn.open(ConnectionParams::sqlite(dir.filePath(QStringLiteral("Varedizov2.db"))));
    DatabaseCreation::createBusinessDatabase(conn);
    Transaction tx = conn.transaction();
    for (int i = 0; i < options.accounts; ++i)
        accounts << insert(QStringLiteral("INSERT INTO {Sub_Accounts} ({Descriptoin}, {mainaccountid}, {mainaccountytpe}, {drcr}) "
                                          "VALUES (?, ?, ?, ?)"),
                           {QStringLiteral("Account %1").arg(i), 10 + i, 1, i % 2}, QStringLiteral("Lineno"));
    store = insert(QStringLiteral("INSERT INTO {Branch} ({name}) VALUES (?)"), {QStringLiteral("Shop")}, QStringLiteral("Brachid"));
    addItemsWithStoreRows(conn, Items, store, options.itemQty);
    for (int i = 0; i < LedgerRows; ++i)
        write(QStringLiteral("INSERT INTO {Transection} ({Sub_Account}, {DR}, {Refno}, {Tran_Type}, {Description}) "
                             "VALUES (?, 1, ?, ?, 'old')"),
              {accounts[i % options.accounts], i / 5, options.ledgerType});
    tx.commit();
}

qint64 BenchShop::insert(const QString& sqlWithBraces, const QVariantList& params, const QString& key)
{
    QSqlQuery& q = run(sqlWithBraces + conn.dialect().returningClause(key), params);
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    return id;
}

QString BenchShop::nextBarcode()
{
    const QString barcode = shopBarcode(nextItem_);
    nextItem_ = (nextItem_ + 7919) % Items;
    return barcode;
}
