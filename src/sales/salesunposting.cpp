/*
 * Takes a posted sales invoice back to the open state, and changes the lines of an invoice that is
 * open. startSalesInvoiceEdit decides whether a password is asked for and has to come first, since
 * the test for a closed point-of-sale invoice is made there. unpostSalesInvoice then checks the
 * password, asks for confirmation and calls SalesUnposting::write, which runs an Unwriter inside
 * one transaction before the datasets are read again. Replacing an item and deleting all lines
 * stop when `Save1` is 1, so a posted invoice must be un-posted before either.
 */
#include "salesunposting.h"

#include "salesinvoice.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "ledger.h"
#include "passwords.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <QDate>
#include <QDateTime>
#include <QSqlQuery>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace {

using namespace SalesBooks;
using RuleUtil::num;

const QString SerialsOnly = QStringLiteral("Please Sales by Serail/IMEI #");

// The writes of one un-posting, on a connection whose transaction is open:
// what the posting wrote, taken back in the same order of keys.
class Unwriter {
public:
    Unwriter(Connection& c, const Book& b, qint64 invoice) : c_(c), s_(c, b), b_(b), invoice_(invoice) {}

    // False when the invoice is not posted (open, gone, or taken back by
    // another workstation a moment ago): nothing is written then.
    bool run()
    {
        // The conditional update of the flag comes first, so of two un-postings of the same
        // invoice only the one that changes the row goes on to add stock and lower totals.
        if (!reopenHeader())
            return false;
        // The two reads fill the members the later steps depend on: giveBackStock needs stores_,
        // while reopenPayment and takeFromCustomer need the header amounts.
        readSettings();
        readHeader();
        giveBackStock();
        serialsBack();
        // This must run before takeFromCustomer, because it replaces paid_ with the payment as it
        // stands after reopening, and that is the amount taken from the customer.
        reopenPayment();
        takeFromCustomer();
        if (!b_.taxFree) {
            s_.write(QStringLiteral("DELETE FROM {Sales_Transection} WHERE {Sales_main_id} = ?"), {invoice_});
            // The drawer row of a point-of-sale sale.
            s_.write(QStringLiteral("DELETE FROM {Cash_Transection} WHERE {sales_main_id} = ?"), {invoice_});
        }
        Ledger::removeDocument(c_, b_.tranType, invoice_);
        return true;
    }

private:
    Connection& c_;
    // Built with the book, so the same statements serve the taxed and the tax-free invoices.
    Sql s_;
    Book b_;
    qint64 invoice_;

    // Whether quantities are also kept per store. It stays false when `Company` has no row, and
    // `Branch_stock` is then left alone.
    bool stores_ = false;
    int cash_ = 0;
    QVariant accNo_;
    // Kept as read, not as numbers, so that reopenPayment can tell a null column from a stored
    // zero.
    QVariant paid_, ordAmount_, outstanding_;
    double net_ = 0, advance_ = 0;

    // True when a row was changed. The test on `Save1` sits in the statement itself, so no other
    // workstation can get between the check and the write. The user doing the un-posting is
    // recorded in the same update.
    bool reopenHeader()
    {
        return s_.write(QStringLiteral("UPDATE {H} SET {Save1} = 0, {print} = 0, {Userid_Edit} = ?, {Username_Edit} = ? "
                                       "WHERE {Sales_Main_Id} = ? AND {Save1} = 1"),
                        {Session::userId(), Session::userName(), invoice_})
            > 0;
    }

    void readSettings()
    {
        if (const auto company = s_.row(QStringLiteral("SELECT {stores} FROM {Company} ORDER BY {lineno}"), {}, 1))
            stores_ = toFieldValue(FieldType::Bool, company->at(0)).toBool();
    }

