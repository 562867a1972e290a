/*
 * Reads the dataset behind a pick as menu choices and positions it on a chosen key; both functions
 * go through openList, so a closed list is opened first.
 */
#include "pickchoices.h"

#include "datamodule.h"
#include "dataset.h"

namespace {

Dataset* openList(DataModule& dm, ReportPick pick)
{
    Dataset* list = dm.dataset(pickSource(pick).list);
    if (list && !list->isActive())
        list->open();
    return list;
}

} // namespace

QList<std::pair<qint64, QString>> pickChoices(DataModule& dm, ReportPick pick)
{
    QList<std::pair<qint64, QString>> out;
    Dataset* list = openList(dm, pick);
    const PickSource src = pickSource(pick);
    // A missing dataset fails the loop test at once and gives no choices.
    for (int r = 0; list && r < list->recordCount(); ++r)
        out.append({list->valueAt(r, src.key).toLongLong(), list->valueAt(r, src.shown).toString()});
    return out;
}

bool choosePick(DataModule& dm, ReportPick pick, qint64 key)
{
    Dataset* list = openList(dm, pick);
    return list && list->locate(pickSource(pick).key, key);
}
