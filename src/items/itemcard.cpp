/*
 * Creates and stores items on the shared `Stock` cursor and records which items can stand in for
 * one another. A new item is stored in two steps, because its code and default barcode come from
 * the `Lineno` that the first post assigns. Category, manufacturer and unit are copied from
 * whichever rows are current on their datasets, so the position of those cursors is part of the
 * input. Stores that belong together run inside allOrNothing, which passes a failure on to the
 * caller.
 */
#include "itemcard.h"

#include "datamodule.h"
#include "dberror.h"
#include "prompter.h"
#include "ruleutil.h"
#include "typedinput.h"

#include <functional>
#include <vector>

namespace {

QVariant current(Dataset& ds, const char* field)
{
    return RuleUtil::currentValue(ds, QString::fromLatin1(field));
}

void set(Dataset& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

// The cursor's place is lost here, so callers stand on a row again afterwards, as createItem does
// with locate.
void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

void showAll(Dataset& ds)
{
    ds.setFiltered(false);
    ds.setFilter(QString());
}

// Several stores that belong together: all of them or none. A failure rolls
// the database back, so the cursors that saw the stores are read again.
void allOrNothing(DataModule& dm, const std::function<void()>& work, const std::vector<Dataset*>& cursors)
{
    Transaction t(dm.VaredizovADO);
    try {
        work();
        // Reached whenever `work` returns normally, also by an early return as in
        // Substitutes::add. Work that wants its stores undone has to throw.
        t.commit();
    } catch (...) {
        for (Dataset* ds : cursors) {
            // A cursor that `work` had not opened yet, as `rows` may be, has nothing to read
            // again.
            if (!ds->isActive())
                continue;
            // A half-filled insert or edit is dropped first, so that the refresh does not meet a
            // pending row.
            if (ds->state() != DatasetState::Browse)
                ds->cancel();
            ds->refresh();
        }
        // Passed on so that the code after the call, such as createItem reading `Lineno`, does not
        // run on a failed store.
        throw;
    }
}

// The item's own numbering: its code is its key.
void numberItem(Dataset& item, const QString& barcode)
{
    // Needs a posted row, since `Lineno` is assigned by the post, and leaves the item in edit for
    // the caller to finish. With `Lineno` 812 and no barcode the item gets code 812 and barcode
    // "812"; with barcode "AB12" it still gets code 812.
    const qint64 lineno = item.field(QStringLiteral("Lineno")).asInteger();
    item.edit();
    set(item, "Sub_Catagory_id", lineno);
    set(item, "Barcode", barcode.isEmpty() ? QString::number(lineno) : barcode);
}

} // namespace

namespace ItemCard {

// Blanks alone come out empty, which createItem takes as no barcode and Substitutes::add as
// nothing to do.
QString normalisedCode(const QString& typed)
{
    return typed.trimmed().toUpper();
}

double prepareQuickDialog(DataModule& dm)
{
    // createItem copies the current rows of these three, so a user who touches no picker gets the
    // first row of each.
    for (Dataset* ds : {&dm.CatagoryT, &dm.Mantufacturer, &dm.Units}) {
        reopen(*ds);
        ds->first();
    }
    return RuleUtil::num(current(dm.Company, "SalesTaxt"));
}

Creation createItem(DataModule& dm, Prompter& prompter, const QString& typedBarcode, const QString& name)
{
    Dataset& item = dm.Stock;
    // Comes before the checks, so `Stock` is left unfiltered and reopened even when the item is
    // refused.
    item.close();
    showAll(item);
    item.open();

    Creation out;
    if (name.isEmpty()) {
        prompter.info(QStringLiteral("Please Enter Item Name"));
        out.result = Creation::Result::NoName;
        return out;
    }
    // Cut to the column before the check, so that the check and the stored
    // item agree: a longer code must not slip past an item it is stored as.
    const QString barcode =
        TypedInput::fitWidth(normalisedCode(typedBarcode), item.field(QStringLiteral("Barcode")).maxLength());
    // An empty barcode needs no check here: numberItem fills it from the new `Lineno`.
    if (!barcode.isEmpty()) {
        if (const auto existing = RuleUtil::itemByBarcode(dm.VaredizovADO, barcode, {QStringLiteral("Sub_Catagory_Name")})) {
            prompter.info(QStringLiteral("Item by this code Already exist"));
            out.result = Creation::Result::Exists;
            out.existingName = existing->at(0).toString();
            return out;
        }
    }

    allOrNothing(
        dm,
        [&] {
            item.insert();
            const QString upper = name.toUpper();
            set(item, "Sub_Catagory_Name", upper);
            set(item, "Arabic_Name", upper);
            set(item, "VAT", RuleUtil::num(current(dm.Company, "SalesTaxt")));
            set(item, "Main_Catagory_id", current(dm.CatagoryT, "Main_Catagory_Id"));
            set(item, "Main_Catagory_name", current(dm.CatagoryT, "Name_Arabic"));
            set(item, "menufacturer_name", current(dm.Mantufacturer, "menufacturername"));
            set(item, "menufacturer_id", current(dm.Mantufacturer, "id"));
            set(item, "Unit_Id", current(dm.Units, "Uni_Id"));
            set(item, "Units", current(dm.Units, "Name_Eng"));
            item.post();  // assigns Lineno
            // The first post had to come before this, and the second one below stores the code and
            // barcode set here.
            numberItem(item, barcode);
            item.post();
        },
        {&item});

    // Kept before the reopen, which loses the new row; the locate then makes it current again for
    // the caller.
    out.lineno = item.field(QStringLiteral("Lineno")).asInteger();
    reopen(item);
    item.locate(QStringLiteral("Lineno"), out.lineno);
    return out;
}

// Code, category and manufacturer ids travel as variants, so a null stays a null. The name is
// `Arabic_Name`, not `Sub_Catagory_Name`.
NewItemLine lineFor(Dataset& item, double qty)
{
    auto text = [&item](const char* field) { return item.field(QString::fromLatin1(field)).asString(); };
    auto value = [&item](const char* field) { return item.field(QString::fromLatin1(field)).value(); };
    auto number = [&item](const char* field) { return item.field(QString::fromLatin1(field)).asDouble(); };
    NewItemLine line;
    line.lineno = item.field(QStringLiteral("Lineno")).asInteger();
    line.code = value("Sub_Catagory_id");
    line.barcode = text("Barcode");
    line.name = text("Arabic_Name");
    line.categoryId = value("Main_Catagory_id");
    line.categoryName = text("Main_Catagory_name");
    line.manufacturerId = value("menufacturer_id");
    line.manufacturerName = text("menufacturer_name");
    line.location = text("location");
    line.vat = number("VAT");
    line.costPrice = number("Unit_Prince");
    line.salesPrice = number("Sales_Price");
    line.wholesalePrice = number("wholesaleprice");
    line.qty = qty;
    return line;
}

// The line is built after the post, so it carries the values as stored. An exception from
// `takeLine` fails the item's store too, while a plain false from it still commits the item.
bool save(DataModule& dm, double qty, const LineTaker& takeLine, const std::vector<Dataset*>& callerCursors)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty())
        return false;
    std::vector<Dataset*> touched{&item};
    touched.insert(touched.end(), callerCursors.begin(), callerCursors.end());
    bool added = false;
    allOrNothing(
        dm,
        [&] {
            // After createForCounter or chooseUnit the item is already in edit, and those pending
            // values are stored by the same post.
            if (item.state() == DatasetState::Browse)
                item.edit();
            set(item, "Main_Catagory_id", current(dm.CatagoryT, "Main_Catagory_Id"));
            set(item, "Main_Catagory_name", current(dm.CatagoryT, "Name_Arabic"));
            item.post();
            if (takeLine)
                added = takeLine(lineFor(item, qty));
        },
        touched);
    return added;
}

