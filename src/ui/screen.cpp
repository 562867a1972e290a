#include "ui/screen.h"

#include "ui/fieldinput.h"
#include "ui/screenrights.h"
#include "ui/widgets.h"
#include "session.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

// The screen's prompter: forwards to the one set (or the session's) with the
// screen owning what is shown.
class Screen::Voice : public Prompter {
public:
    explicit Voice(Screen& screen) : screen_(screen) {}
    Prompter* to = nullptr;

    void info(const QString& text) override
    {
        const MessageOwner owner(&screen_);
        target().info(text);
    }
    bool confirm(const QString& text) override
    {
        const MessageOwner owner(&screen_);
        return target().confirm(text);
    }
    void error(const QString& text) override
    {
        const MessageOwner owner(&screen_);
        target().error(text);
    }

private:
    Prompter& target() { return to ? *to : Session::prompter(); }
    Screen& screen_;
};

// Watches the screen and every control in it, including those added later,
// and hands each key press to the screen before the control sees it.
class Screen::KeyPreview : public QObject {
public:
    explicit KeyPreview(Screen& screen) : QObject(&screen), screen_(screen) { watch(&screen); }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::ChildAdded:
            if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) {
                watch(w);
                for (QWidget* c : w->findChildren<QWidget*>())
                    watch(c);
            }
            break;
        case QEvent::Polish:
        case QEvent::FocusIn:
            // A box bound to no field (a search box) still never takes a NUL.
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                refuseNul(box);
            break;
        case QEvent::KeyPress: {
            if (auto* box = qobject_cast<QLineEdit*>(watched))
                refuseNul(box);
            auto* receiver = qobject_cast<QWidget*>(watched);
            if (!receiver || receiver->window() != &screen_)
                break;
            if (screen_.keyPreview(receiver, static_cast<QKeyEvent*>(event)))
                return true;
            break;
        }
        default:
            break;
        }
        return false;
    }

private:
    void watch(QWidget* w)
    {
        w->removeEventFilter(this);
        w->installEventFilter(this);
    }

    Screen& screen_;
};

Screen::Screen(QWidget* parent, Qt::WindowFlags flags)
    : QDialog(parent, flags), voice_(std::make_unique<Voice>(*this)), keys_(new KeyPreview(*this))
{
}

Screen::~Screen() = default;

void Screen::setPrompter(Prompter& prompter)
{
    voice_->to = &prompter;
}

Prompter& Screen::prompter()
{
    return *voice_;
}

void Screen::showFromMainMenu()
{
    MenuOpening how = MenuOpening::Refused;
    if (!guarded([&] { how = fromMainMenu(); }) || how == MenuOpening::Refused)
        return;
    ownByMainWindow(*this);
    keepInFrontOfOnTopWindows(*this);
    if (how == MenuOpening::Modal)
        exec();
    else
        bringUp(*this);
}

void Screen::setVisible(bool visible)
{
    if (visible)
        ownByMainWindow(*this);
    QDialog::setVisible(visible);
}

void Screen::reject()
{
    // Hidden already, or asked by the close handler itself: nothing to ask.
    if (closing_ || !isVisible()) {
        QDialog::reject();
        return;
    }
    close();
}

bool Screen::event(QEvent* event)
{
    if (event->type() != QEvent::Close)
        return QDialog::event(event);
    const QScopedValueRollback inClose(closing_, true);
    return QDialog::event(event);
}

void Screen::applyRights()
{
    Rights::applyToScreen(*this);
}

void Screen::rightsChanged()
{
    applyRights();
}

bool Screen::keyPreview(QWidget*, QKeyEvent*)
{
    return false;
}
