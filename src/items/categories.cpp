/*
 * Works behind the lists of categories, manufacturers and units: it filters them, adds and deletes
 * rows, and passes a chosen row back to the screen that opened the list. The caller code decides
 * how a pick is passed on, either written into the current stock row or returned as text for the
 * quick dialog, and PickOutcome tells the screen what to do next. The functions work on the
 * datasets' current row and edit state, so a pending edit is stored before steps that query the
 * table.
 */
#include "categories.h"

#include "itemfile.h"

#include "datamodule.h"
#include "prompter.h"
#include "ruleutil.h"

// Callers may use this in whatever state the dataset is: outside Edit and Insert it does nothing.
void storePending(Dataset& ds)
{
    if (ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert)
        ds.post();
}

namespace {

using ItemFilter::showAll;

} // namespace

namespace Catagories {

void search(Dataset& catagories, const QString& typed)
{
    ItemFilter::contains(catagories, QStringLiteral("Name_Arabic"), typed);
}

bool addNew(Dataset& catagories, Prompter& prompter, const QString& typed)
{
    // Reopening without the filter comes first, so the whole list is shown even when the text is
    // empty or the name turns out to be taken.
    catagories.close();
    showAll(catagories);
    catagories.open();
    if (typed.isEmpty())
        return false;
    // Letter case aside, as the business database compares names.
    Connection& c = *catagories.connection();
    // The typed text stays a bound parameter, and only the comparison is built by the dialect:
    // "drinks" is refused when "Drinks" is stored.
    const QString same = c.dialect().compareTextCaseInsensitive(c.quote(QStringLiteral("Name_Arabic")),
                                                                QStringLiteral("="), QStringLiteral("?"));
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Main_Catagory_Id} FROM {Main_Catagory} WHERE ") + same, {typed}, 1)) {
        prompter.info(QStringLiteral("Catagory Allrady Exist"));
        return false;
    }
    catagories.insert();
    catagories.field(QStringLiteral("Name_Arabic")).setValue(typed);
    catagories.post();
    return true;
}

void exit(Dataset& catagories)
{
    showAll(catagories);
    storePending(catagories);
}

bool canClose(Dataset& catagories, Prompter& prompter)
{
    // A name blanked in the list counts too, so the pending edit goes first.
    storePending(catagories);
    Connection& c = *catagories.connection();
    // Asks the table and not the dataset, so a blank name is found even in a row that the list's
    // filter hides.
    if (RuleUtil::firstRow(c,
                           QStringLiteral("SELECT {Main_Catagory_Id} FROM {Main_Catagory} "
                                          "WHERE {Name_Arabic} IS NULL OR {Name_Arabic} = ''"),
                           {}, 1)) {
        prompter.info(QStringLiteral("There is Blank Catagory please remove or fill it"));
        return false;
    }
    return true;
}

// The list closes for every caller code, even when there is no item or no category to copy. For
// "cat" the item is posted at once, together with whatever else was pending on it, unlike in
// Manufacturers::pick.
PickOutcome pick(DataModule& dm, const QString& callerCode)
{
    PickOutcome out;
    out.close = true;
    Dataset& cat = dm.CatagoryT;
    if (callerCode == QLatin1String("cat")) {
        Dataset& item = dm.Stock;
        if (item.isActive() && !item.isEmpty() && !cat.isEmpty()) {
            if (item.state() == DatasetState::Browse)
                item.edit();
            item.field(QStringLiteral("Main_Catagory_id")).setValue(cat.field(QStringLiteral("Main_Catagory_Id")).value());
            item.field(QStringLiteral("Main_Catagory_name")).setValue(cat.field(QStringLiteral("Name_Arabic")).value());
            item.post();
        }
    } else if (callerCode == QLatin1String("additem2")) {
        out.quickDialogText = RuleUtil::currentValue(cat, QStringLiteral("Name_Arabic")).toString();
    }
    // "additem" and no code: the chosen row simply stays current.
    return out;
}

} // namespace Catagories

