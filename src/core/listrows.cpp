#include "listrows.h"

#include "dataset.h"
#include "dberror.h"
#include "prompter.h"

namespace {

template <class Action>
bool reported(Prompter& prompter, Action action)
{
    try {
        action();
        return true;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return false;
    }
}

} // namespace

namespace ListRows {

void reopen(Dataset& list)
{
    list.close();
    list.open();
}

bool storePending(Dataset& list, Prompter& prompter)
{
    if (!list.isActive() || (list.state() != DatasetState::Edit && list.state() != DatasetState::Insert))
        return true;
    return reported(prompter, [&] {
        if (list.modified())
            list.post();
        else
            list.cancel();
    });
}

bool insertRow(Dataset& list, Prompter& prompter)
{
    return reported(prompter, [&] { list.insert(); });
}

bool deleteCurrent(Dataset& list, Prompter& prompter)
{
    if (!list.isActive() || (list.isEmpty() && list.state() != DatasetState::Insert))
        return false;
    if (!prompter.confirm(QStringLiteral("Delete record?")))
        return false;
    return reported(prompter, [&] { list.remove(); });
}

} // namespace ListRows
