#pragma once

#include "prompter.h"

#include <QPointer>
#include <QWidget>

// The windows' Prompter. The boxes carry an empty title, as the system's
// message boxes always have. A box belongs to the window the user is looking
// at, so that it is never hidden behind a window that stays on top: a modal
// window that is open, else the window whose handler raised it (see
// MessageOwner), else the active window, else the parent given here.
class MessageBoxPrompter : public Prompter {
public:
    explicit MessageBoxPrompter(QWidget* parent = nullptr) : m_parent(parent) {}

    void info(const QString& text) override;
    bool confirm(const QString& text) override;
    void error(const QString& text) override;

    // The window a box raised now would belong to.
    QWidget* owner() const;

private:
    QPointer<QWidget> m_parent;
};

// While one lives, the message boxes raised belong to `window`: a screen sets
// one around its handlers, so that messages raised by the logic and the
// dataset rules they call appear over that screen.
class MessageOwner {
public:
    explicit MessageOwner(QWidget* window);
    ~MessageOwner();
    MessageOwner(const MessageOwner&) = delete;
    MessageOwner& operator=(const MessageOwner&) = delete;

    static QWidget* current();

private:
    QPointer<QWidget> previous_;
};
