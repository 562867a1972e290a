/*
 * Resolves default accounts and inserts or deletes ledger rows. A posting gets its accounts
 * through requireDefault(), which throws when one is unset, so calling it before the first write
 * keeps a refused posting from leaving rows. It may then pass the accounts to Writer::know() and
 * calls write() per row; both fill the same cache of chart positions, and write() looks up what
 * know() was not told.
 */
#include "ledger.h"

#include "connection.h"
#include "fieldtype.h"
#include "postingaccounts.h"
#include "ruleutil.h"
#include "session.h"

namespace Ledger {

namespace {

QVariant db(Connection& c, FieldType type, const QVariant& v)
{
    return c.dialect().toDatabase(type, v);
}

} // namespace

QString missingDefaultMessage(const Role& role)
{
    return QStringLiteral("The default account \"%1\" is not set. Choose it on the default accounts tab of the chart "
                          "of accounts, then try again.")
        .arg(QString::fromLatin1(role.caption));
}

// The column name is put into the text because an identifier cannot be bound; it comes from a
// Role, not from user input. A missing setup row and a null column both give 0.
qint64 defaultAccount(Connection& c, const Role& role)
{
    const auto row = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {%1} FROM {AccountsSetup} ORDER BY {ID}").arg(QString::fromLatin1(role.column)), {}, 1);
    return row ? row->at(0).toLongLong() : 0;
}

qint64 requireDefault(Connection& c, const Role& role)
{
    const qint64 account = defaultAccount(c, role);
    // Negative numbers are refused as well as 0.
    if (account <= 0)
        throw MissingDefault(missingDefaultMessage(role));
    return account;
}

// Can be called repeatedly, since cached accounts are skipped. With 7 already cached, the list 5,
// 5, null, 7 queries just 5.
void Writer::know(const QVariantList& accounts)
{
    QVariantList unknown;
    for (const QVariant& a : accounts) {
        if (a.isNull() || chart_.contains(a.toLongLong()) || unknown.contains(a.toLongLong()))
            continue;
        unknown << a.toLongLong();
    }
    // Without this, the IN list below would have no marks in it.
    if (unknown.isEmpty())
        return;
    // Dropping the first column leaves main account, type and side, the order in which write()
    // reads them by index.
    for (const QVariantList& row :
         RuleUtil::allRows(c_, QStringLiteral("SELECT {Lineno}, {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} "
                                              "WHERE {Lineno} IN (%1)")
                                   .arg(Dialect::marks(unknown.size())),
                           unknown, 4))
        chart_.insert(row[0].toLongLong(), row.mid(1));
    // An account no posting account has is known to have no chart position.
    for (const QVariant& a : std::as_const(unknown))
        if (!chart_.contains(a.toLongLong()))
            chart_.insert(a.toLongLong(), {QVariant(), QVariant(), QVariant()});
}

// Cached positions, including empty ones, are not read again, so a chart change or an account
// opened after its lookup does not reach later rows of the same Writer.
void Writer::write(const Entry& e)
{
    QVariantList chart{QVariant(), QVariant(), QVariant()};
    if (!e.account.isNull()) {
        const qint64 key = e.account.toLongLong();
        auto it = chart_.find(key);
        if (it == chart_.end()) {
            const auto found = RuleUtil::firstRow(
                c_, QStringLiteral("SELECT {mainaccountid}, {mainaccountytpe}, {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?"),
                {key}, 3);
            it = chart_.insert(key, found ? *found : chart);
        }
        chart = *it;
    }
    const QVariant none = db(c_, FieldType::Float, QVariant());
    const QVariant amount(e.amount);
    // A credit of 50 stores 50 in CR and the empty value in DR. Copied rows bypass side and amount
    // entirely.
    const QVariant dr = e.copiedSides ? db(c_, FieldType::Float, e.dr) : (e.side == Side::Debit ? amount : none);
    const QVariant cr = e.copiedSides ? db(c_, FieldType::Float, e.cr) : (e.side == Side::Credit ? amount : none);
    // The values are positional and must follow the column list. Note that the foreign pair goes
    // credit first, unlike DR and CR.
    c_.execWrite(c_.dialect().expandNames(QStringLiteral(
                     "INSERT INTO {Transection} ({Date}, {Sub_Account}, {Main_Account}, {Account_Type}, {DrCr}, "
                     "{Description}, {DR}, {CR}, {Refno}, {Tran_Type}, {TRN}, {userid}, {username}, "
                     "{CostCenterID}, {CostCEnterName}, {crf}, {drf}, {DocRef}) "
                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)")),
                 {db(c_, FieldType::DateTime, e.date), db(c_, FieldType::Integer, e.account), db(c_, FieldType::Integer, chart[0]),
                  db(c_, FieldType::Integer, chart[1]), db(c_, FieldType::Integer, chart[2]), e.description, dr, cr, e.refno,
                  e.tranType, db(c_, FieldType::Text, e.trn), Session::userId(), Session::userName(),
                  db(c_, FieldType::Integer, e.costCentreId), db(c_, FieldType::Text, e.costCentreName),
                  db(c_, FieldType::Float, e.foreignCredit), db(c_, FieldType::Float, e.foreignDebit),
                  db(c_, FieldType::Text, e.docRef)})
        .finish();
}

int removeDocument(Connection& c, const QString& tranType, qint64 refno)
{
    // SQLite's text columns ignore letter case; the codes do not ("Ex" and
    // "EX" are two documents). The plain comparison finds the rows by the
    // code and number index, the exact one then keeps only this code's.
    const bool sqlite = c.dialect().kind() == Dialect::Kind::Sqlite;
    const QString exact = sqlite ? QStringLiteral(" AND {Tran_Type} = ? COLLATE BINARY") : QString();
    // The code is bound a second time for SQLite, to fill the extra mark of the exact comparison.
    QVariantList params{tranType, refno};
    if (sqlite)
        params << tranType;
    QSqlQuery& q = c.execWrite(
        c.dialect().expandNames(QStringLiteral("DELETE FROM {Transection} WHERE {Tran_Type} = ? AND {Refno} = ?%1").arg(exact)),
        params);
    // Must be read before finish(), which makes the query inactive and the count unavailable.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

// The main account is resolved before open() is entered, so a refusal happens before an account is
// created.
qint64 openPostingAccount(Connection& c, const Role& mainRole, const QString& name, Owner owner, const QVariant& trn)
{
    return PostingAccounts::open(c, requireDefault(c, mainRole), name, static_cast<int>(owner), trn);
}

} // namespace Ledger
