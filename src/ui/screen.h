#pragma once

#include "dberror.h"
#include "prompter.h"
#include "report.h"
#include "ui/messageboxprompter.h"

#include <QDialog>
#include <QPointer>
#include <memory>

class QKeyEvent;

// The base of every window. A new screen is built in four steps:
//  1. Lay it out in Qt Designer as `<file>.ui` beside the class, each control
//     named as the system names it; uic turns it into a `Ui::` class whose
//     typed members are the controls, so a misspelled name fails the build.
//  2. Derive from Screen, hold the `Ui::` class and call `ui.setupUi(this)`.
//  3. Bind the data-aware controls (ui/boundcontrols.h) and set up the grids
//     (ui/grids.h), one call each, after setupUi.
//  4. Connect each control to a handler of a few lines that calls a logic
//     class (no SQL, no dataset edits here) under guarded(), passing
//     prompter(); printing, previews and exports go under it too, so a
//     report that fails is shown like a refusal. Keys the window answers
//     itself go in keyPreview().
//  5. The main window's menu, toolbar and keys open it with
//     showFromMainMenu(); what it does first goes in fromMainMenu().
// While the main window is shown it owns every screen that is shown, so a
// click on it never puts an open screen behind it.
class Screen : public QDialog {
    Q_OBJECT
public:
    explicit Screen(QWidget* parent = nullptr, Qt::WindowFlags flags = {});
    ~Screen() override;

    // The one way the main window opens a screen: fromMainMenu() first, then
    // the screen in front of every window, also of those that stay on top,
    // as long as it is shown.
    void showFromMainMenu();

    void setVisible(bool visible) override;

    // Esc and Cancel leave through the window's close, as its close button
    // does: what a screen clears on closing is cleared however it is left,
    // and a close handler that refuses keeps it open.
    void reject() override;

    // Messages go to the session's prompter (message boxes over this window)
    // unless one is given here (tests give a recording one).
    void setPrompter(Prompter& prompter);
    // What the screen's logic talks through: what it shows belongs to this
    // window.
    Prompter& prompter();

    // The logged-in user's rights changed while the screen exists: what it
    // shows, hides, enables or disables by them follows at once. A screen
    // that does more by the rights than the shared table says adds it here.
    virtual void rightsChanged();

protected:
    // How the main menu shows the screen, and what it does first (its lists
    // read again, its last document); a refusal thrown here is shown and
    // the screen stays closed.
    enum class MenuOpening { Modeless, Modal, Refused };
    virtual MenuOpening fromMainMenu() { return MenuOpening::Modeless; }

    // Runs a handler with this window owning every message it raises; a
    // database refusal, or a report that cannot be printed or written, is
    // shown and the window stays as it was. False when it was refused.
    template <class Fn>
    bool guarded(Fn fn)
    {
        return guarded(prompter(), fn);
    }
    template <class Fn>
    bool guarded(Prompter& prompter, Fn fn)
    {
        const MessageOwner owner(this);
        try {
            return ::guarded(prompter, fn);
        } catch (const ReportError& e) {
            prompter.error(e.message());
            return false;
        }
    }

    // Shows, hides, enables and disables the controls the login's rights
    // name for this screen's class.
    void applyRights();

    // The window's key preview: every key pressed in this window passes here
    // before the control that has the focus gets it, and again for each
    // parent it travels up to when the control ignores it; true when the
    // window handled it and the control must not see it.
    virtual bool keyPreview(QWidget* receiver, QKeyEvent* key);

    bool event(QEvent* event) override;

private:
    class Voice;
    class KeyPreview;
    std::unique_ptr<Voice> voice_;
    KeyPreview* keys_;
    // Inside a close event: the dialog's own close handler asks reject(),
    // which must then only hide.
    bool closing_ = false;
};
