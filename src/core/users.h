#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUrl>
#include <span>

class Connection;
class DataModule;
class Prompter;

// The users screen "User and Rights", the password change and the About
// box's links: what they do to the data, without windows.
namespace Users {

// One check box of the users screen: its group, caption and the `Users`
// column it shows. One column may have two boxes.
struct RightBox {
    const char* group;
    const char* caption;
    const char* column;
};
std::span<const RightBox> rightBoxes();

// The users screen on the shared `Users` dataset: its current row is the
// user whose rights, name and signature the screen shows and changes.
class Editor {
public:
    Editor(DataModule& dm, Prompter& prompter);

    // Each time the screen shows: every user listed, the invoice-editing
    // password's row read again.
    void open();
    // "Add User": a user without rights, stored at once, with the first
    // password typed beside the name (kept hashed; empty: none, and he is
    // asked for one when he logs in). False for an empty name.
    bool addUser(const QString& name, const QString& password = {});
    // "Upload File": the chosen picture becomes the current user's
    // signature. A cancelled dialog (empty path) changes nothing; a file
    // that cannot be read is refused with a message.
    bool uploadSignature(const QString& path);
    // "Password for Invoice Editing": a new password typed into its box,
    // kept hashed like the users' own. An empty box changes nothing. The
    // stored value is never shown.
    bool setInvoiceEditingPassword(const QString& typed);
    // Closing: what is being edited is stored and `Users` goes back to the
    // logged-in user.
    void close();

private:
    DataModule& dm_;
    Prompter& prompter_;
};

// "Save" of the password change for the logged-in user: the old password
// must match the stored one (a null password is an empty box) and the new
// one its confirmation, or "Wron Password enterd". The new one is stored
// hashed; true after "Password has been changed".
bool changePassword(DataModule& dm, const QString& oldPassword, const QString& newPassword, const QString& confirm,
                    Prompter& prompter);

// The users by name, for the reports' "By User" lists.
struct Named {
    qint64 id = 0;
    QString name;
};
QList<Named> byName(Connection& c);

} // namespace Users

// The About box's links.
namespace About {

extern const char* const Website;
extern const char* const Email;
extern const char* const Phone;
extern const char* const SupportNumber;  // the WhatsApp number, digits only

// The WhatsApp click-to-chat link of the support number whose message is
// "Hi From " and the company's name, encoded so that any character of the
// name arrives as typed.
QUrl whatsAppLink(const QString& companyName);

} // namespace About
