/*
 * Drives a counter sale from scan to posting, then the reopening, printing and closing that can
 * follow, and checks the rows left in the database. Before each test init builds books, items and
 * a PosSale; ring enters a sale through it, save posts it, and small readers such as journal,
 * drawer and balances turn the outcome into text or numbers. PosSale works on the datasets of
 * dm(), so a test can edit the current header or line there and save picks it up. A save moves on
 * to a new open sale, so a test that needs the old one calls findSale first. Snapshots taken
 * before and after a step show that a refusal or failure wrote nothing.
 */
#include "datamodule.h"
#include "dialect.h"
#include "dataset.h"
#include "fieldtype.h"
#include "passwords.h"
#include "posclosing.h"
#include "possale.h"
#include "posreceipt.h"
#include "readback.h"
#include "rights.h"
#include "output.h"
#include "salesfixture.h"
#include "session.h"
#include "testdb.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QSqlQuery>
#include <QTest>
#include <QSet>
#include <barrier>
#include <cmath>
#include <memory>
#include <thread>

namespace {

// A whole sale as the cashier makes it: each barcode scanned once, the
// customer chosen, the payment kind, an extra discount.
struct Sale {
    // A barcode repeated here counts up on one line, so {"A1", "A1"} is a single line of quantity
    // 2. wholeSale checks the stock of the first barcode against the number of scans, so its rows
    // must scan one item only.
    QStringList scans;
    int cash = 0;              // 0 cash, 1 credit, 2 card
    bool customer = false;     // "Customer One" instead of the counter's cash customer
    // An amount before VAT. It lowers the VAT as well: 10 off takes 0.5 with it, so the net falls
    // by 10.5. With 0, ring leaves the discount untouched.
    double otherDiscount = 0;
};

} // namespace

// Gives Sale the metatype that addColumn and QFETCH use to carry it through a data table. The
// macro specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Sale)

// Sales at the counter, from the scan to the posting, on the sales fixture:
// items (cost 60) "A1" at 150 with VAT 5, 10 in stock and 10 in the store
// "Shop"; "R1" at 130 with VAT 5; "Z0" at 100 zero-rated.
class TestPosSale : public SalesBookTest {
    Q_OBJECT
public:
    using SalesBookTest::SalesBookTest;

private:
    std::unique_ptr<PosSale> pos_;

