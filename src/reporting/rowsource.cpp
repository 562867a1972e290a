/*
 * Serves rows held in memory as a SQLite virtual table, so that ordinary SQL can read them. The
 * constructor registers a module and creates the table; show() then only swaps the source in the
 * shared Slot. For a query, SQLite calls bestIndex to choose key bounds and direction, filter to
 * turn them into a range of rows, and next, eof and column to walk it. Keys count from 1 and rows
 * from 0, so the code converts between them at each crossing. Each scan holds its own reference to
 * the source it started on.
 */
#include "rowsource.h"

#include "catalog.h"
#include "connection.h"
#include "dberror.h"
#include "latin1.h"

#include <QSqlDriver>
#include <QStringList>
#include <cmath>
#include <sqlite3.h>

RowSource::~RowSource() = default;

// What the table's module reads: the rows shown now.
struct RowSourceTable::Slot {
    // Null until the first show(), and again after show(nullptr); scans then find no rows.
    std::shared_ptr<const RowSource> rows;
    QByteArray schema;  // the table's columns as SQLite declares them
};

namespace {

using Slot = RowSourceTable::Slot;

// `base` must stay the first member: SQLite hands back a pointer to it and the callbacks cast that
// to Table. Cursor follows the same rule.
struct Table {
    sqlite3_vtab base{};
    std::shared_ptr<Slot> slot;
};

// A scan over rows first..last (0-based, inclusive), up or down.
struct Cursor {
    sqlite3_vtab_cursor base{};
    std::shared_ptr<const RowSource> rows;  // kept while the scan runs
    // The defaults describe an empty range, as `last` lies before `first`.
    qint64 at = 0, first = 0, last = -1;
    bool down = false;

    // An empty range is done at once either way: with first 0 and last -1, an upward scan starts
    // at 0 > -1 and a downward one at -1 < 0.
    bool done() const { return down ? at < first : at > last; }
};

// What xBestIndex hands xFilter in idxNum: which bounds of the key came, in
// this order, and the direction.
enum Plan : int {
    Equal = 1,
    Lower = 2,
    LowerStrict = 4,
    Upper = 8,
    UpperStrict = 16,
    Descending = 32,
};

// Serves as both xCreate and xConnect, since the table stores nothing that would have to be made
// the first time. `aux` points to a shared pointer that the module owns; the copy taken here keeps
// the Slot alive for as long as the table.
int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char** error)
{
    auto slot = *static_cast<std::shared_ptr<Slot>*>(aux);
    if (const int rc = sqlite3_declare_vtab(db, slot->schema.constData()); rc != SQLITE_OK) {
        *error = sqlite3_mprintf("%s", sqlite3_errmsg(db));
        return rc;
    }
    auto* t = new Table;
    t->slot = std::move(slot);
    *out = &t->base;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* vtab)
{
    delete reinterpret_cast<Table*>(vtab);
    return SQLITE_OK;
}

bool isKey(int column)
{
    return column == 0 || column == -1;  // the key column or the rowid
}

// Picks at most one equality, or one lower and one upper bound, on the key. When several of a kind
// come, the last one wins; those not passed on keep argvIndex 0, and SQLite tests them itself on
// each row.
int bestIndex(sqlite3_vtab* vtab, sqlite3_index_info* info)
{
    int equal = -1, lower = -1, upper = -1;
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        // An unusable constraint has no value at hand in the plan being weighed, so it cannot
        // narrow the scan.
        if (!c.usable || !isKey(c.iColumn))
            continue;
        switch (c.op) {
        case SQLITE_INDEX_CONSTRAINT_EQ:
            equal = i;
            break;
        case SQLITE_INDEX_CONSTRAINT_GT:
        case SQLITE_INDEX_CONSTRAINT_GE:
            lower = i;
            break;
        case SQLITE_INDEX_CONSTRAINT_LT:
        case SQLITE_INDEX_CONSTRAINT_LE:
            upper = i;
            break;
        default:
            break;
        }
    }
    int plan = 0, arg = 0;
    // Numbers the arguments in the order of the calls, which must match the order filter() reads
    // them: equal, or else lower and then upper. `omit` tells SQLite not to test the condition
    // again, so filter() has to apply it exactly, fractions, text and nulls included.
    const auto use = [&](int i, int flag) {
        plan |= flag;
        info->aConstraintUsage[i].argvIndex = ++arg;
        info->aConstraintUsage[i].omit = 1;
    };
    // At least 1, so that an empty or missing source still gives a positive cost.
    const double all = double(std::max(1, reinterpret_cast<Table*>(vtab)->slot->rows
                                               ? reinterpret_cast<Table*>(vtab)->slot->rows->rowCount()
                                               : 1));
    // One key value finds at most one row, so other bounds would gain nothing and are left to
    // SQLite.
    if (equal >= 0) {
        use(equal, Equal);
        info->estimatedCost = 1;
        info->estimatedRows = 1;
        info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
    } else {
        if (lower >= 0)
            use(lower, info->aConstraint[lower].op == SQLITE_INDEX_CONSTRAINT_GT ? Lower | LowerStrict : Lower);
        if (upper >= 0)
            use(upper, info->aConstraint[upper].op == SQLITE_INDEX_CONSTRAINT_LT ? Upper | UpperStrict : Upper);
        // A rough guess that each bound halves the rows: 1000 rows with both bounds give a cost of
        // 250 and an estimate of 251 rows.
        const double share = (lower >= 0 ? 0.5 : 1.0) * (upper >= 0 ? 0.5 : 1.0);
        info->estimatedCost = all * share;
        info->estimatedRows = sqlite3_int64(all * share) + 1;
    }
    // Rows come in key order, either way.
    if (info->nOrderBy == 1 && isKey(info->aOrderBy[0].iColumn)) {
        // SQLite then skips its own sort and relies on the scan's direction, so Descending must
        // reach filter() in the plan.
        info->orderByConsumed = 1;
        if (info->aOrderBy[0].desc)
            plan |= Descending;
    }
    info->idxNum = plan;
    return SQLITE_OK;
}

