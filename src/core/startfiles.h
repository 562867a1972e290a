#pragma once

#include <QString>

class Prompter;

// What the program finds of its database files before it connects to them.
// An SQLite driver opens an empty or foreign file without a word and would
// then build a new database over it, so the files are looked at first and
// nothing is created or replaced without the user's word.
namespace StartFiles {

enum class FileState {
    Missing,
    Usable,
    Empty,       // 0 bytes
    Unreadable,  // no permission to read or write it, or not a file
    Damaged,     // not an SQLite database, or its pages cannot be read
    NoSettings,  // a database, but the table that must hold a row is empty or absent
};

// Looks at the SQLite file without creating or changing it. When
// `requiredTable` is given, a usable file has at least one row in it.
FileState inspect(const QString& path, const QString& requiredTable = {});

// The message for a file that cannot be used, naming the file and its folder.
QString refusal(FileState state, const QString& path);

// The question asked before a new workstation is set up in the folder.
QString newWorkstationQuestion(const QString& folder);

// Before the workstation file "Company.db" of the folder is connected: an
// existing file must hold the workstation's settings (else the refusal is
// shown and false returned); a missing one is created only when the user
// confirms. Returns whether the program may connect to it.
bool checkWorkstation(const QString& folder, Prompter& prompter);

// Before the local business database of the folder is connected: a missing
// file may be created, an existing one must be a database. Shows the refusal
// and returns false otherwise.
bool checkLocalBusiness(const QString& path, Prompter& prompter);

} // namespace StartFiles
