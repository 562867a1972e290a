/*
 * Shows the store list, the chosen store's stock and the chosen stock row's serials as a chain:
 * the current row of `Branch` sets the filter of `Branch_Stock`, whose current row sets the filter
 * of `BranchStockSub`. These cursors are shared, so a change of store has to be followed by
 * showStock, and a change of stock row by showSerials. The two pickers work on datasets of their
 * own and answer only the caller codes they know. Prices are updated and store names looked up
 * directly in the tables, past the cursors.
 */
#include "stores.h"

#include "categories.h"
#include "datamodule.h"
#include "latin1.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDateTime>

namespace {

// A key is never null: the filter of a list that has nothing to show.
const QString NoRows = QStringLiteral("Lineno = null");

// Kept as a QVariant so that a missing store stays apart from store 0: toLongLong() on a null
// value gives 0, so callers test for null before they convert.
QVariant currentStore(DataModule& dm)
{
    return RuleUtil::currentValue(dm.Branch, s("Brachid"));
}

// Store 7 gives "branchid=7". Without a store the list must come up empty, not unfiltered, hence
// NoRows.
QString storeFilter(const QVariant& store)
{
    return store.isNull() ? NoRows : QStringLiteral("branchid=") + QString::number(store.toLongLong());
}

// Reads a shared list again under the given filter.
void reopen(Dataset& ds, const QString& filter)
{
    // A row still being edited has to be dealt with while the dataset is open and the row is
    // current. The filter is then set on the closed list, so that open() reads with it from the
    // start.
    storePending(ds);
    ds.close();
    ds.setFilter(filter);
    ds.setFiltered(true);
    ds.open();
}

// The field name is spelled as in the table. Both pickers' preselect go through here, and both
// leave their current row alone when the value is null.
QVariant workstationStore(DataModule& dm)
{
    return RuleUtil::currentValue(dm.CompanyLoc, s("defualtsotre"));
}

} // namespace

