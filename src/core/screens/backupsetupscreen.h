#pragma once

#include "backupsetup.h"
#include "ui/screen.h"
#include "ui_backupsetup.h"

#include <functional>

// "Backup Setup": the three backup folders, the backup into them, the
// restore from a chosen file, and the hidden "Remove All Data" that the
// settings screen presses.
class TBackupsetup : public Screen, public Ui::TBackupsetup {
    Q_OBJECT
public:
    explicit TBackupsetup(QWidget* parent = nullptr);
    ~TBackupsetup() override;

    BackupSetup& logic() { return logic_; }

    void BtnBackupClick();
    // The restore of `file`, as after the file dialog.
    void restoreFile(const QString& file);
    void BtnRemoveDataClick();

    // How a restore or a removal ends the program (tests replace it).
    std::function<void()> endProgram;

protected:
    // Only with the "backup" right.
    MenuOpening fromMainMenu() override;
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void chooseFolder(BackupSetup::Destination d);

    BackupSetup logic_;
};
