/*
 * Connects three windows to the user data and the program's contact details. TUsers binds a grid,
 * check boxes and an image to the shared `Users` dataset, so they all follow one cursor, while new
 * users, signatures and the invoice password go through editor_, which is opened when the window
 * shows and closed with it. Work on the database runs inside guarded(), and typed text is cleared
 * or a window closed only after the step reports success. TAbout has no stored state and opens its
 * links from mouse releases on its labels.
 */
#include "screens/usersscreens.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "ruleutil.h"
#include "ui/boundcontrols.h"
#include "ui/grids.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>

// ------------------------------------------------------------ TUsers

TUsers::TUsers(QWidget* parent) : Screen(parent, Qt::Window), editor_(sdata(), prompter())
{
    setupUi(this);
    Dataset& users = sdata().Users;
    users_ = new DatasetModel(&users, this);
    users_->setColumns({{QStringLiteral("User_Id"), QStringLiteral("No"), 50, {}, true},
                        {QStringLiteral("User_Name"), QStringLiteral("User Name"), 180, {}, false}});
    DBGrid1->setModel(users_);
    DBGrid1->setColumnWidth(0, 50);
    DBGrid1->setColumnWidth(1, 180);
    DBGrid1->horizontalHeader()->setStretchLastSection(true);
    DBGrid1->verticalHeader()->hide();
    // Selecting a cell does not start editing; a double click, the edit key or typing does.
    DBGrid1->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed);
    followCursor(DBGrid1, &users);
    // Each check box names its column in the dynamic property `field`, so the form decides which
    // right a box edits and no list of rights is kept here.
    for (QCheckBox* box : rightBoxes())
        bindField(box, &users, box->property("field").toString());
    DBImage1->setDataField(&users, QStringLiteral("SignatureFile"));

    chooseSignatureFile = [this] {
        return QFileDialog::getOpenFileName(this, QString(), QString(),
                                            QStringLiteral("Pictures (*.bmp *.jpg *.jpeg *.png);;All files (*)"));
    };
    connect(BitBtn1, &QPushButton::clicked, this, &TUsers::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TUsers::BitBtn2Click);
    connect(BitBtn3, &QPushButton::clicked, this, &TUsers::BitBtn3Click);
    connect(Edit2, &QLineEdit::editingFinished, this, &TUsers::Edit2Done);
}

TUsers::~TUsers() = default;

// findChildren searches all levels, so boxes nested in panels are found too. A box without the
// property yields an invalid QVariant, whose text is empty, and is left out.
QList<QCheckBox*> TUsers::rightBoxes() const
{
    QList<QCheckBox*> out;
    for (QCheckBox* box : findChildren<QCheckBox*>())
        if (!box->property("field").toString().isEmpty())
            out << box;
    return out;
}

void TUsers::showEvent(QShowEvent* event)
{
    Screen::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window. The editor is opened only when the program itself shows the window.
    if (!event->spontaneous())
        guarded([&] { editor_.open(); });
}

// What was changed is stored however the window is closed.
void TUsers::closeEvent(QCloseEvent* event)
{
    // Text still in an open cell editor has to reach the dataset before editor_.close() runs, or
    // that last edit would be missed.
    commitCellEditor(DBGrid1, DBGrid1);
    guarded([&] { editor_.close(); });
    // The object can outlive its closing, so typed names and passwords are removed rather than
    // found there at the next show.
    Edit1->clear();
    EditPassword->clear();
    Edit2->clear();
    Screen::closeEvent(event);
}

// Returning true swallows the key. Only keys sent to the grid itself are stopped, so Ctrl+Delete
// still works in the text boxes; Ctrl+Shift+Delete is caught too, as only the Control bit is
// tested.
bool TUsers::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // Users are never deleted here.
    if (receiver == DBGrid1 && key->key() == Qt::Key_Delete && (key->modifiers() & Qt::ControlModifier))
        return true;
    return Screen::keyPreview(receiver, key);
}

