/*
 * Works the salesman list on a dataset shared through the data module: it filters the list,
 * begins, stores and deletes rows and hands out the current one. A search or a new row first posts
 * pending edits, so neither leaves unfinished work behind. Filter and row state live in the
 * dataset, not here.
 */
#include "salesmen.h"

#include "datamodule.h"
#include "dataset.h"
#include "filter.h"
#include "prompter.h"

SalesmanFile::SalesmanFile(DataModule& dm, Prompter& prompter) : dm_(dm), prompter_(prompter) {}

Dataset& SalesmanFile::list() { return dm_.Salesmanefile; }

void SalesmanFile::open()
{
    Dataset& l = list();
    if (l.isActive())
        l.close();
    l.setFilter(QString());
    l.setFiltered(true);
    l.open();
}

void SalesmanFile::search(const QString& typed)
{
    storePending();
    list().setFilter(typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("name"), typed));
    list().setFiltered(!typed.isEmpty());
}

void SalesmanFile::newSalesman()
{
    storePending();
    Dataset& l = list();
    l.setFilter(QString());
    l.setFiltered(false);
    l.insert();
}

void SalesmanFile::storePending()
{
    for (Dataset* ds : {&list(), &dm_.Salesman_catagory}) {
        if (ds->isActive() && ds->state() != DatasetState::Browse)
            ds->post();
    }
}

bool SalesmanFile::remove()
{
    Dataset& l = list();
    // An empty list passes while a row is being inserted, because that row can still be dropped.
    if (!l.isActive() || (l.isEmpty() && l.state() != DatasetState::Insert))
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Delete")))
        return false;
    // A row still being inserted is not in the table yet, so cancelling it is the whole deletion.
    if (l.state() == DatasetState::Insert) {
        l.cancel();
        return true;
    }
    if (l.state() == DatasetState::Edit)
        l.cancel();
    l.remove();
    return true;
}

std::optional<SalesmanChoice> SalesmanFile::current()
{
    Dataset& l = list();
    if (!l.isActive() || l.isEmpty() || l.state() == DatasetState::Insert)
        return std::nullopt;
    const qint64 id = l.field(QStringLiteral("Salesmane_id")).asInteger();
    if (id <= 0)
        return std::nullopt;
    return SalesmanChoice{id, l.field(QStringLiteral("name")).asString()};
}
