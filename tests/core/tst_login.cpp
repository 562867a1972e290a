/*
 * Drives the login as a user would meet it and checks what it leaves in the database, the session,
 * the main window and the open screens, on the backend named to the test class. A test usually
 * prepares the workstation row or the business tables, then calls openLogin(), chooseUser() and
 * logIn() in that order, because the login takes its user from the row the Users dataset stands
 * on. The prompter records what the user would have been told and supplies the answers, so
 * messages are checked without a dialog. The data module, the session user and the login rights
 * are shared by the whole process, which is why init() and cleanup() reset them around the tests.
 */
#include "connections.h"
#include "databasecreation.h"
#include "datamodule.h"
#include "login.h"
#include "loginbackup.h"
#include "passwords.h"
#include "prompter.h"
#include "mainmenu.h"
#include "screens/mainwindowrights.h"
#include "schema.h"
#include "screens/branch.h"
#include "screens/mainwindow.h"
#include "session.h"
#include "testdb.h"
#include "ui/screen.h"
#include "users.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QSqlQuery>
#include <QTableView>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <memory>

// Stand-ins for screens that carry controls the rights act on.
class TSales : public Screen {
    Q_OBJECT
};
class TFrmSub : public QWidget {
    Q_OBJECT
};

namespace {

// Port 1 on the local machine, where normally nothing listens: the connection is refused without
// depending on a network.
const QString ClosedPort = QStringLiteral("127.0.0.1:1");
// Compared whole with what the prompter was told, so it has to match the program's message letter
// for letter.
const QString NoServer = QStringLiteral("Connot Connect to Server Please Check Nerwork Connections");

// The main window's controls the rights name. Where the window does not
// have one yet, the test adds it: buttons on a toolbar, the rest as menu
// entries, so both ways of hiding are exercised.
void addMissingControls(TForm1& form)
{
    // These two follow the ntSystem and smsSystem switches that applyToMainWindow() takes, so they
    // are named here apart from the rights table.
    QStringList names{QStringLiteral("MenuNT"), QStringLiteral("WhatsApp1")};
    for (const auto& row : Rights::mainWindowTable())
        names << QString::fromLatin1(row.control);
    // Made at the first missing control of their kind; a window that has them all gets neither an
    // extra toolbar nor an extra menu.
    QToolBar* bar = nullptr;
    QMenu* menu = nullptr;
    for (const QString& name : names) {
        // Skips the window's own controls and also one added a moment ago, as the table may name a
        // control in more than one row.
        if (form.control(name))
            continue;
        // Case is ignored because the names are written both ways: "BTNSales" and "BtnRV" both
        // become buttons, "sale1" a menu entry.
        if (name.startsWith(QLatin1String("BTN"), Qt::CaseInsensitive)) {
            if (!bar)
                bar = form.addToolBar(QStringLiteral("test"));
            auto* b = new QToolButton(bar);
            // The object name is what form.control() finds the button by; without it the checks
            // below would stop at "no control".
            b->setObjectName(name);
            // addWidget() wraps the button in an action of the toolbar, and that action governs
            // whether the button is seen. isShown() looks it up again.
            bar->addWidget(b);
        } else {
            if (!menu)
                menu = form.menuBar()->addMenu(QStringLiteral("test"));
            auto* a = new QAction(name, &form);
            a->setObjectName(name);
            menu->addAction(a);
        }
    }
}

// Tells whether a control is switched visible, not whether it is on the screen: the tests do not
// show the main window, so QWidget::isVisible() would be false throughout. An unknown name ends
// the run, since a misspelt control would otherwise pass for a hidden one.
bool isShown(TForm1& form, const QString& name)
{
    QObject* c = form.control(name);
    if (!c)
        qFatal("no control %s", qPrintable(name));
    // Asked before the QWidget case, because a QMenu is a QWidget too, and as a closed popup it
    // would count as hidden. Its entry in the menu bar is the menuAction().
    if (auto* m = qobject_cast<QMenu*>(c))
        return m->menuAction()->isVisible();
    if (auto* a = qobject_cast<QAction*>(c))
        return a->isVisible();
    auto* w = qobject_cast<QWidget*>(c);
    // A button on a toolbar is shown or hidden through the action that wraps it, so the answer is
    // taken from there and not from the button.
    if (auto* bar = qobject_cast<QToolBar*>(w->parentWidget()))
        for (QAction* a : bar->actions())
            if (bar->widgetForAction(a) == w)
                return a->isVisible();
    // isHidden() is about the widget's own state, so a child that nobody hid counts as shown even
    // while its window is not.
    return !w->isHidden();
}

// Same lookup as isShown(), but a toolbar button answers for itself here, since enabling does not
// go through the wrapping action. The name must be a control the window has.
bool isEnabled(TForm1& form, const QString& name)
{
    QObject* c = form.control(name);
    if (auto* m = qobject_cast<QMenu*>(c))
        return m->menuAction()->isEnabled();
    if (auto* a = qobject_cast<QAction*>(c))
        return a->isEnabled();
    return qobject_cast<QWidget*>(c)->isEnabled();
}

// Rights left out of the list are absent from the result, not stored as false; the tests count on
// absence meaning "not granted".
Rights::UserRights grant(const QStringList& rights)
{
    Rights::UserRights out;
    for (const QString& r : rights)
        out.insert(r, true);
    return out;
}

// The login dialog connects to nothing without COMPANY.BMP, so a dialog test that is to get as far
// as the database calls this before it builds the dialog.
void writeCompanyPicture(const QString& folder)
{
    QImage picture(460, 295, QImage::Format_RGB32);
    picture.fill(QColor(40, 90, 160));
    QVERIFY(picture.save(QDir(folder).filePath(QStringLiteral("COMPANY.BMP")), "BMP"));
}

} // namespace

// Qt Test calls init() and cleanup() around each test slot, and again for each row of a
// data-driven one, so no test builds on what another left behind.
class TestLogin : public QObject {
    Q_OBJECT
public:
    explicit TestLogin(const QString& backend) : backend_(backend) {}

private:
    // "postgres" or "sqlite". A few tests skip themselves or stop early by it; the rest run the
    // same on both.
    QString backend_;
    // Holds the workstation's files and the embedded database. Replacing the pointer in init()
    // removes the previous folder with its contents.
    std::unique_ptr<QTemporaryDir> dir_;
    // Set on "postgres" alone and null otherwise, so pointAtServer() may be called on that backend
    // only.
    std::unique_ptr<TestDatabase> server_;
    std::unique_ptr<TForm1> form_;
    // Answers yes unless a test queues another answer. Messages add up until clear(), so a test
    // that checks one login clears the earlier ones first.
    ScriptedPrompter prompter_{true};

