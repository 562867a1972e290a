/*
 * Runs the sales invoice screen for either book, from starting an invoice to saving or closing it.
 * An editing call such as `setDiscount` checks `editable()`, changes the header or line dataset
 * and stores it; storing a line makes the line rules sum the header's totals, so some methods
 * store an unchanged line just for that. Barcodes and item keys meet in `addItemRow`. A serial
 * number goes through `addSerial` and `addSerialFromStep5` to `addSerialToLine`, with
 * `serialFlag_` telling `addItemRow` that a number will follow. Posting, un-posting and replacing
 * or deleting all lines are handed to functions that take the book and the invoice number.
 */
#include "salesinvoice.h"

#include "connections.h"
#include "datamodule.h"
#include "dberror.h"
#include "itemfile.h"
#include "maintenance.h"
#include "pricelist.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "stores.h"
#include "salesunposting.h"
#include "sales_rules.h"
#include "typedinput.h"
#include "writtentogether.h"

#include <QDate>
#include <QScopeGuard>
#include <algorithm>
#include <QSqlQuery>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;
using SalesBooks::editing;
using SalesBooks::reopen;

// Goes with customer id 0: F1 and `switchToCash` write the two together, and `priceFor` looks up
// no last price for that id.
const QString CashCustomer = QStringLiteral("Cash Customer");
const QString ItemNotFound = QStringLiteral("Item not found");
const QString AlreadyEntered = QStringLiteral("Item Allrady Enterd");

// The item columns a line takes, in this order.
const QStringList ItemColumns{
    QStringLiteral("Sub_Catagory_id"), QStringLiteral("Arabic_Name"), QStringLiteral("Main_Catagory_id"),
    QStringLiteral("Main_Catagory_name"), QStringLiteral("Unit_Id"), QStringLiteral("Units"),
    QStringLiteral("Barcode"), QStringLiteral("model"), QStringLiteral("menufacturer_id"),
    QStringLiteral("menufacturer_name"), QStringLiteral("Unit_Prince"), QStringLiteral("VAT"),
    QStringLiteral("hscode"), QStringLiteral("weight"),
    // The prices of the price lists.
    QStringLiteral("Sales_Price"), QStringLiteral("wholesaleprice"), QStringLiteral("Sprice1"),
    QStringLiteral("SPrice2"),
    // The stock, for the line rule's warning.
    QStringLiteral("Qty")};
// Positions in the row `itemForLine` returns, so the names must follow `ItemColumns` entry by
// entry. That list has 19 columns, 0 to 18, and the three values read beside them come at 19, 20
// and 21. A column added to the list needs its name here at the same place, before
// `SerialsInStock`.
enum ItemColumn { SubId, Name, MainId, MainName, UnitId, Units, Barcode, Model, MakerId, MakerName, Cost, Vat,
                  HsCode, Weight, SalesPrice, Wholesale, Special1, Special2, StockQty,
                  // Read with the item in the same statement.
                  SerialsInStock, StoreName, Location };

} // namespace

