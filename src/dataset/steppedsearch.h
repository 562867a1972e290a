#pragma once

#include "filter.h"

#include <QObject>
#include <QString>
#include <QVariant>
#include <exception>
#include <memory>
#include <vector>

class Dataset;
class SentQuery;

// A typed search over a list in key order, read a slice of the table at a
// time on the event loop: a key typed while it runs is handled at once, and
// the search for the new text drops the older one. Each slice is sized to
// take a few milliseconds on the engine at hand.
//
// The rows found are those, in the order, that opening the list on the
// filter gives; they replace the list's rows only when the search is done,
// and only the newest search's rows ever do. Until then the list shows what
// it showed. A list that is not a keyed table read in key order (or has a
// master) is filtered at once, as before.
class SteppedSearch : public QObject {
    Q_OBJECT
public:
    explicit SteppedSearch(Dataset& list, QObject* parent = nullptr);
    ~SteppedSearch() override;

    Dataset& list() const { return list_; }

    // Filters the list on `filter` (the program's filter syntax). The first
    // slice is read before returning, so a small table is done at once.
    // Throws DbError as opening the list does.
    void start(const QString& filter);
    // The rest read now (Enter pressed before the list was full): the list
    // then holds what the search finds. Rethrows a failure of a step run on
    // the event loop.
    void finish();
    // Dropped; the list keeps what it shows.
    void stop();
    // What a search box's text asks: an empty box stops the search and
    // closes the list (false); any other text starts the search of `filter`
    // (true: the list is to be shown).
    bool typed(const QString& text, const QString& filter);
    bool running() const { return running_; }
    // The rest was handed to the server, whose answer is awaited.
    bool awaitingServer() const { return handOffPending(); }
    // Counts the searches started: a step queued for an older one does nothing.
    quint64 generation() const { return generation_; }

signals:
    // The newest search's rows are in the list.
    void done();
    // A step run on the event loop failed; the search stopped.
    void failed(const QString& message);

private:
    void queueStep();
    // Reads one slice; true when the search is complete.
    bool step();
    bool readByIndex();
    // On a server, the rest handed over without waiting: its rows are
    // installed when they come (handedOver), and the next search cancels it.
    bool sendRest(const SqlCondition& condition);
    void handedOver();
    bool handOffPending() const;
    void reportFailure(const std::exception& e);
    // Where the filter finds only rows a search index finds, the index is
    // read in ranges of keys instead of the table in slices: one range; true
    // when the search is complete.
    bool rangeStep();
    Dialect::RangeQuery rangeQueryFor(const QString& filter) const;
    // The table's lowest and highest keys, read once a search; false when
    // it has none.
    bool readKeyBounds();
    void install();
    std::vector<QVariant> readRange(const SqlCondition& condition, const QVariant& upTo, int limit) const;
    QString rangeSql(const SqlCondition& condition, const QVariant& upTo, int limit, QVariantList* params) const;

    Dataset& list_;
    quint64 generation_ = 0;
    bool running_ = false;
    std::exception_ptr failure_;

    QString filter_;
    SqlCondition plain_;  // the filter as a plain comparison: what the slices ask
    bool searchable_ = false;  // a search index could serve it
    bool indexChecked_ = false;
    bool descending_ = false;
    std::vector<QVariant> keys_;  // found so far, in the list's order
    QVariant after_;              // the last key read past; null: the table's start
    int scanned_ = 0;
    // Rows of the table a slice reads, kept from search to search.
    int sliceRows_ = 2000;
    Dialect::RangeQuery range_;  // empty: the table read in slices
    bool boundsRead_ = false;
    bool hasKeys_ = false;
    qlonglong firstKey_ = 0;  // the table's keys when first asked in this search
    qlonglong lastKey_ = 0;
    // Keys a range of the index covers, kept from search to search.
    qlonglong rangeKeys_ = 4096;
    std::unique_ptr<SentQuery> handOff_;
    // Begun with the rows a broader text's first rows held: the list's
    // record of when it was read stays that text's.
    bool fromFirst_ = false;
};
