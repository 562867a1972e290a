// A business database on a server of this test's own, lost and found again
// around the actions of the sales screen and the posting.
#include "commitcheck.h"
#include "connections.h"
#include "databasecreation.h"
#include "dbfailure.h"
#include "fieldtype.h"
#include "datamodule.h"
#include "login.h"
#include "opendocuments.h"
#include "ownserver.h"
#include "prompter.h"
#include "salesbook.h"
#include "salesposting.h"
#include "salesunposting.h"
#include "screens/mainwindow.h"
#include "transfers.h"
#include "vouchers.h"
#include "session.h"
#include "watchdog.h"
#include "testdb.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>
#include <memory>
#include <thread>

class TestServerLoss : public QObject {
    Q_OBJECT

    std::unique_ptr<OwnServer> server_;
    std::unique_ptr<QTemporaryDir> folder_;
    std::unique_ptr<TForm1> form_;
    ScriptedPrompter prompter_;
    int logins_ = 0;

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

    QVariant value(const QString& braces, const QVariantList& params = {})
    {
        return db().scalar(db().dialect().expandNames(braces), params);
    }

    // An open invoice selling one of the ten "A1" in stock.
    qint64 invoiceToPost()
    {
        db().execWrite(db().dialect().expandNames(QStringLiteral("INSERT INTO {Stock} ({Barcode}, {Qty}) VALUES ('A1', 10)")))
            .finish();
        const qint64 invoice = addInvoice(QStringLiteral("cash"));
        addLine(invoice, QStringLiteral("A1"));
        return invoice;
    }