    void readHeader()
    {
        const auto h = s_.row(QStringLiteral("SELECT {Cash}, {AccNo}, {Net_Amount}, {Paid}, {OrdAmount}, {AdvAmount}, "
                                             "{outstanding} FROM {H} WHERE {Sales_Main_Id} = ?"),
                              {invoice_}, 7);
        // Throwing ends the un-posting before its commit. Going on with zero amounts would reopen
        // the invoice and leave the customer's totals as they were.
        if (!h)
            throw DbError(QStringLiteral("Sales invoice %1 does not exist.").arg(invoice_));
        cash_ = h->at(0).toInt();
        accNo_ = h->at(1);
        net_ = num(h->at(2));
        paid_ = h->at(3);
        ordAmount_ = h->at(4);
        advance_ = num(h->at(5));
        outstanding_ = h->at(6);
    }

    // Item lines give back what the posting took: quantity and free
    // quantity to the item, the quantity alone to the line's store.
    void giveBackStock()
    {
        // Quantities are summed per key first, so an item on several lines gets a single update.
        // Two lines of one barcode, 3 plus 1 free and 2 without free, add 6 to the item and 5 to
        // the store. A std::map is walked in ascending key order, which keeps the rows updated in
        // a fixed order whatever the order of the lines.
        std::map<qint64, double> items;
        std::map<std::pair<qint64, QString>, double> stores;
        const auto lines = s_.rows(QStringLiteral("SELECT {barcode}, {Qty}, {freeqty}, {AccountType}, {sotreid} FROM {L} "
                                                  "WHERE {Sales_Main_Id} = ? ORDER BY {Sales_id}"),
                                   {invoice_}, 5);
        for (const QVariantList& l : lines) {
            // Lines with `AccountType` 1 are not item lines and move no stock.
            if (l[3].toInt() == 1)
                continue;
            const QString barcode = l[0].toString();
            const double qty = num(l[1]);
            // An item that is no longer found gets nothing back in `Stock`, but its line still
            // counts for the store below.
            if (const auto item = RuleUtil::itemByBarcode(c_, barcode, {QStringLiteral("Lineno")}))
                items[item->at(0).toLongLong()] += qty + num(l[2]);
            // The barcode is upper-cased and trimmed for the key, so "ab1 " and "AB1" in one store
            // end up in one sum. A line with a null store is counted under store 0.
            if (stores_)
                stores[{l[4].toLongLong(), barcode.toUpper().trimmed()}] += qty;
        }

        // COALESCE makes a null quantity count as 0; without it, null plus the returned quantity
        // would stay null.
        for (const auto& [key, qty] : items)
            s_.write(QStringLiteral("UPDATE {Stock} SET {Q} = COALESCE({Q}, 0) + ? WHERE {Lineno} = ?"), {qty, key});

        const QVariant today = s_.db(FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
        for (const auto& [key, qty] : stores) {
            // The posting made the row when it was missing; one deleted since
            // has nothing to give back to.
            const auto row = s_.row(QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ? AND %1 "
                                                   "ORDER BY {Lineno}")
                                        .arg(s_.textEquals(QStringLiteral("Barcode"))),
                                    {s_.db(FieldType::Integer, key.first), key.second}, 1);
            // When several rows match the store and barcode, the one with the lowest `Lineno`
            // takes the whole quantity.
            if (row)
                s_.write(QStringLiteral("UPDATE {Branch_stock} SET {Q} = COALESCE({Q}, 0) + ?, {Lastsalesdate} = ? "
                                        "WHERE {Lineno} = ?"),
                         {qty, today, row->at(0)});
        }
    }

