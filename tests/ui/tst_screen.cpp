#include "corefixture.h"
#include "session.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"
#include "ui/messageboxprompter.h"
#include "ui/screen.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMessageBox>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A screen that stays on top, with a box, keeping the keys it previews.
class OnTop : public Screen {
public:
    explicit OnTop(QWidget* parent = nullptr) : Screen(parent, Qt::Window | Qt::WindowStaysOnTopHint)
    {
        auto* column = new QVBoxLayout(this);
        box = new QLineEdit(this);
        column->addWidget(box);
    }
    using Screen::guarded;

    QLineEdit* box;
    QList<int> previewed;
    int handledKey = Qt::Key_F2;

protected:
    bool keyPreview(QWidget*, QKeyEvent* key) override
    {
        previewed.append(key->key());
        return key->key() == handledKey;
    }
};

// A screen whose close handler records that it ran, and refuses when told
// to, as a screen with unstored changes does; accepting, it leaves the
// rest to the dialog's own close.
class Closing : public Screen {
public:
    Closing()
    {
        auto* column = new QVBoxLayout(this);
        box = new QLineEdit(this);
        column->addWidget(box);
        connect(this, &QDialog::finished, this, [this] { ++finished; });
    }
    QLineEdit* box;
    bool refuse = false;
    int closes = 0;
    int finished = 0;

protected:
    void closeEvent(QCloseEvent* event) override
    {
        ++closes;
        if (refuse)
            event->ignore();
        else
            Screen::closeEvent(event);
    }
};

} // namespace

