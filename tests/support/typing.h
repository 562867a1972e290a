#pragma once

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

} // namespace TestTyping
