/*
 * Drives a TForm1 window through Qt Test and checks its controls, keys, wheel handling, connection
 * watchdog, exits and company picture. One test class works without a database; the other builds a
 * CoreFixture in each database test and is run once for each backend that testBackends() returns.
 * Most tests get their window from recordingWindow(), whose callbacks append to a string list, so
 * a test acts on the window and then compares that list with the expected steps. Key tests add a
 * second list, filled by recordKeyTargets(), that names the controls clicked. Commands registered
 * with MainMenu outlive the test that registers them, so tests share that state within the
 * process.
 */
#include "corefixture.h"
#include "functionkeys.h"
#include "mainmenu.h"
#include "screens/mainwindowrights.h"
#include "screens/mainwindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenuBar>
#include <QSqlDatabase>
#include <QtTest>

#include <memory>

namespace {

// A main window whose login, backup and program end are recorded instead of
// run, so no modal dialog blocks the test and the program does not end.
std::unique_ptr<TForm1> recordingWindow(QStringList& log)
{
    // The callbacks hold log by reference, so the list must outlive the window. Callers declare
    // the list first, which makes C++ destroy it after the window.
    auto w = std::make_unique<TForm1>();
    w->loginDialog = [&log](TForm1&) {
        log << QStringLiteral("login");
        return false;
    };
    w->backupOnClose = [&log] { log << QStringLiteral("backup"); };
    w->terminate = [&log] { log << QStringLiteral("terminate"); };
    return w;
}

// Reads the visible text of whichever of four kinds of control it is given, since they share no
// common text accessor. Any other type, or null, yields a marker text instead of an empty string:
// the USERNAME row expects "", and a control of the wrong type must not match that.
QString captionOf(QObject* c)
{
    if (auto* a = qobject_cast<QAction*>(c))
        return a->text();
    if (auto* b = qobject_cast<QAbstractButton*>(c))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(c))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(c))
        return l->text();
    return QStringLiteral("<no caption>");
}

// Every control a function key reaches, made usable as it will be once the
// screens behind them exist, with its clicks recorded.
void recordKeyTargets(TForm1& w, QStringList& clicked)
{
    // Enabling comes first because Qt ignores click() and trigger() on a disabled control, and
    // nothing would be recorded. Call this before applying rights or disabling a control for a
    // test, or it will undo that state.
    for (const MainMenu::FunctionKey& k : MainMenu::functionKeys()) {
        QObject* c = w.control(k.control);
        const QString name = k.control;
        if (auto* b = qobject_cast<QAbstractButton*>(c)) {
            b->setEnabled(true);
            // The name is captured by value because the loop variable is gone when the click
            // comes; the list is captured by reference so that the test sees the additions.
            QObject::connect(b, &QAbstractButton::clicked, [&clicked, name] { clicked << name; });
        } else if (auto* a = qobject_cast<QAction*>(c)) {
            a->setEnabled(true);
            QObject::connect(a, &QAction::triggered, [&clicked, name] { clicked << name; });
        } else {
            // QFAIL records the failure and returns from this helper, so the remaining keys get no
            // recorder.
            QFAIL(qPrintable(QStringLiteral("no control ") + name));
        }
    }
}

} // namespace

// The window without a database: its controls, keys and wheel.
class TestMainWindow : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs private slots in declaration order, and a slot ending in _data supplies the
    // rows for the slot of the same name without that ending. Moving this test changes which later
    // tests run with its two commands registered.
    void registeredCommandRunsFromItsEntry();
    void namedControls_data();
    void namedControls();
    void menuBuiltFromItsDefinition();
    void stateBeforeLogin();
    void functionKeys_data();
    void functionKeys();
    void keysFollowTheRights_data();
    void keysFollowTheRights();
    void serialSearchKeyNeedsTheFullMenu();
    void wheel_data();
    void wheel();
    void firstShowOpensTheLoginOnce();
};

