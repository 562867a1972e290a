/*
 * Lets one body of code act on either sales book. A `SalesBook` value becomes a `Book` of names,
 * and statement text written with {H}, {L} and {Q} is filled from it before it runs. `Sql` ties a
 * connection to a book and sends each statement through that filling first and the dialect's own
 * name handling after it. The later functions work on the data module's datasets instead: they try
 * to refresh an invoice in place and fall back to `relocate`, which closes and reopens the lists
 * and searches for the invoice.
 */
#include "salesbook.h"

#include "connection.h"
#include "datamodule.h"
#include "documentbook.h"
#include "dataset.h"
#include "ruleutil.h"

#include <QSqlQuery>
#include <utility>

namespace SalesBooks {

Book bookOf(SalesBook book)
{
    // The values fill `Book` by position, so they must stay in the order of its fields. Besides
    // the tables, the stamped user field differs: `username` here, `Username_Edit` in the taxed
    // book.
    if (book == SalesBook::TaxFree)
        return {book, QStringLiteral("Sales_MainNT"), QStringLiteral("Sales_DetialNT"), QStringLiteral("Qty2"),
                QStringLiteral("SIN"), QStringLiteral("username"), true};
    return {book, QStringLiteral("Sales_Main"), QStringLiteral("Sales_Detial"), QStringLiteral("Qty"),
            QStringLiteral("SI"), QStringLiteral("Username_Edit"), false};
}

QString named(const Book& b, QString sql)
{
    return DocumentBook::named(sql, b.header, b.lines, b.stockQty);
}

QString ownSerials(const Book& b, const QString& alias)
{
    return DocumentBook::ownSerials(b.taxFree, alias);
}

int serialMark(const Book& b)
{
    return DocumentBook::serialMark(b.taxFree);
}

std::optional<QVariantList> headerRow(Connection& c, const Book& b, qint64 invoice, const QString& columns, int count)
{
    // `columns` goes into the text before `named` runs, so the caller may use {Q} in it as well as
    // plain column names.
    return RuleUtil::firstRow(c, named(b, QStringLiteral("SELECT %1 FROM {H} WHERE {Sales_Main_Id} = ?").arg(columns)),
                              {invoice}, count);
}

bool isPosted(Connection& c, const Book& b, qint64 invoice)
{
    const auto h = headerRow(c, b, invoice, QStringLiteral("{Save1}"), 1);
    // A missing invoice and an empty flag both read as not posted; a caller that must tell them
    // apart has to ask `headerRow` itself.
    return h && h->at(0).toLongLong() == 1;
}

CommitCheck::Words uncertainPosting(qint64 invoice)
{
    return {QStringLiteral("invoice %1").arg(invoice), QStringLiteral("posted"), QStringLiteral("Post it again.")};
}

CommitCheck::Words uncertainUnposting(qint64 invoice)
{
    return {QStringLiteral("invoice %1").arg(invoice), QStringLiteral("opened for editing"),
            QStringLiteral("Open it for editing again.")};
}

// ------------------------------------------------------------ statements

Sql::Sql(Connection& c, const Book& b) : c_(c), d_(c.dialect()), b_(b) {}

std::optional<QVariantList> Sql::row(const QString& sql, const QVariantList& params, int columns)
{
    return RuleUtil::firstRow(c_, named(b_, sql), params, columns);
}

std::vector<QVariantList> Sql::rows(const QString& sql, const QVariantList& params, int columns)
{
    std::vector<QVariantList> out;
    // The values are moved out of the reader's row rather than copied, so that vector holds
    // nothing useful once the callback returns.
    c_.readRows(d_.expandNames(named(b_, sql)), params, columns, [&out](std::vector<QVariant>& values) {
        out.emplace_back(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    });
    return out;
}

int Sql::write(const QString& sql, const QVariantList& params)
{
    QSqlQuery& q = c_.execWrite(d_.expandNames(named(b_, sql)), params);
    // Taken before `finish()`, which makes the query inactive; an inactive query reports -1 rows.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QVariant Sql::db(FieldType type, const QVariant& v) const
{
    return d_.toDatabase(type, v);
}

QString Sql::textEquals(const QString& column) const
{
    return RuleUtil::textEquals(c_, column);
}

// ------------------------------------------------------------ datasets

Datasets datasetsOf(DataModule& dm, SalesBook book)
{
    if (book == SalesBook::TaxFree)
        return {dm.Sales_MainNT, dm.Sales_DetailsNT, dm.sales_detailsNT1, dm.StockSubSalesNT};
    return {dm.Sales_Main, dm.Sales_Details, dm.Sales_Details1, dm.StockSubSales};
}

bool editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

void reopen(Dataset& ds)
{
    ds.close();
    ds.open();
}

void reread(Dataset& ds)
{
    if (ds.isActive() && ds.state() == DatasetState::Browse)
        ds.rereadRows();
    else
        reopen(ds);
}

void reopenIfOpen(Dataset& ds)
{
    if (ds.isActive())
        reopen(ds);
}

bool relocate(DataModule&, const Datasets& ds, qint64 invoice, LinesAfter lines)
{
    reopenIfOpen(ds.serials);
    // Noted before the close below. With `OpenIfOpenOrFound`, lines that were closed stay closed
    // when the invoice is not found.
    const bool linesOpen = ds.lines.isActive();
    ds.lines.close();
    reopen(ds.header);
    const bool found = ds.header.locate(QStringLiteral("Sales_Main_Id"), invoice);
    if (lines == LinesAfter::Open || linesOpen || found)
        ds.lines.open();
    return found;
}

namespace {

// Reads the header row again when the list stands on the invoice.
bool headerReread(const Datasets& ds, qint64 invoice)
{
    // The field is read only once the list is known to be open and not empty. False also covers a
    // row that could not be refreshed, and both callers then take the full `relocate`.
    Dataset& h = ds.header;
    const bool onIt = h.isActive() && !h.isEmpty() && h.state() == DatasetState::Browse
        && h.field(QStringLiteral("Sales_Main_Id")).asInteger() == invoice;
    return onIt && h.refreshCurrentRow();
}

} // namespace

bool rereadInvoice(DataModule& dm, const Datasets& ds, qint64 invoice)
{
    if (!headerReread(ds, invoice))
        return relocate(dm, ds, invoice, LinesAfter::Open);
    // The serial list follows the lines.
    reread(ds.lines);
    return true;
}

bool rereadPostedInvoice(DataModule& dm, const Datasets& ds, qint64 invoice)
{
    // Recalculating is enough only for open lines that nobody is editing; otherwise the whole
    // invoice is read again.
    if (!headerReread(ds, invoice) || !ds.lines.isActive() || editing(ds.lines))
        return relocate(dm, ds, invoice, LinesAfter::Open);
    ds.lines.recalculate();
    return true;
}

} // namespace SalesBooks
