#include "screens/branch.h"

#include "backup.h"

#include "companypicture.h"
#include "datamodule.h"
#include "login.h"
#include "mainmenu.h"
#include "prompter.h"
#include "screens/mainwindow.h"
#include "screens/settingsscreens.h"
#include "screens/usersscreens.h"
#include "ui/progress.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void showAboutBox()
{
    about().exec();
}

// The post-dated cheques register, as the menu's "PDC" shows it (the
// accounts' windows register it).
void showPostDatedCheques()
{
    if (const auto* show = MainMenu::registeredCommand(QStringLiteral("ChecksTransaction1")))
        (*show)();
}

} // namespace

TBranch::TBranch(TForm1& mainWindow, Prompter& prompter, const QString& folder, QWidget* parent)
    : TBranch(mainWindow, folder, parent)
{
    setPrompter(prompter);
}

TBranch::TBranch(TForm1& mainWindow, const QString& folder, QWidget* parent)
    : Screen(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , main_(mainWindow)
    , folder_(folder)
{
    build();
}

TBranch::~TBranch() = default;

void TBranch::build()
{
    setupUi(this);
    setModal(true);
    DBLookupComboBox1->installEventFilter(this);
    // Keeps its place in the layout while hidden, so the dialog does not jump.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->hide();

    connect(Button2, &QPushButton::clicked, this, &TBranch::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TBranch::Button1Click);
    connect(Edit1, &QLineEdit::returnPressed, Button2, &QPushButton::click);
    connect(DBLookupComboBox1, &QComboBox::activated, this, &TBranch::userChosen);
    connect(LinkLabel1, &QLabel::linkActivated, this, [] { showAboutBox(); });
    Button2->setEnabled(false);

    adjustSize();
}

void TBranch::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // After the dialog's own event loop has started, so that ending the
    // program from here closes it.
    QTimer::singleShot(0, this, &TBranch::FormShow);
}

void TBranch::FormShow()
{
    DataModule& dm = sdata();
    const QImage picture = loadCompanyPicture(folder_, prompter());
    if (picture.isNull())
        return;  // only "Exit" is left
    Image1->setPixmap(QPixmap::fromImage(picture));

    main_.Timer1.stop();
    main_.Timer2.stop();
    main_.Timer3.stop();

    try {
        // An older database is upgraded here, which may take minutes on a
        // large shop: each step is shown as it runs.
        ProgressShown upgrade(this, QString());
        if (!Login::open(dm, folder_, prompter(), upgrade.stepCallback())) {
            finish(Outcome::NoConnection);
            return;
        }
    } catch (const DbError& e) {
        prompter().error(e.message());
        return;
    }
    fillUserList();
    Button2->setEnabled(true);
    DBLookupComboBox1->setFocus();
}

void TBranch::fillUserList()
{
    Dataset& users = sdata().Users;
    DBLookupComboBox1->clear();
    const int count = users.recordCount();
    for (int row = 0; row < count; ++row)
        DBLookupComboBox1->addItem(users.valueAt(row, QStringLiteral("User_Name")).toString(),
                                   users.valueAt(row, QStringLiteral("User_Id")));
    DBLookupComboBox1->setCurrentIndex(users.recNo());
}

void TBranch::userChosen(int index)
{
    if (index >= 0)
        sdata().Users.locate(QStringLiteral("User_Id"), DBLookupComboBox1->itemData(index));
}

void TBranch::Button2Click()
{
    Login::Steps steps;
    steps.progress = [this](int position) {
        ProgressBar1->setValue(position);
        ProgressBar1->show();
        ProgressBar1->repaint();
    };
    steps.progressDone = [this] { ProgressBar1->hide(); };
    steps.fullBackup = Backup::runWorkstationBackup;
    steps.showPostDatedCheques = showPostDatedCheques;
    passwordWanted_ = false;
    steps.choosePassword = [this] { passwordWanted_ = true; };

    Login::Result result;
    try {
        result = Login::login(sdata(), main_, folder_, Edit1->text(), prompter(), steps);
    } catch (const DbError& e) {
        ProgressBar1->hide();
        prompter().error(e.message());
        return;
    }
    if (result != Login::Result::LoggedIn) {
        Edit1->clear();
        Edit1->setFocus();
        return;
    }
    Edit1->clear();
    main_.raise();
    main_.activateWindow();
    finish(Outcome::LoggedIn);
}

void TBranch::Button1Click()
{
    finish(Outcome::Exit);
}

void TBranch::finish(Outcome outcome)
{
    outcome_ = outcome;
    done(outcome == Outcome::LoggedIn ? Accepted : Rejected);
}

bool TBranch::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBLookupComboBox1) {
        if (event->type() == QEvent::MouseButtonPress && Button2->isEnabled())
            Login::reconnect(sdata(), folder_, prompter());
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter) {
                Edit1->setFocus();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}

bool showLoginDialog(TForm1& mainWindow)
{
    TBranch dialog(mainWindow, QDir::currentPath(), &mainWindow);
    dialog.exec();
    const TBranch::Outcome outcome = dialog.outcome();
    if (outcome == TBranch::Outcome::LoggedIn) {
        // Activated again once the dialog is gone: after the empty password's
        // question no window would have the keys otherwise (F1 to F11).
        mainWindow.raise();
        mainWindow.activateWindow();
        // The password change opens over the main window once it is up.
        if (dialog.passwordWanted())
            if (const auto* command = MainMenu::registeredCommand(QStringLiteral("Passwrod1")))
                QMetaObject::invokeMethod(qApp, *command, Qt::QueuedConnection);
        return true;
    }
    // Leaving the dialog any other way ends the program; queued so that it
    // also holds when the dialog opened before the main event loop started.
    const int code = outcome == TBranch::Outcome::NoConnection ? 1 : 0;
    QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    return false;
}
