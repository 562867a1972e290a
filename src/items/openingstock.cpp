#include "openingstock.h"

#include "datamodule.h"
#include "ruleutil.h"

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

// Writes the fields into the current row and stores it; false when there is none.
bool writeLine(Dataset& line, const QList<std::pair<QString, QVariant>>& values)
{
    if (!line.isActive() || line.isEmpty())
        return false;
    if (line.state() == DatasetState::Browse)
        line.edit();
    for (const auto& [field, value] : values)
        line.field(field).setValue(value);
    line.post();
    return true;
}

} // namespace

namespace OpeningStock {

bool takeStore(DataModule& dm, const StoreChoice& store)
{
    Dataset& header = dm.Enventory_Main;
    if (!header.isActive() || header.isEmpty())
        return false;
    Dataset& lines = dm.Enventory_Detaisl;
    Connection& c = *header.connection();
    try {
        Transaction tx = c.transaction();
        writeLine(header, {{s("StoreId"), store.store}, {s("StoreName"), store.name}});
        if (!lines.isActive())
            lines.open();
        RuleUtil::ControlsDisabled still(lines);
        for (int row = 0; row < lines.recordCount(); ++row) {
            lines.moveTo(row);
            writeLine(lines, {{s("StoreId"), header.field(s("StoreId")).value()},
                              {s("StoreName"), header.field(s("StoreName")).value()}});
        }
        tx.commit();
    } catch (...) {
        // Nothing was written: show the document as it stands.
        if (header.state() != DatasetState::Browse)
            header.cancel();
        if (lines.isActive() && lines.state() != DatasetState::Browse)
            lines.cancel();
        header.refresh();
        if (lines.isActive())
            lines.refresh();
        throw;
    }
    return true;
}

bool addNewItem(DataModule& dm, const NewItemLine& item)
{
    Dataset& header = dm.Enventory_Main;
    Dataset& lines = dm.Enventory_Detaisl;
    if (!header.isActive() || header.isEmpty())
        return false;
    if (!lines.isActive())
        lines.open();
    lines.insert();
    const QList<std::pair<const char*, QVariant>> values{
        {"Sub_Catatory_id", item.code},          {"Description", item.name},
        {"barcode", item.barcode},               {"Main_Catagory_Name", item.categoryName},
        {"Main_catagory_id", item.categoryId},   {"VAT", item.vat},
        {"menufactuere_id", item.manufacturerId}, {"menufacturer_name", item.manufacturerName},
        {"Cost_Price", item.costPrice},          {"Sales_Price", item.salesPrice},
        {"wholesalepeice", item.wholesalePrice}, {"Qty", item.qty}};
    for (const auto& [field, value] : values)
        lines.field(s(field)).setValue(value);
    lines.post();
    return true;
}

} // namespace OpeningStock
