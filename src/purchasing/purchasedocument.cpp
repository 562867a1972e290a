/*
 * Carries the rules for editing a purchase document, on top of Document and for the header and
 * line tables given to the constructor. Changing methods first ask whether the document is
 * editable, then do their posts inside written. Header changes that lines depend on are followed
 * by storeEveryLine, which posts the lines again so that they pick up the new values. Lookups that
 * only need reading are mostly done before the writing starts. The history datasets are separate
 * and are filled only by showLineHistory.
 */
#include "purchasedocument.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "stores.h"
#include "writtentogether.h"

#include <QDate>
#include <QDateTime>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;

// Midnight of the current day, the same form storeDate gives to typed dates, so both kinds of
// value compare alike.
QVariant today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

} // namespace

PurchaseDocument::PurchaseDocument(DataModule& dm, Prompter& prompter, DocumentShape shape, QString headerTable,
                                   QString linesTable)
    : Document(prompter, std::move(shape)), purchaseHistory(&dm.VaredizovADO, QStringLiteral("PurchaseHistory")),
      customerOrders(&dm.VaredizovADO, QStringLiteral("CustomerOrderLines")), dm_(dm), headerTable_(std::move(headerTable)),
      linesTable_(std::move(linesTable))
{
    // These two only show query results and are not a way to change purchases or orders.
    purchaseHistory.setReadOnly(true);
    customerOrders.setReadOnly(true);
}

Field& PurchaseDocument::f(Dataset& ds, const char* name)
{
    return ds.field(QString::fromLatin1(name));
}

// Replaces the placeholders but keeps the braces: "FROM {H}" becomes "FROM {Purchase_Main}" when
// that is the header table, so the name is still marked for the later expansion of names.
QString PurchaseDocument::named(QString sql) const
{
    sql.replace(QStringLiteral("{H}"), QStringLiteral("{%1}").arg(headerTable_));
    sql.replace(QStringLiteral("{L}"), QStringLiteral("{%1}").arg(linesTable_));
    return sql;
}

// Stores the line being edited before leaving its document, then starts a header with the values
// of a cash purchase. Returns nothing when no document was made, which newDocument reports with
// the number 0.
std::optional<PurchaseDocument::NewDocument> PurchaseDocument::newPurchaseDocument()
{
    storeLine();
    openFromMainMenu();
    NewDocument out;
    // Has to be read before newDocument, because afterwards the current header is the new one and
    // its supplier is "Cash Purchase".
    if (!header().isEmpty())
        out.lastSupplier = f(header(), "Suplier_Name").asString();
    out.id = newDocument([&](Dataset& h) {
        set(h, "Date", today());
        set(h, "EntryDate", today());
        set(h, "Supler_id", 0);
        set(h, "currencyid", 0);
        set(h, "Userid", Session::userId());
        set(h, "username", Session::userName());
        set(h, "AccNo", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "CostCenterID", 0);
        set(h, "CostCEnterName", QStringLiteral("Non"));
        set(h, "Suplier_Name", QStringLiteral("Cash Purchase"));
        set(h, "cash", 0);
        set(h, "VatType", 0);
        set(h, "Save1", 0);
    });
    if (out.id == 0)
        return std::nullopt;
    return out;
}

