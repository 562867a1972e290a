// A business database on a server of this test's own, lost and found again
// around the actions of the sales screen and the posting.
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "login.h"
#include "opendocuments.h"
#include "ownserver.h"
#include "prompter.h"
#include "screens/mainwindow.h"
#include "session.h"
#include "watchdog.h"

#include <QTemporaryDir>
#include <QTest>
#include <memory>

class TestServerLoss : public QObject {
    Q_OBJECT

    std::unique_ptr<OwnServer> server_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TForm1> form_;
    ScriptedPrompter prompter_;

    DataModule& dm() { return sdata(); }
    Connection& db() { return sdata().VaredizovADO; }
    QString folder() const { return folder_->path(); }

    qint64 addInvoice(const QString& customer)
    {
        db().execWrite(db().dialect().expandNames(
                           QStringLiteral("INSERT INTO {Sales_Main} ({Costumer_Name}, {Save1}) VALUES (?, 0)")),
                       {customer})
            .finish();
        return db().scalar(db().dialect().expandNames(QStringLiteral("SELECT MAX({Sales_Main_Id}) FROM {Sales_Main}")))
            .toLongLong();
    }

    void addLine(qint64 invoice, const QString& barcode)
    {
        db().execWrite(db().dialect().expandNames(
                           QStringLiteral("INSERT INTO {Sales_Detial} ({Sales_Main_Id}, {Barcode}, {Qty}) VALUES (?, ?, 1)")),
                       {invoice, barcode})
            .finish();
    }

    // The login dialog's opening and "Login", as after the watchdog's message.
    void logIn()
    {
        QVERIFY(Login::open(dm(), folder(), prompter_));
        QCOMPARE(Login::login(dm(), *form_, folder(), QString(), prompter_), Login::Result::LoggedIn);
    }

private slots:
    void init()
    {
        server_ = std::make_unique<OwnServer>();
        if (!server_->isInstalled())
            QSKIP(qPrintable(server_->failure()));
        QVERIFY2(server_->isRunning(), qPrintable(server_->failure()));
        folder_ = std::make_unique<QTemporaryDir>();
        prompter_.clear();
        destroyDataModule();
        form_ = std::make_unique<TForm1>();
        Session::setPrompter(&prompter_);
        {
            Connection c(QStringLiteral("setup"));
            c.open(server_->params());
            DatabaseCreation::createBusinessDatabase(c);
        }
        Connections::openWorkstation(dm(), folder());
        Dataset& loc = dm().CompanyLoc;
        loc.edit();
        loc.field(QStringLiteral("databasetype")).setValue(1);
        loc.field(QStringLiteral("server")).setValue(server_->server());
        loc.field(QStringLiteral("database")).setValue(QStringLiteral("shop"));
        loc.field(QStringLiteral("sqlusername")).setValue(QStringLiteral("postgres"));
        QVERIFY(loc.post());
        logIn();
        prompter_.clear();
    }

    void cleanup()
    {
        form_.reset();
        destroyDataModule();
        Session::setPrompter(nullptr);
        server_.reset();
    }

    // After the server came back and the user logged in again, the invoice
    // screen stands on the invoice it showed, not on the first one.
    void reloginKeepsTheShownInvoice_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("server-stopped") << "stop" << false;
        QTest::newRow("server-killed") << "kill" << false;
        QTest::newRow("invoice-deleted-meanwhile") << "kill" << true;
    }

    void reloginKeepsTheShownInvoice()
    {
        QFETCH(QString, loss);
        QFETCH(bool, deleted);

        const qint64 first = addInvoice(QStringLiteral("first"));
        addLine(first, QStringLiteral("A1"));
        const qint64 shown = addInvoice(QStringLiteral("second"));
        addLine(shown, QStringLiteral("B2"));
        dm().Sales_Main.refresh();
        QVERIFY(dm().Sales_Main.locate(QStringLiteral("Sales_Main_Id"), shown));
        dm().StockSubSales.open();  // opened by the screen, not by the login

        QObject screen;
        bool closed = false;
        OpenDocuments::watch(dm().Sales_Main, &screen, QStringLiteral("Invoice"), [] { return true; },
                             [&closed] { closed = true; });

        QVERIFY(loss == u"stop" ? server_->stop() : server_->kill());
        QVERIFY(!Watchdog::connectionAlive(db()));
        QVERIFY(server_->start());
        if (deleted)
            server_->psql(QStringLiteral("DELETE FROM sales_main WHERE sales_main_id = %1").arg(shown));
        logIn();

        QVERIFY(dm().StockSubSales.isActive());
        if (deleted) {
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info),
                     QStringList{OpenDocuments::goneMessage(QStringLiteral("Invoice"), shown)});
            QVERIFY(closed);
        } else {
            QVERIFY(prompter_.messages().isEmpty());
            QVERIFY(!closed);
            QCOMPARE(dm().Sales_Main.currentKey().toLongLong(), shown);
            QCOMPARE(dm().Sales_Details.recordCount(), 1);
            QCOMPARE(dm().Sales_Details.field(QStringLiteral("Barcode")).asString(), QStringLiteral("B2"));
        }
    }
};

QTEST_MAIN(TestServerLoss)
#include "tst_serverloss.moc"
