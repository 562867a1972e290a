/*
 * Carries out the entry actions on the current sales return: filling it from an invoice, adding
 * and removing lines and serial numbers, changing its customer and header. An action on an
 * existing return first checks that it is still open; the larger ones then read and ask what they
 * need and make their changes inside written. Lines go in through the dataset, so that their
 * amounts are computed as they are stored, while serial numbers are inserted by SQL. Saving and
 * reopening go to the posting functions with the return's number.
 */
#include "salesreturn.h"

#include "connection.h"
#include "datamodule.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <QDate>

namespace {

using RuleUtil::currentValue;

const QString PostedNoEntry = QStringLiteral("Save Transection cannot be edit");

// A number typed into a number box: a whole number, or nothing.
std::optional<qint64> wholeNumber(const QString& typed)
{
    // The trimmed text must be a whole number from end to end: " 125 " gives 125, while "12a",
    // "12.5" and an empty box give nothing. The flag is needed because a failed conversion returns
    // 0, which would read as a number.
    bool ok = false;
    const qint64 n = typed.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

const QString SalesReturn::CashCustomer = QStringLiteral("Cash Sales Return");

DocumentShape SalesReturn::shapeOf(DataModule& dm)
{
    // Rows hang together by two links: lineLink on a line holds the return's key, and serialLink
    // on a serial holds the line's lineKey. The posting functions use the same shape to stand on a
    // return, so a change here reaches them too.
    return {.header = dm.S_Return_Main,
            .lines = dm.S_Return_Details,
            .serials = &dm.StockSubSReturn,
            .key = QStringLiteral("Sales_Main_Return_ID"),
            .lineKey = QStringLiteral("Sales_Return_id"),
            .lineLink = QStringLiteral("Sales_Main_Return_Id"),
            .serialLink = QStringLiteral("SRDetailID"),
            .postedFlag = QStringLiteral("Save1"),
            .noun = QStringLiteral("Sales Return")};
}

SalesReturn::SalesReturn(DataModule& dm, Prompter& prompter) : Document(prompter, shapeOf(dm)), dm_(dm) {}

// ------------------------------------------------------------ the return

qint64 SalesReturn::newReturn()
{
    // The callback fills the new header row. Customer 0, cash 0, the counter cash account and the
    // fixed customer name together make a cash return; switchToCash sets the same four, so the two
    // must stay in step.
    return newDocument([&](Dataset& h) {
        set(h, "Date", QDateTime(QDate::currentDate(), QTime(0, 0)));
        set(h, "Costumer_Id", 0);
        set(h, "userid", Session::userId());
        set(h, "username", Session::userName());
        set(h, "AccNo", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Costumer_Name", CashCustomer);
        set(h, "cash", 0);
        // No deduction is offered on a return; the credit note prints it.
        set(h, "deduction", 0);
    });
}

SalesReturn::Result SalesReturn::copyInvoice(const QString& typed)
{
    if (current() == 0)
        return Result::Stopped;
    if (posted()) {
        prompter_.info(QStringLiteral("You cannot insert items in save Mode"));
        return Result::Refused;
    }
    const auto invoice = wholeNumber(typed);
    if (!invoice)
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    // The invoice is read before the question, so an unknown number ends the action without
    // asking. The eight columns stand in the order of the eight header fields setFromRow fills
    // below; a column moved here must be moved there too.
    const auto inv = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Costumer_Id}, {Costumer_Name}, {TrnNumber}, {Address}, {Phone}, {AccNo}, {Cash}, {roundoff} "
                          "FROM {Sales_Main} WHERE {Sales_Main_Id} = ?"),
        {*invoice}, 8);
    if (!inv)
        return Result::Stopped;
    if (!prompter_.confirm(QStringLiteral("Are you sure to retive all item for return")))
        return Result::Stopped;

