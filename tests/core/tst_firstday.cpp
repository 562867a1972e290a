#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "families.h"
#include "itemcard.h"
#include "login.h"
#include "parties.h"
#include "prompter.h"
#include "purchaseinvoice.h"
#include "ruleutil.h"
#include "salesinvoice.h"
#include "session.h"
#include "startfiles.h"
#include "testdb.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// The login's view of a main window, which this test has none of.
class NoWindow : public Login::Window {
public:
    void applyRights(const Rights::UserRights&, bool, bool) override {}
    void showFullMenu(bool) override {}
    void showUser(const QString&, qint64) override {}
    void startTimers() override {}
    void keepWatchdogRunning() override {}
    void setCaption(const QString&) override {}
};

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

} // namespace

// A shop's first day on a new database: the first start (or Provisa, for a
// server), Admin's login, and the first supplier, customer, purchase and
// sale, all without a set-up step.
class TestFirstDay : public QObject {
    Q_OBJECT
public:
    explicit TestFirstDay(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<TestDatabase> server_;
    ScriptedPrompter prompter_{true};
    NoWindow window_;

    DataModule& dm() { return sdata(); }
    Connection& db() { return sdata().VaredizovADO; }
    QVariant sql(const QString& braces, const QVariantList& params = {})
    {
        return db().scalar(db().dialect().expandNames(braces), params);
    }
    // Everything the prompter was told, for a failing check's message.
    QString said() const
    {
        QStringList all;
        for (const auto& m : prompter_.messages())
            all << m.text;
        return all.join(s(" | "));
    }
    qint64 setupAccount(const char* role) { return sql(s("SELECT {%1} FROM {AccountsSetup}").arg(s(role))).toLongLong(); }

    // The program's first start in an empty folder: the workstation made on
    // the user's yes, the business database with it (on a server, made
    // beforehand as the set-up program makes it).
    void firstStart()
    {
        if (backend_ == u"postgres") {
            server_ = std::make_unique<TestDatabase>(backend_);
            auto c = server_->connect();
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::With);
            Connections::openWorkstation(dm(), dir_->path());
            const ConnectionParams& p = server_->params();
            Dataset& loc = dm().CompanyLoc;
            loc.edit();
            loc.field(s("databasetype")).setValue(1);
            loc.field(s("server")).setValue(p.host.startsWith(QLatin1Char('/')) ? p.host
                                                                               : s("%1:%2").arg(p.host).arg(p.port));
            loc.field(s("database")).setValue(p.database);
            loc.field(s("sqlusername")).setValue(p.user);
            loc.field(s("password")).setValue(p.password);
            QVERIFY(loc.post());
        }
        QVERIFY(Login::open(dm(), dir_->path(), prompter_));
        QCOMPARE(dm().Users.field(s("User_Name")).asString(), s("Admin"));
        QCOMPARE(Login::login(dm(), window_, dir_->path(), QString(), prompter_), Login::Result::LoggedIn);
    }

    qint64 party(const char* name, Parties::Kind kind)
    {
        Parties::NewParty p;
        p.name = s(name);
        p.kind = kind;
        p.payment = Parties::Credit;
        const auto id = Parties::open(db(), p, prompter_);
        return id ? *id : 0;
    }

    // An item as the quick item dialog makes it, priced on its card.
    qint64 item(const char* barcode, const char* name, double salesPrice)
    {
        const ItemCard::Creation made = ItemCard::createItem(dm(), prompter_, s(barcode), s(name));
        if (made.result != ItemCard::Creation::Result::Created)
            return 0;
        Dataset& stock = dm().Stock;
        stock.edit();
        stock.field(s("Sales_Price")).setValue(salesPrice);
        if (!stock.post())
            return 0;
        return made.lineno;
    }

private slots:
    void init()
    {
        DocumentFamilies::registerRules();
        destroyDataModule();
        dir_ = std::make_unique<QTemporaryDir>();
        prompter_.clear();
        Session::setPrompter(&prompter_);
    }

    void cleanup()
    {
        destroyDataModule();
        server_.reset();
        Session::setPrompter(nullptr);
        Session::setUser(0, QString());
        Rights::setLoginRights({});
    }

