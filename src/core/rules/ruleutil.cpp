/*
 * Gives rule code its database reads and writes, its item lookups and a few line calculations.
 * Statements arrive with {Name} identifiers, which the connection's dialect expands just before
 * they run, while values travel separately as bound parameters. The single-item lookup goes
 * through firstRow() and the insert through write(); the lookup for a whole document builds its
 * own statement. No state is kept between calls.
 */
#include "ruleutil.h"

#include "connection.h"
#include "datamodule.h"
#include "dataset.h"

namespace RuleUtil {

QVariant currentValue(Dataset& ds, const QString& field)
{
    // The closed test comes first, so a closed dataset is asked neither whether it is empty nor
    // for a field.
    if (!ds.isActive() || ds.isEmpty())
        return {};
    return ds.field(field).value();
}

double num(const QVariant& v)
{
    return v.isNull() ? 0.0 : v.toDouble();
}

std::optional<QVariantList> firstRow(Connection& c, const QString& sqlWithBraces, const QVariantList& params,
                                     int columns)
{
    std::optional<QVariantList> row;
    // emplace replaces what it holds, so a second call would overwrite the first row; the closing
    // 1 asks for one row only.
    c.readRows(c.dialect().expandNames(sqlWithBraces), params, columns,
               [&row](std::vector<QVariant>& values) { row.emplace(std::make_move_iterator(values.begin()),
                                                                   std::make_move_iterator(values.end())); },
               1);
    return row;
}

QList<QVariantList> allRows(Connection& c, const QString& sqlWithBraces, const QVariantList& params, int columns)
{
    QList<QVariantList> out;
    c.readRows(c.dialect().expandNames(sqlWithBraces), params, columns, [&out](std::vector<QVariant>& values) {
        out.emplaceBack(std::make_move_iterator(values.begin()), std::make_move_iterator(values.end()));
    });
    return out;
}

int write(Connection& c, const QString& sqlWithBraces, const QVariantList& params)
{
    QSqlQuery& q = c.execWrite(c.dialect().expandNames(sqlWithBraces), params);
    // The count is read before finish(), which ends the statement; `q` is only a reference, so
    // nothing of it is used after that.
    const int n = q.numRowsAffected();
    q.finish();
    return n;
}

QString textEquals(Connection& c, const QString& column)
{
    // The `?` stays in the text, so the caller must bind the value at the matching position.
    return c.dialect().compareTextCaseInsensitive(c.quote(column), QStringLiteral("="), QStringLiteral("?"));
}

std::optional<QVariantList> itemByBarcode(Connection& c, const QString& barcode, const QStringList& columns)
{
    QStringList cols;
    for (const QString& col : columns)
        cols << QStringLiteral("{%1}").arg(col);
    const QString where = textEquals(c, QStringLiteral("Barcode"));
    // The order makes the lowest `Lineno` win should several items match, the same choice
    // itemsOfLines() makes with MIN. Values come back in the order of `columns`.
    return firstRow(c,
                    QStringLiteral("SELECT %1 FROM {Stock} WHERE %2 ORDER BY {Lineno}")
                        .arg(cols.join(QStringLiteral(", ")), where),
                    {barcode}, int(columns.size()));
}

bool insertItemUnlessTaken(Connection& c, const QString& insertSqlWithBraces, const QVariantList& params)
{
    // The clause is appended to the text, so the INSERT must end where it may follow. A conflict
    // changes 0 rows and gives false; a stored row counts 1.
    return write(c, insertSqlWithBraces + QStringLiteral(" ON CONFLICT DO NOTHING"), params) == 1;
}

QHash<QString, QVariantList> itemsOfLines(Connection& c, const QString& lines, const QString& link, const QVariant& document,
                                          const QStringList& columns)
{
    const Dialect& d = c.dialect();
    // "+ 0": the first item by key is found through the barcode's index,
    // not by walking the key's index until a barcode matches.
    const QString first = QStringLiteral("(SELECT MIN(x.{Lineno} + 0) FROM {Stock} x WHERE %1)")
                              .arg(d.compareTextCaseInsensitive(QStringLiteral("x.{Barcode}"), QStringLiteral("="),
                                                                QStringLiteral("l.{barcode}")));
    // A line's barcode and its item's key; lines of one item give the same
    // row again, which the hash keeps once.
    const QString keys = QStringLiteral("SELECT l.{barcode} AS bc, %1 AS si FROM {%2} l "
                                        "WHERE l.{%3} = ? AND COALESCE(l.{AccountType}, 0) <> 1")
                             .arg(first, lines, link);
    QHash<QString, QVariantList> out;
    // The first value is the key and the rest are the item's columns: a row (A1, 7, 2.5) is kept
    // as A1 with [7, 2.5].
    const auto keep = [&out](std::vector<QVariant>& values) {
        out.insert(values[0].toString(), QVariantList(std::make_move_iterator(values.begin() + 1),
                                                       std::make_move_iterator(values.end())));
    };
    // The key alone is had without reading the item's row.
    if (columns == QStringList{QStringLiteral("Lineno")}) {
        // A barcode without an item still gives a row here, with a null key, so it is dropped by
        // hand. In the join below a null `si` equals no `Lineno`, and such a row falls out by
        // itself.
        c.readRows(d.expandNames(keys), {document}, 2, [&keep](std::vector<QVariant>& values) {
            if (!values[1].isNull())
                keep(values);
        });
        return out;
    }
    QStringList cols{QStringLiteral("w.bc")};
    for (const QString& col : columns)
        cols << QStringLiteral("s.{%1}").arg(col);
    c.readRows(d.expandNames(QStringLiteral("SELECT %1 FROM (%2) w JOIN {Stock} s ON s.{Lineno} = w.si")
                                 .arg(cols.join(QStringLiteral(", ")), keys)),
               {document}, int(cols.size()), keep);
    return out;
}

ControlsDisabled::ControlsDisabled(Dataset& ds) : ds_(ds)
{
    // Paired with the destructor, so an exception that unwinds the scope also enables the controls
    // again. The dataset must outlive this object.
    ds_.disableControls();
}

ControlsDisabled::~ControlsDisabled()
{
    ds_.enableControls();
}

void keepLineGross(Dataset& lines)
{
    // Works on the dataset it is handed and captures nothing, so it can stay registered after this
    // function returns. Both factors are read afresh: Qty 3 at Unit_Prince 2.5 gives 7.5 whichever
    // changed last.
    const auto gross = [](Dataset& line, Field&) {
        line.field(QStringLiteral("T_Prince"))
            .setValue(line.field(QStringLiteral("Qty")).asDouble() * line.field(QStringLiteral("Unit_Prince")).asDouble());
    };
    lines.onFieldChange(QStringLiteral("Qty"), gross);
    lines.onFieldChange(QStringLiteral("Unit_Prince"), gross);
}

double lineVatRate(DataModule& dm, const QVariant& itemRate)
{
    const double rate = num(itemRate);
    // Only a negative rate falls back: -1 takes the company's rate, while 0 stays 0 and a null
    // item rate counts as 0. With no company row to read, the fallback is 0 too.
    return rate < 0 ? num(currentValue(dm.Company, QStringLiteral("SalesTaxt"))) : rate;
}

} // namespace RuleUtil
