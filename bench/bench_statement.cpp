// The statement of account and the full statement of a customer with
// 50 000 ledger rows over two years (what "Refresh" and "Applay" call: the
// statement built and its rows read as the grid shows them: counted, and
// the first screenful laid out) beside the bare statements they cannot avoid: the
// opening sums and the period's rows, and for the full statement the item
// lines of the documents. The shop holds 250 000 ledger rows on 201
// accounts and 5 000 sales invoices of 4 lines. SQLite, and PostgreSQL when
// scripts/bench has started a server.

#include "benchshop.h"
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "fieldtype.h"
#include "fixtureshops.h"
#include "generator.h"
#include "latin1.h"
#include "ruleutil.h"
#include "statement.h"
#include "statementreport.h"

#include <QSqlQuery>

#include <benchmark/benchmark.h>
#include <algorithm>
#include <memory>

namespace {

constexpr int CustomerRows = 50000;
constexpr int OtherRows = 200000;
constexpr int Invoices = 5000;
constexpr int LinesPerInvoice = 4;

struct Shop {
    std::unique_ptr<CoreFixture> f;
    qint64 customer = 0;
};

// Two years of rows, one day after another: every second row of the
// customer's a sales invoice, the others receipts.
void fill(Shop& shop, const QString& engine)
{
    CoreFixture& f = *shop.f;
    Connection& c = f.db();
    const bool pg = engine == u"postgres";
    const auto day = [pg](const char* n) {
        return pg ? s("TIMESTAMP '2024-01-01 10:00' + (%1 % 731) * INTERVAL '1 day'").arg(s(n))
                  : s("datetime('2024-01-01 10:00', '+' || (%1 % 731) || ' days')").arg(s(n));
    };
    Transaction tx = c.transaction();
    shop.customer = f.insertRow(s("Sub_Accounts"), {{s("Descriptoin"), s("Big Customer")}, {s("drcr"), 1}, {s("SupCus"), 1}});
    f.insertRow(s("AccountsList"), {{s("AccountName"), s("Big Customer")}, {s("AccNo"), shop.customer}});
    RuleUtil::write(c, s("INSERT INTO {Sales_Main} ({Date}, {Total_Amount}) ") + numbersUpTo(Invoices) + s("SELECT %1, 100 FROM n").arg(day("n.i")));
    RuleUtil::write(c, s("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, {T_Prince}) ")
                           + numbersUpTo(Invoices * LinesPerInvoice)
                           + s("SELECT (n.i - 1) / %1 + (SELECT MIN({Sales_Main_Id}) FROM {Sales_Main}), 'Item ' || n.i, 1 + n.i % 5, 5, "
                               "5 * (1 + n.i % 5) FROM n")
                                 .arg(LinesPerInvoice));
    RuleUtil::write(c, s("INSERT INTO {Transection} ({Sub_Account}, {Date}, {Tran_Type}, {Refno}, {Description}, {DR}, {CR}) ")
                           + numbersUpTo(CustomerRows)
                           + s("SELECT %1, %2, CASE WHEN n.i % 2 = 0 THEN 'SI' ELSE 'RV' END, "
                               "CASE WHEN n.i % 2 = 0 THEN (n.i / 2) % %3 + (SELECT MIN({Sales_Main_Id}) FROM {Sales_Main}) ELSE n.i END, "
                               "'Row ' || n.i, CASE WHEN n.i % 2 = 0 THEN 100.25 ELSE 0 END, CASE WHEN n.i % 2 = 0 THEN 0 ELSE 99.75 END "
                               "FROM n")
                                 .arg(shop.customer)
                                 .arg(day("n.i * 731 / %1").arg(CustomerRows))
                                 .arg(Invoices));
    RuleUtil::write(c, s("INSERT INTO {Sub_Accounts} ({Descriptoin}, {drcr}) ") + numbersUpTo(200) + s("SELECT 'Other ' || n.i, 1 FROM n"));
    RuleUtil::write(c, s("INSERT INTO {Transection} ({Sub_Account}, {Date}, {Tran_Type}, {Refno}, {Description}, {DR}, {CR}) ")
                           + numbersUpTo(OtherRows)
                           + s("SELECT (SELECT MAX({Lineno}) FROM {Sub_Accounts}) - n.i % 200, %1, 'JV', n.i, 'Other', 10, 0 FROM n")
                                 .arg(day("n.i * 731 / %1").arg(OtherRows)));
    tx.commit();
    QSqlQuery(c.database()).exec(pg ? s("VACUUM ANALYZE") : s("ANALYZE"));
}

FixtureShops<Shop> shop([](const QString& engine) {
    auto made = std::make_unique<Shop>();
    made->f = std::make_unique<CoreFixture>(engine);
    fill(*made, engine);
    return made;
});

ReportRequest twoYears()
{
    ReportRequest r;
    r.period = {QDate(2024, 1, 1), QDate(2025, 12, 31)};
    return r;
}

// The rows and columns a statement's grid shows at once.
constexpr int ScreenRows = 40;
const QStringList& shownColumns()
{
    static const QStringList columns{s("col1"), s("col2"), s("col3"), s("col4"), s("col5"),
                                     s("col6"), s("col7"), s("col8"), s("col9")};
    return columns;
}

// What the screen's button calls, with the statements it ran and the rows
// the grid holds afterwards.
template <class Menu, class Choose>
void runMenu(benchmark::State& state, const QString& engine, Choose choose)
{
    Shop& sh = shop(engine);
    Menu menu(sh.f->dm());
    choose(menu, sh);
    const ReportRequest r = twoYears();
    qint64 statements = 0, rows = 0;
    for (auto _ : state) {
        const auto before = sh.f->db().counts();
        menu.refresh(r);
        statements += sh.f->db().counts().statements - before.statements;
        Dataset& shown = menu.rows();
        rows = shown.recordCount();
        for (int row = 0; row < std::min(ScreenRows, int(rows)); ++row)
            for (const QString& column : shownColumns())
                benchmark::DoNotOptimize(shown.valueAt(row, column));
    }
    state.counters["statements"] = double(statements) / double(state.iterations());
    state.counters["rows"] = double(rows);
}

void BM_Statement(benchmark::State& state, const QString& engine)
{
    runMenu<Statements::StatementMenu>(state, engine, [](auto& m, Shop& sh) { m.choose(sh.customer); });
}

void BM_FullStatement(benchmark::State& state, const QString& engine)
{
    runMenu<Statements::FullStatementMenu>(state, engine, [](auto& m, Shop&) {
        m.searchParties(s("Big Customer"));
        m.choose();
    });
}

// The bare statements: the opening sums, the period's rows (and the item
// lines of its invoices), every row read.
void raw(benchmark::State& state, const QString& engine, bool items)
{
    Shop& sh = shop(engine);
    Connection& c = sh.f->db();
    const Dialect& d = c.dialect();
    const ReportRequest r = twoYears();
    const QVariant start = d.toDatabase(FieldType::DateTime, r.period.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, r.period.end());
    long long rows = 0;
    for (auto _ : state) {
        long long n = 0;
        readRaw(c, s("SELECT SUM({DR}), SUM({CR}) FROM {Transection} WHERE {Sub_Account} = ? AND {Date} < ?"), {sh.customer, start});
        readRaw(c, s("SELECT {Date}, {Description}, {Tran_Type}, {Refno}, {DR}, {CR}, {TRN}, {Lineno} FROM {Transection} "
                     "WHERE {Sub_Account} = ? AND {Date} >= ? AND {Date} < ? ORDER BY {Date}, {Lineno}"),
                {sh.customer, start, end}, &n);
        rows = n;
        if (items) {
            readRaw(c, s("SELECT {Sales_Main_Id}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, {T_Prince} FROM {Sales_Detial} "
                         "WHERE {Sales_Main_Id} IN (SELECT {Refno} FROM {Transection} WHERE {Sub_Account} = ? AND "
                         "{Tran_Type} = 'SI' AND {Date} >= ? AND {Date} < ?) ORDER BY {Sales_Main_Id}, {Sales_id}"),
                    {sh.customer, start, end}, &n);
            rows += n;
        }
    }
    state.counters["rows"] = double(rows);
}

void BM_StatementRaw(benchmark::State& state, const QString& engine)
{
    raw(state, engine, false);
}

void BM_FullStatementRaw(benchmark::State& state, const QString& engine)
{
    raw(state, engine, true);
}

} // namespace

int main(int argc, char** argv)
{
    registerPerEngine({{"BM_Statement", BM_Statement}, {"BM_StatementRaw", BM_StatementRaw}, {"BM_FullStatement", BM_FullStatement},
                       {"BM_FullStatementRaw", BM_FullStatementRaw}},
                      5);
    return runBenchmarks(argc, argv, [] { shop.clear(); });
}
