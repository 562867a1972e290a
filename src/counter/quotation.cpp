/*
 * Keeps a customer quotation as a header with its lines and the serial numbers on those lines, and
 * changes it at the request of a screen. Header fields and most line changes go through the shared
 * datasets, so that the storing rules run; changes over many rows at once are plain SQL, after
 * which the datasets are read again. A typed code or serial number is looked up in stock first,
 * then becomes a line filled from the item, and a serial number then sets that line's quantity.
 * Methods test for a current quotation and ask their question before they write, and writes that
 * belong together share one `written()` call. Two header marks steer what is allowed and listed:
 * `Print` 1 is locked, `Send` 1 is finished.
 */
#include "quotation.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "filter.h"
#include "itemcard.h"
#include "passwords.h"
#include "pricelist.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "typedinput.h"
#include "vouchers.h"
#include "writtentogether.h"

#include <QDate>

namespace {

using RuleUtil::currentValue;
using RuleUtil::editing;
using RuleUtil::num;

const QString ItemNotFound = QStringLiteral("Item not found");
const QString AlreadyEntered = QStringLiteral("Item Allrady Enterd");

// The item columns a line takes, in this order.
enum ItemColumn { SubId, Name, Code, MainName, MainId, UnitId, Vat, SalesPrice, Wholesale, Special1, Special2, Cost };
// The columns stand in the order of `ItemColumn`, because fillFromItem() picks values by
// enumerator. A new column has to be added to the enum, to this text and to `ItemColumns`
// together, or the later values land in the wrong fields.
const QString ItemSql = QStringLiteral(
    "SELECT {Sub_Catagory_id}, {Arabic_Name}, {Barcode}, {Main_Catagory_name}, {Main_Catagory_id}, {Unit_Id}, {VAT}, "
    "{Sales_Price}, {wholesaleprice}, {Sprice1}, {SPrice2}, {Unit_Prince} FROM {Stock} WHERE {Lineno} = ?");
// How many values are read from a row of `ItemSql`: the last enumerator, `Cost`, is 11, so 12.
constexpr int ItemColumns = 12;

// Reads a field by a plain name. The cast is there because `field()` is called here on a const
// dataset; nothing is changed through it.
QVariant value(const Dataset& ds, const char* field)
{
    return const_cast<Dataset&>(ds).field(QString::fromLatin1(field)).value();
}

// Keeps "not a number" apart from a typed 0: " 42 " gives 42 and "0" gives 0, while "", "4.5" and
// "12a" give nothing.
std::optional<qint64> wholeNumber(const QString& typed)
{
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

// Gets current rows whether the dataset is open or not, so callers need not know which state an
// earlier step left it in.
void reopen(Dataset& ds)
{
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

} // namespace

const QString Quotation::CashCustomer = QStringLiteral("Cash Customer");

// Two keys differ only in the case of one letter: `Demand_id` is the header's, `Demand_Id` the
// line's. A line points to its header through `Demand_Main_ID`, and a serial number to its line
// through `OrderDetailID`.
DocumentShape Quotation::shapeOf(DataModule& dm)
{
    return {.header = dm.Orders_Main,
            .lines = dm.Orders_Details,
            .serials = &dm.StockSubOrders,
            .key = QStringLiteral("Demand_id"),
            .lineKey = QStringLiteral("Demand_Id"),
            .lineLink = QStringLiteral("Demand_Main_ID"),
            .serialLink = QStringLiteral("OrderDetailID"),
            .noun = QStringLiteral("Quotation")};
}

// The four lookup lists are the quotation's own datasets on the shared connection, so moving or
// filtering them leaves the data module's datasets alone.
Quotation::Quotation(DataModule& dm, Prompter& prompter)
    : Document(prompter, shapeOf(dm)),
      serialChoices(&dm.VaredizovADO, QStringLiteral("QuotationSerialChoices")),
      customerSales(&dm.VaredizovADO, QStringLiteral("QuotationCustomerSales")),
      otherQuotations(&dm.VaredizovADO, QStringLiteral("QuotationOthers")),
      storeStock(&dm.VaredizovADO, QStringLiteral("QuotationStoreStock")),
      dm_(dm)
{
    // The lists are only described here and stay closed: filterSerials() opens the serial numbers,
    // showLineHistory() the other three. The order of `customerSales` matters, since
    // showLineHistory() goes to its last row to stand on the highest `Sales_id`.
    serialChoices.setTableName(QStringLiteral("StockSub"));
    serialChoices.setOrder(QStringLiteral("Lineno"));
    serialChoices.setReadOnly(true);
    customerSales.setTableName(QStringLiteral("Sales_Detial"));
    customerSales.setOrder(QStringLiteral("Sales_id"));
    customerSales.setReadOnly(true);
    otherQuotations.setTableName(QStringLiteral("Deman_Detail"));
    otherQuotations.setOrder(QStringLiteral("Demand_Id"));
    otherQuotations.setReadOnly(true);
    storeStock.setTableName(QStringLiteral("Branch_stock"));
    storeStock.setOrder(QStringLiteral("branchid"));
    storeStock.setReadOnly(true);
}

// ------------------------------------------------------------ the quotation

void Quotation::openFromMainMenu()
{
    // Both parts of listFilter() are reset before the base class opens the list, so a search left
    // from the last visit does not narrow it.
    showFinished_ = false;
    customerText_.clear();
    Document::openFromMainMenu();
}

// False also when no quotation is current, so a method that needs one has to test `current()` as
// well. lock() and unlock() store the 1 and the 0 read here.
bool Quotation::locked() const
{
    return current() != 0 && header().field(QStringLiteral("Print")).asInteger() == 1;
}

bool Quotation::finished() const
{
    return current() != 0 && header().field(QStringLiteral("Send")).asInteger() == 1;
}

// A quotation without a customer party has id 0, as newQuotation() and switchToCash() store it.
// Any id above 0 is a party from `AccountsList`.
bool Quotation::cashCustomer() const
{
    return header().field(QStringLiteral("Costumer_Id")).asInteger() <= 0;
}

qint64 Quotation::newQuotation()
{
    // A new quotation is an open one: the list shows the open ones.
    showFinished_ = false;
    // The new header is named "Cash Customer"; a search text that this name does not contain would
    // leave the new quotation outside its own list.
    customerText_.clear();
    applyListFilter();
    // These values make it an open cash quotation: `Send` 0 fits the filter just set, customer id
    // 0 makes cashCustomer() true, and the account is the counter cash account from the setup. The
    // date is stored with the time 00:00.
    return newDocument([&](Dataset& h) {
        set(h, "date1", QDateTime(QDate::currentDate(), QTime(0, 0)));
        set(h, "Costumer_Id", 0);
        set(h, "Costumer_Name", CashCustomer);
        set(h, "Send", 0);
        set(h, "UserId", Session::userId());
        set(h, "Username", Session::userName());
        set(h, "Accno", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
    });
}

// The lines and serials of the quotation the list stands on; none when the
// list is empty, so no other quotation's lines stay on the screen.
void Quotation::followHeader()
{
    if (current() == 0) {
        lines().close();
        serials().close();
        return;
    }
    // Serial numbers hang on lines, so the lines are read first.
    reopen(lines());
    reopen(serials());
}

// ------------------------------------------------------------ customer

void Quotation::customerOnLines(const QVariant& id, const QVariant& name)
{
    // One statement changes the lines without going through their dataset, which would go on
    // showing the old customer if it were not read again afterwards.
    RuleUtil::write(dm_.VaredizovADO,
                    QStringLiteral("UPDATE {Deman_Detail} SET {Costumer_Id} = ?, {Costumer_Name} = ? WHERE {Demand_Main_ID} = ?"),
                    {id, name, current()});
    reopen(lines());
}

bool Quotation::chooseCustomer(qint64 partyId)
{
    if (current() == 0)
        return false;
    Connection& c = dm_.VaredizovADO;
    // The columns are read by position below, `at(0)` for the id up to `at(9)` for the WhatsApp
    // number, so their order and the count of 10 have to stay in step with the `set` calls.
    const auto party = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Id}, {AccountName}, {Trnnumber}, {Address}, {mobile}, {Phone}, {International}, {AccNo}, "
                          "{ShipmentAdddress}, {WhatsAppNo} FROM {AccountsList} WHERE {Id} = ?"),
        {partyId}, 10);
    if (!party)
        return false;
    // The customer's id and name are held on the header and again on its lines, so both are
    // written in the same `written()` call. The phone field takes mobile and phone joined by a
    // blank.
    return written([&] {
        Dataset& h = header();
        // The user may already be typing in the header; an edit in progress is continued, not
        // started again.
        if (!editing(h))
            h.edit();
        set(h, "Costumer_Id", party->at(0));
        set(h, "Costumer_Name", party->at(1));
        set(h, "Trnnumber", party->at(2));
        set(h, "Address", party->at(3));
        set(h, "Phone", party->at(4).toString() + QLatin1Char(' ') + party->at(5).toString());
        set(h, "International", party->at(6));
        set(h, "Accno", party->at(7));
        set(h, "ShipmentAdddress", party->at(8));
        set(h, "WhatsAppNo", party->at(9));
        set(h, "cash", 1);
        h.post();
        customerOnLines(party->at(0), party->at(1));
        return true;
    });
}

