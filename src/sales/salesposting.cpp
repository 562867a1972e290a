#include "salesposting.h"

#include "salesjournal.h"

#include "commitcheck.h"
#include "connection.h"
#include "datamodule.h"
#include "dataset.h"
#include "dberror.h"
#include "dialect.h"
#include "fieldtype.h"
#include "ledger.h"
#include "prompter.h"
#include "quantities.h"
#include "ruleutil.h"
#include "sales_rules.h"
#include "session.h"
#include "rights.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <map>
#include <optional>
#include <utility>

namespace {

using namespace SalesBooks;
using RuleUtil::num;
using namespace Qt::StringLiterals;

const QString AlreadyPosted = QStringLiteral("Allrady saved");
const QString NotInStock = QStringLiteral("Item Not Entered in Stock");
const QString NoMoreInStock = QStringLiteral("No more quntity available in stock ");

// The writes of one posting, on a connection whose transaction is open.
class Writer {
public:
    Writer(Connection& c, const Book& b, qint64 invoice, const std::optional<CounterSale>& counter)
        : c_(c), s_(c, b), b_(b), invoice_(invoice), counter_(counter)
    {
    }

    void run()
    {
        readSettings();
        readHeader();
        moveLines();
        takeSerials();
        stampHeader();
        if (counter_)
            intoDrawer();
        addToCustomer();
        // Cash and card sales wait for the POS closing, which books them;
        // credit sales are journalised now.
        if (counter_ && counter_->deferUntilClosing && cash_ != CreditInvoice)
            return;
        SalesJournal::write(c_, b_, invoice_);
        if (counter_)
            s_.write(QStringLiteral("UPDATE {H} SET {POSClosed} = 1 WHERE {Sales_Main_Id} = ?"), {invoice_});
    }

private:
    Connection& c_;
    Sql s_;
    Book b_;
    qint64 invoice_;
    std::optional<CounterSale> counter_;

    // Settings.
    bool stores_ = false;
    bool priceUpdate_ = false;

    // Header.
    qint64 customerId_ = 0;
    QVariant accNo_;
    int cash_ = 0;
    double net_ = 0, paid_ = 0;
    QVariant date_;
    QVariant shipment_;

    double profit_ = 0;

    void readSettings()
    {
        if (const auto company = s_.row(QStringLiteral("SELECT {stores}, {SalesPriceUpdate} FROM {Company} ORDER BY {lineno}"),
                                     {}, 2)) {
            stores_ = toFieldValue(FieldType::Bool, company->at(0)).toBool();
            priceUpdate_ = toFieldValue(FieldType::Bool, company->at(1)).toBool();
        }
    }

    void readHeader()
    {
        const auto h = s_.row(QStringLiteral("SELECT {Costumer_Id}, {AccNo}, {Net_Amount}, {Paid}, {Date}, {ShipmentAdddress}, "
                                          "{Cash} FROM {H} WHERE {Sales_Main_Id} = ?"),
                           {invoice_}, 7);
        if (!h)
            throw DbError(QStringLiteral("Sales invoice %1 does not exist.").arg(invoice_));
        customerId_ = h->at(0).toLongLong();
        accNo_ = h->at(1);
        net_ = num(h->at(2));
        paid_ = num(h->at(3));
        date_ = toFieldValue(FieldType::DateTime, h->at(4));
        shipment_ = h->at(5);
        cash_ = h->at(6).toInt();
    }