    // The numbers the posting took from stock come back, into stock and
    // into the line's store. The invoice keeps its own rows, so it can be
    // posted again with the same numbers.
    void serialsBack()
    {
        // The join supplies the store, which is held on the line and not on the serial row. A
        // serial row whose line is gone is therefore not returned. The condition from ownSerials
        // is needed besides the invoice number, because `StockSubSales` is the same table for both
        // books.
        const auto serials = s_.rows(QStringLiteral("SELECT s.{barcode}, s.{productid}, l.{sotreid} FROM {StockSubSales} s "
                                                    "JOIN {L} l ON l.{Sales_id} = s.{SalesDetailId} "
                                                    "WHERE s.{SalesMainId} = ? AND l.{Sales_Main_Id} = ? AND %1 "
                                                    "ORDER BY s.{Lineno}")
                                         .arg(ownSerials(b_, QStringLiteral("s"))),
                                     {invoice_, invoice_}, 3);
        // Each number goes back into both tables. Unlike the store quantities, the
        // `BranchStockSub` row does not depend on stores_.
        for (const QVariantList& serial : serials) {
            s_.write(QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}) VALUES (?, ?)"),
                     {s_.db(FieldType::Text, serial[0]), s_.db(FieldType::Text, serial[1])});
            s_.write(QStringLiteral("INSERT INTO {BranchStockSub} ({barcode}, {productid}, {BranchID}) VALUES (?, ?, ?)"),
                     {s_.db(FieldType::Text, serial[0]), s_.db(FieldType::Text, serial[1]),
                      s_.db(FieldType::Integer, serial[2])});
        }
    }

    // A credit invoice's payment goes back into the advance; the advance
    // received by vouchers (`AdvAmount`) leaves it. Paid and outstanding
    // then follow as the header rule splits them when a header is stored:
    // a cash invoice is paid in full, a credit invoice by its advance, a
    // card invoice keeps both. Only the fields that change are written.
    void reopenPayment()
    {
        // Traced for a credit invoice with net 100, paid 30, no order amount and a voucher advance
        // of 10: ord becomes 30 and paid 0, ord drops to 20, outstanding becomes 80 and paid 20. A
        // cash invoice of 100 ends with paid 100 and outstanding 0.
        double paid = num(paid_), ord = num(ordAmount_), outstanding = num(outstanding_);
        if (cash_ == CreditInvoice) {
            ord = paid;
            paid = 0;
        }
        // This is done for every payment kind, and for a credit invoice only after its payment has
        // moved into ord; the split below works from the result.
        ord -= advance_;
        if (cash_ == CashInvoice) {
            paid = net_;
            outstanding = 0;
        } else if (cash_ == CreditInvoice) {
            outstanding = net_ - ord;
            paid = ord;
        }

        QStringList sets;
        QVariantList params;
        // Adds a column and its value together, so the placeholders and params stay in step. A
        // null column is written even when the new amount is 0, so that it holds a number
        // afterwards.
        auto set = [&sets, &params](const char* column, const QVariant& old, double now) {
            if (!old.isNull() && num(old) == now)
                return;
            sets << QStringLiteral("{%1} = ?").arg(QLatin1String(column));
            params << now;
        };
        set("OrdAmount", ordAmount_, ord);
        if (cash_ == CashInvoice || cash_ == CreditInvoice) {
            set("Paid", paid_, paid);
            set("outstanding", outstanding_, outstanding);
        }
        // Set before the early return, because takeFromCustomer reads it even when no header
        // column had to change.
        paid_ = paid;
        if (sets.isEmpty())
            return;
        // The invoice number is appended last, to match the placeholder in the WHERE clause after
        // those of the columns.
        s_.write(QStringLiteral("UPDATE {H} SET %1 WHERE {Sales_Main_Id} = ?").arg(sets.join(QStringLiteral(", "))),
                 params << invoice_);
    }

    // The party's running totals lose the invoice, with its payment as it
    // stands now.
    void takeFromCustomer()
    {
        // An account number without a row in `AccountsList` leaves the totals untouched and does
        // not stop the un-posting. Otherwise `cr` loses the net amount and `dr` the payment: the
        // credit invoice traced above takes off 100 and 20, while a cash invoice takes the same
        // amount off both.
        const auto party = s_.row(QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
                                  {s_.db(FieldType::Integer, accNo_)}, 1);
        if (!party)
            return;
        s_.write(QStringLiteral("UPDATE {AccountsList} SET {cr} = COALESCE({cr}, 0) - ?, {dr} = COALESCE({dr}, 0) - ? "
                                "WHERE {Id} = ?"),
                 {net_, num(paid_), party->at(0)});
    }
};

} // namespace