int open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
{
    auto* c = new Cursor;
    *out = &c->base;
    return SQLITE_OK;
}

int close(sqlite3_vtab_cursor* cursor)
{
    delete reinterpret_cast<Cursor*>(cursor);
    return SQLITE_OK;
}

// A bound of the key as the row's place; a bound that is no whole number
// falls between rows.
qint64 place(sqlite3_value* v, bool up)
{
    const double d = sqlite3_value_double(v);
    const double n = up ? std::ceil(d) : std::floor(d);
    if (n > 1e15)
        return qint64(1e15);
    if (n < -1e15)
        return qint64(-1e15);
    return qint64(n) - 1;
}

// Starts with the whole range and narrows it by each bound in the plan. It may run again on the
// same cursor, so every field of the range is set afresh. The row count is read here and not when
// the plan is made, so a statement run again after show() gets the new source's range.
int filter(sqlite3_vtab_cursor* cursor, int plan, const char*, int argc, sqlite3_value** argv)
{
    auto* c = reinterpret_cast<Cursor*>(cursor);
    const auto* t = reinterpret_cast<const Table*>(cursor->pVtab);
    c->rows = t->slot->rows;
    const qint64 count = c->rows ? c->rows->rowCount() : 0;
    c->first = 0;
    c->last = count - 1;
    int arg = 0;
    // Text that reads as a number, such as '5', counts as one here, as it would when compared with
    // an integer column.
    const auto numeric = [](sqlite3_value* v) {
        const int type = sqlite3_value_numeric_type(v);
        return type == SQLITE_INTEGER || type == SQLITE_FLOAT;
    };
    if (plan & Equal) {
        sqlite3_value* v = argv[arg++];
        const double d = sqlite3_value_double(v);
        const qint64 row = place(v, true);
        // With 10 rows, key 3 or 3.0 gives row 2; 3.5, 0, 11, null and plain text match nothing
        // and leave the range empty.
        if (!numeric(v) || d != std::floor(d) || row < 0 || row >= count) {
            c->last = -1;
        } else {
            c->first = row;
            c->last = row;
        }
    }
    if (plan & Lower) {
        sqlite3_value* v = argv[arg++];
        if (sqlite3_value_type(v) == SQLITE_NULL || !numeric(v)) {
            // Text sorts after every number, null compares with nothing.
            c->last = -1;
        } else {
            const double d = sqlite3_value_double(v);
            qint64 from = place(v, true);
            // Only a whole bound needs the step: "> 2" moves from row 1 to row 2, while "> 2.5"
            // was already rounded up to row 2.
            if ((plan & LowerStrict) && d == std::floor(d))
                ++from;
            c->first = std::max(c->first, from);
        }
    }
    if (plan & Upper) {
        sqlite3_value* v = argv[arg++];
        // Text that is no number leaves the range as it is, since every number sorts before it;
        // null matches nothing.
        if (sqlite3_value_type(v) == SQLITE_NULL) {
            c->last = -1;
        } else if (numeric(v)) {
            const double d = sqlite3_value_double(v);
            qint64 to = place(v, false);
            // "< 3" moves from row 2 back to row 1, while "< 2.5" was already rounded down to row
            // 1.
            if ((plan & UpperStrict) && d == std::floor(d))
                --to;
            c->last = std::min(c->last, to);
        }
    }
    Q_ASSERT(arg <= argc);
    c->down = plan & Descending;
    c->at = c->down ? c->last : c->first;
    return SQLITE_OK;
}

