#pragma once

#include <QString>

class Prompter;

// Who is working: the main window's labels `userid` (the user's `User_Id`)
// and `USERNAME` (user name, a blank and the workstation number) hold it for
// every screen, and documents and ledger rows are stamped from it. Code reads
// it here; the login sets it.
namespace Session {

qint64 userId();            // 0 before the first login
QString userName();         // the `USERNAME` text, "Admin 1"
void setUser(qint64 id, const QString& userNameLabel);

// The current user's right (a boolean column of `Users`), read from that
// user's own row, never from wherever the shared `Users` cursor stands.
// False when nobody is logged in or the row is gone.
bool hasRight(const QString& right);

// Where the rules and other logic show their messages; the program sets a
// message-box prompter, tests a scripted one.
Prompter& prompter();
void setPrompter(Prompter* p);

} // namespace Session