bool Quotation::switchToCash()
{
    if (current() == 0)
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to chnage to Cash Order")))
        return false;
    // The counterpart of chooseCustomer(): id 0 is what cashCustomer() tests, and the account goes
    // back to counter cash. The lines follow in the same call.
    return written([&] {
        Dataset& h = header();
        if (!editing(h))
            h.edit();
        set(h, "Costumer_Id", 0);
        set(h, "Costumer_Name", CashCustomer);
        set(h, "Address", QString());
        set(h, "Phone", QString());
        set(h, "Trnnumber", QString());
        set(h, "Accno", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        h.post();
        customerOnLines(0, CashCustomer);
        return true;
    });
}

// ------------------------------------------------------------ lines

QString Quotation::storeName(const QVariant& storeId)
{
    // No store id and an id without a branch both give an empty name, so a line can be filled even
    // when the company has no default store.
    if (storeId.isNull())
        return {};
    const auto row =
        RuleUtil::firstRow(dm_.VaredizovADO, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {storeId}, 1);
    return row ? row->at(0).toString() : QString();
}

// The current line takes the item as the item list gives it. A negative
// item rate means "the company's rate" wherever the line comes from.
void Quotation::fillFromItem(const QVariantList& item)
{
    // The caller must have put the line in insert or edit state and must store it afterwards. The
    // price depends on the header's customer as well as on the item's four prices and cost, so the
    // header has to hold the right customer first. `Qty` is not set here: a replaced item takes
    // over the quantity of the line.
    Dataset& l = lines();
    const QVariant store = currentValue(dm_.Company, QStringLiteral("defualtsotre"));
    set(l, "Sub_Catagory_id", item[SubId]);
    set(l, "Sub_Catagory_Name", item[Name]);
    set(l, "Barcode", item[Code]);
    set(l, "Main_Catagory_Name", item[MainName]);
    set(l, "Main_Catagory_id", item[MainId]);
    set(l, "Unit_Id", item[UnitId]);
    set(l, "storeId", store);
    set(l, "StoreName", storeName(store));
    set(l, "VAT", RuleUtil::lineVatRate(dm_, item[Vat]));
    set(l, "Unit_Prince",
        PriceList::price(dm_.VaredizovADO, header().field(QStringLiteral("Costumer_Id")).asInteger(),
                         {item[SalesPrice], item[Wholesale], item[Special1], item[Special2], item[Cost]}));
    set(l, "invoiced", 0);
}

bool Quotation::insertItemLine(qint64 itemKey)
{
    // The item is read before the insert, so an unknown key leaves no half-filled line behind.
    const auto item = RuleUtil::firstRow(dm_.VaredizovADO, ItemSql, {itemKey}, ItemColumns);
    if (!item)
        return false;
    Dataset& l = lines();
    if (!l.isActive())
        l.open();
    l.insert();
    fillFromItem(*item);
    // A line that cannot be stored is cancelled, so the dataset does not stay in insert state and
    // the next call can start afresh. After a success the new line is the current one, which
    // addSerial() relies on.
    if (!l.post()) {
        l.cancel();
        return false;
    }
    return true;
}

// `Stopped` ends without a message from this class, while `Refused` follows one the user has
// already seen.
Quotation::Result Quotation::addItem(qint64 itemKey)
{
    if (current() == 0 || locked())
        return Result::Stopped;
    // Storing a line sums the header again, so changes still being typed in the header are stored
    // before that happens.
    storeHeader();
    return written([&] { return insertItemLine(itemKey) ? Result::Done : Result::Stopped; });
}

Quotation::Result Quotation::addByCode(const QString& typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty() || current() == 0)
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    // Several items may share a barcode; the order makes the one with the lowest `Lineno` win each
    // time.
    const auto item = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE %1 ORDER BY {Lineno}").arg(RuleUtil::textEquals(c, QStringLiteral("Barcode"))),
        {code}, 1);
    if (!item) {
        prompter_.info(ItemNotFound);
        return Result::Refused;
    }
    // The lock is tested in there, after the lookup: on a locked quotation an unknown code still
    // gets its message, and a known one ends as `Stopped`.
    return addItem(item->at(0).toLongLong());
}

