/*
 * Starts, finds and edits purchase returns through the data module's datasets, with direct SQL for
 * lookups and for changes that span several lines. The current header row decides what nearly
 * everything here acts on: current() gives its number, and the lines and serials are those below
 * it. Editing actions check editable() first, so a posted return is left as it is, and the larger
 * ones look up what they need before they write inside written(). Pending header edits are stored
 * before a line is added or removed. Saving and reopening are handed to the posting functions with
 * the current number.
 */
#include "purchasereturn.h"

#include "connection.h"
#include "datamodule.h"
#include "prompter.h"
#include "ruleutil.h"

#include <QDate>

namespace {

using RuleUtil::currentValue;

} // namespace

// This text is stored in the return's Suplier_Name, so returns already stored keep the wording
// they were given.
const QString PurchaseReturn::CashSupplier = QStringLiteral("Cash Purchase Return");

// Static and built from the data module alone, so that the posting functions can stand on a return
// without a PurchaseReturn object.
DocumentShape PurchaseReturn::shapeOf(DataModule& dm)
{
    // The links tie the three levels together: a line's Purchase_Main_Return_ID holds the header's
    // key, and a serial's PRDetailID holds its line's Lineno.
    return {.header = dm.P_Main_Return,
            .lines = dm.P_Return_Detials,
            .serials = &dm.StockSubPReturn,
            .key = QStringLiteral("Purchase_Main_Return_Id"),
            .lineKey = QStringLiteral("Lineno"),
            .lineLink = QStringLiteral("Purchase_Main_Return_ID"),
            .serialLink = QStringLiteral("PRDetailID"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = QStringLiteral("Purchase Return")};
}

// The base is built before dm_ is set, so the shape is taken from the parameter and not from the
// member.
PurchaseReturn::PurchaseReturn(DataModule& dm, Prompter& prompter) : Document(prompter, shapeOf(dm)), dm_(dm) {}

// ------------------------------------------------------------ the return

qint64 PurchaseReturn::newReturn()
{
    // The rules date it today and leave it open.
    return newDocument([&](Dataset& h) {
        set(h, "Supler_id", 0);
        set(h, "Accno", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Suplier_Name", CashSupplier);
        set(h, "cash", 0);
        // No deduction is offered on a return; the debit note prints it.
        set(h, "deduction", 0);
    });
}

bool PurchaseReturn::find(const QString& typed)
{
    // Spaces around the number are ignored, so " 15 " finds return 15, while "15a", 0 and negative
    // numbers go straight to the message without a query.
    bool ok = false;
    const qint64 id = typed.trimmed().toLongLong(&ok);
    if (ok && id > 0 && RuleUtil::firstRow(dm_.VaredizovADO,
                                           QStringLiteral("SELECT {Purchase_Main_Return_Id} FROM {Purchase_Main_Return} "
                                                          "WHERE {Purchase_Main_Return_Id} = ?"),
                                           {id}, 1)) {
        // Pending header edits are stored only once the number is known to exist; a mistyped
        // number leaves them untouched on the screen.
        storeHeader();
        if (standOn(id))
            return true;
    }
    prompter_.info(QStringLiteral("Not Found"));
    return false;
}

void PurchaseReturn::go(Step step)
{
    // The pending line belongs to the header that is still current, so it is stored before the
    // header moves to another return.
    storeLine();
    storeHeader();
    Dataset& h = header();
    if (!h.isActive())
        return;
    switch (step) {
    case Step::First: h.first(); break;
    case Step::Prior: h.prior(); break;
    case Step::Next: h.next(); break;
    case Step::Last: h.last(); break;
    }
}

// ------------------------------------------------------------ supplier, header

bool PurchaseReturn::chooseSupplier(qint64 partyId)
{
    if (!editable())
        return false;
    Connection& c = dm_.VaredizovADO;
    // The five columns are used by position below, so the select list, the count 5 and the at()
    // indexes must change together.
    const auto party = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Id}, {AccountName}, {Trnnumber}, {AccNo}, {PaymentType} FROM {AccountsList} WHERE {Id} = ?"),
        {partyId}, 5);
    if (!party)
        return false;
    // The number is taken before the header is edited and used for the lines' update, so both
    // concern the same return.
    const qint64 id = current();
    return written([&] {
        Dataset& h = header();
        if (!editing(h))
            h.edit();
        set(h, "Supler_id", party->at(0));
        set(h, "Suplier_Name", party->at(1));
        set(h, "trn", party->at(2));
        set(h, "Accno", party->at(3));
        set(h, "cash", party->at(4).isNull() ? QVariant(0) : party->at(4));
        h.post();
        // The lines carry the supplier too.
        if (hasLines()) {
            // This update goes past the lines dataset, which is therefore refreshed so that its
            // rows show the new supplier.
            RuleUtil::write(c, QStringLiteral("UPDATE {Purchase_Detial_Return} SET {Suplier_ID} = ? WHERE {Purchase_Main_Return_ID} = ?"),
                            {party->at(0), id});
            lines().refresh();
        }
        return true;
    });
}