namespace StoreFile {

void prepare(DataModule& dm)
{
    Dataset& branch = dm.Branch;
    storePending(branch);
    branch.close();
    branch.setFiltered(false);
    branch.setFilter(QString());
    branch.open();
    // showStock takes the store from the current row of `Branch`, so the cursor has to be placed
    // before it is called.
    branch.first();
    dm.Branch_Stock.close();
    dm.Branch_Stock.setFilter(QString());
    showStock(dm);
}

// Reading the stock again changes its current row, so the serials have to be fetched after it, not
// before.
void showStock(DataModule& dm)
{
    reopen(dm.Branch_Stock, storeFilter(currentStore(dm)));
    showSerials(dm);
}

// For barcode A1 in store 3 the filter asks for that barcode, quoted, and BranchID = 3. With the
// stock list closed or empty it stays NoRows, so no serials of an earlier row remain on show.
void showSerials(DataModule& dm)
{
    Dataset& stock = dm.Branch_Stock;
    QString filter = NoRows;
    if (stock.isActive() && !stock.isEmpty()) {
        const Field& store = stock.field(s("branchid"));
        // A stock row without a store writes null into the filter instead of a number, so that the
        // row is not taken for one of a numbered store.
        filter = QStringLiteral("barcode = ") + FilterText::quoted(stock.field(s("Barcode")).asString())
                 + QStringLiteral(" and BranchID = ")
                 + (store.isNull() ? s("null") : QString::number(store.asInteger()));
    }
    Dataset& serials = dm.BranchStockSub;
    serials.close();
    serials.setFilter(filter);
    serials.setFiltered(true);
    serials.open();
}

// Typing "12" while store 3 is current keeps store 3's rows whose barcode contains 12; an emptied
// box brings back all rows of that store.
void search(DataModule& dm, const QString& typed)
{
    const QVariant store = currentStore(dm);
    QString filter;
    if (typed.isEmpty()) {
        filter = store.isNull() ? NoRows : QStringLiteral("branchid = ") + QString::number(store.toLongLong());
    } else {
        // Without a store the first half is NoRows, and joining with "and" keeps the list empty
        // whatever is typed.
        filter = storeFilter(store) + QStringLiteral(" and ") + FilterText::contains(s("Barcode"), typed);
    }
    Dataset& stock = dm.Branch_Stock;
    storePending(stock);
    stock.setFilter(filter);
    stock.setFiltered(true);
    // An open list gets its new filter in place, without the close and open that reopen does for a
    // change of store.
    if (!stock.isActive())
        stock.open();
    // The narrowed list may stand on another row, or on none, so the serials are matched to it
    // again.
    showSerials(dm);
}

// Looks for DESC anywhere in the old order, whichever column that names: after "Qty DESC" a click
// on Barcode gives "Barcode ASC", while an empty or ascending order gives "Barcode DESC". The
// match is case-sensitive, so orders must be written in capitals as here.
QString orderAfterClick(const QString& currentOrder, const QString& field)
{
    return field + (currentOrder.contains(QLatin1String("DESC")) ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
}

// The direction is kept nowhere but in the dataset's own order, which is why the old order is read
// to build the new one.
void sortBy(Dataset& stock, const QString& field)
{
    storePending(stock);
    stock.setOrder(orderAfterClick(stock.order(), field));
}

bool addStore(DataModule& dm, const QString& typed)
{
    if (typed.isEmpty())
        return false;
    Dataset& branch = dm.Branch;
    if (!branch.isActive())
        branch.open();
    // A row begun by newStore may still be open for editing; it is settled before insert() starts
    // the next one.
    storePending(branch);
    branch.insert();
    branch.field(s("name")).setValue(typed);
    branch.post();
    return true;
}

// Leaves the row in insert state, without a name. A later storePending on `Branch`, as in close or
// pick, deals with it, and remove can drop it before it has a code.
void newStore(DataModule& dm)
{
    Dataset& branch = dm.Branch;
    if (!branch.isActive())
        branch.open();
    storePending(branch);
    branch.insert();
}

bool remove(DataModule& dm, Prompter& prompter)
{
    Dataset& branch = dm.Branch;
    // While a first store is being typed the list can still count as empty, so the insert state is
    // let through and that row can be dropped.
    if (!branch.isActive() || (branch.isEmpty() && branch.state() != DatasetState::Insert))
        return false;
    // The table itself, not the grid: the search box may hide the rows.
    const QVariant store = branch.field(s("Brachid")).value();
    // This first check gives the refusal before the user is asked to confirm. A row without a code
    // cannot have stock, so it skips both this check and the conditional delete below.
    if (!store.isNull()
        && RuleUtil::firstRow(*branch.connection(), QStringLiteral("SELECT {Lineno} FROM {Branch_stock} WHERE {branchid} = ?"),
                              {store.toLongLong()}, 1)) {
        prompter.info(QStringLiteral("Ther is som items in store "));
        return false;
    }
    if (!prompter.confirm(QStringLiteral("Are you sure to delete ")))
        return false;
    // The condition is part of the delete: a posting may give the store a
    // row between the check and the delete.
    if (!store.isNull()
        && !branch.removeIf(QStringLiteral("NOT EXISTS (SELECT 1 FROM {Branch_stock} WHERE {branchid} = ?)"),
                            {store.toLongLong()})) {
        prompter.info(QStringLiteral("Ther is som items in store "));
        return false;
    }
    // A store with a code has already been deleted by removeIf at this point; only a row without
    // one is left to remove from the cursor.
    if (store.isNull())
        branch.remove();
    return true;
}

// The stock filter is cleared because the cursor is shared: the next screen should not start with
// this one's store or search text. `BranchStockSub` keeps its filter, which showSerials replaces
// on each call.
void close(DataModule& dm)
{
    storePending(dm.Branch);
    storePending(dm.Branch_Stock);
    dm.Branch_Stock.setFilter(QString());
}

void updatePrices(DataModule& dm, Prompter& prompter)
{
    // An unfinished edit is settled before the update, so that it is not written over the new cost
    // afterwards.
    storePending(dm.Branch_Stock);
    Connection& c = dm.VaredizovADO;
    const Dialect& d = c.dialect();
    // Items are walked in their order, so of two items with one barcode the
    // later one's cost is the one that stays.
    const QString same = d.compareTextCaseInsensitive(QStringLiteral("i.") + c.quote(s("Barcode")), QStringLiteral("="),
                                                      c.quote(s("Branch_stock")) + QLatin1Char('.') + c.quote(s("Barcode")));
    // Both %1 marks take the same barcode comparison, which ignores case. If items 4 and 9 share a
    // barcode with costs 2.50 and 3.00, the descending order with LIMIT 1 picks item 9, so the
    // store rows get 3.00. The EXISTS condition leaves rows with no matching item alone; without
    // it their price would become null.
    const QString sql = QStringLiteral("UPDATE {Branch_stock} SET {Unit_Prince} = "
                                       "(SELECT i.{Unit_Prince} FROM {Stock} i WHERE %1 ORDER BY i.{Lineno} DESC LIMIT 1) "
                                       "WHERE EXISTS (SELECT 1 FROM {Stock} i WHERE %1)")
                            .arg(same);
    {
        // The block ends the transaction before showStock reads the rows again.
        Transaction tx = c.transaction();
        c.execWrite(d.expandNames(sql)).finish();
        tx.commit();
    }
    // The update went past the cursor, so the list still holds the old prices until it is read
    // again.
    showStock(dm);
    prompter.info(QStringLiteral("All prices updated"));
}

std::optional<StoreChoice> pick(DataModule& dm, const QString& callerCode)
{
    Dataset& branch = dm.Branch;
    if (callerCode != QLatin1String("Inv") || !branch.isActive() || branch.isEmpty())
        return std::nullopt;
    // The code and name are read after this, so that they come from a stored row. The location
    // stays null because no item is involved in this choice.
    storePending(branch);
    return StoreChoice{branch.field(s("Brachid")).asInteger(), branch.field(s("name")).asString(), {}};
}

// The report keeps a pointer to `Branch_Stock` and references to `Company` and `Branch`, so `dm`
// must outlive it. Company and store names are read when the page is drawn, from the rows current
// then.
Report stockReport(DataModule& dm, const ReportColumns& columns)
{
    using namespace rpt;
    const TextStyle head{.size = 9, .bold = true};
    const TextStyle headRight{.size = 9, .bold = true, .align = Qt::AlignRight};
    const TextStyle number{.align = Qt::AlignRight, .mask = s("0.###")};
    const TextStyle total{.bold = true, .align = Qt::AlignRight, .mask = s("0.###")};
    Dataset& company = dm.Company;
    Dataset& branch = dm.Branch;

    Report r;
    r.title = QStringLiteral("Stores Report");
    r.paper = PaperSize::Letter;
    // The cursor is printed as it stands, so text in the search box narrows the report too.
    r.data = &dm.Branch_Stock;
    r.titleBand = {30,
                   {picture({0, 0, 26, 26}, [&company](const RenderContext&) { return RuleUtil::currentValue(company, s("logo")); }),
                    expr({30, 0, 160, 8}, [&company](const RenderContext&) { return RuleUtil::currentValue(company, s("Compnayname")); },
                         {.size = 14, .bold = true}),
                    text({30, 9, 100, 8}, QStringLiteral("Stores Report"), {.size = 12, .bold = true}),
                    expr({130, 9, 60, 6}, [](const RenderContext&) { return QVariant(QDateTime::currentDateTime()); },
                         {.size = 8, .align = Qt::AlignRight, .mask = s("dd/mm/yyyy hh:nn")}),
                    expr({30, 18, 160, 7}, [&branch](const RenderContext&) { return RuleUtil::currentValue(branch, s("name")); },
                         {.size = 11, .bold = true}),
                    line({0, 28}, {190, 28}, 0.5)}};

    std::vector<ReportItem> heads{box({0, 0, 190, 7}), text({1, 0, 12, 7}, QStringLiteral("S/No"), head),
                                  text({14, 0, 34, 7}, QStringLiteral("Barcode"), head),
                                  text({48, 0, 62, 7}, QStringLiteral("Item Name"), head),
                                  text({110, 0, 22, 7}, QStringLiteral("Location"), head)};
    std::vector<ReportItem> cells{lineNo({1, 0, 10, 6}, {.align = Qt::AlignRight}), field({14, 0, 34, 6}, s("Barcode")),
                                  stretch(field({48, 0, 62, 6}, s("Arabic_Name"))), field({110, 0, 22, 6}, s("location"))};
    std::vector<ReportItem> sums{line({0, 1}, {190, 1}, 0.5)};
    // Heading, cell and total of a column are added together to stay in step. Positions are fixed:
    // Qty covers 132 to 148, Cost Price 148 to 168, Amount 168 to 189. Switching one off leaves
    // its space blank and does not move the others.
    if (columns.qty) {
        heads.push_back(text({132, 0, 16, 7}, QStringLiteral("Qty"), headRight));
        cells.push_back(field({132, 0, 16, 6}, s("Qty"), number));
        // The total's box starts further left than the column but ends at the same 148 (126 + 22),
        // so a longer figure fits and still lines up on the right.
        sums.push_back(sum({126, 2, 22, 6}, s("Qty"), {.bold = true, .align = Qt::AlignRight, .mask = s("#.##")}));
    }
    // A cost per unit has no meaningful total, so nothing is added to the summary here.
    if (columns.price) {
        heads.push_back(text({148, 0, 20, 7}, QStringLiteral("Cost Price"), headRight));
        cells.push_back(field({148, 0, 20, 6}, s("Unit_Prince"), number));
    }
    if (columns.amount) {
        heads.push_back(text({168, 0, 21, 7}, QStringLiteral("Amount"), headRight));
        cells.push_back(field({168, 0, 21, 6}, s("totalamount"), number));
        sums.push_back(sum({160, 2, 29, 6}, s("totalamount"), total));
    }
    r.columnHeader = {7, heads};
    r.detail = {6, cells};
    r.summary = {9, sums};
    r.pageFooter = {8, {line({0, 1}, {190, 1}),
                        expr({150, 2, 40, 5}, [](const RenderContext& ctx) { return QVariant(QStringLiteral("Page %1").arg(ctx.page())); },
                             {.size = 8, .align = Qt::AlignRight})}};
    return r;
}

} // namespace StoreFile

// The NoRows filter means that opening the list before showItem has named an item shows nothing,
// not the stock of every store.
StorePicker::StorePicker(DataModule& dm) : rows(&dm.VaredizovADO, s("StorePickerRows")), dm_(dm)
{
    rows.setTableName(s("Branch_stock"));
    rows.setFilter(NoRows);
    rows.setFiltered(true);
}

// Has to come before preselect and pick, which both do nothing on a closed list.
void StorePicker::showItem(const QString& barcode)
{
    reopen(rows, QStringLiteral("barcode = ") + FilterText::quoted(barcode));
}

void StorePicker::preselect()
{
    const QVariant store = workstationStore(dm_);
    if (rows.isActive() && !store.isNull())
        rows.locate(s("branchid"), store);
}

std::optional<StoreChoice> StorePicker::pick(const QString& callerCode)
{
    // Codes compare exactly, case included.
    if (callerCode != QLatin1String("Sal") && callerCode != QLatin1String("SalNT"))
        return std::nullopt;
    if (!rows.isActive() || rows.isEmpty())
        return std::nullopt;
    StoreChoice choice{rows.field(s("branchid")).asInteger(), rows.field(s("storename")).asString(),
                       rows.field(s("location")).value()};
    // The row's own `storename` is the fallback: it stays when the row has no store code, or when
    // `Branch` has no store with that code.
    if (!rows.field(s("branchid")).isNull()) {
        if (const auto row = RuleUtil::firstRow(dm_.VaredizovADO, QStringLiteral("SELECT {name} FROM {Branch} WHERE {Brachid} = ?"),
                                                {choice.store}, 1))
            choice.name = row->at(0).toString();
    }
    return choice;
}

// Queries the table directly, so the result ignores any filter on the shared `Branch` cursor and
// does not move its row.
QList<std::pair<qint64, QString>> storesByCode(DataModule& dm)
{
    Connection& c = dm.VaredizovADO;
    QList<std::pair<qint64, QString>> stores;
    c.readRows(c.dialect().expandNames(QStringLiteral("SELECT {Brachid}, {name} FROM {Branch} ORDER BY {Brachid}")), {}, 2,
               [&stores](std::vector<QVariant>& row) { stores.append({row[0].toLongLong(), row[1].toString()}); });
    return stores;
}

// Runs the query on each call, so a renamed store shows up the next time; callers drawing many
// rows should keep the result. The hash drops the order by code.
QHash<qint64, QString> StorePicker::storeNames()
{
    QHash<qint64, QString> names;
    for (const auto& [code, name] : storesByCode(dm_))
        names.insert(code, name);
    return names;
}

// A null `NTSystem` counts as off.
bool StorePicker::showsTaxFreeQty()
{
    return RuleUtil::currentValue(dm_.Company, s("NTSystem")).toBool();
}

// Unlike StorePicker this list has no item filter: a store can be chosen before it holds the item,
// and pick looks the location up afterwards.
StoreSelection::StoreSelection(DataModule& dm) : stores(&dm.VaredizovADO, s("StoreSelectionRows")), dm_(dm)
{
    stores.setTableName(s("Branch"));
}

void StoreSelection::preselect()
{
    // Closing first makes open() read the table again, so stores added since the last showing are
    // listed before the default is located.
    stores.close();
    stores.open();
    const QVariant store = workstationStore(dm_);
    if (!store.isNull())
        stores.locate(s("Brachid"), store);
}

std::optional<StoreChoice> StoreSelection::pick(const QString& callerCode, const QString& itemBarcode)
{
    if (callerCode != QLatin1String("Pur") && callerCode != QLatin1String("PurNT"))
        return std::nullopt;
    if (!stores.isActive() || stores.isEmpty())
        return std::nullopt;
    StoreChoice choice{stores.field(s("Brachid")).asInteger(), stores.field(s("name")).asString(), {}};
    // The table itself: whatever filter another screen left on its cursor.
    Connection& c = dm_.VaredizovADO;
    const QString sameBarcode = c.dialect().compareTextCaseInsensitive(c.quote(s("Barcode")), QStringLiteral("="),
                                                                       QStringLiteral("?"));
    // The location stays null when the store has no row for the item. Should it have two, say with
    // Lineno 5 and 8, the order makes row 5 supply the location. The barcode comparison ignores
    // case, so ab1 finds AB1.
    if (const auto held = RuleUtil::firstRow(
            c, QStringLiteral("SELECT {location} FROM {Branch_stock} WHERE {branchid} = ? AND %1 ORDER BY {Lineno}").arg(sameBarcode),
            {choice.store, itemBarcode}, 1))
        choice.location = held->at(0);
    return choice;
}
