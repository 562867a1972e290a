/*
 * Creates, imports, edits and deletes parties, keeping each party's row in step with its posting
 * account in the chart. The functions hold no state: they work on a Connection, or on the party
 * list's Dataset and the connection it carries. Those that write both rows do so in one
 * Transaction and commit at the end, so an early return or an exception leaves neither half
 * behind. Refusals and failures are mostly told through the Prompter, and the return value says
 * whether anything was done. The rest are small helpers that move, filter or reread the list and
 * fill drop-down lists.
 */
#include "parties.h"

#include "connection.h"
#include "dataset.h"
#include "dbfailure.h"
#include "fieldtype.h"
#include "filter.h"
#include "ledger.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"
#include "xlsreader.h"

#include <QSet>

namespace Parties {

namespace {

// The dialog stores the typed phone as `mobile`; the import fills `Phone`
// and `mobile` from two columns.
qint64 insertParty(Connection& c, const NewParty& p, const QString& phone, const QString& mobile)
{
    // Stores the party without its account number, which does not exist yet; the caller opens the
    // account and writes AccNo afterwards. It opens no transaction itself, so it must be called
    // inside the caller's.
    const Dialect& d = c.dialect();
    auto text = [&d](const QString& s) { return d.toDatabase(FieldType::Text, s); };
    // The values are bound by position: their order must stay that of the column list, seventeen
    // of each.
    QSqlQuery& q = c.execWrite(
        d.expandNames(QStringLiteral("INSERT INTO {AccountsList} ({AccountName}, {Address}, {Phone}, {mobile}, {Trnnumber}, {AccTpey}, "
                                     "{PaymentType}, {areyaid}, {areyaname}, {salesmanid}, {AreaTax}, {userid}, {username}, "
                                     "{emailaddress}, {balancelimet}, {duedays}, {WhatsAppNo}) "
                                     "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"))
            + d.returningClause(QStringLiteral("Id")),
        {text(p.name), text(p.address), text(phone), text(mobile), text(p.trn), static_cast<int>(p.kind), static_cast<int>(p.payment),
         d.toDatabase(FieldType::Integer, p.areaId), d.toDatabase(FieldType::Text, p.areaName),
         d.toDatabase(FieldType::Integer, p.salesmanId), d.toDatabase(FieldType::Integer, p.areaTax), Session::userId(),
         Session::userName(), text(p.email), p.balanceLimit, p.dueDays, text(p.whatsApp.trimmed())});
    const qint64 id = q.next() ? q.value(0).toLongLong() : 0;
    // Releases the statement once the id has been copied out, before the caller runs the next one
    // on this connection.
    q.finish();
    // Thrown rather than returned, so that the caller leaves its transaction without a commit and
    // no party is kept without a usable id.
    if (id <= 0)
        throw DbError(QStringLiteral("The new account could not be numbered."));
    return id;
}

} // namespace

// The checks run in a fixed order and the first that fails decides the reason: a blank name is
// reported before a missing kind or payment type. These three need no database and come before the
// transaction.
std::optional<qint64> open(Connection& c, const NewParty& party, Prompter& prompter, Refusal* why)
{
    // Every way of failing ends here, so the reason, the message and the empty result cannot drift
    // apart. Rule refusals are shown as information and database failures as errors.
    auto refuse = [&](Refusal r, const QString& text, bool error = false) -> std::optional<qint64> {
        if (why)
            *why = r;
        if (error)
            prompter.error(text);
        else
            prompter.info(text);
        return std::nullopt;
    };
    // Cleared at the start, so a reason left from an earlier call is not taken for this one's.
    if (why)
        *why = Refusal::None;
    if (party.name.trimmed().isEmpty())
        return refuse(Refusal::Name, QStringLiteral("Busniess Name Cannot be blank"));
    // Tests for the two real kinds instead of against NoKind, so a number cast from elsewhere that
    // is neither 1 nor 2 is refused too.
    if (party.kind != Supplier && party.kind != Customer)
        return refuse(Refusal::Kind, QStringLiteral("Please select the Accounts Type"));
    if (party.payment != Cash && party.payment != Credit)
        return refuse(Refusal::Payment, QStringLiteral("Please select the Payment Type"));
    try {
        Transaction tx = c.transaction();
        // Looked up just before the party is stored, so that a party another
        // workstation stored meanwhile is seen.
        if (!party.phone.isEmpty()
            && RuleUtil::firstRow(c, QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {Phone} = ?"), {party.phone}, 1))
            return refuse(Refusal::PhoneTaken, QStringLiteral("Mobie/Phone allrady axist"));
        const qint64 id = insertParty(c, party, QString(), party.phone);
        const bool customer = party.kind == Customer;
        // The kind decides both the main account the new account goes under and the owner mark it
        // gets. An empty tax number is passed as a null value, not as empty text.
        const qint64 account = Ledger::openPostingAccount(
            c, customer ? Ledger::Roles::CustomerMain : Ledger::Roles::SupplierMain, party.name,
            customer ? Ledger::Owner::Customer : Ledger::Owner::Supplier,
            party.trn.isEmpty() ? QVariant() : QVariant(party.trn));
        // Closes the circle: the party had to be stored first and the account opened second, and
        // here the party learns its account's number.
        c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {AccountsList} SET {AccNo} = ? WHERE {Id} = ?")),
                    {account, id})
            .finish();
        tx.commit();
        prompter.info(QStringLiteral("Account Created"));
        return id;
    } catch (const Ledger::MissingDefault& e) {
        // A missing default account is something the user can set up, so it is told as information
        // with a reason of its own, unlike the database failures below.
        return refuse(Refusal::MissingDefault, e.message());
    } catch (const DbError& e) {
        return refuse(Refusal::Failed, e.message(), true);
    }
}

// False covers several outcomes: no such party, ledger rows on the account, a declined question or
// a database error. A party that no longer exists is the one case that gives no message.
bool remove(Connection& c, qint64 id, Prompter& prompter)
{
    try {
        const auto party = RuleUtil::firstRow(c, QStringLiteral("SELECT {AccNo} FROM {AccountsList} WHERE {Id} = ?"), {id}, 1);
        if (!party)
            return false;
        // A null AccNo becomes 0. Below 1 there is no posting account, so both ledger checks and
        // the chart delete are skipped and just the party row goes.
        const qint64 account = party->at(0).toLongLong();
        // Checked before the question, so the user is not asked to confirm a delete that would be
        // refused anyway.
        if (account >= 1
            && RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Transection} WHERE {Sub_Account} = ?"), {account}, 1)) {
            prompter.info(QStringLiteral("There is Transaction in this Accounts Cannott Delete"));
            return false;
        }
        // Asked for a party without an account too: a slip of the key would
        // otherwise lose it.
        if (!prompter.confirm(QStringLiteral("Are you Sure to Delete this accounts ")))
            return false;
        // Begun after the answer, so no transaction stays open while the question waits on the
        // screen.
        Transaction tx = c.transaction();
        // Checked again with the deletes: another workstation may have
        // posted to the account while the question was open.
        if (account >= 1) {
            if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Transection} WHERE {Sub_Account} = ?"), {account}, 1)) {
                prompter.info(QStringLiteral("There is Transaction in this Accounts Cannott Delete"));
                return false;
            }
            c.execWrite(c.dialect().expandNames(QStringLiteral("DELETE FROM {Sub_Accounts} WHERE {Lineno} = ?")), {account})
                .finish();
        }
        c.execWrite(c.dialect().expandNames(QStringLiteral("DELETE FROM {AccountsList} WHERE {Id} = ?")), {id}).finish();
        tx.commit();
        return true;
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    return false;
}

