#pragma once

#include <QString>
#include <functional>

class Connection;
class Dataset;
class Prompter;
class QObject;

// A re-login rebuilds the business connection, which closes every dataset on
// it; reopened, a dataset stands on its first row, and a screen that showed
// invoice 2 would then show invoice 1 and take the next scanned line into it.
// Screens that show one document therefore say so here: the datasets open
// before the connection was rebuilt are opened again after the login, and
// each shown document is found again by its key, or its screen is closed
// with a message when the document is gone.
namespace OpenDocuments {

// `screen` shows the current row of `header` as its document while
// `showing()` is true; `close()` closes the screen. `noun` names the
// document in the message ("Invoice"). The entry ends with the screen.
void watch(Dataset& header, QObject* screen, const QString& noun, std::function<bool()> showing,
           std::function<void()> close);

// Before the connection is rebuilt: which of its datasets are open and on
// which key each shown document stands.
void remember(const Connection& connection, const QList<Dataset*>& datasets);

// After the login: the remembered datasets opened again (in the given
// order, masters before their details) and every shown document located by
// its key; a document that no longer exists is reported and its screen
// closed. Forgets what was remembered.
void restore(Prompter& prompter);

// The message for a document deleted while the connection was being rebuilt.
QString goneMessage(const QString& noun, const QVariant& key);

} // namespace OpenDocuments