// Each row pairs an object name with the exact text captionOf() must return, blanks and spelling
// included. The column names and types must match the QFETCH lines in namedControls().
void TestMainWindow::namedControls_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    // The toolbar, left to right, and the exit at its right edge.
    QTest::newRow("F1 button") << "BTNStocSearch" << "Stock Enquiry";
    QTest::newRow("purchase button") << "BTNPurchase" << "Purchase";
    QTest::newRow("orders button") << "BtnSalesOrder" << "Customer Orders";
    QTest::newRow("sales button, trailing blank") << "BTNSales" << "Sales ";
    QTest::newRow("PV button") << "BtnPV" << "Payment Voucher";
    QTest::newRow("RV button") << "BtnRV" << "Receipt Voucher";
    QTest::newRow("SOA button") << "BTNSOA" << "Statement of Account";
    QTest::newRow("stock button") << "BTNStock" << "Stock";
    QTest::newRow("summary button") << "BTNSalesRep" << "Sales Summary";
    QTest::newRow("day book button") << "BtnDayBook" << "Day Book";
    QTest::newRow("cheques button") << "SpeedButton8" << "PD Cheques";
    QTest::newRow("exit button") << "SpeedButton11" << "Exit";
    // Menus and entries, misspellings and doubled blanks as they stand.
    QTest::newRow("small menu exit") << "N19" << "Exit";
    QTest::newRow("file menu") << "Setup1" << "File";
    QTest::newRow("login") << "login1" << "Login";
    QTest::newRow("exit application") << "Eexit1" << "Exit Application";
    QTest::newRow("password") << "Passwrod1" << "Password";
    QTest::newRow("parties") << "transactionalAccounts1" << "Supliers and Customers  Accounts";
    QTest::newRow("full statement") << "FullStatment1" << "Full Statment";
    QTest::newRow("stock menu") << "N4" << "Stock";
    QTest::newRow("serial search") << "SerailIMESearch1" << "Serail/IME Search";
    QTest::newRow("labels") << "BarcodeLables1" << "Barcode Lables";
    // Differs from the toolbar's BTNPurchase: the lookup is by object name, so two similar names
    // lead to two controls with different captions.
    QTest::newRow("purchase invoice") << "Purchase" << "Purchase Invoice";
    QTest::newRow("quotations") << "SalesOrders1" << "Quotations";
    QTest::newRow("tax-free menu") << "MenuNT" << "Non Tax";
    QTest::newRow("tax-free summary") << "SalesSammury1" << "Sales Sammury";
    QTest::newRow("cash deposit") << "cash1" << "Cash Deposi to Bank";
    // Shares its caption with N4 and BTNStock, which is why controls are looked up by object name
    // and not by text.
    QTest::newRow("reports stock submenu") << "Stock1" << "Stock";
    QTest::newRow("stock flow") << "StockFlowDatewize1" << "Stock Flow Date wize";
    QTest::newRow("graph") << "MonthlySummary1" << "Sales-Ghraph";
    QTest::newRow("transaction submenu") << "transrep" << "Transaction";
    QTest::newRow("customers total") << "CustStatment" << "Customers- Total";
    QTest::newRow("profit and loss") << "ProfitLoss1" << "Summary";
    QTest::newRow("whatsapp") << "SendWhatsApp1" << "Send WhatsApp";
    QTest::newRow("about") << "About1" << "About";
    // Hidden buttons that other screens press.
    QTest::newRow("party balances") << "AccUpdate" << "AccUpdate";
    QTest::newRow("cash totals") << "Button6" << "Cash Accounts Total";
    QTest::newRow("stock rebuild") << "BtnStockStoresUpdate" << "STOCK AND STORE UPDATES";
    QTest::newRow("transfers") << "Button8" << "Update Transfer";
    QTest::newRow("invoice balances") << "BtnUpdateSalesBalances" << "Update sales invoices balances";
    QTest::newRow("normal printer") << "Button1" << "Normal Printer";
    QTest::newRow("pos printer") << "Button2" << "POS Printer";
    QTest::newRow("barcode") << "Button3" << "Barcode";
    QTest::newRow("stock value") << "BtnStockValue" << "Stock Value";
    // The status panel.
    QTest::newRow("legend")
        << "ControlBar2"
        << "F1: Inquiry F2: Quotation F3:Sales F4:P.Order F5:Purchase F6:PV F7:RV F8:Statment of Account "
           "F8:Sales Summary  F11:IME";
    QTest::newRow("wait") << "wait" << "Please Wait.....";
    QTest::newRow("year") << "Year" << "Year";
    QTest::newRow("user name, empty before login") << "USERNAME" << "";
}

// Runs once per row with a fresh window, so no row depends on what another did to its controls.
void TestMainWindow::namedControls()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    TForm1 w;
    QObject* c = w.control(name);
    // Stops the row when the lookup returns null, before objectName() is called on it, and prints
    // the name that was not found.
    QVERIFY2(c, qPrintable(name));
    QCOMPARE(c->objectName(), name);
    QCOMPARE(captionOf(c), caption);
}

