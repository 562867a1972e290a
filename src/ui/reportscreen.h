#pragma once

#include "reportmenu.h"
#include "reportpick.h"
#include "ui/screen.h"

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QDateEdit;
class QLabel;
class QProgressBar;

// The base of every report menu window. A report window is its .ui file, a
// constructor that names the controls below and the picks, and the logic of
// its menu (a ReportMenu: what each kind prints). The base reads the period,
// the kind, the tick boxes and runs the outputs: preview (printed from
// there), print, PDF and Excel, each under guarded() with its progress
// shown, saved files through one dialog that asks before it replaces a file.
class ReportScreen : public Screen {
    Q_OBJECT
public:
    // The controls of the .ui file that the base drives; the ones a menu
    // does not have stay null.
    struct Controls {
        QDateEdit* from = nullptr;
        QDateEdit* to = nullptr;
        // A box of radio buttons, one per kind, made (laid out in the .ui)
        // in the order of the menu's kinds.
        QWidget* kinds = nullptr;
        // Tick boxes, in the order of the menu's options.
        std::vector<QAbstractButton*> options = {};
        QAbstractButton* preview = nullptr;  // "Print" on most menus: the preview, printed from there
        QAbstractButton* print = nullptr;    // straight to the default printer
        QAbstractButton* pdf = nullptr;
        QAbstractButton* excel = nullptr;  // "Export"
        QAbstractButton* exit = nullptr;
        // Shown while long work runs; without one a progress dialog comes up
        // once the work has lasted a moment.
        QProgressBar* progress = nullptr;
    };

    ~ReportScreen() override;

    // What the controls say now.
    ReportRequest request(ReportRequest::Output output = ReportRequest::Output::Paper) const;
    // The kind chosen: the place of the checked radio button in `kinds`.
    virtual int kindIndex() const;

    // The buttons' handlers.
    void runPreview();
    void runPrint();
    void runPdf();
    void runExcel();

    // Where a file is saved (empty: the user cancelled) and what shows a
    // written workbook: the file dialog and the desktop's program, unless a
    // test gives its own.
    using AskFile = std::function<QString(QWidget* parent, const QString& suggested, const QString& suffix)>;
    void setAskFile(AskFile ask) { askFile_ = std::move(ask); }
    void setOpenFile(std::function<void(const QString& path)> open) { openFile_ = std::move(open); }

protected:
    explicit ReportScreen(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    // The main menu's entry: the menu's first period, the picks as they
    // stand.
    MenuOpening fromMainMenu() override;

    // Connects the controls. `menu` makes the logic on its first use (the
    // business database is open by then).
    void setUpReport(const Controls& controls, std::function<std::unique_ptr<ReportMenu>()> menu);
    // A pick: `opener` (a label-like button) opens the shared list with
    // `open`; `shown` shows the name of the list's current row, read again
    // whenever this window comes back to the front.
    void addPick(QAbstractButton* opener, QLabel* shown, ReportPick pick, std::function<void()> open);

    ReportMenu& menu();
    // The period an opening shows: today.
    virtual ReportPeriod openingPeriod() const;
    // Puts the opening period into the date boxes.
    void showOpeningPeriod();
    // Shows a made report: the preview window over this one.
    virtual void preview(const Report& report);

    // Long work under guarded() with its progress shown (rows done, their
    // number); false when it was refused.
    using Progress = std::function<void(int done, int total)>;
    bool runLong(const QString& label, const std::function<void(const Progress& progress)>& work);

    // A file for a report: the dialog on the name in the Documents folder,
    // then, for a file that exists, the question whether to replace it.
    // Empty when either is declined.
    QString askFile(const QString& name, const QString& suffix);

    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    struct Pick {
        QLabel* shown;
        ReportPick pick;
    };
    void showPicks();
    // The report of the request, made under runLong; false when refused.
    bool make(ReportRequest request, Report& report);

    Controls controls_;
    std::function<std::unique_ptr<ReportMenu>()> makeMenu_;
    std::unique_ptr<ReportMenu> menu_;
    std::vector<Pick> picks_;
    AskFile askFile_;
    std::function<void(const QString&)> openFile_;
};
