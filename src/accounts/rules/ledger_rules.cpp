#include "ledger_rules.h"

#include "datamodule.h"
#include "postedguard.h"
#include "vatpayments.h"
#include "ruleutil.h"
#include "session.h"
#include "vouchers.h"

#include <QStringList>

namespace {

// (a1 + a2) − (b1 + b2): the balance of a party, salesman or cash account from
// its opening and running sides.
double sideBalance(Dataset& ds, const char* a1, const char* a2, const char* b1, const char* b2)
{
    auto f = [&ds](const char* name) { return ds.field(QString::fromLatin1(name)).asDouble(); };
    return (f(a1) + f(a2)) - (f(b1) + f(b2));
}

// Sum of one field over the rows the lines dataset shows (the lines of its
// header), read without moving the cursor off the line just stored.
double sumOfLines(Dataset& lines, const QString& field)
{
    const int index = lines.field(field).index();
    const int count = lines.recordCount();
    double sum = 0;
    for (int row = 0; row < count; ++row)
        sum += lines.valueAt(row, index).toDouble();
    return sum;
}

// Writes the totals into the current header and stores it. A line shown
// without a header row has nothing to total; editing an empty header
// dataset would insert a stray header instead.
void storeHeader(Dataset& header, const QList<std::pair<QString, QVariant>>& values)
{
    if (!header.isActive() || (header.isEmpty() && header.state() == DatasetState::Browse))
        return;
    header.edit();
    for (const auto& [name, value] : values)
        header.field(name).setValue(value);
    header.post();
}

// Columns of one row of a table, found by key over the whole table (never a
// screen's filtered view of it); empty when the row does not exist.
QVariantList rowByKey(Dataset& ds, const QString& keyColumn, const QVariant& key, const QStringList& columns)
{
    Connection& c = *ds.connection();
    const TableDef& table = c.table(ds.tableName());
    QStringList quoted;
    for (const QString& col : columns)
        quoted << c.quote(table.column(col)->name);
    const ColumnDef& keyDef = *table.column(keyColumn);
    QVariantList out;
    c.readRows(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?")
                   .arg(quoted.join(QStringLiteral(", ")), c.quote(table.name), c.quote(keyDef.name)),
               {c.dialect().toDatabase(keyDef.type, key)}, int(columns.size()),
               [&out](std::vector<QVariant>& row) { out = QVariantList(std::make_move_iterator(row.begin()), std::make_move_iterator(row.end())); },
               1);
    return out;
}

// Ledger row: stamped with the user who writes it, unless it carries one.
void TransactionBeforePost(Dataset& ds)
{
    if (ds.field(QStringLiteral("userid")).asInteger() >= 1)
        return;
    ds.field(QStringLiteral("userid")).setValue(Session::userId());
    ds.field(QStringLiteral("username")).setValue(Session::userName());
}

// Group: name, balance side and type code from its account type.
void Account_TypeBeforePost(DataModule& dm, Dataset& ds)
{
    const QVariant type = ds.field(QStringLiteral("Accounttype")).value();
    if (type.isNull())
        return;
    const QVariantList found = rowByKey(dm.AccountsMainCatagory, QStringLiteral("Lineno"), type,
                                        {QStringLiteral("AccountName"), QStringLiteral("DrCr")});
    if (found.isEmpty())
        return;
    ds.field(QStringLiteral("Accountypename")).setValue(found[0]);
    ds.field(QStringLiteral("crdr")).setValue(found[1]);
    ds.field(QStringLiteral("MainAccount")).setValue(type);
}

// The chart screen stores a level with its parents selected in the linked
// datasets above, so the current parent rows are the stored row's parents.
bool hasCurrentRow(const Dataset& ds)
{
    return ds.isActive() && !ds.isEmpty();
}

// Main account: type and side of its group.
void Main_AccountBeforePost(DataModule& dm, Dataset& ds)
{
    Dataset& group = dm.Account_Type;
    if (!hasCurrentRow(group))
        return;
    ds.field(QStringLiteral("Accounttype")).setValue(group.field(QStringLiteral("Accounttype")).value());
    ds.field(QStringLiteral("crdr")).setValue(group.field(QStringLiteral("crdr")).value());
}

// Posting account: side of its main account, type code and number of its group.
void Sub_AccountsBeforePost(DataModule& dm, Dataset& ds)
{
    if (hasCurrentRow(dm.Main_Account))
        ds.field(QStringLiteral("drcr")).setValue(dm.Main_Account.field(QStringLiteral("crdr")).value());
    Dataset& group = dm.Account_Type;
    if (hasCurrentRow(group)) {
        ds.field(QStringLiteral("mainaccountytpe")).setValue(group.field(QStringLiteral("MainAccount")).value());
        ds.field(QStringLiteral("AccountTypeID")).setValue(group.field(QStringLiteral("Lineno")).value());
    }
}

void Daily_TransectionAfterPost(DataModule& dm, Dataset& lines)
{
    storeHeader(dm.Daily_Trasection_Main, {{QStringLiteral("dr"), sumOfLines(lines, QStringLiteral("DR"))},
                                           {QStringLiteral("cr"), sumOfLines(lines, QStringLiteral("CR"))}});
}

// Payment and receipt vouchers: both header sides carry the total of the
// lines' one side, and the header names the account of the line stored last.
void storeVoucherTotals(Dataset& header, Dataset& lines, const QString& side)
{
    const double total = sumOfLines(lines, side);
    const QString target = lines.field(QStringLiteral("AccName")).asString();
    storeHeader(header, {{QStringLiteral("dr"), total},
                         {QStringLiteral("cr"), total},
                         {QStringLiteral("TargetAccName"), target}});
}

void CashIssuDetailsAfterPost(DataModule& dm, Dataset& lines)
{
    storeVoucherTotals(dm.CashissuMain, lines, QStringLiteral("DR"));
}

void CashReciveDetailsAfterPost(DataModule& dm, Dataset& lines)
{
    storeVoucherTotals(dm.CashReciveMain, lines, QStringLiteral("CR"));
}

// Voucher header: the ledger account of the cash account it is paid from.
void voucherCashAccountNumber(DataModule& dm, Dataset& header)
{
    const QVariant id = header.field(QStringLiteral("CashAccID")).value();
    if (id.isNull())
        return;
    const QVariantList found = rowByKey(dm.Cashaccounts, QStringLiteral("ID"), id, {QStringLiteral("accno")});
    if (!found.isEmpty())
        header.field(QStringLiteral("CashAccAccno")).setValue(found[0]);
}

void CashissuMainBeforePost(DataModule& dm, Dataset& ds)
{
    voucherCashAccountNumber(dm, ds);
}

void CashReciveMainBeforePost(DataModule& dm, Dataset& ds)
{
    voucherCashAccountNumber(dm, ds);
}

void CashissuMainAfterPost(Dataset& ds)
{
    ds.refresh();
}

void CashReciveMainAfterPost(Dataset& ds)
{
    ds.refresh();
}

void CashaccountsBeforePost(Dataset& ds)
{
    ds.field(QStringLiteral("Balance")).setValue(sideBalance(ds, "ODR", "DR", "OCR", "CR"));
}

void AccountsListCalcFields(Dataset& ds)
{
    QString name;
    switch (ds.field(QStringLiteral("AccTpey")).asInteger()) {
    case 1:
        name = QStringLiteral("Supplier");
        break;
    case 2:
        name = QStringLiteral("Customer");
        break;
    default:
        break;
    }
    ds.field(QStringLiteral("acctypename")).setValue(name);
}

// Parties stand on the credit side: credit minus debit, opening included.
double partyBalance(Dataset& ds)
{
    return sideBalance(ds, "Start_balance_cr", "cr", "Start_balance_dr", "dr");
}

void CustomersBeforePost(Dataset& ds)
{
    ds.field(QStringLiteral("netbalance")).setValue(partyBalance(ds));
}

void CustomersCalcFields(Dataset& ds)
{
    ds.field(QStringLiteral("balance")).setValue(partyBalance(ds));
}

void SupliersCalcFields(Dataset& ds)
{
    ds.field(QStringLiteral("balance")).setValue(partyBalance(ds));
}

void SalesmanefileBeforePost(Dataset& ds)
{
    ds.field(QStringLiteral("balance")).setValue(partyBalance(ds));
}

void VAT_ExpencesAfterPost(DataModule& dm, Dataset& lines)
{
    storeHeader(dm.Vat_Exp_Main, {{QStringLiteral("VatAmount"), sumOfLines(lines, QStringLiteral("amount"))}});
}

void Vat_Sales_ExportAfterPost(DataModule& dm, Dataset& lines)
{
    storeHeader(dm.VatSalExp_Main, {{QStringLiteral("VatAmout"), sumOfLines(lines, QStringLiteral("Amount"))}});
}

// The older customer ledger is read again after the default accounts change,
// staying on the row it showed.
void AccountsSetupAfterPost(DataModule& dm, Dataset&)
{
    Dataset& ledger = dm.Sales_Transection;
    const bool wasOpen = ledger.isActive();
    const QVariant key = ledger.currentKey();
    ledger.close();
    ledger.open();
    if (wasOpen && !key.isNull())
        ledger.locate(ledger.connection()->table(ledger.tableName()).key, key);
}

void Tran_tmpCalcFields(Dataset& ds)
{
    ds.field(QStringLiteral("bp")).setValue(0.0);
}

} // namespace

