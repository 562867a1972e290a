/*
 * Checks the customer and supplier balances list against five parties whose ledger rows are
 * inserted before each test and each data row. PartyBalances works on the fixture's DataModule:
 * refresh() loads the list for a kind and area, apply() narrows it to a salesman, search() filters
 * it by name, and report() prints what was applied. Tests read the result through rows() and the
 * two totals, through the text of the PDF, or through the WhatsAppSend table where messages are
 * queued. The parties differ in side, area, salesman and number so that each filter has something
 * to leave out.
 */
#include "corefixture.h"
#include "datamodule.h"
#include "dataset.h"
#include "latin1.h"
#include "output.h"
#include "partybalances.h"
#include "readback.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

// The customer and supplier balances list: who is listed, the totals by
// salesman, the name search, the print and the balance messages, with
// figures worked out by hand from the ledger rows below.
class TestPartyBalances : public QObject {
    Q_OBJECT
public:
    explicit TestPartyBalances(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f;
    // Built on f's DataModule, so it must be released before f; cleanup() keeps that order.
    std::unique_ptr<PartyBalances> menu_;

    DataModule& dm() { return f->dm(); }

    // A party with its posting account and ledger rows.
    void party(int kind, const char* name, double dr, double cr, qint64 salesman = 0, qint64 area = 0,
               const char* whatsApp = "")
    {
        const qint64 acc = f->insertRow(s("Sub_Accounts"), {{s("Descriptoin"), QString::fromLatin1(name)},
                                                            {s("drcr"), kind == 2 ? 1 : 2},
                                                            {s("SupCus"), kind == 2 ? 1 : 2}});
        f->insertRow(s("AccountsList"), {{s("AccTpey"), kind}, {s("AccNo"), acc}, {s("AccountName"), QString::fromLatin1(name)},
                                         {s("mobile"), s("050")}, {s("salesmanid"), salesman},
                                         {s("salesmanname"), salesman ? s("Omar") : QString()}, {s("areyaid"), area},
                                         {s("WhatsAppNo"), QString::fromLatin1(whatsApp)}});
        // A party with both amounts 0 gets no ledger row. Settled Co, with 100 on each side, does
        // get one and comes to a zero balance through the ledger.
        if (dr || cr)
            f->insertRow(s("Transection"), {{s("Sub_Account"), acc}, {s("DR"), dr}, {s("CR"), cr}, {s("Tran_Type"), s("JV")},
                                            {s("Refno"), 1}});
        // Alpha Trading alone has cheques: 200 still pending and 999 finished, so a list that
        // ignored Save1 would show 1199 instead of 200.
        if (QString::fromLatin1(name) == u"Alpha Trading") {
            f->insertRow(s("CheckTranDetails"), {{s("ACCNO"), acc}, {s("AmountRec"), 200.0}, {s("Save1"), 0}});
            f->insertRow(s("CheckTranDetails"), {{s("ACCNO"), acc}, {s("AmountRec"), 999.0}, {s("Save1"), 1}});
        }
    }

    // Each row as name, balance and pending cheques, taken from col1, col3 and col4 in list order,
    // so the comparisons check the order as well.
    QStringList listed()
    {
        Dataset& ds = menu_->rows();
        QStringList out;
        for (int r = 0; r < ds.recordCount(); ++r)
            out << QStringLiteral("%1 %2 %3").arg(ds.valueAt(r, s("col1")).toString()).arg(ds.valueAt(r, s("col3")).toDouble())
                       .arg(ds.valueAt(r, s("col4")).toDouble());
        return out;
    }

    QStringList outbox()
    {
        QStringList rows;
        Connection& w = dm().CompanyADO;
        // Names in braces are expanded by the connection's dialect, which lets one statement serve
        // each backend. Sorting by Lineno gives the messages a fixed order to compare.
        QSqlQuery& q = w.exec(w.dialect().expandNames(s("SELECT {WhatsAppNo}, {Test}, {sendtype} FROM {WhatsAppSend} ORDER BY {Lineno}")));
        while (q.next())
            rows << QStringLiteral("%1|%2|%3").arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
        // The query is held by reference, not owned here, so its result set is released once the
        // rows have been copied.
        q.finish();
        return rows;
    }

private slots:
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    void init()
    {
        f = std::make_unique<CoreFixture>(backend_);
        // Clears any parties the fixture starts with; the exact lists and the count from sendAll()
        // depend on the five below being the only ones.
        f->exec(s("DELETE FROM {AccountsList}"));
        party(2, "Alpha Trading", 1250, 0, 7, 3, "971500000001");
        party(2, "O'Brien Stores", 300, 0, 7, 4);
        party(2, "Settled Co", 100, 100, 7, 3, "971500000002");
        party(2, "Advance Ltd", 0, 40, 8, 3);
        party(1, "Paper Supplier", 0, 500, 7, 3, "971500000003");
        menu_ = std::make_unique<PartyBalances>(dm());
    }

    void cleanup()
    {
        menu_.reset();
        f.reset();
    }

    // Balances come from the ledger; a zero balance is left out, a negative
    // one listed; pending cheques count only those not finished.
    void listedByKindAndArea_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("byArea");
        QTest::addColumn<qint64>("area");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<double>("balance");
        QTest::addColumn<double>("pdc");
        // 1250 + 300 - 40 = 1510: Advance Ltd's credit lowers the total, and Settled Co is absent.
        QTest::newRow("customers") << int(PartyBalances::Customers) << false << qint64(0)
                                   << QStringList{"Alpha Trading 1250 200", "O'Brien Stores 300 0", "Advance Ltd -40 0"}
                                   << 1510.0 << 200.0;
        QTest::newRow("suppliers") << int(PartyBalances::Suppliers) << false << qint64(0)
                                   << QStringList{"Paper Supplier 500 0"} << 500.0 << 0.0;
        // O'Brien Stores is in area 4 and drops out, leaving 1250 - 40 = 1210. Paper Supplier is
        // in area 3 too but is of the other kind.
        QTest::newRow("customers of area 3") << int(PartyBalances::Customers) << true << qint64(3)
                                             << QStringList{"Alpha Trading 1250 200", "Advance Ltd -40 0"} << 1210.0 << 200.0;
        // Filtering by area with no area chosen must give an empty list, not the unfiltered one.
        QTest::newRow("by area, none chosen") << int(PartyBalances::Customers) << true << qint64(0) << QStringList{} << 0.0 << 0.0;
    }