void TestMainWindow::registeredCommandRunsFromItsEntry()
{
    // A screen outside the core makes its entry usable by registering it.
    // The commands stay registered for the later tests (F8 clicks the
    // button): their count outlives this function.
    const auto runs = std::make_shared<int>(0);
    MainMenu::registerCommand(QStringLiteral("AreyaFile1"), [runs] { ++*runs; });
    // Built after the registration, and the entry is expected to be enabled from the start,
    // without any further call on the window.
    TForm1 w;
    auto* entry = qobject_cast<QAction*>(w.control(QStringLiteral("AreyaFile1")));
    QVERIFY(entry);
    QVERIFY(entry->isEnabled());
    QVERIFY(MainMenu::usable(QStringLiteral("AreyaFile1")));
    entry->trigger();
    QCOMPARE(*runs, 1);
    QVERIFY(!MainMenu::usable(QStringLiteral("JVEntry1")));  // nothing registered

    // A toolbar button with a command of its own: usable once its command is
    // registered under the button's name, and a click runs it.
    QVERIFY(!MainMenu::usable(QStringLiteral("BTNSalesRep")));
    MainMenu::registerCommand(QStringLiteral("BTNSalesRep"), [runs] { *runs += 10; });
    // The first window was built before the button's command was registered, so the enabled state
    // is checked on a new one.
    TForm1 again;
    auto* button = qobject_cast<QAbstractButton*>(again.control(QStringLiteral("BTNSalesRep")));
    QVERIFY(button);
    QVERIFY(button->isEnabled());
    button->click();
    // The two commands add different amounts so that the total tells them apart: 1 from the menu
    // entry plus 10 from the button gives 11. Running the entry's command again would give 2, and
    // running the button's twice would give 21.
    QCOMPARE(*runs, 11);
}

// Compares the window with the menu definition in both caption and position, then checks that
// object names are unique across the window's children.
void TestMainWindow::menuBuiltFromItsDefinition()
{
    TForm1 w;
    for (const MainMenu::Entry& e : MainMenu::fullMenu()) {
        auto* a = qobject_cast<QAction*>(w.control(e.name));
        QVERIFY2(a, qPrintable(e.name));
        QCOMPARE(a->text(), e.caption);
        // On the menu bar or inside the submenu the definition names.
        bool placed = false;
        // An action can be attached to several objects, so one matching holder is enough. A
        // top-level entry must be held by MainMenu1. A nested entry must be held by a QMenu whose
        // own action is the control named as its parent: parent names resolve through control()
        // just as entries do.
        for (QObject* holder : a->associatedObjects()) {
            if (e.parent.isEmpty())
                placed |= holder == w.MainMenu1;
            else if (auto* m = qobject_cast<QMenu*>(holder))
                placed |= m->menuAction() == w.control(e.parent);
        }
        QVERIFY2(placed, qPrintable(e.name));
    }
    // A control name belongs to one control only, or control() finds the wrong one.
    QSet<QString> names;
    for (QObject* o : w.findChildren<QObject*>()) {
        const QString n = o->objectName();
        // Unnamed objects cannot be found by name, and Qt gives internal children names starting
        // with "qt_" that may repeat from one widget to the next, so neither counts as a
        // duplicate.
        if (n.isEmpty() || n.startsWith(QLatin1String("qt_")))
            continue;
        QVERIFY2(!names.contains(n), qPrintable(n));
        names.insert(n);
    }
}