    // The first start says who logs in first and how to protect him.
    void firstStartQuestionNamesAdmin()
    {
        const QString question = StartFiles::newWorkstationQuestion(s("/shop"));
        QVERIFY(question.contains(s("Admin with an empty password")));
        QVERIFY(question.contains(QStringLiteral("File \u203A Password")));
    }

    void newDatabaseHasWhatAShopNeeds()
    {
        firstStart();
        // One user, holding every right but "Fix Sales Price" (which would
        // keep him from typing a price on a sale), with no password.
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Users}")).toInt(), 1);
        for (const ColumnDef& col : db().table(s("Users")).columns)
            if (col.type == FieldType::Bool)
                QVERIFY2(Session::hasRight(col.name) == (col.name != s("SalesPricesChanging")), qPrintable(col.name));
        // ...and so every right a menu entry, a button or a screen's control
        // asks for: none of them is hidden from the first user.
        for (const auto& row : Rights::mainWindowTable())
            QVERIFY2(Session::hasRight(s(row.right)), row.control);
        for (const auto& row : Rights::screenTable())
            QVERIFY2(Session::hasRight(s(row.right)), row.control);
        QVERIFY(prompter_.texts(ScriptedPrompter::Kind::Confirm).contains(Login::noPasswordQuestion(s("Admin"))));

