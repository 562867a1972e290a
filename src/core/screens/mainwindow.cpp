/*
 * Builds the program's main window and routes menus, toolbar buttons and function keys to commands
 * found by name. An application-wide event filter offers key presses to FormKeyDown, which clicks
 * the matching control, and runCommand tries the window's own commands before the registered ones.
 * The login dialog opens after the first show. Once startTimers has run, a timer and
 * lost-connection reports both put a question to the database, and one left unanswered leads back
 * to login. Closing runs the close routine with the replaceable backup and terminate hooks.
 */
#include "screens/mainwindow.h"

#include "backup.h"
#include "maintenance.h"
#include "prompter.h"

#include "datamodule.h"
#include "functionkeys.h"
#include "mainmenu.h"
#include "screens/branch.h"
#include "screens/mainwindowrights.h"
#include "ui/screen.h"
#include "session.h"
#include "watchdog.h"
#include "ui/widgets.h"

#include <QAction>
#include <QPointer>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {

// A picture above each toolbar caption.
QStyle::StandardPixmap toolbarPicture(const QString& button)
{
    static const QHash<QString, QStyle::StandardPixmap> pictures{
        {QStringLiteral("BTNStocSearch"), QStyle::SP_FileDialogContentsView},
        {QStringLiteral("BTNPurchase"), QStyle::SP_ArrowDown},
        {QStringLiteral("BtnSalesOrder"), QStyle::SP_FileDialogListView},
        {QStringLiteral("BTNSales"), QStyle::SP_ArrowUp},
        {QStringLiteral("BtnPV"), QStyle::SP_ArrowLeft},
        {QStringLiteral("BtnRV"), QStyle::SP_ArrowRight},
        {QStringLiteral("BTNSOA"), QStyle::SP_FileDialogDetailedView},
        {QStringLiteral("BTNStock"), QStyle::SP_DirIcon},
        {QStringLiteral("BTNSalesRep"), QStyle::SP_FileDialogInfoView},
        {QStringLiteral("BtnDayBook"), QStyle::SP_FileIcon},
        {QStringLiteral("SpeedButton8"), QStyle::SP_DialogApplyButton},
        {QStringLiteral("SpeedButton11"), QStyle::SP_DialogCloseButton},
    };
    // Buttons missing from the table get the plain file picture.
    return pictures.value(button, QStyle::SP_FileIcon);
}

} // namespace

// Sees every event of the program before its receiver: turns the mouse wheel
// into arrow keys on the focused control, in every window, and hands the
// keys pressed in the main window to its key handler first.
class ApplicationEvents : public QObject {
public:
    explicit ApplicationEvents(TForm1* form) : QObject(form), form_(form)
    {
        setObjectName(QStringLiteral("ApplicationEvents1"));
        qApp->installEventFilter(this);
    }

    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Wheel:
            return wheel(receiver, static_cast<QWheelEvent*>(event));
        case QEvent::KeyPress:
            // A key that pressed a button stops here: the screen it opens may
            // run its own loop, and the same key travelling on to the
            // window's parents afterwards would open it again.
            return keyPreview(receiver, static_cast<QKeyEvent*>(event));
        case QEvent::KeyRelease:
            // A finished event's address may be reused by the next one, so the remembered pointer
            // is dropped here before a new key press can be mistaken for the old.
            lastKey_ = nullptr;
            return false;
        default:
            return false;
        }
    }

private:
    bool wheel(QObject* receiver, QWheelEvent* event)
    {
        // A result of zero leaves the wheel event to its receiver unchanged.
        const int key = FunctionKeys::wheelKey(event->angleDelta(), event->phase());
        if (key == 0)
            return false;
        QWidget* target = QApplication::focusWidget();
        if (!target)
            target = qobject_cast<QWidget*>(receiver);
        if (!target)
            return false;
        QKeyEvent arrow(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent delivers at once, so the event may live on the stack. The arrow passes through
        // this same filter and, in the main window, is offered to FormKeyDown as a typed key would
        // be.
        QCoreApplication::sendEvent(target, &arrow);
        return true;
    }

    // A key event travels from the focused control up through its parents,
    // passing this filter at each step; only its first delivery counts.
    bool keyPreview(QObject* receiver, QKeyEvent* event)
    {
        auto* widget = qobject_cast<QWidget*>(receiver);
        // Keys reach the native window object first, which is no QWidget, and controls of other
        // windows have a different window(); both pass on untouched.
        if (!widget || widget->window() != form_)
            return false;
        // For a button inside ControlBar1 the event arrives at the button, then at ControlBar1
        // with the same address. The button's parent is ControlBar1, so the second arrival counts
        // as a pass upwards and is not offered again. The parent link is tested as well because
        // the address alone could belong to a new event.
        const bool passedUp = event == lastKey_ && lastReceiver_ && lastReceiver_->parentWidget() == widget;
        lastKey_ = event;
        lastReceiver_ = widget;
        return !passedUp && form_->FormKeyDown(event->key());
    }

    TForm1* form_;
    // Compared by address and never dereferenced, since the event may be gone by the next
    // delivery.
    const QEvent* lastKey_ = nullptr;
    // Becomes null if a command destroys the control that received the key.
    QPointer<QWidget> lastReceiver_;
};

