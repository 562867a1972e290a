#include "ui/messageboxprompter.h"

#include "ui/widgets.h"

#include <QApplication>
#include <QMessageBox>

namespace {

int shown(QMessageBox::Icon icon, QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons,
          QMessageBox::StandardButton byDefault = QMessageBox::NoButton)
{
    QMessageBox box(icon, QString(), text, buttons, owner);
    box.setDefaultButton(byDefault);
    // A box over a window that is not kept on top (the main window, its login)
    // would open behind a screen that is, and wait there unseen.
    keepInFrontOfOnTopWindows(box);
    if (box.exec() == -1)
        return QMessageBox::Cancel;
    return box.standardButton(box.clickedButton());
}

QPointer<QWidget>& speaking()
{
    static QPointer<QWidget> window;
    return window;
}

} // namespace

MessageOwner::MessageOwner(QWidget* window) : previous_(speaking())
{
    speaking() = window ? window->window() : nullptr;
}

MessageOwner::~MessageOwner()
{
    speaking() = previous_;
}

QWidget* MessageOwner::current()
{
    return speaking();
}

QWidget* MessageBoxPrompter::owner() const
{
    // A modal window opened meanwhile is the only one the user can reach.
    if (QWidget* w = QApplication::activeModalWidget())
        return w;
    if (QWidget* w = MessageOwner::current())
        return w;
    if (QWidget* w = QApplication::activeWindow())
        return w;
    return m_parent;
}

void MessageBoxPrompter::info(const QString& text)
{
    shown(QMessageBox::Information, owner(), text, QMessageBox::Ok);
}

bool MessageBoxPrompter::confirm(const QString& text)
{
    return shown(QMessageBox::Question, owner(), text, QMessageBox::Ok | QMessageBox::Cancel, QMessageBox::Ok)
        == QMessageBox::Ok;
}

void MessageBoxPrompter::error(const QString& text)
{
    shown(QMessageBox::Critical, owner(), text, QMessageBox::Ok);
}