// Kind, consent, file and columns are all settled before the transaction begins, so these refusals
// happen with nothing written.
int importSheet(Connection& c, const QString& path, Kind kind, Prompter& prompter)
{
    if (kind != Supplier && kind != Customer) {
        prompter.info(QStringLiteral("Pelase select type of Accounts"));
        return 0;
    }
    if (!prompter.confirm(QStringLiteral("Are you sure to Import from AccountsList.xls")))
        return 0;
    XlsSheet sheet;
    QString problem;
    if (!readFirstXlsSheet(path, sheet, &problem)) {
        prompter.error(QStringLiteral("The accounts could not be read from \"%1\": %2").arg(path, problem));
        return 0;
    }
    const QStringList columns{QStringLiteral("NAME"), QStringLiteral("TRN"), QStringLiteral("Phone"),
                              QStringLiteral("Address"), QStringLiteral("MOBILE"), QStringLiteral("email")};
    // Positions in the sheet, in the order of columns above: at[0] is NAME, at[2] Phone, at[4]
    // MOBILE. The sheet may hold its columns in any order, but a change to the list above must be
    // followed in the at[...] uses below.
    QList<int> at;
    for (const QString& name : columns) {
        at << sheet.column(name);
        if (at.last() < 0) {
            prompter.error(QStringLiteral("The sheet has no column \"%1\". Its first row must hold the column names "
                                          "NAME, TRN, Phone, Address, MOBILE and email.")
                               .arg(name));
            return 0;
        }
    }
    // A row may be shorter than the heading row; a cell past its end reads as empty text, as a
    // null cell does.
    auto cell = [](const QVariantList& row, int column) {
        return column < row.size() && !row[column].isNull() ? row[column].toString() : QString();
    };
    int imported = 0;
    try {
        Transaction tx = c.transaction();
        for (const QVariantList& row : std::as_const(sheet.rows)) {
            NewParty p;
            p.name = cell(row, at[0]);
            p.trn = cell(row, at[1]);
            p.address = cell(row, at[3]);
            p.email = cell(row, at[5]);
            p.kind = kind;
            // The sheet has no column for the payment type, so every imported party is a credit
            // party.
            p.payment = Credit;
            const qint64 id = insertParty(c, p, cell(row, at[2]), cell(row, at[4]));
            // Imported suppliers are marked as customers are: nothing tells
            // the two apart by this mark, and stored books rely on it.
            const qint64 account = Ledger::openPostingAccount(
                c, kind == Customer ? Ledger::Roles::CustomerMain : Ledger::Roles::SupplierMain, p.name,
                Ledger::Owner::Customer, p.trn.isEmpty() ? QVariant() : QVariant(p.trn));
            c.execWrite(c.dialect().expandNames(QStringLiteral("UPDATE {AccountsList} SET {AccNo} = ? WHERE {Id} = ?")),
                        {account, id})
                .finish();
            ++imported;
        }
        tx.commit();
    } catch (const Ledger::MissingDefault& e) {
        prompter.info(e.message());
        // Returns 0 and not the count so far: if the fortieth row fails, the 39 before it are not
        // committed either.
        return 0;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return 0;
    }
    prompter.info(QStringLiteral("All Accounts List has been Added"));
    return imported;
}