bool PurchaseReturn::switchToCash()
{
    if (!editable())
        return false;
    // Same steps as chooseSupplier, with fixed values in place of a party's: supplier 0, the
    // counter cash account and payment kind 0, which makes the posting debit the counter cash.
    const qint64 id = current();
    return written([&] {
        Dataset& h = header();
        if (!editing(h))
            h.edit();
        set(h, "Supler_id", 0);
        set(h, "Accno", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Suplier_Name", CashSupplier);
        // No named supplier, so no supplier's tax number either.
        set(h, "trn", QString());
        set(h, "cash", 0);
        h.post();
        if (hasLines()) {
            RuleUtil::write(dm_.VaredizovADO,
                            QStringLiteral("UPDATE {Purchase_Detial_Return} SET {Suplier_ID} = 0 WHERE {Purchase_Main_Return_ID} = ?"),
                            {id});
            lines().refresh();
        }
        return true;
    });
}

bool PurchaseReturn::storeHeaderValues(std::initializer_list<std::pair<const char*, QVariant>> values)
{
    // When the return is not editable, storeValues is not called and the answer is false.
    return editable() && storeValues(header(), values);
}

bool PurchaseReturn::setPaymentKind(int cash)
{
    return storeHeaderValues({{"cash", cash}});
}

bool PurchaseReturn::setRoundOff(double roundOff)
{
    return storeHeaderValues({{"Roundoff", roundOff}});
}

bool PurchaseReturn::storeReference(const QString& field, const QString& text)
{
    // The caller passes the field name as text, so only these two columns are let through; the
    // comparison is case-sensitive.
    if (field != u"SupRef" && field != u"SupInvRef")
        return false;
    return storeHeaderText(field, text);
}

// ------------------------------------------------------------ lines

// A line for the item as a double click on the item list makes it.
bool PurchaseReturn::insertItemLine(qint64 itemKey)
{
    // The seven columns are read by position below. Item number, name, barcode and cost are copied
    // into the line, which keeps them if the item changes later.
    const auto item = RuleUtil::firstRow(
        dm_.VaredizovADO,
        QStringLiteral("SELECT {Sub_Catagory_id}, {Arabic_Name}, {Barcode}, {Unit_Prince}, {Main_Catagory_id}, "
                       "{Main_Catagory_name}, {VAT} FROM {Stock} WHERE {Lineno} = ?"),
        {itemKey}, 7);
    if (!item)
        return false;
    Dataset& l = lines();
    l.insert();
    set(l, "Sub_Catagory_id", item->at(0));
    set(l, "Sub_Catagory_Name", item->at(1));
    set(l, "barcode", item->at(2));
    set(l, "Qty", 0.0);
    set(l, "Unit_Prince", item->at(3));
    set(l, "Main_Catagory_id", item->at(4));
    set(l, "Main_Catagory_Name", item->at(5));
    set(l, "StoreId", currentValue(dm_.Company, QStringLiteral("defualtsotre")));
    set(l, "VAT", RuleUtil::lineVatRate(dm_, item->at(6)));
    // A line that could not be stored is cancelled, so no half-made row stays pending. On success
    // the new line stays current, and addSerial depends on that to read its Lineno.
    if (!l.post()) {
        l.cancel();
        return false;
    }
    return true;
}

PurchaseReturn::Result PurchaseReturn::addItem(qint64 itemKey)
{
    if (!editable())
        return Result::Stopped;
    storeHeader();
    // No line of the same item is looked for, so adding an item twice inserts two lines;
    // addSerial, in contrast, reuses the item's line.
    return written([&] { return insertItemLine(itemKey) ? Result::Done : Result::Stopped; });
}

PurchaseReturn::Result PurchaseReturn::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (!editable() || number.isEmpty())
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    const qint64 id = current();
    // The number may stand on a return once, whichever line holds it, so the search covers the
    // return and not just the current line. The parameters follow the placeholders: the return
    // first, then the text compared by textEquals.
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {StockSubPReturn} WHERE {PRMainId} = ? AND %1")
                                  .arg(RuleUtil::textEquals(c, QStringLiteral("productid"))),
                           {id, number}, 1)) {
        prompter_.info(QStringLiteral("Item Allrady Enterd"));
        return Result::Refused;
    }
    // The number is read back from stock and stored as it is written there, not as it was typed.
    // With several matches the lowest Lineno wins.
    const auto inStock = RuleUtil::firstRow(c, QStringLiteral("SELECT {barcode}, {ProductId} FROM {StockSub} WHERE %1 "
                                                              "ORDER BY {Lineno}")
                                                   .arg(RuleUtil::textEquals(c, QStringLiteral("ProductId"))),
                                            {number}, 2);
    if (!inStock)
        return Result::Stopped;
    const QString barcode = inStock->at(0).toString();
    // When the item has several lines, the serial goes on the one with the lowest Lineno.
    const auto line = RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Purchase_Detial_Return} "
                                                           "WHERE {Purchase_Main_Return_ID} = ? AND %1 ORDER BY {Lineno}")
                                                .arg(RuleUtil::textEquals(c, QStringLiteral("barcode"))),
                                         {id, barcode}, 1);
    // Filled only when there is no line yet; the insert branch below runs in just that case, so it
    // can use the value without a further check.
    std::optional<QVariantList> item;
    if (!line) {
        // The number's own item, never one whose code merely contains it.
        item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
        if (!item)
            return Result::Stopped;
    }
    storeHeader();
    return written([&] {
        Dataset& l = lines();
        if (line) {
            // Locating makes the line current, and the insert below reads the barcode and Lineno
            // from the current line.
            if (!l.locate(QStringLiteral("Lineno"), line->at(0)))
                return Result::Stopped;
        } else if (!insertItemLine(item->at(0).toLongLong())) {
            return Result::Stopped;
        }
        // PRMainId serves the duplicate check above, and PRDetailID is what the posting joins on
        // to find the serial's line.
        RuleUtil::write(c, QStringLiteral("INSERT INTO {StockSubPReturn} ({productid}, {sub_catagory_id}, {barcode}, {PRMainId}, "
                                          "{PRDetailID}) VALUES (?, ?, ?, ?, ?)"),
                        {inStock->at(1), barcode, l.field(QStringLiteral("barcode")).value(), id,
                         l.field(QStringLiteral("Lineno")).value()});
        // Must follow the insert so that the new number is counted: a line with two serials goes
        // to quantity 3.
        lineQtyFromSerials();
        return Result::Done;
    });
}