Quotation::Result Quotation::replaceWithChosenItem()
{
    // A search still running is completed first, because the item taken below is the row the list
    // stands on.
    itemSearch.finish();
    if (current() == 0 || !hasLines() || !itemChoices.isActive() || itemChoices.isEmpty())
        return Result::Stopped;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Replace current item in Quotation")))
        return Result::Stopped;
    const qint64 itemKey = itemChoices.field(QStringLiteral("Lineno")).asInteger();
    // The list supplies just the key. The values for the line come from the stock table, read by
    // the same statement as for an added item.
    const auto item = RuleUtil::firstRow(dm_.VaredizovADO, ItemSql, {itemKey}, ItemColumns);
    if (!item)
        return Result::Stopped;
    return written([&] {
        Dataset& l = lines();
        if (!editing(l))
            l.edit();
        fillFromItem(*item);
        if (!l.post()) {
            l.cancel();
            return Result::Stopped;
        }
        return Result::Done;
    });
}

// The line is filled from the given values alone, with no lookup in the stock table, so it sets
// neither a price nor a store. The VAT rate still goes through lineVatRate(), so a negative one
// means the same as on a stock item.
bool Quotation::addNewItem(const NewItemLine& item)
{
    if (current() == 0)
        return false;
    storeHeader();
    return written([&] {
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.insert();
        set(l, "Barcode", item.barcode);
        set(l, "Sub_Catagory_id", item.code);
        set(l, "Sub_Catagory_Name", item.name);
        set(l, "Main_Catagory_id", item.categoryId);
        set(l, "Main_Catagory_Name", item.categoryName);
        set(l, "MenufactureID", item.manufacturerId);
        set(l, "MenufactureName", item.manufacturerName);
        set(l, "VAT", RuleUtil::lineVatRate(dm_, item.vat));
        set(l, "Qty", item.qty);
        set(l, "invoiced", 0);
        if (!l.post()) {
            l.cancel();
            return false;
        }
        return true;
    });
}

