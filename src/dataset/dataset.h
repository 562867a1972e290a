#pragma once

#include "connection.h"
#include "fieldtype.h"
#include "filter.h"

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <memory>
#include <vector>

class Dataset;

enum class DatasetState { Inactive, Browse, Edit, Insert };
enum class FieldKind { Data, Calculated, Lookup };

// One column of a dataset's current row. Reads of a null value give 0, empty
// text, false or an invalid date, as the screens and rules expect.
class Field {
public:
    Field(Dataset* ds, int index, QString name, FieldType type, FieldKind kind)
        : ds_(ds), index_(index), name_(std::move(name)), type_(type), kind_(kind) {}

    const QString& name() const { return name_; }
    FieldType type() const { return type_; }
    FieldKind kind() const { return kind_; }
    int index() const { return index_; }

    QVariant value() const;
    bool isNull() const;
    double asDouble() const;
    qint64 asInteger() const;
    int asInt() const { return static_cast<int>(asInteger()); }
    QString asString() const;
    bool asBool() const;
    QDate asDate() const;
    QDateTime asDateTime() const;

    // Only in edit or insert state (calculated fields: inside the calculation).
    void setValue(const QVariant& v);
    void clear() { setValue(QVariant()); }
    // The widest text the field's column takes, in characters; 0: no limit.
    int maxLength() const;

private:
    Dataset* ds_;
    int index_;
    QString name_;
    FieldType type_;
    FieldKind kind_;
};

// A cursor over one table (or a read-only query) of a connection, with the
// behaviour the screens and rules were written against: navigation, a filter
// text, an order, a master-detail link, lookup and calculated fields, and
// events around insert, store, delete and scroll.
//
// Only the rows that the filter and link select are read, and of a keyed
// table only their keys up front; the rows themselves are read in pages as
// the cursor or a grid reaches them.
class Dataset : public QObject {
    Q_OBJECT
public:
    using Event = std::function<void(Dataset&)>;
    using FieldEvent = std::function<void(Dataset&, Field&)>;
    // What a guard is asked to allow; the row is the dataset's current one
    // (the edit buffer while storing).
    enum class Write { Insert, Update, Delete };
    using WriteGuard = std::function<void(Dataset&, Write)>;

    enum LocateOption { CaseInsensitive = 1, PartialKey = 2 };
    // rowChanged's row when values of several rows changed, not which rows there are.
    static constexpr int AllRowsChanged = -1;

    Dataset(Connection* connection, QString name, QObject* parent = nullptr);
    ~Dataset() override;

    const QString& name() const { return name_; }
    Connection* connection() const { return conn_; }
    void setConnection(Connection* c);

    // What the dataset reads: a table of the connection's catalog, or a query.
    void setTableName(const QString& table);
    const QString& tableName() const { return tableName_; }
    // read-only; `params` are bound to the query's own ? marks (dates, typed text)
    void setQuery(const QString& selectSql, const QVariantList& params = {});
    void setReadOnly(bool readOnly) { readOnly_ = readOnly; }
    bool isReadOnly() const { return readOnly_ || !querySql_.isEmpty(); }

    // Presentation order, e.g. "Lineno" or "barcode;SRMainId" (each may end in DESC).
    void setOrder(const QString& order);
    const QString& order() const { return order_; }
    // Filter text in the program's syntax; applies while filtered() is on.
    void setFilter(const QString& filter);
    const QString& filter() const { return filter_; }
    void setFiltered(bool on);
    bool filtered() const { return filtered_; }

    // This dataset shows the rows whose detailField equals masterField of the
    // master's current row; rows inserted here take that value.
    void setMaster(Dataset* master, const QString& detailField, const QString& masterField);
    Dataset* master() const { return master_; }

    // Defined before opening.
    void addCalculatedField(const QString& name, FieldType type);
    void addLookupField(const QString& name, FieldType type, const QString& keyField,
                        Dataset* lookupDataset, const QString& lookupKeyField,
                        const QString& resultField);
    // A looked-up value read by the caller's own statement (a sum, a
    // count): given the key field's values of the rows read around the one
    // asked for, null ones too, `read` gives one value for each, in their
    // order. A grid's window of rows is then one call, not one per row.
    using LookupRead = std::function<std::vector<QVariant>(const std::vector<QVariant>& keys)>;
    void addLookupField(const QString& name, FieldType type, const QString& keyField, LookupRead read);