DocumentShape SalesInvoice::shapeOf(DataModule& dm, SalesBook book)
{
    // Called while the base class is being built, when `ds_` does not exist yet, so the datasets
    // are worked out from the arguments.
    const SalesBooks::Datasets ds = SalesBooks::datasetsOf(dm, book);
    return {.header = ds.header,
            .lines = ds.lines,
            .serials = &ds.serials,
            .key = QStringLiteral("Sales_Main_Id"),
            .lineKey = QStringLiteral("Sales_id"),
            .lineLink = QStringLiteral("Sales_Main_Id"),
            .serialLink = QStringLiteral("SalesDetailId"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = QStringLiteral("Invoice")};
}

SalesInvoice::SalesInvoice(DataModule& dm, Prompter& prompter, SalesBook book)
    : Document(prompter, shapeOf(dm, book)), serialChoices(&dm.VaredizovADO, QStringLiteral("SerialChoices")),
      accountChoices(&dm.VaredizovADO, QStringLiteral("AccountChoices")), dm_(dm), book_(SalesBooks::bookOf(book)),
      ds_(SalesBooks::datasetsOf(dm, book))
{
    // These two lists belong to the screen alone. Filtering them while the user types leaves the
    // data module's own `StockSub` list and its position untouched, and being read-only they
    // cannot write to the tables they search.
    serialChoices.setTableName(QStringLiteral("StockSub"));
    accountChoices.setTableName(QStringLiteral("Sub_Accounts"));
    accountChoices.addLookupField(QStringLiteral("MainAccName"), FieldType::Text, QStringLiteral("mainaccountid"),
                                  &dm.Main_Account, QStringLiteral("Lineno"), QStringLiteral("Description"));
    for (Dataset* list : {&serialChoices, &accountChoices})
        list->setReadOnly(true);
}

QString SalesInvoice::sql(const QString& statement) const
{
    // The book's names go in first, so {H} and {L} are already real table names when the dialect
    // handles the remaining {Name} marks. Statements that name no book table can skip this and use
    // the dialect alone.
    return db().dialect().expandNames(SalesBooks::named(book_, statement));
}

// ------------------------------------------------------------ the list

int SalesInvoice::workstation() const
{
    // An empty or non-numeric `POSName` gives 0, and invoices are then stamped and filtered as
    // those of workstation 0.
    return currentValue(dm_.CompanyLoc, QStringLiteral("POSName")).toInt();
}

QString SalesInvoice::workstationFilter() const
{
    return QStringLiteral("computer_id = %1").arg(workstation());
}

void SalesInvoice::openWorkstationList()
{
    Document::openFromMainMenu();
}

void SalesInvoice::openFromMainMenu()
{
    dm_.CatagoryT.close();
    dm_.CatagoryT.open();
    openWorkstationList();
}

void SalesInvoice::openScreenLists()
{
    dm_.Users.open();
    dm_.Users.locate(QStringLiteral("User_Id"), Session::userId());
    // Closed first so that a list left open earlier is read afresh.
    dm_.StockSubSalesAll.close();
    dm_.StockSubSalesAll.open();
    ds_.header.open();
    ds_.lines.open();
    ds_.serials.open();
    dm_.AccountsList.open();
}

QList<std::pair<qint64, QString>> SalesInvoice::stores()
{
    return storesByCode(dm_);
}

std::optional<QVariantList> SalesInvoice::currentLineItem()
{
    Dataset& lines = ds_.lines;
    // An account line keeps the account's number in `barcode` (see `addAccountLine`). Looking that
    // up as an item could bring back an unrelated item with the same code.
    if (!lines.isActive() || lines.isEmpty() || lines.field(QStringLiteral("AccountType")).asInt() == 1)
        return std::nullopt;
    return RuleUtil::itemByBarcode(db(), lines.field(QStringLiteral("barcode")).asString(),
                                   {QStringLiteral("Barcode"), book_.stockQty, QStringLiteral("Sales_Price"),
                                    QStringLiteral("Unit_Prince"), QStringLiteral("location"), QStringLiteral("sub1")});
}

// The invoice datasets read again, on the same invoice when it is in the list.
bool SalesInvoice::standOn(qint64 invoice)
{
    // The list is read under whatever filter is set at the time, so an invoice outside the filter
    // is not found. Passing 0 reads everything again without looking for an invoice, and the
    // result is then false.
    reopen(ds_.header);
    reopen(ds_.lines);
    reopen(ds_.serials);
    return invoice != 0 && ds_.header.locate(QStringLiteral("Sales_Main_Id"), invoice);
}

bool SalesInvoice::findInvoice(const QString& typed)
{
    Dataset& h = ds_.header;
    bool ok = false;
    const qint64 number = typed.trimmed().toLongLong(&ok);
    // The owner is asked of the database, not of the list, since the list may be filtered. Text
    // that is not a number, such as "12a", skips the query and leaves the owner null; a number
    // that does not exist gives null too. Both end in the same message as an invoice of another
    // workstation.
    const QVariant owner = ok ? db().scalar(sql(QStringLiteral("SELECT {computer_id} FROM {H} WHERE {Sales_Main_Id} = ?")),
                                            {number})
                              : QVariant();
    if (owner.isNull() || owner.toInt() != workstation()) {
        prompter_.info(QStringLiteral("Invoice No. incorrect"));
        openWorkstationList();
        return false;
    }
    // Narrows the list to this one invoice. The filter stays until another call replaces it, for
    // example `showAllInvoices`.
    h.setFilter(QStringLiteral("Sales_Main_Id=%1").arg(number));
    h.setFiltered(true);
    standOn(number);
    return true;
}

bool SalesInvoice::findOrder(const QString& typed)
{
    bool ok = false;
    const qint64 order = typed.trimmed().toLongLong(&ok);
    // Searches only the rows the list holds under its present filter, unlike `findInvoice`, which
    // asks the database.
    if (ok && ds_.header.isActive() && ds_.header.locate(QStringLiteral("Demand_Id"), order))
        return true;
    prompter_.info(QStringLiteral("Order No. incorrect"));
    return false;
}

void SalesInvoice::showAllInvoices()
{
    // Clearing the text lifts the narrowing that `findInvoice` leaves. The 0 below asks only for
    // the lists to be read again, since the screen then goes to the last invoice anyway.
    ds_.header.setFilter(QString());
    standOn(0);
    ds_.header.last();
}

// ------------------------------------------------------------ F1

SalesInvoice::NewInvoice SalesInvoice::newInvoice()
{
    // The serial lists other screens show, read again as stored; this
    // screen shows neither, so one no screen opened stays closed.
    for (Dataset* ds : {&dm_.StockSub, &dm_.StockSubAll})
        SalesBooks::reopenIfOpen(*ds);
    // The invoices read again (closed and opened) at their end. Whether the
    // last one has lines is asked alone: its lines and serials are read only
    // when the screen stays on it.
    Dataset& header = ds_.header;
    // Serials and lines are closed before the header list moves, so they do not follow it from row
    // to row while it is reopened at its end.
    ds_.serials.close();
    ds_.lines.close();
    // Whatever fails on the way, the screen's lines and serials are open
    // again on the invoice it stands on.
    const auto reopen = qScopeGuard([this] {
        // Runs from a destructor, possibly while another error is on its way out; a second
        // exception escaping here would end the program, so a database error is dropped. The guard
        // is declared before the transaction below and so is destroyed after it: on a failure the
        // lists are opened once the transaction object is gone.
        try {
            ds_.lines.open();
            ds_.serials.open();
        } catch (const DbError&) {
        }
    });
    openHeadersAtEnd();
    // An invoice without a line of any kind is handed back instead of a new one being made, so
    // pressing F1 twice in a row yields one empty invoice, not two.
    if (!header.isEmpty()
        && !RuleUtil::firstRow(db(), sql(QStringLiteral("SELECT 1 FROM {L} WHERE {Sales_Main_Id} = ?")),
                               {header.field(QStringLiteral("Sales_Main_Id")).value()}, 1))
        return NewInvoice::Reused;

    // The balances brought up to date and the new header stand or fall
    // together: an F1 that fails half way leaves neither. The customer list,
    // read at the end, shows the balances.
    Transaction tx = db().transaction();
    Maintenance::rebuildChangedPartyBalances(db());

    // The list stays this workstation's, on the invoice just made: another
    // workstation's newer invoice must never become this screen's.
    const qint64 id = newDocument([&](Dataset& h) {
        // Opened on the new row, which has no lines yet: nothing to read.
        ds_.lines.open();
        ds_.serials.open();
        set(h, "Costumer_Name", CashCustomer);
        set(h, "Costumer_Id", 0);
        set(h, "Date", QDate::currentDate());
        set(h, "userid", Session::userId());
        set(h, "username", Session::userName());
        set(h, "computer_id", workstation());
        set(h, "CurrencyRate", 1.0);
        set(h, "Cash", 0);
        set(h, "Demand_Id", 0);
        set(h, "NonTaxInv", 0);
        set(h, "AccNo", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Save1", 0);
    });
    // Leaves before `commit`, so the balances rebuilt above are not kept either.
    if (id == 0)
        return NewInvoice::Refused;
    tx.commit();
    // The customer search follows a new invoice: its list read once, here.
    reopenCustomers();
    return NewInvoice::Created;
}

// ------------------------------------------------------------ customer

bool SalesInvoice::openCustomerSearch()
{
    if (!editable())
        return false;
    reopenCustomers();
    return true;
}

// The chosen customer's ledger account is checked by its own statement
// (chooseCustomer), so only the account list is read again.
void SalesInvoice::reopenCustomers()
{
    // The filter is set while the list is closed, so the opening already reads with it and no full
    // account list is fetched first.
    Dataset& a = dm_.AccountsList;
    a.close();
    a.setFilter(QStringLiteral("AccTpey = 2"));
    a.setFiltered(true);
    // The customer panel shows it at once.
    a.openShown();
}

void SalesInvoice::filterCustomersByName(const QString& typed, bool allAccounts)
{
    Dataset& a = dm_.AccountsList;
    a.setFiltered(true);
    // An empty box falls back to accounts of type 2 even when `allAccounts` is set. Only typed
    // text together with `allAccounts` drops the type condition; otherwise the type and the name
    // must both match.
    if (typed.isEmpty())
        a.setFilter(QStringLiteral("AccTpey = 2"));
    else if (allAccounts)
        a.setFilter(FilterText::contains(QStringLiteral("AccountName"), typed));
    else
        a.setFilter(QStringLiteral("AccTpey = 2 and ") + FilterText::contains(QStringLiteral("AccountName"), typed));
}

void SalesInvoice::filterCustomersByMobile(const QString& typed)
{
    Dataset& a = dm_.AccountsList;
    a.setFiltered(true);
    a.setFilter(typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("mobile"), typed));
}

bool SalesInvoice::chooseCustomer()
{
    Dataset& a = dm_.AccountsList;
    Dataset& h = ds_.header;
    if (!a.isActive() || a.isEmpty() || current() == 0)
        return false;
    auto acc = [&a](const char* f) { return a.field(QString::fromLatin1(f)).value(); };
    // Asked before the header is touched. The header takes the customer's `AccNo`, and a number
    // with no row in `Sub_Accounts` would leave the invoice pointing at an account that is not
    // there.
    const QVariant ledger = db().scalar(db().dialect().expandNames(QStringLiteral(
                                            "SELECT COUNT(*) FROM {Sub_Accounts} WHERE {Lineno} = ?")),
                                        {acc("AccNo")});
    if (ledger.toInt() == 0) {
        prompter_.info(QStringLiteral("Account has been deleted from Chart of Accounts"));
        return false;
    }
    return written([&] {
        const qint64 invoice = current();
        h.edit();
        auto set = [&h](const char* f, const QVariant& v) { h.field(QString::fromLatin1(f)).setValue(v); };
        set("Costumer_Id", acc("Id"));
        set("Costumer_Name", acc("AccountName"));
        set("Address", acc("Address"));
        set("Phone", acc("mobile").toString() + QLatin1Char(' ') + acc("Phone").toString());
        set("TrnNumber", acc("Trnnumber"));
        set("International", acc("International"));
        set("AccNo", acc("AccNo"));
        set("AreaID", acc("areyaid"));
        set("AreaName", acc("areyaname"));
        set("Cash", acc("PaymentType"));
        set("AreaTax", acc("AreaTax"));
        set("pbalance", acc("netbalance"));
        set("WhatsAppNo", acc("WhatsAppNo"));
        // Only the taxed book's header is given the shipment address.
        if (!book_.taxFree)
            set("ShipmentAdddress", acc("ShipmentAdddress"));
        // A customer without a salesman of his own leaves the one already on the invoice in place.
        const qint64 salesman = acc("salesmanid").toLongLong();
        if (salesman > 0) {
            set("salesman_id", salesman);
            set("salesmanname", db().scalar(db().dialect().expandNames(QStringLiteral(
                                                "SELECT {name} FROM {Salesmane} WHERE {Salesmane_id} = ?")),
                                            {salesman}));
        }
        // Counted from the invoice's date, not from today: 30 due days on an invoice of 10 March
        // give 9 April. With 0 days the due date stays as it was.
        const int dueDays = acc("duedays").toInt();
        if (dueDays > 0)
            set("DueDate", h.field(QStringLiteral("Date")).asDate().addDays(dueDays));
        h.post();
        // One statement changes the lines behind the dataset's back, hence the refresh after it.
        // Only the customer's name and id are written, so prices already on the lines stay. The id
        // matters later too: `lastPrice` finds a customer's earlier sales by the id on the lines.
        if (hasLines()) {
            db().execWrite(sql(QStringLiteral(
                               "UPDATE {L} SET {Costumer_Name} = ?, {Costumer_Id} = ? WHERE {Sales_Main_Id} = ?")),
                           {acc("AccountName"), acc("Id"), invoice})
                .finish();
            ds_.lines.refresh();
        }
        return true;
    });
}

bool SalesInvoice::switchToCash()
{
    if (!editable())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Swaitch to Cash Invoice")))
        return false;
    Dataset& h = ds_.header;
    Dataset& lines = ds_.lines;
    return written([&] {
        h.edit();
        h.field(QStringLiteral("Costumer_Id")).setValue(0);
        h.field(QStringLiteral("Costumer_Name")).setValue(CashCustomer);
        h.field(QStringLiteral("salesman_id")).setValue(0);
        h.field(QStringLiteral("salesmanname")).setValue(QString());
        h.field(QStringLiteral("AccNo")).setValue(currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        h.field(QStringLiteral("Cash")).setValue(0);
        h.post();
        // Each line store takes the header's customer (line rules).
        QVariantList ids;
        // The keys are gathered before any line is stored, so the loop does not rely on row
        // positions while storing works on the same dataset.
        for (int row = 0; row < lines.recordCount(); ++row)
            ids << lines.valueAt(row, QStringLiteral("Sales_id"));
        for (const QVariant& id : std::as_const(ids)) {
            // A line that can no longer be found is passed over, and one whose store is refused is
            // put back as it was; the remaining lines are still handled.
            if (!lines.locate(QStringLiteral("Sales_id"), id))
                continue;
            lines.edit();
            lines.field(QStringLiteral("Costumer_Id")).setValue(0);
            lines.field(QStringLiteral("Costumer_Name")).setValue(CashCustomer);
            if (!lines.post())
                lines.cancel();
        }
        return true;
    });
}

bool SalesInvoice::setSalesman(qint64 salesmanId)
{
    if (!editable())
        return false;
    // The header keeps the name beside the id, so it is looked up now; an id without a row gives a
    // null name.
    const QVariant name = db().scalar(
        db().dialect().expandNames(QStringLiteral("SELECT {name} FROM {Salesmane} WHERE {Salesmane_id} = ?")), {salesmanId});
    Dataset& h = ds_.header;
    h.edit();
    h.field(QStringLiteral("salesman_id")).setValue(salesmanId);
    h.field(QStringLiteral("salesmanname")).setValue(name);
    h.post();
    return true;
}

bool SalesInvoice::setPaymentKind(int cash)
{
    if (!editable())
        return false;
    Dataset& h = ds_.header;
    h.edit();
    // Stored as given: 0 is a cash invoice, 1 a credit invoice and any other value a card invoice.
    h.field(QStringLiteral("Cash")).setValue(cash);
    h.post();
    return true;
}

bool SalesInvoice::setVatType(int nonTaxInv)
{
    if (!editable())
        return false;
    Dataset& h = ds_.header;
    return written([&] {
        h.edit();
        h.field(QStringLiteral("NonTaxInv")).setValue(nonTaxInv);
        h.post();
        // The lines take the VAT of the new type.
        if (hasLines()) {
            ds_.lines.edit();
            if (!ds_.lines.post())
                ds_.lines.cancel();
        }
        return true;
    });
}

bool SalesInvoice::setDiscount(double otherDiscount)
{
    if (!editable())
        return false;
    Dataset& h = ds_.header;
    return written([&] {
        h.edit();
        h.field(QStringLiteral("otherdiscount")).setValue(otherDiscount);
        // A line store sums the totals again, with the new discount.
        if (hasLines()) {
            ds_.lines.edit();
            if (!ds_.lines.post())
                ds_.lines.cancel();
        }
        // When the invoice has no lines, no line store took place and the header is still being
        // edited. When it has, that store may already have stored the header, and posting it again
        // would be wrong outside edit mode.
        if (editing(h))
            h.post();
        return true;
    });
}

bool SalesInvoice::setRoundOff(double roundOff)
{
    if (!editable())
        return false;
    Dataset& h = ds_.header;
    h.edit();
    h.field(QStringLiteral("roundoff")).setValue(roundOff);
    h.post();
    return true;
}

bool SalesInvoice::setHeaderDate(const QString& field, const QDate& date)
{
    Dataset& h = ds_.header;
    // The same date again counts as nothing done: the result is false and no write takes place.
    // Both date setters share this.
    if (!editable() || h.field(field).asDate() == date)
        return false;
    h.edit();
    h.field(field).setValue(date);
    h.post();
    return true;
}

bool SalesInvoice::setDate(const QDate& date)
{
    return setHeaderDate(QStringLiteral("Date"), date);
}

bool SalesInvoice::setDueDate(const QDate& date)
{
    return setHeaderDate(QStringLiteral("DueDate"), date);
}

bool SalesInvoice::storeLineText(const QString& field, const QString& text)
{
    return editable() && hasLines() && storeTyped(ds_.lines, field, text);
}

// ------------------------------------------------------------ lines

SalesInvoice::Result SalesInvoice::addByBarcode(const QString& typed)
{
    // An empty scan ends quietly as `Stopped`, while an unknown barcode shows a message and comes
    // back as `Refused`. The adding methods below use the two results in the same way for their
    // own checks.
    if (typed.isEmpty())
        return Result::Stopped;
    const auto item = itemForLine(RuleUtil::textEquals(db(), QStringLiteral("Barcode")), typed);
    if (!item) {
        prompter_.info(ItemNotFound);
        return Result::Refused;
    }
    return addItemRow(*item);
}

// A new line's item with what the line takes beside it, in one statement:
// its serial numbers in stock, the workstation's store and the item's
// location there. `where` selects the item (one "?", `param`); the first
// item by key when several match.
std::optional<QVariantList> SalesInvoice::itemForLine(const QString& where, const QVariant& param)
{
    Connection& c = db();
    const Dialect& d = c.dialect();
    QStringList cols;
    for (const QString& col : ItemColumns)
        cols << QStringLiteral("{Stock}.{%1}").arg(col);
    // Written with its table because this text is used inside the subselects. A bare {Barcode}
    // there would mean the inner table's own column, and the comparison would hold for every row
    // that has a barcode.
    const QString ofItem = QStringLiteral("{Stock}.{Barcode}");
    // The four pieces are put in by a single `arg` call, so a "%" sequence in one of them is not
    // mistaken for another place to fill. The two subselects for the store come before the WHERE,
    // which is why the store is bound twice and `param` last.
    const QString sqlText =
        QStringLiteral("SELECT %1, (SELECT COUNT(*) FROM {StockSub} s WHERE %2), "
                       "(SELECT b.{name} FROM {Branch} b WHERE b.{Brachid} = ?), "
                       "(SELECT l.{location} FROM {Branch_stock} l WHERE l.{branchid} = ? AND %3 ORDER BY l.{Lineno} LIMIT 1) "
                       "FROM {Stock} WHERE %4 ORDER BY {Stock}.{Lineno}")
            .arg(cols.join(QStringLiteral(", ")), d.compareTextCaseInsensitive(QStringLiteral("s.{barcode}"), QStringLiteral("="), ofItem),
                 d.compareTextCaseInsensitive(QStringLiteral("l.{Barcode}"), QStringLiteral("="), ofItem), where);
    const QVariant store = currentValue(dm_.CompanyLoc, QStringLiteral("defualtsotre"));
    // Without a store the key is bound as null. Nothing equals null in SQL, so the store's name
    // and location come back empty instead of those of some branch numbered 0.
    const QVariant storeKey = num(store) > 0 ? d.toDatabase(FieldType::Integer, store) : d.toDatabase(FieldType::Integer, QVariant());
    // The three extra columns are the subselects: 19 item columns and 3 more make the 22 values
    // that `ItemColumn` indexes.
    return RuleUtil::firstRow(c, sqlText, {storeKey, storeKey, param}, int(ItemColumns.size()) + 3);
}

std::optional<double> SalesInvoice::lastPrice(qint64 customerId, const QString& barcode)
{
    // Read at the moment of the look-up, so every sale stored since the
    // screen opened counts, those of other workstations too. Both books
    // price from the taxed sales.
    const auto row = RuleUtil::firstRow(
        db(),
        QStringLiteral("SELECT {Unit_Prince} FROM {Sales_Detial} WHERE {Costumer_Id} = ? AND %1 "
                       "ORDER BY {date} DESC, {Sales_id} DESC")
            .arg(RuleUtil::textEquals(db(), QStringLiteral("barcode"))),
        {customerId, barcode}, 1);
    // No earlier sale is told apart from an earlier sale at price 0: the first leaves the list
    // price standing, the second replaces it. Among sales of the same date the one with the
    // highest `Sales_id` is the last.
    if (!row)
        return std::nullopt;
    return num(row->at(0));
}

double SalesInvoice::priceFor(qint64 customerId, const QString& barcode, const QVariantList& prices)
{
    // prices: Sales_Price, wholesaleprice, Sprice1, SPrice2, cost.
    double price = PriceList::price(db(), customerId, prices);
    // The last price wins over the price list when the company setting is on: with a list price of
    // 10 and a last sale at 8 the line gets 8. Customer 0 is left out because all cash sales share
    // that id, and their last price would be some other buyer's.
    if (customerId > 0 && currentValue(dm_.Company, QStringLiteral("lastsalesprice")).toBool())
        if (const auto last = lastPrice(customerId, barcode))
            price = *last;
    return price;
}

SalesInvoice::Result SalesInvoice::addItem(qint64 itemKey)
{
    // Checked before the item is read, to spare the query. `addItemRow` checks again because
    // `addByBarcode` reaches it without passing through here.
    if (!editable())
        return Result::Stopped;
    const auto item = itemForLine(QStringLiteral("{Stock}.{Lineno} = ?"), itemKey);
    if (!item)
        return Result::Stopped;
    return addItemRow(*item);
}

SalesInvoice::Result SalesInvoice::addItemRow(const QVariantList& itemRow)
{
    if (!editable())
        return Result::Stopped;
    const QVariantList* item = &itemRow;
    const QString barcode = item->at(Barcode).toString();

    // An item with even one serial number in stock cannot be added by barcode or from the item
    // list, since the line would not say which piece was sold. The flag is set only while
    // `addSerialFromStep5` adds the line for a number it already has.
    if (!serialFlag_ && item->at(SerialsInStock).toInt() > 0) {
        prompter_.info(QStringLiteral("Please Sales by Serail/IMEI #"));
        return Result::Refused;
    }

    Dataset& h = ds_.header;
    Dataset& lines = ds_.lines;
    const QVariant store = currentValue(dm_.CompanyLoc, QStringLiteral("defualtsotre"));
    const QVariant storeName = item->at(StoreName);
    const QVariant location = item->at(Location);
    // The line rule takes the item just read instead of reading it again.
    QVariantList ruleItem;
    // The order is that of `LinesStoredTogether::itemColumns()`, which the line rule reads by
    // position; it is not the order of `ItemColumns` above. A change to either list has to be
    // carried over here.
    for (const int col : {Name, SubId, Cost, Vat, SalesPrice, StockQty})
        ruleItem << item->at(col);
    // Has to be a named object that lives to the end of this method. A temporary would be gone
    // before `lines.post()` runs the line rule, which would then read the item again.
    const SalesRules::ItemJustRead known(dm_, barcode, ruleItem);

    return written([&] {
        // Header changes still in hand are stored first: storing the line sums the totals into
        // that same header.
        if (editing(h))
            h.post();
        lines.open();
        lines.append();
        auto set = [&lines](const char* f, const QVariant& v) { lines.field(QString::fromLatin1(f)).setValue(v); };
        set("Sub_Catagory_id", item->at(SubId));
        set("Sub_Catagory_Name", item->at(Name));
        set("Main_Catagory_id", item->at(MainId));
        set("Main_Catagory_Name", item->at(MainName));
        set("units_id", item->at(UnitId));
        set("Unit", item->at(Units));
        set("barcode", barcode);
        set("batchno", item->at(Model));
        set("User_ID", Session::userId());
        set("Costumer_Id", h.field(QStringLiteral("Costumer_Id")).value());
        set("Costumer_Name", h.field(QStringLiteral("Costumer_Name")).value());
        set("date", h.field(QStringLiteral("Date")).value());
        set("menufacturer_id", item->at(MakerId));
        set("menufacturer_name", item->at(MakerName));
        set("p_price", item->at(Cost));
        // A workstation without a default store leaves the line's store fields unset, and an item
        // with no location in the store leaves only `location` unset.
        if (num(store) > 0) {
            set("sotreid", store);
            set("storename", storeName);
            if (!location.isNull())
                set("location", location);
        }
        // Lines of the tax-free book are given no VAT rate from the item.
        if (!book_.taxFree)
            set("VAT", item->at(Vat));
        set("hscode", item->at(HsCode));
        set("weight", item->at(Weight));
        // One scan, one unit: a line never waits with no quantity; a
        // quantity typed over it replaces it. A serial line counts its numbers.
        if (!serialFlag_)
            set("Qty", 1.0);
        set("Unit_Prince",
            priceFor(h.field(QStringLiteral("Costumer_Id")).asInteger(), barcode,
                     {item->at(SalesPrice), item->at(Wholesale), item->at(Special1), item->at(Special2), item->at(Cost)}));
        // A refused line is cancelled so that no half-filled new row stays in the grid.
        if (!lines.post()) {
            lines.cancel();
            return Result::Stopped;
        }
        return Result::Done;
    });
}

std::optional<QString> SalesInvoice::stockBarcodeOf(const QString& number)
{
    // A number stocked under several barcodes gives the one with the lowest `Lineno`.
    const auto row = RuleUtil::firstRow(db(),
                                        QStringLiteral("SELECT {barcode} FROM {StockSub} WHERE %1 ORDER BY {Lineno}")
                                            .arg(RuleUtil::textEquals(db(), QStringLiteral("ProductId"))),
                                        {number}, 1);
    if (!row)
        return std::nullopt;
    return row->at(0).toString();
}

// Whether a line of this invoice already holds the number: one of the
// book's own serial rows of a line of the invoice.
bool SalesInvoice::numberOnInvoice(const QString& number)
{
    // Both books keep their numbers in this table and count invoices apart, so the invoice number
    // alone could match the other book's rows. The IN condition also leaves out rows whose line no
    // longer exists. `ownSerials` adds no "?", so the three values are the number and the invoice
    // twice.
    const QVariant n = db().scalar(
        sql(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales} s WHERE %1 AND %2 AND s.{SalesMainId} = ? AND "
                           "s.{SalesDetailId} IN (SELECT d.{Sales_id} FROM {L} d WHERE d.{Sales_Main_Id} = ?)")
                .arg(RuleUtil::textEquals(db(), QStringLiteral("productid")), SalesBooks::ownSerials(book_, QStringLiteral("s")))),
        {number, current(), current()});
    return n.toInt() > 0;
}

