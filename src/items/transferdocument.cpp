/*
 * Handles a transfer of stock between two stores as a header with lines, built on Document, and
 * leaves the posting to Transfers. Lines are picked from storeRows, the stock of the sending
 * store, and the editing methods turn away once the transfer is saved. save and reopen move it
 * between the two states and then show the document again. The filter of storeRows is built from
 * the header's `FromId`, so filterList has to run again after another transfer or sending store is
 * chosen. A printed note and a read-only list of transfer lines complete it.
 */
#include "transferdocument.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "itemfile.h"
#include "latin1.h"
#include "listreport.h"
#include "prompter.h"
#include "ruleutil.h"
#include "transfers.h"

#include <QDate>

// Takes the data module as an argument because the constructor calls it for the Document base,
// which is built before `dm_` is set.
DocumentShape TransferDocument::shapeOf(DataModule& dm)
{
    return {.header = dm.Transfer_Main,
            .lines = dm.Transfer_Details,
            .key = s("Transfer_Main_Id"),
            .lineKey = s("Transfer_Id"),
            .lineLink = s("Transfer_Main_Id"),
            .postedFlag = s("Save1"),
            .noun = s("Transfer")};
}

TransferDocument::TransferDocument(DataModule& dm, Prompter& prompter)
    : Document(prompter, shapeOf(dm)), storeRows(&dm.VaredizovADO, s("TransferStoreRows")), dm_(dm)
{
    // The list is for picking only, hence read-only. It stays closed until filterList has given it
    // a store.
    storeRows.setTableName(s("Branch_stock"));
    storeRows.setOrder(s("Barcode"));
    storeRows.setReadOnly(true);
}

void TransferDocument::filterList(const QString& name, const QString& barcode)
{
    storeRows.setFilter(listFilter(name, barcode));
    storeRows.setFiltered(true);
    if (!storeRows.isActive())
        storeRows.open();
}

// Only closed datasets are opened, so showing the window again keeps the current transfer and
// line.
void TransferDocument::showing()
{
    for (Dataset* ds : {&header(), &lines()})
        if (!ds->isActive())
            ds->open();
}

void TransferDocument::setStores(qint64 from, qint64 to)
{
    if (current() == 0 || saved())
        return;
    Dataset& h = header();
    // Unchanged stores are not written again, so setting the boxes to the values they already have
    // does not touch the header.
    if (h.field(s("FromId")).asInteger() == from && h.field(s("Branch_ID")).asInteger() == to)
        return;
    storeValues(h, {{"FromId", from}, {"Branch_ID", to}});
}

void TransferDocument::setDate(const QDate& date)
{
    if (current() == 0 || saved() || !date.isValid())
        return;
    // Compares the date alone: a header holding 14:30 on the same day is left as it is, while a
    // new date is stored as the start of that day.
    if (header().field(s("Date")).asDate() == date)
        return;
    storeValues(header(), {{"Date", date.startOfDay()}});
}

void TransferDocument::storeLine()
{
    if (!editing(lines()))
        return;
    // The transfer may have been saved after this line was opened for editing. Its lines are then
    // fixed, so the edit is dropped instead of stored.
    if (saved()) {
        lines().cancel();
        return;
    }
    Document::storeLine();
}

// Asks through the connection by transfer number instead of reading `Save1` from the cursor, which
// may be older than the table. Without a current transfer the answer is false, so methods that
// need one also test current().
bool TransferDocument::saved() const
{
    return current() != 0 && Transfers::saved(db(), current());
}

qint64 TransferDocument::newTransfer()
{
    dm_.Stock.setFiltered(false);
    if (!header().isActive())
        header().open();
    const QVariant store = RuleUtil::currentValue(dm_.CompanyLoc, s("defualtsotre"));
    // The sending store starts as the workstation's default. `Branch_ID` is left unset, and
    // addLine refuses lines until a receiving store is chosen.
    return newDocument([&](Dataset& h) {
        set(h, "Date", QDate::currentDate().startOfDay());
        set(h, "FromId", store);
        set(h, "Save1", 0);
    });
}

