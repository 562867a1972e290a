/*
 * Maps each pick to a shared list with its key and name columns, and reads that list's current row
 * through the map. pickedKey and pickedName both go through current, and pickFilter turns the key
 * into a comparison text.
 */
#include "reportpick.h"

#include "datamodule.h"
#include "filter.h"
#include "ruleutil.h"

PickSource pickSource(ReportPick pick)
{
    auto s = [](const char* a, const char* b, const char* c) {
        return PickSource{QString::fromLatin1(a), QString::fromLatin1(b), QString::fromLatin1(c)};
    };
    switch (pick) {
    case ReportPick::Party: return s("AccountsList", "Id", "AccountName");
    case ReportPick::Category: return s("CatagoryT", "Main_Catagory_Id", "Name_Arabic");
    case ReportPick::Manufacturer: return s("Mantufacturer", "id", "menufacturername");
    case ReportPick::Item: return s("Stock", "Barcode", "Arabic_Name");
    case ReportPick::Salesman: return s("Salesmanefile", "Salesmane_id", "name");
    case ReportPick::Area: return s("Areyafile", "ID", "Areaname");
    case ReportPick::User: return s("Users", "User_Id", "User_Name");
    case ReportPick::Branch: return s("Branch", "Brachid", "name");
    }
    // The switch has no default label, so a compiler can warn when a new ReportPick has no case.
    return {};
}

namespace {

QVariant current(DataModule& dm, ReportPick pick, bool key)
{
    const PickSource src = pickSource(pick);
    Dataset* list = dm.dataset(src.list);
    return list ? RuleUtil::currentValue(*list, key ? src.key : src.shown) : QVariant();
}

} // namespace

QVariant pickedKey(DataModule& dm, ReportPick pick)
{
    return current(dm, pick, true);
}

QString pickedName(DataModule& dm, ReportPick pick)
{
    return current(dm, pick, false).toString();
}

QString pickFilter(DataModule& dm, ReportPick pick, const QString& column)
{
    // Null is tested before the conversion, because toLongLong would turn it into 0 and the filter
    // would then look for key 0. A key of 7 on column Id gives "[Id] = 7"; an item code stays
    // text, so leading zeros survive.
    const QVariant key = pickedKey(dm, pick);
    QString value;
    if (key.isNull())
        value = QStringLiteral("null");
    else if (pick == ReportPick::Item)
        value = FilterText::quoted(key.toString());
    else
        value = QString::number(key.toLongLong());
    return QStringLiteral("[%1] = %2").arg(column, value);
}