    // Life cycle. open() on an open dataset changes nothing.
    void open();
    // open() for a list shown at once (a panel that drops): its first page
    // of rows read with its first row, not when the grid first paints.
    void openShown();
    // open() and last() in one: a list in rising key order reads its last
    // rows alone, never its first ones (a new document's list).
    void openAtEnd();
    void close();
    bool isActive() const { return state_ != DatasetState::Inactive; }
    void refresh();  // reads again, keeping the current row when it still exists
    // Reads the current row again as the database holds it now, leaving the
    // other rows and the cursor where they are (a large list is not read
    // again to stand on one row). False, and nothing changed, when the row
    // is gone or is being edited.
    bool refreshCurrentRow();
    // Reads the rows again. When the selection still holds the same rows in
    // the same order they are read anew where they stand: the cursor stays,
    // the current row is read now and the others when asked for, and the
    // controls hear of changed rows (a grid keeps its place); otherwise as
    // refresh().
    void rereadRows();
    // The calculated and looked-up values of the rows read are worked out
    // again when next asked for: what they come from (another list, the
    // master row) changed while the rows themselves did not.
    void recalculate();
    DatasetState state() const { return state_; }

    // Navigation. Moving while a row is being edited stores it first.
    void first();
    void last();
    void next();
    void prior();
    void moveTo(int row);  // 0-based
    bool eof() const { return eof_; }
    bool bof() const { return bof_; }
    bool isEmpty() const;
    int recordCount() const;
    // Rows a grid may show before the selection is counted; a large
    // selection is counted (recordCount) only when asked.
    int countedSoFar() const { return count_; }
    bool hasUncountedRows() const { return !countKnown_; }
    int recNo() const { return cur_; }  // 0-based, -1 when empty

    // Moves to the first row (in the dataset's order) whose fields equal the values.
    bool locate(const QString& field, const QVariant& value, int options = 0);
    bool locate(const QStringList& fields, const QVariantList& values, int options = 0);

    // Fields by name in any letter case; throws DbError for an unknown name.
    Field& field(const QString& name);
    Field* findField(const QString& name);
    const std::vector<std::unique_ptr<Field>>& fields() const { return fields_; }
    bool modified() const { return modified_; }

    // Editing.
    void insert();
    void append() { insert(); }
    void edit();
    // Returns false when an event handler abandoned the store (AbortOperation).
    // Throws DbError when the database refuses the row; the edit is kept.
    bool post();
    void cancel();
    void remove();
    // Deletes the current row only while the condition (SQL on the row's own
    // columns, "?" parameters) holds in the database; false when it does not,
    // and the row is read again.
    bool removeIf(const QString& conditionSql, const QVariantList& params = {});

    // Value of a field in any row without moving the cursor (grids, totals).
    QVariant valueAt(int row, const QString& field);
    QVariant valueAt(int row, int fieldIndex);
    // The named stored fields of every row the dataset selects, in its order,
    // as the database holds them now: one narrow statement, no row loaded
    // (totals over a selection just read). While a row is being edited the
    // rows are read as valueAt gives them.
    QList<QVariantList> storedValues(const QStringList& fieldNames);
    // The key of the current row (null when empty or the table has no key).
    QVariant currentKey() const;

    // Suspends the change and move signals while code walks the rows; the
    // controls hear of what happened once, when the last caller is done.
    void disableControls();
    void enableControls();

    // Events, run in the order registered.
    void onBeforeInsert(Event e) { beforeInsert_.push_back(std::move(e)); }
    void onAfterInsert(Event e) { afterInsert_.push_back(std::move(e)); }
    void onBeforePost(Event e) { beforePost_.push_back(std::move(e)); }
    void onAfterPost(Event e) { afterPost_.push_back(std::move(e)); }
    void onBeforeDelete(Event e) { beforeDelete_.push_back(std::move(e)); }
    void onAfterDelete(Event e) { afterDelete_.push_back(std::move(e)); }
    void onAfterScroll(Event e) { afterScroll_.push_back(std::move(e)); }
    void onCalcFields(Event e) { calcFields_.push_back(std::move(e)); }
    void onFieldChange(const QString& field, FieldEvent e);