    return written([&] {
        const qint64 id = current();
        Dataset& h = header();
        h.edit();
        setFromRow(h, *inv, {"Costumer_Id", "Costumer_Name", "trn", "address", "phone", "AccNo", "cash", "Roundoff"});
        set(h, "SalesInvNo", *invoice);
        h.post();

        // Service lines booked to a ledger account carry the account's
        // number where an item line has its barcode: they are no goods to
        // take back into stock.
        const auto sold = RuleUtil::allRows(
            c, QStringLiteral("SELECT {Sales_id}, {Sub_Catagory_id}, {Sub_Catagory_Name}, {Qty}, {Unit_Prince}, {T_Prince}, "
                              "{barcode}, {sotreid}, {storename}, {p_price}, {VAT} FROM {Sales_Detial} "
                              "WHERE {Sales_Main_Id} = ? AND COALESCE({AccountType}, 0) <> 1 ORDER BY {Sales_id}"),
            {*invoice}, 11);
        Dataset& l = lines();
        for (const QVariantList& s : sold) {
            l.insert();
            set(l, "Sub_Catagory_id", s[1]);
            set(l, "Sub_Catagory_Name", s[2]);
            set(l, "Qty", s[3]);
            set(l, "Unit_Prince", s[4]);
            set(l, "T_Prince", s[5]);
            set(l, "barcode", s[6]);
            set(l, "StoreId", s[7]);
            set(l, "StoreName", s[8]);
            set(l, "Pprice", s[9]);
            set(l, "VAT", s[10]);
            set(l, "Costumer_Name", inv->at(1));
            // A line the dataset will not store is dropped together with its serial numbers, and
            // the copy goes on with the next one; the return can therefore hold fewer lines than
            // the invoice.
            if (!l.post()) {
                l.cancel();
                continue;
            }
            // The stored line's key is what its serials are linked by, so it is read after the
            // post and before the next insert moves the cursor.
            const QVariant line = l.field(QStringLiteral("Sales_Return_id")).value();
            // The taxed book's numbers of this line (the tax-free book
            // numbers its lines apart).
            const auto numbers = RuleUtil::allRows(
                c, QStringLiteral("SELECT {barcode}, {productid} FROM {StockSubSales} WHERE {SalesDetailId} = ? AND "
                                  "{SalesMainId} = ? AND COALESCE({TaxFree}, 0) <> 1 ORDER BY {Lineno}"),
                {s[0], *invoice}, 2);
            // The serials were looked up by the line's number on the invoice, s[0], and are
            // written under its number on the return.
            for (const QVariantList& n : numbers)
                RuleUtil::write(c, QStringLiteral("INSERT INTO {StockSubSReturn} ({sub_catagory_id}, {barcode}, {productid}, "
                                                  "{SRMainId}, {SRDetailID}) VALUES (?, ?, ?, ?, ?)"),
                                {c.dialect().toDatabase(FieldType::Text, s[1]), n[0], n[1], id, line});
        }
        // The serial rows were written by SQL, past the dataset, so an open one has to be read
        // again to show them.
        if (serials().isActive())
            serials().refresh();
        return Result::Done;
    });
}

// ------------------------------------------------------------ lines

// A line for the item as a double click on the item list makes it.
bool SalesReturn::insertItemLine(qint64 itemKey)
{
    // The key is the item's Lineno in the stock file, not its barcode. Callers store the header
    // first, because the new line copies customer and date from it. The line stays current
    // afterwards, which addSerial relies on.
    const auto item = RuleUtil::firstRow(
        dm_.VaredizovADO,
        QStringLiteral("SELECT {Sub_Catagory_id}, {Arabic_Name}, {Sales_Price}, {Unit_Prince}, {Barcode}, {VAT} FROM {Stock} "
                       "WHERE {Lineno} = ?"),
        {itemKey}, 6);
    if (!item)
        return false;
    Dataset& h = header();
    Dataset& l = lines();
    l.insert();
    set(l, "Sub_Catagory_id", item->at(0));
    set(l, "Sub_Catagory_Name", item->at(1));
    set(l, "Qty", 0.0);
    set(l, "Unit_Prince", item->at(2));
    set(l, "Pprice", item->at(3));
    set(l, "Costumer_Id", h.field(QStringLiteral("Costumer_Id")).value());
    set(l, "Costumer_Name", h.field(QStringLiteral("Costumer_Name")).value());
    set(l, "date", h.field(QStringLiteral("Date")).value());
    set(l, "StoreId", currentValue(dm_.CompanyLoc, QStringLiteral("defualtsotre")));
    set(l, "barcode", item->at(4));
    set(l, "VAT", RuleUtil::lineVatRate(dm_, item->at(5)));
    if (!l.post()) {
        l.cancel();
        return false;
    }
    return true;
}

SalesReturn::Result SalesReturn::addItem(qint64 itemKey)
{
    if (current() == 0)
        return Result::Stopped;
    if (posted()) {
        prompter_.info(PostedNoEntry);
        return Result::Refused;
    }
    storeHeader();
    return written([&] { return insertItemLine(itemKey) ? Result::Done : Result::Stopped; });
}

