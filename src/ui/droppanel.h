#pragma once

#include <QObject>
#include <QPointer>
#include <QSize>
#include <functional>

class QWidget;

// A panel laid over a window's other controls: the list of matches dropped
// under the box the user types in (customers, items, serials, accounts), or
// a small box such as a password prompt. It closes when the focus moves
// anywhere but the panel and the box it belongs to. Lay the panel out in the
// screen's .ui file outside the window's layout; it starts hidden.
class DropPanel : public QObject {
    Q_OBJECT
public:
    // `box`, when given, keeps the panel open while it has the focus.
    explicit DropPanel(QWidget* panel, QWidget* box = nullptr);

    // Shown under `anchor` (the box when none is given) at `size`, within
    // the window.
    void dropUnder(QSize size, QWidget* anchor = nullptr);
    // Shown where it stands, above the other controls.
    void open();
    void close();
    bool isOpen() const;
    QWidget* panel() const { return panel_; }

    // Called when the focus closes the panel.
    std::function<void()> onFocusClose;

private:
    void focusMoved(QWidget* now);
    QPointer<QWidget> panel_;
    QPointer<QWidget> box_;
};
