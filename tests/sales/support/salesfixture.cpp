/*
 * Builds the books that the posting tests work on and types invoices into them. setUpBooks has to
 * run first: it creates the fixture and keeps the account numbers, the customer id and the store
 * id, which enter and the serial helpers then write into their rows. Invoices go through the data
 * module's datasets, while customers, stores and serial numbers are inserted directly as rows. The
 * taxFree flag picks the dataset or table of one book, so a test must pass the same flag when it
 * enters an invoice and when it reads it back.
 */
#include "salesfixture.h"

#include "fieldtype.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

QHash<QString, qint64> addPostingAccounts(CoreFixture& f, std::initializer_list<const char*> roles)
{
    // The list should name all six roles used below: operator[] gives 0 for a missing one, writes
    // that 0 to the setup and adds the role to the returned hash.
    QHash<QString, qint64> acc = f.addLedgerAccounts(roles);
    f.exec(QStringLiteral("UPDATE {AccountsSetup} SET {CounterCash} = ?, {SalesAcc} = ?, {CustomersAdvanceAcc} = ?, "
                          "{CostofGoodSolds} = ?, {InventoryAcc} = ?, {VatSalAcc} = ?"),
           {acc["Counter"], acc["Sales"], acc["Advance"], acc["Cost"], acc["Inventory"], acc["Vat"]});
    // The UPDATE goes past the dataset, which would otherwise keep the account numbers it had
    // loaded before.
    f.dm().AccountsSetup.refresh();
    return acc;
}

void setStation(CoreFixture& f, const QVariantMap& values)
{
    Connection& c = f.dm().CompanyADO;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        // Only a real bool is converted for the backend; an int 0 or 1 is bound as it is.
        const QVariant v = it.value().typeId() == QMetaType::Bool ? c.dialect().toDatabase(FieldType::Bool, it.value())
                                                                  : it.value();
        // The column name is put in before expandNames runs, so it is resolved like the fixed
        // names, while the value is bound as a parameter. Without a WHERE the change reaches every
        // row of the table.
        c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {Company} SET {%1} = ?").arg(it.key())), {v}).finish();
    }
    f.dm().CompanyLoc.refresh();
}

// ------------------------------------------------------------ the two books

void SalesBookTest::setUpBooks(const QVariantMap& customer)
{
    f_ = std::make_unique<CoreFixture>(backend_);
    // "Card", "Customer" and "Service" get no place in the accounts setup; the cash account, the
    // customer's row and the service lines refer to them by number.
    acc_ = addPostingAccounts(*f_, {"Counter", "Sales", "Advance", "Cost", "Inventory", "Vat", "Card", "Customer", "Service"});
    const qint64 cashAccount = f_->insertRow(QStringLiteral("Cash_Accounts"), {{QStringLiteral("accountname"), QStringLiteral("Card")},
                                                                               {QStringLiteral("accno"), acc_["Card"]}});
    const qint64 currency = f_->insertRow(QStringLiteral("CurrencyList"), {{QStringLiteral("CurrencyName"), QStringLiteral("EUR")},
                                                                           {QStringLiteral("CurrencyRate"), 4.0}});
    // The stored balance of 33 deliberately differs from cr less dr, 1000 - 400 = 600, so a result
    // shows which of the two it was taken from.
    QVariantMap row{{QStringLiteral("AccNo"), acc_["Customer"]},
                    {QStringLiteral("AccountName"), QStringLiteral("Customer One")},
                    {QStringLiteral("CurrencyID"), currency},
                    {QStringLiteral("CurrencyName"), QStringLiteral("EUR")},
                    {QStringLiteral("netbalance"), 33.0},
                    {QStringLiteral("cr"), 1000.0},
                    {QStringLiteral("dr"), 400.0}};
    // The caller's columns replace defaults of the same name: {"cr", 500.0} changes 1000 to 500
    // and leaves dr at 400. Keys are case-sensitive, so they must be spelled as above.
    row.insert(customer);
    customerId_ = f_->insertRow(QStringLiteral("AccountsList"), row);
    store1_ = f_->insertRow(QStringLiteral("Branch"), {{QStringLiteral("name"), QStringLiteral("Shop")}});
    // Comes last because the company row refers to the cash account and the store by the ids just
    // created.
    f_->setCompany({{QStringLiteral("SalesTaxt"), 5.0}, {QStringLiteral("roundofftype"), 0},
                    {QStringLiteral("lastsalesprice"), false}, {QStringLiteral("stores"), true},
                    {QStringLiteral("defualtsotre"), store1_}, {QStringLiteral("salesmanmsg"), false},
                    {QStringLiteral("SalesPriceUpdate"), false}, {QStringLiteral("Cashaccountid"), cashAccount}});
}

