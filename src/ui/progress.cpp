#include "ui/progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>

#include <algorithm>
#include <memory>

ProgressShown::ProgressShown(QWidget* window, const QString& label) : window_(window), label_(label) {}

ProgressShown::~ProgressShown()
{
    delete dialog_.data();
}

void ProgressShown::makeDialog()
{
    dialog_ = new QProgressDialog(label_, QString(), 0, 0, window_);
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(0);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
}

std::function<void(int, int)> ProgressShown::callback()
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto shown = std::make_shared<QElapsedTimer>();
    return [this, clock, shown](int done, int total) {
        // A short run shows nothing; a long one gets the dialog once it has
        // lasted a moment. Made only then: a dialog made at the start would
        // show itself over a message the run raises.
        if (!dialog_) {
            if (clock->elapsed() < 400 || done >= total)
                return;
            makeDialog();
            shown->start();
        } else if (done >= total) {
            // Done: gone before the run's closing message is shown over it.
            dialog_->hide();
            return;
        } else if (shown->elapsed() < 100 && dialog_->isVisible()) {
            // Repainting costs more than a row: a few times a second is enough.
            return;
        }
        if (!dialog_->isVisible())
            dialog_->show();
        shown->restart();
        dialog_->setMaximum(total);
        dialog_->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

std::function<void(const QString&, qint64, qint64)> ProgressShown::stepCallback()
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    auto shown = std::make_shared<QElapsedTimer>();
    auto step = std::make_shared<QString>();
    return [this, clock, shown, step](const QString& name, qint64 done, qint64 total) {
        const bool newStep = name != *step;
        *step = name;
        if (!dialog_) {
            if (clock->elapsed() < 400)
                return;
            makeDialog();
        } else if (!newStep && shown->elapsed() < 100 && dialog_->isVisible()) {
            return;
        }
        shown->start();
        dialog_->setLabelText(label_.isEmpty() ? name : label_ + QLatin1Char('\n') + name);
        // In thousandths: a step counts its rows in 64 bits, the bar in int.
        dialog_->setMaximum(total > 0 ? 1000 : 0);
        dialog_->setValue(total > 0 ? int(std::min<qint64>(done, total) * 1000 / total) : 0);
        if (!dialog_->isVisible())
            dialog_->show();
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}