// Puts a party from the accounts list on the document. The party, its account and its currency are
// looked up first, so an unknown party or a deleted account leaves the document unchanged. Values
// are taken from the party by position and must match the order of the SELECT.
bool PurchaseDocument::pickSupplier(qint64 partyId)
{
    if (!editable())
        return false;
    Connection& c = db();
    const auto party = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {AccNo}, {AccountName}, {Address}, {mobile}, {Phone}, {Trnnumber}, {PaymentType}, {CurrencyID} "
                          "FROM {AccountsList} WHERE {Id} = ?"),
        {partyId}, 8);
    if (!party)
        return false;
    // The party can outlast its ledger account. Without this check the document would be given an
    // AccNo that the chart of accounts no longer has.
    if (!RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {party->at(0).toLongLong()},
                            1)) {
        prompter_.info(QStringLiteral("Account has been deleted from Chart of Accounts"));
        return false;
    }
    // A missing currency does not stop the choice: the currency number is still set, while rate
    // and name keep their former values.
    const auto currency = RuleUtil::firstRow(c, QStringLiteral("SELECT {CurrencyRate}, {CurrencyName} FROM {CurrencyList} WHERE {Id} = ?"),
                                             {party->at(7).toLongLong()}, 2);
    return written([&] {
        Dataset& h = header();
        h.edit();
        set(h, "Supler_id", partyId);
        set(h, "Suplier_Name", party->at(1));
        set(h, "address", party->at(2));
        set(h, "phone", party->at(3).toString() + QLatin1Char(' ') + party->at(4).toString());
        set(h, "AccNo", party->at(0));
        set(h, "Trn", party->at(5));
        set(h, "cash", party->at(6).isNull() ? QVariant(0) : party->at(6));
        set(h, "currencyid", party->at(7));
        if (currency) {
            set(h, "CurrencyRat", currency->at(0));
            set(h, "currencyname", currency->at(1));
        }
        // Cancelling takes the header out of edit mode again and drops the values just set. The
        // lines are then left alone.
        if (!h.post()) {
            h.cancel();
            return false;
        }
        // The lines take the supplier from the header as they are stored.
        storeEveryLine({});
        return true;
    });
}

// Returns the document to the same supplier, account and payment values that a new one starts
// with, and also empties the contact data and the supplier's invoice number.
bool PurchaseDocument::cashPurchase()
{
    if (!editable() || !prompter_.confirm(QStringLiteral("Are you sure ")))
        return false;
    return written([&] {
        Dataset& h = header();
        h.edit();
        set(h, "Supler_id", 0);
        set(h, "AccNo", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Suplier_Name", QStringLiteral("Cash Purchase"));
        set(h, "address", QString());
        set(h, "phone", QString());
        set(h, "Trn", QString());
        // Cleared, unlike the texts above, which are set to an empty string.
        f(h, "invoiceno").clear();
        set(h, "cash", 0);
        if (!h.post()) {
            h.cancel();
            return false;
        }
        storeEveryLine({});
        return true;
    });
}

bool PurchaseDocument::storeHeaderValue(const char* field, const QVariant& value)
{
    if (!editable())
        return false;
    return written([&] { return storeValues(header(), {{field, value}}); });
}

// Day comes before month, so 5/3/2026 is 5 March. An impossible date such as 31/2/2026 is refused
// with a message and nothing is stored. On a document that cannot be edited the text is not even
// looked at.
bool PurchaseDocument::storeDate(const char* field, const QString& typed)
{
    if (!editable())
        return false;
    const QDate date = QDate::fromString(typed.trimmed(), QStringLiteral("d/M/yyyy"));
    if (!date.isValid()) {
        prompter_.info(QStringLiteral("\"%1\" is not a date. Type it as day/month/year, for example 31/12/2026.").arg(typed.trimmed()));
        return false;
    }
    return storeHeaderValue(field, QDateTime(date, QTime(0, 0)));
}

bool PurchaseDocument::setDate(const QString& typed)
{
    return storeDate("Date", typed);
}

bool PurchaseDocument::setEntryDate(const QString& typed)
{
    return storeDate("EntryDate", typed);
}

bool PurchaseDocument::setPayment(int kind)
{
    return storeHeaderValue("cash", kind);
}

bool PurchaseDocument::setVatType(int kind)
{
    if (!editable())
        return false;
    // The lines' VAT follows the kind as each is stored again.
    return written([&] {
        // The header has to be stored first, since the lines are worked out from it. If it is
        // refused, no line is touched.
        if (!storeValues(header(), {{"VatType", kind}}))
            return false;
        storeEveryLine({});
        return true;
    });
}

// Adds a line for a scanned or typed barcode. If the item file does not know it, a customer's
// order line with that barcode supplies the name for a new item, which is then added like any
// other. NotFound means that neither knows the barcode; other failures give Stopped.
PurchaseDocument::Added PurchaseDocument::addBarcode(const QString& typed)
{
    const QString barcode = typed.trimmed();
    // Comes before the checks, so pending header changes are stored even when the barcode is
    // empty.
    storeHeader();
    if (barcode.isEmpty() || !editable())
        return Added::Stopped;
    Connection& c = db();
    auto item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
    if (!item) {
        // With several order lines for the barcode, the one with the lowest Demand_Id gives the
        // name.
        const auto order = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {Sub_Catagory_Name}, {barcode} FROM {Deman_Detail} WHERE %1 ORDER BY {Demand_Id}")
                   .arg(RuleUtil::textEquals(c, QStringLiteral("barcode"))),
            {barcode}, 2);
        if (!order) {
            prompter_.info(QStringLiteral("Item not found "));
            return Added::NotFound;
        }
        // The item a customer ordered before it was in the file: the next
        // item code, unit "No", the category the category list stands on.
        const auto last = RuleUtil::firstRow(c, QStringLiteral("SELECT MAX({Sub_Catagory_id}) FROM {Stock}"), {}, 1);
        Dataset& stock = dm_.Stock;
        if (!stock.isActive())
            stock.open();
        const bool made = writtenTogether(c, {&stock}, [&] {
            stock.insert();
            set(stock, "Sub_Catagory_id", (last ? last->at(0).toLongLong() : 0) + 1);
            set(stock, "Arabic_Name", order->at(0));
            set(stock, "Barcode", order->at(1));
            set(stock, "Units", QStringLiteral("No"));
            set(stock, "Unit_Id", 1);
            set(stock, "Main_Catagory_id", currentValue(dm_.Main_Catagory, QStringLiteral("Main_Catagory_Id")));
            set(stock, "Main_Catagory_name", currentValue(dm_.Main_Catagory, QStringLiteral("Name_Arabic")));
            if (stock.post())
                return true;
            stock.cancel();
            return false;
        }, [] {});
        if (!made)
            return Added::Stopped;
        // The line is added by the item's Lineno, which is not among the values set above, so the
        // new item is read back to learn it.
        item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
        if (!item)
            return Added::Stopped;
    }
    // Refused and Stopped both reach the caller as Stopped.
    return addItem(item->at(0).toLongLong()) == Result::Done ? Added::Added : Added::Stopped;
}

