/*
 * Shows the financial years in a grid and passes the button presses to the FinancialYears object
 * in logic_. Those calls run inside guarded, whose result decides whether closing or selecting
 * goes on. Creating and selecting a year report progress through bar(), and their handlers hide
 * the progress bar once the call has returned.
 */
#include "screens/finencialyearscreen.h"

#include "datamodule.h"
#include "datasetmodel.h"
#include "mainmenu.h"
#include "screens.h"
#include "screens/mainwindow.h"
#include "ui/grids.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDate>
#include <QDir>
#include <QLabel>

TFinencialyear::TFinencialyear(QWidget* parent)
    : Screen(parent), logic_(sdata(), prompter(), QDir::currentPath())
{
    setupUi(this);
    setModal(false);
    // Looks up form1() and its terminate when called, not here, so a hook replaced later still
    // takes effect.
    endProgram = [] { MainMenu::exitApplication(sdata(), form1().terminate); };

    auto* model = new DatasetModel(&sdata().Finencialyear, this);
    model->setColumns({{QStringLiteral("year"), QStringLiteral("Year"), 70, {}, true},
                       {QStringLiteral("fromdate"), QStringLiteral("From Date"), 100, masked("dd/mm/yyyy"), true},
                       {QStringLiteral("todate"), QStringLiteral("To Date"), 100, masked("dd/mm/yyyy"), true},
                       {QStringLiteral("en_description"), QStringLiteral("Remarks"), 250, {}, true}});
    setUpGrid(DBGrid1, model);

    connect(BtnNewYear, &QPushButton::clicked, this, &TFinencialyear::BtnNewYearClick);
    connect(BtnSelect, &QPushButton::clicked, this, &TFinencialyear::BtnSelectClick);
    connect(BtnPYear, &QPushButton::clicked, this, [this] { guarded([&] { logic_.connectPreviousYear(); }); });
    connect(BtnRetriveBalance, &QPushButton::clicked, this, [this] { guarded([&] { logic_.retrieveBalances(); }); });
    connect(BtnExit, &QPushButton::clicked, this, &QWidget::close);
}

TFinencialyear::~TFinencialyear() = default;

void TFinencialyear::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    guarded([&] { logic_.open(); });
    centreOnMainWindow(*this);
}

void TFinencialyear::closeEvent(QCloseEvent* event)
{
    // A pending row that cannot be stored keeps the window open.
    if (!guarded([&] { logic_.storePending(); })) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

FinancialYears::Progress TFinencialyear::bar()
{
    return [this](int percent) {
        ProgressBar1->show();
        ProgressBar1->setValue(percent);
        // Lets the bar repaint during the work while clicks and keys wait, so the user cannot
        // start a second operation inside the first.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void TFinencialyear::BtnNewYearClick()
{
    guarded([&] { logic_.create(QDate::currentDate(), bar(), endProgram); });
    ProgressBar1->hide();
}

void TFinencialyear::BtnSelectClick()
{
    QString label;
    const bool done = guarded([&] { label = logic_.select(bar()); });
    ProgressBar1->hide();
    // A failed selection leaves the main window's year label unchanged and this window open.
    if (!done)
        return;
    if (QLabel* year = form1().Year)
        year->setText(label);
    // Goes through closeEvent, so a pending row can still hold the window open.
    close();
}