bool PurchaseReturn::deleteSerial()
{
    // A current line is required as well as a serial, because the line's quantity is set again
    // after the removal.
    if (!editable() || !serials().isActive() || serials().isEmpty() || !hasLines())
        return false;
    return written([&] {
        serials().remove();
        lineQtyFromSerials();
        return true;
    });
}

// The header's totals from the lines as they now stand.
void PurchaseReturn::sumTotals()
{
    // SUM over no rows is null, so COALESCE makes both totals 0 once the last line is gone. With
    // lines of 100 and 50 left, taxed 5 and 2.5, the header gets 150 and 7.5.
    const auto sums = RuleUtil::firstRow(dm_.VaredizovADO,
                                         QStringLiteral("SELECT COALESCE(SUM({T_Prince}), 0), COALESCE(SUM({TAX}), 0) "
                                                        "FROM {Purchase_Detial_Return} WHERE {Purchase_Main_Return_ID} = ?"),
                                         {current()}, 2);
    Dataset& h = header();
    h.edit();
    set(h, "Total_Amount", sums ? RuleUtil::num(sums->at(0)) : 0.0);
    set(h, "Tax", sums ? RuleUtil::num(sums->at(1)) : 0.0);
    h.post();
}

bool PurchaseReturn::deleteLine()
{
    if (!editable() || !hasLines())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Delete ")))
        return false;
    // Stored after the question, so answering no leaves the pending header edits as they were, and
    // before sumTotals opens the header for editing again.
    storeHeader();
    return written([&] {
        removeLine();
        // Saving next posts the header's totals: they must be the remaining
        // lines' own.
        sumTotals();
        return true;
    });
}

void PurchaseReturn::completeLine()
{
    if (!editable() || !hasLines())
        return;
    // Only the item's number and name are filled in here; a blank or unknown code leaves the line
    // as typed, still pending if it was being edited.
    Dataset& l = lines();
    const QString code = l.field(QStringLiteral("barcode")).asString();
    if (code.trimmed().isEmpty())
        return;
    const auto item = RuleUtil::itemByBarcode(dm_.VaredizovADO, code,
                                              {QStringLiteral("Sub_Catagory_id"), QStringLiteral("Arabic_Name")});
    if (!item)
        return;
    if (!editing(l))
        l.edit();
    set(l, "Sub_Catagory_id", item->at(0));
    set(l, "Sub_Catagory_Name", item->at(1));
    storeLine();
}

bool PurchaseReturn::setLineStore(qint64 line, qint64 store)
{
    if (!editable() || !hasLines())
        return false;
    Dataset& l = lines();
    // Locating moves to another row, so a line being edited is stored first. A number that is not
    // among this return's lines gives false.
    storeLine();
    if (!l.locate(QStringLiteral("Lineno"), line))
        return false;
    if (!editing(l))
        l.edit();
    set(l, "StoreId", store);
    if (l.post())
        return true;
    l.cancel();
    return false;
}

// ------------------------------------------------------------ document actions

PurchasePostResult PurchaseReturn::save()
{
    // A current number of 0 means there is no return to act on. The rights check, the question and
    // the messages are left to savePurchaseReturn.
    if (current() == 0)
        return PurchasePostResult::Stopped;
    return savePurchaseReturn(dm_, current(), prompter_);
}

PurchasePostResult PurchaseReturn::reopen()
{
    if (current() == 0)
        return PurchasePostResult::Stopped;
    return reopenPurchaseReturn(dm_, current(), prompter_);
}
