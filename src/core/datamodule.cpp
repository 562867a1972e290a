/*
 * Builds and holds the program's datasets over two connections, the business database and the
 * workstation database. Three constant tables describe them: which table each dataset reads and
 * its master, which fields are looked up in another dataset, and which are calculated. The
 * constructor gives the connections their catalogs, registers the datasets by name and then
 * applies the tables in that order, since each stage relies on the one before. After that,
 * datasets are found by name without regard to case, opened in groups at login and closed in the
 * reverse of their table order. One shared module is made at the first call of sdata() and lives
 * until destroyDataModule().
 */
#include "datamodule.h"

#include "rules.h"
#include "schema.h"

namespace {

enum class Db { Business, Workstation };

// One row per dataset, applied by configure(). Several datasets may read the same table, each with
// its own order, filter and master: Sales_Details follows Sales_Main, while Sales_Details1 reads
// the same table with no master. An empty string, not a null pointer, means "none", because
// configure() looks at the first character.
struct DatasetSpec {
    // The name of the DataModule member, matched without regard to case, so two rows must not
    // differ by case alone.
    const char* name;
    // The table's name in the database, which often differs from the dataset's: Customers reads
    // Costumers.
    const char* table;
    // Company and CompanyLoc both read a table named Company, and only this letter tells the two
    // databases apart.
    char db;  // B business, W workstation
    // A second name under which dataSource() finds the dataset; with an empty one it can be found
    // only by `name`.
    const char* dataSource;
    // The columns to sort by, separated by semicolons when there are several, as in
    // "barcode;SRMainId".
    const char* order;
    bool filtered;
    // The name of another row in this table. It may stand further down, as CatagoryT does for
    // Stock2, because all datasets are registered before any is linked.
    const char* master;
    // The linking column in this dataset's own table; `masterField` is its partner in the master.
    // For Orders_Details, Demand_Main_ID is matched with Demand_id of Orders_Main.
    const char* detailField;
    const char* masterField;
};

// Which table each dataset reads, how it is ordered and linked.
const DatasetSpec datasetSpecs[] = {
    {"Stock", "Stock", 'B', "Stock_S", "Lineno", true, "", "", ""},
    {"Main_Catagory", "Main_Catagory", 'B', "Main_CatagoryS", "", true, "", "", ""},
    {"Supliers", "Supliers", 'B', "Supliers_S", "", false, "", "", ""},
    {"Customers", "Costumers", 'B', "CustomersS", "", false, "", "", ""},
    {"Orders_Main", "Demands_Main", 'B', "Orders_MainS", "", true, "", "", ""},
    {"Orders_Details", "Deman_Detail", 'B', "Orders_Details_S", "", false, "Orders_Main", "Demand_Main_ID", "Demand_id"},
    {"Units", "Units", 'B', "UnitsS", "", false, "", "", ""},
    {"Sales_Main", "Sales_Main", 'B', "Sales_MainS", "Sales_Main_Id", true, "", "", ""},
    {"Sales_Details", "Sales_Detial", 'B', "Sales_DetailsS", "", false, "Sales_Main", "Sales_Main_Id", "Sales_Main_Id"},
    {"Purchase_Main", "Purchase_Main", 'B', "Purchase_Main_S", "Purchase_Main_Id", true, "", "", ""},
    {"Purchases", "Purchase_Detial", 'B', "PurchaseD", "", true, "Purchase_Main", "Purchase_Main_Id", "Purchase_Main_Id"},
    {"Lastcodes", "Lastcodes", 'B', "LastcodesS", "", false, "", "", ""},
    {"Catagory_Flow", "Catagory_Flow", 'W', "Catagory_FlowS", "", false, "", "", ""},
    {"Stock2", "Stock", 'B', "StockS2", "", false, "CatagoryT", "Main_Catagory_id", "Main_Catagory_Id"},
    {"CatagoryT", "Main_Catagory", 'B', "CatagoryTS", "", true, "", "", ""},
    {"Branch", "Branch", 'B', "BranchS", "", false, "", "", ""},
    {"Transfer_Main", "Transfer_Main", 'B', "Transfer_MainS", "", false, "", "", ""},
    {"Transfer_Details", "Transfer_Details", 'B', "Transfer_DEtailsS", "", false, "Transfer_Main", "Transfer_Main_Id", "Transfer_Main_Id"},
    {"P_Main_Return", "Purchase_Main_Return", 'B', "P_Main_ReturnS", "Purchase_Main_Return_Id", true, "", "", ""},
    {"P_Return_Detials", "Purchase_Detial_Return", 'B', "P_Details_ReturnS", "", false, "P_Main_Return", "Purchase_Main_Return_ID", "Purchase_Main_Return_Id"},
    {"S_Return_Main", "Sales_Main_Return", 'B', "S_Return_MainS", "Sales_Main_Return_ID", true, "", "", ""},
    {"S_Return_Details", "Sales_Detial_Return", 'B', "S_Return_DetailsS", "", false, "S_Return_Main", "Sales_Main_Return_Id", "Sales_Main_Return_ID"},
    {"Users", "Users", 'B', "UsersS", "", false, "", "", ""},
    {"Enventory_Main", "Enventorymain", 'B', "Enventory_MainS", "", false, "", "", ""},
    {"Enventory_Detaisl", "Enventorydetails", 'B', "Enventory_Details", "", true, "Enventory_Main", "Enventorymain", "Enverntoryid"},
    {"PO_Details", "PurchaseOrderDetails", 'B', "PO_DetailsS", "", false, "PO_MAIN", "Purchase_Main_ID", "Purchase_Main_Id"},
    {"Sales_Transection", "Sales_Transection", 'B', "Sales_TransectionS", "", false, "", "", ""},
    {"Purchase_Transection", "Purchase_Transection", 'B', "Purchase_TransectionS", "", false, "", "", ""},
    {"Cash_Tran", "Cash_Transection", 'B', "Cash_TransectionS", "", false, "", "", ""},
    {"Rawmeterials", "Rawmeterials", 'B', "RawmeterialsS", "", false, "", "", ""},
    {"Pur_Main_Raw", "Pur_Main_Raw", 'B', "Pur_Main_RawS", "", false, "", "", ""},
    {"Pur_Details_raw", "Pur_Details_raw", 'B', "Pur_Details_rawS", "", false, "Pur_Main_Raw", "Pur_Main_Id", "ID"},
    {"Tran_tmp", "Transection_tmp", 'B', "", "", false, "", "", ""},
    {"Sales_QTY", "Sales_Detial Query", 'B', "", "", false, "", "", ""},
    {"Sales_details_TMP", "Sales_Detail_TMP", 'B', "", "", false, "", "", ""},
    {"Msamary", "msumary", 'B', "MsumaryS", "", false, "", "", ""},
    {"Salesmanefile", "Salesmane", 'B', "SalesmaneS", "", false, "", "", ""},
    {"SalesMantransation", "SalesMan_Transection", 'B', "SalesMantransationS", "", false, "", "", ""},
    {"Expancess", "Expancess", 'B', "ExpancessS", "", true, "", "", ""},
    {"Expancess_Details", "Expancess_details", 'B', "Expancess_detailsS", "", false, "", "", ""},
    {"Mantufacturer", "Menufacturer", 'B', "MantufacturerS", "", true, "", "", ""},
    {"Cashaccounts", "Cash_Accounts", 'B', "CashaccountsS", "", false, "", "", ""},
    {"Branch_Stock", "Branch_stock", 'B', "Branch_StockS", "", true, "", "", ""},
    {"cashacounttransaction", "cashacounttransaction", 'B', "cashacounttransactionS", "", false, "", "", ""},
    {"Areyafile", "Areafile", 'B', "AreyafileS", "", false, "", "", ""},
    {"Salesman_catagory", "Main_Catagory_Salesman", 'B', "Salesman_catagoryS", "", false, "Salesmanefile", "Salesmanid", "Salesmane_id"},
    {"CurrencyList", "CurrencyList", 'B', "CurrencyListS", "", false, "", "", ""},
    {"Main_Account", "MainAccount", 'B', "Main_Accounts_S", "", true, "Account_Type", "MainAccount", "Lineno"},
    {"Sub_Accounts", "Sub_Accounts", 'B', "Sub_AccountsS", "", true, "Main_Account", "mainaccountid", "Lineno"},
    {"CheckTranDetails", "CheckTranDetails", 'B', "CheckTranDetailsS", "", false, "", "", ""},
    {"Purchases1", "Purchase_Detial", 'B', "", "", true, "", "", ""},
    {"Sales_Details1", "Sales_Detial", 'B', "", "", true, "", "", ""},
    {"Transfer_Details1", "Transfer_Details", 'B', "", "", true, "", "", ""},
    {"VAT_Expences", "VAT_Expencess", 'B', "VAT_ExpencessS", "", false, "Vat_Exp_Main", "Vat_Exp_ManId", "RefID"},
    {"Vat_Sales_Export", "Vat_Sales_Eexpot", 'B', "VAT_Sales_ExportS", "", false, "VatSalExp_Main", "SessionMainID", "IdRef"},
    {"VatSalExp_Main", "Vat_Sales_Export_Main", 'B', "VatSalExp_MainS", "", false, "", "", ""},
    {"Vat_Exp_Main", "Vat_Expen_Main", 'B', "Vat_Exp_MainS", "", false, "", "", ""},
    {"Transaction", "Transection", 'B', "", "", true, "", "", ""},
    {"AccountsSetup", "AccountsSetup", 'B', "", "", false, "", "", ""},
    {"Orders_details1", "Deman_Detail", 'B', "", "", true, "", "", ""},
    {"SubAccounts1", "Sub_Accounts", 'B', "SubAccounts1S", "", true, "", "", ""},
    {"Trasection2", "Transection", 'B', "", "", true, "", "", ""},
    {"Daily_Trasection_Main", "Daily_Trasection_Main", 'B', "DailyTransactionMain", "lineno", false, "", "", ""},
    {"Daily_Transection", "Daily_Transection", 'B', "DailyTransaction", "", false, "Daily_Trasection_Main", "Trasection_Main_Id", "lineno"},
    {"Account_Type", "Account_Type", 'B', "Account_TypeS", "", true, "", "", ""},
    {"Main_Account1", "MainAccount", 'B', "Main_Account1S", "MainAccount", true, "", "", ""},
    {"AccountsMainCatagory", "AccountsMainCatagory", 'B', "", "", true, "", "", ""},
    {"AccountsList", "AccountsList", 'B', "AccountsListS", "Id", true, "", "", ""},
    {"Finencialyear", "Finnecialyear", 'B', "FinencialyearS", "branchid", true, "", "", ""},
    {"AreaVat", "AreaTax", 'B', "AreaVatS", "ID", false, "", "", ""},
    {"TransactionTMP", "TransactionTmp", 'W', "TransactionTmpS", "", false, "", "", ""},
    {"Company", "Company", 'B', "CompnayS", "", false, "", "", ""},
    {"CompanyLoc", "Company", 'W', "CompanyLocS", "", false, "", "", ""},
    {"StockSub", "StockSub", 'B', "StockSubS", "", false, "Stock", "barcode", "Barcode"},
    {"StockSubPurchase", "StockSubPurchase", 'B', "StockSubPurchaseS", "", false, "Purchases", "PurchaseDetailID", "Lineno"},
    {"StockSubSales", "StockSubSales", 'B', "StockSubSalesS", "", false, "Sales_Details", "SalesDetailId", "Sales_id"},
    {"StockSubSalesNT", "StockSubSales", 'B', "StockSubSalesNTS", "", false, "Sales_DetailsNT", "SalesDetailId", "Sales_id"},
    {"StockSubInventory", "StockSubInventory", 'B', "StockSubInventoryS", "", false, "Enventory_Detaisl", "InventoryDetailID", "lineno"},
    {"StockSubAll", "StockSub", 'B', "StockSubAlls", "", true, "", "", ""},
    {"StockSubSReturn", "StockSubSReturn", 'B', "StockSubSReturnS", "", false, "S_Return_Details", "SRDetailID", "Sales_Return_id"},
    {"StockSubSalesAll", "StockSubSales", 'B', "", "", true, "", "", ""},
    {"StockSubPReturn", "StockSubPReturn", 'B', "StockSubPReturnS", "", false, "P_Return_Detials", "PRDetailID", "Lineno"},
    {"StockSubSReturnAll", "StockSubSReturn", 'B', "", "barcode;SRMainId", true, "", "", ""},
    {"StockSubPurchaseAll", "StockSubPurchase", 'B', "StockSubPurchaseAllS", "", true, "", "", ""},
    {"StockSubOrders", "StockSubOrders", 'B', "StockSubOrdersS", "", false, "Orders_Details", "OrderDetailID", "Demand_Id"},
    {"CashReciveMain", "CashReciveMain", 'B', "CashReciveMainS", "lineno", true, "", "", ""},
    {"CashReciveDetails", "CashReciveDetails", 'B', "CashReciveDetailsS", "", false, "CashReciveMain", "Trasection_Main_Id", "lineno"},
    {"CashissuMain", "CashIssuMain", 'B', "CashIssuMainS", "lineno", true, "", "", ""},
    {"CashIssuDetails", "CashIsuuDetails", 'B', "CashIssuDetailsS", "", false, "CashissuMain", "Trasection_Main_Id", "lineno"},
    {"StockSubordesAll", "StockSubOrders", 'B', "", "", true, "", "", ""},
    {"SubAccounts2", "Sub_Accounts", 'B', "", "", false, "", "", ""},
    {"SalesRawItems", "SalesRawItems", 'B', "SalesRawItemsS", "", false, "Sales_Details", "SalesSubID", "Sales_id"},
    {"CostCenter", "CostCenter", 'B', "CostCenterS", "", false, "", "", ""},
    {"User2", "Users", 'B', "User2S", "", false, "", "", ""},
    {"S_Return_Details1", "Sales_Detial_Return", 'B', "", "Sales_Main_Return_Id", true, "", "", ""},
    {"BranchStockSub", "BranchStockSub", 'B', "BranchStockSubS", "", false, "", "", ""},
    {"EnventoryDetails1", "Enventorydetails", 'B', "", "Enventorymain", true, "", "", ""},
    {"WhatsApp", "WhatsAppSend", 'W', "WhasAppS", "", true, "", "", ""},
    {"PurchaseReturnDetails1", "Purchase_Detial_Return", 'B', "", "", false, "", "", ""},
    {"PODetials1", "PurchaseOrderDetails", 'B', "", "", false, "", "", ""},
    {"PO_MAIN", "PurchaseOrderMain", 'B', "PO_MAINS", "", false, "", "", ""},
    {"Purchase_MainNT", "Purchase_MainNT", 'B', "Purchase_MainNTS", "Purchase_Main_Id", true, "", "", ""},
    {"PurchasesNT", "Purchase_DetialNT", 'B', "PurchasesNTS", "", true, "Purchase_MainNT", "Purchase_Main_ID", "Purchase_Main_Id"},
    {"StockSubPurchaseNT", "StockSubPurchase", 'B', "StockSubPurchaseNTS", "", false, "PurchasesNT", "PurchaseDetailID", "Lineno"},
    {"Purchases1NT", "Purchase_DetialNT", 'B', "", "", true, "", "", ""},
    {"Sales_DetailsNT", "Sales_DetialNT", 'B', "Sales_DetailsNTS", "", false, "Sales_MainNT", "Sales_Main_Id", "Sales_Main_Id"},
    {"Sales_MainNT", "Sales_MainNT", 'B', "Sales_MainNTS", "Sales_Main_Id", true, "", "", ""},
    {"sales_detailsNT1", "Sales_DetialNT", 'B', "", "", true, "", "", ""},
};

// One looked-up field: the value of `keyField` in `dataset` is sought in `lookupKey` of
// `lookupDataset`, and `result` of the row found is shown as `field`. For a Stock row with Unit_Id
// 3, the field Units shows Name_Arb of the Units row whose Uni_Id is 3.
struct LookupSpec {
    const char* dataset;
    // The field's name in `dataset`. A row whose name is already a stored column of that table has
    // no effect, because configure() passes over it.
    const char* field;
    const char* keyField;
    const char* lookupDataset;
    const char* lookupKey;
    // May itself be a looked-up field: Unit of Orders_Details takes Units of Stock, which has a
    // row of its own in this table.
    const char* result;
};

// Look-up fields: text shown from another dataset, refreshed with the key.
const LookupSpec lookupSpecs[] = {
    {"Stock", "Units", "Unit_Id", "Units", "Uni_Id", "Name_Arb"},
    {"Stock", "catagoryname", "Main_Catagory_id", "Main_Catagory", "Main_Catagory_Id", "Name_Arabic"},
    {"Orders_Details", "Unit", "Sub_Catagory_id", "Stock", "Sub_Catagory_id", "Units"},
    {"Orders_Details", "StockQty", "Barcode", "Stock", "Barcode", "Qty"},
    {"Orders_Details", "StockNetQty", "Sub_Catagory_id", "Stock", "Sub_Catagory_id", "Qty_Net"},
    {"Sales_Details", "Brand", "Barcode", "Stock", "Barcode", "menufacturer_name"},
    {"Sales_Details", "Model", "Barcode", "Stock", "Barcode", "model"},
    {"Sales_Details", "Dimensions", "Barcode", "Stock", "Barcode", "Dimention"},
    {"Sales_Details", "Unit", "Sub_Catagory_id", "Stock", "Sub_Catagory_id", "Units"},
    {"Sales_Details", "QtyStock", "barcode", "Stock", "Barcode", "Qty"},
    {"Sales_Details", "UniteName", "units_id", "Units", "Uni_Id", "Name_Eng"},
    {"Stock2", "Units", "Unit_Id", "Units", "Uni_Id", "Name_Arb"},
    {"Transfer_Details", "Main_Catagory_Name", "Main_Catagory_id", "Main_Catagory", "Main_Catagory_Id", "Name_Arabic"},
    {"Transfer_Details", "FromStoreName", "storeIdFrom", "Branch", "Brachid", "name"},
    {"P_Return_Detials", "Unit", "Sub_Catagory_id", "Purchases", "Sub_Catagory_id", "Unit"},
    {"P_Return_Detials", "STORENAME2", "StoreId", "Branch", "Brachid", "name"},
    {"S_Return_Details", "Unit", "Sub_Catagory_id", "Sales_Details", "Sub_Catagory_id", "Unit"},
    {"Enventory_Detaisl", "units", "unit_id", "Units", "Uni_Id", "Name_Arb"},
    {"Enventory_Detaisl", "stockqty", "barcode", "Stock", "Barcode", "Qty"},
    {"Pur_Main_Raw", "Suplier_name", "Suplier_id", "Supliers", "Suplier_id", "Suplier_name"},
    {"Pur_Details_raw", "Item_name", "item_code", "Rawmeterials", "ID", "name1"},
    {"Pur_Details_raw", "Unit_name", "Unit_code", "Rawmeterials", "ID", "units"},
    {"Sales_QTY", "catagoryname", "Main_Catagory_id", "Main_Catagory", "Main_Catagory_Id", "Name_Arabic"},
    {"Branch_Stock", "storename", "branchid", "Branch", "Brachid", "name"},
    {"SubAccounts1", "MainAccName", "mainaccountid", "Main_Account", "Lineno", "Description"},
    {"Daily_Transection", "AccName", "Accounts_id", "SubAccounts1", "Lineno", "Descriptoin"},
    {"Daily_Transection", "SupCust1", "Accounts_id", "SubAccounts1", "Lineno", "SupCus"},
    {"Account_Type", "Accounttypename2", "Accounttype", "AccountsMainCatagory", "Lineno", "AccountName"},
    {"CashReciveDetails", "AccName", "Accounts_id", "SubAccounts1", "Lineno", "Descriptoin"},
    {"CashIssuDetails", "AccName", "Accounts_id", "SubAccounts1", "Lineno", "Descriptoin"},
    {"Sales_DetailsNT", "Brand", "Barcode", "Stock", "Barcode", "menufacturer_name"},
    {"Sales_DetailsNT", "Model", "Barcode", "Stock", "Barcode", "model"},
    {"Sales_DetailsNT", "Dimensions", "Barcode", "Stock", "Barcode", "Dimention"},
    {"Sales_DetailsNT", "Unit", "Sub_Catagory_id", "Stock", "Sub_Catagory_id", "Units"},
    {"Sales_DetailsNT", "QtyStock", "barcode", "Stock", "Barcode", "Qty"},
    {"Sales_DetailsNT", "UniteName", "units_id", "Units", "Uni_Id", "Name_Eng"},
};

// Declares a field and its type only; nothing here says how its value is found. A new row
// therefore needs a matching calculation among the rules, and its `dataset` must be a registered
// name, since configure() uses the result of the search unchecked.
struct CalcSpec {
    const char* dataset;
    const char* field;
    FieldType type;
};

// Calculated fields; the document rules compute them. The item's quantity
// on order (`QtyOrd`) is read by the item rules for many rows at once.
const CalcSpec calcSpecs[] = {
    {"AccountsList", "acctypename", FieldType::Text},
    {"Branch_Stock", "totalamount", FieldType::Float},
    {"Customers", "balance", FieldType::Float},
    {"Enventory_Detaisl", "ptotal", FieldType::Float},
    {"Enventory_Detaisl", "stotal", FieldType::Float},
    {"Orders_Details", "POQty", FieldType::Float},
    {"Orders_Details", "status", FieldType::Text},
    {"Orders_Details", "T_AmountWTax", FieldType::Float},
    {"Orders_Main", "Status", FieldType::Text},
    {"Purchase_MainNT", "netmaount2", FieldType::Float},
    {"Purchase_MainNT", "PaymentType", FieldType::Text},
    {"Purchase_Main", "netmaount2", FieldType::Float},
    {"Purchase_Main", "PaymentType", FieldType::Text},
    {"Purchases1NT", "WVAT", FieldType::Float},
    {"Purchases1", "WVAT", FieldType::Float},
    {"PurchasesNT", "WVAT", FieldType::Float},
    {"Purchases", "WVAT", FieldType::Float},
    {"Rawmeterials", "Net", FieldType::Float},
    {"S_Return_Details", "VAT_Amount", FieldType::Float},
    {"S_Return_Details", "Total_VAT_Amount", FieldType::Float},
    {"Sales_DetailsNT", "Unit_price2", FieldType::Float},
    {"Sales_DetailsNT", "Netamount2", FieldType::Float},
    {"Sales_DetailsNT", "Salestex2", FieldType::Float},
    {"Sales_DetailsNT", "SalesVat", FieldType::Float},
    {"Sales_DetailsNT", "PurVat", FieldType::Float},
    {"Sales_DetailsNT", "Description", FieldType::Text},
    {"Sales_DetailsNT", "TotalWeight", FieldType::Float},
    {"Sales_Details", "Unit_price2", FieldType::Float},
    {"Sales_Details", "Netamount2", FieldType::Float},
    {"Sales_Details", "Salestex2", FieldType::Float},
    {"Sales_Details", "SalesVat", FieldType::Float},
    {"Sales_Details", "PurVat", FieldType::Float},
    {"Sales_Details", "Description", FieldType::Text},
    {"Sales_Details", "TotalWeight", FieldType::Float},
    {"Sales_MainNT", "Totalbalance", FieldType::Float},
    {"Sales_MainNT", "Total_Amount2", FieldType::Float},
    {"Sales_MainNT", "Paid2", FieldType::Float},
    {"Sales_MainNT", "Discount2", FieldType::Float},
    {"Sales_MainNT", "Net_Amount2", FieldType::Float},
    {"Sales_MainNT", "Outstanding2", FieldType::Float},
    {"Sales_MainNT", "pbalance2", FieldType::Float},
    {"Sales_MainNT", "Salestax2", FieldType::Float},
    {"Sales_MainNT", "TotalBalacne2", FieldType::Float},
    {"Sales_MainNT", "TotalBill", FieldType::Float},
    {"Sales_MainNT", "InvoiceType", FieldType::Text},
    {"Sales_Main", "Totalbalance", FieldType::Float},
    {"Sales_Main", "Total_Amount2", FieldType::Float},
    {"Sales_Main", "Paid2", FieldType::Float},
    {"Sales_Main", "Discount2", FieldType::Float},
    {"Sales_Main", "Net_Amount2", FieldType::Float},
    {"Sales_Main", "Outstanding2", FieldType::Float},
    {"Sales_Main", "pbalance2", FieldType::Float},
    {"Sales_Main", "Salestax2", FieldType::Float},
    {"Sales_Main", "TotalBalacne2", FieldType::Float},
    {"Sales_Main", "TotalBill", FieldType::Float},
    {"Sales_Main", "InvoiceType", FieldType::Text},
    {"Sales_Main", "NetAmountAfterDiscount", FieldType::Float},
    {"Sales_QTY", "profit", FieldType::Float},
    {"Stock2", "TotalCost", FieldType::Float},
    {"Stock2", "Tqty", FieldType::Float},
    {"Stock", "Totalamountpur", FieldType::Float},
    {"Stock", "QtyNet", FieldType::Float},
    {"Stock", "totalcost", FieldType::Float},
    {"Stock", "Totalsale", FieldType::Float},
    {"Stock", "Days", FieldType::Integer},
    {"Stock", "TQty", FieldType::Float},
    {"Supliers", "balance", FieldType::Float},
    {"Tran_tmp", "bp", FieldType::Float},
};

// The one shared module, owned here. It is null until sdata() makes it and again after
// destroyDataModule().
DataModule* instance = nullptr;

// The names in the tables above are plain ASCII, so reading them as Latin-1 gives them unchanged.
QString str(const char* s)
{
    return QString::fromLatin1(s);
}

} // namespace

