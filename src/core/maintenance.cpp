#include "maintenance.h"

#include "datamodule.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <QDate>
#include <QSqlQuery>
#include <QStringList>

namespace {

// Barcodes are matched as the item look-ups match them, without regard to
// letter case; blanks around them are ignored too, since stored barcodes are
// trimmed. Document lines keep wider barcodes than the item and store rows
// made from them: the key is cut to that width, as storing the row would cut
// it, so every engine stores the same and the rows are found again by it.
QString barcodeKey(const QString& column, int width)
{
    const QString key = QStringLiteral("UPPER(TRIM(%1))").arg(column);
    return width > 0 ? QStringLiteral("SUBSTR(%1, 1, %2)").arg(key).arg(width) : key;
}

// The width of the barcode columns the rebuild writes (0: no limit).
int barcodeWidth(Connection& c)
{
    int width = 0;
    for (const char* table : {"Stock", "Branch_stock"}) {
        const int w = c.table(QString::fromLatin1(table)).column(QStringLiteral("Barcode"))->size;
        if (w > 0 && (width == 0 || w < width))
            width = w;
    }
    return width;
}

void write(Connection& c, const QString& sqlWithBraces, const QVariantList& params = {})
{
    c.execWrite(c.dialect().expandNames(sqlWithBraces), params).finish();
}

// Screens that show a rebuilt table read it again; a row being edited is
// left to its screen.
void refreshShown(DataModule& dm, const QStringList& tables)
{
    for (const QString& name : dm.datasetNames()) {
        Dataset* ds = dm.dataset(name);
        if (!ds || !ds->isActive() || ds->state() != DatasetState::Browse || ds->connection() != &dm.VaredizovADO)
            continue;
        for (const QString& t : tables)
            if (ds->tableName().compare(t, Qt::CaseInsensitive) == 0)
                ds->refresh();
    }
}

// Every party's dr and cr become the DR and CR sums of its account's ledger
// rows (0 without any), netbalance the balance on its side: customers stand
// on the debit side, suppliers on the credit side. sums holds them as acc,
// sdr, scr; only the rows whose figures change are written. A party whose
// account the where condition (on b, the party) leaves out keeps its row.
// params are those of sums, then those of where.
int setPartyBalances(Connection& c, const QString& sums, const QString& where = QStringLiteral("1 = 1"),
                     const QVariantList& params = {})
{
    const QString dr = QStringLiteral("COALESCE(s.sdr, 0)");
    const QString cr = QStringLiteral("COALESCE(s.scr, 0)");
    const QString net = QStringLiteral("CASE b.{AccTpey} WHEN 2 THEN %1 - %2 WHEN 1 THEN %2 - %1 ELSE 0 END").arg(dr, cr);
    QSqlQuery& q = c.execWrite(c.dialect().expandNames(
        QStringLiteral("UPDATE {AccountsList} SET {dr} = %1, {cr} = %2, {netbalance} = %3 "
                       "FROM {AccountsList} b LEFT JOIN %4 s ON s.acc = b.{AccNo} "
                       "WHERE {AccountsList}.{Id} = b.{Id} AND (%5) AND ({AccountsList}.{dr} IS DISTINCT FROM %1 "
                       "OR {AccountsList}.{cr} IS DISTINCT FROM %2 OR {AccountsList}.{netbalance} IS DISTINCT FROM %3)")
            .arg(dr, cr, net, sums, where)),
        params);
    const int written = q.numRowsAffected();
    q.finish();
    return written;
}

// The accounts whose changes a rebuild takes (see updateChangedPartyBalances).
void takeLedgerChanges(Connection& c)
{
    write(c, QStringLiteral("UPDATE {LedgerChanges} SET {Taken} = 1 WHERE {Taken} = 0"));
}

void forgetTakenLedgerChanges(Connection& c)
{
    write(c, QStringLiteral("DELETE FROM {LedgerChanges} WHERE {Taken} = 1"));
}

// Every party's figures from the whole ledger. The ledger is grouped by a
// statement of its own: PostgreSQL reads a large table with several workers
// there, never inside an UPDATE.
int setEveryPartyBalance(Connection& c)
{
    const Dialect& d = c.dialect();
    c.execDirect(d.expandNames(QStringLiteral("CREATE TEMP TABLE {LedgerSums} AS ") + Maintenance::ledgerTotalsSql(d)));
    const int written = setPartyBalances(c, QStringLiteral("{LedgerSums}"));
    c.execDirect(d.expandNames(QStringLiteral("DROP TABLE {LedgerSums}")));
    return written;
}

// The party accounts among the taken changes, each once. Read from the
// parties' side, a party's account is looked up among the changes through
// their index, so a long backlog of changes costs no more than the parties.
QVariantList takenPartyAccounts(Connection& c)
{
    QVariantList accounts;
    c.readRows(c.dialect().expandNames(
                   QStringLiteral("SELECT DISTINCT p.{AccNo} FROM {AccountsList} p WHERE EXISTS "
                                  "(SELECT 1 FROM {LedgerChanges} m WHERE m.{Taken} = 1 AND m.{Sub_Account} = p.{AccNo})")),
               {}, 1, [&accounts](std::vector<QVariant>& row) { accounts << std::move(row[0]); });
    return accounts;
}

// Beyond this many changed parties the whole ledger is grouped at once: the
// rows of that many accounts are much of it anyway, and the statement that
// names each account grows with them.
constexpr int ChangedPartiesSummedOneByOne = 500;

// The document lines that move stock, one row per line of a saved document
// whose header exists, as
//   pn (the pass: 1 opening stock, 2 purchases, 3 sales, 4 sales returns,
//       5 purchase returns), o1, o2 (the line's place in its pass),
//   st (the line's store), k (barcode key), bc (barcode), sub, nm (name),
//   sname (store name), loc (location), cost (cost price, 0 when none),
//   q (the change to the store row), qi (the change to the item).
// Ledger-account lines move no stock; sales take the free quantity out of
// the item as the posting does, but not out of the store row.
QString movingLines(int width, const QList<int>& passes = {1, 2, 3, 4, 5})
{
    const QString k = barcodeKey(QStringLiteral("d.{barcode}"), width);
    const QString common = QStringLiteral(" AND d.{barcode} IS NOT NULL");
    QStringList parts;
    if (passes.contains(1))
        parts << QStringLiteral(
                     "SELECT 1 AS pn, d.{Enventorymain} AS o1, d.{lineno} AS o2, d.{StoreId} AS st, %1 AS k, "
                     "d.{barcode} AS bc, d.{Sub_Catatory_id} AS sub, d.{Description} AS nm, NULL AS sname, "
                     "d.{location} AS loc, COALESCE(d.{Cost_Price}, 0) AS cost, "
                     "COALESCE(d.{Qty}, 0) AS q, COALESCE(d.{Qty}, 0) AS qi "
                     "FROM {Enventorydetails} d JOIN {Enventorymain} h ON h.{Enverntoryid} = d.{Enventorymain} "
                     "WHERE h.{save} = 1");
    if (passes.contains(2))
        parts << QStringLiteral(
                     "SELECT 2 AS pn, d.{Lineno} AS o1, 0 AS o2, d.{storeId} AS st, %1 AS k, d.{barcode} AS bc, "
                     "d.{Sub_Catagory_id} AS sub, d.{Sub_Catagory_Name} AS nm, NULL AS sname, d.{Location} AS loc, "
                     "COALESCE(d.{Unit_Prince}, 0) AS cost, COALESCE(d.{Qty}, 0) AS q, COALESCE(d.{Qty}, 0) AS qi "
                     "FROM {Purchase_Detial} d JOIN {Purchase_Main} h ON h.{Purchase_Main_Id} = d.{Purchase_Main_ID} "
                     "WHERE h.{Save1} = 1 AND COALESCE(d.{AccountType}, 0) <> 1");
    if (passes.contains(3))
        parts << QStringLiteral(
                     "SELECT 3 AS pn, d.{Sales_id} AS o1, 0 AS o2, d.{sotreid} AS st, %1 AS k, d.{barcode} AS bc, "
                     "d.{Sub_Catagory_id} AS sub, d.{Sub_Catagory_Name} AS nm, d.{storename} AS sname, NULL AS loc, "
                     "0 AS cost, -COALESCE(d.{Qty}, 0) AS q, -(COALESCE(d.{Qty}, 0) + COALESCE(d.{freeqty}, 0)) AS qi "
                     "FROM {Sales_Detial} d JOIN {Sales_Main} h ON h.{Sales_Main_Id} = d.{Sales_Main_Id} "
                     "WHERE h.{Save1} = 1 AND COALESCE(d.{AccountType}, 0) <> 1");
    if (passes.contains(4))
        parts << QStringLiteral(
                     "SELECT 4 AS pn, d.{Sales_Main_Return_Id} AS o1, d.{Sales_Return_id} AS o2, d.{StoreId} AS st, %1 AS k, "
                     "d.{barcode} AS bc, d.{Sub_Catagory_id} AS sub, d.{Sub_Catagory_Name} AS nm, NULL AS sname, "
                     "NULL AS loc, 0 AS cost, COALESCE(d.{Qty}, 0) AS q, COALESCE(d.{Qty}, 0) AS qi "
                     "FROM {Sales_Detial_Return} d JOIN {Sales_Main_Return} h "
                     "ON h.{Sales_Main_Return_ID} = d.{Sales_Main_Return_Id} WHERE h.{Save1} = 1");
    if (passes.contains(5))
        parts << QStringLiteral(
                     "SELECT 5 AS pn, d.{Lineno} AS o1, 0 AS o2, d.{StoreId} AS st, %1 AS k, d.{barcode} AS bc, "
                     "d.{Sub_Catagory_id} AS sub, d.{Sub_Catagory_Name} AS nm, NULL AS sname, NULL AS loc, "
                     "0 AS cost, -COALESCE(d.{Qty}, 0) AS q, -COALESCE(d.{Qty}, 0) AS qi "
                     "FROM {Purchase_Detial_Return} d JOIN {Purchase_Main_Return} h "
                     "ON h.{Purchase_Main_Return_Id} = d.{Purchase_Main_Return_ID} WHERE h.{Save1} = 1");
    return (parts.join(common + QStringLiteral(" UNION ALL ")) + common).arg(k);
}

// The key of the row that a look-up by barcode (and store) finds for the
// barcode key in keySql: the first such row, through the table's index.
// A bare MIN of the key would let PostgreSQL walk the key's index in order
// until a row matches (all of it for a barcode no item has); "+ 0" makes it
// find the barcode's rows through the barcode index and take the least.
QString firstItem(const Dialect& d, const QString& keySql)
{
    return QStringLiteral("(SELECT MIN(s.{Lineno} + 0) FROM {Stock} s WHERE %1)")
        .arg(d.compareTextCaseInsensitive(QStringLiteral("s.{Barcode}"), QStringLiteral("="), keySql));
}

QString firstStoreRow(const Dialect& d, const QString& storeSql, const QString& keySql)
{
    return QStringLiteral("(SELECT MIN(s.{Lineno} + 0) FROM {Branch_stock} s WHERE s.{branchid} = %1 AND %2)")
        .arg(storeSql, d.compareTextCaseInsensitive(QStringLiteral("s.{Barcode}"), QStringLiteral("="), keySql));
}

// The lines that move stock, read once for the items and the store rows:
// the temporary table {StockMoves} holds one row per store and barcode key,
// with the sums of each pass's lines the items and the store rows need
// (qold: opening stock and purchases for the item, qenv: opening stock,
// qnew: the later passes, qmain: all but purchase returns for the store
// row, qret: purchase returns), the first pass that reached the row
// (creator), the place of its first line in that pass (fo1, fo2), the
// first sold line (f3), the location of the last opening stock line (oloc)
// and the number of opening stock and sales return lines (n1, n4).
// Reading and grouping every document line is most of a rebuild's work;
// done once here, in one sort, the store rows need no grouping of their
// own and the items group these far fewer rows. The rows are kept in the
// order of their creating lines, so that reading those lines back walks
// each table forward (a subquery's ORDER BY is not kept by SQLite).
//
// Only opening stock and sales return lines, whose place is two columns
// (document, then line), are ranked by a window to find their first and
// last; in the other passes the first line is the one of the least place.
void collectMoves(Connection& c, int width)
{
    const QString columns = QStringLiteral("m.pn, m.o1, m.o2, m.st, m.k, m.loc, m.q, m.qi");
    const QString creator = QStringLiteral("MIN(CASE WHEN w.pn < 5 THEN w.pn END)");
    QStringList firstO1, firstO2;
    for (int p : {1, 2, 3, 4}) {
        firstO1 << QStringLiteral("WHEN %1 THEN MIN(CASE WHEN w.pn = %1 AND w.cand = 1 THEN w.o1 END)").arg(p);
        firstO2 << QStringLiteral("WHEN %1 THEN MIN(CASE WHEN w.pn = %1 AND w.cand = 1 THEN w.o2 END)").arg(p);
    }
    c.execDirect(c.dialect().expandNames(
        QStringLiteral(
            "CREATE TEMP TABLE {StockMoves} AS SELECT w.st, w.k, "
            "SUM(CASE WHEN w.pn <= 2 THEN w.qi ELSE 0 END) AS qold, "
            "SUM(CASE WHEN w.pn = 1 THEN w.qi ELSE 0 END) AS qenv, "
            "SUM(CASE WHEN w.pn >= 3 THEN w.qi ELSE 0 END) AS qnew, "
            "SUM(CASE WHEN w.pn < 5 THEN w.q ELSE 0 END) AS qmain, "
            "SUM(CASE WHEN w.pn = 5 THEN w.q ELSE 0 END) AS qret, "
            "%4 AS creator, CASE %4 %5 END AS fo1, CASE %4 %6 END AS fo2, "
            "MIN(CASE WHEN w.pn = 3 THEN w.o1 END) AS f3, "
            "MAX(CASE WHEN w.pn = 1 AND w.rl = 1 THEN w.loc END) AS oloc, "
            "SUM(CASE WHEN w.pn = 1 THEN 1 ELSE 0 END) AS n1, SUM(CASE WHEN w.pn = 4 THEN 1 ELSE 0 END) AS n4 "
            "FROM (SELECT %1, CASE WHEN ROW_NUMBER() OVER (PARTITION BY m.pn, m.st, m.k "
            "ORDER BY m.o1, m.o2) = 1 THEN 1 ELSE 0 END AS cand, "
            "ROW_NUMBER() OVER (PARTITION BY m.pn, m.st, m.k ORDER BY m.o1 DESC, m.o2 DESC) AS rl FROM (%2) m "
            "UNION ALL SELECT %1, 1, 0 FROM (%3) m) w GROUP BY w.st, w.k ORDER BY fo1, fo2")
            .arg(columns, movingLines(width, {1, 4}), movingLines(width, {2, 3, 5}), creator,
                 firstO1.join(QLatin1Char(' ')), firstO2.join(QLatin1Char(' ')))));
}

void dropMoves(Connection& c)
{
    c.execDirect(c.dialect().expandNames(QStringLiteral("DROP TABLE {ItemMoves}")));
    c.execDirect(c.dialect().expandNames(QStringLiteral("DROP TABLE {StockMoves}")));
}

// Items: every quantity from zero, an item row for every sold barcode that
// has none, then the sums of the lines. Opening stock and purchase lines
// count only for items that existed before (the sales pass creates the
// others after them); the cost is the last non-zero cost of those lines,
// purchases after opening stock.
void rebuildItems(Connection& c, int width)
{
    const Dialect& d = c.dialect();
    const qint64 lastExisting = c.scalar(d.expandNames(QStringLiteral("SELECT MAX({Lineno}) FROM {Stock}"))).toLongLong();

    // Each barcode key's sums, its first sold line and the item a look-up
    // finds for it, grouped and looked up once for both the new items and
    // the update. The item is typed as the key: a bare subquery's value has
    // no type on SQLite, so the update's join would convert it for every
    // row and no index could serve it (a pass over all the sums per item).
    c.execDirect(d.expandNames(
        QStringLiteral("CREATE TEMP TABLE {ItemMoves} AS SELECT a.*, CAST(%1 AS BIGINT) AS id FROM "
                       "(SELECT m.k, SUM(m.qold) AS qold, SUM(m.qenv) AS qenv, SUM(m.qnew) AS qnew, "
                       "MIN(m.f3) AS fid FROM {StockMoves} m GROUP BY m.k) a")
            .arg(firstItem(d, QStringLiteral("a.k")))));

    // The first sold line of each barcode that no item has gives the new item.
    QSqlQuery& made = c.execWrite(d.expandNames(
        QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Sub_Catagory_id}, {Sub_Catagory_Name}, "
                       "{Main_Catagory_id}, {menufacturer_id}, {Arabic_Name}, {Qty}, {Qty_Enventory}) "
                       "SELECT %1, n.{Sub_Catagory_id}, n.{Sub_Catagory_Name}, "
                       "n.{Main_Catagory_id}, n.{menufacturer_id}, n.{Sub_Catagory_Name}, 0, 0 "
                       "FROM {Sales_Detial} n WHERE n.{Sales_id} IN (SELECT u.fid FROM {ItemMoves} u WHERE u.id IS NULL)")
            .arg(barcodeKey(QStringLiteral("n.{barcode}"), width))));
    const int newItems = made.numRowsAffected();
    made.finish();
    if (newItems > 0)
        c.execDirect(d.expandNames(QStringLiteral("UPDATE {ItemMoves} SET id = CAST(%1 AS BIGINT) WHERE id IS NULL")
                                       .arg(firstItem(d, QStringLiteral("{ItemMoves}.k")))));

    // Every item in one pass: its quantities from zero plus its lines' sums,
    // its cost, then what the item rule derives from them whenever an item
    // is stored (the shortfall below the reorder level, the sales price from
    // a markup, no negative cost). Only the items whose figures change are
    // written: rewriting every row of a large item file, with its indexes,
    // costs far more than reading it.
    const QString sums = QStringLiteral(
        "(SELECT a.*, p.cost FROM {ItemMoves} a "
        "LEFT JOIN (SELECT l.k, l.cost FROM (SELECT m.k, m.cost, ROW_NUMBER() OVER "
        "(PARTITION BY m.k ORDER BY m.pn DESC, m.o1 DESC, m.o2 DESC) AS rn "
        "FROM (%1) m WHERE m.cost <> 0) l WHERE l.rn = 1) p ON p.k = a.k)")
                             .arg(movingLines(width, {1, 2}));
    // Lines count for an item made by this rebuild only from the sales pass on.
    const QString figures = QStringLiteral(
        "SELECT b.{Lineno} AS id, b.{lesqty} AS lesqty, b.{Salespriceper} AS per, b.{Sales_Price} AS sp, "
        "CASE WHEN b.{Lineno} <= ? THEN COALESCE(a.qold, 0) ELSE 0 END + COALESCE(a.qnew, 0) AS qty, "
        "CASE WHEN b.{Lineno} <= ? THEN COALESCE(a.qenv, 0) ELSE 0 END AS qenv, "
        "CASE WHEN b.{Lineno} <= ? AND a.cost IS NOT NULL THEN a.cost ELSE b.{Unit_Prince} END AS cost "
        "FROM {Stock} b LEFT JOIN %1 a ON a.id = b.{Lineno}")
                                .arg(sums);
    write(c, QStringLiteral("UPDATE {Stock} SET {Qty} = n.qty, {Qty_Enventory} = n.qenv, {Unit_Prince} = n.up, "
                            "{lesqtydef} = n.lesdef, {Sales_Price} = n.sp "
                            "FROM (SELECT v.id, v.qty, v.qenv, CASE WHEN v.cost < 0 THEN 0 ELSE v.cost END AS up, "
                            "CASE WHEN v.qty < COALESCE(v.lesqty, 0) THEN COALESCE(v.lesqty, 0) - v.qty ELSE 0 END AS lesdef, "
                            "CASE WHEN v.per > 0 THEN COALESCE(v.cost, 0) + COALESCE(v.cost, 0) / 100 * v.per "
                            "ELSE v.sp END AS sp FROM (%1) v) n "
                            "WHERE {Stock}.{Lineno} = n.id AND ({Stock}.{Qty} IS DISTINCT FROM n.qty "
                            "OR {Stock}.{Qty_Enventory} IS DISTINCT FROM n.qenv OR {Stock}.{Unit_Prince} IS DISTINCT FROM n.up "
                            "OR {Stock}.{lesqtydef} IS DISTINCT FROM n.lesdef OR {Stock}.{Sales_Price} IS DISTINCT FROM n.sp)")
                 .arg(figures),
          {lastExisting, lastExisting, lastExisting});
}