TForm1::TForm1(QWidget* parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Storvane"));
    // Every screen shown while this window is shown is owned by it.
    setMainWindow(this);
    setWindowState(windowState() | Qt::WindowMaximized);

    // Handlers read these three hooks when they run, so a replacement assigned after construction
    // is the one used.
    loginDialog = showLoginDialog;
    backupOnClose = Backup::runWorkstationBackup;
    terminate = [] { QCoreApplication::exit(0); };

    auto* client = new QWidget(this);
    auto* column = new QVBoxLayout(client);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    setCentralWidget(client);

    // The menus come first, because buildToolbar connects buttons to actions that buildMenus puts
    // in actions_. Both control bars take centralWidget() as their parent, so the client widget
    // has to be in place before either is built.
    buildMenus();
    buildToolbar();
    column->addWidget(ControlBar1);

    DBImage1 = new DBImage(client);
    DBImage1->setObjectName(QStringLiteral("DBImage1"));
    DBImage1->setDataField(&sdata().Company, QStringLiteral("frontimage"));
    // Stretch 1 gives the picture the height left over by the two bars.
    column->addWidget(DBImage1, 1);

    buildStatusPanel();
    column->addWidget(ControlBar2);
    buildHiddenControls();
    // Passing a function rather than a number lets the watch see the user id of a later login.
    rightsWatch_ = std::make_unique<Rights::Watch>(sdata().VaredizovADO, [] { return Session::userId(); },
                                                   [this](const Rights::UserRights& r) { rightsChanged(r); });

    Timer1.setObjectName(QStringLiteral("Timer1"));
    Timer1.setInterval(50000);
    Timer2.setObjectName(QStringLiteral("Timer2"));
    Timer2.setInterval(Watchdog::IntervalMs);
    Timer3.setObjectName(QStringLiteral("Timer3"));
    Timer3.setInterval(100);
    connect(&Timer2, &QTimer::timeout, this, &TForm1::Timer2Timer);
    connect(&check_, &AnswerCheck::finished, this, &TForm1::checkAnswered);

    // Comes last, because from here on key presses are answered by looking up the controls built
    // above.
    ApplicationEvents1 = new ApplicationEvents(this);
}

TForm1::~TForm1() = default;

