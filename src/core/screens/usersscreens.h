#pragma once

#include "ui/screen.h"
#include "ui_about.h"
#include "ui_passchange.h"
#include "ui_users.h"
#include "users.h"

#include <functional>

class DatasetModel;
class QCheckBox;

// "User and Rights": the users, their rights as check boxes, their
// signatures and the invoice-editing password. Users are never deleted here.
class TUsers : public Screen, public Ui::TUsers {
    Q_OBJECT
public:
    explicit TUsers(QWidget* parent = nullptr);
    ~TUsers() override;

    void BitBtn1Click();  // "Add User"
    void BitBtn2Click();  // "Upload File"
    void BitBtn3Click();  // "Exit"
    void Edit2Done();     // a new invoice-editing password typed

    // The file dialog of "Upload File"; tests answer it themselves. An
    // empty path: the dialog was cancelled.
    std::function<QString()> chooseSignatureFile;

    // The check boxes with the `Users` column each shows.
    QList<QCheckBox*> rightBoxes() const;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;

private:
    Users::Editor editor_;
    DatasetModel* users_ = nullptr;
};

// "Password Change" of the logged-in user.
class TPasschange : public Screen, public Ui::TPasschange {
    Q_OBJECT
public:
    explicit TPasschange(QWidget* parent = nullptr);

    void BitBtn1Click();  // "Save"
    void BitBtn2Click();  // "Exit"
};

// "About": the maker's contacts; the links open through the desktop.
class TAbout : public Screen, public Ui::TAbout {
    Q_OBJECT
public:
    explicit TAbout(QWidget* parent = nullptr);

    // The link the telephone label and the picture open.
    QUrl whatsAppLink() const;

protected:
    // From the menu it runs modally.
    MenuOpening fromMainMenu() override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool keyPreview(QWidget* receiver, QKeyEvent* key) override;
};
