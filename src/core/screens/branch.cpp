#include "screens/branch.h"

#include "backup.h"

#include "companypicture.h"
#include "datamodule.h"
#include "login.h"
#include "prompter.h"
#include "screens/mainwindow.h"
#include "ui/messageboxprompter.h"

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

// Screens that come later take these over; until then they do nothing.
void showAboutBox() {}
void showPostDatedCheques() {}

} // namespace

TBranch::TBranch(TForm1& mainWindow, Prompter& prompter, const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , main_(mainWindow)
    , prompter_(prompter)
    , folder_(folder)
{
    build();
}

TBranch::TBranch(TForm1& mainWindow, const QString& folder, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , main_(mainWindow)
    , ownPrompter_(std::make_unique<MessageBoxPrompter>(this))
    , prompter_(*ownPrompter_)
    , folder_(folder)
{
    build();
}

TBranch::~TBranch() = default;

void TBranch::build()
{
    setObjectName(QStringLiteral("Branch"));
    setWindowTitle(QStringLiteral("Login"));
    setModal(true);

    auto* frame = new QFrame(this);
    frame->setFrameShape(QFrame::Box);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(frame);

    Image1 = new QLabel(frame);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setFixedSize(460, 295);
    Image1->setScaledContents(true);
    Image1->setFrameShape(QFrame::StyledPanel);

    DBLookupComboBox1 = new QComboBox(frame);
    DBLookupComboBox1->setObjectName(QStringLiteral("DBLookupComboBox1"));
    DBLookupComboBox1->installEventFilter(this);

    Edit1 = new QLineEdit(frame);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);

    Button2 = new QPushButton(QStringLiteral("Login"), frame);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("Exit"), frame);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);

    LinkLabel1 = new QLabel(QStringLiteral("<a href=\"#\">Contact Us</a>"), frame);
    LinkLabel1->setObjectName(QStringLiteral("LinkLabel1"));
    LinkLabel1->setTextFormat(Qt::RichText);

    ProgressBar1 = new QProgressBar(frame);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(14);
    ProgressBar1->setStyleSheet(QStringLiteral("QProgressBar::chunk { background-color: #2e9e3e; }"));
    // Keeps its place in the layout while hidden, so the dialog does not jump.
    QSizePolicy keep = ProgressBar1->sizePolicy();
    keep.setRetainSizeWhenHidden(true);
    ProgressBar1->setSizePolicy(keep);
    ProgressBar1->hide();

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("User Name"), frame), 0, 0);
    fields->addWidget(DBLookupComboBox1, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("Password"), frame), 1, 0);
    fields->addWidget(Edit1, 1, 1);
    fields->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(LinkLabel1);
    buttons->addStretch(1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button1);

    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addLayout(fields);
    layout->addLayout(buttons);
    layout->addWidget(ProgressBar1);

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
    const QImage picture = loadCompanyPicture(folder_, prompter_);
    if (picture.isNull())
        return;  // only "Exit" is left
    Image1->setPixmap(QPixmap::fromImage(picture));

    main_.Timer1.stop();
    main_.Timer2.stop();
    main_.Timer3.stop();

    try {
        if (!Login::open(dm, folder_, prompter_)) {
            finish(Outcome::NoConnection);
            return;
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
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

    Login::Result result;
    try {
        result = Login::login(sdata(), main_, folder_, Edit1->text(), prompter_, steps);
    } catch (const DbError& e) {
        ProgressBar1->hide();
        prompter_.error(e.message());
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
            Login::reconnect(sdata(), folder_, prompter_);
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
    if (outcome == TBranch::Outcome::LoggedIn)
        return true;
    // Leaving the dialog any other way ends the program; queued so that it
    // also holds when the dialog opened before the main event loop started.
    const int code = outcome == TBranch::Outcome::NoConnection ? 1 : 0;
    QMetaObject::invokeMethod(qApp, [code] { QCoreApplication::exit(code); }, Qt::QueuedConnection);
    return false;
}