SalesReturn::Result SalesReturn::addSerial(const QString& typed)
{
    const QString number = typed.trimmed();
    if (!editable() || number.isEmpty())
        return Result::Stopped;
    Connection& c = dm_.VaredizovADO;
    const qint64 id = current();
    if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {StockSubSReturn} WHERE {SRMainId} = ? AND %1")
                                  .arg(RuleUtil::textEquals(c, QStringLiteral("productid"))),
                           {id, number}, 1)) {
        prompter_.info(QStringLiteral("Item Allrady Enterd"));
        return Result::Refused;
    }
    // The number need only have been sold at some time, on whatever invoice; where it was sold
    // more than once, the row with the lowest Lineno supplies the barcode. The spelling in that
    // row, not the typed one, goes into the return.
    const auto sold = RuleUtil::firstRow(c, QStringLiteral("SELECT {barcode}, {productid} FROM {StockSubSales} WHERE %1 "
                                                           "ORDER BY {Lineno}")
                                                .arg(RuleUtil::textEquals(c, QStringLiteral("productid"))),
                                         {number}, 2);
    if (!sold) {
        prompter_.info(QStringLiteral("Item not sales before"));
        return Result::Refused;
    }
    const QString barcode = sold->at(0).toString();
    // Looks for a line of the same barcode already on the return, the earliest when there are
    // several, so that three numbers of one item share one line instead of making three.
    const auto line = RuleUtil::firstRow(c, QStringLiteral("SELECT {Sales_Return_id} FROM {Sales_Detial_Return} "
                                                           "WHERE {Sales_Main_Return_Id} = ? AND %1 ORDER BY {Sales_Return_id}")
                                                .arg(RuleUtil::textEquals(c, QStringLiteral("barcode"))),
                                         {id, barcode}, 1);
    std::optional<QVariantList> item;
    if (!line) {
        item = RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Lineno")});
        // The number's item is no longer in the item file: there is no line
        // to put it on.
        if (!item) {
            prompter_.info(QStringLiteral("Item not found"));
            return Result::Refused;
        }
    }
    storeHeader();
    return written([&] {
        Dataset& l = lines();
        // Either branch must leave the right line current, because the insert below takes barcode,
        // item and line key from the cursor.
        if (line) {
            if (!l.locate(QStringLiteral("Sales_Return_id"), line->at(0)))
                return Result::Stopped;
        } else if (!insertItemLine(item->at(0).toLongLong())) {
            return Result::Stopped;
        }
        RuleUtil::write(c, QStringLiteral("INSERT INTO {StockSubSReturn} ({barcode}, {sub_catagory_id}, {productid}, {SRMainId}, "
                                          "{SRDetailID}) VALUES (?, ?, ?, ?, ?)"),
                        {l.field(QStringLiteral("barcode")).value(),
                         c.dialect().toDatabase(FieldType::Text, l.field(QStringLiteral("Sub_Catagory_id")).value()),
                         sold->at(1), id, l.field(QStringLiteral("Sales_Return_id")).value()});
        // A line just made by insertItemLine starts at quantity 0 and becomes 1 with its first
        // serial; a line with two serials becomes 3 with the next.
        lineQtyFromSerials();
        return Result::Done;
    });
}

bool SalesReturn::deleteSerial()
{
    if (!editable() || !serials().isActive() || serials().isEmpty() || !hasLines())
        return false;
    return written([&] {
        serials().remove();
        lineQtyFromSerials();
        return true;
    });
}

// Needed where no line is left: totals are summed when a line is stored, and with none to store
// the old amounts would stay on the header.
void SalesReturn::zeroTotals()
{
    Dataset& h = header();
    h.edit();
    for (const char* f : {"Total_Amount", "Total_Cost", "taxt"})
        set(h, f, 0.0);
    h.post();
}

bool SalesReturn::deleteLine()
{
    if (!editable() || !hasLines())
        return false;
    storeHeader();
    return written([&] {
        removeLine();
        // The header's totals are summed again when a line is stored.
        Dataset& l = lines();
        // With lines of 40 and 60, deleting the 60 leaves the 40 to be stored again, which brings
        // the total to 40. No value in that row is changed; the edit and post only make the rules
        // run. Deleting the 40 as well leaves nothing to store, so the totals are set to zero
        // directly.
        if (l.isEmpty()) {
            zeroTotals();
        } else {
            l.edit();
            if (!l.post())
                l.cancel();
        }
        return true;
    });
}

