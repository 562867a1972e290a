/*
 * Sums the ledger rows of the posting accounts under one main account and shows the result as a
 * grid and a print. The free function build reads everything in one query and returns it as
 * Totals. Menu::build keeps that result and then calls rows(), which passes on the description
 * from describe; its fill callback copies the kept lines into an in-memory table. The grid and
 * report both work from that description, so a main account must be built before either has lines
 * to show.
 */
#include "ledgertotals.h"

#include "dataset.h"
#include "format.h"
#include "latin1.h"
#include "maintenance.h"
#include "memorytable.h"
#include "worktable.h"

#include <QDateTime>

namespace LedgerTotals {

namespace {


const QString Money = QStringLiteral("##,###,###.00");

// The counter gives each menu a name of its own, LedgerTotalRows1, then LedgerTotalRows2, so two
// menus do not ask for the same connection.
QString connectionName()
{
    static int made = 0;
    return s("LedgerTotalRows%1").arg(++made);
}

TableDef rowTable()
{
    TableDef t;
    t.name = s("LedgerTotal");
    t.key = s("Lineno");
    t.columns << ColumnDef{s("Lineno"), FieldType::Integer, 0, true} << ColumnDef{s("Sub_Account"), FieldType::Integer}
              << ColumnDef{s("Main_Account"), FieldType::Integer} << ColumnDef{s("SUBACCNAME"), FieldType::Text, 100}
              << ColumnDef{s("drcr"), FieldType::Integer};
    for (const char* c : {"dr1", "cr1", "Balance2", "PDC"})
        t.columns << ColumnDef{s(c), FieldType::Float};
    return t;
}

} // namespace

// The names are still in braces: the caller must pass the text through expandNames. Amounts
// received and paid are added, not netted, so 100 received and 40 paid give 140. Grouping leaves
// one row per account, so joining it on acc does not multiply the caller's rows.
QString pendingChequesSql()
{
    return s("SELECT {ACCNO} AS acc, SUM(COALESCE({AmountRec}, 0) + COALESCE({AmountPaid}, 0)) AS pdc "
             "FROM {CheckTranDetails} WHERE {Save1} = 0 GROUP BY {ACCNO}");
}

// With dr 500 and cr 200 the balance is 300 on side 1 and -300 on side 2. A null drcr is read as 0
// and so has no balance.
std::optional<double> Line::balance() const
{
    if (drcr == 1)
        return roundMoney(dr - cr);
    if (drcr == 2)
        return roundMoney(cr - dr);
    return std::nullopt;
}

Totals build(Connection& c, qint64 mainAccount, std::optional<qint64> area)
{
    const Dialect& d = c.dialect();
    // This condition goes inside the ledger sum, so it limits the rows added up. The values in
    // params must follow the order of the question marks: main account, then area.
    QString where = s(" WHERE {Sub_Account} IN (SELECT {Lineno} FROM {Sub_Accounts} WHERE {mainaccountid} = ?)");
    QVariantList params{mainAccount};
    if (area) {
        where += s(" AND {areaid} = ?");
        params << *area;
    }
    // The ledger sums lead the joins: an account without ledger rows does not appear, while one
    // without cheques stays, with 0.
    const QString sql = d.expandNames(
        s("SELECT t.acc, a.{Descriptoin}, a.{drcr}, t.sdr, t.scr, COALESCE(p.pdc, 0) FROM (%1) t "
          "LEFT JOIN {Sub_Accounts} a ON a.{Lineno} = t.acc "
          "LEFT JOIN (%2) p ON p.acc = t.acc ORDER BY t.acc")
            .arg(Maintenance::ledgerTotalsSql(d, where), pendingChequesSql()));
    Totals out;
    c.readRows(sql, params, 6, [&](std::vector<QVariant>& r) {
        Line l{r[0].toLongLong(), r[1].toString(), r[2].toInt(), roundMoney(r[3].toDouble()), roundMoney(r[4].toDouble()),
               roundMoney(r[5].toDouble())};
        out.dr += l.dr;
        out.cr += l.cr;
        out.pdc += l.pdc;
        // Each balance counts on its own side: 300 on a debit account and 200 on a credit account
        // give 500. An account without a side adds to dr and cr but not here.
        if (const auto b = l.balance())
            out.balance += *b;
        out.lines.push_back(std::move(l));
    });
    // Rounded again, because adding doubles leaves small binary remainders even when every line is
    // rounded.
    out.dr = roundMoney(out.dr);
    out.cr = roundMoney(out.cr);
    out.pdc = roundMoney(out.pdc);
    out.balance = roundMoney(out.balance);
    return out;
}

std::vector<std::pair<qint64, QString>> areas(Connection& c)
{
    std::vector<std::pair<qint64, QString>> out;
    c.readRows(c.dialect().expandNames(s("SELECT {ID}, {Areaname} FROM {Areafile} ORDER BY {Areaname}, {ID}")), {}, 2,
               [&](std::vector<QVariant>& r) { out.emplace_back(r[0].toLongLong(), r[1].toString()); });
    return out;
}

Menu::Menu(Connection& business) : ReportMenu(business), memory_(connectionName()), mains_(business)
{
    openMemoryTable(memory_, rowTable(), {});
}

Menu::~Menu() = default;

const Totals& Menu::build(qint64 mainAccount, const QString& mainTitle)
{
    totals_ = LedgerTotals::build(connection(), mainAccount, area_);
    main_ = mainAccount;
    mainTitle_ = mainTitle;
    // Comes last, since the description it asks for reads totals_, main_ and mainTitle_.
    rows();
    return totals_;
}

void Menu::setArea(std::optional<qint64> area, const QString& name)
{
    area_ = area;
    areaName_ = area ? name : QString();
}

Dataset& Menu::rows()
{
    return ReportMenu::rows(describe({}));
}

ReportDescription Menu::describe(const ReportRequest&)
{
    ReportDescription d;
    d.title = s(" Transaction Total");
    d.kindLabel = mainTitle_;
    d.lineNumbers = false;
    d.periodShown = false;
    d.fileName = s("Ledger Total");
    d.sheet = s("Ledger Total");
    d.columns = {{s("Acc #"), s("Sub_Account"), {}, false, 18},
                 {s("Account Title"), s("SUBACCNAME")},
                 {s("Debit"), s("dr1"), Money, true, 30},
                 {s("Credit"), s("cr1"), Money, true, 30},
                 {s("PDC"), s("PDC"), Money, true, 26},
                 {s("Balance"), s("Balance2"), Money, true, 30}};
    d.rows = {.table = rowTable().name, .order = s("Lineno"), .connection = &memory_};
    // Reads totals_ when it is called, not when the description is made, and holds this, so the
    // description must not outlive the menu.
    d.rows.fill = [this](const WorkTable::Append& append) {
        for (const Line& l : totals_.lines) {
            QVariantMap row{{s("Sub_Account"), l.account}, {s("Main_Account"), main_}, {s("SUBACCNAME"), l.title},
                            {s("drcr"), l.drcr},           {s("dr1"), l.dr},          {s("cr1"), l.cr},
                            {s("PDC"), l.pdc}};
            if (const auto b = l.balance())
                row.insert(s("Balance2"), *b);
            append(row);
        }
    };
    return d;
}

Report Menu::report(const ReportRequest& request)
{
    // What is printed is what the grid shows: the last built main account.
    Report r = ReportMenu::report(request);
    const double W = r.pageSizeMm().width();
    r.titleBand.items.push_back(rpt::text({0, 28, W / 2, 5}, areaName_, {.size = 9, .bold = true}));
    r.titleBand.items.push_back(rpt::text({0, 33, W, 5},
                                          s("Print Time/Date ") + QDateTime::currentDateTime().toString(s("dd/MM/yyyy hh:mm")),
                                          {.size = 8}));
    r.titleBand.height += 4;
    // "Transection" over its debit and credit columns.
    const double h = 5;
    // Moves the existing headings down by 5 before the caption is added; done afterwards, it would
    // move the caption as well.
    for (ReportItem& item : r.columnHeader.items)
        item.rect.translate(0, h);
    // 116 is the width of the last four columns, 30 + 30 + 26 + 30, so the caption starts where
    // Debit does; 60 covers Debit and Credit.
    r.columnHeader.items.push_back(
        rpt::text({W - 116, 0, 60, h}, s("Transection"), {.size = 8.5, .bold = true, .align = Qt::AlignHCenter}));
    r.columnHeader.height += h;
    return r;
}

} // namespace LedgerTotals
