/*
 * Both functions write a picked choice into the book's lines dataset and post it, which runs the
 * line rules that complete the line and sum the header again.
 */
#include "pickedlines.h"

#include "datamodule.h"
#include "dataset.h"
#include "latin1.h"
#include "ruleutil.h"

namespace SalesPickedLines {

bool takeStore(DataModule& dm, SalesBook book, const StoreChoice& store)
{
    Dataset& line = SalesBooks::datasetsOf(dm, book).lines;
    if (!line.isActive() || line.isEmpty())
        return false;
    // A line still being inserted or edited keeps its unsaved values.
    if (line.state() == DatasetState::Browse)
        line.edit();
    line.field(s("sotreid")).setValue(store.store);
    line.field(s("storename")).setValue(store.name);
    line.field(s("location")).setValue(store.location);
    line.post();
    return true;
}

bool addNewItem(DataModule& dm, SalesBook book, const NewItemLine& item)
{
    const SalesBooks::Datasets ds = SalesBooks::datasetsOf(dm, book);
    if (!ds.header.isActive() || ds.header.isEmpty())
        return false;
    Dataset& line = ds.lines;
    if (!line.isActive())
        line.open();
    line.insert();
    // No price is given, so the before-post rule takes the item's sales price; for a barcode it
    // finds, it also replaces this VAT. An empty barcode makes it cancel the line.
    const QList<std::pair<const char*, QVariant>> values{
        {"barcode", item.barcode},
        {"Sub_Catagory_id", item.code},
        {"Sub_Catagory_Name", item.name},
        {"Main_Catagory_id", item.categoryId},
        {"Main_Catagory_Name", item.categoryName},
        {"sotreid", RuleUtil::currentValue(dm.Company, s("defualtsotre"))},
        {"VAT", item.vat},
        {"Qty", item.qty}};
    for (const auto& [field, value] : values)
        line.field(s(field)).setValue(value);
    line.post();
    return true;
}

} // namespace SalesPickedLines