void TestMainWindow::stateBeforeLogin()
{
    // Declared before the window because the window's callbacks write to it until the window is
    // destroyed.
    QStringList log;
    auto w = recordingWindow(log);
    w->show();
    // isVisible() is true only when the parents are shown as well, so the visibility and geometry
    // checks below need the window on screen first.
    QVERIFY(QTest::qWaitForWindowExposed(w.get()));
    QVERIFY(w->windowState() & Qt::WindowMaximized);

    // The small menu until a login; the full one after it.
    QVERIFY(w->MainMenu2->isVisible());
    QVERIFY(!w->MainMenu1->isVisible());
    // Swaps the two menus directly, without a login, and leaves the full menu on for the rest of
    // the test.
    w->showFullMenu(true);
    QVERIFY(w->MainMenu1->isVisible());
    QVERIFY(!w->MainMenu2->isVisible());

    // Hidden until a right shows them.
    for (const char* name : {"StockProgress1", "cash1", "transrep"})
        QVERIFY2(!qobject_cast<QAction*>(w->control(QLatin1String(name)))->isVisible(), name);
    // What works without a screen of its own; the rest waits for its screen.
    for (const char* name : {"login1", "Eexit1", "POS1", "N19"})
        QVERIFY2(qobject_cast<QAction*>(w->control(QLatin1String(name)))->isEnabled(), name);
    for (const char* name : {"sale1", "Search1", "Users1", "UpdateSupCustTotal1", "About1"})
        QVERIFY2(!qobject_cast<QAction*>(w->control(QLatin1String(name)))->isEnabled(), name);
    auto* exitButton = qobject_cast<QAbstractButton*>(w->control(QStringLiteral("SpeedButton11")));
    QVERIFY(exitButton->isEnabled());
    QVERIFY(!qobject_cast<QAbstractButton*>(w->control(QStringLiteral("BTNSales")))->isEnabled());

    // Exit at the right edge, past the other eleven.
    for (const MainMenu::ToolButton& b : MainMenu::toolbar())
        if (b.name != exitButton->objectName())
            QVERIFY(qobject_cast<QWidget*>(w->control(b.name))->geometry().right() < exitButton->geometry().left());
    // The picture lies between the two bars: ControlBar1 ends at or above its top edge and
    // ControlBar2 starts at or below its bottom edge, so neither covers it.
    QVERIFY(w->ControlBar1->geometry().bottom() <= w->DBImage1->geometry().top());
    QVERIFY(w->ControlBar2->geometry().top() >= w->DBImage1->geometry().bottom());

    // The labels other screens read, hidden but there.
    QVERIFY(!w->userid->isVisible());
    QVERIFY(!w->wait->isVisible());
    QVERIFY(!w->Year->isVisible());
    QVERIFY(w->USERNAME->isVisible());
    QCOMPARE(w->USERNAME->parent(), w->Panel1);
    QVERIFY(!qobject_cast<QWidget*>(w->control(QStringLiteral("AccUpdate")))->isVisible());
    QVERIFY(w->DBImage1->picture().isNull());
    // The watchdog timer must be idle at this point: no database is in use in this test, and the
    // window has not been through a successful login.
    QVERIFY(!w->Timer2.isActive());
    // Often enough that a server that stops answering is reported within five seconds.
    QCOMPARE(w->Timer2.interval(), 1500);
    QCOMPARE(w->Timer1.interval(), 50000);
}

// The third column lists the controls one press must click, in order; an empty list means the key
// does nothing. Modifiers are expected to make no difference, so F3 with Ctrl or Shift has the
// same result as F3 alone.
void TestMainWindow::functionKeys_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QStringList>("clicked");
    const int none = Qt::NoModifier;
    QTest::newRow("F1") << int(Qt::Key_F1) << none << QStringList{"BTNStocSearch"};
    QTest::newRow("F2") << int(Qt::Key_F2) << none << QStringList{"BtnSalesOrder"};
    QTest::newRow("F3") << int(Qt::Key_F3) << none << QStringList{"BTNSales"};
    QTest::newRow("F4, although the legend shows it") << int(Qt::Key_F4) << none << QStringList{};
    QTest::newRow("F5") << int(Qt::Key_F5) << none << QStringList{"BTNPurchase"};
    QTest::newRow("F6") << int(Qt::Key_F6) << none << QStringList{"BtnPV"};
    QTest::newRow("F7") << int(Qt::Key_F7) << none << QStringList{"BtnRV"};
    QTest::newRow("F8") << int(Qt::Key_F8) << none << QStringList{"BTNSOA"};
    QTest::newRow("F9") << int(Qt::Key_F9) << none << QStringList{"BTNSalesRep"};
    QTest::newRow("F10") << int(Qt::Key_F10) << none << QStringList{"BtnDayBook"};
    // The one key here whose target is a menu action and not a toolbar button, so it is recorded
    // through triggered() instead of clicked().
    QTest::newRow("F11") << int(Qt::Key_F11) << none << QStringList{"SerailIMESearch1"};
    QTest::newRow("F12") << int(Qt::Key_F12) << none << QStringList{};
    QTest::newRow("a letter") << int(Qt::Key_S) << none << QStringList{};
    QTest::newRow("Ctrl+F3 like F3") << int(Qt::Key_F3) << int(Qt::ControlModifier) << QStringList{"BTNSales"};
    QTest::newRow("Shift+F3 like F3") << int(Qt::Key_F3) << int(Qt::ShiftModifier) << QStringList{"BTNSales"};
    QTest::newRow("Alt+F5 like F5") << int(Qt::Key_F5) << int(Qt::AltModifier) << QStringList{"BTNPurchase"};
}

