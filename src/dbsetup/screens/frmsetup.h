#pragma once

#include "databasesetup.h"
#include "ui/screen.h"
#include "ui_frmsetup.h"

class QButtonGroup;

// Provisa's one window "Database Setup": this workstation's connection
// settings, the repair of the embedded database and a new server database.
// Closing it ends the program.
class TFrmSetup : public Screen, public Ui::TFrmSetup {
    Q_OBJECT
public:
    // `folder`: where "Company.db", the embedded database and the backup
    // file are, the working directory.
    explicit TFrmSetup(QString folder, QWidget* parent = nullptr);

    void Button1Click();  // "Edit"
    void Button2Click();  // "Save"
    void Button3Click();  // "Exit"
    void BitBtn1Click();  // "Repair Database"
    void BitBtn2Click();  // "Creat Database on SQL Server"

private:
    DatabaseSetup logic_;
    QButtonGroup* types_;
};
