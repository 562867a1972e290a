#include "purchaseinvoice.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "itemfile.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "rights.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;

Field& f(Dataset& ds, const char* name)
{
    return ds.field(QString::fromLatin1(name));
}

QVariant today()
{
    return QDateTime(QDate::currentDate(), QTime(0, 0));
}

// A number typed into a box; nothing when it is not one.
std::optional<double> typedNumber(const QString& typed)
{
    bool ok = false;
    const double v = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

} // namespace

DocumentShape PurchaseInvoice::shapeOf(DataModule& dm, const PurchaseBooks::Book& book)
{
    const PurchaseBooks::Datasets sets = PurchaseBooks::datasetsOf(dm, book);
    return {.header = sets.header,
            .lines = sets.lines,
            .serials = &sets.serials,
            .key = QStringLiteral("Purchase_Main_Id"),
            .lineKey = QStringLiteral("Lineno"),
            .lineLink = QStringLiteral("Purchase_Main_ID"),
            .serialLink = QStringLiteral("PurchaseDetailID"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = book.taxFree ? QStringLiteral("Purchase NT") : QStringLiteral("Purchase Invoice"),
            .serialOwner = QStringLiteral("PurchaseMainId"),
            .serialRows = PurchaseBooks::ownSerials(book)};
}

PurchaseInvoice::PurchaseInvoice(DataModule& dm, Prompter& prompter, const PurchaseBooks::Book& book)
    : Document(prompter, shapeOf(dm, book)), accountChoices(&dm.VaredizovADO, QStringLiteral("PurchaseAccountChoices")),
      dm_(dm), book_(book)
{
    accountChoices.setTableName(QStringLiteral("Sub_Accounts"));
    accountChoices.setOrder(QStringLiteral("Lineno"));
    accountChoices.setReadOnly(true);
}

bool PurchaseInvoice::filterItems(const QString& typed)
{
    return ItemFilter::showMatches(itemChoices, typed,
                                   FilterText::contains(QStringLiteral("Arabic_Name"), typed) + QStringLiteral(" or ")
                                       + FilterText::contains(QStringLiteral("barcode"), typed));
}

bool PurchaseInvoice::filterAccounts(const QString& typed)
{
    return ItemFilter::showMatches(accountChoices, typed, FilterText::contains(QStringLiteral("Descriptoin"), typed));
}

void PurchaseInvoice::openOnCurrentInvoice()
{
    if (!lines().isActive())
        lines().open();
    if (!serials().isActive())
        serials().open();
}

void PurchaseInvoice::close()
{
    storeLine();
    if (dm_.Branch_Stock.isActive())
        dm_.Branch_Stock.setFilter(QString());
}

// ------------------------------------------------------------ header

std::optional<PurchaseInvoice::NewInvoice> PurchaseInvoice::newInvoice()
{
    storeLine();
    openFromMainMenu();
    NewInvoice out;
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

bool PurchaseInvoice::pickSupplier(qint64 partyId)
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
    if (!RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {party->at(0).toLongLong()},
                            1)) {
        prompter_.info(QStringLiteral("Account has been deleted from Chart of Accounts"));
        return false;
    }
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
        if (!h.post()) {
            h.cancel();
            return false;
        }
        // The lines take the supplier from the header as they are stored.
        storeEveryLine({});
        return true;
    });
}

bool PurchaseInvoice::cashPurchase()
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

bool PurchaseInvoice::storeHeaderValue(const char* field, const QVariant& value)
{
    if (!editable())
        return false;
    return written([&] { return storeValues(header(), {{field, value}}); });
}

bool PurchaseInvoice::storeDate(const char* field, const QString& typed)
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

bool PurchaseInvoice::setDate(const QString& typed)
{
    return storeDate("Date", typed);
}

bool PurchaseInvoice::setEntryDate(const QString& typed)
{
    return storeDate("EntryDate", typed);
}

bool PurchaseInvoice::setPayment(int kind)
{
    return storeHeaderValue("cash", kind);
}