// Refused means the user has been told why; Stopped means nothing was added and this method showed
// no message.
TransferDocument::Added TransferDocument::addLine(Dataset& storeRow)
{
    // The header goes first, so that the checks below and the new line work on a stored transfer.
    storeHeader();
    if (current() == 0 || saved() || !storeRow.isActive() || storeRow.isEmpty())
        return Added::Stopped;
    Dataset& h = header();
    if (h.field(s("Branch_ID")).asInteger() == 0) {
        prompter_.info(s("Please select the branche first"));
        return Added::Refused;
    }
    const QString barcode = storeRow.field(s("Barcode")).asString();
    Connection& c = db();
    // Looks for the barcode in the serials of any store, not just the sending one: an item with
    // serial rows anywhere cannot be added by barcode here.
    if (RuleUtil::firstRow(c,
                           s("SELECT 1 FROM {BranchStockSub} WHERE %1")
                               .arg(c.dialect().compareTextCaseInsensitive(c.quote(s("barcode")), s("="), s("?"))),
                           {barcode}, 1)) {
        prompter_.info(s("Please Enter by Serial/IMEI #"));
        return Added::Refused;
    }
    // The base version is called directly because saved() has just been found false.
    Document::storeLine();
    Dataset& l = lines();
    l.insert();
    set(l, "date", h.field(s("Date")).value());
    set(l, "barcode", barcode);
    set(l, "Sub_Catagory_id", storeRow.field(s("Sub_Catagory_id")).value());
    set(l, "Sub_Catagory_Name", storeRow.field(s("Arabic_Name")).value());
    // `Remarks` carries the shelf location, which the note prints under Location. An empty one
    // leaves the field unset. The quantity starts at 0 for the user to fill in.
    if (const QString location = storeRow.field(s("location")).asString(); !location.isEmpty())
        set(l, "Remarks", location);
    set(l, "Qty", 0.0);
    if (!l.post()) {
        // Without the cancel the failed line would stay in insert state and get in the way of the
        // next step.
        l.cancel();
        return Added::Stopped;
    }
    return Added::Added;
}

// Works on the current row of storeRows, so the list must already stand on the item. Case and
// spaces around the typed text are ignored: " ab1 " matches AB1. Any other text adds nothing.
TransferDocument::Added TransferDocument::addTyped(const QString& barcode)
{
    const QString row = storeRows.isActive() && !storeRows.isEmpty() ? storeRows.field(s("Barcode")).asString() : QString();
    if (row.isEmpty() || row.toUpper() != barcode.trimmed().toUpper())
        return Added::Stopped;
    return addLine(storeRows);
}

// Posting works through the connection, past the cursors, so both the document and the store's
// stock rows are brought up to date here.
void TransferDocument::showAgain(qint64 transfer)
{
    standOn(transfer);
    if (storeRows.isActive())
        storeRows.refresh();
}

bool TransferDocument::deleteLine()
{
    if (current() == 0 || saved() || lines().isEmpty())
        return false;
    if (!prompter_.confirm(s("Are you aure to delte")))
        return false;
    lines().remove();
    return true;
}

Transfers::Result TransferDocument::save(bool mayExceedStock)
{
    // The line being typed has to be in the table before Transfers::save works on the transfer.
    storeLine();
    const qint64 t = current();
    if (t == 0)
        return Transfers::Result::Stopped;
    const Transfers::Result result = Transfers::save(db(), t, mayExceedStock, prompter_);
    // Any other result leaves the document and list as they were on screen.
    if (result == Transfers::Result::Done)
        showAgain(t);
    return result;
}

Transfers::Result TransferDocument::reopen()
{
    const qint64 t = current();
    if (t == 0)
        return Transfers::Result::Stopped;
    const Transfers::Result result = Transfers::reopen(db(), t, prompter_);
    if (result == Transfers::Result::Done)
        showAgain(t);
    return result;
}

// The name wins when both boxes are filled. With sending store 2 and only the barcode 77 typed,
// the filter is "barcode contains 77" and branchid = 2. Without a current transfer it asks for
// store 0.
QString TransferDocument::listFilter(const QString& name, const QString& barcode) const
{
    const QString store = s("branchid = %1").arg(current() != 0 ? header().field(s("FromId")).asInteger() : 0);
    if (!name.isEmpty())
        return FilterText::contains(s("Arabic_Name"), name) + s(" and ") + store;
    if (!barcode.isEmpty())
        return FilterText::contains(s("Barcode"), barcode) + s(" and ") + store;
    return store;
}