bool Quotation::findLine(const QString& typed)
{
    const QString code = typed.trimmed().toUpper();
    if (code.isEmpty() || current() == 0)
        return false;
    if (hasLines() && lines().locate(QStringLiteral("Barcode"), code))
        return true;
    prompter_.info(ItemNotFound);
    return false;
}

// ------------------------------------------------------------ serial numbers

bool Quotation::filterSerials(const QString& typed)
{
    // An empty box closes the list and drops its filter; false tells the caller there is nothing
    // to show. The text is not trimmed, so a single blank counts as a search.
    if (typed.isEmpty()) {
        serialChoices.close();
        serialChoices.setFilter(QString());
        return false;
    }
    // The text may stand anywhere in the number: "45" finds both "4510" and "1245".
    serialChoices.setFilter(FilterText::contains(QStringLiteral("ProductId"), typed));
    serialChoices.setFiltered(true);
    reopen(serialChoices);
    return true;
}

// The current line must already be stored, because its `Demand_Id` becomes the link of the serial
// number. A line still being inserted may not have one yet.
void Quotation::putSerialOnLine(const QVariant& barcode, const QString& number)
{
    Dataset& l = lines();
    Connection& c = dm_.VaredizovADO;
    RuleUtil::write(c, QStringLiteral("INSERT INTO {StockSubOrders} ({sub_catagory_id}, {barcode}, {productid}, {OrderMainId}, "
                                      "{OrderDetailID}) VALUES (?, ?, ?, ?, ?)"),
                    {c.dialect().toDatabase(FieldType::Text, value(l, "Sub_Catagory_id")), barcode, number, current(),
                     value(l, "Demand_Id")});
    // Comes after the insert, so that the new number is counted in the line's quantity.
    lineQtyFromSerials();
}

// The number leads to a barcode in `StockSub`, and the barcode to a line of this quotation. If
// there is none, a new line is made from the item. Lookups and messages come before the first
// write, so a refused number changes nothing.
Quotation::Result Quotation::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || current() == 0)
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    const auto inStock = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {barcode}, {ProductId} FROM {StockSub} WHERE %1 ORDER BY {Lineno}").arg(RuleUtil::textEquals(c, QStringLiteral("ProductId"))),
        {number}, 2);
    if (!inStock) {
        prompter_.info(QStringLiteral("Item Not Entered in Stock"));
        return Result::Refused;
    }
    // A number is on a quotation once, whichever line the user stands on.
    const qint64 id = current();
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {StockSubOrders} WHERE {OrderMainId} = ? AND %1")
                                  .arg(RuleUtil::textEquals(c, QStringLiteral("productid"))),
                           {id, number}, 1)) {
        prompter_.info(AlreadyEntered);
        return Result::Refused;
    }
    const QString barcode = inStock->at(0).toString();
    // With several lines of the same barcode the first one entered, by `Demand_Id`, takes the
    // number.
    const auto line = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Demand_Id} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? AND %1 ORDER BY {Demand_Id}")
               .arg(RuleUtil::textEquals(c, QStringLiteral("Barcode"))),
        {id, barcode}, 1);
    std::optional<QVariantList> item;
    if (!line) {
        // The lock is tested where a line would have to be added; a number for a line already
        // there does not reach this test.
        if (locked())
            return Result::Stopped;
        item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
        if (!item) {
            prompter_.info(ItemNotFound);
            return Result::Refused;
        }
    }
    storeHeader();
    return written([&] {
        Dataset& l = lines();
        if (line) {
            // The line was found in the database, but the dataset may not list it. Without this
            // check the number would go on whichever line is current.
            if (!l.locate(QStringLiteral("Demand_Id"), line->at(0)))
                return Result::Stopped;
        } else if (!insertItemLine(item->at(0).toLongLong())) {
            return Result::Stopped;
        }
        // Both branches have made the right line current by now. The number is stored as
        // `StockSub` spells it, not as it was typed.
        putSerialOnLine(value(l, "Barcode"), inStock->at(1).toString());
        return Result::Done;
    });
}