// ------------------------------------------------------------ un-posting

SalesUnposting::SalesUnposting(Connection& connection, SalesBook book, Prompter& prompter)
    : c_(connection), book_(book), prompter_(prompter)
{
}

// The tax-free book has one password for all users, whereas the taxed book compares with the
// password of the user who is logged in. The lookup can throw a DbError, so callers need to be
// ready for it.
bool SalesUnposting::passwordMatches(const QString& typed)
{
    // The invoice-editing password is the name of the first row of the
    // older customer file, which the users screen edits.
    if (book_ == SalesBook::TaxFree) {
        const auto first = RuleUtil::firstRow(
            c_, QStringLiteral("SELECT {Costumer_name} FROM {Costumers} ORDER BY {costumer_id}"), {}, 1);
        // Without that row no password has been set, and none is taken.
        return first && Passwords::matches(typed, first->at(0).toString());
    }
    // A session user without a row in `Users` matches nothing.
    const auto user = RuleUtil::firstRow(c_, QStringLiteral("SELECT {Password} FROM {Users} WHERE {User_Id} = ?"),
                                         {Session::userId()}, 1);
    return user && Passwords::matches(typed, user->at(0).toString());
}

SalesUnpostResult SalesUnposting::write(qint64 invoice)
{
    const Book b = bookOf(book_);
    // Returning false leaves the transaction without a commit. That happens only when the header
    // update changed no row, so there is nothing to undo.
    const auto write = [&] {
        Transaction tx = c_.transaction();
        if (!Unwriter(c_, b, invoice).run())
            return false;
        tx.commit();
        return true;
    };
    // Tells from the posted flag whether the un-posting is in the database: the flag is cleared in
    // the same transaction as the other writes, so it speaks for all of them. The connection is a
    // parameter, so the question can be put on another one than the writes used.
    const auto open = [&b, invoice](Connection& c) { return !isPosted(c, b, invoice); };
    return CommitCheck::run(c_, prompter_, uncertainUnposting(invoice), open, write).as(SalesUnpostResult::Unposted);
}

// Only reads. AskPassword comes back for a posted invoice that is not closed and a user with the
// `sedit` right; an invoice that is already open gives Nothing, as there is no posting to take
// back.
SalesEditStart startSalesInvoiceEdit(Connection& connection, SalesBook book, qint64 invoice, Prompter& prompter)
{
    if (!Session::hasRight(QStringLiteral("sedit")))
        return SalesEditStart::Nothing;
    try {
        const auto h = headerRow(connection, bookOf(book), invoice, QStringLiteral("{Save1}, {POSClosed}"), 2);
        if (!h)
            return SalesEditStart::Nothing;
        // The tax-free book has no point-of-sale closing.
        if (book == SalesBook::Taxed && h->at(1).toLongLong() == 1) {
            prompter.info(QStringLiteral("Invoice Closed Perminent Cannot be Edit"));
            return SalesEditStart::Nothing;
        }
        return h->at(0).toLongLong() == 1 ? SalesEditStart::AskPassword : SalesEditStart::Nothing;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return SalesEditStart::Nothing;
    }
}