    QString folder() const { return dir_->path(); }
    // Fetched anew at each use: destroyDataModule() ends the object between tests, and a kept
    // reference would dangle.
    DataModule& dm() { return sdata(); }
    Connection& db() { return sdata().VaredizovADO; }

    // Changes the named columns of the workstation row and leaves the others alone, so a test can
    // call pointAtServer() and then replace just the password.
    void setWorkstation(const QVariantMap& values)
    {
        Dataset& loc = dm().CompanyLoc;
        loc.edit();
        // QVariantMap runs in the order of its keys, so the order in which a caller lists the
        // columns has no effect.
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            loc.field(it.key()).setValue(it.value());
        QVERIFY(loc.post());
    }

    // The workstation row pointing at the test server.
    void pointAtServer()
    {
        const ConnectionParams& p = server_->params();
        const QString host = p.host.startsWith(QLatin1Char('/')) ? p.host : QStringLiteral("%1:%2").arg(p.host).arg(p.port);
        // 1 in databasetype selects the server, 0 the embedded database, as
        // everyOpeningFollowsTheWorkstationRow() shows.
        setWorkstation({{QStringLiteral("databasetype"), 1},
                        {QStringLiteral("server"), host},
                        {QStringLiteral("database"), p.database},
                        {QStringLiteral("sqlusername"), p.user},
                        {QStringLiteral("password"), p.password}});
    }

    // The business database connected before the login, for a test to
    // prepare rows in it.
    void prepareBusiness()
    {
        // Connects without Login::open(), which is what makes the first user. Rows changed after
        // this call are therefore what the later openLogin() finds.
        QVERIFY(Connections::openBusiness(dm(), folder(), prompter_));
    }

    // The dialog's opening on this test's database, as a new workstation.
    void openLogin()
    {
        QVERIFY(Login::open(dm(), folder(), prompter_));
        // A successful opening says nothing. A test that opens a second time has to clear the
        // prompter first, or the question of the earlier login fails this check.
        QVERIFY(prompter_.messages().isEmpty());
    }

    // Logs in the user whose row is current in Users. A successful login puts the list back on its
    // first user, so a test with several users calls chooseUser() before the next one; a refused
    // login leaves the row where it was.
    Login::Result logIn(const QString& password, const Login::Steps& steps = {})
    {
        return Login::login(dm(), *form_, folder(), password, prompter_, steps);
    }

    // Reads from the database and not from a dataset, so it shows what was really stored. The
    // dialect turns the names in braces into the backend's own form, which lets one text serve
    // both databases.
    QVariant sql(const QString& braces, const QVariantList& params = {})
    {
        return db().scalar(db().dialect().expandNames(braces), params);
    }

    // Writes past the datasets: one that is already open has to be refreshed before it shows the
    // change. finish() ends the statement at once, so it does not stay active on the connection.
    void exec(const QString& braces, const QVariantList& params = {})
    {
        db().execWrite(db().dialect().expandNames(braces), params).finish();
    }

    // Stores the password exactly as given: plain text as in an older database, a ready hash, or
    // null. Users must be open, and rights not listed are left as insert() sets them.
    qint64 addUser(const QString& name, const QVariant& password, const QStringList& rights)
    {
        Dataset& users = dm().Users;
        users.insert();
        users.field(QStringLiteral("User_Name")).setValue(name);
        users.field(QStringLiteral("Password")).setValue(password);
        for (const QString& r : rights)
            users.field(r).setValue(true);
        users.post();
        // Read after post(), when the stored row has its number.
        return users.field(QStringLiteral("User_Id")).asInteger();
    }

    // Does what picking a name in the login's user list does: it moves Users to that row.
    void chooseUser(qint64 id) { QVERIFY(dm().Users.locate(QStringLiteral("User_Id"), id)); }

private slots:
    void init()
    {
        // Before the folder is replaced, so that no data module still has files open in the folder
        // being removed.
        destroyDataModule();
        dir_ = std::make_unique<QTemporaryDir>();
        prompter_.clear();
        form_ = std::make_unique<TForm1>();
        addMissingControls(*form_);
        // Needed before pointAtServer(), which edits the workstation row this opens.
        Connections::openWorkstation(dm(), folder());
        // The server's database is created with its starter content beforehand. The embedded one
        // needs no such step, as opening it creates it.
        if (backend_ == u"postgres") {
            server_ = std::make_unique<TestDatabase>(backend_);
            auto c = server_->connect();
            DatabaseCreation::createBusinessDatabase(*c, StarterContent::With);
            pointAtServer();
        }
    }

    void cleanup()
    {
        // The data module goes before server_, so its connection is not left leading to a test
        // database that is already gone.
        destroyDataModule();
        form_.reset();
        server_.reset();
        // Session and Rights keep their values for the whole process; left alone, they would carry
        // one test's user into the next, where userId() is expected to start at 0.
        Session::setUser(0, QString());
        Rights::setLoginRights({});
    }

    // A new database's Admin holds every right; a database whose users were
    // all removed gets the first user of old, with the 41 rights. Either
    // logs in with an empty password and is asked to choose one.
    void firstUserLogsInAsAdminWithEmptyPassword_data()
    {
        QTest::addColumn<bool>("usersRemoved");
        QTest::newRow("new database") << false;
        QTest::newRow("users removed") << true;
    }