// Per-store rows, built afresh: one row per store and barcode that a saved
// document line reached, taking its item id and name from the line that
// would have created it (purchase returns create none), and dropped when it
// nets to exactly 0. A row created by a purchase, or met again by an opening
// stock or sales return line, is dated today; the location is the last
// opening stock line's, else the creating purchase line's.
//
// The creating line is read back by its place, in place order so that each
// table is walked forward, and the rows are stored in the order of the store
// index.
void rebuildStoreRows(Connection& c, int width)
{
    const QString dateType =
        c.dialect().columnTypeSql(*c.table(QStringLiteral("Branch_stock")).column(QStringLiteral("Lastsalesdate")));
    QStringList creators;
    for (int p : {1, 2, 3, 4})
        creators << QStringLiteral("SELECT g.*, l.sub, l.nm, l.sname, l.loc FROM {StockMoves} g JOIN (%1) l "
                                   "ON l.o1 = g.fo1 AND l.o2 = g.fo2 WHERE g.creator = %2")
                        .arg(movingLines(width, {p}), QString::number(p));
    write(c, QStringLiteral(
                 "INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Sub_Catagory_id}, {Arabic_Name}, {Qty}, "
                 "{location}, {storename}, {Lastsalesdate}) "
                 // The key is the barcode as stored, trimmed and in capitals.
                 "SELECT u.st, u.k, u.sub, UPPER(TRIM(u.nm)), u.qmain + u.qret, "
                 "CASE WHEN u.n1 > 0 THEN u.oloc WHEN u.creator = 2 THEN u.loc END, "
                 "CASE WHEN u.creator = 3 THEN SUBSTR(u.sname, 1, 50) END, "
                 // A typed empty value keeps the bound date's type clear to every engine.
                 "CASE WHEN u.n1 >= 2 OR u.creator = 2 OR u.n4 - CASE WHEN u.creator = 4 THEN 1 ELSE 0 END >= 1 "
                 "THEN ? ELSE CAST(NULL AS %1) END "
                 "FROM (%2) u WHERE u.qmain + u.qret <> 0 ORDER BY u.st, u.k")
                 .arg(dateType, creators.join(QStringLiteral(" UNION ALL "))),
          {c.dialect().toDatabase(FieldType::DateTime, QDate::currentDate().startOfDay())});
}

