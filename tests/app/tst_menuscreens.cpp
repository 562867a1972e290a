#include "corefixture.h"
#include "mainmenu.h"
#include "reportwindows.h"
#include "salesscreens.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "screens/salesinvoicescreen.h"
#include "storvanescreens.h"
#include "ui/screen.h"

#include <QApplication>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <memory>

// Every screen the main menu opens, as the program registers them: it comes
// up owned by the main window, so a click on the main window never puts it
// behind, and in front of a screen that stays on top while one is open.
class TestMenuScreens : public QObject {
    Q_OBJECT
public:
    explicit TestMenuScreens(QString backend) : backend_(std::move(backend)) {}

private:
    QString backend_;
    std::unique_ptr<CoreFixture> f_;

    QList<QWidget*> shownScreens() const
    {
        QList<QWidget*> out;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (qobject_cast<Screen*>(w) && w->isVisible())
                out << w;
        return out;
    }

    // What an entry's command opens; a modal screen is looked at and closed
    // while it runs.
    QList<QPointer<QWidget>> open(const QString& entry)
    {
        const QList<QWidget*> before = shownScreens();
        QList<QPointer<QWidget>> opened;
        QTimer modal;
        modal.setInterval(20);
        connect(&modal, &QTimer::timeout, this, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget()); d && d->isVisible()) {
                // A report's preview is no screen of the menu's; it is only closed.
                if (qobject_cast<Screen*>(d)) {
                    opened << d;
                    checked_[d] = seen(*d);
                }
                d->done(QDialog::Rejected);
            }
        });
        modal.start();
        qInfo("%s", qPrintable(entry));
        (*MainMenu::registeredCommand(entry))();
        modal.stop();
        for (QWidget* w : shownScreens())
            if (!before.contains(w)) {
                opened << w;
                checked_[w] = seen(*w);
            }
        return opened;
    }

    struct Seen {
        QWidget* owner = nullptr;
        bool onTop = false;
        Qt::WindowType type = Qt::Window;
    };
    static Seen seen(const QWidget& w)
    {
        return {w.parentWidget(), bool(w.windowFlags() & Qt::WindowStaysOnTopHint), w.windowType()};
    }
    QHash<QWidget*, Seen> checked_;

    QStringList entries() const
    {
        QStringList out;
        for (const MainMenu::Entry& e : MainMenu::fullMenu())
            if (!e.submenu && MainMenu::registeredCommand(e.name))
                out << e.name;
        return out;
    }

private slots:
    void initTestCase()
    {
        registerStorvaneScreens();
        installReportWindows();
    }

    void init() { f_ = std::make_unique<CoreFixture>(backend_); }

    void cleanup()
    {
        destroyScreens();
        f_.reset();
    }

    void screensStayInFrontOfTheMainWindow()
    {
        TForm1& main = form1();
        main.loginDialog = [](TForm1&) { return true; };
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        int screens = 0;
        for (const QString& entry : entries()) {
            checked_.clear();
            for (const QPointer<QWidget>& w : open(entry)) {
                ++screens;
                QVERIFY2(checked_[w].owner == &main, qPrintable(entry + QStringLiteral(": ") + w->objectName()));
                // A plain window is stacked as the owner's equal on X11.
                QVERIFY2(checked_[w].type != Qt::Window, qPrintable(entry + QStringLiteral(": ") + w->objectName()));
                // Not kept on top by the menu while nothing else is.
                QVERIFY2(!checked_[w].onTop || (w->property("storvaneOwnOnTop").toBool()),
                         qPrintable(entry + QStringLiteral(": ") + w->objectName()));
                if (w)
                    w->close();
            }
        }
        QVERIFY(screens > 30);
    }

    // The sales screen stays on top of the other windows; a screen the menu
    // opens while it is shown comes up in front of it, and is no longer kept
    // on top once the sales screen is gone.
    void screensComeUpInFrontOfWindowsThatStayOnTop()
    {
        TForm1& main = form1();
        main.loginDialog = [](TForm1&) { return true; };
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        sales().showFromMainMenu();
        QVERIFY(sales().isVisible());
        QVERIFY(sales().windowFlags() & Qt::WindowStaysOnTopHint);
        int screens = 0;
        for (const QString& entry : entries()) {
            checked_.clear();
            for (const QPointer<QWidget>& w : open(entry)) {
                if (w == &sales())
                    continue;
                ++screens;
                QVERIFY2(checked_[w].onTop, qPrintable(entry + QStringLiteral(": ") + w->objectName()));
                if (w && w->isVisible() && w != &sales())
                    w->close();
            }
            if (!sales().isVisible())
                sales().showFromMainMenu();  // an entry that closed it
        }
        QVERIFY(screens > 30);

        sales().close();
        checked_.clear();
        const auto opened = open(QStringLiteral("ChartofAccount1"));
        QCOMPARE(opened.size(), 1);
        QVERIFY(!checked_[opened.first()].onTop);
    }
};

STORVANE_TEST_MAIN_BACKENDS(TestMenuScreens)
#include "tst_menuscreens.moc"
