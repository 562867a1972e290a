/*
 * Lists customers or suppliers that have a balance, with their pending cheques, and queues
 * WhatsApp messages telling parties what they stand at. refresh brings the stored balances up to
 * date, reads the parties from the business database and copies them into an in-memory table. The
 * grid and the print both read that table through describe, under the shared filter_ that apply
 * and search set. The messages take number, name and balance from the business database instead,
 * so they do not depend on the copied figures.
 */
#include "partybalances.h"

#include "datamodule.h"
#include "dataset.h"
#include "filter.h"
#include "format.h"
#include "latin1.h"
#include "ledgertotals.h"
#include "maintenance.h"
#include "memorytable.h"
#include "prompter.h"
#include "ruleutil.h"
#include "whatsappoutbox.h"
#include "worktable.h"

#include <QDateTime>

namespace {

const QString Money = s("##,###,###.00");

QString connectionName()
{
    static int made = 0;
    return s("PartyBalanceRows%1").arg(++made);
}

// What each column holds is set by the select in refresh: col1 name, col2 mobile, col3 balance,
// col4 pending cheques, col5 account number, col6 and col7 the salesman's id and name, col8 and
// col9 the area's. Filters, totals and report columns rely on this order.
TableDef rowTable()
{
    TableDef t;
    t.name = s("TransactionTmp");
    t.key = s("ID");
    t.columns << ColumnDef{s("ID"), FieldType::Integer, 0, true} << ColumnDef{s("col1"), FieldType::Text, 255}
              << ColumnDef{s("col2"), FieldType::Text, 255} << ColumnDef{s("col3"), FieldType::Float}
              << ColumnDef{s("col4"), FieldType::Float} << ColumnDef{s("col5"), FieldType::Integer}
              << ColumnDef{s("col6"), FieldType::Integer} << ColumnDef{s("col7"), FieldType::Text, 255}
              << ColumnDef{s("col8"), FieldType::Integer} << ColumnDef{s("col9"), FieldType::Text, 255};
    return t;
}

} // namespace

PartyBalances::PartyBalances(DataModule& dm) : ReportMenu(dm.VaredizovADO), dm_(dm), memory_(connectionName())
{
    openMemoryTable(memory_, rowTable(), {});
}

PartyBalances::~PartyBalances() = default;

Dataset& PartyBalances::rows()
{
    // The dataset is remembered so that sendCurrent can use the row the user stands on without
    // reading the list again.
    shown_ = &ReportMenu::rows(describe({}));
    return *shown_;
}