// The steps depend on each other: configure() finds datasets through byName_ and reads column
// types from the catalogs, so both must be filled before it runs. No connection has to be open
// yet.
DataModule::DataModule()
{
    VaredizovADO.catalog() = Schema::business();
    CompanyADO.catalog() = Schema::workstation();
// Turns each entry of the SV_DATASETS list into one insert, with the member's name in lower case
// as the key and its address as the value. The stored pointers lead into this object, so they are
// good only while it lives and stays where it is.
#define SV_DATASET_REGISTER(name) byName_.insert(QStringLiteral(#name).toLower(), &name);
    SV_DATASETS(SV_DATASET_REGISTER)
#undef SV_DATASET_REGISTER
    configure();
}

// The datasets are closed while both connections, which are members too, still exist. `instance`
// is cleared only afterwards, so a call of sdata() made during the closing gets this module and
// does not build another.
DataModule::~DataModule()
{
    closeAll();
    if (instance == this)
        instance = nullptr;
}

// Runs in three passes: connections, tables and links for every dataset, then the looked-up
// fields, then the calculated ones. The second pass asks each dataset for its connection and table
// name, so it cannot come before the first is complete.
void DataModule::configure()
{
    for (const DatasetSpec& s : datasetSpecs) {
        Dataset* ds = dataset(str(s.name));
        // Fails when a row names a dataset that SV_DATASETS does not list. A release build
        // normally leaves the check out, so a new row should be tried in a debug build first.
        Q_ASSERT(ds);
        // Any letter but 'W' selects the business connection.
        Connection* conn = s.db == 'W' ? &CompanyADO : &VaredizovADO;
        ds->setConnection(conn);
        ds->setTableName(str(s.table));
        ds->setOrder(str(s.order));
        ds->setFiltered(s.filtered);
        // The arguments go in as master, detail column, master column. Swapping the two column
        // names would still compile, and for pairs with equal names, such as Sales_Main_Id, it
        // would make no difference.
        if (*s.master)
            ds->setMaster(dataset(str(s.master)), str(s.detailField), str(s.masterField));
        // Datasets without a data source name are left out of bySource_, so an empty name never
        // becomes a key there.
        if (*s.dataSource)
            bySource_.insert(str(s.dataSource).toLower(), ds);
    }
    for (const LookupSpec& l : lookupSpecs) {
        Dataset* ds = dataset(str(l.dataset));
        // The question is put to the catalog, which describes the schema, and not to the database,
        // so the answer does not depend on an open connection.
        const TableDef* own = ds->connection()->catalog().table(ds->tableName());
        // Where a stored column carries the look-up's name, the stored column
        // is the field: postings and screens write it.
        if (own && own->column(str(l.field)))
            continue;
        Dataset* from = dataset(str(l.lookupDataset));
        const TableDef* source = from->connection()->catalog().table(from->tableName());
        const ColumnDef* result = source ? source->column(str(l.result)) : nullptr;
        // The type is copied from the stored column that supplies the value. When the source table
        // has no such column, as when the result is itself looked up or calculated, the field is
        // taken as text.
        ds->addLookupField(str(l.field), result ? result->type : FieldType::Text, str(l.keyField), from,
                           str(l.lookupKey), str(l.result));
    }
    // There is no test for a stored column of the same name here, unlike for the looked-up fields
    // above, so each name in calcSpecs is added as it stands.
    for (const CalcSpec& c : calcSpecs)
        dataset(str(c.dataset))->addCalculatedField(str(c.field), c.type);
    // Comes last, when connections, links and added fields are all in place for the rules to
    // attach to. The module is passed as an argument because sdata() cannot be used yet:
    // `instance` is set only after the constructor returns.
    DatasetRules::registerAll(*this);
}

