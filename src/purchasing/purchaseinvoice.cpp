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

bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

void readAgain(Dataset& ds)
{
    ds.close();
    ds.open();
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

PurchaseInvoice::PurchaseInvoice(DataModule& dm, Prompter& prompter)
    : itemChoices(&dm.VaredizovADO, QStringLiteral("PurchaseItemChoices")),
      accountChoices(&dm.VaredizovADO, QStringLiteral("PurchaseAccountChoices")), dm_(dm), prompter_(prompter)
{
    itemChoices.setTableName(QStringLiteral("Stock"));
    itemChoices.setOrder(QStringLiteral("Lineno"));
    itemChoices.setReadOnly(true);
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

Dataset& PurchaseInvoice::header() const
{
    return dm_.Purchase_Main;
}

Dataset& PurchaseInvoice::lines() const
{
    return dm_.Purchases;
}

qint64 PurchaseInvoice::current() const
{
    Dataset& h = header();
    if (!h.isActive() || h.isEmpty())
        return 0;
    return f(h, "Purchase_Main_Id").asInteger();
}

bool PurchaseInvoice::posted() const
{
    return current() != 0 && f(header(), "Save1").asInteger() == 1;
}

bool PurchaseInvoice::open() const
{
    return current() != 0 && !posted();
}

void PurchaseInvoice::storeHeaderIfEditing()
{
    if (editing(header()) && !header().post())
        header().cancel();
}

void PurchaseInvoice::relocate(qint64 invoice)
{
    dm_.StockSubPurchase.close();
    lines().close();
    readAgain(header());
    header().locate(QStringLiteral("Purchase_Main_Id"), invoice);
    lines().open();
    dm_.StockSubPurchase.open();
}

// ------------------------------------------------------------ header

std::optional<PurchaseInvoice::NewInvoice> PurchaseInvoice::newInvoice()
{
    try {
        Dataset& h = header();
        dm_.StockSubPurchase.close();
        lines().close();
        h.close();
        h.setOrder(QStringLiteral("Purchase_Main_Id"));
        h.setFilter(QString());
        h.open();
        NewInvoice out;
        if (!h.isEmpty()) {
            h.last();
            out.lastSupplier = f(h, "Suplier_Name").asString();
        }
        h.insert();
        f(h, "Date").setValue(today());
        f(h, "EntryDate").setValue(today());
        f(h, "Supler_id").setValue(0);
        f(h, "currencyid").setValue(0);
        f(h, "Userid").setValue(Session::userId());
        f(h, "username").setValue(Session::userName());
        f(h, "AccNo").setValue(currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        f(h, "CostCenterID").setValue(0);
        f(h, "CostCEnterName").setValue(QStringLiteral("Non"));
        f(h, "Suplier_Name").setValue(QStringLiteral("Cash Purchase"));
        f(h, "cash").setValue(0);
        f(h, "VatType").setValue(0);
        f(h, "Save1").setValue(0);
        if (!h.post()) {
            h.cancel();
            return std::nullopt;
        }
        out.id = f(h, "Purchase_Main_Id").asInteger();
        relocate(out.id);
        return out;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return std::nullopt;
    }
}

bool PurchaseInvoice::pickSupplier(qint64 partyId)
{
    if (!open())
        return false;
    try {
        Connection& c = dm_.VaredizovADO;
        const auto party = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {AccNo}, {AccountName}, {Address}, {mobile}, {Phone}, {Trnnumber}, {PaymentType}, {CurrencyID} "
                              "FROM {AccountsList} WHERE {Id} = ?"),
            {partyId}, 8);
        if (!party)
            return false;
        if (!RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Sub_Accounts} WHERE {Lineno} = ?"),
                                {party->at(0).toLongLong()}, 1)) {
            prompter_.info(QStringLiteral("Account has been deleted from Chart of Accounts"));
            return false;
        }
        Dataset& h = header();
        h.edit();
        f(h, "Supler_id").setValue(partyId);
        f(h, "Suplier_Name").setValue(party->at(1));
        f(h, "address").setValue(party->at(2));
        f(h, "phone").setValue(party->at(3).toString() + QLatin1Char(' ') + party->at(4).toString());
        f(h, "AccNo").setValue(party->at(0));
        f(h, "Trn").setValue(party->at(5));
        f(h, "cash").setValue(party->at(6).isNull() ? QVariant(0) : party->at(6));
        f(h, "currencyid").setValue(party->at(7));
        if (const auto currency = RuleUtil::firstRow(c, QStringLiteral("SELECT {CurrencyRate}, {CurrencyName} FROM {CurrencyList} WHERE {Id} = ?"),
                                                     {party->at(7).toLongLong()}, 2)) {
            f(h, "CurrencyRat").setValue(currency->at(0));
            f(h, "currencyname").setValue(currency->at(1));
        }
        if (!h.post()) {
            h.cancel();
            return false;
        }
        // The lines take the supplier from the header as they are stored.
        storeEveryLine({});
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::cashPurchase()
{
    if (!open() || !prompter_.confirm(QStringLiteral("Are you sure ")))
        return false;
    try {
        Dataset& h = header();
        h.edit();
        f(h, "Supler_id").setValue(0);
        f(h, "AccNo").setValue(currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        f(h, "Suplier_Name").setValue(QStringLiteral("Cash Purchase"));
        f(h, "address").setValue(QString());
        f(h, "phone").setValue(QString());
        f(h, "Trn").setValue(QString());
        f(h, "invoiceno").clear();
        f(h, "cash").setValue(0);
        if (!h.post()) {
            h.cancel();
            return false;
        }
        storeEveryLine({});
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::storeHeaderValue(const char* field, const QVariant& value)
{
    if (!open())
        return false;
    try {
        Dataset& h = header();
        h.edit();
        f(h, field).setValue(value);
        if (!h.post()) {
            h.cancel();
            return false;
        }
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::storeDate(const char* field, const QString& typed)
{
    if (!open())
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
    if (!storeHeaderValue("VatType", kind))
        return false;
    // The lines' VAT follows the kind as each is stored again.
    try {
        storeEveryLine({});
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::duplicateFound()
{
    if (current() == 0)
        return false;
    try {
        storeHeaderIfEditing();
        const qint64 number = f(header(), "invoiceno").asInteger();
        if (number == 0)
            return false;
        Connection& c = dm_.VaredizovADO;
        const qint64 supplier = f(header(), "Supler_id").asInteger();
        const auto count = RuleUtil::firstRow(
            c, QStringLiteral("SELECT COUNT(*) FROM {Purchase_Main} WHERE COALESCE({Supler_id}, 0) = ? AND {invoiceno} = ?"),
            {supplier, number}, 1);
        // Any other invoice with the number is reported, however many there are.
        if (!count || count->at(0).toLongLong() < 2)
            return false;
        prompter_.info(QStringLiteral("Invoice Allrady found"));
        const auto first = RuleUtil::firstRow(
            c, QStringLiteral("SELECT MIN({Purchase_Main_Id}) FROM {Purchase_Main} WHERE {invoiceno} = ?"), {number}, 1);
        if (first && !first->at(0).isNull())
            relocate(first->at(0).toLongLong());
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return false;
    }
}

// ------------------------------------------------------------ lines

PurchaseInvoice::Added PurchaseInvoice::addBarcode(const QString& typed)
{
    const QString barcode = typed.trimmed();
    storeHeaderIfEditing();
    if (barcode.isEmpty() || !open())
        return Added::Stopped;
    try {
        Connection& c = dm_.VaredizovADO;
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
            stock.insert();
            f(stock, "Sub_Catagory_id").setValue((last ? last->at(0).toLongLong() : 0) + 1);
            f(stock, "Arabic_Name").setValue(order->at(0));
            f(stock, "Barcode").setValue(order->at(1));
            f(stock, "Units").setValue(QStringLiteral("No"));
            f(stock, "Unit_Id").setValue(1);
            f(stock, "Main_Catagory_id").setValue(currentValue(dm_.Main_Catagory, QStringLiteral("Main_Catagory_Id")));
            f(stock, "Main_Catagory_name").setValue(currentValue(dm_.Main_Catagory, QStringLiteral("Name_Arabic")));
            if (!stock.post()) {
                stock.cancel();
                return Added::Stopped;
            }
            item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
            if (!item)
                return Added::Stopped;
        }
        return addItem(item->at(0).toLongLong()) ? Added::Added : Added::Stopped;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return Added::Stopped;
    }
}

bool PurchaseInvoice::addItem(qint64 itemKey, std::optional<double> itemVat)
{
    storeHeaderIfEditing();
    if (!open())
        return false;
    try {
        Connection& c = dm_.VaredizovADO;
        const auto item = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {Sub_Catagory_id}, {Unit_Id}, {Barcode}, {Main_Catagory_id}, {Main_Catagory_name}, "
                              "{menufacturer_id}, {menufacturer_name}, {Arabic_Name}, {Sales_Price}, {wholesaleprice}, {location} "
                              "FROM {Stock} WHERE {Lineno} = ?"),
            {itemKey}, 11);
        if (!item)
            return false;
        const QVariant store = currentValue(dm_.CompanyLoc, QStringLiteral("defualtsotre"));
        const auto storeName = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"),
                                                  {store.toLongLong()}, 1);
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.last();
        l.append();
        f(l, "Sub_Catagory_id").setValue(item->at(0));
        f(l, "units_id").setValue(item->at(1));
        f(l, "barcode").setValue(item->at(2));
        f(l, "Main_Catagory_id").setValue(item->at(3));
        f(l, "Main_Catagory_Name").setValue(item->at(4));
        f(l, "menufacturer_id").setValue(item->at(5));
        f(l, "menufacturer_name").setValue(item->at(6));
        f(l, "Sub_Catagory_Name").setValue(item->at(7));
        f(l, "CurrencyRat").setValue(f(header(), "CurrencyRat").value());
        if (!store.isNull())
            f(l, "storeId").setValue(store);
        f(l, "StoreName").setValue(storeName ? storeName->at(0) : QVariant());
        f(l, "Qty").setValue(0.0);
        f(l, "Unit_Prince").setValue(0.0);
        f(l, "AccountType").setValue(0);
        f(l, "sale_price").setValue(item->at(8));
        f(l, "wholesaleprice").setValue(item->at(9));
        f(l, "Location").setValue(item->at(10));
        // Lines added from the list carry the company rate, whatever the item's.
        if (itemVat)
            f(l, "VAT").setValue(*itemVat);
        else if (num(f(l, "VAT").value()) < 1)
            f(l, "VAT").setValue(num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        if (!l.post()) {
            l.cancel();
            return false;
        }
        l.last();
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::addExpense(qint64 account)
{
    storeHeaderIfEditing();
    if (!open())
        return false;
    try {
        const auto row = RuleUtil::firstRow(dm_.VaredizovADO,
                                            QStringLiteral("SELECT {Descriptoin} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account}, 1);
        if (!row)
            return false;
        Dataset& l = lines();
        if (!l.isActive())
            l.open();
        l.last();
        l.append();
        f(l, "Sub_Catagory_id").setValue(account);
        f(l, "barcode").setValue(QString::number(account));
        f(l, "Sub_Catagory_Name").setValue(row->at(0));
        f(l, "VAT").setValue(num(currentValue(dm_.Company, QStringLiteral("SalesTaxt"))));
        f(l, "AccountType").setValue(1);
        if (!l.post()) {
            l.cancel();
            return false;
        }
        l.last();
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (number.isEmpty() || !open())
        return false;
    try {
        Dataset& l = lines();
        Dataset& serials = dm_.StockSubPurchase;
        readAgain(serials);
        if (!l.isActive() || l.isEmpty()) {
            prompter_.info(QStringLiteral("There is no Item Inserted"));
            return false;
        }
        Connection& c = dm_.VaredizovADO;
        const qint64 invoice = current();
        // A number may come back on another invoice, never twice on this one.
        const auto already = RuleUtil::firstRow(
            c, QStringLiteral("SELECT s.{Lineno} FROM {StockSubPurchase} s JOIN {Purchase_Detial} l ON l.{Lineno} = s.{PurchaseDetailID} "
                              "WHERE l.{Purchase_Main_ID} = ? AND %1")
                   .arg(c.dialect().compareTextCaseInsensitive(QStringLiteral("s.{productid}"), QStringLiteral("="),
                                                               QStringLiteral("?"))),
            {invoice, number}, 1);
        if (already) {
            prompter_.info(QStringLiteral("Allrady inserted"));
            return false;
        }
        Transaction tx = c.transaction();
        serials.append();
        f(serials, "barcode").setValue(f(l, "barcode").value());
        f(serials, "productid").setValue(number);
        f(serials, "PurchaseMainId").setValue(invoice);
        f(serials, "PurchaseDetailID").setValue(f(l, "Lineno").value());
        f(serials, "CostCenterID").setValue(f(header(), "CostCenterID").value());
        f(serials, "CostCEnterName").setValue(f(header(), "CostCEnterName").value());
        if (!serials.post()) {
            serials.cancel();
            return false;
        }
        // The line's rule counts its numbers.
        l.edit();
        if (!l.post())
            l.cancel();
        tx.commit();
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

bool PurchaseInvoice::deleteSerial()
{
    Dataset& serials = dm_.StockSubPurchase;
    if (!open() || !serials.isActive() || serials.isEmpty())
        return false;
    try {
        const QVariant line = f(lines(), "Lineno").value();
        Transaction tx = dm_.VaredizovADO.transaction();
        serials.remove();
        lines().edit();
        // The count of the numbers left.
        f(lines(), "Qty").setValue(double(serials.recordCount()));
        if (!lines().post())
            lines().cancel();
        tx.commit();
        lines().locate(QStringLiteral("Lineno"), line);
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(current());
        return false;
    }
}

// Every line stored again through its rule, in one transaction; `price`
// changes the line's unit price first.
void PurchaseInvoice::storeEveryLine(const std::function<void(Field& price)>& price)
{
    Transaction tx = dm_.VaredizovADO.transaction();
    for (int row = 0; row < lines().recordCount(); ++row) {
        lines().moveTo(row);
        lines().edit();
        if (price)
            price(f(lines(), "Unit_Prince"));
        if (!lines().post())
            lines().cancel();
    }
    tx.commit();
}

// After lines go: the header's gross and discount are what the remaining
// lines carry.
void PurchaseInvoice::totalsAfterDeleting()
{
    const qint64 invoice = current();
    const auto sums = RuleUtil::firstRow(dm_.VaredizovADO,
                                         QStringLiteral("SELECT SUM({T_Prince}), SUM({discountamount}) FROM {Purchase_Detial} "
                                                        "WHERE {Purchase_Main_ID} = ?"),
                                         {invoice}, 2);
    const double gross = sums ? num(sums->at(0)) : 0.0;
    const double discount = sums ? num(sums->at(1)) : 0.0;
    Dataset& h = header();
    h.edit();
    f(h, "Total_Amount").setValue(gross);
    f(h, "discount").setValue(discount);
    f(h, "Net_Amount").setValue(gross - discount);
    f(h, "outstanding").setValue(gross - discount - f(h, "paid").asDouble());
    if (!h.post())
        h.cancel();
}

bool PurchaseInvoice::deleteLine()
{
    if (!open() || !lines().isActive() || lines().isEmpty())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to delete")))
        return false;
    const qint64 invoice = current();
    try {
        Connection& c = dm_.VaredizovADO;
        Transaction tx = c.transaction();
        const QVariant line = f(lines(), "Lineno").value();
        RuleUtil::write(c, QStringLiteral("DELETE FROM {StockSubPurchase} WHERE {PurchaseDetailID} = ? AND {PurchaseMainId} = ?"),
                        {line, invoice});
        dm_.StockSubPurchase.close();
        lines().remove();
        totalsAfterDeleting();
        tx.commit();
        relocate(invoice);
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(invoice);
        return false;
    }
}

bool PurchaseInvoice::deleteAll()
{
    if (!open() || !prompter_.confirm(QStringLiteral("Are you sure to delete all items ")))
        return false;
    const qint64 invoice = current();
    try {
        Connection& c = dm_.VaredizovADO;
        Transaction tx = c.transaction();
        dm_.StockSubPurchase.close();
        RuleUtil::write(c, QStringLiteral("DELETE FROM {StockSubPurchase} WHERE {PurchaseMainId} = ? AND {PurchaseDetailID} IN "
                                          "(SELECT {Lineno} FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ?)"),
                        {invoice, invoice});
        while (!lines().isEmpty()) {
            lines().first();
            lines().remove();
        }
        Dataset& h = header();
        h.edit();
        for (const char* column : {"Total_Amount", "discount", "Net_Amount", "paid", "outstanding"})
            f(h, column).setValue(0.0);
        if (!h.post())
            h.cancel();
        tx.commit();
        relocate(invoice);
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(invoice);
        return false;
    }
}

bool PurchaseInvoice::storeForAllLines(qint64 store)
{
    const qint64 invoice = current();
    if (!open())
        return false;
    try {
        relocate(invoice);
        if (lines().isEmpty())
            return false;
        Connection& c = dm_.VaredizovADO;
        const auto name = RuleUtil::firstRow(c, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"), {store}, 1);
        Transaction tx = c.transaction();
        for (int row = 0; row < lines().recordCount(); ++row) {
            lines().moveTo(row);
            const auto location = RuleUtil::firstRow(
                c, QStringLiteral("SELECT {location} FROM {Branch_stock} WHERE {branchid} = ? AND %1 ORDER BY {Lineno}")
                       .arg(RuleUtil::textEquals(c, QStringLiteral("Barcode"))),
                {store, f(lines(), "barcode").asString()}, 1);
            lines().edit();
            f(lines(), "storeId").setValue(store);
            f(lines(), "StoreName").setValue(name ? name->at(0) : QVariant());
            if (location)
                f(lines(), "Location").setValue(location->at(0));
            if (!lines().post())
                lines().cancel();
        }
        tx.commit();
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(invoice);
        return false;
    }
}

bool PurchaseInvoice::discountPercent(const QString& typed)
{
    if (!open() || typed == QLatin1String("0"))
        return false;
    const auto percent = typedNumber(typed);
    if (!percent || !prompter_.confirm(QStringLiteral("Are you sure to Calculate Discount % for all items ")))
        return false;
    const qint64 invoice = current();
    try {
        storeEveryLine([p = *percent](Field& price) { price.setValue(price.asDouble() - price.asDouble() / 100 * p); });
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(invoice);
        return false;
    }
}

bool PurchaseInvoice::discountAmount(const QString& typed)
{
    if (!open() || typed.trimmed().isEmpty())
        return false;
    const auto amount = typedNumber(typed);
    const double gross = f(header(), "Total_Amount").asDouble();
    // Nothing to share the amount over.
    if (!amount || gross == 0)
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Calculate Discount for all items ")))
        return false;
    const qint64 invoice = current();
    try {
        storeEveryLine([a = *amount, gross](Field& price) { price.setValue(price.asDouble() - price.asDouble() * a / gross); });
        return true;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        relocate(invoice);
        return false;
    }
}

// ------------------------------------------------------------ F2

PurchaseInvoice::Saved PurchaseInvoice::save()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return Saved::Stopped;
    auto refuse = [this](const char* message) {
        prompter_.info(QString::fromLatin1(message));
        return Saved::Refused;
    };
    try {
        storeHeaderIfEditing();
        relocate(invoice);
        if (current() != invoice || posted())
            return Saved::Stopped;
        Dataset& h = header();
        const bool empty = lines().isEmpty();
        const QDateTime date = f(h, "Date").value().toDateTime();
        const QDateTime from = currentValue(dm_.Finencialyear, QStringLiteral("fromdate")).toDateTime();
        const QDateTime to = currentValue(dm_.Finencialyear, QStringLiteral("todate")).toDateTime();
        if (empty && ((from.isValid() && date < from) || (to.isValid() && date > to)))
            return refuse("Cannot save empty invoice ");
        if (!Session::hasRight(QStringLiteral("PostPurchase")))
            return refuse("Sorry you cannot  Save Purchase Invoice");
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

        Connection& c = dm_.VaredizovADO;
        Transaction tx = c.transaction();
        // A cash purchase is paid in full; the header rule settles the rest.
        h.edit();
        if (f(h, "Supler_id").asInteger() == 0)
            f(h, "cash").setValue(0);
        if (f(h, "cash").asInteger() == 0) {
            f(h, "paid").setValue(f(h, "Net_Amount").asDouble());
            f(h, "outstanding").setValue(0.0);
        } else {
            f(h, "outstanding").setValue(f(h, "Net_Amount").asDouble() - f(h, "paid").asDouble());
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
            c, QStringLiteral("SELECT {Lineno}, {barcode}, {Sub_Catagory_Name}, {Net_Amount}, {Qty}, {Unit_Prince} "
                              "FROM {Purchase_Detial} WHERE {Purchase_Main_ID} = ? ORDER BY {Lineno}"),
            {invoice}, 6);
        for (const QVariantList& r : rows) {
            if (r[1].toString().trimmed().isEmpty() && r[2].toString().trimmed().isEmpty()) {
                RuleUtil::write(c, QStringLiteral("DELETE FROM {StockSubPurchase} WHERE {PurchaseDetailID} = ? AND {PurchaseMainId} = ?"),
                                {r[0], invoice});
                RuleUtil::write(c, QStringLiteral("DELETE FROM {Purchase_Detial} WHERE {Lineno} = ?"), {r[0]});
                continue;
            }
            const double net = num(r[3]), qty = num(r[4]);
            double cost = 0;
            if (landed != 0 && net != 0 && qty != 0 && gross != 0)
                cost = (net * landed / gross) / qty;
            cost += num(r[5]);
            RuleUtil::write(c, QStringLiteral("UPDATE {Purchase_Detial} SET {costprice} = ? WHERE {Lineno} = ?"), {cost, r[0]});
            RuleUtil::write(c, QStringLiteral("UPDATE {StockSubPurchase} SET {CostPrice} = ? WHERE {PurchaseDetailID} = ? "
                                              "AND {PurchaseMainId} = ?"),
                            {cost, r[0], invoice});
        }
        tx.commit();
        relocate(invoice);
        return Saved::Ready;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        try {
            relocate(invoice);
        } catch (const DbError&) {
        }
        return Saved::Failed;
    }
}

PurchasePostResult PurchaseInvoice::post()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return PurchasePostResult::Stopped;
    try {
        storeHeaderIfEditing();
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return PurchasePostResult::Failed;
    }
    const PurchasePostResult result = PurchasePosting(dm_.VaredizovADO, prompter_).post(invoice);
    showPosted(invoice);
    return result;
}

PurchasePostResult PurchaseInvoice::reopen()
{
    const qint64 invoice = current();
    if (invoice == 0)
        return PurchasePostResult::Stopped;
    const PurchasePostResult result = PurchasePosting(dm_.VaredizovADO, prompter_).reopen(invoice);
    showPosted(invoice);
    return result;
}

// After a posting or reopening the stock lists show the new quantities and
// the invoice is shown again as stored.
void PurchaseInvoice::showPosted(qint64 invoice)
{
    try {
        if (dm_.Stock.isActive())
            dm_.Stock.refresh();
        if (dm_.Branch_Stock.isActive())
            dm_.Branch_Stock.refresh();
        relocate(invoice);
    } catch (const DbError& e) {
        prompter_.error(e.message());
    }
}