    // Stock and store stock, summed per item and per store row and written
    // in key order, so that postings running at once lock rows in the same
    // order; account lines book their amount.
    void moveLines()
    {
        struct ItemMove {
            double qty = 0;
            double price = 0;  // of the invoice's last line of the item
        };
        struct StoreMove {
            double qty = 0;
            QVariant code, name, storeName;
            QVariant line;  // its first line
        };
        std::map<qint64, ItemMove> items;
        std::map<std::pair<qint64, QString>, StoreMove> stores;

        // Each item line with its item's key (the first item of its barcode,
        // as the item look-ups find it), read with the lines.
        const auto lines =
            s_.rows(QStringLiteral("SELECT l.{Sales_id}, l.{barcode}, l.{Sub_Catagory_id}, l.{Sub_Catagory_Name}, "
                                   "l.{Qty}, l.{freeqty}, l.{Unit_Prince}, l.{T_Prince}, l.{profit}, l.{AccountType}, "
                                   "l.{sotreid}, l.{storename}, CASE WHEN COALESCE(l.{AccountType}, 0) <> 1 THEN "
                                   "(SELECT MIN(x.{Lineno} + 0) FROM {Stock} x WHERE %1) END "
                                   "FROM {L} l WHERE l.{Sales_Main_Id} = ? ORDER BY l.{Sales_id}")
                        .arg(c_.dialect().compareTextCaseInsensitive(QStringLiteral("x.{Barcode}"), QStringLiteral("="),
                                                                     QStringLiteral("l.{barcode}"))),
                    {invoice_}, 13);

        for (const QVariantList& l : lines) {
            const QString barcode = l[1].toString();
            profit_ += num(l[8]);
            // Account lines move no stock; the journal books them.
            if (l[9].toInt() == 1)
                continue;
            const double qty = num(l[4]);
            if (!l[12].isNull()) {
                ItemMove& m = items[l[12].toLongLong()];
                m.qty += qty + num(l[5]);
                m.price = num(l[6]);
            }
            if (stores_) {
                // Stock taken from no store would leave every store's count
                // above what is there; the invoice screen asks first, but a
                // sale at the counter takes the workstation's default store,
                // which may not be set.
                if (l[10].toLongLong() == 0)
                    throw PostingRefused(QStringLiteral("Please Select Store "));
                // Free quantity leaves the item but not the store.
                StoreMove& s = stores[{l[10].toLongLong(), barcode.toUpper().trimmed()}];
                if (s.code.isNull() && s.name.isNull()) {
                    s.code = l[2];
                    s.name = l[3];
                    s.storeName = l[11];
                    s.line = l[0];
                }
                s.qty += qty;
            }
        }

        // The stock is checked by the write itself: the screen's check ran
        // before this transaction, and another workstation may have sold the
        // same units since.
        const auto right = s_.row(QStringLiteral("SELECT {Salesnostock} FROM {Users} WHERE {User_Id} = ?"),
                                  {Session::userId()}, 1);
        const bool beyondStock = right && toFieldValue(FieldType::Bool, right->at(0)).toBool();
        // Every item in one write, its own quantity (and price) each.
        QuantityTakes take{QStringLiteral("Stock"), QStringLiteral("Lineno"), b_.stockQty, beyondStock,
                           QStringLiteral("{Lastsalesdate} = ?"), {s_.db(FieldType::DateTime, date_)},
                           priceUpdate_ ? QStringLiteral("Sales_Price") : QString(), {}};
        for (const auto& [key, m] : items)
            take.rows.push_back({key, m.qty, m.price});
        if (!takeQuantities(c_, take))
            throw PostingRefused(Rights::refusal(NoMoreInStock, "Salesnostock"));

        // The lines' rows in their stores, in one statement. Read only now:
        // a stock rebuild makes the store rows anew, and once the items above
        // are written none can run until this posting ends.
        QHash<qint64, QVariant> storeRows;  // by line
        if (!stores.empty()) {
            for (const QVariantList& r :
                 s_.rows(QStringLiteral("SELECT l.{Sales_id}, (SELECT MIN(x.{Lineno} + 0) FROM {Branch_stock} x "
                                        "WHERE x.{branchid} = COALESCE(l.{sotreid}, 0) AND %1) FROM {L} l "
                                        "WHERE l.{Sales_Main_Id} = ? AND COALESCE(l.{AccountType}, 0) <> 1")
                             .arg(c_.dialect().compareTextCaseInsensitive(QStringLiteral("x.{Barcode}"), QStringLiteral("="),
                                                                          QStringLiteral("TRIM(l.{barcode})"))),
                         {invoice_}, 2))
                storeRows.insert(r[0].toLongLong(), r[1]);
        }
        // The store rows found in one write (two lines' keys may find the
        // same row: their quantities are summed), the others made in one.
        const QVariant today = s_.db(FieldType::DateTime, QDateTime(QDate::currentDate(), QTime(0, 0)));
        std::map<qint64, double> found;
        QStringList made;
        QVariantList madeParams;
        for (const auto& [key, s] : stores) {
            const QVariant row = storeRows.value(s.line.toLongLong());
            if (!row.isNull()) {
                found[row.toLongLong()] += s.qty;
                continue;
            }
            // Stored as the store list stores its rows: name in upper case.
            made << QStringLiteral("(?, ?, ?, ?, ?, ?, ?)");
            madeParams << s_.db(FieldType::Integer, s.code) << key.second
                       << s_.db(FieldType::Text, s.name.isNull() ? QVariant() : QVariant(s.name.toString().toUpper().trimmed()))
                       << s_.db(FieldType::Integer, key.first) << s_.db(FieldType::Text, s.storeName) << -s.qty << today;
        }
        QuantityTakes fromStores{QStringLiteral("Branch_stock"), QStringLiteral("Lineno"), b_.stockQty, true,
                                 QStringLiteral("{Lastsalesdate} = ?"), {today}, QString(), {}};
        for (const auto& [row, qty] : found)
            fromStores.rows.push_back({row, qty, {}});
        takeQuantities(c_, fromStores);
        if (!made.isEmpty())
            s_.write(QStringLiteral("INSERT INTO {Branch_stock} ({Sub_Catagory_id}, {Barcode}, {Arabic_Name}, {branchid}, "
                                    "{storename}, {Q}, {Lastsalesdate}) VALUES %1")
                         .arg(made.join(QStringLiteral(", "))),
                     madeParams);
    }

