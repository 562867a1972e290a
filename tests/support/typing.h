#pragma once

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>

namespace TestTyping {

// Key by key, as a keyboard or a scanner types into a box or a grid; a NUL,
// which no key gives, arrives as pasted (never into a read-only box).
inline void typeInto(QWidget* w, const QString& text)
{
    for (const QChar c : text) {
        if (c.isNull()) {
            if (auto* box = qobject_cast<QLineEdit*>(w); box && !box->isReadOnly())
                box->insert(QString(c));
        } else if (c.unicode() < 0x80) {
            QTest::keyClick(w, char(c.unicode()));
        } else {
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
        }
    }
}

// Types text into one cell of a grid and confirms it with Enter, as a user
// does; an empty text clears the cell.
inline void typeIntoCell(QAbstractItemView& grid, int row, int column, const QString& text)
{
    const QModelIndex cell = grid.model()->index(row, column);
    grid.setCurrentIndex(cell);
    grid.edit(cell);
    auto* editor = qobject_cast<QLineEdit*>(grid.indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Backspace);
    else
        QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();  // the editor hands its text over once back in the event loop
}

} // namespace TestTyping