namespace Manufacturers {

void search(Dataset& manufacturers, const QString& typed)
{
    ItemFilter::contains(manufacturers, QStringLiteral("menufacturername"), typed);
}

// A code not named here changes nothing and returns the outcome with its default values. "stock"
// and "item" write the same two fields and differ only in focusModel.
PickOutcome pick(DataModule& dm, const QString& callerCode)
{
    PickOutcome out;
    Dataset& maker = dm.Mantufacturer;
    if (callerCode == QLatin1String("stock") || callerCode == QLatin1String("item")) {
        Dataset& item = dm.Stock;
        // Left in edit: the item screen that asked stores it with the rest.
        if (item.isActive() && !item.isEmpty() && !maker.isEmpty()) {
            if (item.state() == DatasetState::Browse)
                item.edit();
            item.field(QStringLiteral("menufacturer_id")).setValue(maker.field(QStringLiteral("id")).value());
            item.field(QStringLiteral("menufacturer_name"))
                .setValue(maker.field(QStringLiteral("menufacturername")).value());
        }
        out.close = true;
        out.clearCode = true;
        out.focusModel = callerCode == QLatin1String("item");
    } else if (callerCode == QLatin1String("item2")) {
        out.quickDialogText = RuleUtil::currentValue(maker, QStringLiteral("menufacturername")).toString();
        out.close = true;
        out.clearCode = true;
    }
    return out;
}

// Adding also picks: the new row is made current and goes through pick, as if the user had chosen
// it from the list. Only empty text gives no outcome.
std::optional<PickOutcome> add(DataModule& dm, const QString& typed, const QString& callerCode)
{
    if (typed.isEmpty())
        return std::nullopt;
    Dataset& maker = dm.Mantufacturer;
    if (!maker.isActive())
        maker.open();
    maker.insert();
    maker.field(QStringLiteral("menufacturername")).setValue(typed);
    maker.post();
    // Read while the new row is still current. Clearing the filter may move the dataset to another
    // row, and pick takes whichever row is current, so locate has to come before it.
    const QVariant id = maker.field(QStringLiteral("id")).value();
    // Emptying the box shows every manufacturer again; the new one stays current.
    search(maker, QString());
    maker.locate(QStringLiteral("id"), id);
    return pick(dm, callerCode);
}

bool remove(Dataset& manufacturers, Prompter& prompter)
{
    if (!manufacturers.isActive() || manufacturers.isEmpty())
        return false;
    if (!prompter.confirm(QStringLiteral("Are you sure to delete ")))
        return false;
    manufacturers.remove();
    return true;
}

} // namespace Manufacturers

namespace UnitList {

// Numbers the new unit one above the highest Uni_Id in the table, so 7 gives 8. The pending edit
// is stored first, or a unit just added would be missing from that maximum and its number given
// twice.
void append(Dataset& units)
{
    storePending(units);
    const QVariant top = units.connection()->scalar(
        units.connection()->dialect().expandNames(QStringLiteral("SELECT MAX({Uni_Id}) FROM {Units}")));
    units.last();
    units.insert();
    units.field(QStringLiteral("Uni_Id")).setValue(qint64(RuleUtil::num(top)) + 1);
}

// A new unit whose Name_Eng is empty or only blanks is dropped, so an append with nothing typed
// leaves no row. This holds for Insert only: an existing unit in Edit is posted.
void store(Dataset& units)
{
    if (units.state() == DatasetState::Insert && units.field(QStringLiteral("Name_Eng")).asString().trimmed().isEmpty()) {
        units.cancel();
        return;
    }
    storePending(units);
}

bool remove(Dataset& units, Prompter& prompter)
{
    // A unit not yet stored is dropped without a question and still counts as removed.
    if (units.state() == DatasetState::Insert) {
        units.cancel();
        return true;
    }
    if (!units.isActive() || units.isEmpty())
        return false;
    if (!prompter.confirm(QStringLiteral("Delete record?")))
        return false;
    units.remove();
    return true;
}

} // namespace UnitList
