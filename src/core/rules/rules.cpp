/*
 * Keeps one process-wide list of registration functions and runs it over a data module, after the
 * core rule that refreshes `Users` once a row is posted.
 */
#include "rules.h"

#include "datamodule.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<DatasetRules::Registration>& registrations()
{
    // Built on first use, so add() works even from another file's static initialiser.
    static std::vector<DatasetRules::Registration> all;
    return all;
}

// A stored user is read again as the database holds it.
void UsersAfterPost(Dataset& ds)
{
    ds.refresh();
}

void registerCoreRules(DataModule& dm)
{
    dm.Users.onAfterPost(UsersAfterPost);
}

} // namespace

namespace DatasetRules {

void add(Registration registration)
{
    auto& all = registrations();
    if (std::find(all.begin(), all.end(), registration) == all.end())
        all.push_back(registration);
}

void registerAll(DataModule& dm)
{
    registerCoreRules(dm);
    for (Registration r : registrations())
        r(dm);
}

} // namespace DatasetRules
