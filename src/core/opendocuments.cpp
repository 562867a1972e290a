/*
 * Carries open documents across a rebuild of the connection in three static lists: the registered
 * watches, the datasets to open again, and the key each shown document stood on. remember fills
 * the last two while the rows are still in memory; restore empties them, opens the datasets, then
 * locates each key. The entries hold QPointers, so a dataset or screen destroyed in between is
 * skipped.
 */
#include "opendocuments.h"

#include "connection.h"
#include "dataset.h"
#include "dberror.h"
#include "prompter.h"

#include <QList>
#include <QPointer>
#include <QVariant>
#include <utility>

namespace OpenDocuments {

namespace {

struct Watch {
    QPointer<Dataset> header;
    QPointer<QObject> screen;
    QString noun;
    std::function<bool()> showing;
    std::function<void()> close;
};

struct Place {
    QPointer<Dataset> header;
    QVariant key;
    Watch watch;
};

QList<Watch>& watches()
{
    static QList<Watch> list;
    return list;
}

QList<QPointer<Dataset>>& reopen()
{
    static QList<QPointer<Dataset>> list;
    return list;
}

QList<Place>& places()
{
    static QList<Place> list;
    return list;
}

// remember dereferences w.header without a null check, so ended entries have to be removed before
// it walks the list.
void dropEnded()
{
    watches().removeIf([](const Watch& w) { return !w.screen || !w.header; });
}

} // namespace

void watch(Dataset& header, QObject* screen, const QString& noun, std::function<bool()> showing,
           std::function<void()> close)
{
    dropEnded();
    // Registering the same screen and header again replaces the earlier entry, so one document is
    // not recorded twice.
    watches().removeIf([screen, &header](const Watch& w) { return w.screen == screen && w.header == &header; });
    watches().append({&header, screen, noun, std::move(showing), std::move(close)});
}

void remember(const Connection& connection, const QList<Dataset*>& datasets)
{
    dropEnded();
    QList<QPointer<Dataset>> active;
    for (Dataset* d : datasets)
        if (d->connection() == &connection && d->isActive())
            active.append(d);
    // Nothing open: the connection is being rebuilt a second time before a
    // login, and what the first time remembered still stands.
    if (active.isEmpty())
        return;
    reopen() = active;
    places().clear();
    for (const Watch& w : std::as_const(watches())) {
        if (w.header->connection() != &connection || !w.header->isActive() || !w.showing())
            continue;
        // The key of the row on screen is in memory: nothing is asked of a
        // connection that may be gone.
        const QVariant key = w.header->currentKey();
        // A header with no current key leaves no place, so restore neither searches for it nor
        // closes its screen.
        if (!key.isNull())
            places().append({w.header, key, w});
    }
}

void restore(Prompter& prompter)
{
    // Both lists are emptied before anything is opened, so an open that throws leaves nothing
    // behind for a second restore.
    const QList<QPointer<Dataset>> open = std::exchange(reopen(), {});
    const QList<Place> shown = std::exchange(places(), {});
    for (const QPointer<Dataset>& d : open)
        if (d && !d->isActive())
            d->open();
    for (const Place& p : shown) {
        if (!p.header || !p.watch.screen)
            continue;
        // A watched header need not have been among the datasets given to remember, so it can
        // still be closed here.
        if (!p.header->isActive())
            p.header->open();
        const QString keyField = p.header->connection()->table(p.header->tableName()).key;
        if (p.header->locate(keyField, p.key))
            continue;
        prompter.info(goneMessage(p.watch.noun, p.key));
        if (p.watch.close)
            p.watch.close();
    }
}

QString goneMessage(const QString& noun, const QVariant& key)
{
    return QStringLiteral("%1 %2 no longer exists: it was deleted while the connection was lost. Its screen is closed.")
        .arg(noun, key.toString());
}

} // namespace OpenDocuments