SalesInvoice::Result SalesInvoice::addSerial(const QString& typed)
{
    // Starts with the flag down, so nothing left from earlier affects this entry. The stock is
    // checked before the invoice, so a number that is unknown altogether gets the stock message.
    serialFlag_ = false;
    const QString number = typed.trimmed();
    if (!editable() || number.isEmpty())
        return Result::Stopped;
    const auto barcode = stockBarcodeOf(number);
    if (!barcode) {
        prompter_.info(QStringLiteral("Item Not Entered in Stock"));
        return Result::Refused;
    }
    // Whichever line holds it: a number is sold once per invoice.
    if (numberOnInvoice(number)) {
        prompter_.info(AlreadyEntered);
        return Result::Refused;
    }
    return addSerialFromStep5(number, *barcode);
}

// The number, known to be in stock and not on the invoice, onto its item's
// line, or onto a new line for that item.
SalesInvoice::Result SalesInvoice::addSerialFromStep5(const QString& number, const QString& itemBarcode)
{
    Dataset& lines = ds_.lines;
    return written([&] {
        // A successful search also moves the line cursor to the item's line, and `addSerialToLine`
        // works on the current line. On the other path the line just added by `addItem` is the
        // current one.
        if (lines.locate(QStringLiteral("barcode"), itemBarcode))
            return addSerialToLine(number);
        const auto item = RuleUtil::itemByBarcode(db(), itemBarcode, {QStringLiteral("Lineno")});
        if (!item)
            return Result::Stopped;
        // With the flag up, `addItemRow` accepts an item that has serial numbers and leaves its
        // quantity unset. `addSerialToLine` then counts the stored numbers, so a new line ends
        // with quantity 1.
        serialFlag_ = true;
        // Lowers the flag on every way out, including an exception. If it stayed up, the next
        // ordinary barcode scan of such an item would pass the check for serial numbers and get a
        // line without a quantity.
        struct Clear {
            bool& flag;
            ~Clear() { flag = false; }
        } clear{serialFlag_};
        // Leaves before a number is written when the line could not be added, so no serial row is
        // left without its line.
        if (const Result a = addItem(item->at(0).toLongLong()); a != Result::Done)
            return a;
        return addSerialToLine(number);
    });
}