bool SalesReturn::deleteAll()
{
    if (!editable())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to Delete all ")))
        return false;
    const qint64 id = current();
    return written([&] {
        // The header is stored first: a posting on another workstation
        // waits for this transaction, or has already made it refuse.
        zeroTotals();
        removeAllLines();
        standOn(id);
        return true;
    });
}

// ------------------------------------------------------------ customer, header

bool SalesReturn::chooseCustomer(qint64 partyId)
{
    if (!editable())
        return false;
    Connection& c = dm_.VaredizovADO;
    const auto party = RuleUtil::firstRow(
        c, QStringLiteral("SELECT {Id}, {AccountName}, {Trnnumber}, {Address}, {Phone}, {AccNo}, {PaymentType}, {salesmanid}, "
                          "{salesmanname} FROM {AccountsList} WHERE {Id} = ?"),
        {partyId}, 9);
    if (!party)
        return false;
    const qint64 id = current();
    return written([&] {
        Dataset& h = header();
        if (!editing(h))
            h.edit();
        // Only the first six of the nine columns go by position; payment type and salesman are set
        // below by index 6 to 8. A party without a payment type gets 0, a cash return.
        setFromRow(h, *party, {"Costumer_Id", "Costumer_Name", "trn", "address", "phone", "AccNo"});
        set(h, "cash", party->at(6).isNull() ? QVariant(0) : party->at(6));
        set(h, "SalesManId", party->at(7));
        set(h, "SalesManName", party->at(8));
        h.post();
        // The lines carry the customer too.
        if (hasLines()) {
            RuleUtil::write(c, QStringLiteral("UPDATE {Sales_Detial_Return} SET {Costumer_Id} = ?, {Costumer_Name} = ? "
                                              "WHERE {Sales_Main_Return_Id} = ?"),
                            {party->at(0), party->at(1), id});
            lines().refresh();
        }
        return true;
    });
}

bool SalesReturn::switchToCash()
{
    if (!editable())
        return false;
    if (!prompter_.confirm(QStringLiteral("Are you sure to convert to Cash Invoice")))
        return false;
    const qint64 id = current();
    return written([&] {
        // The salesman and the round-off stay as they are; only the customer, the account and the
        // payment kind go back to those of a new cash return.
        Dataset& h = header();
        if (!editing(h))
            h.edit();
        set(h, "Costumer_Id", 0);
        set(h, "trn", QString());
        set(h, "address", QString());
        set(h, "phone", QString());
        set(h, "AccNo", currentValue(dm_.AccountsSetup, QStringLiteral("CounterCash")));
        set(h, "Costumer_Name", CashCustomer);
        set(h, "cash", 0);
        h.post();
        if (hasLines()) {
            RuleUtil::write(dm_.VaredizovADO, QStringLiteral("UPDATE {Sales_Detial_Return} SET {Costumer_Id} = 0, "
                                                             "{Costumer_Name} = ? WHERE {Sales_Main_Return_Id} = ?"),
                            {CashCustomer, id});
            lines().refresh();
        }
        return true;
    });
}

bool SalesReturn::setSalesman(qint64 salesmanId, const QString& name)
{
    return editable() && storeValues(header(), {{"SalesManId", salesmanId}, {"SalesManName", name}});
}

bool SalesReturn::setPaymentKind(int cash)
{
    return editable() && storeValues(header(), {{"cash", cash}});
}

bool SalesReturn::setRoundOff(double roundOff)
{
    return editable() && storeValues(header(), {{"Roundoff", roundOff}});
}

bool SalesReturn::setDate(const QDate& date)
{
    // An unchanged date counts as nothing to do and gives false, so a date box that reports its
    // own value again causes no write.
    if (!editable() || !date.isValid() || header().field(QStringLiteral("Date")).asDate() == date)
        return false;
    return storeValues(header(), {{"Date", QDateTime(date, QTime(0, 0))}});
}

// ------------------------------------------------------------ document actions

ReturnPostResult SalesReturn::save()
{
    if (current() == 0)
        return ReturnPostResult::Stopped;
    return saveSalesReturn(dm_, current(), prompter_);
}

ReturnPostResult SalesReturn::reopen()
{
    if (current() == 0)
        return ReturnPostResult::Stopped;
    return reopenSalesReturn(dm_, current(), prompter_);
}