bool storesOn(Connection& c)
{
    const auto row =
        RuleUtil::firstRow(c, QStringLiteral("SELECT {stores} FROM {Company} ORDER BY {lineno}"), {}, 1);
    return row && row->at(0).toBool();
}

// Each line of a saved transfer as two moves, out of the source store and
// into the target store, in line order: st, k, bc, sub, nm, q, tg (1 for the
// move into the target), rem (the line's remarks), o1, o2.
QString transferMoves(int width)
{
    const QString k = barcodeKey(QStringLiteral("d.{barcode}"), width);
    const QString from = QStringLiteral(
        "FROM {Transfer_Details} d JOIN {Transfer_Main} h ON h.{Transfer_Main_Id} = d.{Transfer_Main_Id} "
        "WHERE h.{Save1} = 1 AND d.{barcode} IS NOT NULL");
    return QStringLiteral("SELECT d.{storeIdFrom} AS st, %1 AS k, d.{barcode} AS bc, d.{Sub_Catagory_id} AS sub, "
                          "d.{Sub_Catagory_Name} AS nm, -COALESCE(d.{Qty}, 0) AS q, 0 AS tg, d.{Remarks} AS rem, "
                          "d.{Transfer_Id} AS o1, 0 AS o2 %2 "
                          "UNION ALL "
                          "SELECT d.{Branch_ID}, %1, d.{barcode}, d.{Sub_Catagory_id}, d.{Sub_Catagory_Name}, "
                          "COALESCE(d.{Qty}, 0), 1, d.{Remarks}, d.{Transfer_Id}, 1 %2")
        .arg(k, from);
}