SalesUnpostResult unpostSalesInvoice(DataModule& dm, SalesBook book, qint64 invoice, const QString& password,
                                     Prompter& prompter)
{
    // The right is tested again here, so this function does not rely on the caller having gone
    // through startSalesInvoiceEdit for it.
    if (!Session::hasRight(QStringLiteral("sedit")))
        return SalesUnpostResult::Stopped;
    const Book b = bookOf(book);
    const Datasets ds = datasetsOf(dm, book);
    Connection& c = dm.VaredizovADO;
    SalesUnposting unposting(c, book, prompter);
    try {
        if (!unposting.passwordMatches(password)) {
            prompter.info(QStringLiteral("Wrong Passwored Enterd"));
            return SalesUnpostResult::WrongPassword;
        }
        for (Dataset* d : {&dm.Stock, &dm.Branch_Stock, &dm.Customers, &dm.Cash_Tran})
            reopenIfOpen(*d);
        // Spares the user a question about an invoice that is already open. It does not replace
        // the conditional update in reopenHeader, since the flag can still change while the
        // confirmation is on screen.
        if (!isPosted(c, b, invoice))
            return SalesUnpostResult::Stopped;
        // The invoice list now holds the invoices of every workstation.
        if (ds.header.isActive())
            ds.header.setFilter(QString());
        relocate(dm, ds, invoice, LinesAfter::OpenIfOpenOrFound);
    } catch (const DbError& e) {
        prompter.error(e.message());
        return SalesUnpostResult::Failed;
    }

    // Asked before write opens its transaction, so no rows stay locked while the user thinks.
    if (!prompter.confirm(QStringLiteral("Are you sure to Edit this Invoice")))
        return SalesUnpostResult::Cancelled;

    const SalesUnpostResult result = unposting.write(invoice);

    // From here on the result is settled. An error while refreshing is shown, but an invoice that
    // was un-posted is still reported as Unposted.
    try {
        // The item-movement work table of the workstation lives in another
        // database; it is rebuilt by its report, so it follows the commit.
        if (result == SalesUnpostResult::Unposted) {
            QSqlQuery& q = dm.CompanyADO.execWrite(
                dm.CompanyADO.dialect().expandNames(QStringLiteral("DELETE FROM {Catagory_Flow} WHERE {refno} = ?")),
                {invoice});
            q.finish();
            reopenIfOpen(dm.Catagory_Flow);
        }
        // Done after a failed or stopped write too, so the screens show what the database holds
        // now.
        for (Dataset* d : {&dm.Stock, &dm.Branch_Stock, &dm.StockSub, &dm.StockSubAll, &dm.BranchStockSub})
            reopenIfOpen(*d);
        relocate(dm, ds, invoice, LinesAfter::OpenIfOpenOrFound);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    if (result == SalesUnpostResult::Unposted)
        prompter.info(QStringLiteral("Invoice ready for Editing"));
    return result;
}

// ------------------------------------------------------------ replacing an item

SalesLinesResult replaceSalesLineItem(DataModule& dm, SalesBook book, qint64 invoice, qint64 line, qint64 itemKey,
                                      Prompter& prompter)
{
    const Book b = bookOf(book);
    const Datasets ds = datasetsOf(dm, book);
    Connection& c = dm.VaredizovADO;
    Sql s(c, b);
    try {
        // Only an open invoice may change. The customer number is read along with the flag because
        // the price depends on it.
        const auto header = headerRow(c, b, invoice, QStringLiteral("{Save1}, {Costumer_Id}"), 2);
        if (!header || header->at(0).toLongLong() == 1)
            return SalesLinesResult::Stopped;
        // The columns are used by position further down: 0 is the barcode, 14 to 17 are the
        // selling prices and 9 is `Unit_Prince`, which also fills `p_price`. A new column belongs
        // at the end, with the count of 18 raised to match.
        const auto item = RuleUtil::firstRow(
            c,
            QStringLiteral("SELECT {Barcode}, {Sub_Catagory_id}, {Arabic_Name}, {Main_Catagory_id}, {Main_Catagory_name}, "
                           "{Unit_Id}, {model}, {menufacturer_id}, {menufacturer_name}, {Unit_Prince}, {VAT}, {hscode}, "
                           "{weight}, {Units}, {Sales_Price}, {wholesaleprice}, {Sprice1}, {SPrice2} FROM {Stock} WHERE {Lineno} = ?"),
            {itemKey}, 18);
        // The line must belong to this invoice, so a line number from another invoice changes
        // nothing.
        if (!item || !s.row(QStringLiteral("SELECT {Sales_id} FROM {L} WHERE {Sales_id} = ? AND {Sales_Main_Id} = ?"),
                            {line, invoice}, 1))
            return SalesLinesResult::Stopped;

        // A line sold by serial numbers keeps them for its own item only,
        // and an item in stock by serial numbers is sold only by them.
        const auto lineSerial = s.row(QStringLiteral("SELECT {Lineno} FROM {StockSubSales} WHERE {SalesDetailId} = ? AND "
                                                     "{SalesMainId} = ? AND %1")
                                          .arg(ownSerials(b)),
                                      {line, invoice}, 1);
        const auto itemSerial = s.row(QStringLiteral("SELECT {Lineno} FROM {StockSub} WHERE %1")
                                          .arg(s.textEquals(QStringLiteral("barcode"))),
                                      {item->at(0)}, 1);
        if (lineSerial || itemSerial) {
            prompter.info(SerialsOnly);
            return SalesLinesResult::Refused;
        }
        if (!prompter.confirm(QStringLiteral("Are you Sure to Rreplace item in sales")))
            return SalesLinesResult::Cancelled;

        // The new item is taken from the workstation's default store, whatever store the line had
        // before.
        const QVariant store = RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("defualtsotre"));
        const auto storeName = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"),
                                                  {s.db(FieldType::Integer, store)}, 1);
        // Without a stock row for the item in that store, the line keeps the location it had.
        const auto location = s.row(QStringLiteral("SELECT {location} FROM {Branch_stock} WHERE {branchid} = ? AND %1 "
                                                   "ORDER BY {Lineno}")
                                        .arg(s.textEquals(QStringLiteral("Barcode"))),
                                    {s.db(FieldType::Integer, store), item->at(0)}, 1);
        // The price exactly as the item-line routine gives it.
        const double price = SalesInvoice(dm, prompter)
                                 .priceFor(header->at(1).toLongLong(), item->at(0).toString(),
                                           {item->at(14), item->at(15), item->at(16), item->at(17), item->at(9)});

        // Pending header edits are stored first, because the dataset is moved next and the line
        // then copies its customer and date from the header.
        if (editing(ds.header))
            ds.header.post();
        // The edit below acts on the current row, so the lines dataset has to stand on exactly
        // this line.
        if (!relocate(dm, ds, invoice, LinesAfter::OpenIfOpenOrFound) || !ds.lines.locate(QStringLiteral("Sales_id"), line))
            return SalesLinesResult::Stopped;

        // Opened after the confirmation and the lookups, so it covers little more than the change
        // of the line.
        Transaction tx = c.transaction();
        Dataset& l = ds.lines;
        auto set = [&l](const char* field, const QVariant& v) { l.field(QString::fromLatin1(field)).setValue(v); };
        // The quantities are not among the fields set, so the new item is sold in the same
        // quantity as the old one.
        l.edit();
        set("Sub_Catagory_id", item->at(1));
        set("Sub_Catagory_Name", item->at(2));
        set("Main_Catagory_id", item->at(3));
        set("Main_Catagory_Name", item->at(4));
        set("units_id", item->at(5));
        set("barcode", item->at(0));
        set("batchno", item->at(6));
        set("User_ID", Session::userId());
        set("Costumer_Id", RuleUtil::currentValue(ds.header, QStringLiteral("Costumer_Id")));
        set("Costumer_Name", RuleUtil::currentValue(ds.header, QStringLiteral("Costumer_Name")));
        set("date", RuleUtil::currentValue(ds.header, QStringLiteral("Date")));
        set("menufacturer_id", item->at(7));
        set("menufacturer_name", item->at(8));
        set("p_price", item->at(9));
        set("sotreid", store);
        set("storename", storeName ? storeName->at(0) : QVariant());
        if (location)
            set("location", location->at(0));
        set("VAT", item->at(10));
        set("hscode", item->at(11));
        set("weight", item->at(12));
        set("Unit", item->at(13));
        set("Unit_Prince", price);
        // A price typed with VAT was the old item's; the line rule would
        // take it over the new item's price.
        set("PriceWithVAT", 0.0);
        // A post that is turned down without an exception ends here: cancel drops the edited
        // values, and the transaction is left without a commit.
        if (!l.post()) {
            l.cancel();
            return SalesLinesResult::Stopped;
        }
        tx.commit();
        return SalesLinesResult::Done;
    } catch (const DbError& e) {
        // The line may still be in edit state, so its values are dropped before the datasets are
        // moved again.
        if (ds.lines.isActive())
            ds.lines.cancel();
        prompter.error(e.message());
        // Puts the screen back on the line. A second error is ignored because the first has been
        // shown and the result is Failed either way.
        try {
            relocate(dm, ds, invoice, LinesAfter::OpenIfOpenOrFound);
            ds.lines.locate(QStringLiteral("Sales_id"), line);
        } catch (const DbError&) {
        }
        return SalesLinesResult::Failed;
    }
}

