/*
 * Drives a dataset through its open, filter, edit and delete calls on behalf of a grid; storing,
 * inserting and deleting run inside guarded and return its result.
 */
#include "listrows.h"

#include "dataset.h"
#include "prompter.h"

namespace ListRows {

void reopen(Dataset& list)
{
    list.close();
    list.open();
}

void showOnly(Dataset& list, const QString& filter)
{
    list.setFilter(filter);
    list.setFiltered(!filter.isEmpty());
    if (list.isActive())
        list.refresh();
    else
        list.open();
}

bool storePending(Dataset& list, Prompter& prompter)
{
    if (!list.isActive() || (list.state() != DatasetState::Edit && list.state() != DatasetState::Insert))
        return true;
    return guarded(prompter, [&] {
        if (list.modified())
            list.post();
        else
            list.cancel();
    });
}

bool insertRow(Dataset& list, Prompter& prompter)
{
    return guarded(prompter, [&] { list.insert(); });
}

bool deleteCurrent(Dataset& list, Prompter& prompter)
{
    // An empty list still passes while it is in Insert state, so a row just begun can be deleted
    // before it was ever stored.
    if (!list.isActive() || (list.isEmpty() && list.state() != DatasetState::Insert))
        return false;
    if (!prompter.confirm(QStringLiteral("Delete record?")))
        return false;
    return guarded(prompter, [&] { list.remove(); });
}

} // namespace ListRows