    // Polls a question to the server until it answers "t"; bounded.
    bool waitFor(const QString& sql, int ms = 10000)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            if (server_->psql(sql) == u"t")
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    // The login dialog's opening and "Login", as after the watchdog's message.
    void logIn()
    {
        QVERIFY(Login::open(dm(), folder(), prompter_));
        QCOMPARE(Login::login(dm(), *form_, folder(), QString(), prompter_), Login::Result::LoggedIn);
    }

private slots:
    void initTestCase() { useRunFolder(); }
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
            DatabaseCreation::createBusinessDatabase(c, StarterContent::Without);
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
        // The entry's other default accounts: a posting refuses without them.
        db().execWrite(db().dialect().expandNames(QStringLiteral(
                           "UPDATE {AccountsSetup} SET {SalesAcc} = {CounterCash}, {CustomersAdvanceAcc} = {CounterCash}, "
                           "{CostofGoodSolds} = {CounterCash}, {InventoryAcc} = {CounterCash}, {VatSalAcc} = {CounterCash}")))
            .finish();
        // The watchdog runs only where a test starts it; the login is recorded.
        form_->Timer2.stop();
        form_->loginDialog = [this](TForm1&) {
            ++logins_;
            return true;
        };
        logins_ = 0;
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
            // Nothing but the reminder that Admin has no password.
            QCOMPARE(prompter_.messages().size(), 1);
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Confirm), QStringList{Login::noPasswordQuestion(QStringLiteral("Admin"))});
            QVERIFY(!closed);
            QCOMPARE(dm().Sales_Main.currentKey().toLongLong(), shown);
            QCOMPARE(dm().Sales_Details.recordCount(), 1);
            QCOMPARE(dm().Sales_Details.field(QStringLiteral("Barcode")).asString(), QStringLiteral("B2"));
        }
    }

    // A saved-to-be transfer of one "A1" from store 1 to store 2.
    qint64 transferToSave()
    {
        db().execWrite(db().dialect().expandNames(QStringLiteral(
                           "INSERT INTO {Transfer_Main} ({Save1}, {FromId}, {Branch_ID}) VALUES (0, 1, 2)")))
            .finish();
        const qint64 transfer =
            value(QStringLiteral("SELECT MAX({Transfer_Main_Id}) FROM {Transfer_Main}")).toLongLong();
        db().execWrite(db().dialect().expandNames(QStringLiteral(
                           "INSERT INTO {Transfer_Details} ({Transfer_Main_Id}, {barcode}, {Qty}) VALUES (?, 'A1', 1)")),
                       {transfer})
            .finish();
        return transfer;
    }

    // A posted receipt by a cheque due today, of 40 into account 5; the
    // received cheques' account is 7.
    qint64 chequeToClear()
    {
        db().execWrite(db().dialect().expandNames(QStringLiteral("UPDATE {AccountsSetup} SET {PDCReceived} = 7"))).finish();
        db().execWrite(db().dialect().expandNames(QStringLiteral(
                           "INSERT INTO {CashReciveMain} ({Save}, {PaymentType}, {PDCClear}, {CashAccAccno}, {DateDeposit}, "
                           "{cr}, {Description}) VALUES (1, 1, 0, 5, ?, 40, 'Cheque 12')")),
                       {db().dialect().toDatabase(FieldType::DateTime, QDate::currentDate().startOfDay())})
            .finish();
        return value(QStringLiteral("SELECT MAX({lineno}) FROM {CashReciveMain}")).toLongLong();
    }

    // The connection breaks while the COMMIT of a posting, an un-posting, a
    // transfer or a cheque clearance is under way. The user is told what the database holds,
    // asked again over a new connection, never the driver's text; the
    // document is all there or not at all.
    void commitWithoutAnswer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<bool>("doneAfter");
        const int stored = int(CommitCheck::Outcome::Stored);
        const int notStored = int(CommitCheck::Outcome::NotStored);
        const int unknown = int(CommitCheck::Outcome::Unknown);
        QTest::newRow("post-committed-answer-lost") << "post" << "answer-lost" << stored << true;
        QTest::newRow("post-lost-before-commit") << "post" << "lost-before-commit" << notStored << false;
        QTest::newRow("post-server-gone") << "post" << "server-gone" << unknown << false;
        QTest::newRow("unpost-committed-answer-lost") << "unpost" << "answer-lost" << stored << false;
        QTest::newRow("unpost-lost-before-commit") << "unpost" << "lost-before-commit" << notStored << true;
        QTest::newRow("transfer-committed-answer-lost") << "transfer" << "answer-lost" << stored << true;
        QTest::newRow("transfer-lost-before-commit") << "transfer" << "lost-before-commit" << notStored << false;
        QTest::newRow("clear-committed-answer-lost") << "clear" << "answer-lost" << stored << true;
        QTest::newRow("clear-lost-before-commit") << "clear" << "lost-before-commit" << notStored << false;
    }

    void commitWithoutAnswer()
    {
        QFETCH(QString, action);
        QFETCH(QString, fault);
        QFETCH(int, outcome);
        QFETCH(bool, doneAfter);

        const bool transfer = action == u"transfer";
        const bool clearance = action == u"clear";
        const qint64 document = transfer ? transferToSave() : clearance ? chequeToClear() : invoiceToPost();
        if (action == u"unpost") {
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter_).write(document), SalesPostResult::Posted);
            prompter_.clear();
        }
        const qint64 backend = OwnServer::backendOf(db());

        std::thread terminator;
        if (fault == u"answer-lost") {
            // The commit is stored, then waits for a standby that never comes;
            // the session is ended while it waits, so no answer reaches us.
            server_->psql(QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'"));
            server_->psql(QStringLiteral("SELECT pg_reload_conf()"));
            QVERIFY(waitFor(QStringLiteral("SELECT current_setting('synchronous_standby_names') = 'nobody'")));
            terminator = std::thread([this, backend] {
                waitFor(QStringLiteral("SELECT count(*) = 1 FROM pg_stat_activity WHERE pid = %1 AND wait_event = 'SyncRep'")
                            .arg(backend));
                server_->psql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
                server_->psql(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
                server_->psql(QStringLiteral("SELECT pg_reload_conf()"));
            });
        } else {
            db().setBeforeCommitHook([this, backend, fault] {
                if (fault == u"server-gone") {
                    server_->kill();
                } else {
                    server_->psql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(backend));
                    waitFor(QStringLiteral("SELECT count(*) = 0 FROM pg_stat_activity WHERE pid = %1").arg(backend));
                }
            });
        }

        const auto expected = CommitCheck::Outcome(outcome);
        const bool told = expected == CommitCheck::Outcome::Stored;
        CommitCheck::Words words;
        if (transfer) {
            words = {QStringLiteral("transfer %1").arg(document), QStringLiteral("saved"), QStringLiteral("Save it again.")};
            QCOMPARE(Transfers::save(db(), document, true, prompter_),
                     told ? Transfers::Result::Done : Transfers::Result::Failed);
        } else if (clearance) {
            words = {QStringLiteral("the cheque of voucher %1").arg(document), QStringLiteral("cleared"),
                     QStringLiteral("Clear it again.")};
            QCOMPARE(Vouchers::Posting(db(), Vouchers::Kind::Receipt, prompter_).clearCheque(document, QDate::currentDate()),
                     told ? Vouchers::Result::Done : Vouchers::Result::Failed);
        } else if (action == u"unpost") {
            words = SalesBooks::uncertainUnposting(document);
            QCOMPARE(SalesUnposting(db(), SalesBook::Taxed, prompter_).write(document),
                     told ? SalesUnpostResult::Unposted : SalesUnpostResult::Failed);
        } else {
            words = SalesBooks::uncertainPosting(document);
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter_).write(document),
                     told ? SalesPostResult::Posted : SalesPostResult::Failed);
        }
        if (terminator.joinable())
            terminator.join();
        db().setBeforeCommitHook({});

        // The transfer's "Are you sure to save" aside, one answer.
        QList<ScriptedPrompter::Message> shown = prompter_.messages();
        shown.removeIf([](const auto& m) { return m.kind == ScriptedPrompter::Kind::Confirm; });
        const ScriptedPrompter::Message answer{told ? ScriptedPrompter::Kind::Info : ScriptedPrompter::Kind::Error,
                                               CommitCheck::message(expected, words)};
        QCOMPARE(shown, QList<ScriptedPrompter::Message>{answer});

        if (!server_->isRunning()) {
            QVERIFY(server_->start());
            db().open(db().params());
        }
        QVERIFY(waitFor(QStringLiteral("SELECT current_setting('synchronous_standby_names') = ''")));
        // All or nothing: the stock moved exactly when the document is done.
        if (clearance) {
            QCOMPARE(value(QStringLiteral("SELECT {PDCClear} FROM {CashReciveMain} WHERE {lineno} = ?"), {document}).toInt(),
                     doneAfter ? 1 : 0);
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Transection} WHERE {Tran_Type} = 'RV' AND {Refno} = ?"),
                           {document})
                         .toInt(),
                     doneAfter ? 2 : 0);
        } else if (transfer) {
            QCOMPARE(value(QStringLiteral("SELECT {Save1} FROM {Transfer_Main} WHERE {Transfer_Main_Id} = ?"), {document})
                         .toInt(),
                     doneAfter ? 1 : 0);
            QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Branch_stock} WHERE {branchid} = 2 AND {Qty} = 1"))
                         .toInt(),
                     doneAfter ? 1 : 0);
        } else {
            QCOMPARE(SalesBooks::isPosted(db(), SalesBooks::bookOf(SalesBook::Taxed), document), doneAfter);
            QCOMPARE(value(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")).toDouble(),
                     doneAfter ? 9.0 : 10.0);
        }
    }

    // The server stops answering (its processes paused, not gone): the
    // watchdog's check gives up at its deadline and the user hears of it
    // while the event loop goes on turning; a posting sent while the check
    // waits ends with the connection, stored whole or not at all.
    void hungServer_data()
    {
        QTest::addColumn<bool>("wholeServer");
        QTest::addColumn<bool>("postMeanwhile");
        QTest::newRow("session-paused") << false << false;
        QTest::newRow("server-paused") << true << false;
        QTest::newRow("posting-while-the-check-waits") << false << true;
    }

    void hungServer()
    {
        QFETCH(bool, wholeServer);
        QFETCH(bool, postMeanwhile);
        const qint64 invoice = invoiceToPost();
        const qint64 backend = OwnServer::backendOf(db());
        const qint64 postmaster = server_->serverPid();
        QVERIFY(postmaster > 0);

        // The longest the event loop stood still while the check waited.
        QElapsedTimer sinceTurn;
        qint64 longestStill = 0;
        QTimer turns;
        turns.setInterval(20);
        connect(&turns, &QTimer::timeout, &turns, [&] { longestStill = std::max(longestStill, sinceTurn.restart()); });

        form_->Timer2.start();
        server_->pause(backend);
        if (wholeServer)
            server_->pause(postmaster);
        sinceTurn.start();
        turns.start();
        form_->Timer2Timer();
        if (postMeanwhile)
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter_).post(invoice), SalesPostResult::Failed);
        QTRY_COMPARE_WITH_TIMEOUT(logins_, 1, 4 * Watchdog::DeadlineMs);
        turns.stop();
        if (!postMeanwhile)
            QVERIFY2(longestStill < Watchdog::DeadlineMs / 3, qPrintable(QString::number(longestStill)));
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{QString::fromLatin1(Watchdog::LostMessage)});
        QVERIFY(!form_->Timer2.isActive());
        if (postMeanwhile)
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Error),
                     QStringList{DbFailures::message(DbFailure::ConnectionLost)});

        server_->resume(postmaster);
        server_->resume(backend);
        db().open(db().params());
        QVERIFY(!SalesBooks::isPosted(db(), SalesBooks::bookOf(SalesBook::Taxed), invoice));
        QCOMPARE(value(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")).toDouble(), 10.0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Transection}")).toInt(), 0);
    }

    // Whatever the moment the server stops answering, the watchdog tells the
    // user within five seconds: here just after a check was answered, the
    // longest wait there can be.
    void watchdogSpeaksWithinFiveSeconds_data()
    {
        QTest::addColumn<bool>("wholeServer");
        QTest::newRow("session-paused") << false;
        QTest::newRow("server-paused") << true;
    }

    void watchdogSpeaksWithinFiveSeconds()
    {
        QFETCH(bool, wholeServer);
        const qint64 backend = OwnServer::backendOf(db());
        const qint64 postmaster = server_->serverPid();
        QVERIFY(postmaster > 0);
        QSignalSpy ticks(&form_->Timer2, &QTimer::timeout);
        form_->Timer2.start();
        QVERIFY(ticks.wait(2 * Watchdog::IntervalMs));
        QTest::qWait(100);  // its answer is read
        QCOMPARE(logins_, 0);

        QElapsedTimer since;
        server_->pause(backend);
        if (wholeServer)
            server_->pause(postmaster);
        since.start();
        QTRY_COMPARE_WITH_TIMEOUT(logins_, 1, 5000);
        QVERIFY2(since.elapsed() <= 5000, qPrintable(QString::number(since.elapsed())));
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{QString::fromLatin1(Watchdog::LostMessage)});
        server_->resume(postmaster);
        server_->resume(backend);
    }

    // A statement the user starts on a server that has stopped answering
    // ends with the lost connection instead of freezing the window: the
    // user is told within five seconds, nothing of a posting is stored, and
    // a COMMIT the paused session never read is not carried out when it
    // goes on.
    void statementOnHungServer_data()
    {
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("wholeServer");
        QTest::newRow("read-session-paused") << "read" << false;
        QTest::newRow("read-server-paused") << "read" << true;
        QTest::newRow("posting-session-paused") << "post" << false;
        QTest::newRow("posting-server-paused") << "post" << true;
        QTest::newRow("posting-paused-before-commit") << "commit" << false;
    }

    void statementOnHungServer()
    {
        QFETCH(QString, action);
        QFETCH(bool, wholeServer);
        const qint64 invoice = invoiceToPost();
        const qint64 backend = OwnServer::backendOf(db());
        const qint64 postmaster = server_->serverPid();
        QVERIFY(postmaster > 0);
        const auto pause = [&] {
            server_->pause(backend);
            if (wholeServer)
                server_->pause(postmaster);
        };

        form_->Timer2.start();
        QElapsedTimer since;
        since.start();
        if (action == u"read") {
            pause();
            try {
                value(QStringLiteral("SELECT COUNT(*) FROM {Sales_Main}"));
                QFAIL("the read ended without an error");
            } catch (const DbError& e) {
                QCOMPARE(e.kind(), DbFailure::ConnectionLost);
                QCOMPARE(e.message(), DbFailures::message(DbFailure::ConnectionLost));
            }
        } else if (action == u"post") {
            pause();
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter_).post(invoice), SalesPostResult::Failed);
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Error),
                     QStringList{DbFailures::message(DbFailure::ConnectionLost)});
        } else {
            db().setBeforeCommitHook([&] {
                pause();
                since.restart();
            });
            QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter_).post(invoice), SalesPostResult::Failed);
            // Asked again over a new connection: the server itself answers.
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Error),
                     QStringList{CommitCheck::message(CommitCheck::Outcome::NotStored, SalesBooks::uncertainPosting(invoice))});
        }
        QVERIFY2(since.elapsed() < 5000, qPrintable(QString::number(since.elapsed())));
        QCOMPARE(db().statementsCut(), action == u"commit" ? 0 : 1);  // the new connection's count
        if (action != u"commit") {
            // Then the watchdog's message and the login, as for any lost server.
            QTRY_COMPARE_WITH_TIMEOUT(logins_, 1, 5000);
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info),
                     QStringList{QString::fromLatin1(Watchdog::LostMessage)});
        }

        server_->resume(postmaster);
        server_->resume(backend);
        if (!wholeServer)
            QVERIFY(waitFor(QStringLiteral("SELECT count(*) = 0 FROM pg_stat_activity WHERE pid = %1").arg(backend)));
        db().open(db().params());
        QTest::qWait(200);
        QVERIFY(!SalesBooks::isPosted(db(), SalesBooks::bookOf(SalesBook::Taxed), invoice));
        QCOMPARE(value(QStringLiteral("SELECT {Qty} FROM {Stock} WHERE {Barcode} = 'A1'")).toDouble(), 10.0);
        QCOMPARE(value(QStringLiteral("SELECT COUNT(*) FROM {Transection}")).toInt(), 0);
    }

    // A statement that finds the connection gone brings the watchdog's
    // message and the login at once, not at the next tick.
    void lostConnectionStartsTheWatchdogAtOnce_data()
    {
        QTest::addColumn<QString>("loss");
        QTest::newRow("server-stopped") << "stop";
        QTest::newRow("server-killed") << "kill";
        QTest::newRow("session-ended") << "terminate";
    }

    void lostConnectionStartsTheWatchdogAtOnce()
    {
        QFETCH(QString, loss);
        const qint64 invoice = invoiceToPost();
        form_->Timer2.start();
        if (loss == u"stop")
            QVERIFY(server_->stop());
        else if (loss == u"kill")
            QVERIFY(server_->kill());
        else
            server_->psql(QStringLiteral("SELECT pg_terminate_backend(%1)").arg(OwnServer::backendOf(db())));

        // F2's posting: it fails in the user's words, then the watchdog speaks.
        QCOMPARE(SalesPosting(db(), SalesBook::Taxed, prompter_).post(invoice), SalesPostResult::Failed);
        QCOMPARE(logins_, 0);
        QTRY_COMPARE_WITH_TIMEOUT(logins_, 1, 2000);
        QVERIFY(!form_->Timer2.isActive());
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{QString::fromLatin1(Watchdog::LostMessage)});
        // One message for the failed posting, before the watchdog's.
        QCOMPARE(prompter_.messages().size(), 2);
        QCOMPARE(prompter_.messages().first().kind, ScriptedPrompter::Kind::Error);
        QTest::qWait(50);
        QCOMPARE(logins_, 1);
    }
};

QTEST_MAIN(TestServerLoss)
#include "tst_serverloss.moc"