    // With a guard, a store or delete runs in one transaction: the guards
    // first (a DbError from one refuses the change, the edit is kept), then
    // the write and the after-store or after-delete events, so that what
    // those events write commits or rolls back with the row.
    // A guard that leaves new rows alone (a new document has nothing to
    // check) keeps their store out of a transaction.
    void addWriteGuard(WriteGuard g, bool guardsInserts = true)
    {
        writeGuards_.push_back({std::move(g), guardsInserts});
    }

    // For a caller that stores many existing rows again inside a transaction
    // of its own, has taken there what the guards take, and reads the
    // dataset again when it is done: while on, a row stored again inside a
    // transaction runs no guard, is not read back (the dataset holds the
    // values stored until it is read again) and is held, not yet written.
    // The rows held are written together, one statement for up to a hundred,
    // by writeStoredTogether(), when this is turned off, and before any other
    // write of this dataset; until then the database holds them as they were.
    // Their write fails as a row's store does (DbError) when one was changed
    // meanwhile. New rows and stores outside a transaction are unchanged.
    void setStoringTogether(bool on);
    void writeStoredTogether();
    // Whether a row stored since storing together was last turned on changed
    // (was held): when none did, the dataset holds its rows as read and needs
    // no reading again.
    bool heldSinceStoringTogether() const { return heldSince_; }
    // Off, the rows held dropped unwritten: the caller's transaction failed.
    void dropStoredTogether() noexcept;

signals:
    void reset();              // rows read again, opened or closed
    void rowChanged(int row);  // values of one row changed; AllRowsChanged: of any row read
    void currentChanged(int row);
    void rowsCounted(int before, int after);  // rows beyond the first window, counted now

private:
    friend class Field;
    // Reads a typed search's rows in steps and installs them (steppedsearch.h).
    friend class SteppedSearch;
    struct Record {
        QVector<QVariant> values;    // every field: data, calculated, lookup
        QVector<QVariant> original;  // data fields as read
        QVector<bool> lookupDone;
        bool calcDone = false;
    };
    // The selected rows' keys and the rows read so far, by position. A small
    // selection is one window holding every key. A large one is cut into
    // windows of a fixed number of keys, each read when a row in it is first
    // wanted, so that opening a large table reads only what is shown; it
    // becomes one window again when a row is added or removed, or a key's
    // position cannot be counted.
    struct Window {
        std::vector<QVariant> keys;
        std::vector<std::unique_ptr<Record>> rows;
    };
    struct LookupDef {
        int fieldIndex;
        int keyIndex;
        Dataset* dataset;
        QString lookupKey;
        QString result;
        LookupRead read;
    };
    struct ExtraDef {
        QString name;
        FieldType type;
        FieldKind kind;
        QString keyField;
        Dataset* lookupDataset = nullptr;
        QString lookupKey;
        QString result;
        LookupRead read;
    };