void TForm1::buildMenus()
{
    auto* holder = new QWidget(this);
    auto* stack = new QVBoxLayout(holder);
    stack->setContentsMargins(0, 0, 0, 0);
    stack->setSpacing(0);

    MainMenu2 = new QMenuBar(holder);
    MainMenu2->setObjectName(QStringLiteral("MainMenu2"));
    MainMenu2->setNativeMenuBar(false);
    QAction* exit = MainMenu2->addAction(QString::fromLatin1(MainMenu::SmallMenuExitCaption));
    exit->setObjectName(QString::fromLatin1(MainMenu::SmallMenuExitName));
    connect(exit, &QAction::triggered, this, [this] { terminate(); });
    stack->addWidget(MainMenu2);

    MainMenu1 = new QMenuBar(holder);
    MainMenu1->setObjectName(QStringLiteral("MainMenu1"));
    MainMenu1->setNativeMenuBar(false);
    QHash<QString, QMenu*> menus;
    for (const MainMenu::Entry& e : MainMenu::fullMenu()) {
        // A submenu must precede its entries in fullMenu(); otherwise it is not in menus yet and
        // the entry lands on the bar itself.
        QMenu* in = e.parent.isEmpty() ? nullptr : menus.value(e.parent);
        QAction* action = nullptr;
        if (e.submenu) {
            auto* menu = new QMenu(e.caption, in ? static_cast<QWidget*>(in) : MainMenu1);
            menus.insert(e.name, menu);
            // A submenu is stored as its menuAction, so showing, enabling and lookup by name work
            // for it as for a plain entry.
            action = menu->menuAction();
            if (in)
                in->addMenu(menu);
            else
                MainMenu1->addMenu(menu);
        } else {
            action = new QAction(e.caption, in ? static_cast<QObject*>(in) : MainMenu1);
            if (in)
                in->addAction(action);
            else
                MainMenu1->addAction(action);
            const QString name = e.name;
            connect(action, &QAction::triggered, this, [this, name] { runCommand(name); });
        }
        action->setObjectName(e.name);
        action->setVisible(!e.hiddenAtStart);
        action->setEnabled(MainMenu::entryAvailable(e));
        actions_.insert(e.name, action);
    }
    stack->addWidget(MainMenu1);
    setMenuWidget(holder);

    // Commands in this map win over registered ones of the same name, as runCommand looks here
    // first.
    commands_.insert(QStringLiteral("login1"), [this] {
        MainMenu::prepareRelogin(sdata());
        loginDialog(*this);
    });
    commands_.insert(QStringLiteral("Eexit1"), [this] { MainMenu::exitApplication(sdata(), terminate); });

    // The small menu is the one shown at start. While the full bar is hidden, function keys cannot
    // reach its entries, because usable() tests the bar.
    showFullMenu(false);
}

void TForm1::buildToolbar()
{
    ControlBar1 = new QFrame(centralWidget());
    ControlBar1->setObjectName(QStringLiteral("ControlBar1"));
    ControlBar1->setFrameShape(QFrame::StyledPanel);
    auto* row = new QHBoxLayout(ControlBar1);
    row->setContentsMargins(4, 2, 4, 2);
    row->setSpacing(2);
    for (const MainMenu::ToolButton& b : MainMenu::toolbar()) {
        auto* button = new QToolButton(ControlBar1);
        button->setObjectName(b.name);
        button->setText(b.caption);
        button->setIcon(style()->standardIcon(toolbarPicture(b.name)));
        button->setIconSize(QSize(32, 32));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        button->setAutoRaise(true);
        button->setMinimumWidth(84);
        // Captions stay whole: the row does not squeeze its buttons.
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        button->setEnabled(MainMenu::available(b));
        switch (b.press) {
        // This kind of press goes through the menu action, while the next two call runCommand
        // directly and so do not depend on an action's state.
        case MainMenu::Press::ClicksEntry:
            connect(button, &QToolButton::clicked, actions_.value(b.entry), &QAction::trigger);
            break;
        case MainMenu::Press::RunsEntryCommand: {
            const QString entry = b.entry;
            connect(button, &QToolButton::clicked, this, [this, entry] { runCommand(entry); });
            break;
        }
        case MainMenu::Press::OwnCommand: {
            // Registered under the button's own name by the screen it opens.
            const QString own = b.name;
            connect(button, &QToolButton::clicked, this, [this, own] { runCommand(own); });
            break;
        }
        }
        // The stretch goes in before the button, pushing it and those after it to the right.
        if (b.atRightEdge)
            row->addStretch(1);
        row->addWidget(button);
    }
}

void TForm1::buildStatusPanel()
{
    ControlBar2 = new QGroupBox(QString::fromLatin1(MainMenu::StatusLegend), centralWidget());
    ControlBar2->setObjectName(QStringLiteral("ControlBar2"));
    auto* row = new QHBoxLayout(ControlBar2);
    row->setContentsMargins(6, 2, 6, 4);

    wait = new QLabel(QStringLiteral("Please Wait....."), ControlBar2);
    wait->setObjectName(QStringLiteral("wait"));
    QFont bold = wait->font();
    bold.setBold(true);
    wait->setFont(bold);
    wait->hide();
    row->addWidget(wait);
    row->addStretch(1);

    Panel1 = new QFrame(ControlBar2);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Sunken);
    Panel1->setAutoFillBackground(true);
    QPalette sky = Panel1->palette();
    sky.setColor(QPalette::Window, QColor(0x87, 0xCE, 0xEB));
    Panel1->setPalette(sky);
    Panel1->setMinimumWidth(260);
    auto* inPanel = new QHBoxLayout(Panel1);
    inPanel->setContentsMargins(6, 2, 6, 2);
    USERNAME = new QLabel(Panel1);
    USERNAME->setObjectName(QStringLiteral("USERNAME"));
    USERNAME->setAlignment(Qt::AlignCenter);
    USERNAME->setFont(bold);
    inPanel->addWidget(USERNAME, 1);
    Year = new QLabel(QStringLiteral("Year"), Panel1);
    Year->setObjectName(QStringLiteral("Year"));
    Year->hide();
    inPanel->addWidget(Year);
    row->addWidget(Panel1);
}

