#include "ui/progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProgressDialog>
#include <memory>

ProgressShown::ProgressShown(QWidget* window, const QString& label)
    : dialog_(new QProgressDialog(label, QString(), 0, 0, window))
{
    dialog_->setWindowModality(Qt::WindowModal);
    dialog_->setMinimumDuration(400);
    dialog_->setAutoClose(false);
    dialog_->setAutoReset(false);
}

ProgressShown::~ProgressShown()
{
    delete dialog_.data();
}

std::function<void(int, int)> ProgressShown::callback()
{
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    return [dialog = dialog_, clock](int done, int total) {
        if (!dialog)
            return;
        // Repainting costs more than a row: a few times a second is enough.
        if (done < total && clock->elapsed() < 100)
            return;
        clock->restart();
        dialog->setMaximum(total);
        dialog->setValue(done);
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}
