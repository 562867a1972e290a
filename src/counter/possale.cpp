/*
 * Runs the point-of-sale screen of one workstation: it starts a sale, takes items by barcode,
 * changes lines and customer, and posts or reopens the sale. The header and lines are datasets
 * shared through the data module, and the methods first ask whether the sale is still editable and
 * then make their changes inside written(). Totals are summed again from the lines whenever they
 * may have changed, and save() does so once more before it posts. After work done directly in the
 * database the station's list is opened again and placed on the same sale.
 */
#include "possale.h"

#include "barcodechange.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "fieldtype.h"
#include "filter.h"
#include "itemfile.h"
#include "prompter.h"
#include "ruleutil.h"
#include "sales_rules.h"
#include "salesunposting.h"
#include "session.h"
#include "rights.h"
#include "typedinput.h"
#include "writtentogether.h"

#include <QDate>
#include <algorithm>
#include <cmath>

namespace {

using RuleUtil::currentValue;
using RuleUtil::num;

const QString PosCustomer = QStringLiteral("POS Cash Sales");

// The largest net amount a sale may post.
constexpr double LargestNet = 9900000.0;

} // namespace

// Takes the data module as an argument because the Document base is constructed from this shape
// before dm_ is set; it must not touch members.
DocumentShape PosSale::shapeOf(DataModule& dm)
{
    return {.header = dm.Sales_Main,
            .lines = dm.Sales_Details,
            .key = QStringLiteral("Sales_Main_Id"),
            .lineKey = QStringLiteral("Sales_id"),
            .lineLink = QStringLiteral("Sales_Main_Id"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = QStringLiteral("Invoice")};
}

PosSale::PosSale(DataModule& dm, Prompter& prompter)
    : Document(prompter, shapeOf(dm)), QuickItems(&dm.VaredizovADO, QStringLiteral("QuickItems")),
      ItemList(&dm.VaredizovADO, QStringLiteral("PosItems")), itemListSearch(ItemList), dm_(dm)
{
    // Both lists are views of Stock in Lineno order, opened apart from the data module's own Stock
    // dataset. Quick items are narrowed to production_item 1. They are read-only, so the screen
    // cannot change an item through them.
    QuickItems.setTableName(QStringLiteral("Stock"));
    QuickItems.setOrder(QStringLiteral("Lineno"));
    QuickItems.setFilter(QStringLiteral("production_item = 1"));
    QuickItems.setFiltered(true);
    ItemList.setTableName(QStringLiteral("Stock"));
    ItemList.setOrder(QStringLiteral("Lineno"));
    for (Dataset* list : {&QuickItems, &ItemList})
        list->setReadOnly(true);
}

void PosSale::openQuickItems()
{
    // Closing first makes the open read the table again, so items changed since the last time show
    // up.
    QuickItems.close();
    QuickItems.open();
    QuickItems.first();
}

bool PosSale::filterItems(const QString& typed, bool partial)
{
    const QString field = QStringLiteral("Arabic_Name");
    // With partial set the text may stand anywhere in the name, otherwise the name has to begin
    // with it.
    return itemListSearch.typed(typed,
                                partial ? FilterText::contains(field, typed) : FilterText::startsWith(field, typed));
}

QString PosSale::listedBarcode(int row)
{
    // Rows that came in after the row was pointed at: the first is taken,
    // as the whole list would have shown it.
    if (itemListSearch.running())
        row = 0;
    itemListSearch.finish();
    // An empty list must leave here: with no rows the upper bound below would be -1, under the
    // lower bound 0, which std::clamp does not allow. Otherwise the row is pulled into range, so
    // with 5 rows 12 becomes 4 and -1 becomes 0.
    if (!ItemList.isActive() || ItemList.isEmpty())
        return QString();
    return ItemList.valueAt(std::clamp(row, 0, ItemList.recordCount() - 1), QStringLiteral("Barcode")).toString();
}

int PosSale::station() const { return currentValue(dm_.CompanyLoc, QStringLiteral("POSName")).toInt(); }

QString PosSale::listFilter() const
{
    return QStringLiteral("computer_id = %1").arg(station());
}

// ------------------------------------------------------------ the list

void PosSale::openFromMainMenu()
{
    // The item tables are read again on entry from the menu. openStation() leaves this out, so the
    // many returns to the list do not pay for it.
    for (Dataset* d : {&dm_.Stock, &dm_.CatagoryT, &dm_.Branch_Stock}) {
        d->close();
        d->open();
    }
    openStation();
}

void PosSale::openStation()
{
    Document::openFromMainMenu();
}

// Opens the station's list again and looks for the sale in it. False means the number was not
// positive or the list does not hold it, in which case the list is open but not on the wanted
// sale.
bool PosSale::standOn(qint64 sale)
{
    openStation();
    return sale > 0 && header().locate(QStringLiteral("Sales_Main_Id"), sale);
}

void PosSale::openOnCurrentSale()
{
    if (!lines().isActive())
        lines().open();
}

void PosSale::close()
{
    // The header dataset is shared with the rest of the program, so the station filter is taken
    // off it on leaving.
    header().setFilter(QString());
}

// Gives 0 when no sale is current, so callers need no check of their own before reading the field.
double PosSale::netAmount() const { return current() > 0 ? dm_.Sales_Main.field(QStringLiteral("Net_Amount")).asDouble() : 0; }

// ------------------------------------------------------------ a new sale

qint64 PosSale::startSale()
{
    openStation();
    return newSale();
}

void PosSale::readItemsAgain()
{
    // The filter is dropped while the dataset is closed, so the open that follows reads the full
    // item list once.
    dm_.Stock.close();
    dm_.Stock.setFilter(QString());
    dm_.Stock.open();
}

qint64 PosSale::newSale(bool itemsJustRead)
{
    // save() passes true when it has just read the items itself, which spares a second reading.
    if (!itemsJustRead)
        readItemsAgain();
    // Other workstations' newer sales never become this screen's.
    return newDocument([&](Dataset& h) {
        // The amounts start at 0, not empty, and the sale starts as a cash sale of this station:
        // Cash 0, customer number 0 and the counter's cash account. computer_id is what
        // listFilter() selects by, so without it the sale would be missing from its own list.
        for (const char* amount : {"Total_Amount", "Salestext", "discount", "Net_Amount", "Paid", "totaldiscount",
                                   "outstanding", "otherdiscount"})
            set(h, amount, 0.0);
        set(h, "Date", QDate::currentDate());
        set(h, "computer_id", station());
        set(h, "Costumer_Id", 0);
        set(h, "AccNo", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Costumer_Name", PosCustomer);
        set(h, "Cash", 0);
        set(h, "POSClosed", 0);
        set(h, "CurrencyRate", 1.0);
        set(h, "NonTaxInv", 0);
        set(h, "userid", Session::userId());
        set(h, "username", Session::userName());
    });
}

// ------------------------------------------------------------ lines

bool PosSale::addBarcode(const QString& typed, const QString& notFound)
{
    const QString barcode = typed.trimmed();
    if (!editable() || barcode.isEmpty())
        return false;
    // The order of this column list fixes the indexes 0 to 7 read from item below; a new column
    // belongs at the end.
    const auto item = RuleUtil::itemByBarcode(
        db(), barcode,
        {QStringLiteral("Barcode"), QStringLiteral("Sub_Catagory_id"), QStringLiteral("Arabic_Name"), QStringLiteral("Unit_Id"),
         QStringLiteral("Sales_Price"), QStringLiteral("menufacturer_id"), QStringLiteral("menufacturer_name"),
         QStringLiteral("Unit_Prince")});
    if (!item) {
        prompter_.info(notFound);
        return false;
    }
    Dataset& h = header();
    Dataset& l = lines();
    return written([&] {
        // A header still in edit is stored before its lines are touched.
        if (editing(h))
            h.post();
        l.open();
        // The same barcode scanned again raises the quantity of its line, for example from 2 to 3,
        // instead of adding a second one. The line's price is left alone, so a price typed by hand
        // also holds for the added piece.
        if (l.locate(QStringLiteral("barcode"), item->at(0).toString().trimmed(), Dataset::CaseInsensitive)) {
            l.edit();
            l.field(QStringLiteral("Qty")).setValue(l.field(QStringLiteral("Qty")).asDouble() + 1);
        } else {
            // Has to be asked before append(), after which the lines are no longer empty.
            // stampSeller() also stores the header, so that is done before the new line is begun.
            if (l.isEmpty())
                stampSeller();
            l.append();
            auto set = [&l](const char* f, const QVariant& v) { l.field(QString::fromLatin1(f)).setValue(v); };
            set("Sub_Catagory_id", item->at(1));
            set("Sub_Catagory_Name", item->at(2));
            set("Qty", 1.0);
            set("units_id", item->at(3));
            // The item's own price: the customer's price list is not asked.
            set("Unit_Prince", item->at(4));
            set("barcode", item->at(0));
            set("User_ID", Session::userId());
            set("Costumer_Id", h.field(QStringLiteral("Costumer_Id")).value());
            set("Costumer_Name", h.field(QStringLiteral("Costumer_Name")).value());
            set("date", h.field(QStringLiteral("Date")).value());
            set("menufacturer_id", item->at(5));
            set("menufacturer_name", item->at(6));
            set("p_price", item->at(7));
        }
        // A refused line is cancelled so that it does not stay half entered, and false is passed
        // on to the caller.
        if (!l.post()) {
            l.cancel();
            return false;
        }
        return true;
    });
}

bool PosSale::setQuantity(const QString& typed) { return setLineWhole(QStringLiteral("Qty"), typed); }

bool PosSale::setPrice(const QString& typed) { return setLineWhole(QStringLiteral("Unit_Prince"), typed); }

// The quantity and price boxes take whole numbers; other text is refused
// with the typed-input rule's message and changes nothing.
bool PosSale::setLineWhole(const QString& field, const QString& typed)
{
    if (!editable() || !hasLines())
        return false;
    const QVariant value = TypedInput::number(FieldType::Integer, typed.trimmed());
    if (value.isNull())
        return false;
    return written([&] {
        lines().edit();
        lines().field(field).setValue(value.toDouble());
        // If the store is refused, cancel() brings back the old quantity or price.
        if (!lines().post()) {
            lines().cancel();
            return false;
        }
        return true;
    });
}

void PosSale::storeLine()
{
    if (!editing(lines()))
        return;
    // Gives true even when the store is refused: the line is then back as it was and nothing is
    // left in edit.
    written([&] {
        if (!lines().post())
            lines().cancel();
        return true;
    });
}

// The sale belongs to whoever rings up its first item: the empty sale
// started after a save may wait there for the next cashier.
void PosSale::stampSeller()
{
    Dataset& h = header();
    h.edit();
    h.field(QStringLiteral("userid")).setValue(Session::userId());
    h.field(QStringLiteral("username")).setValue(Session::userName());
    h.post();
}

// Needed when the last line is gone, because resum() sums only a sale that has lines and would
// leave the old amounts standing.
void PosSale::zeroTotals()
{
    Dataset& h = header();
    h.edit();
    for (const char* f : {"Total_Amount", "Salestext", "discount", "Net_Amount", "Paid", "totaldiscount", "outstanding",
                          "otherdiscount"})
        h.field(QString::fromLatin1(f)).setValue(0.0);
    h.post();
}

bool PosSale::deleteLine()
{
    if (!editable() || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Delete ")))
        return false;
    Dataset& l = lines();
    return written([&] {
        l.remove();
        if (l.isEmpty()) {
            zeroTotals();
        } else {
            // Storing the line that is now current sums the header again.
            l.edit();
            if (!l.post())
                l.cancel();
        }
        return true;
    });
}

bool PosSale::deleteAll()
{
    if (!editable())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Delete all items ")))
        return false;
    // Kept before clearing, because the lines are removed in the database and the list has to be
    // opened again and placed on this number.
    const qint64 sale = current();
    return written([&] {
        if (!clearSalesInvoiceLines(db(), SalesBook::Taxed, sale))
            return false;
        standOn(sale);
        zeroTotals();
        return true;
    });
}

// ------------------------------------------------------------ customer

bool PosSale::chooseCustomer(qint64 partyId)
{
    if (!editable())
        return false;
    // The indexes 0 to 10 used below follow the order of these columns.
    const auto party = RuleUtil::firstRow(
        db(),
        QStringLiteral("SELECT {Id}, {AccountName}, {Address}, {Phone}, {Trnnumber}, {International}, {AccNo}, {areyaid}, "
                       "{areyaname}, {PaymentType}, {salesmanid} FROM {AccountsList} WHERE {Id} = ?"),
        {partyId}, 11);
    if (!party)
        return false;
    // An empty salesman number converts to 0, and then no name is looked up.
    const qint64 salesman = party->at(10).toLongLong();
    const auto salesmanRow = salesman > 0 ? RuleUtil::firstRow(db(), QStringLiteral("SELECT {name} FROM {Salesmane} "
                                                                                     "WHERE {Salesmane_id} = ?"),
                                                               {salesman}, 1)
                                          : std::nullopt;
    const qint64 sale = current();
    Dataset& h = header();
    return written([&] {
        h.edit();
        auto set = [&h](const char* f, const QVariant& v) { h.field(QString::fromLatin1(f)).setValue(v); };
        set("Costumer_Id", party->at(0));
        set("Costumer_Name", party->at(1));
        set("Address", party->at(2));
        set("Phone", party->at(3));
        set("TrnNumber", party->at(4));
        set("International", party->at(5));
        set("AccNo", party->at(6));
        set("AreaID", party->at(7));
        set("AreaName", party->at(8));
        set("Cash", num(party->at(9)));
        // A salesman number that names nobody leaves the sale's salesman.
        if (salesmanRow) {
            set("salesman_id", salesman);
            set("salesmanname", salesmanRow->at(0));
        }
        h.post();
        // The lines carry their own copy of the customer. One statement changes them together,
        // without storing each line through the dataset, so the dataset has to be refreshed to
        // show it.
        if (hasLines()) {
            db().execWrite(db().dialect().expandNames(QStringLiteral(
                               "UPDATE {Sales_Detial} SET {Costumer_Name} = ?, {Costumer_Id} = ? WHERE {Sales_Main_Id} = ?")),
                           {party->at(1), party->at(0), sale})
                .finish();
            lines().refresh();
        }
        return true;
    });
}

bool PosSale::cashCustomer()
{
    if (!editable())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Cash Invoice")))
        return false;
    // The account of type 2 with the lowest Id stands for the cash customer. If there is none, the
    // sale keeps its account and name but still gets customer number 0.
    const auto first = RuleUtil::firstRow(
        db(), QStringLiteral("SELECT {AccNo}, {AccountName} FROM {AccountsList} WHERE {AccTpey} = 2 ORDER BY {Id}"), {}, 2);
    Dataset& h = header();
    Dataset& l = lines();
    return written([&] {
        h.edit();
        auto set = [&h](const char* f, const QVariant& v) { h.field(QString::fromLatin1(f)).setValue(v); };
        set("Costumer_Id", 0);
        set("salesman_id", 0);
        set("salesmanname", QString());
        if (first) {
            set("AccNo", first->at(0));
            set("Costumer_Name", first->at(1));
        }
        set("Cash", 0);
        h.post();
        // The line numbers are collected before the first store, and each line is then found by
        // its number, so the loop does not rely on row positions while lines are being stored.
        // Each line is stored with no change of its own, so that whatever a line store does runs
        // with the new customer.
        QVariantList ids;
        for (int row = 0; row < l.recordCount(); ++row)
            ids << l.valueAt(row, QStringLiteral("Sales_id"));
        for (const QVariant& id : std::as_const(ids)) {
            if (!l.locate(QStringLiteral("Sales_id"), id))
                continue;
            l.edit();
            if (!l.post())
                l.cancel();
        }
        return true;
    });
}

bool PosSale::setPaymentKind(int cash)
{
    // 0 is cash and 2 is card, which save() marks as paid in full; the counter closing leaves 1
    // out. Other numbers are refused without a message.
    if (!editable() || cash < 0 || cash > 2)
        return false;
    return written([&] {
        header().edit();
        header().field(QStringLiteral("Cash")).setValue(cash);
        header().post();
        return true;
    });
}

bool PosSale::findSale(const QString& typed)
{
    if (typed.trimmed().isEmpty())
        return false;
    bool whole = false;
    const qint64 number = typed.trimmed().toLongLong(&whole);
    // The number must be whole, so "12a" is answered as not found, and it is looked for in the
    // header list as opened, not by a query. Blank input has already returned without a message.
    if (!whole || !header().isActive() || !header().locate(QStringLiteral("Sales_Main_Id"), number)) {
        prompter_.info(QStringLiteral("Invoice Not Found"));
        return false;
    }
    return true;
}

std::optional<PosSale::ItemDetails> PosSale::itemDetails(const QString& barcode)
{
    if (barcode.trimmed().isEmpty())
        return std::nullopt;
    // The column order matches the members of ItemDetails filled below. The first one, Lineno, is
    // the number saveItemBarcode() expects.
    const auto row = RuleUtil::itemByBarcode(db(), barcode.trimmed(),
                                             {QStringLiteral("Lineno"), QStringLiteral("Qty"), QStringLiteral("Sales_Price"),
                                              QStringLiteral("Arabic_Name"), QStringLiteral("Main_Catagory_name"),
                                              QStringLiteral("Barcode")});
    if (!row)
        return std::nullopt;
    return ItemDetails{row->at(0).toLongLong(), num(row->at(1)), num(row->at(2)), row->at(3).toString(), row->at(4).toString(),
                       row->at(5).toString()};
}

std::optional<PosSale::ItemDetails> PosSale::lineItem()
{
    if (!hasLines())
        return std::nullopt;
    return itemDetails(lines().field(QStringLiteral("barcode")).asString());
}

bool PosSale::saveItemBarcode(qint64 itemLineno, const QString& barcode)
{
    if (barcode.trimmed().isEmpty())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you Sure to Save Barcode ")))
        return false;
    const bool changed = BarcodeChange::apply(db(), itemLineno, barcode, QString(), prompter_) == BarcodeChange::Result::Changed;
    // The barcode was changed through the database connection, so the list is read again.
    // current() is evaluated before standOn() opens the list, which keeps the same sale.
    if (changed)
        standOn(current());
    return changed;
}

// ------------------------------------------------------------ payment

PosSale::Payment PosSale::openPayment()
{
    if (!editable())
        return Payment::Refused;
    if (!hasLines()) {
        // An empty sale is closed without stock, drawer or ledger.
        written([&] {
            // Setting Save1 alone makes the sale count as stored; SalesPosting is not involved.
            header().edit();
            header().field(QStringLiteral("Save1")).setValue(1);
            header().post();
            return true;
        });
        return Payment::ClosedEmpty;
    }
    return Payment::Shown;
}

void PosSale::setOtherDiscount(double amount)
{
    if (!editable())
        return;
    written([&] {
        header().edit();
        // The discount goes into the header before resum(), because the sum takes it into account.
        // resum() then stores both together.
        header().field(QStringLiteral("otherdiscount")).setValue(amount);
        resum();
        return true;
    });
}

void PosSale::storeTotals()
{
    if (!editable())
        return;
    written([&] {
        // The header is put in edit so that resum() has something to store, unless an edit is
        // already open, which is then completed with its pending changes.
        if (!editing(header()))
            header().edit();
        resum();
        return true;
    });
}

// The header summed again from the lines as a line store sums it (the VAT
// less the extra discount's share) and stored, without storing a line; a
// header being edited is stored with it.
void PosSale::resum()
{
    // Without lines there is nothing to sum, and the header keeps the amounts it has.
    if (hasLines())
        SalesRules::sumLines(dm_, SalesBook::Taxed);
    if (editing(header()))
        header().post();
}

// Posts the sale in fixed steps: totals stored, row read back, amount checked, card payment filled
// in, posting written, datasets refreshed, callbacks run, next sale opened. Up to the posting a
// failure ends the method; after a successful one database errors from reading again are shown but
// the result stays Posted, because the sale is already in the books.
PosSale::Saved PosSale::save(const std::function<void(qint64)>& print, const std::function<void()>& posted)
{
    // Kept for the whole method, because reading the list again can move the current row.
    const qint64 sale = current();
    if (sale <= 0)
        return Saved::Stopped;
    try {
        // The header rule runs first, so that the check, the drawer, the
        // payment and the journal all take the net amount as stored.
        if (editable())
            storeTotals();
        // The sale as stored now; the station's list needs no reading again.
        if (!header().refreshCurrentRow())
            standOn(sale);
        const double net = netAmount();
        // Written as a negated test so that a net amount that is not a number is refused too.
        // Exactly 9900000 passes, 9900000.01 does not.
        if (!(net <= LargestNet)) {
            prompter_.info(QStringLiteral("Please check the data"));
            return Saved::Refused;
        }
        // Asked again because the row has just been read back and may show a sale that is already
        // stored.
        if (!editable())
            return Saved::Stopped;
        // A card sale is paid in full; the header rule leaves its payment alone.
        if (header().field(QStringLiteral("Cash")).asInt() == 2) {
            written([&] {
                header().edit();
                header().field(QStringLiteral("Paid")).setValue(net);
                header().field(QStringLiteral("outstanding")).setValue(0.0);
                header().post();
                return true;
            });
        }
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return Saved::Failed;
    }

    bool itemsJustRead = false;
    SalesPosting posting(db(), SalesBook::Taxed, prompter_);
    // Tells the posting which station sells and whether the company journalises its counter sales
    // later, which is POSClosingType 1.
    posting.setCounterSale({station(), currentValue(dm_.Company, QStringLiteral("POSClosingType")).toInt() == 1});
    const SalesPostResult result = posting.write(sale);
    try {
        // An unfiltered item list is opened again now as the next sale would
        // open it, not read again twice.
        if (result == SalesPostResult::Posted && dm_.Stock.isActive() && dm_.Stock.filter().isEmpty()) {
            readItemsAgain();
            itemsJustRead = true;
        }
        // Datasets that are closed stay closed, and Stock is skipped when it was read a moment
        // ago.
        for (Dataset* d : {&dm_.Stock, &dm_.Branch_Stock, &dm_.Cash_Tran, &dm_.AccountsList})
            if (d->isActive() && !(d == &dm_.Stock && itemsJustRead))
                d->refresh();
        // Posted, the station's list holds the same sales: only the sale's
        // own row changed (its lines did not), and it is read again alone.
        const bool onIt = result == SalesPostResult::Posted && current() == sale
            && header().state() == DatasetState::Browse;
        if (!onIt || !header().refreshCurrentRow())
            standOn(sale);
    } catch (const DbError& e) {
        prompter_.error(e.message());
    }
    // The refresh above also runs after a posting that did not succeed, so the screen shows what
    // the database holds before the outcome is returned.
    if (result != SalesPostResult::Posted)
        return result == SalesPostResult::Stopped ? Saved::Stopped
               : result == SalesPostResult::Refused ? Saved::Refused
                                                    : Saved::Failed;

    // Runs before the print question, so the caller can react to the posted sale while the user is
    // still deciding.
    if (posted)
        posted();
    if (prompter_.confirm(QStringLiteral("Print Invoice ")) && print)
        print(sale);

    // The next sale, unless the station's latest is still open (the
    // station's list is this screen's own: no other makes its sales).
    try {
        // If the last sale in the list is still open it is used as the next one, so saving 101
        // while 103 is open leads to 103 and no empty sale is added.
        header().last();
        if (!editable())
            newSale(itemsJustRead);
    } catch (const DbError& e) {
        prompter_.error(e.message());
    }
    return Saved::Posted;
}

// ------------------------------------------------------------ reopening

bool PosSale::reopen(const std::function<std::optional<QString>()>& askPassword)
{
    const qint64 sale = current();
    if (sale <= 0)
        return false;
    if (!Session::hasRight(QStringLiteral("sedit"))) {
        prompter_.info(Rights::refusal(QStringLiteral("You cannt edit Invoice"), "sedit"));
        return false;
    }
    Dataset& h = header();
    // A sale not yet stored has nothing to reopen, so this returns without a message. The checks
    // run from the user's right to the state and date of the sale, and the password is asked only
    // when they have passed.
    if (h.field(QStringLiteral("Save1")).asInteger() != 1)
        return false;
    // A closed sale is already part of a day's total in the journal, which one sale can no longer
    // be taken out of here.
    if (h.field(QStringLiteral("POSClosed")).asInteger() == 1) {
        prompter_.info(QStringLiteral("Cannot Edit POS Closed Invoice"));
        return false;
    }
    if (h.field(QStringLiteral("Date")).asDate() != QDate::currentDate()) {
        prompter_.info(QStringLiteral("Cannot Edit Invoice for the Previous Day"));
        return false;
    }
    // The password is asked here each time: nothing typed for another
    // reopening authorises this one.
    const std::optional<QString> password = askPassword ? askPassword() : std::nullopt;
    // No password, whether cancelled or because no askPassword was given, ends the attempt with
    // the sale untouched. An empty string counts as an answer and goes on to the un-posting.
    if (!password)
        return false;
    const SalesUnpostResult result = unpostSalesInvoice(dm_, SalesBook::Taxed, sale, *password, prompter_);
    // The un-posting lists every workstation's sales; this screen stays on
    // its own, on the sale.
    standOn(sale);
    return result == SalesUnpostResult::Unposted;
}