// A closed list gives no party, just as an empty one does, so callers need not test for it first.
std::optional<Picked> current(Dataset& list)
{
    if (!list.isActive() || list.isEmpty())
        return std::nullopt;
    Picked p;
    p.id = list.field(QStringLiteral("Id")).asInteger();
    p.accNo = list.field(QStringLiteral("AccNo")).asInteger();
    p.name = list.field(QStringLiteral("AccountName")).asString();
    p.netBalance = list.field(QStringLiteral("netbalance")).asDouble();
    const int kind = list.field(QStringLiteral("AccTpey")).asInt();
    // The stored number is cast only when it is 1 or 2; a 7, say, becomes NoKind, so switches over
    // Kind meet no unnamed value.
    p.kind = kind == Supplier || kind == Customer ? static_cast<Kind>(kind) : NoKind;
    return p;
}

// The filter goes first: under a search that does not match the new party, locate could not find
// it. The list is then read again, because the party was stored by a separate statement and not
// through this cursor.
void showParty(Dataset& list, qint64 id)
{
    list.setFilter(QString());
    list.setFiltered(false);
    if (list.isActive())
        list.refresh();
    else
        list.open();
    list.locate(QStringLiteral("Id"), id);
}

void listAll(Dataset& list)
{
    list.setFilter(QString());
    list.setFiltered(false);
    list.refresh();
}

bool removeCurrent(Dataset& list, Prompter& prompter)
{
    // The id is taken before the pending change is cancelled, so whatever the cancel does to the
    // cursor cannot change which party is removed.
    const auto party = current(list);
    if (!party)
        return false;
    if (list.state() == DatasetState::Edit || list.state() == DatasetState::Insert)
        list.cancel();
    if (!remove(*list.connection(), party->id, prompter))
        return false;
    list.refresh();
    return true;
}

void closeCard(Dataset& list)
{
    if (list.state() == DatasetState::Insert)
        list.cancel();
    listAll(list);
}

// A closed list is left closed.
void rereadIfOpen(Dataset& list)
{
    if (list.isActive())
        list.refresh();
}

bool locateNumber(Dataset& list, const QString& typed, Prompter& prompter)
{
    bool ok = false;
    const qint64 number = typed.trimmed().toLongLong(&ok);
    // The order matters: the list is searched only when the text was a number and the list is
    // open. " 12 " is accepted as 12, while "12a" and empty text are refused without moving the
    // list.
    if (!ok || !list.isActive() || !list.locate(QStringLiteral("AccNo"), number)) {
        prompter.info(QStringLiteral("Wrong code Entred"));
        return false;
    }
    return true;
}

