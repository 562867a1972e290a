#include "transferdocument.h"

#include "connection.h"
#include "datamodule.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "itemfile.h"
#include "listreport.h"
#include "prompter.h"
#include "ruleutil.h"
#include "transfers.h"

#include <QDate>

namespace {

QString s(const char* text)
{
    return QString::fromLatin1(text);
}

bool editing(Dataset& ds)
{
    return ds.isActive() && ds.state() != DatasetState::Browse;
}

} // namespace

TransferDocument::TransferDocument(DataModule& dm, Prompter& prompter)
    : storeRows(&dm.VaredizovADO, s("TransferStoreRows")), dm_(dm), prompter_(prompter)
{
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

void TransferDocument::setStores(qint64 from, qint64 to)
{
    if (!hasTransfer() || saved())
        return;
    Dataset& h = header();
    if (h.field(s("FromId")).asInteger() == from && h.field(s("Branch_ID")).asInteger() == to)
        return;
    h.edit();
    h.field(s("FromId")).setValue(from);
    h.field(s("Branch_ID")).setValue(to);
    if (!h.post())
        h.cancel();
}

void TransferDocument::setDate(const QDate& date)
{
    if (!hasTransfer() || saved() || !date.isValid())
        return;
    Dataset& h = header();
    if (h.field(s("Date")).asDate() == date)
        return;
    h.edit();
    h.field(s("Date")).setValue(date.startOfDay());
    if (!h.post())
        h.cancel();
}

void TransferDocument::storeLine()
{
    Dataset& l = lines();
    if (!editing(l))
        return;
    if (saved()) {
        l.cancel();
        return;
    }
    if (!l.post())
        l.cancel();
}

Dataset& TransferDocument::header()
{
    Dataset& h = dm_.Transfer_Main;
    if (!h.isActive())
        h.open();
    return h;
}

Dataset& TransferDocument::lines()
{
    Dataset& l = dm_.Transfer_Details;
    if (!l.isActive())
        l.open();
    return l;
}

bool TransferDocument::hasTransfer()
{
    return !header().isEmpty() && header().state() != DatasetState::Insert;
}

qint64 TransferDocument::current()
{
    return hasTransfer() ? header().field(s("Transfer_Main_Id")).asInteger() : 0;
}

bool TransferDocument::saved()
{
    return hasTransfer() && Transfers::saved(*header().connection(), current());
}

qint64 TransferDocument::newTransfer()
{
    Dataset& h = header();
    if (editing(h))
        h.post();
    h.insert();
    h.field(s("Date")).setValue(QDate::currentDate().startOfDay());
    h.field(s("FromId")).setValue(RuleUtil::currentValue(dm_.CompanyLoc, s("defualtsotre")));
    h.field(s("Save1")).setValue(0);
    h.post();
    return current();
}

TransferDocument::Added TransferDocument::addLine(Dataset& storeRow)
{
    Dataset& h = header();
    if (editing(h))
        h.post();
    if (!hasTransfer() || saved() || !storeRow.isActive() || storeRow.isEmpty())
        return Added::Stopped;
    if (h.field(s("Branch_ID")).asInteger() == 0) {
        prompter_.info(s("Please select the branche first"));
        return Added::Refused;
    }
    const QString barcode = storeRow.field(s("Barcode")).asString();
    Connection& c = *h.connection();
    if (RuleUtil::firstRow(c,
                           s("SELECT 1 FROM {BranchStockSub} WHERE %1")
                               .arg(c.dialect().compareTextCaseInsensitive(c.quote(s("barcode")), s("="), s("?"))),
                           {barcode}, 1)) {
        prompter_.info(s("Please Enter by Serial/IMEI #"));
        return Added::Refused;
    }
    Dataset& l = lines();
    if (editing(l))
        l.post();
    l.insert();
    l.field(s("date")).setValue(h.field(s("Date")).value());
    l.field(s("barcode")).setValue(barcode);
    l.field(s("Sub_Catagory_id")).setValue(storeRow.field(s("Sub_Catagory_id")).value());
    l.field(s("Sub_Catagory_Name")).setValue(storeRow.field(s("Arabic_Name")).value());
    if (const QString location = storeRow.field(s("location")).asString(); !location.isEmpty())
        l.field(s("Remarks")).setValue(location);
    l.field(s("Qty")).setValue(0.0);
    if (!l.post()) {
        l.cancel();
        return Added::Stopped;
    }
    return Added::Added;
}

void TransferDocument::showAgain(qint64 transfer)
{
    Dataset& h = header();
    h.refresh();
    h.locate(s("Transfer_Main_Id"), transfer);
    if (storeRows.isActive())
        storeRows.refresh();
}

bool TransferDocument::deleteLine()
{
    if (!hasTransfer() || saved() || lines().isEmpty())
        return false;
    if (!prompter_.confirm(s("Are you aure to delte")))
        return false;
    lines().remove();
    return true;
}

QString TransferDocument::listFilter(const QString& name, const QString& barcode)
{
    const QString store = s("branchid = %1").arg(hasTransfer() ? header().field(s("FromId")).asInteger() : 0);
    if (!name.isEmpty())
        return FilterText::contains(s("Arabic_Name"), name) + s(" and ") + store;
    if (!barcode.isEmpty())
        return FilterText::contains(s("Barcode"), barcode) + s(" and ") + store;
    return store;
}

bool TransferDocument::note(Report& out, const QString& fromName, const QString& toName)
{
    if (!hasTransfer())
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
    r.data = &lines;
    ListReport::titleBand(r, RuleUtil::currentValue(dm.Company, s("Compnayname")).toString(), s("Transfer Note"));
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
    lines.addLookupField(s("FromName"), FieldType::Text, s("storeIdFrom"), &stores, s("Brachid"), s("name"));
    lines.addLookupField(s("ToName"), FieldType::Text, s("Branch_ID"), &stores, s("Brachid"), s("name"));
    lines.setReadOnly(true);
    stores.setReadOnly(true);
}

void TransferLineList::open()
{
    for (Dataset* ds : {&stores, &lines}) {
        ds->close();
        ds->open();
    }
}

void TransferLineList::filterByCode(const QString& typed)
{
    ItemFilter::contains(lines, s("Barcode"), typed);
}

void TransferLineList::filterByName(const QString& typed)
{
    ItemFilter::contains(lines, s("Sub_Catagory_Name"), typed);
}