// ------------------------------------------------------------ deleting all lines

bool clearSalesInvoiceLines(Connection& connection, SalesBook book, qint64 invoice)
{
    // In the update below, a null `Save1` counts as open. Without COALESCE, comparing null with 1
    // would not be true in SQL, and such an invoice could not be cleared.
    Sql s(connection, bookOf(book));
    Transaction tx = connection.transaction();
    // Taking the header first keeps a posting from running alongside.
    if (s.write(QStringLiteral("UPDATE {H} SET {Total_Amount} = 0, {Salestext} = 0, {discount} = 0, {Net_Amount} = 0, "
                               "{Paid} = 0, {outstanding} = 0, {roundoff} = 0, {profit} = 0, {Total_Cost} = 0, {TotalQty} = 0 "
                               "WHERE {Sales_Main_Id} = ? AND COALESCE({Save1}, 0) <> 1"),
                {invoice})
        == 0)
        return false;
    // Must come before the lines are deleted: the subquery finds the serial rows through them, and
    // with the lines gone it would match nothing and leave those rows behind.
    s.write(QStringLiteral("DELETE FROM {StockSubSales} WHERE {SalesMainId} = ? AND %1 AND "
                           "{SalesDetailId} IN (SELECT {Sales_id} FROM {L} WHERE {Sales_Main_Id} = ?)")
                .arg(ownSerials(bookOf(book))),
            {invoice, invoice});
    s.write(QStringLiteral("DELETE FROM {L} WHERE {Sales_Main_Id} = ?"), {invoice});
    tx.commit();
    return true;
}

