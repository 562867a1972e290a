#include "ui/messageboxprompter.h"

#include <QApplication>
#include <QMessageBox>

namespace {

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
    QMessageBox::information(owner(), QString(), text);
}

bool MessageBoxPrompter::confirm(const QString& text)
{
    return QMessageBox::question(owner(), QString(), text, QMessageBox::Ok | QMessageBox::Cancel,
                                 QMessageBox::Ok)
        == QMessageBox::Ok;
}

void MessageBoxPrompter::error(const QString& text)
{
    QMessageBox::critical(owner(), QString(), text);
}
