/*
 * Changes user records, rights and passwords through the datasets shared in the DataModule, and
 * builds the support link of the About box. A write goes to the dataset's current row, so the
 * cursor decides whose record changes: changePassword moves it first, while uploadSignature takes
 * the row the screen has selected. Pending edits of Users are stored before that dataset is closed
 * and reopened. Opening and closing the screen both send the cursor back to the logged-in user.
 * The list for reports runs its own query and leaves that cursor alone.
 */
#include "users.h"

#include "datamodule.h"
#include "dataset.h"
#include "passwords.h"
#include "prompter.h"
#include "ruleutil.h"
#include "session.h"

#include <QFile>
#include <QImage>

namespace Users {

namespace {

// The column text must match the database's spelling, so "Enventory" and "catagory" stay as they
// are. A caption is not unique by itself: "Sales" stands under both Sales and Posting, for
// different columns. Conversely, "fastsales" has a box under Sales and one under Reports, and both
// stand for the same value.
const RightBox boxes[] = {
    {"Sales", "Sales", "Sales"},
    {"Sales", "Sales_Return", "Sales_Return"},
    {"Sales", "Fast Sales Items Report", "fastsales"},
    {"Sales", "POS", "pos"},
    {"Sales", "Sales Invoice Editing", "sedit"},
    {"Sales", "Sales Orders", "Orders"},
    {"Sales", "Sales Below Cost", "salesbelowcost"},
    {"Sales", "Sales No Stock", "Salesnostock"},
    {"Sales", "Fix Sales Price", "SalesPricesChanging"},
    {"Sales", "Sales Prices Menu", "SalesPricesMenu"},
    {"Purchase", "Purchase Return", "Purchase_Return"},
    {"Purchase", "Purchase", "Purchase"},
    {"Purchase", "Purchase Invoice Editing", "pedit"},
    {"Purchase", "Show Purchase Price", "pprice"},
    {"Reports", "Purchase Reports", "Reports_Purchase"},
    {"Reports", "Sales Reports", "Reports_Sales"},
    {"Reports", "Profit", "profit"},
    {"Reports", "Stock Transaction", "stockrep"},
    {"Reports", "Summary", "summary"},
    {"Reports", "Finencial Reports", "finencialrep"},
    {"Reports", "VAT Reports", "vatrep"},
    {"Reports", "Day Book", "daybook"},
    {"Reports", "Fast Sales Report", "fastsales"},
    {"Stock", "Inventory", "Enventory"},
    {"Stock", "Categories", "catagory"},
    {"Stock", "Stock", "stock"},
    {"Stock", "Stock Search", "stocksearch"},
    {"Stock", "Import Item List", "importitem"},
    {"Stock", "Barcode Lables", "barcodelabels"},
    {"Stock", "Price Update", "priceupdate"},
    {"Stock", "Item Flow", "catagoryflow"},
    {"Stock", "Item Transfer", "Transferitems"},
    {"Stock", "Update  qty", "qtyupdate"},
    {"File", "Users", "UsersAdmin"},
    {"File", "Backup", "backup"},
    {"File", "Setup", "setup"},
    {"File", "Salesman", "salesmane"},
    {"File", "Area File", "areafile"},
    {"File", "Currency File", "currencyfile"},
    {"File", "Menufacture File", "menufacturefile"},
    {"File", "Stores File", "storefile"},
    {"Cash", "Payment Voucher", "cashpaid"},
    {"Cash", "Receipt Voucher", "cash"},
    {"Cash", "Cash Accounts", "cashadjust"},
    {"Cash", "PDC", "PDC"},
    {"Accounts", "JV Entry", "jventry"},
    {"Accounts", "POS Invoicing Closing", "posclosing"},
    {"Accounts", "Chart of Accounts", "chaccounts"},
    {"Accounts", "Cust/Sup Accounts", "tranacc"},
    {"Accounts", "Update Profit", "updateprofit"},
    {"Accounts", "JV Editing", "jvedit"},
    {"Accounts", "Cust/Sup Balances", "CustSupTotal"},
    {"Accounts", "Statement of Accounts", "soa"},
    {"Accounts", "Expenses Entry", "expentry"},
    {"Accounts", "Ledger Total", "ledgertotal"},
    {"Accounts", "Import Accoutns List", "importacc"},
    {"Posting", "Sales", "Postsales"},
    {"Posting", "Purchase", "PostPurchase"},
    {"Posting", "Purchase Return", "PostPReturn"},
    {"Posting", "Sales Return", "PostSReturn"},
    {"", "WhatsApp Menu", "WhatsAppMenu"},
};

bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

// Leaves a closed or merely browsed dataset alone, so it can be called at any time.
void storeIfEditing(Dataset& ds)
{
    if (ds.isActive() && editing(ds))
        ds.post();
}

// One field of the current row written and stored; a refused store leaves
// the row as it was.
bool storeField(Dataset& ds, const QString& field, const QVariant& value)
{
    // A row just appended is already in Insert state and must go straight to post, so edit() is
    // called only when nothing is under way.
    if (!editing(ds))
        ds.edit();
    ds.field(field).setValue(value);
    if (ds.post())
        return true;
    ds.cancel();
    return false;
}

} // namespace

// The span refers to a static array and stays valid for the life of the program.
std::span<const RightBox> rightBoxes()
{
    return boxes;
}

// Keeps references only, so both objects must outlive the editor.
Editor::Editor(DataModule& dm, Prompter& prompter) : dm_(dm), prompter_(prompter) {}

void Editor::open()
{
    dm_.Customers.close();
    dm_.Customers.open();
    dm_.Customers.first();
    // Every user as the database has them now, those added elsewhere too.
    Dataset& users = dm_.Users;
    // Must come before close(), so that a change still being typed is posted before the rows are
    // read again.
    storeIfEditing(users);
    users.close();
    users.open();
    // Reopening loses the former position, so the logged-in user is made current again.
    users.locate(QStringLiteral("User_Id"), Session::userId());
}

bool Editor::addUser(const QString& name, const QString& password)
{
    Dataset& users = dm_.Users;
    storeIfEditing(users);
    users.close();
    users.open();
    // Tested only after the reload, so even an empty name stores pending edits and refreshes the
    // list.
    if (name.isEmpty())
        return false;
    users.append();
    users.field(QStringLiteral("User_Name")).setValue(name);
    // Without a password the field is not set at all, instead of being given the hash of an empty
    // text.
    if (!password.isEmpty())
        users.field(QStringLiteral("Password")).setValue(Passwords::hash(password));
    if (!users.post()) {
        // Drops the rejected new row, so the dataset does not stay in Insert state.
        users.cancel();
        return false;
    }
    return true;
}

bool Editor::uploadSignature(const QString& path)
{
    Dataset& users = dm_.Users;
    // Without a current row there is nothing to attach the picture to.
    if (path.isEmpty() || !users.isActive() || users.isEmpty())
        return false;
    QFile file(path);
    QByteArray bytes;
    // A file that fails to open leaves the bytes empty, so one test below covers unreadable, empty
    // and non-picture files alike.
    if (file.open(QIODevice::ReadOnly))
        bytes = file.readAll();
    // What is printed on invoices must be a picture.
    if (bytes.isEmpty() || QImage::fromData(bytes).isNull()) {
        prompter_.info(QStringLiteral("The file %1 cannot be read as a picture; the signature is unchanged.").arg(path));
        return false;
    }
    // Stores the file's own bytes; the decoded image served only as a test, so the original format
    // is kept.
    return storeField(users, QStringLiteral("SignatureFile"), bytes);
}

// The hash is kept in the field Costumer_name of the first row of the Customers dataset, not in
// Users. That row is created when the dataset is empty, and the dataset must already be open.
bool Editor::setInvoiceEditingPassword(const QString& typed)
{
    Dataset& first = dm_.Customers;
    if (typed.isEmpty() || !first.isActive())
        return false;
    first.first();
    if (first.isEmpty())
        first.append();
    return storeField(first, QStringLiteral("Costumer_name"), Passwords::hash(typed));
}

// Both datasets are stored before the cursor moves, so the locate does not leave a row that is
// still being edited.
void Editor::close()
{
    storeIfEditing(dm_.Users);
    storeIfEditing(dm_.Customers);
    if (dm_.Users.isActive())
        dm_.Users.locate(QStringLiteral("User_Id"), Session::userId());
}

// The tests run from left to right, and locate has to succeed before the password is read, or
// another user's row would be compared. A wrong old password and a mismatched confirmation give
// the same message. If the store is refused, the result is false and no message is shown here.
bool changePassword(DataModule& dm, const QString& oldPassword, const QString& newPassword, const QString& confirm,
                    Prompter& prompter)
{
    Dataset& users = dm.Users;
    if (!users.isActive())
        users.open();
    // Only the logged-in user's own row, wherever another screen left the cursor.
    if (!users.locate(QStringLiteral("User_Id"), Session::userId())
        || !Passwords::matches(oldPassword, users.field(QStringLiteral("Password")).asString())
        || newPassword != confirm) {
        prompter.info(QStringLiteral("Wron Password enterd"));
        return false;
    }
    if (!storeField(users, QStringLiteral("Password"), Passwords::hash(confirm)))
        return false;
    prompter.info(QStringLiteral("Password has been changed"));
    return true;
}

// The database does the sorting, and each row supplies the two selected columns in order: id, then
// name.
QList<Named> byName(Connection& c)
{
    QList<Named> out;
    for (const QVariantList& v : RuleUtil::allRows(
             c, QStringLiteral("SELECT {User_Id}, {User_Name} FROM {Users} ORDER BY {User_Name}"), {}, 2))
        out << Named{v[0].toLongLong(), v[1].toString()};
    return out;
}

} // namespace Users

namespace About {

// The extern declarations in the header make these visible to other sources; a const at namespace
// scope would otherwise be local to this one.
const char* const Website = "https://www.storvane.com";
const char* const Email = "support@storvane.com";
const char* const Phone = "+971 4 555 0142";
// The same number as Phone without the plus sign and spaces, so the two must be changed together.
const char* const SupportNumber = "97145550142";

QUrl whatsAppLink(const QString& companyName)
{
    QUrl url(QStringLiteral("https://api.whatsapp.com/send/"));
    // Every character of the name is encoded, so "&", "#" or "?" in it
    // neither ends the message nor starts another part of the link.
    const QString text = QString::fromLatin1(QUrl::toPercentEncoding(QStringLiteral("Hi From ") + companyName));
    // Both values go in with one arg() call, so a percent sequence in the encoded text is not
    // taken for a place marker: the name "A&B" arrives as "Hi%20From%20A%26B". StrictMode takes
    // the query as already encoded.
    url.setQuery(QStringLiteral("phone=%1&text=%2&type=phone_number&app_absent=0")
                     .arg(QString::fromLatin1(SupportNumber), text),
                 QUrl::StrictMode);
    return url;
}

} // namespace About