        // Every role of the default accounts names an account of its level,
        // of the type the role belongs to.
        const struct {
            const char* role;
            bool main;
            int type;
        } roles[] = {{"CounterCash", false, 1},     {"SalesAcc", false, 3},    {"Sales_Ret_Acc", false, 3},
                     {"Purchase_Ret_Acc", false, 4}, {"InventoryAcc", false, 1}, {"CostofGoodSolds", false, 4},
                     {"VatSalAcc", false, 2},        {"VatPurAcc", false, 1},   {"VatAcc", false, 2},
                     {"PDCReceived", false, 1},      {"PDCIssued", false, 2},   {"CustomersAdvanceAcc", false, 2},
                     {"fyearoldacc", false, 5},      {"fyearcuracc", false, 5}, {"CustAcc", true, 1},
                     {"SupAcc", true, 2},            {"CashMainACc", true, 1},  {"ExpenssesAcc", true, 4}};
        for (const auto& r : roles) {
            const qint64 account = setupAccount(r.role);
            QVERIFY2(account > 0, r.role);
            const QVariant type = r.main ? sql(s("SELECT {Accounttype} FROM {MainAccount} WHERE {Lineno} = ?"), {account})
                                         : sql(s("SELECT {mainaccountytpe} FROM {Sub_Accounts} WHERE {Lineno} = ?"), {account});
            QCOMPARE(type.toInt(), r.type);
        }
        // The counter cash is the cash account the login would have made.
        QCOMPARE(sql(s("SELECT {accno} FROM {Cash_Accounts}")).toLongLong(), setupAccount("CounterCash"));
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Cash_Accounts}")).toInt(), 1);
        // One store, the company's default and this workstation's.
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Branch}")).toInt(), 1);
        const qint64 store = sql(s("SELECT {Brachid} FROM {Branch}")).toLongLong();
        QCOMPARE(sql(s("SELECT {defualtsotre} FROM {Company}")).toLongLong(), store);
        QCOMPARE(RuleUtil::currentValue(dm().CompanyLoc, s("defualtsotre")).toLongLong(), store);
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {CurrencyList}")).toInt(), 1);
    }

    // Starting again on the same database adds nothing.
    void startingAgainAddsNothing()
    {
        firstStart();
        const int accounts = sql(s("SELECT COUNT(*) FROM {Sub_Accounts}")).toInt();
        destroyDataModule();
        QVERIFY(Login::open(dm(), dir_->path(), prompter_));
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Users}")).toInt(), 1);
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Sub_Accounts}")).toInt(), accounts);
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Branch}")).toInt(), 1);
    }

    void supplierCustomerPurchaseAndSaleWithoutSetUp()
    {
        firstStart();
        const qint64 supplier = party("Tea Traders", Parties::Supplier);
        const qint64 customer = party("Corner Cafe", Parties::Customer);
        QVERIFY2(supplier > 0 && customer > 0, qPrintable(said()));
        const qint64 tea = item("6291000000011", "Green Tea", 12.5);
        QVERIFY(tea > 0);

        // The purchase: ten at 8 on credit.
        PurchaseInvoice purchase(dm(), prompter_);
        const auto bought = purchase.newInvoice();
        QVERIFY(bought);
        QVERIFY(purchase.pickSupplier(supplier));
        QVERIFY(purchase.setPayment(1));
        Dataset& pHeader = dm().Purchase_Main;
        pHeader.edit();
        pHeader.field(s("invoiceno")).setValue(1001);
        QVERIFY(pHeader.post());
        QCOMPARE(purchase.addItem(tea), PurchaseInvoice::Result::Done);
        Dataset& pLines = dm().Purchases;
        pLines.edit();
        pLines.field(s("Qty")).setValue(10.0);
        pLines.field(s("Unit_Prince")).setValue(8.0);
        QVERIFY(pLines.post());
        QCOMPARE(purchase.save(), PurchaseInvoice::Saved::Ready);
        QCOMPARE(purchase.post(), PurchasePostResult::Done);

        // The sale: three to the customer on credit.
        SalesInvoice sale(dm(), prompter_);
        sale.openFromMainMenu();
        sale.newInvoice();
        QVERIFY(sale.openCustomerSearch());
        QVERIFY(dm().AccountsList.locate(s("Id"), customer));
        QVERIFY(sale.chooseCustomer());
        QVERIFY(sale.setPaymentKind(1));
        QCOMPARE(sale.addByBarcode(s("6291000000011")), SalesInvoice::Result::Done);
        Dataset& sLines = dm().Sales_Details;
        sLines.edit();
        sLines.field(s("Qty")).setValue(3.0);
        QVERIFY(sLines.post());
        const qint64 invoice = sale.current();
        QCOMPARE(sale.save().result, SalesPostResult::Posted);
        QVERIFY2(sale.posted(), qPrintable(said()));

        // Both documents reached the starter accounts, and the books balance.
        QCOMPARE(sql(s("SELECT {Qty} FROM {Stock} WHERE {Lineno} = ?"), {tea}).toDouble(), 7.0);
        const double dr = sql(s("SELECT SUM({DR}) FROM {Transection}")).toDouble();
        const double cr = sql(s("SELECT SUM({CR}) FROM {Transection}")).toDouble();
        QVERIFY(dr > 0);
        QCOMPARE(dr, cr);
        auto booked = [&](const char* role) {
            return sql(s("SELECT COUNT(*) FROM {Transection} WHERE {Sub_Account} = ?"), {setupAccount(role)}).toInt();
        };
        for (const char* role : {"InventoryAcc", "SalesAcc", "CostofGoodSolds"})
            QVERIFY2(booked(role) > 0, role);
        // The parties' accounts sit under the starter main accounts.
        QCOMPARE(sql(s("SELECT s.{mainaccountid} FROM {Sub_Accounts} s JOIN {AccountsList} p ON p.{AccNo} = s.{Lineno} "
                       "WHERE p.{Id} = ?"),
                     {supplier})
                     .toLongLong(),
                 setupAccount("SupAcc"));
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'SI' AND {Refno} = ?"), {invoice}).toInt() > 0,
                 true);
    }

    // A database whose users were all removed still gets the first user of
    // old: "Admin" with the 41 rights.
    void emptyUsersStillGetsTheFortyOneRights()
    {
        firstStart();
        db().execWrite(db().dialect().expandNames(s("DELETE FROM {Users}"))).finish();
        destroyDataModule();
        QVERIFY(Login::open(dm(), dir_->path(), prompter_));
        QCOMPARE(sql(s("SELECT COUNT(*) FROM {Users}")).toInt(), 1);
        int granted = 0;
        for (const auto& f : dm().Users.fields())
            if (f->type() == FieldType::Bool && f->asBool())
                ++granted;
        QCOMPARE(granted, 41);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestFirstDay)
#include "tst_firstday.moc"
