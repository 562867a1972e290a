/*
 * Holds the tables that tie user rights to controls, reads a user's rights from the Bool columns
 * of the Users table, and reports when they change. The logged-in user's set sits in lastLogin:
 * setLoginRights stores it, and Watch compares a fresh read with it after a change to Users,
 * replaces it and calls back. Both ways of reading rights key the set by column name, so the
 * results can be compared.
 */
#include "rights.h"

#include "connection.h"
#include "dataset.h"
#include "users.h"

namespace Rights {

namespace {

using E = Effect;

// The user's rights in the order they are applied.
const MainWindowControl mainTable[] = {
    {"Sales", "sale1", E::Show},
    {"Sales", "BTNSales", E::Show},
    {"Sales_Return", "SalesReturn1", E::Show},
    {"pos", "POS1", E::Show},
    {"Orders", "SalesOrders1", E::Enable},
    {"Orders", "BtnSalesOrder", E::Show},
    {"Purchase", "Purchase", E::Show},
    {"Purchase", "BTNPurchase", E::Show},
    {"Purchase_Return", "PurchaseReturn1", E::Show},
    // The "Purchase Reports" check box of the users screen governs the
    // purchase reports entry; the purchase right has its own entries.
    {"Reports_Purchase", "Purchasereports", E::Show},
    {"Reports_Sales", "Salesreports", E::Show},
    {"Reports_Sales", "BTNSalesRep", E::Show},
    {"transaction", "transrep", E::Show},
    {"summary", "ProfitLoss1", E::Show},
    {"UsersAdmin", "Users1", E::Show},
    {"cash", "cash1", E::Show},
    {"cash", "BtnRV", E::Show},
    {"cash", "CashRecive1", E::Show},
    {"cash", "ReceiptVoucherList1", E::Show},
    {"backup", "backup", E::Show},
    {"setup", "setup11", E::Show},
    {"salesmane", "SalesMan1", E::ShowAndEnable},
    {"areafile", "AreyaFile1", E::Show},
    {"menufacturefile", "ManufactureFile1", E::Show},
    {"currencyfile", "CurrencyFile1", E::Show},
    {"storefile", "BrancheFile1", E::Enable},
    {"catagory", "Catagory1", E::Show},
    {"stock", "Items1", E::Show},
    {"stock", "BTNStock", E::Show},
    {"stock", "Stock1", E::Show},
    {"Enventory", "envemtory1", E::Show},
    {"Enventory", "InventoryTotal1", E::Show},
    {"Enventory", "ImportItems1", E::Show},
    {"stockprogress", "StockProgress1", E::Show},
    {"barcodelabels", "BarcodeLables1", E::Show},
    {"stocksearch", "BTNStocSearch", E::Show},
    {"stocksearch", "Search1", E::Show},
    {"cashpaid", "BtnPV", E::Show},
    {"cashpaid", "CashPaid1", E::Show},
    {"cashpaid", "PaymentVoucherList1", E::Show},
    {"jventry", "JVEntry1", E::Show},
    {"chaccounts", "ChartofAccount1", E::Show},
    {"fyear", "FinencialYear1", E::Show},
    {"updateprofit", "UpdateProfit1", E::Show},
    {"tranacc", "transactionalAccounts1", E::Show},
    {"soa", "StatementofAccounts1", E::Show},
    {"soa", "BTNSOA", E::Show},
    {"expentry", "ExpancessEntry1", E::Show},
    {"ledgertotal", "LedgherTotal1", E::Show},
    {"qtyupdate", "UpdateStockandStoresw1", E::Show},
    {"daybook", "BtnDayBook", E::Show},
    {"cashadjust", "CashFile1", E::Show},
    {"finencialrep", "FinencialRep", E::Show},
    {"Transferitems", "TransferItems1", E::Show},
    {"Transferitems", "TransferReports1", E::Show},
    {"Transferitems", "ItemTransferFlow1", E::Show},
    {"importacc", "ImportAcclist1", E::Show},
    {"CustSupTotal", "CustSupTotal", E::Show},
    {"PDC", "ChecksTransaction1", E::Show},
    {"priceupdate", "PriceChanging1", E::Show},
    {"vatrep", "VATReport1", E::Show},
    {"fastsales", "FastSalesItems1", E::Show},
    {"posclosing", "ClosingPOSInvoices1", E::Show},
};

// Controls of other screens that the rights show or hide.
const ScreenControl screenRows[] = {
    {"sedit", "TSales", "Button5", -1},
    {"pedit", "TPurchasing", "BitBtn11", -1},
    {"cash", "TOrders", "BTNPayment", -1},
    {"pprice", "TItems", "DBEdit5", -1},
    {"pprice", "TFrmSub", "DBGrid6", 2},
    {"jvedit", "TJvEntry", "Button7", -1},
};

// This list and mainTable are kept separately and differ: soa and jventry govern main window
// entries but do not appear here, so adding a right to one does not add it to the other.
const char* const adminRightNames[] = {
    "setup", "UsersAdmin", "Orders", "Sales", "Sales_Return", "Send_Items", "Invoice", "Purchase",
    "Purchase_Return", "Recive_Item", "Invoice_Recive", "Enventory", "Reports_Sales", "Reports_Sales_Invoice",
    "Reports_Purchase", "supliers", "costumers", "catagory", "cash", "backup", "stockprogress", "expireitems",
    "deletedata", "barcodelabels", "pos", "transaction", "stock", "salesmane", "catagoryflow", "profit", "sedit",
    "pedit", "cashtransfer", "cashpaid", "custedit", "supedit", "cashadjust", "pprice", "cashother", "tranedit",
    "SalesPricesChanging",
};

// One set for the whole process, held without a lock and replaced by setLoginRights and by the
// Watch callback.
UserRights lastLogin;

} // namespace

std::span<const MainWindowControl> mainWindowTable()
{
    // The span points at a static array, so callers may keep it for as long as the program runs.
    return mainTable;
}

std::span<const ScreenControl> screenTable()
{
    return screenRows;
}

QStringList adminRights()
{
    QStringList out;
    for (const char* r : adminRightNames)
        out << QString::fromLatin1(r);
    return out;
}

// Takes the row the dataset stands on, so the caller has to position it on the wanted user first.
// Fields of a kind other than Data are left out even when they are Bool.
UserRights fromCurrentRow(Dataset& users)
{
    UserRights out;
    for (const auto& f : users.fields())
        if (f->kind() == FieldKind::Data && f->type() == FieldType::Bool)
            out.insert(f->name(), f->asBool());
    return out;
}

// A right that is not in the set counts as not granted, so a misspelt name refuses instead of
// allowing.
bool has(const UserRights& rights, const char* right)
{
    return rights.value(QString::fromLatin1(right), false);
}

void setLoginRights(const UserRights& rights)
{
    lastLogin = rights;
}

// Returns a reference to the shared set, so what the caller sees changes when the rights are
// replaced; copy it to keep a snapshot.
const UserRights& loginRights()
{
    return lastLogin;
}

// Asks the database directly instead of going through a dataset, so no dataset's current row is
// moved or needed. A user without a row gives an empty set.
UserRights read(Connection& c, qint64 userId)
{
    const TableDef& users = c.table(QStringLiteral("Users"));
    QStringList columns;
    QList<const ColumnDef*> rights;
    for (const ColumnDef& col : users.columns)
        if (col.type == FieldType::Bool) {
            // The two lists grow together, so value i of the row read below belongs to rights[i].
            columns << c.quote(col.name);
            rights << &col;
        }
    UserRights out;
    c.readRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                   .arg(columns.join(QStringLiteral(", ")), c.quote(users.name), c.quote(QStringLiteral("User_Id"))),
               {userId}, int(rights.size()), [&](std::vector<QVariant>& row) {
                   for (int i = 0; i < rights.size(); ++i)
                       out.insert(rights[i]->name, toFieldValue(FieldType::Bool, row[i]).toBool());
               }, 1);
    return out;
}