// Presses each key three times: on a label inside the window, on the window itself, and with a
// nested key press during the click. Each press must give exactly the expected list, so a lost key
// and a doubled one both fail.
void TestMainWindow::functionKeys()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QStringList, clicked);
    QStringList log;
    auto w = recordingWindow(log);
    // The F11 row needs this, because serialSearchKeyNeedsTheFullMenu() shows that its entry does
    // not answer while the small menu is up.
    w->showFullMenu(true);
    QStringList got;
    recordKeyTargets(*w, got);

    // Pressed on a control deep in the window: the key travels up through
    // its parents to the window, and still clicks once.
    QTest::keyClick(w->USERNAME, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(got, clicked);
    // Pressed again: a second click, not mistaken for the first key travelling on.
    got.clear();
    // Sent straight to the window, so there is no travel through parents this time. The list was
    // cleared first, so a press wrongly taken for a repeat would leave it empty.
    QTest::keyClick(w.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(got, clicked);

    // The screen a key opens takes keys of its own before it closes (a
    // modal screen runs inside the click): when it closes, the key that
    // opened it must not travel on and open it again.
    if (clicked.isEmpty())
        return;
    // Stands in for the screen a key opens: a separate top-level window with a text field, which
    // gives the nested key press somewhere to go.
    QLineEdit elsewhere;
    elsewhere.show();
    QObject* c = w->control(clicked.first());
    auto typeElsewhere = [&elsewhere] { QTest::keyClick(&elsewhere, Qt::Key_A); };
    // Connected after the recorder, and Qt calls slots in connection order, so the click is
    // recorded before the nested key is typed. Buttons and actions have different signals, hence
    // the two branches.
    QMetaObject::Connection typing = qobject_cast<QAbstractButton*>(c)
                                         ? QObject::connect(qobject_cast<QAbstractButton*>(c), &QAbstractButton::clicked, typeElsewhere)
                                         : QObject::connect(qobject_cast<QAction*>(c), &QAction::triggered, typeElsewhere);
    got.clear();
    QTest::keyClick(w->USERNAME, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    // The lambda refers to elsewhere, which is destroyed before the window because it was declared
    // later. Disconnecting ends that link while both still exist.
    QObject::disconnect(typing);
    QCOMPARE(got, clicked);
    // Exactly one "a" proves that the nested key press was delivered, and that the handler ran
    // once and not a second time for the same key.
    QCOMPARE(elsewhere.text(), QStringLiteral("a"));
}

// Pairs each toolbar key with the name of the right that governs it. F11 has no row because its
// conditions concern the menu and are tested in serialSearchKeyNeedsTheFullMenu().
void TestMainWindow::keysFollowTheRights_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("control");
    QTest::newRow("F1 stock search") << int(Qt::Key_F1) << "stocksearch" << "BTNStocSearch";
    QTest::newRow("F2 orders") << int(Qt::Key_F2) << "Orders" << "BtnSalesOrder";
    QTest::newRow("F3 sales") << int(Qt::Key_F3) << "Sales" << "BTNSales";
    QTest::newRow("F5 purchase") << int(Qt::Key_F5) << "Purchase" << "BTNPurchase";
    QTest::newRow("F6 payment voucher") << int(Qt::Key_F6) << "cashpaid" << "BtnPV";
    QTest::newRow("F7 receipt voucher") << int(Qt::Key_F7) << "cash" << "BtnRV";
    QTest::newRow("F8 statement") << int(Qt::Key_F8) << "soa" << "BTNSOA";
    QTest::newRow("F9 sales summary") << int(Qt::Key_F9) << "Reports_Sales" << "BTNSalesRep";
    QTest::newRow("F10 day book") << int(Qt::Key_F10) << "daybook" << "BtnDayBook";
}

void TestMainWindow::keysFollowTheRights()
{
    QFETCH(int, key);
    QFETCH(QString, right);
    QFETCH(QString, control);
    // Both answers are tried, each on a new window, so a key that ignored its right would fail in
    // the refused round and a key that never worked would fail in the granted one.
    for (const bool granted : {false, true}) {
        QStringList log;
        auto w = recordingWindow(log);
        QStringList got;
        // Must come before applyToMainWindow(): it enables every key target, and the rights then
        // have the last word. In the other order a refused button would be enabled again and F3,
        // for example, would click BTNSales without the right.
        recordKeyTargets(*w, got);
        Rights::UserRights rights;
        rights.insert(right, granted);
        Rights::applyToMainWindow(*w, rights, false, false);
        w->showFullMenu(true);

        QTest::keyClick(w.get(), Qt::Key(key));
        QCOMPARE(got, granted ? QStringList{control} : QStringList{});
    }
}

// Tries F11 against one obstacle after another, lifting each before setting the next. The list is
// not cleared in between, so a single check covers all three refusals, and the final press shows
// that the key does work once nothing stands in its way.
void TestMainWindow::serialSearchKeyNeedsTheFullMenu()
{
    QStringList log;
    auto w = recordingWindow(log);
    QStringList got;
    recordKeyTargets(*w, got);
    auto* entry = qobject_cast<QAction*>(w->control(QStringLiteral("SerailIMESearch1")));
    auto* stockMenu = qobject_cast<QAction*>(w->control(QStringLiteral("N4")));

    QTest::keyClick(w.get(), Qt::Key_F11);  // before a login: only "Exit" is on the menu
    w->showFullMenu(true);
    stockMenu->setVisible(false);
    QTest::keyClick(w.get(), Qt::Key_F11);  // its menu hidden
    stockMenu->setVisible(true);
    entry->setEnabled(false);
    QTest::keyClick(w.get(), Qt::Key_F11);  // the entry disabled
    QCOMPARE(got, QStringList{});
    entry->setEnabled(true);
    QTest::keyClick(w.get(), Qt::Key_F11);
    QCOMPARE(got, QStringList{QStringLiteral("SerailIMESearch1")});
}

// Gives the direction of one wheel step and where the list and combo box must end. Only the
// vertical sign counts, not the size: 8 moves one item just as 120 does, from index 2 to 1. Zero
// counts as down and leads to 3, but a purely sideways step leaves both at 2.
void TestMainWindow::wheel_data()
{
    QTest::addColumn<QPoint>("delta");
    QTest::addColumn<int>("listRow");
    QTest::addColumn<int>("comboIndex");
    // Both start on their third item (index 2).
    QTest::newRow("away from the user: Up") << QPoint(0, 120) << 1 << 1;
    QTest::newRow("towards the user: Down") << QPoint(0, -120) << 3 << 3;
    QTest::newRow("zero: Down") << QPoint(0, 0) << 3 << 3;
    QTest::newRow("a small touchpad step away: Up") << QPoint(0, 8) << 1 << 1;
    QTest::newRow("sideways: left alone") << QPoint(120, 0) << 2 << 2;
}

// Checks that one wheel event moves the focused control by one item, in a window that is not a
// TForm1.
void TestMainWindow::wheel()
{
    QFETCH(QPoint, delta);
    QFETCH(int, listRow);
    QFETCH(int, comboIndex);
    QStringList log;
    auto w = recordingWindow(log);  // installs the program-wide hook

    // A window of some other screen: the hook works in every window.
    QWidget other;
    auto* list = new QListWidget(&other);
    auto* combo = new QComboBox(&other);
    list->move(0, 0);
    combo->move(0, 120);
    for (int i = 0; i < 5; ++i) {
        list->addItem(QString::number(i));
        combo->addItem(QString::number(i));
    }
    // Starting in the middle of five items leaves room to move either way, so neither end of the
    // list can hide a step.
    list->setCurrentRow(2);
    combo->setCurrentIndex(2);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));

    // The notch goes to the focused control, wherever the mouse is.
    for (QWidget* focused : {static_cast<QWidget*>(list), static_cast<QWidget*>(combo)}) {
        focused->setFocus();
        // Focus changes may need the event loop, so this polls instead of checking once; sending
        // the event too early would move the wrong control.
        QTRY_COMPARE(QApplication::focusWidget(), focused);
        QWheelEvent notch(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(), delta,
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        // Both events go to the list's viewport, even when the combo box has focus. If the wheel
        // followed the mouse, an upward step would move the list twice, from 2 to 0, and leave the
        // combo box at 2 instead of moving each to 1.
        QApplication::sendEvent(list->viewport(), &notch);
    }
    QCOMPARE(list->currentRow(), listRow);
    QCOMPARE(combo->currentIndex(), comboIndex);
}