int SalesInvoice::lineSerials()
{
    Dataset& lines = ds_.lines;
    // Counts stored rows in the database, not rows in the serial list. A number just added or
    // removed must therefore be stored before this is called, as both callers do. The count covers
    // the current line of this book only.
    return db()
        .scalar(sql(QStringLiteral("SELECT COUNT(*) FROM {StockSubSales} WHERE {SalesDetailId} = ? AND {SalesMainId} = ? AND %1")
                        .arg(SalesBooks::ownSerials(book_))),
                {lines.field(QStringLiteral("Sales_id")).value(), current()})
        .toInt();
}

SalesInvoice::Result SalesInvoice::addSerialToLine(const QString& typed)
{
    const QString number = typed.trimmed();
    Dataset& lines = ds_.lines;
    if (!editable() || !hasLines() || number.isEmpty())
        return Result::Stopped;
    const QString barcode = lines.field(QStringLiteral("barcode")).asString();
    // The number must be in stock under this line's own barcode. One that exists but belongs to
    // another item is refused as well.
    const QVariant inStock = db().scalar(
        db().dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE %1 AND %2")
                                       .arg(RuleUtil::textEquals(db(), QStringLiteral("ProductId")),
                                            RuleUtil::textEquals(db(), QStringLiteral("barcode")))),
        {number, barcode});
    if (inStock.toInt() == 0) {
        prompter_.info(QStringLiteral("Item Not Found"));
        return Result::Refused;
    }
    return written([&] {
        Dataset& serials = ds_.serials;
        serials.open();
        serials.append();
        serials.field(QStringLiteral("barcode")).setValue(barcode);
        serials.field(QStringLiteral("productid")).setValue(number);
        serials.field(QStringLiteral("SalesMainId")).setValue(current());
        // Without this mark `ownSerials` would not pick out the row as this book's, and
        // `lineSerials` just below would leave it out of the quantity.
        serials.field(QStringLiteral("TaxFree")).setValue(SalesBooks::serialMark(book_));
        serials.post();

        lines.edit();
        // The quantity is counted afresh rather than raised by one, so it agrees with the rows
        // stored: the third number on a line gives 3, whatever was in the field before.
        lines.field(QStringLiteral("Qty")).setValue(double(lineSerials()));
        // The line takes the cost centre under which the number was purchased, from the first
        // purchase row by `Lineno`. A number with no purchase row leaves the line's cost centre as
        // it is.
        if (const auto purchase = RuleUtil::firstRow(
                db(),
                QStringLiteral("SELECT {CostCenterID}, {CostCEnterName} FROM {StockSubPurchase} WHERE %1 "
                               "ORDER BY {Lineno}")
                    .arg(RuleUtil::textEquals(db(), QStringLiteral("productid"))),
                {number}, 2)) {
            lines.field(QStringLiteral("CostCenterID")).setValue(purchase->at(0));
            lines.field(QStringLiteral("CostCEnterName")).setValue(purchase->at(1));
        }
        if (!lines.post())
            lines.cancel();
        serials.refresh();
        return Result::Done;
    });
}

