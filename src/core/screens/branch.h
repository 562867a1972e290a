#pragma once

class TForm1;

// The login dialog `TBranch`, shown modally when the main window is first
// shown, by File > "Login" and by the connection watchdog. Returns true when
// a user logged in (labels, menu, rights and timers of the main window set).
bool showLoginDialog(TForm1& mainWindow);