void createForCounter(DataModule& dm)
{
    Dataset& item = dm.Stock;
    Dataset& cat = dm.CatagoryT;
    item.close();
    cat.close();
    showAll(item);
    item.setOrder(QStringLiteral("Sub_Catagory_id ASC "));
    item.open();
    cat.open();

    item.insert();
    set(item, "Remarks", QStringLiteral("  "));
    item.post();
    // The code stays the plain `Lineno` while the barcode is shifted: `Lineno` 57 gives code 57
    // and barcode "100057".
    numberItem(item, QString::number(item.field(QStringLiteral("Lineno")).asInteger() + 100000));

    showAll(cat);
    // An empty category file gets one row first, so that the item has a category to copy.
    if (cat.isEmpty()) {
        cat.insert();
        set(cat, "Name_Arabic", QStringLiteral("Catagory 1"));
        cat.post();
    }
    set(item, "Main_Catagory_id", current(cat, "Main_Catagory_Id"));
    set(item, "Main_Catagory_name", current(cat, "Name_Arabic"));
    set(item, "VAT", RuleUtil::num(current(dm.Company, "SalesTaxt")));
    // Stays in edit: the user completes the card and saves it.
}

// Id and name are set together because the item keeps both. Nothing is posted here; the change
// waits for the card's save.
void chooseUnit(DataModule& dm, const QVariant& uniId, const QString& name)
{
    Dataset& item = dm.Stock;
    if (!item.isActive() || item.isEmpty())
        return;
    if (item.state() == DatasetState::Browse)
        item.edit();
    set(item, "Unit_Id", uniId);
    set(item, "Units", name);
}

} // namespace ItemCard