// Unlike addSerial(), this puts the number on the line the user stands on and does not compare
// barcodes. The test for a duplicate still covers the whole quotation, not just this line.
Quotation::Result Quotation::addSerialToLine(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || current() == 0 || !hasLines())
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    const auto inStock = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {ProductId} FROM {StockSub} WHERE %1 ORDER BY {Lineno}").arg(RuleUtil::textEquals(c, QStringLiteral("ProductId"))),
        {number}, 1);
    if (!inStock) {
        prompter_.info(QStringLiteral("Item Not Found"));
        return Result::Refused;
    }
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {StockSubOrders} WHERE {OrderMainId} = ? AND %1")
                                  .arg(RuleUtil::textEquals(c, QStringLiteral("productid"))),
                           {current(), number}, 1)) {
        prompter_.info(AlreadyEntered);
        return Result::Refused;
    }
    return written([&] {
        putSerialOnLine(value(lines(), "Barcode"), inStock->at(0).toString());
        return Result::Done;
    });
}

// Here the test runs the other way round: a number already in stock is refused, and a new one is
// entered under the current line's barcode. The quotation itself is not changed; putting the
// number on a line takes a further call.
Quotation::Result Quotation::addSerialToStock(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || current() == 0 || !hasLines())
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {StockSub} WHERE %1").arg(RuleUtil::textEquals(c, QStringLiteral("ProductId"))),
                           {number}, 1)) {
        prompter_.info(AlreadyEntered);
        return Result::Refused;
    }
    RuleUtil::write(c, QStringLiteral("INSERT INTO {StockSub} ({barcode}, {ProductId}) VALUES (?, ?)"),
                    {value(lines(), "Barcode"), number});
    // A closed list needs no refresh, since filterSerials() reads it when it opens.
    if (serialChoices.isActive())
        serialChoices.refresh();
    return Result::Done;
}

bool Quotation::deleteSerial()
{
    if (current() == 0 || !hasLines() || !serials().isActive() || serials().isEmpty())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete item")))
        return false;
    return written([&] {
        // Removed before the quantity is worked out again, or the deleted number would still be
        // counted.
        serials().remove();
        lineQtyFromSerials();
        return true;
    });
}

// ------------------------------------------------------------ deleting

bool Quotation::deleteLine()
{
    if (current() == 0 || !hasLines() || locked())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete ")))
        return false;
    storeHeader();
    // Kept because the steps below store and re-read rows; at the end the list is put back on this
    // same quotation.
    const qint64 id = current();
    return written([&] {
        // The order matters: the sums are made from the lines that remain, and the quotation is
        // shown again once they are right.
        removeLine();
        sumAfterRemovedLine();
        standOn(id);
        return true;
    });
}

// Storing any line sums the header again; with none left the sums are 0.
void Quotation::sumAfterRemovedLine()
{
    Dataset& l = lines();
    if (l.isEmpty()) {
        Dataset& h = header();
        // Both callers have run storeHeader() before, so the header is put in edit state without
        // testing for an edit in progress.
        h.edit();
        for (const char* f : {"T_Amount", "salestax", "profit"})
            set(h, f, 0.0);
        h.post();
    } else {
        // No field is changed; storing the line is enough to have the header summed.
        l.edit();
        if (!l.post())
            l.cancel();
    }
}