    // Each item costs 60, so an expected cost is 60 times the units sold. The price is without
    // VAT: "A1" at 150 with VAT 5 sells for 157.5.
    void addItem(const QString& barcode, double price, double vat, double qty)
    {
        f_->insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), barcode},
                                                {QStringLiteral("Arabic_Name"), QStringLiteral("ITEM ") + barcode},
                                                {QStringLiteral("Sub_Catagory_id"), 77},
                                                {QStringLiteral("Unit_Prince"), 60.0},
                                                {QStringLiteral("VAT"), vat},
                                                {QStringLiteral("Sales_Price"), price},
                                                {QStringLiteral("Unit_Id"), 4},
                                                {QStringLiteral("Qty"), qty}});
    }

    // With 0 a save writes the journal of cash and card sales itself; with 1 it leaves them to
    // PosClosing. Set it before the save it is meant to govern.
    void setClosingType(int type) { f_->setCompany({{QStringLiteral("POSClosingType"), type}}); }

    // Enters a sale and returns its id but does not save it, so a test can still change the header
    // or a line before the posting. The sale stays the current one until the next ring or save.
    qint64 ring(const Sale& s)
    {
        const qint64 sale = pos_->startSale();
        if (s.customer)
            pos_->chooseCustomer(customerId_);
        for (const QString& barcode : s.scans)
            pos_->addBarcode(barcode);
        pos_->setPaymentKind(s.cash);
        if (s.otherDiscount != 0)
            pos_->setOtherDiscount(s.otherDiscount);
        return sale;
    }

    // Turns the fixture's role-to-account map round, so that journal rows can be compared by role
    // name instead of by ids that differ from run to run. Should two roles share an account, the
    // one inserted last gives the name.
    QHash<qint64, QString> roles() const
    {
        QHash<qint64, QString> role;
        for (auto it = acc_.cbegin(); it != acc_.cend(); ++it)
            role.insert(it.value(), it.key());
        return role;
    }

    // Rows of the sale's journal in order: role, side, amount, description.
    QStringList journal(qint64 sale)
    {
        const QHash<qint64, QString> role = roles();
        // The query is returned by reference and belongs to the connection, not to this method.
        // The filter on 'SI' keeps out journal rows of another kind that carry the same number.
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Sub_Account}, {DR}, {CR}, {Description} FROM {Transection} "
                                     "WHERE {Refno} = ? AND {Tran_Type} = 'SI' ORDER BY {Lineno}")),
                                 {sale});
        QStringList rows;
        while (q.next()) {
            // The side is decided by NULL, not by the amount: a DR of 0 still prints as a debit,
            // and CR is read only where DR is NULL. The format gives "300" and "129.5" without
            // trailing zeros, and an account outside the fixture's roles prints as "?".
            const bool debit = !q.value(1).isNull();
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(role.value(q.value(0).toLongLong(), QStringLiteral("?")), debit ? QStringLiteral("DR") : QStringLiteral("CR"),
                             QString::number((debit ? q.value(1) : q.value(2)).toDouble(), 'g', 12), q.value(3).toString());
        }
        // Releases the result set while the query object stays with the connection for later use.
        q.finish();
        return rows;
    }
    // Each account's balance, debits less credits, over the whole journal.
    QStringList balances()
    {
        const QHash<qint64, QString> role = roles();
        // COALESCE is needed because a row fills one side and leaves the other NULL; NULL in the
        // subtraction would drop the row from the sum. Credit balances come out negative, as
        // "Sales -670".
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
            "SELECT {Sub_Account}, SUM(COALESCE({DR}, 0) - COALESCE({CR}, 0)) FROM {Transection} GROUP BY {Sub_Account}")));
        QStringList rows;
        // Rounded to two decimals, so that remainders of binary fractions left by the summing do
        // not show up in the text.
        while (q.next())
            rows << QStringLiteral("%1 %2").arg(role.value(q.value(0).toLongLong(), QStringLiteral("?")),
                                                QString::number(std::round(q.value(1).toDouble() * 100) / 100, 'g', 12));
        q.finish();
        // GROUP BY promises no order, so the rows are sorted to compare with a fixed list, which
        // must be in alphabetical order too.
        rows.sort();
        return rows;
    }
    // The side's name goes between the braces, so "DR" becomes {DR}. An empty journal gives 0
    // rather than NULL, which lets the debit and credit totals be compared before anything is
    // booked.
    double sum(const QString& side) { return number(QStringLiteral("SELECT COALESCE(SUM({%1}), 0) FROM {Transection}").arg(side)); }
    // One text for each drawer row: description, number, amount, user, customer and workstation,
    // parted by "|". Tests that want the amount alone take section 2, since sections count from 0.
    QStringList drawer(qint64 sale)
    {
        QSqlQuery& q = db().exec(db().dialect().expandNames(QStringLiteral(
                                     "SELECT {Description}, {Refno}, {DR}, {User_Id}, {costumer_id}, {computer_id} "
                                     "FROM {Cash_Transection} WHERE {sales_main_id} = ? ORDER BY {Lineno}")),
                                 {sale});
        QStringList rows;
        while (q.next())
            rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                        .arg(q.value(0).toString(), q.value(1).toString(), QString::number(q.value(2).toDouble(), 'g', 12),
                             q.value(3).toString(), q.value(4).toString(), q.value(5).toString());
        q.finish();
        return rows;
    }
    double itemQty(const QString& barcode)
    {
        return number(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = ?"), {barcode});
    }
    // Looks in the store "Shop" only; the total over the item itself is read by itemQty.
    double storeQty(const QString& barcode)
    {
        return number(QStringLiteral("SELECT {Qty} FROM {Branch_stock} WHERE {branchid} = ? AND {Barcode} = ?"), {store1_, barcode});
    }
    // The tables compared around a refused or failed step. If posting or closing comes to write a
    // further table, it belongs here too, or a leftover row in it would go unnoticed.
    static QStringList tables()
    {
        return {QStringLiteral("Stock"),       QStringLiteral("Branch_stock"), QStringLiteral("Cash_Transection"),
                QStringLiteral("Transection"), QStringLiteral("AccountsList"), QStringLiteral("Sales_Main"),
                QStringLiteral("Sales_Detial")};
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // Every test starts from new books. The items and the station number are in place before
    // PosSale opens the station. The right "sedit" is granted because reopening a sale asks for
    // it, and closing type 0 is the default that single tests override.
    void init()
    {
        setUpBooks();
        addItem(QStringLiteral("A1"), 150, 5, 10);
        addItem(QStringLiteral("R1"), 130, 5, 10);
        addItem(QStringLiteral("Z0"), 100, 0, 10);
        // Only "A1" gets a row in the store, so checks of the store's quantity make sense for that
        // item alone.
        f_->insertRow(QStringLiteral("Branch_stock"), {{QStringLiteral("branchid"), store1_}, {QStringLiteral("Barcode"), QStringLiteral("A1")},
                                                       {QStringLiteral("Qty"), 10.0}});
        f_->exec(QStringLiteral("UPDATE {AccountsList} SET {AccTpey} = 2"));
        f_->setRight(QStringLiteral("Salesnostock"), true);
        f_->setRight(QStringLiteral("sedit"), true);
        // This number ends up as computer_id in the sale's header and as "On POS 1" in the
        // closing's entry. A test may change it later; the next ring then belongs to the new
        // station.
        setStation(*f_, {{QStringLiteral("POSName"), 1}});
        setClosingType(0);
        pos_ = std::make_unique<PosSale>(dm(), prompter());
        pos_->openStation();
    }

    // PosSale was built on dm() and the prompter, so it goes first, while the fixture and its
    // database still exist.
    void cleanup()
    {
        pos_.reset();
        f_.reset();
    }

    // Whole sales, every figure worked out by hand: two scans of "A1" are
    // 300 + 15 VAT, cost 120. Cash and card sales under POSClosingType 1
    // wait for the closing; credit sales are journalised at once.
    void wholeSale_data()
    {
        QTest::addColumn<Sale>("sale");
        QTest::addColumn<int>("closingType");
        QTest::addColumn<bool>("stores");
        QTest::addColumn<int>("roundoff");
        QTest::addColumn<double>("net");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QStringList>("rows");
        // 1 once the sale's journal entry is written, 0 while the sale waits for the closing.
        QTest::addColumn<int>("posClosed");
        // A sale to the customer raises cr and a payment raises dr. On credit 315 gives 1315 and
        // 400; paid in cash at once it gives 1315 and 715; a sale to the cash customer moves
        // neither.
        QTest::addColumn<double>("partyCr");  // "Customer One" starts at cr 1000, dr 400
        QTest::addColumn<double>("partyDr");
        // Price less cost. Two "A1" give 300 - 120 = 180. "Z0" with 10 off still gives 100 - 60 =
        // 40, and the rounded "R1" gives 130 - 60 = 70, the same as the unrounded one.
        QTest::addColumn<double>("profit");  // the header's, as its rule sums it: no VAT, no extra discount

        // The set balances: debits 315 + 120 = 435, credits 300 + 120 + 15 = 435. The order
        // counts, since journal reads the rows by Lineno and the lists are compared as they stand.
        const QStringList cashRows{"Sales CR 300 POS Cash Sales", "Counter DR 315 POS Cash Sales", "Cost DR 120 POS Cash Sales",
                                   "Inventory CR 120 POS Cash Sales", "Vat CR 15 POS Cash Sales"};
        const QStringList a1a1{"A1", "A1"};
        QTest::newRow("cash") << Sale{a1a1} << 0 << true << 0 << 315.0 << 315.0 << cashRows << 1 << 1000.0 << 400.0 << 180.0;
        QTest::newRow("cash, no stores") << Sale{a1a1} << 0 << false << 0 << 315.0 << 315.0 << cashRows << 1 << 1000.0 << 400.0 << 180.0;
        QTest::newRow("cash, closing later") << Sale{a1a1} << 1 << true << 0 << 315.0 << 315.0 << QStringList{} << 0 << 1000.0 << 400.0 << 180.0;
        // Differs from the cash rows in one account: the 315 is debited to Card instead of
        // Counter. The description stays "POS Cash Sales".
        const QStringList cardRows{"Sales CR 300 POS Cash Sales", "Card DR 315 POS Cash Sales", "Cost DR 120 POS Cash Sales",
                                   "Inventory CR 120 POS Cash Sales", "Vat CR 15 POS Cash Sales"};
        QTest::newRow("card") << Sale{a1a1, 2} << 0 << true << 0 << 315.0 << 315.0 << cardRows << 1 << 1000.0 << 400.0 << 180.0;
        QTest::newRow("card, closing later") << Sale{a1a1, 2} << 1 << true << 0 << 315.0 << 315.0 << QStringList{} << 0 << 1000.0 << 400.0 << 180.0;
        const QStringList creditRows{"Customer DR 315 Sales Invoice ", "Sales CR 300 Customer One", "Cost DR 120 Customer One",
                                     "Inventory CR 120 Customer One", "Vat CR 15 Customer One"};
        // Both closing types share one set of expected values. Nothing is paid, so Paid is 0 and
        // the party's dr stays at 400.
        for (int type : {0, 1})
            QTest::newRow(type ? "credit, closing later" : "credit")
                << Sale{a1a1, 1, true} << type << true << 0 << 315.0 << 0.0 << creditRows << 1 << 1315.0 << 400.0 << 180.0;
        // The money goes straight to Counter, so the journal has no row on the customer's account.
        // The party's own totals still record the sale and the payment, 315 each.
        QTest::newRow("customer paying cash") << Sale{a1a1, 0, true} << 0 << true << 0 << 315.0 << 315.0
                                              << QStringList{"Sales CR 300 Customer One", "Counter DR 315 Customer One",
                                                             "Cost DR 120 Customer One", "Inventory CR 120 Customer One",
                                                             "Vat CR 15 Customer One"}
                                              << 1 << 1315.0 << 715.0 << 180.0;
        // 130 + 6.5 VAT = 136.5, rounded half to even before it is paid.
        QTest::newRow("rounded net") << Sale{{"R1"}} << 0 << true << 1 << 136.0 << 136.0
                                     << QStringList{"Sales CR 129.5 POS Cash Sales", "Counter DR 136 POS Cash Sales",
                                                    "Cost DR 60 POS Cash Sales", "Inventory CR 60 POS Cash Sales",
                                                    "Vat CR 6.5 POS Cash Sales"}
                                     << 1 << 1000.0 << 400.0 << 70.0;
        // The same sale with rounding off. In the rounded row above, the half that is lost comes
        // out of the sales figure, 130 to 129.5, while the VAT stays 6.5; here nothing is taken
        // off and 130 + 6.5 = 136.5 stands.
        QTest::newRow("not rounded") << Sale{{"R1"}} << 0 << true << 0 << 136.5 << 136.5
                                     << QStringList{"Sales CR 130 POS Cash Sales", "Counter DR 136.5 POS Cash Sales",
                                                    "Cost DR 60 POS Cash Sales", "Inventory CR 60 POS Cash Sales",
                                                    "Vat CR 6.5 POS Cash Sales"}
                                     << 1 << 1000.0 << 400.0 << 70.0;
        // A zero-rated 100 less 10: the company rate takes 0.5 off the VAT;
        // the negative VAT is written (on the other side) and the set balances.
        QTest::newRow("negative VAT") << Sale{{"Z0"}, 0, false, 10} << 0 << true << 0 << 89.5 << 89.5
                                      << QStringList{"Sales CR 90 POS Cash Sales", "Counter DR 89.5 POS Cash Sales",
                                                     "Cost DR 60 POS Cash Sales", "Inventory CR 60 POS Cash Sales",
                                                     "Vat DR 0.5 POS Cash Sales"}
                                      << 1 << 1000.0 << 400.0 << 40.0;
    }

    // One body checks each row of the table: the callback's view of the sale, the stored header,
    // the stock, the drawer, the customer's totals and the journal. Both settings are written
    // before ring, so the whole sale runs under them.
    void wholeSale()
    {
        QFETCH(Sale, sale);
        QFETCH(int, closingType);
        QFETCH(bool, stores);
        QFETCH(int, roundoff);
        QFETCH(double, net);
        QFETCH(double, paid);
        QFETCH(QStringList, rows);
        QFETCH(int, posClosed);
        QFETCH(double, partyCr);
        QFETCH(double, partyDr);
        QFETCH(double, profit);
        setClosingType(closingType);
        f_->setCompany({{QStringLiteral("stores"), stores}, {QStringLiteral("roundofftype"), roundoff}});
        const qint64 id = ring(sale);
        QList<qint64> printed;
        // What the screen stands on while it prints: the sale as posted.
        QVariantList shown;
        // The callback runs while the dataset still stands on the posted sale; once save returns
        // it has moved to the next one. The values are therefore copied out here and compared
        // below, also because a failed check inside the lambda would leave the lambda only, not
        // the test.
        QCOMPARE(pos_->save([&](qint64 s) {
            printed << s;
            Dataset& h = dm().Sales_Main;
            shown << h.field(QStringLiteral("Sales_Main_Id")).value() << h.field(QStringLiteral("Save1")).value()
                  << h.field(QStringLiteral("POSClosed")).value() << h.field(QStringLiteral("Net_Amount")).value();
        }),
                 PosSale::Saved::Posted);
        // Printed once and for this sale, not for the new one opened after it.
        QCOMPARE(printed, QList<qint64>{id});
        QCOMPARE(shown.size(), 4);
        QCOMPARE(shown[0].toLongLong(), id);
        QCOMPARE(shown[1].toInt(), 1);
        QCOMPARE(shown[2].toInt(), posClosed);
        QCOMPARE(shown[3].toDouble(), net);
        // Asked exactly once. No answer was queued, so the scripted prompter agreed and the
        // callback above ran.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Print Invoice "});

        QCOMPARE(headerValue(id, QStringLiteral("Save1")).toInt(), 1);
        QCOMPARE(headerValue(id, QStringLiteral("POSClosed")).toInt(), posClosed);
        QCOMPARE(headerValue(id, QStringLiteral("Net_Amount")).toDouble(), net);
        QCOMPARE(headerValue(id, QStringLiteral("Paid")).toDouble(), paid);
        QCOMPARE(headerValue(id, QStringLiteral("userid")).toLongLong(), Session::userId());
        QCOMPARE(headerValue(id, QStringLiteral("profit")).toDouble(), profit);
        const QString item = sale.scans.first();
        // Holds because each sale in the table scans a single item, ten of which were in stock.
        QCOMPARE(itemQty(item), 10.0 - sale.scans.size());
        // The item list is read again, unfiltered, with the stock the sale took.
        Dataset& items = dm().Stock;
        // The shared item list must show the new quantity without a refresh by the caller. An old
        // filter left on it could hide the item from locate.
        QVERIFY(items.isActive());
        QCOMPARE(items.filter(), QString());
        QVERIFY(items.locate(QStringLiteral("Barcode"), item));
        QCOMPARE(items.field(QStringLiteral("Qty")).asDouble(), 10.0 - sale.scans.size());
        // The item's own quantity falls either way; the store's falls only when the company keeps
        // stores. Two scans leave 8 there, or the full 10 with stores off.
        if (item == u"A1")
            QCOMPARE(storeQty(item), stores ? 8.0 : 10.0);
        // A drawer row is written for every payment kind, credit included, and holds the net
        // amount rather than what was paid. The customer is 0 for a sale to the cash customer.
        QCOMPARE(drawer(id), QStringList{QStringLiteral("POS Cash Sales Invoice  |%1|%2|%3|%4|1")
                                             .arg(id)
                                             .arg(net)
                                             .arg(Session::userId())
                                             .arg(sale.customer ? customerId_ : 0)});
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), partyCr);
        QCOMPARE(number(QStringLiteral("SELECT {dr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), partyDr);
        QCOMPARE(journal(id), rows);
        // For a sale that waits for the closing both sums are 0; otherwise this shows that its
        // entry balances.
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));
        // The next sale stands open, this workstation's.
        QVERIFY(pos_->current() > id);
        // Save leaves a new sale ready for scanning, so the cashier need not start one.
        QVERIFY(pos_->editable());
        QCOMPARE(headerValue(pos_->current(), QStringLiteral("computer_id")).toInt(), 1);
    }

    // An extra discount typed but not stored, then Save/Print: the drawer,
    // the card payment and the journal take the net amount as stored.
    void headerStoredBeforePosting()
    {
        const qint64 id = ring(Sale{{"A1"}, 2});
        Dataset& h = dm().Sales_Main;
        // The edit is left pending on purpose, with no post after it. Save has to store it before
        // it reads the amounts, or it would post the old net of 157.5.
        h.edit();
        h.field(QStringLiteral("otherdiscount")).setValue(10.0);
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        // 150 - 10 + (7.5 - 0.5) VAT
        QCOMPARE(headerValue(id, QStringLiteral("Net_Amount")).toDouble(), 147.0);
        QCOMPARE(headerValue(id, QStringLiteral("Paid")).toDouble(), 147.0);
        QCOMPARE(drawer(id).first().section(QLatin1Char('|'), 2, 2), QStringLiteral("147"));
        // The first two rows are enough to show the new net: 150 - 10 = 140 for the sale and 140 +
        // 7 VAT = 147 on the card.
        QCOMPARE(journal(id).mid(0, 2), (QStringList{"Sales CR 140 POS Cash Sales", "Card DR 147 POS Cash Sales"}));
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));
    }

    // Save/Print stores the header's totals before the posting only when
    // they change: summed as stored, nothing is written; a line another
    // workstation changed is summed in and posted. When that workstation
    // stored the header's totals too, the store is refused, its totals stay,
    // and the sale then posts them.
    void totalsStoredWhenTheyChange_data()
    {
        QTest::addColumn<bool>("lineElsewhere");
        QTest::addColumn<bool>("headerElsewhere");
        // Whether storeTotals itself wrote the header. It is false both when nothing changed and
        // when the store was refused, so the net column has to tell those two apart.
        QTest::addColumn<bool>("headerWritten");
        QTest::addColumn<bool>("posted");
        QTest::addColumn<double>("net");
        // "A1" at 150 with VAT 5; changed elsewhere to 200.
        QTest::newRow("as stored") << false << false << false << true << 157.5;
        QTest::newRow("a line changed elsewhere") << true << false << true << true << 210.0;
        QTest::newRow("the header changed with it") << true << true << false << true << 210.0;
    }

    void totalsStoredWhenTheyChange()
    {
        QFETCH(bool, lineElsewhere);
        QFETCH(bool, headerElsewhere);
        QFETCH(bool, headerWritten);
        QFETCH(bool, posted);
        QFETCH(double, net);
        const qint64 id = ring(Sale{{"A1"}});
        // A second connection plays the other workstation. Its writes go past this one's datasets,
        // which still hold the 157.5 they read before.
        auto other = f_->database().connect(QStringLiteral("elsewhere"));
        const Dialect& d = other->dialect();
        if (lineElsewhere)
            other->execWrite(d.expandNames(QStringLiteral("UPDATE {Sales_Detial} SET {Unit_Prince} = 200, {T_Prince} = 200, "
                                                          "{salstext} = 10, {Netamount} = 210 WHERE {Sales_Main_Id} = ?")),
                             {id});
        // These are the very totals this workstation would sum from the changed line, 200 + 10 =
        // 210. The refusal therefore comes from the header having changed since it was read, not
        // from a disagreement about the amounts.
        if (headerElsewhere)
            other->execWrite(d.expandNames(QStringLiteral("UPDATE {Sales_Main} SET {Total_Amount} = 200, {Salestext} = 10, "
                                                          "{Net_Amount} = 210, {Paid} = 210 WHERE {Sales_Main_Id} = ?")),
                             {id});
        // Listening starts after the other connection has written, so the set holds only what
        // storeTotals writes.
        QSet<QString> written;
        const int listener = db().subscribe([&written](const QSet<QString>& tables) { written += tables; });
        try {
            pos_->storeTotals();
            // Getting here without an exception is right only when nobody else touched the header.
            // The catch below checks the opposite case.
            QVERIFY(!headerElsewhere);
        } catch (const DbError& e) {
            QVERIFY2(headerElsewhere, qPrintable(e.message()));
            QVERIFY(e.message().contains(QStringLiteral("changed since it was last read")));
        }
        // The listener holds a reference to the local set, so it is taken off before the save,
        // whose own writes would otherwise be counted too.
        db().unsubscribe(listener);
        QCOMPARE(written.contains(QStringLiteral("Sales_Main")), headerWritten);
        QCOMPARE(headerValue(id, QStringLiteral("Net_Amount")).toDouble(), net);

        // A refused store does not spoil the sale: save works from the header as the other
        // workstation left it and posts 210.
        QCOMPARE(pos_->save() == PosSale::Saved::Posted, posted);
        QCOMPARE(headerValue(id, QStringLiteral("Save1")).toInt(), posted ? 1 : 0);
        if (posted)
            QCOMPARE(drawer(id).first().section(QLatin1Char('|'), 2, 2), QString::number(net));
    }

    // The limit itself is still allowed and one hundredth more is not. "Z0" bears no VAT and is
    // sold once, so the price is also the net amount.
    void largestNet_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<bool>("posted");
        QTest::newRow("9900000 posts") << 9900000.0 << true;
        QTest::newRow("9900000.01 refused") << 9900000.01 << false;
    }

    void largestNet()
    {
        QFETCH(double, price);
        QFETCH(bool, posted);
        const qint64 id = ring(Sale{{"Z0"}});
        // The price is set on the line's dataset directly, not through setPrice, and posted there,
        // so that save meets it as stored data.
        Dataset& l = dm().Sales_Details;
        l.edit();
        l.field(QStringLiteral("Unit_Prince")).setValue(price);
        QVERIFY(l.post());
        // Taken after the new price is stored, so a difference can come only from what save does.
        const QStringList before = snapshot(tables());
        QCOMPARE(pos_->save(), posted ? PosSale::Saved::Posted : PosSale::Saved::Refused);
        QCOMPARE(headerValue(id, QStringLiteral("Save1")).toInt(), posted ? 1 : 0);
        if (!posted) {
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Please check the data"});
            QCOMPARE(snapshot(tables()), before);
        }
    }

    // With stores kept and no default store for the sale's lines, the sale
    // is refused as the invoice refuses it, and nothing is written: stock
    // taken from store 0 would be taken from no store.
    void saleWithoutStoreRefused()
    {
        // Set before ring, so that the line is entered while there is no default store to give it.
        f_->setCompany({{QStringLiteral("stores"), true}, {QStringLiteral("defualtsotre"), 0}});
        const qint64 id = ring(Sale{{"A1"}});
        // Stores the totals beforehand, so that save has none left to write and the snapshots
        // compare the posting alone.
        pos_->storeTotals();
        const QStringList before = snapshot(tables());
        QCOMPARE(pos_->save(), PosSale::Saved::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Please Select Store "});
        QCOMPARE(headerValue(id, QStringLiteral("Save1")).toInt(), 0);
        QCOMPARE(snapshot(tables()), before);
    }

    // A failure at any write of Save/Print leaves every table as it was; the
    // next attempt posts once.
    void failureLeavesEverythingAsBefore_data()
    {
        QTest::addColumn<Sale>("sale");
        QTest::newRow("cash") << Sale{{"A1", "A1", "Z0"}};
        QTest::newRow("credit") << Sale{{"A1", "Z0"}, 1, true};
        QTest::newRow("card") << Sale{{"A1"}, 2};
    }

    void failureLeavesEverythingAsBefore()
    {
        QFETCH(Sale, sale);
        f_->setCompany({{QStringLiteral("SalesPriceUpdate"), true}});
        const qint64 id = ring(sale);
        // Save stores the header before the posting begins. Doing that here keeps it out of the
        // comparison: otherwise the header written by a failed attempt would differ from the
        // snapshot. A card sale also needs Paid set to the net amount for the same reason.
        pos_->storeTotals();
        if (sale.cash == 2) {
            // The card payment is stored with the header before the posting.
            Dataset& h = dm().Sales_Main;
            h.edit();
            h.field(QStringLiteral("Paid")).setValue(h.field(QStringLiteral("Net_Amount")).value());
            h.post();
        }
        const QStringList before = snapshot(tables());
        int n = 1;
        // Fails the first write, then the second, and so on, until an attempt needs fewer than n
        // writes and gets through. Each failed round must leave the tables equal to the snapshot,
        // so every attempt starts from the same state.
        for (;; ++n) {
            prompter().clear();
            db().failNthWrite(n);
            const PosSale::Saved result = pos_->save();
            // Zero turns the failing off again, so the checks and findSale below run undisturbed.
            db().failNthWrite(0);
            if (result == PosSale::Saved::Posted)
                break;
            QCOMPARE(result, PosSale::Saved::Failed);
            QCOMPARE(snapshot(tables()), before);
            // Makes this sale the current one again for the next attempt.
            QVERIFY(pos_->findSale(QString::number(id)));
        }
        // Shows that the loop really met failures: at least eight different writes were made to
        // fail before one attempt went through.
        QVERIFY2(n > 8, qPrintable(QString::number(n)));
        // The failed attempts left no drawer row behind; the one found comes from the attempt that
        // posted.
        QCOMPARE(drawer(id).size(), 1);
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));
    }

    // Two workstations sell the same item at the same moment: both
    // quantities leave the stock and both customers' totals grow.
    void twoConnectionsRace()
    {
        // Both sales are on credit to the same customer and sell the same item, so the two
        // postings compete for the same stock and account rows.
        const qint64 one = ring(Sale{{"A1", "A1"}, 1, true});
        const qint64 two = ring(Sale{{"A1"}, 1, true});
        // The threads call SalesPosting directly and skip the storing of totals that save does
        // first. Their connections see only what is in the database, so the last sale's header
        // must be stored by now.
        pos_->storeTotals();
        // Holds each thread until both have connected and are ready, so that the postings overlap
        // as closely as possible.
        std::barrier meet(2);
        QStringList errors[2];
        // Each thread opens its own connection, since a Qt SQL connection may be used only in the
        // thread that made it, and has its own prompter. Each writes to its own element of errors,
        // which is read after the join, so no lock is needed.
        auto post = [&](int n, qint64 sale) {
            auto c = f_->database().connect(QStringLiteral("race%1").arg(n));
            ScriptedPrompter quiet;
            SalesPosting posting(*c, SalesBook::Taxed, quiet);
            posting.setCounterSale({n + 1, false});
            meet.arrive_and_wait();
            if (posting.write(sale) != SalesPostResult::Posted)
                errors[n] = quiet.texts(ScriptedPrompter::Kind::Error) + quiet.texts(ScriptedPrompter::Kind::Info);
        };
        std::thread a(post, 0, one), b(post, 1, two);
        a.join();
        b.join();
        QCOMPARE(errors[0], QStringList{});
        QCOMPARE(errors[1], QStringList{});
        // 10 - 2 - 1. If one posting overwrote the other's quantity, 8 or 9 would be left.
        QCOMPARE(itemQty(QStringLiteral("A1")), 7.0);
        QCOMPARE(storeQty(QStringLiteral("A1")), 7.0);
        // Both sales must be added to the starting 1000: 315 for two "A1" and 157.5 for one. A
        // lost update would miss one of them.
        QCOMPARE(number(QStringLiteral("SELECT {cr} FROM {AccountsList} WHERE {Id} = ?"), {customerId_}), 1000.0 + 315 + 157.5);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Cash_Transection}")), 2.0);
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));
    }

    // Reopening asks the password each time and hands it to the sales
    // un-posting; saving again leaves one drawer row, with the new amount.
    void reopenAndSaveAgain()
    {
        // The sale must still be waiting for the closing, because one already journalised cannot
        // be reopened.
        setClosingType(1);
        f_->exec(QStringLiteral("UPDATE {Users} SET {Password} = ? WHERE {User_Id} = ?"), {Passwords::hash(QStringLiteral("pw")),
                                                                                        Session::userId()});
        const qint64 id = ring(Sale{{"A1"}});
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        // After the save a new sale is current, so the posted one has to be fetched before it can
        // be reopened.
        QVERIFY(pos_->findSale(QString::number(id)));
        const QStringList posted = snapshot(tables());

        prompter().clear();
        QVERIFY(!pos_->reopen([] { return std::nullopt; }));  // the cashier gave up
        QVERIFY(!pos_->reopen([] { return QStringLiteral("wrong"); }));
        // One message for two attempts: giving up is silent, a wrong password is reported.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Wrong Passwored Enterd"});
        QCOMPARE(snapshot(tables()), posted);

        // Another workstation's newer sale is never this one's.
        const qint64 other = f_->insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("computer_id"), 2}, {QStringLiteral("Save1"), 0},
                                                                            {QStringLiteral("Date"), QDateTime::currentDateTime()}});
        QVERIFY(pos_->reopen([] { return QStringLiteral("pw"); }));
        QCOMPARE(pos_->current(), id);
        QVERIFY(pos_->editable());
        QCOMPARE(dm().Sales_Main.filter(), QStringLiteral("computer_id = 1"));
        // Reopening takes back what the save did: the drawer row is gone and the stock is 10
        // again. Otherwise the second save would count the first unit twice.
        QVERIFY(drawer(id).isEmpty());
        QCOMPARE(itemQty(QStringLiteral("A1")), 10.0);

        // Counts the line up to 2, so the new amount is 315 and the stock ends at 10 - 2 = 8, not
        // 7.
        QVERIFY(pos_->addBarcode(QStringLiteral("A1")));
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        QCOMPARE(drawer(id).size(), 1);
        QCOMPARE(drawer(id).first().section(QLatin1Char('|'), 2, 2), QStringLiteral("315"));
        QCOMPARE(itemQty(QStringLiteral("A1")), 8.0);
        // The other workstation's sale is open too and has an id above the reopened one, yet the
        // save moves on to a sale of this workstation.
        QVERIFY(pos_->current() != other);
        QCOMPARE(headerValue(pos_->current(), QStringLiteral("computer_id")).toInt(), 1);
    }

    // What stops a reopening, each with its message.
    void reopenRefused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no right") << "right" << QStringList{Rights::refusal("You cannt edit Invoice", "sedit")};
        QTest::newRow("journalised") << "closed" << QStringList{"Cannot Edit POS Closed Invoice"};
        QTest::newRow("yesterday") << "date" << QStringList{"Cannot Edit Invoice for the Previous Day"};
        QTest::newRow("open sale") << "open" << QStringList{};
    }

    void reopenRefused()
    {
        QFETCH(QString, why);
        QFETCH(QStringList, messages);
        // Type 0 makes the save journalise the sale, which is the reason under test in "closed".
        // The other cases use 1, so that this reason does not stop them first.
        setClosingType(why == u"closed" ? 0 : 1);
        const qint64 id = ring(Sale{{"A1"}});
        if (why != u"open") {
            QCOMPARE(pos_->save(), PosSale::Saved::Posted);
            QVERIFY(pos_->findSale(QString::number(id)));
        }
        if (why == u"right")
            f_->setRight(QStringLiteral("sedit"), false);
        if (why == u"date") {
            f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {Date} = ? WHERE {Sales_Main_Id} = ?"),
                     {QDateTime(QDate::currentDate().addDays(-1), QTime(0, 0)), id});
            // The date was changed by SQL behind the dataset, which would otherwise still show
            // today.
            dm().Sales_Main.refresh();
        }
        prompter().clear();
        // Shows that each reason is checked before the password is asked for, so the cashier is
        // not made to type it in vain.
        bool asked = false;
        QVERIFY(!pos_->reopen([&] {
            asked = true;
            return QString();
        }));
        QVERIFY(!asked);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), messages);
    }

    // The drawer row is written with the sale's date as a date, whatever
    // the workstation's locale: the 13th of a month is no month number.
    void thirteenthOfTheMonth_data()
    {
        QTest::addColumn<QString>("locale");
        for (const char* l : {"en_US", "en_GB", "de_DE", "C"})
            QTest::newRow(l) << QString::fromLatin1(l);
    }

    void thirteenthOfTheMonth()
    {
        QFETCH(QString, locale);
        // A default-built QLocale is the current default, so this has to be taken before the next
        // line changes it.
        const QLocale previous;
        QLocale::setDefault(QLocale(locale));
        setClosingType(1);
        const qint64 id = ring(Sale{{"A1"}});
        Dataset& h = dm().Sales_Main;
        h.edit();
        h.field(QStringLiteral("Date")).setValue(QDate(2026, 5, 13));
        h.post();
        const PosSale::Saved result = pos_->save();
        // Put back before the first check, because a failing check returns at once and would leave
        // the other locale to the tests that follow.
        QLocale::setDefault(previous);
        QCOMPARE(result, PosSale::Saved::Posted);
        QVERIFY(prompter().texts(ScriptedPrompter::Kind::Error).isEmpty());
        QCOMPARE(drawer(id).size(), 1);
        QCOMPARE(value(QStringLiteral("SELECT {Date} FROM {Cash_Transection} WHERE {sales_main_id} = ?"), {id}).toDate(),
                 QDate(2026, 5, 13));
    }

    // Entering a sale: a second scan counts up, boxes take whole numbers,
    // an empty sale is closed without effects.
    void entry()
    {
        // The second scan is in lower case and still finds the item: one line of quantity 2, not
        // two lines.
        const qint64 id = ring(Sale{{"A1", "a1"}});
        QCOMPARE(dm().Sales_Details.recordCount(), 1);
        QCOMPARE(dm().Sales_Details.field(QStringLiteral("Qty")).asDouble(), 2.0);
        QVERIFY(!pos_->addBarcode(QStringLiteral("NOPE")));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Item Not Found"});
        // Input that merely begins with a number is refused as a whole with a DbError; it is not
        // cut down to 1 or 2.
        for (const char* bad : {"1.5", "2abc", "1 or 1=1"}) {
            try {
                pos_->setQuantity(QString::fromLatin1(bad));
                QFAIL(bad);
            } catch (const DbError&) {
            }
        }
        QVERIFY(pos_->setQuantity(QStringLiteral("3")));
        QVERIFY(pos_->setPrice(QStringLiteral("100")));
        // 3 at 100 is 300, and 5 % VAT adds 15. The header is stored with each change of the line,
        // without a save.
        QCOMPARE(headerValue(id, QStringLiteral("Net_Amount")).toDouble(), 315.0);
        prompter().clear();
        QVERIFY(pos_->deleteLine());
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm), QStringList{"Are you sure to Delete "});
        QCOMPARE(headerValue(id, QStringLiteral("Net_Amount")).toDouble(), 0.0);
        QCOMPARE(headerValue(id, QStringLiteral("Total_Amount")).toDouble(), 0.0);

        const QStringList before = snapshot({QStringLiteral("Stock"), QStringLiteral("Cash_Transection"), QStringLiteral("Transection")});
        // With its last line deleted the sale has nothing to pay. It is marked as saved and can no
        // longer be edited, but stock, drawer and journal stay as they were.
        QCOMPARE(pos_->openPayment(), PosSale::Payment::ClosedEmpty);
        QCOMPARE(headerValue(id, QStringLiteral("Save1")).toInt(), 1);
        QVERIFY(!pos_->editable());
        QCOMPARE(snapshot({QStringLiteral("Stock"), QStringLiteral("Cash_Transection"), QStringLiteral("Transection")}), before);
        QVERIFY(!pos_->findSale(QStringLiteral("1 or 1=1")));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info).last(), QStringLiteral("Invoice Not Found"));
    }

    // The roll receipt of a stored sale, compared whole.
    void rollReceipt()
    {
        f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Corner Shop")}, {QStringLiteral("phone"), QStringLiteral("04 555 0101")},
                        {QStringLiteral("TrnNumber"), QStringLiteral("100200300")},
                        {QStringLiteral("invoicefooter"), QStringLiteral("No returns after 7 days")}});
        const qint64 id = ring(Sale{{"A1", "A1", "Z0"}, 0, false, 5});
        Dataset& h = dm().Sales_Main;
        h.edit();
        // A fixed date, as the receipt is compared with a stored text and must not change from day
        // to day.
        h.field(QStringLiteral("Date")).setValue(QDate(2026, 5, 13));
        h.post();
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        QVERIFY(pos_->findSale(QString::number(id)));
        // The company's details were written by the fixture after the dataset may have been read,
        // so it is read again before the receipt takes them.
        dm().Company.refresh();
        // Removed with its files at the end of the test, so a receipt to be looked at is copied
        // elsewhere below.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("receipt.pdf"));
        // The fields are filled by position, so their order must follow the struct. The net is 400
        // - 5 + 14.75 VAT = 409.75, so 500.00 tendered gives 90.25 back. The print time is fixed
        // for the comparison.
        PosReceiptSource src{&dm().Sales_Main, &dm().Company, &dm().Sales_Details, QStringLiteral("1"), QStringLiteral("Admin"),
                             QStringLiteral("500.00"), QStringLiteral("90.25"), QDateTime(QDate(2026, 5, 13), QTime(9, 41, 7))};
        savePdf(Tpos_recipt::QuickRep1(src), pdf);
        // Compares the text taken out of the PDF, not its bytes. A deliberate change to the
        // receipt's wording needs the golden file changed as well.
        compareGolden(STORVANE_COUNTER_GOLDEN_DIR, QStringLiteral("pos-receipt.txt"), pdfText(pdf));
        // STORVANE_SHOTS names a folder that receives the receipt, to look at.
        if (const QString shots = qEnvironmentVariable("STORVANE_SHOTS"); !shots.isEmpty())
            QFile::copy(pdf, QDir(shots).filePath(QStringLiteral("pos-receipt-%1.pdf").arg(backend_)));
    }

    // What the Save/Print prints and what a reprint shows: the roll
    // receipt with the tendered cash, the A5 invoice on the normal printer,
    // and a reprint of another sale with "Cash" and "Return" 0.
    void savedAndReprinted()
    {
        QTemporaryDir dir;
        const qint64 a = ring(Sale{{"A1"}});
        QString first;
        // Prints from inside the callback, while the datasets still stand on the saved sale. The
        // net is 157.50, so 200.00 tendered gives 42.50 back.
        QCOMPARE(pos_->save([&](qint64) {
            first = dir.filePath(QStringLiteral("a.pdf"));
            printSavedSale(dm(), prompter(), QStringLiteral("200.00"), QStringLiteral("42.50"), InvoiceOutput::Pdf, first);
        }),
                 PosSale::Saved::Posted);
        const QString text = pdfText(first);
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Cash\\s+200\\.00"))), qPrintable(text));
        QVERIFY2(text.contains(QRegularExpression(QStringLiteral("Return\\s+42\\.50"))), qPrintable(text));

        const qint64 b = ring(Sale{{"Z0"}});
        // Switches the print after a save from the roll receipt to the A5 invoice, which is
        // recognised by its heading. The reprint below ignores this setting.
        f_->setCompany({{QStringLiteral("pos_invoice"), true}});
        QString second;
        QCOMPARE(pos_->save([&](qint64) {
            second = dir.filePath(QStringLiteral("b.pdf"));
            printSavedSale(dm(), prompter(), QStringLiteral("100.00"), QStringLiteral("0.00"), InvoiceOutput::Pdf, second);
        }),
                 PosSale::Saved::Posted);
        QVERIFY2(pdfText(second).contains(QStringLiteral("Sales Invoice")), qPrintable(pdfText(second)));

        // An open sale is not reprinted; a stored one on the roll, pos_invoice or not.
        QVERIFY(!reprintPosReceipt(dm(), InvoiceOutput::Pdf, dir.filePath(QStringLiteral("open.pdf"))));
        // The save left an empty open sale as the current one, which is why the reprint just above
        // is refused. Fetching the stored sale makes it possible.
        QVERIFY(pos_->findSale(QString::number(b)));
        const QString again = dir.filePath(QStringLiteral("again.pdf"));
        QVERIFY(reprintPosReceipt(dm(), InvoiceOutput::Pdf, again));
        const QString reprint = pdfText(again);
        QVERIFY2(reprint.contains(QStringLiteral("Thank You For Shoping Here")), qPrintable(reprint));
        // The pattern wants white space after the 0, so "0.00" or the cash tendered for an earlier
        // sale would not match.
        QVERIFY2(reprint.contains(QRegularExpression(QStringLiteral("Cash\\s+0\\s"))), qPrintable(reprint));
        QVERIFY2(reprint.contains(QRegularExpression(QStringLiteral("Return\\s+0\\s"))), qPrintable(reprint));
        QVERIFY(a < b);
    }

    // The item-details box changes a barcode only to one no other item
    // carries, and everything keyed by the barcode follows it.
    void itemBarcode()
    {
        // Lineno identifies the item while its barcode changes.
        const qint64 a1 = value(QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE {Barcode} = 'A1'")).toLongLong();
        const QStringList before = snapshot({QStringLiteral("Stock"), QStringLiteral("Branch_stock")});
        // A blank barcode is refused without a message; the single message checked below comes
        // from "z0", which clashes with "Z0" whatever the case.
        QVERIFY(!pos_->saveItemBarcode(a1, QStringLiteral("  ")));
        QVERIFY(!pos_->saveItemBarcode(a1, QStringLiteral("z0")));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Item by this code Already exist"});
        // Makes the prompter answer no to the next question, so a free barcode is also left
        // unsaved when the change is not confirmed.
        prompter().queueAnswer(false);
        QVERIFY(!pos_->saveItemBarcode(a1, QStringLiteral("A9")));
        QCOMPARE(snapshot({QStringLiteral("Stock"), QStringLiteral("Branch_stock")}), before);

        QVERIFY(pos_->saveItemBarcode(a1, QStringLiteral("a9")));
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm).last(), QStringLiteral("Are you Sure to Save Barcode "));
        QCOMPARE(storeQty(QStringLiteral("A9")), 10.0);
        // A sale under the new barcode draws on the store's stock, 10 to 9. The single row counted
        // below shows that the store's row was renamed, not copied.
        ring(Sale{{"A9"}});
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        QCOMPARE(storeQty(QStringLiteral("A9")), 9.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock}")), 1.0);
    }

    // ------------------------------------------------------------ the closing

    // A day at the counter, worked out by hand: cash "A1" twice (315, VAT 15,
    // cost 120), card "R1" (136.5, VAT 6.5, cost 60), credit "A1" to
    // "Customer One" (157.5, VAT 7.5, cost 60), cash "Z0" less 10 (89.5,
    // VAT -0.5, cost 60). Journalised at each save or by the closing, every
    // account ends the same.
    void closingBooksWhatEachSaleWould_data()
    {
        QTest::addColumn<int>("closingType");
        QTest::newRow("journalised at each save") << 0;
        QTest::newRow("journalised by the closing") << 1;
    }

    void closingBooksWhatEachSaleWould()
    {
        QFETCH(int, closingType);
        setClosingType(closingType);
        QList<qint64> sales;
        for (const Sale& sale : {Sale{{"A1", "A1"}}, Sale{{"R1"}, 2}, Sale{{"A1"}, 1, true}, Sale{{"Z0"}, 0, false, 10}}) {
            sales << ring(sale);
            QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        }
        // Taken after the saves and compared after the closing: stock and the accounts' totals
        // were settled by each save, so the closing must not move them again.
        const QStringList stock = snapshot({QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("AccountsList")});
        prompter().clear();
        const PosClosing::Result result = PosClosing::closeThisWorkstation(dm(), prompter());

        // With type 0 each save has booked its own sale, so the closing finds nothing to do and
        // leaves the four drawer rows in place.
        if (closingType == 0) {
            QCOMPARE(result, PosClosing::Result::Refused);
            QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"There is no new invoices after last Closing"});
            QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Cash_Transection}")), 4.0);
        } else {
            QCOMPARE(result, PosClosing::Result::Closed);
            QCOMPARE(prompter().messages(),
                     (QList<ScriptedPrompter::Message>{
                         {ScriptedPrompter::Kind::Confirm, QStringLiteral("Are you Sure to Close All POS Invoice up to Last Invoice")},
                         {ScriptedPrompter::Kind::Info, QStringLiteral("All POS Cash Invoices Hasb been Closed")}}));
            // One entry for the cash and card sales, numbered by the last.
            const QString what = QStringLiteral("POS Cash Invoice from %1 to %2 On POS 1").arg(sales[0]).arg(sales[3]);
            // Sales 300 + 130 + 90, Counter 315 + 89.5, cost 120 + 60 + 60, VAT 15 + 6.5 - 0.5.
            // Debits and credits are both 781. The credit sale's number lies within the range
            // named in the description, but its amounts are not among these.
            QStringList rows;
            for (const char* row : {"Sales CR 520", "Counter DR 404.5", "Card DR 136.5", "Cost DR 240", "Inventory CR 240", "Vat CR 21"})
                rows << QString::fromLatin1(row) + QLatin1Char(' ') + what;
            QCOMPARE(journal(sales[3]), rows);
            // The drawer keeps the credit sale's row only.
            QCOMPARE(value(QStringLiteral("SELECT {sales_main_id} FROM {Cash_Transection}")).toLongLong(), sales[2]);
        }
        // The closing's entry and the credit sale's own add up here: sales 520 + 150 = 670 and VAT
        // 21 + 7.5 = 28.5. Both closing types are held to this one list.
        QCOMPARE(balances(), (QStringList{"Card 136.5", "Cost 300", "Counter 404.5", "Customer 157.5", "Inventory -300",
                                          "Sales -670", "Vat -28.5"}));
        for (qint64 sale : std::as_const(sales))
            QCOMPARE(headerValue(sale, QStringLiteral("POSClosed")).toInt(), 1);
        QCOMPARE(snapshot({QStringLiteral("Stock"), QStringLiteral("Branch_stock"), QStringLiteral("AccountsList")}), stock);
    }

    // The closing takes this workstation's waiting sales only, one entry for
    // each day: an invoice of the sales invoice screen on this workstation is
    // journalised already (and stays open to editing), another
    // workstation's sales wait for its own closing.
    void closingTakesWaitingSalesOnly()
    {
        setClosingType(1);
        const qint64 screenInvoice = enter(Inv{0, false, 0, 0, 0, {Ln{QStringLiteral("A1")}}});
        // Gives the invoice this workstation's number, so the closing cannot leave it out merely
        // for belonging to another one.
        f_->exec(QStringLiteral("UPDATE {Sales_Main} SET {computer_id} = 1 WHERE {Sales_Main_Id} = ?"), {screenInvoice});
        // Posted without setCounterSale, so it is journalised like an invoice of the screen. Its
        // POSClosed stays 0, as checked further down, and yet it must not be booked again.
        QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter()).post(screenInvoice), SalesPostResult::Posted);
        const QStringList screenRows = journal(screenInvoice);
        QCOMPARE(screenRows.size(), 5);

        // Only the next sale is rung up as workstation 2; the number is set back right after it is
        // saved.
        setStation(*f_, {{QStringLiteral("POSName"), 2}});
        const qint64 other = ring(Sale{{"Z0"}});
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        setStation(*f_, {{QStringLiteral("POSName"), 1}});

        const qint64 yesterday = ring(Sale{{"A1"}});
        Dataset& h = dm().Sales_Main;
        h.edit();
        h.field(QStringLiteral("Date")).setValue(QDate::currentDate().addDays(-1));
        h.post();
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        const qint64 today = ring(Sale{{"R1"}, 2});
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);

        QCOMPARE(PosClosing::closeThisWorkstation(dm(), prompter()), PosClosing::Result::Closed);
        QCOMPARE(journal(screenInvoice), screenRows);
        QCOMPARE(headerValue(screenInvoice, QStringLiteral("POSClosed")).toInt(), 0);
        QCOMPARE(headerValue(other, QStringLiteral("POSClosed")).toInt(), 0);
        QCOMPARE(drawer(other).size(), 1);
        QVERIFY(journal(other).isEmpty());
        // That day has a single waiting sale, so the range in the text runs from its number to the
        // same number.
        QCOMPARE(journal(yesterday),
                 (QStringList{"Sales CR 150 POS Cash Invoice from %1 to %1 On POS 1", "Counter DR 157.5 POS Cash Invoice from %1 to %1 On POS 1",
                              "Cost DR 60 POS Cash Invoice from %1 to %1 On POS 1", "Inventory CR 60 POS Cash Invoice from %1 to %1 On POS 1",
                              "Vat CR 7.5 POS Cash Invoice from %1 to %1 On POS 1"})
                     .replaceInStrings(QStringLiteral("%1"), QString::number(yesterday)));
        QCOMPARE(journal(today).size(), 5);
        // Each entry bears the day of its sales, not the day of the closing. toFieldValue turns
        // what the driver returns for MIN into a date and time before the day is taken.
        for (const auto& [sale, date] : {std::pair{yesterday, QDate::currentDate().addDays(-1)}, {today, QDate::currentDate()}})
            QCOMPARE(toFieldValue(FieldType::DateTime, value(QStringLiteral("SELECT MIN({Date}) FROM {Transection} WHERE {Refno} = ?"), {sale}))
                         .toDateTime()
                         .date(),
                     date);
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));

        // Nothing waits any more.
        prompter().clear();
        // A second closing finds nothing, although the other workstation's sale and the screen's
        // invoice still have POSClosed 0.
        QCOMPARE(PosClosing::closeThisWorkstation(dm(), prompter()), PosClosing::Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"There is no new invoices after last Closing"});
    }

    // What stops a closing before anything is written.
    void closingRefused_data()
    {
        QTest::addColumn<QString>("why");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("sales left open") << "open" << QStringList{"There is Open Invoices Please Save it before closing"};
        QTest::newRow("not confirmed") << "cancel" << QStringList{};
        QTest::newRow("nothing waiting") << "none" << QStringList{"There is no new invoices after last Closing"};
    }

    void closingRefused()
    {
        QFETCH(QString, why);
        QFETCH(QStringList, messages);
        setClosingType(1);
        // Leaves a saved sale waiting, so that in "open" and "cancel" the refusal cannot come from
        // there being nothing to close.
        if (why != u"none") {
            ring(Sale{{"A1"}});
            QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        }
        if (why == u"open") {
            ring(Sale{{"R1"}});
            ring(Sale{{"Z0"}});
        }
        const QStringList before = snapshot(tables());
        prompter().clear();
        if (why == u"cancel")
            prompter().queueAnswer(false);
        QCOMPARE(PosClosing::closeThisWorkstation(dm(), prompter()),
                 why == u"cancel" ? PosClosing::Result::Cancelled : PosClosing::Result::Refused);
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Info), messages);
        // Shows the order of the checks: open sales stop the closing before the question is asked,
        // while a lack of waiting sales is found after it was confirmed.
        QCOMPARE(prompter().texts(ScriptedPrompter::Kind::Confirm).isEmpty(), why == u"open");
        QCOMPARE(snapshot(tables()), before);
    }

    // A failure at any write of the closing leaves every table as it was;
    // the next attempt closes once.
    void closingFailureLeavesEverythingAsBefore()
    {
        setClosingType(1);
        // One cash and one card sale, so the entry has a row for Counter as well as for Card, six
        // in all.
        for (const Sale& sale : {Sale{{"A1"}}, Sale{{"R1"}, 2}}) {
            ring(sale);
            QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        }
        const QStringList before = snapshot(tables());
        int n = 1;
        // The same method as for Save/Print: one write later fails in each round until none does.
        // The closing is called with the connection and station number directly.
        for (;; ++n) {
            prompter().clear();
            db().failNthWrite(n);
            const PosClosing::Result result = PosClosing::close(db(), 1, prompter());
            db().failNthWrite(0);
            if (result == PosClosing::Result::Closed)
                break;
            QCOMPARE(result, PosClosing::Result::Failed);
            QCOMPARE(snapshot(tables()), before);
        }
        // Taking the sales, six rows, the drawer, the closed marks.
        QCOMPARE(n, 10);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection}")), 6.0);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Cash_Transection}")), 0.0);
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));
    }

    // Two workstations close at the same moment, each its own sales or both
    // the same workstation's: every sale is booked once.
    void twoClosingsAtOnce_data()
    {
        QTest::addColumn<bool>("sameStation");
        QTest::newRow("two workstations") << false;
        QTest::newRow("one workstation twice") << true;
    }

    void twoClosingsAtOnce()
    {
        QFETCH(bool, sameStation);
        setClosingType(1);
        // Each workstation gets a cash sale of 157.5 and a card sale of 136.5, saved and waiting.
        for (int station : {1, 2}) {
            setStation(*f_, {{QStringLiteral("POSName"), station}});
            for (const Sale& sale : {Sale{{"A1"}}, Sale{{"R1"}, 2}}) {
                ring(sale);
                QCOMPARE(pos_->save(), PosSale::Saved::Posted);
            }
        }
        std::barrier meet(2);
        PosClosing::Result results[2];
        QStringList said[2];
        // As in the race of two postings, each thread has its own connection and prompter, waits
        // for the other, and writes only its own elements. With one workstation both ask for
        // station 1, otherwise for 1 and 2.
        auto close = [&](int n) {
            auto c = f_->database().connect(QStringLiteral("closing%1").arg(n));
            ScriptedPrompter quiet;
            meet.arrive_and_wait();
            results[n] = PosClosing::close(*c, sameStation ? 1 : n + 1, quiet);
            said[n] = quiet.texts(ScriptedPrompter::Kind::Info) + quiet.texts(ScriptedPrompter::Kind::Error);
        };
        std::thread a(close, 0), b(close, 1);
        a.join();
        b.join();
        const QStringList closed{"All POS Cash Invoices Hasb been Closed"};
        if (sameStation) {
            // Either thread may win, so the two outcomes are compared as a set: one closes, the
            // other finds nothing left.
            QCOMPARE(QSet<QStringList>({said[0], said[1]}),
                     (QSet<QStringList>{closed, QStringList{"There is no new invoices after last Closing"}}));
        } else {
            QCOMPARE(results[0], PosClosing::Result::Closed);
            QCOMPARE(results[1], PosClosing::Result::Closed);
            QCOMPARE(said[0], closed);
            QCOMPARE(said[1], closed);
        }
        const double waiting = sameStation ? 2 : 0;  // the second workstation's sales
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main} WHERE {Save1} = 1 AND {POSClosed} = 0")), waiting);
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Cash_Transection}")), waiting);
        // Six rows for each entry. With one workstation closed twice there must still be six;
        // twelve would mean its sales were booked by both.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Description} LIKE 'POS Cash Invoice%'")),
                 sameStation ? 6.0 : 12.0);
        // 150 + 7.5 cash and 130 + 6.5 card a workstation.
        const double counter = sameStation ? 157.5 : 315.0;
        QCOMPARE(number(QStringLiteral("SELECT SUM({DR}) FROM {Transection} WHERE {Sub_Account} = ?"), {acc_["Counter"]}), counter);
        QCOMPARE(sum(QStringLiteral("DR")), sum(QStringLiteral("CR")));
    }

    // The empty sale started after a save belongs to the cashier who rings
    // up its first item, not to the one who saved before.
    void emptySaleTakesItsSeller()
    {
        const qint64 first = ring(Sale{{"A1"}});
        QCOMPARE(pos_->save(), PosSale::Saved::Posted);
        // This sale was opened by the save and so began under the first user.
        const qint64 next = pos_->current();
        QVERIFY(next > first);
        const qint64 admin = Session::userId();
        const qint64 clerk = f_->insertRow(QStringLiteral("Users"), {{QStringLiteral("User_Name"), QStringLiteral("Clerk")}});
        // The session is shared by the whole program, so it is set back before the checks, where a
        // failure would end the test early.
        Session::setUser(clerk, QStringLiteral("Clerk 1"));
        QVERIFY(pos_->addBarcode(QStringLiteral("Z0")));
        // A second scan, to show that the seller taken with the first item stays.
        QVERIFY(pos_->addBarcode(QStringLiteral("Z0")));
        Session::setUser(admin, QStringLiteral("Admin 1"));
        QCOMPARE(headerValue(next, QStringLiteral("userid")).toLongLong(), clerk);
        QCOMPARE(headerValue(next, QStringLiteral("username")).toString(), QStringLiteral("Clerk 1"));
        QCOMPARE(headerValue(first, QStringLiteral("userid")).toLongLong(), admin);
    }

    // "X": the first customer party, paying cash, on the header and every line.
    void cashCustomer()
    {
        // Starts as a credit sale to a chosen customer, so that the payment kind and the customer
        // both have something to change.
        const qint64 id = ring(Sale{{"A1", "Z0"}, 1, true});
        QVERIFY(pos_->cashCustomer());
        QCOMPARE(headerValue(id, QStringLiteral("Cash")).toInt(), 0);
        QCOMPARE(headerValue(id, QStringLiteral("Costumer_Id")).toInt(), 0);
        QCOMPARE(headerValue(id, QStringLiteral("AccNo")).toLongLong(), acc_["Customer"]);
        // Both lines keep the party's name but carry the customer number 0, as the header does.
        QCOMPARE(number(QStringLiteral("SELECT COUNT(*) FROM {Sales_Detial} WHERE {Sales_Main_Id} = ? AND {Costumer_Name} = "
                                       "'Customer One' AND {Costumer_Id} = 0"),
                        {id}),
                 2.0);
    }
};

// Supplies the program's main. The moc file is included after it because the class with Q_OBJECT
// is defined in this source and not in a header.
STORVANE_TEST_MAIN_BACKENDS(TestPosSale)
#include "tst_possale.moc"
