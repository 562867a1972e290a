/*
 * Ties the window's boxes and buttons to the one workstation row and to the logic object. The
 * boxes and the type buttons show columns of CompanyLoc, and each push button except Exit passes
 * its work to logic_ through guarded. That row is the shared state: what is typed or chosen here
 * is what saving and creating a database later read.
 */
#include "screens/frmsetup.h"

#include "datamodule.h"
#include "ui/boundcontrols.h"
#include "ui/progress.h"

#include <QButtonGroup>
#include <QDate>

// The Screen base is built before the members, so sdata() and prompter() can already be handed to
// logic_.
TFrmSetup::TFrmSetup(QString folder, QWidget* parent)
    : Screen(parent, Qt::Window), logic_(sdata(), prompter(), std::move(folder)), types_(new QButtonGroup(this))
{
    setupUi(this);
    Dataset* row = &sdata().CompanyLoc;
    // Two boxes share the column "database": a name typed in either one is the value the other
    // shows.
    const std::pair<QLineEdit*, const char*> boxes[] = {{DBserver, "server"},
                                                        {DBdatabase, "database"},
                                                        {DBsqlusername, "sqlusername"},
                                                        {DBpassword, "password"},
                                                        {DBdatasource, "database"}};
    for (const auto& [box, column] : boxes)
        bindField(box, row, QString::fromLatin1(column));
    // The ids are the stored values of "databasetype" and go unchanged to chooseType;
    // createServerDatabase writes 1 for the server itself, so the numbers must stay in step.
    types_->addButton(TypeAccess, 0);
    types_->addButton(TypeSqlServer, 1);
    types_->addButton(TypeOdbc, 2);
    showChoice(types_, row, QStringLiteral("databasetype"));
    connect(types_, &QButtonGroup::idClicked, this, [this](int type) { guarded([&] { logic_.chooseType(type); }); });

    connect(Button1, &QPushButton::clicked, this, &TFrmSetup::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &TFrmSetup::Button2Click);
    connect(Button3, &QPushButton::clicked, this, &TFrmSetup::Button3Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TFrmSetup::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TFrmSetup::BitBtn2Click);
}

void TFrmSetup::Button1Click()
{
    guarded([&] { logic_.edit(); });
}

void TFrmSetup::Button2Click()
{
    guarded([&] { logic_.save(); });
}

void TFrmSetup::Button3Click()
{
    close();
}

void TFrmSetup::BitBtn1Click()
{
    guarded([&] { logic_.repair(); });
}

void TFrmSetup::BitBtn2Click()
{
    // Declared outside guarded, so it outlives the run that reports to it. A report of 70 percent
    // becomes step(70, 100).
    ProgressShown shown(this, QStringLiteral("Creating the database on the server..."));
    const auto step = shown.callback();
    guarded([&] { logic_.createServerDatabase(QDate::currentDate(), [&](int percent) { step(percent, 100); }); });
}