    void listedByKindAndArea()
    {
        QFETCH(int, kind);
        QFETCH(bool, byArea);
        QFETCH(qint64, area);
        QFETCH(QStringList, rows);
        QFETCH(double, balance);
        QFETCH(double, pdc);
        menu_->refresh(PartyBalances::Kind(kind), byArea, area);
        QCOMPARE(listed(), rows);
        QCOMPARE(menu_->balanceTotal(), balance);
        QCOMPARE(menu_->pdcTotal(), pdc);
    }

    // "Apply" with balances of 1,250.00 and 300.00 for the chosen salesman.
    void bySalesmanAndByName()
    {
        menu_->refresh(PartyBalances::Customers, false, 0);
        // Advance Ltd belongs to salesman 8, so its -40 leaves both the list and the total: 1250 +
        // 300 = 1550.
        menu_->apply(7, s("Omar"));
        QCOMPARE(listed(), (QStringList{"Alpha Trading 1250 200", "O'Brien Stores 300 0"}));
        QCOMPARE(menu_->balanceTotal(), 1550.0);
        QCOMPARE(menu_->pdcTotal(), 200.0);

        // The name is matched anywhere and without regard to case. The quote, percent sign and
        // bracket have meanings in SQL and must be taken as plain text. The last two searches list
        // Advance Ltd again, so a search replaces the salesman filter applied above instead of
        // narrowing it further.
        for (const auto& [typed, names] : {std::pair{s("o'b"), QStringList{"O'Brien Stores 300 0"}},
                                           std::pair{s("50%"), QStringList{}},
                                           std::pair{s("[x"), QStringList{}},
                                           std::pair{s("ltd"), QStringList{"Advance Ltd -40 0"}},
                                           std::pair{QString(), QStringList{"Alpha Trading 1250 200", "O'Brien Stores 300 0",
                                                                            "Advance Ltd -40 0"}}}) {
            menu_->search(typed);
            QCOMPARE(listed(), names);
        }
    }

    void printed()
    {
        menu_->refresh(PartyBalances::Customers, false, 0);
        menu_->apply(7, s("Omar"));
        ReportRequest r;
        r.kind = PartyBalances::Customers;
        r.options = {false, true};
        // Removes the folder and the PDF when it goes out of scope, so it has to outlive the
        // reading below.
        QTemporaryDir dir;
        const QString pdf = dir.filePath(s("p.pdf"));
        savePdf(menu_->report(r), pdf);
        const QString text = pdfLines(pdf).join(QLatin1Char('\n'));
        // Each party line reads name, mobile, cheques, balance. A zero prints as ".00" and
        // thousands are grouped, unlike the plain 1250 in the messages.
        for (const char* t : {"Customer Balances", "Omar", "Alpha Trading 050 200.00 1,250.00", "O'Brien Stores 050 .00 300.00",
                              "Total 200.00 1,550.00"})
            QVERIFY2(text.contains(QString::fromLatin1(t)), qPrintable(QString::fromLatin1(t) + s(" in:\n") + text));
        // Advance Ltd carries the name Omar as well, so its absence shows that the print follows
        // the salesman's id.
        QVERIFY(!text.contains(s("Advance Ltd")));
    }

    void balanceMessages()
    {
        menu_->refresh(PartyBalances::Customers, false, 0);
        Dataset& ds = menu_->rows();
        ScriptedPrompter& p = f->prompter();
        // Drops earlier prompts so that the comparison below sees only what this test causes.
        p.clear();
        // sendCurrent() acts on the row the dataset stands on, so each locate() is checked; if it
        // failed, the message would concern another party.
        QVERIFY(ds.locate(s("col1"), s("O'Brien Stores")));
        QVERIFY(!menu_->sendCurrent(p));
        QCOMPARE(p.texts(ScriptedPrompter::Kind::Info), QStringList{s("There is no WhatsApp Number")});
        QVERIFY(ds.locate(s("col1"), s("Alpha Trading")));
        QVERIFY(menu_->sendCurrent(p));
        // A single row also proves that the refused O'Brien Stores call queued nothing. The stored
        // number gains the "@c.us" ending.
        QCOMPARE(outbox(), QStringList{s("971500000001@c.us|Dear Alpha Trading Your Current Balance is 1250|1")});

        // "Send to All": the other kind and the zero balances too, by Id.
        QCOMPARE(menu_->sendAll(), 3);
        // mid(1) skips the message sendCurrent() queued earlier. O'Brien Stores and Advance Ltd
        // have no number and are passed over without counting, which leaves three of the five
        // parties.
        QCOMPARE(outbox().mid(1), (QStringList{s("971500000001@c.us|Dear Alpha Trading Your Current Balance is 1250|1"),
                                               s("971500000002@c.us|Dear Settled Co Your Current Balance is 0|1"),
                                               s("971500000003@c.us|Dear Paper Supplier Your Current Balance is 500|1")}));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestPartyBalances)

#include "tst_partybalances.moc"
