/*
 * Holds the main window's controls as fixed tables and answers from them whether a control's
 * command can run. The menu is assembled by a chained builder, the other tables are literal lists,
 * and each is built at its first use and then shared. Toolbar rows refer to menu entries by name,
 * key rows to buttons or entries. The command registry is the one table that changes: a
 * registration turns a disabled entry or button usable, so answers taken earlier go stale. The
 * last functions close the business connection in a fixed order before a new login or the
 * program's end.
 */
#include "mainmenu.h"

#include "connections.h"

#include "datamodule.h"

#include <QHash>
#include <Qt>

namespace MainMenu {

namespace {

// Collects the menu as a flat list in which each entry names its parent. Every call appends one
// entry and returns the builder, so calls chain; after menu("Setup1", ...) the items that follow
// get the parent "Setup1" until another menu() or barItem() changes it.
struct MenuBuilder {
    QList<Entry> entries;
    QString current;  // the submenu entries are added to

    MenuBuilder& menu(const char* name, const char* caption, const char* parent = "", bool hidden = false)
    {
        // The three flags are matched by position to submenu, hiddenAtStart and available. All are
        // bool, so reordering the fields of Entry would change their meaning here and below
        // without a compile error.
        entries.append({QString::fromLatin1(name), QString::fromLatin1(caption), QString::fromLatin1(parent), true,
                        hidden, true});
        current = QString::fromLatin1(name);
        return *this;
    }
    // A command whose screen is not built yet: shown, but disabled.
    MenuBuilder& item(const char* name, const char* caption, bool hidden = false)
    {
        entries.append({QString::fromLatin1(name), QString::fromLatin1(caption), current, false, hidden, false});
        return *this;
    }
    // A command that runs in this build.
    MenuBuilder& ready(const char* name, const char* caption)
    {
        entries.append({QString::fromLatin1(name), QString::fromLatin1(caption), current, false, false, true});
        return *this;
    }
    // A command entry placed directly on the menu bar.
    MenuBuilder& barItem(const char* name, const char* caption)
    {
        // An empty parent stands for the menu bar. It stays empty afterwards, so a plain item()
        // after this one would land on the bar too.
        current.clear();
        return item(name, caption);
    }
};

QList<Entry> buildFullMenu()
{
    MenuBuilder b;
    b.menu("Setup1", "File")
        .item("SalesMan1", "Salesman File")
        .item("AreyaFile1", "Area File")
        .item("ManufactureFile1", "Manufacture File")
        .item("CurrencyFile1", "Currency File")
        .item("Users1", "Users")
        .item("BrancheFile1", "Stores File")
        .ready("login1", "Login")
        .item("backup", "Backup")
        .ready("setup11", "Setup")
        .item("Passwrod1", "Password")
        .ready("Eexit1", "Exit Application");
    b.menu("Accounts1", "Accounts")
        .item("transactionalAccounts1", "Supliers and Customers  Accounts")
        .item("ChartofAccount1", "Chart of Accounts")
        .item("JVEntry1", "Journal Voucher")
        .item("StatementofAccounts1", "Statement of Accounts")
        .item("FullStatment1", "Full Statment")
        .item("ExpancessEntry1", "Expenses Accounts")
        .item("VATPaymentsExpencess1", "VAT Payments(Expencess)")
        .item("CostCenter1", "Cost Center")
        .item("UpdateProfit1", "Update Profit")
        .item("CustSupTotal", "Customer/Suppliers Total")
        .item("UpdateSupCustTotal1", "Update Sup/Cust Total")
        .item("LedgherTotal1", "Ledger Total")
        .item("FinencialYear1", "Financial Year")
        .item("ImportAcclist1", "Import Accounts List")
        .item("UpdateSalesInvoicesBalances1", "Update Sales Invoices Balances");
    b.menu("N4", "Stock")
        .item("Search1", "Stock Enquiry")
        .item("Catagory1", "Categories")
        .item("Items1", "Stock")
        .item("envemtory1", "Opening Stock/Adjustment")
        .item("TransferItems1", "Transfer Items")
        .item("itemflow", "Item Flow")
        .item("BarcodeLables1", "Barcode Lables")
        .item("ImportItems1", "Import Items")
        .item("UpdateStockandStoresw1", "Update Stock and Stores")
        .item("SerailIMESearch1", "Serail/IME Search")
        .item("PriceChanging1", "Price Changing")
        .item("InventoryTotal1", "Inventory Total")
        .item("ItemTransferFlow1", "Item Transfer Flow")
        .item("StockProgress1", "Item Profit Progress", true);
    b.menu("Purchase2", "Purchase")
        .item("Purchase", "Purchase Invoice")
        .item("PurchaseOrders1", "Purchase Orders")
        .item("PurchaseReturn1", "Purchase Return");
    b.menu("Sales2", "Sales")
        .item("SalesOrders1", "Quotations")
        .item("sale1", "Sales Invoice")
        .ready("POS1", "POS")  // its command is empty by design
        .item("SalesInvoicesReport1", "Sales Invoice Search")
        .item("SalesReturn1", "Sales Return")
        .item("FastSalesItems1", "Fast Sales Items")
        .item("ClosingPOSInvoices1", "Closing POS Invoices")
        .item("POSCashReport1", "POS Cash Report");
    b.menu("MenuNT", "Non Tax")
        .item("PurchaseNT1", "Purchase NT")
        .item("SalesNt1", "Sales NT")
        .item("SalesSammury1", "Sales Sammury");
    b.menu("Cash2", "Cash")
        .item("CashFile1", "Cash Accounts")
        .item("CashRecive1", "Receipt Voucher")
        .item("CashPaid1", "Payment Voucher")
        .item("ReceiptVoucherList1", "Receipt Voucher List")
        .item("PaymentVoucherList1", "Payment Voucher List")
        .item("ChecksTransaction1", "PDC")
        .item("ChecksWithDraw1", "Checks to be WithDraw")
        .item("UsertoUserTransfer1", "User to User Transfer")
        .item("cash1", "Cash Deposi to Bank", true);
    b.menu("Reports1", "Reports");
    b.menu("Stock1", "Stock", "Reports1")
        .item("StockListAgeWize1", "Stock List")
        .item("StoresReport1", "Stores Report")
        .item("ExpiryReport1", "Expiry Report")
        .item("StockFlowDatewize1", "Stock Flow Date wize")
        .item("StockLesQty1", "Stock LesQty")
        .item("StockAging1", "Stock Aging")
        .item("StockSerialIMEI1", "Stock Serial/IMEI");
    b.menu("Purchasereports", "Purchase", "Reports1")
        .item("rep_purchase", "Purchase")
        .item("rep_pur_ret", "Return")
        .item("InvoiceReport1", "Invoice Report");
    b.menu("Salesreports", "Sales", "Reports1")
        .item("salerep1", "Sales")
        .item("Sales3", "Return")
        .item("N11", "Invoice Report")
        .item("GeneralAccounts1", "General Accounts")
        .item("MonthlySummary1", "Sales-Ghraph");
    // Only the submenu itself carries the hidden flag; its four items are added with hiddenAtStart
    // false.
    b.menu("transrep", "Transaction", "Reports1", true)
        .item("SupTran", "Suppliers Total")
        .item("CustStatment", "Customers- Total")
        .item("CashAccount1", "Cash Account")
        .item("Cash3", "Cash");
    // The submenus above have moved the parent on to "transrep". Setting it back by hand puts the
    // following commands directly into Reports1, after its submenus; a second menu() call would
    // append another entry named Reports1 instead.
    b.current = QStringLiteral("Reports1");
    b.item("CostCenterReport1", "Cost Center Report")
        .item("TransferReports1", "Transfer Reports")
        .item("CashAccountsSummary1", "Cash Accounts Summary")
        .item("VATReport1", "VAT Report")
        .item("VATSalesExport1", "VAT Sales Export")
        .item("VatAreas1", "Vat Areas")
        .item("ProfitLoss1", "Summary")
        .item("FinencialRep", "Financial Reports");
    b.menu("WhatsApp1", "WhatsApp").ready("SendWhatsApp1", "Send WhatsApp");
    b.barItem("About1", "About");
    return b.entries;
}

} // namespace

// The list is built at the first call and never changed afterwards, so references and pointers
// into it hold until the program exits. Commands registered later are not written into it, which
// is why availability has to be asked through entryAvailable().
const QList<Entry>& fullMenu()
{
    static const QList<Entry> entries = buildFullMenu();
    return entries;
}

// The match is exact and case-sensitive: "backup" finds its entry, "Backup" gives a null pointer.
const Entry* entry(const QString& name)
{
    for (const Entry& e : fullMenu())
        if (e.name == name)
            return &e;
    return nullptr;
}

const QList<ToolButton>& toolbar()
{
    // OwnCommand rows leave the entry name empty, because available() looks them up under the
    // button's own name. The final flag is given only for SpeedButton11; the other rows keep
    // atRightEdge false.
    static const QList<ToolButton> buttons{
        {QStringLiteral("BTNStocSearch"), QStringLiteral("Stock Enquiry"), Press::ClicksEntry, QStringLiteral("Search1")},
        {QStringLiteral("BTNPurchase"), QStringLiteral("Purchase"), Press::ClicksEntry, QStringLiteral("Purchase")},
        {QStringLiteral("BtnSalesOrder"), QStringLiteral("Customer Orders"), Press::ClicksEntry,
         QStringLiteral("SalesOrders1")},
        {QStringLiteral("BTNSales"), QStringLiteral("Sales "), Press::ClicksEntry, QStringLiteral("sale1")},
        {QStringLiteral("BtnPV"), QStringLiteral("Payment Voucher"), Press::RunsEntryCommand, QStringLiteral("CashPaid1")},
        {QStringLiteral("BtnRV"), QStringLiteral("Receipt Voucher"), Press::RunsEntryCommand,
         QStringLiteral("CashRecive1")},
        {QStringLiteral("BTNSOA"), QStringLiteral("Statement of Account"), Press::RunsEntryCommand,
         QStringLiteral("StatementofAccounts1")},
        {QStringLiteral("BTNStock"), QStringLiteral("Stock"), Press::ClicksEntry, QStringLiteral("Items1")},
        {QStringLiteral("BTNSalesRep"), QStringLiteral("Sales Summary"), Press::OwnCommand, QString()},
        {QStringLiteral("BtnDayBook"), QStringLiteral("Day Book"), Press::OwnCommand, QString()},
        {QStringLiteral("SpeedButton8"), QStringLiteral("PD Cheques"), Press::ClicksEntry,
         QStringLiteral("ChecksTransaction1")},
        {QStringLiteral("SpeedButton11"), QStringLiteral("Exit"), Press::ClicksEntry, QStringLiteral("Eexit1"), true},
    };
    return buttons;
}

const ToolButton* toolButton(const QString& name)
{
    for (const ToolButton& b : toolbar())
        if (b.name == name)
            return &b;
    return nullptr;
}

namespace {

// As a local static the map comes into being at first use, so a registration works however early
// in start-up it is made.
QHash<QString, std::function<void()>>& commands()
{
    static QHash<QString, std::function<void()>> registered;
    return registered;
}

} // namespace

void registerCommand(const QString& entry, std::function<void()> command)
{
    // Registering a name again replaces its earlier command. The name is not compared with the
    // menu or the toolbar, so a misspelt one is stored without notice and enables nothing.
    commands().insert(entry, std::move(command));
}

// The pointer leads into the hash, and a later registration can move or replace what it points to,
// so use it at once instead of keeping it. A non-null result says only that the name is
// registered, not that the stored function has a target.
const std::function<void()>* registeredCommand(const QString& entry)
{
    // constFind leaves the map as it is; the subscript operator would add an empty command for an
    // unknown name, and that name would count as registered from then on.
    const auto it = commands().constFind(entry);
    return it == commands().constEnd() ? nullptr : &it.value();
}

bool entryAvailable(const Entry& e)
{
    // Search1, for example, is built with available false, so it becomes available only once a
    // command is registered under "Search1".
    return e.submenu || e.available || registeredCommand(e.name);
}

bool available(const ToolButton& button)
{
    if (button.press == Press::OwnCommand)
        return registeredCommand(button.name) != nullptr;
    // Both other kinds of button depend on their menu entry: BtnPV is available exactly when
    // CashPaid1 is. A button whose entry name is not in the menu counts as unavailable.
    const Entry* e = entry(button.entry);
    return e && entryAvailable(*e);
}

bool usable(const QString& control)
{
    // Menu entries are tried first, so a name found in both tables would be decided by the menu.
    // "BTNStocSearch" is no entry, goes on to the toolbar and is finally decided by its entry
    // Search1.
    if (const Entry* e = entry(control))
        return entryAvailable(*e);
    if (const ToolButton* b = toolButton(control))
        return available(*b);
    // The hidden buttons end up here, since none of their names is in the menu or the toolbar.
    return true;
}

const QList<HiddenButton>& hiddenButtons()
{
    static const QList<HiddenButton> buttons{
        {QStringLiteral("AccUpdate"), QStringLiteral("AccUpdate")},
        {QStringLiteral("Button6"), QStringLiteral("Cash Accounts Total")},
        {QStringLiteral("BtnStockStoresUpdate"), QStringLiteral("STOCK AND STORE UPDATES")},
        {QStringLiteral("Button8"), QStringLiteral("Update Transfer")},
        {QStringLiteral("BtnUpdateSalesBalances"), QStringLiteral("Update sales invoices balances")},
        {QStringLiteral("Button1"), QStringLiteral("Normal Printer")},
        {QStringLiteral("Button2"), QStringLiteral("POS Printer")},
        {QStringLiteral("Button3"), QStringLiteral("Barcode")},
        {QStringLiteral("BtnStockValue"), QStringLiteral("Stock Value")},
    };
    return buttons;
}

const QList<FunctionKey>& functionKeys()
{
    // F11 names a menu entry, the other keys name toolbar buttons. F4 and F12 have no row, so
    // FunctionKeys::target gives an empty string for them; it also stops at the first match, so a
    // second row for the same key would have no effect.
    static const QList<FunctionKey> keys{
        {Qt::Key_F1, QStringLiteral("BTNStocSearch")},
        {Qt::Key_F2, QStringLiteral("BtnSalesOrder")},
        {Qt::Key_F3, QStringLiteral("BTNSales")},
        {Qt::Key_F5, QStringLiteral("BTNPurchase")},
        {Qt::Key_F6, QStringLiteral("BtnPV")},
        {Qt::Key_F7, QStringLiteral("BtnRV")},
        {Qt::Key_F8, QStringLiteral("BTNSOA")},
        {Qt::Key_F9, QStringLiteral("BTNSalesRep")},
        {Qt::Key_F10, QStringLiteral("BtnDayBook")},
        {Qt::Key_F11, QStringLiteral("SerailIMESearch1")},
    };
    return keys;
}

void disconnectBusiness(DataModule& dm)
{
    // The datasets are closed before the connection they read through, so none is left open on a
    // closed one.
    dm.closeDatasetsOf(dm.VaredizovADO);
    dm.VaredizovADO.close();
}

void prepareRelogin(DataModule& dm)
{
    // Reading `Users` again is left to the dialog: closing the connection
    // would close it anyway. What must not survive is a filter on it.
    dm.Users.close();
    // Nothing here opens the list again; Login::open does so after it has connected the business
    // database.
    dm.Users.setFilter(QString());
    disconnectBusiness(dm);
}

void exitApplication(DataModule& dm, const std::function<void()>& terminate)
{
    disconnectBusiness(dm);
    // The function is called without a check, so it must have a target: an empty one throws
    // std::bad_function_call, with the connection already closed.
    terminate();
}

void closeRoutine(DataModule& dm, const std::function<void()>& backup, const std::function<void()>& terminate)
{
    Connections::closeSerialWorkbook(dm);
    Dataset& workstation = dm.CompanyLoc;
    // The switch is read only from an open dataset that has a row. When the window closes before
    // the workstation file was opened, the backup is skipped and the rest still runs.
    if (workstation.isActive() && !workstation.isEmpty()
        && workstation.field(QStringLiteral("Backupdatabase")).asBool())
        backup();
    disconnectBusiness(dm);
    terminate();
}

} // namespace MainMenu
