/*
 * Checks what SmsSend puts into the WhatsAppSend queue for a fixed set of accounts and which
 * prompts the user gets. init fills AccountsList and builds SmsSend on the fixture's data module
 * and prompter; the tests call its methods, then read the queue back through outbox(). The search
 * methods and the current row of customers() decide who is addressed, so they have to be set
 * before a send. The later tests cover refusal by the user, failing writes and the balance update
 * on open().
 */
#include "corefixture.h"
#include "dberror.h"
#include "smssend.h"
#include "whatsappoutbox.h"

#include <QTest>

namespace {

// One queued message as the tests compare it. Equality covers the four members, so a single blank
// too many in text fails a comparison.
struct Row {
    QString no;
    QString text;
    QString file;
    QVariant sendtype;
    bool operator==(const Row&) const = default;
};

QDebug operator<<(QDebug d, const Row& r)
{
    return d << r.no << r.text << r.file << r.sendtype;
}

// Lines of a message are separated by a bare carriage return, without a line feed.
const QChar CR(13);

} // namespace

class TestWhatsApp : public QObject {
    Q_OBJECT
public:
    explicit TestWhatsApp(QString backend) : backend_(std::move(backend)) {}

private slots:
    void init();
    void cleanup();
    void announcementThenBalancesReachCustomersWithNumbers();
    void phoneSearchKeepsToCustomers();
    void nameSearchTakesQuotes();
    void selectedCustomer_data();
    void selectedCustomer();
    void cancelledQueuesNothing();
    void failurePartWayQueuesNothing();
    void showingBringsBalancesUpToDate();

private:
    QList<Row> outbox();
    void select(const QString& name);

    QString backend_;
    std::unique_ptr<CoreFixture> f_;
    std::unique_ptr<SmsSend> sms_;
};

void TestWhatsApp::init()
{
    f_ = std::make_unique<CoreFixture>(backend_);
    f_->setCompany({{QStringLiteral("Compnayname"), QStringLiteral("Velmora Trading")}});
    struct Party {
        int type;
        int accNo;
        const char* name;
        const char* number;
        double balance;
        const char* phone;
    };
    // Type 2 is a customer and type 1 a supplier. The rows differ on purpose: Badr has no number,
    // Dune a zero balance, O'Neil a negative balance and an apostrophe, and the supplier has a
    // number, a balance and a matching phone, so that only his type keeps him out.
    const Party parties[] = {
        {2, 1001, "Amal Stores", "971501111111", 1250.5, "04 3300 111"},
        {2, 1002, "Badr Textiles", "", 30, "04 3300 222"},
        {2, 1003, "Coral Mart", "971502222222", 1200, "04 3300 333"},
        {2, 1004, "Dune Café", "971503333333", 0, "06 5500 444"},
        {2, 1005, "O'Neil Garage", "971504444444", -75.25, "04 3300 555"},
        {1, 2001, "Supplier Steel", "971509999999", 500, "04 3300 999"},
    };
    // netbalance is written directly, with no ledger rows behind it;
    // showingBringsBalancesUpToDate() relies on that.
    for (const Party& p : parties)
        f_->insertRow(QStringLiteral("AccountsList"),
                      {{QStringLiteral("AccTpey"), p.type},
                       {QStringLiteral("AccNo"), p.accNo},
                       {QStringLiteral("AccountName"), QString::fromUtf8(p.name)},
                       {QStringLiteral("WhatsAppNo"), QString::fromLatin1(p.number)},
                       {QStringLiteral("netbalance"), p.balance},
                       {QStringLiteral("Phone"), QString::fromLatin1(p.phone)}});
    sms_ = std::make_unique<SmsSend>(f_->dm(), f_->prompter());
}

void TestWhatsApp::cleanup()
{
    sms_.reset();
    f_.reset();
}

// Reads the queue in Lineno order, so the tests also check the order of the messages. A sended
// value that is not null gives a warning and does not fail the test.
QList<Row> TestWhatsApp::outbox()
{
    QList<Row> rows;
    Connection& w = f_->dm().CompanyADO;
    QSqlQuery& q = w.exec(w.dialect().expandNames(QStringLiteral(
        "SELECT {WhatsAppNo}, {Test}, {fliename}, {sendtype}, {sended} FROM {WhatsAppSend} ORDER BY {Lineno}")));
    while (q.next()) {
        rows << Row{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3)};
        if (!q.value(4).isNull())
            qWarning() << "sended written";
    }
    // q is a reference and does not end with this function, so its result set is released here.
    q.finish();
    return rows;
}