    // Serial numbers sold leave stock: the book's own rows of the invoice's
    // lines. A number that is no longer
    // in stock has been sold already: the posting is refused.
    void takeSerials()
    {
        const auto serials = s_.rows(QStringLiteral("SELECT {barcode}, {productid} FROM {StockSubSales} WHERE {SalesMainId} = ? "
                                                    "AND %1 AND {SalesDetailId} IN "
                                                    "(SELECT {Sales_id} FROM {L} WHERE {Sales_Main_Id} = ?) ORDER BY {Lineno}")
                                         .arg(SalesBooks::ownSerials(b_)),
                                     {invoice_, invoice_}, 2);
        for (const QVariantList& serial : serials) {
            const QString barcode = serial[0].toString();
            const QString number = serial[1].toString();
            const auto inStock = s_.row(QStringLiteral("SELECT {Lineno} FROM {StockSub} WHERE %1 AND %2 ORDER BY {Lineno}")
                                         .arg(s_.textEquals(QStringLiteral("barcode")), s_.textEquals(QStringLiteral("ProductId"))),
                                     {barcode, number}, 1);
            // Another workstation may take it between the look-up and the delete.
            if (!inStock || s_.write(QStringLiteral("DELETE FROM {StockSub} WHERE {Lineno} = ?"), {inStock->at(0)}) == 0)
                throw PostingRefused(NotInStock + QLatin1Char(' ') + number);
            if (const auto inStore = s_.row(QStringLiteral("SELECT {Lineno} FROM {BranchStockSub} WHERE %1 AND %2 "
                                                        "ORDER BY {Lineno}")
                                             .arg(s_.textEquals(QStringLiteral("barcode")),
                                                  s_.textEquals(QStringLiteral("productid"))),
                                         {barcode, number}, 1))
                s_.write(QStringLiteral("DELETE FROM {BranchStockSub} WHERE {Lineno} = ?"), {inStore->at(0)});
        }
    }

    void stampHeader()
    {
        QString sets = QStringLiteral("{%1} = ?").arg(b_.userField);
        QVariantList params{Session::userName()};
        // An invoice's profit becomes its lines' (VAT included); a sale at the
        // counter keeps the one its lines' rule summed, without VAT.
        if (counter_) {
            sets += QStringLiteral(", {userid} = ?");
            params << Session::userId();
        }
        else {
            sets += QStringLiteral(", {profit} = ?");
            params << profit_;
        }
        if (customerId_ != 0) {
            if (const auto customer = s_.row(QStringLiteral("SELECT {CurrencyID}, {CurrencyName}, {netbalance} FROM {AccountsList} "
                                                         "WHERE {Id} = ?"),
                                          {customerId_}, 3)) {
                sets += QStringLiteral(", {CurrencyID} = ?, {CurrencyName} = ?, {pbalance} = ?");
                params << s_.db(FieldType::Integer, customer->at(0)) << s_.db(FieldType::Text, customer->at(1))
                       << s_.db(FieldType::Float, customer->at(2));
                if (const auto rate = s_.row(QStringLiteral("SELECT {CurrencyRate} FROM {CurrencyList} WHERE {Id} = ?"),
                                          {s_.db(FieldType::Integer, customer->at(0))}, 1)) {
                    sets += QStringLiteral(", {CurrencyRate} = ?");
                    params << s_.db(FieldType::Float, rate->at(0));
                }
            }
        }
        s_.write(QStringLiteral("UPDATE {H} SET %1 WHERE {Sales_Main_Id} = ?").arg(sets), params << invoice_);
    }