bool SalesInvoice::addSerialToStock(const QString& typed)
{
    const QString number = typed.trimmed();
    if (!editable() || !hasLines() || number.isEmpty())
        return false;
    const QString barcode = ds_.lines.field(QStringLiteral("barcode")).asString();
    // One number twice in stock could be sold twice.
    const QVariant there = db().scalar(
        db().dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {StockSub} WHERE %1 AND %2")
                                       .arg(RuleUtil::textEquals(db(), QStringLiteral("ProductId")),
                                            RuleUtil::textEquals(db(), QStringLiteral("barcode")))),
        {number, barcode});
    if (there.toInt() > 0) {
        prompter_.info(QStringLiteral("Allrady inserted"));
        return false;
    }
    db().execWrite(db().dialect().expandNames(QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}) VALUES (?, ?)")),
                   {barcode, number})
        .finish();
    // The insert went past the datasets, so lists that are open are read again; closed ones are
    // left closed.
    for (Dataset* ds : {&dm_.StockSub, &dm_.StockSubAll})
        if (ds->isActive())
            ds->refresh();
    return true;
}

bool SalesInvoice::deleteSerial()
{
    Dataset& serials = ds_.serials;
    Dataset& lines = ds_.lines;
    if (!editable() || !serials.isActive() || serials.isEmpty())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete item")))
        return false;
    return written([&] {
        // Removed before the count, so the quantity drops with it, from 3 to 2 for example. Taking
        // away the last number leaves the line in place with quantity 0.
        serials.remove();
        lines.edit();
        lines.field(QStringLiteral("Qty")).setValue(double(lineSerials()));
        if (!lines.post())
            lines.cancel();
        return true;
    });
}