// Makes name the current customer for the methods that send to the selected one. A failed QVERIFY
// returns from this helper alone; the calling test is marked failed but runs on.
void TestWhatsApp::select(const QString& name)
{
    Dataset& list = sms_->customers();
    if (!list.isActive())
        list.open();
    QVERIFY(list.locate(QStringLiteral("AccountName"), name));
}

void TestWhatsApp::announcementThenBalancesReachCustomersWithNumbers()
{
    sms_->announceToAll(QStringLiteral("Eid sale: 20% off"));
    sms_->balanceToAll();

    // The two layouts differ in blanks: the announcement has one after its text and one after
    // Thanks, the balance message has neither.
    const QString tail = CR + QStringLiteral(" Thanks") + CR + QStringLiteral(" Velmora Trading");
    auto announcement = [](const QString& name) {
        return QStringLiteral("Dear! ") + name + CR + QStringLiteral("Eid sale: 20% off ") + CR
               + QStringLiteral(" Thanks ") + CR + QStringLiteral(" Velmora Trading");
    };
    auto balance = [&](const QString& name, const QString& amount) {
        return QStringLiteral("Dear! ") + name + CR + QStringLiteral(" Current Balance is ") + amount + tail;
    };
    const QList<Row> expected{
        {"971501111111@c.us", announcement("Amal Stores"), "", 1},
        {"971502222222@c.us", announcement("Coral Mart"), "", 1},
        {"971503333333@c.us", announcement(QStringLiteral("Dune Café")), "", 1},
        {"971504444444@c.us", announcement("O'Neil Garage"), "", 1},
        // Balances, as money shows everywhere: no row without a number, none
        // for a zero balance, and no supplier although the announcement
        // reset the list.
        {"971501111111@c.us", balance("Amal Stores", "1250.50"), "", 1},
        {"971502222222@c.us", balance("Coral Mart", "1200.00"), "", 1},
        {"971504444444@c.us", balance("O'Neil Garage", "-75.25"), "", 1},
    };
    // Four announcements and three balances. Badr gets neither for lack of a number, while Dune
    // with balance 0 gets the announcement alone.
    QCOMPARE(outbox(), expected);
    QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Confirm),
             (QStringList{"Are you Sure to Send SMS to All Cusotmers ",
                          "Are you Sure to Send Balances SMS to All Cusotmers "}));
    QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info),
             (QStringList{"Finish SMS Sending", "Finish SMS Sending"}));
}

void TestWhatsApp::phoneSearchKeepsToCustomers()
{
    // The search narrows the list that fileToAll() then works through. Badr's phone matches as
    // well, but he has no number to send to; Dune's phone begins with 06 and does not match.
    sms_->searchPhone(QStringLiteral("04 3300"));
    sms_->fileToAll(QStringLiteral("/home/shop/Documents/Price list.pdf"));
    const QString file = QStringLiteral("/home/shop/Documents/Price list.pdf");
    // Amal, Coral, O'Neil: customers with a number and a balance; the
    // supplier's phone matches too but he is no customer.
    QCOMPARE(outbox(), (QList<Row>{{"971501111111@c.us", "", file, 0},
                                   {"971502222222@c.us", "", file, 0},
                                   {"971504444444@c.us", "", file, 0}}));
    QCOMPARE(f_->prompter().texts(ScriptedPrompter::Kind::Info), QStringList{"Finish File  Sending"});
}

void TestWhatsApp::nameSearchTakesQuotes()
{
    Dataset& list = sms_->customers();
    // Put unescaped into a quoted condition, the apostrophe would end the string early. This
    // search is set before open(), the empty one below on the open list, and both must take
    // effect.
    sms_->searchName(QStringLiteral("O'N"));
    list.open();
    QCOMPARE(list.recordCount(), 1);
    QCOMPARE(list.field(QStringLiteral("AccountName")).asString(), QStringLiteral("O'Neil Garage"));
    sms_->searchName(QString());
    // An empty search lifts the name condition but keeps the customer one: 5 of the 6 accounts.
    QCOMPARE(list.recordCount(), 5);
}

