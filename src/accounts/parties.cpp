#include "parties.h"

#include "connection.h"
#include "dbfailure.h"
#include "fieldtype.h"
#include "filter.h"
#include "ledger.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

namespace Parties {

namespace {

qint64 insertParty(Connection& c, const NewParty& p)
{
    const Dialect& d = c.dialect();
    auto text = [&d](const QString& s) { return d.toDatabase(FieldType::Text, s); };
    QSqlQuery& q = c.execWrite(
        d.expandNames(QStringLiteral("INSERT INTO {AccountsList} ({AccountName}, {Address}, {mobile}, {Trnnumber}, {AccTpey}, "
                                     "{PaymentType}, {areyaid}, {areyaname}, {salesmanid}, {AreaTax}, {userid}, {username}, "
                                     "{emailaddress}, {balancelimet}, {duedays}, {WhatsAppNo}) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            + d.returningClause(QStringLiteral("Id")),
        {text(p.name), text(p.address), text(p.phone), text(p.trn), static_cast<int>(p.kind), static_cast<int>(p.payment),
         d.toDatabase(FieldType::Integer, p.areaId), d.toDatabase(FieldType::Text, p.areaName),
         d.toDatabase(FieldType::Integer, p.salesmanId), d.toDatabase(FieldType::Integer, p.areaTax), Session::userId(),
         Session::userName(), text(p.email), p.balanceLimit, p.dueDays, text(p.whatsApp.trimmed())});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    q.finish();
    if (id <= 0)
        throw DbError(QStringLiteral("The new account could not be numbered."));
    return id;
}

} // namespace

std::optional<qint64> open(Connection& c, const NewParty& party, Prompter& prompter)
{
    if (party.name.trimmed().isEmpty()) {
        prompter.info(QStringLiteral("Busniess Name Cannot be blank"));
        return std::nullopt;
    }
    if (party.kind != Supplier && party.kind != Customer) {
        prompter.info(QStringLiteral("Please select the Accounts Type"));
        return std::nullopt;
    }
    if (party.payment != Cash && party.payment != Credit) {
        prompter.info(QStringLiteral("Please select the Payment Type"));
        return std::nullopt;
    }
    try {
        Transaction tx = c.transaction();
        // Checked inside the transaction that stores the party, so that two
        // workstations typing the same phone see each other's row.
        if (!party.phone.isEmpty()
            && RuleUtil::firstRow(c, QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {Phone} = ?"), {party.phone}, 1)) {
            prompter.info(QStringLiteral("Mobie/Phone allrady axist"));
            return std::nullopt;
        }
        const qint64 id = insertParty(c, party);
        const bool customer = party.kind == Customer;
        const qint64 account = Ledger::openPostingAccount(
            c, customer ? Ledger::Roles::CustomerMain : Ledger::Roles::SupplierMain, party.name,
            customer ? Ledger::Owner::Customer : Ledger::Owner::Supplier,
            party.trn.isEmpty() ? QVariant() : QVariant(party.trn));
        c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {AccountsList} SET {AccNo} = ? WHERE {Id} = ?")),
                    {account, id})
            .finish();
        tx.commit();
        prompter.info(QStringLiteral("Account Created"));
        return id;
    } catch (const Ledger::MissingDefault& e) {
        prompter.info(e.message());
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return std::nullopt;
}

QString nameFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("AccountName"), typed);
}

QString mobileFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("mobile"), typed);
}

} // namespace Parties
