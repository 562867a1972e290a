/*
 * Carries out what document screens share: finding, moving through, creating, storing and clearing
 * a header row with its lines and serial numbers. The rows live in the datasets the shape refers
 * to, so cursor, filter and edit state are shared with whoever else uses those datasets. Control
 * runs from header to lines to serials: after the header moves, the details are read again in that
 * order. Edits go through a dataset's edit, set and post, and a post that returns false is
 * cancelled; bulk deletes go to the database as SQL.
 */
#include "document.h"

#include "connection.h"
#include "dberror.h"
#include "filter.h"
#include "ruleutil.h"
#include "typedinput.h"

namespace {

void readAgain(Dataset& ds)
{
    if (ds.isActive())
        ds.refresh();
    else
        ds.open();
}

} // namespace

// The item list is declared before s_, so it is built while `shape` is still whole; moved first,
// the shape would have lost its noun. Spaces are dropped from the noun: "Sales Return" gives the
// name "SalesReturnItemChoices".
Document::Document(Prompter& prompter, DocumentShape shape)
    : itemChoices(shape.header.connection(), QString(shape.noun).remove(QLatin1Char(' ')) + QStringLiteral("ItemChoices")),
      itemSearch(itemChoices),
      prompter_(prompter),
      s_(std::move(shape))
{
    itemChoices.setTableName(QStringLiteral("Stock"));
    itemChoices.setOrder(QStringLiteral("Lineno"));
    itemChoices.setReadOnly(true);
}

Document::~Document() = default;

Connection& Document::db() const
{
    return *s_.header.connection();
}

void Document::set(Dataset& ds, const char* field, const QVariant& value)
{
    ds.field(QString::fromLatin1(field)).setValue(value);
}

void Document::setFromRow(Dataset& ds, const QVariantList& row, std::initializer_list<const char*> fields)
{
    // A row may hold more columns than there are fields, and the surplus is ignored; fewer would
    // read past its end.
    Q_ASSERT(qsizetype(fields.size()) <= row.size());
    qsizetype column = 0;
    for (const char* field : fields)
        set(ds, field, row.at(column++));
}

// ------------------------------------------------------------ the document

void Document::openFromMainMenu()
{
    // Details close before their header and open after it, so they aren't read for the rows the
    // header passes on its way to the last one.
    if (hasSerials())
        serials().close();
    lines().close();
    openHeadersAtEnd();
    lines().open();
    if (hasSerials())
        serials().open();
}

void Document::openHeadersAtEnd()
{
    header().close();
    header().setOrder(s_.key);
    // The whole list (or this workstation's), whatever another screen left
    // on it.
    const QString filter = listFilter();
    header().setFilter(filter);
    header().setFiltered(!filter.isEmpty());
    header().openAtEnd();
}

bool Document::standOn(const DocumentShape& s, qint64 document)
{
    readAgain(s.header);
    // A key of 0 is what current() gives for no document, so it is never searched for. The lines
    // and serials are read again even when nothing is found, to match wherever the header stands.
    const bool found = document > 0 && s.header.locate(s.key, document);
    readAgain(s.lines);
    if (s.serials)
        readAgain(*s.serials);
    return found;
}

bool Document::standOn(qint64 document)
{
    readAgain(header());
    const bool found = document > 0 && header().locate(s_.key, document);
    // Goes through the virtual followHeader(), so a family that overrides it also changes how its
    // details are read here; the static overload can't do that.
    followHeader();
    return found;
}

void Document::followHeader()
{
    readAgain(lines());
    if (hasSerials())
        readAgain(serials());
}

void Document::move(Move to)
{
    Dataset& h = header();
    switch (to) {
    case Move::First: h.first(); break;
    case Move::Prior: h.prior(); break;
    case Move::Next: h.next(); break;
    case Move::Last: h.last(); break;
    }
}

qint64 Document::current() const
{
    Dataset& h = header();
    // A header being inserted counts as no document, which makes posted() and editable() both
    // false until it is stored.
    if (!h.isActive() || h.isEmpty() || h.state() == DatasetState::Insert)
        return 0;
    return h.field(s_.key).asInteger();
}

bool Document::posted() const
{
    return current() != 0 && !s_.postedFlag.isEmpty() && header().field(s_.postedFlag).asInteger() == 1;
}

bool Document::hasLines() const
{
    return lines().isActive() && !lines().isEmpty();
}

bool Document::editable() const
{
    return current() != 0 && !posted();
}

bool Document::editing(const Dataset& ds)
{
    return ds.state() == DatasetState::Edit || ds.state() == DatasetState::Insert;
}

void Document::storeHeader()
{
    if (editing(header()) && !header().post())
        header().cancel();
}

void Document::storeLine()
{
    if (editing(lines()) && !lines().post())
        lines().cancel();
}

bool Document::storeHeaderText(const QString& field, const QString& text)
{
    return editable() && storeTyped(header(), field, text);
}

bool Document::storeTyped(Dataset& ds, const QString& field, const QString& text)
{
    Field& f = ds.field(field);
    // Read before anything changes: letters in a number box are refused in
    // words, never stored as 0.
    const bool number = f.type() == FieldType::Float || f.type() == FieldType::Integer;
    const QVariant value = number ? TypedInput::number(f.type(), text) : QVariant(text);
    // A row already being edited keeps its other pending changes, and they are posted, or
    // cancelled, together with this value.
    if (!editing(ds))
        ds.edit();
    f.setValue(value);
    if (ds.post())
        return true;
    ds.cancel();
    return false;
}