void PartyBalances::refresh(Kind kind, bool byArea, qint64 area)
{
    // Must come before the read below, which takes netbalance as it is stored.
    Maintenance::updatePartyBalances(dm_);
    Connection& c = connection();
    const Dialect& d = c.dialect();
    // Customers are AccTpey 2, suppliers 1.
    QString where = s(" WHERE p.{AccTpey} = ?");
    // Bound in the order of the question marks, kind and then area. The cheque sub-query stands
    // earlier in the statement but has none of its own.
    QVariantList params{kind == Customers ? 2 : 1};
    if (byArea) {
        where += s(" AND p.{areyaid} = ?");
        params << area;
    }
    QList<QVariantList> listed;
    double balances = 0;
    c.readRows(d.expandNames(s("SELECT p.{AccountName}, p.{mobile}, p.{netbalance}, COALESCE(q.pdc, 0), p.{AccNo}, "
                               "p.{salesmanid}, p.{salesmanname}, p.{areyaid}, p.{areyaname} FROM {AccountsList} p "
                               "LEFT JOIN (%1) q ON q.acc = p.{AccNo}%2 ORDER BY p.{Id}")
                                 .arg(LedgerTotals::pendingChequesSql(), where)),
               params, 9, [&](std::vector<QVariant>& r) {
                   const double balance = RuleUtil::num(r[2]);
                   // Added before the test below, so the total covers parties too small to be
                   // listed: balances of 100 and 0.004 list one party and total 100.004.
                   balances += balance;
                   // Less than half a cent either way counts as settled: 0.004 is left out, while
                   // 0.005 and -0.01 are listed.
                   if (std::abs(balance) >= 0.005)
                       listed.append(QVariantList(r.begin(), r.end()));
               });
    // The old rows go and the new ones come in one transaction, so a failed insert does not leave
    // a half-filled list. ID is not given, and describe orders by it.
    Transaction tx = memory_.transaction();
    memory_.execWrite(s("DELETE FROM TransactionTmp")).finish();
    for (const QVariantList& r : listed)
        memory_.execWrite(s("INSERT INTO TransactionTmp (col1, col2, col3, col4, col5, col6, col7, col8, col9) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                          r)
            .finish();
    tx.commit();
    // Cleared before totalShown, which reads the rows under filter_; a salesman filter left over
    // would cut the cheque total short.
    filter_.clear();
    salesmanName_.clear();
    totalShown();
    // Set after totalShown, which has just put the sum of the listed rows here; the total over all
    // parties read replaces it.
    balanceTotal_ = balances;
}

// The totals are set to 0 directly, and the closing rows() makes the grid read the emptied table.
void PartyBalances::clear()
{
    memory_.execWrite(s("DELETE FROM TransactionTmp")).finish();
    filter_.clear();
    salesmanName_.clear();
    pdcTotal_ = balanceTotal_ = 0;
    rows();
}

// Rereads the rows under the present filter_ and adds up what is left, so filter_ must be set
// before the call.
void PartyBalances::totalShown()
{
    Dataset& shown = rows();
    pdcTotal_ = balanceTotal_ = 0;
    for (int r = 0; r < shown.recordCount(); ++r) {
        pdcTotal_ += RuleUtil::num(shown.valueAt(r, s("col4")));
        balanceTotal_ += RuleUtil::num(shown.valueAt(r, s("col3")));
    }
}

void PartyBalances::apply(qint64 salesman, const QString& salesmanName)
{
    // col6 is the salesman's id. The filter is the same one search sets, so each replaces the
    // other and they do not combine.
    filter_ = s("col6 = %1").arg(salesman);
    salesmanName_ = salesmanName;
    totalShown();
}

void PartyBalances::search(const QString& typed)
{
    filter_ = typed.isEmpty() ? QString() : FilterText::contains(s("col1"), typed.toUpper());
    rows();
}

// Fifteen significant digits without padding: 1250.5 stays "1250.5" and 1250 has no decimals,
// while binary noise as in 0.1 + 0.2 is rounded away to 0.3.
QString PartyBalances::message(const QString& name, double balance)
{
    return s("Dear ") + name + s(" Your Current Balance is ") + QString::number(balance, 'g', 15);
}

bool PartyBalances::sendCurrent(Prompter& prompter)
{
    // The row the grid stands on: the list is not read again here.
    Dataset& shown = shown_ ? *shown_ : rows();
    if (shown.isEmpty())
        return false;
    const qint64 accNo = shown.field(s("col5")).asInteger();
    // The grid row supplies just the account number; the rest is read fresh. If several parties
    // share the account, the one with the lowest Id is taken.
    const auto party = RuleUtil::firstRow(connection(), s("SELECT {WhatsAppNo}, {AccountName}, {netbalance} FROM {AccountsList} "
                                                          "WHERE {AccNo} = ? ORDER BY {Id}"),
                                          {accNo}, 3);
    if (!party || party->at(0).toString().trimmed().isEmpty()) {
        prompter.info(s("There is no WhatsApp Number"));
        return false;
    }
    WhatsAppOutbox::queueText(dm_, party->at(0).toString(), message(party->at(1).toString(), RuleUtil::num(party->at(2))), 1);
    return true;
}

// Goes through every party, not the rows in the grid: both kinds are included, whatever the
// filter, and settled parties too. Those without a number are passed over and not counted.
int PartyBalances::sendAll()
{
    const auto parties = RuleUtil::allRows(connection(), s("SELECT {WhatsAppNo}, {AccountName}, {netbalance} FROM {AccountsList} "
                                                           "ORDER BY {Id}"),
                                           {}, 3);
    int queued = 0;
    for (const QVariantList& p : parties) {
        if (p[0].toString().trimmed().isEmpty())
            continue;
        WhatsAppOutbox::queueText(dm_, p[0].toString(), message(p[1].toString(), RuleUtil::num(p[2])), 1);
        ++queued;
    }
    return queued;
}

ReportDescription PartyBalances::describe(const ReportRequest& request)
{
    ReportDescription d;
    d.title = request.kind == Suppliers ? s("Supplier Balances") : s("Customer Balances");
    d.kindLabel = request.option(BySalesman) ? salesmanName_ : QString();
    d.lineNumbers = false;
    d.periodShown = false;
    d.fileName = d.title;
    d.sheet = d.title;
    d.columns = {{s("Acc #"), s("col5"), {}, false, 18},
                 {s("Account Title"), s("col1")},
                 {s("Mobile#"), s("col2"), {}, false, 30},
                 {s("PDC"), s("col4"), Money, true, 28},
                 {s("Balance"), s("col3"), Money, true, 30}};
    // No fill is given, unlike in the ledger totals: refresh has already written the rows. filter_
    // is copied at this moment, so a changed filter shows only after describe is called again.
    d.rows = {.table = rowTable().name, .filter = filter_, .order = s("ID"), .connection = &memory_};
    return d;
}

Report PartyBalances::report(const ReportRequest& request)
{
    // What is printed is what the grid shows, under its filter.
    Report r = ReportMenu::report(request);
    const double W = r.pageSizeMm().width();
    r.titleBand.items.push_back(rpt::text({0, 28, W, 5},
                                          s("Print Time/Date ") + QDateTime::currentDateTime().toString(s("dd/MM/yyyy hh:mm")),
                                          {.size = 8}));
    r.titleBand.height += 4;
    return r;
}

// Salesmen with the same name are ordered by id, so their order stays the same from one call to
// the next.
QList<std::pair<qint64, QString>> salesmenChoices(Connection& c)
{
    QList<std::pair<qint64, QString>> out;
    for (const QVariantList& r : RuleUtil::allRows(c, s("SELECT {Salesmane_id}, {name} FROM {Salesmane} ORDER BY {name}, {Salesmane_id}"), {}, 2))
        out.append({r[0].toLongLong(), r[1].toString()});
    return out;
}
