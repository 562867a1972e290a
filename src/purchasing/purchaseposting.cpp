/*
 * Posts a purchase invoice and reopens it for editing, each in one database transaction that
 * begins by claiming the invoice through its Save1 flag. After the claim, Poster reads header,
 * lines and serial numbers, brings the goods in through the PurchaseStock steps and writes the
 * ledger entries. Reopening asks the user first, then reopenWrites takes quantities, serial
 * numbers, supplier totals and ledger entries back. The Book passed along decides the tables, the
 * quantity column and the tax-free rules. The PurchaseStock functions open no transaction
 * themselves, so their changes hold together only inside the caller's.
 */
#include "purchaseposting.h"

#include "commitcheck.h"
#include "connection.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "ledger.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>
#include <cmath>
#include <vector>

namespace {

using RuleUtil::num;

// Puts a value into the form the connection's dialect stores for the given type, for values that
// travel from one table to a typed column of another.
QVariant db(Connection& c, FieldType type, const QVariant& v)
{
    return c.dialect().toDatabase(type, v);
}

// Midnight of the current day by this machine's clock, so columns written with it carry no time of
// day.
QVariant today(Connection& c)
{
    return db(c, FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
}

// If several rows match, the lowest Lineno wins, so receiving and giving back choose by the same
// rule. On nullopt receive inserts a row, while giveBack leaves the store alone.
std::optional<QVariantList> storeRow(Connection& c, qint64 store, const QString& barcode)
{
    return RuleUtil::firstRow(c,
                              QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND %1 ORDER BY {Lineno}")
                                  .arg(RuleUtil::textEquals(c, QStringLiteral("Barcode"))),
                              {store, barcode}, 1);
}

using PurchaseBooks::Book;
using PurchaseBooks::named;

// A missing invoice and a null Save1 both answer false, so the reopening's check, which negates
// this, counts them as open.
bool isPosted(Connection& c, const Book& b, qint64 invoice)
{
    const auto h = RuleUtil::firstRow(c, named(b, QStringLiteral("SELECT {Save1} FROM {H} WHERE {Purchase_Main_Id} = ?")),
                                      {invoice}, 1);
    return h && h->at(0).toLongLong() == 1;
}

CommitCheck::Words words(const Book& b, qint64 invoice, bool posting)
{
    const QString name = (b.taxFree ? QStringLiteral("tax-free purchase invoice %1") : QStringLiteral("purchase invoice %1")).arg(invoice);
    if (posting)
        return {name, QStringLiteral("posted"), QStringLiteral("Post it again.")};
    return {name, QStringLiteral("opened for editing"),
            QStringLiteral("Open it for editing again.")};
}

// The invoice as the posting and the reopening read it.
struct Header {
    // Held as QVariant, unlike the fields below, so that a null column is not turned into 0 or an
    // empty text before it is passed on.
    QVariant date, trn, accNo, costCentreId, costCentreName;
    qint64 supplierId = 0;
    QString supplierName;
    QString invoiceNo;
    int cash = 0;
    double net = 0, paid = 0, tax = 0, foreign = 0;
};

// Values are taken by position: the SELECT list, the indexes 0 to 12 and the count 13 have to
// change together. A missing invoice throws, which leaves the caller before its commit.
Header readHeader(Connection& c, const Book& b, qint64 invoice)
{
    const auto h = RuleUtil::firstRow(
        c, named(b, QStringLiteral("SELECT {Date}, {Trn}, {AccNo}, {CostCenterID}, {CostCEnterName}, {Supler_id}, {Suplier_Name}, "
                                   "{invoiceno}, {cash}, {Net_Amount}, {paid}, {salestax}, {ForgenAmount} FROM {H} "
                                   "WHERE {Purchase_Main_Id} = ?")),
        {invoice}, 13);
    if (!h)
        throw DbError(QStringLiteral("Purchase invoice %1 does not exist.").arg(invoice));
    Header out;
    out.date = toFieldValue(FieldType::DateTime, h->at(0));
    out.trn = h->at(1);
    out.accNo = h->at(2);
    out.costCentreId = h->at(3);
    out.costCentreName = h->at(4);
    out.supplierId = h->at(5).toLongLong();
    out.supplierName = h->at(6).toString();
    // A null number becomes an empty text instead of "0", so ledger descriptions simply end after
    // their prefix.
    out.invoiceNo = h->at(7).isNull() ? QString() : QString::number(h->at(7).toLongLong());
    out.cash = h->at(8).toInt();
    out.net = num(h->at(9));
    out.paid = num(h->at(10));
    // The tax-free book carries no VAT.
    out.tax = b.taxFree ? 0.0 : num(h->at(11));
    out.foreign = num(h->at(12));
    return out;
}

// Serves two kinds of line. With accountType 1 it is an expense: barcode holds the ledger account
// number and net the amount to book. Otherwise barcode names the item, cost is the landed cost per
// unit and freeQty comes on top of qty.
struct Line {
    qint64 id = 0;
    int accountType = 0;
    QString barcode, name, location, batch;
    QVariant code, categoryId, categoryName, makerId, makerName, unitId, salePrice, wholesale, expiry, vat;
    double qty = 0, freeQty = 0, cost = 0, net = 0;
    qint64 store = 0;
};

// Positional like readHeader, with 21 columns read at 0 to 20. The Lineno order set here survives
// the stable sorts further down.
std::vector<Line> readLines(Connection& c, const Book& b, qint64 invoice)
{
    const auto rows = RuleUtil::allRows(
        c, named(b, QStringLiteral("SELECT {Lineno}, {AccountType}, {barcode}, {Sub_Catagory_Name}, {Location}, {batchno}, "
                          "{Sub_Catagory_id}, {Main_Catagory_id}, {Main_Catagory_Name}, {menufacturer_id}, {menufacturer_name}, "
                          "{units_id}, {sale_price}, {wholesaleprice}, {dateexpiry}, {VAT}, {Qty}, {freeqty}, {costprice}, "
                          "{Net_Amount}, {storeId} FROM {L} WHERE {Purchase_Main_ID} = ? ORDER BY {Lineno}")),
        {invoice}, 21);
    std::vector<Line> out;
    for (const QVariantList& r : rows) {
        Line l;
        l.id = r[0].toLongLong();
        l.accountType = r[1].toInt();
        l.barcode = r[2].toString();
        l.name = r[3].toString();
        l.location = r[4].toString();
        l.batch = r[5].toString();
        l.code = r[6];
        l.categoryId = r[7];
        l.categoryName = r[8];
        l.makerId = r[9];
        l.makerName = r[10];
        l.unitId = r[11];
        l.salePrice = r[12];
        l.wholesale = r[13];
        l.expiry = toFieldValue(FieldType::DateTime, r[14]);
        l.vat = r[15];
        l.qty = num(r[16]);
        l.freeQty = num(r[17]);
        l.cost = num(r[18]);
        l.net = num(r[19]);
        l.store = r[20].toLongLong();
        out.push_back(std::move(l));
    }
    return out;
}

// The invoice's own serial numbers (both books keep their numbers in the
// same table), in the order entered.
struct Serial {
    QString number;
    qint64 line = 0;
    double cost = 0;
};

// The invoice id is bound twice, for the serial rows and for the lines they must belong to. The
// subquery drops numbers whose line no longer exists, and ownSerials keeps out the other book's
// numbers, which can carry the same invoice id.
std::vector<Serial> readSerials(Connection& c, const Book& b, qint64 invoice)
{
    const auto rows = RuleUtil::allRows(
        c, named(b, QStringLiteral("SELECT {productid}, {PurchaseDetailID}, {CostPrice} FROM {StockSubPurchase} WHERE {PurchaseMainId} = ? "
                                   "AND {PurchaseDetailID} IN (SELECT {Lineno} FROM {L} WHERE {Purchase_Main_ID} = ?) AND %1 "
                                   "ORDER BY {Lineno}")
                        .arg(PurchaseBooks::ownSerials(b))),
        {invoice, invoice}, 3);
    std::vector<Serial> out;
    for (const QVariantList& r : rows)
        out.push_back({r[0].toString(), r[1].toLongLong(), num(r[2])});
    return out;
}

// The writes of one posting, inside its transaction.
class Poster {
public:
    Poster(Connection& c, const Book& b, qint64 invoice) : c_(c), b_(b), invoice_(invoice) {}

    // Expects Save1 to be claimed already in the transaction it runs in. The writes go in this
    // order: expense entries, goods, serials into stores, supplier totals, serials into stock,
    // remaining ledger entries. An exception from any of them skips the caller's commit.
    void run()
    {
        const auto company = RuleUtil::firstRow(c_, QStringLiteral("SELECT {purchaseprice}, {stores} FROM {Company} ORDER BY {lineno}"),
                                                {}, 2);
        // Without a Company row both switches are off: each purchase's landed cost replaces the
        // item's cost and no store quantities are kept.
        const bool average = company && toFieldValue(FieldType::Bool, company->at(0)).toBool();
        const bool stores = company && toFieldValue(FieldType::Bool, company->at(1)).toBool();
        const Header h = readHeader(c_, b_, invoice_);
        // Every default account the rows need, before anything is written.
        // The tax-free book writes no inventory row.
        const qint64 inventory = b_.taxFree ? 0 : Ledger::requireDefault(c_, Ledger::Roles::Inventory);
        const qint64 counterCash = h.cash == 0 ? Ledger::requireDefault(c_, Ledger::Roles::CounterCash) : 0;
        // Asked for only when a VAT entry will follow, so an invoice with no tax does not depend
        // on that account being set up. readHeader has already set the tax-free book's tax to 0.
        const qint64 vatAccount = h.tax > 0 ? Ledger::requireDefault(c_, Ledger::Roles::VatInput) : 0;
        const QString invoiceText = (b_.taxFree ? QStringLiteral("Purchase Invoice NT # ") : QStringLiteral("Purchase Invoice # "))
                                    + h.invoiceNo;

        const std::vector<Line> lines = readLines(c_, b_, invoice_);
        const auto serials = readSerials(c_, b_, invoice_);

        // Expense lines book in line order; goods come in item by item in key
        // order (each item's lines in line order, which is what its average
        // depends on), so postings running at once lock items in the same
        // order. Items the file lacks are created first, in line order.
        double expenses = 0;
        // Both lists point into lines, which is const and keeps its size, so the pointers stay
        // good through the sort and the receiving loop.
        std::vector<std::pair<qint64, const Line*>> known;
        std::vector<const Line*> unknown;
        for (const Line& l : lines) {
            if (l.accountType == 1) {
                // The line's barcode is its account here. The amount is also summed up, because
                // the inventory entry below must leave it out or it would be debited twice.
                journal(l.barcode.trimmed().toLongLong(), Ledger::Side::Debit, l.net, invoiceText, h);
                expenses += l.net;
                continue;
            }
            if (const auto item = RuleUtil::itemByBarcode(c_, l.barcode, {QStringLiteral("Lineno")}))
                known.emplace_back(item->at(0).toLongLong(), &l);
            else
                unknown.push_back(&l);
        }
        std::stable_sort(known.begin(), known.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        // Two lines with the same new barcode both land among the unknown. receive looks the item
        // up again each time, so the first creates it and the second adds to it.
        std::vector<const Line*> order = unknown;
        for (const auto& k : known)
            order.push_back(k.second);

        for (const Line* l : order) {
            PurchaseStock::Receipt r;
            r.barcode = l->barcode;
            r.qty = l->qty;
            r.freeQty = l->freeQty;
            r.landedCost = l->cost;
            r.store = l->store;
            r.wholesale = l->wholesale;
            r.expiry = l->expiry;
            r.batch = l->batch;
            r.vat = l->vat;
            r.purchaseDate = h.date;
            r.name = l->name;
            r.code = l->code;
            r.location = l->location;
            r.qtyColumn = b_.stockQty;
            // Used only when the item has to be created. An item already in the file keeps its
            // names, categories, unit and sales price, since receive's UPDATE does not touch them.
            r.newItem = {{QStringLiteral("Main_Catagory_id"), l->categoryId},
                         {QStringLiteral("Sub_Catagory_id"), l->code},
                         {QStringLiteral("Main_Catagory_name"), l->categoryName},
                         {QStringLiteral("menufacturer_id"), l->makerId},
                         {QStringLiteral("menufacturer_name"), l->makerName},
                         {QStringLiteral("Arabic_Name"), l->name},
                         {QStringLiteral("Sub_Catagory_Name"), l->name.toUpper().trimmed()},
                         {QStringLiteral("Sales_Price"), l->salePrice},
                         {QStringLiteral("Unit_Id"), l->unitId},
                         {QStringLiteral("location"), l->location}};
            PurchaseStock::receive(c_, r, average, stores);
        }

        // Serial numbers into the stores of their lines, whether or not the
        // shop keeps store stock, then into stock.
        auto lineOf = [&lines](qint64 id) -> const Line* {
            for (const Line& l : lines)
                if (l.id == id)
                    return &l;
            return nullptr;
        };
        for (const Serial& s : serials)
            if (const Line* l = lineOf(s.line))
                PurchaseStock::serialIntoStore(c_, l->barcode, s.number, l->store);

        // The lowest Id wins if several rows share the account number; with no match the totals
        // stay as they are. For net 1000 and paid 400, dr grows by 400 and cr by 1000, a shift of
        // 600 to the credit side.
        const auto party = RuleUtil::firstRow(c_, QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
                                              {db(c_, FieldType::Integer, h.accNo)}, 1);
        if (party)
            PurchaseStock::addToSupplier(c_, party->at(0).toLongLong(), h.paid, h.net);

        for (const Serial& s : serials)
            if (const Line* l = lineOf(s.line))
                PurchaseStock::serialIntoStock(c_, {l->barcode, s.number, l->name, h.supplierName, h.date, h.supplierId, s.cost});

        // With cash at 1 the full net is credited to the invoice's own account, together with the
        // foreign amount. With cash at 0 counter cash is credited with what was paid. These
        // credits carry the cost centre; the debit entries do not.
        if (h.cash == 1)
            journal(h.accNo, Ledger::Side::Credit, h.net,
                    b_.taxFree ? QStringLiteral("Purchase NT # ") + h.invoiceNo : invoiceText, h, true, h.foreign);
        else
            journal(counterCash, Ledger::Side::Credit, h.paid, h.supplierName + QLatin1Char(' ') + h.invoiceNo, h, true);
        // The tax-free book is one-sided on purpose: no inventory, no VAT.
        if (b_.taxFree)
            return;
        // VAT and expense lines have entries of their own, so inventory gets the rest. Net 1150
        // with VAT 150 and expenses 100 debits 900 here; 900 + 150 + 100 equals the 1150 credited
        // when cash is 1.
        journal(inventory, Ledger::Side::Debit, h.net - h.tax - expenses, h.supplierName, h);
        if (h.tax > 0)
            journal(vatAccount, Ledger::Side::Debit, h.tax, h.supplierName, h);
    }

private:
    Connection& c_;
    const Book& b_;
    qint64 invoice_;
    // Has to stay below c_: members are initialised in declaration order, and this one is built
    // from it.
    Ledger::Writer ledger_{c_};

    void journal(const QVariant& account, Ledger::Side side, double amount, const QString& description, const Header& h,
                 bool costCentre = false, const QVariant& foreign = {})
    {
        // Each entry is stamped with the book's tranType and the invoice id. Reopening hands the
        // same pair to Ledger::removeDocument, so an entry stamped differently would not be
        // matched by it.
        Ledger::Entry e{h.date, account, side, amount, description, b_.tranType, invoice_, h.trn};
        if (costCentre) {
            e.costCentreId = h.costCentreId;
            e.costCentreName = h.costCentreName;
        }
        e.foreignCredit = foreign;
        ledger_.write(e);
    }
};

// Works from the lines as stored, so they must still be what was posted. Expense lines are passed
// over: they moved no goods, and their entries go with the document's. Only quantities are taken
// back from an item; the cost that the posting gave it stays.
void reopenWrites(Connection& c, const Book& b, qint64 invoice)
{
    const auto company = RuleUtil::firstRow(c, QStringLiteral("SELECT {stores} FROM {Company} ORDER BY {lineno}"), {}, 1);
    const bool stores = company && toFieldValue(FieldType::Bool, company->at(0)).toBool();
    const Header h = readHeader(c, b, invoice);
    const std::vector<Line> lines = readLines(c, b, invoice);
    const auto serials = readSerials(c, b, invoice);

    std::vector<std::pair<qint64, const Line*>> items;
    for (const Line& l : lines) {
        if (l.accountType == 1)
            continue;
        // An item deleted since keeps nothing to take back.
        if (const auto item = RuleUtil::itemByBarcode(c, l.barcode, {QStringLiteral("Lineno")}))
            items.emplace_back(item->at(0).toLongLong(), &l);
        else if (stores)
            items.emplace_back(-1, &l);
    }
    // The same key order as in posting, so a posting and a reopening running at once lock shared
    // items in one sequence. Items gone from the file have key -1 and come first. They pass zero
    // quantities, so a store row still there keeps its amount and only gets today's date.
    std::stable_sort(items.begin(), items.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [key, l] : items)
        PurchaseStock::giveBack(c, l->barcode, key < 0 ? 0.0 : l->qty, key < 0 ? 0.0 : l->freeQty, l->store, stores, b.stockQty);
    for (const Serial& s : serials) {
        const auto line = std::find_if(lines.begin(), lines.end(), [id = s.line](const Line& l) { return l.id == id; });
        if (line != lines.end())
            PurchaseStock::serialOut(c, line->barcode, s.number);
    }
    // Negative amounts turn the addition into a subtraction: paid comes off dr and net off cr.
    if (h.supplierId != 0)
        PurchaseStock::addToSupplier(c, h.supplierId, -h.paid, -h.net);
    Ledger::removeDocument(c, b.tranType, invoice);
}

} // namespace

// ------------------------------------------------------------ stock steps

namespace PurchaseStock {

namespace {

// {Q}: the quantity column of the book moving the goods.
QString withQty(QString sql, const QString& qtyColumn)
{
    // Applied after %1 is filled in, so that each {Q} inside the averaging expression is replaced
    // too. The name becomes part of the SQL, as a column cannot be bound as a parameter; it has to
    // come from the book, not from input.
    return sql.replace(QStringLiteral("{Q}"), QStringLiteral("{%1}").arg(qtyColumn));
}

// The receipt's item made; false when another workstation made an item of
// its barcode first.
bool newItem(Connection& c, const Receipt& r)
{
    // The free quantity counts in either book's quantity, as it does on an
    // item already in the file.
    QStringList columns{QStringLiteral("Barcode"), r.qtyColumn, QStringLiteral("Unit_Prince"),
                        QStringLiteral("wholesaleprice"), QStringLiteral("model"), QStringLiteral("expirydate"),
                        QStringLiteral("VAT")};
    // One value for each of the seven columns above, in the same order, since the two lists are
    // matched by position alone. A receipt of 10 with 2 free starts the item at 12.
    QVariantList params{r.barcode.toUpper().trimmed(), r.qty + r.freeQty, r.landedCost, db(c, FieldType::Float, r.wholesale),
                        db(c, FieldType::Text, r.batch), db(c, FieldType::DateTime, r.expiry), db(c, FieldType::Float, r.vat)};
    const TableDef& stock = c.table(QStringLiteral("Stock"));
    for (auto it = r.newItem.cbegin(); it != r.newItem.cend(); ++it) {
        // A key for which Stock has no column is left out instead of failing the insert. A key
        // repeating one of the seven fixed columns would name that column twice, so the caller
        // must not pass one.
        const ColumnDef* col = stock.column(it.key());
        if (!col)
            continue;
        columns << it.key();
        params << db(c, col->type, it.value());
    }
    QStringList names, marks;
    for (const QString& col : columns) {
        names << QStringLiteral("{%1}").arg(col);
        marks << QStringLiteral("?");
    }
    return RuleUtil::insertItemUnlessTaken(
        c, QStringLiteral("INSERT INTO {Stock} (%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))),
        params);
}

} // namespace

// Returns the unit cost the item ends up with. An item found is updated. One created here already
// holds its quantity and landed cost, so item stays empty and the update is skipped; running it as
// well would count the goods twice.
double receive(Connection& c, const Receipt& r, bool average, bool stores)
{
    auto item = RuleUtil::itemByBarcode(c, r.barcode, {QStringLiteral("Lineno")});
    // Another workstation may make the same new item meanwhile: then this
    // receipt adds to it, as to any item found.
    if (!item && !newItem(c, r)) {
        // Searched in upper case and trimmed, the form in which newItem stores a barcode.
        item = RuleUtil::itemByBarcode(c, r.barcode.toUpper().trimmed(), {QStringLiteral("Lineno")});
        if (!item)
            throw DbError(QStringLiteral("The item %1 could not be stored. Post the invoice again.").arg(r.barcode));
    }
    double cost = r.landedCost;
    if (item) {
        const QVariant key = item->at(0);
        // One statement reads and writes the row, so the quantity averaged
        // against is the one this transaction holds, never one read before
        // another workstation's purchase. The average needs stock above zero
        // and a positive sum; otherwise the landed cost stands.
        QString costSql = QStringLiteral("?");
        QVariantList params;
        if (average) {
            // With 10 in stock at 5, buying 5 at 8 with 1 free gives (5 * 10 + 40) / 15 = 6, and
            // the quantity becomes 16. Free goods raise the quantity but do not lower the average.
            // With 0 or less in stock the cost is just 8.
            costSql = QStringLiteral("CASE WHEN COALESCE({Q}, 0) > 0 AND COALESCE({Q}, 0) + ? > 0 "
                                     "THEN (COALESCE({Unit_Prince}, 0) * {Q} + ?) / ({Q} + ?) ELSE ? END");
            // In the order of the question marks: quantity for the test, value added, divisor,
            // fallback cost. They come before the other parameters because the cost expression
            // stands first in the SET list.
            params << r.qty << r.qty * r.landedCost << r.qty << r.landedCost;
        } else {
            params << r.landedCost;
        }
        params << r.qty + r.freeQty << db(c, FieldType::Float, r.wholesale) << db(c, FieldType::DateTime, r.expiry)
               << db(c, FieldType::DateTime, r.purchaseDate) << db(c, FieldType::Text, r.batch) << db(c, FieldType::Float, r.vat)
               << key;
        RuleUtil::write(c,
                        withQty(QStringLiteral("UPDATE {Stock} SET {Unit_Prince} = %1, {Q} = COALESCE({Q}, 0) + ?, {wholesaleprice} = ?, "
                                               "{expirydate} = ?, {Lastpurchasedate} = ?, {model} = ?, {VAT} = ? WHERE {Lineno} = ?")
                                    .arg(costSql),
                                r.qtyColumn),
                        params);
        // The database worked out the average, so it is read back for the store row and the return
        // value.
        const auto stored = RuleUtil::firstRow(c, QStringLiteral("SELECT {Unit_Prince} FROM {Stock} WHERE {Lineno} = ?"), {key}, 1);
        cost = stored ? num(stored->at(0)) : r.landedCost;
    }

    if (stores) {
        // Free goods enter the item, not the store.
        if (const auto row = storeRow(c, r.store, r.barcode)) {
            // The store row takes the item's cost after this receipt, averaged or not, so item and
            // store agree on it.
            RuleUtil::write(c,
                            withQty(QStringLiteral("UPDATE {Branch_stock} SET {Q} = COALESCE({Q}, 0) + ?, {Lastsalesdate} = ?, "
                                                   "{Unit_Prince} = ? WHERE {Lineno} = ?"),
                                    r.qtyColumn),
                            {r.qty, today(c), cost, row->at(0)});
        } else {
            RuleUtil::write(c,
                            withQty(QStringLiteral("INSERT INTO {Branch_stock} ({Sub_Catagory_id}, {Barcode}, {Arabic_Name}, {Q}, {branchid}, "
                                                   "{Lastsalesdate}, {location}, {Unit_Prince}) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                                    r.qtyColumn),
                            {db(c, FieldType::Integer, r.code), r.barcode.toUpper().trimmed(),
                             db(c, FieldType::Text, r.name.toString().toUpper().trimmed()), r.qty, r.store, today(c),
                             db(c, FieldType::Text, r.location), cost});
        }
    }
    return cost;
}

// The counterpart of receive for quantities: with qty 5 and freeQty 1 the item drops by 6 and the
// store row by 5. There is no lower limit, so goods already sold leave a negative quantity. A
// missing item or store row is passed over without an error.
void giveBack(Connection& c, const QString& barcode, double qty, double freeQty, qint64 store, bool stores,
              const QString& qtyColumn)
{
    if (const auto item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")}))
        RuleUtil::write(c, withQty(QStringLiteral("UPDATE {Stock} SET {Q} = COALESCE({Q}, 0) - ? WHERE {Lineno} = ?"), qtyColumn),
                        {qty + freeQty, item->at(0)});
    if (!stores)
        return;
    if (const auto row = storeRow(c, store, barcode))
        RuleUtil::write(c,
                        withQty(QStringLiteral("UPDATE {Branch_stock} SET {Q} = COALESCE({Q}, 0) - ?, {Lastsalesdate} = ? WHERE {Lineno} = ?"),
                                qtyColumn),
                        {qty, today(c), row->at(0)});
}

void serialIntoStore(Connection& c, const QString& barcode, const QString& number, qint64 store)
{
    RuleUtil::write(c, QStringLiteral("INSERT INTO {BranchStockSub} ({barcode}, {productid}, {BranchID}) VALUES (?, ?, ?)"),
                    {barcode, number, store});
}

void serialIntoStock(Connection& c, const StockSerial& s)
{
    RuleUtil::write(c,
                    QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}, {PurchaseDate}, {SupplierID}, {SupplierName}, "
                                   "{CostPrice}, {ItemName}) VALUES (?, ?, ?, ?, ?, ?, ?)"),
                    {s.barcode, s.number, db(c, FieldType::DateTime, s.purchaseDate), db(c, FieldType::Integer, s.supplierId),
                     db(c, FieldType::Text, s.supplierName), s.cost, db(c, FieldType::Text, s.itemName)});
}

bool serialOut(Connection& c, const QString& barcode, const QString& number)
{
    // Only this item's number: once sold it is gone, and no other row may
    // go in its place. Taken is what the delete removed, so of two
    // workstations taking one number at once only one has taken it.
    const QString match = RuleUtil::textEquals(c, QStringLiteral("barcode"));
    // The result speaks for StockSub alone. The store's row is looked for separately, so it goes
    // even when the number is no longer in stock. At most one row leaves each table, the lowest
    // Lineno first.
    bool taken = false;
    if (const auto row = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {Lineno} FROM {StockSub} WHERE %1 AND {ProductId} = ? ORDER BY {Lineno}").arg(match),
            {barcode, number}, 1))
        taken = RuleUtil::write(c, QStringLiteral("DELETE FROM {StockSub} WHERE {Lineno} = ?"), {row->at(0)}) > 0;
    if (const auto row = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {Lineno} FROM {BranchStockSub} WHERE %1 AND {productid} = ? ORDER BY {Lineno}").arg(match),
            {barcode, number}, 1))
        RuleUtil::write(c, QStringLiteral("DELETE FROM {BranchStockSub} WHERE {Lineno} = ?"), {row->at(0)});
    return taken;
}

// Adds inside the UPDATE instead of writing back a total read earlier, so amounts booked by other
// workstations are kept. A null total counts as 0.
void addToSupplier(Connection& c, qint64 partyId, double dr, double cr)
{
    RuleUtil::write(c, QStringLiteral("UPDATE {AccountsList} SET {dr} = COALESCE({dr}, 0) + ?, {cr} = COALESCE({cr}, 0) + ? WHERE {Id} = ?"),
                    {dr, cr, partyId});
}

} // namespace PurchaseStock

// ------------------------------------------------------------ post and reopen

PurchasePosting::PurchasePosting(Connection& connection, Prompter& prompter, const PurchaseBooks::Book& book)
    : c_(connection), prompter_(prompter), book_(book)
{
}

PurchasePostResult PurchasePosting::post(qint64 invoice)
{
    // Answers false when no row could be claimed, before Poster has run. COALESCE lets an invoice
    // with a null Save1 be claimed like one with 0.
    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Taking the invoice is the first write: of two workstations posting
        // it at once, the second finds it posted and writes nothing.
        // A tax-free invoice is marked printed while it is posted.
        if (RuleUtil::write(c_, named(book_, QStringLiteral("UPDATE {H} SET {Save1} = 1%1 WHERE {Purchase_Main_Id} = ? AND "
                                                            "COALESCE({Save1}, 0) <> 1")
                                                 .arg(book_.taxFree ? QStringLiteral(", {print} = 1") : QString())),
                            {invoice})
            == 0)
            return false;
        Poster(c_, book_, invoice).run();
        tx.commit();
        return true;
    };
    // Takes the connection as an argument, so the stored flag can be checked on another connection
    // than the one that posted.
    const auto posted = [this, invoice](Connection& c) { return isPosted(c, book_, invoice); };
    return CommitCheck::run(c_, prompter_, words(book_, invoice, true), posted, write).as(PurchasePostResult::Done);
}

// The checks and the question come before the transaction, so no row stays locked while the user
// decides. A missing or unposted invoice ends as Stopped without a message, a closed one or one
// without an account as Refused with one, and a failed read as Failed.
PurchasePostResult PurchasePosting::reopen(qint64 invoice)
{
    try {
        const auto h = RuleUtil::firstRow(c_, named(book_, QStringLiteral("SELECT {print}, {Save1}, {AccNo} FROM {H} "
                                                                          "WHERE {Purchase_Main_Id} = ?")),
                                          {invoice}, 3);
        if (!h)
            return PurchasePostResult::Stopped;
        // Only a taxed invoice is closed for good by its mark.
        if (!book_.taxFree && h->at(0).toLongLong() == 1) {
            prompter_.info(QStringLiteral("Invoice Closed Permenent cannot be Edit"));
            return PurchasePostResult::Refused;
        }
        if (h->at(1).toLongLong() != 1)
            return PurchasePostResult::Stopped;
        // A null account reads as 0 and is refused as well.
        if (h->at(2).toLongLong() < 1) {
            prompter_.info(QStringLiteral("Cannot Edit this Invoice"));
            return PurchasePostResult::Refused;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return PurchasePostResult::Failed;
    }
    if (!prompter_.confirm(QStringLiteral("Are you sure to Edit this Invoice")))
        return PurchasePostResult::Cancelled;

    const auto write = [&] {
        Transaction tx = c_.transaction();
        // The flag again, inside the transaction: reopened by another
        // workstation meanwhile, or closed for good, nothing is taken back.
        const QString sql = book_.taxFree
                                ? QStringLiteral("UPDATE {H} SET {Save1} = 0, {print} = 0, {Userid_Edit} = ?, {Username_Edit} = ? "
                                                 "WHERE {Purchase_Main_Id} = ? AND {Save1} = 1")
                                : QStringLiteral("UPDATE {H} SET {Save1} = 0, {Userid_Edit} = ?, {Username_Edit} = ? "
                                                 "WHERE {Purchase_Main_Id} = ? AND {Save1} = 1 AND COALESCE({print}, 0) <> 1");
        // The user name is cut to 50 characters before it is stored. When no row changed,
        // reopenWrites must not run: it would take the same goods and amounts back a second time.
        if (RuleUtil::write(c_, named(book_, sql), {Session::userId(), Session::userName().left(50), invoice}) == 0)
            return false;
        reopenWrites(c_, book_, invoice);
        tx.commit();
        return true;
    };
    // The reverse of the check in post: the reopening counts as stored once Save1 is no longer 1.
    const auto open = [this, invoice](Connection& c) { return !isPosted(c, book_, invoice); };
    return CommitCheck::run(c_, prompter_, words(book_, invoice, false), open, write).as(PurchasePostResult::Done);
}