    // Collects the granted rights from the boolean columns of Users instead of a written list, so
    // a right added to the table later is covered without a change here.
    void firstUserLogsInAsAdminWithEmptyPassword()
    {
        QFETCH(bool, usersRemoved);
        if (usersRemoved) {
            // The users have to go before openLogin(), since the opening decides there and then
            // whether a first user is needed.
            prepareBusiness();
            exec(QStringLiteral("DELETE FROM {Users}"));
        }
        openLogin();
        exec(QStringLiteral("UPDATE {Company} SET {Compnayname} = ?"), {QStringLiteral("Corner Shop")});
        // The name was written past the open Company dataset, and the login is to put it in the
        // window's title, checked further down.
        dm().Company.refresh();
        Dataset& users = dm().Users;
        QCOMPARE(users.recordCount(), 1);
        QCOMPARE(users.field("User_Name").asString(), QStringLiteral("Admin"));
        QStringList granted;
        QStringList every;
        for (const auto& f : users.fields())
            if (f->type() == FieldType::Bool) {
                every << f->name();
                if (f->asBool())
                    granted << f->name();
            }
        // The new database's Admin may type prices: no "Fix Sales Price".
        every.removeAll(QStringLiteral("SalesPricesChanging"));
        // The new database's Admin is measured against the table's own columns, the restored first
        // user against the fixed list of adminRights().
        const QStringList expected = usersRemoved ? Rights::adminRights() : every;
        // Compared as sets: the columns and adminRights() need not come in the same order.
        QCOMPARE(QSet<QString>(granted.cbegin(), granted.cend()), QSet<QString>(expected.cbegin(), expected.cend()));
        if (usersRemoved)
            QCOMPARE(granted.size(), 41);

        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Confirm), QStringList{Login::noPasswordQuestion("Admin")});
        // The question about the missing password is the one message; an error or a notice beside
        // it would make the count 2.
        QCOMPARE(prompter_.messages().size(), 1);
        const qint64 id = users.field("User_Id").asInteger();
        // The user's name is followed by the workstation's number: 1 here, and 12 in
        // userWithOnlySalesLogsIn(), which sets POSName to 12.
        QCOMPARE(form_->USERNAME->text(), QStringLiteral("Admin 1"));
        QCOMPARE(form_->userid->text(), QString::number(id));
        QCOMPARE(Session::userId(), id);
        QCOMPARE(Session::userName(), QStringLiteral("Admin 1"));
        QVERIFY(form_->fullMenuShown());
        QVERIFY(form_->Timer1.isActive());
        QVERIFY(form_->Timer2.isActive());
        QCOMPARE(form_->windowTitle(), QStringLiteral("Corner Shop"));
        QVERIFY(dm().Finencialyear.isActive());
        // Admin may manage users; the old first user sees no chart of
        // accounts until granted.
        QVERIFY(isShown(*form_, "Users1"));
        QCOMPARE(isShown(*form_, "ChartofAccount1"), !usersRemoved);

        // The empty password is kept hashed and still opens the program.
        QVERIFY(Passwords::isHash(sql("SELECT {Password} FROM {Users}").toString()));
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
    }

    // Saying yes opens the password change once the login is done; a user
    // with a password is not asked.
    void noPasswordQuestionOpensThePasswordChange()
    {
        openLogin();
        int asked = 0;
        Login::Steps steps;
        steps.choosePassword = [&] { ++asked; };
        // Used up by the first login, which therefore leaves `asked` at 0. The second finds
        // nothing queued, gets the default yes and raises it to 1.
        prompter_.queueAnswer(false);
        QCOMPARE(logIn(QString(), steps), Login::Result::LoggedIn);
        QCOMPARE(asked, 0);
        QCOMPARE(logIn(QString(), steps), Login::Result::LoggedIn);
        QCOMPARE(asked, 1);
        chooseUser(addUser("Clerk", Passwords::hash("pw"), {"Sales"}));
        // Drops the two questions of Admin's logins, so the last check sees the Clerk's login
        // alone.
        prompter_.clear();
        QCOMPARE(logIn("pw", steps), Login::Result::LoggedIn);
        QCOMPARE(asked, 1);
        QVERIFY(prompter_.texts(ScriptedPrompter::Kind::Confirm).isEmpty());
    }

    void wrongPasswordShowsInvalidPasswordAndChangesNothing()
    {
        openLogin();
        const qint64 clerk = addUser("Clerk", "Secret", {"Sales"});
        chooseUser(clerk);
        // Wrong by case, by a trailing space, and by being empty: the password is compared exactly
        // and is not trimmed.
        for (const QString& typed : {QStringLiteral("secret"), QStringLiteral("Secret "), QString()}) {
            prompter_.clear();
            QCOMPARE(logIn(typed), Login::Result::InvalidPassword);
            QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{"Invalid password"});
        }
        // 0 means nobody is logged in, the same value cleanup() sets.
        QCOMPARE(Session::userId(), 0);
        QVERIFY(form_->userid->text().isEmpty());
        QVERIFY(!form_->fullMenuShown());
        QVERIFY(!form_->Timer2.isActive());
        // A refused attempt must not trigger the rewriting to a hash that a correct login does.
        QCOMPARE(sql("SELECT {Password} FROM {Users} WHERE {User_Id} = ?", {clerk}).toString(), QStringLiteral("Secret"));
    }

    // An older database keeps passwords as typed: the first correct login
    // stores the hash, and the plain text no longer stands in the row.
    void plainTextPasswordIsRewrittenHashed()
    {
        openLogin();
        const qint64 clerk = addUser("Clerk", "Se;cr=et}", {"Sales"});
        // A null password, as a row may have when none was ever set; the last lines show that it
        // opens with an empty one.
        const qint64 nullPassword = addUser("Nobody", QVariant(), {"Sales"});
        chooseUser(clerk);
        QCOMPARE(logIn("Se;cr=et}"), Login::Result::LoggedIn);
        const QString stored = sql("SELECT {Password} FROM {Users} WHERE {User_Id} = ?", {clerk}).toString();
        QVERIFY(Passwords::isHash(stored));
        QVERIFY(!stored.contains(QStringLiteral("Se;cr")));

        chooseUser(clerk);
        // One character short of the real password, now tried against the hash instead of the
        // plain text.
        QCOMPARE(logIn("Se;cr=et"), Login::Result::InvalidPassword);
        QCOMPARE(logIn("Se;cr=et}"), Login::Result::LoggedIn);
        // Hashing is salted, so a second rewrite would give another string. An equal one shows
        // that a password already hashed is left alone.
        QCOMPARE(sql("SELECT {Password} FROM {Users} WHERE {User_Id} = ?", {clerk}).toString(), stored);

        // Needed although the row exists: after the Clerk's login the list no longer stands where
        // this user is.
        chooseUser(nullPassword);
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        QCOMPARE(form_->USERNAME->text(), QStringLiteral("Nobody 1"));
    }

    void passwordHashes_data()
    {
        QTest::addColumn<QString>("password");
        QTest::newRow("empty") << QString();
        QTest::newRow("plain") << QStringLiteral("abc");
        QTest::newRow("separators") << QStringLiteral("ab;c=d}$x");
        QTest::newRow("non-latin") << QStringLiteral("كلمة-密码");
        // Far longer than the 50 characters of the column, which the hash must fit whatever the
        // password's length.
        QTest::newRow("long") << QString(200, QLatin1Char('p'));
    }

    void passwordHashes()
    {
        QFETCH(QString, password);
        const QString a = Passwords::hash(password);
        const QString b = Passwords::hash(password);
        QVERIFY(a.size() <= 50);  // the width of Users.Password
        QVERIFY(a != b);          // salted
        QVERIFY(Passwords::isHash(a));
        QVERIFY(Passwords::matches(password, a));
        // Two different hashes of one password both match it, so the salt has to be readable from
        // the stored text itself.
        QVERIFY(Passwords::matches(password, b));
        QVERIFY(!Passwords::matches(password + QLatin1Char('x'), a));
        QVERIFY(!Passwords::isHash(password));
        // Text that is not a hash is compared as it stands, which is how databases with plain
        // passwords still log in.
        QVERIFY(Passwords::matches(password, password));
        // A damaged hash is plain text to the check, so only itself matches.
        const QString damaged = a.left(a.size() - 2);
        QVERIFY(!Passwords::isHash(damaged));
        QVERIFY(!Passwords::matches(password, damaged));
    }

    // Being shown and being enabled are listed apart, because a right may govern one without the
    // other: lacking Orders, the entry SalesOrders1 stays visible but disabled while the button
    // BtnSalesOrder disappears. Controls a row does not mention are not checked.
    void rightsTable_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("ntSystem");
        QTest::addColumn<bool>("smsSystem");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QStringList>("enabled");
        QTest::addColumn<QStringList>("disabled");
        const QStringList none;
        QTest::newRow("only Sales") << QStringList{"Sales"} << false << false
                                    << QStringList{"sale1", "BTNSales"}
                                    << QStringList{"Purchase", "BTNPurchase", "PurchaseReturn1", "SalesReturn1",
                                                   "BtnSalesOrder", "MenuNT", "WhatsApp1"}
                                    << none << QStringList{"SalesOrders1"};
        QTest::newRow("Orders enables the menu entry")
            << QStringList{"Orders"} << false << false << QStringList{"SalesOrders1", "BtnSalesOrder"} << none
            << QStringList{"SalesOrders1"} << none;
        QTest::newRow("without Orders the entry stays, disabled")
            << QStringList{"Sales"} << false << false << QStringList{"SalesOrders1"} << QStringList{"BtnSalesOrder"}
            << none << QStringList{"SalesOrders1"};
        QTest::newRow("salesmane shows and enables") << QStringList{"salesmane"} << false << false
                                                     << QStringList{"SalesMan1"} << none << QStringList{"SalesMan1"} << none;
        QTest::newRow("without salesmane hidden and disabled") << QStringList{} << false << false << none
                                                               << QStringList{"SalesMan1"} << none << QStringList{"SalesMan1"};
        // Tried without the right: the entry must still be shown, and disabled.
        QTest::newRow("storefile only enables") << QStringList{} << false << false << QStringList{"BrancheFile1"}
                                                << none << none << QStringList{"BrancheFile1"};
        QTest::newRow("NTSystem shows MenuNT") << QStringList{} << true << false << QStringList{"MenuNT"}
                                               << QStringList{"WhatsApp1"} << none << none;
        // Together with the next row this shows that the smssystem switch alone decides about
        // WhatsApp1: on without the right it shows, off with the right it hides.
        QTest::newRow("smssystem shows WhatsApp without the right")
            << QStringList{} << false << true << QStringList{"WhatsApp1"} << none << none << none;
        QTest::newRow("smssystem off hides WhatsApp despite the right")
            << QStringList{"WhatsAppMenu"} << false << false << none << QStringList{"WhatsApp1"} << none << none;
        QTest::newRow("purchase reports follow their own right")
            << QStringList{"Reports_Purchase"} << false << false << QStringList{"Purchasereports"}
            << QStringList{"Purchase", "BTNPurchase"} << none << none;
        QTest::newRow("Purchase alone leaves purchase reports hidden")
            << QStringList{"Purchase"} << false << false << QStringList{"Purchase", "BTNPurchase"}
            << QStringList{"Purchasereports"} << none << none;
        // Three rights open nine controls between them. BtnPV and CashPaid1 stay hidden, so
        // holding cash does not open them along with the others.
        QTest::newRow("one right, several controls")
            << QStringList{"cash", "stock", "Transferitems"} << false << false
            << QStringList{"cash1", "BtnRV", "CashRecive1", "Items1", "BTNStock", "Stock1", "TransferItems1",
                           "TransferReports1", "ItemTransferFlow1"}
            << QStringList{"BtnPV", "CashPaid1"} << none << none;
    }

    void rightsTable()
    {
        QFETCH(QStringList, rights);
        QFETCH(bool, ntSystem);
        QFETCH(bool, smsSystem);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, hidden);
        QFETCH(QStringList, enabled);
        QFETCH(QStringList, disabled);
        // Everything visible and enabled first, as after another user's login.
        Rights::UserRights all;
        for (const auto& row : Rights::mainWindowTable())
            all.insert(QString::fromLatin1(row.right), true);
        Rights::applyToMainWindow(*form_, all, true, true);

        // Has to take back what the first call showed. Code that merely switched controls on would
        // pass the `shown` lists and fail the `hidden` ones.
        Rights::applyToMainWindow(*form_, grant(rights), ntSystem, smsSystem);
        for (const QString& c : shown)
            QVERIFY2(isShown(*form_, c), qPrintable(c));
        for (const QString& c : hidden)
            QVERIFY2(!isShown(*form_, c), qPrintable(c));
        // Enabled by the right, as far as the command exists in this build.
        for (const QString& c : enabled)
            QVERIFY2(isEnabled(*form_, c) == MainMenu::usable(c), qPrintable(c));
        for (const QString& c : disabled)
            QVERIFY2(!isEnabled(*form_, c), qPrintable(c));
    }

    // Every right the tables name is a column of Users, so a misspelt name
    // cannot silently leave a control hidden for everyone.
    void rightsNameColumnsOfUsers()
    {
        const TableDef* users = Schema::business().table(QStringLiteral("Users"));
        // The name is compared again after the lookup, so a column found under a different
        // spelling or case does not pass. A failed check leaves just the lambda, and the loops go
        // on to the remaining rights.
        auto check = [users](const char* right) {
            const ColumnDef* c = users->column(QString::fromLatin1(right));
            QVERIFY2(c && c->type == FieldType::Bool && c->name == QString::fromLatin1(right), right);
        };
        for (const auto& row : Rights::mainWindowTable())
            check(row.right);
        for (const auto& row : Rights::screenTable())
            check(row.right);
        for (const QString& r : Rights::adminRights())
            check(qPrintable(r));
    }

    void userWithOnlySalesLogsIn()
    {
        prepareBusiness();
        // Set before openLogin(), so the company row is read with the switch already on.
        // toDatabase() gives the boolean the form the backend stores.
        exec(QStringLiteral("UPDATE {Company} SET {NTSystem} = ?"), {db().dialect().toDatabase(FieldType::Bool, true)});
        openLogin();
        chooseUser(addUser("Seller", "pw", {"Sales"}));
        // The number shows up in the window's user name, and smssystem brings out WhatsApp1
        // although this user has no right to it.
        setWorkstation({{QStringLiteral("POSName"), 12}, {QStringLiteral("smssystem"), true}});
        QCOMPARE(logIn("pw"), Login::Result::LoggedIn);
        QCOMPARE(form_->USERNAME->text(), QStringLiteral("Seller 12"));
        for (const char* c : {"sale1", "BTNSales", "MenuNT", "WhatsApp1"})
            QVERIFY2(isShown(*form_, c), c);
        for (const char* c : {"Purchase", "BTNPurchase", "Users1", "BTNStock"})
            QVERIFY2(!isShown(*form_, c), c);
        QVERIFY(!isEnabled(*form_, "SalesOrders1"));
        // The user list stands on the first user again.
        QCOMPARE(dm().Users.recNo(), 0);
        QVERIFY(dm().Users.filtered());
        QVERIFY(Session::hasRight("Sales"));
        QVERIFY(!Session::hasRight("Purchase"));
    }

    // Screens built after the login take the rights of that login.
    void otherScreensFollowTheLoginRights()
    {
        openLogin();
        chooseUser(addUser("Seller", "pw", {"Sales", "sedit"}));
        QCOMPARE(logIn("pw"), Login::Result::LoggedIn);

        TSales sales;
        auto* edit = new QPushButton(&sales);
        edit->setObjectName("Button5");
        TFrmSub subs;
        auto* grid = new QTableView(&subs);
        grid->setObjectName("DBGrid6");
        // A table view has columns only through its model; without these four there would be
        // nothing to hide.
        QStandardItemModel model(1, 4);
        grid->setModel(&model);
        Rights::applyToScreen(sales);
        Rights::applyToScreen(subs);
        // Seller has sedit but not pprice, so the button shows and column 2 is hidden. Its
        // neighbours 1 and 3 prove that just that column was touched.
        QVERIFY(!edit->isHidden());
        QVERIFY(grid->isColumnHidden(2));
        QVERIFY(!grid->isColumnHidden(1) && !grid->isColumnHidden(3));

        // Buyer holds the opposite pair, so both results must turn round on the same screens,
        // including the column hidden before.
        chooseUser(addUser("Buyer", "pw", {"pprice"}));
        QCOMPARE(logIn("pw"), Login::Result::LoggedIn);
        Rights::applyToScreen(sales);
        Rights::applyToScreen(subs);
        QVERIFY(edit->isHidden());
        QVERIFY(!grid->isColumnHidden(2));
    }

    // A right changed on the users screen for the user logged in reaches the
    // menus and the open screens when the screen stores it, not at the next
    // login; another user's rights change nothing here.
    void rightsChangedOnTheUsersScreenApplyAtOnce()
    {
        openLogin();
        const qint64 clerk = addUser("Clerk", "pw", {"Sales", "sedit"});
        const qint64 other = addUser("Other", "pw", {});
        chooseUser(clerk);
        QCOMPARE(logIn("pw"), Login::Result::LoggedIn);
        TSales sales;
        auto* edit = new QPushButton(&sales);
        edit->setObjectName("Button5");
        // Puts the screen in the state of the login; from here on it is not applied by hand again.
        Rights::applyToScreen(sales);
        QVERIFY(!isShown(*form_, "ChartofAccount1"));
        QVERIFY(isShown(*form_, "sale1"));
        QVERIFY(!edit->isHidden());

        Users::Editor editor(dm(), prompter_);
        editor.open();
        Dataset& users = dm().Users;
        // The editor opens on the user logged in, so the edits below go to the Clerk without a
        // locate().
        QCOMPARE(users.field("User_Id").asInteger(), clerk);
        users.edit();
        users.field("chaccounts").setValue(true);
        users.field("Sales").setValue(false);
        users.field("sedit").setValue(false);
        QVERIFY(users.post());
        // Neither a login nor applyToScreen() stands between the post and these checks: storing
        // the row has to carry the rights to the menus and to the open screen.
        QVERIFY(isShown(*form_, "ChartofAccount1"));
        QVERIFY(!isShown(*form_, "sale1"));
        QVERIFY(edit->isHidden());

        QVERIFY(users.locate("User_Id", other));
        // The other user gets the reverse of the Clerk's two rights, so applying them to this
        // window by mistake would fail both checks below.
        users.edit();
        users.field("chaccounts").setValue(false);
        users.field("Sales").setValue(true);
        QVERIFY(users.post());
        QVERIFY(isShown(*form_, "ChartofAccount1"));
        QVERIFY(!isShown(*form_, "sale1"));
    }

    // A refusal for a missing right says which box of the users screen grants it.
    void refusalNamesTheRightAsTheUsersScreenShowsIt_data()
    {
        // Three ways to name a right: group and box for a grouped one, the box alone outside the
        // groups, and the column's own name where the screen has no box for it.
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("named");
        QTest::newRow("grouped box") << "Postsales" << "\"Posting \u203A Sales\"";
        QTest::newRow("box outside the groups") << "WhatsAppMenu" << "\"WhatsApp Menu\"";
        QTest::newRow("right the screen does not show") << "costumers" << "\"costumers\"";
    }

    void refusalNamesTheRightAsTheUsersScreenShowsIt()
    {
        QFETCH(QString, right);
        QFETCH(QString, named);
        const QString text = Rights::refusal(QStringLiteral("Sorry you cannot  Save Sales Invoice"), qPrintable(right));
        // The caller's sentence comes first and unchanged, double space included; the hint about
        // the users screen starts on a line of its own.
        QVERIFY(text.startsWith(QStringLiteral("Sorry you cannot  Save Sales Invoice\n")));
        QVERIFY2(text.contains(named + QStringLiteral(" on File \u203A Users")), qPrintable(text));
    }

    void loginStepsReachTheWindowAndTheScreens()
    {
        // Both switches are set before the login, which is expected to reach the backup and the
        // cheque steps further down.
        setWorkstation({{QStringLiteral("PDC"), true}, {QStringLiteral("Backupdatabase"), true}});
        openLogin();
        // A bank account whose stored totals lag behind its ledger rows.
        exec("INSERT INTO {Cash_Accounts} ({accountname}, {accno}, {DR}, {Balance}) VALUES ('BANK', 5002, 7, 7)");
        // The account row says 7 while the ledger holds a single debit of 40, so after the login
        // DR and Balance must both read 40.
        exec("INSERT INTO {Transection} ({Sub_Account}, {DR}) VALUES (5002, 40)");
        QList<int> positions;
        QStringList order;
        Login::Steps steps;
        // The steps write to local variables by reference, which works because the login calls
        // them before it returns.
        steps.progress = [&](int p) { positions << p; };
        steps.progressDone = [&] { order << "progressDone"; };
        steps.fullBackup = [&] { order << "fullBackup"; };
        steps.showPostDatedCheques = [&] {
            // Noted before the check, so the call is on record even if the check fails and leaves
            // the lambda. The cheque screen reads both datasets, so they must be open by now.
            order << "cheques";
            QVERIFY(dm().CashissuMain.isActive() && dm().CashReciveMain.isActive());
        };
        QCOMPARE(logIn(QString(), steps), Login::Result::LoggedIn);
        // The cash and bank accounts' totals are rebuilt from the ledger.
        QCOMPARE(sql("SELECT {DR} FROM {Cash_Accounts} WHERE {accno} = 5002").toDouble(), 40.0);
        QCOMPARE(sql("SELECT {Balance} FROM {Cash_Accounts} WHERE {accno} = 5002").toDouble(), 40.0);
        // The cash account list shows the rebuilt totals.
        QVERIFY(dm().Cashaccounts.locate(QStringLiteral("accno"), 5002));
        QCOMPARE(dm().Cashaccounts.field(QStringLiteral("Balance")).asDouble(), 40.0);
        // The progress bar is finished before the backup starts, and the cheques come last.
        QCOMPARE(order, (QStringList{"progressDone", "fullBackup", "cheques"}));
        QCOMPARE(positions.first(), 5);
        QCOMPARE(positions.last(), 90);
        // Progress may pause on a value but not go back; with the ends at 5 and 90 it stays
        // between them.
        QVERIFY(std::is_sorted(positions.cbegin(), positions.cend()));
        for (Dataset* d : {&dm().CashissuMain, &dm().CashReciveMain}) {
            QVERIFY(d->filtered());
            QCOMPARE(d->filter(), QStringLiteral("PaymentType = 1 AND PDCClear=0"));
        }
    }

    // A database from before the starter chart: no cash account, and for
    // `chart` no posting or main accounts either.
    void withoutCashAccount(bool chart = false)
    {
        // Deletes between connecting and Login::open(), so the login meets the gaps. The
        // AccountsSetup row stays and still holds the old account number, which the login has to
        // replace.
        prepareBusiness();
        exec("DELETE FROM {Cash_Accounts}");
        exec("DELETE FROM {Sub_Accounts}");
        if (chart)
            exec("DELETE FROM {MainAccount}");
    }

    void counterCashAccountIsMadeOnce()
    {
        withoutCashAccount();
        openLogin();
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        // The second login has to find the account made by the first; the counts of 1 below would
        // otherwise be 2.
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        QCOMPARE(sql("SELECT COUNT(*) FROM {Cash_Accounts}").toInt(), 1);
        QCOMPARE(sql("SELECT {accountname} FROM {Cash_Accounts}").toString(), QStringLiteral("Cash"));
        const qint64 accno = sql("SELECT {accno} FROM {Cash_Accounts}").toLongLong();
        QVERIFY(accno > 0);
        QCOMPARE(sql("SELECT COUNT(*) FROM {Sub_Accounts}").toInt(), 1);
        QCOMPARE(sql("SELECT {Descriptoin} FROM {Sub_Accounts} WHERE {Lineno} = ?", {accno}).toString(), QStringLiteral("Cash"));
        QCOMPARE(sql("SELECT {SupCus} FROM {Sub_Accounts} WHERE {Lineno} = ?", {accno}).toInt(), 3);
        // One number ties the three places together: the cash account, its posting account and the
        // CounterCash role.
        QCOMPARE(sql("SELECT {CounterCash} FROM {AccountsSetup}").toLongLong(), accno);
        QCOMPARE(sql("SELECT COUNT(*) FROM {AccountsSetup}").toInt(), 1);
    }

    void counterCashAccountFilesUnderTheCashMainAccount_data()
    {
        QTest::addColumn<bool>("cashMainExists");
        // What the new posting account must carry: the crdr and Accounttype of the cash main
        // account, or 0 and 0 when there is none.
        QTest::addColumn<int>("side");
        QTest::addColumn<int>("type");
        QTest::newRow("cash main account found") << true << 1 << 1;
        // Nothing is borrowed from whichever main account comes first.
        QTest::newRow("cash main account missing") << false << 0 << 0;
    }

    void counterCashAccountFilesUnderTheCashMainAccount()
    {
        QFETCH(bool, cashMainExists);
        QFETCH(int, side);
        QFETCH(int, type);
        withoutCashAccount(true);
        // A decoy that comes first in the table: an account taken from it would show side 2 and
        // type 3 instead of 1 and 1, or 0 and 0.
        exec("INSERT INTO {MainAccount} ({Lineno}, {Description}, {crdr}, {Accounttype}) VALUES (5, 'Sales', 2, 3)");
        if (cashMainExists)
            exec("INSERT INTO {MainAccount} ({Lineno}, {Description}, {crdr}, {Accounttype}) VALUES (99, 'Cash', 1, 1)");
        // Points at 99 in both rows of data, so in the second the setting names a main account
        // that does not exist.
        exec("UPDATE {AccountsSetup} SET {CashMainACc} = 99");
        openLogin();
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        const qint64 accno = sql("SELECT {CounterCash} FROM {AccountsSetup}").toLongLong();
        // The configured number is kept even when no such main account is found; just the side and
        // the type stay 0.
        QCOMPARE(sql("SELECT {mainaccountid} FROM {Sub_Accounts} WHERE {Lineno} = ?", {accno}).toInt(), 99);
        QCOMPARE(sql("SELECT {drcr} FROM {Sub_Accounts} WHERE {Lineno} = ?", {accno}).toInt(), side);
        QCOMPARE(sql("SELECT {mainaccountytpe} FROM {Sub_Accounts} WHERE {Lineno} = ?", {accno}).toInt(), type);
    }

    // An older database may lack the default-accounts row: the login makes it.
    void counterCashWithoutDefaultAccountsRow()
    {
        withoutCashAccount();
        exec("DELETE FROM {AccountsSetup}");
        openLogin();
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        QCOMPARE(sql("SELECT COUNT(*) FROM {AccountsSetup}").toInt(), 1);
        // The new row has to name the account made by this same login, not merely exist.
        QCOMPARE(sql("SELECT {CounterCash} FROM {AccountsSetup}").toLongLong(),
                 sql("SELECT {accno} FROM {Cash_Accounts}").toLongLong());
    }

    // A failure part-way leaves no half-made account behind.
    void counterCashIsAllOrNothing()
    {
        openLogin();
        // A complete login first, so that the datasets are open and ensureCounterCash() can then
        // be called by itself.
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        exec("DELETE FROM {Cash_Accounts}");
        exec("DELETE FROM {Sub_Accounts}");
        db().failNthWrite(3);  // the default-accounts row
        // The first two writes succeed and the third throws. The error must reach the caller, and
        // the two rows already written must be undone.
        QVERIFY_THROWS_EXCEPTION(DbError, Login::ensureCounterCash(dm()));
        // 0 turns the planned failure off again, so the second attempt below can go through.
        db().failNthWrite(0);
        QCOMPARE(sql("SELECT COUNT(*) FROM {Cash_Accounts}").toInt(), 0);
        QCOMPARE(sql("SELECT COUNT(*) FROM {Sub_Accounts}").toInt(), 0);
        // The list in memory must have dropped the new row as well, or the program would offer an
        // account the database does not have.
        QCOMPARE(dm().Cashaccounts.recordCount(), 0);
        // The failed attempt left nothing in the way: the same call now succeeds and makes one
        // account.
        QVERIFY(Login::ensureCounterCash(dm()));
        QCOMPARE(sql("SELECT COUNT(*) FROM {Cash_Accounts}").toInt(), 1);
    }

    void unreachableServerEndsTheOpening()
    {
        setWorkstation({{QStringLiteral("databasetype"), 1}, {QStringLiteral("server"), ClosedPort},
                        {QStringLiteral("database"), QStringLiteral("shop")}});
        QVERIFY(!Login::open(dm(), folder(), prompter_));
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Error), QStringList{NoServer});
        // The opening stops before the tables, so no user list is offered without a connection.
        QVERIFY(!dm().Users.isActive());
    }

    // Pressing the user list connects a dropped business connection again.
    void userListReconnects()
    {
        openLogin();
        // Stands for a connection lost while the dialog is open.
        db().close();
        QVERIFY(Login::reconnect(dm(), folder(), prompter_));
        QVERIFY(db().isOpen());
        QVERIFY(prompter_.messages().isEmpty());

        db().close();
        // Changed after the first reconnect: the second one must read the row again instead of
        // reusing the settings that worked.
        setWorkstation({{QStringLiteral("databasetype"), 1}, {QStringLiteral("server"), ClosedPort}});
        QVERIFY(!Login::reconnect(dm(), folder(), prompter_));
        // A failed reconnect is told as a notice with its own wording, unlike the error at the
        // opening.
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{"Server is not reachable"});
    }

    // The connection is built again from the workstation row at every
    // opening, also when it goes back to the embedded database.
    void everyOpeningFollowsTheWorkstationRow()
    {
        if (backend_ != u"postgres")
            QSKIP("needs the test server");
        openLogin();
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        QCOMPARE(db().params().type, ConnectionParams::Type::Postgres);
        prompter_.clear();  // the empty password's question, asked at each login

        // Only the type changes. The server's name and password stay in the row and must have no
        // effect on the embedded database.
        setWorkstation({{QStringLiteral("databasetype"), 0}});
        openLogin();
        QCOMPARE(db().params().type, ConnectionParams::Type::Sqlite);
        QCOMPARE(db().params().database, QDir(folder()).filePath("Varedizov2.db"));
        QVERIFY(QFile::exists(QDir(folder()).filePath("Varedizov2.db")));
        // The embedded database is a new one with its own Admin, so the empty password works here
        // whatever the server's users are.
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        prompter_.clear();

        // Writes the full server settings back; the third opening must leave the embedded file and
        // return to them.
        pointAtServer();
        openLogin();
        QCOMPARE(db().params().type, ConnectionParams::Type::Postgres);
    }

    // Values with separators reach the driver whole, each on its own.
    void serverSettingsReachTheDriverWhole()
    {
        const QString password = QStringLiteral("ab;c=d}");
        setWorkstation({{QStringLiteral("databasetype"), 1},
                        {QStringLiteral("server"), QStringLiteral("shop;host=evil:5433")},
                        {QStringLiteral("database"), QStringLiteral("db;x=y")},
                        {QStringLiteral("sqlusername"), QStringLiteral("cl}erk")},
                        {QStringLiteral("password"), password}});
        // Works the settings out from the row without connecting, so this half runs on both
        // backends.
        const ConnectionParams p = Connections::businessParams(dm().CompanyLoc, folder());
        QCOMPARE(p.host, QStringLiteral("shop;host=evil"));
        QCOMPARE(p.port, 5433);
        QCOMPARE(p.database, QStringLiteral("db;x=y"));
        QCOMPARE(p.user, QStringLiteral("cl}erk"));
        QCOMPARE(p.password, password);

        if (backend_ != u"postgres")
            return;
        pointAtServer();
        // Replaces the password alone on otherwise working settings. The test server has to admit
        // its user with this one too, since openLogin() connects with it.
        setWorkstation({{QStringLiteral("password"), password}});
        openLogin();
        QCOMPARE(db().database().password(), password);
        // Qt separates connect options by semicolons, so a password passed there would be cut
        // after "ab". It must travel as the password instead.
        QVERIFY(!db().database().connectOptions().contains(QStringLiteral("ab;c")));
    }

    void dailyCopyOfTheEmbeddedDatabase()
    {
        setWorkstation({{QStringLiteral("Backupdatabase"), true}});
        openLogin();
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        const QDir backup(QDir(folder()).filePath("Backup"));
        // The login copies the embedded database file alone; on a server not even the folder is
        // made.
        if (backend_ == u"postgres") {
            QVERIFY(!backup.exists());
            return;
        }
        // The day is written without a leading zero, "Backup-7.db" on the 7th, so the names come
        // round again each month.
        const QString daily = QStringLiteral("Backup-%1.db").arg(QDate::currentDate().day());
        // The whole listing is compared: the day's copy, a second one under the database's own
        // name, and no leftover beside them.
        QCOMPARE(backup.entryList(QDir::Files, QDir::Name), (QStringList{daily, "Varedizov2.db"}));
        // The copies are whole databases holding what the login wrote.
        for (const QString& file : {daily, QStringLiteral("Varedizov2.db")}) {
            // Lives for one pass of the loop, so the connection name is free again for the next
            // copy.
            Connection copy("login_backup_check");
            copy.open(ConnectionParams::sqlite(backup.filePath(file)));
            QCOMPARE(copy.scalar("SELECT COUNT(*) FROM Users").toInt(), 1);
        }

        // A later day of the month adds its own copy; the same day replaces it.
        QVERIFY(LoginBackup::copyAtLogin(db(), folder(), QDate(2024, 3, 7)));
        // Added between the two copies: the March copy holds one user, the April copy two, and
        // both are named Backup-7.db. The count of 2 at the end proves that the later one replaced
        // the earlier.
        addUser("Clerk", "pw", {});
        QVERIFY(LoginBackup::copyAtLogin(db(), folder(), QDate(2024, 4, 7)));
        QVERIFY(backup.exists("Backup-7.db"));
        // No working file of that name may stay behind once the copy is done.
        QVERIFY(!backup.exists("Backup-7.db.tmp"));
        Connection copy("login_backup_check");
        copy.open(ConnectionParams::sqlite(backup.filePath("Backup-7.db")));
        QCOMPARE(copy.scalar("SELECT COUNT(*) FROM Users").toInt(), 2);
    }

    void noDailyCopyWhenSwitchedOff()
    {
        // The workstation row is left as it was created, so the daily copy is off unless someone
        // switches it on.
        openLogin();
        QCOMPARE(logIn(QString()), Login::Result::LoggedIn);
        QVERIFY(!QDir(folder()).exists("Backup"));
    }

    // The dialog itself: its controls, the messages and how it ends.
    void dialogLogsInAndStaysOnAWrongPassword()
    {
        if (backend_ != u"sqlite")
            QSKIP("the dialog is the same on every database");
        writeCompanyPicture(folder());
        prepareBusiness();
        exec("DELETE FROM {Users}");
        // prepareBusiness() does not leave a user list to rely on, and addUser() needs the dataset
        // open.
        dm().Users.open();
        addUser("Clerk", "pw", {"Sales"});  // the only user: no Admin is made
        TBranch dialog(*form_, prompter_, folder());
        dialog.show();
        // Focus and key presses need a window that is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        // Called by hand at a known moment; afterwards the connection is made and the user list is
        // filled.
        dialog.FormShow();
        QVERIFY(prompter_.messages().isEmpty());
        QVERIFY(dialog.Button2->isEnabled());
        QCOMPARE(dialog.DBLookupComboBox1->count(), 1);
        QCOMPARE(dialog.DBLookupComboBox1->currentText(), QStringLiteral("Clerk"));
        QVERIFY(dialog.Edit1->echoMode() == QLineEdit::Password);
        QVERIFY(dialog.ProgressBar1->isHidden());
        QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
        QVERIFY(dialog.windowFlags() & Qt::WindowStaysOnTopHint);

        dialog.activateWindow();
        dialog.DBLookupComboBox1->setFocus();
        // Return in the user list moves on to the password and does not try to log in.
        QTest::keyClick(dialog.DBLookupComboBox1, Qt::Key_Return);
        QVERIFY(dialog.Edit1->hasFocus());
        QVERIFY(dialog.isVisible());

        // The right letters in the wrong case: the dialog stays open, empties the box and keeps
        // its outcome at Open.
        QTest::keyClicks(dialog.Edit1, "PW");
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Info), QStringList{"Invalid password"});
        QCOMPARE(dialog.outcome(), TBranch::Outcome::Open);
        QVERIFY(dialog.isVisible());
        QVERIFY(dialog.Edit1->text().isEmpty());

        // Escape would close an ordinary QDialog; this one has to stay.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        QVERIFY(dialog.isVisible());

        QTest::keyClicks(dialog.Edit1, "pw");
        QTest::keyClick(dialog.Edit1, Qt::Key_Return);
        QCOMPARE(dialog.outcome(), TBranch::Outcome::LoggedIn);
        QVERIFY(!dialog.isVisible());
        // The password is cleared after a success too, so it does not linger in the hidden dialog.
        QVERIFY(dialog.Edit1->text().isEmpty());
        QCOMPARE(form_->USERNAME->text(), QStringLiteral("Clerk 1"));
    }

    void dialogEndsWhenTheServerCannotBeReached()
    {
        if (backend_ != u"sqlite")
            QSKIP("the dialog is the same on every database");
        // Without the picture the dialog would stop earlier, and the server would not be tried at
        // all.
        writeCompanyPicture(folder());
        setWorkstation({{QStringLiteral("databasetype"), 1}, {QStringLiteral("server"), ClosedPort}});
        TBranch dialog(*form_, prompter_, folder());
        dialog.show();
        dialog.FormShow();
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Error), QStringList{NoServer});
        // The dialog closes itself, and its outcome lets the caller tell a missing connection from
        // the user choosing to exit.
        QCOMPARE(dialog.outcome(), TBranch::Outcome::NoConnection);
        QVERIFY(!dialog.isVisible());
    }

    // Without the company picture nothing is connected: only "Exit" is left.
    void dialogWithoutPictureOnlyExits()
    {
        if (backend_ != u"sqlite")
            QSKIP("the dialog is the same on every database");
        // Started beforehand to show that a dialog which cannot go on leaves the main window's
        // timer running.
        form_->Timer2.start();
        TBranch dialog(*form_, prompter_, folder());
        dialog.show();
        dialog.FormShow();
        QCOMPARE(prompter_.texts(ScriptedPrompter::Kind::Error).size(), 1);
        QVERIFY(prompter_.texts(ScriptedPrompter::Kind::Error).first().contains("COMPANY.BMP"));
        QVERIFY(!dialog.Button2->isEnabled());
        // The picture is looked for before the connection, so the failure leaves no database open
        // behind it.
        QVERIFY(!db().isOpen());
        QVERIFY(form_->Timer2.isActive());
        dialog.Button1->click();
        QCOMPARE(dialog.outcome(), TBranch::Outcome::Exit);
    }
};

// Passes the backend's name to the constructor. The Q_OBJECT classes are declared in this source
// file, so the code moc generates for them has to be included after them.
STORVANE_TEST_MAIN_BACKENDS(TestLogin)
#include "tst_login.moc"
