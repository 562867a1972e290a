// The cash drawers on a drawer ledger of 300 000 rows over two years, 20
// users and 5 workstations: the drawer report of one day for this
// workstation (what "Print" calls: the opening balance of every earlier row
// of the workstation, then the day's rows laid out) and a take-over of one
// user's drawer of 15 000 rows (taken and given back each time), beside the
// bare statements they cannot avoid. SQLite, and PostgreSQL when
// scripts/bench has started a server.

#include "benchshop.h"
#include "cashdrawers.h"
#include "corefixture.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "fixtureshops.h"
#include "generator.h"
#include "latin1.h"
#include "ruleutil.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <memory>

namespace {

// These give 15 000 rows per user and 60 000 per workstation. As 20 is a multiple of 5, all of one
// user's generated rows fall on a single workstation.
constexpr int Rows = 300000;
constexpr int Users = 20;
constexpr int Stations = 5;

struct Shop {
    std::unique_ptr<CoreFixture> f;
    // The other users are reached by adding to this id, so the ids must follow one another without
    // gaps.
    qint64 firstUser = 0;
};

void fill(Shop& shop, const QString& engine)
{
    CoreFixture& f = *shop.f;
    Connection& c = f.db();
    const bool pg = engine == u"postgres";
    // Integer division spreads the rows evenly over 731 days, about 410 to a day: i = 410 is still
    // day 0, i = 411 is day 1, and i = 150000 is day 365, 2024-12-31. PostgreSQL adds whole days
    // to a date; SQLite needs them as a text modifier.
    const QString day = pg ? s("DATE '2024-01-01' + (n.i * 731 / %1)").arg(Rows)
                           : s("date('2024-01-01', '+' || (n.i * 731 / %1) || ' days')").arg(Rows);
    Transaction tx = c.transaction();
    for (int u = 0; u < Users; ++u) {
        const qint64 id = f.insertRow(s("Users"), {{s("User_Name"), s("Cashier %1").arg(u)}});
        if (u == 0)
            shop.firstUser = id;
    }
    // Every tenth row also carries a credit of 20. The remainder signs are followed by a space, so
    // arg() does not take them for placeholders.
    RuleUtil::write(c, s("INSERT INTO {Cash_Transection} ({Date}, {Description}, {Refno}, {DR}, {CR}, {User_Id}, {computer_id}) "
                         "%1SELECT %2, 'POS Cash Sales Invoice  ', CAST(n.i AS VARCHAR(20)), 105.5, CASE WHEN n.i % 10 = 0 THEN 20 ELSE 0 END, "
                         "%3 + n.i % %4, 1 + n.i % %5 FROM n")
                           .arg(numbersUpTo(Rows))
                           .arg(day)
                           .arg(shop.firstUser)
                           .arg(Users)
                           .arg(Stations));
    tx.commit();
    // Runs after the commit because PostgreSQL refuses VACUUM inside a transaction. The fresh
    // statistics let the planner judge the newly filled table.
    QSqlQuery(c.database()).exec(pg ? s("VACUUM ANALYZE") : s("ANALYZE"));
}

// The fixture has to exist before fill(), which writes through its connection.
FixtureShops<Shop> shop([](const QString& engine) {
    auto made = std::make_unique<Shop>();
    made->f = std::make_unique<CoreFixture>(engine);
    fill(*made, engine);
    return made;
});

ReportRequest oneDayHere()
{
    ReportRequest r;
    // Both ends are the same day, number 517 of the ledger. About 42 400 rows of a workstation lie
    // before it and about 82 on it, so the opening balance covers far more rows than the listing.
    r.period = {QDate(2025, 6, 1), QDate(2025, 6, 1)};
    r.options = {false, true};
    return r;
}

// The report object and the request are made once, outside the loop; only report() lies between
// begin() and end().
void BM_DrawerReport(benchmark::State& state, const QString& engine)
{
    Shop& sh = shop(engine);
    CashDrawerReport menu(sh.f->dm());
    const ReportRequest r = oneDayHere();
    ActionCounts counts(sh.f->db());
    for (auto _ : state) {
        counts.begin();
        const Report made = menu.report(r);
        benchmark::DoNotOptimize(made);
        counts.end();
    }
    counts.report(state);
}

// The same day read with two plain statements: the balance of the earlier rows, then the day's
// rows in date order.
void BM_DrawerReportRaw(benchmark::State& state, const QString& engine)
{
    Shop& sh = shop(engine);
    Connection& c = sh.f->db();
    const Dialect& d = c.dialect();
    const ReportRequest r = oneDayHere();
    const QVariant from = d.toDatabase(FieldType::Date, r.period.from);
    long long rows = 0;
    for (auto _ : state) {
        readRaw(c, s("SELECT SUM({DR}) - SUM({CR}) FROM {Cash_Transection} WHERE {Date} < ? AND {computer_id} = 1"), {from});
        // The date is bound twice as the period is one day. Only this read is given the row
        // counter, so the single balance row stays out of the figure.
        readRaw(c, s("SELECT * FROM {Cash_Transection} WHERE {Date} >= ? AND {Date} <= ? AND {computer_id} = 1 ORDER BY {Date}"),
                {from, from}, &rows);
    }
    state.counters["rows"] = double(rows);
}

void BM_TakeOver(benchmark::State& state, const QString& engine)
{
    Shop& sh = shop(engine);
    Connection& c = sh.f->db();
    ScriptedPrompter prompter;
    // Answers yes to questions, so that no take-over stops for a person.
    prompter.setDefaultAnswer(true);
    const qint64 a = sh.firstUser, b = sh.firstUser + 1;
    ActionCounts counts(c);
    for (auto _ : state) {
        counts.begin();
        CashDrawers::takeOver(c, a, s("A"), b, prompter);
        CashDrawers::takeOver(c, b, s("B"), a, prompter);
        counts.end();
    }
    counts.report(state);
}

void BM_TakeOverRaw(benchmark::State& state, const QString& engine)
{
    Shop& sh = shop(engine);
    Connection& c = sh.f->db();
    const qint64 a = sh.firstUser, b = sh.firstUser + 1;
    for (auto _ : state) {
        // The second move hands the rows back to the first user; without it the next iteration
        // would find none to move.
        for (const auto& [from, to] : {std::pair{a, b}, std::pair{b, a}}) {
            // Each direction has its own transaction, so an iteration includes the cost of two
            // commits.
            Transaction tx = c.transaction();
            execRaw(c, s("UPDATE {Cash_Transection} SET {User_Id} = ? WHERE {User_Id} = ?"), {to, from});
            tx.commit();
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerPerEngine({{"BM_DrawerReport", BM_DrawerReport}, {"BM_DrawerReportRaw", BM_DrawerReportRaw}, {"BM_TakeOver", BM_TakeOver},
                       {"BM_TakeOverRaw", BM_TakeOverRaw}},
                      5);
    // The shops live at namespace scope and would otherwise last until after main() returns.
    return runBenchmarks(argc, argv, [] { shop.clear(); });
}