// The user is asked for at each notification instead of being fixed here, so one Watch goes on
// working when somebody else logs in. A number of 0 or less counts as nobody logged in.
Watch::Watch(Connection& c, std::function<qint64()> loggedInUser, std::function<void(const UserRights&)> changed)
    : c_(c), connectionAlive_(c.lifetime())
{
    subscription_ = c.subscribe([&c, loggedInUser = std::move(loggedInUser), changed = std::move(changed)](
                                    const QSet<QString>& tables) {
        const qint64 user = loggedInUser();
        // These checks come before the read, so changes to other tables cost no query.
        if (user <= 0 || !tables.contains(QStringLiteral("Users")) || !c.isOpen())
            return;
        const UserRights now = read(c, user);
        // An empty set means the user's row was not found, and the rights held so far then stay in
        // force. An equal set means the change touched another user or a column that is not a
        // right.
        if (now.isEmpty() || now == lastLogin)
            return;
        // Stored before the callback runs, so loginRights() already gives the new set inside it,
        // and a further notification raised from there finds nothing changed.
        lastLogin = now;
        changed(now);
    });
}

Watch::~Watch()
{
    // The connection may be destroyed before this object; its lifetime handle has then expired,
    // and c_ must not be touched.
    if (!connectionAlive_.expired())
        c_.unsubscribe(subscription_);
}

// Looks up the check box whose column is exactly `right` and names it as the users screen does. A
// box with group "Sales" and caption "Edit" adds the line: This needs the right "Sales › Edit" on
// File › Users.
QString refusal(const QString& message, const char* right)
{
    QString name;
    for (const Users::RightBox& box : Users::rightBoxes())
        if (qstrcmp(box.column, right) == 0) {
            // A box without a group is named by its caption alone, so no stray separator is shown.
            name = *box.group ? QStringLiteral("%1 \u203A %2").arg(QString::fromLatin1(box.group), QString::fromLatin1(box.caption))
                              : QString::fromLatin1(box.caption);
            break;
        }
    // A right without a check box is named by its column, so the message never shows empty quotes
    // for it.
    if (name.isEmpty())
        name = QString::fromLatin1(right);
    return message + QStringLiteral("\nThis needs the right \"%1\" on File \u203A Users.").arg(name);
}

} // namespace Rights