bool PurchaseInvoice::setVatType(int kind)
{
    if (!editable())
        return false;
    // The lines' VAT follows the kind as each is stored again.
    return written([&] {
        if (!storeValues(header(), {{"VatType", kind}}))
            return false;
        storeEveryLine({});
        return true;
    });
}

bool PurchaseInvoice::duplicateFound()
{
    if (current() == 0)
        return false;
    storeHeader();
    const qint64 number = f(header(), "invoiceno").asInteger();
    if (number == 0)
        return false;
    Connection& c = db();
    const qint64 supplier = f(header(), "Supler_id").asInteger();
    const auto count = RuleUtil::firstRow(
        c, PurchaseBooks::named(book_, QStringLiteral("SELECT COUNT(*) FROM {H} WHERE COALESCE({Supler_id}, 0) = ? AND {invoiceno} = ?")),
        {supplier, number}, 1);
    // Any other invoice with the number is reported, however many there are.
    if (!count || count->at(0).toLongLong() < 2)
        return false;
    prompter_.info(QStringLiteral("Invoice Allrady found"));
    const auto first = RuleUtil::firstRow(
        c, PurchaseBooks::named(book_, QStringLiteral("SELECT MIN({Purchase_Main_Id}) FROM {H} WHERE {invoiceno} = ?")), {number}, 1);
    if (first && !first->at(0).isNull())
        standOn(first->at(0).toLongLong());
    return true;
}

// ------------------------------------------------------------ lines

PurchaseInvoice::Added PurchaseInvoice::addBarcode(const QString& typed)
{
    const QString barcode = typed.trimmed();
    storeHeader();
    if (barcode.isEmpty() || !editable())
        return Added::Stopped;
    Connection& c = db();
    auto item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
    if (!item) {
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
        item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
        if (!item)
            return Added::Stopped;
    }
    return addItem(item->at(0).toLongLong()) == Result::Done ? Added::Added : Added::Stopped;
}

PurchaseInvoice::Result PurchaseInvoice::addItem(qint64 item)
{
    return addItemLine(item, std::nullopt);
}

PurchaseInvoice::Result PurchaseInvoice::addNewItem(qint64 item, double itemVat)
{
    return addItemLine(item, itemVat);
}

PurchaseInvoice::Result PurchaseInvoice::addItemLine(qint64 itemKey, std::optional<double> itemVat)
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
    const QVariant store = currentValue(dm_.CompanyLoc, QStringLiteral("defualtsotre"));
    const auto storeName = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {store.toLongLong()}, 1);
    return written([&] {
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.last();
        l.append();
        set(l, "Sub_Catagory_id", item->at(0));
        set(l, "units_id", item->at(1));
        set(l, "barcode", item->at(2));
        set(l, "Main_Catagory_id", item->at(3));
        set(l, "Main_Catagory_Name", item->at(4));
        set(l, "menufacturer_id", item->at(5));
        set(l, "menufacturer_name", item->at(6));
        set(l, "Sub_Catagory_Name", item->at(7));
        set(l, "CurrencyRat", f(header(), "CurrencyRat").value());
        if (!store.isNull())
            set(l, "storeId", store);
        set(l, "StoreName", storeName ? storeName->at(0) : QVariant());
        set(l, "Qty", 0.0);
        set(l, "Unit_Prince", 0.0);
        set(l, "AccountType", 0);
        set(l, "sale_price", item->at(8));
        set(l, "wholesaleprice", item->at(9));
        set(l, "Location", item->at(10));
        // Lines added from the list carry the company rate, whatever the item's.
        if (itemVat)
            set(l, "VAT", *itemVat);
        else if (num(f(l, "VAT").value()) < 1)
            set(l, "VAT", num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        if (!l.post()) {
            l.cancel();
            return Result::Refused;
        }
        l.last();
        return Result::Done;
    });
}

