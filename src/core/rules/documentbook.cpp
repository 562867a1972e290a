#include "documentbook.h"

#include <QHash>

namespace DocumentBook {

QString named(const QString& sql, const QString& header, const QString& lines, const QString& stockQty)
{
    // Per thread: postings run on several in tests.
    static thread_local QHash<QString, QHash<QString, QString>> done;
    QHash<QString, QString>& cache = done[header];
    if (const auto hit = cache.constFind(sql); hit != cache.cend())
        return *hit;
    QString text = sql;
    text.replace(QStringLiteral("{H}"), QStringLiteral("{%1}").arg(header));
    text.replace(QStringLiteral("{L}"), QStringLiteral("{%1}").arg(lines));
    text.replace(QStringLiteral("{Q}"), QStringLiteral("{%1}").arg(stockQty));
    // Statements made up on the fly must not pile up.
    if (cache.size() >= 4000)
        cache.clear();
    cache.insert(sql, text);
    return text;
}

QString ownSerials(bool taxFree, const QString& alias)
{
    const QString column = alias.isEmpty() ? QStringLiteral("{TaxFree}") : alias + QStringLiteral(".{TaxFree}");
    // Rows older than the mark are the taxed book's.
    return taxFree ? column + QStringLiteral(" = 1") : QStringLiteral("COALESCE(%1, 0) <> 1").arg(column);
}

int serialMark(bool taxFree)
{
    return taxFree ? 1 : 0;
}

} // namespace DocumentBook