int next(sqlite3_vtab_cursor* cursor)
{
    auto* c = reinterpret_cast<Cursor*>(cursor);
    c->at += c->down ? -1 : 1;
    return SQLITE_OK;
}

int eof(sqlite3_vtab_cursor* cursor)
{
    return reinterpret_cast<Cursor*>(cursor)->done();
}

// Hands a cell to SQLite by its type. Types without a case of their own, dates among them, go as
// the text QVariant makes of them, or as null when they hold nothing.
void result(sqlite3_context* ctx, const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
        sqlite3_result_null(ctx);
        break;
    case QMetaType::QString: {
        const QString text = v.toString();
        // A null string becomes NULL, while an empty one stays an empty text.
        if (text.isNull())
            sqlite3_result_null(ctx);
        else
            sqlite3_result_text16(ctx, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::Bool:
        sqlite3_result_int64(ctx, v.toLongLong());
        break;
    case QMetaType::Double:
        sqlite3_result_double(ctx, v.toDouble());
        break;
    default:
        if (v.isNull()) {
            sqlite3_result_null(ctx);
        } else {
            const QString text = v.toString();
            sqlite3_result_text16(ctx, text.utf16(), int(text.size() * sizeof(char16_t)), SQLITE_TRANSIENT);
        }
        break;
    }
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int n)
{
    const auto* c = reinterpret_cast<const Cursor*>(cursor);
    // The key is not asked of the source but worked out from the place; column 1 of the table is
    // therefore the source's column 0.
    if (n == 0)
        sqlite3_result_int64(ctx, c->at + 1);
    else
        result(ctx, c->rows->value(int(c->at), n - 1));
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite_int64* out)
{
    *out = reinterpret_cast<const Cursor*>(cursor)->at + 1;
    return SQLITE_OK;
}

sqlite3_module rowsModule()
{
    sqlite3_module m{};
    m.iVersion = 1;
    m.xCreate = connect;
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

// SQLite keeps the pointer to this module, so it must outlive every connection it is registered
// on.
const sqlite3_module module = rowsModule();

// Builds the statement that tells SQLite the columns; an Integer column "No" and a Float column
// "Amount" give CREATE TABLE x("No" INTEGER, "Amount" REAL). Types other than whole numbers,
// booleans and floats are declared TEXT.
QByteArray declaration(const TableDef& table)
{
    QStringList columns;
    for (const ColumnDef& c : table.columns) {
        const bool whole = c.type == FieldType::Integer || c.type == FieldType::Bool;
        const bool number = c.type == FieldType::Float;
        columns << s("\"%1\" %2").arg(c.name, whole ? s("INTEGER") : number ? s("REAL") : s("TEXT"));
    }
    return s("CREATE TABLE x(%1)").arg(columns.join(s(", "))).toUtf8();
}

} // namespace

RowSourceTable::RowSourceTable(Connection& c, const TableDef& table) : slot_(std::make_shared<Slot>())
{
    // isKey() and column() take column 0 for the row number, so a key anywhere else would be
    // answered wrongly.
    if (table.columns.isEmpty() || table.key != table.columns.first().name)
        throw DbError(s("%1: the key must be the first column").arg(table.name));
    slot_->schema = declaration(table);
    c.open(ConnectionParams::sqlite(s(":memory:")));
    c.catalog() = Catalog();
    c.catalog().add(table);
    const QVariant handle = c.database().driver()->handle();
    // The variant's type is compared first, because the cast would misread the handle of another
    // driver.
    sqlite3* db = qstrcmp(handle.typeName(), "sqlite3*") == 0 ? *static_cast<sqlite3* const*>(handle.constData()) : nullptr;
    if (!db)
        throw DbError(s("%1: no SQLite database").arg(table.name));
    const QByteArray name = "rows_" + table.name.toUtf8();
    // The module gets its own shared pointer, which SQLite deletes through the callback when the
    // connection closes, or at once if registering fails. The Slot can thus outlive this object.
    const int rc = sqlite3_create_module_v2(db, name.constData(), &module, new std::shared_ptr<Slot>(slot_),
                                            [](void* aux) { delete static_cast<std::shared_ptr<Slot>*>(aux); });
    if (rc != SQLITE_OK)
        throw DbError(s("%1: %2").arg(table.name, QString::fromUtf8(sqlite3_errmsg(db))));
    c.execDirect(s("CREATE VIRTUAL TABLE %1 USING %2").arg(c.quote(table.name), QString::fromUtf8(name)));
}

RowSourceTable::~RowSourceTable() = default;

void RowSourceTable::show(std::shared_ptr<const RowSource> rows)
{
    // Only the Slot's reference changes; a running cursor has its own, and the old source goes
    // when the last such scan closes.
    slot_->rows = std::move(rows);
}