void TestMainWindow::firstShowOpensTheLoginOnce()
{
    QStringList log;
    auto w = recordingWindow(log);
    w->show();
    // Waits for the login instead of expecting it as soon as show() returns, so it may be opened
    // from the event loop.
    QTRY_COMPARE(log, QStringList{QStringLiteral("login")});
    w->hide();
    w->show();
    // Gives a login queued by the second show time to run; without the wait the check below could
    // pass before it arrived.
    QTest::qWait(20);
    QCOMPARE(log, QStringList{QStringLiteral("login")});
}

// The window on a database, once per backend: the watchdog, the ways out,
// File > "Login" and the company picture.
class TestMainWindowOnDatabase : public QObject {
    Q_OBJECT
public:
    explicit TestMainWindowOnDatabase(QString backend) : backend_(std::move(backend)) {}

private:
    // Passed to the CoreFixture that each database test builds for itself. Tests declare the
    // fixture before the window, so the window is destroyed while its database still exists.
    QString backend_;

    // Breaks the business connection the way a lost server or share does.
    static void dropConnection(CoreFixture& f)
    {
        if (f.database().backend() == u"postgres") {
            // The server process to end must be asked for on the business connection itself,
            // because pg_backend_pid() reports the process serving the connection that runs the
            // query. A second connection then ends it, and the client side is not told beforehand.
            const QVariant pid = f.db().scalar(QStringLiteral("SELECT pg_backend_pid()"));
            auto admin = f.database().connect();
            admin->scalar(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
        } else {
            // Closes the connection at the Qt level, underneath the database object the program
            // uses. Passing false keeps Qt from opening the connection during the lookup, and
            // closing this handle affects every handle with the same connection name.
            QSqlDatabase::database(f.db().connectionName(), false).close();
        }
    }

    // Stores the backup choice through the shared CompanyLoc dataset, so a CoreFixture must exist
    // before the call. The value must be posted: until then it is only a pending edit.
    static void setBackupSwitch(bool on)
    {
        Dataset& ws = sdata().CompanyLoc;
        ws.edit();
        ws.field(QStringLiteral("Backupdatabase")).setValue(on);
        QVERIFY(ws.post());
    }

private slots:
    // The same class runs once per backend, so this line tells which backend the results that
    // follow belong to.
    void initTestCase() { qInfo("backend: %s", qPrintable(backend_)); }

    // A watchdog tick on a healthy connection must not disturb work in progress. The test leaves
    // an unsaved edit in the second of five supplier rows, then checks that position, edit state
    // and typed text survive.
    void watchdogLeavesSharedRowsAlone()
    {
        CoreFixture f(backend_);
        for (int i = 1; i <= 5; ++i)
            f.insertRow(QStringLiteral("Supliers"), {{QStringLiteral("Suplier_name"), QStringLiteral("S%1").arg(i)}});
        Dataset& sup = f.dm().Supliers;
        sup.close();
        sup.open();
        sup.moveTo(2);
        sup.edit();
        sup.field(QStringLiteral("Suplier_name")).setValue(QStringLiteral("typed, not stored"));

        QStringList log;
        auto w = recordingWindow(log);
        // Calls the handler directly, which gives exactly one tick without depending on timer
        // timing.
        w->Timer2Timer();

        QCOMPARE(sup.recNo(), 2);
        QCOMPARE(sup.state(), DatasetState::Edit);
        QCOMPARE(sup.field(QStringLiteral("Suplier_name")).asString(), QStringLiteral("typed, not stored"));
        QCOMPARE(log, QStringList{});
        QVERIFY(f.prompter().messages().isEmpty());
    }

    void watchdogOnALostConnection()
    {
        CoreFixture f(backend_);
        QStringList log;
        auto w = recordingWindow(log);
        // A short interval keeps the test quick. The 50 ms wait leaves time for several ticks on a
        // working connection, none of which may open the login.
        w->Timer2.setInterval(10);
        w->Timer2.start();
        QTest::qWait(50);
        QCOMPARE(log, QStringList{});

        dropConnection(f);
        QTRY_COMPARE(log, QStringList{QStringLiteral("login")});
        QTest::qWait(100);  // ten more intervals: no second message, no second login
        QCOMPARE(log, QStringList{QStringLiteral("login")});
        // One lost connection gives one message and one login. The timer must also have stopped,
        // or each later tick would find the same dead connection and report it again.
        QCOMPARE(f.prompter().texts(ScriptedPrompter::Kind::Info),
                 QStringList{QStringLiteral("Connection to Server loss, Check Connection ")});
        QVERIFY(!w->Timer2.isActive());
    }

    // The close box backs up first, while the database is still connected,
    // when this workstation backs up; the menu's and toolbar's exits do not,
    // and the small menu's exit just ends.
    void waysOut_data()
    {
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("backupSwitch");
        QTest::addColumn<QStringList>("steps");
        const QString backup = QStringLiteral("backup, connected");
        const QString end = QStringLiteral("terminate, disconnected");
        QTest::newRow("close box, backing up") << "close" << true << QStringList{backup, end};
        QTest::newRow("close box, not backing up") << "close" << false << QStringList{end};
        QTest::newRow("Exit Application") << "Eexit1" << true << QStringList{end};
        QTest::newRow("toolbar Exit") << "SpeedButton11" << true << QStringList{end};
        QTest::newRow("small menu Exit") << "N19" << true << QStringList{QStringLiteral("terminate, connected")};
    }

    // Follows each way out of the program and records whether the database was still open at each
    // step, so both the order of steps and the moment of disconnecting are checked.
    void waysOut()
    {
        QFETCH(QString, way);
        QFETCH(bool, backupSwitch);
        QFETCH(QStringList, steps);
        CoreFixture f(backend_);
        setBackupSwitch(backupSwitch);
        QStringList log;
        auto w = recordingWindow(log);
        // Evaluated when a callback runs, not when it is set, so the text shows the connection as
        // it was at that step.
        auto state = [&f] { return f.db().isOpen() ? QStringLiteral(", connected") : QStringLiteral(", disconnected"); };
        w->backupOnClose = [&] { log << QStringLiteral("backup") + state(); };
        w->terminate = [&] { log << QStringLiteral("terminate") + state(); };

        if (way == u"close") {
            w->show();
            // The first show opens the login, possibly after show() returns. It must be waited for
            // and cleared, or "login" could land among the recorded exit steps.
            QTRY_COMPARE(log, QStringList{QStringLiteral("login")});  // the first show's login
            log.clear();
            w->close();
        } else if (auto* a = qobject_cast<QAction*>(w->control(way))) {
            // The small menu's exit is tried with the small menu up, and the other menu exits with
            // the full one.
            w->showFullMenu(way != u"N19");
            a->trigger();
        } else {
            qobject_cast<QAbstractButton*>(w->control(way))->click();
        }
        QCOMPARE(log, steps);
        // Ways out that disconnect must also leave the shared datasets closed. The small menu's
        // exit ends while still connected, so it is left out of this check.
        if (way != u"N19")
            QVERIFY(!f.dm().Supliers.isActive());
    }

    // Choosing "Login" from the menu must close the connection and clear the filter on Users
    // before the dialog opens. A filter left from earlier work, here one for a user that does not
    // exist, would otherwise still apply during the login.
    void loginEntryDisconnectsFirst()
    {
        CoreFixture f(backend_);
        f.dm().Users.setFilter(QStringLiteral("User_Name = 'nobody'"));
        f.dm().Users.setFiltered(true);
        QStringList log;
        auto w = recordingWindow(log);
        // Replaces the recorder with one that notes the state at the moment the dialog would open.
        // It also checks that the window passed in is the one whose entry was triggered, adding
        // "elsewhere" if not.
        w->loginDialog = [&](TForm1& window) {
            log << QStringLiteral("login") + (&window == w.get() ? "" : " elsewhere") + (f.db().isOpen() ? " connected" : " disconnected")
                       + (f.dm().Users.filter().isEmpty() ? ", all users" : ", filtered");
            return true;
        };
        w->showFullMenu(true);
        qobject_cast<QAction*>(w->control(QStringLiteral("login1")))->trigger();
        QCOMPARE(log, QStringList{QStringLiteral("login disconnected, all users")});
    }

    // Follows the picture through the Company dataset's life: empty at first, loaded after a
    // refresh, drawn over the whole area, and cleared when the dataset closes.
    void companyPicture()
    {
        CoreFixture f(backend_);
        QStringList log;
        auto w = recordingWindow(log);
        QVERIFY(w->DBImage1->picture().isNull());  // the company row has none yet

        QImage stored(40, 30, QImage::Format_RGB32);
        stored.fill(Qt::darkCyan);
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        // PNG is lossless, so the colour read back from the screen can be compared exactly; a
        // lossy format could shift it slightly.
        QVERIFY(stored.save(&buffer, "PNG"));
        f.exec(QStringLiteral("UPDATE {Company} SET {frontimage} = ?"), {png});
        // The SQL update goes past the dataset, so the window sees the new picture only once the
        // dataset reads its row again.
        f.dm().Company.refresh();
        QCOMPARE(w->DBImage1->picture().size(), QSize(40, 30));

        // Stretched over the whole client area.
        w->resize(800, 600);
        w->show();
        QVERIFY(QTest::qWaitForWindowExposed(w.get()));
        const QImage shot = w->DBImage1->grab().toImage();
        QCOMPARE(shot.pixelColor(2, 2), QColor(Qt::darkCyan));
        // Opposite corners are sampled, a few pixels in from the edge. A 40 by 30 picture drawn at
        // its own size would not reach both in the enlarged window, so a match in both shows that
        // it is stretched.
        QCOMPARE(shot.pixelColor(shot.width() - 3, shot.height() - 3), QColor(Qt::darkCyan));

        f.dm().Company.close();
        QVERIFY(w->DBImage1->picture().isNull());
    }
};

int main(int argc, char** argv)
{
    // Must exist before any widget is created, and it outlives both test classes because they are
    // destroyed inside inner scopes.
    QApplication app(argc, argv);
    int status = 0;
    {
        TestMainWindow test;
        status |= execTest(test, argc, argv);
    }
    for (const QString& backend : testBackends()) {
        TestMainWindowOnDatabase test(backend);
        // Results are combined with OR, so a failure in an early run is kept when later ones pass:
        // 1 followed by 0 stays 1. The exit status is zero only if every run returned zero.
        status |= execTest(test, argc, argv);
    }
    return status;
}

#include "tst_mainwindow.moc"
