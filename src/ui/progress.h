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

private:
    QWidget* window_;
    QString label_;
    QPointer<QProgressDialog> dialog_;
};
