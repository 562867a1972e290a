/*
 * Checks the percentage price update and the profit update by seeding a few rows, running the
 * operation and comparing what the database holds with figures worked out by hand. init() gives
 * each test its own CoreFixture; item(), saleLine() and purchaseLine() fill it, and prices() and
 * line() read the result back by SQL instead of through the datasets. The fixture's scripted
 * prompter answers the confirmation and records the messages shown. The cancel and failure tests
 * compare table snapshots, so a half-done run would show up as a difference.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "pricechange.h"
#include "profitupdate.h"
#include "testdb.h"

#include <QLocale>
#include <QTest>
#include <memory>

using Kind = ScriptedPrompter::Kind;

// addColumn and QFETCH carry values through Qt's meta-type system, so the struct is declared here
// at file scope, ahead of percentages_data(), which first uses it.
Q_DECLARE_METATYPE(PriceChange::Percentages)

// Price changes by percentage and the profit update.
class TestPriceChange : public QObject {
    Q_OBJECT
public:
    explicit TestPriceChange(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    // Goes through the data module's Stock dataset instead of a plain insert. A markup above 0
    // makes the sale price follow the cost, so leave it at 0 when a test wants the retail
    // percentage to act by itself.
    qint64 item(const QString& barcode, double cost, double sale, double wholesale, double markup = 0)
    {
        return CoreFixture::store(f_->dm().Stock,
                                  {{"Barcode", barcode}, {"Unit_Prince", cost}, {"Sales_Price", sale},
                                   {"wholesaleprice", wholesale}, {"Salespriceper", markup}},
                                  "Lineno")
            .toLongLong();
    }
    // Returns cost, retail and wholesale in that order, which the expected lists rely on. A column
    // name cannot be a bound parameter, so it is put into the text, while the barcode is bound.
    QList<double> prices(const QString& barcode)
    {
        QList<double> out;
        for (const char* col : {"Unit_Prince", "Sales_Price", "wholesaleprice"})
            out << f_->scalar(QStringLiteral("SELECT {%1} FROM {Stock} WHERE {Barcode} = ?").arg(col), {barcode}).toDouble();
        return out;
    }
    // The tests share December 2026, so only the day and hour vary; without an hour the result is
    // midnight, the first moment of that day.
    static QDateTime at(int day, int hour = 0)
    {
        return QDateTime(QDate(2026, 12, day), QTime(hour, 0));
    }
    // The discount is an amount for the whole line, not per piece. A cost given here pre-fills
    // p_price, which lets a test tell a line the update left alone from one it rewrote.
    qint64 saleLine(qint64 invoice, const QString& barcode, double qty, double price, double disc, const QDateTime& when,
                    double cost = 0)
    {
        return f_->insertRow("Sales_Detial", {{"Sales_Main_Id", invoice}, {"barcode", barcode}, {"Qty", qty},
                                              {"Unit_Prince", price}, {"discamount", disc}, {"date", when},
                                              {"p_price", cost}});
    }
    void purchaseLine(const QString& barcode, double cost, const QDateTime& when)
    {
        f_->insertRow("Purchase_Detial", {{"barcode", barcode}, {"costprice", cost}, {"date", when}});
    }
    // Returns cost per piece, profit and total cost in that order. A column still NULL reads as
    // 0.0, as the untouched line in profitPeriod() shows.
    QVariantList line(qint64 id)
    {
        return {f_->scalar("SELECT {p_price} FROM {Sales_Detial} WHERE {Sales_id} = ?", {id}).toDouble(),
                f_->scalar("SELECT {profit} FROM {Sales_Detial} WHERE {Sales_id} = ?", {id}).toDouble(),
                f_->scalar("SELECT {Total_Cost} FROM {Sales_Detial} WHERE {Sales_id} = ?", {id}).toDouble()};
    }
    BatchResult update(const QDate& from, const QDate& to)
    {
        return ProfitUpdate::run(f_->db(), from, to, f_->prompter());
    }

private slots:
    void init() { f_ = std::make_unique<CoreFixture>(backend_); }
    void cleanup()
    {
        // The default locale belongs to the whole process, so profitPeriod()'s change is undone
        // here, where it happens even if the test stopped at a failed check.
        QLocale::setDefault(QLocale::c());
        f_.reset();
    }

    void percentages_data()
    {
        QTest::addColumn<PriceChange::Percentages>("p");
        QTest::addColumn<double>("markup");
        QTest::addColumn<QList<double>>("after");
        // The three figures are purchase, retail and wholesale percent: 200 + 10 % = 220, 300
        // stays, 250 - 5 % = 237.5.
        QTest::newRow("purchase 10, retail 0, wholesale -5")
            << PriceChange::Percentages{10, 0, -5} << 0.0 << QList<double>{220, 300, 237.5};
        // The retail percentage is 0, yet the sale price moves: the new cost 220 plus the 50 %
        // markup gives 330.
        QTest::newRow("markup item: sale follows the new cost")
            << PriceChange::Percentages{10, 0, -5} << 50.0 << QList<double>{220, 330, 237.5};
        QTest::newRow("all zero changes nothing") << PriceChange::Percentages{} << 0.0 << QList<double>{200, 300, 250};
        // Lowering by 100 % is allowed and ends at a price of exactly 0.
        QTest::newRow("retail lowered 100") << PriceChange::Percentages{0, -100, 0} << 0.0 << QList<double>{200, 0, 250};
    }
    void percentages()
    {
        QFETCH(PriceChange::Percentages, p);
        QFETCH(double, markup);
        QFETCH(QList<double>, after);

        item("AB12", 200, markup > 0 ? 300 : 300, 250, markup);
        if (markup > 0)
            f_->exec("UPDATE {Stock} SET {Sales_Price} = 300");
        // The callback's two numbers are flattened into one list, so a single item reported once
        // gives {1, 1}.
        QList<double> progress;
        QCOMPARE(PriceChange::run(f_->db(), p, f_->prompter(), [&](int done, int total) { progress << done << total; }),
                 BatchResult::Done);
        QCOMPARE(prices("AB12"), after);
        QCOMPARE(progress, (QList<double>{1, 1}));
        QCOMPARE(f_->prompter().texts(Kind::Confirm), QStringList{"Are you Sure to Update Prices"});
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"Prices Updating Finish"});
    }

    // Each run applies to the price as it stands: twice 10 % is 21 %, and
    // raising then lowering by 10 does not come back.
    void runsCompound()
    {
        item("AB12", 100, 200, 0);
        item("CD34", 50, 80, 60);
        for (int run = 0; run < 2; ++run)
            PriceChange::run(f_->db(), {10, 10, 10}, f_->prompter());
        // 100 goes to 110 and then 121, 50 to 55 and then 60.5; a wholesale price of 0 stays 0
        // whatever the percentage.
        QCOMPARE(prices("AB12"), (QList<double>{121, 242, 0}));
        QCOMPARE(prices("CD34"), (QList<double>{60.5, 96.8, 72.6}));
        // 10 % off 121 is 12.1, which leaves 108.9 and not the 110 of the first run.
        PriceChange::run(f_->db(), {-10, 0, 0}, f_->prompter());
        QCOMPARE(prices("AB12")[0], 108.9);
    }

    void cancelledOrFailedChangesNothing()
    {
        item("AB12", 100, 200, 150);
        item("CD34", 50, 80, 60);
        const QStringList tables{"Stock"};
        const QStringList before = snapshot(f_->db(), tables);
        // Queued before the run because the confirmation is asked inside it; false stands for the
        // user declining.
        f_->prompter().queueAnswer(false);
        QCOMPARE(PriceChange::run(f_->db(), {10, 10, 10}, f_->prompter()), BatchResult::Cancelled);
        QCOMPARE(snapshot(f_->db(), tables), before);

        // The lambda reports whether that run ended as Failed. The two items need at least two
        // writes, hence the lower bound checked below.
        const int failures = failEveryWrite(f_->db(), tables, [&] {
            return PriceChange::run(f_->db(), {10, 10, 10}, f_->prompter()) == BatchResult::Failed;
        });
        QVERIFY(failures >= 2);
        // Exactly one raise has been applied. Had a failed run kept its change, the next one would
        // have compounded it, taking 100 past 110 to 121.
        QCOMPARE(prices("AB12"), (QList<double>{110, 220, 165}));
    }

    void boxesTakeWholeNumbers_data()
    {
        QTest::addColumn<QString>("retail");
        QTest::addColumn<bool>("taken");
        QTest::newRow("negative") << "-5" << true;
        // A box left blank is accepted like a number instead of being refused.
        QTest::newRow("blank") << " " << true;
        QTest::newRow("decimal") << "2.5" << false;
        QTest::newRow("letters") << "ten" << false;
    }
    void boxesTakeWholeNumbers()
    {
        QFETCH(QString, retail);
        QFETCH(bool, taken);
        // Mind the argument order: retail comes first and the purchase percentage is the third,
        // unlike the struct, which begins with purchase.
        const auto p = PriceChange::read(retail, "0", "3", f_->prompter());
        QCOMPARE(p.has_value(), taken);
        if (taken)
            QCOMPARE(p->purchase, 3);
        else
            QCOMPARE(f_->prompter().texts(Kind::Info),
                     QStringList{"\"Retial Price %\" must hold a whole number of percent, such as 10 or -5."});
    }

    // Lines on From and on To are updated, the day after is not, whatever
    // the locale writes dates as.
    void profitPeriod_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("en_US") << "en_US";
        QTest::newRow("de_DE") << "de_DE";
        QTest::newRow("ar_EG") << "ar_EG";
    }
    void profitPeriod()
    {
        QFETCH(QString, locale);
        // Code that formats or parses dates through the default locale would now write them
        // differently, which must not move the period's borders.
        QLocale::setDefault(QLocale(locale));
        item("AB12", 5, 100, 0);
        // This purchase cost of 7 has to win over the item's own 5 on both lines in the period.
        purchaseLine("AB12", 7, at(1));
        const qint64 first = f_->insertRow("Sales_Main", {{"Date", at(9)}, {"Save1", 1}});
        const qint64 after = f_->insertRow("Sales_Main", {{"Date", at(13)}, {"Save1", 1}});
        const qint64 onFrom = saleLine(first, "AB12", 3, 10, 2, at(9));
        // At 23:00 on the last day the line still counts, so To covers the whole day and not just
        // its midnight.
        const qint64 onTo = saleLine(first, "AB12", 1, 10, 0, at(12, 23));
        // Midnight of the 13th is the first moment outside the period. The cost of 4 is seeded so
        // that an unwanted update to 7 would be seen.
        const qint64 dayAfter = saleLine(after, "AB12", 1, 10, 0, at(13), 4);
        QCOMPARE(update(QDate(2026, 12, 9), QDate(2026, 12, 12)), BatchResult::Done);
        // Sold for 3 x 10 = 30, less 3 x 7 = 21 cost and 2 discount, leaves a profit of 7.
        QCOMPARE(line(onFrom), (QVariantList{7.0, 7.0, 21.0}));
        QCOMPARE(line(onTo), (QVariantList{7.0, 3.0, 7.0}));
        QCOMPARE(line(dayAfter), (QVariantList{4.0, 0.0, 0.0}));
        // The invoice takes the sums of its lines: profit 7 + 3 = 10, cost 21 + 7 = 28.
        QCOMPARE(f_->scalar("SELECT {profit} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?", {first}).toDouble(), 10.0);
        QCOMPARE(f_->scalar("SELECT {Total_Cost} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?", {first}).toDouble(), 28.0);
        // NULL proves the later invoice was not written at all, where a 0 would mean it had been
        // recalculated.
        QVERIFY(f_->scalar("SELECT {profit} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?", {after}).isNull());
        QCOMPARE(f_->prompter().texts(Kind::Info), QStringList{"All profit update"});
    }

    // Which purchase gives a line its cost; the retail price stays.
    void profitCost_data()
    {
        QTest::addColumn<QList<double>>("purchases");  // cost, day pairs
        QTest::addColumn<QString>("barcode");
        QTest::addColumn<double>("lineCost");
        QTest::addColumn<double>("itemCost");
        // The sale is on the 10th, so the purchase of the 5th at 8 counts; the later one at 9 does
        // not reach the item's cost either.
        QTest::newRow("last purchase on or before the sale") << QList<double>{6, 1, 8, 5, 9, 20} << "AB12" << 8.0 << 8.0;
        QTest::newRow("only purchases after: the first") << QList<double>{9, 20, 11, 25} << "AB12" << 9.0 << 9.0;
        QTest::newRow("no purchase: the item's cost") << QList<double>{} << "AB12" << 5.0 << 5.0;
        // The line keeps the 4 it was seeded with although a purchase of GONE exists, and AB12
        // keeps its 5.
        QTest::newRow("barcode names no item: the line keeps its cost") << QList<double>{6, 1} << "GONE" << 4.0 << 5.0;
    }
    void profitCost()
    {
        QFETCH(QList<double>, purchases);
        QFETCH(QString, barcode);
        QFETCH(double, lineCost);
        QFETCH(double, itemCost);

        item("AB12", 5, 100, 0);
        // The list is read in steps of two, and an empty list skips the loop. Purchases of AB12
        // are written in lower case, so they are found only if case is ignored.
        for (int i = 0; i + 1 < purchases.size(); i += 2)
            purchaseLine(barcode == "GONE" ? "GONE" : "ab12", purchases[i], at(int(purchases[i + 1]), 8));
        const qint64 invoice = f_->insertRow("Sales_Main", {{"Date", at(10)}});
        const qint64 sold = saleLine(invoice, barcode, 2, 80, 0, at(10), 4);
        QCOMPARE(update(QDate(2026, 12, 1), QDate(2026, 12, 31)), BatchResult::Done);
        // With a cost of 8, two pieces sold at 80 give a profit of 2 x 72 = 144 and a total cost
        // of 16.
        QCOMPARE(line(sold), (QVariantList{lineCost, 2 * (80 - lineCost), 2 * lineCost}));
        QCOMPARE(prices("AB12"), (QList<double>{itemCost, 100, 0}));
    }

    void profitOverAnEmptyPeriodZeroesItsInvoices()
    {
        // An invoice without lines but with old totals: the update has to reset them to 0, not
        // skip the invoice for want of lines.
        const qint64 invoice = f_->insertRow("Sales_Main", {{"Date", at(10)}, {"profit", 50}, {"Total_Cost", 20}});
        QCOMPARE(update(QDate(2026, 12, 10), QDate(2026, 12, 10)), BatchResult::Done);
        QCOMPARE(f_->scalar("SELECT {profit} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?", {invoice}).toDouble(), 0.0);
        QCOMPARE(f_->scalar("SELECT {Total_Cost} FROM {Sales_Main} WHERE {Sales_Main_Id} = ?", {invoice}).toDouble(), 0.0);
    }

    void profitCancelledOrFailedChangesNothing()
    {
        item("AB12", 5, 100, 0);
        purchaseLine("AB12", 7, at(1));
        const qint64 invoice = f_->insertRow("Sales_Main", {{"Date", at(10)}, {"Save1", 1}});
        saleLine(invoice, "AB12", 3, 10, 2, at(10));
        saleLine(invoice, "AB12", 1, 10, 0, at(11));
        const QStringList tables{"Stock", "Sales_Detial", "Sales_Main", "Purchase_Detial"};
        const QStringList before = snapshot(f_->db(), tables);
        f_->prompter().queueAnswer(false);
        QCOMPARE(update(QDate(2026, 12, 1), QDate(2026, 12, 31)), BatchResult::Cancelled);
        QCOMPARE(snapshot(f_->db(), tables), before);
        const int failures = failEveryWrite(f_->db(), tables, [&] {
            return update(QDate(2026, 12, 1), QDate(2026, 12, 31)) == BatchResult::Failed;
        });
        // The seeded data gives at least four rows to write: two sale lines, the item's cost and
        // the invoice's totals.
        QVERIFY(failures >= 4);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPriceChange)
#include "tst_pricechange.moc"
