#pragma once

#include <QElapsedTimer>
#include <QString>
#include <QtGlobal>
#include <optional>

class QKeyEvent;
class QTableView;
class QWidget;

// A barcode scanner types like a keyboard: the whole code within a few
// milliseconds, then Enter. After a scan the cursor waits in the new line's
// quantity cell, so the next scan lands there; told apart from a typist by
// its speed, it is taken as the next scan instead of becoming a quantity.
class ScanTiming {
public:
    // Longest pause between two keys of one burst, and before its Enter.
    static constexpr qint64 MaxGapMs = 30;
    // The shortest code a scanner sends (UPC-E); a burst of fewer keys is a
    // quick typist's quantity.
    static constexpr int MinLength = 6;

    // A key that types a character, at `ms` on a steady clock.
    void typed(qint64 ms);
    // A key that types nothing (an arrow, Backspace): no burst goes on over it.
    void other();
    // Enter at `ms`: how many of the last keys came as one burst ending with
    // it (0 when they were typed); starts over.
    int enter(qint64 ms);

private:
    int keys_ = 0;
    qint64 last_ = 0;
};

// Scanner bursts in a grid's quantity cells: sees every key press meant for
// the grid or its cell editor (the screen's key preview hands them on).
class ScanBurst {
public:
    ScanBurst();
    // The scanned code when `key` is the Enter ending a burst of at least
    // ScanTiming::MinLength characters in a cell editor of `grid`'s column
    // `qtyColumn`; the editor is then closed without storing what it holds.
    // Nothing otherwise.
    std::optional<QString> keyPress(QTableView* grid, int qtyColumn, QWidget* receiver, const QKeyEvent* key);

private:
    qint64 now(const QKeyEvent* key) const;
    ScanTiming timing_;
    QElapsedTimer clock_;
};
