#include "ui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

void setStyleIcons(std::initializer_list<std::pair<QAbstractButton*, QStyle::StandardPixmap>> buttons)
{
    for (const auto& [button, icon] : buttons)
        button->setIcon(button->style()->standardIcon(icon));
}

int keyOf(QEvent* event)
{
    return event->type() == QEvent::KeyPress ? static_cast<QKeyEvent*>(event)->key() : 0;
}

bool isEnter(int key)
{
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

void openPicker(QWidget& list, QLineEdit& callerBox, const QString& callerCode)
{
    callerBox.setText(callerCode);
    bringUp(list);
}

namespace {

// Gives a window back its own modality once it is hidden.
class ModalWhileShown : public QObject {
public:
    ModalWhileShown(QWidget* window, Qt::WindowModality own) : QObject(window), own_(own) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            static_cast<QWidget*>(watched)->setWindowModality(own_);
            deleteLater();
        }
        return false;
    }

private:
    Qt::WindowModality own_;
};

} // namespace

void bringUp(QWidget& window)
{
    // Opened from a modal screen, a window would be shown behind its modality
    // and refuse every key and click; it is modal itself while it is shown.
    QWidget* modal = QApplication::activeModalWidget();
    if (modal && modal != &window && !window.isVisible() && !window.isAncestorOf(modal)
        && window.windowModality() == Qt::NonModal) {
        window.setWindowModality(Qt::ApplicationModal);
        window.installEventFilter(new ModalWhileShown(&window, Qt::NonModal));
    }
    window.show();
    window.raise();
    window.activateWindow();
}

void keepOver(QWidget& window, QWidget& owner)
{
    // Among windows kept on top the one raised last is in front; a window
    // that is not kept on top would stay behind the owner.
    if ((owner.window()->windowFlags() & Qt::WindowStaysOnTopHint) && !(window.windowFlags() & Qt::WindowStaysOnTopHint)) {
        const bool shown = window.isVisible();
        window.setWindowFlag(Qt::WindowStaysOnTopHint, true);
        if (shown)
            window.show();
    }
}

void bringUpOver(QWidget& window, QWidget& owner)
{
    keepOver(window, owner);
    bringUp(window);
}
