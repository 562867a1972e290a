#pragma once

#include <QPointer>
#include <QString>
#include <functional>

class QProgressDialog;
class QWidget;

// Progress of a long run in a progress dialog over the window: shown once
// the run has lasted a moment, the window repainted as it moves. The run
// cannot be stopped half-way: it writes all or nothing. The callback must
// not outlive this object.
class ProgressShown {
public:
    ProgressShown(QWidget* window, const QString& label);
    ~ProgressShown();
    ProgressShown(const ProgressShown&) = delete;
    ProgressShown& operator=(const ProgressShown&) = delete;

    // What the logic calls after each row: rows done and their number.
    std::function<void(int done, int total)> callback();
    // For work made of named steps: the step shown as the label, and how far
    // it has come (a moving bar while both are 0). Kept up between steps.
    std::function<void(const QString& step, qint64 done, qint64 total)> stepCallback();

private:
    void makeDialog();
    QWidget* window_;
    QString label_;
    QPointer<QProgressDialog> dialog_;
};
