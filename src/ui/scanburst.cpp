#include "ui/scanburst.h"

#include "ui/grids.h"
#include "ui/widgets.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTableView>

void ScanTiming::typed(qint64 ms)
{
    keys_ = keys_ > 0 && ms - last_ <= MaxGapMs ? keys_ + 1 : 1;
    last_ = ms;
}

void ScanTiming::other()
{
    keys_ = 0;
}

int ScanTiming::enter(qint64 ms)
{
    const int burst = keys_ > 0 && ms - last_ <= MaxGapMs ? keys_ : 0;
    keys_ = 0;
    return burst;
}

ScanBurst::ScanBurst()
{
    clock_.start();
}

qint64 ScanBurst::now(const QKeyEvent* key) const
{
    // The window system's own time of the key, when it gives one: a busy
    // screen (opening the cell editor) must not split a burst in two.
    return key->timestamp() != 0 ? qint64(key->timestamp()) : clock_.elapsed();
}

std::optional<QString> ScanBurst::keyPress(QTableView* grid, int qtyColumn, QWidget* receiver, const QKeyEvent* key)
{
    if (key->type() != QEvent::KeyPress || !(receiver == grid || grid->isAncestorOf(receiver)))
        return std::nullopt;
    if (!isEnter(key->key())) {
        const QString text = key->text();
        if (!text.isEmpty() && text.at(0).isPrint())
            timing_.typed(now(key));
        else
            timing_.other();
        return std::nullopt;
    }
    const int keys = timing_.enter(now(key));
    auto* editor = qobject_cast<QLineEdit*>(receiver);
    if (keys < ScanTiming::MinLength || !editor || receiver == grid || grid->currentIndex().column() != qtyColumn)
        return std::nullopt;
    // The grid hands the key that opens the editor on to it, so the first
    // key may be counted twice: the burst is at most what the editor holds.
    const QString code = editor->text().right(keys).trimmed();
    if (code.size() < ScanTiming::MinLength)
        return std::nullopt;
    dropCellEditor(grid, receiver);
    return code;
}
