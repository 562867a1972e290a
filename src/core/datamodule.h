#pragma once

#include "connection.h"
#include "dataset.h"

#include <QObject>
#include <functional>

// Every dataset of the data module, by the name the screens and rules use.
#define SV_DATASETS(X) \
    X(Stock) \
    X(Main_Catagory) \
    X(Supliers) \
    X(Customers) \
    X(Orders_Main) \
    X(Orders_Details) \
    X(Units) \
    X(Sales_Main) \
    X(Sales_Details) \
    X(Purchase_Main) \
    X(Purchases) \
    X(Lastcodes) \
    X(Catagory_Flow) \
    X(Stock2) \
    X(CatagoryT) \
    X(Branch) \
    X(Transfer_Main) \
    X(Transfer_Details) \
    X(P_Main_Return) \
    X(P_Return_Detials) \
    X(S_Return_Main) \
    X(S_Return_Details) \
    X(Users) \
    X(Enventory_Main) \
    X(Enventory_Detaisl) \
    X(PO_Details) \
    X(Sales_Transection) \
    X(Purchase_Transection) \
    X(Cash_Tran) \
    X(Rawmeterials) \
    X(Pur_Main_Raw) \
    X(Pur_Details_raw) \
    X(Tran_tmp) \
    X(Sales_QTY) \
    X(Sales_details_TMP) \
    X(Msamary) \
    X(Salesmanefile) \
    X(SalesMantransation) \
    X(Expancess) \
    X(Expancess_Details) \
    X(Mantufacturer) \
    X(Cashaccounts) \
    X(Branch_Stock) \
    X(cashacounttransaction) \
    X(Areyafile) \
    X(Salesman_catagory) \
    X(CurrencyList) \
    X(Main_Account) \
    X(Sub_Accounts) \
    X(CheckTranDetails) \
    X(Purchases1) \
    X(Sales_Details1) \
    X(Transfer_Details1) \
    X(VAT_Expences) \
    X(Vat_Sales_Export) \
    X(VatSalExp_Main) \
    X(Vat_Exp_Main) \
    X(Transaction) \
    X(AccountsSetup) \
    X(Orders_details1) \
    X(SubAccounts1) \
    X(Trasection2) \
    X(Daily_Trasection_Main) \
    X(Daily_Transection) \
    X(Account_Type) \
    X(Main_Account1) \
    X(AccountsMainCatagory) \
    X(AccountsList) \
    X(Finencialyear) \
    X(AreaVat) \
    X(TransactionTMP) \
    X(Company) \
    X(CompanyLoc) \
    X(StockSub) \
    X(StockSubPurchase) \
    X(StockSubSales) \
    X(StockSubSalesNT) \
    X(StockSubInventory) \
    X(StockSubAll) \
    X(StockSubSReturn) \
    X(StockSubSalesAll) \
    X(StockSubPReturn) \
    X(StockSubSReturnAll) \
    X(StockSubPurchaseAll) \
    X(StockSubOrders) \
    X(CashReciveMain) \
    X(CashReciveDetails) \
    X(CashissuMain) \
    X(CashIssuDetails) \
    X(StockSubordesAll) \
    X(SubAccounts2) \
    X(SalesRawItems) \
    X(CostCenter) \
    X(User2) \
    X(S_Return_Details1) \
    X(BranchStockSub) \
    X(EnventoryDetails1) \
    X(WhatsApp) \
    X(PurchaseReturnDetails1) \
    X(PODetials1) \
    X(SerialIMEI) \
    X(PO_MAIN) \
    X(Purchase_MainNT) \
    X(PurchasesNT) \
    X(StockSubPurchaseNT) \
    X(Purchases1NT) \
    X(Sales_DetailsNT) \
    X(Sales_MainNT) \
    X(sales_detailsNT1)

// The program's one data module: the connections to the business database
// (VaredizovADO) and to the workstation database "Company.db" (CompanyADO),
// and every shared dataset with its table, order, filter switch, link,
// look-up and calculated fields. Created with every connection closed; the
// login connects it and opens the datasets in their order.
class DataModule : public QObject {
    Q_OBJECT
public:
    DataModule();
    ~DataModule() override;

    Connection VaredizovADO{QStringLiteral("VaredizovADO")};
    Connection CompanyADO{QStringLiteral("CompanyADO")};
    // The serial-number workbook "SerialIMEI.xls", read-only; its first
    // sheet is the table "Sheet1$" of the dataset `SerialIMEI`.
    Connection DBSerial{QStringLiteral("DBSerial")};

#define SV_DATASET_MEMBER(name) Dataset name{nullptr, QStringLiteral(#name)};
    SV_DATASETS(SV_DATASET_MEMBER)
#undef SV_DATASET_MEMBER

    // A dataset or a data source (the name grids are bound to) by name;
    // nullptr when there is none.
    Dataset* dataset(const QString& name);
    Dataset* dataSource(const QString& name);
    QStringList datasetNames() const;

    // Opens the shared datasets in the login's order, reporting the progress
    // positions 10 ... 90 as each group is open. Stops at the first error
    // (DbError), as the login does.
    void openAtLogin(const std::function<void(int)>& progress = {});
    void closeAll();
    // Closes the datasets of one connection (a re-login reconnects it).
    void closeDatasetsOf(const Connection& connection);

    // Removes sales lines that lost their invoice; run before posting.
    void SalesEmptyDel();

private:
    QHash<QString, Dataset*> byName_;
    QHash<QString, Dataset*> bySource_;
    void configure();
};

// The one instance, created on first use.
DataModule& sdata();
void destroyDataModule();