PurchaseDocument::Result PurchaseDocument::addItem(qint64 item)
{
    return addItemLine(item, std::nullopt);
}

// Appends a line with quantity and price 0 for the item with this Lineno. A given itemVat is used
// as it is; without one the rate is settled from the line and the company.
PurchaseDocument::Result PurchaseDocument::addItemLine(qint64 itemKey, std::optional<double> itemVat)
{
    storeHeader();
    if (!editable())
        return Result::Stopped;
    Connection& c = db();
    const auto item = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Sub_Catagory_id}, {Unit_Id}, {Barcode}, {Main_Catagory_id}, {Main_Catagory_name}, "
                          "{menufacturer_id}, {menufacturer_name}, {Arabic_Name}, {Sales_Price}, {wholesaleprice}, {location} "
                          "FROM {Stock} WHERE {Lineno} = ?"),
        {itemKey}, 11);
    if (!item)
        return Result::Stopped;
    // The default store may be unset. Then storeId is not assigned and the name comes from a
    // lookup with 0; a store without a branch row gets a null name.
    const QVariant store = currentValue(dm_.CompanyLoc, QStringLiteral("defualtsotre"));
    const auto storeName = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {store.toLongLong()}, 1);
    return written([&] {
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.last();
        l.append();
        // Pairs the first eight selected values with these columns by position, so Arabic_Name
        // goes to Sub_Catagory_Name. Both lists have to change together. The last three values are
        // left for fillItemLine, which gets the whole row.
        setFromRow(l, *item, {"Sub_Catagory_id", "units_id", "barcode", "Main_Catagory_id", "Main_Catagory_Name",
                              "menufacturer_id", "menufacturer_name", "Sub_Catagory_Name"});
        set(l, "CurrencyRat", f(header(), "CurrencyRat").value());
        if (!store.isNull())
            set(l, "storeId", store);
        set(l, "StoreName", storeName ? storeName->at(0) : QVariant());
        set(l, "Qty", 0.0);
        set(l, "Unit_Prince", 0.0);
        set(l, "AccountType", 0);
        // Runs after the zeros are set, so it can replace them, and before the VAT test, which
        // looks at the rate it leaves. Without itemVat a rate of 0 or 0.5 is replaced by the
        // company's, while 5 is kept.
        fillItemLine(l, *item);
        // Lines added from the list carry the company rate, whatever the item's.
        if (itemVat)
            set(l, "VAT", *itemVat);
        else if (num(f(l, "VAT").value()) < 1)
            set(l, "VAT", num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        if (!l.post()) {
            l.cancel();
            return Result::Refused;
        }
        // Leaves the new line current, because methods such as setLineStore and currentLineItem
        // act on the current line.
        l.last();
        return Result::Done;
    });
}