    // Every sale at the counter is one drawer row, whatever its payment
    // kind. It carries the sale's number in `sales_main_id` too, so that
    // reopening the sale removes it and a second save leaves one row.
    void intoDrawer()
    {
        s_.write(QStringLiteral("INSERT INTO {Cash_Transection} ({Date}, {Description}, {Refno}, {DR}, {User_Id}, "
                                "{costumer_id}, {computer_id}, {sales_main_id}) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                 {s_.db(FieldType::Date, date_), QStringLiteral("POS Cash Sales Invoice  "), QString::number(invoice_), net_,
                  Session::userId(), customerId_, counter_->station, invoice_});
    }

    // The party's running totals grow by the invoice; the counter cash
    // account of a cash customer belongs to no party, so nothing is written.
    void addToCustomer()
    {
        const auto party = s_.row(QStringLiteral("SELECT {Id} FROM {AccountsList} WHERE {AccNo} = ? ORDER BY {Id}"),
                               {s_.db(FieldType::Integer, accNo_)}, 1);
        if (!party)
            return;
        QString sets = QStringLiteral("{cr} = COALESCE({cr}, 0) + ?, {dr} = COALESCE({dr}, 0) + ?");
        QVariantList params{net_, paid_};
        if (!b_.taxFree) {
            sets += QStringLiteral(", {ShipmentAdddress} = ?");
            params << s_.db(FieldType::Text, shipment_);
        }
        s_.write(QStringLiteral("UPDATE {AccountsList} SET %1 WHERE {Id} = ?").arg(sets), params << party->at(0));
    }
};

// The data module's line rule warns on every line store above stock; while
// the save recomputes the lines its own stock check speaks instead.
class RuleMessagesMuted {
public:
    RuleMessagesMuted() : previous_(&Session::prompter()) { Session::setPrompter(&muted_); }
    ~RuleMessagesMuted() { Session::setPrompter(previous_); }
    RuleMessagesMuted(const RuleMessagesMuted&) = delete;
    RuleMessagesMuted& operator=(const RuleMessagesMuted&) = delete;

private:
    ScriptedPrompter muted_{false};
    Prompter* previous_;
};

bool posted(Dataset& header)
{
    return header.field(QStringLiteral("Save1")).asInteger() == 1;
}

} // namespace

// ------------------------------------------------------------ posting

SalesPosting::SalesPosting(Connection& connection, SalesBook book, Prompter& prompter)
    : c_(connection), book_(book), prompter_(prompter)
{
}

bool SalesPosting::check(qint64 invoice)
{
    refused_ = false;
    const auto header = headerRow(c_, bookOf(book_), invoice, QStringLiteral("{Save1}, {Costumer_Id}, {outstanding}"), 3);
    if (!header || header->at(0).toLongLong() == 1)
        return false;
    // The older customer file holds the credit limit; its balance is the
    // party balance the customer list shows: credit side less debit side.
    const auto customer = RuleUtil::firstRow(
        c_, QStringLiteral("SELECT {balancelimet}, {Start_balance_cr}, {cr}, {Start_balance_dr}, {dr} FROM {Costumers} "
                           "WHERE {costumer_id} = ?"),
        {header->at(1).toLongLong()}, 5);
    if (customer) {
        const double limit = num(customer->at(0));
        const double balance = (num(customer->at(1)) + num(customer->at(2))) - (num(customer->at(3)) + num(customer->at(4)));
        if (limit != 0 && balance + num(header->at(2)) >= limit) {
            prompter_.info(QStringLiteral("Cannot sale to this customer due to Balance limetation"));
            refused_ = true;
            return false;
        }
    }
    return true;
}

