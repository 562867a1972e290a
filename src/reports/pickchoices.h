#pragma once

#include "reportpick.h"

#include <QList>
#include <QString>
#include <utility>

class DataModule;

// A report menu's drop-down over a shared list (manufacturers, categories):
// the list's rows as (key, name), the list opened when it is closed; an
// entry chosen makes its row the list's current one, which is then the pick
// the menu prints (false when the key is gone from the list).
QList<std::pair<qint64, QString>> pickChoices(DataModule& dm, ReportPick pick);
bool choosePick(DataModule& dm, ReportPick pick, qint64 key);