void TForm1::buildHiddenControls()
{
    userid = new QLabel(this);
    userid->setObjectName(QStringLiteral("userid"));
    userid->hide();

    const QHash<QString, void (TForm1::*)()> routines{
        {QStringLiteral("AccUpdate"), &TForm1::AccUpdateClick},
        {QStringLiteral("Button6"), &TForm1::Button6Click},
        {QStringLiteral("BtnStockStoresUpdate"), &TForm1::BtnStockStoresUpdateClick},
        {QStringLiteral("Button8"), &TForm1::Button8Click},
        {QStringLiteral("BtnUpdateSalesBalances"), &TForm1::BtnUpdateSalesBalancesClick},
    };
    // Though hidden, these buttons are children of the window, so control() finds them by name and
    // code can click them; usable() turns them down for function keys.
    for (const MainMenu::HiddenButton& b : MainMenu::hiddenButtons()) {
        auto* button = new QPushButton(b.caption, this);
        button->setObjectName(b.name);
        button->hide();
        // A name without a routine yields a null member pointer, and that button gets no click
        // handler.
        if (const auto routine = routines.value(b.name))
            connect(button, &QPushButton::clicked, this, routine);
    }
}

// Searches the menu entries first, then the window's children by object name; the result is null
// when neither has the name.
QObject* TForm1::control(const QString& name) const
{
    if (QAction* a = actions_.value(name))
        return a;
    return findChild<QObject*>(name);
}

void TForm1::showFullMenu(bool full)
{
    fullMenu_ = full;
    // One bar is shown exactly when the other is hidden, and usable() judges menu entries by the
    // bar they hang on.
    MainMenu1->setVisible(full);
    MainMenu2->setVisible(!full);
}

bool TForm1::usable(const QString& name) const
{
    QObject* c = control(name);
    // isVisibleTo asks whether the button would show if the window did, so hiding the window
    // itself does not change the answer.
    if (auto* button = qobject_cast<QAbstractButton*>(c))
        return button->isVisibleTo(this) && button->isEnabled();
    auto* action = qobject_cast<QAction*>(c);
    // Climbs from the entry to its menu bar, since a closed popup menu is itself not visible. For
    // an entry in a submenu of a top menu, the loop tests the entry, the submenu's action and the
    // top menu's action. One hidden or disabled step ends it with false, and on reaching the bar
    // the bar's visibility decides. An action held by neither a menu nor a bar also gives false.
    while (action && action->isVisible() && action->isEnabled()) {
        QAction* up = nullptr;
        for (QObject* holder : action->associatedObjects()) {
            if (auto* bar = qobject_cast<QMenuBar*>(holder))
                return bar->isVisibleTo(this);
            if (auto* menu = qobject_cast<QMenu*>(holder))
                up = menu->menuAction();
        }
        action = up;
    }
    return false;
}

// True tells the event filter to swallow the key, and false lets it travel on to the focused
// control. FunctionKeys picks the name, asking usable() through the callback.
bool TForm1::FormKeyDown(int key)
{
    const QString name = FunctionKeys::controlToClick(key, [this](const QString& n) { return usable(n); });
    if (name.isEmpty())
        return false;
    QObject* c = control(name);
    if (auto* button = qobject_cast<QAbstractButton*>(c))
        button->click();
    else if (auto* action = qobject_cast<QAction*>(c))
        action->trigger();
    else
        return false;
    return true;
}

// An entry found in neither place does nothing and gives no message.
void TForm1::runCommand(const QString& entry)
{
    const auto it = commands_.constFind(entry);
    if (it != commands_.constEnd())
        (*it)();
    else if (const auto* command = MainMenu::registeredCommand(entry))
        (*command)();
}

// Further reports are absorbed while one check is queued, and none is queued while the watchdog
// timer is stopped.
void TForm1::connectionLost()
{
    if (lostQueued_ || !Timer2.isActive())
        return;
    lostQueued_ = true;
    // The zero delay lets the failing call unwind before the check starts.
    QTimer::singleShot(0, this, &TForm1::checkLostConnection);
}