SalesPostResult SalesPosting::write(qint64 invoice)
{
    const Book b = bookOf(book_);
    const auto write = [&] {
        Transaction tx = c_.transaction();
        // Taking the invoice is the first write: of two workstations posting
        // it at once, the second finds it posted and writes nothing.
        if (Sql(c_, b).write(QStringLiteral("UPDATE {H} SET {Save1} = 1 WHERE {Sales_Main_Id} = ? AND "
                                            "COALESCE({Save1}, 0) <> 1"),
                             {invoice})
            == 0) {
            const QVariant exists = c_.scalar(
                c_.dialect().expandNames(named(b, QStringLiteral("SELECT COUNT(*) FROM {H} WHERE {Sales_Main_Id} = ?"))),
                {invoice});
            if (exists.toInt() > 0)
                prompter_.info(AlreadyPosted);
            return false;
        }
        Writer(c_, b, invoice, counter_).run();
        tx.commit();
        return true;
    };
    const auto posted = [&b, invoice](Connection& c) { return isPosted(c, b, invoice); };
    return CommitCheck::run(c_, prompter_, uncertainPosting(invoice), posted, write).as(SalesPostResult::Posted);
}

SalesPostResult SalesPosting::post(qint64 invoice)
{
    try {
        if (!check(invoice))
            return refused_ ? SalesPostResult::Refused : SalesPostResult::Stopped;
    } catch (const DbError& e) {
        prompter_.error(e.message());
        return SalesPostResult::Failed;
    }
    return write(invoice);
}

// ------------------------------------------------------------ F2