// Asks, clears the lines in one transaction through clearSalesInvoiceLines, then reads the
// datasets again whether or not that worked.
SalesLinesResult deleteAllSalesLines(DataModule& dm, SalesBook book, qint64 invoice, Prompter& prompter)
{
    const Book b = bookOf(book);
    const Datasets ds = datasetsOf(dm, book);
    Connection& c = dm.VaredizovADO;
    SalesLinesResult result = SalesLinesResult::Done;
    try {
        const auto h = headerRow(c, b, invoice, QStringLiteral("{Save1}"), 1);
        if (!h || h->at(0).toLongLong() == 1)
            return SalesLinesResult::Stopped;
        if (!prompter.confirm(QStringLiteral("Are you sure to Delete all items ")))
            return SalesLinesResult::Cancelled;
        // A header edit is stored but a line edit is dropped, since the row it belongs to is about
        // to be deleted.
        if (editing(ds.header))
            ds.header.post();
        if (ds.lines.isActive())
            ds.lines.cancel();
        // False here means the invoice was posted or removed after the check above, for instance
        // during the confirmation; nothing was deleted then.
        if (!clearSalesInvoiceLines(c, book, invoice))
            result = SalesLinesResult::Stopped;
    } catch (const DbError& e) {
        prompter.error(e.message());
        result = SalesLinesResult::Failed;
    }
    try {
        relocate(dm, ds, invoice, LinesAfter::OpenIfOpenOrFound);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return result;
}
