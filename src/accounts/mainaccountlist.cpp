/*
 * Keeps one read-only cursor over the main accounts, which rows() creates and opens when it is
 * first needed. search, current and currentTitle all go through rows(), so none of them needs the
 * list opened beforehand.
 */
#include "mainaccountlist.h"

#include "dataset.h"
#include "filter.h"

MainAccountList::MainAccountList(Connection& business) : conn_(business) {}

MainAccountList::~MainAccountList() = default;

Dataset& MainAccountList::rows()
{
    if (!rows_) {
        rows_ = std::make_unique<Dataset>(&conn_, QStringLiteral("MainAccountList"));
        rows_->setTableName(QStringLiteral("MainAccount"));
        rows_->setReadOnly(true);
        rows_->setOrder(QStringLiteral("Description"));
    }
    // Tested apart from the creation, so a cursor that was closed in the meantime is opened again.
    if (!rows_->isActive())
        rows_->open();
    return *rows_;
}

void MainAccountList::search(const QString& typed)
{
    Dataset& ds = rows();
    const QString filter = typed.isEmpty() ? QString() : FilterText::contains(QStringLiteral("Description"), typed);
    ds.setFilter(filter);
    ds.setFiltered(!filter.isEmpty());
}

qint64 MainAccountList::current()
{
    Dataset& ds = rows();
    return ds.isEmpty() ? 0 : ds.field(QStringLiteral("Lineno")).asInteger();
}

QString MainAccountList::currentTitle()
{
    Dataset& ds = rows();
    return ds.isEmpty() ? QString() : ds.field(QStringLiteral("Description")).asString();
}