void TestWhatsApp::selectedCustomer_data()
{
    QTest::addColumn<QString>("customer");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("number");
    // Texts of the prompts in order, questions and notices together, so a row also fixes whether a
    // question comes before or after a check.
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("queuedTo");  // empty: nothing queued

    const QString file = QStringLiteral("/tmp/Statment.pdf");
    QTest::newRow("announcement, no number") << "Badr Textiles" << "announce" << "" << ""
                                             << QStringList{"WhtatApp Number not define then customer data"} << "";
    QTest::newRow("announcement") << "Coral Mart" << "announce" << "" << "" << QStringList{} << "971502222222@c.us";
    QTest::newRow("balance, no number")
        << "Badr Textiles" << "balance" << "" << ""
        << QStringList{"Are you Sure to Send Balances SMS  ", "WhtatApp Number not define then customer data"} << "";
    // Unlike balanceToAll(), which leaves out a zero balance.
    QTest::newRow("balance of zero is still sent")
        << "Dune Café" << "balance" << "" << ""
        << QStringList{"Are you Sure to Send Balances SMS  ", "SMS has beend Send"} << "971503333333@c.us";
    QTest::newRow("file, none chosen") << "Coral Mart" << "file" << "" << ""
                                       << QStringList{"Please select file to be send"} << "";
    QTest::newRow("file, no number") << "Badr Textiles" << "file" << file << ""
                                     << QStringList{"WhatsApp Number not define in Customer Data"} << "";
    QTest::newRow("file") << "Coral Mart" << "file" << file << ""
                          << QStringList{"Are you Sure to send file to Selected Cusotmer ", "Finish File Sending"}
                          << "971502222222@c.us";
    QTest::newRow("file to an empty number says nothing") << "Coral Mart" << "number" << file << "" << QStringList{}
                                                          << "";
    // The typed number is used in place of the selected customer's own, hence 966551234567 and not
    // 971502222222.
    QTest::newRow("file to a typed number") << "Coral Mart" << "number" << file << "966551234567"
                                            << QStringList{"Finish File Sending"} << "966551234567@c.us";
    QTest::newRow("file to a number, none chosen") << "Coral Mart" << "number" << "" << "966551234567"
                                                   << QStringList{} << "";
}

void TestWhatsApp::selectedCustomer()
{
    QFETCH(QString, customer);
    QFETCH(QString, action);
    QFETCH(QString, file);
    QFETCH(QString, number);
    QFETCH(QStringList, shown);
    QFETCH(QString, queuedTo);

    select(customer);
    if (action == u"announce")
        sms_->announceToSelected(QStringLiteral("New stock"));
    else if (action == u"balance")
        sms_->balanceToSelected();
    else if (action == u"file")
        sms_->fileToSelected(file);
    else
        sms_->fileToNumber(file, number);

    QStringList texts;
    for (const auto& m : f_->prompter().messages())
        texts << m.text;
    QCOMPARE(texts, shown);
    const QList<Row> rows = outbox();
    QCOMPARE(rows.size(), queuedTo.isEmpty() ? 0 : 1);
    if (!queuedTo.isEmpty()) {
        QCOMPARE(rows.first().no, queuedTo);
        QCOMPARE(rows.first().file, action == u"file" || action == u"number" ? file : QString());
        // Files are queued with sendtype 0, text messages with 1.
        QCOMPARE(rows.first().sendtype.toInt(), action == u"file" || action == u"number" ? 0 : 1);
    }
}

void TestWhatsApp::cancelledQueuesNothing()
{
    // Questions are now answered with no. announceToSelected() and fileToNumber() are absent
    // because the rows above show them asking nothing.
    f_->prompter().setDefaultAnswer(false);
    sms_->announceToAll(QStringLiteral("x"));
    sms_->balanceToAll();
    sms_->fileToAll(QStringLiteral("/tmp/a.pdf"));
    select(QStringLiteral("Coral Mart"));
    sms_->balanceToSelected();
    sms_->fileToSelected(QStringLiteral("/tmp/a.pdf"));
    QVERIFY(outbox().isEmpty());
    QVERIFY(f_->prompter().texts(ScriptedPrompter::Kind::Info).isEmpty());
}

void TestWhatsApp::failurePartWayQueuesNothing()
{
    Connection& w = f_->dm().CompanyADO;
    // The callback returns true when a run failed. A failed run must leave nothing behind: a
    // complete run queues three rows, so at least three writes can fail, and exactly three rows
    // remain at the end.
    const int failures = failEveryWrite(w, {QStringLiteral("WhatsAppSend")}, [&] {
        try {
            sms_->balanceToAll();
            return false;
        } catch (const DbError&) {
            return true;
        }
    });
    QVERIFY(failures >= 3);
    QCOMPARE(outbox().size(), 3);
}

void TestWhatsApp::showingBringsBalancesUpToDate()
{
    // No ledger rows: every balance is 0 once brought up to date, so the
    // balance messages go to nobody.
    sms_->open();
    // init() stored balances such as 1250.5; without the open() above, this call would reach three
    // customers, as the first test shows.
    sms_->balanceToAll();
    QVERIFY(outbox().isEmpty());
    QCOMPARE(sms_->customers().recordCount(), 5);
}

STORVANE_TEST_MAIN_BACKENDS(TestWhatsApp)

#include "tst_whatsapp.moc"
