#pragma once

#include "prompter.h"

#include <QPointer>
#include <QWidget>

// The windows' Prompter. The boxes carry an empty title, as the system's
// message boxes always have; a parent keeps them above that window.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

    void info(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;

private:
    QPointer<QWidget> m_parent;
};