Substitutes::Substitutes(DataModule& dm)
    : list(&dm.VaredizovADO, QStringLiteral("Items_Complement"))
    , rows(&dm.VaredizovADO, QStringLiteral("Items_Complement1"))
    , dm_(dm)
{
    // Linked to `Stock`, so the rows follow the current item; `rows` opens the same table without
    // that link, since one of the two rows add() writes belongs to another item.
    list.setTableName(QStringLiteral("Items_Complement"));
    list.setMaster(&dm.Stock, QStringLiteral("Main_Barcode"), QStringLiteral("Barcode"));
    list.addLookupField(QStringLiteral("Qty"), FieldType::Float, QStringLiteral("Barcode"), &dm.Stock,
                        QStringLiteral("Barcode"), QStringLiteral("Qty"));
    rows.setTableName(QStringLiteral("Items_Complement"));
}

// The member hides the file's helper of the same name, hence the leading colons.
void Substitutes::reopen()
{
    ::reopen(list);
    ::reopen(rows);
}

void Substitutes::add(const QString& typedPartNo)
{
    Dataset& item = dm_.Stock;
    const QString partNo = ItemCard::normalisedCode(typedPartNo);
    if (partNo.isEmpty() || !item.isActive() || item.isEmpty())
        return;
    // Name, code and barcode are read now because `Stock` is closed below and ends on the
    // substitute.
    const QString name = item.field(QStringLiteral("Sub_Catagory_Name")).asString();
    const QVariant code = item.field(QStringLiteral("Sub_Catagory_id")).value();
    const QString barcode = item.field(QStringLiteral("Barcode")).asString();

    allOrNothing(
        dm_,
        [&] {
            if (!rows.isActive())
                rows.open();
            // For item "AB12" and part "CD34" the first row has `Barcode` CD34 under
            // `Main_Barcode` AB12, the second the reverse. Either item then lists the other.
            const QString pairs[2][2] = {{partNo, barcode}, {barcode, partNo}};
            for (const auto& pair : pairs) {
                rows.insert();
                set(rows, "Sub_Catagory_id", code);
                set(rows, "Barcode", pair[0]);
                set(rows, "Main_Barcode", pair[1]);
                rows.post();
            }

            item.close();
            showAll(item);
            item.open();
            // An existing substitute is just made current; the return leaves only the work
            // function, and the commit still follows.
            if (RuleUtil::itemByBarcode(dm_.VaredizovADO, partNo, {QStringLiteral("Lineno")})) {
                item.locate(QStringLiteral("Barcode"), partNo);
                return;
            }
            // Posted with the barcode alone first, because the code is the `Lineno` that this post
            // assigns.
            item.insert();
            set(item, "Barcode", partNo);
            item.post();
            item.edit();
            set(item, "Sub_Catagory_id", item.field(QStringLiteral("Lineno")).value());
            set(item, "Arabic_Name", name);
            set(item, "Sub_Catagory_Name", name);
            set(item, "Units", QStringLiteral("No"));
            set(item, "Unit_Id", 1);
            item.post();
        },
        {&rows, &item});
    ::reopen(list);
}