// Case does not matter, so "SALES_MAIN" finds Sales_Main. An unknown name gives null, which
// callers have to expect when the name comes from outside the tables here.
Dataset* DataModule::dataset(const QString& name)
{
    return byName_.value(name.toLower(), nullptr);
}

// Searches the second set of names: "CustomersS" gives the same dataset as dataset("Customers").
// Null when no dataset has that source name.
Dataset* DataModule::dataSource(const QString& name)
{
    return bySource_.value(name.toLower(), nullptr);
}

// Gives the names in the order of datasetSpecs. closeAll() and closeDatasetsOf() walk this list
// backwards, so moving a row in that table also changes when its dataset is closed.
QStringList DataModule::datasetNames() const
{
    QStringList out;
    for (const DatasetSpec& s : datasetSpecs)
        out << str(s.name);
    return out;
}

// Opens the datasets used from login on, in groups, and reports a rising percentage after most
// groups. Both databases are needed, since Catagory_Flow lives in the workstation one. Not
// everything is opened: PO_MAIN and Sales_MainNT, for example, are not touched. Nothing is caught
// here, so if an open throws, the datasets opened before it stay open and the caller has to deal
// with them.
void DataModule::openAtLogin(const std::function<void(int)>& progress)
{
    auto report = [&](int p) {
        // An empty std::function throws when called, so a caller that wants no progress may pass
        // one only because of this test.
        if (progress)
            progress(p);
    };
    auto open = [](std::initializer_list<Dataset*> list) {
        for (Dataset* d : list)
            d->open();
    };
    auto close = [](std::initializer_list<Dataset*> list) {
        for (Dataset* d : list)
            d->close();
    };

    // The company row decides whether the item file opens now.
    Company.open();
    // When NTSystem is set, Stock is not opened by this method at all. StockSub, whose master is
    // Stock, is opened in either case.
    if (!Company.field(QStringLiteral("NTSystem")).asBool())
        Stock.open();
    open({&StockSub});
    report(10);
    open({&Stock2});
    report(15);
    // Purchase_Main stands before Purchases so that the master is already open when the detail
    // linked to it by Purchase_Main_Id opens; the sales and order pairs below follow the same
    // order.
    open({&Purchase_Main, &Purchases});
    report(20);
    open({&Sales_Main, &Sales_Details});
    report(25);
    open({&Orders_Main, &Orders_Details, &Units});
    report(30);
    open({&Main_Catagory, &Customers, &Supliers});
    report(35);
    open({&Lastcodes, &CatagoryT, &Branch});
    report(40);
    open({&P_Main_Return, &P_Return_Detials, &S_Return_Main});
    report(45);
    open({&S_Return_Details, &Catagory_Flow, &Company, &Sales_Transection, &Purchase_Transection});
    report(50);
    open({&Branch_Stock, &Cash_Tran, &Users, &Cashaccounts, &CheckTranDetails, &Salesmanefile, &CurrencyList});
    report(60);
    // The financial years are opened below, once.
    open({&SalesMantransation, &Expancess, &Expancess_Details, &Areyafile, &AreaVat, &Mantufacturer});
    report(70);
    open({&User2});
    report(75);
    open({&BranchStockSub});
    // Read again so that the last year in its order is the current one.
    Finencialyear.close();
    // Has to follow the close above, so that the rows are fetched anew and the position is set at
    // the end of the fresh list.
    Finencialyear.openAtEnd();
    // These are closed first and opened again in the two groups below, so that the account data is
    // read afresh even if some of them were already open.
    close({&Main_Account, &Sub_Accounts, &AccountsSetup, &Account_Type, &Main_Account1, &AccountsList,
           &Daily_Trasection_Main, &Daily_Transection, &Transaction, &SubAccounts1});
    report(80);
    open({&Main_Account, &Sub_Accounts, &AccountsSetup, &Account_Type, &Main_Account1, &AccountsList});
    report(90);
    // No report follows this group: the last value the caller receives is 90, so it must take the
    // method's return, not a 100, as the sign that loading is complete.
    open({&Daily_Trasection_Main, &Daily_Transection, &Transaction, &SubAccounts1, &CostCenter});
}