// Edits and posts the lines one after another, so that what happens on posting is done again with
// the present header. If a price function is given, it can change the unit price first. A refused
// line keeps its old values and the loop goes on. The last line is current afterwards.
void PurchaseDocument::storeEveryLine(const std::function<void(Field& price)>& price)
{
    for (int row = 0; row < lines().recordCount(); ++row) {
        lines().moveTo(row);
        lines().edit();
        if (price)
            price(f(lines(), "Unit_Prince"));
        if (!lines().post())
            lines().cancel();
    }
}

// Asks for confirmation only when there is a line that may be deleted. True means that the
// deletion was carried through to the end of this method.
bool PurchaseDocument::deleteLine()
{
    if (!editable() || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete")))
        return false;
    // The number is kept so that the same document can be made current again after the writing.
    const qint64 document = current();
    written([&] {
        // The line has to be gone before the totals are worked out, or it would still count.
        removeLine();
        totalsAfterDeleting();
    });
    standOn(document);
    return true;
}

bool PurchaseDocument::deleteAll()
{
    if (!editable() || !prompter_.confirm(QStringLiteral("Are you sure to delete all items ")))
        return false;
    const qint64 document = current();
    written([&] {
        removeAllLines();
        Dataset& h = header();
        h.edit();
        // With no lines left the totals are set to 0 directly. Which columns these are is decided
        // by emptiedTotals.
        for (const QString& column : emptiedTotals())
            h.field(column).setValue(0.0);
        if (!h.post())
            h.cancel();
    });
    standOn(document);
    return true;
}

bool PurchaseDocument::storeForAllLines(qint64 store)
{
    const qint64 document = current();
    if (!editable())
        return false;
    // Standing on the document again comes before the test for lines, so that the test and the
    // loop see the lines of this document.
    standOn(document);
    if (!hasLines())
        return false;
    Connection& c = db();
    const auto name = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {store}, 1);
    written([&] {
        for (int row = 0; row < lines().recordCount(); ++row) {
            lines().moveTo(row);
            // The shelf location depends on both store and item, so it is looked up for each line.
            // The first match by Lineno counts; without one the line keeps its former location.
            const auto location = RuleUtil::firstRow(
                c, QStringLiteral("SELECT {location} FROM {Branch_stock} WHERE {branchid} = ? AND %1 ORDER BY {Lineno}")
                       .arg(RuleUtil::textEquals(c, QStringLiteral("Barcode"))),
                {store, f(lines(), "barcode").asString()}, 1);
            lines().edit();
            set(lines(), "storeId", store);
            set(lines(), "StoreName", name ? name->at(0) : QVariant());
            if (location)
                set(lines(), "Location", location->at(0));
            if (!lines().post())
                lines().cancel();
        }
    });
    return true;
}

// Gives the stock data behind the current line, or nothing when there is no line or its
// AccountType is 1. Item lines are added with AccountType 0. The caller reads the values by
// position, beginning with the stock quantity.
std::optional<QVariantList> PurchaseDocument::currentLineItem()
{
    if (current() == 0 || !hasLines() || f(lines(), "AccountType").asInt() == 1)
        return std::nullopt;
    return RuleUtil::itemByBarcode(db(), f(lines(), "barcode").asString(),
                                   {stockQtyColumn(), QStringLiteral("Unit_Prince"), QStringLiteral("Sales_Price"),
                                    QStringLiteral("location"), QStringLiteral("sub1"), QStringLiteral("menufacturer_name")});
}

