/*
 * Builds the conditions that keep posted documents from a list pairing header tables with their
 * flag columns. filter and condition go through flagOrThrow, so a table outside the list raises a
 * DbError, where flag itself returns an empty text.
 */
#include "posteddocuments.h"

#include "dberror.h"

namespace {

struct Flagged {
    const char* table;
    const char* flag;
};

const Flagged flagged[] = {
    {"Sales_Main", "Save1"},           {"Sales_MainNT", "Save1"},
    {"Purchase_Main", "Save1"},        {"Purchase_MainNT", "Save1"},
    {"Sales_Main_Return", "Save1"},    {"Purchase_Main_Return", "Save1"},
    {"Vat_Expen_Main", "save1"},
};

} // namespace

namespace PostedDocuments {

QString flag(const QString& headerTable)
{
    for (const Flagged& f : flagged)
        if (headerTable.compare(QLatin1String(f.table), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(f.flag);
    return {};
}

namespace {

// A table without the flag would let every draft through unseen.
QString flagOrThrow(const QString& headerTable)
{
    const QString f = flag(headerTable);
    if (f.isEmpty())
        throw DbError(QStringLiteral("%1 has no posted flag.").arg(headerTable));
    return f;
}

} // namespace

QString filter(const QString& headerTable, const QString& filter)
{
    const QString posted = QStringLiteral("%1 = 1").arg(flagOrThrow(headerTable));
    // The parentheses keep an "or" in the given filter from bypassing the flag: "a or b" becomes
    // "Save1 = 1 and (a or b)".
    return filter.trimmed().isEmpty() ? posted : QStringLiteral("%1 and (%2)").arg(posted, filter);
}

QString condition(const QString& headerTable, const QString& alias)
{
    // With alias "s" and Sales_Main this gives "s.{Save1} = 1".
    return QStringLiteral("%1{%2} = 1").arg(alias.isEmpty() ? QString() : alias + QLatin1Char('.'), flagOrThrow(headerTable));
}

} // namespace PostedDocuments
