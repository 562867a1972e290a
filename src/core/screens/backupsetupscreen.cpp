/*
 * Connects the backup window's controls to a BackupSetup object, which does the actual work. The
 * constructor binds each folder box to its column and wires the buttons; showing the window opens
 * the logic, and closing it asks the logic first. Calls into the logic go through guarded. Backup
 * and restore also pass it a progress callback, while restore and removal receive endProgram.
 */
#include "screens/backupsetupscreen.h"

#include "datamodule.h"
#include "mainmenu.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "session.h"
#include "ui/boundcontrols.h"
#include "ui/progress.h"

#include <QCloseEvent>
#include <QFileDialog>

namespace {

using Destination = BackupSetup::Destination;

// Percent done, as the progress dialog counts.
DatabaseBackup::Progress percentOf(ProgressShown& shown)
{
    return [step = shown.callback()](int percent) { step(percent, 100); };
}

} // namespace

TBackupsetup::TBackupsetup(QWidget* parent) : Screen(parent), logic_(sdata(), prompter())
{
    setupUi(this);
    setModal(false);
    // The main window is looked up only when this runs, not while the screen is being built.
    endProgram = [] { MainMenu::exitApplication(sdata(), form1().terminate); };

    const std::tuple<QLineEdit*, QPushButton*, QPushButton*, Destination> folders[] = {
        {DBlocaldrive, BtnLocalDrive, BtnLocalDriveClear, Destination::LocalDrive},
        {DBflashdirve, BtnFlashDisk, BtnFlashDiskClear, Destination::FlashDisk},
        {DBgoogledrive, BtnGoogleDrive, BtnGoogleDriveClear, Destination::GoogleDrive},
    };
    for (const auto& [box, pick, clear, d] : folders) {
        bindField(box, &logic_.backup1(), BackupSetup::column(d));
        // The copy of d gives each button its own destination after the loop has ended.
        connect(pick, &QPushButton::clicked, this, [this, d = d] { chooseFolder(d); });
        connect(clear, &QPushButton::clicked, this, [this, d = d] { guarded([&] { logic_.clearFolder(d); }); });
    }
    connect(BtnBackup, &QPushButton::clicked, this, &TBackupsetup::BtnBackupClick);
    connect(BtnRestore, &QPushButton::clicked, this, [this] {
        // Cancelling the dialog gives an empty name, which still goes on to the logic's restore.
        const QString file = QFileDialog::getOpenFileName(this);
        restoreFile(file);
    });
    connect(BtnRemoveData, &QPushButton::clicked, this, &TBackupsetup::BtnRemoveDataClick);
    connect(BtnClose, &QPushButton::clicked, this, &QWidget::close);
}

TBackupsetup::~TBackupsetup() = default;

Screen::MenuOpening TBackupsetup::fromMainMenu()
{
    return Session::hasRight(QStringLiteral("backup")) ? MenuOpening::Modeless : MenuOpening::Refused;
}

void TBackupsetup::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([&] { logic_.open(); });
    centreOnMainWindow(*this);
}

void TBackupsetup::closeEvent(QCloseEvent* event)
{
    // If guarded returns false, the event is ignored and the window stays open.
    if (!guarded([&] { logic_.formClose(); })) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TBackupsetup::chooseFolder(Destination d)
{
    // A cancelled choice arrives as an empty string and is passed on as it is.
    const QString folder = QFileDialog::getExistingDirectory(this);
    guarded([&] { logic_.chooseFolder(d, folder); });
}

void TBackupsetup::BtnBackupClick()
{
    ProgressShown shown(this, QStringLiteral("Backup"));
    guarded([&] { logic_.backup(percentOf(shown)); });
}

void TBackupsetup::restoreFile(const QString& file)
{
    // Declared outside the guarded call so that it outlives the restore that reports through it.
    ProgressShown shown(this, QStringLiteral("Restore"));
    guarded([&] { logic_.restore(file, percentOf(shown), endProgram); });
}

void TBackupsetup::BtnRemoveDataClick()
{
    guarded([&] { logic_.removeData(endProgram); });
}
