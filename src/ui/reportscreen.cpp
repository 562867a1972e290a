/*
 * Turns the controls of a report window into a request, has the menu's logic make the report from
 * it, and hands the result to the preview, the printer or a PDF file. A workbook takes another
 * path: the logic writes it straight to the chosen file, with no Report in between. setUpReport()
 * has to run first, since the handlers rely on the controls and the menu maker it stores. The
 * making and the output each run under guarded(), so a refusal in one step keeps the next from
 * starting.
 */
#include "ui/reportscreen.h"

#include "datamodule.h"
#include "latin1.h"
#include "output.h"
#include "ui/progress.h"
#include "ui/widgets.h"

#include <QAbstractButton>
#include <QDateEdit>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>
#include <QStandardPaths>
#include <QUrl>

namespace {

QString fileDialog(QWidget* parent, const QString& suggested, const QString& suffix)
{
    // Replacing a file is asked afterwards, once the suffix is known.
    return QFileDialog::getSaveFileName(parent, QString(), suggested, s("*.") + suffix, nullptr,
                                        QFileDialog::DontConfirmOverwrite);
}

void openWithDesktop(const QString& path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

} // namespace

ReportScreen::ReportScreen(QWidget* parent, Qt::WindowFlags flags)
    : Screen(parent, flags), askFile_(fileDialog), openFile_(openWithDesktop)
{
}

ReportScreen::~ReportScreen() = default;

void ReportScreen::setUpReport(const Controls& controls, std::function<std::unique_ptr<ReportMenu>()> menu)
{
    controls_ = controls;
    makeMenu_ = std::move(menu);
    // Overrides whatever modality the .ui file set, so the lists and other windows stay usable
    // beside this one.
    setModal(false);
    if (controls_.progress)
        controls_.progress->hide();
    const std::pair<QAbstractButton*, void (ReportScreen::*)()> buttons[] = {
        {controls_.preview, &ReportScreen::runPreview},
        {controls_.print, &ReportScreen::runPrint},
        {controls_.pdf, &ReportScreen::runPdf},
        {controls_.excel, &ReportScreen::runExcel},
    };
    for (const auto& [button, handler] : buttons)
        if (button)
            connect(button, &QAbstractButton::clicked, this, handler);
    if (controls_.exit)
        connect(controls_.exit, &QAbstractButton::clicked, this, &QWidget::close);
}

void ReportScreen::addPick(QAbstractButton* opener, QLabel* shown, ReportPick pick, std::function<void()> open)
{
    // The label is used unchecked at every refresh, so it must not be null and must live as long
    // as this window.
    picks_.push_back({shown, pick});
    connect(opener, &QAbstractButton::clicked, this, [this, open = std::move(open)] {
        open();
        // Covers a list that has already changed its row when open() returns; a pick made later
        // shows through changeEvent().
        showPicks();
    });
}

ReportMenu& ReportScreen::menu()
{
    // Made once and kept, so every output of this window works with the same logic object.
    if (!menu_)
        menu_ = makeMenu_();
    return *menu_;
}

ReportPeriod ReportScreen::openingPeriod() const
{
    return ReportPeriod::today();
}

void ReportScreen::showOpeningPeriod()
{
    const ReportPeriod period = openingPeriod();
    if (controls_.from)
        controls_.from->setDate(period.from);
    if (controls_.to)
        controls_.to->setDate(period.to);
}

Screen::MenuOpening ReportScreen::fromMainMenu()
{
    showOpeningPeriod();
    showPicks();
    return MenuOpening::Modeless;
}

int ReportScreen::kindIndex() const
{
    if (!controls_.kinds)
        return 0;
    // The index counts direct children in child order: with the third of four buttons checked the
    // result is 2. A radio button nested in an inner box is not counted, and with none checked the
    // first kind, 0, is taken.
    const QList<QRadioButton*> kinds = controls_.kinds->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
    for (int i = 0; i < kinds.size(); ++i)
        if (kinds[i]->isChecked())
            return i;
    return 0;
}

ReportRequest ReportScreen::request(ReportRequest::Output output) const
{
    ReportRequest r;
    if (controls_.from)
        r.period.from = controls_.from->date();
    if (controls_.to)
        r.period.to = controls_.to->date();
    r.kind = kindIndex();
    // One entry per box, ticked or not, so that an option's position stays the same whatever is
    // ticked.
    for (const QAbstractButton* box : controls_.options)
        r.options.push_back(box->isChecked());
    r.output = output;
    return r;
}

bool ReportScreen::runLong(const QString& label, const std::function<void(const Progress&)>& work)
{
    QProgressBar* bar = controls_.progress;
    if (!bar) {
        // Lives until guarded() returns, which keeps the callback valid for the whole of the work.
        ProgressShown shown(this, label);
        return guarded([&] { work(shown.callback()); });
    }
    bar->setValue(0);
    bar->show();
    const bool done = guarded([&] {
        work([bar](int done, int total) {
            // The maximum goes first because QProgressBar ignores a value beyond its range: after
            // a run of 100 rows, 150 of 400 would otherwise be dropped. repaint() draws at once,
            // without waiting for the event loop.
            bar->setMaximum(total);
            bar->setValue(done);
            bar->repaint();
        });
    });
    // Reached after a refusal too, since guarded() reports it as false.
    bar->hide();
    return done;
}

bool ReportScreen::make(ReportRequest request, Report& report)
{
    return runLong(s("Preparing the report"), [&](const Progress& progress) {
        request.progress = progress;
        report = menu().report(request);
    });
}

void ReportScreen::runPreview()
{
    Report report;
    if (make(request(), report))
        guarded([&] { preview(report); });
}

void ReportScreen::preview(const Report& report)
{
    previewReport(report, this);
}

void ReportScreen::runPrint()
{
    Report report;
    if (make(request(), report))
        guarded([&] { printReport(report, QString()); });
}

QString ReportScreen::askFile(const QString& name, const QString& suffix)
{
    QString path = askFile_(this, QDir(documentsFolder()).filePath(name + u'.' + suffix), suffix);
    if (path.isEmpty())
        return {};
    // Done before the check for an existing file, so the question is about the name really
    // written: "sales" becomes "sales.pdf", while "sales.v2" has a suffix and stays.
    if (QFileInfo(path).suffix().isEmpty())
        path += u'.' + suffix;
    if (QFileInfo::exists(path)
        && !prompter().confirm(s("\"%1\" already exists. Replace it?").arg(QDir::toNativeSeparators(path))))
        return {};
    return path;
}

void ReportScreen::runPdf()
{
    ReportDescription d;
    // Only the description is needed to suggest a name, so the report itself is not made until a
    // file has been chosen.
    if (!guarded([&] { d = menu().describe(request()); }))
        return;
    const QString path = askFile(d.fileName.isEmpty() ? d.title : d.fileName, s("pdf"));
    Report report;
    if (!path.isEmpty() && make(request(), report))
        guarded([&] { savePdf(report, path); });
}

void ReportScreen::runExcel()
{
    const ReportRequest workbook = request(ReportRequest::Output::Workbook);
    ReportDescription d;
    if (!guarded([&] { d = menu().describe(workbook); }))
        return;
    // runPreview() builds its own request with the default Paper output; the workbook request is
    // dropped.
    if (d.excelPreviews) {
        runPreview();
        return;
    }
    if (d.sheet.isEmpty())
        return;
    const QString path = askFile(d.fileName.isEmpty() ? d.title : d.fileName, s("xlsx"));
    if (path.isEmpty())
        return;
    const bool written = runLong(s("Writing the workbook"), [&](const Progress& progress) {
        // A copy, because the progress callback may not outlive runLong().
        ReportRequest r = workbook;
        r.progress = progress;
        menu().exportSheet(r, path);
    });
    if (written)
        openFile_(path);
}

void ReportScreen::showPicks()
{
    for (const Pick& p : picks_)
        p.shown->setText(pickedName(sdata(), p.pick));
}

void ReportScreen::showEvent(QShowEvent* event)
{
    showPicks();
    Screen::showEvent(event);
}

void ReportScreen::changeEvent(QEvent* event)
{
    // Back from a list window: the pick made there shows.
    if (event->type() == QEvent::ActivationChange && isActiveWindow())
        showPicks();
    Screen::changeEvent(event);
}