void TForm1::checkLostConnection()
{
    // The failing action's own message box comes first.
    if (QApplication::activeModalWidget()) {
        // Looks again after 100 ms until no modal window is open. lostQueued_ stays set meanwhile,
        // so new reports do not start a second chain.
        QTimer::singleShot(100, this, &TForm1::checkLostConnection);
        return;
    }
    // Cleared before the check, so a loss reported during it can queue another.
    lostQueued_ = false;
    if (Timer2.isActive())
        Timer2Timer();
}

void TForm1::Timer2Timer()
{
    Connection& c = sdata().VaredizovADO;
    QString question;
    try {
        question = Watchdog::question(c);
    } catch (const DbError&) {
        return;  // no business schema yet: nothing to watch
    }
    // The result comes back through the finished signal to checkAnswered.
    check_.start(c, question, Watchdog::DeadlineMs);
}

void TForm1::checkAnswered(bool answered)
{
    // A login begun meanwhile stopped the watchdog; it connects anew anyway.
    if (answered || !Timer2.isActive())
        return;
    // Hands over two steps as callbacks: stopping the timer, which ends the periodic questions,
    // and opening the login dialog on this window.
    Watchdog::noAnswer(Session::prompter(), [this] { Timer2.stop(); }, [this] { loginDialog(*this); });
}

// Shared body of the maintenance buttons. A DbError is shown through the session's prompter and
// goes no further, so the wait label is hidden after a refusal too.
void TForm1::runRoutine(const std::function<void(DataModule&)>& routine, bool showWait)
{
    if (showWait) {
        wait->show();
        // Paints the label now, because the routine that follows occupies the thread and would
        // hold the repaint back.
        QCoreApplication::processEvents();
    }
    try {
        routine(sdata());
    } catch (const DbError& e) {
        Session::prompter().error(e.message());
    }
    if (showWait)
        wait->hide();
}

void TForm1::AccUpdateClick()
{
    runRoutine(Maintenance::updatePartyBalances, true);
}

void TForm1::Button6Click()
{
    runRoutine(Maintenance::updateCashAccountTotals);
}

void TForm1::BtnStockStoresUpdateClick()
{
    runRoutine(Maintenance::rebuildStockAndStores);
}

void TForm1::Button8Click()
{
    runRoutine(Maintenance::applyTransfersToStores);
}

void TForm1::BtnUpdateSalesBalancesClick()
{
    runRoutine(Maintenance::reallocateCreditInvoicePayments);
}

void TForm1::applyRights(const Rights::UserRights& rights, bool ntSystem, bool smsSystem)
{
    Rights::applyToMainWindow(*this, rights, ntSystem, smsSystem);
}

void TForm1::rightsChanged(const Rights::UserRights& rights)
{
    // The rights are applied to the main window before the screens are told. topLevelWidgets()
    // includes hidden windows, so a screen that is closed but not destroyed is told too.
    Login::applyRights(sdata(), *this, rights);
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* screen = qobject_cast<Screen*>(w))
            screen->rightsChanged();
}

void TForm1::showUser(const QString& label, qint64 userId)
{
    USERNAME->setText(label);
    userid->setText(QString::number(userId));
}

void TForm1::startTimers()
{
    Timer1.start();
    Timer2.start();
    // Should the connection outlive the window, the guarded pointer makes a late report do
    // nothing.
    sdata().VaredizovADO.setLostHandler([w = QPointer<TForm1>(this)] {
        if (w)
            w->connectionLost();
    });
}

void TForm1::keepWatchdogRunning()
{
    // start() on a running timer would begin its interval again, so repeated calls could keep
    // putting the check off.
    if (!Timer2.isActive())
        Timer2.start();
}

void TForm1::setCaption(const QString& caption)
{
    setWindowTitle(caption);
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Later shows, such as a restore from minimised, must not open the login again.
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // After the window is on the screen, so the dialog opens above it.
    QMetaObject::invokeMethod(this, &TForm1::FormShow, Qt::QueuedConnection);
}

void TForm1::FormShow()
{
    loginDialog(*this);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // The close routine runs while the window still exists, and its outcome does not hold the
    // window open.
    FormClose();
    event->accept();
}

void TForm1::FormClose()
{
    MainMenu::closeRoutine(sdata(), backupOnClose, terminate);
}
