/*
 * Replaces an item's barcode, and its name when one is given, in the stock row and in a fixed list
 * of tables, all in one transaction. change adds the question and the closing message around
 * apply, which does the work. apply reads the old barcode first, because the other tables are
 * matched by that text and not by the item's number; it updates them and then the stock row. A
 * barcode clash or a database error leaves the try block by exception before the commit, and the
 * message is shown after the transaction object is gone.
 */
#include "barcodechange.h"

#include "connection.h"
#include "dberror.h"
#include "fieldtype.h"
#include "prompter.h"
#include "ruleutil.h"

namespace {

// Thrown inside apply to leave the transaction without a commit. Its own type keeps a barcode
// clash, reported as Refused, apart from a DbError, reported as Failed.
struct Refusal {
    QString message;
};

// Every table that names an item by its barcode: the barcode column and,
// for document lines, the item-name column renamed with it.
struct Holder {
    const char* table;
    const char* barcode;
    const char* name;  // nullptr: the barcode only
};

// Each row becomes one UPDATE with one column to match, so a table with two barcode columns, such
// as Items_Complement, needs two rows. A table left out of this list keeps the old barcode.
constexpr Holder Holders[] = {
    {"Purchase_Detial", "barcode", "Sub_Catagory_Name"},
    {"Purchase_DetialNT", "barcode", "Sub_Catagory_Name"},
    {"StockSubPurchase", "barcode", nullptr},
    {"Purchase_Detial_Return", "barcode", "Sub_Catagory_Name"},
    {"Sales_Detial", "barcode", "Sub_Catagory_Name"},
    {"Sales_DetialNT", "barcode", "Sub_Catagory_Name"},
    {"Sales_Detial_Return", "barcode", "Sub_Catagory_Name"},
    {"Deman_Detail", "Barcode", "Sub_Catagory_Name"},
    {"PurchaseOrderDetails", "barcode", "Sub_Catagory_Name"},
    {"StockSubSales", "barcode", nullptr},
    {"Branch_stock", "Barcode", "Arabic_Name"},
    {"StockSub", "barcode", nullptr},
    {"BranchStockSub", "barcode", nullptr},
    {"StockSubInventory", "barcode", nullptr},
    {"StockSubSReturn", "barcode", nullptr},
    {"StockSubOrders", "barcode", nullptr},
    {"StockSubPReturn", "barcode", nullptr},
    {"Enventorydetails", "barcode", nullptr},
    {"Transfer_Details", "barcode", nullptr},
    {"Items_Complement", "Barcode", nullptr},
    {"Items_Complement", "Main_Barcode", nullptr},
    {"SalesRawItems", "Barcode", nullptr},
};

} // namespace

namespace BarcodeChange {

Result change(Connection& c, qint64 item, const QString& newBarcode, const QString& newName, Prompter& prompter)
{
    // Tested here so that no question is asked for an empty barcode; apply tests again for callers
    // that reach it directly.
    if (newBarcode.trimmed().isEmpty())
        return Result::Stopped;
    if (!prompter.confirm(QStringLiteral("Are you Sure to Change Barcode in all Transactions")))
        return Result::Cancelled;
    const Result result = apply(c, item, newBarcode, newName, prompter);
    if (result == Result::Changed)
        prompter.info(QStringLiteral("All Changes has been don"));
    return result;
}

Result apply(Connection& c, qint64 item, const QString& newBarcode, const QString& newName, Prompter& prompter)
{
    const QString barcode = newBarcode.trimmed().toUpper();
    const QString name = newName.trimmed().toUpper();
    if (barcode.isEmpty())
        return Result::Stopped;
    try {
        Transaction tx = c.transaction();
        const auto it = RuleUtil::firstRow(c, QStringLiteral("SELECT {Barcode}, {specification}, {Dimention}, "
                                                             "{SpeShowinItemName}, {DimShowinItemName} FROM {Stock} "
                                                             "WHERE {Lineno} = ?"),
                                           {item}, 5);
        if (!it)
            return Result::Stopped;
        // Stored barcodes may carry the case and blanks they were typed with.
        const QString old = it->at(0).toString().trimmed().toUpper();
        // The other items' barcodes are compared trimmed and in capitals, so a stored "ab1 "
        // clashes with "AB1". The item itself is excluded, which lets a call keep the barcode and
        // change only the name.
        if (RuleUtil::firstRow(c, QStringLiteral("SELECT {Lineno} FROM {Stock} WHERE UPPER(TRIM({Barcode})) = ? "
                                                 "AND {Lineno} <> ?"),
                               {barcode, item}, 1))
            throw Refusal{QStringLiteral("Item by this code Already exist")};

        for (const Holder& h : Holders) {
            QString sets = QStringLiteral("{%1} = ?").arg(QLatin1String(h.barcode));
            // The values must follow the order of the question marks: new barcode, then the name
            // if this table takes one, then the old barcode for the WHERE. Branch_stock with a
            // name given binds three values, StockSub two.
            QVariantList params{barcode};
            if (h.name && !name.isEmpty()) {
                sets += QStringLiteral(", {%1} = ?").arg(QLatin1String(h.name));
                params << name;
            }
            RuleUtil::write(c, QStringLiteral("UPDATE {%1} SET %2 WHERE UPPER(TRIM({%3})) = ?")
                                   .arg(QLatin1String(h.table), sets, QLatin1String(h.barcode)),
                            params << old);
        }

        // The item's printed name is rebuilt from the new name as its own
        // rule builds it.
        QString sets = QStringLiteral("{Barcode} = ?");
        QVariantList params{barcode};
        if (!name.isEmpty()) {
            // With the name "TEA", specification "GREEN" and dimension "50G", both flags set give
            // "TEA GREEN 50G", and the second flag alone gives "TEA 50G". The plain name goes to
            // Sub_Catagory_Name and this longer one to Arabic_Name.
            QString printed = name;
            if (toFieldValue(FieldType::Bool, it->at(3)).toBool())
                printed += QLatin1Char(' ') + it->at(1).toString();
            if (toFieldValue(FieldType::Bool, it->at(4)).toBool())
                printed += QLatin1Char(' ') + it->at(2).toString();
            sets += QStringLiteral(", {Sub_Catagory_Name} = ?, {Arabic_Name} = ?");
            params << name << printed;
        }
        RuleUtil::write(c, QStringLiteral("UPDATE {Stock} SET %1 WHERE {Lineno} = ?").arg(sets), params << item);
        tx.commit();
    } catch (const Refusal& r) {
        prompter.info(r.message);
        return Result::Refused;
    } catch (const DbError& e) {
        prompter.error(e.message());
        return Result::Failed;
    }
    return Result::Changed;
}

} // namespace BarcodeChange