// The moves summed per store and barcode, with the creating move's item
// columns and the last incoming move's remarks.
QString transferSums(int width)
{
    return QStringLiteral("(SELECT w.st, w.k, SUM(w.q) AS q, SUM(w.tg) AS tgs, "
                          "MAX(CASE WHEN w.rf = 1 THEN w.bc END) AS bc, "
                          "MAX(CASE WHEN w.rf = 1 THEN w.sub END) AS sub, "
                          "MAX(CASE WHEN w.rf = 1 THEN w.nm END) AS nm, "
                          "MAX(CASE WHEN w.tg = 1 AND w.rl = 1 THEN w.rem END) AS rem "
                          "FROM (SELECT m.*, "
                          "ROW_NUMBER() OVER (PARTITION BY m.st, m.k ORDER BY m.o1, m.o2) AS rf, "
                          "ROW_NUMBER() OVER (PARTITION BY m.st, m.k, m.tg ORDER BY m.o1 DESC, m.o2 DESC) AS rl "
                          "FROM (%1) m) w GROUP BY w.st, w.k) t")
        .arg(transferMoves(width));
}

void applyTransfers(Connection& c)
{
    const int width = barcodeWidth(c);
    const QString first = firstStoreRow(c.dialect(), QStringLiteral("t.st"), QStringLiteral("t.k"));
    write(c, QStringLiteral("UPDATE {Branch_stock} SET {Qty} = COALESCE({Qty}, 0) + t.q, "
                            "{location} = CASE WHEN t.tgs > 0 THEN t.rem ELSE {location} END "
                            "FROM (SELECT t.*, %2 AS id FROM %1) t WHERE {Branch_stock}.{Lineno} = t.id")
                 .arg(transferSums(width), first));
    // A store that had no row for the item gets one, also the source store,
    // which then holds minus what it gave.
    write(c, QStringLiteral("INSERT INTO {Branch_stock} ({branchid}, {Barcode}, {Sub_Catagory_id}, {Arabic_Name}, "
                            "{Qty}, {location}) "
                            "SELECT t.st, t.k, t.sub, UPPER(TRIM(t.nm)), t.q, "
                            "CASE WHEN t.tgs > 0 THEN t.rem END FROM %1 WHERE %2 IS NULL")
                 .arg(transferSums(width), first));
}

} // namespace

