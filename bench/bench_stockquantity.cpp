// The stock quantity report of a year ("Prepare Report": the aggregate over
// the four line tables and the workstation's work table refilled) beside the
// raw aggregate it cannot avoid (the same sums per item, written nowhere),
// on two years of documents of 20 000 items: 20 000 purchase invoices with
// 100 000 lines, 100 000 sales invoices with 300 000 lines, 10 000 lines
// returned each way. SQLite, and PostgreSQL when scripts/bench has started a
// server.

#include "corefixture.h"
#include "datamodule.h"
#include "fieldtype.h"
#include "fixtureshops.h"
#include "generator.h"
#include "latin1.h"
#include "reportperiod.h"
#include "ruleutil.h"
#include "stockquantity.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int Items = 20000;

// Inserts `rows` rows made from n.i = 1 .. rows.
void insert(Connection& c, const QString& table, const QString& columns, const QString& values, int rows)
{
    RuleUtil::write(c, QStringLiteral("INSERT INTO {%1} (%2) ").arg(table, columns) + numbersUpTo(rows)
                           + QStringLiteral("SELECT %1 FROM n").arg(values));
}

// Two years, one day after another, by n.i.
QString day(bool pg)
{
    return pg ? QStringLiteral("TIMESTAMP '2024-01-01 10:00' + (n.i % 731) * INTERVAL '1 day'")
              : QStringLiteral("datetime('2024-01-01 10:00', '+' || (n.i % 731) || ' days')");
}

QString code(bool pg)
{
    return pg ? QStringLiteral("'B' || lpad(((n.i * 7) % %1)::text, 6, '0')").arg(Items)
              : QStringLiteral("'B' || substr('000000' || ((n.i * 7) % %1), -6)").arg(Items);
}

void fill(CoreFixture& f, const QString& engine)
{
    Connection& c = f.db();
    const bool pg = engine == u"postgres";
    Transaction tx = c.transaction();
    const QString item = pg ? QStringLiteral("'B' || lpad((n.i - 1)::text, 6, '0')")
                            : QStringLiteral("'B' || substr('000000' || (n.i - 1), -6)");
    insert(c, s("Stock"), s("{Barcode}, {Arabic_Name}, {Qty_Enventory}, {menufacturer_id}, {Main_Catagory_id}, {location}"),
           item + s(", 'Item ' || n.i, 10, n.i % 40, n.i % 25, 'R' || (n.i % 90)"), Items);
    // Every tenth invoice is left open: its lines count nowhere.
    insert(c, s("Purchase_Main"), s("{Purchase_Main_Id}, {Date}, {Save1}"),
           s("n.i, %1, CASE WHEN n.i % 10 = 0 THEN 0 ELSE 1 END").arg(day(pg)), 20000);
    insert(c, s("Purchase_Detial"), s("{Purchase_Main_ID}, {date}, {barcode}, {Sub_Catagory_Name}, {Qty}, {AccountType}"),
           s("1 + n.i % 20000, %1, %2, 'Item', 5, 0").arg(day(pg), code(pg)), 100000);
    insert(c, s("Sales_Main"), s("{Sales_Main_Id}, {Date}, {Save1}"),
           s("n.i, %1, CASE WHEN n.i % 10 = 0 THEN 0 ELSE 1 END").arg(day(pg)), 100000);
    insert(c, s("Sales_Detial"), s("{Sales_Main_Id}, {date}, {barcode}, {Sub_Catagory_Name}, {Qty}"),
           s("1 + n.i % 100000, %1, %2, 'Item', 1").arg(day(pg), code(pg)), 300000);
    insert(c, s("Purchase_Detial_Return"), s("{date}, {barcode}, {Sub_Catagory_Name}, {Qty}"),
           s("%1, %2, 'Item', 1").arg(day(pg), code(pg)), 10000);
    insert(c, s("Sales_Detial_Return"), s("{date}, {barcode}, {Sub_Catagory_Name}, {Qty}"),
           s("%1, %2, 'Item', 1").arg(day(pg), code(pg)), 10000);
    tx.commit();
    QSqlQuery(c.database()).exec(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

FixtureShops<CoreFixture> shop([](const QString& engine) {
    auto made = std::make_unique<CoreFixture>(engine);
    fill(*made, engine);
    return made;
});

const ReportPeriod year{QDate(2025, 1, 1), QDate(2025, 12, 31)};

void BM_StockQuantity(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = shop(engine);
    StockQuantityReport report(f.dm());
    for (auto _ : state)
        report.prepare(year);
    state.counters["items"] = f.dm().CompanyADO.scalar(QStringLiteral("SELECT COUNT(*) FROM StocQtyTMP")).toDouble();
}

// The period's and the opening sums per item alone, with the same bounds
// and the same posted-invoice joins, read and written nowhere.
void BM_StockQuantityRawAggregate(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = shop(engine);
    Connection& c = f.db();
    const Dialect& d = c.dialect();
    const QVariant start = d.toDatabase(FieldType::DateTime, year.start());
    const QVariant end = d.toDatabase(FieldType::DateTime, year.end());
    const QString sql = QStringLiteral(
        "SELECT code, SUM(CASE WHEN dt >= ? THEN qty ELSE 0 END), SUM(CASE WHEN dt < ? THEN qty ELSE 0 END) FROM ("
        " SELECT d.{barcode} AS code, d.{Qty} AS qty, d.{date} AS dt FROM {Purchase_Detial} d"
        "  JOIN {Purchase_Main} h ON h.{Purchase_Main_Id} = d.{Purchase_Main_ID} WHERE h.{Save1} = 1 AND d.{date} < ?"
        " UNION ALL SELECT {barcode}, -{Qty}, {date} FROM {Purchase_Detial_Return} WHERE {date} < ?"
        " UNION ALL SELECT d.{barcode}, -d.{Qty}, d.{date} FROM {Sales_Detial} d"
        "  JOIN {Sales_Main} h ON h.{Sales_Main_Id} = d.{Sales_Main_Id} WHERE h.{Save1} = 1 AND d.{date} < ?"
        " UNION ALL SELECT {barcode}, {Qty}, {date} FROM {Sales_Detial_Return} WHERE {date} < ?) lines"
        " GROUP BY code");
    int items = 0;
    for (auto _ : state) {
        items = int(RuleUtil::allRows(c, sql, {start, start, end, end, end, end}, 3).size());
        benchmark::DoNotOptimize(items);
    }
    state.counters["items"] = items;
}

} // namespace

int main(int argc, char** argv)
{
    registerPerEngine({{"BM_StockQuantity", BM_StockQuantity},
                       {"BM_StockQuantityRawAggregate", BM_StockQuantityRawAggregate}},
                      5);
    return runBenchmarks(argc, argv, [] { shop.clear(); });
}