qint64 Document::newDocument(const std::function<void(Dataset&)>& fill)
{
    Dataset& h = header();
    // An edit still open on the previous header is posted first, so that it isn't mixed with the
    // new row.
    if (editing(h))
        h.post();
    qint64 id = 0;
    try {
        h.insert();
        fill(h);
        if (!h.post()) {
            h.cancel();
            return 0;
        }
        id = h.field(s_.key).asInteger();
    } catch (const DbError&) {
        // The half-made row is dropped before the error goes on, so the header isn't left in
        // insert state while the caller undoes its work.
        h.cancel();
        throw;
    }
    // Stored, the header stands on the new row (read back as stored, at the
    // end of a list in key order) and its lines and serials have followed
    // it: read again only when a rule left it elsewhere.
    const QString order = h.order().trimmed();
    // No order or the bare key counts as key order, whatever the case: for key "Lineno", "lineno"
    // passes, while "Lineno DESC" doesn't and leads to standOn().
    const bool inKeyOrder = order.isEmpty() || order.compare(s_.key, Qt::CaseInsensitive) == 0;
    if (current() != id || !inKeyOrder || !lines().isActive() || (hasSerials() && !serials().isActive()))
        standOn(id);
    return id;
}

bool Document::storeValues(Dataset& ds, std::initializer_list<std::pair<const char*, QVariant>> values)
{
    if (!editing(ds))
        ds.edit();
    for (const auto& [field, value] : values)
        set(ds, field, value);
    if (ds.post())
        return true;
    ds.cancel();
    return false;
}

// ------------------------------------------------------------ lines

// Serial numbers that name their header too are deleted only when they are
// this document's.
QString Document::ownSerials() const
{
    // With owner column A and row condition B = 1 this gives " AND {A} = ? AND B = 1". The
    // placeholder is there only when an owner column is named, the same test ownSerialsParams()
    // makes, so the two must change together.
    QString rows = s_.serialOwner.isEmpty() ? QString() : QStringLiteral(" AND {%1} = ?").arg(s_.serialOwner);
    if (!s_.serialRows.isEmpty())
        rows += QStringLiteral(" AND ") + s_.serialRows;
    return rows;
}

QVariantList Document::ownSerialsParams(QVariantList params) const
{
    if (!s_.serialOwner.isEmpty())
        params << current();
    return params;
}

void Document::removeLine()
{
    Dataset& l = lines();
    // The serials go first, while the line is still current and its key can be read.
    if (hasSerials())
        RuleUtil::write(db(), QStringLiteral("DELETE FROM {%1} WHERE {%2} = ?").arg(serials().tableName(), s_.serialLink) + ownSerials(),
                        ownSerialsParams({l.field(s_.lineKey).value()}));
    l.remove();
    if (hasSerials() && serials().isActive())
        serials().refresh();
}

void Document::removeAllLines()
{
    const qint64 id = current();
    // The serials are found through the line table, so they must be deleted before the lines; the
    // other way round the subquery would find none and they would stay behind.
    if (hasSerials())
        RuleUtil::write(db(),
                        QStringLiteral("DELETE FROM {%1} WHERE {%2} IN (SELECT {%3} FROM {%4} WHERE {%5} = ?)")
                                .arg(serials().tableName(), s_.serialLink, s_.lineKey, lines().tableName(), s_.lineLink)
                            + ownSerials(),
                        ownSerialsParams({id}));
    RuleUtil::write(db(), QStringLiteral("DELETE FROM {%1} WHERE {%2} = ?").arg(lines().tableName(), s_.lineLink), {id});
}

void Document::lineQtyFromSerials()
{
    Dataset& l = lines();
    // Counted in the table itself, whatever the serials dataset has loaded: three serial rows
    // store a Qty of 3, none stores 0.
    const auto count = RuleUtil::firstRow(
        db(), QStringLiteral("SELECT COUNT(*) FROM {%1} WHERE {%2} = ?").arg(serials().tableName(), s_.serialLink),
        {l.field(s_.lineKey).value()}, 1);
    if (!editing(l))
        l.edit();
    set(l, "Qty", count ? count->at(0).toDouble() : 0.0);
    if (!l.post())
        l.cancel();
    readAgain(serials());
}

// ------------------------------------------------------------ item list

bool Document::showItems(const QString& typed, const QString& field)
{
    // When the search reports nothing to look for, the old filter is cleared too, so the next use
    // doesn't start from a narrowed list.
    if (!itemSearch.typed(typed, FilterText::contains(field, typed))) {
        itemChoices.setFilter(QString());
        return false;
    }
    return true;
}

bool Document::filterItemsByCode(const QString& typed)
{
    return showItems(typed, QStringLiteral("Barcode"));
}

bool Document::filterItemsByName(const QString& typed)
{
    return showItems(typed, QStringLiteral("Arabic_Name"));
}

Document::Result Document::addItem(qint64)
{
    // A family that doesn't override this adds nothing, and addChosenItem() then ends as Stopped
    // as well.
    return Result::Stopped;
}

Document::Result Document::addChosenItem()
{
    // A search still under way could leave the cursor on a row for earlier typing, so it is
    // completed before the row is read.
    itemSearch.finish();
    if (!itemChoices.isActive() || itemChoices.isEmpty())
        return Result::Stopped;
    return addItem(itemChoices.field(QStringLiteral("Lineno")).asInteger());
}