bool Quotation::leaveLine(LineExit exit)
{
    if (current() == 0 || !hasLines() || locked() || finished())
        return false;
    Dataset& l = lines();
    // A line with a barcode is a real one and stays. Going on from here means the user is leaving
    // an empty line.
    if (!value(l, "Barcode").toString().trimmed().isEmpty())
        return false;
    const int row = l.recNo();
    // Rows count from 0: with three lines the last is row 2, so pressing down on row 1 is an
    // ordinary move and removes nothing.
    if (exit == LineExit::DownFromLast && row < l.recordCount() - 1)
        return false;
    if (l.state() == DatasetState::Insert) {
        l.cancel();  // never stored: nothing to delete
        return true;
    }
    storeHeader();
    const qint64 id = current();
    // Read now, because once the line is gone the dataset stands on another one, and the serial
    // numbers of that line would be deleted.
    const QVariant line = value(l, "Demand_Id");
    const bool removed = written([&] {
        // Only while the line still has no item and the quotation is still
        // open and unlocked: another workstation may have changed either.
        if (!l.removeIf(QStringLiteral("({Barcode} IS NULL OR TRIM({Barcode}) = '') AND NOT EXISTS (SELECT 1 FROM "
                                       "{Demands_Main} WHERE {Demand_id} = ? AND ({Print} = 1 OR {Send} = 1))"),
                        {id}))
            return false;
        RuleUtil::write(dm_.VaredizovADO, QStringLiteral("DELETE FROM {StockSubOrders} WHERE {OrderDetailID} = ?"), {line});
        sumAfterRemovedLine();
        return true;
    });
    // Done whether or not the line went: if another workstation changed it or closed the
    // quotation, the screen now shows that.
    standOn(id);
    // The cursor goes to the line above, as if the key had moved it there.
    if (removed && hasLines())
        l.moveTo(qBound(0, row - 1, l.recordCount() - 1));
    return removed;
}

bool Quotation::deleteAll()
{
    if (current() == 0 || locked() || finished())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Delete All times")))
        return false;
    const qint64 id = current();
    return written([&] {
        removeAllLines();
        Dataset& h = header();
        // An edit in progress is carried on, so what was typed in the header is stored together
        // with the zeros. They are set directly since no line is left whose storing would sum the
        // header.
        if (!editing(h))
            h.edit();
        for (const char* f : {"T_Amount", "salestax", "T_AmountTax", "profit"})
            set(h, f, 0.0);
        h.post();
        standOn(id);
        return true;
    });
}

bool Quotation::deleteQuotation()
{
    const qint64 id = current();
    if (id == 0)
        return false;
    // Counted in the database and not in the open dataset, so lines added by another workstation
    // since the last reading count too.
    const QVariant count = dm_.VaredizovADO.scalar(
        dm_.VaredizovADO.dialect().expandNames(QStringLiteral("SELECT COUNT(*) FROM {Deman_Detail} WHERE {Demand_Main_ID} = ?")), {id});
    if (count.toLongLong() > 0) {
        prompter_.info(QStringLiteral("Please Delete All items First"));
        return false;
    }
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Delete This Order")))
        return false;
    return written([&] {
        // Only while it still has no lines: another workstation may have
        // added one since.
        RuleUtil::write(dm_.VaredizovADO,
                        QStringLiteral("DELETE FROM {Demands_Main} WHERE {Demand_id} = ? AND NOT EXISTS "
                                       "(SELECT 1 FROM {Deman_Detail} WHERE {Demand_Main_ID} = ?)"),
                        {id, id});
        // The header list is read first, because it decides which quotation is current now.
        // followHeader() then shows that one's lines, or closes them when the list is empty.
        reopen(header());
        followHeader();
        return true;
    });
}

// ------------------------------------------------------------ VAT and stores