void TUsers::BitBtn1Click()
{
    guarded([&] {
        // Blanks around the name are dropped, but the password is passed exactly as typed. When
        // addUser returns false both boxes keep their text for correction.
        if (editor_.addUser(Edit1->text().trimmed(), EditPassword->text())) {
            Edit1->clear();
            EditPassword->clear();
        }
    });
}

void TUsers::BitBtn2Click()
{
    // An unset function counts as a cancelled dialog. The empty path is still handed on, so
    // uploadSignature is what decides about it.
    const QString path = chooseSignatureFile ? chooseSignatureFile() : QString();
    guarded([&] { editor_.uploadSignature(path); });
}

void TUsers::BitBtn3Click()
{
    close();
}

void TUsers::Edit2Done()
{
    // The box never shows what is stored; what is typed replaces it.
    const QString typed = Edit2->text();
    // editingFinished comes on Enter and again when the focus leaves. This test keeps an untouched
    // box from storing an empty password, and the box cleared after Enter from storing a second
    // time.
    if (typed.isEmpty())
        return;
    if (guarded([&] { editor_.setInvoiceEditingPassword(typed); }))
        Edit2->clear();
}

// ------------------------------------------------------------ TPasschange

TPasschange::TPasschange(QWidget* parent) : Screen(parent, Qt::Window)
{
    setupUi(this);
    connect(BitBtn1, &QPushButton::clicked, this, &TPasschange::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TPasschange::BitBtn2Click);
}

void TPasschange::BitBtn1Click()
{
    // Stays false when the change is refused or throws before the assignment, so the window
    // remains open for another try.
    bool changed = false;
    guarded([&] { changed = Users::changePassword(sdata(), Edit1->text(), Edit2->text(), Edit3->text(), prompter()); });
    if (changed)
        close();
}

void TPasschange::BitBtn2Click()
{
    close();
}

// ------------------------------------------------------------ TAbout

// Shown modally from the menu and the login, over the sales screens that
// stay on top.
Screen::MenuOpening TAbout::fromMainMenu()
{
    return MenuOpening::Modal;
}

TAbout::TAbout(QWidget* parent) : Screen(parent, Qt::Dialog | Qt::WindowStaysOnTopHint)
{
    setupUi(this);
    Label2->setText(QString::fromLatin1(About::Website));
    Label3->setText(QString::fromLatin1(About::Email));
    Label4->setText(QStringLiteral("Tel: ") + QString::fromLatin1(About::Phone));
    const QIcon icon = windowIcon();
    if (!icon.isNull())
        Image1->setPixmap(icon.pixmap(96, 96));
    else
        Image1->setText(QStringLiteral("Storvane"));
    // A QLabel has no clicked signal, so this window filters the labels' events and eventFilter
    // picks out the mouse releases.
    for (QLabel* link : {Image1, Label2, Label3, Label4})
        link->installEventFilter(this);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
}

QUrl TAbout::whatsAppLink() const
{
    // The company name is read at each call, so a link opened after a change of name carries the
    // new one.
    return About::whatsAppLink(RuleUtil::currentValue(sdata().Company, QStringLiteral("Compnayname")).toString());
}

bool TAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Label2 || watched == Label3)
            QDesktopServices::openUrl(QUrl(QString::fromLatin1(About::Website)));
        else if (watched == Label4 || watched == Image1)
            QDesktopServices::openUrl(whatsAppLink());
    }
    // The release is not consumed after opening a link; the base class still decides what becomes
    // of it.
    return Screen::eventFilter(watched, event);
}

bool TAbout::keyPreview(QWidget* receiver, QKeyEvent* key)
{
    // F12 closes the window like its button. The type test limits this to the press, so another
    // kind of key event cannot trigger accept().
    if (key->key() == Qt::Key_F12 && key->type() == QEvent::KeyPress) {
        accept();
        return true;
    }
    return Screen::keyPreview(receiver, key);
}