void saveCard(Dataset& list)
{
    // An empty list is still let through while a new party is being entered, since that row is not
    // in Browse state.
    if (!list.isActive() || (list.isEmpty() && list.state() == DatasetState::Browse))
        return;
    Connection& c = *list.connection();
    // Opened on the list's own connection, so that it covers both the direct update of the account
    // and the row posted through the list.
    Transaction tx = c.transaction();
    // Fields can be set only in an editing state. A card saved without a change is put into one
    // here, so the creator's stamp can still be written.
    if (list.state() == DatasetState::Browse)
        list.edit();
    if (list.field(QStringLiteral("username")).asString().isEmpty()) {
        list.field(QStringLiteral("userid")).setValue(Session::userId());
        list.field(QStringLiteral("username")).setValue(Session::userName());
    }
    const qint64 account = list.field(QStringLiteral("AccNo")).asInteger();
    const QVariant trn = list.field(QStringLiteral("Trnnumber")).value();
    // A party without a posting account has nothing in the chart to rename; its own row is still
    // stored.
    if (account >= 1)
        RuleUtil::write(c, QStringLiteral("UPDATE {Sub_Accounts} SET {Descriptoin} = ?, {TRN} = ? WHERE {Lineno} = ?"),
                        {list.field(QStringLiteral("AccountName")).asString(),
                         c.dialect().toDatabase(FieldType::Text, trn), account});
    // When the list does not take the row, leaving without a commit also drops the new name and
    // tax number just written to the account.
    if (!list.post())
        return;
    tx.commit();
}

int updateAreas(Dataset& list, Prompter& prompter)
{
    if (!list.isActive() || list.isEmpty())
        return 0;
    if (!prompter.confirm(QStringLiteral("Are you sure to Update all Aray Transaction")))
        return 0;
    Connection& c = *list.connection();
    // Rows are chosen by account number alone, whatever their date or former area, so areas set on
    // single ledger rows are overwritten.
    const int changed = RuleUtil::write(c, QStringLiteral("UPDATE {Transection} SET {areaid} = ? WHERE {Sub_Account} = ?"),
                                        {c.dialect().toDatabase(FieldType::Integer, list.field(QStringLiteral("areyaid")).value()),
                                         list.field(QStringLiteral("AccNo")).asInteger()});
    // Its first letter is the Arabic hamza, not A.
    prompter.info(QStringLiteral("\u0621ll transaction has been updated"));
    return changed;
}

bool findMissingAccount(Dataset& list, Prompter& prompter)
{
    if (!list.isActive() || list.isEmpty())
        return false;
    // The parties without a posting account, asked once; the walk then
    // only reads the list's keys.
    QSet<qint64> missing;
    // NOT EXISTS also catches a party whose AccNo is null, since a comparison with null matches no
    // account.
    for (const QVariantList& row : RuleUtil::allRows(
             *list.connection(),
             QStringLiteral("SELECT p.{Id} FROM {AccountsList} p WHERE NOT EXISTS "
                            "(SELECT 1 FROM {Sub_Accounts} s WHERE s.{Lineno} = p.{AccNo})"),
             {}, 1))
        missing.insert(row[0].toLongLong());
    const int id = list.field(QStringLiteral("Id")).index();
    // Starts on the current row itself and does not wrap round. Standing on row 3 with accounts
    // missing at rows 2 and 5, it stops at 5. A position below 0 counts as the first row.
    for (int row = std::max(list.recNo(), 0); row < list.recordCount(); ++row) {
        if (missing.contains(list.valueAt(row, id).toLongLong())) {
            list.moveTo(row);
            prompter.info(QStringLiteral("Accounts Not Found in Chart of Account"));
            return true;
        }
    }
    return false;
}

namespace {

// The query must give exactly two columns, the id first and the name second. The id stays a
// QVariant, so it is handed on as the database gave it.
QList<Choice> choices(Connection& c, const QString& sql)
{
    QList<Choice> out;
    for (const QVariantList& row : RuleUtil::allRows(c, sql, {}, 2))
        out.append({row[0], row[1].toString()});
    return out;
}

} // namespace

QList<Choice> areas(Connection& c)
{
    return choices(c, QStringLiteral("SELECT {ID}, {Areaname} FROM {Areafile} ORDER BY {Areaname}"));
}

QList<Choice> vatAreas(Connection& c)
{
    return choices(c, QStringLiteral("SELECT {id}, {areaname} FROM {AreaTax} ORDER BY {areaname}"));
}

QList<Choice> salesmen(Connection& c)
{
    return choices(c, QStringLiteral("SELECT {Salesmane_id}, {name} FROM {Salesmane} ORDER BY {name}"));
}

// Listed by id, unlike the other three lists, which go by name.
QList<Choice> currencies(Connection& c)
{
    return choices(c, QStringLiteral("SELECT {id}, {CurrencyName} FROM {CurrencyList} ORDER BY {id}"));
}

// Gives only the condition as text: the caller must set it on the list and switch filtering on, or
// off when the text is empty.
QString nameFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("AccountName"), typed);
}

// Looks in mobile, the column where open stores the phone typed in the dialog.
QString mobileFilter(const QString& typed)
{
    return typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("mobile"), typed);
}

} // namespace Parties