void registerLedgerRules(DataModule& dm)
{
    using RuleUtil::bound;

    dm.Transaction.onBeforePost(TransactionBeforePost);

    dm.Account_Type.onBeforePost(bound(dm, Account_TypeBeforePost));
    dm.Main_Account.onBeforePost(bound(dm, Main_AccountBeforePost));
    dm.Sub_Accounts.onBeforePost(bound(dm, Sub_AccountsBeforePost));

    dm.Daily_Transection.onAfterPost(bound(dm, Daily_TransectionAfterPost));
    dm.CashIssuDetails.onAfterPost(bound(dm, CashIssuDetailsAfterPost));
    dm.CashissuMain.onBeforePost(bound(dm, CashissuMainBeforePost));
    dm.CashissuMain.onAfterPost(CashissuMainAfterPost);
    dm.CashReciveDetails.onAfterPost(bound(dm, CashReciveDetailsAfterPost));
    dm.CashReciveMain.onBeforePost(bound(dm, CashReciveMainBeforePost));
    dm.CashReciveMain.onAfterPost(CashReciveMainAfterPost);

    // A posted voucher changes only by un-posting it.
    const PostedDocument receipt = Vouchers::postedDocument(Vouchers::Kind::Receipt);
    const PostedDocument payment = Vouchers::postedDocument(Vouchers::Kind::Payment);
    const PostedDocument journal = Vouchers::postedDocument(Vouchers::Kind::Journal);
    const QString link = QStringLiteral("Trasection_Main_Id");
    PostedGuard::guard(dm.CashReciveMain, receipt, QStringLiteral("lineno"));
    PostedGuard::guard(dm.CashReciveDetails, receipt, link);
    PostedGuard::guard(dm.CashissuMain, payment, QStringLiteral("lineno"));
    PostedGuard::guard(dm.CashIssuDetails, payment, link);
    PostedGuard::guard(dm.Daily_Trasection_Main, journal, QStringLiteral("lineno"));
    PostedGuard::guard(dm.Daily_Transection, journal, link);
    const PostedDocument vatSession = VatPayments::postedDocument();
    PostedGuard::guard(dm.Vat_Exp_Main, vatSession, QStringLiteral("RefID"));
    PostedGuard::guard(dm.VAT_Expences, vatSession, QStringLiteral("Vat_Exp_ManId"));

    dm.Cashaccounts.onBeforePost(CashaccountsBeforePost);
    dm.AccountsList.onCalcFields(AccountsListCalcFields);
    dm.Customers.onBeforePost(CustomersBeforePost);
    dm.Customers.onCalcFields(CustomersCalcFields);
    dm.Supliers.onCalcFields(SupliersCalcFields);
    dm.Salesmanefile.onBeforePost(SalesmanefileBeforePost);

    dm.VAT_Expences.onAfterPost(bound(dm, VAT_ExpencesAfterPost));
    dm.Vat_Sales_Export.onAfterPost(bound(dm, Vat_Sales_ExportAfterPost));

    dm.AccountsSetup.onAfterPost(bound(dm, AccountsSetupAfterPost));
    dm.Tran_tmp.onCalcFields(Tran_tmpCalcFields);
}