bool PurchaseDocument::setLineStore(const StoreChoice& store)
{
    if (!editable() || !hasLines())
        return false;
    Dataset& l = lines();
    // An edit already under way is continued, so values typed but not yet posted are stored
    // together with the store. If the post is refused, the cancel drops them as well.
    if (!editing(l))
        l.edit();
    set(l, "storeId", store.store);
    set(l, "StoreName", store.name);
    if (!store.location.isNull())
        set(l, "Location", store.location);
    if (l.post())
        return true;
    l.cancel();
    return false;
}

// Finds a document by its own number or by the supplier's invoice number and makes it current.
// Text that is not a whole number, such as "12a", skips the query and gets the same message as a
// number without a match.
bool PurchaseDocument::find(Find by, const QString& typed)
{
    bool whole = false;
    const qint64 number = typed.trimmed().toLongLong(&whole);
    std::optional<QVariantList> found;
    if (whole)
        found = RuleUtil::firstRow(db(),
                                   named(by == Find::RefNo ? QStringLiteral("SELECT {Purchase_Main_Id} FROM {H} WHERE {Purchase_Main_Id} = ?")
                                                           : QStringLiteral("SELECT MIN({Purchase_Main_Id}) FROM {H} WHERE {invoiceno} = ?")),
                                   {number}, 1);
    // MIN returns a row even when nothing matches, with null in it, so a row alone does not mean a
    // document was found. When several documents share an invoice number, the lowest document
    // number is taken.
    if (found && !found->at(0).isNull()) {
        // Pending changes are stored before moving, while their document is still current. A
        // search without a match leaves them as they are.
        storeLine();
        storeHeader();
        if (standOn(found->at(0).toLongLong()))
            return true;
    }
    prompter_.info(QStringLiteral("Record Not found"));
    return false;
}

void PurchaseDocument::showLineHistory()
{
    // Both are closed before anything is checked, so a line without a barcode shows empty lists
    // and not those of the previous line.
    purchaseHistory.close();
    customerOrders.close();
    Connection& c = db();
    const QString barcode = RuleUtil::currentValue(lines(), QStringLiteral("barcode")).toString();
    if (current() == 0 || barcode.isEmpty())
        return;
    // The barcode is bound, never written into the statement.
    purchaseHistory.setQuery(
        c.dialect().expandNames(QStringLiteral("SELECT {date}, {Purchase_Main_ID}, {Unit_Prince} FROM {Purchase_Detial} "
                                               "WHERE {Purchase_Main_ID} <> ? AND COALESCE({Suplier_ID}, 0) = ? AND %1 "
                                               "ORDER BY {date} DESC, {Lineno} DESC")
                                    .arg(RuleUtil::textEquals(c, QStringLiteral("barcode")))),
        {historyLeavesOut(), RuleUtil::currentValue(header(), QStringLiteral("Supler_id")).toLongLong(), barcode});
    // Holds earlier purchases of the item from this supplier, newest first, without the document
    // given by historyLeavesOut. A missing supplier counts as 0, the number of a cash purchase.
    // The barcode is bound last because its condition is the last in the WHERE clause.
    purchaseHistory.open();
    // Customers' order lines for the item that have a quantity and are not yet invoiced, in the
    // order of their Demand_Id.
    customerOrders.setQuery(
        c.dialect().expandNames(QStringLiteral("SELECT {date}, {Demand_Main_ID}, {Qty}, {Unit_Prince}, {Costumer_Name} FROM {Deman_Detail} "
                                               "WHERE {Qty} > 0 AND %1 AND {invoiced} IS NULL ORDER BY {Demand_Id}")
                                    .arg(RuleUtil::textEquals(c, QStringLiteral("barcode")))),
        {barcode});
    customerOrders.open();
}
