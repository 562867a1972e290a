#include "ui/widgets.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>

#include <utility>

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

QPointer<QWidget>& theMainWindow()
{
    static QPointer<QWidget> window;
    return window;
}

// Whether the window stays on top as it was built, before the screens that
// open it made it stay on top too.
const char* const OwnOnTop = "storvaneOwnOnTop";

bool ownOnTop(QWidget& window)
{
    const QVariant own = window.property(OwnOnTop);
    if (own.isValid())
        return own.toBool();
    const bool onTop = window.windowFlags() & Qt::WindowStaysOnTopHint;
    window.setProperty(OwnOnTop, onTop);
    return onTop;
}

void setOnTop(QWidget& window, bool onTop)
{
    if (bool(window.windowFlags() & Qt::WindowStaysOnTopHint) == onTop)
        return;
    // Changing a window's flags hides it.
    const bool shown = window.isVisible();
    window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    if (shown)
        window.show();
}

bool onTopWindowShown(const QWidget& besides)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != &besides && w->isVisible() && (w->windowFlags() & Qt::WindowStaysOnTopHint))
            return true;
    return false;
}

} // namespace

void setMainWindow(QWidget* window)
{
    theMainWindow() = window;
}

QWidget* mainWindow()
{
    return theMainWindow();
}

void ownByMainWindow(QWidget& window)
{
    QWidget* main = theMainWindow();
    if (!main || &window == main || !main->isVisible() || !window.isWindow() || window.parentWidget())
        return;
    // Window managers keep only dialog-type windows above their owner (X11
    // writes WM_TRANSIENT_FOR for them alone): a plain window becomes one,
    // keeping its title bar buttons.
    Qt::WindowFlags flags = window.windowFlags();
    if ((flags & Qt::WindowType_Mask) == Qt::Window)
        flags = (flags & ~Qt::WindowType_Mask) | Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
    window.setParent(main, flags);
}

void keepInFrontOfOnTopWindows(QWidget& window)
{
    setOnTop(window, ownOnTop(window) || onTopWindowShown(window));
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
    ownOnTop(window);
    if (owner.window()->windowFlags() & Qt::WindowStaysOnTopHint)
        setOnTop(window, true);
}

namespace {

// Hands the activation back to the window that opened a picker or a side
// window when it closes: window managers give it to the owner of record,
// the main window, and the opener's keys would go there.
class BackToOpenerOnHide : public QObject {
public:
    BackToOpenerOnHide(QWidget* window, QWidget* opener) : QObject(window), opener_(opener) {}
    void setOpener(QWidget* opener) { opener_ = opener; }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Hide) {
            // Once: a later showing without an opener goes back to nobody.
            const QPointer<QWidget> opener = std::exchange(opener_, nullptr);
            if (opener && opener->isVisible()) {
                opener->raise();
                opener->activateWindow();
            }
        }
        return false;
    }

private:
    QPointer<QWidget> opener_;
};

void returnToOpenerWhenHidden(QWidget& window, QWidget& opener)
{
    QWidget* back = opener.window();
    if (back == &window)
        return;
    // One per window, kept: it may be brought up again by another opener.
    for (QObject* child : window.children())
        if (auto* kept = dynamic_cast<BackToOpenerOnHide*>(child)) {
            kept->setOpener(back);
            return;
        }
    window.installEventFilter(new BackToOpenerOnHide(&window, back));
}

} // namespace

void bringUpOver(QWidget& window, QWidget& owner)
{
    keepOver(window, owner);
    returnToOpenerWhenHidden(window, owner);
    bringUp(window);
}