PurchaseInvoice::Result PurchaseInvoice::addExpense(qint64 account)
{
    storeHeader();
    if (!editable())
        return Result::Stopped;
    const auto row = RuleUtil::firstRow(db(), QStringLiteral("SELECT {Descriptoin} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account}, 1);
    if (!row)
        return Result::Stopped;
    return written([&] {
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.last();
        l.append();
        set(l, "Sub_Catagory_id", account);
        set(l, "barcode", QString::number(account));
        set(l, "Sub_Catagory_Name", row->at(0));
        set(l, "VAT", num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        set(l, "AccountType", 1);
        if (!l.post()) {
            l.cancel();
            return Result::Refused;
        }
        l.last();
        return Result::Done;
    });
}

PurchaseInvoice::Result PurchaseInvoice::addChosenAccount()
{
    const QVariant account = currentValue(accountChoices, QStringLiteral("Lineno"));
    if (account.isNull())
        return Result::Stopped;
    return addExpense(account.toLongLong());
}

bool PurchaseInvoice::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || !editable())
        return false;
    Dataset& l = lines();
    Dataset& numbers = serials();
    numbers.close();
    numbers.open();
    if (!l.isActive() || l.isEmpty()) {
        prompter_.info(QStringLiteral("There is no Item Inserted"));
        return false;
    }
    Connection& c = db();
    const qint64 invoice = current();
    // A number may come back on another invoice, never twice on this one.
    const auto already = RuleUtil::firstRow(
        c, PurchaseBooks::named(book_, QStringLiteral("SELECT s.{Lineno} FROM {StockSubPurchase} s JOIN {L} l ON l.{Lineno} = s.{PurchaseDetailID} "
                                                      "WHERE l.{Purchase_Main_ID} = ? AND %1 AND %2"))
               .arg(c.dialect().compareTextCaseInsensitive(QStringLiteral("s.{productid}"), QStringLiteral("="), QStringLiteral("?")),
                    PurchaseBooks::ownSerials(book_, QStringLiteral("s"))),
        {invoice, number}, 1);
    if (already) {
        prompter_.info(QStringLiteral("Allrady inserted"));
        return false;
    }
    return written([&] {
        numbers.append();
        set(numbers, "barcode", f(l, "barcode").value());
        set(numbers, "productid", number);
        set(numbers, "PurchaseMainId", invoice);
        set(numbers, "PurchaseDetailID", f(l, "Lineno").value());
        set(numbers, "CostCenterID", f(header(), "CostCenterID").value());
        set(numbers, "CostCEnterName", f(header(), "CostCEnterName").value());
        set(numbers, "TaxFree", PurchaseBooks::serialMark(book_));
        if (!numbers.post()) {
            numbers.cancel();
            return false;
        }
        // The line's rule counts its numbers.
        l.edit();
        if (!l.post())
            l.cancel();
        return true;
    });
}

bool PurchaseInvoice::deleteSerial()
{
    Dataset& numbers = serials();
    if (!editable() || !numbers.isActive() || numbers.isEmpty())
        return false;
    const QVariant line = f(lines(), "Lineno").value();
    written([&] {
        numbers.remove();
        lines().edit();
        // The count of the numbers left.
        set(lines(), "Qty", double(numbers.recordCount()));
        if (!lines().post())
            lines().cancel();
    });
    lines().locate(QStringLiteral("Lineno"), line);
    return true;
}

// Every line stored again through its rule; `price` changes the line's unit
// price first. Inside a written() write.
void PurchaseInvoice::storeEveryLine(const std::function<void(Field& price)>& price)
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

// After lines go: the header's gross and discount are what the remaining
// lines carry.
void PurchaseInvoice::totalsAfterDeleting()
{
    const qint64 invoice = current();
    const auto sums = RuleUtil::firstRow(db(),
                                         PurchaseBooks::named(book_, QStringLiteral("SELECT SUM({T_Prince}), SUM({discountamount}) FROM {L} "
                                                                                    "WHERE {Purchase_Main_ID} = ?")),
                                         {invoice}, 2);
    const double gross = sums ? num(sums->at(0)) : 0.0;
    const double discount = sums ? num(sums->at(1)) : 0.0;
    Dataset& h = header();
    h.edit();
    set(h, "Total_Amount", gross);
    set(h, "discount", discount);
    set(h, "Net_Amount", gross - discount);
    set(h, "outstanding", gross - discount - f(h, "paid").asDouble());
    if (!h.post())
        h.cancel();
}

bool PurchaseInvoice::deleteLine()
{
    if (!editable() || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete")))
        return false;
    const qint64 invoice = current();
    written([&] {
        removeLine();
        totalsAfterDeleting();
    });
    standOn(invoice);
    return true;
}

bool PurchaseInvoice::deleteAll()
{
    if (!editable() || !prompter_.confirm(QStringLiteral("Are you sure to delete all items ")))
        return false;
    const qint64 invoice = current();
    written([&] {
        removeAllLines();
        Dataset& h = header();
        h.edit();
        for (const char* column : {"Total_Amount", "discount", "Net_Amount", "paid", "outstanding"})
            set(h, column, 0.0);
        if (!h.post())
            h.cancel();
    });
    standOn(invoice);
    return true;
}

bool PurchaseInvoice::storeForAllLines(qint64 store)
{
    const qint64 invoice = current();
    if (!editable())
        return false;
    standOn(invoice);
    if (!hasLines())
        return false;
    Connection& c = db();
    const auto name = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {store}, 1);
    written([&] {
        for (int row = 0; row < lines().recordCount(); ++row) {
            lines().moveTo(row);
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

bool PurchaseInvoice::discountPercent(const QString& typed)
{
    if (!editable() || typed == QLatin1String("0"))
        return false;
    const auto percent = typedNumber(typed);
    if (!percent || !prompter_.confirm(QStringLiteral("Are you sure to Calculate Discount % for all items ")))
        return false;
    written([&] { storeEveryLine([p = *percent](Field& price) { price.setValue(price.asDouble() - price.asDouble() / 100 * p); }); });
    return true;
}

bool PurchaseInvoice::discountAmount(const QString& typed)
{
    if (!editable() || typed.trimmed().isEmpty())
        return false;
    const auto amount = typedNumber(typed);
    const double gross = f(header(), "Total_Amount").asDouble();
    // Nothing to share the amount over.
    if (!amount || gross == 0)
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Calculate Discount for all items ")))
        return false;
    written([&] { storeEveryLine([a = *amount, gross](Field& price) { price.setValue(price.asDouble() - price.asDouble() * a / gross); }); });
    return true;
}

// ------------------------------------------------------------ F2

PurchaseInvoice::Saved PurchaseInvoice::save()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return Saved::Stopped;
    auto refuse = [this](const QString& message) {
        prompter_.info(message);
        return Saved::Refused;
    };
    storeLine();
    storeHeader();
    standOn(invoice);
    if (current() != invoice || posted())
        return Saved::Stopped;
    Dataset& h = header();
    const bool empty = !hasLines();
    const QDateTime date = f(h, "Date").value().toDateTime();
    const QDateTime from = currentValue(dm_.Finencialyear, QStringLiteral("fromdate")).toDateTime();
    const QDateTime to = currentValue(dm_.Finencialyear, QStringLiteral("todate")).toDateTime();
    if (empty && ((from.isValid() && date < from) || (to.isValid() && date > to)))
        return refuse("Cannot save empty invoice ");
    if (!Session::hasRight(QStringLiteral("PostPurchase")))
        return refuse(Rights::refusal(QStringLiteral("Sorry you cannot  Save Purchase Invoice"), "PostPurchase"));
    if (empty)
        return refuse("You not enter any item");
    if (f(h, "invoiceno").asInteger() == 0) {
        prompter_.info(QStringLiteral("Please Enter Supplier Invoice Ref #"));
        return Saved::NoInvoiceNumber;
    }
    if (RuleUtil::currentValue(dm_.Company, QStringLiteral("stores")).toBool())
        for (int row = 0; row < lines().recordCount(); ++row)
            if (num(lines().valueAt(row, QStringLiteral("storeId"))) == 0)
                return refuse("Please Select Store");

    written([&] {
        Connection& c = db();
        // A cash purchase is paid in full; the header rule settles the rest.
        // Storing the header first takes the invoice: a posting elsewhere
        // refuses the whole save.
        h.edit();
        if (f(h, "Supler_id").asInteger() == 0)
            set(h, "cash", 0);
        if (f(h, "cash").asInteger() == 0) {
            set(h, "paid", f(h, "Net_Amount").asDouble());
            set(h, "outstanding", 0.0);
        } else {
            set(h, "outstanding", f(h, "Net_Amount").asDouble() - f(h, "paid").asDouble());
        }
        if (!h.post())
            h.cancel();

        // The landed cost: each line's share in proportion to its net over the
        // gross, per unit, on top of its price. The lines are written as they
        // stand (their rules do not run again); a line without quantity takes
        // no share, and an empty line goes.
        const double landed = f(h, "cost").asDouble();
        const double gross = f(h, "Total_Amount").asDouble();
        const auto rows = RuleUtil::allRows(
            c, PurchaseBooks::named(book_, QStringLiteral("SELECT {Lineno}, {barcode}, {Sub_Catagory_Name}, {Net_Amount}, {Qty}, {Unit_Prince} "
                                                          "FROM {L} WHERE {Purchase_Main_ID} = ? ORDER BY {Lineno}")),
            {invoice}, 6);
        const QString own = QStringLiteral(" AND ") + PurchaseBooks::ownSerials(book_);
        for (const QVariantList& r : rows) {
            if (r[1].toString().trimmed().isEmpty() && r[2].toString().trimmed().isEmpty()) {
                RuleUtil::write(c, QStringLiteral("DELETE FROM {StockSubPurchase} WHERE {PurchaseDetailID} = ? AND {PurchaseMainId} = ?") + own,
                                {r[0], invoice});
                RuleUtil::write(c, PurchaseBooks::named(book_, QStringLiteral("DELETE FROM {L} WHERE {Lineno} = ?")), {r[0]});
                continue;
            }
            const double net = num(r[3]), qty = num(r[4]);
            double cost = 0;
            if (landed != 0 && net != 0 && qty != 0 && gross != 0)
                cost = (net * landed / gross) / qty;
            cost += num(r[5]);
            RuleUtil::write(c, PurchaseBooks::named(book_, QStringLiteral("UPDATE {L} SET {costprice} = ? WHERE {Lineno} = ?")), {cost, r[0]});
            RuleUtil::write(c, QStringLiteral("UPDATE {StockSubPurchase} SET {CostPrice} = ? WHERE {PurchaseDetailID} = ? "
                                              "AND {PurchaseMainId} = ?") + own,
                            {cost, r[0], invoice});
        }
    });
    standOn(invoice);
    return Saved::Ready;
}

bool PurchaseInvoice::find(Find by, const QString& typed)
{
    bool whole = false;
    const qint64 number = typed.trimmed().toLongLong(&whole);
    std::optional<QVariantList> found;
    if (whole)
        found = RuleUtil::firstRow(db(),
                                   PurchaseBooks::named(book_, by == Find::RefNo
                                                                   ? QStringLiteral("SELECT {Purchase_Main_Id} FROM {H} WHERE {Purchase_Main_Id} = ?")
                                                                   : QStringLiteral("SELECT MIN({Purchase_Main_Id}) FROM {H} WHERE {invoiceno} = ?")),
                                   {number}, 1);
    if (found && !found->at(0).isNull()) {
        storeLine();
        storeHeader();
        if (standOn(found->at(0).toLongLong()))
            return true;
    }
    prompter_.info(QStringLiteral("Record Not found"));
    return false;
}

PurchasePostResult PurchaseInvoice::post()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return PurchasePostResult::Stopped;
    storeHeader();
    const PurchasePostResult result = PurchasePosting(db(), prompter_, book_).post(invoice);
    showPosted(invoice);
    return result;
}

PurchasePostResult PurchaseInvoice::reopen()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return PurchasePostResult::Stopped;
    const PurchasePostResult result = PurchasePosting(db(), prompter_, book_).reopen(invoice);
    showPosted(invoice);
    return result;
}

// After a posting or reopening the stock lists show the new quantities and
// the invoice is shown again as stored.
void PurchaseInvoice::showPosted(qint64 invoice)
{
    if (dm_.Stock.isActive())
        dm_.Stock.refresh();
    if (dm_.Branch_Stock.isActive())
        dm_.Branch_Stock.refresh();
    standOn(invoice);
}