void DataModule::closeAll()
{
    // Details first, so that no detail reacts to its master closing.
    const QStringList names = datasetNames();
    // crbegin() to crend() runs from the last row of datasetSpecs to the first. StockSubSales, for
    // example, is closed before Sales_Details, and Sales_Details before Sales_Main.
    for (auto it = names.crbegin(); it != names.crend(); ++it)
        dataset(*it)->close();
}

// Closes only what runs on one connection, so that the datasets of the other one can stay open,
// for instance while CompanyADO stays in use and the business connection is changed.
void DataModule::closeDatasetsOf(const Connection& connection)
{
    const QStringList names = datasetNames();
    for (auto it = names.crbegin(); it != names.crend(); ++it) {
        Dataset* d = dataset(*it);
        // Compares addresses, not settings: pass VaredizovADO or CompanyADO itself, because
        // another Connection object with equal parameters matches no dataset.
        if (d->connection() == &connection)
            d->close();
    }
}

// Removes sales lines that belong to no sale, from the whole table and not just from the rows a
// screen shows. Only a NULL key counts: a line with Sales_Main_Id 0 stays. The statement goes
// straight to the database, so this method does not refresh Sales_Details, and a DbError passes to
// the caller.
void DataModule::SalesEmptyDel()
{
    VaredizovADO.execWrite(QStringLiteral("DELETE FROM %1 WHERE %2 IS NULL")
                               .arg(VaredizovADO.quote(QStringLiteral("Sales_Detial")),
                                    VaredizovADO.quote(QStringLiteral("Sales_Main_Id"))))
        .finish();
}

// The module is made on first use. `instance` is assigned only once the constructor has finished,
// so code that runs inside the constructor must not call this: it would find null and start
// building a second module. There is no lock either, so the first call should be made before other
// threads need the module.
DataModule& sdata()
{
    if (!instance)
        instance = new DataModule();
    return *instance;
}

// References obtained from sdata() and pointers to its datasets are dead after this. Calling it
// with no module made is harmless, as deleting null does nothing, and a later sdata() builds a
// new, closed module.
void destroyDataModule()
{
    delete instance;
    instance = nullptr;
}