QVariant SalesBookTest::headerValue(qint64 invoice, const QString& column, bool taxFree)
{
    return value(QStringLiteral("SELECT {%1} FROM {%2} WHERE {Sales_Main_Id} = ?").arg(column, headerTable(taxFree)), {invoice});
}

// An invoice without lines gives 0, since MIN over no rows is NULL.
qint64 SalesBookTest::firstLine(qint64 invoice, bool taxFree)
{
    return value(QStringLiteral("SELECT MIN({Sales_id}) FROM {%1} WHERE {Sales_Main_Id} = ?").arg(lineTable(taxFree)), {invoice})
        .toLongLong();
}

qint64 SalesBookTest::enter(const Inv& inv, bool taxFree)
{
    Dataset& header = taxFree ? dm().Sales_MainNT : dm().Sales_Main;
    Dataset& lines = taxFree ? dm().Sales_DetailsNT : dm().Sales_Details;
    // NonTaxInv is 0 in both books; the dataset alone decides which book the invoice enters.
    QVariantMap h{{QStringLiteral("Cash"), inv.cash},
                  {QStringLiteral("OrdAmount"), inv.ordAmount},
                  {QStringLiteral("Demand_Id"), inv.demandId},
                  {QStringLiteral("otherdiscount"), inv.otherDiscount},
                  {QStringLiteral("Descripton"), QStringLiteral("Remark")},
                  {QStringLiteral("TrnNumber"), QStringLiteral("TRN-1")},
                  {QStringLiteral("NonTaxInv"), 0}};
    // For the cash customer these columns are not set at all, rather than set to empty values.
    if (inv.customer) {
        h.insert(QStringLiteral("Costumer_Id"), customerId_);
        h.insert(QStringLiteral("Costumer_Name"), QStringLiteral("Customer One"));
        h.insert(QStringLiteral("AccNo"), acc_.value(QStringLiteral("Customer")));
        h.insert(QStringLiteral("ShipmentAdddress"), QStringLiteral("Dock 4"));
    }
    const qint64 id = CoreFixture::store(header, h, QStringLiteral("Sales_Main_Id")).toLongLong();
    for (const Ln& l : inv.lines) {
        // store2_ is not set by setUpBooks, so store 2 gives id 0 with the name "Back room" until
        // a test assigns it. Store 0 gives id 0 but still the name "Shop".
        QVariantMap v{{QStringLiteral("Qty"), l.qty},
                      {QStringLiteral("Unit_Prince"), l.price},
                      {QStringLiteral("freeqty"), l.freeqty},
                      {QStringLiteral("sotreid"), l.store == 1 ? store1_ : l.store == 2 ? store2_ : 0},
                      {QStringLiteral("storename"), l.store == 2 ? QStringLiteral("Back room") : QStringLiteral("Shop")}};
        // An account line carries the ledger account's number as its barcode and brings its own
        // name and VAT. An item line passes only the barcode, so nothing here sets its VAT.
        if (l.barcode == Service) {
            v.insert(QStringLiteral("barcode"), QString::number(acc_.value(QStringLiteral("Service"))));
            v.insert(QStringLiteral("Sub_Catagory_Name"), QStringLiteral("Fitting"));
            v.insert(QStringLiteral("AccountType"), 1);
            v.insert(QStringLiteral("VAT"), 5.0);
        } else {
            v.insert(QStringLiteral("barcode"), l.barcode);
        }
        CoreFixture::store(lines, v, QStringLiteral("Sales_id"));
    }
    return id;
}

void SalesBookTest::serialInStock(const QString& number, const QString& barcode)
{
    f_->insertRow(QStringLiteral("StockSub"), {{QStringLiteral("barcode"), barcode}, {QStringLiteral("ProductId"), number}});
    f_->insertRow(QStringLiteral("BranchStockSub"), {{QStringLiteral("barcode"), barcode},
                                                     {QStringLiteral("productid"), number},
                                                     {QStringLiteral("BranchID"), store1_}});
}

// The two books keep their invoices in separate tables, where the same number can occur twice;
// TaxFree tells whose invoice SalesMainId means. The serial's stock rows are left as they are.
qint64 SalesBookTest::addSerial(qint64 invoice, qint64 line, const QString& number, bool taxFree)
{
    return f_->insertRow(QStringLiteral("StockSubSales"), {{QStringLiteral("barcode"), QStringLiteral("A1")},
                                                           {QStringLiteral("productid"), number},
                                                           {QStringLiteral("SalesMainId"), invoice},
                                                           {QStringLiteral("SalesDetailId"), line},
                                                           {QStringLiteral("TaxFree"), taxFree ? 1 : 0}});
}