    void buildFields();
    QString columnsSql() const;
    QString fromSql() const;
    bool fieldsCurrent() const;
    // Whether a filter's contains-searches are narrowed by the table's
    // search index, or compiled as plain comparisons (noting whether the
    // index would have served one).
    enum class SearchIndex { Narrow, Skip };
    SqlCondition whereCondition(SearchIndex index = SearchIndex::Narrow, bool* indexWouldServe = nullptr) const;
    QString orderSql(bool reversed = false) const;
    void fetch();
    // The keys a keyed list's filter selected, laid out as fetch lays them
    // out; readAnew: read now, not picked among the last whole selection.
    void installKeys(std::vector<QVariant> keys, const SqlCondition& asked, bool readAnew);
    // Whether the last whole selection holds every row `plain` selects,
    // and then their keys, asked among its own.
    bool pickAmongWhole(const SqlCondition& plain, std::vector<QVariant>* keys) const;
    // Whether the last selection, cut at its first rows in key order (the
    // same direction), holds every row `plain` selects up to its last key:
    // then their keys, and that last key, past which the rest lie.
    bool pickAmongFirst(const SqlCondition& plain, bool descending, std::vector<QVariant>* keys, QVariant* past) const;
    // The condition a filter would give, the dataset's own filter unchanged.
    SqlCondition conditionFor(const QString& filter, SearchIndex index, bool* indexWouldServe = nullptr);
    // The list filtered on `filter`, its rows those keys (a search's result
    // found elsewhere), the cursor on the first, the controls told.
    void showSearched(const QString& filter, std::vector<QVariant> keys, const SqlCondition& asked, bool readAnew);
    // open() reading the first rows at once.
    void openReading(int firstRows);
    // Just read: browsing from the first row (the first `rows` of them
    // read), the controls told.
    void showFromFirst(int rows = 1);
    static int searchWanted();
    static int searchScanAhead();
    // After the rows were read again: the cursor on the row it stood on (by
    // its key), or as near its place as the rows allow; the controls told.
    void standAgain(const QVariant& key, int oldRow);
    // The selection's keys and rows in one statement, when it is small
    // enough to be held whole (false, nothing changed, when it is not).
    bool readWhole();
    void setAllRows(std::vector<QVariant> keys, std::vector<std::unique_ptr<Record>> rows);
    Window& windowOf(int row) const;
    const QVariant& keyAt(int row) const;
    std::unique_ptr<Record>& rowAt(int row);
    void readAllKeys();
    void countRows() const;
    // The rows the dataset's filter selects, counted by the database.
    int countSelection() const;
    // A large selection in key order gone to its end holds only its last
    // rows, as if they were all of it, until a row before them is wanted.
    void readTail();
    void countHead();
    QString narrowingSql(const QString& column, const QString& pattern) const;
    static bool narrowerThan(const SqlCondition& now, const SqlCondition& before);
    static bool surelyWithin(const SqlCondition& now, const SqlCondition& before);
    // The keys of a narrower selection, asked among those of the whole one
    // read just before (none when it held none).
    std::vector<QVariant> keysAmongWhole(const SqlCondition& plain) const;
    std::vector<QVariant> selectKeys(bool reversed, int limit, int offset) const;
    // The keys a statement selecting the key column gives, as the key field's values.
    std::vector<QVariant> readKeys(const QString& sql, const QVariantList& params) const;
    void ensureLoaded(int row, int rows = 0);  // rows from row on; 0: a page
    // A row from the values read for the data fields, in their order (taken from read).
    std::unique_ptr<Record> recordFromValues(std::vector<QVariant>& read) const;
    std::unique_ptr<Record> readRowByKey(const QVariant& key);
    Record* currentRecord();
    const Record* currentRecord() const;
    QVariant fieldValue(int index);
    void setFieldValue(int index, const QVariant& v);
    // row: where rec stands among the rows read (-1: the edit buffer), for
    // the look-ups its calculation reads.
    void computeCalculated(Record* rec, int row);
    // row: where rec stands among the rows read (-1: the edit buffer); the
    // rows read around it are looked up with it.
    QVariant computeLookup(Record* rec, int fieldIndex, int row = -1);
    QVariant lookupResult(const QString& keyField, const QVariant& key, const QString& result);
    // lookupResult of many keys in one statement, in the keys' order.
    std::vector<QVariant> lookupResults(const QString& keyField, const std::vector<QVariant>& keys,
                                        const QString& result);
    void checkActive() const;
    void checkBrowseMode();
    void setCurrent(int row, bool fireScroll);
    void fireScroll();
    void masterChanged();
    void emitReset();
    void emitRowChanged(int row);
    int findKey(const QVariant& key);
    bool orderedByKeyOnly(bool* descending) const;
    void checkFinite() const;
    QVariant checkedValue(const Field& f, const QVariant& v) const;
    int columnWidth(int index) const;
    void fitTextsToColumns();
    void writeInsert();
    // The data fields of the row being edited that differ from the row as read.
    std::vector<int> changedFields();
    void writeUpdate();
    struct HeldStore;
    // stored, when given, receives the row as the database now holds it,
    // read with the change itself.
    void writeChange(const HeldStore& change, const Record& orig, std::unique_ptr<Record>* stored = nullptr);
    // The stored row read from a write's RETURNING columns.
    std::unique_ptr<Record> returnedRow(QSqlQuery& q);
    void storeRow();
    bool prepareRemove();
    bool deleteRow(const QString& extraCondition, const QVariantList& extraParams);
    template <typename F> void guarded(Write w, F&& write);
    void run(const std::vector<Event>& events);

    Connection* conn_;
    QString name_;
    QString tableName_;
    const TableDef* table_ = nullptr;
    QString querySql_;
    QVariantList queryParams_;
    bool readOnly_ = false;
    QString order_;
    QString filter_;
    bool filtered_ = false;

