/*
 * Shows a panel over its window and hides it when the focus moves elsewhere. The object is a child
 * of the panel and is destroyed with it. onFocusClose runs only when the focus closes the panel,
 * not after close().
 */
#include "ui/droppanel.h"

#include <QApplication>
#include <QWidget>

DropPanel::DropPanel(QWidget* panel, QWidget* box) : QObject(panel), panel_(panel), box_(box)
{
    panel->hide();
    // The focus-change signal, not an event filter: nothing else of the
    // program's input passes through here.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { focusMoved(now); });
}

void DropPanel::dropUnder(QSize size, QWidget* anchor)
{
    QWidget* under = anchor ? anchor : box_.data();
    QWidget* window = panel_->parentWidget();
    if (under && window) {
        // setGeometry() counts from the panel's parent, so the anchor's lower left corner is
        // mapped into it.
        const QPoint at = under->mapTo(window, QPoint(0, under->height()));
        panel_->setGeometry(at.x(), at.y(), size.width(), size.height());
    } else {
        panel_->resize(size);
    }
    open();
}

void DropPanel::open()
{
    panel_->show();
    panel_->raise();
}

void DropPanel::close()
{
    panel_->hide();
}

bool DropPanel::isOpen() const
{
    return panel_ && panel_->isVisible();
}

void DropPanel::focusMoved(QWidget* now)
{
    // No focus widget at all, as when the user switches to another program, leaves the panel open.
    if (!panel_ || !panel_->isVisible() || !now)
        return;
    if (panel_->isAncestorOf(now) || now == box_)
        return;
    panel_->hide();
    if (onFocusClose)
        onFocusClose();
}
