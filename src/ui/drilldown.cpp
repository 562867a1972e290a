/*
 * Maps ledger codes to functions that open a document; adding a code again replaces its function.
 */
#include "ui/drilldown.h"

#include "drilldowntarget.h"
#include "datamodule.h"

#include <QHash>

namespace DocumentOpeners {

namespace {

QHash<QString, Open>& openers()
{
    // Created on first use, so add() works however early it is called.
    static QHash<QString, Open> registered;
    return registered;
}

} // namespace

void add(const QString& code, Open open)
{
    openers().insert(code, std::move(open));
}

bool open(const QString& code, const QString& number)
{
    const auto it = openers().constFind(code);
    if (it == openers().constEnd() || !*it)
        return false;
    const std::optional<DrillDown::Target> target = DrillDown::find(sdata().VaredizovADO, code, number);
    if (!target)
        return false;
    (*it)(target->number);
    return true;
}

} // namespace DocumentOpeners