    Dataset* master_ = nullptr;
    QString detailField_;
    QString masterField_;
    std::vector<Dataset*> details_;
    QVariant linkValue_;

    std::vector<ExtraDef> extras_;
    std::vector<LookupDef> lookups_;
    std::vector<std::unique_ptr<Field>> fields_;
    std::vector<std::pair<int, int>> textColumns_;  // data fields of text columns, and their widths
    std::vector<int> amountFields_;                 // data fields of amounts
    QHash<QString, int> fieldIndex_;
    // Names as the code spells them, so that a look-up folds a name's case once.
    QHash<QString, int> spelledIndex_;
    mutable QString columnsSql_;
    const TableDef* builtFor_ = nullptr;  // the table the fields were made from
    quint64 builtCatalog_ = 0;            // the catalog's changes then
    int dataFieldCount_ = 0;
    int keyIndex_ = -1;

    bool keyed_ = false;
    mutable std::vector<std::unique_ptr<Window>> windows_;
    mutable int count_ = 0;
    mutable bool countKnown_ = true;
    // The rows held are the selection's last ones (readTail): positions
    // count from the first of them, the rows before are neither read nor
    // counted.
    bool headUnread_ = false;
    mutable QHash<QString, bool> narrows_;  // column and pattern: the search index narrows it
    // The last search whose first rows in key order held fewer than a
    // window: a narrower one is asked of the index at once.
    SqlCondition sparse_;
    bool sparseDescending_ = false;
    // The last filtered selection read whole (no more rows than a window),
    // or cut at its first rows in key order, its keys, and when: a text
    // typed on after it selects among them.
    SqlCondition whole_;
    std::vector<QVariant> wholeKeys_;
    qint64 wholeAtMs_ = 0;
    bool wholeCut_ = false;
    bool wholeDescending_ = false;
    bool wholeServes(const SqlCondition& plain) const;
    int windowRows_ = 0;  // 0: one window holds everything
    int firstWindowRows_ = 0;  // the first window's size, when windowed
    int windowOfRow(int row) const;
    int windowStart(int window) const;
    // Position of each key, built when first needed and dropped when rows move.
    mutable QHash<QString, int> keyPos_;
    mutable bool keyPosValid_ = false;
    int loaded_ = 0;

    DatasetState state_ = DatasetState::Inactive;
    int cur_ = -1;
    bool eof_ = true;
    // The connection's quiet mark when the whole selection was last read
    // with its rows (-1: not since), so that its stored values can be taken
    // from them while nothing was asked of the database since.
    qint64 wholeReadAt_ = -1;
    bool bof_ = true;
    std::unique_ptr<Record> buffer_;  // the row being edited or inserted
    int insertFrom_ = -1;
    bool modified_ = false;
    Record* calcTarget_ = nullptr;  // set while calculated fields are computed
    int calcRow_ = -1;              // and the row it stands on
    int disabled_ = 0;
    bool resetPending_ = false;
    static constexpr int NoRowChanged = -2;
    int changedPending_ = NoRowChanged;  // a row, AllRowsChanged, or none
    bool movePending_ = false;

    std::vector<Event> beforeInsert_, afterInsert_, beforePost_, afterPost_, beforeDelete_,
        afterDelete_, afterScroll_, calcFields_;
    QHash<int, std::vector<FieldEvent>> fieldChange_;
    struct GuardDef {
        WriteGuard guard;
        bool guardsInserts;
    };
    std::vector<GuardDef> writeGuards_;
    bool storingTogether_ = false;
    bool storedTogether() const;
    // A row stored together, not yet written: its key and the fields that
    // changed, with their values and the values read, as bound.
    struct HeldStore {
        QVariant key;
        std::vector<int> fields;
        QVariantList values;
        QVariantList was;
    };
    std::vector<HeldStore> heldStores_;
    bool holding_ = false;  // the row being stored is held, not written
    bool heldSince_ = false;
    QHash<QString, size_t> heldAt_;  // by key
    void holdStore(HeldStore store);
    void writeHeld(const std::vector<HeldStore>& held, size_t from, size_t to);
    QHash<QString, std::vector<FieldEvent>> pendingFieldChange_;
};
