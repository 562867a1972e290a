/*
 * Finds tables and columns by name in any letter case, tables through a hash of lower-case names
 * and columns by walking the stored order.
 */
#include "catalog.h"

#include <atomic>

const ColumnDef* TableDef::column(const QString& anyCase) const
{
    const int i = columnIndex(anyCase);
    return i < 0 ? nullptr : &columns[i];
}

int TableDef::columnIndex(const QString& anyCase) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(anyCase, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void Catalog::add(const TableDef& table)
{
    const QString k = table.name.toLower();
    // A table added again under its name is replaced but keeps its place in the order.
    if (!tables_.contains(k))
        order_.append(k);
    tables_.insert(k, table);
    // Unique across catalogs: one assigned over another never reads as unchanged.
    static std::atomic<quint64> stamps{0};
    changes_ = ++stamps;
}

const TableDef* Catalog::table(const QString& anyCase) const
{
    auto it = tables_.constFind(anyCase.toLower());
    return it == tables_.constEnd() ? nullptr : &it.value();
}

QList<const TableDef*> Catalog::tables() const
{
    // These pointers lead into the hash, so a later add() may invalidate them.
    QList<const TableDef*> out;
    for (const QString& k : order_)
        out.append(&tables_.find(k).value());
    return out;
}