namespace Maintenance {

QString ledgerTotalsSql(const Dialect& d, const QString& where)
{
    return QStringLiteral("SELECT {Sub_Account} AS acc, COALESCE(%1, 0) AS sdr, COALESCE(%2, 0) AS scr "
                          "FROM {Transection}%3 GROUP BY {Sub_Account}")
        .arg(d.amountSumSql(QStringLiteral("{DR}")), d.amountSumSql(QStringLiteral("{CR}")), where);
}

int rebuildPartyBalances(Connection& c)
{
    Transaction tx = c.transaction();
    // Taken first, as fillFromLedger takes its table: a posting that changes
    // several parties never holds one this waits for while waiting on another.
    c.lockTables({QStringLiteral("AccountsList")});
    takeLedgerChanges(c);
    const int written = setEveryPartyBalance(c);
    forgetTakenLedgerChanges(c);
    tx.commit();
    return written;
}

void updatePartyBalances(DataModule& dm)
{
    rebuildPartyBalances(dm.VaredizovADO);
    refreshShown(dm, {QStringLiteral("AccountsList")});
}

int rebuildChangedPartyBalances(Connection& c)
{
    Transaction tx = c.transaction();
    // The changes there are now are taken; those others write meanwhile
    // stay for the next time. The sums read after this see at least the
    // taken ones, each committed with its change.
    c.lockTables({QStringLiteral("AccountsList")});
    takeLedgerChanges(c);
    const QVariantList accounts = takenPartyAccounts(c);
    int written = 0;
    if (accounts.size() > ChangedPartiesSummedOneByOne) {
        written = setEveryPartyBalance(c);
    } else if (!accounts.isEmpty()) {
        // The accounts are named one by one, so that the server sums each
        // through the ledger's (Sub_Account, DR, CR) index however few or
        // many changes it expects.
        const QString list = Dialect::marks(accounts.size());
        written = setPartyBalances(c,
                                   QStringLiteral("(%1)").arg(Maintenance::ledgerTotalsSql(c.dialect(),
                                                                         QStringLiteral(" WHERE {Sub_Account} IN (%1)").arg(list))),
                                   QStringLiteral("b.{AccNo} IN (%1)").arg(list), accounts + accounts);
    }
    forgetTakenLedgerChanges(c);
    tx.commit();
    return written;
}

void updateChangedPartyBalances(DataModule& dm)
{
    if (rebuildChangedPartyBalances(dm.VaredizovADO) > 0)
        refreshShown(dm, {QStringLiteral("AccountsList")});
}

void addMissingCashTotals(Connection& c)
{
    const QString missing = QStringLiteral("FROM {Cash_Accounts} a WHERE a.{accno} IS NOT NULL AND NOT EXISTS "
                                           "(SELECT 1 FROM {CashTotals} t WHERE t.{Sub_Account} = a.{accno})");
    if (!RuleUtil::firstRow(c, QStringLiteral("SELECT 1 ") + missing, {}, 1))
        return;
    Transaction tx = c.transaction();
    // Summed while no ledger row can be written: a row written meanwhile
    // would be missed, since the ledger's triggers follow only the accounts
    // that have a row here. Another workstation doing the same waits here,
    // then finds the rows made.
    c.lockTables({QStringLiteral("Transection")});
    write(c, QStringLiteral("INSERT INTO {CashTotals} ({Sub_Account}, {DR}, {CR}) SELECT s.acc, s.sdr, s.scr FROM (%1) s")
                 .arg(Maintenance::ledgerTotalsSql(c.dialect(),
                                                   QStringLiteral(" WHERE {Sub_Account} IN (SELECT a.{accno} %1)").arg(missing))));
    // Accounts without any ledger row yet.
    write(c, QStringLiteral("INSERT INTO {CashTotals} ({Sub_Account}, {DR}, {CR}) SELECT DISTINCT a.{accno}, 0, 0 ") + missing);
    tx.commit();
}

void updateCashAccountTotals(DataModule& dm)
{
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    addMissingCashTotals(c);
    Transaction tx = c.transaction();
    // Taken first, as a rebuild takes the table it rewrites: a posting that
    // changes several of its rows never holds one this waits for while
    // waiting on another. The movements are taken too, so that none is
    // added between their sum and the removal of the summed rows.
    c.lockTables({QStringLiteral("Cash_Accounts"), QStringLiteral("CashTotals")});
    // Each account's movements since the last time are folded into its
    // first row, rounded as the ledger's sums are.
    const auto sum = [&](const char* column) {
        const QString summed = d.amountSumSql(QStringLiteral("{%1}").arg(QLatin1String(column)));
        return d.kind() == Dialect::Kind::Sqlite ? QStringLiteral("ROUND(%1, 6)").arg(summed) : summed;
    };
    write(c, QStringLiteral("UPDATE {CashTotals} SET {DR} = s.dr, {CR} = s.cr FROM (SELECT MIN({Id}) AS first, %1 AS dr, "
                            "%2 AS cr FROM {CashTotals} GROUP BY {Sub_Account} HAVING COUNT(*) > 1) s WHERE {CashTotals}.{Id} = s.first")
                 .arg(sum("DR"), sum("CR")));
    write(c, QStringLiteral("DELETE FROM {CashTotals} WHERE EXISTS (SELECT 1 FROM {CashTotals} f "
                            "WHERE f.{Sub_Account} = {CashTotals}.{Sub_Account} AND f.{Id} < {CashTotals}.{Id})"));
    // The balance as the cash account rule keeps it: opening and running
    // debits less opening and running credits. Only rows whose figures
    // change are written.
    const QString dr = QStringLiteral("COALESCE(t.{DR}, 0)");
    const QString cr = QStringLiteral("COALESCE(t.{CR}, 0)");
    const QString balance = QStringLiteral("COALESCE(a.{ODR}, 0) + %1 - (COALESCE(a.{OCR}, 0) + %2)").arg(dr, cr);
    write(c, QStringLiteral("UPDATE {Cash_Accounts} SET {DR} = %1, {CR} = %2, {Balance} = %3 "
                            "FROM {Cash_Accounts} a LEFT JOIN {CashTotals} t ON t.{Sub_Account} = a.{accno} "
                            "WHERE {Cash_Accounts}.{ID} = a.{ID} AND ({Cash_Accounts}.{DR} IS DISTINCT FROM %1 "
                            "OR {Cash_Accounts}.{CR} IS DISTINCT FROM %2 OR {Cash_Accounts}.{Balance} IS DISTINCT FROM %3)")
                 .arg(dr, cr, balance));
    tx.commit();
    refreshShown(dm, {QStringLiteral("Cash_Accounts")});
}

bool rebuildStockAndStores(DataModule& dm)
{
    if (!Session::prompter().confirm(QStringLiteral("Are you Sure to Update All Stock and Stores Qty")))
        return false;
    Connection& c = dm.VaredizovADO;
    {
        Transaction tx = c.transaction();
        // Whole tables are rewritten: they are taken first, in the order the
        // postings take their rows (items, then store rows), so a posting
        // holding a row finishes first and none waits on this one's rows.
        c.lockTables({QStringLiteral("Stock"), QStringLiteral("Branch_stock")});
        // A write first: SQLite then holds its write lock before anything is
        // read, so a posting that commits meanwhile makes this wait instead
        // of failing on what it read.
        write(c, QStringLiteral("DELETE FROM {Branch_stock}"));
        const int width = barcodeWidth(c);
        collectMoves(c, width);
        rebuildItems(c, width);
        if (storesOn(c))
            rebuildStoreRows(c, width);
        dropMoves(c);
        applyTransfers(c);
        tx.commit();
    }
    refreshShown(dm, {QStringLiteral("Stock"), QStringLiteral("Branch_stock")});
    Session::prompter().info(QStringLiteral("All Stock and Stores Qty has been updated"));
    return true;
}

void applyTransfersToStores(DataModule& dm)
{
    Connection& c = dm.VaredizovADO;
    Transaction tx = c.transaction();
    c.lockTables({QStringLiteral("Branch_stock")});
    applyTransfers(c);
    tx.commit();
    refreshShown(dm, {QStringLiteral("Branch_stock")});
}

bool reallocateCreditInvoicePayments(DataModule& dm)
{
    if (!Session::prompter().confirm(QStringLiteral("ARE YOU SURE TO UPATE")))
        return false;
    Connection& c = dm.VaredizovADO;
    Transaction tx = c.transaction();
    // What the customer has paid on his posted credit invoices is their total
    // less what he still owes (never below 0); it pays them oldest first,
    // each in full while it lasts. Where several parties share an account,
    // the last one's balance counts.
    const QString creditInvoices = QStringLiteral("m.{Cash} = 1 AND m.{Save1} = 1");
    const QString oldestFirst =
        QStringLiteral("CASE WHEN m.{Date} IS NULL THEN 0 ELSE 1 END, m.{Date}, m.{Sales_Main_Id}");
    write(c, QStringLiteral("UPDATE {Sales_Main} SET {Paid} = a.paid, {outstanding} = a.net - a.paid "
                            "FROM (SELECT b.id, b.net, CASE WHEN b.avail <= 0 THEN 0 WHEN b.avail >= b.net "
                            "THEN b.net ELSE b.avail END AS paid "
                            "FROM (SELECT v.id, v.net, CASE WHEN v.total - v.nb > 0 THEN v.total - v.nb ELSE 0 END "
                            "- v.earlier AS avail "
                            "FROM (SELECT m.{Sales_Main_Id} AS id, COALESCE(m.{Net_Amount}, 0) AS net, n.nb, "
                            "SUM(COALESCE(m.{Net_Amount}, 0)) OVER (PARTITION BY m.{AccNo}) AS total, "
                            "SUM(COALESCE(m.{Net_Amount}, 0)) OVER (PARTITION BY m.{AccNo} ORDER BY %2 "
                            "ROWS UNBOUNDED PRECEDING) - COALESCE(m.{Net_Amount}, 0) AS earlier "
                            "FROM {Sales_Main} m JOIN (SELECT l.{AccNo} AS acc, COALESCE(l.{netbalance}, 0) AS nb "
                            "FROM {AccountsList} l WHERE l.{Id} = (SELECT MAX(l2.{Id}) FROM {AccountsList} l2 "
                            "WHERE l2.{AccNo} = l.{AccNo})) n ON n.acc = m.{AccNo} "
                            "WHERE %1) v) b) a "
                            "WHERE {Sales_Main}.{Sales_Main_Id} = a.id")
                 .arg(creditInvoices, oldestFirst));
    tx.commit();
    refreshShown(dm, {QStringLiteral("Sales_Main")});
    Session::prompter().info(QStringLiteral("Finish invoice balancess update"));
    return true;
}

} // namespace Maintenance