int SalesInvoice::importSerials(const QString& folder)
{
    if (!editable())
        return 0;
    int added = 0;
    // A number already on the invoice stops the import with a message, while one that is not in
    // stock is passed over silently. Given A in stock, B unknown, C already entered and D in
    // stock, the result is 1: A is added, B skipped, C ends the loop and D is never tried. Numbers
    // added before the stop stay on the invoice.
    for (const QString& number : Connections::serialWorkbookNumbers(dm_, folder)) {
        if (numberOnInvoice(number)) {
            prompter_.info(AlreadyEntered);
            break;
        }
        const auto barcode = stockBarcodeOf(number);
        if (!barcode)
            continue;
        if (addSerialFromStep5(number, *barcode) == Result::Done)
            ++added;
    }
    return added;
}

SalesInvoice::Result SalesInvoice::addAccountLine(qint64 accountLineno)
{
    if (!editable())
        return Result::Stopped;
    const auto account = RuleUtil::firstRow(db(), QStringLiteral("SELECT {Descriptoin} FROM {Sub_Accounts} WHERE {Lineno} = ?"),
                                            {accountLineno}, 1);
    if (!account)
        return Result::Stopped;
    Dataset& h = ds_.header;
    Dataset& lines = ds_.lines;
    return written([&] {
        if (editing(h))
            h.post();
        lines.open();
        lines.append();
        lines.field(QStringLiteral("Sub_Catagory_id")).setValue(accountLineno);
        // The account's number stands in the item's place, in both the id and the barcode.
        // `AccountType` 1 set below is what tells such a line from an item's, and
        // `currentLineItem` and `gridEnter` test it before they look up an item.
        lines.field(QStringLiteral("barcode")).setValue(QString::number(accountLineno));
        lines.field(QStringLiteral("Sub_Catagory_Name")).setValue(account->at(0));
        // An account has no rate of its own as an item does, so the company's rate is used.
        lines.field(QStringLiteral("VAT")).setValue(num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        lines.field(QStringLiteral("AccountType")).setValue(1);
        if (!lines.post()) {
            lines.cancel();
            return Result::Stopped;
        }
        return Result::Done;
    });
}

// The header's totals back to 0, as after deleting every line.
void SalesInvoice::zeroTotals()
{
    // Needed when no line is left: the totals are otherwise summed as part of storing a line, and
    // without lines no such store takes place.
    Dataset& h = ds_.header;
    h.edit();
    for (const char* f : {"Total_Amount", "Salestext", "discount", "Net_Amount", "Paid", "outstanding", "roundoff", "profit",
                          "Total_Cost", "TotalQty"})
        h.field(QString::fromLatin1(f)).setValue(0.0);
    h.post();
}

bool SalesInvoice::deleteLine()
{
    Dataset& lines = ds_.lines;
    if (!editable() || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete ")))
        return false;
    return written([&] {
        // The serial rows go first, while the line is still current and its `Sales_id` can be
        // read; after `remove()` the cursor stands on another line or on none.
        db().execWrite(sql(QStringLiteral("DELETE FROM {StockSubSales} WHERE {SalesDetailId} = ? AND {SalesMainId} = ? AND %1")
                               .arg(SalesBooks::ownSerials(book_))),
                       {lines.field(QStringLiteral("Sales_id")).value(), current()})
            .finish();
        lines.remove();
        if (lines.isEmpty()) {
            zeroTotals();
        } else {
            // Storing a remaining line unchanged makes the rules sum the totals again. After
            // deleting the 40 of two lines worth 100 and 40, this brings the total from 140 down
            // to 100.
            lines.edit();
            if (!lines.post())
                lines.cancel();
        }
        if (ds_.serials.isActive())
            ds_.serials.refresh();
        return true;
    });
}

bool SalesInvoice::changeStore(qint64 storeId, const QString& storeName)
{
    if (!editable() || !hasLines())
        return false;
    // Moves all lines of the invoice to the store in one statement, not just the current one. It
    // bypasses the line dataset, so the lines are refreshed for the grid to show it.
    db().execWrite(sql(QStringLiteral("UPDATE {L} SET {storename} = ?, {sotreid} = ? WHERE {Sales_Main_Id} = ?")),
                   {storeName, storeId, current()})
        .finish();
    ds_.lines.refresh();
    return true;
}

bool SalesInvoice::findLine(const QString& barcode)
{
    // A match also makes the line current, and letter case is ignored. An invoice without lines
    // gives the same message as a barcode that is not on it.
    if (hasLines() && ds_.lines.locate(QStringLiteral("barcode"), barcode.trimmed(), Dataset::CaseInsensitive))
        return true;
    prompter_.info(ItemNotFound);
    return false;
}

bool SalesInvoice::setLineCostCentre(const CostCentres::Centre& centre)
{
    if (!editable() || !hasLines())
        return false;
    CostCentres::tagCurrent(ds_.lines, QStringLiteral("CostCEnterName"), centre);
    return true;
}

// ------------------------------------------------------------ panels

// Each key typed asks the database for the matching rows of the panel's
// own list; an empty box reads nothing.
bool SalesInvoice::showMatches(Dataset& list, const QString& typed, const QString& filter)
{
    return ItemFilter::showMatches(list, typed, filter);
}

bool SalesInvoice::filterItems(const QString& typed)
{
    return itemSearch.typed(typed,
                       FilterText::contains(QStringLiteral("Arabic_Name"), typed) + QStringLiteral(" or ")
                           + FilterText::contains(QStringLiteral("barcode"), typed));
}

bool SalesInvoice::filterSerials(const QString& typed)
{
    return showMatches(serialChoices, typed, FilterText::contains(QStringLiteral("ProductId"), typed));
}

bool SalesInvoice::filterAccounts(const QString& typed)
{
    return showMatches(accountChoices, typed, FilterText::contains(QStringLiteral("Descriptoin"), typed));
}

SalesLinesResult SalesInvoice::replaceWithChosenItem()
{
    // Called before the choice is read, because the chosen item is taken from the current row of
    // the search's list.
    itemSearch.finish();
    const QVariant line = currentValue(ds_.lines, QStringLiteral("Sales_id"));
    const QVariant item = currentValue(itemChoices, QStringLiteral("Lineno"));
    if (line.isNull() || item.isNull())
        return SalesLinesResult::Stopped;
    return replaceSalesLineItem(dm_, book_.kind, current(), line.toLongLong(), item.toLongLong(), prompter_);
}

SalesInvoice::Result SalesInvoice::addChosenAccount()
{
    const QVariant account = currentValue(accountChoices, QStringLiteral("Lineno"));
    if (account.isNull())
        return Result::Stopped;
    return addAccountLine(account.toLongLong());
}

bool SalesInvoice::canCreateItem() const
{
    return editable();
}

// ------------------------------------------------------------ posted invoices

SalesEditStart SalesInvoice::startEdit()
{
    return startSalesInvoiceEdit(db(), book_.kind, current(), prompter_);
}

SalesUnpostResult SalesInvoice::unpost(const QString& password)
{
    return unpostSalesInvoice(dm_, book_.kind, current(), password, prompter_);
}

SalesLinesResult SalesInvoice::deleteAll()
{
    return deleteAllSalesLines(dm_, book_.kind, current(), prompter_);
}

// ------------------------------------------------------------ line grid keys

SalesInvoice::GridMove SalesInvoice::gridEnter(int row, int column, bool backwards, bool typed)
{
    // Works out where the focus goes after Enter in a cell and whether the store question or the
    // item search follows. `move` starts as the cell itself, and an empty grid gets exactly that
    // back.
    Dataset& lines = ds_.lines;
    auto f = [&lines](const char* name) -> Field& { return lines.field(QString::fromLatin1(name)); };
    GridMove move{row, column};
    if (!lines.isActive() || lines.isEmpty())
        return move;
    // The cell's value goes to the line before the grid moves off it.
    storeLine();

    // The row given may lie outside the lines and is brought into range first: with three lines
    // `last` is 2, so -1 becomes 0 and 5 becomes 2.
    const int last = lines.recordCount() - 1;
    int r = std::clamp(row, 0, last);
    int c = column + (backwards ? -1 : 1);
    // Running off the right edge goes to the first cell of the next line, and off the left edge to
    // the last cell of the line before. At the ends the row stays: with three lines, Enter in the
    // last cell of row 2 gives min(3, 2), so the first cell of row 2 again.
    if (c >= LineColumns) {
        c = 0;
        r = std::min(r + 1, last);
    } else if (c < 0) {
        c = LineColumns - 1;
        r = std::max(r - 1, 0);
    }
    // The cursor is put on the line being left before its quantity is read below; `storeLine` or
    // the grid may have left it elsewhere, and another line's quantity would decide the jump.
    if (lines.recNo() != std::clamp(row, 0, last))
        lines.moveTo(std::clamp(row, 0, last));
    // A quantity typed and entered finishes the line, as the way over Price
    // and PW VAT to Total does: the next scan must reach the item search box,
    // not a price cell.
    if (typed && !backwards && column == ColQty && f("Qty").asDouble() != 0)
        c = ColTotal;
    if (lines.recNo() != r)
        lines.moveTo(r);

    move.row = r;
    move.column = c;
    // From here the fields are those of the target line. The first gap found overrides the column
    // worked out above, in the order barcode, quantity, name, so an incomplete line draws the
    // focus to what it lacks. The text "NULL" counts as no barcode, and a missing name matters
    // only while the invoice is not posted.
    const QString barcode = f("barcode").asString().trimmed();
    const bool open = !posted();
    if (barcode.isEmpty() || barcode == u"NULL")
        move.column = ColBarcode;
    else if (f("Qty").asDouble() == 0)
        move.column = ColQty;
    else if (open && f("Sub_Catagory_Name").asString().isEmpty())
        move.column = ColName;
    // Tests `c`, the cell the move leads to, not `move.column`, which the checks above may have
    // pointed at a gap in the line.
    if (c == ColTotal) {
        move.askStore = currentValue(dm_.Company, QStringLiteral("AskStores")).toBool();
        move.itemSearch = true;
    }
    // On its barcode a line takes its item's name, code and prices; an
    // account line's number is no item's barcode.
    if (open && move.column == ColBarcode && !barcode.isEmpty() && f("AccountType").asInteger() != 1) {
        if (const auto item = RuleUtil::itemByBarcode(db(), barcode,
                                                      {QStringLiteral("Sub_Catagory_id"), QStringLiteral("Arabic_Name"),
                                                       QStringLiteral("Sales_Price"), QStringLiteral("Unit_Prince")})) {
            // `Unit_Prince` means different things in the two tables: on the item it is the cost
            // and goes to the line's `p_price`, while the line's `Unit_Prince` is the selling
            // price and takes the item's `Sales_Price`. A price typed earlier on the line is
            // replaced by this.
            if (!editing(lines))
                lines.edit();
            f("Sub_Catagory_id").setValue(item->at(0));
            f("Sub_Catagory_Name").setValue(item->at(1));
            f("Unit_Prince").setValue(item->at(2));
            f("p_price").setValue(item->at(3));
        }
    }
    // A line without a barcode is not stored here; the focus has just been sent to its barcode
    // cell.
    if (!barcode.isEmpty())
        storeLine();
    return move;
}

// ------------------------------------------------------------ F2, F12

SalesSaveOutcome SalesInvoice::save()
{
    // A value still being typed in a line is stored first, so the save works on what the user
    // sees. With no current invoice the result is an empty outcome and nothing is saved.
    storeLine();
    const qint64 invoice = current();
    if (invoice == 0)
        return {};
    return saveSalesInvoice(dm_, book_.kind, invoice, prompter_);
}

namespace {

// The user has just said yes to posting again: the save's own question is
// answered with that, every other message goes to him as it is.
class PostAgainPrompter : public Prompter {
public:
    explicit PostAgainPrompter(Prompter& user) : user_(user) {}
    void info(const QString& text) override { user_.info(text); }
    bool confirm(const QString& text) override
    {
        // Recognised by its exact text, so it must stay letter for letter the question
        // `saveSalesInvoice` asks. If the wording there changes, the user is asked a second time
        // after already saying yes.
        return text == u"Are you Sure to Save Invoice" || user_.confirm(text);
    }
    void error(const QString& text) override { user_.error(text); }

private:
    Prompter& user_;
};

} // namespace

const QString SalesInvoice::PostAgainQuestion =
    QStringLiteral("This invoice was opened for editing and is not saved, so it is out of the books. Save it again now?");

SalesInvoice::Closing SalesInvoice::close()
{
    Closing out;
    const qint64 invoice = current();
    // `Userid_Edit` splits the unposted invoices that have lines. From 1 upwards the invoice was
    // opened for editing, and the user is asked to post it again; below 1 it was never opened that
    // way, and the later block may clear it instead.
    if (invoice != 0 && hasLines() && !posted() && ds_.header.field(QStringLiteral("Userid_Edit")).asInteger() >= 1) {
        // Whether it is still open is the database's word, not this screen's row.
        const QVariant flag = db().scalar(
            sql(QStringLiteral("SELECT {Save1} FROM {H} WHERE {Sales_Main_Id} = ?")), {invoice});
        if (flag.toInt() != 1 && prompter_.confirm(PostAgainQuestion)) {
            storeLine();
            PostAgainPrompter answered(prompter_);
            out.saved = saveSalesInvoice(dm_, book_.kind, invoice, answered);
            // A posting that went through and one that was stopped both let the screen close. Any
            // other result keeps it open, so the user still has the invoice in front of him.
            if (out.saved.result != SalesPostResult::Posted && out.saved.result != SalesPostResult::Stopped)
                out.canClose = false;
        }
    }
    // Only where the workstation's setting asks for it are the lines of an unposted invoice
    // dropped on leaving. The header remains, and F1 hands it out again as an empty invoice.
    if (invoice != 0 && hasLines() && !posted()
        && currentValue(dm_.CompanyLoc, QStringLiteral("SalesInvoiceItemDelete")).toBool()
        && ds_.header.field(QStringLiteral("Userid_Edit")).asInteger() < 1) {
        // A line still being edited is given up first, since its row is about to be deleted.
        if (editing(ds_.lines))
            ds_.lines.cancel();
        written([&] {
            Connection& c = db();
            // Serial rows go before the lines because their condition looks the lines up; in the
            // other order it would find none, and the numbers would stay behind as sold.
            c.execWrite(sql(QStringLiteral("DELETE FROM {StockSubSales} WHERE {SalesMainId} = ? AND %1 AND {SalesDetailId} IN "
                                           "(SELECT {Sales_id} FROM {L} WHERE {Sales_Main_Id} = ?)")
                                .arg(SalesBooks::ownSerials(book_))),
                        {invoice, invoice})
                .finish();
            c.execWrite(sql(QStringLiteral("DELETE FROM {L} WHERE {Sales_Main_Id} = ?")),
                        {invoice})
                .finish();
            // The statements above bypassed the datasets, so they are read again. The invoice may
            // not be in the list any more, and the check below keeps the totals of whichever
            // invoice is then current from being zeroed.
            standOn(invoice);
            // An empty invoice must not keep the totals of lines it lost:
            // routines that read headers count them, and F1 re-uses it.
            if (current() == invoice)
                zeroTotals();
            return true;
        });
    }
    // The serial workbook stays open while the screen does, so a refused posting leaves it
    // available.
    if (out.canClose)
        Connections::closeSerialWorkbook(dm_);
    return out;
}