SalesSaveOutcome saveSalesInvoice(DataModule& dm, SalesBook book, qint64 invoice, Prompter& prompter)
{
    const Book b = bookOf(book);
    const Datasets ds = datasetsOf(dm, book);
    Dataset& header = ds.header;
    Dataset& lines = ds.lines;
    Connection& c = dm.VaredizovADO;
    SalesSaveOutcome out;
    // The screen follows the invoice once a step is done, not at each of the
    // step's reopens and lines; it is let go before anything is asked or told.
    struct HeldStill {
        RuleUtil::ControlsDisabled header, lines, serials;
        explicit HeldStill(const Datasets& d) : header(d.header), lines(d.lines), serials(d.serials) {}
    };
    std::optional<HeldStill> still(std::in_place, ds);
    auto refuse = [&prompter, &out, &still](const QString& message) {
        still.reset();
        prompter.info(message);
        out.result = SalesPostResult::Refused;
        return out;
    };

    try {
        if (editing(header))
            header.post();
        // The save reads the items and serials it needs from the database
        // itself; the shared lists are read again once, after the posting.
        if (!rereadInvoice(dm, ds, invoice))
            return out;
        if (posted(header))
            return out;
        const QVariant counterCash = RuleUtil::currentValue(dm.AccountsSetup, QStringLiteral("CounterCash"));
        if (header.field(u"Cash"_s).asInteger() == CreditInvoice && !counterCash.isNull()
            && header.field(u"AccNo"_s).asInteger() == counterCash.toLongLong())
            return refuse(QStringLiteral("Please Select the Cridet Custoerm Account"));
        if (lines.isEmpty())
            return refuse(QStringLiteral("Cannot Save Empty Invoice"));
        if (!Session::hasRight(QStringLiteral("Postsales")))
            return refuse(Rights::refusal(QStringLiteral("Sorry you cannot  Save Sales Invoice"), "Postsales"));
        if (RuleUtil::currentValue(dm.Company, QStringLiteral("salesmanmsg")).toBool()
            && header.field(u"salesman_id"_s).asInteger() == 0)
            return refuse(QStringLiteral("Please Spacify Salesman"));
        if (RuleUtil::currentValue(dm.Company, QStringLiteral("stores")).toBool()) {
            for (int row = 0; row < lines.recordCount(); ++row)
                if (num(lines.valueAt(row, QStringLiteral("sotreid"))) == 0)
                    return refuse(QStringLiteral("Please Select Store "));
        }

        // Each item is read once for the lines and the stock check, and each
        // line's location in its store: those of all the lines at once, as
        // they are stored (the lines were just read again).
        QHash<QString, std::optional<QVariantList>> items;
        QHash<qint64, QVariant> locations;  // by line, where its store has the item
        // The line rule's item columns first: the rule takes its items from
        // the same read.
        QStringList itemColumns = SalesRules::LinesStoredTogether::itemColumns();
        const qsizetype ruleColumns = itemColumns.size();
        itemColumns << QStringLiteral("Unit_Id") << QStringLiteral("Lineno") << b.stockQty << QStringLiteral("Unit_Prince");
        const QHash<QString, QVariantList> found =
            RuleUtil::itemsOfLines(c, b.lines, QStringLiteral("Sales_Main_Id"), invoice, itemColumns);
        {
            for (auto it = found.cbegin(); it != found.cend(); ++it)
                items.insert(it.key(), it.value().mid(ruleColumns));
            const Dialect& d = c.dialect();
            const QString locationsSql =
                QStringLiteral("SELECT w.id, s.{location} FROM (SELECT l.{Sales_id} AS id, "
                               "(SELECT MIN(x.{Lineno} + 0) FROM {Branch_stock} x "
                               "WHERE x.{branchid} = COALESCE(l.{sotreid}, 0) AND %1) AS sr "
                               "FROM {L} l WHERE l.{Sales_Main_Id} = ? AND COALESCE(l.{AccountType}, 0) <> 1) w "
                               "JOIN {Branch_stock} s ON s.{Lineno} = w.sr")
                    .arg(d.compareTextCaseInsensitive(QStringLiteral("x.{Barcode}"), QStringLiteral("="),
                                                      QStringLiteral("l.{barcode}")));
            c.readRows(d.expandNames(named(b, locationsSql)), {invoice}, 2,
                       [&locations](std::vector<QVariant>& row) { locations.insert(row[0].toLongLong(), row[1]); });
        }
        auto itemOf = [&](const QString& barcode) -> const std::optional<QVariantList>& {
            auto it = items.find(barcode);
            if (it == items.end())
                it = items.insert(barcode, RuleUtil::itemByBarcode(c, barcode, {QStringLiteral("Unit_Id"), QStringLiteral("Lineno"),
                                                                                b.stockQty, QStringLiteral("Unit_Prince")}));
            return *it;
        };
        // Every line once more through the line rule, so that all lines get
        // the same VAT basis and the cost of now, then the stock and price
        // checks and the payment: all in one commit, made before a refusal
        // too, since what was recomputed stays stored. The header's totals
        // are summed once, from the lines as stored, when the walk ends; the
        // payment enters neither the line rule nor those sums, so the first
        // line is not stored a second time to sum them again.
        {
            // The serial list follows the line cursor; it is read once, after.
            struct ShutWhile {
                Dataset& ds;
                const bool wasOpen;
                explicit ShutWhile(Dataset& d) : ds(d), wasOpen(d.isActive()) { ds.close(); }
                ~ShutWhile()
                {
                    try {
                        if (wasOpen)
                            ds.open();
                    } catch (const DbError&) {
                        // Left closed; the screen reads it again when it shows the invoice.
                    }
                }
            } serials(ds.serials);
            // What is recomputed here is synced with the posting's commit
            // (or the next one), not on its own: a power cut in between
            // leaves the invoice as it was before F2, which F2 recomputes.
            Transaction restore = c.transaction(Connection::CommitSync::WithNextCommit);
            {
                RuleMessagesMuted quiet;
                SalesRules::LinesStoredTogether together(dm, book, invoice, &found);
                QList<QVariant> ids;
                QList<QVariant> empty;
                for (int row = 0; row < lines.recordCount(); ++row) {
                    const QVariant id = lines.valueAt(row, QStringLiteral("Sales_id"));
                    if (lines.valueAt(row, QStringLiteral("barcode")).toString().trimmed().isEmpty()
                        && lines.valueAt(row, QStringLiteral("Sub_Catagory_Name")).toString().trimmed().isEmpty())
                        empty << id;
                    else
                        ids << id;
                }
                for (const QVariant& id : std::as_const(empty))
                    if (lines.locate(QStringLiteral("Sales_id"), id))
                        lines.remove();
                for (int i = 0; i < ids.size(); ++i) {
                    // The lines keep their places while they are stored again.
                    const QVariant& id = ids.at(i);
                    if (i < lines.recordCount() && lines.valueAt(i, QStringLiteral("Sales_id")) == id)
                        lines.moveTo(i);
                    else if (!lines.locate(QStringLiteral("Sales_id"), id))
                        continue;
                    const QString barcode = lines.field(u"barcode"_s).asString();
                    // An account line's number may equal an item's barcode: it takes nothing from the item.
                    const bool accountLine = lines.field(u"AccountType"_s).asInteger() == 1;
                    lines.edit();
                    if (const auto item = accountLine ? std::nullopt : itemOf(barcode))
                        lines.field(u"units_id"_s).setValue(item->at(0));
                    if (const auto store = locations.constFind(id.toLongLong()); !accountLine && store != locations.cend())
                        lines.field(u"location"_s).setValue(*store);
                    if (lines.field(u"AccountType"_s).asInteger() == 1)
                        lines.field(u"p_price"_s).setValue(0.0);
                    lines.field(u"Total_Sale"_s).setValue(lines.field(u"Unit_Prince"_s).asDouble() * lines.field(u"Qty"_s).asDouble());
                    if (!lines.post())
                        lines.cancel();
                }
                // The screen shows the invoice on its first line, and the
                // lines read again after the walk find it without reading more.
                if (!lines.isEmpty())
                    lines.first();
                together.finish();
            }

            // Stock and price, first failing line first. An item's lines are
            // counted together, free quantity included.
            const auto checkRefusal = [&]() -> QString {
                struct ItemCheck {
                    double stock = 0, cost = 0, wanted = 0;
                };
                QHash<qint64, ItemCheck> checks;
                QList<std::pair<qint64, double>> itemLines;  // item, price
                const QList<QVariantList> stored =
                    lines.storedValues({QStringLiteral("AccountType"), QStringLiteral("barcode"), QStringLiteral("Qty"),
                                        QStringLiteral("freeqty"), QStringLiteral("Unit_Prince")});
                for (const QVariantList& line : stored) {
                    if (num(line[0]) == 1)
                        continue;
                    const auto& item = itemOf(line[1].toString());
                    if (!item)
                        continue;
                    const qint64 key = item->at(1).toLongLong();
                    ItemCheck& check = checks[key];
                    check.stock = num(item->at(2));
                    check.cost = num(item->at(3));
                    check.wanted += num(line[2]) + num(line[3]);
                    itemLines.append({key, num(line[4])});
                }
                const bool beyondStock = Session::hasRight(QStringLiteral("Salesnostock"));
                const bool belowCost = Session::hasRight(QStringLiteral("salesbelowcost"));
                for (const auto& [key, price] : std::as_const(itemLines)) {
                    const ItemCheck& check = checks[key];
                    if (check.wanted > check.stock && !beyondStock)
                        return Rights::refusal(NoMoreInStock, "Salesnostock");
                    if (price < check.cost && !belowCost)
                        return Rights::refusal(QStringLiteral("There is pricess which is below cost"), "salesbelowcost");
                }
                return {};
            };
            if (const QString refusal = checkRefusal(); !refusal.isEmpty()) {
                restore.commit();
                return refuse(refusal);
            }

            // A cash or card invoice is paid in full, less the advance.
            header.edit();
            if (header.field(u"Cash"_s).asInteger() != CreditInvoice)
                header.field(u"Paid"_s).setValue(header.field(u"Net_Amount"_s).asDouble() - header.field(u"OrdAmount"_s).asDouble());
            header.post();
            if (header.field(u"Sales_Main_Id"_s).asInteger() != invoice)
                header.locate(QStringLiteral("Sales_Main_Id"), invoice);
            lines.first();
            restore.commit();
        }

        still.reset();
        if (!prompter.confirm(QStringLiteral("Are you Sure to Save Invoice"))) {
            out.result = SalesPostResult::Cancelled;
            return out;
        }
        if (!b.taxFree)
            dm.SalesEmptyDel();
        if (ds.lastLines.isActive())
            ds.lastLines.setFilter(QString());
    } catch (const DbError& e) {
        still.reset();
        prompter.error(e.message());
        out.result = SalesPostResult::Failed;
        // What was undone is shown as it is stored.
        try {
            relocate(dm, ds, invoice, LinesAfter::Open);
        } catch (const DbError&) {
        }
        return out;
    }

    out.result = SalesPosting(c, book, prompter).post(invoice);

    // The screen shows the invoice as it now stands, and the shared lists
    // the stock it took (the item's serials in stock follow the item list).
    try {
        const HeldStill after(ds);
        const RuleUtil::ControlsDisabled items(dm.Stock), stores(dm.Branch_Stock);
        reopenIfOpen(dm.Stock);
        reopenIfOpen(dm.Branch_Stock);
        rereadPostedInvoice(dm, ds, invoice);
    } catch (const DbError& e) {
        prompter.error(e.message());
    }
    if (out.result == SalesPostResult::Posted) {
        out.print = prompter.confirm(QStringLiteral("Print Invoice"));
        out.newInvoice = RuleUtil::currentValue(dm.CompanyLoc, QStringLiteral("SalesInvoiceNew")).toBool();
    }
    return out;
}