class TestScreen : public QObject {
    Q_OBJECT
public:
    explicit TestScreen(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;

private slots:
    // A choice list follows its field from row to row, clamped to its
    // entries, and stays quiet while it does.
    void choiceFollowsField()
    {
        CoreFixture f(backend_);
        for (const int cash : {1, 7, -3, 0})
            f.insertRow(QStringLiteral("Sales_Main"), {{QStringLiteral("Cash"), cash}});
        Dataset& h = f.dm().Sales_Main;
        h.close();
        h.setOrder(QStringLiteral("Sales_Main_Id"));
        QComboBox box;
        box.addItems({QStringLiteral("Cash"), QStringLiteral("Credit"), QStringLiteral("Card")});
        int picked = 0;
        connect(&box, &QComboBox::currentIndexChanged, &box, [&picked] { ++picked; });
        showChoice(&box, &h, QStringLiteral("Cash"));
        QCOMPARE(box.currentIndex(), 0);  // closed: the first entry
        h.open();
        QList<int> shown;
        for (h.first(); !h.eof(); h.next())
            shown << box.currentIndex();
        QCOMPARE(shown, (QList<int>{1, 2, 0, 0}));
        QCOMPARE(picked, 0);
    }

    // A number in a grid column of no format of its own is written out
    // whole, as a stored quantity or a key reads: never in powers of ten,
    // never cut to six digits, without thousands separators; the screens'
    // plain number columns write it the same.
    void gridNumbersWrittenWhole_data()
    {
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("shown");
        QTest::newRow("a million") << 1000000.0 << QStringLiteral("1000000");
        QTest::newRow("over a million, a fraction") << 1234567.5 << QStringLiteral("1234567.5");
        QTest::newRow("to the cent") << 25000000.25 << QStringLiteral("25000000.25");
        QTest::newRow("negative") << -2500000.0 << QStringLiteral("-2500000");
        QTest::newRow("sum with a binary tail") << 0.1 + 0.2 << QStringLiteral("0.3");
        QTest::newRow("small") << 12.0 << QStringLiteral("12");
        QTest::newRow("fraction of seven digits") << 2.1234567 << QStringLiteral("2.1234567");
        QTest::newRow("negative zero") << -0.0 << QStringLiteral("0");
        QTest::newRow("fifteen digits") << 100000000000000.0 << QStringLiteral("100000000000000");
    }

    void gridNumbersWrittenWhole()
    {
        QFETCH(double, qty);
        QFETCH(QString, shown);
        CoreFixture f(backend_);
        const qint64 key = f.insertRow(QStringLiteral("Stock"), {{QStringLiteral("Barcode"), QStringLiteral("Q1")},
                                                                  {QStringLiteral("Qty"), qty},
                                                                  {QStringLiteral("Sub_Catagory_id"), 1234567}});
        Dataset items(&f.db(), QStringLiteral("Items"));
        items.setTableName(QStringLiteral("Stock"));
        items.open();
        QTableView view;
        DatasetModel* model = listOf(&view, items,
                                     {{QStringLiteral("Qty"), QStringLiteral("Qty"), 80, {}, true},
                                      {QStringLiteral("Sub_Catagory_id"), QStringLiteral("Code"), 80, {}, true},
                                      {QStringLiteral("Lineno"), QStringLiteral("No."), 80, {}, true},
                                      {QStringLiteral("Qty"), QStringLiteral("Plain"), 80, plainNumber, true}},
                                     &view);
        auto* delegate = qobject_cast<QStyledItemDelegate*>(view.itemDelegate());
        QVERIFY(delegate);
        const auto painted = [&](int column) { return delegate->displayText(model->index(0, column).data(), view.locale()); };
        QCOMPARE(painted(0), shown);
        QCOMPARE(painted(1), QStringLiteral("1234567"));
        QCOMPARE(painted(2), QString::number(key));
        QCOMPARE(painted(3), shown);
    }

    // The program's message boxes belong to the window the user looks at:
    // one raised while a window that stays on top works must not open
    // behind it, over the main window.
    void messageFromStayOnTopWindowIsOwnedByIt_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("the screen's prompter") << 0;
        QTest::newRow("the session's prompter inside a handler") << 1;
        QTest::newRow("a confirmation inside a handler") << 2;
    }
    void messageFromStayOnTopWindowIsOwnedByIt()
    {
        QFETCH(int, route);
        QMainWindow main;
        main.show();
        MessageBoxPrompter boxes(&main);  // as the program sets it at start-up
        Session::setPrompter(&boxes);
        OnTop screen;
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        // Whichever window the system made active last.
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        QPointer<QWidget> owner;
        QTimer::singleShot(0, [&owner] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    owner = box->parentWidget();
                    box->done(QMessageBox::Ok);
                }
        });
        switch (route) {
        case 0: screen.prompter().info(QStringLiteral("Saved")); break;
        case 1: screen.guarded([] { Session::prompter().error(QStringLiteral("Item not found")); }); break;
        case 2: screen.guarded([] { Session::prompter().confirm(QStringLiteral("Are you Sure?")); }); break;
        }
        Session::setPrompter(nullptr);
        QCOMPARE(owner.data(), static_cast<QWidget*>(&screen));
    }

    // A box raised over the main window (the login's questions) while a
    // screen that stays on top is open comes up in front of that screen.
    void messageOverMainWindowIsInFrontOfStayOnTopScreens_data()
    {
        QTest::addColumn<bool>("screenShown");
        QTest::newRow("on-top screen shown") << true;
        QTest::newRow("none shown") << false;
    }
    void messageOverMainWindowIsInFrontOfStayOnTopScreens()
    {
        QFETCH(bool, screenShown);
        QMainWindow main;
        main.show();
        MessageBoxPrompter boxes(&main);
        OnTop screen;
        if (screenShown) {
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
        }
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        bool seen = false;
        bool onTop = false;
        QTimer::singleShot(0, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) {
                    seen = true;
                    onTop = box->windowFlags() & Qt::WindowStaysOnTopHint;
                    box->button(QMessageBox::Ok)->click();
                }
        });
        QVERIFY(boxes.confirm(QStringLiteral("Choose a password now?")));
        QVERIFY(seen);
        QCOMPARE(onTop, screenShown);
    }

    // Outside any handler a box belongs to the window given, not to a
    // screen whose handler has finished.
    void messageOutsideHandlersKeepsItsParent()
    {
        QMainWindow main;
        main.show();
        MessageBoxPrompter boxes(&main);
        {
            OnTop screen;
            screen.guarded([] {});
        }
        QCOMPARE(MessageOwner::current(), nullptr);
        QWidget* expected = QApplication::activeWindow() ? QApplication::activeWindow() : &main;
        QCOMPARE(boxes.owner(), expected);
    }

    // A handler refused by the database or by a report that cannot be
    // printed or written tells the user why and reports the refusal; it
    // never escapes the window.
    void handlerFailureIsShown_data()
    {
        QTest::addColumn<int>("failure");
        QTest::addColumn<QStringList>("errors");
        QTest::addColumn<bool>("done");
        QTest::newRow("none") << 0 << QStringList{} << true;
        QTest::newRow("database refusal") << 1 << QStringList{"Item not found"} << false;
        QTest::newRow("report not written") << 2 << QStringList{"Cannot write \"x.pdf\"."} << false;
    }
    void handlerFailureIsShown()
    {
        QFETCH(int, failure);
        QFETCH(QStringList, errors);
        QFETCH(bool, done);
        ScriptedPrompter prompter;
        OnTop screen;
        screen.setPrompter(prompter);
        bool finished = false;
        const bool result = screen.guarded([&] {
            if (failure == 1)
                throw DbError(QStringLiteral("Item not found"));
            if (failure == 2)
                throw ReportError(QStringLiteral("Cannot write \"x.pdf\"."));
            finished = true;
        });
        QCOMPARE(result, done);
        QCOMPARE(finished, done);
        QCOMPARE(prompter.texts(ScriptedPrompter::Kind::Error), errors);
        QCOMPARE(prompter.messages().size(), errors.size());
    }

    // The window sees every key pressed in it before its controls, also in
    // controls added after it was built; a key it handles goes no further.
    void windowPreviewsKeys()
    {
        OnTop screen;
        auto* later = new QLineEdit(&screen);
        screen.layout()->addWidget(later);
        screen.show();
        for (QLineEdit* box : {screen.box, later}) {
            screen.previewed.clear();
            box->clear();
            QTest::keyClick(box, Qt::Key_F2);
            QTest::keyClicks(box, QStringLiteral("a"));
            QCOMPARE(screen.previewed.value(0), int(Qt::Key_F2));
            QCOMPARE(screen.previewed.value(1), int(Qt::Key_A));
            QCOMPARE(box->text(), QStringLiteral("a"));
        }
        // Another window's keys are not this window's.
        QLineEdit other;
        other.show();
        screen.previewed.clear();
        QTest::keyClick(&other, Qt::Key_F2);
        QVERIFY(screen.previewed.isEmpty());
    }

    // However a screen is left (Esc, Cancel, its close button, shown
    // modally or not) its close handler runs once, and a refusal keeps it
    // open.
    void leavingRunsTheClose_data()
    {
        QTest::addColumn<int>("route");
        QTest::addColumn<bool>("modal");
        QTest::addColumn<bool>("refuse");
        const char* routes[] = {"Esc", "Cancel", "close button"};
        for (int route = 0; route < 3; ++route)
            for (const bool modal : {false, true})
                for (const bool refuse : {false, true})
                    QTest::addRow("%s%s%s", routes[route], modal ? ", modal" : "", refuse ? ", refused" : "")
                        << route << modal << refuse;
    }
    void leavingRunsTheClose()
    {
        QFETCH(int, route);
        QFETCH(bool, modal);
        QFETCH(bool, refuse);
        Closing screen;
        screen.refuse = refuse;
        const auto leave = [&] {
            switch (route) {
            case 0: QTest::keyClick(screen.box, Qt::Key_Escape); break;
            case 1: screen.reject(); break;
            case 2: screen.close(); break;
            }
        };
        if (modal) {
            bool stillShown = false;
            QTimer::singleShot(0, &screen, [&] {
                leave();
                stillShown = screen.isVisible();
                if (stillShown) {  // ends the loop
                    screen.refuse = false;
                    screen.done(QDialog::Accepted);
                }
            });
            screen.exec();
            QCOMPARE(stillShown, refuse);
        } else {
            screen.show();
            QVERIFY(QTest::qWaitForWindowExposed(&screen));
            leave();
            QCOMPARE(screen.isVisible(), refuse);
        }
        QCOMPARE(screen.closes, 1);
        QCOMPARE(screen.finished, modal || !refuse ? 1 : 0);
    }

    // A picker or side window gives the activation back to the window that
    // opened it when it closes (window managers hand it to the main window,
    // where the opener's keys would be lost); the last opener wins, and a
    // closed opener is left alone.
    void closedWindowGoesBackToItsOpener_data()
    {
        QTest::addColumn<int>("route");
        QTest::newRow("closed") << 0;
        QTest::newRow("hidden") << 1;
        QTest::newRow("brought up again by another opener") << 2;
        QTest::newRow("opener closed first") << 3;
    }
    void closedWindowGoesBackToItsOpener()
    {
        QFETCH(int, route);
        QMainWindow main;
        main.show();
        OnTop opener;
        OnTop second;
        opener.show();
        second.show();
        QVERIFY(QTest::qWaitForWindowExposed(&opener));
        OnTop picker;  // with controls of its own, as pickers have
        bringUpOver(picker, *opener.box);  // a control of the opener, as screens pass *this or a box
        if (route == 2)
            bringUpOver(picker, second);
        QVERIFY(QTest::qWaitForWindowActive(&picker));
        if (route == 3)
            opener.close();
        main.activateWindow();  // what the window manager does when the picker goes
        QVERIFY(QTest::qWaitForWindowActive(&main));
        route == 1 ? picker.hide() : void(picker.close());
        QWidget* expected = route == 2 ? static_cast<QWidget*>(&second) : route == 3 ? static_cast<QWidget*>(&main) : &opener;
        QTRY_COMPARE(QApplication::activeWindow(), expected);
        // Shown again without an opener, its closing moves nothing.
        picker.show();
        main.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        picker.close();
        QTest::qWait(20);
        QCOMPARE(QApplication::activeWindow(), static_cast<QWidget*>(&main));
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestScreen)
#include "tst_screen.moc"
