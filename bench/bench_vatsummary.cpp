// The VAT summary of a year (what "Print" of the VAT menu calls: the work
// table refilled in one transaction and its rows read back) beside the six
// bare aggregates it cannot avoid, on two years of documents: 200 000 sales
// invoices, 40 000 purchases, 10 000 sales and 5 000 purchase returns, 5 000
// VAT payments and 2 000 export entries. SQLite, and PostgreSQL when
// scripts/bench has started a server.

#include "corefixture.h"
#include "datamodule.h"
#include "fixtureshops.h"
#include "generator.h"
#include "reportperiod.h"
#include "ruleutil.h"
#include "vatreports.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

struct Documents {
    const char* table;
    const char* columns;  // after the date
    const char* values;   // of n.i
    const char* dateColumn;
    bool dateOnly;
    int rows;
    const char* vat;  // the column the summary sums
};

const Documents documents[] = {
    {"Sales_Main", "{Total_Amount}, {Net_Amount}, {Salestext}, {NonTaxInv}", "100 + n.i % 50, 105 + n.i % 50, 5, n.i % 3",
     "Date", false, 200000, "Salestext"},
    {"Purchase_Main", "{EntryDate}, {Total_Amount}, {Net_Amount}, {salestax}, {VatType}", "NULL, 300, 315, 15, n.i % 2",
     "Date", false, 40000, "salestax"},
    {"Sales_Main_Return", "{Total_Amount}, {netamount}, {taxt}", "40, 42, 2", "Date", false, 10000, "taxt"},
    {"Purchase_Main_Return", "{Total_Amount}, {netamount}, {Tax}", "30, 31.5, 1.5", "Date", false, 5000, "Tax"},
    {"VAT_Expencess", "{description}, {amount}", "'Rent', 4", "date", false, 5000, "amount"},
    {"Vat_Sales_Eexpot", "{description}, {Amount}", "'Export', 6", "Date", true, 2000, "Amount"},
};

// Two years of documents, one day after another.
void fill(CoreFixture& f, const QString& engine)
{
    Connection& c = f.db();
    const bool pg = engine == u"postgres";
    Transaction tx = c.transaction();
    for (const Documents& d : documents) {
        const QString day = pg ? (d.dateOnly ? QStringLiteral("DATE '2024-01-01' + n.i % 731")
                                             : QStringLiteral("TIMESTAMP '2024-01-01 10:00' + (n.i % 731) * INTERVAL '1 day'"))
                               : (d.dateOnly ? QStringLiteral("date('2024-01-01', '+' || (n.i % 731) || ' days')")
                                             : QStringLiteral("datetime('2024-01-01 10:00', '+' || (n.i % 731) || ' days')"));
        RuleUtil::write(c, QStringLiteral("INSERT INTO {%1} ({%2}, %3) "
                                          "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %4) "
                                          "SELECT %5, %6 FROM n")
                               .arg(QString::fromLatin1(d.table), QString::fromLatin1(d.dateColumn),
                                    QString::fromLatin1(d.columns))
                               .arg(d.rows)
                               .arg(day, QString::fromLatin1(d.values)));
    }
    tx.commit();
    QSqlQuery(c.database()).exec(pg ? QStringLiteral("VACUUM ANALYZE") : QStringLiteral("ANALYZE"));
}

FixtureShops<CoreFixture> shop([](const QString& engine) {
    auto made = std::make_unique<CoreFixture>(engine);
    fill(*made, engine);
    return made;
});

const ReportPeriod year{QDate(2025, 1, 1), QDate(2025, 12, 31)};

void BM_VatSummary(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = shop(engine);
    VatReports vat(f.db());
    for (auto _ : state) {
        Dataset& rows = vat.summary(year);
        double net = 0;
        for (int r = 0; r < rows.recordCount(); ++r)
            net += rows.valueAt(r, QStringLiteral("Cr")).toDouble() - rows.valueAt(r, QStringLiteral("Dr")).toDouble();
        benchmark::DoNotOptimize(net);
    }
}

// The six sums alone, with the same bounds.
void BM_VatSummaryRawAggregate(benchmark::State& state, const QString& engine)
{
    CoreFixture& f = shop(engine);
    Connection& c = f.db();
    const Dialect& d = c.dialect();
    for (auto _ : state) {
        double net = 0;
        for (const Documents& doc : documents) {
            const FieldType type = doc.dateOnly ? FieldType::Date : FieldType::DateTime;
            const auto row = RuleUtil::firstRow(
                c,
                QStringLiteral("SELECT COALESCE(SUM({%1}), 0) FROM {%2} WHERE {%3} >= ? AND {%3} < ?")
                    .arg(QString::fromLatin1(doc.vat), QString::fromLatin1(doc.table), QString::fromLatin1(doc.dateColumn)),
                {d.toDatabase(type, year.start()), d.toDatabase(type, year.end())}, 1);
            net += row ? row->at(0).toDouble() : 0;
        }
        benchmark::DoNotOptimize(net);
    }
}

} // namespace

int main(int argc, char** argv)
{
    registerPerEngine({{"BM_VatSummary", BM_VatSummary}, {"BM_VatSummaryRawAggregate", BM_VatSummaryRawAggregate}}, 10);
    return runBenchmarks(argc, argv, [] { shop.clear(); });
}