// On false, `out` is left untouched, so callers must test the result before printing.
bool TransferDocument::note(Report& out, const QString& fromName, const QString& toName)
{
    if (current() == 0)
        return false;
    if (!saved()) {
        prompter_.info(s("Transfer not save"));
        return false;
    }
    out = TransferNote::report(dm_, header(), lines(), fromName, toName);
    return true;
}

namespace TransferNote {

Report report(DataModule& dm, Dataset& header, Dataset& lines, const QString& fromName, const QString& toName)
{
    using ListReport::Column;
    using ListReport::headStyle;
    Report r;
    r.title = s("Item Transfer Note");
    // The report keeps a pointer to the lines, so the dataset has to outlive it.
    r.data = &lines;
    ListReport::titleBand(r, RuleUtil::currentValue(dm.Company, s("Compnayname")).toString(), s("Transfer Note"));
    // The date and the receiving store are placed from the right edge, so they follow the paper
    // width: labels start at W - 60, values run from W - 45 to W.
    const double W = r.pageSizeMm().width();
    const TextStyle value{.size = 8.5};
    r.titleBand.items.push_back(rpt::text({0, 16, 22, 5}, s("Transfer #"), headStyle));
    r.titleBand.items.push_back(rpt::field({22, 16, 30, 5}, header, s("Transfer_Main_Id"), value));
    r.titleBand.items.push_back(rpt::text({W - 60, 16, 15, 5}, s("Date"), headStyle));
    r.titleBand.items.push_back(rpt::field({W - 45, 16, 45, 5}, header, s("Date"), {.size = 8.5, .mask = s("dd/mm/yyyy")}));
    r.titleBand.items.push_back(rpt::text({0, 22, 22, 5}, s("From"), headStyle));
    r.titleBand.items.push_back(rpt::text({22, 22, W / 2 - 22, 5}, fromName, value));
    r.titleBand.items.push_back(rpt::text({W - 60, 22, 15, 5}, s("To"), headStyle));
    r.titleBand.items.push_back(rpt::text({W - 45, 22, 45, 5}, toName, value));
    // The lowest row starts at 22 and is 5 high, so it ends at 27; 29 leaves a small gap above the
    // table.
    r.titleBand.height = 29;
    // The page number only: a note printed again shows the same text.
    r.pageFooter = {6, {rpt::pageNumber({W - 50, 1, 50, 4.5}, s("Page: %1 of %2"), {.size = 7.5, .align = Qt::AlignRight})}};
    ListReport::table(r,
                      {{s("S/No"), 12, ListReport::lineNumber(), {}, {}},
                       {s("Part No"), 35, rpt::value(s("barcode")), {}, {}},
                       {s("Item Name"), 0, rpt::value(s("Sub_Catagory_Name")), {}, {}},
                       {s("Qty"), 20, rpt::value(s("Qty")), s("#,##0.###"), s("Qty")},
                       {s("Location"), 30, rpt::value(s("Remarks")), {}, {}}},
                      false);
    return r;
}

} // namespace TransferNote

// ------------------------------------------------------------ the list of all lines

TransferLineList::TransferLineList(DataModule& dm)
    : lines(&dm.VaredizovADO, s("TransferLineList")), stores(&dm.VaredizovADO, s("TransferLineListStores"))
{
    stores.setTableName(s("Branch"));
    lines.setTableName(s("Transfer_Details"));
    lines.setOrder(s("Transfer_Id"));
    // Both names come from the line's own store codes, without the header: a line with storeIdFrom
    // 2 shows the name of the store whose Brachid is 2.
    lines.addLookupField(s("FromName"), FieldType::Text, s("storeIdFrom"), &stores, s("Brachid"), s("name"));
    lines.addLookupField(s("ToName"), FieldType::Text, s("Branch_ID"), &stores, s("Brachid"), s("name"));
    lines.setReadOnly(true);
    stores.setReadOnly(true);
}

void TransferLineList::open()
{
    // The stores are opened first because the lookup fields of the lines take their names from
    // them. Closing each one first forces a fresh read.
    for (Dataset* ds : {&stores, &lines}) {
        ds->close();
        ds->open();
    }
}

void TransferLineList::filterByCode(const QString& typed)
{
    ItemFilter::contains(lines, s("Barcode"), typed);
}

// Searches the name that addLine copied into the line, so renaming an item later does not change
// which old lines are found.
void TransferLineList::filterByName(const QString& typed)
{
    ItemFilter::contains(lines, s("Sub_Catagory_Name"), typed);
}