bool Quotation::vatPlus()
{
    if (current() == 0 || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Add Vat")))
        return false;
    const qint64 id = current();
    return written([&] {
        Dataset& l = lines();
        // The keys are collected before the loop, so storing a line, which may re-read or move the
        // dataset, cannot skip or repeat one.
        const auto rows = RuleUtil::allRows(dm_.VaredizovADO,
                                            QStringLiteral("SELECT {Demand_Id}, {Barcode} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? "
                                                           "ORDER BY {Demand_Id}"),
                                            {id}, 2);
        for (const QVariantList& row : rows) {
            const auto item = RuleUtil::itemByBarcode(dm_.VaredizovADO, row[1].toString(), {QStringLiteral("VAT")});
            if (!l.locate(QStringLiteral("Demand_Id"), row[0]))
                continue;
            l.edit();
            // A line whose barcode has no item keeps its rate, yet it is stored like the others.
            if (item)
                set(l, "VAT", RuleUtil::lineVatRate(dm_, item->at(0)));
            // A line that cannot be stored is given up alone, and the loop goes on with the next.
            if (!l.post())
                l.cancel();
        }
        return true;
    });
}

// Sets the rate of the lines to 0 through the dataset, so that the amounts follow. vatPlus()
// afterwards brings back the items' rates, not rates that were changed by hand on a line.
bool Quotation::vatMinus()
{
    if (current() == 0 || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Remove  Vat")))
        return false;
    const qint64 id = current();
    return written([&] {
        Dataset& l = lines();
        const auto rows = RuleUtil::allRows(
            dm_.VaredizovADO, QStringLiteral("SELECT {Demand_Id} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? ORDER BY {Demand_Id}"),
            {id}, 1);
        for (const QVariantList& row : rows) {
            if (!l.locate(QStringLiteral("Demand_Id"), row[0]))
                continue;
            l.edit();
            set(l, "VAT", 0.0);
            if (!l.post())
                l.cancel();
        }
        return true;
    });
}

bool Quotation::changeStore(qint64 storeId, const QString& name)
{
    if (current() == 0 || storeId <= 0)
        return false;
    const qint64 id = current();
    written([&] {
        Connection& c = dm_.VaredizovADO;
        RuleUtil::write(c, QStringLiteral("UPDATE {Deman_Detail} SET {storeId} = ?, {StoreName} = ? WHERE {Demand_Main_ID} = ?"),
                        {storeId, name, id});
        // Each line takes its item's place in that store, when it has one.
        const auto rows = RuleUtil::allRows(
            c, QStringLiteral("SELECT {Demand_Id}, {Barcode} FROM {Deman_Detail} WHERE {Demand_Main_ID} = ? ORDER BY {Demand_Id}"), {id}, 2);
        // The place depends on the barcode as well as the store, so it is looked up line by line
        // after the one statement that set the store.
        for (const QVariantList& row : rows) {
            const auto place = RuleUtil::firstRow(
                c, QStringLiteral("SELECT {location} FROM {Branch_stock} WHERE {branchid} = ? AND %1")
                       .arg(RuleUtil::textEquals(c, QStringLiteral("Barcode"))),
                {storeId, row[1]}, 1);
            if (place)
                RuleUtil::write(c, QStringLiteral("UPDATE {Deman_Detail} SET {Location} = ? WHERE {Demand_Id} = ?"), {place->at(0), row[0]});
        }
        // Store and place were written past the dataset, which still holds the old ones until it
        // is read again.
        reopen(lines());
        return true;
    });
    prompter_.info(QStringLiteral("Store and Location has been updated"));
    return true;
}

// Changes just the current line and takes the place as given, where changeStore() covers the whole
// quotation and looks the places up. Storing through the dataset runs the line's rules.
bool Quotation::takeStore(qint64 storeId, const QString& name, const QString& location)
{
    if (current() == 0 || !hasLines())
        return false;
    return written([&] {
        Dataset& l = lines();
        if (!editing(l))
            l.edit();
        set(l, "storeId", storeId);
        set(l, "Location", location);
        set(l, "StoreName", name);
        if (!l.post()) {
            l.cancel();
            return false;
        }
        return true;
    });
}

void Quotation::showLineHistory()
{
    // A line without a code has no item, so nothing is its history; the
    // contains-filter of an empty code would list every sale of the customer.
    const QString code = hasLines() ? lines().field(QStringLiteral("Barcode")).asString() : QString();
    if (code.trimmed().isEmpty()) {
        customerSales.close();
        otherQuotations.close();
        storeStock.close();
        return;
    }
    // The stock list wants exactly this barcode, whereas the customer's sales below match it as
    // part of a longer one: for "12" a sale of "4123" is listed too.
    storeStock.setFilter(QStringLiteral("Barcode = ") + FilterText::quoted(code));
    storeStock.setFiltered(true);
    reopen(storeStock);
    // A cash quotation has id 0 here, so its history is the sales stored under customer 0.
    const qint64 customer = header().field(QStringLiteral("Costumer_Id")).asInteger();
    customerSales.setFilter(QStringLiteral("Costumer_Id = %1 and ").arg(customer) + FilterText::contains(QStringLiteral("Barcode"), code));
    customerSales.setFiltered(true);
    reopen(customerSales);
    customerSales.last();
    // Lines of other quotations not invoiced yet: 0, or empty on older rows.
    otherQuotations.setFilter(QStringLiteral("Demand_Main_ID <> %1 and barcode = %2 and (invoiced = 0 or invoiced = null)")
                                  .arg(current())
                                  .arg(FilterText::quoted(code)));
    otherQuotations.setFiltered(true);
    reopen(otherQuotations);
}

std::optional<QVariantList> Quotation::currentLineItem()
{
    if (!hasLines())
        return std::nullopt;
    // The values come back in the order asked for: quantity, `Unit_Prince`, `Sales_Price`, `sub1`.
    // Callers have to read them by these positions.
    return RuleUtil::itemByBarcode(dm_.VaredizovADO, lines().field(QStringLiteral("Barcode")).asString(),
                                   {QStringLiteral("Qty"), QStringLiteral("Unit_Prince"), QStringLiteral("Sales_Price"),
                                    QStringLiteral("sub1")});
}

// ------------------------------------------------------------ lock

bool Quotation::lock()
{
    // locked() is false without a quotation too, so that case is tested on its own. The mark
    // stored here makes addItem(), deleteLine() and deleteAll() stop.
    if (current() == 0 || locked())
        return false;
    if (!prompter_.confirm(QStringLiteral("Click Ok to Lock ")))
        return false;
    if (!storeHeaderText(QStringLiteral("Print"), QStringLiteral("1")))
        return false;
    prompter_.info(QStringLiteral("Quotation hase been locked"));
    return true;
}

bool Quotation::unlock(const QString& password)
{
    // This also covers having no quotation, since locked() is true only for a current one.
    if (!locked())
        return false;
    // The password asked for is that of the user logged in now, who need not be the one who locked
    // the quotation. A user without a row gets the same message as a wrong password.
    const auto user = RuleUtil::firstRow(dm_.VaredizovADO, QStringLiteral("SELECT {Password} FROM {Users} WHERE {User_Id} = ?"),
                                         {Session::userId()}, 1);
    if (!user || !Passwords::matches(password, user->at(0).toString())) {
        prompter_.info(QStringLiteral("Wrong Passwored Enterd"));
        return false;
    }
    if (!storeHeaderText(QStringLiteral("Print"), QStringLiteral("0")))
        return false;
    prompter_.info(QStringLiteral("Finished unlock"));
    return true;
}

// ------------------------------------------------------------ search

QString Quotation::listFilter() const
{
    // Open means not sent: 0, or empty on older rows.
    QString filter = showFinished_ ? QStringLiteral("Send = 1") : QStringLiteral("Send <> 1");
    // The customer text narrows the open or finished quotations and never mixes the two, since
    // both conditions must hold.
    if (!customerText_.isEmpty())
        filter += QStringLiteral(" and ") + FilterText::contains(QStringLiteral("Costumer_Name"), customerText_);
    return filter;
}

// Sets the filter without reading rows; the methods that call it open or re-read the header list
// themselves.
void Quotation::applyListFilter()
{
    header().setFilter(listFilter());
    header().setFiltered(true);
}

void Quotation::showFinished(bool finished)
{
    // Reading the list again moves off the current quotation, so what was typed in its header is
    // stored first.
    storeHeader();
    showFinished_ = finished;
    customerText_.clear();
    applyListFilter();
    reopen(header());
    header().last();
    followHeader();
}

// Stays within the open or finished list chosen before. An empty text removes the customer
// condition.
void Quotation::filterByCustomer(const QString& typed)
{
    storeHeader();
    customerText_ = typed;
    applyListFilter();
    reopen(header());
    followHeader();
}

bool Quotation::findQuotation(const QString& typed)
{
    const auto number = wholeNumber(typed);
    // Looks among the listed quotations only: while the open ones are shown, the number of a
    // finished one is reported as not found. Text that is no whole number gets the same message.
    if (number && header().locate(QStringLiteral("Demand_id"), *number))
        return true;
    prompter_.info(QStringLiteral("Order not FounD"));
    return false;
}

void Quotation::refresh()
{
    storeHeader();
    // Closing the list loses its position, so the number is kept to return to. The datasets are
    // closed from the serial numbers up to the header and opened the other way round, so none is
    // open without the one it depends on.
    const qint64 id = current();
    serials().close();
    lines().close();
    header().close();
    applyListFilter();
    header().open();
    lines().open();
    serials().open();
    if (id)
        standOn(id);
}

bool Quotation::markInvoicedAsSent()
{
    if (!header().isActive())
        return false;
    const qint64 id = current();
    // Numbers are read by row, without moving the cursor, and collected before any write.
    QVariantList listed;
    for (int row = 0; row < header().recordCount(); ++row)
        listed << header().valueAt(row, header().field(QStringLiteral("Demand_id")).index());
    // The lines take over the header's `Send`: finished gives 1, open gives 0, and an empty mark
    // counts as 0. showLineHistory() uses this to leave out invoiced lines of other quotations.
    written([&] {
        for (const QVariant& q : std::as_const(listed))
            RuleUtil::write(dm_.VaredizovADO,
                            QStringLiteral("UPDATE {Deman_Detail} SET {invoiced} = (SELECT COALESCE({Send}, 0) FROM {Demands_Main} "
                                           "WHERE {Demand_id} = ?) WHERE {Demand_Main_ID} = ?"),
                            {q, q});
        return true;
    });
    standOn(id);
    return true;
}

// ------------------------------------------------------------ payment

qint64 Quotation::payment()
{
    // Gives 0 when there is no quotation or when it has a customer party; the receipt made here is
    // for cash quotations.
    const qint64 id = current();
    if (id == 0 || !cashCustomer())
        return 0;
    // Stored before the name and the outstanding amount are read for the receipt, so they are the
    // ones the quotation now holds.
    storeHeader();
    return Vouchers::newQuotationReceipt(dm_, id, header().field(QStringLiteral("Costumer_Name")).asString(),
                                         header().field(QStringLiteral("Outstanding")).asDouble(), prompter_);
}
