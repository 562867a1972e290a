#pragma once

#include <QString>
#include <QVariant>

class DataModule;

// What a report menu's picker selects. A menu holds no selection of its own:
// the pick is the current row of a shared list of the data module, moved by
// the list window or combo that the menu's label opens, and Print reads it.
enum class ReportPick { Party, Category, Manufacturer, Item, Salesman, Area, User, Branch };

struct PickSource {
    QString list;   // the data module's dataset
    QString key;    // the value the filters compare
    QString shown;  // what the menu and the kind label show
};

PickSource pickSource(ReportPick pick);

// The key and the name of the pick as the list stands now: null and empty
// while the list is closed or empty.
QVariant pickedKey(DataModule& dm, ReportPick pick);
QString pickedName(DataModule& dm, ReportPick pick);

// "column = value" for a filter: an item code as quoted text, the other
// keys as whole numbers; a list with nothing current gives "column = null",
// which selects nothing.
QString pickFilter(DataModule& dm, ReportPick pick, const QString& column);
